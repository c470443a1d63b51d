// The declared-function list, routing ahead of a window's procedure, posted
// messages and window timers under the manual clock.
#include "tests/support/system_test_support.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace winapi;

namespace {

TEST(Declarations, ACallRunsOnlyWhileItsNameIsDeclared)
{
    testsupport::releaseEverything();
    EXPECT_THROW(CreatePopupMenu(), ApiError);
    EXPECT_THROW(declareFunction("CreatePopupMenuEx", "user32"), ApiError);
    EXPECT_THROW(declareFunction("CreatePopupMenu", "gdi32"), ApiError);
    declareFunction("CreatePopupMenu", "USER32");
    declareFunction("DestroyMenu", "user32");
    HMENU m = CreatePopupMenu();
    EXPECT_NE(m, 0);
    // an alias is its own name: the entry's name does not stand for it
    declareFunction("RtlMoveMemory", "kernel32", "CopyNum2Mem");
    EXPECT_TRUE(isDeclared("CopyNum2Mem"));
    EXPECT_FALSE(isDeclared("RtlMoveMemory"));
    std::int32_t n = 0;
    EXPECT_THROW(CopyMem2Num(n, 0, 4), ApiError);
    std::vector<Declaration> list = declaredFunctions();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].alias, "CopyNum2Mem");
    EXPECT_EQ(list[0].entry, "RtlMoveMemory");
    EXPECT_EQ(list[0].library, "kernel32");
    releaseFunction("CreatePopupMenu");
    EXPECT_THROW(CreatePopupMenu(), ApiError);
    DestroyMenu(m);
    testsupport::releaseEverything();
    EXPECT_TRUE(declaredFunctions().empty());
}

TEST(Declarations, EveryFunctionTheMenusDeclareIsExported)
{
    // user32 58 less the two aliases, gdi32 27, kernel32 7 entries, msimg32 3,
    // shlwapi, shell32 and uxtheme one each, the image library 12
    std::map<QString, int> perLibrary;
    for (const Declaration &d : exportedFunctions())
        ++perLibrary[d.library];
    EXPECT_EQ(perLibrary["user32"], 56);
    EXPECT_EQ(perLibrary["gdi32"], 27);
    EXPECT_EQ(perLibrary["kernel32"], 7);
    EXPECT_EQ(perLibrary["msimg32"], 3);
    EXPECT_EQ(perLibrary["shlwapi"], 1);
    EXPECT_EQ(perLibrary["shell32"], 1);
    EXPECT_EQ(perLibrary["uxtheme"], 1);
    EXPECT_EQ(perLibrary["gdiplus"], 12);
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::declareEverything();
        host = createWindow(QRect(50, 50, 300, 200), [this](HWND, int m, int w, int) {
            seen.push_back({m, w});
            return 7;
        });
    }
    void TearDown() override
    {
        destroyWindow(host);
        useManualClock(false);
        testsupport::releaseEverything();
    }
    HWND host = 0;
    std::vector<std::pair<int, int>> seen; // what reached the window's own procedure
};

TEST_F(Windows, ARoutedMessageReachesTheMethodFirstAndThePreviousProcedureOnlyWhenPassedOn)
{
    WNDPROC previous = GetWindowLong(host, GWL_WNDPROC);
    std::vector<int> method;
    bindMessage(host, WM_INITMENUPOPUP, [&](HWND h, int m, int w, int l) {
        method.push_back(m);
        return w == 1 ? CallWindowProc(previous, h, m, w, l) : 0;
    });
    bindMessage(host, WM_DRAWITEM, [&](HWND, int m, int, int) {
        method.push_back(m);
        return 1;
    });
    EXPECT_EQ(SendMessage(host, WM_INITMENUPOPUP, 0, 0), 0);
    EXPECT_EQ(SendMessage(host, WM_INITMENUPOPUP, 1, 0), 7); // passed on: the old result
    EXPECT_EQ(SendMessage(host, WM_DRAWITEM, 0, 0), 1);
    EXPECT_EQ(SendMessage(host, WM_INITMENU, 3, 0), 7); // never routed
    EXPECT_EQ(method, (std::vector<int>{WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_DRAWITEM}));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{WM_INITMENUPOPUP, 1}, {WM_INITMENU, 3}}));

    unbindMessage(host, WM_DRAWITEM);
    EXPECT_FALSE(isBound(host, WM_DRAWITEM));
    EXPECT_TRUE(isBound(host, WM_INITMENUPOPUP));
    EXPECT_EQ(SendMessage(host, WM_DRAWITEM, 0, 0), 7);
    unbindMessages(host);
    EXPECT_FALSE(isBound(host, WM_INITMENUPOPUP));
    EXPECT_EQ(SendMessage(host, WM_INITMENUPOPUP, 0, 0), 7);
}

TEST_F(Windows, APostedMessageArrivesAfterTheHandlerThatPostedItReturned)
{
    std::vector<std::string> order;
    bindMessage(host, WM_COMMAND, [&](HWND h, int, int w, int) {
        PostMessage(h, WM_USER + 5, w, 0);
        order.push_back("command returns");
        return 0;
    });
    bindMessage(host, WM_USER + 5, [&](HWND, int, int w, int) {
        order.push_back("1029 with " + std::to_string(w));
        return 0;
    });
    SendMessage(host, WM_COMMAND, 1002, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"command returns"}));
    EXPECT_EQ(pumpMessages(), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"command returns", "1029 with 1002"}));
}

TEST_F(Windows, TimersFireAtTheirIntervalsUnderTheManualClock)
{
    useManualClock(true);
    std::vector<std::pair<std::int64_t, int>> ticks;
    int count101 = 0;
    bindMessage(host, WM_TIMER, [&](HWND h, int, int id, int) {
        ticks.push_back({clockNow(), id});
        if (id == 101 && ++count101 == 3)
            KillTimer(h, 101); // stops itself at its third tick
        if (id == 103)
            KillTimer(h, 103); // once
        return 0;
    });
    SetTimer(host, 101, 110, 0);
    SetTimer(host, 102, 100, 0);
    SetTimer(host, 103, 500, 0);
    advanceClock(99);
    EXPECT_TRUE(ticks.empty());
    advanceClock(601);
    std::vector<std::pair<std::int64_t, int>> expected = {
        {100, 102}, {110, 101}, {200, 102}, {220, 101}, {300, 102}, {330, 101},
        {400, 102}, {500, 102}, {500, 103}, {600, 102}, {700, 102},
    };
    // 102 and 103 fall due together at 500: ties go by id
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(KillTimer(host, 101), 0);
    EXPECT_EQ(KillTimer(host, 102), 1);
    ticks.clear();
    advanceClock(1000);
    EXPECT_TRUE(ticks.empty());
}

// Under the real clock a timer is a timer of the event loop. Killed by a
// handler that then runs a menu loop of its own (WM_INITMENU kills the hover
// timer and the menu goes on), it must not tick again inside that loop.
TEST_F(Windows, AKilledTimerTicksNoMoreUnderTheRealClockInsideTheMenuLoopThatFollows)
{
    int ticks = 0, atKill = -1;
    bindMessage(host, WM_TIMER, [&](HWND, int, int id, int) {
        if (id == 102)
            ++ticks;
        return 0;
    });
    SetTimer(host, 102, 10, 0);
    QEventLoop outer;
    QTimer::singleShot(80, &outer, [&] {
        EXPECT_EQ(KillTimer(host, 102), 1);
        atKill = ticks;
        QEventLoop menu; // runs inside the handler, as a menu's loop does
        QTimer::singleShot(200, &menu, &QEventLoop::quit);
        menu.exec();
        outer.quit();
    });
    outer.exec();
    EXPECT_GT(atKill, 0) << "it ticked before";
    EXPECT_EQ(ticks, atKill) << "no tick after KillTimer";
    // set again under the same id, it ticks at its new pace alone
    SetTimer(host, 102, 50, 0);
    QTimer::singleShot(175, &outer, &QEventLoop::quit);
    outer.exec();
    KillTimer(host, 102);
    EXPECT_GE(ticks - atKill, 1);
    EXPECT_LE(ticks - atKill, 4) << "one timer, not the killed one beside it";
}

TEST_F(Windows, SystemChangesReachEveryWindow)
{
    int before = GetSysColor(COLOR_HIGHLIGHT);
    const int index[] = {COLOR_HIGHLIGHT};
    const COLORREF color[] = {RGB(49, 106, 197)};
    SetSysColors(1, index, color);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(49, 106, 197));
    setThemeActive(false);
    EXPECT_EQ(IsThemeActive(), 0);
    setThemeActive(true);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                        {WM_SYSCOLORCHANGE, 0}, {WM_THEMECHANGED, 0}, {WM_THEMECHANGED, 0}}));
    const COLORREF back[] = {before};
    SetSysColors(1, index, back);
}

TEST_F(Windows, PointsAndRectanglesBetweenScreenAndClient)
{
    Bytes w, c;
    GetWindowRect(host, w);
    GetClientRect(host, c);
    EXPECT_EQ(RECT::unpack(w).left, 50);
    EXPECT_EQ(RECT::unpack(w).right, 350);
    EXPECT_EQ(RECT::unpack(c).left, 0);
    Bytes p = POINT{0, 0}.pack();
    ClientToScreen(host, p);
    // frame 4, caption 19, no menu bar
    EXPECT_EQ(POINT::unpack(p).x, 54);
    EXPECT_EQ(POINT::unpack(p).y, 73);
    Bytes r = c;
    MapWindowPoints(host, 0, r, 2);
    EXPECT_EQ(PtInRect(r, 54, 73), 1);
    EXPECT_EQ(PtInRect(r, 53, 73), 0);
    EXPECT_EQ(WindowFromPoint(60, 60), host);
    EXPECT_EQ(WindowFromPoint(10, 10), 0);
    std::vector<QString> opened;
    setShellOpener([&](const QString &f) {
        opened.push_back(f);
        return true;
    });
    EXPECT_GT(ShellExecute(0, nullptr, "https://www.example.org", nullptr, nullptr, SW_SHOWNORMAL), 32);
    EXPECT_EQ(opened, (std::vector<QString>{"https://www.example.org"}));
    setShellOpener({});
}

} // namespace
