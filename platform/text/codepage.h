#pragma once
// Code pages of dBase-family tables.
#include <QByteArray>
#include <QString>

namespace text {

// Windows code page number for a dBase language-driver byte (offset 29 of
// the header): 0x01 437, 0x02 850, 0x03 1252, 0x64 852, 0x65 866, 0x57 1252,
// 0xC8 1250, 0xC9 1251, 0x69 Mazovia (620), 0x7A 936, ... ; 0 when the mark
// is unknown or absent (then the caller picks its default).
int codePageForMark(unsigned char mark);
unsigned char markForCodePage(int codePage);
// The code page of a dBase 7 language driver name (the header's 32 bytes
// at offset 32): DBWINUS0, DBWINWE0 1252; DB437US0 437, DB850DE0 850, ...;
// 0 for a name we do not know.
int codePageForDriverName(const char *name, qsizetype size);

// Decodes/encodes bytes in a code page. Our own tables cover the
// single-byte pages (1252, 437, 850, 852, 866, 1250, 1251, 620 = Mazovia,
// 737 857 860 861 863 865 874 1253-1258 and the Mac pages 10000 10006
// 10007 10029); any other page Qt's converters know (932, 936, 949, 950,
// ...) goes through them. Characters a code page cannot hold encode as
// '?'. A page neither knows (isSupportedCodePage false) decodes every byte
// beyond ASCII as U+FFFD and encodes every such character as '?': callers
// refuse such pages before they get here.
QString decode(const QByteArray &bytes, int codePage);
QString decode(const char *bytes, qsizetype size, int codePage);
QByteArray encode(const QString &text, int codePage);
bool isSupportedCodePage(int codePage);

// UTF-8, for tables whose text turns out to be UTF-8 (no mark, but every
// text field valid UTF-8 with non-ASCII characters).
constexpr int kUtf8CodePage = 65001;
// The Unicode characters of bytes 0x80..0xFF of a single-byte code page of
// our own tables (128 entries), or nullptr for any other page. For fast
// decoders that handle the ASCII half themselves.
const char16_t *upperHalf(int codePage);
// How many UTF-16 units of `s`, whole characters only, fit in `bytes`
// bytes once encoded in the code page.
qsizetype fittingPrefix(const QString &s, int bytes, int codePage);

} // namespace text
