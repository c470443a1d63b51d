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

} // namespace text
