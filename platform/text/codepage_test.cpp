// Code pages of dBase-family tables: marks, decoding and encoding.
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <cstring>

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

TEST(CodePage, Utf8)
{
    EXPECT_TRUE(isSupportedCodePage(kUtf8CodePage));
    EXPECT_EQ(decode(QByteArray("città"), kUtf8CodePage), QStringLiteral("città"));
    EXPECT_EQ(encode(QStringLiteral("città"), kUtf8CodePage), QByteArray("città"));
    EXPECT_EQ(upperHalf(kUtf8CodePage), nullptr);
}

// The double-byte pages of the Far East come from Qt's converters: the
// same bytes both ways, one converter reused from text to text (a lead
// byte cut off at the end of one text must not run into the next).
TEST(CodePage, PagesThroughQt)
{
    const struct { int codePage; const char *bytes; const char16_t *text; } cases[] = {
        {936, "\xd6\xd0\xce\xc4 abc", u"中文 abc"},
        {936, "\xb1\xb1\xbe\xa9", u"北京"},
        {950, "\xa4\xa4\xa4\xe5", u"中文"},
        {949, "\xc7\xd1\xb1\xb9\xbe\xee", u"한국어"},
        {932, "\x93\xfa\x96\x7b\x8c\xea", u"日本語"},
        {932, "\xb1\xb2", u"ｱｲ"},   // half-width katakana: single bytes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codePage);
        const QByteArray bytes(c.bytes);
        const QString t = QString::fromUtf16(c.text);
        EXPECT_TRUE(isSupportedCodePage(c.codePage));
        EXPECT_EQ(upperHalf(c.codePage), nullptr);
        EXPECT_EQ(decode(bytes, c.codePage), t);
        EXPECT_EQ(encode(t, c.codePage), bytes);
        EXPECT_EQ(decode(QByteArray("\xd6"), c.codePage).size(), 1);   // a lone lead byte
        EXPECT_EQ(decode(bytes, c.codePage), t);
    }
    // What a page cannot hold is '?', whatever substitute the converter has.
    for (int cp : {932, 936, 949, 950})
        EXPECT_EQ(encode(QString::fromUtf16(u"a\u0E01b\U0001F600c"), cp), QByteArray("a?b?c")) << cp;
}

// A page neither our tables nor Qt know (Kamenický, 895) never turns into
// some other page's text: beyond ASCII it is U+FFFD one way and '?' the
// other.
TEST(CodePage, UnknownPageIsNeverAnotherPage)
{
    EXPECT_FALSE(isSupportedCodePage(895));
    EXPECT_FALSE(isSupportedCodePage(0));
    EXPECT_EQ(decode(QByteArray("a\xe0" "b"), 895), QString::fromUtf16(u"a\uFFFDb"));
    EXPECT_EQ(encode(QStringLiteral("aàb"), 895), QByteArray("a?b"));
}

TEST(CodePage, DriverNames)
{
    const struct { const char *name; int codePage; } cases[] = {
        {"DBWINUS0", 1252}, {"DBWINWE0", 1252}, {"DBWINES0", 1252}, {"DB437US0", 437}, {"DB850DE0", 850},
        {"DB865NO0", 865}, {"DB863CF1", 863}, {"DB852PO0", 852}, {"DB866RU0", 866}, {"db437us0", 437},
        {"DB867CZ0", 895}, {"", 0}, {"ANSI", 0}, {"DBX437", 0}, {"DB43", 0}, {"XX437US0", 0},
    };
    for (const auto &c : cases) {
        char field[32] = {};
        std::memcpy(field, c.name, std::strlen(c.name));
        EXPECT_EQ(codePageForDriverName(field, 32), c.codePage) << c.name;
    }
}

// How much of a text fits a field's bytes: whole characters, counted in
// the bytes of the field's code page.
TEST(CodePage, FittingPrefix)
{
    const struct { const char16_t *text; int bytes; int codePage; qsizetype units; } cases[] = {
        {u"città", 4, 1252, 4},
        {u"città", 5, 1252, 5},
        {u"x\U0001F600y", 2, 1252, 3},     // one character outside the basic plane, one '?'
        {u"città", 4, kUtf8CodePage, 4},
        {u"città", 5, kUtf8CodePage, 4},    // 'à' takes two bytes
        {u"città", 6, kUtf8CodePage, 5},
        {u"中文字", 5, 936, 2},
        {u"中文字", 6, 936, 3},
        {u"a中", 2, 936, 1},
        {u"abc", 2, 936, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fittingPrefix(QString::fromUtf16(c.text), c.bytes, c.codePage), c.units)
            << QString::fromUtf16(c.text).toStdString() << " " << c.bytes << " " << c.codePage;
}
