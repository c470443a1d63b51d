// The heap and the byte layouts: what the menu class reads and writes at an
// address must land on the byte a real structure has it.
#include "tests/support/system_test_support.h"

#include <gtest/gtest.h>

using namespace winapi;

namespace {

// Checks that structures pack to the expected sizes and offsets, that bytes survive a trip through
// a heap, and that MulDiv and the system parameter calls give the expected values. Each test runs
// between declareEverything, needed because the public functions demand a declaration, and
// releaseEverything. Most tests compare raw bytes or integers at fixed offsets, since a pack and
// unpack that shared the same wrong offset would still agree with each other.
class Memory : public ::testing::Test {
protected:
    void SetUp() override { testsupport::declareEverything(); }
    void TearDown() override { testsupport::releaseEverything(); }
};

std::string hex(const Bytes &b, int from, int n)
{
    std::string out;
    char buf[4];
    for (int i = from; i < from + n; ++i) {
        // The cast keeps a byte of 0x80 or more from being sign-extended to eight digits, which
        // would not fit the buffer of two digits and a terminator.
        snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(b[i]));
        out += buf;
    }
    return out;
}

// Each structure's size and where a marked field lands, as the 32-bit ANSI
// layouts have them.
TEST_F(Memory, StructuresPackToTheirSizesAndOffsets)
{
    // The marked fields get distinctive values, so a field that lands at a neighbour's offset
    // shows up as a wrong number; the rest keep their defaults.
    MENUITEMINFO mii;
    mii.fMask = 0x21;
    mii.dwItemData = 0x11223344;
    mii.hbmpItem = 7;
    MENUINFO mi;
    mi.fMask = MIM_BACKGROUND;
    mi.hbrBack = 0x55;
    MENUBARINFO mbi;
    mbi.rcBar = RECT{1, 2, 3, 4};
    mbi.hwndMenu = 9;
    MEASUREITEMSTRUCT mis;
    mis.itemWidth = 63;
    mis.itemData = 0x100000;
    DRAWITEMSTRUCT dis;
    dis.hDC = 0x77;
    dis.rcItem = RECT{10, 20, 30, 40};
    dis.itemData = 0x100050;
    BITMAP bm;
    bm.bmWidth = 16;
    bm.bmBitsPixel = 24;
    NONCLIENTMETRICS ncm;
    ncm.lfMenuFont.lfHeight = -12;
    ncm.lfMenuFont.lfFaceName = "Tahoma";
    ANIMATIONINFO ai;
    ai.iMinAnimate = 1;
    GdiplusStartupInput gsi;
    POPUPITEMRECORD rec;
    rec.text = "Apri";
    rec.length = 4;
    rec.flags = 16;
    rec.skipfor = 0x100100;

    // Each row gives the total size and one integer expected at an offset. The row for BITMAP
    // planes and bits reads two shorts as one int: 1 in the low half and 24 in the high half.
    struct Case {
        const char *name;
        Bytes bytes;
        int size, offset, value;
    } cases[] = {
        {"MENUITEMINFO cbSize", mii.pack(), 48, 0, 48},
        {"MENUITEMINFO fMask", mii.pack(), 48, 4, 0x21},
        {"MENUITEMINFO dwItemData", mii.pack(), 48, 32, 0x11223344},
        {"MENUITEMINFO hbmpItem", mii.pack(), 48, 44, 7},
        {"MENUINFO hbrBack", mi.pack(), 28, 16, 0x55},
        {"MENUBARINFO rcBar.right", mbi.pack(), 32, 12, 3},
        {"MENUBARINFO hwndMenu", mbi.pack(), 32, 24, 9},
        {"MEASUREITEMSTRUCT itemWidth", mis.pack(), 24, 12, 63},
        {"MEASUREITEMSTRUCT itemData", mis.pack(), 24, 20, 0x100000},
        {"DRAWITEMSTRUCT hDC", dis.pack(), 48, 24, 0x77},
        {"DRAWITEMSTRUCT rcItem.top", dis.pack(), 48, 32, 20},
        {"DRAWITEMSTRUCT itemData", dis.pack(), 48, 44, 0x100050},
        {"BITMAP bmWidth", bm.pack(), 24, 4, 16},
        {"BITMAP planes and bits", bm.pack(), 24, 16, 1 | (24 << 16)},
        {"NONCLIENTMETRICS cbSize", ncm.pack(), 340, 0, 340},
        {"NONCLIENTMETRICS lfMenuFont.lfHeight", ncm.pack(), 340, 160, -12},
        {"ANIMATIONINFO iMinAnimate", ai.pack(), 8, 4, 1},
        {"GdiplusStartupInput version", gsi.pack(), 16, 0, 1},
        {"POPUPITEMRECORD length", rec.pack(), 80, 64, 4},
        {"POPUPITEMRECORD flags", rec.pack(), 80, 72, 16},
        {"POPUPITEMRECORD skip-for block", rec.pack(), 80, 76, 0x100100},
        {"RECT bottom", RECT{1, 2, 3, -4}.pack(), 16, 12, -4},
        {"POINT y", POINT{5, 6}.pack(), 8, 4, 6},
        {"SIZE cy", SIZE{30, 13}.pack(), 8, 4, 13},
        {"TRIVERTEX y", TRIVERTEX{3, -1, 0, 0, 0, 0}.pack(), 16, 4, -1},
        {"GRADIENT_RECT LowerRight", GRADIENT_RECT{2, 3}.pack(), 8, 4, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An assertion rather than an expectation, because readInt would throw on a string too
        // short for the offset.
        ASSERT_EQ(static_cast<int>(c.bytes.size()), c.size);
        EXPECT_EQ(readInt(c.bytes, c.offset), c.value);
    }
    // the face name sits at byte 28 of the LOGFONT, zero-filled
    Bytes n = ncm.pack();
    // The explicit count of 7 takes the terminating zero into the comparison; a plain literal
    // would stop at the six letters.
    EXPECT_EQ(n.substr(160 + 28, 7), std::string("Tahoma\0", 7));
    EXPECT_EQ(rec.pack().substr(0, 5), std::string("Apri\0", 5));
    EXPECT_EQ(LOGFONT::unpack(n, 160).lfFaceName, "Tahoma");
}

TEST_F(Memory, VertexColoursAreSixteenBitsWithTheChannelInTheHighByte)
{
    TRIVERTEX v{0, 0, 255 * 256, 128 * 256, 0, 0};
    // The low byte comes first: 255 * 256 is 0xFF00 and shows as 00FF, 128 * 256 is 0x8000 and
    // shows as 0080.
    EXPECT_EQ(hex(v.pack(), 8, 8), "00FF008000000000");
}

TEST_F(Memory, EveryStructureRoundTripsThroughTheHeap)
{
    HANDLE heap = HeapCreate(HEAP_GENERATE_EXCEPTIONS, 16384, 0);
    ASSERT_NE(heap, 0);
    DRAWITEMSTRUCT dis{1, 0, 1002, ODA_SELECT, ODS_SELECTED, 5, 6, RECT{0, 20, 63, 40}, 0x1234};
    MENUITEMINFO mii;
    mii.fMask = MIIM_STATE | MIIM_DATA;
    mii.fState = 3;
    // A negative value sets the high bit in all four bytes, which would reveal a sign error in
    // packing.
    mii.dwItemData = -2;
    LOGFONT lf;
    lf.lfHeight = -13;
    lf.lfWeight = 700;
    lf.lfUnderline = 1;
    lf.lfPitchAndFamily = 0x22;
    lf.lfFaceName = "DejaVu Sans";
    // The length 12 matches the text: five characters, a tab and six more. unpack takes as many
    // characters as the length says, so the two must agree.
    POPUPITEMRECORD rec{"E&sci\tAlt+F4", 12, 0x00010044, 3, 0};
    const Bytes originals[] = {dis.pack(), mii.pack(), lf.pack(), rec.pack(),
                               NONCLIENTMETRICS{}.pack(), MENUBARINFO{}.pack()};
    for (const Bytes &original : originals) {
        int address = HeapAlloc(heap, HEAP_ZERO_MEMORY, static_cast<int>(original.size()));
        Copy2Mem(address, original, static_cast<int>(original.size()));
        Bytes back;
        CopyMem(back, address, static_cast<int>(original.size()));
        // Compares whole byte strings, so padding and fields left at their defaults have to
        // survive as well.
        EXPECT_EQ(back, original);
        HeapFree(heap, 0, address);
    }
    EXPECT_EQ(DRAWITEMSTRUCT::unpack(dis.pack()).rcItem.right, 63);
    EXPECT_EQ(LOGFONT::unpack(lf.pack()).lfPitchAndFamily, 0x22);
    EXPECT_EQ(POPUPITEMRECORD::unpack(rec.pack()).text, "E&sci\tAlt+F4");
    HeapDestroy(heap);
}

TEST_F(Memory, NumbersMoveAsFourLittleEndianBytesAtAnOffset)
{
    HANDLE heap = HeapCreate(HEAP_GENERATE_EXCEPTIONS, 0, 0);
    int record = HeapAlloc(heap, HEAP_ZERO_MEMORY, 80);
    Bytes zero;
    CopyMem(zero, record, 80);
    // A fresh block must read as zeros; the string length checked below depends on that.
    EXPECT_EQ(zero, Bytes(80, '\0'));
    // An address inside the block is valid, not just its start: 72 + 4 still fits in the 80 bytes.
    CopyNum2Mem(record + 72, -2, 4);
    CopyNum2Mem(record + 64, 0x01020304, 4);
    Bytes b;
    CopyMem(b, record, 80);
    EXPECT_EQ(hex(b, 64, 4), "04030201");
    EXPECT_EQ(hex(b, 72, 4), "FEFFFFFF");
    std::int32_t n = 0;
    CopyMem2Num(n, record + 72, 4);
    EXPECT_EQ(n, -2);
    Copy2Mem(record, Bytes("Salva"), 5);
    // Copy2Mem wrote five letters and no terminator; the count ends at 5 because the sixth byte is
    // still zero from the allocation.
    EXPECT_EQ(GetStrLen(record), 5);
    HeapDestroy(heap);
    // the heap took its blocks with it
    EXPECT_THROW(CopyMem2Num(n, record + 64, 4), ApiError);
}

TEST_F(Memory, AHeapThatCannotBeMadeGivesZero)
{
    setHeapCreateFails(true);
    EXPECT_EQ(HeapCreate(HEAP_GENERATE_EXCEPTIONS, 16384, 0), 0);
    // The switch lives in state shared by the whole process, so leaving it on would make later
    // HeapCreate calls fail too.
    setHeapCreateFails(false);
    HANDLE heap = HeapCreate(HEAP_GENERATE_EXCEPTIONS, 16384, 0);
    EXPECT_NE(heap, 0);
    // Counts live heaps overall, so it also relies on earlier tests having left none.
    EXPECT_EQ(liveObjects(Kind::Heap), 1);
    HeapDestroy(heap);
    EXPECT_EQ(liveObjects(Kind::Heap), 0);
}

TEST_F(Memory, MulDivRoundsHalvesAwayFromZero)
{
    struct {
        int a, b, c, expected;
    } cases[] = {
        {-12, 72, 96, -9}, {10, 96, 72, 13}, {3, 1, 2, 2}, {-3, 1, 2, -2},
        {5, 1, 4, 1},      {7, 1, 4, 2},     {1, 1, 0, -1}, {-13, 72, 96, -10},
    };
    // Among the rows, -13 * 72 / 96 is -9.75 and gives -10, 10 * 96 / 72 is 13.33 and gives 13,
    // and a zero denominator gives -1.
    for (auto c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(Memory, NonClientMetricsCarryTheMenuFontAtByte160)
{
    Bytes buffer(340, '\0');
    // The caller states the structure's size in its first field before the call; with 344 in place
    // of 340 the same call returns 0 below.
    writeInt(buffer, 0, 340);
    ASSERT_EQ(SystemParametersInfoStr(SPI_GETNONCLIENTMETRICS, 340, buffer, 0), 1);
    LOGFONT menu = LOGFONT::unpack(buffer, 160);
    EXPECT_LT(menu.lfHeight, 0);
    EXPECT_FALSE(menu.lfFaceName.empty());
    Bytes wrongSize(340, '\0');
    writeInt(wrongSize, 0, 344);
    EXPECT_EQ(SystemParametersInfoStr(SPI_GETNONCLIENTMETRICS, 340, wrongSize, 0), 0);

    Bytes anim(8, '\0');
    writeInt(anim, 0, 8);
    menuSettings().minAnimate = true;
    SystemParametersInfoStr(SPI_GETANIMATION, 8, anim, 0);
    EXPECT_EQ(readInt(anim, 4), 1);
    // Starts at -1 so that the 0 expected afterwards can only come from the call.
    std::int32_t fade = -1;
    menuSettings().menuFade = false;
    SystemParametersInfo(SPI_GETMENUFADE, 0, fade, 0);
    EXPECT_EQ(fade, 0);
}

} // namespace
