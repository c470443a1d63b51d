#pragma once
// Exact rational numbers for the values money is computed through: interest,
// sums, means, the annuity factor (1 + i)^n. A Rational never reaches a
// field, a box or a picture itself: rounded() gives the Decimal that does,
// rounded once, half away from zero, from the exact value. Converting a
// Decimal into a Rational is exact (units over ten to the scale).
//
// A thin wrapper over GMP's mpq_class, kept behind a pointer so that no other
// file of the program includes gmpxx.h. Values are always canonical (no
// common factor, positive denominator).
#include "platform/text/decimal.h"

#include <QString>
#include <compare>
#include <memory>

namespace text {

class Rational {
public:
    Rational();                                   // 0
    Rational(long long whole);                    // NOLINT: implicit on purpose
    Rational(int whole) : Rational((long long)whole) {}   // NOLINT
    Rational(const Decimal &value);               // NOLINT: exact, implicit on purpose
    // num / den, canonicalised; a zero denominator throws NumberError.
    static Rational fraction(long long num, long long den);
    // The exact value of a binary double (every finite double is a fraction
    // with a power of two below); infinities and NaN throw NumberError.
    static Rational fromDouble(double value);

    Rational(const Rational &other);
    Rational(Rational &&other);
    Rational &operator=(const Rational &other);
    Rational &operator=(Rational &&other) noexcept;
    ~Rational();

    // The one rounding of the program: to `decimals` decimals (0..18), half
    // away from zero, decided exactly (twice the remainder against the
    // denominator). Throws NumberError when the result does not fit a Decimal.
    Decimal rounded(int decimals) const;
    // Cut towards zero to `decimals` decimals.
    Decimal truncated(int decimals) const;

    int sign() const;                             // -1, 0, 1
    bool isZero() const { return sign() == 0; }
    bool isNegative() const { return sign() < 0; }
    // The value to an integer power, exact (a negative power is the
    // reciprocal's); 0 to a negative power throws NumberError.
    Rational pow(int exponent) const;
    Rational abs() const;
    // "3/8", "-5", "0": numerator and denominator in full.
    QString toString() const;
    // The value to `decimals` decimals with a decimal comma, for messages
    // ("13967,27499994"); long whole parts are shortened to their digit count.
    QString describe(int decimals = 2) const;

    Rational operator-() const;
    friend Rational operator+(const Rational &a, const Rational &b);
    friend Rational operator-(const Rational &a, const Rational &b);
    friend Rational operator*(const Rational &a, const Rational &b);
    // Throws NumberError on division by zero.
    friend Rational operator/(const Rational &a, const Rational &b);
    Rational &operator+=(const Rational &b) { return *this = *this + b; }
    Rational &operator-=(const Rational &b) { return *this = *this - b; }

    friend std::strong_ordering operator<=>(const Rational &a, const Rational &b);
    friend bool operator==(const Rational &a, const Rational &b);

private:
    struct Impl;
    explicit Rational(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace text
