// The host window's messages routed to the object: what it answers itself,
// what it passes on to the window's previous procedure, its three timers, the
// access keys and the closing of a pad's drop-down.
#include "popupmenu/popupmenu.h"

using namespace winapi;

namespace odmenu {

namespace {
constexpr int kChoice = WM_USER + 5;    // a menu-bar item chosen
constexpr int kHyperlink = WM_USER + 6; // a hyperlink item chosen from the bar

QString hex8(int v)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(static_cast<quint32>(v), 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

void popupmenu::bindmessages()
{
    porgproc = GetWindowLong(hwndparent, GWL_WNDPROC);
    auto route = [this](int message) {
        bindMessage(hwndparent, message,
                    [this](HWND h, int m, int w, int l) { return popwndproc(h, m, w, l); });
    };
    if (hmainmenu != 0) {
        for (int m : std::initializer_list<int>{WM_INITMENU, WM_NCMOUSEMOVE, WM_SYSCOMMAND, WM_SYSCOLORCHANGE, WM_COMMAND,
                      kChoice, kHyperlink})
            route(m);
        if (lxp_or_higher)
            route(WM_THEMECHANGED);
    } else {
        route(WM_ENTERIDLE);
    }
    for (int m : {WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_MENUCHAR, WM_MENUSELECT, WM_MEASUREITEM,
                  WM_DRAWITEM, WM_TIMER})
        route(m);
}

int popupmenu::popwndproc(HWND window, int message, int wparam, int lparam)
{
    auto passon = [&] { return CallWindowProc(porgproc, window, message, wparam, lparam); };
    switch (message) {
    case WM_INITMENU:
        if (wparam != hmainmenu)
            return passon();
        bindMessage(hwndparent, WM_ENTERIDLE,
                    [this](HWND h, int m, int w, int l) { return popwndproc(h, m, w, l); });
        getparameterinfo();
        if (lanimate)
            linitmenu = true;
        if (lnonclient) {
            KillTimer(window, 102);
            lnonclient = false;
        }
        return 0;
    case WM_INITMENUPOPUP:
        if (hsysmenu != 0 && wparam == hsysmenu) {
            hactivepopup = hsysmenu;
            nmenupos = 0;
        } else {
            oninitmenupopup(window, wparam, lparam);
        }
        return 0;
    case WM_UNINITMENUPOPUP:
        if (hmainmenu == 0)
            return passon();
        // also before its first tick: a drop-down closed at once leaves no
        // timer painting over a menu that is gone
        KillTimer(hwndparent, 101);
        ncounter = 0;
        linitmenu = false;
        onuninitmenupopup(wparam);
        return 1;
    case WM_MEASUREITEM:
        onmeasuremenuitem(window, lparam);
        return 1;
    case WM_DRAWITEM: {
        std::int32_t id = 0;
        CopyMem2Num(id, lparam + DRAWITEMSTRUCT::offItemID, 4);
        if (hmainmenu != 0 && GetMenuPosFromID(hmainmenu, id) != -1)
            return passon();
        ondrawmenuitem(lparam);
        return 1;
    }
    case WM_ENTERIDLE:
        if (wparam != MSGF_MENU)
            return passon();
        idlesteps(lparam);
        return 0;
    case WM_MENUSELECT:
        selectionsteps(wparam, lparam);
        return 0;
    case WM_MENUCHAR:
        return onmenuchar(wparam, lparam);
    case WM_NCMOUSEMOVE:
        if (wparam == HTMENU) {
            lonmenubar = true;
            on_ncmousemove(lparam);
            return nmenupos != 0 ? 1 : 0;
        }
        lonmenubar = false;
        if (nmenupos > 0)
            DrawMenuBar(hwndparent);
        nmenupos = 0;
        return 0;
    case WM_SYSCOMMAND:
        if ((wparam & 65520) != SC_KEYMENU || lparam != 0)
            return passon();
        if (lsyscommand && lonmenubar) {
            lonmenubar = false;
            nmenupos = 0;
        }
        lsyscommand = true;
        if (!lonmenubar)
            on_ncmousemove(MAKELONG(1, GetSystemMetrics(SM_CYCAPTION)));
        return 0;
    case WM_COMMAND: {
        // Our own popups' commands are told by their ids: nmenupos also holds
        // the hot pad, which is no popup.
        int index = 0;
        for (int i = 1; i <= hpopmenu.count() && index == 0; ++i)
            if (hpopmenu(i) != 0 && GetMenuPosFromID(hpopmenu(i), LOWORD(wparam)) != -1)
                index = i;
        if (index == 0)
            return passon();
        nmenupos = index;
        // the chosen item decides whether it is a hyperlink, not the last
        // item the highlight passed over (an access key chooses unseen)
        MENUITEMINFO info;
        info.fMask = MIIM_DATA;
        Bytes b = info.pack();
        GetMenuItemInfo(hpopmenu(index), LOWORD(wparam), 0, b);
        int record = MENUITEMINFO::unpack(b).dwItemData;
        POPUPITEMRECORD r = record != 0 ? readrecord(record) : POPUPITEMRECORD{};
        cwebsite = (r.flags & 1) ? fromansi(QByteArray::fromStdString(r.text))
                                       .replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')))
                                 : QString();
        unbindMessage(hwndparent, WM_ENTERIDLE);
        if (!cwebsite.isEmpty())
            PostMessage(window, kHyperlink, 0, 0);
        else
            PostMessage(window, kChoice, wparam, 0);
        return 0;
    }
    case kChoice:
        if (oparent)
            oparent->onselection(nmenupos, wparam);
        else if (onselection)
            onselection(nmenupos, wparam);
        nmenupos = 0;
        return 0;
    case kHyperlink:
        ShellExecute(0, nullptr, cwebsite, nullptr, nullptr, SW_SHOWNORMAL);
        cwebsite.clear();
        nmenupos = 0;
        return 0;
    case WM_TIMER:
        if (wparam != 101 && wparam != 102 && wparam != 103)
            return passon();
        timerstep(window, wparam);
        return 0;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        if (nleftcolor == -1)
            setleftcolor(-1);
        else if (!lthemed)
            nhilitecolor = gethilitecolor();
        nxmenucheck = GetSystemMetrics(SM_CXMENUCHECK);
        if (message == WM_THEMECHANGED)
            lthemeactive = IsThemeActive() == 1;
        return passon();
    default:
        return passon();
    }
}

void popupmenu::idlesteps(int menuwindow)
{
    if (lfirst) {
        lfirst = false;
        onmenuenteridle(menuwindow);
        hwndpopup = menuwindow;
        if (linitmenu) {
            linitmenu = false;
            SetTimer(hwndparent, 101, 110, 0);
        }
    }
    Bytes rect;
    GetWindowRect(menuwindow, rect);
    RECT r = RECT::unpack(rect);
    int left = r.left;
    if (linitmenupopup) {
        if (menuwindow != hwndpopup) {
            int top = r.top + 2;
            int dx = left > nleftparent ? 5 : -2;
            left += dx;
            if (lmenufade || !lanimate || !lmouseselected) {
                SetWindowPos(menuwindow, 0, left, top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
            } else {
                int width = r.right - left + dx;
                int height = r.bottom - top + 2;
                SetWindowPos(menuwindow, 0, left, top, 0, 0,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
                MoveWindow(menuwindow, left, top, width, height, 0);
            }
        }
        linitmenupopup = false;
        lmouseselected = true;
    }
    nleftparent = left;
}

void popupmenu::selectionsteps(int wparam, int lparam)
{
    int flags = HIWORD(wparam);
    bool ours = false;
    if (lparam != 0 && lparam != hmainmenu) {
        lmouseselected = (flags & MF_MOUSESELECT) != 0;
        for (int i = 1; i <= hpopmenu.count(); ++i)
            if (hpopmenu(i) != 0 && hpopmenu(i) == lparam) {
                nmenupos = i;
                ours = true;
                break;
            }
    }
    if (!po_tooltip)
        return;
    if (!citemtext.isEmpty()) {
        KillTimer(hwndparent, 103);
        citemtext.clear();
    }
    if (po_tooltip->lactive)
        po_tooltip->showtooltip(false);
    if (ours && !(flags & (MF_POPUP | MF_SEPARATOR | MF_DISABLED)) && (flags & MF_MOUSESELECT)) {
        citemtext = QStringLiteral("WM_MENUSELECT: ") + hex8(lparam) + QLatin1Char('\r')
                    + QStringLiteral("Flags & Item ID: ") + hex8(wparam) + QLatin1Char('\r')
                    + QStringLiteral("Item Pos: ")
                    + QString::number(GetMenuPosFromID(lparam, LOWORD(wparam)));
        SetTimer(hwndparent, 103, 500, 0);
    }
}

void popupmenu::timerstep(HWND window, int id)
{
    if (id == 101) {
        if (ncounter < 2) {
            ++ncounter;
            onmenuenteridle(hwndpopup);
        } else {
            KillTimer(hwndparent, 101);
            ncounter = 0;
        }
    } else if (id == 102) {
        Bytes point;
        GetCursorPos(point);
        POINT p = POINT::unpack(point);
        Bytes client;
        GetClientRect(hwndparent, client);
        MapWindowPoints(hwndparent, 0, client, 2);
        if (WindowFromPoint(p.x, p.y) == hwndparent && !PtInRect(client, p.x, p.y))
            return;
        KillTimer(window, 102);
        lnonclient = false;
        lonmenubar = false;
        DrawMenuBar(hwndparent);
        nmenupos = 0;
    } else if (id == 103) {
        KillTimer(hwndparent, 103);
        Bytes point;
        GetCursorPos(point);
        POINT p = POINT::unpack(point);
        if (po_tooltip)
            po_tooltip->settiptext(citemtext, true, p.x + 8, p.y + 8, true, true);
        citemtext.clear();
    }
}

int popupmenu::onmenuchar(int wparam, HMENU menu)
{
    QByteArray key = QByteArray("&") + static_cast<char>(LOWORD(wparam) & 0xFF);
    QByteArray upper = key.toUpper();
    int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE | MIIM_DATA;
        Bytes b = info.pack();
        GetMenuItemInfo(menu, position, 1, b);
        info = MENUITEMINFO::unpack(b);
        if ((info.fState & 3) != 0 || info.dwItemData == 0)
            continue;
        // read by the record's own length: a 64-byte text has no terminator
        QByteArray text = QByteArray::fromStdString(readrecord(info.dwItemData).text);
        if (text.contains(key) || text.contains(upper))
            return MAKELONG(position, MNC_EXECUTE);
    }
    return MNC_IGNORE;
}

void popupmenu::onuninitmenupopup(HMENU menu)
{
    bool escape = GetKeyState(VK_ESCAPE) < 0;
    for (int i = 1; i <= nmainmenuitems && i <= hpopmenu.count(); ++i) {
        if (hpopmenu(i) != menu || hdropmenu(i) == 0)
            continue;
        if (lshadow) {
            COLORREF bar = nbarcolor != -1 ? nbarcolor
                                           : GetSysColor(lxp_or_higher ? COLOR_MENUBAR : COLOR_MENU);
            HDC dc = GetWindowDC(hwndparent);
            HPEN pen = CreatePen(PS_SOLID, 3, bar);
            HGDIOBJ old = SelectObject(dc, pen);
            nright = nright + 1;
            MoveToEx(dc, nright, ntop - 1, 0);
            LineTo(dc, nright, nbottom);
            SelectObject(dc, old);
            DeleteObject(pen);
            ReleaseDC(hwndparent, dc);
        }
        hdropmenu(i) = 0;
        if (escape) {
            Bytes client;
            GetClientRect(hwndparent, client);
            RECT c = RECT::unpack(client);
            int x = (c.right + 1 - c.left) - 2 * GetSystemMetrics(SM_CXFRAME);
            int y = HIWORD(ncoordinate);
            PostMessage(hwndparent, WM_NCLBUTTONDOWN, HTMENU, MAKELONG(x, y));
            PostMessage(hwndparent, WM_NCLBUTTONUP, HTMENU, MAKELONG(x, y));
            nmenupos = 0;
        }
        break;
    }
}

} // namespace odmenu
