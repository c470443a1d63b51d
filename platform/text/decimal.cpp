/*
 * Works on exact decimals held as a 64-bit integer of units and a scale from 0 to 18. Arithmetic
 * widens the units to 128 bits, brings them to a suitable power of ten, rounds half away from zero
 * where digits must go, and narrows the result back through a range check. Results are built by
 * fromUnits, which enforces the scale limit. Results too large throw a NumberError quoting the
 * operands, while text that doesn't parse gives nullopt.
 */
#include "platform/text/decimal.h"

#include "platform/text/error.h"
#include "platform/text/rational.h"

#include <cmath>

namespace text {
namespace {

using i128 = __int128;
constexpr int kMaxScale = 18;

// Gives 1 for n of zero or less. 10^38 is the largest power a signed 128-bit integer holds.
i128 pow10(int n)
{
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// A value for messages: its digits with a decimal comma.
QString shown(const Decimal &d)
{
    QString s = d.toString();
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

[[noreturn]] void tooLarge(const QString &operation)
{
    throw NumberError(NumberError::Kind::TooLarge, QStringLiteral("Numero troppo grande: %1").arg(operation));
}

// The range is symmetric: the lowest 64-bit value is refused, so a result that passes can be
// negated without overflow.
bool fits(i128 v)
{
    return v <= i128(INT64_MAX) && v >= -i128(INT64_MAX);
}

// The units of a result, which must fit the 64 bits of a Decimal; beyond
// them the operation and its values are told.
long long narrow(i128 v, const char *op, const Decimal &a, const Decimal &b)
{
    if (!fits(v))
        tooLarge(QStringLiteral("%1 %2 %3").arg(shown(a), QString::fromUtf8(op), shown(b)));
    return static_cast<long long>(v);
}

long long narrow(i128 v, const Decimal &a, const QString &what)
{
    if (!fits(v))
        tooLarge(QStringLiteral("%1 %2").arg(shown(a), what));
    return static_cast<long long>(v);
}

// v / 10^n rounded half away from zero.
i128 roundDiv(i128 v, int n)
{
    if (n <= 0)
        return v * pow10(-n);
    const i128 p = pow10(n);
    i128 q = v / p;
    i128 r = v % p;
    if (r < 0)
        r = -r;
    // The sign comes from v because q may already be 0: -5 with n = 1 gives q = 0 and r = 5, and
    // must become -1. Likewise 5005 gives 500 remainder 5, hence 501.
    if (r * 2 >= p)
        q += (v < 0 ? -1 : 1);
    return q;
}

// Bring both to a common scale.
void align(const Decimal &a, const Decimal &b, i128 &ua, i128 &ub, int &scale)
{
    // The larger scale is taken so that neither side loses digits: 1.5 and 0.25 become 150 and 25
    // at scale 2. A 64-bit value times at most 10^18 stays within 128 bits.
    scale = std::max(a.scale(), b.scale());
    ua = i128(a.units()) * pow10(scale - a.scale());
    ub = i128(b.units()) * pow10(scale - b.scale());
}

// Drop trailing zero decimals while the scale exceeds `keep`.
Decimal normalise(i128 units, int scale, const Decimal &a, const Decimal &b, int keep = 0)
{
    while (scale > kMaxScale) {
        units = roundDiv(units, 1);
        --scale;
    }
    // Zero is divisible by 10 at every step, so `keep` is also what ends the loop for it.
    while (scale > keep && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return Decimal::fromUnits(narrow(units, "\u00d7", a, b), scale);
}

} // namespace

Decimal Decimal::fromUnits(long long units, int scale)
{
    if (scale < 0 || scale > kMaxScale)
        throw NumberError(NumberError::Kind::Invalid,
                          QStringLiteral("Scala decimale non valida: %1 (da 0 a %2)").arg(scale).arg(kMaxScale));
    Decimal d;
    d.m_units = units;
    d.m_scale = scale;
    return d;
}

// Accepts surrounding blanks, one sign, and a point with digits on at least one side, so "5." and
// ".5" both parse.
std::optional<Decimal> Decimal::parse(const QString &textIn)
{
    const QString t = textIn.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool neg = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        ++i;
    }
    i128 units = 0;
    int scale = 0;
    bool point = false, digits = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // QChar::isDigit also accepts digits of other scripts, for which subtracting '0' would
        // give nonsense; hence the ASCII test.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            if (point) {
                // Decimals past the eighteenth are cut, not rounded, but the loop goes on so that
                // a bad character after them still rejects the text.
                if (scale == kMaxScale)
                    continue; // further decimals are beyond what we keep
                ++scale;
            }
            units = units * 10 + (c.unicode() - '0');
            // Checked after each digit, so a long run of digits stops here before it can overflow
            // the 128 bits.
            if (units > i128(INT64_MAX))
                return std::nullopt;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    return fromUnits(static_cast<long long>(neg ? -units : units), scale);
}

Decimal Decimal::fromDouble(double v, int maxScale)
{
    // The double's exact binary value, rounded once.
    const Decimal d = Rational::fromDouble(v).rounded(std::clamp(maxScale, 0, kMaxScale));
    // Trailing zero decimals are not kept: 0.5 is 0.5, not 0.5000000000.
    i128 units = d.units();
    int scale = d.scale();
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return fromUnits(static_cast<long long>(units), scale);
}

Decimal Decimal::rounded(int decimals) const
{
    // A value with fewer decimals comes back as it is, without padding zeros; withScale is the one
    // that pads.
    if (decimals >= m_scale)
        return *this;
    return fromUnits(narrow(roundDiv(m_units, m_scale - decimals), *this,
                            QStringLiteral("arrotondato a %1 decimali").arg(decimals)),
                     decimals);
}

Decimal Decimal::truncated(int decimals) const
{
    if (decimals >= m_scale)
        return *this;
    return fromUnits(static_cast<long long>(i128(m_units) / pow10(m_scale - decimals)), decimals);
}

Decimal Decimal::withScale(int decimals) const
{
    if (decimals < m_scale)
        return rounded(decimals);
    // fromUnits throws for this scale, so the multiplication below never sees a power above 10^18.
    if (decimals > kMaxScale)
        return fromUnits(0, decimals);   // refused: no such scale
    return fromUnits(narrow(i128(m_units) * pow10(decimals - m_scale), *this,
                            QStringLiteral("con %1 decimali").arg(decimals)),
                     decimals);
}

long long Decimal::wholePart() const
{
    return static_cast<long long>(i128(m_units) / pow10(m_scale));
}

bool Decimal::isInteger() const
{
    return i128(m_units) % pow10(m_scale) == 0;
}

double Decimal::toDouble() const
{
    // Going through the text rounds once, to the nearest double. Dividing units by a power of ten
    // in floating point could round the units first and then the quotient.
    return toString().toDouble();
}

QString Decimal::toString() const
{
    i128 u = m_units;
    const bool neg = u < 0;
    if (neg)
        u = -u;
    QString digits = QString::number(static_cast<unsigned long long>(u));
    if (m_scale > 0) {
        // Pads so that one digit stands before the point: 5 units at scale 2 become "005", then
        // "0.05".
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    return neg ? QLatin1Char('-') + digits : digits;
}

QString Decimal::toString(int decimals) const
{
    return withScale(decimals).toString();
}

Decimal Decimal::operator-() const
{
    return fromUnits(-m_units, m_scale);
}

Decimal operator+(const Decimal &a, const Decimal &b)
{
    i128 ua, ub;
    int s;
    align(a, b, ua, ub, s);
    return Decimal::fromUnits(narrow(ua + ub, "+", a, b), s);
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    i128 ua, ub;
    int s;
    align(a, b, ua, ub, s);
    return Decimal::fromUnits(narrow(ua - ub, "-", a, b), s);
}

Decimal operator*(const Decimal &a, const Decimal &b)
{
    const i128 u = i128(a.units()) * i128(b.units());
    // Keeps as many decimals as the more precise operand: 1.25 * 12 is 1500 at scale 2 and stays
    // 15.00, while 1.25 * 1.20 is 15000 at scale 4 and drops to 1.50.
    return normalise(u, a.scale() + b.scale(), a, b, std::min(kMaxScale, std::max(a.scale(), b.scale())));
}

Decimal Decimal::divide(const Decimal &a, const Decimal &b, int decimals)
{
    if (b.isZero())
        throw NumberError(NumberError::Kind::DivisionByZero, QStringLiteral("Divisione per zero: %1 / 0").arg(shown(a)));
    // a/b = (ua/10^sa) / (ub/10^sb); scale numerator so the quotient has decimals+1 digits.
    const int extra = decimals + 1 + b.scale() - a.scale();
    i128 num = a.units();
    i128 den = b.units();
    if (extra >= 0)
        num *= pow10(extra);
    else
        den *= pow10(-extra);
    i128 q = num / den; // decimals+1 digits, truncated
    // round half away from zero on the last digit, using the exact remainder
    i128 r = num % den;
    // Taken from the operands, since a small negative quotient may be 0 once its last digit is
    // removed.
    const bool neg = (num < 0) != (den < 0);
    i128 lastDigitUp = q % 10;
    q /= 10;
    if (lastDigitUp < 0)
        lastDigitUp = -lastDigitUp;
    // One extra digit settles the rounding: for 2/3 at two decimals, 2000 / 3 gives 666, whose
    // last 6 lifts 66 to 67, hence 0.67.
    if (lastDigitUp >= 5) {
        q += neg ? -1 : 1;
    }
    (void)r;
    return Decimal::fromUnits(narrow(q, "/", a, b), decimals);
}

// Compares values, not spellings: 1.5 equals 1.50. The widened units are never narrowed, so a
// comparison doesn't throw for size.
std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    i128 ua, ub;
    int s;
    align(a, b, ua, ub, s);
    if (ua < ub)
        return std::strong_ordering::less;
    if (ua > ub)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

} // namespace text
