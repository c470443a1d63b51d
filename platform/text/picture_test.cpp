/*
 * Pins down how numbers, texts and dates are shown and read, mostly through tables of input and
 * expected result that a loop runs through the function under test. Expected numbers are written
 * with a decimal point and go through Decimal::parse, so they do not depend on the comma readers
 * being tested. Failure messages carry the input, since the rows of a table share one assertion.
 * The tests share no state and can run in any order.
 */
#include "platform/text/picture.h"

#include <gtest/gtest.h>

using text::Decimal;

// Readable failures for texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Throws on a literal that does not parse, so a mistyped table entry fails its test instead of
// being compared as some other number.
Decimal dec(const char *s)
{
    auto d = Decimal::parse(QString::fromLatin1(s));
    if (!d)
        throw std::invalid_argument(s);
    return *d;
}

} // namespace

TEST(Picture, NumericPicturesOfTheProgram)
{
    struct Case { const char *value; const char *picture; const char *shown; };
    // Expected texts are as long as their pictures, so their blanks count. For 1234 under "999
    // 999" the digits 4, 3, 2 fill the right group, the blank of the template is copied, and 1
    // lands in the left group: "  1 234". For 1.5 under ".99" the whole digit has no slot, hence
    // three asterisks.
    const Case cases[] = {
        // the bill amount: right-aligned in 10, blanks kept
        {"1234.5", "999,999.99", "  1.234,50"},
        {"443.21", "999,999.99", "    443,21"},
        {"999999.99", "999,999.99", "999.999,99"},
        {"0", "999,999.99", "      0,00"},
        {"0.5", "999,999.99", "      0,50"},
        {"12", "999,999.99", "     12,00"},
        // summary strings: 14 characters
        {"10000", "999,999,999.99", "     10.000,00"},
        {"24", "999,999,999.99", "         24,00"},
        {"123456789.12", "999,999,999.99", "123.456.789,12"},
        {"1234567.891", "9,999,999,999.99", "    1.234.567,89"},
        {"6.6693", "99.9999", " 6,6693"},
        {"12", "999.99", " 12,00"},
        {"12345", "99999", "12345"},
        {"7", "99999", "    7"},
        {"12345678", "99,999,999", "12.345.678"},
        {"1000", "99,999,999", "     1.000"},
        {"123.4", "99999999.99", "     123,40"},
        {"3.14159", "999,999,999.9999", "          3,1416"},
        {"2.5", "9,999.99", "    2,50"},
        // rounding half away from zero
        {"5.005", "999.99", "  5,01"},
        {"-5.005", "999.99", " -5,01"},
        {"0.004", "999.99", "  0,00"},
        {"2.5", "99999", "    3"},
        // negatives: the sign just left of the leading digit
        {"-1234.5", "999,999.99", " -1.234,50"},
        {"-443.21", "999,999.99", "   -443,21"},
        {"-99999.99", "999,999.99", "-99.999,99"},
        {"-0.5", "999.99", " -0,50"},
        // does not fit: asterisks over the whole width
        {"1000000", "999,999.99", "**********"},
        {"999999.995", "999,999.99", "**********"},
        {"-999999.99", "999,999.99", "**********"},
        {"-12345", "99999", "*****"},
        {"100", "99.9999", "*******"},
        // literals of the template stand where they are
        {"5", "$999.99", "$  5,00"},
        {"-5", "$999.99", "$ -5,00"},
        {"1234", "999 999", "  1 234"},
        // no whole-part positions
        {"0.5", ".99", ",50"},
        {"1.5", ".99", "***"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure.
    for (const auto &c : cases)
        EXPECT_EQ(text::formatPicture(dec(c.value), QString::fromLatin1(c.picture)),
                  QString::fromLatin1(c.shown))
            << c.value << " under " << c.picture;
}

TEST(Picture, BlankZeroAndNoTemplate)
{
    // The "@Z " prefix is not part of the width: ten blanks for the ten characters of the
    // template.
    EXPECT_EQ(text::formatPicture(Decimal(0), QStringLiteral("@Z 999,999.99")), QString(10, QLatin1Char(' ')));
    // 0.001 is not zero itself, but it is at the two decimals of the picture, and that is what
    // counts.
    EXPECT_EQ(text::formatPicture(dec("0.001"), QStringLiteral("@Z 999.99")), QString(6, QLatin1Char(' ')));
    EXPECT_EQ(text::formatPicture(dec("1.5"), QStringLiteral("@Z 999.99")), QStringLiteral("  1,50"));
    // With an empty picture the scale of the value is kept, so the final zero of 1234.50 must
    // still be there.
    EXPECT_EQ(text::formatPicture(dec("1234.50"), QString()), QStringLiteral("1234,50"));
    EXPECT_EQ(text::formatPicture(dec("-7"), QString()), QStringLiteral("-7"));
}

TEST(Picture, HugeValuesShowAsterisksInsteadOfThrowing)
{
    // The units fit in 64 bits at scale 0, but two decimals would need 900000000000000000000,
    // which is beyond that range. The picture must turn this into asterisks and let no exception
    // out.
    const Decimal big = Decimal::fromUnits(9000000000000000000LL, 0);
    EXPECT_EQ(text::formatPicture(big, QStringLiteral("999,999.99")), QStringLiteral("**********"));
}

TEST(Picture, TextPictures)
{
    struct Case { const char *text; const char *picture; const char *shown; };
    // Shorter texts are padded and longer ones cut, except under "@!" alone, which has no template
    // and so no width. In "@! XXXX" the clause upper-cases the text before X copies it unchanged.
    const Case cases[] = {
        {"rm", "!!", "RM"},
        {"roma", "!!", "RO"},
        {"r", "!!", "R "},
        {"00184", "XXXXXX", "00184 "},
        {"Mi", "XXXXXXXX", "Mi      "},
        {"rossi mario", "@!", "ROSSI MARIO"},
        {"ab12", "@! XXXX", "AB12"},
        {"1234", "99-99", "12-34"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::formatTextPicture(QString::fromLatin1(c.text), QString::fromLatin1(c.picture)),
                  QString::fromLatin1(c.shown))
            << c.text << " under " << c.picture;
}

TEST(ReadNumber, FreeTextStopsAtAThousandsPoint)
{
    struct Case { const char *typed; const char *value; };
    // "6.5" gives 6 here, while readNumber would pass over the point and give 65. The comma still
    // starts decimals, but in "1.234,56" it is never reached.
    const Case cases[] = {
        {"10.000", "10"}, {"1.234,56", "1"}, {"12,5abc", "12.5"}, {"abc", "0"},
        {"6.5", "6"}, {"-3", "-3"}, {",5", "0.5"}, {"24", "24"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::readTypedNumber(QString::fromLatin1(c.typed)), *Decimal::parse(QString::fromLatin1(c.value))) << c.typed;
}

TEST(ReadNumber, TypedWithTheDecimalComma)
{
    struct Case { const char *typed; const char *value; };
    // A comma or point with no digit behind it ends the number, as in "12," and "12.". So does a
    // second comma, or a point after the comma: "3,5,6" and "3,5.6" both give 3.5. "5.50" is 550,
    // because a point never starts decimals.
    const Case cases[] = {
        {"12,5abc", "12.5"}, {"abc", "0"}, {"", "0"}, {"   ", "0"},
        {"1.234,56", "1234.56"}, {"1.234.567,89", "1234567.89"},
        {"-3", "-3"}, {"+4", "4"}, {"  42", "42"}, {"-", "0"}, {"-x", "0"},
        {",5", "0.5"}, {"-,25", "-0.25"}, {"12,", "12"}, {"12.", "12"},
        {"3,5,6", "3.5"}, {"3,5.6", "3.5"}, {"6,6693", "6.6693"},
        {"10 rate", "10"}, {"1.5", "15"}, {".5", "0"}, {"0012", "12"},
        {"12e3", "12"}, {"5.50", "550"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::readNumber(QString::fromLatin1(c.typed)), dec(c.value)) << '"' << c.typed << '"';
}

TEST(ReadNumber, KeepsTypedDecimalsAndStopsAtTooManyDigits)
{
    // The typed zero must survive as part of the scale: "5,10" is 510 units at scale 2.
    EXPECT_EQ(text::readNumber(QStringLiteral("5,10")).scale(), 2);
    // Twenty digits are typed, and the reading ends after the eighteenth without an error.
    const Decimal d = text::readNumber(QStringLiteral("12345678901234567890"));
    EXPECT_EQ(d.toString(), QStringLiteral("123456789012345678"));   // 18 digits; the rest no longer fits
}

TEST(Dates, FormatAndParse)
{
    // A one-digit month is padded with a zero.
    EXPECT_EQ(text::formatDate(QDate(2012, 3, 15)), QStringLiteral("15/03/2012"));
    EXPECT_EQ(text::formatDate(QDate(2000, 1, 1)), QStringLiteral("01/01/2000"));
    EXPECT_EQ(text::formatDate(QDate()), QString());

    struct Case { const char *text; QDate date; bool ok; };
    // Here ok separates two kinds of invalid date: blanks and slashes alone are an empty field and
    // give true, while "15/  /2012" has a day and a year but no month and gives false. 29/02
    // passes in 2024 and fails in 2023, when February had 28 days.
    const Case cases[] = {
        {"15/03/2012", QDate(2012, 3, 15), true},
        {" 5/3/2012 ", QDate(2012, 3, 5), true},
        {"29/02/2024", QDate(2024, 2, 29), true},
        {"", QDate(), true},
        {"   ", QDate(), true},
        {"  /  /    ", QDate(), true},
        {"29/02/2023", QDate(), false},
        {"31/04/2012", QDate(), false},
        {"15/03/12", QDate(), false},
        {"15-03-2012", QDate(), false},
        {"15/13/2012", QDate(), false},
        {"aa/bb/cccc", QDate(), false},
        {"15/  /2012", QDate(), false},
        {"15/03/2012/1", QDate(), false},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of what is expected, so a parseDate that never wrote to ok would
        // fail the row.
        bool ok = !c.ok;
        const QDate d = text::parseDate(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(d, c.date) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
    EXPECT_FALSE(text::parseDate(QStringLiteral("bad")).isValid());   // ok may be omitted
}

// An amount as Italian users write it: thousands points skipped, decimal
// comma; a text that is not wholly an amount is refused, never read as the
// number it begins with.
TEST(ReadAmount, ThousandsPointsAndTheDecimalComma)
{
    struct Case { const char *typed; const char *value; };   // value "" for refused
    // "12," passes but "5." does not: a point needs a digit on both sides, a comma does not. "1
    // 000" is refused because blanks are trimmed only at the ends, and the last entry because it
    // has 19 digits.
    const Case cases[] = {
        {"10.636,95", "10636.95"}, {"1.500,00", "1500.00"}, {"10.000", "10000"}, {"1.000.000.000,00", "1000000000.00"},
        {"10636,95", "10636.95"},  {"  1.234,5 ", "1234.5"}, {"-1.234,56", "-1234.56"}, {"+7", "7"},
        {",5", "0.5"},             {"12,", "12"},            {"", "0"},                 {"   ", "0"},
        {"1.5", "15"},   // as when typing: points are skipped, group sizes are not checked
        {"12a", ""},     {"abc", ""},      {"1,2,3", ""},  {"1,5.3", ""}, {"1..2", ""}, {".5", ""},
        {"5.", ""},      {"-", ""},        {",", ""},      {"1 000", ""}, {"1234567890123456789", ""},
    };
    for (const auto &c : cases) {
        // Adds the typed text to the message of any assertion that fails in this pass of the loop.
        SCOPED_TRACE(c.typed);
        const std::optional<Decimal> v = text::readAmount(QString::fromLatin1(c.typed));
        // An empty expected value begins with its terminating zero. The message reads v only when
        // the expectation fails, which is when v holds a value.
        if (*c.value == 0) {
            EXPECT_FALSE(v.has_value()) << v->toString().toStdString();
        } else {
            // ASSERT leaves the test at once, so the lines below never read an empty optional.
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(*v, *Decimal::parse(QString::fromLatin1(c.value)));
            // The number of decimals is checked as well as the value: "1.500,00" must come back
            // with two.
            EXPECT_EQ(v->scale(), Decimal::parse(QString::fromLatin1(c.value))->scale());
        }
    }
}

// A result box always shows its figure: too wide for its picture, every digit.
TEST(FormatPicture, InFullWhereThePictureIsTooNarrow)
{
    // Seven digits just fill "9,999,999.99", so this is the ordinary result of the picture. The
    // next two values have eight digits and need the wider one.
    EXPECT_EQ(text::formatPictureInFull(dec("1912521"), "9,999,999.99"), QStringLiteral("1.912.521,00"));
    EXPECT_EQ(text::formatPictureInFull(dec("12345678.5"), "9,999,999.99"), QStringLiteral("12.345.678,50"));
    EXPECT_EQ(text::formatPictureInFull(dec("-12345678.5"), "9,999,999.99"), QStringLiteral("-12.345.678,50"));
    // The same value through plain formatPicture gives twelve asterisks, the width of the picture.
    EXPECT_EQ(text::formatPicture(dec("12345678.5"), "9,999,999.99"), QStringLiteral("************"));
}
