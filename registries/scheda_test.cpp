// The debtor card: the card table filled from the current debtor, and the
// card printed through the printer dialog on the test CUPS server, read
// back from its PDF.
#include "registries/anagraficaclie.h"
#include "tests/support/registri_test_support.h"

#include "tests/support/print_window_test_support.h"
#include "core/globals.h"
#include "platform/forms/controls.h"
#include "platform/report/printers.h"
#include "tests/support/report_test_support.h"

#include <QPrintDialog>
#include <QPrinter>
#include <gtest/gtest.h>

using bill::testing::find;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using registries::testing::addRows;
using registries::testing::fileTexts;

namespace {

// Fills the debtor card from a registry row and checks it twice: as rows of staclieana read back
// from the file, and as text of the printed PDF. Each test writes its debtor with addRows before
// calling open(), since the window goes to the first row in code order as it loads. The tests then
// drive the window through its buttons or preparaScheda(), with scripted message boxes and a
// dialog runner standing in for the user.
class SchedaTest : public registries::testing::CartellaRegistriTest {
protected:
    void chiudiFinestra() override { m_window.reset(); }

    // The new window is built before the assignment deletes the old one, so tests reset m_window
    // before opening again. The reference returned dies with that reset.
    registries::AnagraficaClie &open()
    {
        m_window = std::make_unique<registries::AnagraficaClie>();
        EXPECT_TRUE(m_window->showWindow());
        EXPECT_TRUE(waitFor([&] { return m_window->gotFocusCount() >= 1; }));
        return *m_window;
    }
    // The notes lines of the card, one for each row of staclieana in file order.
    QStringList notesColumn()
    {
        QStringList out;
        for (const auto &row : fileTexts(m_folder, "staclieana"))
            out.append(row.value("riserva05"));
        return out;
    }

    std::unique_ptr<registries::AnagraficaClie> m_window;
};

// 200 letters without blanks whose three pieces of 90, 90 and 20 differ.
const QString kLong200 = [] {
    QString s;
    // The letters repeat every 23, which does not divide 90, so the pieces start differently: at 0
    // with A, at 90 with V (90 % 23 = 21), at 180 with T (180 % 23 = 19).
    for (int i = 0; i < 200; ++i)
        s.append(QChar(u'A' + i % 23));
    return s;
}();

// One row per notes line, row 1 with the debtor; a line under 2 characters
// is blank; notes of any length, past the 500 slots too.
TEST_F(SchedaTest, CardTableHoldsOneRowPerNotesLine)
{
    QStringList many;
    for (int i = 1; i <= 520; ++i)
        many.append(QStringLiteral("riga %1").arg(i));
    // Empty notes still give one row, which carries the debtor's data; "x" is under two characters
    // and comes out blank, while "  ab  " loses its blanks.
    const struct {
        const char *name;
        QString notes;
        QStringList rows;
    } cases[] = {
        {"empty", QString(), {QString()}},
        {"second line empty", QStringLiteral("prima\r\n\r\nterza"), {"prima", "", "terza"}},
        {"one character", QStringLiteral("x\r\n  ab  "), {"", "ab"}},
        {"200 without blanks", kLong200, {kLong200.left(90), kLong200.mid(90, 90), kLong200.mid(180)}},
        {"520 lines", many.join(QStringLiteral("\r\n")), many},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        addRows("clieana", {{{"deb_cod", "ROSSI"}, {"nome", "Mario Rossi"}, {"pariva", "01234567890"},
                             {"citta", "Roma"}, {"varie", c.notes}}});
        auto &w = open();
        ASSERT_TRUE(w.preparaScheda());
        // The card table must be closed again by the time its file is read.
        EXPECT_FALSE(forms::session().isOpen("staclieana"));
        EXPECT_EQ(notesColumn(), c.rows);
        const auto rows = fileTexts(m_folder, "staclieana");
        EXPECT_EQ(rows.at(0).value("nome"), "Mario Rossi");
        EXPECT_EQ(rows.at(0).value("citta"), "Roma");
        EXPECT_EQ(rows.at(0).value("riserva03"), "01234567890");
        EXPECT_EQ(rows.at(0).value("riserva04"), "ROSSI");
        // Cases with a single row have no second one to look at.
        if (rows.size() > 1)
            EXPECT_EQ(rows.at(1).value("nome"), "");
        // "Fine" closes clieana and closeAll whatever else is open, so nothing holds the table
        // when it is created anew for the next case.
        find<forms::Button>(w, "cmdFine")->click();
        m_window.reset();
        forms::session().closeAll();
        core::creaTabella(m_folder, "clieana");
    }
}

TEST_F(SchedaTest, EmptyRegistryAndCancelledDialogPrintNothing)
{
    auto &w = open();
    {
        // The inner block ends this script before the second half sets up its own.
        MessageScript boxes;
        find<forms::Button>(w, "cmdStampa")->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "Archivio vuoto");
        EXPECT_EQ(boxes.last().title, "Attenzione!");
    }
    // Closes the registry table before addRows writes to it from outside the window.
    find<forms::Button>(w, "cmdFine")->click();
    m_window.reset();

    addRows("clieana", {{{"deb_cod", "ROSSI"}, {"nome", "Mario Rossi"}, {"varie", "una riga"}}});
    auto &w2 = open();
    int dialogs = 0;
    report::Printers::setDialogRunner([&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    MessageScript boxes;
    find<forms::Button>(w2, "cmdStampa")->click();
    // The card is filled before the dialog appears, so cancelling is no error and leaves the rows
    // written.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(boxes.errorCount(), 0);
    // The card's rows stay until the next card.
    EXPECT_EQ(notesColumn(), QStringList{"una riga"});
    EXPECT_TRUE(w2.isVisible());
}

// The card printed on a CUPS queue chosen in the printer dialog: a notes
// line of 200 characters without blanks comes out as 90, 90 and 20, one
// under the other.
TEST_F(SchedaTest, CardPrintedThroughTheDialogWrapsTheNotes)
{
    QString why;
    bill::testing::cupsPdfDir(&why);
    const QString fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    // Without a directory to collect the PDF from, the test is skipped and gives the text in why
    // as the reason.
    if (fileDir.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // A code unique to this run tells its PDF from others in the directory; it is upper case both
    // in the row and in the search.
    const QString token = bill::testing::uniqueToken("Scheda");
    addRows("clieana", {{{"deb_cod", token.toUpper()}, {"nome", "Mario Rossi"}, {"vianum", "Via Roma 1"},
                         {"nome1", "Luigi Rossi"}, {"varie", kLong200}}});
    auto &w = open();
    int dialogs = 0;
    // Plays the user choosing the queue; a dialog of another kind is rejected.
    report::Printers::setDialogRunner([&](QDialog &d) {
        ++dialogs;
        auto *pd = qobject_cast<QPrintDialog *>(&d);
        if (!pd)
            return int(QDialog::Rejected);
        pd->printer()->setPrinterName(QStringLiteral("CambialiFile"));
        return int(QDialog::Accepted);
    });
    find<forms::Button>(w, "cmdStampa")->click();
    EXPECT_EQ(dialogs, 1);
    const QStringList pdfs = bill::testing::waitForPdfs(fileDir, token.toUpper(), 1);
    // Stops here if the count differs, as first() needs an element.
    ASSERT_EQ(pdfs.size(), 1);
    const report::testing::PdfText t = report::testing::readPdfText(pdfs.first());
    ASSERT_TRUE(t.ok);
    const QString page = t.pageText(1);
    for (const char *expected : {"SCHEDA DEBITORE", "Mario Rossi", "Via Roma 1", "Luigi Rossi", "Appunti"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
    const QList<report::testing::PdfWord> a = t.find(kLong200.left(90));
    const QList<report::testing::PdfWord> b = t.find(kLong200.mid(90, 90));
    const QList<report::testing::PdfWord> c = t.find(kLong200.mid(180));
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    ASSERT_EQ(c.size(), 1);
    // yMin grows down the page, so the pieces must stand in reading order; the equal left edges
    // then show a column, not a continued line.
    EXPECT_LT(a.first().yMin, b.first().yMin);
    EXPECT_LT(b.first().yMin, c.first().yMin);
    EXPECT_NEAR(a.first().xMin, c.first().xMin, 1.0);
    // A picture for looking at by eye; no check depends on it.
    const QImage picture = report::testing::renderPdfPage(pdfs.first(), 1, 60);
    picture.save(QDir(qEnvironmentVariable("CAMBIALI_TEST_PICTURES", QDir::tempPath())).filePath("scheda_debitore.png"));
}

} // namespace
