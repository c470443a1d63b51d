// The print rows, the archiving and the blanking of a series, and the
// facsimile print's own way of building and archiving them, on a fresh
// program folder without windows.
#include "core/printrun.h"

#include "tests/support/faultyfiles.h"
#include "tests/support/print_test_support.h"
#include "core/importo_lettere.h"
#include "platform/table/dbf.h"
#include "platform/table/errors.h"

#include <QThread>
#include <functional>

using text::Decimal;
using text::Value;

namespace bill { using namespace core; }

namespace {

// The literal has to be a number that parses, because the result is dereferenced at once. It is
// written with a point ("1234.5"), while the expected texts use the Italian form "1.234,50".
Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

// googletest builds a new fixture object for each test, so a test starts with its own folder,
// tables and session. The bill lives in the current record of `modulocambiale`; a run turns it
// into the rows of `stacambiale`, and with archiving on also into rows of the two archive tables.
class PrintRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is laid out under a
        // path that does not exist.
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutTables(m_folder);
        // The globals belong to the process and outlive the fixture. Without this, codes set by
        // one test would reach the next, and the facsimile test that expects an empty deb1cod
        // would depend on the order of the tests.
        core::azzeraGlobali();
        bill::testing::openBillTables(m_s, m_folder);
    }
    // Runs after a failed ASSERT in the test body too, so the table files are closed before the
    // folder is removed.
    void TearDown() override { m_s.closeAll(); }

    // The method shares its name with the namespace. `bill::` still finds the namespace inside
    // this class, since a name before `::` is looked up only among namespaces and types; a plain
    // `bill()` is this cursor.
    tbl::Cursor &bill() { return m_s.cursor(QStringLiteral("modulocambiale")); }
    tbl::Cursor &print() { return m_s.cursor(QStringLiteral("stacambiale")); }

    void setBill(const char *field, const Value &v) { bill().set(QString::fromLatin1(field), v); }

    // This method hides the helper of the same name, so the qualified call is what reaches the
    // helper instead of recursing.
    void composeBill(const QList<Decimal> &amounts) { bill::testing::composeBill(m_s, amounts); }

    // The common ground of the runs below; the tests tick their own boxes in nonStampare on top of
    // it. The symbol carries a trailing blank on purpose: the printed text is expected as
    // "€1.234,50", without it. promessa 2 is what gives the ending "heremo" in `pagare`.
    bill::OpzioniStampa options(bool archive = true)
    {
        bill::OpzioniStampa o;
        o.archivia = archive;
        o.numerazione = true;
        o.simbolo = true;
        o.testoSimbolo = QStringLiteral("€ ");
        o.promessa = 2;
        return o;
    }

    // The rows of a table of the folder, read afresh from its file.
    QList<tbl::Record> fileRows(const QString &table) { return bill::testing::fileRows(m_folder, table); }
    // The position comes from the schema in the file itself, so it can be found for the archive
    // tables, which the session normally does not have open.
    int fieldOf(const QString &table, const char *field)
    {
        auto f = tbl::DbfFile::open(QDir(m_folder).filePath(table + QStringLiteral(".dbf")),
                                    {.lock = tbl::LockMode::Shared, .readOnly = true});
        return f->schema().indexOf(QString::fromLatin1(field));
    }
    // The record must come from the same table: a position taken from one schema means nothing in
    // a record of another.
    Value at(const QString &table, const tbl::Record &r, const char *field) { return r.at(fieldOf(table, field)); }

    // Rows count from 1, like record numbers, while the lists from fileRows count from 0: print
    // row n goes with bills[n - 1].
    Value printAt(int row, const char *field)
    {
        return print().valueAt(row, print().fieldIndex(QString::fromLatin1(field)));
    }

    // The order of these members matters. They are destroyed in reverse, so the session goes first
    // and the folder with its files last.
    QTemporaryDir m_dir;
    QString m_folder;
    tbl::Session m_s;
};

} // namespace

// Below a million the record's text is padded on the left to ten characters: 1234.5 gives eight
// characters and two blanks. From a million on it takes twelve. The printed text drops the padding
// and puts the symbol right before the first digit.
TEST(PrintText, AmountTextsUnderTheBillPicture)
{
    struct Case {
        const char *amount;
        const char *record;   // the bill record's ris001
        const char *printed;  // a print row's, symbol "€" on
    } cases[] = {
        {"1234.5", "  1.234,50", "€1.234,50"},
        {"0.5", "      0,50", "€0,50"},
        {"999999.99", "999.999,99", "€999.999,99"},
        // From a million on the wider picture: never asterisks.
        {"1000000", "1.000.000,00", "€1.000.000,00"},
        {"9999999.99", "9.999.999,99", "€9.999.999,99"},
    };
    // fromUtf8 is needed for the expected texts because "€" takes several bytes. The symbol is
    // passed with a blank on both sides, and neither blank may show in the result.
    for (const Case &c : cases) {
        EXPECT_EQ(core::testoImporto(dec(c.amount)), QString::fromUtf8(c.record)) << c.amount;
        EXPECT_EQ(bill::testoImportoStampa(dec(c.amount), true, QStringLiteral(" € ")), QString::fromUtf8(c.printed))
            << c.amount;
        EXPECT_FALSE(core::testoImporto(dec(c.amount)).contains(QLatin1Char('*'))) << c.amount;
    }
    // With the symbol off the symbol text is ignored, but the padding still goes.
    EXPECT_EQ(bill::testoImportoStampa(dec("1234.5"), false, QStringLiteral("€")), "1.234,50");
}

// The length is counted without the outer blanks and the limit lies between nine and ten
// characters. "  123456789   " is fourteen characters long as written but nine once trimmed, so it
// counts as no VAT number.
TEST(PrintText, VatNumberLengthChoosesTheLayout)
{
    struct Case {
        const char *pariva;
        bool iva;
    } cases[] = {
        {"", false},           {"123456789", false},        {"  123456789   ", false},
        {"1234567890", true},  // ten characters: printed, not left off
        {"12345678901", true}, {"  12345678901  ", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bill::conPartitaIva(QString::fromLatin1(c.pariva)), c.iva) << c.pariva;
    // Two choices combine: the argument of coppiaLayout picks the pair, with "sx" in the names for
    // false, and scelto picks the "iva" member of that pair. The facsimile has a single pair, so
    // one flag is enough there.
    EXPECT_EQ(bill::coppiaLayout(true).scelto(false), "cambialecx");
    EXPECT_EQ(bill::coppiaLayout(true).scelto(true), "cambialecxiva");
    EXPECT_EQ(bill::coppiaLayout(false).scelto(false), "cambialecxsx");
    EXPECT_EQ(bill::coppiaLayout(false).scelto(true), "cambialecxsxiva");
    EXPECT_EQ(bill::layoutFaxsimile(false), "stacambiale28a");
    EXPECT_EQ(bill::layoutFaxsimile(true), "stacambiale29a");
}

// Blanks around a name and its case are ignored on both sides, so "cambialipdf" finds the padded
// entry at index 1. Blanks inside a name do count: "Cambiali PDF" is not "CambialiPDF". An empty
// name or an empty list gives -1.
TEST(PrintText, DefaultPrinterFoundWholeWithoutCaseOrBlanks)
{
    const QStringList printers = {"Laser Ufficio", "  CambialiPDF ", "Cambiali", "HP"};
    EXPECT_EQ(bill::indiceStampantePredefinita(printers, "cambialipdf"), 1);
    EXPECT_EQ(bill::indiceStampantePredefinita(printers, " CAMBIALI "), 2);   // whole names, not prefixes
    EXPECT_EQ(bill::indiceStampantePredefinita(printers, "Cambiali PDF"), -1);
    EXPECT_EQ(bill::indiceStampantePredefinita(printers, "Assente"), -1);
    EXPECT_EQ(bill::indiceStampantePredefinita(printers, ""), -1);
    EXPECT_EQ(bill::indiceStampantePredefinita({}, "HP"), -1);
}

TEST(PrintText, TimestampIsNowSteppedOnlyPastTakenSeconds)
{
    // The 450 milliseconds are there to be cut off: the first case expects 10:20:30 exactly.
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 20, 30, 450));
    const auto at = [](int h, int m, int s) { return QDateTime(QDate(2024, 5, 6), QTime(h, m, s)); };
    struct Caso {
        QSet<QDateTime> presi;
        QDateTime atteso;
    };
    // The search goes forward from now and stops at the first free second. In the fourth case 30
    // and 31 are taken, 32 is free, and the taken 33 is not reached. Taken seconds on either side
    // of a free one, as in the second case, change nothing.
    const Caso casi[] = {
        {{}, at(10, 20, 30)},
        {{at(10, 20, 29), at(10, 20, 31)}, at(10, 20, 30)},
        // The same second as a series already there: one second on, and on.
        {{at(10, 20, 30)}, at(10, 20, 31)},
        {{at(10, 20, 30), at(10, 20, 31), at(10, 20, 33)}, at(10, 20, 32)},
        // A series stamped ahead of the clock does not drag the new one along.
        {{QDateTime(QDate(2025, 1, 1), QTime(8, 0, 0)), at(11, 0, 0)}, at(10, 20, 30)},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(bill::timestampLibero(now, c.presi), c.atteso);
}

// Follows one archiving run through the three places it writes: the bill record, the print rows
// and the archive. The ticked boxes may empty fields in the print rows only; the archive must
// still hold the debtor's name, the ABI code, the amount and the due date.
TEST_F(PrintRunTest, SeriesRowsArchiveAndBlanking)
{
    // The third amount is zero so that the branch which leaves ris001 as copied from the bill is
    // taken too.
    composeBill({dec("1234.5"), dec("1234.5"), dec("0")});
    bill::OpzioniStampa o = options();
    // This choice shows up in riserva01 as "A"; a run that leaves the option at its default gets
    // "B", as the numbering test below checks.
    o.posizioneCodice = 2;
    o.nonStampare[bill::NoDebNome] = true;
    o.nonStampare[bill::NoScadenza] = true;
    o.nonStampare[bill::NoImportoCifre] = true;
    o.nonStampare[bill::NoAbi] = true;
    const bill::EsitoSerie e = bill::prepara_serie(m_s, o);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.righe, 3);
    EXPECT_TRUE(e.archiviata);
    EXPECT_FALSE(e.iva);
    // The timestamp is the key that joins header and bills, and it is kept to whole seconds.
    EXPECT_EQ(e.timestamp.time().msec(), 0);

    // The registry globals hold the bill's codes, trimmed.
    EXPECT_EQ(core::globals().dom1cod, "BP01");
    EXPECT_EQ(core::globals().deb1cod, "ROSSI");
    EXPECT_EQ(core::globals().ben1cod, "BIANCHI");

    // The bill record: the promise ending, record number, its own amount text.
    EXPECT_EQ(bill().recno(), 1);
    EXPECT_EQ(bill().get("pagare").toText().trimmed(), QString::fromUtf8("heremo"));
    EXPECT_EQ(bill().get("ris001").toText().trimmed(), "1.234,50");
    // Compared untrimmed as well, because the two leading blanks belong to the record's text and
    // trimmed() would hide their loss.
    EXPECT_EQ(bill().get("ris001").toText().left(10), "  1.234,50");
    EXPECT_EQ(bill().get("dom_ind").toText().trimmed(), "A12");

    // The print rows, blanked.
    ASSERT_EQ(print().recordCount(), 3);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(printAt(n, "nr_record").toDecimal(), Decimal(n));
        EXPECT_EQ(printAt(n, "dom_ind").toText().trimmed(), QStringLiteral("A12 %1/3").arg(n));
        EXPECT_EQ(printAt(n, "codicecamb").toDateTime(), e.timestamp);
        EXPECT_EQ(printAt(n, "riserva01").toText().trimmed(), "A");
        // A date and an amount are not blanked to empty: the date becomes 1 January 2000 and the
        // amount 0, while text fields become blank.
        EXPECT_EQ(printAt(n, "scadenza").toDate(), QDate(2000, 1, 1));
        EXPECT_EQ(printAt(n, "imp_cifre").toDecimal(), Decimal(0));
        EXPECT_EQ(printAt(n, "deb_nome").toText().trimmed(), "");
        EXPECT_EQ(printAt(n, "abi").toText().trimmed(), "");
        EXPECT_EQ(printAt(n, "cab").toText().trimmed(), "03200");
        EXPECT_EQ(printAt(n, "ris002").toText().trimmed(), "Roma");
        EXPECT_EQ(printAt(n, "cod_domi").toText().trimmed(), "BP01");
        EXPECT_EQ(printAt(n, "dataemis").toDate(), QDate(2012, 3, 15));
        EXPECT_EQ(printAt(n, "firma1nc").toText().trimmed(), "Anna Rossi");
        EXPECT_EQ(printAt(n, "pagare").toText().trimmed(), QString::fromUtf8("heremo"));
    }
    // ris001: the amount with the symbol; the bill of 0 keeps the bill's own text.
    EXPECT_EQ(printAt(1, "ris001").toText().trimmed(), QString::fromUtf8("€1.234,50"));
    EXPECT_EQ(printAt(3, "ris001").toText(), QStringLiteral("  1.234,50"));
    // The amount in words is made for a zero bill too, so only ris001 treats zero as a special
    // case.
    EXPECT_EQ(printAt(3, "imp_lett").toText().trimmed(), "ZERO/00-----------");

    // The archive: one header, three bills, unblanked, one key.
    const QList<tbl::Record> headers = fileRows("archbendeb");
    // The header stands for the series as a whole: it has the code without numbering ("A12", not
    // "A12 1/3"), the first bill's due date and amount, and the padded amount text without the
    // symbol.
    ASSERT_EQ(headers.size(), 1);
    const QString H = QStringLiteral("archbendeb"), B = QStringLiteral("archcambiali");
    EXPECT_EQ(at(H, headers[0], "codicecamb").toDateTime(), e.timestamp);
    EXPECT_EQ(at(H, headers[0], "deb_nome").toText().trimmed(), "Mario Rossi");
    EXPECT_EQ(at(H, headers[0], "dom_ind").toText().trimmed(), "A12");
    EXPECT_EQ(at(H, headers[0], "imp_cifre").toDecimal(), dec("1234.5"));
    EXPECT_EQ(at(H, headers[0], "scadenza").toDate(), QDate(2012, 4, 28));
    EXPECT_EQ(at(H, headers[0], "dataemis").toDate(), QDate(2012, 3, 15));
    EXPECT_EQ(at(H, headers[0], "cod_debi").toText().trimmed(), "ROSSI");
    EXPECT_EQ(at(H, headers[0], "ris001").toText().left(10), "  1.234,50");
    const QList<tbl::Record> bills = fileRows("archcambiali");
    ASSERT_EQ(bills.size(), 3);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const tbl::Record &r = bills[n - 1];
        EXPECT_EQ(at(B, r, "codicecamb").toDateTime(), e.timestamp);
        EXPECT_EQ(at(B, r, "beneficiar").toText().trimmed(), "Ditta Bianchi Srl");
        EXPECT_EQ(at(B, r, "deb_nome").toText().trimmed(), "Mario Rossi");
        EXPECT_EQ(at(B, r, "abi").toText().trimmed(), "05034");
        // The bills fall due a month apart: n = 1, 2, 3 gives 28 April, 28 May and 28 June 2012.
        EXPECT_EQ(at(B, r, "scadenza").toDate(), QDate(2012, 3 + n, 28));
        EXPECT_EQ(at(B, r, "dom_ind").toText().trimmed(), QStringLiteral("A12 %1/3").arg(n));
        EXPECT_EQ(at(B, r, "dataemis").toDate(), QDate(2012, 3, 15));
        // A newly archived bill starts with its four status flags off, and with no collection or
        // presentation date and no collecting bank.
        for (const char *status : {"incasso", "protesto", "inpresent", "presentato"})
            EXPECT_FALSE(at(B, r, status).toBool()) << status;
        EXPECT_FALSE(at(B, r, "dataincpro").toDate().isValid());
        EXPECT_FALSE(at(B, r, "datapresen").toDate().isValid());
        EXPECT_EQ(at(B, r, "bancainca").toText().trimmed(), "");
    }
    EXPECT_EQ(at(B, bills[0], "imp_cifre").toDecimal(), dec("1234.5"));
    // Unlike the header, an archived bill keeps the printed form of the amount, with the symbol.
    EXPECT_EQ(at(B, bills[0], "ris001").toText().trimmed(), QString::fromUtf8("€1.234,50"));
    // Both archive tables are closed again.
    EXPECT_FALSE(m_s.isOpen("archbendeb"));
    EXPECT_FALSE(m_s.isOpen("archcambiali"));
}

TEST_F(PrintRunTest, NumberingOffKeepsTheCodeAndAnEmptyCodeIsNumbered)
{
    composeBill({dec("10"), dec("10")});
    bill::OpzioniStampa o = options(false);
    o.numerazione = false;
    bill::prepara_serie(m_s, o);
    EXPECT_EQ(printAt(2, "dom_ind").toText().trimmed(), "A12");
    EXPECT_EQ(printAt(2, "riserva01").toText().trimmed(), "B");

    // The second half reuses the same series with the code emptied. The change is committed before
    // the run, so that the run works on a saved record.
    setBill("dom_ind", "");
    bill().commit();
    o.numerazione = true;
    bill::prepara_serie(m_s, o);
    // Compared without trimming: the blank that separates code and number stays even when there is
    // no code before it.
    EXPECT_EQ(printAt(1, "dom_ind").toText(), QStringLiteral(" 1/2"));
}

TEST_F(PrintRunTest, ArchivingOffOpensNoArchiveTable)
{
    composeBill({dec("50")});
    // An archive table held elsewhere does not matter when archiving is off.
    tbl::Session other;
    // Held exclusively by another session, this table would make an archiving run throw, as the
    // next test shows. The run passing here proves that it does not try to open it.
    other.open(QDir(m_folder).filePath("archcambiali"), "archcambiali", tbl::OpenMode::Exclusive);
    const bill::EsitoSerie e = bill::prepara_serie(m_s, options(false));
    EXPECT_FALSE(e.archiviata);
    EXPECT_EQ(print().recordCount(), 1);
    EXPECT_FALSE(m_s.isOpen("archbendeb"));
    // Gives up the exclusive hold before the same file is read back below.
    other.closeAll();
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());
    EXPECT_TRUE(fileRows("archcambiali").isEmpty());
}

TEST_F(PrintRunTest, ArchiveHeldElsewhereStopsTheRunBeforeAnythingIsWritten)
{
    composeBill({dec("50"), dec("60")});
    bill::prepara_serie(m_s, options(false));   // rows of an earlier run
    ASSERT_EQ(print().recordCount(), 2);
    tbl::Session other;
    // Only the bills' table is held; the header's is free. A run that wrote the header before
    // having both tables would leave a header without bills, which the checks below would find.
    other.open(QDir(m_folder).filePath("archcambiali"), "archcambiali", tbl::OpenMode::Exclusive);
    EXPECT_THROW(bill::prepara_serie(m_s, options(true)), tbl::TableError);
    other.closeAll();
    // No half-archived series: not even the header; the earlier rows stay.
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());
    EXPECT_TRUE(fileRows("archcambiali").isEmpty());
    EXPECT_FALSE(m_s.isOpen("archbendeb"));
    EXPECT_EQ(print().recordCount(), 2);
}

// The older archive window leaves both archive tables open under their names
// when it closes: every archiving run uses them as found and leaves them open.
TEST_F(PrintRunTest, ArchiveLeftOpenUnderItsNamesIsUsedAndStaysOpen)
{
    struct Caso {
        const char *nome;
        std::function<void(tbl::Session &, const bill::OpzioniStampa &)> run;
    };
    // The three ways of archiving a series. The facsimile needs two calls, since its rows are
    // built first and archived in a separate step.
    const Caso casi[] = {
        {"Salva e stampa", [](tbl::Session &s, const bill::OpzioniStampa &o) { bill::prepara_serie(s, o); }},
        {"Salva e stampa, finestra vecchia",
         [](tbl::Session &s, const bill::OpzioniStampa &o) { bill::prepara_serie_vecchia(s, o); }},
        {"Stampa Faxsimile",
         [](tbl::Session &s, const bill::OpzioniStampa &o) { bill::archivia_faxsimile(s, bill::prepara_faxsimile(s, o)); }},
    };
    composeBill({dec("50"), dec("60")});
    int serie = 0;
    // The cases share one session and one archive, so the counts add up: after the third case
    // there are 3 headers and 6 bills.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char *t : {"archbendeb", "archcambiali"}) {
            // Opens the tables for the first case only, as long as the runs leave them open; the
            // later cases then work with the tables as the previous run left them.
            if (!m_s.isOpen(t))
                m_s.open(QDir(m_folder).filePath(t), t, tbl::OpenMode::Exclusive).setBuffering(tbl::Buffering::Table);
        }
        ASSERT_NO_THROW(c.run(m_s, options(true)));
        ++serie;
        EXPECT_TRUE(m_s.isOpen("archbendeb"));
        EXPECT_TRUE(m_s.isOpen("archcambiali"));
        // The tables are buffered, so rows could be left waiting in the session. Nothing pending,
        // together with the counts taken from the files, shows that the run committed its own
        // rows.
        EXPECT_FALSE(m_s.cursor("archbendeb").hasPending());
        EXPECT_FALSE(m_s.cursor("archcambiali").hasPending());
        EXPECT_EQ(m_s.cursor("archbendeb").file().recordCount(), serie);
        EXPECT_EQ(m_s.cursor("archcambiali").file().recordCount(), 2 * serie);
    }
}

TEST_F(PrintRunTest, TwoRunsWithinOneSecondHaveTheirOwnKeys)
{
    composeBill({dec("50")});
    const bill::EsitoSerie a = bill::prepara_serie(m_s, options());
    const bill::EsitoSerie b = bill::prepara_serie(m_s, options());
    // The second run finds the first one's key in the archive and steps past it, so its timestamp
    // is strictly later even when the clock still shows the same second.
    EXPECT_GT(b.timestamp, a.timestamp);
    const QList<tbl::Record> headers = fileRows("archbendeb");
    ASSERT_EQ(headers.size(), 2);
    EXPECT_NE(at("archbendeb", headers[0], "codicecamb"), at("archbendeb", headers[1], "codicecamb"));
}

TEST_F(PrintRunTest, ArchivedTimestampsAreAvoidedButOneInTheFutureIsNotFollowed)
{
    // A series archived with a clock that was ahead, and one in the second
    // the next run is going to take: the run is stamped now, apart from both.
    composeBill({dec("50")});
    const QDateTime ahead(QDate::currentDate().addDays(3), QTime(9, 0, 0));
    // The session is local to the lambda, so the exclusive hold on the table ends with each call,
    // before the run needs the archive itself.
    const auto archive = [&](const QDateTime &t) {
        tbl::Session other;
        tbl::Cursor &h = other.open(QDir(m_folder).filePath("archbendeb"), "archbendeb", tbl::OpenMode::Exclusive);
        h.appendBlank();
        h.set("codicecamb", t);
        h.commit();
    };
    archive(ahead);
    QDateTime before = QDateTime::currentDateTime();
    // Cut to the whole second, the form in which a run stamps its key. The run must then come out
    // later than this second whether or not the clock has moved on.
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    archive(before);
    const bill::EsitoSerie e = bill::prepara_serie(m_s, options());
    EXPECT_GT(e.timestamp, before);
    // Near the clock (runs of this test program within one second take a
    // second each), far from the series stamped ahead.
    EXPECT_LE(e.timestamp, QDateTime::currentDateTime().addSecs(600));
    EXPECT_EQ(fileRows("archbendeb").size(), 3);
    // The run appends after the two planted headers, so its own is the third row, at index 2.
    EXPECT_EQ(at("archbendeb", fileRows("archbendeb")[2], "codicecamb").toDateTime(), e.timestamp);
}

TEST_F(PrintRunTest, TakenSecondsFoundAmongManySeriesDeletedOnesToo)
{
    // 6,000 series, one every third second, written out of time order and
    // within their second (as far as the field keeps it); some deleted,
    // which keep their second taken.
    const QDateTime base(QDate(2024, 5, 6), QTime(10, 0, 0));
    tbl::Session other;
    tbl::Cursor &h = other.open(QDir(m_folder).filePath("archbendeb"), "archbendeb", tbl::OpenMode::Exclusive);
    h.setBuffering(tbl::Buffering::Table);
    constexpr int kSerie = 6000;
    for (int i = 0; i < kSerie; ++i) {
        // 3037 shares no factor with 6000, so k takes each value from 0 to 5999 once, in a
        // scattered order: 0, 3037, 74 and so on.
        const int k = int((i * 3037LL) % kSerie);
        h.appendBlank();
        // The added milliseconds, up to 498, keep most keys off the whole second. Series 1000 is
        // written at 3000 seconds and 2 milliseconds and must still be found when second 3000 is
        // asked for.
        h.set("codicecamb", base.addSecs(3 * k).addMSecs(k % 499));
        if (k % 500 == 0)
            h.deleteRow();
    }
    // A run of taken seconds, its middle one deleted, and one far ahead.
    const QDateTime run = base.addDays(1);
    for (int i = 0; i < 3; ++i) {
        h.appendBlank();
        h.set("codicecamb", run.addSecs(i));
        if (i == 1)
            h.deleteRow();
    }
    h.appendBlank();
    h.set("codicecamb", run.addSecs(10));
    h.commit();
    // Deleted rows are only marked, so they still count here.
    ASSERT_EQ(h.recordCount(), kSerie + 4);

    // Each second is tried near both ends, the ones just outside included, and every 997th in
    // between. 997 leaves 1 when divided by 3, so the long steps go on meeting both taken and free
    // seconds.
    for (int s = -2; s < 3 * kSerie + 2; s += (s > 40 && s < 3 * kSerie - 40) ? 997 : 1) {
        SCOPED_TRACE(s);
        const bool taken = s >= 0 && s < 3 * kSerie && s % 3 == 0;
        EXPECT_EQ(bill::timestampArchiviato(h, base.addSecs(s)), taken);
    }
    EXPECT_TRUE(bill::timestampArchiviato(h, base.addSecs(3 * 1000)));   // deleted, 1000 % 500 == 0
    // timestampLibero also takes a function that answers for one second, so the archive can be
    // asked about single seconds without gathering its keys into a set first.
    const auto preso = [&](const QDateTime &t) { return bill::timestampArchiviato(h, t); };
    // Seconds 0, 1 and 2 of the run are taken, the deleted one included, so 3 is the first free.
    // Asked at second 4 the answer is 4 itself; the key at second 10 has no effect.
    EXPECT_EQ(bill::timestampLibero(run.addMSecs(400), preso), run.addSecs(3));
    EXPECT_EQ(bill::timestampLibero(run.addSecs(4), preso), run.addSecs(4));
    EXPECT_EQ(bill::timestampLibero(base.addSecs(30).addMSecs(10), preso), base.addSecs(31));
    // Without archiving a second nothing holds is the second of now.
    EXPECT_EQ(bill::timestampLibero(base.addSecs(-1), preso), base.addSecs(-1));
}

TEST_F(PrintRunTest, BlankingLeavesWhatNoBoxNames)
{
    composeBill({dec("75")});
    bill::OpzioniStampa o = options(false);
    o.nonStampare.fill(true);
    bill::prepara_serie(m_s, o);
    for (int box = 0; box < bill::NonStampareCount; ++box) {
        // The temporary byte array lives until the end of this whole statement, so the pointer
        // stays valid while printAt uses it.
        const Value v = printAt(1, bill::campoNonStampare(box).toLatin1().constData());
        if (box == bill::NoImportoCifre)
            EXPECT_EQ(v.toDecimal(), Decimal(0));
        else if (box == bill::NoScadenza)
            EXPECT_EQ(v.toDate(), QDate(2000, 1, 1));
        else
            EXPECT_EQ(v.toText().trimmed(), "") << bill::campoNonStampare(box).toStdString();
    }
    // Never blanked: signatories, guarantors, issue text, code, town, amount text.
    EXPECT_EQ(printAt(1, "firma1nc").toText().trimmed(), "Anna Rossi");
    EXPECT_EQ(printAt(1, "avallo1nc").toText().trimmed(), "Luigi Rossi");
    EXPECT_EQ(printAt(1, "luogodata").toText().trimmed(), "Roma, 15/03/2012");
    EXPECT_EQ(printAt(1, "dom_ind").toText().trimmed(), "A12 1/1");
    EXPECT_EQ(printAt(1, "ris002").toText().trimmed(), "Roma");
    EXPECT_EQ(printAt(1, "ris001").toText().trimmed(), QString::fromUtf8("€75,00"));
    EXPECT_EQ(printAt(1, "dataemis").toDate(), QDate(2012, 3, 15));
}

// Blanking rewrites every print row in one transaction; its originals go
// to the journal in one batch, so the syncs do not grow with the series.
TEST_F(PrintRunTest, BlankingSyncsAsOftenForFortyRowsAsForThree)
{
    auto syncsFor = [&](int rows) {
        // The due dates of the previous measurement are cleared first, so that the series has
        // exactly `rows` bills.
        m_s.cursor(QStringLiteral("scadenze")).empty();
        composeBill(QList<Decimal>(rows, dec("75")));
        // The rows are prepared before the counting file system is put in place, so only the syncs
        // of the blanking itself are counted.
        bill::prepara_serie(m_s, options(false));
        bill::OpzioniNonStampare all;
        all.fill(true);
        testing_support::FaultyFiles files(m_folder);
        tbl::io::UseFileSystem use(files);
        bill::applicaNonStampare(print(), all);
        EXPECT_EQ(print().recordCount(), rows);
        EXPECT_EQ(printAt(rows, "deb_nome").toText().trimmed(), "");
        return files.syncs();
    };
    const long three = syncsFor(3);
    // Guards the comparison below: two counts of zero would be equal without showing anything.
    EXPECT_GT(three, 0);
    EXPECT_EQ(syncsFor(40), three);
}

// ---------------------------------------------------------- facsimile rows

TEST_F(PrintRunTest, FacsimileTakesTheCodesOnlyThroughThePositionalCopy)
{
    composeBill({dec("20")});
    // A marker value: if the facsimile wrote the bill's code to the global, "PRIMA" would be gone.
    core::globals().dom1cod = QStringLiteral("PRIMA");
    const bill::RigheFaxsimile r = bill::prepara_faxsimile(m_s, options(false));
    // The globals are not touched; codes and the bank's town as the bill holds them.
    EXPECT_EQ(core::globals().dom1cod, "PRIMA");
    EXPECT_EQ(core::globals().deb1cod, "");
    // Compared with their leading blanks, which show that the codes were copied as they stand and
    // not trimmed on the way.
    EXPECT_EQ(printAt(1, "cod_domi").toText(), QStringLiteral("  BP01"));
    EXPECT_EQ(printAt(1, "cod_debi").toText(), QStringLiteral(" ROSSI"));
    EXPECT_EQ(printAt(1, "ris002").toText(), QStringLiteral("  Roma"));
    // The archive copies are built even with archiving off; whether they are stored is decided by
    // calling archivia_faxsimile.
    EXPECT_EQ(r.perArchivio.size(), 1);
}

TEST_F(PrintRunTest, FacsimileBlanksWhileBuildingAndLeavesTheBillsAmountText)
{
    composeBill({dec("1234.5"), dec("99")});
    bill::OpzioniStampa o = options(false);
    // This box matters for the order of the steps: the facsimile blanks while it builds a row, so
    // the amount is already 0 when ris001 is decided, and the bill's old text "vecchio" stays.
    o.nonStampare[bill::NoImportoCifre] = true;
    o.nonStampare[bill::NoImportoLettere] = true;
    o.nonStampare[bill::NoScadenza] = true;
    o.nonStampare[bill::NoDebNome] = true;
    const bill::RigheFaxsimile r = bill::prepara_faxsimile(m_s, o);
    // The bill record's ris001 is not rewritten before the copies.
    EXPECT_EQ(bill().get("ris001").toText().trimmed(), "vecchio");
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(printAt(n, "imp_cifre").toDecimal(), Decimal(0));
        // The amount was 0 when the row was built: ris001 is the bill's text.
        EXPECT_EQ(printAt(n, "ris001").toText().trimmed(), "vecchio");
        EXPECT_EQ(printAt(n, "imp_lett").toText().trimmed(), "");
        EXPECT_EQ(printAt(n, "scadenza").toDate(), QDate(2000, 1, 1));
        EXPECT_EQ(printAt(n, "deb_nome").toText().trimmed(), "");
        // No issue date is read.
        EXPECT_FALSE(printAt(n, "dataemis").toDate().isValid());
        EXPECT_EQ(printAt(n, "dom_ind").toText().trimmed(), QStringLiteral("A12 %1/2").arg(n));
    }
    // The rows the archive will keep are whole.
    ASSERT_EQ(r.perArchivio.size(), 2);
    // The kept rows have the layout of the print table, so fields are found through its schema.
    // The list counts from 0: row 1 is the second bill, due on 28 May.
    const tbl::Schema &schema = print().schema();
    auto arch = [&](int n, const char *f) { return r.perArchivio.at(n).at(schema.indexOf(QString::fromLatin1(f))); };
    EXPECT_EQ(arch(0, "imp_cifre").toDecimal(), dec("1234.5"));
    EXPECT_EQ(arch(0, "ris001").toText().trimmed(), QString::fromUtf8("€1.234,50"));
    EXPECT_EQ(arch(1, "ris001").toText().trimmed(), QString::fromUtf8("€99,00"));
    EXPECT_EQ(arch(0, "imp_lett").toText().trimmed(), core::importo_lettere(dec("1234.5")));
    EXPECT_EQ(arch(1, "scadenza").toDate(), QDate(2012, 5, 28));
    EXPECT_EQ(arch(0, "deb_nome").toText().trimmed(), "Mario Rossi");
    EXPECT_EQ(arch(0, "codicecamb").toDateTime(), r.timestamp);
    EXPECT_FALSE(arch(0, "dataemis").toDate().isValid());

    // The ordinary print, for contrast: ris001 keeps the amount text after
    // the blanking, the bill record's is rewritten, the issue date is read.
    bill::prepara_serie(m_s, o);
    EXPECT_EQ(printAt(1, "imp_cifre").toDecimal(), Decimal(0));
    EXPECT_EQ(printAt(1, "ris001").toText().trimmed(), QString::fromUtf8("€1.234,50"));
    EXPECT_EQ(bill().get("ris001").toText().trimmed(), "1.234,50");
    EXPECT_EQ(printAt(1, "dataemis").toDate(), QDate(2012, 3, 15));
}

TEST_F(PrintRunTest, FacsimileArchivesByPositionWithTheUnblankedValues)
{
    composeBill({dec("300"), dec("300")});
    bill::OpzioniStampa o = options(true);
    // These two boxes tell the copies apart: the archive must show both names although the print
    // rows have lost them.
    o.nonStampare[bill::NoDebNome] = true;
    o.nonStampare[bill::NoBeneficiario] = true;
    const bill::RigheFaxsimile r = bill::prepara_faxsimile(m_s, o);
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());   // printing comes first
    EXPECT_TRUE(bill::archivia_faxsimile(m_s, r));
    const QString H = QStringLiteral("archbendeb"), B = QStringLiteral("archcambiali");
    const QList<tbl::Record> headers = fileRows(H);
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(at(H, headers[0], "codicecamb").toDateTime(), r.timestamp);
    EXPECT_EQ(at(H, headers[0], "deb_nome").toText().trimmed(), "Mario Rossi");
    EXPECT_FALSE(at(H, headers[0], "dataemis").toDate().isValid());
    // The codes arrive through the copy, as the bill holds them.
    EXPECT_EQ(at(H, headers[0], "cod_domi").toText(), QStringLiteral("  BP01"));
    const QList<tbl::Record> bills = fileRows(B);
    ASSERT_EQ(bills.size(), 2);
    for (const tbl::Record &b : bills) {
        EXPECT_EQ(at(B, b, "codicecamb").toDateTime(), r.timestamp);
        EXPECT_EQ(at(B, b, "deb_nome").toText().trimmed(), "Mario Rossi");
        EXPECT_EQ(at(B, b, "beneficiar").toText().trimmed(), "Ditta Bianchi Srl");
        EXPECT_FALSE(at(B, b, "dataemis").toDate().isValid());
        EXPECT_FALSE(at(B, b, "incasso").toBool());
    }
    // Archiving reads the kept copies and leaves the print rows blanked.
    EXPECT_EQ(printAt(1, "deb_nome").toText().trimmed(), "");
    EXPECT_FALSE(m_s.isOpen(H));
    EXPECT_FALSE(m_s.isOpen(B));
}

// No bill is composed, so the series has no rows. Although archiving is asked for,
// archivia_faxsimile returns false and does not write a header that would have no bills.
TEST_F(PrintRunTest, FacsimileOfAnEmptySeriesArchivesNothing)
{
    bill::OpzioniStampa o = options(true);
    const bill::RigheFaxsimile r = bill::prepara_faxsimile(m_s, o);
    EXPECT_TRUE(r.perArchivio.isEmpty());
    EXPECT_EQ(print().recordCount(), 0);
    EXPECT_FALSE(bill::archivia_faxsimile(m_s, r));
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());
}
