// The popup menu class on the system layer: measuring, drawing in each style
// and state, the colour arithmetic, building and choosing, the messages it
// answers, and that every drawing object it makes goes away again.
#include "popupmenu/popupmenu.h"

#include "platform/forms/messagebox.h"
#include "tests/support/testing_app.h"
#include "tests/support/system_test_support.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <set>

#include <gtest/gtest.h>

using namespace winapi;
using odmenu::popupmenu;

CAMBIALI_TEST_APPLICATION("popupmenu_tests");

namespace {

// The class's protected methods and state, for the tests.
class Probe : public popupmenu {
public:
    Probe() { ok = Init(); }
    bool ok = false;
    using popupmenu::cwebsite;
    using popupmenu::hactivepopup;
    using popupmenu::hdarkpen;
    using popupmenu::hfont;
    using popupmenu::lselectedbykey;
    using popupmenu::ondrawmenuitem;
    using popupmenu::onmeasuremenuitem;
    using popupmenu::popwndproc;
};

COLORREF rgbOf(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

std::string hex(COLORREF c)
{
    char b[32];
    std::snprintf(b, sizeof b, "RGB(%d,%d,%d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return b;
}

class PopupMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = createWindow(QRect(100, 100, 400, 300),
                            [this](HWND h, int m, int w, int l) { return procedure(h, m, w, l); },
                            "Prova");
        for (Kind k : {Kind::DC, Kind::Brush, Kind::Pen, Kind::Region, Kind::Bitmap, Kind::Font,
                       Kind::Menu, Kind::Heap, Kind::Image, Kind::Graphics})
            start[k] = liveObjects(k);
        menu.reset();
        menu = std::make_unique<Probe>();
        ASSERT_TRUE(menu->ok);
        menu->hwndparent = host;
    }
    void TearDown() override
    {
        setIdleHook({});
        clearInput();
        for (int vk : {VK_DOWN, VK_UP, VK_LEFT, VK_RIGHT, VK_ESCAPE})
            dispatchInput({InputEvent::KeyUp, vk});
        menu.reset();
        pumpMessages();
        destroyWindow(host);
        expectCountersBack();
    }

    int procedure(HWND h, int m, int w, int l)
    {
        seen.push_back(m);
        if (m == WM_COMMAND)
            commands.push_back(w);
        return DefWindowProc(h, m, w, l);
    }

    void expectCountersBack()
    {
        for (auto [k, n] : start)
            EXPECT_EQ(liveObjects(k), n) << "kind " << static_cast<int>(k);
    }

    // Builds popup `index` of the texts given.
    HMENU build(std::vector<QString> texts, int firstid = 101, int index = 1,
                std::vector<int> flags = {}, std::vector<QString> images = {})
    {
        menu->createpopupitem(static_cast<int>(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            menu->apopupitem(static_cast<int>(i) + 1) = texts[i];
            if (i < flags.size())
                menu->apopupflags(static_cast<int>(i) + 1) = flags[i];
            if (i < images.size())
                menu->apopupbmp(static_cast<int>(i) + 1) = images[i];
        }
        return menu->createpopup(firstid, index);
    }
    int record(HMENU m, int position)
    {
        MENUITEMINFO info;
        info.fMask = MIIM_DATA;
        Bytes b = info.pack();
        GetMenuItemInfo(m, position, 1, b);
        return MENUITEMINFO::unpack(b).dwItemData;
    }

    // Measures item `position` of popup 1 as the menus ask for it.
    QSize measure(HMENU m, int position)
    {
        menu->nmenupos = 1;
        menu->hactivepopup = m;
        int at = allocTransient(MEASUREITEMSTRUCT::size);
        MEASUREITEMSTRUCT s;
        s.CtlType = ODT_MENU;
        s.itemID = GetMenuItemID(m, position);
        s.itemData = record(m, position);
        Copy2Mem(at, s.pack(), MEASUREITEMSTRUCT::size);
        menu->onmeasuremenuitem(host, at);
        Bytes out;
        CopyMem(out, at, MEASUREITEMSTRUCT::size);
        freeTransient(at);
        MEASUREITEMSTRUCT r = MEASUREITEMSTRUCT::unpack(out);
        return QSize(r.itemWidth, r.itemHeight);
    }

    // Draws item `position` of popup `m` into a fresh bitmap of `size`
    // (white before), as the menus ask for it; returns what was drawn.
    QImage draw(HMENU m, int position, int action, int state, QSize size = QSize(120, 20))
    {
        menu->nmenupos = 1;
        menu->hactivepopup = m;
        HDC dc = CreateCompatibleDC(0);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, size.width(), size.height());
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, RECT{0, 0, size.width(), size.height()}.pack(), white);
        DeleteObject(white);
        int at = allocTransient(DRAWITEMSTRUCT::size);
        DRAWITEMSTRUCT d;
        d.CtlType = ODT_MENU;
        d.itemID = GetMenuItemID(m, position);
        d.itemAction = action;
        d.itemState = state;
        d.hDC = dc;
        d.rcItem = RECT{0, 0, size.width(), size.height()};
        d.itemData = record(m, position);
        Copy2Mem(at, d.pack(), DRAWITEMSTRUCT::size);
        int selected = SelectObject(dc, old); // what the drawing left selected
        SelectObject(dc, bitmap);
        menu->ondrawmenuitem(at);
        freeTransient(at);
        EXPECT_EQ(SelectObject(dc, old), bitmap);
        (void)selected;
        QImage image = bitmapImage(bitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return image;
    }

    HWND host = 0;
    std::unique_ptr<Probe> menu;
    std::map<Kind, int> start;
    std::vector<int> seen;
    std::vector<int> commands;
};

// ---- colour arithmetic ----

TEST_F(PopupMenu, ColourArithmeticGivesTheFiguresOfItsCases)
{
    struct {
        COLORREF got, want;
        const char *what;
    } cases[] = {
        {menu->getbrightcolor(RGB(200, 200, 200), 64, 48), RGB(248, 248, 248), "bright, light"},
        {menu->getbrightcolor(RGB(200, 200, 100), 64, 48), RGB(255, 255, 164), "bright, not light"},
        {menu->getbrightcolor(RGB(200, 200, 200), 64), RGB(255, 255, 255), "bright, capped"},
        {menu->getdarkcolor(RGB(30, 100, 200), 40), RGB(0, 60, 160), "dark, floored"},
    };
    for (auto &c : cases)
        EXPECT_EQ(hex(c.got), hex(c.want)) << c.what;
}

TEST_F(PopupMenu, HighlightColourMixesWindowAndHighlightAtSeventyTwoAndThirty)
{
    int idx[] = {COLOR_WINDOW, COLOR_HIGHLIGHT};
    COLORREF old[] = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT)};
    COLORREF now[] = {RGB(255, 255, 255), RGB(49, 106, 197)};
    SetSysColors(2, idx, now);
    menu->setleftcolor(-1);
    EXPECT_EQ(hex(menu->gethilitecolor()), hex(RGB(198, 215, 242)));
    // the frame pen is the highlight colour itself
    HDC dc = CreateCompatibleDC(0);
    HBITMAP b = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ ob = SelectObject(dc, b);
    HGDIOBJ op = SelectObject(dc, menu->hpenrect);
    MoveToEx(dc, 0, 1, 0);
    LineTo(dc, 4, 1);
    EXPECT_EQ(hex(GetPixel(dc, 2, 1)), hex(RGB(49, 106, 197)));
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(b);
    DeleteDC(dc);
    SetSysColors(2, idx, old);
}

Bytes vertex(COLORREF c) { return popupmenu::word(GetRValue(c) * 256) + popupmenu::word(GetGValue(c) * 256) + popupmenu::word(GetBValue(c) * 256) + Bytes(2, '\0'); }

TEST_F(PopupMenu, LeftColourSetsBandAndPadGradientsFramePenHighlightAndTints)
{
    menu->setleftcolor(RGB(100, 150, 200));
    std::vector<COLORREF> left = {RGB(232, 255, 255), RGB(164, 214, 255), RGB(164, 214, 255), RGB(100, 150, 200)};
    std::vector<COLORREF> pad = {RGB(252, 255, 255), RGB(182, 232, 255), RGB(182, 232, 255), RGB(120, 170, 220)};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(menu->astrleftvertexcolor(i), vertex(left[i - 1])) << "left " << i;
        EXPECT_EQ(menu->astrpadvertexcolor(i), vertex(pad[i - 1])) << "pad " << i;
    }
    EXPECT_EQ(hex(menu->nhilitecolor), hex(RGB(224, 239, 254)));
    menu->setleftcolor(RGB(100, 50, 0));
    EXPECT_DOUBLE_EQ(menu->nred, 42);
    EXPECT_DOUBLE_EQ(menu->ngreen, 21);
    EXPECT_DOUBLE_EQ(menu->nblue, 0);
    // the vertex colour of RGB(255, 128, 0), byte by byte
    EXPECT_EQ(vertex(RGB(255, 128, 0)), Bytes("\x00\xFF\x00\x80\x00\x00\x00\x00", 8));
}

TEST_F(PopupMenu, RightColourAndThemedLookGiveTheirColours)
{
    menu->setrightcolor(RGB(255, 255, 255), false);
    EXPECT_EQ(hex(menu->ndisabledcolor), hex(RGB(255, 255, 255)));
    EXPECT_EQ(hex(menu->ndisabledcolorshadow), hex(RGB(191, 191, 191)));
    // a right colour of -1 is the system menu colour, RGB(212,208,200) here
    menu->setrightcolor(-1, false);
    EXPECT_EQ(hex(menu->ndisabledcolor), hex(RGB(252, 248, 240)));
    EXPECT_EQ(hex(menu->ndisabledcolorshadow), hex(RGB(148, 144, 136)));
    HMENU m = build({"Apri"});
    QImage img = draw(m, 0, ODA_DRAWENTIRE, 0);
    EXPECT_EQ(hex(rgbOf(img.pixel(118, 18))), hex(GetSysColor(COLOR_MENU)));
    MENUINFO mi;
    mi.fMask = MIM_BACKGROUND;
    Bytes mb = mi.pack();
    GetMenuInfo(m, mb);
    EXPECT_EQ(MENUINFO::unpack(mb).hbrBack, menu->hmenubrush(1));
    menu->destroypopup();
    menu->setrightcolor(RGB(255, 255, 255), false);
    COLORREF before = menu->nhilitecolor;
    menu->lthemed = true;
    EXPECT_EQ(hex(menu->nhilitecolor), hex(RGB(255, 238, 194)));
    EXPECT_EQ(hex(menu->ntextshadowcolor), hex(RGB(195, 178, 134)));
    std::vector<COLORREF> padhilite = {RGB(255, 255, 224), RGB(239, 222, 178), RGB(239, 222, 178), RGB(215, 198, 154)};
    std::vector<COLORREF> item = {RGB(255, 255, 255), RGB(231, 214, 170), RGB(215, 198, 154), RGB(255, 238, 194)};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(menu->astrpadvertexhilite(i), vertex(padhilite[i - 1])) << i;
        EXPECT_EQ(menu->astritemvertexhilite(i), vertex(item[i - 1])) << i;
    }
    menu->lthemed = false;
    EXPECT_EQ(hex(menu->nhilitecolor), hex(before));
}

TEST_F(PopupMenu, GradientFillsPutTheirMiddleVerticesHalfWay)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP b = CreateCompatibleBitmap(dc, 40, 30);
    HGDIOBJ ob = SelectObject(dc, b);
    odmenu::array1<Bytes> v(4);
    // two gradients that meet with a step: black to red, then blue to white
    menu->fillvertexcolor2(RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 0, 200), RGB(255, 255, 255), v);
    menu->horzgradientfill(dc, 10, 0, 31, 20, v);
    EXPECT_EQ(hex(GetPixel(dc, 10, 5)), hex(RGB(0, 0, 0)));
    EXPECT_EQ(hex(GetPixel(dc, 20, 5)), hex(RGB(0, 0, 200))); // the right half starts at column 20
    EXPECT_EQ(GetRValue(GetPixel(dc, 19, 5)), 180);            // 9/10 of the way to red
    menu->vertgradientfill(dc, 0, 0, 8, 25, v);
    EXPECT_EQ(hex(GetPixel(dc, 3, 12)), hex(RGB(0, 0, 200))); // the lower half starts at row 12
    EXPECT_EQ(hex(GetPixel(dc, 3, 0)), hex(RGB(0, 0, 0)));
    SelectObject(dc, ob);
    DeleteObject(b);
    DeleteDC(dc);
}

// ---- measuring ----

TEST_F(PopupMenu, ItemsAreMeasuredFromTheirTextWithTheBandAndSeparatorsAreFivePixelsHigh)
{
    HMENU m = build({"Apri", "", "Salva"});
    HDC dc = GetDC(host);
    HGDIOBJ old = SelectObject(dc, menu->hfont);
    Bytes s;
    GetTextExtentPoint32(dc, "Apri", 4, s);
    SelectObject(dc, old);
    ReleaseDC(host, dc);
    SIZE text = SIZE::unpack(s);
    ASSERT_EQ(menu->nxmenucheck, 13);
    struct {
        bool gradient;
        int position;
        QSize want;
    } cases[] = {
        {false, 0, QSize(text.cx + 33, text.cy + 7)},
        {true, 0, QSize(text.cx + 37, text.cy + 7)},
        {false, 1, QSize(0, 5)},
        {true, 1, QSize(0, 5)},
    };
    for (auto &c : cases) {
        menu->lusegradient = c.gradient;
        EXPECT_EQ(measure(m, c.position), c.want) << c.gradient << " " << c.position;
    }
}

// ---- drawing ----

struct Look {
    const char *name;
    COLORREF left, right;
};

TEST_F(PopupMenu, AnUnselectedItemHasTheLeftBandTheRightBackgroundAndTextInTheTextColour)
{
    menu->setleftcolor(RGB(100, 150, 200));
    menu->setrightcolor(RGB(250, 250, 240), false);
    HMENU m = build({"Apri"});
    QImage img = draw(m, 0, ODA_DRAWENTIRE, 0);
    const int W = 13 + 8;
    EXPECT_EQ(hex(rgbOf(img.pixel(1, 1))), hex(RGB(100, 150, 200)));     // band
    EXPECT_EQ(hex(rgbOf(img.pixel(W - 1, 18))), hex(RGB(100, 150, 200))); // band's last column
    EXPECT_EQ(hex(rgbOf(img.pixel(W, 18))), hex(RGB(250, 250, 240)));     // background from W
    EXPECT_EQ(hex(rgbOf(img.pixel(118, 18))), hex(RGB(250, 250, 240)));
    bool text = false;
    for (int x = W + 7; x < 70; ++x)
        for (int y = 3; y < 17; ++y)
            text = text || rgbOf(img.pixel(x, y)) == menu->ntextcolor;
    EXPECT_TRUE(text);
}

TEST_F(PopupMenu, SelectedItemsTakeTheShapeOfTheHighlightStyle)
{
    menu->setleftcolor(RGB(100, 150, 200)); // highlight RGB(224,239,254), frame RGB(136,186,236)
    menu->setrightcolor(RGB(250, 250, 240), false);
    const COLORREF hi = RGB(224, 239, 254), frame = RGB(136, 186, 236);
    const int W = 21;
    // a 16 by 16 bitmap for the item with an image
    QString bmp = QDir::temp().filePath("odmenu_test_image.BMP");
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 255));
    pic.save(bmp, "BMP");
    HMENU m = build({"Con", "Senza"}, 101, 1, {}, {bmp});
    struct {
        int style;
        bool image;
        int start;   // where the text highlight's frame begins
        bool box;    // a rounded box over the band
        bool rounded;
    } cases[] = {
        {0, true, 0, false, false},       {0, false, 0, false, false},
        {1, true, 0, false, false},       {1, false, W + 2, false, false},
        {16, true, 0, false, true},       {16, false, 0, false, true},
        {17, true, 0, false, true},       {17, false, W + 2, false, true},
        {32, true, W + 2, true, false},   {32, false, W + 2, true, false},
        {33, true, W + 2, true, false},   {33, false, W + 2, false, false},
        {48, true, W + 2, true, true},    {48, false, W + 2, true, true},
        {49, true, W + 2, true, true},    {49, false, W + 2, false, true},
    };
    for (auto &c : cases) {
        menu->nhilitestyle = c.style;
        QImage img = draw(m, c.image ? 0 : 1, ODA_DRAWENTIRE, ODS_SELECTED);
        std::string what = std::to_string(c.style) + (c.image ? " image" : " no image");
        // the frame's left edge in the middle row, the highlight just inside it
        EXPECT_EQ(hex(rgbOf(img.pixel(c.start, 10))), hex(frame)) << what;
        EXPECT_EQ(hex(rgbOf(img.pixel(c.start + 1, 10))), hex(hi)) << what;
        EXPECT_EQ(hex(rgbOf(img.pixel(110, 10))), hex(hi)) << what;
        // a rounded frame leaves its corner out; a rectangle has it in the frame colour
        EXPECT_EQ(rgbOf(img.pixel(119, 0)) == frame, !c.rounded) << what;
        // left of a highlight that starts after the band: the band, painted
        // with the highlight's brush, and no frame
        if (c.start > 0 && !c.box) {
            EXPECT_EQ(hex(rgbOf(img.pixel(0, 10))), hex(hi)) << what;
            EXPECT_EQ(hex(rgbOf(img.pixel(W - 1, 10))), hex(hi)) << what;
            EXPECT_EQ(hex(rgbOf(img.pixel(W + 1, 10))), hex(RGB(255, 255, 255))) << what; // the gap
        }
        if (c.box) {
            EXPECT_EQ(hex(rgbOf(img.pixel(0, 10))), hex(frame)) << what;
            EXPECT_EQ(hex(rgbOf(img.pixel(W - 2, 10))), hex(frame)) << what; // its right edge at W - 2
            EXPECT_NE(rgbOf(img.pixel(0, 0)), frame) << what;
        }
    }
    menu.reset(); // the bitmap of the item goes with the popups
    QFile::remove(bmp);
}

TEST_F(PopupMenu, DisabledKeyedDisabledGlassyAndHyperlinkItemsDrawInTheirColours)
{
    menu->setleftcolor(RGB(100, 150, 200));
    menu->setrightcolor(RGB(250, 250, 240), false); // disabled RGB(255,255,255) and RGB(186,186,176)
    const COLORREF right = RGB(250, 250, 240), frame = RGB(136, 186, 236), hi = RGB(224, 239, 254);
    HMENU m = build({"Apri", "Sito"}, 101, 1, {0, 1});
    auto has = [](const QImage &img, COLORREF c, QRect r) {
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (rgbOf(img.pixel(x, y)) == c)
                    return true;
        return false;
    };
    const QRect text(28, 2, 60, 16);

    // disabled: two-colour text on the right colour, no highlight under the mouse
    QImage disabled = draw(m, 0, ODA_DRAWENTIRE, ODS_DISABLED);
    EXPECT_TRUE(has(disabled, menu->ndisabledcolorshadow, text));
    EXPECT_TRUE(has(disabled, menu->ndisabledcolor, text));
    EXPECT_FALSE(has(disabled, menu->ntextcolor, text));
    EXPECT_EQ(hex(rgbOf(disabled.pixel(118, 18))), hex(right));
    QImage hovered = draw(m, 0, ODA_SELECT, ODS_SELECTED | ODS_DISABLED);
    EXPECT_EQ(hex(rgbOf(hovered.pixel(60, 10))), hex(RGB(255, 255, 255))) << "nothing drawn";

    // keyed-disabled: reached with an arrow key, framed and filled with the right colour
    dispatchInput({InputEvent::KeyDown, VK_DOWN});
    QImage keyed = draw(m, 0, ODA_SELECT, ODS_SELECTED | ODS_DISABLED);
    EXPECT_EQ(hex(rgbOf(keyed.pixel(0, 10))), hex(frame));
    EXPECT_EQ(hex(rgbOf(keyed.pixel(118, 18))), hex(right));
    EXPECT_TRUE(has(keyed, menu->ndisabledcolorshadow, text));
    EXPECT_TRUE(menu->lselectedbykey);
    // never the glassy look
    menu->lglassy = true;
    keyed = draw(m, 0, ODA_SELECT, ODS_SELECTED | ODS_DISABLED);
    EXPECT_EQ(hex(rgbOf(keyed.pixel(118, 18))), hex(right));
    dispatchInput({InputEvent::KeyUp, VK_DOWN});

    // glassy: the two halves of the item gradient inside an unfilled frame
    QImage glassy = draw(m, 0, ODA_DRAWENTIRE, ODS_SELECTED);
    EXPECT_EQ(hex(rgbOf(glassy.pixel(0, 10))), hex(frame));
    // rows 0 to 10 shade from white to RGB(200,215,230), rows 10 to 20 from
    // RGB(184,199,214) to the highlight: row 1 is a tenth of the way
    EXPECT_EQ(hex(rgbOf(glassy.pixel(118, 1))), hex(RGB(249, 251, 252)));
    EXPECT_EQ(hex(rgbOf(glassy.pixel(118, 10))), hex(RGB(184, 199, 214)));
    EXPECT_EQ(hex(rgbOf(glassy.pixel(118, 15))), hex(RGB(204, 219, 234)));
    menu->lglassy = false;

    // a selected hyperlink: underlined font, hand cursor, its text kept
    SetCursor(LoadCursor(0, IDC_ARROW));
    QImage link = draw(m, 1, ODA_SELECT, ODS_SELECTED);
    EXPECT_EQ(hex(rgbOf(link.pixel(118, 18))), hex(hi));
    EXPECT_EQ(API_GetCursor(), LoadCursor(0, IDC_HAND));
    EXPECT_EQ(menu->cwebsite, QStringLiteral("Sito"));
    QImage plainlink = draw(m, 1, ODA_SELECT, 0);
    EXPECT_EQ(API_GetCursor(), LoadCursor(0, IDC_ARROW));
    EXPECT_TRUE(menu->cwebsite.isEmpty());
    // underlined: the selected drawing has a text-coloured row the plain one lacks
    int rowsSel = 0, rowsPlain = 0;
    for (int y = 2; y < 19; ++y) {
        int a = 0, b = 0;
        for (int x = 28; x < 60; ++x) {
            a += rgbOf(link.pixel(x, y)) == menu->ntexthilitecolor;
            b += rgbOf(plainlink.pixel(x, y)) == menu->ntextcolor;
        }
        rowsSel += a > 12;
        rowsPlain += b > 12;
    }
    EXPECT_GT(rowsSel, rowsPlain);
}

TEST_F(PopupMenu, TranslucentPopupsAreLayeredAtTheirOpacity)
{
    HMENU m = build({"Apri"});
    draw(m, 0, ODA_DRAWENTIRE, 0);
    EXPECT_EQ(menu->yhwnd, 0) << "translucency off makes nothing layered";
    menu->ytrans = true;
    HWND popupwindow = createWindow(QRect(0, 0, 50, 50), nullptr);
    for (auto [set, want] : {std::pair{0, 180}, std::pair{150, 150}}) {
        menu->ntranspa = set;
        HDC dc = GetDC(popupwindow);
        menu->ytranspa(dc);
        ReleaseDC(popupwindow, dc);
        EXPECT_EQ(menu->yhwnd, popupwindow);
        EXPECT_EQ(layeredAlpha(popupwindow), want);
    }
    destroyWindow(popupwindow);
}

TEST_F(PopupMenu, ADisabledImageIsGreyedWithTheLeftColourTintAndKeepsItsKeyColour)
{
    menu->setleftcolor(RGB(100, 50, 0));
    QString bmp = QDir::temp().filePath("odmenu_test_grey.BMP");
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 255)); // the key colour, from the top-left pixel
    pic.setPixel(5, 5, qRgb(20, 20, 10));
    pic.save(bmp, "BMP");
    HMENU m = build({"Apri"}, 101, 1, {}, {bmp});
    QImage img = draw(m, 0, ODA_DRAWENTIRE, ODS_DISABLED);
    const int ix = (21 - 16) / 2, iy = (20 - 16) / 2;
    EXPECT_EQ(hex(rgbOf(img.pixel(ix + 5, iy + 5))), hex(RGB(51, 30, 9)));
    EXPECT_EQ(hex(rgbOf(img.pixel(ix + 1, iy + 1))), hex(RGB(100, 50, 0))) << "key colour left out";
    QImage enabled = draw(m, 0, ODA_DRAWENTIRE, 0);
    EXPECT_EQ(hex(rgbOf(enabled.pixel(ix + 5, iy + 5))), hex(RGB(20, 20, 10)));
    menu.reset();
    QFile::remove(bmp);
}

TEST_F(PopupMenu, SeparatorsRunFromLeftOfTheItemWithSystemColoursElseFromTheText)
{
    HMENU m = build({"Apri", ""});
    QImage plain = draw(m, 1, ODA_DRAWENTIRE, 0, QSize(120, 5));
    COLORREF dark = menu->ndisabledcolorshadow, light = menu->ndisabledcolor;
    EXPECT_EQ(hex(rgbOf(plain.pixel(0, 2))), hex(dark));
    EXPECT_EQ(hex(rgbOf(plain.pixel(0, 3))), hex(light));
    EXPECT_EQ(hex(rgbOf(plain.pixel(118, 2))), hex(dark));
    EXPECT_NE(rgbOf(plain.pixel(119, 2)), dark) << "LineTo leaves out R - 1";
    menu->setrightcolor(RGB(250, 250, 240), false);
    QImage coloured = draw(m, 1, ODA_DRAWENTIRE, 0, QSize(120, 5));
    EXPECT_EQ(hex(rgbOf(coloured.pixel(27, 2))), hex(RGB(250, 250, 240)));
    EXPECT_EQ(hex(rgbOf(coloured.pixel(28, 2))), hex(menu->ndisabledcolorshadow));
}

TEST_F(PopupMenu, WithTheGradientBandTheBandShadesFromLightToTheLeftColourAndIsTwoPixelsWider)
{
    menu->setleftcolor(RGB(100, 150, 200));
    menu->setrightcolor(RGB(250, 250, 240), false);
    menu->lusegradient = true;
    HMENU m = build({"Apri"});
    QImage img = draw(m, 0, ODA_DRAWENTIRE, 0);
    // the band is 23 wide: halves of 11 and 12 columns
    EXPECT_EQ(hex(rgbOf(img.pixel(0, 10))), hex(RGB(232, 255, 255)));
    EXPECT_EQ(hex(rgbOf(img.pixel(11, 10))), hex(RGB(164, 214, 255)));
    EXPECT_EQ(hex(rgbOf(img.pixel(22, 10))).substr(0, 4), "RGB(");
    EXPECT_LT(GetRValue(rgbOf(img.pixel(22, 10))), 110);
    EXPECT_EQ(hex(rgbOf(img.pixel(23, 10))), hex(RGB(250, 250, 240)));
    // the text starts 30 pixels in
    int first = -1;
    for (int x = 23; x < 60 && first < 0; ++x)
        for (int y = 0; y < 20; ++y)
            if (rgbOf(img.pixel(x, y)) != RGB(250, 250, 240)) {
                first = x;
                break;
            }
    EXPECT_GE(first, 30);
    EXPECT_LE(first, 31);
    // separators then start at the text, not left of the item
    menu->setrightcolor(GetSysColor(COLOR_MENU), true);
    menu->setleftcolor(-1);
    HMENU s = build({"Apri", ""}, 201, 2);
    QImage sep = draw(s, 1, ODA_DRAWENTIRE, 0, QSize(120, 5));
    EXPECT_NE(rgbOf(sep.pixel(29, 2)), menu->ndisabledcolorshadow);
    EXPECT_EQ(hex(rgbOf(sep.pixel(30, 2))), hex(menu->ndisabledcolorshadow));
}

// A sheet of popup items in each style and state, and of a drop-down of a
// menu bar with its pressed pad, for a person to look at: set
// POPUPMENU_PICTURES_PNG to the file to write.
TEST_F(PopupMenu, PictureSheet)
{
    QString out = qEnvironmentVariable("POPUPMENU_PICTURES_PNG");
    if (out.isEmpty())
        GTEST_SKIP() << "POPUPMENU_PICTURES_PNG not set";
    QString bmp = QDir::temp().filePath("odmenu_sheet.BMP");
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 255));
    QPainter pp(&pic);
    pp.setBrush(QColor(200, 60, 30));
    pp.setPen(QColor(90, 20, 10));
    pp.drawEllipse(2, 2, 11, 11);
    pp.end();
    pic.save(bmp, "BMP");
    struct Style {
        const char *name;
        std::function<void(Probe &)> set;
    } styles[] = {
        {"flat", [](Probe &) {}},
        {"gradient, rounded 48", [](Probe &p) { p.lusegradient = true; p.nhilitestyle = 48; p.setleftcolor(RGB(90, 140, 200)); }},
        {"glassy 17", [](Probe &p) { p.lglassy = true; p.nhilitestyle = 17; p.setleftcolor(RGB(120, 170, 90)); }},
        {"themed, enhanced", [](Probe &p) { p.lthemed = true; p.lenhancedhilite = true; p.nhilitestyle = 16; }},
        {"bold, white right", [](Probe &p) { p.lhiliteusefontbold = true; p.setrightcolor(RGB(255, 255, 255), false); p.setleftcolor(RGB(200, 120, 60)); }},
    };
    struct State {
        const char *name;
        int position, action, state;
        bool arrow;
    } states[] = {
        {"normal", 0, ODA_DRAWENTIRE, 0, false},
        {"selected", 0, ODA_DRAWENTIRE, ODS_SELECTED, false},
        {"disabled", 0, ODA_DRAWENTIRE, ODS_DISABLED, false},
        {"keyed-disabled", 0, ODA_SELECT, ODS_SELECTED | ODS_DISABLED, true},
        {"hyperlink selected", 1, ODA_SELECT, ODS_SELECTED, false},
        {"separator", 2, ODA_DRAWENTIRE, 0, false},
        {"no image, selected", 3, ODA_DRAWENTIRE, ODS_SELECTED, false},
    };
    const int cw = 170, ch = 22;
    QImage sheet(150 + cw * 5, 24 + ch * 7 + 220, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setPen(Qt::black);
    for (int s = 0; s < 5; ++s) {
        menu.reset();
        menu = std::make_unique<Probe>();
        menu->hwndparent = host;
        styles[s].set(*menu);
        HMENU m = build({"Apri\tCtrl+A", "www.esempio.it", "", "Senza immagine"}, 101, 1, {0, 1, 0, 0},
                        {bmp, bmp});
        p.drawText(150 + s * cw, 14, QString::fromLatin1(styles[s].name));
        for (int k = 0; k < 7; ++k) {
            if (s == 0)
                p.drawText(4, 24 + k * ch + 15, QString::fromLatin1(states[k].name));
            if (states[k].arrow)
                dispatchInput({InputEvent::KeyDown, VK_DOWN});
            QImage item = draw(m, states[k].position, states[k].action, states[k].state,
                               QSize(cw - 10, states[k].position == 2 ? 5 : 20));
            if (states[k].arrow)
                dispatchInput({InputEvent::KeyUp, VK_DOWN});
            p.drawImage(150 + s * cw, 24 + k * ch, item);
        }
    }
    // a drop-down of a bar, its pressed pad and its join, translucent
    menu.reset();
    menu = std::make_unique<Probe>();
    menu->hwndparent = host;
    menu->lusegradient = true;
    menu->ytrans = true;
    menu->setleftcolor(RGB(90, 140, 200));
    menu->lusegradientpad = true;
    build({"&Apri\tCtrl+A", "&Salva", "", "&Esci"}, 1001, 1, {}, {bmp});
    HMENU bar = CreateMenu();
    AppendMenuStr(bar, MF_POPUP, menu->hpopmenu(1), "&File");
    SetMenu(host, bar);
    menu->hmainmenu = bar;
    menu->setsubmenu(1, 1);
    menu->bindmessages();
    QImage shot;
    auto shared = std::make_shared<int>(0);
    setIdleHook([&, shared] {
        if ((*shared)++ == 0) {
            Bytes r;
            GetWindowRect(openMenuWindow(0), r);
            RECT w = RECT::unpack(r);
            postInput({InputEvent::MouseMove, 0, w.left + 40, w.top + 3 + 20 + 10});
        } else if (*shared == 2) {
            shot = screenImage(QRect(95, 95, 300, 200));
            postInput({InputEvent::KeyDown, VK_ESCAPE});
        } else {
            postInput({InputEvent::KeyUp, VK_ESCAPE});
            postInput({InputEvent::KeyDown, VK_ESCAPE});
        }
    });
    Bytes b = MENUBARINFO{}.pack();
    GetMenuBarInfo(host, OBJID_MENU, 1, b);
    RECT pad = MENUBARINFO::unpack(b).rcBar;
    PostMessage(host, WM_NCLBUTTONDOWN, HTMENU, MAKELONG((pad.left + pad.right) / 2, (pad.top + pad.bottom) / 2));
    pumpMessages();
    dispatchInput({InputEvent::KeyUp, VK_ESCAPE});
    setIdleHook({});
    ASSERT_FALSE(shot.isNull());
    p.drawText(4, 24 + 7 * ch + 20, QStringLiteral("drop-down, gradient pad, translucent"));
    p.drawImage(150, 24 + 7 * ch + 8, shot);
    p.end();
    menu->setsubmenu(1, 0);
    SetMenu(host, 0);
    DestroyMenu(bar);
    menu.reset();
    EXPECT_TRUE(sheet.save(out));
    QFile::remove(bmp);
}

// ---- building and choosing ----

class Chooser : public PopupMenu {
protected:
    static void key(int vk) { postInput({InputEvent::KeyDown, vk}); }
    static void typed(char c) { postInput({InputEvent::Char, c}); }
    void script(std::vector<std::function<void()>> steps) { testsupport::scriptIdle(std::move(steps)); }
    // the centre of item `index` of the popup open at `level` (items `h` high)
    static QPoint itemCentre(int level, int index, int h)
    {
        Bytes r;
        GetWindowRect(openMenuWindow(level), r);
        RECT w = RECT::unpack(r);
        return QPoint(w.left + 3 + 30, w.top + 3 + index * h + h / 2);
    }
};

TEST_F(Chooser, ChoicesAreCountedFromTheFirstIdAndNoCommandReachesTheHost)
{
    HMENU first = build({"&Uno", "&Due", "&Tre"}, 11, 1);
    build({"Sub uno"}, 31, 2);
    menu->setsubpopup(first, 3, 2);
    menu->nfirstid = 11;
    int h = measure(first, 0).height();
    menu->nmenupos = 0;
    menu->hactivepopup = 0;
    struct {
        const char *what;
        std::vector<std::function<void()>> steps;
        int want;
    } cases[] = {
        {"first by the mouse", {[h] { postInput({InputEvent::MouseMove, 0, itemCentre(0, 0, h).x(), itemCentre(0, 0, h).y()}); }, [] { key(VK_RETURN); }}, 1},
        {"second by its access key", {[] { typed('d'); }}, 2},
        {"cancelled", {[] { key(VK_ESCAPE); }}, 0},
        {"submenu item", {[] { key(VK_UP); }, [] { key(VK_RIGHT); }, [] { key(VK_RETURN); }}, 21},
    };
    menu->createpopupitem(0);
    for (auto &c : cases) {
        script(c.steps);
        seen.clear();
        setCursorPos(150, 150);
        EXPECT_EQ(menu->activatepopup(), c.want) << c.what;
        EXPECT_TRUE(commands.empty()) << c.what;
        EXPECT_FALSE(isBound(host, WM_MENUSELECT)) << "routing removed after " << c.what;
        for (int m : {WM_MEASUREITEM, WM_DRAWITEM, WM_INITMENUPOPUP, WM_MENUSELECT})
            EXPECT_EQ(std::count(seen.begin(), seen.end(), m), 0) << c.what << " " << m;
        pumpMessages();
        EXPECT_TRUE(commands.empty()) << c.what;
    }
}

TEST_F(Chooser, UnderAControlThePopupOpensAtItsBottomLeftPlusTheOffset)
{
    build({"Uno", "Due"});
    QRect control(10, 20, 50, 15);
    RECT opened;
    script({[&] {
        Bytes r;
        GetWindowRect(openMenuWindow(0), r);
        opened = RECT::unpack(r);
        key(VK_ESCAPE);
    }});
    EXPECT_EQ(menu->activatepopup(&control, 4), 0);
    Bytes p = POINT{10, 20 + 15 + 4}.pack();
    ClientToScreen(host, p);
    EXPECT_EQ(opened.left, POINT::unpack(p).x);
    EXPECT_EQ(opened.top, POINT::unpack(p).y);
    dispatchInput({InputEvent::KeyUp, VK_ESCAPE});
}

TEST_F(Chooser, AccessKeysChooseEnabledItemsOnlyAndMatchBothCases)
{
    HMENU m = build({"&Salva", "&apri", "E&sci"});
    menu->disablepopupitem(1, 3);
    struct {
        char c;
        int want;
    } cases[] = {{'s', MAKELONG(0, MNC_EXECUTE)}, {'S', MAKELONG(0, MNC_EXECUTE)},
                 {'a', MAKELONG(1, MNC_EXECUTE)}, {'A', 0}, {'x', 0}};
    for (auto &c : cases)
        EXPECT_EQ(menu->onmenuchar(c.c, m), c.want) << c.c;
    menu->disablepopupitem(1, 1);
    EXPECT_EQ(menu->onmenuchar('s', m), 0) << "only the disabled E&sci is left";
}

TEST_F(Chooser, LongTextsAreCutToTheRecordAndReadByTheirLength)
{
    QString seventy = QString(60, QLatin1Char('a')) + QStringLiteral("&bcdefghij");
    HMENU m = build({seventy, "x&z"});
    auto r = odmenu::readrecord(record(m, 0));
    EXPECT_EQ(r.length, 64);
    EXPECT_EQ(r.text, (QString(60, QLatin1Char('a')) + QStringLiteral("&bcd")).toStdString());
    // the record after it is untouched: its length is still 3
    EXPECT_EQ(odmenu::readrecord(record(m, 1)).length, 3);
    // a 64-byte text has no terminator: its access key is still found
    EXPECT_EQ(menu->onmenuchar('b', m), MAKELONG(0, MNC_EXECUTE));
}

TEST_F(Chooser, SkipForExpressionsDecideAtEveryOpening)
{
    menu->createpopupitem(2);
    menu->apopupitem(1) = "Uno";
    menu->apopupitem(2) = "Due";
    menu->apopupflags(2) = 16;
    menu->acmdskipforitem(2) = "nrighe = 0 OR bloccato";
    menu->askipforvalues[QStringLiteral("nrighe")] = 0;
    menu->askipforvalues[QStringLiteral("bloccato")] = false;
    HMENU m = menu->createpopup(101, 1);
    auto state = [&] {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE;
        Bytes b = info.pack();
        GetMenuItemInfo(m, 1, 1, b);
        return MENUITEMINFO::unpack(b).fState & 3;
    };
    menu->oninitmenupopup(host, m, 0);
    EXPECT_NE(state(), 0);
    menu->askipforvalues[QStringLiteral("nrighe")] = 3;
    menu->oninitmenupopup(host, m, 0);
    EXPECT_EQ(state(), 0);
    // a name outside the list is an error, not a lookup elsewhere
    menu->askipforvalues.erase(QStringLiteral("bloccato"));
    EXPECT_ANY_THROW(menu->oninitmenupopup(host, m, 0));
}

TEST_F(Chooser, FlagTwoComesFromTheLoadedImageAloneAndDestroyingFreesEverything)
{
    ASSERT_FALSE(isDeclared("GdiplusStartup"));
    menu->gdiplus_start();
    QString png = QDir::temp().filePath("odmenu_alpha.png");
    QImage alpha(16, 16, QImage::Format_ARGB32);
    alpha.fill(QColor(0, 0, 255, 128));
    alpha.save(png, "PNG");
    QString jpg = QDir::temp().filePath("odmenu_plain.jpg");
    QImage plain(16, 16, QImage::Format_RGB32);
    plain.fill(Qt::red);
    plain.save(jpg, "JPG");
    HMENU m = build({"Alfa", "Piano", "Mancante", ""}, 101, 1, {0, 2, 0, 16},
                    {png, jpg, "/non/esiste.png", png});
    struct {
        int position, flags;
        bool image;
    } cases[] = {{0, 2, true}, {1, 0, true}, {2, 0, false}, {3, 0, false}};
    for (auto &c : cases) {
        auto r = odmenu::readrecord(record(m, c.position));
        EXPECT_EQ(r.flags, c.flags) << c.position;
        EXPECT_EQ(r.image != 0, c.image) << c.position;
    }
    EXPECT_EQ(menu->agdipimage.count(), 2);
    // the alpha image is drawn by the image library, disabled from a bitmap
    QImage on = draw(m, 0, ODA_DRAWENTIRE, 0);
    QRgb px = on.pixel(2 + 8, 2 + 8);
    EXPECT_GT(qBlue(px), qRed(px));
    draw(m, 0, ODA_DRAWENTIRE, ODS_DISABLED);
    menu->destroypopup();
    menu->destroypopup(); // again: nothing
    EXPECT_EQ(menu->hpopmenu.count(), 1);
    EXPECT_EQ(menu->hpopmenu(1), 0);
    EXPECT_EQ(liveObjects(Kind::Image), start[Kind::Image]);
    EXPECT_EQ(liveObjects(Kind::Bitmap), start[Kind::Bitmap]);
    EXPECT_EQ(liveObjects(Kind::Brush), start[Kind::Brush] + 0 + (menu->hbarbrush != 0))
        << "popup brushes gone";
    menu->gdiplus_end();
    EXPECT_FALSE(isDeclared("GdiplusStartup"));
    QFile::remove(png);
    QFile::remove(jpg);
}

// ---- creation, declarations ----

TEST(PopupMenuLife, DeclarationsAreMadeOnceAndReleasedByTheObjectThatMadeThem)
{
    for (const Declaration &d : declaredFunctions())
        releaseFunction(d.alias);
    auto first = popupmenu::create();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->lcleardll);
    EXPECT_TRUE(isDeclared("CopyMem2Num"));
    EXPECT_TRUE(isDeclared("SystemParametersInfoStr"));
    EXPECT_TRUE(isDeclared("IsThemeActive"));
    auto second = popupmenu::create();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->lcleardll);
    second.reset();
    EXPECT_TRUE(isDeclared("CreatePopupMenu")) << "the second releases nothing";
    first->ytrans = true;
    HWND w = createWindow(QRect(0, 0, 40, 40), nullptr);
    HDC dc = GetDC(w);
    first->ytranspa(dc);
    ReleaseDC(w, dc);
    destroyWindow(w);
    first.reset();
    std::set<QString> left;
    for (const Declaration &d : declaredFunctions())
        left.insert(d.alias);
    EXPECT_EQ(left, (std::set<QString>{"ExtTextOut", "SetWindowLong", "SetLayeredWindowAttributes",
                                       "WindowFromDC"}));
    for (const Declaration &d : declaredFunctions())
        releaseFunction(d.alias);
}

TEST(PopupMenuLife, AHeapThatCannotBeMadeFailsCreationAfterTheStopBox)
{
    for (const Declaration &d : declaredFunctions())
        releaseFunction(d.alias);
    std::vector<forms::Message> boxes;
    forms::MessageBox::setResponder([&](const forms::Message &m) {
        boxes.push_back(m);
        return forms::Answer::Ok;
    });
    setHeapCreateFails(true);
    auto object = popupmenu::create();
    setHeapCreateFails(false);
    forms::MessageBox::setResponder({});
    EXPECT_FALSE(object);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral(" ***  ATTENTION  ***"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Heap Memory cannot be created !! "));
    EXPECT_EQ(boxes[0].icon, forms::MessageIcon::Critical);
    EXPECT_FALSE(isDeclared("CreatePopupMenu"));
}

TEST(PopupMenuLife, SettingTheGradientBandTurnsFullSeparatorLinesTheOtherWay)
{
    auto m = popupmenu::create();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->lfullrectline);
    m->lusegradient = true;
    EXPECT_FALSE(m->lfullrectline);
    m->lusegradient = false;
    EXPECT_TRUE(m->lfullrectline);
}


// ---- on a menu bar made through the system layer ----

class OnABar : public Chooser, public odmenu::selectionowner {
protected:
    void SetUp() override
    {
        Chooser::SetUp();
        useManualClock(true);
        build({"&Apri", "&Sito", "&Esci"}, 1001, 1, {0, 1, 0});
        build({"&Taglia", "&Copia"}, 2001, 2);
        bar = CreateMenu();
        AppendMenuStr(bar, MF_POPUP, menu->hpopmenu(1), "&File");
        AppendMenuStr(bar, MF_POPUP, menu->hpopmenu(2), "&Modifica");
        SetMenu(host, bar);
        menu->hmainmenu = bar;
        menu->setsubmenu(1, 1);
        menu->setsubmenu(2, 2);
        menu->oparent = this;
        menu->bindmessages();
        setShellOpener([this](const QString &f) {
            opened.push_back(f);
            return true;
        });
        itemheight = 0;
    }
    void TearDown() override
    {
        setShellOpener({});
        // the pads let go of the object's popups before the bar goes
        menu->setsubmenu(1, 0);
        menu->setsubmenu(2, 0);
        SetMenu(host, 0);
        DestroyMenu(bar);
        menu.reset();
        useManualClock(false);
        Chooser::TearDown();
    }
    void onselection(int menuindex, int wparam) override { selections.push_back({menuindex, wparam}); }
    QPoint padCentre(int pad)
    {
        Bytes b = MENUBARINFO{}.pack();
        GetMenuBarInfo(host, OBJID_MENU, pad, b);
        RECT r = MENUBARINFO::unpack(b).rcBar;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void clickPad(int pad)
    {
        QPoint p = padCentre(pad);
        PostMessage(host, WM_NCLBUTTONDOWN, HTMENU, MAKELONG(p.x(), p.y()));
        pumpMessages();
        dispatchInput({InputEvent::KeyUp, VK_ESCAPE});
    }
    QPoint item(int index)
    {
        Bytes r;
        GetWindowRect(openMenuWindow(0), r);
        RECT w = RECT::unpack(r);
        int h = (w.bottom - w.top - 6) / 3;
        return QPoint(w.left + 3 + 30, w.top + 3 + index * h + h / 2);
    }
    void moveTo(QPoint p) { postInput({InputEvent::MouseMove, 0, p.x(), p.y()}); }
    HMENU bar = 0;
    int itemheight = 0;
    std::vector<std::pair<int, int>> selections;
    std::vector<QString> opened;
};

TEST_F(OnABar, AChoiceReachesTheCallbackOnceAfterTheMenuAndAHyperlinkTheOpenerInstead)
{
    script({[this] { moveTo(item(2)); }, [] { key(VK_RETURN); }});
    clickPad(1);
    EXPECT_EQ(selections, (std::vector<std::pair<int, int>>{{1, 1003}}));
    EXPECT_TRUE(commands.empty()) << "the host never sees the command";
    EXPECT_EQ(menu->nmenupos, 0);
    EXPECT_FALSE(isBound(host, WM_ENTERIDLE));

    selections.clear();
    script({[this] { moveTo(item(1)); }, [] { key(VK_RETURN); }});
    clickPad(1);
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(opened, (std::vector<QString>{"&Sito"}));
    EXPECT_TRUE(menu->cwebsite.isEmpty());
}

TEST_F(OnABar, AnAccessKeyChoosesItsOwnItemEvenWithAHyperlinkUnderTheHighlight)
{
    script({[this] { moveTo(item(1)); }, [] { typed('e'); }});
    clickPad(1);
    EXPECT_EQ(selections, (std::vector<std::pair<int, int>>{{1, 1003}}));
    EXPECT_TRUE(opened.empty());
    // a command whose item the highlight never reached (chosen by its key
    // without being drawn): the item decides, not what was drawn last
    selections.clear();
    menu->cwebsite = QStringLiteral("&Sito");
    SendMessage(host, WM_COMMAND, 1001, 0);
    pumpMessages();
    EXPECT_EQ(selections, (std::vector<std::pair<int, int>>{{1, 1001}}));
    EXPECT_TRUE(opened.empty());
    menu->cwebsite.clear();
    SendMessage(host, WM_COMMAND, 1002, 0);
    pumpMessages();
    EXPECT_EQ(opened, (std::vector<QString>{"&Sito"}));
    EXPECT_EQ(selections.size(), 1u);
    // our command told by its id, with the hot pad in nmenupos
    menu->nmenupos = 2;
    SendMessage(host, WM_COMMAND, 1003, 0);
    pumpMessages();
    EXPECT_EQ(selections.back(), std::make_pair(1, 1003));
    EXPECT_TRUE(commands.empty());
}

TEST_F(OnABar, TimerOneHundredOneRepaintsThePadJoinTwiceAndStops)
{
    menuSettings().minAnimate = true;
    bool themed = IsThemeActive() == 1;
    setThemeActive(false); // the unthemed join covers the drop-down's first three rows
    ASSERT_FALSE(menu->lthemeactive);
    std::vector<bool> joined;
    auto paintgreen = [] {
        Bytes r;
        GetWindowRect(openMenuWindow(0), r);
        RECT w = RECT::unpack(r);
        HDC screen = GetDC(0);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 200, 0));
        HGDIOBJ old = SelectObject(screen, pen);
        MoveToEx(screen, w.left, w.top + 1, 0);
        LineTo(screen, w.right, w.top + 1);
        SelectObject(screen, old);
        DeleteObject(pen);
        ReleaseDC(0, screen);
    };
    auto rowtwo = [] { return rgbOf(windowImage(openMenuWindow(0)).pixel(5, 1)); };
    script({[&] {
                joined.push_back(rowtwo() == menu->nrightcolor); // the first idle's join
                for (int tick = 0; tick < 3; ++tick) {
                    paintgreen();
                    advanceClock(110);
                    joined.push_back(rowtwo() == menu->nrightcolor);
                }
                advanceClock(500);
                joined.push_back(menu->ncounter != 0);
                key(VK_ESCAPE);
            },
            [] {
                dispatchInput({InputEvent::KeyUp, VK_ESCAPE});
                key(VK_ESCAPE);
            }});
    clickPad(2);
    setThemeActive(themed);
    EXPECT_EQ(joined, (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(OnABar, ADropDownClosedBeforeTheFirstTickLeavesNoTimerRunning)
{
    menuSettings().minAnimate = true;
    script({[] { key(VK_ESCAPE); }, [] { dispatchInput({InputEvent::KeyUp, VK_ESCAPE}); key(VK_ESCAPE); }});
    clickPad(1);
    advanceClock(1000);
    EXPECT_EQ(menu->ncounter, 0);
    EXPECT_EQ(menu->hdropmenu(1), 0);
}

TEST_F(OnABar, EscapeInADropDownPostsAClickAtTheBarsRightEnd)
{
    script({[] { key(VK_ESCAPE); }});
    clickPad(1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_NCLBUTTONUP), 1);
    EXPECT_EQ(menu->nmenupos, 0);
    EXPECT_TRUE(selections.empty());
}

TEST_F(OnABar, ATimerOfAnotherIdAndAForeignCommandReachTheHost)
{
    seen.clear();
    SendMessage(host, WM_TIMER, 7, 0);
    SendMessage(host, WM_COMMAND, 4242, 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_TIMER), 1);
    EXPECT_EQ(commands, (std::vector<int>{4242}));
}

class Tip : public odmenu::tooltip {
public:
    void showtooltip(bool show) override { lactive = show; }
    void settiptext(const QString &text, bool, int x, int y, bool, bool) override
    {
        shown = text;
        at = QPoint(x, y);
        lactive = true;
    }
    QString shown;
    QPoint at;
};

TEST_F(OnABar, AnItemSelectedWithTheMouseGetsItsTooltipAfterHalfASecond)
{
    Tip tip;
    odmenu::po_tooltip = &tip;
    setCursorPos(300, 200);
    HMENU m = menu->hpopmenu(1);
    SendMessage(host, WM_MENUSELECT, MAKELONG(1001, MF_MOUSESELECT), m);
    advanceClock(499);
    EXPECT_TRUE(tip.shown.isEmpty());
    advanceClock(1);
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08X", static_cast<unsigned>(m));
    EXPECT_EQ(tip.shown, QStringLiteral("WM_MENUSELECT: %1\rFlags & Item ID: 0x800003E9\rItem Pos: 0")
                             .arg(QLatin1String(handle)));
    EXPECT_EQ(tip.at, QPoint(308, 208));
    // selected by key: nothing waits, and the shown one is hidden
    SendMessage(host, WM_MENUSELECT, MAKELONG(1002, 0), m);
    EXPECT_FALSE(tip.lactive);
    tip.shown.clear();
    advanceClock(600);
    EXPECT_TRUE(tip.shown.isEmpty());
    odmenu::po_tooltip = nullptr;
}

// ---- the owner-drawn system menu ----

TEST_F(PopupMenu, TheOwnerDrawnSystemMenuMeasuresWithItsShortcutAndDrawsTheWindowGlyphs)
{
    class Sys : public Probe {
    public:
        using popupmenu::ownsystemmenu;
    };
    menu->lsysmenu_od = true;
    static_cast<Sys *>(menu.get())->ownsystemmenu(host);
    HMENU sys = menu->hsysmenu;
    ASSERT_NE(sys, 0);
    MENUITEMINFO info;
    info.fMask = MIIM_FTYPE;
    Bytes b = info.pack();
    GetMenuItemInfo(sys, 0, 1, b);
    EXPECT_TRUE(MENUITEMINFO::unpack(b).fType & MFT_OWNERDRAW);
    menu->nmenupos = 0;
    menu->hactivepopup = sys;
    auto extent = [&](const QByteArray &t) {
        HDC dc = GetDC(host);
        HGDIOBJ old = SelectObject(dc, menu->hfontbold);
        Bytes s;
        GetTextExtentPoint32(dc, t, static_cast<int>(t.size()), s);
        SelectObject(dc, old);
        ReleaseDC(host, dc);
        return SIZE::unpack(s);
    };
    auto measuresys = [&](int id) {
        int at = allocTransient(MEASUREITEMSTRUCT::size);
        MEASUREITEMSTRUCT s;
        s.itemID = id;
        Copy2Mem(at, s.pack(), MEASUREITEMSTRUCT::size);
        menu->onmeasuremenuitem(host, at);
        Bytes out;
        CopyMem(out, at, MEASUREITEMSTRUCT::size);
        freeTransient(at);
        return MEASUREITEMSTRUCT::unpack(out).itemWidth;
    };
    const int close = 0xF060, restore = 0xF120;
    EXPECT_EQ(measuresys(close), extent("Close        Alt+F4").cx + 33);
    EXPECT_EQ(measuresys(restore), extent("Restore        Alt-F10").cx + 33);

    // drawn: the glyph in the band, in the symbol face
    auto drawsys = [&](int id) {
        HDC dc = CreateCompatibleDC(0);
        HBITMAP bm = CreateCompatibleBitmap(dc, 160, 20);
        HGDIOBJ old = SelectObject(dc, bm);
        int at = allocTransient(DRAWITEMSTRUCT::size);
        DRAWITEMSTRUCT d;
        d.itemID = id;
        d.itemAction = ODA_DRAWENTIRE;
        d.hDC = dc;
        d.rcItem = RECT{0, 0, 160, 20};
        Copy2Mem(at, d.pack(), DRAWITEMSTRUCT::size);
        menu->ondrawmenuitem(at);
        freeTransient(at);
        SelectObject(dc, old);
        QImage img = bitmapImage(bm);
        DeleteObject(bm);
        DeleteDC(dc);
        return img;
    };
    auto bandink = [&](const QImage &img) {
        int n = 0;
        for (int x = 3; x < 18; ++x)
            for (int y = 0; y < 20; ++y)
                n += rgbOf(img.pixel(x, y)) == menu->ntextcolor;
        return n;
    };
    EXPECT_GT(bandink(drawsys(close)), 0);
    EXPECT_GT(bandink(drawsys(restore)), 0);
    EXPECT_EQ(bandink(drawsys(0xF010)), 0) << "Move has no glyph";
    menu->hactivepopup = 0;
    GetSystemMenu(host, 1);
}

} // namespace
