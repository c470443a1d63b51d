// The layer's windows as widgets: what they show and the input they hand on.
#include "platform/system/screen.h"
#include "tests/support/system_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace winapi;

namespace {

// Checks the widgets against a real layer window: a 300 by 200 host at (100, 100) with a one-item
// menu bar, whose procedure records each message before passing it to DefWindowProc. The tests
// send Qt events to a widget, or script input from the idle hook while TrackPopupMenu runs, and
// then look at the recorded messages, the menu result or the key state. The idle hook is global
// and refers to a test's local variables, so it has to be cleared before the next test.
class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::declareEverything();
        host = createWindow(QRect(100, 100, 300, 200), [this](HWND h, int m, int w, int l) {
            seen.push_back({m, w, l});
            return DefWindowProc(h, m, w, l);
        });
        bar = CreateMenu();
        AppendMenuStr(bar, MF_POPUP, CreatePopupMenu(), "&File");
        SetMenu(host, bar);
    }
    void TearDown() override
    {
        setIdleHook({});
        // The bar is detached before it is destroyed, so the host does not keep a dead menu
        // handle.
        SetMenu(host, 0);
        DestroyMenu(bar);
        destroyWindow(host);
        testsupport::releaseEverything();
    }
    struct Seen {
        int message, wParam, lParam;
    };
    HWND host = 0;
    HMENU bar = 0;
    std::vector<Seen> seen;
};

TEST_F(Screen, AWindowWidgetShowsTheSurfaceAndHandsOnTheMouseWithScreenPoints)
{
    WindowWidget widget(host);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.geometry(), QRect(100, 100, 300, 200));
    QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage surface = windowImage(host);
    // One point in each part of the window: the caption covers rows 4 to 22, the menu bar rows 23
    // to 41, and the client area starts at row 42.
    for (QPoint p : {QPoint(10, 10), QPoint(10, 32), QPoint(150, 100)})
        EXPECT_EQ(shown.pixel(p), surface.pixel(p)) << p.x() << "," << p.y();

    Bytes b = MENUBARINFO{}.pack();
    GetMenuBarInfo(host, OBJID_MENU, 1, b);
    RECT pad = MENUBARINFO::unpack(b).rcBar;
    // The bar's rectangle is in screen points, while mouseMove wants widget points, hence the
    // host's origin of 100 taken off both axes.
    QPoint local(pad.left + 3 - 100, pad.top + 3 - 100);
    QTest::mouseMove(&widget, local);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, WM_NCMOUSEMOVE);
    EXPECT_EQ(seen.back().wParam, HTMENU);
    EXPECT_EQ(seen.back().lParam, MAKELONG(pad.left + 3, pad.top + 3));
    QTest::mouseMove(&widget, QPoint(150, 150));
    EXPECT_EQ(seen.back().message, WM_MOUSEMOVE);
}

TEST_F(Screen, MenuWindowsAreShownWhileTheirMenuIsOpen)
{
    MenuWindowsOnScreen screen;
    HMENU popup = CreatePopupMenu();
    AppendMenuStr(popup, MF_STRING, 7, "&Uno");
    AppendMenuStr(popup, MF_STRING, 8, "&Due");
    // Stays -1 if the hook never runs, which no real count of widgets can equal.
    int during = -1;
    QRect where;
    setIdleHook([&] {
        during = screen.shown();
        where = windowRect(openMenuWindow(0));
        postInput({InputEvent::Char, 'd'}); // the access key of a string item chooses it
    });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 160, 0, host, 0), 8);
    EXPECT_EQ(during, 1);
    EXPECT_EQ(where.topLeft(), QPoint(150, 160));
    EXPECT_EQ(screen.shown(), 0);
    DestroyMenu(popup);
}

TEST_F(Screen, TheMenuKeyPressedAloneOnAWidgetReachesTheWindow)
{
    WindowWidget widget(host);
    QTest::keyPress(&widget, Qt::Key_Alt);
    QTest::keyRelease(&widget, Qt::Key_Alt);
    bool keyMenu = false;
    for (const Seen &s : seen)
        keyMenu = keyMenu || (s.message == WM_SYSCOMMAND && s.wParam == SC_KEYMENU && s.lParam == 0);
    EXPECT_TRUE(keyMenu);
    EXPECT_EQ(virtualKey(Qt::Key_Enter), VK_RETURN);
    EXPECT_EQ(virtualKey(Qt::Key_F1), 0);
}

// Escape closes a menu; its release comes after the loop, on whatever widget
// has the keyboard then, or waits in the loop's input when the loop ended on
// the press. Either way the key state follows the key: up again.
TEST_F(Screen, AReleaseAfterTheMenuItsPressClosedReachesTheKeyState)
{
    MenuWindowsOnScreen screen;
    HMENU popup = CreatePopupMenu();
    AppendMenuStr(popup, MF_STRING, 7, "&Uno");
    // A plain widget has no dispatchKey, so in the case that is not queued only the event filter
    // can bring the release to the key state.
    QWidget elsewhere; // a control of the window, the menu's widget gone
    elsewhere.show();
    struct {
        bool queued; // the release waits in the loop's input
    } cases[] = {{false}, {true}};
    for (auto c : cases) {
        bool downInside = false;
        setIdleHook([&] {
            postInput({InputEvent::KeyDown, VK_ESCAPE});
            if (c.queued)
                postInput({InputEvent::KeyUp, VK_ESCAPE});
        });
        // Sent while the menu closes, when the press has been taken and the release has not, so
        // the key must still read as down.
        bindMessage(host, WM_UNINITMENUPOPUP, [&](HWND, int, int, int) {
            downInside = GetKeyState(VK_ESCAPE) < 0;
            return 0;
        });
        EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 160, 0, host, 0), 0);
        unbindMessages(host);
        setIdleHook({});
        EXPECT_TRUE(downInside) << c.queued << ": down while the menu closes";
        if (!c.queued)
            QTest::keyRelease(&elsewhere, Qt::Key_Escape);
        // The same end is expected by both ways: the filter sees the release, or the queued KeyUp
        // reaches the key state.
        EXPECT_EQ(GetKeyState(VK_ESCAPE), 0) << c.queued;
    }
    DestroyMenu(popup);
}

} // namespace
