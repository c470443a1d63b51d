// Menus and the menu manager: popup and bar menus, the modal menu loop with
// its messages, and the non-client menu bar of a window.
//
// One loop serves TrackPopupMenu and the menu bar. Its messages to the owner
// window, in order:
//   WM_ENTERMENULOOP, WM_INITMENU (the bar, or the tracked popup),
//   for each popup that opens: WM_INITMENUPOPUP, WM_MEASUREITEM for each
//     owner-drawn item not measured yet, WM_DRAWITEM (ODA_DRAWENTIRE) per item;
//   WM_ENTERIDLE each time the loop has nothing to do, before it takes the
//     next input;
//   on a new selection: WM_MENUSELECT, then WM_DRAWITEM (ODA_SELECT) for the
//     item that loses and the item that gains the highlight;
//   WM_MENUCHAR for a character no string item's access key matches;
//   at the end: WM_UNINITMENUPOPUP per open popup (innermost first),
//     WM_MENUSELECT (0xFFFF0000, 0), WM_EXITMENULOOP, then WM_COMMAND with
//     the chosen id (WM_SYSCOMMAND for the system menu) unless TPM_RETURNCMD.
#include "platform/system/internal.h"
#include "platform/system/menubars.h"
#include "platform/text/codepage.h"

#include <QFontMetrics>
#include <QPainter>

namespace winapi {

using namespace detail;

namespace {

// Keeps menus as records of items found by handle, and runs one modal loop over them for popups
// and for window menu bars. TrackPopupMenu and trackMenuBar set up a Loop on their stack and call
// run, which publishes it through current() and feeds it posted messages, idle calls and input
// until finish sets done. The handlers turn input into changes of the stack of open popups,
// outermost first. Messages to the owner run outside code that may change menus in the middle of a
// step, so state is looked up again after several of them.
constexpr int kBorder = 3; // a popup window's frame
constexpr int kSysMenuItems[] = {0xF120, 0xF010, 0xF000, 0xF020, 0xF030, 0, 0xF060};

// Finds an item by position or by command id. By id, this menu's own commands are tried before its
// submenus, so an outer item wins over a deeper one with the same id. `owner` receives the menu
// that directly holds the item. The result points into that menu's item vector and holds only
// until the vector changes.
MenuItem *itemOf(HMENU handle, int item, bool byPosition, HMENU *owner = nullptr)
{
    Menu *m = menu(handle);
    if (!m)
        return nullptr;
    if (byPosition) {
        if (item < 0 || item >= static_cast<int>(m->items.size()))
            return nullptr;
        if (owner)
            *owner = handle;
        return &m->items[item];
    }
    // Items that open a submenu are passed over, because append stores the submenu's handle as
    // their id and that number could equal a command id.
    for (MenuItem &i : m->items)
        if (!i.submenu && i.id == item) {
            if (owner)
                *owner = handle;
            return &i;
        }
    for (MenuItem &i : m->items) // by command the search goes into submenus
        if (i.submenu)
            if (MenuItem *found = itemOf(i.submenu, item, false, owner))
                return found;
    return nullptr;
}

QByteArray textAt(int address)
{
    Internal internal;
    if (!address)
        return {};
    int n = GetStrLen(address);
    Bytes b;
    CopyMem(b, address, n);
    return QByteArray(b.data(), n);
}

// Gives the text as it appears on screen, for measuring: "Ma&ximize" becomes "Maximize" and "&&"
// becomes "&". An "&" at the very end marks nothing and is kept.
QString shownText(const QByteArray &bytes)
{
    QString s = ::text::decode(bytes, 1252), out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

// Builds the high word of WM_MENUSELECT. The low two state bits are MF_GRAYED and MF_DISABLED and
// are passed on unchanged, so a grayed item with a submenu gives MF_HILITE, MF_POPUP and MF_GRAYED
// together.
int itemFlagsForSelect(const MenuItem &i)
{
    int f = MF_HILITE;
    if (i.type & MFT_OWNERDRAW)
        f |= MF_OWNERDRAW;
    if (i.type & MFT_SEPARATOR)
        f |= MF_SEPARATOR;
    if (i.submenu)
        f |= MF_POPUP;
    return f | (i.state & 3);
}

int drawState(const MenuItem &i, bool selected)
{
    int s = selected ? ODS_SELECTED : 0;
    if (i.state & MF_GRAYED)
        s |= ODS_GRAYED;
    if (i.state & MF_DISABLED)
        s |= ODS_DISABLED;
    return s;
}

// One open popup of the loop.
struct Open {
    HMENU menu = 0;
    HWND window = 0;
    // -1 while no item is highlighted.
    int selected = -1;
    // Laid out once when the popup opens, in item order. The origin is inside the frame, so a
    // screen position needs the window's corner and kBorder added.
    std::vector<QRect> rects; // item rectangles, window client coordinates
};

// The state of one menu session, living on the stack of the call that runs it. `open` holds the
// tracked popup or the drop-down first and its submenus after it. In bar mode it may be empty
// while a pad is merely hot.
struct Loop {
    HWND owner = 0;
    bool bar = false;
    bool system = false; // the window's system menu
    int pad = -1;        // the hot pad in bar mode
    std::vector<Open> open;
    bool done = false;
    // 0 stands for no choice, so an item with id 0 ends the menu without a command.
    int chosen = 0;
    bool choseSystem = false;
};
// The loop now running, or null. Handlers compare it with their own loop after calling the owner,
// to learn whether their menu is still the running one.
Loop *&current()
{
    static Loop *l = nullptr;
    return l;
}

// A block a message carries, freed however the message ends.
struct Carried {
    int address;
    explicit Carried(int bytes) : address(allocTransient(bytes)) {}
    ~Carried() { freeTransient(address); }
    // A copy would free the same block a second time.
    Carried(const Carried &) = delete;
    Carried &operator=(const Carried &) = delete;
};

// Gives sizes to the items not measured yet and marks them, so a menu opened again does not ask
// its owner twice. For an owner-drawn item the structure travels in a transient block, and the
// owner's answer is read back from that same block.
void measure(HWND owner, HMENU handle)
{
    Menu *m = menu(handle);
    for (std::size_t k = 0; m && k < m->items.size(); ++k) {
        MenuItem &i = m->items[k];
        if (i.measured)
            continue;
        if (i.type & MFT_OWNERDRAW) {
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_MENU;
            mis.itemID = i.id;
            mis.itemData = i.data;
            Carried block(MEASUREITEMSTRUCT::size);
            int address = block.address;
            {
                Internal internal;
                Copy2Mem(address, mis.pack(), MEASUREITEMSTRUCT::size);
            }
            deliver(owner, WM_MEASUREITEM, 0, address);
            m = menu(handle); // the owner may have changed menus meanwhile
            if (!m || k >= m->items.size())
                return;
            Bytes back;
            {
                Internal internal;
                CopyMem(back, address, MEASUREITEMSTRUCT::size);
            }
            MEASUREITEMSTRUCT r = MEASUREITEMSTRUCT::unpack(back);
            // Reached through the index and not through `i`, whose storage may have moved if the
            // owner added items while answering.
            m->items[k].width = r.itemWidth;
            m->items[k].height = r.itemHeight;
        } else if (i.type & MFT_SEPARATOR) {
            i.width = 0;
            i.height = 9;
        } else {
            QFontMetrics fm(menuFont());
            // The extra 34 leave 17 on each side of the text, and drawPlain starts the text at 17.
            // A text 60 wide gives an item 94 wide.
            i.width = fm.horizontalAdvance(shownText(i.text)) + 2 * 13 + 8;
            i.height = std::max(fm.height() + 4, 17);
        }
        m->items[k].measured = true;
    }
}

// The system's own drawing of a string item, and of the arrow it adds to
// every item that opens a submenu.
void drawPlain(HDC dc, const MenuItem &i, const QRect &r, bool selected)
{
    Internal internal;
    if (!(i.type & MFT_OWNERDRAW)) {
        // A system colour is named as its index plus one where a brush is expected, the Windows
        // convention that keeps index 0 apart from "no brush".
        fillRect(dc, r, 1 + (selected ? COLOR_HIGHLIGHT : COLOR_MENU));
        if (i.type & MFT_SEPARATOR) {
            // Two one-pixel lines meet at the middle. In a separator 9 high at top 0, y is 4, so
            // the shadow is on row 3 and the highlight on row 4.
            int y = r.top() + r.height() / 2;
            fillRect(dc, QRect(r.left() + 1, y - 1, r.width() - 2, 1), 1 + COLOR_BTNSHADOW);
            fillRect(dc, QRect(r.left() + 1, y, r.width() - 2, 1), 1 + COLOR_BTNHIGHLIGHT);
        } else {
            // The qualified name is needed because the parameter `dc` hides the function.
            DC *d = detail::dc(dc);
            d->textColor = GetSysColor((i.state & MF_GRAYED) ? COLOR_GRAYTEXT
                                       : selected            ? COLOR_HIGHLIGHTTEXT
                                                             : COLOR_MENUTEXT);
            d->bkMode = TRANSPARENT;
            // RECT edges on the right and bottom are exclusive while QRect's are inclusive, hence
            // the + 1 here and in the other conversions.
            Bytes rect = RECT{r.left() + 17, r.top(), r.right() + 1, r.bottom() + 1}.pack();
            QByteArray t = i.text;
            // Text after a tab is not drawn: "&Close\tAlt+F4" shows as Close.
            int tab = t.indexOf('\t');
            DrawText(dc, tab < 0 ? t : t.left(tab), -1, rect, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
        }
    }
    if (i.submenu) {
        COLORREF c = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        int cx = r.right() - 8, cy = r.top() + r.height() / 2;
        HBRUSH brush = CreateSolidBrush(c);
        // The columns are 7, 5, 3 and 1 pixels high, each centred on cy.
        for (int k = 0; k < 4; ++k) // a small right-pointing triangle
            fillRect(dc, QRect(cx + k, cy - 3 + k, 1, 7 - 2 * k), brush);
        DeleteObject(brush);
    }
}

// Draws one item of an open popup. An owner-drawn item goes to the owner first, through
// WM_DRAWITEM, and drawPlain then adds the submenu arrow. A string item is left to drawPlain
// alone. An index outside the menu is ignored, which covers a menu that shrank after its popup was
// laid out.
void drawItem(HWND owner, const Open &o, int index, int action, bool selected)
{
    Menu *m = menu(o.menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size()))
        return;
    // A copy, like the rectangle below, because the owner may alter the menu or close the popup
    // while it draws.
    const MenuItem item = m->items[index];
    QRect r = o.rects[index];
    HDC dc = newDC(DC::Client, o.window);
    struct Release {
        HDC dc;
        ~Release()
        {
            // The owner's code may already have made the context go, so it is released only if it
            // still exists. As a destructor this also runs when the window procedure throws.
            if (dcs().count(dc))
                releaseDC(dc);
        }
    } release{dc};
    if (item.type & MFT_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_MENU;
        dis.itemID = item.id;
        dis.itemAction = action;
        dis.itemState = drawState(item, selected);
        dis.hwndItem = o.menu;
        dis.hDC = dc;
        dis.rcItem = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        dis.itemData = item.data;
        Carried block(DRAWITEMSTRUCT::size);
        {
            Internal internal;
            Copy2Mem(block.address, dis.pack(), DRAWITEMSTRUCT::size);
        }
        deliver(owner, WM_DRAWITEM, 0, block.address);
    }
    // A grayed item gets no highlight from the system, although an owner is still told
    // ODS_SELECTED for it.
    if (dcs().count(dc))
        drawPlain(dc, item, r, selected && !(item.state & MF_GRAYED));
}

// Keeps a popup on a screen of 1280 by 1024. If it would cross the right edge, a flipX of 0 or
// more puts its right side at flipX, and a negative one slides it back to the screen's edge. A
// popup 200 wide wanted at 1200 goes to 1000 with flipX 1200, and to 1080 with -1. One larger than
// the screen keeps its top left corner visible.
QPoint placeOnScreen(QPoint at, QSize size, int flipX)
{
    const int sw = 1280, sh = 1024;
    if (at.x() + size.width() > sw)
        at.setX(flipX >= 0 ? flipX - size.width() : sw - size.width());
    if (at.y() + size.height() > sh)
        at.setY(std::max(0, sh - size.height()));
    return QPoint(std::max(at.x(), 0), std::max(at.y(), 0));
}

// A popup's window painted whole: the frame and the background the menu
// gives itself, then every item.
void paintPopup(Loop &loop, const Open &o)
{
    Menu *m = menu(o.menu);
    Window *w = window(o.window);
    if (!m || !w)
        return;
    const QSize size = w->rect.size();
    // The frame lies outside the client area that drawItem paints in, so it needs a context over
    // the whole window.
    HDC whole = newDC(DC::Whole, o.window);
    HBRUSH background = m->background ? m->background : 1 + COLOR_MENU;
    fillRect(whole, QRect(QPoint(), size), background);
    {
        Internal internal;
        Bytes edge = RECT{0, 0, size.width(), size.height()}.pack();
        DrawEdge(whole, edge, EDGE_RAISED, BF_RECT);
    }
    // Released before the items are drawn, since drawing them runs the owner's code, which may
    // throw.
    releaseDC(whole);
    for (int k = 0; k < static_cast<int>(o.rects.size()); ++k)
        drawItem(loop.owner, o, k, ODA_DRAWENTIRE, k == o.selected);
}

// Opens one more level. WM_INITMENUPOPUP goes out first so that the owner can still fill or change
// the menu; only then are the items measured, stacked into rectangles and given a window.
// `position` is the item or pad the popup opens from. Callers must look at loop.open afterwards,
// because this can return without opening anything.
void openPopup(Loop &loop, HMENU handle, int position, QPoint at, int flipX)
{
    deliver(loop.owner, WM_INITMENUPOPUP, handle, MAKELONG(position, loop.system ? 1 : 0));
    // The message may have ended the menu, and then no popup may join the stack.
    if (current() != &loop || loop.done)
        return;
    measure(loop.owner, handle);
    Menu *m = menu(handle);
    if (!m)
        return;
    Open o;
    o.menu = handle;
    int width = 0, y = 0;
    for (const MenuItem &i : m->items)
        width = std::max(width, i.width);
    for (const MenuItem &i : m->items) {
        // An owner may answer with a negative height. It counts as 0 here and in the next line, so
        // no item climbs over the one before it.
        o.rects.push_back(QRect(0, y, width, std::max(i.height, 0)));
        y += std::max(i.height, 0);
    }
    // Two items of 94 by 17 make a window of 100 by 40.
    QSize size(width + 2 * kBorder, y + 2 * kBorder);
    QPoint place = placeOnScreen(at, size, flipX);
    o.window = makeWindow(QRect(place, size), {}, QString());
    // Makes paintFrame leave this window alone, and makes the Alt key look past it for a window to
    // command.
    window(o.window)->menuWindow = true;
    // On the stack before it is painted, so that an owner drawing its items can already ask for
    // their rectangles.
    loop.open.push_back(o);
    HWND made = o.window;
    paintPopup(loop, loop.open.back());
    windowReady(made);
}

// Closes popups from the innermost outwards until `level` of them remain; 0 closes them all. Each
// leaves the stack before its owner is told, so code run by WM_UNINITMENUPOPUP no longer finds it
// there, and its window goes last.
void closeFrom(Loop &loop, std::size_t level)
{
    while (loop.open.size() > level) {
        Open o = loop.open.back();
        loop.open.pop_back();
        deliver(loop.owner, WM_UNINITMENUPOPUP, o.menu, 0);
        destroyWindow(o.window);
    }
}

// Moves the highlight of one level and closes the levels beyond it, which belonged to the item
// that loses it. Selecting the same item again changes nothing, so its submenu stays open under a
// moving mouse. An index of -1 clears the highlight without a WM_MENUSELECT.
void select(Loop &loop, std::size_t level, int index, bool byMouse)
{
    if (level >= loop.open.size())
        return;
    Open &o = loop.open[level];
    if (o.selected == index)
        return;
    closeFrom(loop, level + 1);
    Menu *m = menu(o.menu);
    if (!m)
        return;
    int old = o.selected;
    o.selected = index;
    if (index >= 0) {
        const MenuItem &i = m->items[index];
        int flags = itemFlagsForSelect(i) | (byMouse ? MF_MOUSESELECT : 0);
        // The low word is the position for an item that opens a submenu and the command id for
        // others: a submenu in third place reports 2.
        deliver(loop.owner, WM_MENUSELECT, MAKELONG(i.submenu ? index : i.id, flags), o.menu);
    }
    // The owner may have closed this level while handling the message. The entry is indexed again
    // below, since `o` may refer to storage that has moved.
    if (level >= loop.open.size())
        return;
    // The mouse can select a separator, but it shows no highlight, so it is redrawn neither on
    // losing nor on gaining the selection.
    if (old >= 0 && !(m->items[old].type & MFT_SEPARATOR))
        drawItem(loop.owner, loop.open[level], old, ODA_SELECT, false);
    if (index >= 0 && !(m->items[index].type & MFT_SEPARATOR))
        drawItem(loop.owner, loop.open[level], index, ODA_SELECT, true);
}

void openSubmenu(Loop &loop, std::size_t level)
{
    Open &o = loop.open[level];
    Menu *m = menu(o.menu);
    if (!m || o.selected < 0 || !m->items[o.selected].submenu
        || (m->items[o.selected].state & MF_GRAYED))
        return;
    Window *w = window(o.window);
    QRect r = o.rects[o.selected].translated(w->rect.topLeft() + QPoint(kBorder, kBorder));
    HMENU sub = m->items[o.selected].submenu;
    // Already open. Mouse moves over the item call this repeatedly and must not open it again.
    if (level + 1 < loop.open.size() && loop.open[level + 1].menu == sub)
        return;
    // The new window starts right after the item and so covers the parent's 3 pixel frame; raising
    // it by kBorder puts its first item level with the parent's. For a parent at x 100 and 100
    // wide, the submenu starts at 197, or ends at 103 when it has to flip to the left.
    openPopup(loop, sub, o.selected, QPoint(r.right() + 1 + kBorder - 3, r.top() - kBorder),
              w->rect.left() + 3);
}

// Records the outcome and nothing more. run closes the popups and sends the command once control
// is back in its loop, so handlers may call this at any depth.
void finish(Loop &loop, int id, bool systemCommand)
{
    loop.chosen = id;
    loop.choseSystem = systemCommand;
    loop.done = true;
}

// Acts on the selected item as Enter or a click does. A command ends the loop, a submenu opens,
// and a separator or grayed item leaves the menu as it is. From the keyboard the submenu's first
// item is selected too, if the submenu did open.
void choose(Loop &loop, std::size_t level, bool byMouse)
{
    Open &o = loop.open[level];
    Menu *m = menu(o.menu);
    if (!m || o.selected < 0)
        return;
    const MenuItem &i = m->items[o.selected];
    if (i.type & MFT_SEPARATOR)
        return;
    if (i.submenu) {
        openSubmenu(loop, level);
        if (!byMouse && level + 1 < loop.open.size())
            select(loop, level + 1, 0, false);
        return;
    }
    if (i.state & MF_GRAYED)
        return;
    finish(loop, i.id, loop.system);
}

// Finds the next item that is no separator, wrapping at both ends; -1 when there is none. With
// nothing selected (-1), down tries item 0 first and up tries the last: for 5 items, (0 - 1 + 10)
// % 5 = 4. Adding 2 * n keeps the remainder from going negative. The last try is the starting item
// itself.
int step(const Menu &m, int from, int direction)
{
    int n = static_cast<int>(m.items.size());
    for (int k = 1; k <= n; ++k) {
        int i = ((from < 0 && direction < 0 ? 0 : from) + direction * k + 2 * n) % n;
        if (!(m.items[i].type & MFT_SEPARATOR))
            return i;
    }
    return -1;
}

// The screen point where the pad's drop-down begins. `pad` must be a valid position, as it is not
// checked here.
QPoint padBottomLeft(HWND owner, int pad)
{
    Window *w = window(owner);
    std::vector<QRect> pads = padRects(*w);
    return w->rect.topLeft() + QPoint(pads[pad].left(), pads[pad].bottom() + 1);
}

// Painting the whole bar first wipes the edge around the pad that was hot before. The new edge is
// sunken for an open pad and raised for one that is only hot.
void paintPad(HWND owner, int pad, bool pressed)
{
    Window *w = window(owner);
    if (!w)
        return;
    paintMenuBar(owner);
    if (pad < 0)
        return;
    std::vector<QRect> pads = padRects(*w);
    if (pad >= static_cast<int>(pads.size()))
        return;
    Internal internal;
    HDC dc = newDC(DC::Whole, owner);
    Bytes r = RECT{pads[pad].left(), pads[pad].top(), pads[pad].right() + 1, pads[pad].bottom() + 1}.pack();
    DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    releaseDC(dc);
}

// Moves the bar to another pad: closes what the last one had open, reports the pad to the owner,
// then opens its drop-down. A pad that is grayed or has no submenu becomes the hot pad with
// nothing open, and onKey then treats the keys as bar keys. `selectFirst` is for the keyboard; the
// mouse leaves the items unselected.
void openPad(Loop &loop, int pad, bool selectFirst)
{
    Window *w = window(loop.owner);
    Menu *bar = w ? menu(w->menu) : nullptr;
    if (!bar || pad < 0 || pad >= static_cast<int>(bar->items.size()))
        return;
    closeFrom(loop, 0);
    loop.pad = pad;
    deliver(loop.owner, WM_MENUSELECT, MAKELONG(pad, itemFlagsForSelect(bar->items[pad])),
            w->menu);
    paintPad(loop.owner, pad, true);
    HMENU sub = bar->items[pad].submenu;
    if (!sub || (bar->items[pad].state & MF_GRAYED))
        return;
    openPopup(loop, sub, pad, padBottomLeft(loop.owner, pad), -1);
    if (selectFirst && !loop.open.empty()) {
        Menu *m = menu(sub);
        if (m)
            select(loop, 0, step(*m, -1, 1), false);
    }
}

// Where a screen point falls: a level and item of the open popups, or a pad.
struct Hit {
    // -1 means not hit. A level without an item is a popup's frame, which still counts as inside
    // the menu.
    int level = -1, item = -1, pad = -1;
};
// Searches the innermost popup first, because a submenu overlaps its parent. Pads are tried only
// in bar mode and only when no popup holds the point.
Hit hitTest(Loop &loop, QPoint p)
{
    Hit h;
    for (int level = static_cast<int>(loop.open.size()) - 1; level >= 0; --level) {
        Window *w = window(loop.open[level].window);
        if (!w || !w->rect.contains(p))
            continue;
        h.level = level;
        QPoint c = p - w->rect.topLeft() - QPoint(kBorder, kBorder);
        for (int k = 0; k < static_cast<int>(loop.open[level].rects.size()); ++k)
            if (loop.open[level].rects[k].contains(c))
                h.item = k;
        return h;
    }
    if (loop.bar) {
        Window *w = window(loop.owner);
        std::vector<QRect> pads = padRects(*w);
        for (int k = 0; k < static_cast<int>(pads.size()); ++k)
            if (pads[k].translated(w->rect.topLeft()).contains(p))
                h.pad = k;
    }
    return h;
}

// Without an open popup the character picks a pad by its access key. Otherwise it is looked for in
// the innermost popup alone, and the owner is asked through WM_MENUCHAR when nothing there
// matches. The first match wins.
void onChar(Loop &loop, int ch)
{
    if (loop.open.empty()) {
        if (!loop.bar)
            return;
        Menu *bar = menu(window(loop.owner)->menu);
        // Text and key are both lowered, so 'R' becomes "&r" and is found in "&Restore".
        QByteArray key = QByteArray("&") + QByteArray(1, static_cast<char>(ch)).toLower();
        for (int k = 0; k < static_cast<int>(bar->items.size()); ++k)
            if (bar->items[k].text.toLower().contains(key)) {
                openPad(loop, k, true);
                return;
            }
        beep();
        return;
    }
    std::size_t level = loop.open.size() - 1;
    HMENU handle = loop.open[level].menu;
    Menu *m = menu(handle);
    QByteArray key = QByteArray("&") + QByteArray(1, static_cast<char>(ch)).toLower();
    // An owner-drawn item is added with data in place of text, so its access key is left for the
    // owner to answer.
    for (int k = 0; k < static_cast<int>(m->items.size()); ++k)
        if (!(m->items[k].type & (MFT_OWNERDRAW | MFT_SEPARATOR))
            && m->items[k].text.toLower().contains(key)) {
            select(loop, level, k, false);
            choose(loop, level, false);
            return;
        }
    int answer = deliver(loop.owner, WM_MENUCHAR, MAKELONG(ch, MF_POPUP), handle);
    // The answer is of use only if this menu is still running and the level still open after the
    // owner's code ran.
    if (current() != &loop || loop.done || level >= loop.open.size())
        return;
    // The low word is a position and the high word says what to do with it: 2 with MNC_EXECUTE
    // chooses the third item. The position is checked against the menu as it is now, and one past
    // the end is ignored.
    int position = LOWORD(answer);
    switch (HIWORD(answer)) {
    case MNC_EXECUTE:
        if (position < static_cast<int>(menu(handle)->items.size())) {
            select(loop, level, position, false);
            choose(loop, level, false);
        }
        break;
    case MNC_SELECT:
        if (position < static_cast<int>(menu(handle)->items.size()))
            select(loop, level, position, false);
        break;
    case MNC_CLOSE:
        finish(loop, 0, false);
        break;
    default:
        beep();
        break;
    }
}

// Keys act on the innermost popup, or on the bar itself while no drop-down is open. In that second
// state the arrows move the hot pad without opening it.
void onKey(Loop &loop, int key)
{
    if (loop.open.empty()) { // bar mode with a hot pad and no drop-down
        Menu *bar = menu(window(loop.owner)->menu);
        int n = static_cast<int>(bar->items.size());
        switch (key) {
        case VK_ESCAPE: finish(loop, 0, false); break;
        // Adding n keeps the first pad from stepping to -1: with 3 pads, (0 - 1 + 3) % 3 = 2.
        case VK_LEFT: loop.pad = (loop.pad - 1 + n) % n; paintPad(loop.owner, loop.pad, false); break;
        case VK_RIGHT: loop.pad = (loop.pad + 1) % n; paintPad(loop.owner, loop.pad, false); break;
        case VK_DOWN:
        case VK_RETURN: openPad(loop, loop.pad, true); break;
        default: break;
        }
        return;
    }
    std::size_t level = loop.open.size() - 1;
    Open &o = loop.open[level];
    Menu *m = menu(o.menu);
    switch (key) {
    case VK_DOWN: select(loop, level, step(*m, o.selected, 1), false); break;
    case VK_UP: select(loop, level, step(*m, o.selected, -1), false); break;
    // Right enters the selected item's submenu; on an item without one it moves a bar to its next
    // pad. A grayed item with a submenu takes the first branch and opens nothing.
    case VK_RIGHT:
        if (o.selected >= 0 && m->items[o.selected].submenu) {
            openSubmenu(loop, level);
            if (level + 1 < loop.open.size())
                select(loop, level + 1, step(*menu(loop.open[level + 1].menu), -1, 1), false);
        } else if (loop.bar) {
            int n = static_cast<int>(menu(window(loop.owner)->menu)->items.size());
            openPad(loop, (loop.pad + 1) % n, true);
        }
        break;
    // Left goes back one submenu level. At the first level it moves a bar to the previous pad and
    // does nothing in a tracked popup.
    case VK_LEFT:
        if (level > 0)
            closeFrom(loop, level);
        else if (loop.bar) {
            int n = static_cast<int>(menu(window(loop.owner)->menu)->items.size());
            openPad(loop, (loop.pad - 1 + n) % n, true);
        }
        break;
    case VK_RETURN: choose(loop, level, false); break;
    case VK_ESCAPE:
        // Escape backs out one level at a time. The first level of a tracked popup ends the menu
        // at once, while a bar needs one more Escape, handled above where no popup is open.
        if (level > 0 || loop.bar) {
            closeFrom(loop, level); // a bar's drop-down closes; its pad stays hot
            if (loop.bar && loop.open.empty())
                paintPad(loop.owner, loop.pad, false);
        } else
            finish(loop, 0, false);
        break;
    default: break;
    }
}

// Moving selects and opens submenus, a press works the pads or ends the menu, and a release
// chooses. As the choice waits for the release, a press on a pad can be dragged down to an item
// and let go there.
void onMouse(Loop &loop, const InputEvent &e)
{
    Hit h = hitTest(loop, QPoint(e.x, e.y));
    if (e.type == InputEvent::MouseMove) {
        if (h.level >= 0 && h.item >= 0) {
            select(loop, h.level, h.item, true);
            // The owner may have closed this level while it handled the selection.
            if (static_cast<std::size_t>(h.level) < loop.open.size())
                openSubmenu(loop, h.level);
        } else if (h.pad >= 0 && h.pad != loop.pad && !loop.open.empty())
            openPad(loop, h.pad, false);
        return;
    }
    if (e.type == InputEvent::ButtonDown) {
        if (h.level < 0 && h.pad < 0)
            finish(loop, 0, false); // a click outside every menu ends it
        else if (h.pad >= 0) {
            // A second press on the pad whose drop-down is open ends the menu.
            if (h.pad == loop.pad && !loop.open.empty())
                finish(loop, 0, false);
            else
                openPad(loop, h.pad, false);
        }
        return;
    }
    // A release that is not over an item is ignored, so letting go of the press that opened a pad
    // leaves its drop-down open.
    if (e.type == InputEvent::ButtonUp && h.level >= 0 && h.item >= 0) {
        select(loop, h.level, h.item, true);
        choose(loop, h.level, true);
    }
}

// A posted message met inside the loop: a click posted on the bar ends the menu.
void onPosted(Loop &loop, const PostedMessage &m)
{
    if (m.window == loop.owner && m.message == WM_NCLBUTTONDOWN && loop.bar) {
        // The casts restore the sign of each coordinate: 0xFFFF is -1, a point left of or above
        // the origin, and not 65535.
        Hit h = hitTest(loop, QPoint(static_cast<std::int16_t>(LOWORD(m.lParam)),
                                     static_cast<std::int16_t>(HIWORD(m.lParam))));
        // A click on another pad switches to it; the same pad or a point off the pads ends the
        // menu.
        if (h.pad >= 0 && h.pad != loop.pad)
            openPad(loop, h.pad, false);
        else
            finish(loop, 0, false);
        return;
    }
    // Other posted messages still reach their windows, which go on working while the menu is open.
    deliver(m.window, m.message, m.wParam, m.lParam);
}

// Runs one menu from its opening messages to its result and returns when it has ended. With
// TPM_RETURNCMD the result is the chosen id and no command is sent; otherwise the command is
// delivered and the result is 1, or 0 if nothing was chosen. `keyboardOnly` starts a bar with a
// hot pad and no drop-down.
int run(Loop &loop, HMENU top, int flags, QPoint at, int pad, bool keyboardOnly, bool byMouse)
{
    if (current())
        return 0; // one menu at a time
    current() = &loop;
    // An error thrown by a window procedure ends the menu: its windows go
    // and the next menu can open.
    struct Abandon {
        Loop &loop;
        // Cleared once the popups are closed in the normal way. An error in a later message then
        // leaves current() alone, which may belong to the next menu by that time.
        bool armed = true;
        ~Abandon()
        {
            if (!armed)
                return;
            for (const Open &o : loop.open)
                destroyWindow(o.window);
            current() = nullptr;
        }
    } abandon{loop};
    // Input queued before the menu began must not select or end anything in it.
    clearInput();
    deliver(loop.owner, WM_ENTERMENULOOP, loop.bar ? 0 : 1, 0);
    deliver(loop.owner, WM_INITMENU, top, 0);
    if (loop.bar) {
        loop.pad = pad;
        if (keyboardOnly) {
            Menu *bar = menu(top);
            deliver(loop.owner, WM_MENUSELECT, MAKELONG(pad, itemFlagsForSelect(bar->items[pad])), top);
            paintPad(loop.owner, pad, false);
        } else
            openPad(loop, pad, !byMouse);
    } else
        openPopup(loop, top, 0, at, at.x());
    // Each round handles one thing: a posted message if there is one, otherwise an idle call and
    // then one input event.
    while (!loop.done) {
        PostedMessage posted;
        if (takePosted(posted)) {
            onPosted(loop, posted);
            continue;
        }
        HWND idle = loop.open.empty() ? loop.owner : loop.open.back().window;
        deliver(loop.owner, WM_ENTERIDLE, MSGF_MENU, idle);
        runIdleHook();
        if (loop.done)
            break;
        // The idle calls may have posted messages, and these go before the next input.
        if (takePosted(posted)) {
            onPosted(loop, posted);
            continue;
        }
        InputEvent e;
        if (!takeInput(e)) {
            // With no input waiting and none to come, the menu is cancelled, as nothing else would
            // end this loop.
            if (!waitForInput())
                finish(loop, 0, false);
            continue;
        }
        switch (e.type) {
        case InputEvent::KeyDown: onKey(loop, e.key); break;
        case InputEvent::Char: onChar(loop, e.key); break;
        case InputEvent::MouseMove:
        case InputEvent::ButtonDown:
        case InputEvent::ButtonUp: onMouse(loop, e); break;
        case InputEvent::KeyUp: break;
        }
    }
    // Done while the loop is still current, so the owner handles WM_UNINITMENUPOPUP with its menu
    // still running.
    closeFrom(loop, 0);
    abandon.armed = false;
    current() = nullptr; // the host may open the next menu from here on
    // Input the loop did not take (the release of the key that ended it) is
    // not the next menu's: dropped, its keys moving the key state.
    clearInput();
    deliver(loop.owner, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
    deliver(loop.owner, WM_EXITMENULOOP, loop.bar ? 0 : 1, 0);
    // Removes the edge left around the hot pad.
    if (loop.bar)
        paintMenuBar(loop.owner);
    // Sent last, with no menu current any more, so the command's handler can open a menu of its
    // own.
    if (loop.chosen && !(flags & TPM_RETURNCMD))
        deliver(loop.owner, loop.choseSystem ? WM_SYSCOMMAND : WM_COMMAND, loop.chosen, 0);
    return (flags & TPM_RETURNCMD) ? loop.chosen : (loop.chosen ? 1 : 0);
}

} // namespace

// A popup's window that got a new size is painted again, as the system
// repaints a window it has grown.
void detail::repaintMenuWindow(HWND handle)
{
    Loop *loop = current();
    if (!loop)
        return;
    for (const Open &o : loop->open)
        if (o.window == handle) {
            Open copy = o; // drawing may open or close menus
            // The search stops here, since painting may have changed the vector it walks.
            paintPopup(*loop, copy);
            return;
        }
}

// ---- the menu bar of a window ----
std::vector<QRect> detail::padRects(const Window &w)
{
    // Pads stand side by side in item order, relative to the window's outer corner and not to the
    // client area or the screen. With the bar starting at 4 and texts 30 and 40 wide, they begin
    // at 4 and 48 and are 44 and 54 wide. Painting, hit tests and the rectangle queries all use
    // this layout, so they agree.
    std::vector<QRect> out;
    Menu *bar = menu(w.menu);
    if (!bar)
        return out;
    QRect area = menuBarArea(w);
    QFontMetrics fm(menuFont());
    int x = area.left();
    for (const MenuItem &i : bar->items) {
        int width = fm.horizontalAdvance(shownText(i.text)) + 14;
        out.push_back(QRect(x, area.top(), width, area.height()));
        x += width;
    }
    return out;
}

// Paints the background and the pad texts without any edge, which is why paintPad and run also use
// it to clear one. A window without a menu is left alone.
void detail::paintMenuBar(HWND handle)
{
    Window *w = window(handle);
    if (!w || !w->menu)
        return;
    Internal internal;
    Menu *bar = menu(w->menu);
    HDC dc = newDC(DC::Whole, handle);
    fillRect(dc, menuBarArea(*w), bar->background ? bar->background : 1 + COLOR_MENUBAR);
    std::vector<QRect> pads = padRects(*w);
    DC *d = detail::dc(dc);
    d->bkMode = TRANSPARENT;
    for (std::size_t k = 0; k < pads.size(); ++k) {
        d->textColor = GetSysColor((bar->items[k].state & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
        Bytes r = RECT{pads[k].left(), pads[k].top(), pads[k].right() + 1, pads[k].bottom() + 1}.pack();
        DrawText(dc, bar->items[k].text, -1, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    releaseDC(dc);
}

// Draws caption, title, an empty client area and the menu bar. Whatever the client area showed is
// painted over, also when SetMenu calls this. Menu windows are skipped because paintPopup draws
// them.
void detail::paintFrame(HWND handle)
{
    Window *w = window(handle);
    if (!w || w->menuWindow)
        return;
    Internal internal;
    HDC dc = newDC(DC::Whole, handle);
    QRect all(QPoint(), w->rect.size());
    fillRect(dc, all, 1 + COLOR_BTNFACE);
    fillRect(dc, QRect(4, 4, all.width() - 8, 19), 1 + COLOR_ACTIVECAPTION);
    DC *d = detail::dc(dc);
    d->bkMode = TRANSPARENT;
    d->textColor = RGB(255, 255, 255);
    Bytes r = RECT{8, 4, all.width() - 4, 23}.pack();
    // DT_NOPREFIX keeps an "&" in a title as a plain character.
    DrawText(dc, ::text::encode(w->title, 1252), -1, r, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    fillRect(dc, clientArea(*w), 1 + COLOR_WINDOW);
    releaseDC(dc);
    paintMenuBar(handle);
}

QImage screenImage(const QRect &area) { return composeScreen(area); }

QImage detail::composeScreen(const QRect &area)
{
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(Qt::darkCyan);
    QPainter p(&out);
    // Walks the z-order from its far end, so the front window is drawn last and covers the others.
    for (auto it = zOrder().rbegin(); it != zOrder().rend(); ++it) {
        Window *w = window(*it);
        if (!w)
            continue;
        // A negative alpha means the window is drawn opaque.
        p.setOpacity(layeredAlpha(*it) >= 0 ? layeredAlpha(*it) / 255.0 : 1.0);
        p.drawImage(w->rect.topLeft() - area.topLeft(), w->surface);
    }
    return out;
}

// Runs the loop on a window's bar, starting at `pad`. A bar without pads is refused, because the
// loop needs a hot pad and takes remainders by the number of pads. The choice reaches the window
// as a message, and the return value is 0 in every case.
int detail::trackMenuBar(HWND handle, int pad, bool byMouse, bool keyboardOnly)
{
    Window *w = window(handle);
    if (!w || !menu(w->menu) || menu(w->menu)->items.empty())
        return 0;
    Loop loop;
    loop.owner = handle;
    loop.bar = true;
    run(loop, w->menu, 0, {}, pad, keyboardOnly, byMouse);
    return 0;
}

// ---- the functions ----
HMENU CreateMenu()
{
    need("CreateMenu");
    HMENU h = newHandle(Kind::Menu);
    menus()[h] = Menu{true, {}, 0};
    return h;
}

HMENU CreatePopupMenu()
{
    need("CreatePopupMenu");
    HMENU h = newHandle(Kind::Menu);
    menus()[h] = Menu{false, {}, 0};
    return h;
}

// Removes the menu with its submenus, then clears the references to it in other menus' items and
// in windows that use it as their bar. An unknown handle returns 0, which also ends the recursion
// when a submenu was reachable twice.
int DestroyMenu(HMENU handle)
{
    need("DestroyMenu");
    Menu *m = menu(handle);
    if (!m)
        return 0;
    // Collected first, because erasing the menu frees the items `m` points at.
    std::vector<HMENU> subs;
    for (const MenuItem &i : m->items)
        if (i.submenu)
            subs.push_back(i.submenu);
    menus().erase(handle);
    dropHandle(handle);
    for (HMENU s : subs) // a menu takes its submenus with it
        DestroyMenu(s);
    for (auto &[h, other] : menus())
        for (MenuItem &i : other.items)
            if (i.submenu == handle)
                i.submenu = 0;
    for (auto &[h, w] : windows())
        if (w.menu == handle)
            w.menu = 0;
    return 1;
}

int IsMenu(HMENU handle)
{
    need("IsMenu");
    return menu(handle) ? 1 : 0;
}

namespace {
// Serves both append functions. With MF_POPUP the same number is stored as id and as submenu.
// `newItem` is the owner's data for an owner-drawn item and otherwise the address of the text,
// unless `text` gives the bytes directly.
int append(HMENU handle, int flags, int idOrSubmenu, int newItem, const QByteArray *text)
{
    Menu *m = menu(handle);
    if (!m)
        return 0;
    MenuItem i;
    i.type = (flags & MF_OWNERDRAW ? MFT_OWNERDRAW : 0) | (flags & MF_SEPARATOR ? MFT_SEPARATOR : 0);
    i.state = flags & (MF_GRAYED | MF_DISABLED);
    i.id = idOrSubmenu;
    if (flags & MF_POPUP)
        i.submenu = idOrSubmenu;
    if (flags & MF_OWNERDRAW)
        i.data = newItem;
    else if (text)
        i.text = *text;
    else if (!(flags & MF_SEPARATOR))
        i.text = textAt(newItem);
    m->items.push_back(i);
    return 1;
}
} // namespace

int AppendMenu(HMENU handle, int flags, int idOrSubmenu, int newItem)
{
    need("AppendMenu");
    return append(handle, flags, idOrSubmenu, newItem, nullptr);
}

int AppendMenuStr(HMENU handle, int flags, int idOrSubmenu, const QString &text)
{
    need("AppendMenu");
    QByteArray bytes = ::text::encode(text, 1252);
    return append(handle, flags, idOrSubmenu, 0, &bytes);
}

// Replaces type, state, id and submenu together, so whatever the flags leave out is cleared: a
// grayed item modified without MF_GRAYED is enabled again. A submenu that is replaced is not
// destroyed.
int ModifyMenu(HMENU handle, int position, int flags, int id, int newItem)
{
    need("ModifyMenu");
    HMENU owner = 0;
    MenuItem *i = itemOf(handle, position, flags & MF_BYPOSITION, &owner);
    if (!i)
        return 0;
    i->type = (flags & MF_OWNERDRAW ? MFT_OWNERDRAW : 0) | (flags & MF_SEPARATOR ? MFT_SEPARATOR : 0);
    i->state = flags & (MF_GRAYED | MF_DISABLED);
    i->id = id;
    i->submenu = flags & MF_POPUP ? id : 0;
    // measure skips items marked as measured, so without this the new text would keep the old
    // size.
    i->measured = false;
    if (flags & MF_OWNERDRAW)
        i->data = newItem;
    else
        i->text = textAt(newItem);
    return 1;
}

// Replaces the grayed and disabled bits and keeps the rest of the state. It returns the two old
// bits, or -1 for an unknown item: a grayed item (1) given MF_DISABLED (2) returns 1.
int EnableMenuItem(HMENU handle, int item, int flags)
{
    need("EnableMenuItem");
    MenuItem *i = itemOf(handle, item, flags & MF_BYPOSITION);
    if (!i)
        return -1;
    int old = i->state & 3;
    i->state = (i->state & ~3) | (flags & 3);
    return old;
}

int GetMenuInfo(HMENU handle, Bytes &info)
{
    need("GetMenuInfo");
    Menu *m = menu(handle);
    if (!m)
        return 0;
    MENUINFO mi = MENUINFO::unpack(info);
    if (mi.fMask & MIM_BACKGROUND)
        mi.hbrBack = m->background;
    info.replace(0, MENUINFO::size, mi.pack());
    return 1;
}

// Stores the brush without repainting; a bar or popup shows it the next time it is painted. A
// structure whose cbSize does not match is refused.
int SetMenuInfo(HMENU handle, const Bytes &info)
{
    need("SetMenuInfo");
    Menu *m = menu(handle);
    MENUINFO mi = MENUINFO::unpack(info);
    if (!m || mi.cbSize != MENUINFO::size)
        return 0;
    if (mi.fMask & MIM_BACKGROUND)
        m->background = mi.hbrBack;
    return 1;
}

int GetMenuItemCount(HMENU handle)
{
    need("GetMenuItemCount");
    Menu *m = menu(handle);
    // -1 for an unknown menu, as 0 is a valid count for an empty one.
    return m ? static_cast<int>(m->items.size()) : -1;
}

int GetMenuItemID(HMENU handle, int position)
{
    need("GetMenuItemID");
    MenuItem *i = itemOf(handle, position, true);
    return !i || i->submenu ? -1 : i->id;
}

int GetMenuItemInfo(HMENU handle, int item, int byPosition, Bytes &info)
{
    need("GetMenuItemInfo");
    MENUITEMINFO mi = MENUITEMINFO::unpack(info);
    MenuItem *i = itemOf(handle, item, byPosition);
    if (!i || mi.cbSize != MENUITEMINFO::size)
        return 0;
    if (mi.fMask & MIIM_FTYPE)
        mi.fType = i->type;
    if (mi.fMask & MIIM_STATE)
        mi.fState = i->state;
    if (mi.fMask & MIIM_ID)
        mi.wID = i->id;
    if (mi.fMask & MIIM_SUBMENU)
        mi.hSubMenu = i->submenu;
    if (mi.fMask & MIIM_DATA)
        mi.dwItemData = i->data;
    // Without a buffer, cch returns the full length, so a caller can ask for the size first. With
    // one, at most cch - 1 bytes and a closing zero are written and cch becomes the number copied:
    // "Plain" with cch 4 gives "Pla" and 3.
    if (mi.fMask & MIIM_STRING) {
        int n = static_cast<int>(i->text.size());
        if (mi.dwTypeData && mi.cch > 0) {
            Internal internal;
            int copied = std::min(n, mi.cch - 1);
            Copy2Mem(mi.dwTypeData, Bytes(i->text.constData(), copied) + '\0', copied + 1);
            mi.cch = copied;
        } else
            mi.cch = n;
    }
    info.replace(0, MENUITEMINFO::size, mi.pack());
    return 1;
}

int SetMenuItemInfo(HMENU handle, int item, int byPosition, const Bytes &info)
{
    need("SetMenuItemInfo");
    MENUITEMINFO mi = MENUITEMINFO::unpack(info);
    MenuItem *i = itemOf(handle, item, byPosition);
    if (!i || mi.cbSize != MENUITEMINFO::size)
        return 0;
    // A new type or text can change the item's size, so both have it measured again; state, id and
    // data do not.
    if (mi.fMask & MIIM_FTYPE) {
        i->type = mi.fType;
        i->measured = false;
    }
    if (mi.fMask & MIIM_STATE)
        i->state = mi.fState;
    if (mi.fMask & MIIM_ID)
        i->id = mi.wID;
    // The former submenu stays alive but no longer goes with this menu, so whoever replaces it
    // must keep its handle and destroy it.
    if (mi.fMask & MIIM_SUBMENU)
        i->submenu = mi.hSubMenu;
    if (mi.fMask & MIIM_DATA)
        i->data = mi.dwItemData;
    if (mi.fMask & MIIM_STRING) {
        i->text = textAt(mi.dwTypeData);
        i->measured = false;
    }
    return 1;
}

int GetMenuString(HMENU handle, int item, Bytes &text, int max, int flags)
{
    need("GetMenuString");
    MenuItem *i = itemOf(handle, item, flags & MF_BYPOSITION);
    if (!i)
        return 0;
    // Leaves room for the closing zero: "Plain" with max 4 copies 3 bytes. A max of 0 or less
    // copies none.
    int n = std::min(static_cast<int>(i->text.size()), std::max(max - 1, 0));
    if (static_cast<int>(text.size()) < max)
        text.resize(max, '\0');
    std::copy(i->text.constData(), i->text.constData() + n, text.begin());
    if (max > 0)
        text[n] = '\0';
    return n;
}

// Gives the item's screen rectangle, for a pad of the owner's bar or for an item of a popup open
// at the moment. Items of a closed popup have no place on screen and return 0.
int GetMenuItemRect(HWND owner, HMENU handle, int position, Bytes &rect)
{
    need("GetMenuItemRect");
    Window *w = window(owner);
    if (w && w->menu == handle) {
        std::vector<QRect> pads = padRects(*w);
        if (position < 0 || position >= static_cast<int>(pads.size()))
            return 0;
        QRect r = pads[position].translated(w->rect.topLeft());
        rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}.pack();
        return 1;
    }
    if (Loop *loop = current())
        for (const Open &o : loop->open)
            if (o.menu == handle && position >= 0 && position < static_cast<int>(o.rects.size())) {
                QRect r = o.rects[position].translated(window(o.window)->rect.topLeft()
                                                       + QPoint(kBorder, kBorder));
                rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}.pack();
                return 1;
            }
    return 0;
}

// Looks in this menu alone, unlike the search by id in itemOf, and also compares items that open a
// submenu, whose id is the submenu's handle.
int GetMenuPosFromID(HMENU handle, int id)
{
    need("GetMenuPosFromID");
    Menu *m = menu(handle);
    for (int k = 0; m && k < static_cast<int>(m->items.size()); ++k)
        if (m->items[k].id == id)
            return k;
    return -1;
}

int TrackPopupMenu(HMENU handle, int flags, int x, int y, int reserved, HWND owner, int rect)
{
    need("TrackPopupMenu");
    (void)reserved;
    (void)rect;
    if (!menu(handle) || !window(owner))
        return 0;
    Loop loop;
    loop.owner = owner;
    // Decides that the choice goes out as WM_SYSCOMMAND, and is also reported in WM_INITMENUPOPUP.
    loop.system = window(owner)->systemMenu == handle;
    return run(loop, handle, flags, QPoint(x, y), -1, false, true);
}

HMENU GetMenu(HWND owner)
{
    need("GetMenu");
    Window *w = window(owner);
    return w ? w->menu : 0;
}

// The menu the window had before is not destroyed and stays with the caller. A handle of 0 takes
// the bar off.
int SetMenu(HWND owner, HMENU handle)
{
    need("SetMenu");
    Window *w = window(owner);
    if (!w)
        return 0;
    w->menu = handle;
    paintFrame(owner);
    return 1;
}

int DrawMenuBar(HWND owner)
{
    need("DrawMenuBar");
    if (!window(owner))
        return 0;
    paintMenuBar(owner);
    return 1;
}

int GetMenuBarInfo(HWND owner, int object, int item, Bytes &info)
{
    need("GetMenuBarInfo");
    Window *w = window(owner);
    MENUBARINFO mbi = MENUBARINFO::unpack(info);
    if (!w || !w->menu || object != OBJID_MENU || mbi.cbSize != MENUBARINFO::size)
        return 0;
    std::vector<QRect> pads = padRects(*w);
    QRect r;
    // Item 0 is the whole bar and pads count from 1, so pad position 2 is item 3.
    if (item == 0)
        r = menuBarArea(*w);
    else if (item >= 1 && item <= static_cast<int>(pads.size()))
        r = pads[item - 1];
    else
        return 0;
    r.translate(w->rect.topLeft());
    mbi.rcBar = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    mbi.hMenu = w->menu;
    mbi.hwndMenu = current() && !current()->open.empty() ? current()->open.back().window : 0;
    // Set while a menu of this window runs, a tracked popup as well as the bar.
    mbi.flags = current() && current()->owner == owner ? 1 : 0;
    info.replace(0, MENUBARINFO::size, mbi.pack());
    return 1;
}

// Takes a screen point and gives the item's position, or -1. A popup is searched only while it is
// open.
int MenuItemFromPoint(HWND owner, HMENU handle, int x, int y)
{
    need("MenuItemFromPoint");
    Window *w = window(owner);
    if (w && w->menu == handle) {
        std::vector<QRect> pads = padRects(*w);
        for (int k = 0; k < static_cast<int>(pads.size()); ++k)
            if (pads[k].translated(w->rect.topLeft()).contains(x, y))
                return k;
        return -1;
    }
    if (Loop *loop = current())
        for (const Open &o : loop->open)
            if (o.menu == handle) {
                QPoint c = QPoint(x, y) - window(o.window)->rect.topLeft() - QPoint(kBorder, kBorder);
                for (int k = 0; k < static_cast<int>(o.rects.size()); ++k)
                    if (o.rects[k].contains(c))
                        return k;
            }
    return -1;
}

// Makes the window's system menu on the first request and keeps it, so later calls return the same
// menu with the caller's changes in it. With `revert` that menu is destroyed and 0 returned; the
// next plain call makes a fresh one.
HMENU GetSystemMenu(HWND owner, int revert)
{
    need("GetSystemMenu");
    Window *w = window(owner);
    if (!w)
        return 0;
    if (revert) { // back to the default: the copy goes
        if (w->systemMenu) {
            Internal internal;
            HMENU old = w->systemMenu;
            // Cleared here because DestroyMenu resets only a window's bar, not its system menu.
            w->systemMenu = 0;
            DestroyMenu(old);
        }
        return 0;
    }
    if (!w->systemMenu) {
        HMENU h = newHandle(Kind::Menu);
        Menu m;
        const char *texts[] = {"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "",
                               "&Close\tAlt+F4"};
        // The ids and the texts run in parallel, and an id of 0 marks the separator, so both
        // arrays must change together.
        for (int k = 0; k < 7; ++k) {
            MenuItem i;
            i.id = kSysMenuItems[k];
            i.type = kSysMenuItems[k] ? MFT_STRING : MFT_SEPARATOR;
            i.text = texts[k];
            if (k == 0 || k == 4)
                i.state = MF_GRAYED; // a normal window: neither restored nor maximized again
            if (k == 6)
                i.state = MFS_DEFAULT;
            m.items.push_back(i);
        }
        menus()[h] = m;
        window(owner)->systemMenu = h;
    }
    return window(owner)->systemMenu;
}

// Tests the client area, then the bar, then the caption, and calls the rest of the window border.
// The caption rectangle is the one paintFrame fills and has to stay equal to it.
int hitTest(HWND handle, int x, int y)
{
    Window *w = window(handle);
    if (!w || !w->rect.contains(x, y))
        return HTNOWHERE;
    QPoint p = QPoint(x, y) - w->rect.topLeft();
    if (clientArea(*w).contains(p))
        return HTCLIENT;
    if (w->menu && menuBarArea(*w).contains(p))
        return HTMENU;
    if (QRect(4, 4, w->rect.width() - 8, 19).contains(p))
        return HTCAPTION;
    return HTBORDER;
}

// Entry point for input. While a menu runs, events are queued for its loop. Otherwise mouse events
// become messages to the window under the pointer, and Alt keys become menu commands or key
// labels.
void dispatchInput(const InputEvent &e)
{
    if (current()) {
        postInput(e);
        return;
    }
    // True from the press of Alt until another key, a character or a key release. It has to
    // outlast the call, since press and release arrive as separate events.
    static bool menuKeyAlone = false;
    switch (e.type) {
    case InputEvent::MouseMove:
    case InputEvent::ButtonDown:
    case InputEvent::ButtonUp: {
        setCursorPos(e.x, e.y);
        HWND under = 0;
        // The list runs from the front, so the first window that holds the point is the one seen
        // there.
        for (HWND h : zOrder())
            if (window(h) && window(h)->rect.contains(e.x, e.y)) {
                under = h;
                break;
            }
        if (!under)
            return;
        int hit = hitTest(under, e.x, e.y);
        bool client = hit == HTCLIENT;
        int message = e.type == InputEvent::MouseMove ? (client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE)
                      : e.type == InputEvent::ButtonDown ? (client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN)
                                                         : (client ? WM_LBUTTONUP : WM_NCLBUTTONUP);
        // Client messages carry a point relative to the client area; the others carry the screen
        // point, with the hit code in wParam. For a window at (10, 10) whose client area starts at
        // (4, 23), a press at (50, 60) arrives as (36, 27).
        QPoint at = client ? QPoint(e.x, e.y) - window(under)->rect.topLeft()
                                 - clientArea(*window(under)).topLeft()
                           : QPoint(e.x, e.y);
        deliver(under, message, client ? 0 : hit, MAKELONG(at.x(), at.y()));
        return;
    }
    case InputEvent::KeyDown:
        keyChanged(e.key, true);
        menuKeyAlone = e.key == VK_MENU;
        return;
    case InputEvent::KeyUp: {
        keyChanged(e.key, false);
        bool alone = e.key == VK_MENU && menuKeyAlone;
        menuKeyAlone = false;
        if (alone)
            for (HWND h : zOrder())
                if (window(h) && !window(h)->menuWindow) {
                    // A 0 in place of a character says that Alt was pressed alone. The command
                    // goes to the front window that is not a popup's.
                    deliver(h, WM_SYSCOMMAND, SC_KEYMENU, 0);
                    break;
                }
        return;
    }
    case InputEvent::Char: {
        // A character typed with Alt uses it up, so releasing Alt afterwards does not send a
        // second menu command.
        menuKeyAlone = false;
        Internal internal;
        // a key label bound to the combination runs in its place
        if (GetKeyState(VK_MENU) < 0
            && runKeyLabel(QStringLiteral("ALT+") + QChar(e.key).toUpper()))
            return;
        // No label took the character, so the front window gets it as a menu key. Without Alt it
        // is dropped here.
        if (GetKeyState(VK_MENU) < 0)
            for (HWND h : zOrder())
                if (window(h) && !window(h)->menuWindow) {
                    deliver(h, WM_SYSCOMMAND, SC_KEYMENU, e.key);
                    break;
                }
        return;
    }
    }
}

// Level 0 is the outermost open popup. Returns 0 when no menu runs or that level is not open.
HWND openMenuWindow(int level)
{
    Loop *loop = current();
    if (!loop || level < 0 || level >= static_cast<int>(loop->open.size()))
        return 0;
    return loop->open[level].window;
}

} // namespace winapi
