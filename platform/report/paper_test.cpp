// The paper a layout prints on when the user picks the printer in the
// system's printer dialog: the layout's own, to a file and on a queue,
// unless the user changed it (in the program's page setup, or in the
// dialog's own page settings); also for a print started from the preview.
// The dialog is answered through its own controls, as a user would, so that
// it hands back what it really does (it replaces the page with the queue's
// default paper). Pages are read back with pdfinfo.
#include "platform/report/layoutsource.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"

#include <QAction>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace report::testing;
using text::Value;

namespace {

constexpr double ToleranceMm = 0.6;

struct Destination {
    const char *name;
    QString queue;   // empty: print to file
};

class PaperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp("platform_report_tests");
        Printers::clearCurrent();
        Printers::clearPageSetups();
        Printers::setDialogRunner({});
    }
    void TearDown() override
    {
        Printers::clearCurrent();
        Printers::clearPageSetups();
        Printers::setDialogRunner({});
    }

    // The destinations there are here: a file always, the test server's
    // queues where it runs (a raw queue that keeps the PDF as sent, and the
    // cups-pdf queue whose driver defaults to A4).
    static QList<Destination> destinations()
    {
        QList<Destination> out{{"stampa su file", QString()}};
        if (!qEnvironmentVariable("CAMBIALI_FILE_DIR").isEmpty() && Printers::installed().contains("CambialiFile"))
            out.append({"coda CambialiFile", QStringLiteral("CambialiFile")});
        if (!qEnvironmentVariable("CAMBIALI_PDF_DIR").isEmpty() && Printers::installed().contains("CambialiPDF"))
            out.append({"coda CambialiPDF", QStringLiteral("CambialiPDF")});
        return out;
    }
    static QString queueFolder(const QString &queue)
    {
        return qEnvironmentVariable(queue == QLatin1String("CambialiPDF") ? "CAMBIALI_PDF_DIR" : "CAMBIALI_FILE_DIR");
    }

    QString layout(const QString &header, const QString &name)
    {
        const QString file = m_dir.filePath(name + QStringLiteral(".lay"));
        writeLayout(file, parseLayoutSource(header + QStringLiteral(
                                                "\nband detail height=20mm onepage\n"
                                                "field band=detail hpos=10mm vpos=5mm width=80mm height=6mm expr=\"gettone\"\n"),
                                            name + QStringLiteral(".txt")));
        return file;
    }

    // Prints `layoutFile` (two rows, one page each) with the printer dialog
    // answered by `answer` (its file or queue filled in here), and returns
    // the size of every page printed.
    QList<QSizeF> printThroughDialog(const QString &layoutFile, const Destination &to, PrintDialogAnswer answer,
                                     bool fromPreview = false)
    {
        const QString token = uniqueToken("carta");
        MemorySource source({QStringLiteral("n")}, {{Value(1)}, {Value(2)}});
        source.setVariable(QStringLiteral("gettone"), Value(token));
        const QString pdf = m_dir.filePath(token + QStringLiteral(".pdf"));
        answer.queue = to.queue;
        answer.file = pdf;
        bool answered = false;
        Printers::setDialogRunner([&](QDialog &dialog) {
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(&dialog)) {
                // The preview's own print button opens the printer dialog.
                QTimer::singleShot(0, preview, [&, preview] {
                    answerNextPrintDialog(answer, &answered);
                    for (QAction *action : preview->findChildren<QAction *>())
                        if (action->text() == QLatin1String("Print")) {
                            action->trigger();
                            return;
                        }
                    ADD_FAILURE() << "l'anteprima non ha il pulsante di stampa";
                    preview->reject();
                });
                return dialog.exec();
            }
            answerNextPrintDialog(answer, &answered);
            return dialog.exec();
        });
        RunOptions options;
        options.jobName = token;
        const PrintResult r = print(layoutFile, source, fromPreview ? toPreview() : withDialog(), options);
        EXPECT_TRUE(answered) << "nessuna finestra di stampa";
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(r.printer, to.queue);
        QString printed = pdf;
        if (!to.queue.isEmpty()) {
            const QStringList files = waitForPdfs(queueFolder(to.queue), token, 1);
            EXPECT_EQ(files.size(), 1) << "la coda " << to.queue.toStdString() << " non ha scritto il PDF";
            printed = files.value(0);
        }
        const QList<QSizeF> pages = pdfPageSizesMm(printed);
        EXPECT_EQ(pages.size(), 2) << printed.toStdString();
        return pages;
    }

    // Every page is the sheet `mm`, width first as it stands. A queue with a
    // PostScript driver (cups-pdf) always gives the sheet upright and turns
    // a landscape page on it: there only the paper is compared.
    static void expectPages(const QList<QSizeF> &pages, QSizeF mm, const Destination &to)
    {
        const bool upright = to.queue == QLatin1String("CambialiPDF");
        if (upright && mm.width() > mm.height())
            mm.transpose();
        for (QSizeF p : pages) {
            if (upright && p.width() > p.height())
                p.transpose();
            EXPECT_NEAR(p.width(), mm.width(), ToleranceMm);
            EXPECT_NEAR(p.height(), mm.height(), ToleranceMm);
        }
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PaperTest, EveryLayoutPrintsOnItsOwnPaperThroughThePrinterDialog)
{
    const struct {
        const char *what;
        const char *header;
        QSizeF mm;
    } layouts[] = {
        {"modulo della cambiale 210x100", "layout paper=CAMBIALE", {210, 100}},
        {"A4 verticale", "layout paper=A4", {210, 297}},
        {"A4 orizzontale", "layout paper=A4 orientation=landscape", {297, 210}},
        {"A5", "layout paper=A5", {148, 210}},
        {"misure proprie 200x120", "layout paper=200mmx120mm", {200, 120}},
    };
    const QList<Destination> to = destinations();
    if (to.size() == 1)
        std::cout << "[ NOTA ] code CUPS non provate: nessun server di prova (scripts/cups.sh)\n";
    int n = 0;
    for (const auto &l : layouts) {
        const QString file = layout(QString::fromLatin1(l.header), QStringLiteral("carta%1").arg(++n));
        for (const Destination &d : to) {
            SCOPED_TRACE(std::string(l.what) + ", " + d.name);
            expectPages(printThroughDialog(file, d, {}), l.mm, d);
            // Looking at the dialog's page settings and confirming them as
            // they are changes nothing either.
            expectPages(printThroughDialog(file, d, {.openProperties = true}), l.mm, d);
        }
    }
}

TEST_F(PaperTest, APaperTheUserChoseIsPrinted)
{
    const QString file = layout(QStringLiteral("layout paper=CAMBIALE"), QStringLiteral("retro"));
    // Chosen in the dialog's own page settings.
    for (const Destination &d : destinations()) {
        SCOPED_TRACE(d.name);
        expectPages(printThroughDialog(file, d, {.openProperties = true, .paper = QStringLiteral("A5")}), {148, 210}, d);
    }

    // Set up for this layout on a queue with the program's page setup: the
    // dialog on that queue prints it, the same layout to a file keeps its
    // own paper.
    if (!Printers::installed().contains("CambialiFile") || qEnvironmentVariable("CAMBIALI_FILE_DIR").isEmpty())
        GTEST_SKIP() << "impostazione pagina su una coda non provata: nessun server CUPS di prova (scripts/cups.sh)";
    Printers::setDialogRunner([](QDialog &dialog) {
        auto *setup = qobject_cast<QPageSetupDialog *>(&dialog);
        if (!setup)
            return int(QDialog::Rejected);
        setup->printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(pageSetupForLayouts(QStringLiteral("CambialiFile"), {file}));
    const Destination queue{"coda CambialiFile", QStringLiteral("CambialiFile")}, toFile{"stampa su file", QString()};
    expectPages(printThroughDialog(file, queue, {}), {100, 210}, queue);
    expectPages(printThroughDialog(file, toFile, {}), {210, 100}, toFile);
}

TEST_F(PaperTest, APrintStartedFromThePreviewKeepsThePaper)
{
    const QString file = layout(QStringLiteral("layout paper=CAMBIALE"), QStringLiteral("anteprima"));
    for (const Destination &d : destinations()) {
        SCOPED_TRACE(d.name);
        expectPages(printThroughDialog(file, d, {}, true), {210, 100}, d);
        expectPages(printThroughDialog(file, d, {.openProperties = true, .paper = QStringLiteral("A5")}, true),
                    {148, 210}, d);
    }
}
