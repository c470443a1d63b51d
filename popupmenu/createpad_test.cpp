// The bar the object builds through the toolkit's menu facility, and takes
// down again when it is destroyed.
#include "popupmenu/popupmenu.h"

#include "platform/system/menubars.h"
#include "tests/support/system_test_support.h"

#include <gtest/gtest.h>

using namespace winapi;
using odmenu::popupmenu;

namespace {

// Each test starts with a host window and an object with three pads, not yet built into a bar; the
// tests call createpad themselves.
class CreatePad : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = createWindow(QRect(100, 100, 400, 300), {}, "Prova");
        // Counted before the object exists, so that TearDown can tell whether every menu made
        // since has been destroyed.
        menus = liveObjects(Kind::Menu);
        menu = popupmenu::create();
        ASSERT_NE(menu, nullptr);
        menu->hwndparent = host;
        menu->amenupad.resize(3);
        // The prompt marks its access key with a backslash and a less-than sign, and the second
        // column names the ALT key. The second row has neither, to cover a pad without a key.
        menu->amenupad(1) = {QStringLiteral("Primo \\<1"), QStringLiteral("1"), QString()};
        menu->amenupad(2) = {QStringLiteral("Senza tasto"), QString(), QString()};
        menu->amenupad(3) = {QStringLiteral("\\<Terzo"), QStringLiteral("t"), QString()};
    }
    void TearDown() override
    {
        // The object goes first, while its host window still exists; some tests have already reset
        // it, which makes this a no-op. The bar settings are shared between tests and so are put
        // back by hand.
        menu.reset();
        testsupport::releaseEverything();
        bars::mainwindow() = 0;
        bars::developmentmode() = false;
        bars::setstandardbar(true);
        destroyWindow(host);
        EXPECT_EQ(liveObjects(Kind::Menu), menus);
    }
    QString padtext(int position)
    {
        Bytes text(64, '\0');
        GetMenuString(menu->hmainmenu, position, text, 64, MF_BYPOSITION);
        return QString::fromLatin1(text.c_str());
    }
    HWND host = 0;
    int menus = 0;
    std::unique_ptr<popupmenu> menu;
};

TEST_F(CreatePad, ATopLevelWindowGetsTheNamedBarWithOnePadPerRowAndItsAltLabels)
{
    odmenu::barwindow window{QStringLiteral("asup"), host, 2, false};
    menu->createpad(QStringLiteral("myODMenu"), &window);
    EXPECT_EQ(menu->cmenuname, "MYODMENU");
    EXPECT_TRUE(menu->lintoplevel);
    EXPECT_TRUE(bars::standardbar()) << "a window's own bar leaves the standard one alone";
    ASSERT_NE(menu->hmainmenu, 0);
    EXPECT_EQ(menu->hmainmenu, GetMenu(host));
    ASSERT_EQ(GetMenuItemCount(menu->hmainmenu), 3);
    // The access key mark of the prompt arrives in the Windows menu as an ampersand.
    EXPECT_EQ(padtext(0), "Primo &1");
    EXPECT_EQ(padtext(1), "Senza tasto");
    EXPECT_EQ(padtext(2), "&Terzo");
    EXPECT_TRUE(isKeyLabelBound(QStringLiteral("ALT+1")));
    EXPECT_TRUE(isKeyLabelBound(QStringLiteral("ALT+T")));
    // the label posts the menu key with its character to the host
    std::vector<int> keys;
    // The handler writes into the local keys, so it must be unbound before the test ends.
    bindMessage(host, WM_SYSCOMMAND, [&](HWND, int, int w, int l) {
        if (w == SC_KEYMENU)
            keys.push_back(l);
        return 0;
    });
    runKeyLabel(QStringLiteral("ALT+T"));
    // The key label only posts its message; nothing reaches the handler until the queue is pumped.
    pumpMessages();
    EXPECT_EQ(keys, std::vector<int>{'t'});
    unbindMessage(host, WM_SYSCOMMAND);
    // a second building keeps the first menu
    const HMENU first = menu->hmainmenu;
    // Comparing handles shows that the second call did not build a new bar.
    menu->createpad(QStringLiteral("myODMenu"), &window);
    EXPECT_EQ(menu->hmainmenu, first);

    menu.reset();
    testsupport::declareEverything(); // to look at what is left
    EXPECT_EQ(GetMenu(host), 0);
    for (const char *label : {"ALT+1", "ALT+T"})
        EXPECT_FALSE(isKeyLabelBound(QString::fromLatin1(label))) << label;
    EXPECT_FALSE(bars::isdefined(QStringLiteral("MYODMENU")));
}

TEST_F(CreatePad, WithoutAWindowTheBarGoesToTheMainWindowInPlaceOfTheStandardOne)
{
    // Destroying the object brings the standard bar back only in development mode, so each
    // expected value equals its mode.
    struct {
        bool development;
        bool standardAfter;
    } cases[] = {{false, false}, {true, true}};
    for (auto c : cases) {
        // The first turn uses the fixture's object, and the second needs a fresh one because the
        // loop destroys it at its end.
        if (!menu) {
            testsupport::releaseEverything();
            menu = popupmenu::create();
            menu->hwndparent = host;
            menu->amenupad(1) = {QStringLiteral("Uno"), QString(), QString()};
        }
        bars::mainwindow() = host;
        bars::developmentmode() = c.development;
        bars::setstandardbar(true);
        menu->lsysmenu_od = true;
        menu->createpad();
        EXPECT_EQ(menu->cmenuname, "OD_MENU");
        EXPECT_FALSE(menu->lintoplevel);
        EXPECT_FALSE(bars::standardbar());
        ASSERT_NE(menu->hmainmenu, 0);
        // the main window's system menu, owner-drawn
        ASSERT_NE(menu->hsysmenu, 0);
        MENUITEMINFO info;
        info.fMask = MIIM_FTYPE;
        Bytes b = info.pack();
        GetMenuItemInfo(menu->hsysmenu, 0, 1, b);
        EXPECT_TRUE(MENUITEMINFO::unpack(b).fType & MFT_OWNERDRAW);
        // A pad with an empty key must not bind a label made of the bare prefix.
        EXPECT_FALSE(isKeyLabelBound(QStringLiteral("ALT+")));
        menu.reset();
        testsupport::declareEverything(); // to look at what is left
        EXPECT_EQ(GetMenu(host), 0);
        EXPECT_EQ(bars::standardbar(), c.standardAfter) << c.development;
    }
}

// Without a host hmainmenu stays 0, and enabling, disabling and destroying must all cope with
// that.
TEST_F(CreatePad, WithoutAHostWindowThereIsNoBarToWorkOn)
{
    menu->hwndparent = 0;
    menu->createpad(QStringLiteral("Vuota"));
    EXPECT_EQ(menu->hmainmenu, 0);
    menu->disablemainmenu();
    menu->enablemainmenu();
    menu.reset();
    testsupport::declareEverything();
    EXPECT_EQ(GetMenu(host), 0);
    // with no bar of its own the object leaves the toolkit's definition be
    EXPECT_TRUE(bars::isdefined(QStringLiteral("VUOTA")));
    // The definition outlives the object here, so the test releases it itself; TearDown counts the
    // menus that are left.
    bars::releasebar(QStringLiteral("Vuota"));
}

} // namespace
