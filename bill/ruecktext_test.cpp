// The back-of-bill text window ruecktext01: its lines kept in `ruecktext`,
// the settings it makes for the rest of the run, the printer dialog with
// its cancel notice, and the copies printed on the chosen printer.
#include "bill/ruecktext.h"
#include "tests/support/print_window_test_support.h"

#include "platform/forms/controls.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

using bill::testing::PrintWindowTest;
using forms::testing::waitFor;

using bill::testing::find;
using bill::testing::nonStampare;

namespace {

// Adds the back window to the bill window of the base fixture. Tests that use openBack show it
// without exec, so the test body keeps control and can type and click directly.
class RueckTextTest : public PrintWindowTest {
protected:
    // Needs open() first, which provides the bill window used as parent.
    bill::RueckTextWindow &openBack()
    {
        m_back = std::make_unique<bill::RueckTextWindow>(m_finestra.get());
        EXPECT_TRUE(m_back->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_back.get(), 3000));
        return *m_back;
    }
    void TearDown() override
    {
        // The child goes before its parent. Were the bill window destroyed first, Qt would delete
        // this window with it and the unique_ptr would delete it a second time.
        m_back.reset();
        PrintWindowTest::TearDown();
    }
    std::unique_ptr<bill::RueckTextWindow> m_back;
};

} // namespace

TEST_F(RueckTextTest, OpensFromTheBillWindowAndSetsTheRunsSettings)
{
    auto &win = open();
    // Both settings must start at the opposite of what onLoad sets, or the checks further down
    // would pass without any change.
    ASSERT_TRUE(forms::session().settings().exact);
    ASSERT_EQ(forms::session().settings().defaultMode, tbl::OpenMode::Exclusive);
    bool seen = false;
    // Scheduled before the click, because the click runs the modal window and returns after it has
    // closed. The timer fires inside that nested event loop, while the captured locals are still
    // alive.
    QTimer::singleShot(100, [&] {
        auto *back = dynamic_cast<bill::RueckTextWindow *>(QApplication::activeModalWidget());
        // Set by the callback and checked after the click, so a window that never appeared fails
        // the test and doesn't just skip the checks in here.
        seen = back != nullptr;
        if (!back)
            return;
        EXPECT_EQ(back->objectName(), "ruecktext01");
        EXPECT_EQ(back->windowTitle(), "Stampa sul retro della cambiale");
        EXPECT_EQ(find<forms::TextBox>(*back, "txtCopie")->value().toDecimal(), text::Decimal(1));
        tbl::Cursor &t = forms::session().cursor("ruecktext");
        EXPECT_TRUE(t.isExclusive());
        EXPECT_EQ(t.buffering(), tbl::Buffering::Row);
        // Ends the modal loop; without it the click that opened the window would not return.
        find<forms::Button>(*back, "Command2")->click();
    });
    click(find<forms::Button>(win, "C1/Command6"));
    EXPECT_TRUE(seen);
    // For the rest of the run: no exact comparison, tables open shared.
    EXPECT_FALSE(forms::session().settings().exact);
    EXPECT_EQ(forms::session().settings().defaultMode, tbl::OpenMode::Shared);
    // Closed by esci, before the window itself closed.
    EXPECT_FALSE(forms::session().isOpen("ruecktext"));
    // Archiving opens its tables in the default mode: now shared.
    composeAndCalculate("Bianchi", 1);
    bill::OpzioniStampa o;
    o.archivia = true;
    bill::prepara_serie(forms::session(), o);
    EXPECT_EQ(fileRows("archbendeb").size(), 1);
}

TEST_F(RueckTextTest, LinesAreKeptWhenLeftWithEsciAndAreCutAt52)
{
    open();
    auto &back = openBack();
    ASSERT_EQ(back.findChildren<forms::TextBox *>(QRegularExpression(QStringLiteral("^txtRiga\\d\\d$"))).size(), 24);
    typeInto(find<forms::TextBox>(back, "txtRiga01"), "Pagabile presso la banca domiciliataria");
    // 60 characters are typed, 52 stay and the last 8 are dropped.
    typeInto(find<forms::TextBox>(back, "txtRiga24"), QString(60, QLatin1Char('Z')));
    EXPECT_EQ(find<forms::TextBox>(back, "txtRiga24")->text().size(), 52);
    find<forms::Button>(back, "Command2")->click();
    EXPECT_FALSE(forms::session().isOpen("ruecktext"));
    const QList<tbl::Record> rows = fileRows("ruecktext");
    // One row, because the 24 lines are fields of a single record.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(at("ruecktext", rows[0], "rt_rg01").toText(), "Pagabile presso la banca domiciliataria");
    EXPECT_EQ(at("ruecktext", rows[0], "rt_rg24").toText(), QString(52, QLatin1Char('Z')));

    // Destroyed before reopening: openBack constructs the new window before its assignment drops
    // the old one, so the two would otherwise exist together for a moment.
    m_back.reset();
    auto &again = openBack();
    EXPECT_EQ(find<forms::TextBox>(again, "txtRiga01")->text(), "Pagabile presso la banca domiciliataria");
}

TEST_F(RueckTextTest, ACancelledDialogSaysStampaAnnullataForOneSecond)
{
    open();
    auto &back = openBack();
    // The answer must be in place before the click, since the dialog runs inside stampa.
    answerDialog(false);
    find<forms::Button>(back, "Command1")->click();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(back.ultimiLavori(), 0);
    EXPECT_TRUE(forms::Notice::isShowing());
    EXPECT_EQ(forms::Notice::currentText(), "Stampa Annullata");
    // The notice is shown for 1000 ms, so a limit of 2500 ms leaves 1500 ms to spare on a slow
    // machine.
    EXPECT_TRUE(waitFor([] { return !forms::Notice::isShowing(); }, 2500));
    // Still there afterwards, also when typed: nothing printed.
    EXPECT_TRUE(back.isVisible());
}

TEST_F(RueckTextTest, CopiesArePrintedOnTheChosenPrinterWhichStaysCurrent)
{
    QString why;
    bill::testing::cupsPdfDir(&why);
    const QString fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    // Without this folder there is nowhere to look for the printed files, so the test is skipped,
    // with the text from cupsPdfDir as the reason.
    if (fileDir.isEmpty())
        GTEST_SKIP() << why.toStdString();
    open();
    auto &back = openBack();
    // Marks this run's output, so files left by other prints are not counted.
    const QString token = bill::testing::uniqueToken("Retro");
    // Typed and printed without "Esci": the lines as the window shows them.
    typeInto(find<forms::TextBox>(back, "txtRiga05"), token);
    // A count of 3 reaches the print options as 3 copies, giving three jobs and three separate
    // files, not one file of three pages.
    typeInto(find<forms::TextBox>(back, "txtCopie"), "3");
    answerDialog(true, "CambialiFile");
    find<forms::Button>(back, "Command1")->click();
    EXPECT_EQ(back.ultimiLavori(), 3);
    EXPECT_EQ(report::Printers::current(), "CambialiFile");
    const QStringList pdfs = bill::testing::waitForPdfs(fileDir, token, 3);
    EXPECT_EQ(pdfs.size(), 3);

    // A count of 0 prints nothing, without a word.
    typeInto(find<forms::TextBox>(back, "txtCopie"), "0");
    find<forms::Button>(back, "Command1")->click();
    // The previous print left 3 here, so 0 shows that the count belongs to the latest click.
    EXPECT_EQ(back.ultimiLavori(), 0);
    find<forms::Button>(back, "Command2")->click();
    m_back.reset();
    // The printer stays current after the window closed.
    EXPECT_EQ(report::Printers::current(), "CambialiFile");
}

TEST_F(RueckTextTest, PrintToFileChosenInTheDialogWritesTheFile)
{
    open();
    auto &back = openBack();
    const QString token = bill::testing::uniqueToken("RetroFile");
    typeInto(find<forms::TextBox>(back, "txtRiga03"), token);
    const QString pdf = QDir(m_folder).filePath("retro.pdf");
    // Has its own runner because the answer must also set an output file on the dialog's printer.
    // A dialog of another type is rejected, which stampa treats as a cancel, and the job count
    // below would then fail.
    report::Printers::setDialogRunner([&](QDialog &d) {
        ++m_dialogs;
        auto *pd = qobject_cast<QPrintDialog *>(&d);
        if (!pd)
            return int(QDialog::Rejected);
        // With a file name set, QPrinter writes to that file and sends nothing to a printer.
        pd->printer()->setOutputFileName(pdf);   // "print to file"
        return int(QDialog::Accepted);
    });
    // Taken before the click, to compare with the current printer afterwards.
    const QString before = report::Printers::current();
    forms::testing::MessageScript boxes;
    find<forms::Button>(back, "Command1")->click();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(forms::Notice::isShowing());
    // The copies box was not touched, so the 1 set by onLoad applies.
    EXPECT_EQ(back.ultimiLavori(), 1);
    const report::testing::PdfText t = report::testing::readPdfText(pdf);
    ASSERT_TRUE(t.ok) << pdf.toStdString();
    // The token was typed but never saved with Esci, so finding it in the file shows that unsaved
    // lines are printed here too.
    EXPECT_TRUE(t.pageText(1).contains(token));
    EXPECT_EQ(report::Printers::current(), before);
}
