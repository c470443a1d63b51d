// Building popups from the item arrays, attaching, enabling and showing them,
// and what happens when one opens: skip-for expressions, the pressed pad of a
// menu-bar drop-down and the join between the pad and its drop-down.
#include "popupmenu/popupmenu.h"

#include "platform/expr/expr.h"

#include <QFileInfo>

using namespace winapi;

namespace odmenu {

namespace {

// What a skip-for expression may read: the names the caller listed, no more.
class SkipForNames : public expr::Context {
public:
    // The map is held by reference, so it must outlive this object; skipfor builds one as a
    // temporary around the member askipforvalues, which does.
    explicit SkipForNames(const std::map<QString, text::Value> &names) : names(names) {}
    std::optional<text::Value> lookup(const QString &alias, const QString &name) const override
    {
        // A name passes with no alias or with the alias m; a different alias finds nothing, even
        // when its name is in the list.
        if (!alias.isEmpty() && alias != QLatin1String("m"))
            return std::nullopt;
        // The map is ordered by exact spelling, so a plain find would miss a name written in
        // another case; hence the walk over all entries.
        for (const auto &[n, v] : names)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    }

private:
    const std::map<QString, text::Value> &names;
};

// The mask chooses which fields are read. A failed call gives a default-built struct and not a
// half-filled one; the callers skip an item whose dwItemData is zero.
MENUITEMINFO iteminfo(HMENU menu, int position, int mask)
{
    MENUITEMINFO info;
    info.fMask = mask;
    Bytes b = info.pack();
    if (!GetMenuItemInfo(menu, position, 1, b))
        return MENUITEMINFO{};
    return MENUITEMINFO::unpack(b);
}

// Position counts from 0 here, while the callers count from 1. The mask limits the change to the
// submenu, so the item's text, state and record stay as they are.
void attach(HMENU menu, int position, HMENU submenu)
{
    MENUITEMINFO info;
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = submenu;
    SetMenuItemInfo(menu, position, 1, info.pack());
}

} // namespace

bool popupmenu::skipfor(const QString &expression) const
{
    return expr::Expression::parse(expression).test(SkipForNames(askipforvalues));
}

// Sizes the parallel arrays that the caller fills before createpopup reads them. Text, picture and
// flags start blank on each call; a count of zero or less leaves the previous rows in place.
void popupmenu::createpopupitem(int items)
{
    if (items <= 0)
        return;
    apopupitem.v.assign(static_cast<std::size_t>(items), QString());
    apopupbmp.v.assign(static_cast<std::size_t>(items), QString());
    apopupflags.v.assign(static_cast<std::size_t>(items), 0);
    acmdskipforitem.resize(items);
}

// Turns the filled arrays into popup number menuindex. Each item gets a heap record as its item
// data, and destroypopup later finds and frees the records through the menu. Returns 0, with
// nothing stored, when no menu could be created.
HMENU popupmenu::createpopup(int firstid, int menuindex)
{
    HMENU menu = CreatePopupMenu();
    if (menu == 0)
        return 0;
    hpopmenu.resize(menuindex);
    nmenucount.resize(menuindex);
    hdropmenu.resize(menuindex);
    hmenubrush.resize(menuindex);
    hpopmenu(menuindex) = menu;
    // The last zero-based position, not the number of items: five items give 4, and destroypopup
    // runs from 0 to 4 inclusive.
    nmenucount(menuindex) = apopupitem.count() - 1;
    // activatepopup subtracts this value to turn an id back into an item number, so it reflects
    // the latest popup created.
    nfirstid = firstid;
    // The menu does not own its background brush; it is kept by index so that destroypopup can
    // delete it after the menu.
    hmenubrush(menuindex) = CreateSolidBrush(rightcolour());
    MENUINFO mi;
    mi.fMask = MIM_BACKGROUND;
    mi.hbrBack = hmenubrush(menuindex);
    SetMenuInfo(menu, mi.pack());
    for (int i = 1; i <= apopupitem.count(); ++i) {
        const int id = firstid + i - 1;
        // The zero fill matters for separators, which get no further data: on release their image,
        // flags and skipfor read as zero and only the record itself is freed.
        const int record = HeapAlloc(hheap, HEAP_ZERO_MEMORY, POPUPITEMRECORD::size);
        if (apopupitem(i).isEmpty()) {
            AppendMenu(menu, MF_SEPARATOR | MF_OWNERDRAW, id, record);
            continue;
        }
        POPUPITEMRECORD r;
        // a text longer than the record holds is cut to its 64 bytes
        r.text = ansi(apopupitem(i)).left(64).toStdString();
        r.length = static_cast<int>(r.text.size());
        // flag 2 says how the image was loaded: the caller's entry cannot
        apopupflags(i) &= ~2;
        const QString path = apopupbmp(i);
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            // The comparison is case-sensitive: SKY.BMP is loaded by LoadImage, while sky.bmp goes
            // through GDI+ like the other formats.
            if (QFileInfo(path).suffix() == QLatin1String("BMP")) {
                r.image = LoadImage(0, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
            } else {
                std::int32_t gdipimage = 0, format = 0;
                GdipLoadImageFromFile(path.toStdU16String(), gdipimage);
                if (gdipimage != 0) {
                    GdipGetImagePixelFormat(gdipimage, format);
                    if (format & PixelFormatAlpha) {
                        // With an alpha channel the record carries the GDI+ image itself, not an
                        // HBITMAP. Flag 2 marks this, so that destroypopup does not hand the image
                        // to DeleteObject but disposes of it through agdipimage.
                        apopupflags(i) |= 2;
                        r.image = gdipimage;
                    } else {
                        std::int32_t bitmap = 0;
                        GdipCreateHBITMAPFromBitmap(gdipimage, bitmap, 0);
                        r.image = bitmap;
                    }
                    // The GDI+ image is kept for disposal in both cases, even when an HBITMAP was
                    // made from it. A zero in the last slot is filled before the array grows: {0}
                    // becomes {a}, then {a, b}.
                    if (agdipimage(agdipimage.count()) == 0)
                        agdipimage(agdipimage.count()) = gdipimage;
                    else
                        agdipimage.v.push_back(gdipimage);
                }
            }
        }
        r.flags = apopupflags(i);
        if (r.flags & 16) {
            // At most 63 bytes are copied into the zeroed 64, so the text always ends in a zero
            // byte; a longer expression is cut.
            r.skipfor = HeapAlloc(hheap, HEAP_ZERO_MEMORY, 64);
            QByteArray expression = ansi(acmdskipforitem(i)).left(63);
            Copy2Mem(r.skipfor, expression.toStdString(), static_cast<int>(expression.size()));
        }
        // Packed only now, when image, flags and skipfor are known: the heap block is a copy, and
        // later changes to r would not reach it.
        Copy2Mem(record, r.pack(), POPUPITEMRECORD::size);
        AppendMenu(menu, MF_OWNERDRAW, id, record);
    }
    return menu;
}

// Hangs popup menuindex under pad padpos, counted from 1; a menuindex of zero or less detaches the
// pad's drop-down instead.
void popupmenu::setsubmenu(int padpos, int menuindex)
{
    attach(hmainmenu, padpos - 1, menuindex > 0 ? hpopmenu(menuindex) : 0);
    DrawMenuBar(hwndparent);
    // oninitmenupopup compares popup numbers with this count to tell a pad's drop-down from a
    // deeper submenu.
    nmainmenuitems = GetMenuItemCount(hmainmenu);
}

void popupmenu::setsubpopup(HMENU parent, int itempos, int menuindex)
{
    attach(parent, itempos - 1, hpopmenu(menuindex));
    DrawMenuBar(hwndparent);
}

// For an item with a skip-for expression the state set here lasts only until the popup opens
// again, because oninitmenupopup then evaluates the expression and sets the state anew. The same
// holds for disablepopupitem.
void popupmenu::enablepopupitem(int menuindex, int itempos)
{
    EnableMenuItem(hpopmenu(menuindex), itempos - 1, MF_BYPOSITION | MF_ENABLED);
}

void popupmenu::disablepopupitem(int menuindex, int itempos)
{
    EnableMenuItem(hpopmenu(menuindex), itempos - 1, MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
}

// Shows popup 1 and waits for a choice, returning the item's number or 0 when nothing was chosen.
// With firstid 100 the third item has id 102, and 102 - 100 + 1 gives 3. An id of 0 would look
// like no choice, so firstid has to be above zero.
int popupmenu::activatepopup(const QRect *control, int offset)
{
    Bytes point;
    if (!control) {
        GetCursorPos(point);
    } else {
        // the control's rectangle is in the host window's client coordinates
        point = POINT{control->left(), control->top() + control->height() + offset}.pack();
        // Only this branch converts: GetCursorPos already answers in screen coordinates, which
        // TrackPopupMenu expects.
        ClientToScreen(hwndparent, point);
    }
    POINT p = POINT::unpack(point);
    // TrackPopupMenu returns only once the menu has closed, and the host gets the menu's messages
    // meanwhile, so the handlers must be bound before it and stay bound until it returns.
    bindmessages();
    int id = TrackPopupMenu(hpopmenu(1), TPM_RETURNCMD, p.x, p.y, 0, hwndparent, 0);
    int result = id == 0 ? 0 : id - nfirstid + 1;
    unbindMessages(hwndparent);
    return result;
}

// Frees everything createpopup allocated and resets the arrays. Popup 1 stands for the whole set:
// while its handle is zero the call does nothing, so a second call in a row is harmless.
void popupmenu::destroypopup()
{
    if (hpopmenu(1) == 0)
        return;
    // DestroyMenu also destroys attached submenus. Counting down lets the records of a
    // higher-numbered submenu be read before the lower-numbered parent takes it away.
    for (int index = hpopmenu.count(); index >= 1; --index) {
        HMENU menu = hpopmenu(index);
        if (menu == 0)
            continue;
        for (int position = 0; position <= nmenucount(index); ++position) {
            int record = iteminfo(menu, position, MIIM_DATA).dwItemData;
            if (record == 0)
                continue;
            POPUPITEMRECORD r = readrecord(record);
            // An HBITMAP is deleted here; an image with flag 2 is a GDI+ handle and waits for the
            // loop over agdipimage.
            if (r.image != 0 && !(r.flags & 2))
                DeleteObject(r.image);
            if ((r.flags & 16) && r.skipfor != 0)
                HeapFree(hheap, 0, r.skipfor);
            HeapFree(hheap, 0, record);
        }
        DestroyMenu(menu);
        if (hmenubrush(index) != 0)
            DeleteObject(hmenubrush(index));
        nmenucount(index) = 0;
        hpopmenu(index) = 0;
    }
    for (int image : agdipimage.v)
        if (image != 0)
            GdipDisposeImage(image);
    nmenucount.reset();
    hpopmenu.reset();
    hdropmenu.reset();
    hmenubrush.reset();
    agdipimage.reset();
}

// Runs when a popup is about to open. It finds the popup's number, refreshes the items that have
// skip-for expressions and, for a drop-down of the bar, paints the pad as pressed and records the
// sizes onmenuenteridle needs. A popup not in hpopmenu is left alone.
void popupmenu::oninitmenupopup(HWND window, HMENU popup, int lparam)
{
    cwebsite.clear();
    if (holdcursor != 0) {
        SetCursor(holdcursor);
        holdcursor = 0;
    }
    int index = 0;
    for (int i = 1; i <= hpopmenu.count() && index == 0; ++i)
        if (hpopmenu(i) != 0 && hpopmenu(i) == popup)
            index = i;
    if (index == 0)
        return;
    nmenupos = index;
    hactivepopup = popup;
    // The pads' drop-downs hold the lowest numbers: on a bar of three pads, popups 1 to 3 are
    // drop-downs and 4 onwards are submenus.
    const bool dropdown = hmainmenu != 0 && index <= nmainmenuitems;
    // Without a bar only popup 1 is top level, so the limit is 1 and submenus start at 2.
    if (nosver > 4 && index > (hmainmenu != 0 ? nmainmenuitems : 1)) {
        linitmenupopup = true;
        getparameterinfo();
    }
    // Done before the drop-down test below, so that context popups and submenus get their states
    // too. An expression that holds greys its item, and one that does not enables it again.
    const int count = GetMenuItemCount(popup);
    for (int position = 0; position < count; ++position) {
        int record = iteminfo(popup, position, MIIM_DATA).dwItemData;
        if (record == 0)
            continue;
        POPUPITEMRECORD r = readrecord(record);
        if (!(r.flags & 16) || r.skipfor == 0)
            continue;
        Bytes block;
        CopyMem(block, r.skipfor, 64);
        QByteArray expression(block.data(), static_cast<int>(qstrnlen(block.data(), 64)));
        EnableMenuItem(popup, position,
                       skipfor(fromansi(expression)) ? MF_BYPOSITION | MF_GRAYED | MF_DISABLED
                                                     : MF_BYPOSITION | MF_ENABLED);
    }
    if (!dropdown)
        return;

    // the pad that opened the drop-down, drawn pressed
    hdropmenu(index) = popup;
    MENUBARINFO bar;
    Bytes bb = bar.pack();
    // GetMenuBarInfo counts pads from 1, with 0 meaning the whole bar, whereas GetMenuItemInfo
    // below takes the same lparam counted from 0.
    GetMenuBarInfo(window, OBJID_MENU, lparam + 1, bb);
    RECT pad = MENUBARINFO::unpack(bb).rcBar;
    Bytes wb;
    GetWindowRect(window, wb);
    RECT w = RECT::unpack(wb);
    // The pad comes in screen coordinates, but a window DC starts at the window's top left corner:
    // a pad at 108 in a window at 100 gives PL = 8.
    const int PL = pad.left - w.left, PT = pad.top - w.top, PR = pad.right - w.left,
              PB = pad.bottom - w.top;
    const int block = HeapAlloc(hheap, HEAP_ZERO_MEMORY, 64);
    MENUITEMINFO info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = block;
    info.cch = 64;
    Bytes ib = info.pack();
    GetMenuItemInfo(hmainmenu, lparam, 1, ib);
    Bytes textbytes;
    CopyMem(textbytes, block, 64);
    HeapFree(hheap, 0, block);
    const QByteArray prompt(textbytes.data(), static_cast<int>(qstrnlen(textbytes.data(), 64)));
    // The ampersand marks the underlined letter and is not drawn, so it must not count in the
    // measured size; DrawText still gets the prompt with it.
    QByteArray measured = prompt;
    measured.replace("&", "");

    HDC dc = GetWindowDC(window);
    HBRUSH solid = 0;
    HGDIOBJ oldbrush;
    if (lusegradientpad) {
        vertgradientfill(dc, PL, PT, lthemeactive ? PR - 1 : PR - 2, PB, astrpadvertexcolor);
        // The gradient is already painted, and the Rectangle of the themed branch fills with the
        // selected brush; a null brush makes it draw the outline alone.
        oldbrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    } else {
        solid = CreateSolidBrush(rightcolour());
        oldbrush = SelectObject(dc, solid);
    }
    COLORREF oldcolour = SetTextColor(dc, ntextcolor);
    int oldmode = SetBkMode(dc, TRANSPARENT);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldpen = SelectObject(dc, pen);
    HGDIOBJ oldfont = SelectObject(dc, hfont);
    Bytes sb;
    GetTextExtentPoint32(dc, measured, static_cast<int>(measured.size()), sb);
    SIZE extent = SIZE::unpack(sb);
    const int dx = (PR - PL - extent.cx) / 2, dy = (PB - PT - extent.cy) / 2;
    (void)dx;
    if (!lthemeactive) {
        if (!lusegradientpad)
            FillRect(dc, RECT{PL + 2, PT + 2, PR - 2, PB + 1}.pack(), solid);
        Bytes e1 = RECT{PL, PT, PR, PB + 2}.pack();
        DrawEdge(dc, e1, EDGE_RAISED, BF_RECT);
        Bytes e2 = RECT{PL + 2, PT + 2, PR - 2, PB + 3}.pack();
        DrawEdge(dc, e2, BDR_RAISEDOUTER, BF_LEFT);
    } else {
        Rectangle(dc, PL, PT, PR, PB + 1);
    }
    SelectObject(dc, oldpen);
    DeleteObject(pen);
    auto padtext = [&](int l, int t, int r, int b) {
        Bytes rect = RECT{l, t, r, b}.pack();
        DrawText(dc, prompt, -1, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    };
    if (lenhancedhilite && !lusegradientpad) {
        // The darker copy, shifted right and down, goes first so that the real text lands on top
        // of it.
        SetTextColor(dc, getdarkcolor(rightcolour(), 48));
        padtext(PL + 4, PT + 1, PR, PB);
        SetTextColor(dc, ntextcolor);
    }
    padtext(PL, PT - 1, PR, PB - 2);
    // The pad's width less 2, kept for onmenuenteridle: PL = 8 and PR = 60 give 50.
    nlen = (PR - 1) - (PL + 1);
    if (lshadow && (!lanimate || lmenufade)) {
        COLORREF s1 = nbarcolor == -1 ? getdarkcolor(GetSysColor(COLOR_BTNSHADOW), 16)
                                      : getdarkcolor(nbarcolor, 80);
        COLORREF s2 = getbrightcolor(s1, 44);
        HPEN wide = CreatePen(PS_SOLID, 3, s2);
        HPEN thin = CreatePen(PS_SOLID, 1, s1);
        HGDIOBJ first = SelectObject(dc, wide);
        // Twice dy is the height the text leaves free, so the shadow starts below the pad's top: a
        // pad 20 high with text 14 high has dy = 3 and starts at PT + 4.
        MoveToEx(dc, PR + 1, PT + 2 * dy - 2, 0);
        LineTo(dc, PR + 1, PB - 2);
        SelectObject(dc, thin);
        MoveToEx(dc, PR, PT + 2 * dy - 1, 0);
        LineTo(dc, PR, PB - 2);
        // Puts back the earlier pen, because a pen must not be deleted while it is selected.
        SelectObject(dc, first);
        nright = PR;
        ntop = PT + 2 * dy - 2;
        nbottom = PB - 2;
        DeleteObject(wide);
        DeleteObject(thin);
    }
    // The old brush goes back before the solid one is deleted further down; with a gradient, solid
    // is 0 and there is nothing to delete.
    SelectObject(dc, oldfont);
    SelectObject(dc, oldbrush);
    SetBkMode(dc, oldmode);
    SetTextColor(dc, oldcolour);
    ReleaseDC(window, dc);
    if (solid != 0)
        DeleteObject(solid);
    lfirst = true;
}

// Draws over the popup's top border along the pad's width, so that pad and drop-down look like one
// piece. It relies on nlen, which oninitmenupopup must have set for this pad first.
void popupmenu::onmenuenteridle(HWND popupwindow)
{
    Bytes wb;
    GetWindowRect(popupwindow, wb);
    RECT m = RECT::unpack(wb);
    // GetWindowRect answers in screen coordinates, so the lines are drawn on the screen's DC
    // without conversion.
    HDC screen = GetDC(0);
    HGDIOBJ oldbrush = SelectObject(screen, GetStockObject(NULL_BRUSH));
    HPEN right = CreatePen(PS_SOLID, 1, rightcolour());
    HGDIOBJ oldpen = SelectObject(screen, right);
    auto row = [&](HPEN pen, int y, int from, int to) {
        SelectObject(screen, pen);
        MoveToEx(screen, from, y, 0);
        LineTo(screen, to, y);
    };
    if (!lthemeactive) {
        row(lusegradientpad ? hpenpad : right, m.top, m.left + 3, m.left + nlen);
        row(right, m.top + 1, m.left + 3, m.left + nlen);
        row(right, m.top + 2, m.left + 3, m.right - 3);
    } else {
        // nlen + 2 is the pad's full width again, since nlen was stored 2 short.
        row(right, m.top, m.left, m.left + nlen + 2);
    }
    SelectObject(screen, oldpen);
    SelectObject(screen, oldbrush);
    ReleaseDC(0, screen);
    // Only the pen made here is deleted; hpenpad is a member that setleftcolor replaces.
    DeleteObject(right);
}

} // namespace odmenu
