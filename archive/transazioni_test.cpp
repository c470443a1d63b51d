// The archive window's and the bordereau's changes of several rows, each
// stopped at every one of its writes (as a kill stops the program) or
// failing at one of them (as a full disk does): the tables hold the whole
// change or none of it, and after a failure the window goes on.
#include "archive/archcambiali.h"
#include "tests/support/archive_test_support.h"
#include "archive/frmdistinta.h"
#include "archive/stampearchivio.h"
#include "core/starchivio.h"
#include "tests/support/transaction_test_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

namespace {

using namespace archive::testing;
using bill::testing::differenze;
using bill::testing::fermataAllaScrittura;
using bill::testing::FileTabelle;
using bill::testing::fileTabelle;
using bill::testing::find;
using bill::testing::rimettiFile;
using bill::testing::scrittureDi;
using forms::testing::MessageScript;
using text::Decimal;

const QString kDitta = QStringLiteral("Ditta Bianchi Srl");
const QString kBanca = QStringLiteral("Banca Prova");

// ROSSI MARIO (run 1: bills 1, 2, 5, and VERDI's bill 4 of the same print
// run), BIANCHI LUCA (run 2: bills 3 and 6).
QList<Bill> archivio()
{
    return {
        {kDitta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 2, 28), 10000},                    // 1
        {kDitta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 3, 28), 20000},                    // 2
        {kDitta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 5, 31), 5000},                    // 3
        {QStringLiteral("Alfa Spa"), QStringLiteral("VERDI ANNA"), 1, QDate(2024, 6, 30), 700},  // 4
        {kDitta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 4, 28), 30000},                    // 5
        {kDitta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 6, 30), 7050},                    // 6
    };
}

// What another program finds in the files: every row of a table, deleted
// ones included (the mark in "cancellata").
struct Riga {
    QMap<QString, text::Value> campi;
    bool cancellata = false;
};

QList<Riga> righe(const QString &folder, const QString &table)
{
    auto file = tbl::DbfFile::open(QDir(folder).filePath(table + QStringLiteral(".dbf")),
                                   {.lock = tbl::LockMode::Shared, .readOnly = true});
    QList<Riga> out;
    for (int r = 1; r <= file->recordCount(); ++r) {
        Riga riga;
        const tbl::Record rec = file->read(r);
        for (int i = 0; i < file->schema().size(); ++i)
            riga.campi.insert(file->schema().at(i).name.toLower(), rec.at(size_t(i)));
        riga.cancellata = file->isDeleted(r);
        out.append(riga);
    }
    return out;
}

class Transazioni : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        writeArchive(m_folder, archivio());
        // Bills 1, 3 and 6 marked for the bordereau; bill 2 presented before,
        // with its line already in the bordereau.
        {
            tbl::Session s;
            s.settings().defaultFolder = m_folder;
            tbl::Cursor &c = s.open(t::archcambiali, {}, tbl::OpenMode::Exclusive);
            for (int r : {1, 3, 6})
                c.setAt(r, c.fieldIndex(f::inpresent), text::Value(true));
            c.setAt(2, c.fieldIndex(f::presentato), text::Value(true));
            c.setAt(2, c.fieldIndex(f::bancainca), text::Value(QStringLiteral("Banca Prima")));
            c.setAt(2, c.fieldIndex(f::datapresen), text::Value(QDate(2024, 1, 15)));
            tbl::Cursor &d = s.open(t::distinta, {}, tbl::OpenMode::Exclusive);
            d.appendBlank();
            d.set(f::numprogr, text::Value(Decimal(1)));
            d.set(f::cmbimporto, text::Value(Decimal::fromUnits(20000, 2)));
            d.set(f::sommaval, text::Value(Decimal::fromUnits(20000, 2)));
            d.set(f::banca, text::Value(QStringLiteral("Banca Prima")));
            s.closeAll();
        }
        m_iniziali = fileTabelle(m_folder, tabelle());
    }
    void TearDown() override
    {
        chiudi();
        ArchiveTest::TearDown();
    }
    static QStringList tabelle() { return {t::archcambiali, t::archbendeb, t::distinta}; }

    // The archive window over the folder as SetUp left it, with `config`
    // held as the bill window holds it beneath.
    archive::ArchCambiali &apri()
    {
        chiudi();
        forms::session().closeAll();
        rimettiFile(m_folder, m_iniziali);
        core::apriTabella(forms::session(), t::config, t::config, tbl::OpenMode::Shared)
            .setBuffering(tbl::Buffering::Table);
        m_archivio = std::make_unique<archive::ArchCambiali>();
        archive::collegaDistinta(*m_archivio);
        EXPECT_TRUE(m_archivio->showWindow());
        EXPECT_TRUE(forms::testing::waitFor([&] { return m_archivio->gotFocusCount() >= 1; }));
        return *m_archivio;
    }
    // The windows go without their closing steps, as a killed program's do.
    void chiudi() { m_archivio.reset(); }
    archive::FrmDistinta &apriDistinta()
    {
        find<forms::Button>(*m_archivio, QStringLiteral("Command3"))->click();
        auto *d = m_archivio->findChild<archive::FrmDistinta *>();
        EXPECT_NE(d, nullptr);
        EXPECT_TRUE(forms::testing::waitFor([&] { return d->isVisible() && d->gotFocusCount() >= 1; }));
        find<QLineEdit>(*d, QStringLiteral("Text15"))->setText(kBanca);
        return *d;
    }
    static void elimina(archive::ArchCambiali &w)
    {
        MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        w.eliminaSerie();
    }
    static void prepara(archive::FrmDistinta &d)
    {
        MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        d.prepara();
    }

    // Run 1's header live, and how many of its bills are live.
    std::pair<bool, int> serie1()
    {
        bool testata = false;
        for (const Riga &r : righe(m_folder, t::archbendeb))
            if (r.campi.value(f::codicecamb).toDateTime() == runTime(1))
                testata = !r.cancellata;
        int vive = 0;
        for (const Riga &r : righe(m_folder, t::archcambiali))
            vive += r.campi.value(f::codicecamb).toDateTime() == runTime(1) && !r.cancellata;
        return {testata, vive};
    }

    // The bordereau agrees with the bills: every bill presented at the
    // bank of the preparation has its line, and every line's `sommaval` is
    // the total of the lines. Returns the lines of that bank.
    int distintaCoerente()
    {
        int presentate = 0;
        for (const Riga &r : righe(m_folder, t::archcambiali)) {
            const bool presentata = r.campi.value(f::presentato).toBool();
            EXPECT_FALSE(presentata && r.campi.value(f::inpresent).toBool());
            presentate += presentata && r.campi.value(f::bancainca).toText().trimmed() == kBanca;
        }
        const QList<Riga> linee = righe(m_folder, t::distinta);
        Decimal totale(0);
        int dellaBanca = 0;
        for (const Riga &l : linee) {
            totale = totale + l.campi.value(f::cmbimporto).toDecimal();
            dellaBanca += l.campi.value(f::banca).toText().trimmed() == kBanca;
        }
        for (const Riga &l : linee)
            EXPECT_EQ(l.campi.value(f::sommaval).toDecimal(), totale) << "sommaval";
        EXPECT_EQ(presentate, dellaBanca) << "bills presented without their line, or lines without their bill";
        return dellaBanca;
    }

    FileTabelle m_iniziali;
    std::unique_ptr<archive::ArchCambiali> m_archivio;
};

// "Elimina la serie di cambiali selezionate" stopped at each of its writes:
// after the next start the series is there with all its bills, or gone
// with all of them.
TEST_F(Transazioni, ASeriesDeletionStoppedAtAnyWriteLeavesItWholeOrGone)
{
    archive::ArchCambiali *w = &apri();
    const FileTabelle prima = fileTabelle(m_folder, tabelle());
    const long totale = scrittureDi(m_folder, [&] { elimina(*w); });
    const FileTabelle dopo = fileTabelle(m_folder, tabelle());
    chiudi();
    forms::session().closeAll();
    ASSERT_GT(totale, 3);
    ASSERT_FALSE(prima == dopo);
    EXPECT_EQ(serie1(), std::make_pair(false, 0));
    int intere = 0, eliminate = 0;
    for (long n = 1; n <= totale; ++n) {
        SCOPED_TRACE(n);
        w = &apri();
        ASSERT_TRUE(fileTabelle(m_folder, tabelle()) == prima);
        ASSERT_TRUE(fermataAllaScrittura(m_folder, n, [&] { elimina(*w); }, [&] { chiudi(); }));
        const FileTabelle ora = fileTabelle(m_folder, tabelle());
        EXPECT_TRUE(ora == prima || ora == dopo) << "fermata alla scrittura " << n << " di " << totale
                                                 << ": diverse da prima " << differenze(ora, prima);
        EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(m_folder)));
        const auto s = serie1();
        EXPECT_TRUE(s == std::make_pair(true, 4) || s == std::make_pair(false, 0)) << s.first << " " << s.second;
        (s.first ? intere : eliminate)++;
    }
    // Some stops came before the commit point and some after it.
    EXPECT_GT(intere, 0);
    EXPECT_GT(eliminate, 0);
}

// "Prepara la distinta" stopped at each of its writes: every bill presented
// has its line and the totals agree with the lines, or nothing of the
// preparation is there.
TEST_F(Transazioni, ABordereauStoppedAtAnyWriteIsWholeOrAbsent)
{
    apri();
    archive::FrmDistinta *d = &apriDistinta();
    const FileTabelle prima = fileTabelle(m_folder, tabelle());
    const long totale = scrittureDi(m_folder, [&] { prepara(*d); });
    const FileTabelle dopo = fileTabelle(m_folder, tabelle());
    chiudi();
    forms::session().closeAll();
    ASSERT_FALSE(prima == dopo);
    EXPECT_EQ(distintaCoerente(), 3);
    EXPECT_EQ(righe(m_folder, t::distinta).size(), 4);
    for (long n = 1; n <= totale; ++n) {
        SCOPED_TRACE(n);
        apri();
        d = &apriDistinta();
        ASSERT_TRUE(fileTabelle(m_folder, tabelle()) == prima);
        ASSERT_TRUE(fermataAllaScrittura(m_folder, n, [&] { prepara(*d); }, [&] { chiudi(); }));
        const FileTabelle ora = fileTabelle(m_folder, tabelle());
        EXPECT_TRUE(ora == prima || ora == dopo) << "fermata alla scrittura " << n << " di " << totale
                                                 << ": diverse da prima " << differenze(ora, prima);
        const int linee = distintaCoerente();
        EXPECT_TRUE(linee == 0 || linee == 3) << linee;
    }
}

// A write that fails half way through each change: an error, the tables as
// before it, and the same change made afterwards goes through.
TEST_F(Transazioni, AFailedChangeLeavesTheTablesAsBeforeAndTheWindowGoesOn)
{
    struct Caso {
        const char *nome;
        std::function<void(MessageScript &)> cambia;   // the change, as the user makes it
        std::function<void()> verifica;   // the change made
    };
    const Caso casi[] = {
        {"elimina serie",
         [this](MessageScript &risposte) {
             risposte.answer(forms::Answer::Yes);
             find<forms::Button>(*m_archivio, QStringLiteral("Command1"))->click();
         },
         [this] { EXPECT_EQ(serie1(), std::make_pair(false, 0)); }},
        {"prepara distinta",
         [this](MessageScript &risposte) {
             auto *d = m_archivio->findChild<archive::FrmDistinta *>();
             risposte.answer(forms::Answer::Yes);
             find<forms::Button>(*d, QStringLiteral("Command1"))->click();
         },
         [this] { EXPECT_EQ(distintaCoerente(), 3); }},
        {"annulla presentazione",
         [this](MessageScript &risposte) {
             auto *d = m_archivio->findChild<archive::FrmDistinta *>();
             // Bill 2, presented, current in the bills list.
             tbl::Cursor &c = forms::session().cursor(t::archcambiali);
             c.go(2);
             d->refresh();
             auto *box = find<forms::CheckBox>(*d, QStringLiteral("Check1"));
             risposte.answer(forms::Answer::Yes);
             box->setChecked(false);
             box->click();   // ticked: the question, then the undo
         },
         [this] {
             const Riga b = righe(m_folder, t::archcambiali).at(1);
             EXPECT_FALSE(b.campi.value(f::presentato).toBool());
             EXPECT_TRUE(b.campi.value(f::inpresent).toBool());
             EXPECT_TRUE(b.campi.value(f::bancainca).toText().trimmed().isEmpty());
             EXPECT_FALSE(b.campi.value(f::datapresen).toDate().isValid());
         }},
        {"incassata",
         [this](MessageScript &) {
             // A date of collection typed for the series' first bill, then
             // "Incassata:" ticked: both written by the tick.
             tbl::Cursor &c = forms::session().cursor(t::archcambiali);
             c.go(1);
             c.set(f::dataincpro, text::Value(QDate(2024, 3, 1)));
             // A failed tick keeps the bill's typing pending for the next
             // try, the box ticked with it: the try starts from the box clear.
             auto *box = find<forms::CheckBox>(*m_archivio, QStringLiteral("Check1"));
             box->setChecked(false);
             box->click();
         },
         [this] {
             const Riga b = righe(m_folder, t::archcambiali).at(0);
             EXPECT_TRUE(b.campi.value(f::incasso).toBool());
             EXPECT_EQ(b.campi.value(f::dataincpro).toDate(), QDate(2024, 3, 1));
         }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        auto esegui = [&] {
            apri();
            apriDistinta();
        };
        esegui();
        const FileTabelle prima = fileTabelle(m_folder, tabelle());
        const long totale = scrittureDi(m_folder, [&] {
            MessageScript risposte;
            c.cambia(risposte);
            EXPECT_EQ(risposte.errorCount(), 0);
        });
        ASSERT_GT(totale, 2);
        esegui();
        ASSERT_TRUE(fileTabelle(m_folder, tabelle()) == prima);
        {
            testing_support::FaultyFiles fs(m_folder);
            tbl::io::UseFileSystem use(fs);
            fs.failAt(totale / 2);
            MessageScript errori;
            c.cambia(errori);
            EXPECT_TRUE(fs.triggered());
            EXPECT_GE(errori.errorCount(), 1);
        }
        EXPECT_TRUE(fileTabelle(m_folder, tabelle()) == prima) << differenze(fileTabelle(m_folder, tabelle()), prima);
        EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(m_folder)));
        EXPECT_FALSE(forms::session().inTransaction());
        // The window goes on: the same change, made again, is made.
        MessageScript errori;
        c.cambia(errori);
        EXPECT_EQ(errori.errorCount(), 0);
        chiudi();
        forms::session().closeAll();
        c.verifica();
    }
}

// The printouts' work table, filled again for another series with a write
// failing half way: it keeps the rows of the series before.
TEST_F(Transazioni, AWorkTableFillThatFailsKeepsTheRowsBefore)
{
    apri();
    tbl::Session &s = forms::session();
    core::apriTabella(s, t::starchivio, t::starchivio, tbl::OpenMode::Exclusive).setBuffering(tbl::Buffering::Table);
    tbl::Cursor &cambiali = s.cursor(t::archcambiali);
    const tbl::Filter serie2 = archive::chiaveSerie(cambiali, kDitta, QStringLiteral("BIANCHI LUCA"), runTime(2));
    const tbl::Filter serie1 = archive::chiaveSerie(cambiali, kDitta, QStringLiteral("ROSSI MARIO"), runTime(1));
    EXPECT_EQ(core::riempiStarchivio(cambiali, serie2).righe, 2);
    const FileTabelle prima = fileTabelle(m_folder, {t::starchivio});
    const long totale = scrittureDi(m_folder, [&] { core::riempiStarchivio(cambiali, serie1); });
    EXPECT_EQ(core::riempiStarchivio(cambiali, serie2).righe, 2);
    ASSERT_TRUE(fileTabelle(m_folder, {t::starchivio}) == prima);
    EXPECT_FALSE(bill::testing::falliscaAllaScrittura(m_folder, totale / 2, [&] {
                     core::riempiStarchivio(cambiali, serie1);
                 }).isEmpty());
    EXPECT_TRUE(fileTabelle(m_folder, {t::starchivio}) == prima);
    EXPECT_EQ(s.cursor(t::starchivio).recordCount(), 2);
    EXPECT_EQ(core::riempiStarchivio(cambiali, serie1).righe, 3);
}

} // namespace
