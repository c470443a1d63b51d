// Device contexts and drawing objects over QImage back buffers, with the
// pixel rules the menus rely on: rectangles and fills leave out their right
// column and bottom row, lines leave out their end point.
#include "platform/system/internal.h"
#include "platform/text/codepage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace winapi {

using namespace detail;

// COLORREF keeps red in its low byte and QRgb keeps blue there, so a colour must cross between the
// two through this pair; passing the raw number would swap red and blue. 0x0000FF, for example, is
// pure red here.
QColor detail::qcolor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// The alpha of the QRgb is dropped, so pixels that differ only in alpha compare equal afterwards.
// TransparentBlt relies on this when it looks for its key colour.
COLORREF detail::colorref(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

namespace {

enum Stock { WhiteBrush = 0, BlackBrush = 4, NullBrush = 5, WhitePen = 6, BlackPen = 7, NullPen = 8,
             SystemFont = 13, DefaultGuiFont = 17, DefaultBitmap = 100 };

// Objects are made on first request and kept in a static map, so one index gives the same handle
// for the whole run. An unknown index gives 0 and is not remembered. The cached handles stay valid
// because the objects carry the stock flag, which makes DeleteObject leave them alone.
HGDIOBJ stock(int which)
{
    static std::map<int, HGDIOBJ> made;
    auto it = made.find(which);
    if (it != made.end())
        return it->second;
    HGDIOBJ h = 0;
    switch (which) {
    case WhiteBrush:
    case BlackBrush:
    case NullBrush:
        h = newHandle(Kind::Brush);
        // The null brush also gets a colour of 0, but qbrush tests the null flag first and never
        // reaches the colour.
        brushes()[h] = Brush{which == NullBrush, true, which == WhiteBrush ? RGB(255, 255, 255) : 0, {}};
        break;
    case WhitePen:
    case BlackPen:
    case NullPen:
        h = newHandle(Kind::Pen);
        pens()[h] = Pen{which == NullPen ? PS_NULL : PS_SOLID, 1, which == WhitePen ? RGB(255, 255, 255) : 0, true};
        break;
    case SystemFont:
    case DefaultGuiFont:
        h = newHandle(Kind::Font);
        fonts()[h] = Font{defaultMenuLogFont(), true};
        break;
    case DefaultBitmap: {
        h = newHandle(Kind::Bitmap);
        // A fresh memory DC draws on this single black pixel until a real bitmap is selected. All
        // such DCs share it, which is why SelectObject exempts stock bitmaps from its rule of one
        // DC per bitmap.
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(Qt::black);
        bitmaps()[h] = Bitmap{one, true};
        break;
    }
    default:
        return 0;
    }
    made[which] = h;
    return h;
}

// Looks the handle up in the four maps whose objects can be stock. Regions, DCs and unknown
// handles fall through to false.
bool isStock(HGDIOBJ h)
{
    if (auto p = pens().find(h); p != pens().end())
        return p->second.stock;
    if (auto b = brushes().find(h); b != brushes().end())
        return b->second.stock;
    if (auto b = bitmaps().find(h); b != bitmaps().end())
        return b->second.stock;
    if (auto f = fonts().find(h); f != fonts().end())
        return f->second.stock;
    return false;
}

} // namespace

// Gives the new DC the default pen, brush and font, so later lookups of its selected objects find
// something without a prior SelectObject. The caller owns the handle and must give it back through
// ReleaseDC, DeleteDC or releaseDC.
HDC detail::newDC(int type, HWND window)
{
    HDC h = newHandle(Kind::DC);
    DC d;
    d.type = static_cast<DC::Type>(type);
    d.window = window;
    d.pen = stock(BlackPen);
    d.brush = stock(WhiteBrush);
    d.font = stock(SystemFont);
    // Window and screen DCs get no bitmap: their pixels are the window surfaces that targets()
    // looks up at each drawing call.
    if (type == DC::Memory)
        d.bitmap = stock(DefaultBitmap);
    dcs()[h] = d;
    return h;
}

// Unlike ReleaseDC and DeleteDC, this does not check the DC's type. Erasing the entry also ends
// its hold on the selected objects, so DeleteObject no longer refuses them on its account.
void detail::releaseDC(HDC handle)
{
    dcs().erase(handle);
    dropHandle(handle);
}

namespace {

// Where a DC's drawing lands: images with the offset from the DC's
// coordinates to the image's and the part of the image it may touch.
struct Target {
    QImage *image;
    QPoint offset;
    // Held in the image's coordinates, not the DC's, so it must be applied before any translation
    // by the offset.
    QRegion clip;
};

// Works out afresh, for one drawing call, which images it reaches. The pointers lead into the live
// bitmap and window tables, so use the result at once and do not keep it while those tables
// change. An unknown DC, or one whose window is gone, gives an empty list, and drawing then does
// nothing.
std::vector<Target> targets(HDC handle)
{
    std::vector<Target> out;
    DC *d = dc(handle);
    if (!d)
        return out;
    auto add = [&](QImage *image, QPoint offset, QRegion clip) {
        // The DC's own clip is stored in DC coordinates and is moved by the offset before it meets
        // the image's part. With a client area at (4, 20), a clip starting at (0, 0) starts at (4,
        // 20) on the surface.
        if (d->clip)
            clip &= d->clip->translated(offset);
        out.push_back({image, offset, clip});
    };
    switch (d->type) {
    case DC::Memory: {
        Bitmap &b = bitmaps()[d->bitmap];
        add(&b.image, {}, QRegion(b.image.rect()));
        break;
    }
    case DC::Client:
    case DC::Whole: {
        Window *w = window(d->window);
        if (!w)
            break;
        // A client DC has its origin at the client area's corner inside the window's surface,
        // while a whole-window DC starts at the surface's own corner and so has offset (0, 0).
        QRect area = d->type == DC::Client ? clientArea(*w) : QRect(QPoint(), w->rect.size());
        add(&w->surface, area.topLeft(), QRegion(area));
        break;
    }
    case DC::Screen: {
        // The screen is the windows under each point, the top one seen.
        QRegion covered;
        for (HWND h : zOrder()) {
            Window *w = window(h);
            if (!w)
                continue;
            // This depends on zOrder() listing the top window first: what earlier windows cover is
            // taken away from later ones, so the parts never overlap. For a window at (100, 50),
            // screen point (110, 60) becomes (10, 10) on its surface.
            QRegion mine = QRegion(w->rect) - covered;
            covered += w->rect;
            if (!mine.isEmpty())
                add(&w->surface, -w->rect.topLeft(), mine.translated(-w->rect.topLeft()));
        }
        break;
    }
    }
    return out;
}

template <typename F>
void paint(HDC handle, F &&draw)
{
    // The callback runs once per target, so not at all for a hidden or unknown one and several
    // times for a screen DC that spans windows. It must therefore draw in DC coordinates and keep
    // no state from one run to the next.
    for (Target &t : targets(handle)) {
        if (t.image->isNull() || t.clip.isEmpty())
            continue;
        QPainter p(t.image);
        // The clip goes in before the translation because QPainter reads it in the coordinates
        // current at that moment. Set after translate(), it would be shifted by the offset a
        // second time.
        p.setClipRegion(t.clip);
        p.translate(t.offset);
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p);
    }
}

QBrush qbrush(HBRUSH handle)
{
    // Held in scope while this helper calls GetSysColor, as DrawEdge and ExtTextOut do around the
    // API functions they call.
    Internal internal;
    // Values 1 to 31 never reach the brush table, so a real brush handle has to lie outside that
    // range. 16, for example, means system colour 15.
    if (handle > 0 && handle <= 31) // a system colour index + 1
        return QBrush(qcolor(GetSysColor(handle - 1)));
    auto it = brushes().find(handle);
    // A null brush and an unknown handle look the same to callers: NoBrush, with which a fill
    // leaves the pixels as they were.
    if (it == brushes().end() || it->second.null)
        return Qt::NoBrush;
    // The pattern comes before the colour, since a pattern brush carries a placeholder colour of 0
    // that would otherwise paint black.
    if (!it->second.pattern.isNull())
        return QBrush(it->second.pattern);
    return QBrush(qcolor(it->second.color));
}

// Returns a copy, so a drawing callback can use it without holding on to the pen table. A handle
// missing from the table gives a default Pen.
Pen penOf(const DC &d)
{
    auto it = pens().find(d.pen);
    return it == pens().end() ? Pen{} : it->second;
}

// The text with its access-key marks taken out, and where the marked
// character now stands (-1 none).
QString stripPrefix(const QString &s, int *marked)
{
    QString out;
    *marked = -1;
    for (int i = 0; i < s.size(); ++i) {
        // A doubled mark yields one literal '&', and a lone one at the very end is kept as text.
        // The position is taken before the character is appended, so it counts in the output, and
        // the last mark wins: "&File && E&xit" becomes "File & Exit" with marked = 8.
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
            if (s[i] != QLatin1Char('&'))
                *marked = static_cast<int>(out.size());
        }
        out += s[i];
    }
    return out;
}

QString decodeText(const QByteArray &text, int length)
{
    // A negative length means the text runs to its first NUL. Otherwise length counts bytes, not
    // characters, because the cut is made before decoding, and left() stops at the end of a
    // shorter array.
    QByteArray bytes = length < 0 ? QByteArray(text.constData()) : text.left(length);
    return ::text::decode(bytes, 1252);
}

bool symbolFace(const LOGFONT &f) { return f.lfFaceName == kSymbolFace; }

// The window-control glyphs of the symbol face, drawn in a square of side s.
void drawSymbol(QPainter &p, QChar c, const QRect &box, const QColor &color, bool bold)
{
    // The glyph is centred in the largest square that fits, with a margin of a fifth on each side.
    // A 20 by 16 box gives s = 16, m = 3 and a 10 by 10 area for the glyph.
    int s = std::min(box.width(), box.height());
    QRect r(box.left() + (box.width() - s) / 2, box.top() + (box.height() - s) / 2, s, s);
    int m = s / 5, w = bold ? 2 : 1;
    QRect in = r.adjusted(m, m, -m, -m);
    // With no pen, drawRect covers exactly the given width and height; an outline would make each
    // bar a pixel larger.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    switch (c.toLatin1()) {
    case '0': // minimize: a bar at the bottom
        p.drawRect(in.left(), in.bottom() - w, in.width() * 2 / 3, w + 1);
        break;
    case '1': // maximize: a box with a thick top
        p.drawRect(in.left(), in.top(), in.width(), 2 * w);
        p.drawRect(in.left(), in.top(), w, in.height());
        // QRect::right() is the last column inside the rectangle, so a bar w wide that ends there
        // starts at right - w + 1. The bottom bars use the same sum.
        p.drawRect(in.right() - w + 1, in.top(), w, in.height());
        p.drawRect(in.left(), in.bottom() - w + 1, in.width(), w);
        break;
    case '2': { // restore: two boxes, the front one lower left
        // With a 10 by 10 area, d = 3 and both boxes are 7 by 7, the back one moved 3 right and
        // the front one 3 down. Just the edges are painted, so the back box's lines stay visible
        // inside the front one.
        int d = in.width() / 3;
        QRect back(in.left() + d, in.top(), in.width() - d, in.height() - d);
        QRect front(in.left(), in.top() + d, in.width() - d, in.height() - d);
        for (QRect b : {back, front}) {
            p.drawRect(b.left(), b.top(), b.width(), 2 * w);
            p.drawRect(b.left(), b.top(), w, b.height());
            p.drawRect(b.right() - w + 1, b.top(), w, b.height());
            p.drawRect(b.left(), b.bottom() - w + 1, b.width(), w);
        }
        break;
    }
    case 'r': { // close: a cross
        QPen pen(color, w + 1);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
        break;
    }
    default:
        break;
    }
}

std::map<int, QImage> &images()
{
    static std::map<int, QImage> m;
    return m;
}
std::map<int, HDC> &graphics()
{
    static std::map<int, HDC> m;
    return m;
}

} // namespace

QFont detail::qfont(const LOGFONT &f)
{
    QFont font(QString::fromLatin1(f.lfFaceName.c_str()));
    // A negative height is the character height in pixels and is used as it is; a positive one is
    // a cell height, of which four fifths are taken; zero means 12. So -11 gives 11 and 20 gives
    // 16. A height of 1 would round to 0, which setPixelSize does not accept, hence the minimum of
    // 1 below.
    int height = f.lfHeight < 0 ? -f.lfHeight : (f.lfHeight > 0 ? f.lfHeight * 4 / 5 : 12);
    font.setPixelSize(std::max(height, 1));
    // Weight 0 means "don't care" and becomes 400, normal; other values are held within 100 to
    // 900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.lfWeight ? f.lfWeight : 400, 100, 900)));
    font.setItalic(f.lfItalic);
    font.setUnderline(f.lfUnderline);
    font.setStrikeOut(f.lfStrikeOut);
    return font;
}

QFont detail::menuFont() { return qfont(defaultMenuLogFont()); }

void detail::fillRect(HDC handle, const QRect &rect, HBRUSH brush)
{
    QBrush b = qbrush(brush);
    if (b.style() == Qt::NoBrush || rect.isEmpty())
        return;
    paint(handle, [&](QPainter &p) {
        p.setBrushOrigin(0, 0);
        p.fillRect(rect, b);
    });
}

// Window 0 asks for the whole screen, while an unknown window gets 0. A new DC with default
// objects is made on each successful call, so nothing selected into an earlier one carries over,
// and each needs its own ReleaseDC.
HDC GetDC(HWND window)
{
    need("GetDC");
    if (window == 0)
        return newDC(DC::Screen, 0);
    return detail::window(window) ? newDC(DC::Client, window) : 0;
}

HDC GetWindowDC(HWND window)
{
    need("GetWindowDC");
    if (window == 0)
        return newDC(DC::Screen, 0);
    return detail::window(window) ? newDC(DC::Whole, window) : 0;
}

int ReleaseDC(HWND window, HDC handle)
{
    need("ReleaseDC");
    (void)window;
    DC *d = dc(handle);
    // Memory DCs are refused here and window or screen DCs in DeleteDC, so each kind has to go
    // back through the call that matches how it was made.
    if (!d || d->type == DC::Memory)
        return 0;
    dcs().erase(handle);
    dropHandle(handle);
    return 1;
}

HWND WindowFromDC(HDC handle)
{
    need("WindowFromDC");
    DC *d = dc(handle);
    // Memory and screen DCs were created with window 0, so they answer 0 just as an unknown handle
    // does.
    return d ? d->window : 0;
}

HDC CreateCompatibleDC(HDC handle)
{
    need("CreateCompatibleDC");
    (void)handle;
    return newDC(DC::Memory, 0);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height)
{
    need("CreateCompatibleBitmap");
    (void)handle;
    if (width <= 0 || height <= 0)
        return 0;
    HBITMAP h = newHandle(Kind::Bitmap);
    // The 32-bit format matters beyond drawing: API_GetObject reports four bytes per pixel for any
    // bitmap, so each place that creates one keeps to Format_RGB32.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    bitmaps()[h] = Bitmap{image, false};
    return h;
}

int DeleteDC(HDC handle)
{
    need("DeleteDC");
    DC *d = dc(handle);
    if (!d || d->type != DC::Memory)
        return 0;
    dcs().erase(handle);
    dropHandle(handle);
    return 1;
}

// Returns the object that was selected before, which the caller keeps to put back later;
// DeleteObject refuses an object while a DC still has it selected. 0 means failure. Regions
// differ: their result is a code, not a handle.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    need("SelectObject");
    DC *d = dc(handle);
    auto kind = kindOf(object);
    if (!d || !kind)
        return 0;
    HGDIOBJ old = 0;
    switch (*kind) {
    case Kind::Pen: old = d->pen; d->pen = object; break;
    case Kind::Brush: old = d->brush; d->brush = object; break;
    case Kind::Font: old = d->font; d->font = object; break;
    case Kind::Bitmap:
        if (d->type != DC::Memory)
            return 0;
        // a bitmap lives in one memory DC at a time
        for (auto &[h, other] : dcs())
            if (h != handle && other.bitmap == object && !bitmaps()[object].stock)
                return 0;
        old = d->bitmap;
        d->bitmap = object;
        break;
    case Kind::Region:
        // The DC takes the region's shape, not its handle, so a later DeleteObject on the region
        // does not affect the clip. The answer is 3 when the shape needs several rectangles and 2
        // otherwise.
        d->clip = regions()[object].region;
        return d->clip->rectCount() > 1 ? 3 : 2;
    default: return 0;
    }
    return old;
}

int DeleteObject(HGDIOBJ object)
{
    need("DeleteObject");
    auto kind = kindOf(object);
    if (!kind)
        return 0;
    // Stock objects are tested before the search for DCs that use them, so deleting one reports
    // success even while it is selected, and nothing is removed.
    if (isStock(object))
        return 1;
    // an object still selected into a DC stays: the drawing code must put the first one back
    for (const auto &[h, d] : dcs())
        if (d.pen == object || d.brush == object || d.font == object || d.bitmap == object)
            return 0;
    switch (*kind) {
    case Kind::Pen: pens().erase(object); break;
    case Kind::Brush: brushes().erase(object); break;
    case Kind::Bitmap: bitmaps().erase(object); break;
    case Kind::Font: fonts().erase(object); break;
    // Regions were not part of the search above, since a DC holds a copy of the shape rather than
    // the handle.
    case Kind::Region: regions().erase(object); break;
    default: return 0;
    }
    dropHandle(object);
    return 1;
}

HGDIOBJ GetStockObject(int which)
{
    need("GetStockObject");
    // The default bitmap's index is internal to stock(), so a caller asking for it gets 0, as for
    // an unknown index.
    return which == DefaultBitmap ? 0 : stock(which);
}

int API_GetObject(HGDIOBJ object, int bytes, Bytes &buffer)
{
    need("API_GetObject");
    auto it = bitmaps().find(object);
    // Answers for bitmaps alone; other objects, or a caller that allows fewer bytes than a BITMAP
    // takes, get 0 and the buffer is left as it was.
    if (it == bitmaps().end() || bytes < BITMAP::size)
        return 0;
    BITMAP b;
    b.bmWidth = it->second.image.width();
    b.bmHeight = it->second.image.height();
    b.bmWidthBytes = b.bmWidth * 4;
    // The buffer is grown when too short but never cut, and bytes past the structure keep their
    // content.
    if (static_cast<int>(buffer.size()) < BITMAP::size)
        buffer.resize(BITMAP::size, '\0');
    buffer.replace(0, BITMAP::size, b.pack());
    return BITMAP::size;
}

int GetDeviceCaps(HDC handle, int index)
{
    need("GetDeviceCaps");
    (void)handle;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case 12: return 32; // BITSPIXEL
    case 14: return 1;  // PLANES
    default: return 0;
    }
}

namespace {
// Sets one attribute of a DC and gives back the one before (`failure` when
// there is no such DC).
int setAttribute(HDC handle, int DC::*attribute, int value, int failure)
{
    DC *d = dc(handle);
    // A pointer to member lets one function serve the three setters. Each setter picks a failure
    // value that cannot pass for an earlier one: -1 for colours, where 0 is black, and 0 for the
    // background mode.
    return d ? std::exchange(d->*attribute, value) : failure;
}
} // namespace

COLORREF SetTextColor(HDC handle, COLORREF color)
{
    need("SetTextColor");
    return setAttribute(handle, &DC::textColor, color, -1);
}

COLORREF SetBkColor(HDC handle, COLORREF color)
{
    need("SetBkColor");
    return setAttribute(handle, &DC::bkColor, color, -1);
}

int SetBkMode(HDC handle, int mode)
{
    need("SetBkMode");
    return setAttribute(handle, &DC::bkMode, mode, 0);
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    need("CreatePen");
    HPEN h = newHandle(Kind::Pen);
    // A width of 0 or less becomes 1, so the drawing code can treat 1 as its thinnest line.
    pens()[h] = Pen{style, std::max(width, 1), color, false};
    return h;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    need("CreateSolidBrush");
    HBRUSH h = newHandle(Kind::Brush);
    brushes()[h] = Brush{false, false, color, {}};
    return h;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    need("CreatePatternBrush");
    auto it = bitmaps().find(bitmap);
    if (it == bitmaps().end())
        return 0;
    HBRUSH h = newHandle(Kind::Brush);
    brushes()[h] = Brush{false, false, 0, it->second.image.copy()}; // the brush keeps its own copy
    return h;
}

HFONT CreateFontIndirect(const Bytes &logfont)
{
    need("CreateFontIndirect");
    HFONT h = newHandle(Kind::Font);
    fonts()[h] = Font{LOGFONT::unpack(logfont), false};
    return h;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    need("CreateRoundRectRgn");
    QPainterPath path;
    // width and height are the full axes of the corner ellipse, while Qt wants radii, hence the
    // halves: 8 becomes a radius of 4. RoundRect does the same.
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), width / 2.0, height / 2.0);
    HRGN h = newHandle(Kind::Region);
    regions()[h] = Region{QRegion(path.toFillPolygon().toPolygon())};
    return h;
}

int SelectClipRgn(HDC handle, HRGN region)
{
    need("SelectClipRgn");
    DC *d = dc(handle);
    if (!d)
        return 0;
    // Region 0 lifts the clip altogether. Any other known region replaces the previous clip rather
    // than narrowing it.
    if (region == 0) {
        d->clip.reset();
        return 1;
    }
    auto it = regions().find(region);
    if (it == regions().end())
        return 0;
    d->clip = it->second.region; // a copy: the region may be deleted at once
    return it->second.region.rectCount() > 1 ? 3 : 2;
}

int GdiSetBatchLimit(int limit)
{
    need("GdiSetBatchLimit");
    (void)limit;
    // Drawing goes into the images during the call itself, so there is no batch for a limit to act
    // on.
    return 1;
}

int FillRect(HDC handle, const Bytes &rect, HBRUSH brush)
{
    need("FillRect");
    RECT r = RECT::unpack(rect);
    // RECT leaves out its right column and bottom row, but a QRect built from two points includes
    // both, hence the -1 on each. (0, 0, 10, 5) fills columns 0 to 9 and rows 0 to 4.
    fillRect(handle, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), brush);
    return dc(handle) ? 1 : 0;
}

int Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    need("Rectangle");
    DC *d = dc(handle);
    if (!d)
        return 0;
    Pen pen = penOf(*d);
    QBrush brush = qbrush(d->brush);
    paint(handle, [&](QPainter &p) {
        p.setBrushOrigin(0, 0);
        if (pen.style == PS_NULL) {
            // without a pen the fill stops one pixel short on the right and at the bottom
            p.fillRect(QRect(left, top, right - left - 1, bottom - top - 1), brush);
            return;
        }
        // The fill covers the inside and the outline is drawn around it. For (0, 0, 10, 10) the
        // fill takes pixels 1 to 8 and a one-pixel outline runs along 0 and 9.
        p.fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), brush);
        QPen q(qcolor(pen.color), pen.width == 1 ? 0 : pen.width);
        q.setJoinStyle(Qt::MiterJoin);
        p.setPen(q);
        p.setBrush(Qt::NoBrush);
        // Qt's outline ends one pixel beyond the rectangle's width and height, so both are reduced
        // by 1 to keep the border inside right and bottom.
        p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    });
    return 1;
}

int RoundRect(HDC handle, int left, int top, int right, int bottom, int width, int height)
{
    need("RoundRect");
    DC *d = dc(handle);
    if (!d)
        return 0;
    Pen pen = penOf(*d);
    QBrush brush = qbrush(d->brush);
    paint(handle, [&](QPainter &p) {
        p.setBrushOrigin(0, 0);
        p.setBrush(brush);
        if (pen.style == PS_NULL)
            p.setPen(Qt::NoPen);
        else
            p.setPen(QPen(qcolor(pen.color), pen.width == 1 ? 0 : pen.width));
        p.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), width / 2.0,
                          height / 2.0);
    });
    return 1;
}

int MoveToEx(HDC handle, int x, int y, int point)
{
    need("MoveToEx");
    (void)point;
    DC *d = dc(handle);
    if (!d)
        return 0;
    // LineTo starts from this point and moves it to its own end, so one MoveToEx can begin a chain
    // of lines.
    d->position = QPoint(x, y);
    return 1;
}

int LineTo(HDC handle, int x, int y)
{
    need("LineTo");
    DC *d = dc(handle);
    if (!d)
        return 0;
    Pen pen = penOf(*d);
    QPoint from = d->position, to(x, y);
    // The position moves even when nothing is drawn, as with a null pen, so the next line still
    // starts in the right place. It is saved in from first because the drawing below needs the old
    // value.
    d->position = to;
    if (pen.style == PS_NULL || from == to)
        return 1;
    QColor color = qcolor(pen.color);
    paint(handle, [&](QPainter &p) {
        // Bresenham from the start point up to, not including, the end point
        int x0 = from.x(), y0 = from.y(), dx = std::abs(to.x() - x0), dy = -std::abs(to.y() - y0);
        // dy is kept negative, so err balances the two axes in one number. From (0, 0) to (4, 2),
        // dx = 4, dy = -2 and err = 2, and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
        int sx = x0 < to.x() ? 1 : -1, sy = y0 < to.y() ? 1 : -1, err = dx + dy;
        // Places a wide pen around the line: width 3 gives half = 1, so a mostly horizontal line
        // covers rows y - 1 to y + 1.
        int half = pen.width / 2;
        while (!(x0 == to.x() && y0 == to.y())) {
            if (pen.width == 1)
                p.fillRect(x0, y0, 1, 1, color);
            else if (dx >= -dy) // wide pens spread across the line's direction
                p.fillRect(x0, y0 - half, 1, pen.width, color);
            else
                p.fillRect(x0 - half, y0, pen.width, 1, color);
            // Doubled once before either test, because the first branch changes err and the second
            // must still judge the old value.
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    });
    return 1;
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    need("GetPixel");
    // The targets of a screen DC do not overlap, so the first match is the only one. A point
    // outside the DC's clip counts as missing even if the image has a pixel there.
    for (Target &t : targets(handle)) {
        QPoint q = QPoint(x, y) + t.offset;
        if (t.clip.contains(q) && t.image->rect().contains(q))
            return colorref(t.image->pixel(q));
    }
    return -1; // CLR_INVALID
}

int SetPixelV(HDC handle, int x, int y, COLORREF color)
{
    need("SetPixelV");
    paint(handle, [&](QPainter &p) { p.fillRect(x, y, 1, 1, qcolor(color)); });
    return dc(handle) ? 1 : 0;
}

namespace {
// The pixels of a source DC, for copies.
const QImage *sourceImage(HDC handle, QPoint *offset)
{
    std::vector<Target> t = targets(handle);
    // A copy needs a single image to read from. A screen DC that shows several windows has several
    // targets and is refused, and the copy functions then return 0. The source's clip is not
    // applied, and the pointer leads to the live image, not a snapshot.
    if (t.size() != 1)
        return nullptr;
    *offset = t[0].offset;
    return t[0].image;
}
} // namespace

int BitBlt(HDC handle, int x, int y, int width, int height, HDC source, int sx, int sy, int rop)
{
    need("BitBlt");
    (void)rop; // SRCCOPY is the only one used
    QPoint offset;
    const QImage *src = sourceImage(source, &offset);
    if (!src || !dc(handle))
        return 0;
    // Taking the pixels out first lets source and destination be the same surface, even with
    // overlapping areas, as when scrolling.
    QImage part = src->copy(QRect(QPoint(sx, sy) + offset, QSize(width, height)));
    paint(handle, [&](QPainter &p) {
        // Source mode overwrites the destination, so the copied pixels are not blended with what
        // was there.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(x, y, part);
    });
    return 1;
}

int TransparentBlt(HDC handle, int x, int y, int width, int height, HDC source, int sx, int sy,
                   int sw, int sh, COLORREF key)
{
    need("TransparentBlt");
    QPoint offset;
    const QImage *src = sourceImage(source, &offset);
    if (!src || !dc(handle) || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return 0;
    QImage out(width, height, QImage::Format_ARGB32);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // Scales by picking the nearest source pixel, without mixing colours, so the key
            // colour keeps its exact value for the test below. With sw = 8 and width = 16, columns
            // 0, 1, 2, 3 read source columns 0, 0, 1, 1.
            QPoint s = QPoint(sx + i * sw / width, sy + j * sh / height) + offset;
            QRgb c = src->rect().contains(s) ? src->pixel(s) : qRgb(0, 0, 0);
            // Pixels equal to the key become fully transparent and the rest fully opaque, so the
            // ordinary blend in drawImage leaves the destination visible just where the key was.
            out.setPixel(i, j, colorref(c) == (key & 0xFFFFFF) ? qRgba(0, 0, 0, 0) : (c | 0xFF000000));
        }
    paint(handle, [&](QPainter &p) { p.drawImage(x, y, out); });
    return 1;
}

int AlphaBlend(HDC handle, int x, int y, int width, int height, HDC source, int sx, int sy, int sw,
               int sh, int blend)
{
    need("AlphaBlend");
    QPoint offset;
    const QImage *src = sourceImage(source, &offset);
    if (!src || !dc(handle))
        return 0;
    QImage part = src->copy(QRect(QPoint(sx, sy) + offset, QSize(sw, sh)))
                      .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    paint(handle, [&](QPainter &p) {
        // blend is a packed structure of four bytes, of which the third lowest is used here.
        // 0x800000 gives 128 / 255, about half opacity, over the whole picture.
        p.setOpacity(((blend >> 16) & 0xFF) / 255.0); // SourceConstantAlpha
        p.drawImage(x, y, part);
    });
    return 1;
}

int GradientFill(HDC handle, const Bytes &vertices, int count, const Bytes &rects, int rectCount,
                 int mode)
{
    need("GradientFill");
    if (!dc(handle) || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return 0;
    std::vector<TRIVERTEX> v;
    for (int i = 0; i < count; ++i)
        v.push_back(TRIVERTEX::unpack(vertices, i * TRIVERTEX::size));
    for (int r = 0; r < rectCount; ++r) {
        GRADIENT_RECT g = GRADIENT_RECT::unpack(rects, r * GRADIENT_RECT::size);
        // The indexes come from the caller's data and are checked before use. A bad one ends the
        // call with 0, but rectangles handled before it have already been painted.
        if (g.UpperLeft >= v.size() || g.LowerRight >= v.size())
            return 0;
        TRIVERTEX a = v[g.UpperLeft], b = v[g.LowerRight];
        int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        bool horizontal = mode == GRADIENT_FILL_RECT_H;
        // the colour runs from the vertex nearer the left (or top) edge
        const TRIVERTEX &c0 = (horizontal ? a.x <= b.x : a.y <= b.y) ? a : b;
        // Comparing addresses works because c0 refers to a or b itself, not to a copy; c1 is then
        // the other vertex.
        const TRIVERTEX &c1 = &c0 == &a ? b : a;
        int n = horizontal ? right - left : bottom - top;
        if (n <= 0 || right <= left || bottom <= top)
            continue;
        // Vertex colours have 16 bits per channel and the shift keeps the upper 8. From 0 to
        // 0xFF00 over n = 4 steps the values are 0, 63, 127 and 191: the last step stops short of
        // the end colour.
        auto channel = [n](int from, int to, int i) { return (from + (to - from) * i / n) >> 8; };
        paint(handle, [&](QPainter &p) {
            for (int i = 0; i < n; ++i) {
                QColor c(channel(c0.Red, c1.Red, i), channel(c0.Green, c1.Green, i),
                         channel(c0.Blue, c1.Blue, i));
                if (horizontal)
                    p.fillRect(left + i, top, 1, bottom - top, c);
                else
                    p.fillRect(left, top + i, right - left, 1, c);
            }
        });
    }
    return 1;
}

int DrawEdge(HDC handle, Bytes &rect, int edge, int flags)
{
    need("DrawEdge");
    if (!dc(handle))
        return 0;
    Internal internal;
    RECT r = RECT::unpack(rect);
    // outer ring first, then the inner one a pixel further in
    struct Ring {
        int bit, lightTop, darkBottom;
    };
    // The order matters: the first two entries belong to the outer pass and the last two to the
    // inner one, and the loop finds them as pass * 2 + k.
    const Ring rings[] = {
        {BDR_RAISEDOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW},
        {BDR_SUNKENOUTER, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {BDR_SUNKENINNER, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    int inset = 0;
    for (int pass = 0; pass < 2; ++pass) {
        bool any = false;
        for (int k = 0; k < 2; ++k) {
            const Ring &ring = rings[pass * 2 + k];
            if (!(edge & ring.bit))
                continue;
            any = true;
            QColor lt = qcolor(GetSysColor(ring.lightTop)), rb = qcolor(GetSysColor(ring.darkBottom));
            // These are the last pixels inside the ring, so widths and heights below add 1. On a
            // (0, 0, 20, 20) rectangle with both rings, the outer one runs along 0 and 19 and the
            // inner one along 1 and 18.
            int l = r.left + inset, t = r.top + inset, rr = r.right - 1 - inset, b = r.bottom - 1 - inset;
            paint(handle, [&](QPainter &p) {
                if (flags & BF_LEFT)
                    p.fillRect(l, t, 1, b - t + 1, lt);
                if (flags & BF_TOP)
                    p.fillRect(l, t, rr - l + 1, 1, lt);
                // Right and bottom are painted after left and top, so the dark colour takes the
                // two corners they share.
                if (flags & BF_RIGHT)
                    p.fillRect(rr, t, 1, b - t + 1, rb);
                if (flags & BF_BOTTOM)
                    p.fillRect(l, b, rr - l + 1, 1, rb);
            });
        }
        // The inner ring moves in just when an outer one was drawn; alone, it sits on the
        // rectangle's edge.
        if (any)
            ++inset;
    }
    return 1;
}

int DrawText(HDC handle, const QByteArray &text, int length, Bytes &rect, int format)
{
    need("DrawText");
    DC *d = dc(handle);
    if (!d)
        return 0;
    RECT r = RECT::unpack(rect);
    LOGFONT lf = fonts()[d->font].logfont;
    QFont font = qfont(lf);
    QFontMetrics fm(font);
    int marked = -1;
    QString raw = decodeText(text, length);
    QString shown = (format & DT_NOPREFIX) ? raw : stripPrefix(raw, &marked);
    // A symbol glyph is drawn in a square, so its width is the line height rather than the advance
    // of the character that names it.
    int width = symbolFace(lf) ? fm.height() : fm.horizontalAdvance(shown);
    int height = fm.height();
    int x = r.left, y = r.top;
    if (format & DT_CENTER)
        x = r.left + (r.right - r.left - width) / 2;
    else if (format & DT_RIGHT)
        x = r.right - width;
    // Vertical placement applies to single-line text alone; without that flag the text starts at
    // the top whatever the other flags say.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = r.top + (r.bottom - r.top - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = r.bottom - height;
    // Measuring ends here without drawing. The rectangle written back starts at the original left
    // and top, not at the aligned x and y, and takes the text's own size.
    if (format & DT_CALCRECT) {
        rect.replace(0, RECT::size, RECT{r.left, r.top, r.left + width, r.top + height}.pack());
        return height;
    }
    QColor color = qcolor(d->textColor);
    QRect box(x, y, width, height);
    paint(handle, [&](QPainter &p) {
        // Intersecting keeps the clip that paint() set; replacing it could let text spill outside
        // the DC's part of the image.
        if (!(format & DT_NOCLIP))
            p.setClipRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                          Qt::IntersectClip);
        if (d->bkMode == OPAQUE)
            p.fillRect(box, qcolor(d->bkColor));
        if (symbolFace(lf)) {
            for (QChar c : shown)
                drawSymbol(p, c, box, color, lf.lfWeight >= 700);
            return;
        }
        p.setFont(font);
        p.setPen(color);
        // drawText wants the baseline, while y is the top of the line, so the ascent is added.
        p.drawText(x, y + fm.ascent(), shown);
        if (marked >= 0) {
            // The access-key line starts after the width of the text before the marked character
            // and sits one pixel below the baseline.
            int ux = x + fm.horizontalAdvance(shown.left(marked));
            int uw = fm.horizontalAdvance(shown.mid(marked, 1));
            p.fillRect(ux, y + fm.ascent() + 1, uw, 1, color);
        }
    });
    return height;
}

int GetTextExtentPoint32(HDC handle, const QByteArray &text, int length, Bytes &size)
{
    need("GetTextExtentPoint32");
    DC *d = dc(handle);
    if (!d)
        return 0;
    QFontMetrics fm(qfont(fonts()[d->font].logfont));
    // Marks are not stripped, so '&' counts toward the width here, while DrawText without
    // DT_NOPREFIX would leave it out.
    QString s = decodeText(text, length);
    if (static_cast<int>(size.size()) < SIZE::size)
        size.resize(SIZE::size, '\0');
    size.replace(0, SIZE::size, SIZE{fm.horizontalAdvance(s), fm.height()}.pack());
    return 1;
}

int ExtTextOut(HDC handle, int x, int y, int options, int rect, const QByteArray &text, int length,
               int dx)
{
    need("ExtTextOut");
    Internal internal;
    (void)options;
    (void)rect;
    (void)dx;
    // DrawText needs a rectangle, but with no alignment or clipping flags just its left and top
    // count; the far corner is merely generous. DT_NOPREFIX keeps '&' as plain text.
    Bytes r = RECT{x, y, x + 10000, y + 10000}.pack();
    return DrawText(handle, text, length, r, DT_NOPREFIX | DT_NOCLIP) ? 1 : 0;
}

int LoadImage(int instance, const QString &path, int type, int cx, int cy, int flags)
{
    need("LoadImage");
    (void)instance;
    (void)cx;
    (void)cy;
    if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE))
        return 0;
    // The file is read as BMP whatever its name, and the picture keeps its own size, as the
    // requested cx and cy are ignored.
    QImage image(path, "BMP");
    if (image.isNull())
        return 0;
    HBITMAP h = newHandle(Kind::Bitmap);
    bitmaps()[h] = Bitmap{image.convertToFormat(QImage::Format_RGB32), false};
    return h;
}

QImage bitmapImage(HBITMAP bitmap)
{
    auto it = bitmaps().find(bitmap);
    // The caller gets its own copy, so later drawing on the bitmap does not change it. An unknown
    // handle gives a null image.
    return it == bitmaps().end() ? QImage() : it->second.image.copy();
}

// ---- the image library ----
int GdiplusStartup(std::int32_t &token, const Bytes &input, std::int32_t &output)
{
    need("GdiplusStartup");
    (void)output;
    if (GdiplusStartupInput::unpack(input).GdiplusVersion != 1)
        return 2; // InvalidParameter
    static std::int32_t next = 0x5000;
    // The token is just a fresh number: no state hangs on it, and GdiplusShutdown does not look at
    // it.
    token = ++next;
    return 0;
}

int GdiplusShutdown(int token)
{
    need("GdiplusShutdown");
    (void)token;
    return 0;
}

int GdipLoadImageFromFile(const std::u16string &path, std::int32_t &image)
{
    need("GdipLoadImageFromFile");
    QImage loaded(QString::fromStdU16String(path));
    if (loaded.isNull())
        return 10; // FileNotFound
    image = newHandle(Kind::Image);
    // Images are held in one of two formats, with or without alpha, and GdipGetImagePixelFormat
    // answers from that choice. The out parameter is written after a successful load, so a failed
    // one leaves it alone.
    images()[image] = loaded.hasAlphaChannel() ? loaded.convertToFormat(QImage::Format_ARGB32)
                                               : loaded.convertToFormat(QImage::Format_RGB32);
    return 0;
}

int GdipDisposeImage(int image)
{
    need("GdipDisposeImage");
    if (!images().erase(image))
        return 2;
    dropHandle(image);
    return 0;
}

namespace {
// Answers a question about a loaded image: 0 (Ok), or 2 for no such image.
template <typename F>
int askImage(int image, F &&answer)
{
    auto it = images().find(image);
    // For an unknown image the callback does not run, so the caller's output variable keeps its
    // old value.
    if (it == images().end())
        return 2;
    answer(it->second);
    return 0;
}
} // namespace

int GdipGetImageWidth(int image, std::int32_t &width)
{
    need("GdipGetImageWidth");
    return askImage(image, [&](const QImage &i) { width = i.width(); });
}

int GdipGetImageHeight(int image, std::int32_t &height)
{
    need("GdipGetImageHeight");
    return askImage(image, [&](const QImage &i) { height = i.height(); });
}

int GdipGetImagePixelFormat(int image, std::int32_t &format)
{
    need("GdipGetImagePixelFormat");
    return askImage(image, [&](const QImage &i) {
        format = i.hasAlphaChannel() ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    });
}

int GdipCreateHBITMAPFromBitmap(int image, std::int32_t &bitmap, int background)
{
    need("GdipCreateHBITMAPFromBitmap");
    auto it = images().find(image);
    if (it == images().end())
        return 2;
    // background is an ARGB value; the image is laid over it
    QImage out(it->second.size(), QImage::Format_RGB32);
    // The background is in ARGB order, unlike a COLORREF, so it does not go through qcolor:
    // 0xFF0000 is red here. Its alpha is forced to opaque, as the resulting bitmap has none.
    out.fill(QColor::fromRgb(static_cast<QRgb>(background) | 0xFF000000));
    // The temporary painter ends with this statement, so it has let go of the image before the
    // bitmap table takes it.
    QPainter(&out).drawImage(0, 0, it->second);
    bitmap = newHandle(Kind::Bitmap);
    bitmaps()[bitmap] = Bitmap{out, false};
    return 0;
}

int GdipCreateFromHDC(HDC handle, std::int32_t &g)
{
    need("GdipCreateFromHDC");
    if (!dc(handle))
        return 2;
    g = newHandle(Kind::Graphics);
    // The graphics object refers to the DC without owning it. GdipDeleteGraphics leaves the DC
    // open, and if the DC goes first, paint() finds no target and drawing through the object has
    // no effect.
    graphics()[g] = handle;
    return 0;
}

int GdipDeleteGraphics(int g)
{
    need("GdipDeleteGraphics");
    if (!graphics().erase(g))
        return 2;
    dropHandle(g);
    return 0;
}

int GdipDrawImageRectI(int g, int image, int x, int y, int width, int height)
{
    need("GdipDrawImageRectI");
    auto gi = graphics().find(g);
    auto ii = images().find(image);
    if (gi == graphics().end() || ii == images().end())
        return 2;
    paint(gi->second, [&](QPainter &p) {
        // Smooth scaling is asked for because this call stretches the image to the given size;
        // GdipDrawImageI draws it unscaled and does without.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(x, y, width, height), ii->second);
    });
    return 0;
}

int GdipDrawImageI(int g, int image, int x, int y)
{
    need("GdipDrawImageI");
    auto ii = images().find(image);
    if (ii == images().end())
        return 2;
    auto gi = graphics().find(g);
    if (gi == graphics().end())
        return 2;
    paint(gi->second, [&](QPainter &p) { p.drawImage(x, y, ii->second); });
    return 0;
}

} // namespace winapi
