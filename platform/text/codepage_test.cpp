// Code pages of dBase-family tables: marks, decoding and encoding.
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

using namespace text;

TEST(CodePage, Marks)
{
    const struct { unsigned char mark; int codePage; } cases[] = {
        {0x01, 437}, {0x02, 850}, {0x03, 1252}, {0x57, 1252}, {0x64, 852}, {0x65, 866},
        {0x69, 620}, {0xC8, 1250}, {0xC9, 1251}, {0x26, 866}, {0x00, 0}, {0xF0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codePageForMark(c.mark), c.codePage) << int(c.mark);
    // The mark written for a code page is its usual one and reads back.
    for (int cp : {437, 850, 852, 866, 1250, 1251, 1252, 620}) {
        const unsigned char m = markForCodePage(cp);
        EXPECT_NE(m, 0) << cp;
        EXPECT_EQ(codePageForMark(m), cp) << cp;
    }
    EXPECT_EQ(markForCodePage(1252), 0x03);
    EXPECT_EQ(markForCodePage(12345), 0);
}

// A few characters of each code page the sample tables and users' data
// carry, both ways.
TEST(CodePage, DecodeAndEncode)
{
    const struct { int codePage; const char *bytes; const char16_t *text; } cases[] = {
        {1252, "per\xf2 citt\xe0 \xc8 \x80 \x85", u"però città È € …"},
        {437, "per\x95 citt\x85 \x90 \xc9", u"però città É ╔"},
        {850, "per\x95 citt\x85 \xd4 \xd2", u"però città È Ê"},
        {852, "\xa5\x86\xa9\xa8", u"ąćęĘ"},
        {866, "\x8d\xae\xac\xa5\xe0", u"Номер"},
        {1250, "\xb9\xe6\xea\x8a", u"ąćęŠ"},
        {1251, "\xcd\xee\xec\xe5\xf0", u"Номер"},
        {620, "\x86\x8d\x91\x92\xa4\xa2\x9e\xa6\xa7\x8f\x95\x90\x9c\xa5\xa3\x98\xa0\xa1", u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"},
        {620, "\x98\xd7\x88\x89\xe7\xf5\x9e", u"Ś╫êëτ⌡ś"},
    };
    for (const auto &c : cases) {
        const QByteArray bytes(c.bytes);
        const QString t = QString::fromUtf16(c.text);
        EXPECT_TRUE(isSupportedCodePage(c.codePage));
        EXPECT_EQ(decode(bytes, c.codePage), t) << c.codePage;
        EXPECT_EQ(encode(t, c.codePage), bytes) << c.codePage;
    }
}

TEST(CodePage, EveryByteRoundTrips)
{
    for (int cp : {437, 850, 852, 866, 1250, 1251, 1252, 620}) {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        EXPECT_EQ(encode(decode(all, cp), cp), all) << cp;
        const char16_t *upper = upperHalf(cp);
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(decode(all, cp).at(0x80).unicode(), upper[0]);
    }
}

TEST(CodePage, WhatACodePageCannotHoldIsAQuestionMark)
{
    EXPECT_EQ(encode(QStringLiteral("a€b"), 437), QByteArray("a?b"));
    EXPECT_EQ(encode(QStringLiteral("Ж"), 1252), QByteArray("?"));
    EXPECT_EQ(encode(QString::fromUtf16(u"x\U0001F600y"), 1252), QByteArray("x?y"));   // one character, one '?'
}

TEST(CodePage, Utf8AndUnsupported)
{
    EXPECT_TRUE(isSupportedCodePage(kUtf8CodePage));
    EXPECT_EQ(decode(QByteArray("città"), kUtf8CodePage), QStringLiteral("città"));
    EXPECT_EQ(encode(QStringLiteral("città"), kUtf8CodePage), QByteArray("città"));
    EXPECT_EQ(upperHalf(kUtf8CodePage), nullptr);
    EXPECT_FALSE(isSupportedCodePage(932));
    EXPECT_EQ(decode(QByteArray("\xe0"), 932), QStringLiteral("à"));   // as 1252
}
