#pragma once
// Byte-level layout of dBase-family table and memo files, shared by the
// table file class and its tests. Nothing here does input/output: the
// functions work on the bytes of a whole file held in memory and check every
// offset against its size.
//
// The table header as this file reads and writes it (all numbers little
// endian; dBase II, version 0x02, has its own 8-byte header and 16-byte
// descriptors, and dBase 7 a 68-byte header, with its language driver's
// name in the 32 bytes at offset 32, and 48-byte descriptors):
//
//   offset  size  meaning
//   ------  ----  ------------------------------------------------------------
//        0     1  version: 0x03 0x83 0x8B 0xF5 ... (dBase family), 0x30
//                 0x31 0x32 (Visual FoxPro; 0x30 is what we write)
//        1     3  date of the last change: year - 1900, month, day
//        4     4  number of records
//        8     2  header length: records start at this offset
//       10     2  record length, the deletion flag byte included
//       12    16  reserved, zero
//       28     1  table flags: 0x01 structural .cdx (we clear it on every
//                 write: we keep no index file), 0x02 has a memo file,
//                 0x04 belongs to a database container
//       29     1  code page mark (0x03 = Windows-1252)
//       30     2  reserved, zero
//       32   32n  one field descriptor per field (below)
//   32+32n     1  0x0D, end of the descriptors
//   33+32n   263  Visual FoxPro only: the database container backlink, zero
//
// A field descriptor:
//
//   offset  size  meaning
//   ------  ----  ------------------------------------------------------------
//        0    11  name, zero-padded (at most 10 characters)
//       11     1  type letter (C N F D L M I B Y T V Q W G ...; '0' for the
//                 system field _NullFlags)
//       12     4  offset of the field in the record (Visual FoxPro)
//       16     1  length in bytes
//       17     1  decimals (C fields outside Visual FoxPro: the high byte
//                 of a length above 255, when the plain lengths do not add
//                 up to the record length and these do)
//       18     1  flags: 0x01 system, 0x02 nullable, 0x04 binary,
//                 0x0C on an I field: autoincrement
//       19     4  autoincrement: the next value
//       23     1  autoincrement: the step
//       24     8  reserved
//
// Records follow the header, each a deletion flag (' ' or '*') and the
// fields in descriptor order; the file ends with 0x1A.
#include "platform/table/errors.h"
#include "platform/table/schema.h"
#include "platform/text/value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstring>
#include <functional>

namespace tbl::dbfformat {

using text::Decimal;
using text::Value;

enum class FieldKind {
    Text,            // C, V (also when marked binary: no translation is ever needed for them here)
    Binary,          // Q
    Numeric,         // N, F
    Date,            // D
    Logical,         // L
    Integer,         // I outside dBase 7 (and a FoxPro autoincrement I): little-endian
    Integer7,        // I and + (autoincrement) of dBase 7: big-endian, sign bit flipped
    Currency,        // Y
    Double,          // B in Visual FoxPro tables
    Double7,         // O (dBase 7)
    DateTime,        // T
    Timestamp7,      // @ (dBase 7)
    Memo,            // M (text)
    BinaryMemo,      // G, W, P, B in dBase tables
    NullFlags,       // _NullFlags
};

// How a field of this type and length is stored in a table of this version;
// throws nothing: an unknown type gives NullFlags, which callers reject.
FieldKind kindOf(char type, int length, int version);
bool knownType(char type);

struct FieldLayout {
    FieldDef def;
    FieldKind kind = FieldKind::Text;
    int offset = 0;       // in the record, the deletion flag being byte 0
    int length = 0;
    int decimals = 0;
    bool binary = false;
    int nullBit = -1;     // bit in _NullFlags that marks the value null
    int varBit = -1;      // bit in _NullFlags that marks a V/Q field shorter than its width
    int autoIncrementAt = -1;   // Visual FoxPro autoincrement: offset of the descriptor in the header
};

struct Layout {
    int version = 0x30;
    int headerLength = 0;
    int recordLength = 0;
    int recordCount = 0;
    int codePage = 1252;
    int tableFlags = 0;
    bool needsMemo = false;
    QList<FieldLayout> fields;   // every field, system ones included
    QList<int> visible;          // indexes into fields of the visible ones
    int nullFlagsOffset = -1;
    int nullFlagsLength = 0;

    QList<FieldDef> visibleDefs() const;
};

// Hands out `length` bytes of the table file from `offset` (a record),
// valid until the next call; throws Damaged where the file has not got them.
using RecordBytes = std::function<const char *(qint64 offset, int length)>;

// Reads the header of a table file; throws TableError(Damaged) for anything
// that is not a sound table. `head` holds the file from its start, at least
// the whole header when the file has it; `fileSize` is the file's size.
// Records are asked of `records` only for a table without a code page mark.
Layout parseLayout(const QByteArray &head, qint64 fileSize, const QString &path, const RecordBytes &records);
// The same, the whole file being in `file`.
Layout parseLayout(const QByteArray &file, const QString &path);
// The layout of a new version-0x30 table; throws Usage for a bad schema.
Layout layoutForNewTable(const Schema &schema, const QString &path);
QByteArray newHeader(const Layout &layout);   // header with 0 records
QByteArray blankRecord(const Layout &layout);
void blankField(const FieldLayout &f, char *p);

// --- memo files
enum class MemoKind { Fpt, Dbt3, Dbt4 };
struct Memo {
    MemoKind kind = MemoKind::Fpt;
    QByteArray bytes;      // the whole memo file
    int blockSize = 64;
    quint32 nextFree = 0;  // first free block
};
Memo parseMemo(const QByteArray &bytes, bool fpt, int version, const QString &path);
Memo newFptMemo();
int memoHeaderBytes(const Memo &memo);   // bytes of the header to rewrite when nextFree changes

struct MemoSpan {
    bool valid = false;
    bool text = true;
    qsizetype offset = 0;
    qsizetype length = 0;
};
MemoSpan memoSpan(const Memo &memo, quint32 block);

struct MemoWrite {
    quint32 block = 0;
    qsizetype offset = 0;   // bytes of memo.bytes to write out
    qsizetype length = 0;
    bool headerChanged = false;
};
// Stores `bytes` in the memo (in place of the old block when it fits,
// otherwise at the end); updates memo.bytes and nextFree.
MemoWrite placeMemo(Memo &memo, quint32 oldBlock, const QByteArray &bytes, bool text);
// Checks every memo pointer of every record; throws Damaged.
void validateMemoPointers(const Layout &layout, const RecordBytes &records, const Memo &memo, const QString &path);
quint32 memoPointer(const FieldLayout &f, const char *p);
void writeMemoPointer(const FieldLayout &f, char *p, quint32 block);

// --- values
Value parseNumeric(const char *p, int length, int decimals);
QDate parseDate(const char *p);
// The 8 bytes at p are the digits of a date parseDate() gives as valid.
bool isDateDigits(const char *p);
QDateTime parseDateTime(const char *p);
// The date-time of a Julian day and the milliseconds into it, to the
// nearest second (the empty one for a day or time out of range).
QDateTime dateTimeOfDay(qint64 julianDay, qint64 msOfDay);
QDateTime parseTimestamp7(const char *p);
void writeTimestamp7(char *p, const QDateTime &t);
qint32 readInteger7(const char *p);
void writeInteger7(char *p, qint32 v);
double readDouble7(const char *p);
QString decodeText(const char *p, qsizetype length, int codePage);
QByteArray encodeText(const QString &text, int codePage);

// The store rules for a field of a table of this version: the value the
// field holds after storing `value`. Throws ValueTooLarge.
Value storeRule(const FieldDef &field, const Value &value, int version, int codePage = 1252);
// Writes an already stored value (storeRule's result) into the field bytes.
void encodeValue(const FieldLayout &f, char *p, char *nullFlags, int nullFlagsLength, const Value &v, int codePage);

inline quint32 readLE32(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
           | (quint32(quint8(p[3])) << 24);
}
inline quint64 readLE64(const char *p)
{
    return quint64(readLE32(p)) | (quint64(readLE32(p + 4)) << 32);
}
inline quint16 readLE16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}
inline quint32 readBE32(const char *p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
           | quint32(quint8(p[3]));
}
inline void writeLE32(char *p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char((v >> 24) & 0xFF);
}
inline void writeLE16(char *p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}
inline void writeBE32(char *p, quint32 v)
{
    p[0] = char((v >> 24) & 0xFF);
    p[1] = char((v >> 16) & 0xFF);
    p[2] = char((v >> 8) & 0xFF);
    p[3] = char(v & 0xFF);
}
inline bool testBit(const char *flags, int flagsLength, int bit)
{
    return bit / 8 < flagsLength && (quint8(flags[bit / 8]) >> (bit % 8)) & 1;
}
inline void setBit(char *flags, int flagsLength, int bit, bool on)
{
    if (bit / 8 >= flagsLength)
        return;
    const quint8 mask = quint8(1u << (bit % 8));
    flags[bit / 8] = char(on ? (quint8(flags[bit / 8]) | mask) : (quint8(flags[bit / 8]) & ~mask));
}

} // namespace tbl::dbfformat
