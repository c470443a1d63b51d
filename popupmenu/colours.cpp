// The palette derived from the left, right and bar colours, the gradient
// vertex arrays and fills, the themed look and translucent popup windows.
#include "popupmenu/popupmenu.h"

#include <algorithm>

using namespace winapi;

namespace odmenu {

namespace {
// Red sits in the lowest byte and blue in the highest: 255, 238 and 194 give 255 + 60928 +
// 12713984 = 12775167. Channels must lie within 0 to 255, or they spill into the next one.
COLORREF compose(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Gradient vertices take 16 bits per channel, so each 8-bit value is multiplied by 256: 255
// becomes 65280. The last two bytes are the alpha, left at zero.
Bytes vertexcolour(COLORREF c)
{
    return popupmenu::word(GetRValue(c) * 256) + popupmenu::word(GetGValue(c) * 256)
           + popupmenu::word(GetBValue(c) * 256) + Bytes(2, '\0');
}

// Replaces a pen: the old one deleted first.
void replacepen(HPEN &pen, COLORREF colour)
{
    if (pen != 0)
        DeleteObject(pen);
    pen = CreatePen(PS_SOLID, 1, colour);
}

// Packs four 16-byte vertices, each with x and y in four bytes apiece and then eight bytes of
// colour. The colour array must already hold four rows.
Bytes vertices(const int xy[4][2], const array1<Bytes> &colours)
{
    Bytes out;
    for (int i = 0; i < 4; ++i) {
        Bytes v(8, '\0');
        writeInt(v, 0, xy[i][0]);
        writeInt(v, 4, xy[i][1]);
        out += v + colours(i + 1).substr(0, 8);
    }
    return out;
}

// The vertices are used in pairs, 0 with 1 and 2 with 3, each pair being the upper left and lower
// right corners of one half.
Bytes tworects()
{
    GRADIENT_RECT a{0, 1}, b{2, 3};
    return a.pack() + b.pack();
}
} // namespace

// Low byte first, for values from 0 to 65535: 65280 gives the bytes 0 and 255.
Bytes popupmenu::word(int n)
{
    Bytes b(2, '\0');
    b[0] = static_cast<char>(n % 256);
    b[1] = static_cast<char>(n / 256);
    return b;
}

// The smaller amountlight applies only when it is not zero and all three channels are at least
// 192. With 36 and 20, (200, 200, 200) becomes (220, 220, 220), but (200, 200, 100) becomes (236,
// 236, 136). Sums stop at 255.
COLORREF popupmenu::getbrightcolor(COLORREF color, int amount, int amountlight)
{
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int add = (amountlight != 0 && r >= 192 && g >= 192 && b >= 192) ? amountlight : amount;
    return compose(std::min(r + add, 255), std::min(g + add, 255), std::min(b + add, 255));
}

// Channels stop at 0, so (30, 100, 200) darkened by 40 gives (0, 60, 160).
COLORREF popupmenu::getdarkcolor(COLORREF color, int amount)
{
    return compose(std::max(GetRValue(color) - amount, 0), std::max(GetGValue(color) - amount, 0),
                   std::max(GetBValue(color) - amount, 0));
}

// Besides returning the mixed colour it replaces hpenrect, the pen in the unmixed highlight
// colour, so calling it is not free of side effects.
COLORREF popupmenu::gethilitecolor()
{
    COLORREF w = GetSysColor(COLOR_WINDOW);
    COLORREF h = nleftcolor == -1 ? GetSysColor(COLOR_HIGHLIGHT) : getbrightcolor(nleftcolor, 36, 20);
    replacepen(hpenrect, h);
    // weights 0.72 and 0.30, in tenths and hundredths so no binary fraction decides a channel
    auto mix = [](int wc, int hc) { return std::min((wc * 72 + hc * 30) / 100, 255); };
    // The weights add up to 1.02, hence the cap: two channels of 255 give 260, cut to 255, while
    // 255 with 0 gives 183.
    return compose(mix(GetRValue(w), GetRValue(h)), mix(GetGValue(w), GetGValue(h)),
                   mix(GetBValue(w), GetBValue(h)));
}

// The middle colour ends the first half and begins the second, so the two halves meet without a
// step.
void popupmenu::fillvertexcolor(COLORREF c1, COLORREF c2, COLORREF c3, array1<Bytes> &vertex)
{
    fillvertexcolor2(c1, c2, c2, c3, vertex);
}

void popupmenu::fillvertexcolor2(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4,
                                 array1<Bytes> &vertex)
{
    vertex.resize(4);
    vertex(1) = vertexcolour(c1);
    vertex(2) = vertexcolour(c2);
    vertex(3) = vertexcolour(c3);
    vertex(4) = vertexcolour(c4);
}

void popupmenu::horzgradientfill(HDC dc, int left, int top, int right, int bottom,
                                 const array1<Bytes> &vertex)
{
    // An odd width leaves its extra pixel to the second half: 101 pixels split into 50 and 51.
    int h = (right - left) / 2;
    const int xy[4][2] = {{left, top}, {left + h, bottom}, {left + h, top}, {right, bottom}};
    GradientFill(dc, vertices(xy, vertex), 4, tworects(), 2, GRADIENT_FILL_RECT_H);
}

void popupmenu::vertgradientfill(HDC dc, int left, int top, int right, int bottom,
                                 const array1<Bytes> &vertex)
{
    int v = (bottom - top) / 2;
    const int xy[4][2] = {{left, top}, {right, top + v}, {left, top + v}, {right, bottom}};
    GradientFill(dc, vertices(xy, vertex), 4, tworects(), 2, GRADIENT_FILL_RECT_V);
}

namespace {
// Derives the text shadow and the item gradient from nhilitecolor, which must be set beforehand.
// The gradient jumps at the middle, from 24 darker to 40 darker.
void highlightset(popupmenu &m)
{
    m.ntextshadowcolor = m.getdarkcolor(m.nhilitecolor, 60);
    m.fillvertexcolor2(m.getbrightcolor(m.nhilitecolor, 80), m.getdarkcolor(m.nhilitecolor, 24),
                       m.getdarkcolor(m.nhilitecolor, 40), m.nhilitecolor, m.astritemvertexhilite);
}
} // namespace

void popupmenu::setleftcolor(COLORREF color)
{
    // The value is stored as given, so -1 stays visible to gethilitecolor, which then takes the
    // system highlight; only the local base is resolved to a real colour.
    nleftcolor = color;
    COLORREF base = color == -1 ? getbrightcolor(GetSysColor(COLOR_ACTIVECAPTION), 8) : color;
    fillvertexcolor(getbrightcolor(base, 132, 100), getbrightcolor(base, 64, 48), base,
                    astrleftvertexcolor);
    COLORREF pad = getbrightcolor(base, 20);
    fillvertexcolor(getbrightcolor(pad, 132, 104), getbrightcolor(pad, 62, 40), pad,
                    astrpadvertexcolor);
    replacepen(hpenpad, base);
    nred = GetRValue(base) * 42 / 100.0;
    ngreen = GetGValue(base) * 42 / 100.0;
    nblue = GetBValue(base) * 42 / 100.0;
    // With the theme on, the highlight is fixed by lthemed_assign and does not follow the left
    // colour.
    if (!lthemed) {
        nhilitecolor = gethilitecolor();
        highlightset(*this);
    }
}

void popupmenu::setrightcolor(COLORREF color, bool usesystemcolors)
{
    nrightcolor = color;
    if (usesystemcolors) {
        ndisabledcolor = GetSysColor(COLOR_BTNHIGHLIGHT);
        ndisabledcolorshadow = GetSysColor(COLOR_BTNSHADOW);
    } else {
        // -1 stands for the system menu colour here too
        COLORREF base = color == -1 ? GetSysColor(COLOR_MENU) : color;
        ndisabledcolor = getbrightcolor(base, 40);
        ndisabledcolorshadow = getdarkcolor(base, 64);
    }
    // The pens come last because they take the two colours chosen just above.
    replacepen(hdarkpen, ndisabledcolorshadow);
    replacepen(hlightpen, ndisabledcolor);
}

// A value that is not numeric changes nothing. With -1 no brush is made, and the menu is given a
// zero handle in place of a bar colour.
void popupmenu::setmenubarcolor(const text::Value &value)
{
    if (!value.isNumeric())
        return;
    COLORREF color = value.toInt();
    if (hbarbrush != 0) {
        DeleteObject(hbarbrush);
        hbarbrush = 0;
    }
    if (color != -1) {
        if (lusegradientbar) {
            // A strip 8 pixels wide is enough, since the pattern brush repeats it along the bar;
            // its height is meant to span the bar, so the gradient runs through once.
            int height = GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYFRAME);
            HDC screen = GetWindowDC(0);
            HDC memory = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, height);
            HGDIOBJ old = SelectObject(memory, bitmap);
            vertgradientfill(memory, 0, 0, 8, height, lthemed ? astrpadvertexhilite : astrpadvertexcolor);
            // The bitmap leaves the DC before the brush is made from it. The brush keeps its own
            // copy, so the bitmap can be deleted straight after.
            SelectObject(memory, old);
            hbarbrush = CreatePatternBrush(bitmap);
            DeleteObject(bitmap);
            DeleteDC(memory);
            ReleaseDC(0, screen);
        } else {
            hbarbrush = CreateSolidBrush(color);
        }
    }
    nbarcolor = color;
    MENUINFO info;
    info.fMask = MIM_BACKGROUND;
    info.hbrBack = hbarbrush;
    SetMenuInfo(hmainmenu, info.pack());
    DrawMenuBar(hwndparent);
}

void popupmenu::lthemed_assign(bool value)
{
    lthemed.value = value;
    if (value) {
        const COLORREF themed = 12775167; // RGB(255, 238, 194)
        nhilitecolor = themed;
        // This gives (215, 198, 154). Blue is below 192, so the brightening on the next line uses
        // the larger amounts: 70 yields (255, 255, 224).
        COLORREF d = getdarkcolor(themed, 40);
        fillvertexcolor(getbrightcolor(d, 70, 56), getbrightcolor(d, 24, 16), d, astrpadvertexhilite);
        replacepen(hpenrect, getdarkcolor(themed, 112));
    } else {
        // hpenrect needs no line of its own here, because gethilitecolor replaces it as well.
        nhilitecolor = gethilitecolor();
    }
    highlightset(*this);
}

bool popupmenu::ytranspa(HDC dc)
{
    if (!ytrans)
        return false;
    if (!isDeclared(QStringLiteral("WindowFromDC")))
        declareFunction(QStringLiteral("WindowFromDC"), QStringLiteral("user32"));
    yhwnd = WindowFromDC(dc);
    // The layered style has to be set first, as SetLayeredWindowAttributes fails on a window
    // without it. The other extended styles are kept by OR-ing.
    SetWindowLong(yhwnd, GWL_EXSTYLE, GetWindowLong(yhwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    // Zero counts as not set and becomes 180 of 255, about 71 per cent opaque.
    if (ntranspa == 0)
        ntranspa = 180;
    SetLayeredWindowAttributes(yhwnd, 0, static_cast<std::int16_t>(ntranspa), LWA_ALPHA);
    return true;
}

} // namespace odmenu
