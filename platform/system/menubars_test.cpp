// The toolkit's named menu bars and key labels over the layer's menus, and a
// popup's window painted again when it gets a new size.
#include "platform/system/menubars.h"
#include "tests/support/system_test_support.h"

#include <gtest/gtest.h>

using namespace winapi;

namespace {

// Drives the bar functions, the key labels and the modal menu loop through the calls and input
// events a program would use, then checks what the windows, menus and recorded messages show. The
// fixture counts live menu handles before a bar is made and after it is released, so a popup left
// behind by a bar fails the test. The popup test does its work inside a scripted idle step,
// because TrackPopupMenu does not return until the menu has ended.
class NamedBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = createWindow(QRect(50, 50, 300, 200), {}, "Barra");
        menus = liveObjects(Kind::Menu);
    }
    void TearDown() override
    {
        bars::releasebar(QStringLiteral("prova"));
        destroyWindow(host);
        EXPECT_EQ(liveObjects(Kind::Menu), menus) << "every menu of the bar went with it";
        testsupport::releaseEverything();
    }
    HWND host = 0;
    int menus = 0;
};

TEST_F(NamedBars, AnActivatedBarIsTheWindowsMenuPadByPadWithItsAccessMarks)
{
    // the toolkit works without any declaration of its own
    bars::definebar(QStringLiteral("Prova"), host);
    // The bar is addressed as Prova, PROVA and prova, and the pads in two spellings as well: names
    // must match without regard to case for all three pads to land on one bar.
    bars::definepad(QStringLiteral("PROVA"), QStringLiteral("Pad_1"), QStringLiteral("MyMenu \\<1"));
    bars::definepad(QStringLiteral("prova"), QStringLiteral("Pad_2"), QStringLiteral("Plain"));
    bars::definepad(QStringLiteral("prova"), QStringLiteral("Pad_3"), QStringLiteral("\\<Fine"));
    bars::padpopup(QStringLiteral("prova"), QStringLiteral("pad_1"), QStringLiteral("Popup_1"));
    bars::padpopup(QStringLiteral("prova"), QStringLiteral("Pad_3"), QStringLiteral("Popup_3"));
    EXPECT_EQ(bars::barmenu(QStringLiteral("prova")), 0) << "nothing made before activation";
    bars::activatebar(QStringLiteral("prova"));
    testsupport::declareEverything();
    HMENU bar = GetMenu(host);
    ASSERT_NE(bar, 0);
    EXPECT_EQ(bar, bars::barmenu(QStringLiteral("Prova")));
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    struct {
        int position;
        const char *text;
        bool dropdown;
    } cases[] = {{0, "MyMenu &1", true}, {1, "Plain", false}, {2, "&Fine", true}};
    for (auto c : cases) {
        Bytes text(64, '\0');
        GetMenuString(bar, c.position, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text.c_str(), c.text);
        MENUITEMINFO info;
        info.fMask = MIIM_SUBMENU;
        Bytes b = info.pack();
        GetMenuItemInfo(bar, c.position, 1, b);
        EXPECT_EQ(MENUITEMINFO::unpack(b).hSubMenu != 0, c.dropdown) << c.text;
    }
    // a caller puts its own popup in a pad's place; the placeholder still goes
    HMENU own = CreatePopupMenu();
    MENUITEMINFO info;
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = own;
    // This swaps the item's handle only. The popup made for the pad at activation can no longer be
    // reached from the bar, and the menu count in TearDown shows whether it was destroyed all the
    // same.
    SetMenuItemInfo(bar, 0, 1, info.pack());
    bars::activatebar(QStringLiteral("prova")); // again: the same menu
    EXPECT_EQ(GetMenu(host), bar);
    bars::releasebar(QStringLiteral("prova"));
    EXPECT_EQ(GetMenu(host), 0);
    EXPECT_FALSE(bars::isdefined(QStringLiteral("prova")));
    EXPECT_FALSE(IsMenu(own)) << "released with the bar that held it";
}

TEST(KeyLabels, AnAltKeyWithALabelRunsItsCommandInsteadOfTheMenuKey)
{
    std::vector<int> seen;
    HWND top = createWindow(QRect(10, 10, 200, 100), [&](HWND, int m, int w, int l) {
        // For SC_KEYMENU the recorded lParam is the character typed with Alt, or 0 when Alt was
        // pressed and released alone.
        if (m == WM_SYSCOMMAND)
            seen.push_back(l);
        (void)w;
        return 0;
    });
    int ran = 0;
    bindKeyLabel(QStringLiteral("alt+1"), [&] { ++ran; });
    EXPECT_TRUE(isKeyLabelBound(QStringLiteral("ALT+1")));
    dispatchInput({InputEvent::KeyDown, VK_MENU});
    dispatchInput({InputEvent::Char, '1'});
    dispatchInput({InputEvent::Char, '2'}); // no label: the menu key with the character
    // Characters came between the press and this release, so Alt does not count as pressed alone
    // and no 0 joins the list.
    dispatchInput({InputEvent::KeyUp, VK_MENU});
    dispatchInput({InputEvent::Char, '1'}); // without Alt: nothing
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(seen, std::vector<int>{'2'});
    unbindKeyLabel(QStringLiteral("Alt+1"));
    EXPECT_FALSE(isKeyLabelBound(QStringLiteral("ALT+1")));
    seen.clear();
    dispatchInput({InputEvent::KeyDown, VK_MENU});
    dispatchInput({InputEvent::Char, '1'});
    dispatchInput({InputEvent::KeyUp, VK_MENU});
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(seen, std::vector<int>{'1'});
    destroyWindow(top);
}

TEST(MenuWindows, APopupsWindowResizedInsideTheMenuIsPaintedAgain)
{
    testsupport::declareEverything();
    HWND owner = createWindow(QRect(100, 100, 300, 200), {}, "Host");
    HMENU popup = CreatePopupMenu();
    AppendMenuStr(popup, MF_STRING, 11, QStringLiteral("Primo"));
    AppendMenuStr(popup, MF_STRING, 12, QStringLiteral("Secondo"));
    QImage shown;
    // The step runs from the loop's idle call, when the popup is already open. The Escape it posts
    // ends the menu, as only one level is open.
    testsupport::scriptIdle({[&] {
        HWND w = openMenuWindow(0);
        QRect r = windowRect(w);
        // as a submenu is rolled out: to nothing, then to its size again
        SetWindowPos(w, 0, r.x(), r.y(), 0, 0, SWP_NOZORDER);
        MoveWindow(w, r.x(), r.y(), r.width(), r.height(), 0);
        shown = windowImage(w);
        postInput({InputEvent::KeyDown, VK_ESCAPE});
    }});
    TrackPopupMenu(popup, TPM_RETURNCMD, 120, 120, 0, owner, 0);
    // The scripted step holds references to this test's locals, so the hook is emptied before they
    // go.
    setIdleHook({});
    ASSERT_FALSE(shown.isNull());
    int dark = 0; // the items' text
    // Pixels darker than grey level 80 count as text.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 80 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the items are drawn again";
    DestroyMenu(popup);
    destroyWindow(owner);
    testsupport::releaseEverything();
}

} // namespace
