// "Stampa Faxsimile" driven through the bill window: its question without a
// test of a computed series, the printer dialog (answered by the test), the
// print first and the archive after it, also when the dialog is cancelled.
#include "bill/facsimile.h"
#include "tests/support/print_window_test_support.h"

#include <QPrintDialog>
#include <QPrinter>

using bill::testing::PrintWindowTest;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using report::testing::PdfText;

using bill::testing::find;
using bill::testing::nonStampare;

namespace {

// Each test arms the printer dialog with answerDialog() before calling runFacsimile(), then judges
// the outcome by the boxes shown, by bill::ultimoFaxsimile() and by the rows left in the tables.
class FacsimileTest : public PrintWindowTest {
protected:
    // The answer must be queued before the click, because the question comes up while the click is
    // being handled. The messages are copied into m_boxes since the script ends with this call; a
    // second run replaces the list of the first.
    void runFacsimile(forms::Answer answer = forms::Answer::Yes)
    {
        MessageScript boxes;
        boxes.answer(answer);
        click(find<forms::Button>(w(), "C1/Command13"));
        m_boxes = boxes.messages();
    }
    QList<forms::Message> m_boxes;
};

} // namespace

// The question is the only gate here: No stops before the printer dialog, Yes goes on even though
// nothing was calculated.
TEST_F(FacsimileTest, AsksWithoutAComputedSeriesAndNoChangesNothing)
{
    auto &win = open();
    answerDialog(false);
    EXPECT_EQ(core::globals().clcrt, 0);
    runFacsimile(forms::Answer::No);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes[0].kind, forms::Message::Kind::Question);
    EXPECT_EQ(m_boxes[0].title, "Hai scelto di stampare le cambiali");
    EXPECT_EQ(m_boxes[0].text, "I dati sono corretti?\nLe opzioni di stampa sono corrette? ");
    EXPECT_EQ(m_dialogs, 0);
    // After No the focus goes to C1/Text2. It is polled for rather than read once, as focus can
    // move only after the click has returned.
    EXPECT_TRUE(waitFor([&] { return find<forms::TextBox>(win, "C1/Text2")->hasFocus(); }));

    // Yes with no series: the dialog still opens (no test of "Calcola Rate"),
    // and an empty series archives nothing.
    runFacsimile();
    // The count is 1 and not 2: the run answered with No never got as far as the dialog.
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_TRUE(bill::ultimoFaxsimile().eseguita);
    EXPECT_FALSE(bill::ultimoFaxsimile().archiviata);
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());
    EXPECT_FALSE(find<forms::Container>(win, "C4")->isVisible());
}

// A cancelled dialog is not a failed print: ok stays false, yet the archive step still follows.
// Compare AFailedPrintArchivesNothing, where an error stops it.
TEST_F(FacsimileTest, ACancelledDialogPrintsNothingAndTheSeriesIsArchivedAllTheSame)
{
    auto &win = open();
    composeAndCalculate("Bianchi", 2);
    // Check3 is the archiving switch. It is ticked here so that the archive rows below can appear
    // at all; the VAT test unticks it and expects none.
    setTicked(find<forms::CheckBox>(win, "C1/Check3"), true);
    click(find<forms::Button>(win, "C1/Command11"));
    setTicked(nonStampare(win, bill::NoDebNome), true);
    answerDialog(false);
    runFacsimile();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_FALSE(bill::ultimoFaxsimile().ok);
    EXPECT_TRUE(bill::ultimoFaxsimile().archiviata);
    // No VAT number was passed to composeAndCalculate(), which selects 28a; the VAT test passes
    // one and gets 29a.
    EXPECT_EQ(bill::ultimoFaxsimile().layout, "stacambiale28a");
    // The archive keeps the debtor; the print rows do not; no issue date.
    const QList<tbl::Record> headers = fileRows("archbendeb"), bills = fileRows("archcambiali");
    ASSERT_EQ(headers.size(), 1);
    ASSERT_EQ(bills.size(), 2);
    // One timestamp serves as codicecamb in the header and in both bills, and that is what ties
    // them together in the archive.
    const QDateTime ts = bill::ultimoFaxsimile().timestamp;
    EXPECT_EQ(at("archbendeb", headers[0], "codicecamb").toDateTime(), ts);
    EXPECT_FALSE(at("archbendeb", headers[0], "dataemis").toDate().isValid());
    for (const tbl::Record &b : bills) {
        EXPECT_EQ(at("archcambiali", b, "deb_nome").toText(), "Mario Rossi");
        EXPECT_EQ(at("archcambiali", b, "codicecamb").toDateTime(), ts);
        EXPECT_EQ(at("archcambiali", b, "beneficiar").toText(), "Bianchi");
        EXPECT_FALSE(at("archcambiali", b, "dataemis").toDate().isValid());
    }
    tbl::Cursor &print = cursor("stacambiale");
    // The print rows are built even though nothing is printed: two bills, two rows.
    ASSERT_EQ(print.recordCount(), 2);
    EXPECT_EQ(print.valueAt(1, print.fieldIndex("deb_nome")).toText(), "");
    // No print panel, no layout moved, no printer made current.
    EXPECT_FALSE(find<forms::Container>(win, "C4")->isVisible());
    EXPECT_EQ(cursor("modulocambiale").recno(), 1);
}

TEST_F(FacsimileTest, AFailedPrintArchivesNothing)
{
    auto &win = open();
    composeAndCalculate("Bianchi", 2);
    setTicked(find<forms::CheckBox>(win, "C1/Check3"), true);
    answerDialog(false);
    // Removing the file makes the print fail. It has to be the layout this run selects, 28a for a
    // bill without a VAT number, or the run would not miss it.
    ASSERT_TRUE(QFile::remove(report::layoutFileName(m_folder, "stacambiale28a")));
    runFacsimile();
    // Box 0 is the usual question, box 1 the error raised by the missing layout.
    ASSERT_EQ(m_boxes.size(), 2);
    EXPECT_EQ(m_boxes[1].kind, forms::Message::Kind::Error);
    // Print first, then archive: the print failed, so nothing was archived.
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());
    EXPECT_TRUE(fileRows("archcambiali").isEmpty());
}

// Needs a working PDF print queue and the folder named by CAMBIALI_FILE_DIR; without either of
// them the test is skipped, not failed.
TEST_F(FacsimileTest, PrintsTheVatLayoutOnThePrinterChosenInTheDialog)
{
    QString why;
    const QString pdfDir = bill::testing::cupsPdfDir(&why);
    const QString fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    if (pdfDir.isEmpty() || fileDir.isEmpty())
        GTEST_SKIP() << why.toStdString();
    auto &win = open();
    // The token is the beneficiary's name and is also what waitForPdfs() is given below, so that
    // output of other runs in the same folder is not taken for this one.
    const QString token = bill::testing::uniqueToken("Fax");
    composeAndCalculate(token, 3, "01234567890");
    setTicked(find<forms::CheckBox>(win, "C1/Check3"), false);
    click(find<forms::Button>(win, "C1/Command11"));
    setTicked(nonStampare(win, bill::NoScadenza), true);
    answerDialog(true, "CambialiFile");
    runFacsimile();
    EXPECT_TRUE(bill::ultimoFaxsimile().ok);
    EXPECT_EQ(bill::ultimoFaxsimile().layout, "stacambiale29a");
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());   // archiving off
    // The dialog's choice is not made the current printer.
    EXPECT_NE(report::Printers::current(), "CambialiFile");

    const QStringList pdfs = bill::testing::waitForPdfs(fileDir, token, 1);
    ASSERT_EQ(pdfs.size(), 1);
    const PdfText t = report::testing::readPdfText(pdfs[0]);
    ASSERT_EQ(t.pages.size(), 3);
    // Page height is converted from points to millimetres: an A4 page of about 842 points gives
    // 297, with 1 mm of tolerance.
    EXPECT_NEAR(t.pages[0].height / report::testing::PointsPerMm, 297, 1);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const QString page = t.pageText(n);
        EXPECT_TRUE(page.contains("01234567890"));
        EXPECT_TRUE(page.contains("IVA"));
        EXPECT_TRUE(page.contains("Pagabile presso"));
        // Pages must come out in series order: for n = 2 the text is "A12 2/3".
        EXPECT_TRUE(page.contains(QStringLiteral("A12 %1/3").arg(n))) << page.toStdString();
        EXPECT_FALSE(page.contains("01/01/2000"));
        // The amount in words keeps the cents as figures, 1234.50 giving
        // MILLEDUECENTOTRENTAQUATTRO/50, and the rest is filled with dashes.
        EXPECT_TRUE(page.contains("MILLEDUECENTOTRENTAQUATTRO/50-----------"));
    }
}
