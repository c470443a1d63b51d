// Drawing on the back buffers: the pixels the menus rely on, and the live
// counters that show a drawing gave back everything it made.
#include "tests/support/system_test_support.h"
#include "tests/support/testing_app.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the winapi drawing calls by painting with them and reading single pixels, sizes, return
// values and object counts back. Before each test the fixture selects a fresh white 40x30 bitmap
// into a memory DC, so an untouched pixel reads RGB(255, 255, 255) and marks where a drawing
// stopped. Structures such as RECT cross the API as packed Bytes, and the small helpers build
// those or turn Qt pixels into COLORREFs. Whatever a test selects it must put back before
// deleting, because a selected object refuses deletion.
CAMBIALI_TEST_APPLICATION("platform_system_tests");

using namespace winapi;

namespace {

class Gdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::declareEverything();
        dc = CreateCompatibleDC(0);
        bitmap = CreateCompatibleBitmap(dc, 40, 30);
        // The displaced bitmap is remembered because TearDown has to select it again before this
        // one can be deleted.
        old = SelectObject(dc, bitmap);
        // Right and bottom are exclusive, so this reaches columns 0-39 and rows 0-29, the whole
        // bitmap.
        Bytes all = RECT{0, 0, 40, 30}.pack();
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, all, white);
        DeleteObject(white);
    }
    void TearDown() override
    {
        // Order matters: the bitmap leaves the DC first, then is deleted, then the DC goes, and
        // the shared test state is released last.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        testsupport::releaseEverything();
    }
    COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

// A QRgb holds red in its high colour byte and a COLORREF holds it in the lowest, so the raw
// numbers can't be compared; alpha is dropped.
COLORREF rgbOf(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// Packs the vertices back to back in list order; a GRADIENT_RECT refers to them by that position,
// so reordering the list changes which corners pair up.
Bytes vertices(std::initializer_list<TRIVERTEX> list)
{
    Bytes b;
    for (const TRIVERTEX &v : list)
        b += v.pack();
    return b;
}
// Vertex channels are 16 bits wide, so an 8-bit value is scaled by 256: 200 becomes 51200, and 255
// becomes 65280, which still fits.
TRIVERTEX vx(int x, int y, COLORREF c)
{
    return TRIVERTEX{x, y, static_cast<std::uint16_t>(GetRValue(c) * 256),
                     static_cast<std::uint16_t>(GetGValue(c) * 256),
                     static_cast<std::uint16_t>(GetBValue(c) * 256), 0};
}
// Vertices 0 and 1 are the upper left and lower right corners of the first rectangle, 2 and 3
// those of the second.
const Bytes twoRects = GRADIENT_RECT{0, 1}.pack() + GRADIENT_RECT{2, 3}.pack();

// Two halves side by side as the left band is filled: (10,0)-(20,20) from
// black to RGB(200,100,50), (20,0)-(31,20) from RGB(100,0,250) to white.
// A column i of n runs at c0 + (c1 - c0) * i / n on 16-bit channels.
TEST_F(Gdi, HorizontalGradientPixelsAtCornersAndCentre)
{
    Bytes v = vertices({vx(10, 0, RGB(0, 0, 0)), vx(20, 20, RGB(200, 100, 50)),
                        vx(20, 0, RGB(100, 0, 250)), vx(31, 20, RGB(255, 255, 255))});
    ASSERT_EQ(GradientFill(dc, v, 4, twoRects, 2, GRADIENT_FILL_RECT_H), 1);
    // The last column has i = n - 1, so the end colour is never reached: column 19 is 9/10 of the
    // way, giving 180, 90, 45. Fractions are cut, not rounded: column 25 is i = 5 of 11, and 255 *
    // 5 / 11 = 115.9 gives 115.
    struct {
        int x, y;
        COLORREF expected;
    } cases[] = {
        {10, 0, RGB(0, 0, 0)},        {10, 19, RGB(0, 0, 0)},       {15, 10, RGB(100, 50, 25)},
        {19, 0, RGB(180, 90, 45)},    {19, 19, RGB(180, 90, 45)},   {20, 0, RGB(100, 0, 250)},
        // 100*256 + 155*256*10/11 = 61668 -> 240; 255*256*10/11 = 59345 -> 231; 250 + 5*10/11
        {30, 19, RGB(240, 231, 254)}, {25, 10, RGB(170, 115, 252)},
        {9, 10, RGB(255, 255, 255)},  {31, 10, RGB(255, 255, 255)}, {15, 20, RGB(255, 255, 255)},
    };
    for (auto c : cases)
        EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Two halves one above the other as the glassy highlight: rows 0-12 and 12-25.
TEST_F(Gdi, VerticalGradientPixelsAtCornersAndCentre)
{
    Bytes v = vertices({vx(0, 0, RGB(255, 255, 255)), vx(8, 12, RGB(231, 214, 170)),
                        vx(0, 12, RGB(215, 198, 154)), vx(8, 25, RGB(255, 238, 194))});
    GradientFill(dc, v, 4, twoRects, 2, GRADIENT_FILL_RECT_V);
    // Here the row drives the colour, so (0,0) and (7,0) match. The second half is 13 rows high;
    // row 24 is i = 12, and 215 + 40 * 12 / 13 = 251.9 gives 251. Column 8 and row 25 lie just
    // outside and stay white.
    struct {
        int x, y;
        COLORREF expected;
    } cases[] = {
        {0, 0, RGB(255, 255, 255)},   {7, 0, RGB(255, 255, 255)},
        // 255*256 - 24*256*6/12 = 62208 -> 243; 41*256*6/12 -> 234.5 -> 234; 85*256*6/12 -> 212.5 -> 212
        {4, 6, RGB(243, 234, 212)},   {0, 11, RGB(233, 217, 177)},
        {0, 12, RGB(215, 198, 154)},  {7, 24, RGB(251, 234, 190)},
        {8, 5, RGB(255, 255, 255)},   {3, 25, RGB(255, 255, 255)},
    };
    for (auto c : cases)
        EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(Gdi, TransparentCopyLeavesOutTheKeyColour)
{
    HDC src = CreateCompatibleDC(dc);
    HBITMAP image = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ first = SelectObject(src, image);
    Bytes all = RECT{0, 0, 4, 4}.pack();
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(src, all, key);
    SetPixelV(src, 1, 1, RGB(20, 20, 10));
    SetPixelV(src, 3, 3, RGB(0, 0, 128));
    SetPixelV(src, 2, 1, RGB(1, 2, 3));
    // The key is read from the image's own corner, which must therefore hold background and not
    // one of the three set pixels.
    COLORREF transparent = GetPixel(src, 0, 0);
    ASSERT_EQ(TransparentBlt(dc, 5, 6, 4, 4, src, 0, 0, 4, 4, transparent), 1);
    // The copy starts at (5,6), so source (1,1) lands on (6,7), (2,1) on (7,7) and (3,3) on (8,9);
    // (8,6) is source (3,0), another key pixel.
    EXPECT_EQ(at(5, 6), RGB(255, 255, 255)); // the key's corner stays as it was
    EXPECT_EQ(at(6, 7), RGB(20, 20, 10));
    EXPECT_EQ(at(7, 7), RGB(1, 2, 3));
    EXPECT_EQ(at(8, 9), RGB(0, 0, 128));
    EXPECT_EQ(at(8, 6), RGB(255, 255, 255));
    // BitBlt copies the key colour too
    BitBlt(dc, 20, 20, 4, 4, src, 0, 0, SRCCOPY);
    EXPECT_EQ(at(20, 20), RGB(255, 0, 255));
    EXPECT_EQ(at(21, 21), RGB(20, 20, 10));
    SelectObject(src, first);
    DeleteObject(key);
    DeleteObject(image);
    DeleteDC(src);
}

TEST_F(Gdi, ShapesLeaveOutTheirRightColumnAndBottomRow)
{
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ p0 = SelectObject(dc, red), b0 = SelectObject(dc, blue);
    // Covers columns 0-4 and rows 0-3, with the pen on the outermost pixels and the brush inside
    // them.
    Rectangle(dc, 0, 0, 5, 4);
    EXPECT_EQ(at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(at(4, 3), RGB(255, 0, 0));
    EXPECT_EQ(at(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(at(5, 2), RGB(255, 255, 255));
    EXPECT_EQ(at(2, 4), RGB(255, 255, 255));
    // a line stops before its end point
    MoveToEx(dc, 10, 10, 0);
    LineTo(dc, 15, 10);
    EXPECT_EQ(at(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(at(14, 10), RGB(255, 0, 0));
    EXPECT_EQ(at(15, 10), RGB(255, 255, 255));
    // no pen: the fill itself stops a pixel short
    SelectObject(dc, GetStockObject(NULL_PEN));
    // Only columns 20-23 are filled here, whereas FillRect below fills right up to its exclusive
    // edge: 30 to 33 gives columns 30-32.
    Rectangle(dc, 20, 0, 25, 4);
    EXPECT_EQ(at(23, 2), RGB(0, 0, 255));
    EXPECT_EQ(at(24, 2), RGB(255, 255, 255));
    Bytes r = RECT{30, 0, 33, 2}.pack();
    FillRect(dc, r, blue);
    EXPECT_EQ(at(32, 1), RGB(0, 0, 255));
    EXPECT_EQ(at(33, 1), RGB(255, 255, 255));
    EXPECT_EQ(at(32, 2), RGB(255, 255, 255));
    // a round-rectangle clip keeps its corners untouched
    HRGN round = CreateRoundRectRgn(0, 10, 10, 20, 12, 12);
    SelectClipRgn(dc, round);
    // The clip has to outlive the region's handle: the fill below is still held to the round shape
    // after this delete.
    DeleteObject(round);
    Bytes whole = RECT{0, 10, 10, 20}.pack();
    FillRect(dc, whole, blue);
    // Zero removes the clip, so the corner pixel, which lies outside the round region, can be read
    // back normally.
    SelectClipRgn(dc, 0);
    EXPECT_EQ(at(0, 10), RGB(255, 255, 255));
    EXPECT_EQ(at(5, 15), RGB(0, 0, 255));
    // The red pen already left the DC when NULL_PEN was selected, but the blue brush is still in
    // it, so both originals return before the deletes.
    SelectObject(dc, p0);
    SelectObject(dc, b0);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(Gdi, RaisedEdgesAndPatternBrushes)
{
    Bytes r = RECT{0, 0, 10, 10}.pack();
    DrawEdge(dc, r, EDGE_RAISED, BF_RECT);
    // The edge is two rings deep: the outer one is light at the top left and dark at the right
    // column 9, the inner one is highlight at (1,1) and shadow at (8,8). BF_RECT without BF_MIDDLE
    // leaves the inside unfilled, hence white at (5,5).
    EXPECT_EQ(at(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(at(9, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(8, 8), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(at(5, 5), RGB(255, 255, 255));
    Bytes left = RECT{20, 0, 30, 10}.pack();
    // One outer edge on one side is a single column, x = 20; the top and right sides get nothing.
    DrawEdge(dc, left, BDR_RAISEDOUTER, BF_LEFT);
    EXPECT_EQ(at(20, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(at(29, 5), RGB(255, 255, 255));
    EXPECT_EQ(at(25, 0), RGB(255, 255, 255));

    // a pattern brush repeats its bitmap from the DC's origin
    HDC src = CreateCompatibleDC(dc);
    HBITMAP tile = CreateCompatibleBitmap(dc, 2, 3);
    HGDIOBJ first = SelectObject(src, tile);
    SetPixelV(src, 0, 0, RGB(1, 1, 1));
    SetPixelV(src, 1, 2, RGB(2, 2, 2));
    SelectObject(src, first);
    DeleteDC(src);
    HBRUSH pattern = CreatePatternBrush(tile);
    DeleteObject(tile); // the brush keeps its own copy
    Bytes area = RECT{0, 12, 40, 30}.pack();
    FillRect(dc, area, pattern);
    DeleteObject(pattern);
    // Pixel (x,y) takes tile pixel (x % 2, y % 3): (4,15) gives (0,0) and (39,29) gives (1,2).
    // Tile pixels that were never set are black, as (1,12) shows through tile pixel (1,0).
    EXPECT_EQ(at(0, 12), RGB(1, 1, 1));
    EXPECT_EQ(at(4, 15), RGB(1, 1, 1));
    EXPECT_EQ(at(1, 14), RGB(2, 2, 2));
    EXPECT_EQ(at(39, 29), RGB(2, 2, 2));
    EXPECT_EQ(at(1, 12), RGB(0, 0, 0));
}

TEST_F(Gdi, CountersReturnToTheirStartAndASelectedObjectIsNotDeleted)
{
    const Kind kinds[] = {Kind::DC, Kind::Pen, Kind::Brush, Kind::Region, Kind::Bitmap, Kind::Font};
    // Starting counts are recorded rather than taken as zero, since the fixture's own DC and
    // bitmap are already alive.
    std::map<Kind, int> start;
    for (Kind k : kinds)
        start[k] = liveObjects(k);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(4, 5, 6));
    HRGN rgn = CreateRoundRectRgn(0, 0, 8, 8, 4, 4);
    HFONT font = CreateFontIndirect(LOGFONT{}.pack());
    HDC screen = GetDC(0);
    // Two more DCs: the memory one and the one from GetDC, which counts until ReleaseDC.
    EXPECT_EQ(liveObjects(Kind::DC), start[Kind::DC] + 2);
    EXPECT_EQ(liveObjects(Kind::Brush), start[Kind::Brush] + 1);
    HGDIOBJ b0 = SelectObject(mem, bm);
    HGDIOBJ br0 = SelectObject(mem, brush);
    // still selected: deleting it fails and the counter keeps it
    EXPECT_EQ(DeleteObject(brush), 0);
    EXPECT_EQ(liveObjects(Kind::Brush), start[Kind::Brush] + 1);
    SelectObject(mem, br0);
    SelectObject(mem, b0);
    // The same call that failed above succeeds now that the earlier brush has taken this one's
    // place in the DC.
    EXPECT_EQ(DeleteObject(brush), 1);
    DeleteObject(pen);
    DeleteObject(rgn);
    DeleteObject(font);
    DeleteObject(bm);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    // The call reports success yet frees nothing; the brush count in the loop below would drop
    // under its start otherwise.
    EXPECT_EQ(DeleteObject(GetStockObject(NULL_BRUSH)), 1); // stock objects stay
    for (Kind k : kinds)
        EXPECT_EQ(liveObjects(k), start[k]) << static_cast<int>(k);
}

TEST_F(Gdi, TheScreenIsTheWindowUnderEachPoint)
{
    // Screen (160,130) is (10,10) in the upper window, whose origin is (150,120), and (60,30) in
    // the lower one. Screen (110,110) is (10,10) in the lower one.
    HWND below = createWindow(QRect(100, 100, 200, 150), {});
    HWND above = createWindow(QRect(150, 120, 60, 40), {});
    HDC screen = GetDC(0);
    SetPixelV(screen, 160, 130, RGB(9, 8, 7));  // inside both: the top one gets it
    SetPixelV(screen, 110, 110, RGB(7, 8, 9));  // inside the lower one only
    EXPECT_EQ(rgbOf(windowImage(above).pixel(10, 10)), RGB(9, 8, 7));
    EXPECT_NE(rgbOf(windowImage(below).pixel(60, 30)), RGB(9, 8, 7));
    EXPECT_EQ(rgbOf(windowImage(below).pixel(10, 10)), RGB(7, 8, 9));
    EXPECT_EQ(GetPixel(screen, 160, 130), RGB(9, 8, 7));
    // The screen DC belongs to no single window, so it answers 0 even though its pixels land in
    // windows.
    EXPECT_EQ(WindowFromDC(screen), 0);
    HDC own = GetDC(above);
    EXPECT_EQ(WindowFromDC(own), above);
    ReleaseDC(above, own);
    ReleaseDC(0, screen);
    destroyWindow(above);
    destroyWindow(below);
}

TEST_F(Gdi, TextMeasuresItsMarksAndDrawsWithoutThem)
{
    Bytes size;
    // This call counts the ampersand as an ordinary character, while DrawText treats it as a mark
    // and leaves it out of the width.
    GetTextExtentPoint32(dc, "&File", 5, size);
    Bytes plain;
    GetTextExtentPoint32(dc, "File", 4, plain);
    EXPECT_GT(SIZE::unpack(size).cx, SIZE::unpack(plain).cx);
    // Starting from an empty rectangle at the origin makes the computed right and bottom equal the
    // text's width and height.
    Bytes calc = RECT{0, 0, 0, 0}.pack();
    DrawText(dc, "&File", -1, calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(RECT::unpack(calc).right, SIZE::unpack(plain).cx);
    EXPECT_EQ(RECT::unpack(calc).bottom, SIZE::unpack(plain).cy);
    // drawn text lands in the text colour inside its rectangle only
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    Bytes r = RECT{2, 2, 38, 28}.pack();
    DrawText(dc, "&MMM", -1, r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    QImage img = bitmapImage(bitmap);
    // White has green 255 and so never counts. The check asks for a minimum, since the exact
    // number of pixels depends on the font.
    int reddish = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            reddish += qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 100;
    EXPECT_GT(reddish, 10);
}

TEST_F(Gdi, SymbolFaceDrawsTheWindowControlGlyphs)
{
    LOGFONT lf;
    // A negative height asks for the character height, not the height of the whole cell.
    lf.lfHeight = -14;
    lf.lfFaceName = kSymbolFace;
    HFONT symbol = CreateFontIndirect(lf.pack());
    HGDIOBJ f0 = SelectObject(dc, symbol);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    std::map<char, int> inked;
    int x = 0;
    // Each glyph gets its own cell 10 pixels wide, and four cells use up the bitmap's 40 columns
    // exactly. Ink is counted inside the current cell only, because earlier glyphs stay on the
    // bitmap.
    for (char c : {'0', '1', '2', 'r'}) {
        Bytes r = RECT{x, 0, x + 10, 16}.pack();
        DrawText(dc, QByteArray(1, c), 1, r, DT_VCENTER | DT_SINGLELINE);
        QImage img = bitmapImage(bitmap);
        for (int y = 0; y < 16; ++y)
            for (int i = x; i < x + 10; ++i)
                inked[c] += qRed(img.pixel(i, y)) < 128;
        x += 10;
    }
    SelectObject(dc, f0);
    DeleteObject(symbol);
    // each glyph puts ink down, and no two are the same shape
    EXPECT_GT(inked['0'], 0);
    EXPECT_GT(inked['1'], inked['0']);
    EXPECT_GT(inked['2'], 0);
    EXPECT_GT(inked['r'], 0);
    EXPECT_NE(inked['1'], inked['2']);
}

TEST_F(Gdi, LayeredWindowsTakeTheirAlphaOnlyWithTheLayeredStyle)
{
    HWND w = createWindow(QRect(0, 0, 50, 50), {});
    // Without WS_EX_LAYERED the call fails and stores nothing; -1 stands for no alpha.
    EXPECT_EQ(SetLayeredWindowAttributes(w, 0, 180, LWA_ALPHA), 0);
    EXPECT_EQ(layeredAlpha(w), -1);
    // The style is added to the existing bits so that the window's other extended styles survive.
    SetWindowLong(w, GWL_EXSTYLE, GetWindowLong(w, GWL_EXSTYLE) | WS_EX_LAYERED);
    EXPECT_EQ(SetLayeredWindowAttributes(w, 0, 180, LWA_ALPHA), 1);
    EXPECT_EQ(layeredAlpha(w), 180);
    destroyWindow(w);
}

TEST_F(Gdi, ImagesLoadAsBitmapsOrThroughTheImageLibrary)
{
    QTemporaryDir dir;
    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(rgb.save(dir.filePath("a.BMP"), "BMP"));
    QImage alpha(5, 4, QImage::Format_ARGB32);
    alpha.fill(qRgba(255, 0, 0, 128));
    ASSERT_TRUE(alpha.save(dir.filePath("b.png")));

    // With both sizes 0 and no default-size flag, the bitmap keeps the file's own 3x2.
    int bmp = LoadImage(0, dir.filePath("a.BMP"), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(bmp, 0);
    Bytes info;
    EXPECT_EQ(API_GetObject(bmp, 24, info), 24);
    EXPECT_EQ(BITMAP::unpack(info).bmWidth, 3);
    EXPECT_EQ(BITMAP::unpack(info).bmHeight, 2);
    EXPECT_EQ(LoadImage(0, dir.filePath("missing.BMP"), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0);
    DeleteObject(bmp);

    std::int32_t token = 0, none = 0;
    // Status 0 means success in GDI+. Startup comes before the other Gdip calls, and shutdown only
    // after the image is disposed of.
    ASSERT_EQ(GdiplusStartup(token, GdiplusStartupInput{}.pack(), none), 0);
    std::int32_t image = 0, format = 0, w = 0;
    ASSERT_EQ(GdipLoadImageFromFile(dir.filePath("b.png").toStdU16String(), image), 0);
    GdipGetImagePixelFormat(image, format);
    EXPECT_TRUE(format & PixelFormatAlpha);
    GdipGetImageWidth(image, w);
    EXPECT_EQ(w, 5);
    // drawn with its alpha over white: half red
    std::int32_t g = 0;
    GdipCreateFromHDC(dc, g);
    GdipDrawImageRectI(g, image, 0, 0, 5, 4);
    GdipDeleteGraphics(g);
    EXPECT_EQ(GetRValue(at(2, 2)), 255);
    // Alpha 128 of 255 leaves 255 * 127 / 255 = 127 of the white's green, while red is full in
    // both layers. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(GetGValue(at(2, 2)), 127, 2);
    std::int32_t converted = 0;
    GdipCreateHBITMAPFromBitmap(image, converted, 0);
    EXPECT_NEAR(qRed(bitmapImage(converted).pixel(0, 0)), 128, 2); // laid over black
    // The converted bitmap is an ordinary GDI object and goes through DeleteObject; the image it
    // came from needs GdipDisposeImage.
    DeleteObject(converted);
    GdipDisposeImage(image);
    EXPECT_EQ(liveObjects(Kind::Image), 0);
    GdiplusShutdown(token);
}

} // namespace
