/*
 * Checks the table definitions held by the data model against lists written out here: field order
 * and types, seeded rows, index tags and the named constants. Tests fetch a table by name through
 * findTable or walk tables(), and turn both sides into string lists so that a mismatch shows the
 * names. The index keys are also parsed and evaluated on records built in memory, with RowContext
 * standing in for an open table. Changing a schema, a tag or a constant means changing the
 * matching list here too.
 */
#include "core/datamodel.h"

#include "platform/expr/expr.h"

#include <QSet>
#include "tests/support/testing_qt.h"

#include <gtest/gtest.h>

using core::findTable;
using core::tables;

namespace {

// `to` is exclusive and a negative value means the end of the schema: names(s, 43) on 50 fields
// gives the seven at 43 to 49. An explicit `to` is not clipped to the size, so the schema must
// have that many fields.
QStringList names(const tbl::Schema &s, int from = 0, int to = -1)
{
    QStringList out;
    for (int i = from; i < (to < 0 ? s.size() : to); ++i)
        out << s.at(i).name;
    return out;
}

// Splits at every blank and keeps empty parts, so a literal needs exactly one blank between names,
// including the one that ends a continued line.
QStringList split(const char *s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); }

} // namespace

TEST(DataModel, BillRecordLayout)
{
    const tbl::Schema s = core::tracciato_cambiale();
    EXPECT_EQ(names(s), split("firma1nc firma1cf firma2nc firma2cf avallo1nc avallo1cf avallo2nc avallo2cf "
                              "beneficiar scadenza luogodata imp_cifre imp_lett dom_nome dom_ind dom_citta "
                              "dom_cap dom_prov deb_nome deb_cf deb_ind deb_cap deb_citta deb_prov pagare "
                              "nr_record abi cab pariva codicecamb riserva01 riserva02 sta01 sta02 sta03 "
                              "sta04 ris001 ris002 ris003 cod_domi cod_debi cod_bene dataemis"));
    // One letter per field in schema order, so a letter's place matches the name list above: the
    // tenth, D, is scadenza and the twelfth, N, is imp_cifre.
    QString types;
    for (const auto &f : s.fields())
        types += QLatin1Char(f.type);
    EXPECT_EQ(types, QStringLiteral("CCCCCCCCCDCNCCCCCCCCCCCCCNCCCTCCCCCCCCCCCCD"));
    const auto &amount = s.at(s.indexOf(QStringLiteral("imp_cifre")));
    EXPECT_EQ(amount.length, 10);
    EXPECT_EQ(amount.decimals, 2);
    EXPECT_EQ(s.at(s.indexOf(QStringLiteral("pariva"))).length, 20);
    EXPECT_EQ(s.at(s.indexOf(QStringLiteral("dom_nome"))).length, 70);
}

// The tables that receive bill rows by position begin with the bill record.
TEST(DataModel, PositionalCopiesLineUp)
{
    const QStringList bill = names(core::tracciato_cambiale());
    for (const char *t : {"modulocambiale", "stacambiale", "archbendeb", "archcambiali", "starchivio"}) {
        const auto *def = findTable(QString::fromLatin1(t));
        // ASSERT rather than EXPECT, because a null result would be dereferenced on the next line.
        ASSERT_TRUE(def) << t;
        // 43 is the full length of the bill record; fields a table adds must come after position
        // 42, or a copy by position would put values in the wrong columns.
        EXPECT_EQ(names(def->schema, 0, 43), bill) << t;
    }
    const auto *arch = findTable(QStringLiteral("archcambiali"));
    EXPECT_EQ(arch->schema.size(), 50);
    EXPECT_EQ(names(arch->schema, 43),
              split("incasso protesto dataincpro bancainca datapresen inpresent presentato"));
    for (const char *t : {"pianoammort", "pianoammort01"}) {
        const auto *p = findTable(QString::fromLatin1(t));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->schema.size(), 56);
        // The plan tables share only the first 32 fields with the bill, up to riserva02. Positions
        // 32 to 47 are not compared here, and the eight names from 48 on complete the 56.
        EXPECT_EQ(names(p->schema, 0, 32), bill.mid(0, 32));
        EXPECT_EQ(names(p->schema, 48), split("nrata capitale tasso qinteres qcapita imprata rateanno ratetot"));
        // the whole VAT number of the bill reaches the plan row
        EXPECT_GE(p->schema.at(28).length, 11);
    }
    // Here codicecamb sits at 28, one place earlier than in the bill record, where pariva holds
    // 28. The table therefore stays out of the 43-name comparison and has its own positions
    // pinned.
    const auto *sc = findTable(QStringLiteral("stascadenze"));
    EXPECT_EQ(sc->schema.size(), 47);
    EXPECT_EQ(sc->schema.at(28).name, QStringLiteral("codicecamb"));
    EXPECT_EQ(sc->schema.at(29).type, 'N');   // riserva01 holds the total as a number
    EXPECT_EQ(sc->schema.at(46).name, QStringLiteral("presentato"));
}

// Holds every table to the limits of the dBase format, so that a definition which compiles can
// also be created as a file. Names must be unique per table, and table names unique in the model.
TEST(DataModel, EveryFieldIsWritable)
{
    QSet<QString> seen;
    for (const auto &t : tables()) {
        EXPECT_FALSE(seen.contains(t.name)) << t.name.toStdString();
        seen.insert(t.name);
        QSet<QString> fields;
        for (const auto &f : t.schema.fields()) {
            const std::string where = (t.name + QLatin1Char('.') + f.name).toStdString();
            // A dBase field name holds at most 10 characters; a longer one could not be stored
            // whole.
            EXPECT_LE(f.name.size(), 10) << where;
            EXPECT_EQ(f.name, f.name.toLower()) << where;
            EXPECT_FALSE(fields.contains(f.name)) << where;
            fields.insert(f.name);
            EXPECT_TRUE(QByteArray("CNDLMIT").contains(f.type)) << where;
            if (f.type == 'C')
                EXPECT_TRUE(f.length >= 1 && f.length <= 254) << where;
            // The decimals must leave room for the point and one digit before it: length 10 with 2
            // decimals passes (2 <= 8), length 3 with 2 decimals fails (2 <= 1).
            if (f.type == 'N')
                EXPECT_TRUE(f.length <= 20 && (f.decimals == 0 || f.decimals <= f.length - 2)) << where;
        }
        // Seeded rows are read by field position, so a row with a value too few or too many would
        // not match its schema.
        for (const auto &r : t.records)
            EXPECT_EQ(r.size(), t.schema.size()) << t.name.toStdString();
        for (const auto &tag : t.tags)
            EXPECT_LE(tag.name.size(), 10) << tag.name.toStdString();
    }
    for (const QString &n : core::startupTagTables() + core::creatabelleTables())
        EXPECT_TRUE(findTable(n)) << n.toStdString();
    // The lookup has to accept a name in capitals with its extension, and give null for a table
    // that does not exist.
    EXPECT_TRUE(findTable(QStringLiteral("CONFIG.DBF")));
    EXPECT_FALSE(findTable(QStringLiteral("nessuna")));
}

TEST(DataModel, ShippedRecords)
{
    const auto *cfg = findTable(QStringLiteral("config"));
    // The cases below index up to records[23], so the test stops here if the count differs.
    ASSERT_EQ(cfg->records.size(), 24);
    struct Case { int rec; const char *descriz; int stato; };
    // `rec` is a record number counted from 1, hence the `rec - 1` below: case 24 reads
    // records[23]. Column 0 is compared as text and column 1 as a number.
    const Case cases[] = {{1, "Stampa codice", 1}, {2, "Archivia Cambiali", 1}, {4, "Cod. Basso/Alto", 1},
                          {5, "Dx/Sx/Cx", 1}, {6, "Modulo centrato", 0}, {8, "", 0}, {11, "", 0},
                          {13, "", 0}, {24, "Gestione Cambiali", 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(cfg->records[c.rec - 1][0].toText(), QString::fromLatin1(c.descriz)) << c.rec;
        EXPECT_EQ(cfg->records[c.rec - 1][1].toDecimal(), text::Decimal(c.stato)) << c.rec;
    }
    const auto *bill = findTable(QStringLiteral("modulocambiale"));
    ASSERT_EQ(bill->records.size(), 1);
    EXPECT_EQ(bill->records[0][bill->schema.indexOf(QStringLiteral("nr_record"))].toDecimal(), text::Decimal(1));
    for (const char *t : {"ruecktext", "pianoammortscr", "scontoscr"})
        EXPECT_EQ(findTable(QString::fromLatin1(t))->records.size(), 1) << t;
    EXPECT_EQ(findTable(QStringLiteral("ruecktext"))->schema.size(), 24);
    EXPECT_TRUE(findTable(QStringLiteral("scadenze"))->records.isEmpty());
}

TEST(DataModel, TagsAndKeys)
{
    struct Case { const char *table, *tag, *key; };
    const Case cases[] = {
        {"archcambiali", "wizard_1", "LEFT(beneficiar,40)+DTOS(scadenza)"},
        {"archcambiali", "nomedeb", "UPPER(ALLTRIM(deb_nome))"},
        {"archbendeb", "perdata", "scadenza"},
        {"archbendeb", "benef", "UPPER(ALLTRIM(beneficiar))"},
        {"modulocambiale", "scadenza", "DTOS(scadenza)"},
        {"config", "descriz", "descriz"},
        {"stascadenze", "deb_nome", "deb_nome"},
        {"clieana", "nnome", "UPPER(ALLTRIM(nome))"},
        {"clieana", "deb_cod", "ALLTRIM(deb_cod)"},
        {"stacambiale", "nr_record", "nr_record"},
        {"distinta", "datasca", "DTOS(cmbscadenz)"},
        {"banche", "ba_cod", "ALLTRIM(ba_cod)"},
        {"archbenef", "bcod", "ALLTRIM(ben_cod)"},
        {"archbenef", "bnome", "UPPER(ALLTRIM(ben_nome))"},
    };
    for (const auto &c : cases) {
        const auto *t = findTable(QString::fromLatin1(c.table));
        ASSERT_TRUE(t) << c.table;
        const auto *tag = t->tag(QString::fromLatin1(c.tag));
        ASSERT_TRUE(tag) << c.table << "." << c.tag;
        EXPECT_EQ(tag->key, QString::fromLatin1(c.key));
    }
    // the start-up rebuilds the tags in this order
    QStringList order;
    // The order counts both between tables and inside each one, so moving a tag within its table's
    // definition fails this test as well.
    for (const auto &t : core::startupTagTables())
        for (const auto &tag : findTable(t)->tags)
            order << t + QLatin1Char('.') + tag.name;
    EXPECT_EQ(order, split("archcambiali.wizard_1 archcambiali.nomedeb archbendeb.perdata archbendeb.benef "
                           "archbendeb.nomedeb modulocambiale.scadenza config.descriz stascadenze.deb_nome "
                           "clieana.nnome clieana.deb_cod"));
    EXPECT_TRUE(findTable(QStringLiteral("scadenze"))->tags.isEmpty());
}

namespace {
// One row of a table, as an index key sees it.
class RowContext : public expr::Context {
public:
    // Only references are kept: the schema and the row must outlive the context. The temporaries
    // built in the eval calls below meet this, since both belong to the caller.
    RowContext(const tbl::Schema &s, const core::Record &r) : m_schema(s), m_row(r) {}
    std::optional<text::Value> lookup(const QString &alias, const QString &name) const override
    {
        const int i = m_schema.indexOf(name);
        // Answers unqualified names of this one table only; a name with an alias, or an unknown
        // one, gives no value. The test on `i` must come before any indexing.
        if (!alias.isEmpty() || i < 0)
            return std::nullopt;
        // a text field is seen at its full width, as a dBase row holds it
        if (m_schema.at(i).type == 'C')
            return text::Value(m_row[i].toText().leftJustified(m_schema.at(i).length, QLatin1Char(' ')));
        return m_row[i];
    }
private:
    const tbl::Schema &m_schema;
    const core::Record &m_row;
};
} // namespace

// Every key evaluates on a row of its table, blank or filled.
TEST(DataModel, TagKeysEvaluate)
{
    for (const auto &t : tables()) {
        core::Record blank = core::blankRecord(t.schema);
        core::Record filled = blank;
        // Fields the table lacks are skipped, so one list of sample values serves every schema.
        // The blanks around the texts give ALLTRIM something to remove.
        auto put = [&](const char *f, const text::Value &v) {
            const int i = t.schema.indexOf(QString::fromLatin1(f));
            if (i >= 0)
                filled[i] = v;
        };
        put("beneficiar", QStringLiteral("  Rossi Srl  "));
        put("deb_nome", QStringLiteral(" Bianchi Mario "));
        put("scadenza", QDate(2012, 3, 31));
        put("cmbscadenz", QDate(2012, 3, 31));
        put("nome", QStringLiteral(" verdi "));
        put("deb_cod", QStringLiteral(" AB1 "));
        for (const auto &tag : t.tags) {
            const auto e = expr::Expression::parse(tag.key);
            EXPECT_NO_THROW(e.eval(RowContext(t.schema, blank))) << tag.key.toStdString();
            EXPECT_NO_THROW(e.eval(RowContext(t.schema, filled))) << tag.key.toStdString();
        }
    }
    // Dereferences the table and the tag unchecked, so it is only for names known to exist.
    auto key = [](const char *table, const char *tag, const core::Record &r) {
        const auto *t = findTable(QString::fromLatin1(table));
        return expr::Expression::parse(t->tag(QString::fromLatin1(tag))->key).eval(RowContext(t->schema, r));
    };
    const auto *arch = findTable(QStringLiteral("archcambiali"));
    core::Record r = core::blankRecord(arch->schema);
    r[arch->schema.indexOf(QStringLiteral("beneficiar"))] = QStringLiteral("Rossi");
    r[arch->schema.indexOf(QStringLiteral("deb_nome"))] = QStringLiteral("  bianchi ");
    r[arch->schema.indexOf(QStringLiteral("scadenza"))] = QDate(2012, 3, 31);
    // The key is 48 characters: Rossi, 35 blanks up to the 40 of LEFT, then the 8 digits of the
    // date. Without the padding in RowContext the date would follow Rossi directly. The case stays
    // as typed because this key has no UPPER.
    EXPECT_EQ(key("archcambiali", "wizard_1", r).toText(),
              QStringLiteral("Rossi").leftJustified(40, QLatin1Char(' ')) + QStringLiteral("20120331"));
    EXPECT_EQ(key("archcambiali", "nomedeb", r).toText(), QStringLiteral("BIANCHI"));
}

// The named constants and the data model agree both ways: every constant
// names a table, field or tag the model has, and every table, field and tag
// of the model has its constant (the numbered fields through their accessors).
TEST(DataModel, NamedConstantsAndTheModelAgree)
{
    // Sets merge the repeats, so a field name shared by several tables counts once: the test
    // proves that a name exists somewhere in the model, not in which table.
    QSet<QString> fields, tags, tableNames;
    for (const auto &t : tables()) {
        tableNames.insert(t.name);
        for (const auto &f : t.schema.fields())
            fields.insert(f.name.toLower());
        for (const auto &g : t.tags)
            tags.insert(g.name);
    }
    for (const QString &n : core::nomiTabelle())
        EXPECT_NE(findTable(n), nullptr) << n.toStdString();
    for (const QString &n : core::nomiCampi())
        EXPECT_TRUE(fields.contains(n)) << n.toStdString();
    for (const QString &n : core::nomiIndici())
        EXPECT_TRUE(tags.contains(n)) << n.toStdString();

    // The two iterators come from separate calls, so nomiCampi has to return the same container
    // each time, not a fresh copy.
    QSet<QString> named(core::nomiCampi().cbegin(), core::nomiCampi().cend());
    for (int i = 1; i <= 24; ++i)
        named.insert(core::campi::rt_rg(i));
    for (int i = 1; i <= 10; ++i)
        named.insert(core::campi::rigo(i));
    // Ten base names for two guarantors make 20 field names, each the base followed by the number.
    for (const char *base : {"nome", "vianum", "cap", "citta", "prov", "telpriv", "teluff",
                             "telcell1", "codfisc", "pariva"})
        for (int g = 1; g <= 2; ++g)
            named.insert(core::campi::garante(QString::fromLatin1(base), g));
    for (const QString &f : fields)
        EXPECT_TRUE(named.contains(f)) << "no constant for field " << f.toStdString();
    EXPECT_EQ(QSet<QString>(core::nomiTabelle().cbegin(), core::nomiTabelle().cend()), tableNames);
    EXPECT_EQ(QSet<QString>(core::nomiIndici().cbegin(), core::nomiIndici().cend()), tags);

    EXPECT_EQ(core::campi::rt_rg(3), QStringLiteral("rt_rg03"));
    EXPECT_EQ(core::campi::rigo(10), QStringLiteral("rigo10"));
    // The base already ends in a digit, so guarantor 1 gives telcell11: telcell1 plus 1, not a
    // number eleven.
    EXPECT_EQ(core::campi::garante(core::campi::telcell1, 1), QStringLiteral("telcell11"));
    EXPECT_EQ(core::tabelle::archcambiali, QStringLiteral("archcambiali"));
}
