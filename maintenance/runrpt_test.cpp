// runrpt: the setup loaded into the layout before each print, the printers
// chosen, and the shipped layout and setups printing for real.
#include "maintenance/runrpt.h"

#include "core/cartella.h"
#include "maintenance/manutenzione.h"
#include "platform/report/layout.h"
#include "platform/report/layoutsource.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"
#include "platform/table/session.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using text::Decimal;
using text::Value;

namespace {

// The layout source and the two setups as the source tree holds them. The tests work on copies in
// a temporary folder, so a test may overwrite or remove its files without touching these.
const QString kSorgenti = QStringLiteral(CAMBIALI_SOURCE_DIR "/data");

// A program folder made anew for each use: tables, compiled layout, both setups and three bills
// waiting in the print work table. Members are destroyed in reverse order, so the session goes
// before the folder that holds its files; keep `dir` declared first.
struct Cartella {
    QTemporaryDir dir;
    tbl::Session session;
    QString layout;

    Cartella()
    {
        report::testing::ensureApp("maintenance_tests");
        EXPECT_TRUE(core::creaCartella(dir.path()).ok);
        // Set before the first open, because the tables are opened by bare name.
        session.settings().defaultFolder = dir.path();
        layout = QDir(dir.path()).filePath(QStringLiteral("cambiale00.lay"));
        report::compileLayoutSource(kSorgenti + QStringLiteral("/layouts/cambiale00.txt"), layout);
        for (const char *f : {"Laserprint.txt", "Aghiprint.txt"})
            QFile::copy(kSorgenti + QLatin1Char('/') + QLatin1String(f), QDir(dir.path()).filePath(QLatin1String(f)));
        // Three bills to print.
        tbl::Cursor &c = session.open(QStringLiteral("stacambiale"), {}, tbl::OpenMode::Exclusive);
        // The three bills share one amount, 44321 units at 2 decimals, that is 443,21, and fall
        // due on 28/01, 28/02 and 28/03/2024. The PDF test counts on this: the amount is found
        // three times, the last date once.
        for (int n = 1; n <= 3; ++n) {
            c.appendBlank();
            c.set(QStringLiteral("nr_record"), Value(Decimal(n)));
            c.set(QStringLiteral("deb_nome"), Value(QStringLiteral("Debitore %1").arg(n)));
            c.set(QStringLiteral("imp_cifre"), Value(Decimal::fromUnits(44321, 2)));
            c.set(QStringLiteral("scadenza"), Value(QDate(2024, n, 28)));
        }
        c.commit();
        // Ends the exclusive use of the table, which the tests open again through the same
        // session.
        session.closeAll();
    }
    // Replaces a file of the folder. It is not opened in text mode, so "\r\n" and "\n" reach the
    // disk as given, which the setup comparisons rely on. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void scrivi(const QString &file, const QString &text)
    {
        QFile f(QDir(dir.path()).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
};

// One call of the print function, with what the layout file held at that moment.
struct Chiamata {
    QString printer;
    int rows = 0;
    QString setup, tag, tag2;
};

TEST(Runrpt, LoadsEachSetupIntoTheLayoutThenPrintsOnItsPrinter)
{
    Cartella c;
    // A setup tied to one printer, from an earlier calibration: cleared.
    report::Layout l = report::readLayout(c.layout);
    l.setupTag = QStringLiteral("ORIENTATION=2");
    l.setupTag2 = QStringLiteral("Stampante Laser");
    report::writeLayout(c.layout, l);
    c.scrivi(QStringLiteral("Laserprint.txt"), QStringLiteral("PAPERSIZE=9\r\nORIENTATION=1\r\n"));
    c.scrivi(QStringLiteral("Aghiprint.txt"), QStringLiteral("PAPERSIZE=11\nORIENTATION=2\nCOPIES=2\n"));

    QList<Chiamata> calls;
    // Both the printing and the list of installed printers are passed in, so this test needs no
    // printer.
    maintenance::runrpt(
        c.session,
        [&](const QString &path, const QString &printer, int rows) {
            // The layout is read back inside the call, since the second setup replaces the first
            // in the same file and a later look would show only the last one.
            const report::Layout now = report::readLayout(path);
            calls.append({printer, rows, now.setup, now.setupTag, now.setupTag2});
        },
        [] { return QStringList{QStringLiteral("Stampante Aghi"), QStringLiteral("Stampante_Laser")}; });

    // Asserted, as the lines below index the list. The laser print comes first although the
    // printer list names the needle printer first: the order is that of the setups.
    ASSERT_EQ(calls.size(), 2);
    // Print queues cannot hold blanks: "Stampante Laser" is found as Stampante_Laser.
    EXPECT_EQ(calls[0].printer, QStringLiteral("Stampante_Laser"));
    EXPECT_EQ(calls[0].rows, 60);
    EXPECT_EQ(calls[0].setup, QStringLiteral("PAPERSIZE=9\r\nORIENTATION=1\r\n"));
    EXPECT_EQ(calls[0].tag, QString());
    EXPECT_EQ(calls[0].tag2, QString());
    EXPECT_EQ(calls[1].printer, QStringLiteral("Stampante Aghi"));
    EXPECT_EQ(calls[1].setup, QStringLiteral("PAPERSIZE=11\nORIENTATION=2\nCOPIES=2\n"));
    // The layout keeps the second setup.
    EXPECT_EQ(report::readLayout(c.layout).setup, QStringLiteral("PAPERSIZE=11\nORIENTATION=2\nCOPIES=2\n"));
}

// Each case takes one needed thing away and expects an exception, plus the exact number of prints
// made before it. What a print needs is looked for print by print: without the needle printer or
// its setup the laser print has already gone out, so the count is 1, while a missing laser printer
// or layout stops the run at 0.
TEST(Runrpt, RefusesWhatItCannotDoBeforePrinting)
{
    struct Caso {
        const char *nome;
        std::function<void(Cartella &)> prepara;
        QStringList installate;
        int stampe;   // prints made before the failure
    };
    // For the cases where a file is missing, so that the printers cannot be the cause of the
    // failure.
    const QStringList entrambe{QStringLiteral("Stampante Laser"), QStringLiteral("Stampante Aghi")};
    const QList<Caso> casi{
        {"stampante laser assente", [](Cartella &) {}, {QStringLiteral("Stampante Aghi")}, 0},
        {"stampante aghi assente", [](Cartella &) {}, {QStringLiteral("Stampante Laser")}, 1},
        {"setup mancante", [](Cartella &c) { QFile::remove(QDir(c.dir.path()).filePath("Aghiprint.txt")); }, entrambe, 1},
        {"layout mancante", [](Cartella &c) { QFile::remove(c.layout); }, entrambe, 0},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A new folder for each case, since the preparation may delete files from it.
        Cartella c;
        caso.prepara(c);
        int prints = 0;
        EXPECT_ANY_THROW(maintenance::runrpt(
            c.session, [&](const QString &, const QString &, int) { ++prints; }, [&] { return caso.installate; }));
        EXPECT_EQ(prints, caso.stampe);
    }
}

// The printer's name may follow PRINTER or DEVICE, in either letter case and with blanks round the
// equals sign. PRINTER wins even when DEVICE stands before it, and a setup with neither gives an
// empty name.
TEST(Runrpt, ThePrinterASetupNames)
{
    EXPECT_EQ(maintenance::stampanteDelSetup(QStringLiteral("PAPERSIZE=9\nprinter = Ufficio 2\n")), QStringLiteral("Ufficio 2"));
    EXPECT_EQ(maintenance::stampanteDelSetup(QStringLiteral("DEVICE=Epson LQ\r\nORIENTATION=1")), QStringLiteral("Epson LQ"));
    EXPECT_EQ(maintenance::stampanteDelSetup(QStringLiteral("DEVICE=A\nPRINTER=B")), QStringLiteral("B"));
    EXPECT_EQ(maintenance::stampanteDelSetup(QStringLiteral("ORIENTATION=1")), QString());
    // A blank in the wanted name matches an underscore in the installed one, and the installed
    // spelling comes back. Letter case still counts, so "stampante_aghi" is not a match.
    EXPECT_EQ(maintenance::stampanteInstallata(QStringLiteral("Stampante Aghi"), {QStringLiteral("Stampante_Aghi")}),
              QStringLiteral("Stampante_Aghi"));
    EXPECT_EQ(maintenance::stampanteInstallata(QStringLiteral("Stampante Aghi"), {QStringLiteral("stampante_aghi")}),
              QString());
}

// The shipped layout prints the bills of the print work table.
TEST(Runrpt, TheShippedLayoutPrintsTheBills)
{
    Cartella c;
    tbl::Cursor &t = c.session.open(QStringLiteral("stacambiale"), {}, tbl::OpenMode::Shared);
    const QString pdf = QDir(c.dir.path()).filePath(QStringLiteral("prova.pdf"));
    report::print(c.layout, t, report::toPdf(pdf));
    const auto text = report::testing::readPdfText(pdf);
    ASSERT_TRUE(text.ok) << text.error.toStdString();
    // The title stands once on each bill, so three finds mean three bills; the date belongs to the
    // third alone.
    EXPECT_EQ(text.find(QStringLiteral("CAMBIALE")).size(), 3);
    EXPECT_EQ(text.find(QStringLiteral("443,21")).size(), 3);
    EXPECT_EQ(text.find(QStringLiteral("28/03/2024")).size(), 1);
}

// For real, through the test CUPS server: setups that name its file queue.
TEST(Runrpt, PrintsTwiceOnTheTestQueue)
{
    // The folder where the test queue leaves its PDF files. Without it the test is skipped, not
    // failed.
    const QString fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    if (fileDir.isEmpty())
        GTEST_SKIP() << "stampa reale non provata: nessun server CUPS di prova (scripts/test.sh)";
    Cartella c;
    // Both setups name one queue and differ only in orientation, which is how the two prints are
    // told apart at the end.
    c.scrivi(QStringLiteral("Laserprint.txt"), QStringLiteral("PRINTER=CambialiFile\nPAPERSIZE=9\nORIENTATION=1\n"));
    c.scrivi(QStringLiteral("Aghiprint.txt"), QStringLiteral("PRINTER=CambialiFile\nPAPERSIZE=9\nORIENTATION=2\n"));
    // Other tests print on the same queue at the same time: this run's
    // pages are told apart by a debtor name of their own.
    const QString token = QStringLiteral("Runrpt%1").arg(QDateTime::currentMSecsSinceEpoch());
    {
        tbl::Cursor &t = c.session.open(QStringLiteral("stacambiale"), {}, tbl::OpenMode::Exclusive);
        // Marking one bill is enough, because a print holds all three and is recognised if the
        // token is found anywhere in it.
        t.goTop();
        t.set(QStringLiteral("deb_nome"), Value(token));
        t.commit();
        c.session.closeAll();
    }
    // Listed before printing, so that files already there are left out of the search.
    const QStringList before = QDir(fileDir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // Called without a print function or a printer list, so the program's own ones are used.
    maintenance::runrpt(c.session);
    EXPECT_EQ(report::Printers::current(), QStringLiteral("CambialiFile"));
    QStringList fresh;
    QElapsedTimer timer;
    timer.start();
    // The queue writes its files in its own time, so the folder is polled every 200 ms for up to
    // 60 seconds. The list is rebuilt at each round: a PDF that cannot be read yet is passed over
    // and tried again.
    while (timer.elapsed() < 60000) {
        fresh.clear();
        for (const QString &f : QDir(fileDir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
            if (before.contains(f))
                continue;
            const QString path = QDir(fileDir).filePath(f);
            const auto text = report::testing::readPdfText(path);
            if (text.ok && !text.find(token).isEmpty())
                fresh << path;
        }
        if (fresh.size() >= 2)
            break;
        QThread::msleep(200);
    }
    ASSERT_EQ(fresh.size(), 2);
    // The file names do not tell which setup made which PDF, so only the set of orientations is
    // checked. Sorting puts false before true, hence one upright and one wide page whatever the
    // order of arrival.
    QList<bool> landscape;
    for (const QString &f : fresh) {
        const auto text = report::testing::readPdfText(f);
        ASSERT_TRUE(text.ok);
        ASSERT_FALSE(text.pages.isEmpty());
        landscape << (text.pages.first().width > text.pages.first().height);
        EXPECT_EQ(text.find(QStringLiteral("CAMBIALE")).size(), 3);
    }
    std::sort(landscape.begin(), landscape.end());
    EXPECT_EQ(landscape, (QList<bool>{false, true}));
    // runrpt leaves its last printer as the current one, as checked above; it is cleared for the
    // tests that follow in this process.
    report::Printers::clearCurrent();
}

} // namespace
