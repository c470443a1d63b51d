/*
 * Exact fractions on top of GMP: values come in from integers, Decimals or doubles, are calculated
 * without rounding, and lose digits only when rounded or truncated turns them into a Decimal. Each
 * object owns one Impl with a fraction in lowest terms and a positive denominator, which the
 * comparisons and sign tests rely on. Division by zero, bad scales and results too large for a
 * Decimal are checked before GMP is asked and thrown as NumberError, with a message written by
 * describe.
 */
#include "platform/text/rational.h"

#include "platform/text/error.h"

#include <gmpxx.h>

#include <cmath>

namespace text {

// The casts from long long to long below, and get_si on the way back, keep the whole value only
// where both types have the same size. Elsewhere the build stops here.
static_assert(sizeof(long) == sizeof(long long), "GMP's C++ classes take long, not long long");

struct Rational::Impl {
    mpq_class q;
};

namespace {

using Kind = NumberError::Kind;

// A negative n would become a huge unsigned exponent. rounded and truncated check their decimals
// first, and describe clamps them.
mpz_class pow10(int n)
{
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n));
    return p;
}

// An integer as digits, shortened in the middle when it is too long to read.
QString digits(const mpz_class &z)
{
    const std::string s = z.get_str();
    const bool neg = !s.empty() && s[0] == '-';
    const size_t n = s.size() - (neg ? 1 : 0);
    if (n <= 30)
        return QString::fromStdString(s);
    // Keeps the first six and last three digits and adds the count, which leaves out the sign:
    // 10^30 becomes "100000...000 (31 cifre)".
    return QStringLiteral("%1%2...%3 (%4 cifre)")
        .arg(neg ? QStringLiteral("-") : QString(), QString::fromStdString(s.substr(neg ? 1 : 0, 6)),
             QString::fromStdString(s.substr(s.size() - 3)))
        .arg(n);
}

void checkDecimals(int decimals)
{
    if (decimals < 0 || decimals > 18)
        throw NumberError(Kind::Invalid, QStringLiteral("Scala decimale non valida: %1 (da 0 a 18)").arg(decimals));
}

// q x 10^decimals, cut towards zero, and the cut-off rest (of the same sign).
void scaled(const mpq_class &q, int decimals, mpz_class &whole, mpz_class &rest)
{
    // For -5.005, held as -1001/200, at two decimals: -100100 divided by 200 gives whole -500 and
    // rest -100. The rest is still counted in parts of the denominator of q.
    const mpz_class num = q.get_num() * pow10(decimals);
    mpz_tdiv_qr(whole.get_mpz_t(), rest.get_mpz_t(), num.get_mpz_t(), q.get_den_mpz_t());
}

Decimal toDecimal(const mpz_class &units, int decimals, const Rational &from)
{
    // The check has to come first, because get_si drops the high bits of a larger number without a
    // sign of it.
    if (!units.fits_slong_p())
        throw NumberError(Kind::TooLarge, QStringLiteral("Numero troppo grande: %1 a %2 decimali")
                                              .arg(from.describe(0))
                                              .arg(decimals));
    return Decimal::fromUnits(units.get_si(), decimals);
}

} // namespace

Rational::Rational() : m(std::make_unique<Impl>()) {}

Rational::Rational(long long whole) : m(std::make_unique<Impl>())
{
    m->q = static_cast<long>(whole);
}

Rational::Rational(const Decimal &value) : m(std::make_unique<Impl>())
{
    m->q = mpq_class(mpz_class(static_cast<long>(value.units())), pow10(value.scale()));
    // Reduces to lowest terms: 5.50 arrives as 550/100 and is kept as 11/2.
    m->q.canonicalize();
}

Rational::Rational(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

Rational Rational::fraction(long long num, long long den)
{
    if (den == 0)
        throw NumberError(Kind::DivisionByZero, QStringLiteral("Divisione per zero: %1 / 0").arg(num));
    auto impl = std::make_unique<Impl>();
    impl->q = mpq_class(mpz_class(static_cast<long>(num)), mpz_class(static_cast<long>(den)));
    // Also moves a minus sign up from the denominator, so 1 over -2 is kept as -1/2. The zero
    // check above must come first, as GMP halts the program on a zero denominator.
    impl->q.canonicalize();
    return Rational(std::move(impl));
}

Rational Rational::fromDouble(double value)
{
    // GMP cannot convert an infinity or a NaN, so they are stopped here.
    if (!std::isfinite(value))
        throw NumberError(Kind::Invalid, QStringLiteral("Numero non valido: %1").arg(value));
    auto impl = std::make_unique<Impl>();
    // The result is the binary value of the double: 0.1 becomes
    // 3602879701896397/36028797018963968, not 1/10.
    impl->q = value;   // exact: mpq_set_d keeps every bit
    return Rational(std::move(impl));
}

Rational::Rational(const Rational &other) : m(std::make_unique<Impl>(*other.m)) {}
// A moved-from value is 0, never an empty shell.
Rational::Rational(Rational &&other) : m(std::make_unique<Impl>())
{
    // The other object receives the new Impl, whose fraction starts at 0, so m is never null and
    // no method has to test it.
    m.swap(other.m);
}

Rational &Rational::operator=(const Rational &other)
{
    if (this != &other)
        m = std::make_unique<Impl>(*other.m);
    return *this;
}

Rational &Rational::operator=(Rational &&other) noexcept
{
    // The source is left with the old value of this object, so both keep an Impl, and moving an
    // object onto itself changes nothing.
    m.swap(other.m);
    return *this;
}

// Defined here because unique_ptr can delete an Impl only where the type is complete.
Rational::~Rational() = default;

Decimal Rational::rounded(int decimals) const
{
    checkDecimals(decimals);
    mpz_class whole, rest;
    scaled(m->q, decimals, whole, rest);
    // Half away from zero: up (in size) when twice the rest reaches the denominator.
    mpz_class twice = rest * 2;
    // Continuing -5.005: twice the rest is 200 in size and reaches the denominator 200, so -500
    // becomes -501, that is -5.01. The direction comes from q because whole may be 0 and have no
    // sign, as for -0.005, which becomes -0.01.
    if (mpz_cmpabs(twice.get_mpz_t(), m->q.get_den_mpz_t()) >= 0)
        whole += sgn(m->q) < 0 ? -1 : 1;
    return toDecimal(whole, decimals, *this);
}

Decimal Rational::truncated(int decimals) const
{
    checkDecimals(decimals);
    mpz_class whole, rest;
    scaled(m->q, decimals, whole, rest);
    return toDecimal(whole, decimals, *this);
}

int Rational::sign() const
{
    return sgn(m->q);
}

Rational Rational::pow(int exponent) const
{
    if (exponent < 0 && sign() == 0)
        throw NumberError(Kind::DivisionByZero, QStringLiteral("Divisione per zero: 0 elevato a %1").arg(exponent));
    // Widened to long before the sign changes, since the smallest int has no positive counterpart.
    // An exponent of 0 gives 1, for a base of 0 too.
    const unsigned long e = static_cast<unsigned long>(exponent < 0 ? -(long)exponent : exponent);
    mpz_class num, den;
    // Numerator and denominator raised apart stay without a common factor.
    mpz_pow_ui(num.get_mpz_t(), m->q.get_num_mpz_t(), e);
    mpz_pow_ui(den.get_mpz_t(), m->q.get_den_mpz_t(), e);
    auto impl = std::make_unique<Impl>();
    if (exponent < 0)
        std::swap(num, den);
    // The swap for a negative exponent can bring a minus sign below the line: (-2/3)^-3 gives
    // 27/-8, which is turned into -27/8.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Hands the two numbers over without copying their digits. No reduction is needed, as they
    // have no common factor and the sign is already settled.
    mpz_swap(impl->q.get_num_mpz_t(), num.get_mpz_t());
    mpz_swap(impl->q.get_den_mpz_t(), den.get_mpz_t());
    return Rational(std::move(impl));
}

Rational Rational::abs() const
{
    return sign() < 0 ? -*this : *this;
}

QString Rational::toString() const
{
    return QString::fromStdString(m->q.get_str());
}

QString Rational::describe(int decimals) const
{
    // Out-of-range decimals are clamped instead of refused, because this text goes into error
    // messages and must not raise a second error.
    decimals = std::clamp(decimals, 0, 18);
    mpz_class whole, rest;
    scaled(m->q, decimals, whole, rest);
    // Taken from q, since whole may be cut to 0: -0.00004 at four decimals shows as "-0,0000".
    const bool neg = sign() < 0;
    if (whole < 0)
        whole = -whole;
    QString s = QString::fromStdString(whole.get_str());
    if (decimals > 0) {
        // Ensures a digit before the comma: 5 units at two decimals become "005" and then "0,05".
        if (s.size() <= decimals)
            s = QString(decimals - s.size() + 1, QLatin1Char('0')) + s;
        s.insert(s.size() - decimals, QLatin1Char(','));
        const int comma = int(s.indexOf(QLatin1Char(',')));
        // Only the part before the comma is shortened, the decimals stay complete.
        if (comma > 30)
            s = digits(mpz_class(s.left(comma).toStdString())) + s.mid(comma);
    } else {
        s = digits(mpz_class(s.toStdString()));
    }
    return neg ? QLatin1Char('-') + s : s;
}

Rational Rational::operator-() const
{
    auto impl = std::make_unique<Impl>();
    impl->q = -m->q;
    return Rational(std::move(impl));
}

Rational operator+(const Rational &a, const Rational &b)
{
    auto impl = std::make_unique<Rational::Impl>();
    impl->q = a.m->q + b.m->q;
    return Rational(std::move(impl));
}

Rational operator-(const Rational &a, const Rational &b)
{
    auto impl = std::make_unique<Rational::Impl>();
    impl->q = a.m->q - b.m->q;
    return Rational(std::move(impl));
}

Rational operator*(const Rational &a, const Rational &b)
{
    auto impl = std::make_unique<Rational::Impl>();
    impl->q = a.m->q * b.m->q;
    return Rational(std::move(impl));
}

Rational operator/(const Rational &a, const Rational &b)
{
    // Must come before the division, which GMP answers with a halt instead of an exception when
    // the divisor is 0.
    if (b.sign() == 0)
        throw NumberError(NumberError::Kind::DivisionByZero,
                          QStringLiteral("Divisione per zero: %1 / 0").arg(a.describe(4)));
    auto impl = std::make_unique<Rational::Impl>();
    impl->q = a.m->q / b.m->q;
    return Rational(std::move(impl));
}

std::strong_ordering operator<=>(const Rational &a, const Rational &b)
{
    const int c = cmp(a.m->q, b.m->q);
    // cmp promises only the sign of its result, not -1 or 1. The ordering is strong because equal
    // values have the same reduced fraction.
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

bool operator==(const Rational &a, const Rational &b)
{
    return a.m->q == b.m->q;
}

} // namespace text
