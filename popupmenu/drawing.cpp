// Measuring and drawing the owner-drawn items: the left band with the item's
// image, the text, the highlight in its shapes, separators, disabled and
// hyperlink items, and the glyphs of the system menu's window commands.
#include "popupmenu/popupmenu.h"

#include <algorithm>

using namespace winapi;

namespace odmenu {

namespace {

// The ampersands are the menu's mnemonic marks, and they are part of the comparison, so text must
// reach windowcommand before they are stripped.
const char *const kWindowCommands[] = {"&Restore", "Mi&nimize", "Ma&ximize", "&Close"};

// Matches by prefix, so a caption followed by its accelerator, such as "&Close" with a tab and a
// key name, still counts.
bool windowcommand(const QByteArray &text)
{
    for (const char *c : kWindowCommands)
        if (text.startsWith(c))
            return true;
    return false;
}

// Works on its by-value copy, so the caller's text keeps its tabs unless the result is assigned
// back.
QByteArray tabsasspaces(QByteArray text) { return text.replace('\t', QByteArray(8, ' ')); }

void drawtext(HDC dc, const QByteArray &text, int left, int top, int right, int bottom, int format)
{
    Bytes rect = RECT{left, top, right, bottom}.pack();
    DrawText(dc, text, static_cast<int>(text.size()), rect, format);
}

} // namespace

// -1 stands for "not set" and is looked up on each call, so a change of system colours shows at
// the next paint.
COLORREF popupmenu::rightcolour() const
{
    return nrightcolor == -1 ? GetSysColor(COLOR_MENU) : nrightcolor;
}

// Cuts the LOGFONT for menus out of the packed metrics at its offset. Each call creates a new GDI
// font, which whoever receives it must eventually delete.
HFONT popupmenu::createfontin()
{
    NONCLIENTMETRICS ncm;
    Bytes metrics = ncm.pack();
    SystemParametersInfoStr(SPI_GETNONCLIENTMETRICS, NONCLIENTMETRICS::size, metrics, 0);
    return CreateFontIndirect(metrics.substr(NONCLIENTMETRICS::offMenuFont, LOGFONT::size));
}

// Here measureitem is the address of a MEASUREITEMSTRUCT. The struct is copied out and unpacked,
// and only width and height are written back. The sums must agree with the offsets in
// ondrawmenuitem, or text gets cut off.
void popupmenu::onmeasuremenuitem(HWND window, int measureitem)
{
    Bytes b;
    CopyMem(b, measureitem, MEASUREITEMSTRUCT::size);
    MEASUREITEMSTRUCT m = MEASUREITEMSTRUCT::unpack(b);
    QByteArray text;
    int flags = 0;
    // An open class popup finds its text and flags through itemData; otherwise the system menu is
    // asked by item ID. A separator there leaves text empty, which selects the separator size
    // below.
    if (classpopupopen()) {
        POPUPITEMRECORD r = readrecord(m.itemData);
        text = QByteArray::fromStdString(r.text);
        flags = r.flags;
    } else {
        MENUITEMINFO info;
        info.fMask = MIIM_FTYPE;
        Bytes ib = info.pack();
        GetMenuItemInfo(hsysmenu, m.itemID, 0, ib);
        if (MENUITEMINFO::unpack(ib).fType != MFT_SEPARATOR) {
            Bytes s(64, '\0');
            int n = GetMenuString(hsysmenu, m.itemID, s, 64, MF_BYCOMMAND);
            // The clamp keeps the length inside the 64-byte buffer whatever count comes back, so a
            // failed call gives empty text.
            text = QByteArray(s.data(), std::clamp(n, 0, 64));
            if (text.contains('\t'))
                text = tabsasspaces(text);
            else if (!text.isEmpty())
                text += QByteArray(8, ' ') + "Alt-F10";
        }
    }
    // These values stand for a separator: no width demand, and 5 pixels of height for the two
    // lines drawn through its middle.
    int width = 0, height = 5;
    if (!text.isEmpty()) {
        // DrawText turns an ampersand into an underline, but GetTextExtentPoint32 would count it
        // as a visible character and make the item too wide.
        text.replace("&", "");
        HFONT font;
        // Flagged items are measured in the font they take when highlighted, so the highlight does
        // not outgrow the item.
        if ((flags & 1) && hfontcustom != 0 && hfontcustombold != 0)
            font = lhiliteusefontbold ? hfontcustombold : hfontcustom;
        else
            font = (hactivepopup != hsysmenu && !lhiliteusefontbold) ? hfont : hfontbold;
        HDC dc = GetDC(window);
        HGDIOBJ old = SelectObject(dc, font);
        Bytes size;
        GetTextExtentPoint32(dc, text, static_cast<int>(text.size()), size);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        SIZE extent = SIZE::unpack(size);
        // Drawing starts the text nxmenucheck + 17 pixels in with a gradient band, or + 15
        // without. With nxmenucheck 15 and text 100 wide, no gradient gives 135: text from 30 to
        // 130 and 5 pixels spare.
        width = extent.cx + nxmenucheck + (lusegradient ? 24 : 20);
        height = extent.cy + 7;
    }
    CopyNum2Mem(measureitem + MEASUREITEMSTRUCT::offItemWidth, width, 4);
    CopyNum2Mem(measureitem + MEASUREITEMSTRUCT::offItemHeight, height, 4);
}

void popupmenu::ondrawmenuitem(int drawitem)
{
    Bytes b;
    CopyMem(b, drawitem, DRAWITEMSTRUCT::size);
    DRAWITEMSTRUCT d = DRAWITEMSTRUCT::unpack(b);
    const int L = d.rcItem.left, T = d.rcItem.top, R = d.rcItem.right, B = d.rcItem.bottom;
    const HDC dc = d.hDC;
    const bool disabled = d.itemState & ODS_DISABLED;
    bool arrow = false;
    // GetKeyState is negative while a key is down. A held arrow key is how keyboard selection is
    // told from the mouse, and it is tested only for a selected item.
    if (d.itemState & ODS_SELECTED)
        for (int k : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})
            arrow = arrow || GetKeyState(k) < 0;
    const bool keyed = arrow && disabled;
    // 1 step 2: a disabled item under the mouse gets no highlight
    if (disabled && d.itemAction == ODA_SELECT && !keyed && !lselectedbykey)
        return;
    // From here on selected excludes disabled items; a disabled item reached by arrow key is
    // handled through keyed instead.
    const bool selected = (d.itemState & ODS_SELECTED) && !disabled;

    QByteArray text;
    int image = 0, flags = 0;
    bool isdefault = false;
    if (classpopupopen()) {
        POPUPITEMRECORD r = readrecord(d.itemData);
        text = QByteArray::fromStdString(r.text);
        image = r.image;
        flags = r.flags;
    } else {
        MENUITEMINFO info;
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        Bytes ib = info.pack();
        GetMenuItemInfo(hsysmenu, d.itemID, 0, ib);
        info = MENUITEMINFO::unpack(ib);
        if (info.fType != MFT_SEPARATOR) {
            isdefault = info.fState & MFS_DEFAULT;
            Bytes s(64, '\0');
            int n = GetMenuString(hsysmenu, d.itemID, s, 64, MF_BYCOMMAND);
            text = QByteArray(s.data(), std::clamp(n, 0, 64));
        }
    }
    if (!text.isEmpty() && d.itemAction == ODA_SELECT)
        lselectedbykey = keyed;
    ytranspa(dc);

    const int W = nxmenucheck + (lusegradient ? 10 : 8);
    const int x0 = L + W + 7;
    // One work brush is owned at a time. It starts as the highlight or left band colour and may be
    // swapped by replacebrush.
    HBRUSH work = CreateSolidBrush(selected ? nhilitecolor
                                            : (nleftcolor == -1 ? GetSysColor(COLOR_MENU) : nleftcolor));
    const HGDIOBJ firstbrush = SelectObject(dc, work);
    // The flat band is filled with the current work brush, so this has to run before replacebrush
    // switches to the right-hand colour.
    auto paintband = [&] {
        if (lusegradient) {
            HGDIOBJ pen = SelectObject(dc, hpennull);
            horzgradientfill(dc, L, T, L + W, B, astrleftvertexcolor);
            SelectObject(dc, pen);
        } else if (!text.isEmpty() || nleftcolor != -1) {
            FillRect(dc, RECT{L, T, L + W, B}.pack(), work);
        }
    };
    // The new brush is selected before the old one is deleted, because a GDI object must not be
    // deleted while a device context holds it.
    auto replacebrush = [&](COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        SelectObject(dc, brush);
        DeleteObject(work);
        work = brush;
    };
    int left = L;
    // On a full redraw the band is painted first, as highlight styles other than 0 can leave it
    // uncovered. A mere selection change finds it already on screen.
    if ((selected || keyed) && d.itemAction == ODA_DRAWENTIRE && nhilitestyle != 0) {
        paintband();
        if (keyed)
            replacebrush(rightcolour());
    } else if (!selected) {
        if (!keyed) {
            paintband();
            // Moves the background fill to the right of the band just painted, so that the fill
            // does not wipe it out.
            left = L + W;
        }
        replacebrush(rightcolour());
    }

    if (!text.isEmpty()) {
        text = tabsasspaces(text);
        int oldmode = SetBkMode(dc, TRANSPARENT);
        HFONT font = hfont;
        if (selected && (flags & 1))
            font = lhiliteusefontbold ? hfontcustombold : hfontcustom;
        else if (isdefault || (selected && lhiliteusefontbold))
            font = hfontbold;
        HGDIOBJ oldfont = SelectObject(dc, font);
        if (selected || keyed) {
            HGDIOBJ oldpen = SelectObject(dc, hpenrect);
            const bool glassy = selected && lglassy;
            // With a null brush the shapes below draw only their outline, leaving the gradient
            // painted before them visible.
            if (glassy)
                SelectObject(dc, GetStockObject(NULL_BRUSH));
            const bool hasimage = image != 0 || (sysmenuopen() && windowcommand(text));
            const int style = nhilitestyle;
            bool bandbox = false;
            int start = L + W + 2;
            // Picks where the highlight begins. Styles 0 and 16 cover the whole item. Bit 32 gives
            // the band its own box, except that with bit 1 also set an item without image gets
            // none: style 33 then starts at L + W + 2. Without bit 32, an image pulls the start
            // back to L.
            if (style == 0 || style == 16)
                start = L;
            else if ((style & 32) && (hasimage || !(style & 1)))
                bandbox = true;
            else if (!(style & 32) && hasimage)
                start = L;
            // Takes ownership of clip. The region keeps the gradient inside the rounded corners;
            // SelectClipRgn works on a copy, so the handle can be deleted here.
            auto glassypaint = [&](int l, int t, int r, int bt, HRGN clip) {
                if (clip != 0)
                    SelectClipRgn(dc, clip);
                vertgradientfill(dc, l, t, r, bt, astritemvertexhilite);
                if (clip != 0) {
                    SelectClipRgn(dc, 0);
                    DeleteObject(clip);
                }
            };
            if (bandbox) {
                if (glassy)
                    glassypaint(L, T, L + W - 1, B, CreateRoundRectRgn(L, T, L + W - 1, B, 12, 12));
                RoundRect(dc, L, T, L + W - 1, B, 12, 12);
            }
            if (glassy)
                glassypaint(start, T, R, B,
                            (style & 16) ? CreateRoundRectRgn(start, T, R + 1, B + 1, 12, 12) : 0);
            if (style & 16)
                RoundRect(dc, start, T, R, B, 12, 12);
            else
                Rectangle(dc, start, T, R, B);
            SelectObject(dc, oldpen);
            if (glassy)
                SelectObject(dc, work);
        } else {
            FillRect(dc, RECT{left, T, R, B}.pack(), work);
        }
        COLORREF oldcolour;
        // Embossed look: ndisabledcolor goes down first, one pixel right and below, and
        // ndisabledcolorshadow is drawn over it. Only the first SetTextColor result is kept, since
        // the second would return the colour just set.
        if (disabled) {
            oldcolour = SetTextColor(dc, ndisabledcolor);
            drawtext(dc, text, x0 + 1, T + 4, R + 1, B + 1, DT_NOCLIP);
            SetTextColor(dc, ndisabledcolorshadow);
            drawtext(dc, text, x0, T + 3, R, B, DT_NOCLIP);
        } else if (selected && lenhancedhilite) {
            oldcolour = SetTextColor(dc, ntextshadowcolor);
            drawtext(dc, text, x0 + 1, T + 3, R, B, DT_NOCLIP);
            SetTextColor(dc, ntexthilitecolor);
            drawtext(dc, text, x0 - 1, T + 2, R, B, DT_NOCLIP);
        } else {
            oldcolour = SetTextColor(dc, selected ? ntexthilitecolor : ntextcolor);
            drawtext(dc, text, x0, T + 3, R, B, DT_NOCLIP);
        }
        SelectObject(dc, oldfont);
        SetBkMode(dc, oldmode);
        SetTextColor(dc, oldcolour);
    } else {
        FillRect(dc, RECT{left, T, R, B}.pack(), work);
        // A dark line with a light one directly beneath gives the etched look. At height 5 they
        // fall on T + 2 and T + 3.
        const int y = T + (B - T) / 2;
        const bool plain = !lusegradient && lfullrectline && nleftcolor == -1
                           && nrightcolor == GetSysColor(COLOR_MENU);
        const int from = plain ? L - 1 : x0;
        HGDIOBJ oldpen = SelectObject(dc, hdarkpen);
        MoveToEx(dc, from, y, 0);
        LineTo(dc, R - 1, y);
        SelectObject(dc, hlightpen);
        MoveToEx(dc, from, y + 1, 0);
        LineTo(dc, R - 1, y + 1);
        SelectObject(dc, oldpen);
    }

    // Centres a 16 by 16 picture in the band: W 24 and height 20 give L + 4 and T + 2. Other sizes
    // start at the same corner and are off centre.
    const int ix = L + (W - 16) / 2, iy = T + (B - T - 16) / 2;
    if (image != 0) {
        // Flag 2 marks image as a GDI+ bitmap rather than a GDI handle. A disabled one is
        // converted to a temporary HBITMAP so its pixels can be greyed, and that copy is deleted
        // at the end.
        if (!(flags & 2) || disabled) {
            std::int32_t bitmap = image;
            if (flags & 2)
                GdipCreateHBITMAPFromBitmap(image, bitmap, 0);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ oldbitmap = SelectObject(memory, bitmap);
            Bytes info;
            API_GetObject(bitmap, BITMAP::size, info);
            BITMAP bm = BITMAP::unpack(info);
            const int w = bm.bmWidth, h = bm.bmHeight;
            // The top left pixel defines the transparent colour, so every pixel of exactly that
            // colour drops out.
            const COLORREF key = GetPixel(memory, 0, 0);
            if (!disabled) {
                TransparentBlt(dc, ix, iy, w, h, memory, 0, 0, w, h, key);
            } else {
                HDC greydc = CreateCompatibleDC(dc);
                // Greying happens on a copy, so the item's own bitmap keeps its colours. It is
                // made compatible with dc because a fresh memory context would yield a monochrome
                // bitmap.
                HBITMAP grey = CreateCompatibleBitmap(dc, w, h);
                HGDIOBJ oldgrey = SelectObject(greydc, grey);
                BitBlt(greydc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
                auto channel = [](double v) { return std::min(static_cast<int>(v), 255); };
                for (int py = 0; py < h; ++py)
                    for (int px = 0; px < w; ++px) {
                        COLORREF c = GetPixel(greydc, px, py);
                        // Background pixels stay untouched, otherwise they would no longer match
                        // the key in the final TransparentBlt.
                        if (c == key)
                            continue;
                        // The channel sum is scaled to 18 percent, then tinted: RGB(200, 100, 50)
                        // sums to 350 and gives 63, to which nred, ngreen and nblue are added,
                        // capped at 255.
                        double g = (GetRValue(c) + GetGValue(c) + GetBValue(c)) * 18 / 100.0;
                        SetPixelV(greydc, px, py,
                                  RGB(channel(g + nred), channel(g + ngreen), channel(g + nblue)));
                    }
                TransparentBlt(dc, ix, iy, w, h, greydc, 0, 0, w, h, key);
                SelectObject(greydc, oldgrey);
                DeleteObject(grey);
                DeleteDC(greydc);
            }
            SelectObject(memory, oldbitmap);
            DeleteDC(memory);
            if (flags & 2)
                DeleteObject(bitmap);
        } else {
            std::int32_t w = 0, h = 0, graphics = 0;
            GdipGetImageWidth(image, w);
            GdipGetImageHeight(image, h);
            GdipCreateFromHDC(dc, graphics);
            GdipDrawImageRectI(graphics, image, ix, iy, w, h);
            GdipDeleteGraphics(graphics);
        }
    } else if (sysmenuopen() && !text.isEmpty() && windowcommand(text)) {
        COLORREF oldcolour = SetTextColor(dc, disabled ? ndisabledcolorshadow : ntextcolor);
        int oldmode = SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldfont = SelectObject(dc, text.contains("&Close") ? hfontsymbolbold : hfontsymbol);
        const char *glyph = text == "Mi&nimize" ? "0" : text == "Ma&ximize" ? "1" : text == "&Restore" ? "2" : "r";
        // DT_VCENTER takes effect only together with DT_SINGLELINE.
        drawtext(dc, QByteArray(glyph), L + 3, T, L + W - 3, B, DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, oldfont);
        SetBkMode(dc, oldmode);
        SetTextColor(dc, oldcolour);
    }

    if (d.itemAction == ODA_SELECT) {
        if (po_tooltip) {
            if (!citemtext.isEmpty()) {
                // A selection change cancels the tooltip still waiting on the timer, and one
                // already visible is hidden next.
                KillTimer(hwndparent, 103);
                citemtext.clear();
            }
            if (po_tooltip->lactive)
                po_tooltip->showtooltip(false);
        }
        if (selected && (flags & 1)) {
            if (!arrow) {
                HCURSOR replaced = SetCursor(hhandcursor);
                // Only the first replaced cursor is kept; a later SetCursor could return the hand
                // itself and lose the cursor to restore.
                if (holdcursor == 0)
                    holdcursor = replaced;
            }
            cwebsite = fromansi(text);
        } else {
            cwebsite.clear();
            if (holdcursor != 0) {
                SetCursor(holdcursor);
                holdcursor = 0;
            }
        }
    }
    // The original brush goes back into the device context first, so that work is free to be
    // deleted.
    SelectObject(dc, firstbrush);
    DeleteObject(work);
}

} // namespace odmenu
