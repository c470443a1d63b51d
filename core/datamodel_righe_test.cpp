// The typed rows of the data model: each one lines up with its tables'
// schemas, field by field, and goes to and from a table row by position.
#include "core/cartella.h"
#include "core/datamodel.h"
#include "platform/table/session.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using core::CambialeArchiviata;
using core::RigaCambiale;
using core::RigaDistinta;
using core::RigaPiano;
using core::RigaScadenza;
using core::RigaSconto;
using core::RigaScadenzario;
using core::RigaStampaPiano;
using core::Tipo;
using core::Tracciato;
using text::Decimal;
using text::Value;

namespace {

// The tables whose rows the core handles only by name or whole, without a
// typed row of their own.
const QStringList kSenzaRiga = {core::tabelle::config,     core::tabelle::reportreset,   core::tabelle::ruecktext,
                                core::tabelle::clieana,     core::tabelle::staclieana,
                                core::tabelle::banche,      core::tabelle::archbenef,     core::tabelle::pianoammortscr,
                                core::tabelle::scontoscr};

// A value of each kind that no field leaves as its empty value, different
// for every position.
Value campione(Tipo tipo, int i)
{
    switch (tipo) {
    case Tipo::Testo: return Value(QStringLiteral("T%1").arg(i));
    case Tipo::Numero: return Value(Decimal(i + 1));
    case Tipo::Intero: return Value(i + 1);
    case Tipo::Data: return Value(QDate(2020, 1, 1).addDays(i));
    case Tipo::DataOra: return Value(QDateTime(QDate(2021, 2, 3), QTime(4, 5, i % 60)));
    case Tipo::Logico: return Value(true);
    }
    return {};
}

core::Record campioni(const Tracciato &t)
{
    core::Record r;
    for (int i = 0; i < t.size(); ++i)
        r.append(campione(t.at(i).tipo, i));
    return r;
}

// The row of every sample, written into `table` of a laid-out program
// folder and read back: what the table stores equals what the row gives.
template <class Riga>
void giroInTabella(const QString &table)
{
    SCOPED_TRACE(table.toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(core::creaCartella(dir.path()).ok);
    tbl::Session s;
    s.settings().defaultFolder = dir.path();
    tbl::Cursor &c = s.open(table, table, tbl::OpenMode::Exclusive);
    c.empty();
    EXPECT_NO_THROW(core::verificaTracciato<Riga>(c));
    const core::Record sample = campioni(Riga::tracciato());
    const Riga riga = Riga::daRecord(sample);
    c.append(riga.record());
    c.commit();
    s.close(table);
    tbl::Cursor &again = s.open(table, table, tbl::OpenMode::Shared);
    ASSERT_EQ(again.recordCount(), 1);
    const core::Record back = Riga::daRecord(again.recordAt(1)).record();
    ASSERT_EQ(back.size(), sample.size());
    for (int i = 0; i < sample.size(); ++i)
        EXPECT_TRUE(back.at(i) == sample.at(i)) << Riga::tracciato().at(i).nome.toStdString();
}

} // namespace

// Every table of the data model either has its typed row, field for field
// its whole schema (name and a type that holds the row's kind), or is one
// of the tables the core does not pass around as rows.
TEST(RigheTipizzate, EveryTableOfTheModelLinesUpWithItsRow)
{
    QSet<QString> tipizzate;
    for (const core::TableDef &t : core::tables()) {
        if (!t.riga) {
            EXPECT_TRUE(kSenzaRiga.contains(t.name)) << t.name.toStdString() << " has no typed row";
            continue;
        }
        tipizzate.insert(t.name);
        EXPECT_EQ(core::differenzeTracciato(*t.riga, t.schema), QString()) << t.name.toStdString();
        EXPECT_EQ(t.riga->size(), t.schema.size()) << t.name.toStdString();
    }
    EXPECT_EQ(tipizzate.size() + kSenzaRiga.size(), core::tables().size());
    // The bill record is the first 43 fields of an archived bill.
    const Tracciato &bill = RigaCambiale::tracciato();
    EXPECT_EQ(bill.size(), 43);
    EXPECT_EQ(core::differenzeTracciato(bill, core::tracciato_cambiale()), QString());
    EXPECT_EQ(core::differenzeTracciato(bill, core::findTable(core::tabelle::archcambiali)->schema), QString());
    for (int i = 0; i < 43; ++i)
        EXPECT_EQ(CambialeArchiviata::tracciato().at(i).nome, bill.at(i).nome);
}

// A record goes into the members by position and comes back the same; a
// few members looked at by name show which position each took.
TEST(RigheTipizzate, ByPositionToTheMembersAndBack)
{
    const core::Record bill = campioni(RigaCambiale::tracciato());
    const RigaCambiale c = RigaCambiale::daRecord(bill);
    EXPECT_EQ(c.firma1nc, QStringLiteral("T0"));
    EXPECT_EQ(c.scadenza, QDate(2020, 1, 10));
    EXPECT_EQ(c.imp_cifre, Decimal(12));
    EXPECT_EQ(c.nr_record, Decimal(26));
    EXPECT_EQ(c.codicecamb, QDateTime(QDate(2021, 2, 3), QTime(4, 5, 29)));
    EXPECT_EQ(c.dataemis, QDate(2020, 1, 1).addDays(42));
    EXPECT_TRUE(c.record() == bill);

    const core::Record archived = campioni(CambialeArchiviata::tracciato());
    const CambialeArchiviata a = CambialeArchiviata::daRecord(archived);
    EXPECT_EQ(a.deb_nome, QStringLiteral("T18"));
    EXPECT_TRUE(a.incasso);
    EXPECT_EQ(a.bancainca, QStringLiteral("T46"));
    EXPECT_TRUE(a.record() == archived);
    // An archived bill is a bill: its first 43 values are the bill's.
    EXPECT_TRUE(static_cast<const RigaCambiale &>(a).record() == archived.mid(0, 43));

    const RigaScadenza s = RigaScadenza::daRecord({Value(Decimal(3)), Value(QDate(2024, 2, 29)),
                                                   Value(Decimal::fromUnits(12345, 2)), Value(QStringLiteral("x"))});
    EXPECT_EQ(s.nr_mod, Decimal(3));
    EXPECT_EQ(s.data_scad, QDate(2024, 2, 29));
    EXPECT_EQ(s.importo, Decimal::fromUnits(12345, 2));
    EXPECT_EQ(s.implett, QStringLiteral("x"));

    // Members beyond a short record stay empty; a default row is empty.
    const RigaPiano p = RigaPiano::daRecord({Value(7), Value(Decimal(100))});
    EXPECT_EQ(p.nrata, 7);
    EXPECT_EQ(p.capitale, Decimal(100));
    EXPECT_TRUE(p.imprata.isZero());
    EXPECT_EQ(p.rateanno, 0);
    EXPECT_FALSE(p.scadenza.isValid());
    const RigaDistinta d;
    EXPECT_EQ(d.numprogr, 0);
    EXPECT_TRUE(d.sommaval.isZero());
    EXPECT_TRUE(d.banca.isEmpty());
    EXPECT_FALSE(RigaStampaPiano().presentato);
}

TEST(RigheTipizzate, WrittenIntoTheirTablesAndReadBack)
{
    giroInTabella<RigaCambiale>(core::tabelle::stacambiale);
    giroInTabella<RigaCambiale>(core::tabelle::archbendeb);
    giroInTabella<CambialeArchiviata>(core::tabelle::archcambiali);
    giroInTabella<CambialeArchiviata>(core::tabelle::starchivio);
    giroInTabella<RigaScadenza>(core::tabelle::scadenze);
    giroInTabella<RigaPiano>(core::tabelle::ammortamento);
    giroInTabella<RigaDistinta>(core::tabelle::distinta);
    giroInTabella<RigaSconto>(core::tabelle::sconto);
    giroInTabella<RigaStampaPiano>(core::tabelle::pianoammort);
    giroInTabella<RigaStampaPiano>(core::tabelle::pianoammort01);
}

// A table whose layout differs from the row's is refused before a row is
// read or written by position.
TEST(RigheTipizzate, ADifferentLayoutIsRefused)
{
    const tbl::Schema scadenze = core::findTable(core::tabelle::scadenze)->schema;
    const Tracciato &t = RigaScadenza::tracciato();
    EXPECT_EQ(core::differenzeTracciato(t, scadenze), QString());

    tbl::Schema swapped({scadenze.at(1), scadenze.at(0), scadenze.at(2), scadenze.at(3)});
    EXPECT_NE(core::differenzeTracciato(t, swapped).indexOf(QStringLiteral("data_scad")), -1);
    tbl::Schema retyped({scadenze.at(0), scadenze.at(1), tbl::FieldDef::text(core::campi::importo, 10), scadenze.at(3)});
    EXPECT_NE(core::differenzeTracciato(t, retyped).indexOf(QStringLiteral("importo")), -1);
    tbl::Schema shorter({scadenze.at(0), scadenze.at(1), scadenze.at(2)});
    EXPECT_NE(core::differenzeTracciato(t, shorter).indexOf(QStringLiteral("implett")), -1);
    // Fields after the row's are the table's own.
    tbl::Schema longer = scadenze;
    longer.append(tbl::FieldDef::text(QStringLiteral("altro"), 5));
    EXPECT_EQ(core::differenzeTracciato(t, longer), QString());

    QTemporaryDir dir;
    tbl::DbfFile::create(QDir(dir.path()).filePath(QStringLiteral("scadenze.dbf")), swapped);
    tbl::Session s;
    s.settings().defaultFolder = dir.path();
    tbl::Cursor &c = s.open(core::tabelle::scadenze, core::tabelle::scadenze, tbl::OpenMode::Exclusive);
    try {
        core::verificaTracciato<RigaScadenza>(c);
        FAIL();
    } catch (const tbl::TableError &e) {
        EXPECT_EQ(e.kind(), tbl::TableError::Kind::Damaged);
        EXPECT_NE(e.message().indexOf(QStringLiteral("scadenze")), -1);
    }
}

// The due-date list's row, and the current row of a table read as a typed
// row: buffered values included, the table checked first.
TEST(RigheTipizzate, TheDueDateListAndTheCurrentRow)
{
    giroInTabella<RigaScadenzario>(core::tabelle::stascadenze);
    EXPECT_EQ(RigaScadenzario::tracciato().size(), 47);

    QTemporaryDir dir;
    ASSERT_TRUE(core::creaCartella(dir.path()).ok);
    tbl::Session s;
    s.settings().defaultFolder = dir.path();
    tbl::Cursor &c = s.open(core::tabelle::scadenze, core::tabelle::scadenze, tbl::OpenMode::Exclusive);
    c.setBuffering(tbl::Buffering::Table);
    RigaScadenza r;
    r.nr_mod = Decimal(2);
    r.implett = QStringLiteral("cento");
    c.append(r.record());
    const RigaScadenza letta = core::rigaCorrente<RigaScadenza>(c);
    EXPECT_EQ(letta.nr_mod, Decimal(2));
    EXPECT_EQ(letta.implett, QStringLiteral("cento"));
    c.goBottom();
    c.skip(1);
    EXPECT_TRUE(core::rigaCorrente<RigaScadenza>(c).implett.isEmpty());   // end of file: empties
    EXPECT_THROW(core::rigaCorrente<RigaPiano>(c), tbl::TableError);
}
