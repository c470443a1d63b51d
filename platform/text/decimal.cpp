#include "platform/text/decimal.h"

#include <cmath>
#include <stdexcept>

namespace text {
namespace {

using i128 = __int128;
constexpr int kMaxScale = 18;

i128 pow10(int n)
{
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

long long narrow(i128 v)
{
    if (v > i128(INT64_MAX) || v < -i128(INT64_MAX))
        throw std::overflow_error("numero troppo grande");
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
    if (r * 2 >= p)
        q += (v < 0 ? -1 : 1);
    return q;
}

// Bring both to a common scale.
void align(const Decimal &a, const Decimal &b, i128 &ua, i128 &ub, int &scale)
{
    scale = std::max(a.scale(), b.scale());
    ua = i128(a.units()) * pow10(scale - a.scale());
    ub = i128(b.units()) * pow10(scale - b.scale());
}

// Drop trailing zero decimals while the scale exceeds `keep`.
Decimal normalise(i128 units, int scale, int keep = 0)
{
    while (scale > kMaxScale) {
        units = roundDiv(units, 1);
        --scale;
    }
    while (scale > keep && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return Decimal::fromUnits(narrow(units), scale);
}

} // namespace

Decimal Decimal::fromUnits(long long units, int scale)
{
    if (scale < 0 || scale > kMaxScale)
        throw std::invalid_argument("scala decimale non valida");
    Decimal d;
    d.m_units = units;
    d.m_scale = scale;
    return d;
}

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
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            if (point) {
                if (scale == kMaxScale)
                    continue; // further decimals are beyond what we keep
                ++scale;
            }
            units = units * 10 + (c.unicode() - '0');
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
    return fromUnits(narrow(neg ? -units : units), scale);
}

Decimal Decimal::fromDouble(double v, int maxScale)
{
    if (!std::isfinite(v))
        throw std::overflow_error("numero non valido");
    // Go through the shortest decimal text that round-trips, then round.
    const QString s = QString::number(v, 'f', std::min(maxScale + 2, kMaxScale));
    auto d = parse(s);
    if (!d)
        throw std::overflow_error("numero troppo grande");
    return d->rounded(maxScale);
}

Decimal Decimal::rounded(int decimals) const
{
    if (decimals >= m_scale)
        return *this;
    return fromUnits(narrow(roundDiv(m_units, m_scale - decimals)), decimals);
}

Decimal Decimal::truncated(int decimals) const
{
    if (decimals >= m_scale)
        return *this;
    return fromUnits(narrow(i128(m_units) / pow10(m_scale - decimals)), decimals);
}

Decimal Decimal::withScale(int decimals) const
{
    if (decimals < m_scale)
        return rounded(decimals);
    return fromUnits(narrow(i128(m_units) * pow10(decimals - m_scale)), decimals);
}

long long Decimal::wholePart() const
{
    return narrow(i128(m_units) / pow10(m_scale));
}

bool Decimal::isInteger() const
{
    return i128(m_units) % pow10(m_scale) == 0;
}

double Decimal::toDouble() const
{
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
    return Decimal::fromUnits(narrow(ua + ub), s);
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    i128 ua, ub;
    int s;
    align(a, b, ua, ub, s);
    return Decimal::fromUnits(narrow(ua - ub), s);
}

Decimal operator*(const Decimal &a, const Decimal &b)
{
    const i128 u = i128(a.units()) * i128(b.units());
    return normalise(u, a.scale() + b.scale(), std::min(kMaxScale, std::max(a.scale(), b.scale())));
}

Decimal Decimal::divide(const Decimal &a, const Decimal &b, int decimals)
{
    if (b.isZero())
        throw std::domain_error("divisione per zero");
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
    const bool neg = (num < 0) != (den < 0);
    i128 lastDigitUp = q % 10;
    q /= 10;
    if (lastDigitUp < 0)
        lastDigitUp = -lastDigitUp;
    if (lastDigitUp >= 5) {
        q += neg ? -1 : 1;
    }
    (void)r;
    return Decimal::fromUnits(narrow(q), decimals);
}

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
