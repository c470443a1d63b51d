#include "platform/text/rational.h"

#include "platform/text/error.h"
#include "platform/text/picture.h"

#include <gtest/gtest.h>

#include <cfloat>

using text::Decimal;
using text::NumberError;
using text::Rational;

namespace {

Decimal dec(const char *s) { return Decimal::parse(QString::fromLatin1(s)).value(); }
// A fraction of two decimal texts, exact.
Rational q(const char *num, const char *den = "1") { return Rational(dec(num)) / Rational(dec(den)); }

// The one rounding: half away from zero, decided exactly, however close to
// the half the value lies.
TEST(Rational, RoundsOnceHalfAwayFromZero)
{
    const Rational hair = Rational(1) / Rational(10).pow(30);   // far below what a long double tells apart
    struct Case {
        Rational value;
        int decimals;
        const char *rounded;
    };
    const Case cases[] = {
        {q("1", "8"), 2, "0.13"},                       // 0.125: a tie goes up
        {-q("1", "8"), 2, "-0.13"},                     // and away from zero below it
        {q("1", "8") - hair, 2, "0.12"},
        {q("1", "8") + hair, 2, "0.13"},
        {-q("1", "8") + hair, 2, "-0.12"},
        {q("196998.075"), 2, "196998.08"},
        {q("196998.075") - hair, 2, "196998.07"},
        {q("2"), 2, "2.00"},
        {q("2", "3"), 4, "0.6667"},
        {q("-2", "3"), 0, "-1"},
        {q("1", "3"), 0, "0"},
        {q("0"), 2, "0.00"},
        {q("123456789012345678", "1000"), 3, "123456789012345.678"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().left(60).toStdString());
        EXPECT_EQ(c.value.rounded(c.decimals).toString(), QString::fromLatin1(c.rounded));
    }
    EXPECT_EQ((q("1", "8") - hair).truncated(2).toString(), QStringLiteral("0.12"));
    EXPECT_EQ(q("-7", "2").truncated(0).toString(), QStringLiteral("-3"));
}

TEST(Rational, DecimalsConvertExactlyAndArithmeticStaysExact)
{
    EXPECT_EQ(Rational(dec("0.1")) + Rational(dec("0.2")), Rational(dec("0.3")));
    EXPECT_EQ(Rational(dec("12.50")), Rational::fraction(25, 2));
    EXPECT_EQ(Rational(dec("-0.005")).toString(), QStringLiteral("-1/200"));
    // (1/3) x 3 is 1, not 0.999...
    EXPECT_EQ(Rational(1) / Rational(3) * Rational(3), Rational(1));
    EXPECT_EQ(Rational::fraction(6, -4).toString(), QStringLiteral("-3/2"));
    EXPECT_LT(Rational::fraction(1, 3), Rational(dec("0.3334")));
    EXPECT_GT(Rational::fraction(1, 3), Rational(dec("0.3333")));
    // Integer powers are exact, negative ones the reciprocal's.
    EXPECT_EQ(Rational::fraction(201, 200).pow(3), Rational::fraction(8120601, 8000000));
    EXPECT_EQ(Rational::fraction(-2, 3).pow(-3), Rational::fraction(-27, 8));
    EXPECT_EQ(Rational(7).pow(0), Rational(1));
    // A moved-from value is 0, not an empty shell.
    Rational a = Rational(5);
    Rational b = std::move(a);
    EXPECT_EQ(b, Rational(5));
    EXPECT_TRUE(a.isZero());   // NOLINT: checked on purpose
    EXPECT_EQ(a + Rational(1), Rational(1));
}

TEST(Rational, RefusalsNameTheOperation)
{
    struct Case {
        const char *what;
        std::function<void()> run;
        NumberError::Kind kind;
        const char *message;   // a part of the message
    };
    const Case cases[] = {
        {"division", [] { (void)(Rational(5) / Rational(0)); }, NumberError::Kind::DivisionByZero, "5,0000 / 0"},
        {"fraction", [] { (void)Rational::fraction(3, 0); }, NumberError::Kind::DivisionByZero, "3 / 0"},
        {"power", [] { (void)Rational(0).pow(-1); }, NumberError::Kind::DivisionByZero, "0 elevato a -1"},
        {"rounded", [] { (void)Rational(10).pow(19).rounded(0); }, NumberError::Kind::TooLarge,
         "10000000000000000000"},
        {"scale", [] { (void)Rational(1).rounded(19); }, NumberError::Kind::Invalid, "19"},
        {"double", [] { (void)Rational::fromDouble(1.0 / 0.0); }, NumberError::Kind::Invalid, "inf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "nothing thrown";
        } catch (const NumberError &e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << e.message().toStdString();
        }
    }
    // Huge values are told by their digit count.
    EXPECT_TRUE(Rational(10).pow(80).describe(0).contains(QStringLiteral("81 cifre")));
}

// A double is taken at its exact binary value and rounded once: the nearest
// decimal, never a second rounding of a first one.
TEST(Rational, DoublesAreTakenAtTheirExactValue)
{
    EXPECT_NE(Rational::fromDouble(0.1), Rational(dec("0.1")));
    EXPECT_EQ(Rational::fromDouble(0.125), Rational::fraction(1, 8));
    struct Case {
        double value;
        int decimals;
        const char *decimal;
    };
    const Case cases[] = {
        {1.004999, 2, "1"},          // was 1.01: printed to 4 decimals (1.0050), then rounded again
        {2.0049996, 2, "2"},         // was 2.01
        {0.125, 2, "0.13"},          // an exact binary tie goes up
        {2.675, 2, "2.67"},          // 2.67499999999999982236431605997495353221893310546875
        {-2.675, 2, "-2.67"},
        {0.5, 10, "0.5"},            // no trailing zeros
        {1234.5, 0, "1235"},
        {1e-11, 10, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Decimal::fromDouble(c.value, c.decimals).toString(), QString::fromLatin1(c.decimal)) << c.value;
    EXPECT_THROW(Decimal::fromDouble(DBL_MAX, 2), NumberError);
}

// The errors of Decimal name the operation and its values.
TEST(Decimal, RefusalsAreNumberErrorsWithTheOperation)
{
    const Decimal big = Decimal::fromUnits(9000000000000000000LL, 0);
    struct Case {
        const char *what;
        std::function<void()> run;
        NumberError::Kind kind;
        const char *message;
    };
    const Case cases[] = {
        {"product", [&] { (void)(big * big); }, NumberError::Kind::TooLarge,
         "Numero troppo grande: 9000000000000000000 \u00d7 9000000000000000000"},
        {"sum", [&] { (void)(big + big); }, NumberError::Kind::TooLarge,
         "Numero troppo grande: 9000000000000000000 + 9000000000000000000"},
        {"scale", [&] { (void)Decimal(big).withScale(2); }, NumberError::Kind::TooLarge, "con 2 decimali"},
        {"division", [] { (void)Decimal::divide(Decimal::fromUnits(15, 1), Decimal(0), 2); },
         NumberError::Kind::DivisionByZero, "Divisione per zero: 1,5 / 0"},
        {"units", [] { (void)Decimal::fromUnits(1, 19); }, NumberError::Kind::Invalid,
         "Scala decimale non valida: 19"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "nothing thrown";
        } catch (const NumberError &e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message)) || e.message().contains(QString::fromUtf8(c.message)))
                << e.message().toStdString();
            // The program's one error base.
            EXPECT_NE(dynamic_cast<const text::Error *>(&e), nullptr);
        }
    }
}

} // namespace
