// The window manager's close of the back-of-bill window, which has no close
// box of its own: it goes the way of "Esci". The line being typed is kept,
// `ruecktext` is closed (which writes its row), the bill window stays.
#include "tests/support/print_window_test_support.h"
#include "bill/ruecktext.h"

#include "platform/forms/controls.h"

using bill::testing::PrintWindowTest;
using bill::testing::find;
using forms::testing::waitFor;

namespace {

class ChiusuraRetro : public PrintWindowTest {
protected:
    void TearDown() override
    {
        m_back.reset();
        PrintWindowTest::TearDown();
    }
    std::unique_ptr<bill::RueckTextWindow> m_back;
};

} // namespace

TEST_F(ChiusuraRetro, TheWindowManagersCloseKeepsTheLinesAsEsciDoes)
{
    auto &win = open();
    m_back = std::make_unique<bill::RueckTextWindow>(&win);
    ASSERT_TRUE(m_back->showWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_back.get(), 3000));
    typeInto(find<forms::TextBox>(*m_back, "txtRiga01"), QStringLiteral("Pagabile presso la banca"));
    auto *line = find<forms::TextBox>(*m_back, "txtRiga02");
    line->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(line, QStringLiteral("Non all'ordine"));
    ASSERT_TRUE(line->hasFocus());
    forms::testing::closeAsWindowManager(*m_back);
    EXPECT_TRUE(waitFor([&] { return !m_back->isVisible(); }));
    EXPECT_FALSE(forms::session().isOpen("ruecktext"));
    const QList<tbl::Record> rows = fileRows("ruecktext");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(at("ruecktext", rows[0], "rt_rg01").toText().trimmed(), "Pagabile presso la banca");
    EXPECT_EQ(at("ruecktext", rows[0], "rt_rg02").toText().trimmed(), "Non all'ordine");
    // The bill window and its tables as before.
    EXPECT_TRUE(win.isVisible());
    for (const char *table : {"modulocambiale", "scadenze", "stacambiale", "config"})
        EXPECT_TRUE(forms::session().isOpen(QString::fromLatin1(table))) << table;
}
