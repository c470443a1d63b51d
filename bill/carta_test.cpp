// The paper of the two prints of the bill window that go through the
// system's printer dialog, answered through its own controls as a user
// would: the back of the bill on its 210x100 form, the facsimile on A4,
// to a file and on the test server's raw queue. Pages read back with pdfinfo.
#include "bill/facsimile.h"
#include "tests/support/print_window_test_support.h"
#include "bill/ruecktext.h"

#include "platform/forms/controls.h"
#include "tests/support/report_test_support.h"

using bill::testing::PrintWindowTest;
using bill::testing::find;
using report::testing::PrintDialogAnswer;

namespace {

struct Destination {
    const char *name;
    QString queue;   // empty: print to file
};

class CartaTest : public PrintWindowTest {
protected:
    void TearDown() override
    {
        m_back.reset();
        PrintWindowTest::TearDown();
    }

    static QList<Destination> destinations()
    {
        QList<Destination> out{{"stampa su file", QString()}};
        if (!qEnvironmentVariable("CAMBIALI_FILE_DIR").isEmpty()
            && report::Printers::installed().contains(QStringLiteral("CambialiFile")))
            out.append({"coda CambialiFile", QStringLiteral("CambialiFile")});
        else
            std::cout << "[ NOTA ] coda CUPS non provata: nessun server di prova (scripts/cups.sh)\n";
        return out;
    }

    // The next printer dialog answered for `to`; returns the file to read
    // (for a queue, found afterwards by `token` among its files).
    QString answerFor(const Destination &to, const QString &token)
    {
        PrintDialogAnswer a;
        a.queue = to.queue;
        a.file = QDir(m_folder).filePath(token + QStringLiteral(".pdf"));
        report::Printers::setDialogRunner([a](QDialog &d) {
            ++s_dialogs;
            report::testing::answerNextPrintDialog(a);
            return d.exec();
        });
        return a.file;
    }
    static QString printed(const Destination &to, const QString &file, const QString &token)
    {
        if (to.queue.isEmpty())
            return file;
        return bill::testing::waitForPdfs(qEnvironmentVariable("CAMBIALI_FILE_DIR"), token, 1).value(0);
    }
    static void expectSheets(const QString &pdf, int count, QSizeF mm)
    {
        const QList<QSizeF> pages = report::testing::pdfPageSizesMm(pdf);
        ASSERT_EQ(pages.size(), count) << pdf.toStdString();
        for (const QSizeF &p : pages) {
            EXPECT_NEAR(p.width(), mm.width(), 0.6);
            EXPECT_NEAR(p.height(), mm.height(), 0.6);
        }
    }

    static inline int s_dialogs = 0;
    std::unique_ptr<bill::RueckTextWindow> m_back;
};

} // namespace

TEST_F(CartaTest, TheBackOfTheBillPrintsOnItsForm)
{
    open();
    m_back = std::make_unique<bill::RueckTextWindow>(m_finestra.get());
    ASSERT_TRUE(m_back->showWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_back.get(), 3000));
    for (const Destination &to : destinations()) {
        SCOPED_TRACE(to.name);
        const QString token = bill::testing::uniqueToken("Retro");
        m_back->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_back.get(), 3000));
        typeInto(find<forms::TextBox>(*m_back, "txtRiga02"), token);
        s_dialogs = 0;
        const QString file = answerFor(to, token);
        find<forms::Button>(*m_back, "Command1")->click();
        EXPECT_EQ(s_dialogs, 1);
        EXPECT_EQ(m_back->ultimiLavori(), 1);
        expectSheets(printed(to, file, token), 1, {210, 100});
    }
}

TEST_F(CartaTest, TheFacsimileKeepsItsA4)
{
    auto &win = open();
    int n = 0;
    for (const Destination &to : destinations()) {
        SCOPED_TRACE(to.name);
        const QString token = bill::testing::uniqueToken("Fax");
        win.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win, 3000));
        if (n++ == 0)
            composeAndCalculate(token, 2);
        else
            typeInto(find<forms::EditBox>(win, "C1/BENEFICIAR1"), token);
        s_dialogs = 0;
        const QString file = answerFor(to, token);
        forms::testing::MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        click(find<forms::Button>(win, "C1/Command13"));
        EXPECT_EQ(s_dialogs, 1);
        EXPECT_TRUE(bill::ultimoFaxsimile().ok);
        expectSheets(printed(to, file, token), 2, {210, 297});
    }
}
