// The private heaps, the memory-copy routines and the byte layouts of the
// structures: a 32-bit address space of blocks, each block owned by a heap
// (or by the layer itself for the structures a message carries by address).
#include "platform/system/internal.h"

#include <cstring>

namespace winapi {

// Turns structures into little-endian byte strings and back, and keeps a simulated address space
// where such bytes can be stored. A pack writes its fields in a fixed order; the matching unpack
// checks the length first, then reads them in the same order. HeapAlloc and allocTransient take
// blocks from one shared Space, and the copy routines reach the bytes behind an address through
// at, which throws ApiError unless the whole range lies in one live block. A heap has to be
// created before it gives out blocks, and destroying it removes the blocks it still owns.
std::int32_t readInt(const Bytes &b, int offset)
{
    std::uint32_t v = 0;
    // From the highest byte down, so the byte at offset ends up lowest: FE FF FF FF reads as -2.
    // The cast to unsigned stops a byte of 0x80 or more from spreading its sign over the others,
    // and b.at throws std::out_of_range past the end.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b.at(offset + i));
    return static_cast<std::int32_t>(v);
}

// Grows a string that is too short and zero-fills the new part, so writing at offset 0 of an empty
// string leaves exactly 4 bytes.
void writeInt(Bytes &b, int offset, std::int32_t value)
{
    if (static_cast<int>(b.size()) < offset + 4)
        b.resize(offset + 4, '\0');
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

namespace {

// The result is signed: the bytes 00 FF give -256. A caller that wants 0 to 65535 has to cast it
// back to 16 unsigned bits, as TRIVERTEX::unpack does.
std::int16_t readShort(const Bytes &b, int offset)
{
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(b.at(offset))
                                     | (static_cast<std::uint8_t>(b.at(offset + 1)) << 8));
}
// Unlike writeInt it does not grow the string, so the caller must have sized it to at least offset
// + 2 bytes.
void writeShort(Bytes &b, int offset, int value)
{
    b[offset] = static_cast<char>(value & 0xFF);
    b[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Reads and writes a run of 32-bit fields.
template <typename... F>
Bytes packInts(int size, F... fields)
{
    // Sized in full beforehand: bytes that the listed fields do not reach stay zero, and a pack
    // can fill them afterwards with shorts, single bytes or text.
    Bytes b(size, '\0');
    int offset = 0;
    ((writeInt(b, offset, fields), offset += 4), ...);
    return b;
}
// The comma fold runs from left to right, so the order of the arguments is the layout. It has to
// match the order given to packInts, or values land in the wrong fields without any error.
template <typename... F>
void unpackInts(const Bytes &b, int offset, F &...fields)
{
    ((fields = readInt(b, offset), offset += 4), ...);
}

// Checks a length; detail::need, which the public functions below call, checks a declaration
// instead. It runs before an unpack touches the bytes, so short input gives an ApiError naming the
// structure.
void need(const Bytes &b, int offset, int size, const char *what)
{
    // What counts is the room after the offset: 50 bytes read from offset 10 leave 40, too few for
    // a 48-byte structure, and the message reports 40 against 48.
    if (offset < 0 || static_cast<int>(b.size()) < offset + size)
        throw ApiError(QStringLiteral("Struttura %1 troppo corta: %2 byte invece di %3")
                           .arg(QLatin1String(what))
                           .arg(static_cast<int>(b.size()) - offset)
                           .arg(size));
}

} // namespace

Bytes RECT::pack() const { return packInts(size, left, top, right, bottom); }
RECT RECT::unpack(const Bytes &b, int o)
{
    need(b, o, size, "RECT");
    RECT r;
    unpackInts(b, o, r.left, r.top, r.right, r.bottom);
    return r;
}
Bytes POINT::pack() const { return packInts(size, x, y); }
POINT POINT::unpack(const Bytes &b, int o)
{
    need(b, o, size, "POINT");
    POINT p;
    unpackInts(b, o, p.x, p.y);
    return p;
}
Bytes SIZE::pack() const { return packInts(size, cx, cy); }
SIZE SIZE::unpack(const Bytes &b, int o)
{
    need(b, o, size, "SIZE");
    SIZE s;
    unpackInts(b, o, s.cx, s.cy);
    return s;
}
Bytes MENUITEMINFO::pack() const
{
    // Twelve 4-byte fields make the 48 bytes; dwItemData is the ninth and so starts at byte 32.
    return packInts(size, cbSize, fMask, fType, fState, wID, hSubMenu, hbmpChecked, hbmpUnchecked,
                    dwItemData, dwTypeData, cch, hbmpItem);
}
MENUITEMINFO MENUITEMINFO::unpack(const Bytes &b, int o)
{
    need(b, o, size, "MENUITEMINFO");
    MENUITEMINFO m;
    unpackInts(b, o, m.cbSize, m.fMask, m.fType, m.fState, m.wID, m.hSubMenu, m.hbmpChecked,
               m.hbmpUnchecked, m.dwItemData, m.dwTypeData, m.cch, m.hbmpItem);
    return m;
}
Bytes MENUINFO::pack() const
{
    return packInts(size, cbSize, fMask, dwStyle, cyMax, hbrBack, dwContextHelpID, dwMenuData);
}
MENUINFO MENUINFO::unpack(const Bytes &b, int o)
{
    need(b, o, size, "MENUINFO");
    MENUINFO m;
    unpackInts(b, o, m.cbSize, m.fMask, m.dwStyle, m.cyMax, m.hbrBack, m.dwContextHelpID,
               m.dwMenuData);
    return m;
}
Bytes MENUBARINFO::pack() const
{
    // The rectangle is flattened in place after cbSize, which puts rcBar.right at byte 12 and
    // hwndMenu at byte 24.
    return packInts(size, cbSize, rcBar.left, rcBar.top, rcBar.right, rcBar.bottom, hMenu, hwndMenu,
                    flags);
}
MENUBARINFO MENUBARINFO::unpack(const Bytes &b, int o)
{
    need(b, o, size, "MENUBARINFO");
    MENUBARINFO m;
    unpackInts(b, o, m.cbSize, m.rcBar.left, m.rcBar.top, m.rcBar.right, m.rcBar.bottom, m.hMenu,
               m.hwndMenu, m.flags);
    return m;
}
Bytes MEASUREITEMSTRUCT::pack() const
{
    return packInts(size, CtlType, CtlID, itemID, itemWidth, itemHeight, itemData);
}
MEASUREITEMSTRUCT MEASUREITEMSTRUCT::unpack(const Bytes &b, int o)
{
    need(b, o, size, "MEASUREITEMSTRUCT");
    MEASUREITEMSTRUCT m;
    unpackInts(b, o, m.CtlType, m.CtlID, m.itemID, m.itemWidth, m.itemHeight, m.itemData);
    return m;
}
Bytes DRAWITEMSTRUCT::pack() const
{
    return packInts(size, CtlType, CtlID, itemID, itemAction, itemState, hwndItem, hDC,
                    rcItem.left, rcItem.top, rcItem.right, rcItem.bottom, itemData);
}
DRAWITEMSTRUCT DRAWITEMSTRUCT::unpack(const Bytes &b, int o)
{
    need(b, o, size, "DRAWITEMSTRUCT");
    DRAWITEMSTRUCT d;
    unpackInts(b, o, d.CtlType, d.CtlID, d.itemID, d.itemAction, d.itemState, d.hwndItem, d.hDC,
               d.rcItem.left, d.rcItem.top, d.rcItem.right, d.rcItem.bottom, d.itemData);
    return d;
}
Bytes BITMAP::pack() const
{
    Bytes b = packInts(size, bmType, bmWidth, bmHeight, bmWidthBytes);
    // The four ints end at byte 15. The two shorts share bytes 16 to 19, which is why bmBits
    // follows at 20 and this structure can't go through packInts alone.
    writeShort(b, 16, bmPlanes);
    writeShort(b, 18, bmBitsPixel);
    writeInt(b, 20, bmBits);
    return b;
}
BITMAP BITMAP::unpack(const Bytes &b, int o)
{
    need(b, o, size, "BITMAP");
    BITMAP m;
    unpackInts(b, o, m.bmType, m.bmWidth, m.bmHeight, m.bmWidthBytes);
    m.bmPlanes = readShort(b, o + 16);
    m.bmBitsPixel = readShort(b, o + 18);
    m.bmBits = readInt(b, o + 20);
    return m;
}
Bytes LOGFONT::pack() const
{
    Bytes b = packInts(size, lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight);
    const std::uint8_t bytes[8] = {lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision,
                                   lfClipPrecision, lfQuality, lfPitchAndFamily};
    // Eight one-byte fields fill bytes 20 to 27, between the five ints and the face name at 28.
    // The order of the array is the layout, and unpack repeats it with pointers.
    for (int i = 0; i < 8; ++i)
        b[20 + i] = static_cast<char>(bytes[i]);
    // At most 31 characters are copied into the 32-byte field, so its last byte stays zero and a
    // longer name is cut but still terminated.
    std::memcpy(b.data() + 28, lfFaceName.data(), std::min<std::size_t>(lfFaceName.size(), 31));
    return b;
}
LOGFONT LOGFONT::unpack(const Bytes &b, int o)
{
    need(b, o, size, "LOGFONT");
    LOGFONT f;
    unpackInts(b, o, f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight);
    std::uint8_t *bytes[8] = {&f.lfItalic, &f.lfUnderline, &f.lfStrikeOut, &f.lfCharSet,
                              &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,
                              &f.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *bytes[i] = static_cast<std::uint8_t>(b[o + 20 + i]);
    const char *face = b.data() + o + 28;
    // strnlen stops at the first zero or after 32 bytes, so a field filled to the end without a
    // terminator does not run on into whatever follows the structure.
    f.lfFaceName.assign(face, strnlen(face, 32));
    return f;
}
Bytes NONCLIENTMETRICS::pack() const
{
    // Built by appending, so each piece's length moves all that come after it: 24 + 60 + 8 + 60 +
    // 8 puts lfMenuFont at byte 160, and three more 60-byte fonts bring the total to 340.
    Bytes b = packInts(24, cbSize, iBorderWidth, iScrollWidth, iScrollHeight, iCaptionWidth,
                       iCaptionHeight);
    b += lfCaptionFont.pack();
    b += packInts(8, iSmCaptionWidth, iSmCaptionHeight);
    b += lfSmCaptionFont.pack();
    b += packInts(8, iMenuWidth, iMenuHeight);
    b += lfMenuFont.pack();
    b += lfStatusFont.pack();
    b += lfMessageFont.pack();
    return b;
}
NONCLIENTMETRICS NONCLIENTMETRICS::unpack(const Bytes &b, int o)
{
    need(b, o, size, "NONCLIENTMETRICS");
    NONCLIENTMETRICS m;
    unpackInts(b, o, m.cbSize, m.iBorderWidth, m.iScrollWidth, m.iScrollHeight, m.iCaptionWidth,
               m.iCaptionHeight);
    // The fixed offsets here and below repeat the sums of pack; a change to one piece there has to
    // move them all.
    m.lfCaptionFont = LOGFONT::unpack(b, o + 24);
    unpackInts(b, o + 84, m.iSmCaptionWidth, m.iSmCaptionHeight);
    m.lfSmCaptionFont = LOGFONT::unpack(b, o + 92);
    unpackInts(b, o + 152, m.iMenuWidth, m.iMenuHeight);
    m.lfMenuFont = LOGFONT::unpack(b, o + offMenuFont);
    m.lfStatusFont = LOGFONT::unpack(b, o + 220);
    m.lfMessageFont = LOGFONT::unpack(b, o + 280);
    return m;
}
Bytes ANIMATIONINFO::pack() const { return packInts(size, cbSize, iMinAnimate); }
ANIMATIONINFO ANIMATIONINFO::unpack(const Bytes &b, int o)
{
    need(b, o, size, "ANIMATIONINFO");
    ANIMATIONINFO a;
    unpackInts(b, o, a.cbSize, a.iMinAnimate);
    return a;
}
Bytes TRIVERTEX::pack() const
{
    Bytes b = packInts(size, x, y);
    writeShort(b, 8, Red);
    writeShort(b, 10, Green);
    writeShort(b, 12, Blue);
    writeShort(b, 14, Alpha);
    return b;
}
TRIVERTEX TRIVERTEX::unpack(const Bytes &b, int o)
{
    need(b, o, size, "TRIVERTEX");
    TRIVERTEX v;
    unpackInts(b, o, v.x, v.y);
    // readShort gives a signed value, and the cast restores the channel: 0xFF00 comes back as -256
    // and becomes 65280 again.
    v.Red = static_cast<std::uint16_t>(readShort(b, o + 8));
    v.Green = static_cast<std::uint16_t>(readShort(b, o + 10));
    v.Blue = static_cast<std::uint16_t>(readShort(b, o + 12));
    v.Alpha = static_cast<std::uint16_t>(readShort(b, o + 14));
    return v;
}
Bytes GRADIENT_RECT::pack() const
{
    return packInts(size, static_cast<std::int32_t>(UpperLeft), static_cast<std::int32_t>(LowerRight));
}
GRADIENT_RECT GRADIENT_RECT::unpack(const Bytes &b, int o)
{
    need(b, o, size, "GRADIENT_RECT");
    GRADIENT_RECT g;
    g.UpperLeft = static_cast<std::uint32_t>(readInt(b, o));
    g.LowerRight = static_cast<std::uint32_t>(readInt(b, o + 4));
    return g;
}
Bytes GdiplusStartupInput::pack() const
{
    return packInts(size, GdiplusVersion, DebugEventCallback, SuppressBackgroundThread,
                    SuppressExternalCodecs);
}
GdiplusStartupInput GdiplusStartupInput::unpack(const Bytes &b, int o)
{
    need(b, o, size, "GdiplusStartupInput");
    GdiplusStartupInput g;
    unpackInts(b, o, g.GdiplusVersion, g.DebugEventCallback, g.SuppressBackgroundThread,
               g.SuppressExternalCodecs);
    return g;
}
Bytes POPUPITEMRECORD::pack() const
{
    Bytes b(size, '\0');
    // A text of 64 characters or more fills the field and leaves no terminating zero, so readers
    // depend on the length field to know where it ends.
    std::memcpy(b.data(), text.data(), std::min<std::size_t>(text.size(), 64));
    writeInt(b, offLength, length);
    writeInt(b, offImage, image);
    writeInt(b, offFlags, flags);
    writeInt(b, offSkipFor, skipfor);
    return b;
}
POPUPITEMRECORD POPUPITEMRECORD::unpack(const Bytes &b, int o)
{
    need(b, o, size, "POPUPITEMRECORD");
    POPUPITEMRECORD r;
    r.length = readInt(b, o + offLength);
    // The stored length is clamped to the field before it is used: -5 gives an empty text and 200
    // gives 64 characters. The length member itself keeps the value as read.
    r.text.assign(b.data() + o, std::clamp(r.length, 0, 64));
    r.image = readInt(b, o + offImage);
    r.flags = readInt(b, o + offFlags);
    r.skipfor = readInt(b, o + offSkipFor);
    return r;
}

// ---- the address space ----
namespace {

struct Block {
    std::vector<std::uint8_t> bytes;
    Handle heap = 0; // 0: a transient block of the layer
};
struct Space {
    std::map<std::uint32_t, Block> blocks;
    // Moves only upwards, so a freed address is not handed out again until the counter wraps, and
    // a stale address fails in at instead of hitting a newer block.
    std::uint32_t next = 0x00100000;
    std::map<Handle, int> heaps; // heap -> live blocks
    bool createFails = false;
};
Space &space()
{
    static Space s;
    return s;
}

std::uint32_t allocate(int bytes, Handle heap)
{
    Space &s = space();
    std::uint32_t address = s.next;
    // Rounds the step to a multiple of 8 and leaves 8 to 15 unowned bytes after a non-empty block:
    // 80 bytes advance by 88, 1 byte by 16. An access running past the end thus falls into the gap
    // and throws.
    s.next += (static_cast<std::uint32_t>(std::max(bytes, 1)) + 15u) & ~7u; // a guard gap between blocks
    // A zero or negative size still gets an address of its own, but the block is empty and reading
    // even one byte from it throws.
    s.blocks[address] = Block{std::vector<std::uint8_t>(std::max(bytes, 0), 0), heap};
    return address;
}

// The bytes at [address, address + n), all inside one block.
std::uint8_t *at(int address, int n)
{
    auto a = static_cast<std::uint32_t>(address);
    auto &blocks = space().blocks;
    // Finds the first block starting beyond the address, so the one before it is the only block
    // that can contain it.
    auto it = blocks.upper_bound(a);
    if (it != blocks.begin()) {
        --it;
        std::uint32_t offset = a - it->first;
        // For an 80-byte block, offset 72 with 4 bytes passes (76), while 12 bytes (84) falls
        // through to the throw. The pointer returned is good until the block is freed.
        if (n >= 0 && offset + static_cast<std::uint32_t>(n) <= it->second.bytes.size())
            return it->second.bytes.data() + offset;
    }
    throw ApiError(QStringLiteral("Accesso a memoria non valida: indirizzo 0x%1, %2 byte")
                       .arg(a, 8, 16, QLatin1Char('0'))
                       .arg(n));
}

} // namespace

// Stays in force for later HeapCreate calls until it is switched off again.
void setHeapCreateFails(bool fails) { space().createFails = fails; }

HANDLE HeapCreate(int options, int initialSize, int maximumSize)
{
    detail::need("HeapCreate");
    (void)options;
    (void)initialSize;
    (void)maximumSize;
    if (space().createFails)
        return 0;
    Handle h = detail::newHandle(Kind::Heap);
    space().heaps[h] = 0;
    return h;
}

int HeapDestroy(HANDLE heap)
{
    detail::need("HeapDestroy");
    Space &s = space();
    // An unknown heap, or one destroyed before, gives 0 and changes nothing.
    if (!s.heaps.count(heap))
        return 0;
    // erase returns the following iterator, which keeps the walk valid while blocks disappear.
    // Transient blocks carry owner 0 and outlive the heap.
    for (auto it = s.blocks.begin(); it != s.blocks.end();)
        it = it->second.heap == heap ? s.blocks.erase(it) : std::next(it);
    s.heaps.erase(heap);
    detail::dropHandle(heap);
    return 1;
}

int HeapAlloc(HANDLE heap, int flags, int bytes)
{
    detail::need("HeapAlloc");
    (void)flags; // blocks are always zeroed
    Space &s = space();
    // A bad handle throws here, where HeapFree and HeapDestroy answer 0.
    if (!s.heaps.count(heap))
        throw ApiError(QStringLiteral("Heap non valido: %1").arg(heap));
    ++s.heaps[heap];
    return static_cast<int>(allocate(bytes, heap));
}

int HeapFree(HANDLE heap, int flags, int address)
{
    detail::need("HeapFree");
    (void)flags;
    Space &s = space();
    auto it = s.blocks.find(static_cast<std::uint32_t>(address));
    // The address must be the start of a block and the heap its owner; an address inside a block,
    // or a second free, gives 0.
    if (it == s.blocks.end() || it->second.heap != heap)
        return 0;
    s.blocks.erase(it);
    --s.heaps[heap];
    return 1;
}

// Skips the declaration check and belongs to no heap, so HeapDestroy won't reclaim the block:
// whoever allocates it must call freeTransient.
int allocTransient(int bytes) { return static_cast<int>(allocate(bytes, 0)); }
void freeTransient(int address) { space().blocks.erase(static_cast<std::uint32_t>(address)); }

void CopyMem(Bytes &destination, int source, int bytes)
{
    detail::need("CopyMem");
    // Resolved before the destination is resized, so a bad address throws and leaves the caller's
    // string as it was.
    const std::uint8_t *p = at(source, bytes);
    // Grows but does not shrink: a destination longer than the copy keeps its remaining bytes.
    if (static_cast<int>(destination.size()) < bytes)
        destination.resize(bytes, '\0');
    std::memcpy(destination.data(), p, bytes);
}

void CopyMem2Num(std::int32_t &destination, int source, int bytes)
{
    detail::need("CopyMem2Num");
    (void)bytes; // a number always moves as 4 bytes
    const std::uint8_t *p = at(source, 4);
    // The top byte is made unsigned before the shift, since 0x80 or more would otherwise be
    // shifted into the sign bit of an int.
    destination = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16)
                                            | (static_cast<std::uint32_t>(p[3]) << 24));
}

void Copy2Mem(int destination, const Bytes &source, int bytes)
{
    detail::need("Copy2Mem");
    std::uint8_t *p = at(destination, bytes);
    // Clearing first means a source shorter than the count leaves zeros behind it: 3 bytes copied
    // with a count of 8 end in 5 zeros. A longer source is cut at the count.
    std::memset(p, 0, bytes);
    std::memcpy(p, source.data(), std::min<std::size_t>(source.size(), bytes));
}

void CopyNum2Mem(int destination, const std::int32_t &source, int bytes)
{
    detail::need("CopyNum2Mem");
    (void)bytes;
    std::uint8_t *p = at(destination, 4);
    auto v = static_cast<std::uint32_t>(source);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

int GetStrLen(int address)
{
    detail::need("GetStrLen");
    int n = 0;
    // Each byte is checked on its own, so a text with no zero before the end of its block throws
    // instead of reading on.
    while (*at(address + n, 1) != 0)
        ++n;
    return n;
}

int MulDiv(int number, int numerator, int denominator)
{
    detail::need("MulDiv");
    if (denominator == 0)
        return -1;
    // Widened before multiplying, so the product of two 32-bit numbers can't overflow.
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    std::int64_t a = product < 0 ? -product : product;
    std::int64_t d = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
    // Works on magnitudes and puts the sign back afterwards. For 10 * 96 / 72 it is (960 + 36) /
    // 72 = 13; for -3 * 1 / 2 it is (3 + 1) / 2 = 2, returned as -2.
    std::int64_t q = (a + d / 2) / d; // halves away from zero
    return static_cast<int>(negative ? -q : q);
}

} // namespace winapi
