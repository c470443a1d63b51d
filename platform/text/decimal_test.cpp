/*
 * Checks decimal rounding, exact arithmetic and parsing, mostly through the text a value prints,
 * which shows its scale as well as its amount.
 */
#include "platform/text/decimal.h"
#include "platform/text/error.h"

#include <gtest/gtest.h>

using text::Decimal;

TEST(Decimal, RoundsHalfAwayFromZero)
{
    // Covers ties of both signs, a value just under a tie, and 12, which has to gain two zeros.
    struct Case { const char *in; int dec; const char *out; };
    const Case cases[] = {
        {"5.005", 2, "5.01"}, {"-5.005", 2, "-5.01"}, {"5.004", 2, "5.00"},
        {"0.015", 2, "0.02"}, {"1.25", 1, "1.3"}, {"-0.5", 0, "-1"}, {"12", 2, "12.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decimal::parse(c.in)->toString(c.dec), QString::fromLatin1(c.out)) << c.in;
}

TEST(Decimal, ArithmeticIsExact)
{
    const Decimal a = *Decimal::parse("0.1"), b = *Decimal::parse("0.2");
    EXPECT_EQ(a + b, *Decimal::parse("0.3"));
    // Compared as text because equality ignores the scale and would also accept 15.
    EXPECT_EQ((*Decimal::parse("1.25") * Decimal(12)).toString(), QStringLiteral("15.00"));
    EXPECT_EQ(Decimal::divide(Decimal(10000), Decimal(3), 2).toString(), QStringLiteral("3333.33"));
    EXPECT_EQ(Decimal::divide(Decimal(2), Decimal(3), 2).toString(), QStringLiteral("0.67"));
    EXPECT_EQ(Decimal::divide(Decimal(-2), Decimal(3), 2).toString(), QStringLiteral("-0.67"));
    EXPECT_EQ(Decimal::divide(*Decimal::parse("0.015"), Decimal(1), 2).toString(), QStringLiteral("0.02"));
    EXPECT_THROW(Decimal::divide(Decimal(1), Decimal(0), 2), text::NumberError);
}

TEST(Decimal, ParseRejectsWhatIsNotANumber)
{
    // "-" and "." hold no digit, and "1,5" fails because only the point separates decimals.
    for (const char *bad : {"", "abc", "1,5", "1.2.3", "-", "."})
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(bad)).has_value()) << bad;
}
