#pragma once
// Exact decimal numbers for amounts, rates and every numeric table field.
// Amounts never pass through binary floating point on their way to a field
// or a picture: a Decimal is an integer mantissa and a count of decimals.
// A result beyond the 64 bits of the mantissa, a division by zero or a
// scale beyond 18 throws text::NumberError (platform/text/error.h) naming
// the operation and its values. Values computed through several steps go
// through text::Rational (rational.h) and are rounded once at the end.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace text {

class Decimal {
public:
    Decimal() = default;
    Decimal(long long whole) : m_units(whole), m_scale(0) {}       // NOLINT: implicit on purpose
    static Decimal fromUnits(long long units, int scale);          // units / 10^scale
    // Parses "1234.56", "-0.5", "1e3" is not accepted; '.' is the decimal point.
    // Returns nullopt for anything that is not a plain decimal number.
    static std::optional<Decimal> parse(const QString &text);
    // The decimal nearest to the double's exact binary value with at most
    // `maxScale` decimals, rounded once, half away from zero (1.004999 gives
    // 1.00 at two decimals, never 1.01), without trailing zero decimals.
    // For values read from binary fields; money is never computed in double.
    static Decimal fromDouble(double v, int maxScale = 10);

    long long units() const { return m_units; }
    int scale() const { return m_scale; }

    // Rounded half away from zero to `decimals` decimals (5.005 -> 5.01).
    Decimal rounded(int decimals) const;
    // Cut towards zero to `decimals` decimals.
    Decimal truncated(int decimals) const;
    // The same value written with exactly `decimals` decimals (rounding if fewer).
    Decimal withScale(int decimals) const;

    long long wholePart() const;        // towards zero
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    bool isInteger() const;
    double toDouble() const;
    // "1234.56", "-0.5", "12" (as many decimals as the scale; '.' as point).
    QString toString() const;
    // Like toString with exactly `decimals` decimals, after rounding.
    QString toString(int decimals) const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    // Quotient rounded half away from zero to `decimals` decimals, from the
    // exact quotient; throws NumberError on division by zero.
    static Decimal divide(const Decimal &a, const Decimal &b, int decimals);

    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) { return (a <=> b) == 0; }

private:
    long long m_units = 0;
    int m_scale = 0;   // 0..18
};

} // namespace text
