#pragma once
// Single-byte code pages of dBase-family tables.
#include <QByteArray>
#include <QString>

namespace text {

// Windows code page number for a dBase language-driver byte (offset 29 of
// the header): 0x01 437, 0x02 850, 0x03 1252, 0x64 852, 0x65 866, 0x57 1252,
// 0xC8 1250, 0xC9 1251, 0x69 Mazovia (620), ... ; 0 when the mark is unknown
// or absent (then the caller picks its default).
int codePageForMark(unsigned char mark);
unsigned char markForCodePage(int codePage);

// Decodes/encodes bytes in a code page (1252, 437, 850, 852, 866, 1250,
// 1251, 620 = Mazovia). Characters a code page cannot hold encode as '?'.
QString decode(const QByteArray &bytes, int codePage);
QByteArray encode(const QString &text, int codePage);
bool isSupportedCodePage(int codePage);

// UTF-8, for tables whose text turns out to be UTF-8 (no mark, but every
// text field valid UTF-8 with non-ASCII characters).
constexpr int kUtf8CodePage = 65001;
// Also supported: 737 857 860 861 863 865 874 1253-1258 and the Mac pages
// 10000 10006 10007 10029. An unsupported code page decodes and encodes as 1252.
QString decode(const char *bytes, qsizetype size, int codePage);
// The Unicode characters of bytes 0x80..0xFF of a single-byte code page
// (128 entries), or nullptr for UTF-8 and unsupported pages. For fast
// decoders that handle the ASCII half themselves.
const char16_t *upperHalf(int codePage);

} // namespace text
