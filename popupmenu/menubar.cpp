// The hot pad under the mouse on the host window's menu bar, and the bar's
// pads greyed and enabled.
#include "popupmenu/popupmenu.h"

#include "platform/system/menubars.h"

#include <QCoreApplication>

using namespace winapi;

namespace odmenu {

namespace {
// The window whose system menu the bar may take: the application's main
// window, or the host window where the program has none.
HWND applicationwindow(HWND host) { return bars::mainwindow() != 0 ? bars::mainwindow() : host; }

QString keylabel(const QString &key) { return QStringLiteral("ALT+") + key.left(1).toUpper(); }
} // namespace

void popupmenu::createpad(const QString &menuname, const barwindow *to_reff)
{
    if (to_reff)
        lintoplevel = to_reff->showwindow == 2 || to_reff->desktop;
    cmenuname = menuname.isEmpty() ? QStringLiteral("OD_MENU") : menuname.toUpper();
    if (lintoplevel && to_reff) {
        bars::definebar(cmenuname, to_reff->hwnd);
    } else {
        bars::setstandardbar(false);
        bars::definebar(cmenuname, bars::mainwindow());
    }
    const int pads = amenupad.count();
    apaddisabled.resize(pads);
    for (bool &b : apaddisabled.v)
        b = false;
    for (int i = 1; i <= pads; ++i) {
        const QString pad = QStringLiteral("Pad_") + QString::number(i);
        bars::definepad(cmenuname, pad, amenupad(i)[0]);
        bars::padpopup(cmenuname, pad, QStringLiteral("Popup_") + QString::number(i));
        const QString key = amenupad(i)[1];
        if (!key.isEmpty()) {
            const HWND window = hwndparent; // the handle of this moment
            const int character = key.at(0).unicode();
            bindKeyLabel(keylabel(key), [window, character] {
                PostMessage(window, WM_SYSCOMMAND, SC_KEYMENU, character);
            });
        }
    }
    bars::activatebar(cmenuname);
    QCoreApplication::processEvents();
    if (hmainmenu == 0)
        hmainmenu = GetMenu(hwndparent);
    ownsystemmenu(applicationwindow(hwndparent));
}

void popupmenu::takedownbar()
{
    if (hmainmenu == 0)
        return;
    if (hsysmenu != 0)
        GetSystemMenu(applicationwindow(hwndparent), 1);
    if (!cmenuname.isEmpty())
        bars::releasebar(cmenuname);
    if (bars::developmentmode() && !lintoplevel)
        bars::setstandardbar(true);
    for (int i = 1; i <= amenupad.count(); ++i)
        if (!amenupad(i)[1].isEmpty())
            unbindKeyLabel(keylabel(amenupad(i)[1]));
}

void popupmenu::on_ncmousemove(int coordinate)
{
    const int x = static_cast<std::int16_t>(LOWORD(coordinate));
    const int y = static_cast<std::int16_t>(HIWORD(coordinate));
    int p = 1 + MenuItemFromPoint(hwndparent, hmainmenu, x, y);
    if (p == 0 && nmenupos == 0 && lsyscommand)
        p = 1;
    if (p > 0 && (p != nmenupos || hactivepopup != 0)) {
        hactivepopup = 0;
        if (nmenupos < 1 && lsyscommand)
            lsyscommand = false;
        if (p != nmenupos && nmenupos > 0) {
            DrawMenuBar(hwndparent);
            nmenupos = 0;
        }
        const int block = HeapAlloc(hheap, HEAP_ZERO_MEMORY, 64);
        MENUITEMINFO info;
        info.fMask = MIIM_STATE | MIIM_STRING;
        info.dwTypeData = block;
        info.cch = 64;
        Bytes ib = info.pack();
        GetMenuItemInfo(hmainmenu, p - 1, 1, ib);
        info = MENUITEMINFO::unpack(ib);
        Bytes text;
        CopyMem(text, block, 64);
        HeapFree(hheap, 0, block);
        const QByteArray prompt(text.data(), static_cast<int>(qstrnlen(text.data(), 64)));
        if (!prompt.isEmpty() && (info.fState & MFS_GRAYED) == 0) {
            ncoordinate = coordinate;
            cmenutext = fromansi(prompt);
            painthotpad(p);
            if (!lnonclient && !lsyscommand) {
                lnonclient = true;
                SetTimer(hwndparent, 102, 100, 0);
            }
        } else {
            if (lnonclient) {
                KillTimer(hwndparent, 102);
                lnonclient = false;
            }
            lsyscommand = false;
            p = 0;
        }
    } else {
        if (lsyscommand) {
            lsyscommand = false;
            p = 0;
        }
        if (p == 0 && nmenupos > 0) {
            if (lnonclient) {
                KillTimer(hwndparent, 102);
                lnonclient = false;
            }
            DrawMenuBar(hwndparent);
            nmenupos = 0;
        }
    }
    nmenupos = p;
}

void popupmenu::ownsystemmenu(HWND mainwindow)
{
    if (!lsysmenu_od || hsysmenu != 0)
        return;
    hsysmenu = GetSystemMenu(mainwindow, 0);
    if (hsysmenu == 0)
        return;
    const int count = GetMenuItemCount(hsysmenu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFO info;
        info.fMask = MIIM_FTYPE;
        Bytes b = info.pack();
        GetMenuItemInfo(hsysmenu, position, 1, b);
        info = MENUITEMINFO::unpack(b);
        info.fMask = MIIM_FTYPE;
        info.fType |= MFT_OWNERDRAW;
        SetMenuItemInfo(hsysmenu, position, 1, info.pack());
    }
    DrawMenuBar(hwndparent);
}

void popupmenu::painthotpad(int pad)
{
    MENUBARINFO bar;
    Bytes bb = bar.pack();
    GetMenuBarInfo(hwndparent, OBJID_MENU, pad, bb);
    RECT r = MENUBARINFO::unpack(bb).rcBar;
    Bytes wb;
    GetWindowRect(hwndparent, wb);
    RECT w = RECT::unpack(wb);
    const int l = r.left - w.left, t = r.top - w.top, rt = r.right - w.left, b = r.bottom - w.top;
    HDC dc = GetWindowDC(hwndparent);
    HGDIOBJ oldfont = SelectObject(dc, hfont);
    COLORREF oldcolour = SetTextColor(dc, ntexthilitecolor);
    int oldmode = SetBkMode(dc, TRANSPARENT);
    HBRUSH solid = 0;
    HGDIOBJ oldbrush;
    if (lthemed) {
        vertgradientfill(dc, l, t, rt - 1, b, astrpadvertexhilite);
        oldbrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    } else if (lglassy) {
        vertgradientfill(dc, l, t, rt, b, astritemvertexhilite);
        oldbrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    } else {
        solid = CreateSolidBrush(nhilitecolor);
        oldbrush = SelectObject(dc, solid);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldpen = SelectObject(dc, pen);
    Rectangle(dc, l, t, rt, b);
    Bytes rect = RECT{l, t, rt, b - 1}.pack();
    DrawText(dc, ansi(cmenutext), -1, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    SelectObject(dc, oldpen);
    SelectObject(dc, oldbrush);
    SelectObject(dc, oldfont);
    SetTextColor(dc, oldcolour);
    SetBkMode(dc, oldmode);
    DeleteObject(pen);
    if (solid != 0)
        DeleteObject(solid);
    ReleaseDC(hwndparent, dc);
}

void popupmenu::routebarmessages()
{
    for (int m : {WM_INITMENU, WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM})
        bindMessage(hwndparent, m,
                    [this](HWND h, int msg, int w, int l) { return popwndproc(h, msg, w, l); });
}

void popupmenu::disablemainmenu()
{
    for (int i = 0; i < nmainmenuitems; ++i)
        EnableMenuItem(hmainmenu, i, MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
    DrawMenuBar(hwndparent);
    unbindMessages(hwndparent);
    routebarmessages();
}

void popupmenu::enablemainmenu()
{
    unbindMessages(hwndparent);
    bindmessages();
    for (int i = 0; i < nmainmenuitems; ++i)
        if (i + 1 > apaddisabled.count() || !apaddisabled(i + 1))
            EnableMenuItem(hmainmenu, i, MF_BYPOSITION | MF_ENABLED);
    DrawMenuBar(hwndparent);
}

void popupmenu::disablemenupad(int padpos)
{
    EnableMenuItem(hmainmenu, padpos - 1, MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
    DrawMenuBar(hwndparent);
    if (apaddisabled.count() < padpos)
        apaddisabled.resize(padpos);
    apaddisabled(padpos) = true;
}

void popupmenu::enablemenupad(int padpos)
{
    EnableMenuItem(hmainmenu, padpos - 1, MF_BYPOSITION | MF_ENABLED);
    DrawMenuBar(hwndparent);
    if (apaddisabled.count() < padpos)
        apaddisabled.resize(padpos);
    apaddisabled(padpos) = false;
}

} // namespace odmenu
