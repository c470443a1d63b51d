// Printing for real through a CUPS server: scripts/test.sh starts a private
// one (scripts/cups.sh) with the queues CambialiPDF (default, cups-pdf) and
// CambialiFile, and exports where their PDF files land. Without that server
// these tests are skipped with the reason.
#include "platform/report/layoutsource.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"

#include <QApplication>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace report;
using namespace report::testing;
using text::Decimal;
using text::Value;

namespace {

// Each test prints the same two-row layout through a real queue and looks for the result in the
// folder where that queue drops its PDF files. A unique token ties the two ends together: it is
// the job name the output is found by, and the layout prints it in the page header as well. The
// current printer, the kept page setups and the dialog runner are static state of Printers, shared
// by the tests, so they are reset before and after each one. Dialogs are answered by a runner the
// test installs, which changes the dialog's printer as a user would.
class CupsTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here, so on a skip the layout is not written and the test body does
    // not run; TearDown still does. Both folders must be set, since some tests look into both.
    void SetUp() override
    {
        report::testing::ensureApp("platform_report_tests");
        m_pdfDir = qEnvironmentVariable("CAMBIALI_PDF_DIR");
        m_fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
        if (m_pdfDir.isEmpty() || m_fileDir.isEmpty()) {
            const QString why = qEnvironmentVariable("CAMBIALI_CUPS_SKIP");
            GTEST_SKIP() << "stampa reale non provata: "
                         << (why.isEmpty() ? QStringLiteral("nessun server CUPS di prova (lo avvia scripts/test.sh "
                                                            "con scripts/cups.sh)")
                                           : why)
                                .toStdString();
        }
        Printers::clearCurrent();
        Printers::clearPageSetups();
        Printers::setDialogRunner({});
        // The page header takes 20 mm and each row 10 mm, so with the 2 mm offset inside the band
        // "Rossi" starts 22 mm from the top of the page and "Verdi" 32 mm. The areas compared in
        // the picture test depend on these numbers.
        Layout l = parseLayoutSource(QStringLiteral(
            "layout paper=A4\n"
            "band pageheader height=20mm\n"
            "band detail height=10mm\n"
            "label band=pageheader hpos=20mm vpos=10mm text=\"Stampa di prova\"\n"
            "field band=pageheader hpos=120mm vpos=10mm width=80mm height=5mm expr=\"gettone\"\n"
            "field band=detail hpos=30mm vpos=2mm width=50mm height=5mm expr=\"nome\"\n"
            "field band=detail hpos=120mm vpos=2mm width=50mm height=5mm expr=\"importo\" picture=\"999,999.99\" align=right\n"),
            QStringLiteral("prova.txt"));
        m_layout = m_dir.filePath("prova.lay");
        writeLayout(m_layout, l);
    }
    void TearDown() override
    {
        Printers::clearCurrent();
        Printers::clearPageSetups();
        // The runners installed by the tests capture their local variables by reference, so none
        // may stay installed once the test body has returned.
        Printers::setDialogRunner({});
    }

    MemorySource rows(const QString &token) const
    {
        // Decimals are given in units and places: 123450 with 2 places is 1234.50, printed as
        // 1.234,50, and 99 is 0,99.
        MemorySource s({QStringLiteral("nome"), QStringLiteral("importo")},
                       {{Value("Rossi"), Value(Decimal::fromUnits(123450, 2))},
                        {Value("Verdi"), Value(Decimal::fromUnits(99, 2))}});
        s.setVariable(QStringLiteral("gettone"), Value(token));
        return s;
    }
    static QString expectedText(const QString &token)
    {
        // The order is that of the page: header label, token, then each row with its name before
        // its amount. A change to the layout or to rows() has to be repeated here.
        return QStringLiteral("Stampa di prova %1 Rossi 1.234,50 Verdi 0,99").arg(token);
    }

    // googletest builds a new fixture for each test, so the layout and reference files live in a
    // folder of their own that is removed with it.
    QTemporaryDir m_dir;
    QString m_pdfDir, m_fileDir, m_layout;
};

} // namespace

TEST_F(CupsTest, InstalledPrintersInTheSystemsOrderAndTheDefault)
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    ASSERT_TRUE(lpstat.waitForFinished(30000));
    const QStringList system = QString::fromUtf8(lpstat.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The lists are compared element by element, so the order counts as well as the names.
    // Skipping empty parts drops the one after the last line break.
    EXPECT_EQ(Printers::installed(), system);
    EXPECT_TRUE(Printers::installed().contains("CambialiPDF"));
    EXPECT_TRUE(Printers::installed().contains("CambialiFile"));
    EXPECT_EQ(Printers::systemDefault(), "CambialiPDF");
    EXPECT_EQ(Printers::current(), "CambialiPDF");
    Printers::setCurrent(QStringLiteral("CambialiFile"));
    EXPECT_EQ(Printers::current(), "CambialiFile");
    EXPECT_THROW(Printers::setCurrent(QStringLiteral("cambialifile")), ReportError);   // names are exact
    EXPECT_EQ(Printers::current(), "CambialiFile");
}

TEST_F(CupsTest, PrintsByNameAndTheQueueWritesThePdf)
{
    const QString token = uniqueToken();
    MemorySource source = rows(token);
    RunOptions options;
    options.jobName = token;
    const PrintResult r = print(m_layout, source, toPrinter(QStringLiteral("CambialiPDF")), options);
    EXPECT_EQ(r.printer, "CambialiPDF");
    EXPECT_EQ(r.jobs, 1);
    const QStringList fresh = waitForPdfs(m_pdfDir, token, 1);
    ASSERT_EQ(fresh.size(), 1) << "la coda CambialiPDF non ha scritto il PDF in " << m_pdfDir.toStdString();
    const PdfText t = readPdfText(fresh.first());
    ASSERT_EQ(t.pages.size(), 1);
    EXPECT_NEAR(t.pages[0].width / PointsPerMm, 210, 0.5);
    EXPECT_NEAR(t.pages[0].height / PointsPerMm, 297, 0.5);
    // cups-pdf redraws the page through PostScript and ghostscript, which
    // keeps the shapes but not the characters: the queue's page is compared,
    // as a picture, with the same layout printed straight to PDF.
    const QString reference = m_dir.filePath("riferimento.pdf");
    MemorySource again = rows(token);
    print(m_layout, again, toPdf(reference));
    const QImage queued = renderPdfPage(fresh.first(), 1, 254);   // 10 pixels per millimetre
    const QImage direct = renderPdfPage(reference, 1, 254);
    ASSERT_FALSE(queued.isNull());
    ASSERT_FALSE(direct.isNull());
    // Areas are x, y, width, height at 10 pixels per millimetre, with some room around the text.
    // "Rossi" at 30 mm, 22 mm is pixel 300, 220, inside an area starting at 250, 200; "Verdi" is
    // one row, 100 pixels, lower. The title's area ends at 1150, before the token, which starts at
    // 1200.
    const struct {
        const char *what;
        QRect area;   // pixels
    } regions[] = {
        {"titolo", QRect(150, 80, 1000, 100)},
        {"Rossi", QRect(250, 200, 600, 90)},
        {"1.234,50", QRect(1150, 200, 600, 90)},
        {"Verdi", QRect(250, 300, 600, 90)},
        {"0,99", QRect(1150, 300, 600, 90)},
    };
    for (const auto &r : regions) {
        // The bounds are in pixels of the whole page, not of the area. The 3 pixels allowed on
        // each side are 0.3 mm.
        const QRect a = darkBounds(direct, 160, r.area), b = darkBounds(queued, 160, r.area);
        ASSERT_FALSE(a.isNull()) << r.what;
        ASSERT_FALSE(b.isNull()) << r.what << ": la stampa dalla coda non ha nulla in quel punto";
        EXPECT_LE(std::abs(a.left() - b.left()), 3) << r.what;
        EXPECT_LE(std::abs(a.top() - b.top()), 3) << r.what;
        EXPECT_LE(std::abs(a.right() - b.right()), 3) << r.what;
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), 3) << r.what;
    }
    // And where the layout says: "Rossi" begins 30 mm from the left, 22 mm from the top.
    const QRect rossi = darkBounds(queued, 160, QRect(250, 200, 600, 90));
    EXPECT_NEAR(rossi.left() / 10.0, 30, 0.4);
}

TEST_F(CupsTest, TheCurrentPrinterTakesThePrintsAndCopiesAreSeparateJobs)
{
    // The current printer is deliberately not the system default, so a print that ignored the
    // choice would turn up in the other folder.
    Printers::setCurrent(QStringLiteral("CambialiFile"));
    const QString token = uniqueToken();
    MemorySource source = rows(token);
    RunOptions options;
    options.copies = 3;
    options.jobName = token;
    const PrintResult r = print(m_layout, source, toPrinter(), options);
    EXPECT_EQ(r.printer, "CambialiFile");
    EXPECT_EQ(r.jobs, 3);
    const QStringList fresh = waitForPdfs(m_fileDir, token, 3);
    ASSERT_EQ(fresh.size(), 3);
    // The PDFs of this queue keep their characters, so the text can be compared directly, without
    // pictures.
    for (const QString &f : fresh)
        EXPECT_EQ(readPdfText(f).pageText(1), expectedText(token)) << f.toStdString();
    EXPECT_TRUE(waitForPdfs(m_pdfDir, token, 1, 2).isEmpty());   // nothing went to the default printer
}

TEST_F(CupsTest, AnUnknownNameNeverPrintsElsewhere)
{
    const QString token = uniqueToken();
    MemorySource source = rows(token);
    RunOptions options;
    options.jobName = token;
    // The name is a real queue's with one letter added, so matching by prefix or falling back to
    // the default would leave a file in one of the two folders.
    EXPECT_THROW(print(m_layout, source, toPrinter(QStringLiteral("CambialiPDFX")), options), ReportError);
    EXPECT_TRUE(waitForPdfs(m_pdfDir, token, 1, 2).isEmpty());
    EXPECT_TRUE(waitForPdfs(m_fileDir, token, 1, 1).isEmpty());
}

TEST_F(CupsTest, PageSetupCarriesIntoThatLayoutsNextPrintOnThatPrinter)
{
    int shown = 0;
    bool accept = false;
    Printers::setDialogRunner([&](QDialog &dialog) {
        ++shown;
        auto *setup = qobject_cast<QPageSetupDialog *>(&dialog);
        // An ASSERT cannot be used in a lambda that returns a value, so the check is an EXPECT
        // followed by an explicit way out.
        EXPECT_NE(setup, nullptr);
        if (!setup)
            return int(QDialog::Rejected);
        EXPECT_EQ(setup->printer()->printerName(), "CambialiFile");
        // The orientation is changed before either answer, so the cancelled round shows that a
        // change made in the dialog is dropped, not merely that nothing was changed.
        setup->printer()->setPageOrientation(QPageLayout::Landscape);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    EXPECT_FALSE(pageSetupForLayouts(QStringLiteral("CambialiFile"), {m_layout}));   // cancelled: nothing kept
    // The setup is looked up by the layout's file name without folder or extension: prova.lay
    // gives "prova".
    EXPECT_FALSE(Printers::pageSetupOf(QStringLiteral("CambialiFile"), QStringLiteral("prova")));
    accept = true;
    EXPECT_TRUE(pageSetupForLayouts(QStringLiteral("CambialiFile"), {m_layout}));
    EXPECT_EQ(shown, 2);
    EXPECT_THROW(pageSetupForLayouts(QStringLiteral("CambialiFileX"), {m_layout}), ReportError);

    const QString token = uniqueToken();
    MemorySource source = rows(token);
    RunOptions options;
    options.jobName = token;
    print(m_layout, source, toPrinter(QStringLiteral("CambialiFile")), options);
    const QStringList fresh = waitForPdfs(m_fileDir, token, 1);
    ASSERT_EQ(fresh.size(), 1);
    const PdfText t = readPdfText(fresh.first());
    ASSERT_EQ(t.pages.size(), 1);
    EXPECT_GT(t.pages[0].width, t.pages[0].height);   // landscape, as set up
    // Other printers, and other layouts on the same printer, keep the layout's own page.
    Layout l = readLayout(m_layout);
    QPrinter other(QPrinter::HighResolution);
    setupPrinter(other, l, QStringLiteral("CambialiPDF"));
    EXPECT_EQ(other.pageLayout().orientation(), QPageLayout::Portrait);
    // Only the path changes, the content stays the same, so the layout's name alone decides
    // whether the kept setup applies.
    l.path = m_dir.filePath("altra.lay");
    QPrinter sameQueue(QPrinter::HighResolution);
    setupPrinter(sameQueue, l, QStringLiteral("CambialiFile"));
    EXPECT_EQ(sameQueue.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(CupsTest, ThePrinterDialogGivesTheChosenPrinter)
{
    Printers::setCurrent(QStringLiteral("CambialiFile"));
    bool accept = false;
    QString openedOn;
    Printers::setDialogRunner([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        EXPECT_NE(print, nullptr);
        if (!print)
            return int(QDialog::Rejected);
        // Read before the runner switches the printer, otherwise it would show the choice and not
        // the printer the dialog opened on.
        openedOn = print->printer()->printerName();
        print->printer()->setPrinterName(QStringLiteral("CambialiPDF"));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    EXPECT_EQ(Printers::choose(), std::nullopt);
    EXPECT_EQ(openedOn, "CambialiFile");   // it opens on the current printer
    accept = true;
    EXPECT_EQ(Printers::choose(), std::optional<QString>(QStringLiteral("CambialiPDF")));
    EXPECT_EQ(Printers::current(), "CambialiFile");   // choosing does not make it current
}

TEST_F(CupsTest, AJobTheQueueRefusesIsAnErrorNeverASuccess)
{
    const QString refusing = qEnvironmentVariable("CAMBIALI_REFUSING_QUEUE");
    if (refusing.isEmpty())
        GTEST_SKIP() << "nessuna coda che rifiuta le stampe (scripts/cups.sh)";
    EXPECT_TRUE(Printers::installed().contains(refusing));
    // An installed queue can still refuse jobs, so being in the list is not enough; a name that is
    // not installed also gives false.
    EXPECT_FALSE(Printers::acceptsJobs(refusing));
    EXPECT_TRUE(Printers::acceptsJobs(QStringLiteral("CambialiFile")));
    EXPECT_FALSE(Printers::acceptsJobs(QStringLiteral("CambialiFileX")));

    // By name, without a dialog.
    const QString token = uniqueToken();
    MemorySource source = rows(token);
    RunOptions options;
    options.jobName = token;
    // EXPECT_THROW would only check the type; catching the error lets its kind and message be
    // checked too, including that it names the queue.
    try {
        print(m_layout, source, toPrinter(refusing), options);
        ADD_FAILURE() << "la stampa rifiutata risulta riuscita";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::Printer);
        EXPECT_TRUE(e.message().contains(refusing)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("rifiutato"))) << e.message().toStdString();
    }
    // After the printer dialog, the refusing queue chosen there.
    Printers::setDialogRunner([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setPrinterName(refusing);
        return int(QDialog::Accepted);
    });
    MemorySource again = rows(token);
    EXPECT_THROW(print(m_layout, again, withDialog()), ReportError);
    // A queue that takes the job right after: no error left over.
    MemorySource third = rows(token);
    // The options are those of the first refused print, so this job carries the same token.
    EXPECT_EQ(print(m_layout, third, toPrinter(QStringLiteral("CambialiFile")), options).jobs, 1);
    EXPECT_EQ(waitForPdfs(m_fileDir, token, 1).size(), 1);
    // Asks for two files and expects one: a refused job arriving late under this token would make
    // the second.
    EXPECT_TRUE(waitForPdfs(m_fileDir, token, 2, 2).size() == 1);   // the refused ones never got there
}
