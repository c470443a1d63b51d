// The menu manager: the messages a host receives while its popups and its
// menu bar are open, in their order, and what ends a menu.
#include "tests/support/system_test_support.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace winapi;

namespace {

// Turns a message number into the label the log uses. A message without a case is logged as its
// decimal number, so an unexpected message still shows up in a comparison.
std::string name(int m)
{
    switch (m) {
    case WM_ENTERMENULOOP: return "ENTERMENULOOP";
    case WM_EXITMENULOOP: return "EXITMENULOOP";
    case WM_INITMENU: return "INITMENU";
    case WM_INITMENUPOPUP: return "INITMENUPOPUP";
    case WM_UNINITMENUPOPUP: return "UNINITMENUPOPUP";
    case WM_MEASUREITEM: return "MEASUREITEM";
    case WM_DRAWITEM: return "DRAWITEM";
    case WM_MENUSELECT: return "MENUSELECT";
    case WM_ENTERIDLE: return "ENTERIDLE";
    case WM_COMMAND: return "COMMAND";
    case WM_MENUCHAR: return "MENUCHAR";
    case WM_NCLBUTTONUP: return "NCLBUTTONUP";
    case WM_NCLBUTTONDOWN: return "NCLBUTTONDOWN";
    case WM_SYSCOMMAND: return "SYSCOMMAND";
    case WM_USER + 5: return "1029";
    default: return std::to_string(m);
    }
}

// Fixture with one host window and a three-item popup. Tests queue input through script, run a
// menu to its end, then compare log with the expected order of messages.
class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A host call to an undeclared function throws ApiError, so the declarations come before
        // the first call into the layer.
        testsupport::declareEverything();
        heap = HeapCreate(HEAP_GENERATE_EXCEPTIONS, 16384, 0);
        host = createWindow(QRect(100, 100, 400, 300),
                            [this](HWND h, int m, int w, int l) { return procedure(h, m, w, l); },
                            "Prova");
        popup = makePopup(1001, {"Apri", "Salva", "Esci"});
        // The baseline is taken once the host exists, so its window and whatever it holds count as
        // normal. Objects left over from a menu then show as a difference in expectCountersBack.
        for (Kind k : {Kind::DC, Kind::Brush, Kind::Pen, Kind::Window, Kind::Region})
            start[k] = liveObjects(k);
    }
    void TearDown() override
    {
        // The hook goes first so that steps a test left unused cannot run while the remaining
        // messages are pumped. The heap goes after the menu and the window, because the item
        // records live in it.
        setIdleHook({});
        clearInput();
        pumpMessages();
        DestroyMenu(popup);
        destroyWindow(host);
        HeapDestroy(heap);
        testsupport::releaseEverything();
    }

    // Builds an owner-drawn popup with consecutive ids: firstId 1001 and three texts give 1001,
    // 1002 and 1003. Each item's data is the address of its own 80-byte heap record, which must
    // outlive the menu's last drawing; HeapDestroy frees the records in the end.
    HMENU makePopup(int firstId, std::vector<std::string> texts)
    {
        HMENU m = CreatePopupMenu();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            int record = HeapAlloc(heap, HEAP_ZERO_MEMORY, 80);
            POPUPITEMRECORD r;
            r.text = texts[i];
            r.length = static_cast<int>(texts[i].size());
            Copy2Mem(record, r.pack(), 80);
            AppendMenu(m, MF_OWNERDRAW, firstId + static_cast<int>(i), record);
        }
        return m;
    }

    // The host's own procedure: measures and draws the items as the menu
    // class does, through the heap and the layer's drawing objects.
    int procedure(HWND h, int m, int w, int l)
    {
        std::string line = name(m);
        if (m == WM_MEASUREITEM) {
            std::int32_t id = 0;
            // The item's id is the third 4-byte field of the structure at l, hence offset 8.
            CopyMem2Num(id, l + 8, 4);
            // The size is written back into the caller's structure. itemCentre and the pixel count
            // in the picture test depend on 80 by 20, so change them together.
            CopyNum2Mem(l + MEASUREITEMSTRUCT::offItemWidth, 80, 4);
            CopyNum2Mem(l + MEASUREITEMSTRUCT::offItemHeight, 20, 4);
            line += " " + std::to_string(id);
        } else if (m == WM_DRAWITEM) {
            Bytes b;
            CopyMem(b, l, DRAWITEMSTRUCT::size);
            DRAWITEMSTRUCT d = DRAWITEMSTRUCT::unpack(b);
            Bytes rec;
            // itemData is the heap address given to AppendMenu in makePopup, so the text is read
            // back from the record and not from the menu.
            CopyMem(rec, d.itemData, 80);
            bool on = d.itemState & ODS_SELECTED;
            HBRUSH brush = CreateSolidBrush(on ? RGB(49, 106, 197) : RGB(240, 240, 240));
            HGDIOBJ old = SelectObject(d.hDC, brush);
            Bytes rect = d.rcItem.pack();
            FillRect(d.hDC, rect, brush);
            SetBkMode(d.hDC, TRANSPARENT);
            SetTextColor(d.hDC, on ? RGB(255, 255, 255) : RGB(0, 0, 0));
            POPUPITEMRECORD r = POPUPITEMRECORD::unpack(rec);
            Bytes text = RECT{d.rcItem.left + 24, d.rcItem.top + 3, d.rcItem.right, d.rcItem.bottom}.pack();
            DrawText(d.hDC, QByteArray::fromStdString(r.text), r.length, text, DT_NOCLIP);
            // The old brush goes back before the delete, since a brush must not be deleted while a
            // DC has it selected. A brush left alive would also fail expectCountersBack.
            SelectObject(d.hDC, old);
            DeleteObject(brush);
            // A full draw is logged as "entire" whatever the selection. Otherwise the selected
            // state decides, so moving the highlight from 1001 to 1003 logs "1001 select off" and
            // "1003 select on".
            line += " " + std::to_string(d.itemID)
                    + (d.itemAction == ODA_DRAWENTIRE ? " entire" : on ? " select on" : " select off");
            if (d.itemState & ODS_DISABLED)
                line += " disabled";
        } else if (m == WM_MENUSELECT) {
            // A high word of 0xFFFF with l zero is the notice that the menu has closed. In other
            // cases the low word is an item's id, or its position when the item opens a submenu.
            if (l == 0 && HIWORD(w) == 0xFFFF)
                line += " close";
            else
                line += " " + std::to_string(LOWORD(w)) + ((HIWORD(w) & MF_MOUSESELECT) ? " mouse" : "");
        } else if (m == WM_COMMAND || m == WM_USER + 5) {
            line += " " + std::to_string(w);
        } else if (m == WM_INITMENUPOPUP) {
            // The low word is the position of the item that opens the popup, 0 for a tracked one.
            // The high word, which marks a system menu, is not logged.
            line += " " + std::to_string(LOWORD(l));
        } else if (m == WM_MENUCHAR) {
            line += " " + std::string(1, static_cast<char>(LOWORD(w)));
            log.push_back(line);
            // Returns before DefWindowProc, so the test's own answer decides what the menu does
            // with the character.
            return menuCharAnswer;
        }
        // Logged before the default handling runs, so messages sent from inside DefWindowProc come
        // after the one that caused them, as ENTERMENULOOP does after SYSCOMMAND.
        log.push_back(line);
        if (m == WM_MEASUREITEM || m == WM_DRAWITEM)
            return 1;
        return DefWindowProc(h, m, w, l);
    }

    // Runs `steps` one at a time, each at an idle turn of the menu loop.
    void script(std::vector<std::function<void()>> steps) { testsupport::scriptIdle(std::move(steps)); }
    // Posts a press without its release, so the key still counts as down afterwards. Tests that
    // use Escape post keyUp before they press it again.
    static void key(int vk) { postInput({InputEvent::KeyDown, vk}); }
    static void keyUp(int vk) { postInput({InputEvent::KeyUp, vk}); }
    // the centre of item `index` of the popup open at `level`
    static QPoint itemCentre(int level, int index)
    {
        // The popup at this level must already be open, so call this inside a script step and not
        // while the script is being built.
        Bytes r;
        GetWindowRect(openMenuWindow(level), r);
        RECT w = RECT::unpack(r);
        // Adds 3 pixels of frame, half the 80-pixel width and 20 per item above. With the window's
        // corner at (150, 150), item 1 gives (193, 183). An item of another height above it would
        // shift the result.
        return QPoint(w.left + 3 + 40, w.top + 3 + index * 20 + 10);
    }
    static void moveTo(QPoint p) { postInput({InputEvent::MouseMove, 0, p.x(), p.y()}); }

    // Call this after the loop has ended: an open popup has a window of its own, which would count
    // as a leftover.
    void expectCountersBack()
    {
        for (auto [k, n] : start)
            EXPECT_EQ(liveObjects(k), n) << "kind " << static_cast<int>(k);
    }

    HANDLE heap = 0;
    HWND host = 0;
    HMENU popup = 0;
    std::vector<std::string> log;
    // Result for WM_MENUCHAR: the item's position in the low word and an MNC_ action in the high
    // word.
    int menuCharAnswer = 0;
    std::map<Kind, int> start;
};

using Lines = std::vector<std::string>;

// What the host receives from the start of tracking to the first idle turn, where the first script
// step runs. It fits a popup's first showing, because a second one sends no MEASUREITEM lines.
const Lines opening = {
    "ENTERMENULOOP", "INITMENU", "INITMENUPOPUP 0", "MEASUREITEM 1001", "MEASUREITEM 1002",
    "MEASUREITEM 1003", "DRAWITEM 1001 entire", "DRAWITEM 1002 entire", "DRAWITEM 1003 entire",
    "ENTERIDLE",
};

// Takes the left list by value, so the shared opening stays unchanged.
Lines operator+(Lines a, const Lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Menus, ATrackedPopupChosenWithTheMouseAndEnterReturnsTheIdWithoutACommand)
{
    // The move highlights item 1 at the first idle turn and Enter chooses it at the second, so
    // each step's messages end with the next ENTERIDLE or with the closing.
    script({[] { moveTo(itemCentre(0, 1)); }, [] { key(VK_RETURN); }});
    int chosen = TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, host, 0);
    EXPECT_EQ(chosen, 1002);
    // The extra parentheses keep the EXPECT_EQ macro from splitting the braced list at its commas.
    EXPECT_EQ(log, (opening + Lines{"MENUSELECT 1002 mouse", "DRAWITEM 1002 select on", "ENTERIDLE",
                                    "UNINITMENUPOPUP", "MENUSELECT close", "EXITMENULOOP"}));
    expectCountersBack();
}

TEST_F(Menus, WithoutReturnCommandTheChoiceComesAsACommandAfterTheLoop)
{
    script({[] { moveTo(itemCentre(0, 0)); }, [] { moveTo(itemCentre(0, 2)); },
            [] { key(VK_RETURN); }});
    // Without TPM_RETURNCMD the result is 1 for success, not the id. The test pumps nothing before
    // it reads the log, so COMMAND 1003 has to arrive before the call returns.
    EXPECT_EQ(TrackPopupMenu(popup, 0, 150, 150, 0, host, 0), 1);
    EXPECT_EQ(log, (opening + Lines{"MENUSELECT 1001 mouse", "DRAWITEM 1001 select on", "ENTERIDLE",
                                    "MENUSELECT 1003 mouse", "DRAWITEM 1001 select off",
                                    "DRAWITEM 1003 select on", "ENTERIDLE", "UNINITMENUPOPUP",
                                    "MENUSELECT close", "EXITMENULOOP", "COMMAND 1003"}));
}

TEST_F(Menus, EscapeCancelsAndItemsAreMeasuredOnlyAtTheirFirstShowing)
{
    script({[] { key(VK_ESCAPE); }});
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, host, 0), 0);
    // Nothing was highlighted when Escape came, so the sole MENUSELECT is the closing one.
    EXPECT_EQ(log, (opening + Lines{"UNINITMENUPOPUP", "MENUSELECT close", "EXITMENULOOP"}));
    log.clear();
    keyUp(VK_ESCAPE);
    script({[] { key(VK_ESCAPE); }});
    TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, host, 0);
    // rfind with position 0 tests for a prefix, so this counts MEASUREITEM lines of any id.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string &l) { return l.rfind("MEASUREITEM", 0) == 0; }),
              0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "DRAWITEM 1001 entire"), 1);
    expectCountersBack();
}

TEST_F(Menus, KeysSkipSeparatorsAndADisabledItemIsDrawnAsSuch)
{
    HMENU m = CreatePopupMenu();
    int record = HeapAlloc(heap, HEAP_ZERO_MEMORY, 80);
    // Items 11 and 13 share one blank record, since the test compares ids and states and not the
    // text drawn.
    AppendMenu(m, MF_OWNERDRAW, 11, record);
    AppendMenu(m, MF_SEPARATOR | MF_OWNERDRAW, 12, HeapAlloc(heap, HEAP_ZERO_MEMORY, 80));
    AppendMenu(m, MF_OWNERDRAW, 13, record);
    // Position 2, counted from 0 with the separator included, is item 13.
    EnableMenuItem(m, 2, MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
    // Down selects 11, and the next Down passes over 12 to 13. Enter on the disabled 13 leaves the
    // menu open, Up goes back to 11, and the last Enter chooses it.
    script({[] { key(VK_DOWN); }, [] { key(VK_DOWN); }, [] { key(VK_RETURN); }, [] { key(VK_UP); },
            [] { key(VK_RETURN); }});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, host, 0), 11);
    Lines selects;
    for (const std::string &l : log)
        if (l.rfind("MENUSELECT", 0) == 0 || l.rfind("DRAWITEM", 0) == 0)
            selects.push_back(l);
    EXPECT_EQ(selects, (Lines{"DRAWITEM 11 entire", "DRAWITEM 12 entire", "DRAWITEM 13 entire disabled",
                              "MENUSELECT 11", "DRAWITEM 11 select on", "MENUSELECT 13",
                              "DRAWITEM 11 select off", "DRAWITEM 13 select on disabled",
                              "MENUSELECT 11", "DRAWITEM 13 select off disabled",
                              "DRAWITEM 11 select on", "MENUSELECT close"}));
    DestroyMenu(m);
}

TEST_F(Menus, TheLayersOwnWorkNeedsNoDeclarationsButTheHostsCallsDo)
{
    // the frame, the background and the arrow use these inside the layer
    for (const char *n : {"GetSysColor", "DrawEdge", "GetDC", "ReleaseDC", "GetStrLen"})
        releaseFunction(n);
    script({[] { key(VK_DOWN); }, [] { key(VK_RETURN); }});
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, host, 0), 1001);
    // a window procedure that calls an undeclared function meets the error
    releaseFunction("CreateSolidBrush");
    script({[] { key(VK_ESCAPE); }});
    // Items are drawn before the first idle turn, so the error leaves through TrackPopupMenu
    // before the scripted Escape is posted.
    EXPECT_THROW(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, host, 0), ApiError);
    keyUp(VK_ESCAPE);
    testsupport::declareEverything();
}

TEST_F(Menus, ACharacterNoItemKnowsAsksTheHostWhichItemItChooses)
{
    // Position 2 is the third item, 1003, and MNC_EXECUTE chooses it at once, so the script needs
    // no Enter.
    menuCharAnswer = MAKELONG(2, MNC_EXECUTE);
    script({[] { postInput({InputEvent::Char, 'e'}); }});
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, host, 0), 1003);
    EXPECT_NE(std::find(log.begin(), log.end(), "MENUCHAR e"), log.end());

    log.clear();
    menuCharAnswer = MNC_IGNORE;
    // The count is compared with its earlier value, so beeps from before do not matter. The
    // ignored character leaves the menu open, and Escape has to end it.
    int beeps = beepCount();
    script({[] { postInput({InputEvent::Char, 'z'}); }, [] { key(VK_ESCAPE); }});
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, host, 0), 0);
    EXPECT_EQ(beepCount(), beeps + 1);
    keyUp(VK_ESCAPE);
}

TEST_F(Menus, ASubmenuOpensBesideItsItemWithItsOwnMessages)
{
    HMENU sub = makePopup(31, {"Uno", "Due"});
    MENUITEMINFO mii;
    // Only the submenu field is set, so the item keeps its id and its record and is still drawn as
    // 1002.
    mii.fMask = MIIM_SUBMENU;
    mii.hSubMenu = sub;
    SetMenuItemInfo(popup, 1, 1, mii.pack());
    // Resting on the item opens the submenu before the next idle turn, so the second step can
    // already ask for level 1. The button's release over its second item chooses 32.
    script({[] { moveTo(itemCentre(0, 1)); },
            [] {
                EXPECT_NE(openMenuWindow(1), 0);
                moveTo(itemCentre(1, 1));
            },
            [] { postInput({InputEvent::ButtonUp, 0, itemCentre(1, 1).x(), itemCentre(1, 1).y()}); }});
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 150, 150, 0, host, 0), 32);
    Lines tail(log.begin() + static_cast<long>(opening.size()), log.end());
    // The item that owns the submenu is reported by its position, 1, and not as 1002. Closing
    // sends one UNINITMENUPOPUP for each of the two popups.
    EXPECT_EQ(tail, (Lines{"MENUSELECT 1 mouse", "DRAWITEM 1002 select on", "INITMENUPOPUP 1",
                           "MEASUREITEM 31", "MEASUREITEM 32", "DRAWITEM 31 entire",
                           "DRAWITEM 32 entire", "ENTERIDLE", "MENUSELECT 32 mouse",
                           "DRAWITEM 32 select on", "ENTERIDLE", "UNINITMENUPOPUP",
                           "UNINITMENUPOPUP", "MENUSELECT close", "EXITMENULOOP"}));
    expectCountersBack();
}

// Adds a bar with two pads to the host, the first pad opening the base fixture's popup. WM_COMMAND
// and message 1029 get handlers here that log in place of procedure.
class MenuBar : public Menus {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        edit = makePopup(2001, {"Taglia", "Copia"});
        bar = CreateMenu();
        AppendMenuStr(bar, MF_POPUP, popup, "&File");
        AppendMenuStr(bar, MF_POPUP, edit, "&Modifica");
        SetMenu(host, bar);
        // the host's routed method, as the menu class chains it
        bindMessage(host, WM_COMMAND, [this](HWND h, int, int w, int) {
            // The message is posted, so it waits for a later pump and "COMMAND returns" is logged
            // before "1029 1002".
            PostMessage(h, WM_USER + 5, w, 0);
            log.push_back("COMMAND returns");
            return 0;
        });
        bindMessage(host, WM_USER + 5, [this](HWND, int, int w, int) {
            log.push_back("1029 " + std::to_string(w));
            return 0;
        });
    }
    void TearDown() override
    {
        // Some tests bind handlers that capture their local variables by reference. Those
        // variables are gone by now, so the handlers must go before the base class pumps messages.
        unbindMessages(host);
        SetMenu(host, 0);
        DestroyMenu(bar); // takes its drop-downs with it
        // The popup went with the bar, so the base class must not destroy the old handle again.
        popup = 0;
        Menus::TearDown();
    }
    // Clicks pad `pad` (from 1) and runs the menu it opens to its end.
    void clickPad(int pad)
    {
        QPoint p = padCentre(pad);
        // The click is posted and handled inside pumpMessages, which returns after the menu loop
        // has ended and the messages posted by then have run. Set the script before calling this.
        PostMessage(host, WM_NCLBUTTONDOWN, HTMENU, MAKELONG(p.x(), p.y()));
        pumpMessages();
        keyUp(VK_ESCAPE);
    }
    QPoint padCentre(int pad)
    {
        Bytes b = MENUBARINFO{}.pack();
        GetMenuBarInfo(host, OBJID_MENU, pad, b);
        RECT r = MENUBARINFO::unpack(b).rcBar;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    HMENU bar = 0, edit = 0;
};

TEST_F(MenuBar, AChoiceFromADropDownEndsInThePostedMessage)
{
    QPoint pad = padCentre(1);
    // GetMenuBarInfo counts pads from 1 but MenuItemFromPoint counts from 0, so pad 1 is item 0.
    EXPECT_EQ(MenuItemFromPoint(host, bar, pad.x(), pad.y()), 0);
    EXPECT_EQ(MenuItemFromPoint(host, bar, padCentre(2).x(), padCentre(2).y()), 1);
    script({[] { moveTo(itemCentre(0, 1)); }, [] { key(VK_RETURN); }});
    clickPad(1);
    EXPECT_EQ(log, (Lines{"NCLBUTTONDOWN", "ENTERMENULOOP", "INITMENU", "MENUSELECT 0",
                          "INITMENUPOPUP 0", "MEASUREITEM 1001", "MEASUREITEM 1002",
                          "MEASUREITEM 1003", "DRAWITEM 1001 entire", "DRAWITEM 1002 entire",
                          "DRAWITEM 1003 entire", "ENTERIDLE", "MENUSELECT 1002 mouse",
                          "DRAWITEM 1002 select on", "ENTERIDLE", "UNINITMENUPOPUP",
                          "MENUSELECT close", "EXITMENULOOP", "COMMAND returns", "1029 1002"}));
    expectCountersBack();
}

TEST_F(MenuBar, EscapeClosesTheDropDownAndAPostedClickAtTheBarsEndEndsMenuMode)
{
    // This handler replaces the logging in procedure for the message, so it writes the line
    // itself. With Escape down it posts a click on the bar's row, near the right end and past the
    // pads.
    bindMessage(host, WM_UNINITMENUPOPUP, [this](HWND h, int, int, int) {
        bool escape = GetKeyState(VK_ESCAPE) < 0;
        log.push_back(std::string("UNINITMENUPOPUP") + (escape ? " escape down" : ""));
        if (escape) {
            Bytes w, c;
            GetWindowRect(h, w);
            GetClientRect(h, c);
            RECT r = RECT::unpack(w);
            int x = r.left + (RECT::unpack(c).right + 1) - 2 * GetSystemMetrics(SM_CXFRAME);
            int y = padCentre(1).y();
            PostMessage(h, WM_NCLBUTTONDOWN, HTMENU, MAKELONG(x, y));
            PostMessage(h, WM_NCLBUTTONUP, HTMENU, MAKELONG(x, y));
        }
        return 1;
    });
    script({[] { key(VK_ESCAPE); }});
    clickPad(2);
    // The posted press is used up by the menu loop and ends it, so it is not in the log. The
    // release is left over and reaches the host after EXITMENULOOP.
    Lines tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (Lines{"UNINITMENUPOPUP escape down", "MENUSELECT close", "EXITMENULOOP",
                           "NCLBUTTONUP"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "INITMENUPOPUP 1"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "COMMAND returns"), 0);
}

TEST_F(MenuBar, TheMenuKeyWithACharacterOpensThatPadAndAloneMakesThePadHot)
{
    script({[] { key(VK_RETURN); }});
    // The character matches the letter after the ampersand in "&Modifica", the second pad.
    SendMessage(host, WM_SYSCOMMAND, SC_KEYMENU, 'm');
    pumpMessages();
    // opened by its key, the drop-down has its first item selected
    EXPECT_NE(std::find(log.begin(), log.end(), "INITMENUPOPUP 1"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "MENUSELECT 2001"), log.end());
    EXPECT_EQ(log.back(), "1029 2001");

    log.clear();
    // Right moves the hot pad from 1 to 2 with nothing open, and Down opens it. The first Escape
    // closes the drop-down, and the second, after a release, leaves the bar.
    script({[] { key(VK_RIGHT); }, [] { key(VK_DOWN); }, [] { key(VK_ESCAPE); },
            [] { keyUp(VK_ESCAPE); key(VK_ESCAPE); }});
    SendMessage(host, WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_EQ(log[3], "MENUSELECT 0"); // after SYSCOMMAND, ENTERMENULOOP, INITMENU: pad 1 hot, nothing open
    EXPECT_EQ(std::count(log.begin(), log.end(), "INITMENUPOPUP 0"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "INITMENUPOPUP 1"), 1);
    EXPECT_EQ(log.back(), "EXITMENULOOP");
    keyUp(VK_ESCAPE);
}

TEST_F(MenuBar, APadsTextAndStateAreReadIntoAHeapBlock)
{
    EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
    int block = HeapAlloc(heap, HEAP_ZERO_MEMORY, 64);
    MENUITEMINFO mii;
    mii.fMask = MIIM_STATE | MIIM_STRING;
    mii.dwTypeData = block;
    // Going in, cch is the room in the block; coming back, it is the length of the text without
    // its terminator.
    mii.cch = 64;
    Bytes b = mii.pack();
    ASSERT_EQ(GetMenuItemInfo(bar, 1, 1, b), 1);
    MENUITEMINFO back = MENUITEMINFO::unpack(b);
    EXPECT_EQ(back.cch, 9);
    EXPECT_EQ(back.fState & MFS_GRAYED, MFS_GRAYED);
    Bytes text;
    // Copies one byte more than the text to check the terminator too. The expected string is given
    // its length of 10, because otherwise it would stop at the zero.
    CopyMem(text, block, back.cch + 1);
    EXPECT_EQ(text, std::string("&Modifica\0", 10));
    // a short buffer gets what fits and its terminator
    mii.cch = 4;
    // The earlier call wrote its results into b, so the request is packed again. Room for 4 holds
    // three characters of "&File" and the terminator.
    b = mii.pack();
    GetMenuItemInfo(bar, 0, 1, b);
    EXPECT_EQ(MENUITEMINFO::unpack(b).cch, 3);
    EXPECT_EQ(GetStrLen(block), 3);
    // the drop-down of a pad is its submenu, and replacing it keeps the pad
    mii.fMask = MIIM_SUBMENU;
    b = mii.pack();
    GetMenuItemInfo(bar, 0, 1, b);
    EXPECT_EQ(MENUITEMINFO::unpack(b).hSubMenu, popup);
    // The search covers the menu's own items: 1002 is not on the bar, but it is at position 1 of
    // the popup.
    EXPECT_EQ(GetMenuPosFromID(bar, 1002), -1);
    EXPECT_EQ(GetMenuPosFromID(popup, 1002), 1);
    HeapFree(heap, 0, block);
}

TEST_F(MenuBar, TheSystemMenuIsTheWindowsCopyUntilReverted)
{
    HMENU sys = GetSystemMenu(host, 0);
    ASSERT_NE(sys, 0);
    EXPECT_EQ(GetSystemMenu(host, 0), sys);
    Bytes text;
    GetMenuString(sys, 0xF060, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text.c_str(), "&Close\tAlt+F4");
    MENUITEMINFO mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE;
    Bytes b = mii.pack();
    GetMenuItemInfo(sys, 0xF060, 0, b);
    EXPECT_TRUE(MENUITEMINFO::unpack(b).fState & MFS_DEFAULT);
    // A nonzero second argument reverts the menu: the call returns 0 and the copy's handle is no
    // longer a menu.
    EXPECT_EQ(GetSystemMenu(host, 1), 0);
    EXPECT_EQ(IsMenu(sys), 0);
}

TEST_F(MenuBar, MouseAndMenuKeyOutsideAMenuReachTheWindowWithTheirHitCodes)
{
    std::vector<std::pair<int, int>> nc;
    bindMessage(host, WM_NCMOUSEMOVE, [&](HWND, int, int hit, int l) {
        nc.push_back({hit, l});
        return 0;
    });
    QPoint pad = padCentre(2);
    // Of the four moves, the one over the client area sends no WM_NCMOUSEMOVE, so nc ends with
    // three entries. The host starts at (100, 100), so x = 101 is on its frame.
    dispatchInput({InputEvent::MouseMove, 0, pad.x(), pad.y()});
    dispatchInput({InputEvent::MouseMove, 0, 200, 110});  // the caption
    dispatchInput({InputEvent::MouseMove, 0, 200, 300});  // the client area
    dispatchInput({InputEvent::MouseMove, 0, 101, 300});  // the frame
    ASSERT_EQ(nc.size(), 3u);
    EXPECT_EQ(nc[0], std::make_pair(int(HTMENU), MAKELONG(pad.x(), pad.y())));
    EXPECT_EQ(nc[1].first, HTCAPTION);
    EXPECT_EQ(nc[2].first, HTBORDER);
    EXPECT_EQ(hitTest(host, 200, 300), HTCLIENT);
    Bytes cursor;
    GetCursorPos(cursor);
    EXPECT_EQ(POINT::unpack(cursor).x, 101);

    // the menu key alone makes the first pad hot; held with "m" it opens that pad
    script({[] { key(VK_ESCAPE); }});
    // Pressing and releasing the key with nothing between them sends WM_SYSCOMMAND. No drop-down
    // opens, so a single Escape ends the mode.
    dispatchInput({InputEvent::KeyDown, VK_MENU});
    dispatchInput({InputEvent::KeyUp, VK_MENU});
    keyUp(VK_ESCAPE);
    EXPECT_NE(std::find(log.begin(), log.end(), "SYSCOMMAND"), log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), "INITMENUPOPUP 0"), 0);
    log.clear();
    // Here a drop-down is open, so one Escape closes it and another leaves the bar.
    script({[] { key(VK_ESCAPE); }, [] { keyUp(VK_ESCAPE); key(VK_ESCAPE); }});
    dispatchInput({InputEvent::KeyDown, VK_MENU});
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    dispatchInput({InputEvent::Char, 'm'});
    dispatchInput({InputEvent::KeyUp, VK_MENU});
    keyUp(VK_ESCAPE);
    EXPECT_EQ(std::count(log.begin(), log.end(), "INITMENUPOPUP 1"), 1);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(MenuBar, TheSystemMenuChosenWithTheKeysSendsASystemCommand)
{
    GetSystemMenu(host, 0);
    script({[] { key(VK_UP); }, [] { key(VK_RETURN); }});
    SendMessage(host, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    // its popup opens as a system menu (high word 1) and the last item is chosen
    EXPECT_NE(std::find(log.begin(), log.end(), "INITMENUPOPUP 0"), log.end());
    // One SYSCOMMAND is the test's own and the other carries the choice, which therefore does not
    // come as a WM_COMMAND.
    EXPECT_EQ(std::count(log.begin(), log.end(), "SYSCOMMAND"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "COMMAND returns"), 0);
}

TEST_F(MenuBar, ScreenPaintingLandsOnTheDropDownAndTimersTickInsideTheMenu)
{
    // The test moves the clock itself, so the tick times are exact and do not depend on the
    // machine's speed.
    useManualClock(true);
    std::vector<std::int64_t> ticks;
    bindMessage(host, WM_TIMER, [&](HWND h, int, int id, int) {
        if (id == 101 && ticks.size() < 3) {
            ticks.push_back(clockNow());
            if (ticks.size() == 3)
                KillTimer(h, 101);
        }
        return 0;
    });
    // The start value is not the pen's colour, so the check on joined fails if the step never
    // runs.
    COLORREF joined = -1, below = -1;
    // each idle step posts an input, or the menu, with nothing to come, closes
    script({[&] {
                // a pen line along the drop-down's top row, on the screen's DC
                Bytes r;
                HWND dropDown = openMenuWindow(0);
                GetWindowRect(dropDown, r);
                RECT w = RECT::unpack(r);
                HDC screen = GetDC(0);
                HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 200, 0));
                HGDIOBJ old = SelectObject(screen, pen);
                // LineTo leaves out its end point, so the line covers columns 3 to 19 of the
                // window's row 0. Pixel (5, 0) is on it and (5, 1) is just below.
                MoveToEx(screen, w.left + 3, w.top, 0);
                LineTo(screen, w.left + 20, w.top);
                SelectObject(screen, old);
                DeleteObject(pen);
                ReleaseDC(0, screen);
                QImage img = windowImage(dropDown);
                // The image's pixels and a COLORREF keep red and blue in opposite places, so the
                // colour is rebuilt from its parts.
                joined = RGB(qRed(img.pixel(5, 0)), qGreen(img.pixel(5, 0)), qBlue(img.pixel(5, 0)));
                below = RGB(qRed(img.pixel(5, 1)), qGreen(img.pixel(5, 1)), qBlue(img.pixel(5, 1)));
                SetTimer(host, 101, 110, 0);
                // In 400 units a timer of 110 is due at 110, 220 and 330, and the next would be at
                // 440. The ticks reach the host while the menu is still open.
                advanceClock(400);
                key(VK_ESCAPE);
            },
            [] { keyUp(VK_ESCAPE); key(VK_ESCAPE); }});
    clickPad(1);
    EXPECT_EQ(joined, RGB(0, 200, 0));
    EXPECT_NE(below, RGB(0, 200, 0));
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{110, 220, 330}));
    useManualClock(false);
    expectCountersBack();
}

// A picture of a drop-down drawn through the layer, for a person to look at:
// set WINAPI_PICTURE_PNG to the file to write.
TEST_F(MenuBar, PictureOfADropDown)
{
    QImage shot;
    // The picture is taken one step after the move, when the highlight has been drawn.
    script({[] { moveTo(itemCentre(0, 1)); },
            [&shot] {
                shot = screenImage(QRect(90, 90, 420, 200));
                key(VK_ESCAPE);
            },
            [] { keyUp(VK_ESCAPE); key(VK_ESCAPE); }});
    clickPad(1);
    ASSERT_FALSE(shot.isNull());
    // Counts pixels in the colour procedure uses for a selected item. The item covers 80 by 20, or
    // 1600 pixels, and asking for more than 800 leaves room for the text drawn over it.
    int selected = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            selected += shot.pixel(x, y) == qRgb(49, 106, 197);
    EXPECT_GT(selected, 80 * 10); // the second item's highlight
    QString out = qEnvironmentVariable("WINAPI_PICTURE_PNG");
    if (!out.isEmpty())
        shot.save(out);
}

} // namespace
