#include "core/piano.h"

#include "tests/support/testing_qt.h"
#include "platform/text/error.h"

#include <cmath>
#include <gtest/gtest.h>

using core::calcola_quote;
using core::rata_costante;
using text::Decimal;

namespace {
Decimal dec(const char *s) { return *Decimal::parse(QString::fromLatin1(s)); }
QString s2(const Decimal &d) { return d.toString(2); }
} // namespace

TEST(Piano, LevelInstalment)
{
    struct Case { const char *capital, *rate; int perYear, count; const char *instalment, *total; };
    const Case cases[] = {
        {"10000", "6", 12, 24, "443.21", "10636.95"},
        {"10000", "6", 12, 12, "860.66", "10327.97"},
        {"10000", "6", 4, 8, "1335.84", "10686.72"},
        {"10000", "0", 12, 24, "416.67", "10000.00"},   // no interest: capital / count
        {"10000", "0", 12, 3, "3333.33", "10000.00"},
        {"10000", "6", 12, 1, "10050.00", "10050.00"},  // one instalment: C x (1 + i)
        {"2500", "7.5", 6, 10, "267.51", "2675.08"},
    };
    for (const auto &c : cases) {
        const Decimal r = rata_costante(dec(c.capital), dec(c.rate), c.perYear, c.count);
        EXPECT_EQ(s2(r), QString::fromLatin1(c.instalment)) << c.capital << " " << c.rate << " " << c.count;
        EXPECT_EQ(s2(core::totale_piano(dec(c.capital), dec(c.rate), c.perYear, c.count)),
                  QString::fromLatin1(c.total)) << c.count;
        // the unrounded instalment repays the capital exactly over the count
        const text::Rational exact = core::rata_esatta(dec(c.capital), dec(c.rate), c.perYear, c.count);
        const text::Rational i = text::Rational(dec(c.rate)) / text::Rational(100 * c.perYear);
        text::Rational k = dec(c.capital);
        for (int n = 0; n < c.count; ++n)
            k = k * (text::Rational(1) + i) - exact;
        EXPECT_TRUE(k.isZero()) << k.toString().toStdString();
        EXPECT_LE((exact - text::Rational(r)).abs(), text::Rational::fraction(1, 200));
    }
}

TEST(Piano, BreakdownOverStoredValues)
{
    const auto p = calcola_quote(dec("10000"), dec("443.21"), dec("6"), 12, 24);
    ASSERT_EQ(p.righe.size(), 24);
    EXPECT_EQ(s2(p.righe[0].qinteres), QStringLiteral("50.00"));
    EXPECT_EQ(s2(p.righe[0].qcapita), QStringLiteral("393.21"));
    EXPECT_EQ(s2(p.righe[0].capitale), QStringLiteral("9606.79"));
    // the second row starts from the stored residual: 9606.79 x 0.5% = 48.03395 -> 48.03
    EXPECT_EQ(s2(p.righe[1].qinteres), QStringLiteral("48.03"));
    EXPECT_EQ(s2(p.righe[1].capitale), QStringLiteral("9211.61"));
    // the rounded instalments overshoot: the last computed residual is -0.10, stored as 0
    EXPECT_EQ(s2(p.ultimoResiduo), QStringLiteral("-0.10"));
    EXPECT_EQ(p.righe.last().capitale, Decimal(0));
    Decimal capitalShares, prev = dec("10000");
    for (int j = 0; j < p.righe.size(); ++j) {
        const auto &r = p.righe[j];
        EXPECT_EQ(r.qinteres + r.qcapita, dec("443.21")) << j;
        if (j + 1 < p.righe.size())
            EXPECT_EQ(r.capitale, prev - r.qcapita) << j;
        prev = r.capitale;
        capitalShares = capitalShares + r.qcapita;
    }
    EXPECT_EQ(s2(capitalShares), QStringLiteral("10000.10"));   // a few cents off the capital

    const auto twelve = calcola_quote(dec("10000"), dec("860.66"), dec("6"), 12, 12);
    EXPECT_EQ(twelve.righe.size(), 12);
    EXPECT_EQ(twelve.righe.last().capitale, Decimal(0));
    EXPECT_LT(twelve.ultimoResiduo.units() < 0 ? -twelve.ultimoResiduo.units() : twelve.ultimoResiduo.units(), 20);
}

TEST(Piano, EdgeCases)
{
    // one instalment: one row, its residual 0
    const auto one = calcola_quote(dec("10000"), dec("10050.00"), dec("6"), 12, 1);
    ASSERT_EQ(one.righe.size(), 1);
    EXPECT_EQ(s2(one.righe[0].qinteres), QStringLiteral("50.00"));
    EXPECT_EQ(s2(one.righe[0].qcapita), QStringLiteral("10000.00"));
    EXPECT_EQ(one.righe[0].capitale, Decimal(0));
    EXPECT_EQ(one.ultimoResiduo, Decimal(0));
    // rate 0: no interest, the shares are the instalment
    const auto flat = calcola_quote(dec("10000"), dec("3333.33"), Decimal(0), 12, 3);
    for (const auto &r : flat.righe) {
        EXPECT_EQ(r.qinteres, Decimal(0));
        EXPECT_EQ(s2(r.qcapita), QStringLiteral("3333.33"));
    }
    EXPECT_EQ(s2(flat.righe[1].capitale), QStringLiteral("3333.34"));
    EXPECT_EQ(s2(flat.ultimoResiduo), QStringLiteral("0.01"));
    // a stored rate has two decimals: 7.555 is stored 7.56
    const auto r1 = calcola_quote(dec("1000"), dec("100"), dec("7.555"), 12, 2);
    EXPECT_EQ(s2(r1.righe[0].qinteres), QStringLiteral("6.30"));   // 1000 x 7.56 / 1200 = 6.30
    EXPECT_TRUE(calcola_quote(dec("1000"), dec("100"), dec("6"), 12, 0).righe.isEmpty());
    EXPECT_THROW(rata_costante(dec("1000"), dec("6"), 12, 0), text::Error);
}

namespace {

using text::Rational;

// The capital that `rata` repays over `n` periods at `tasso` with `p` a
// year, exactly: the instalments discounted to the start add up to it.
Rational capitaleScontato(const Rational &rata, const Decimal &tasso, int p, int n)
{
    const Rational sconto = Rational(1) / (Rational(1) + Rational(tasso) / Rational(100 * p));
    Rational c, fattore(1);
    for (int k = 1; k <= n; ++k) {
        fattore = fattore * sconto;
        c = c + rata * fattore;
    }
    return c;
}

} // namespace

// The figures that floating point got a cent wrong, and the worked examples:
// every figure rounded once, half away from zero, from its exact value.
TEST(Piano, FiguresRoundedOnceFromTheExactValue)
{
    struct Case {
        const char *capital, *rate;
        int perYear, count;
        const char *instalment, *total, *interest;   // "Interessi dalla prima scadenza:": total - capital
    };
    const Case cases[] = {
        // The instalment is exactly 196.998,075: half a cent, up.
        {"194566", "15", 12, 1, "196998.08", "196998.08", "2432.08"},
        // 248 x the instalment is 2.255.142,0049999...: just below half a cent.
        {"342621", "10.60", 4, 248, "9093.31", "2255142.00", "1912521.00"},
        // The worked example of the fixed plan.
        {"10000", "6", 12, 24, "443.21", "10636.95", "636.95"},
        {"10000", "6", 12, 12, "860.66", "10327.97", "327.97"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.capital) + " at " + c.rate + " x " + std::to_string(c.count));
        const Rational exact = core::rata_esatta(dec(c.capital), dec(c.rate), c.perYear, c.count);
        EXPECT_EQ(s2(rata_costante(dec(c.capital), dec(c.rate), c.perYear, c.count)), QString::fromLatin1(c.instalment));
        EXPECT_EQ(s2(core::totale_piano(dec(c.capital), dec(c.rate), c.perYear, c.count)), QString::fromLatin1(c.total));
        EXPECT_EQ(s2((exact * Rational(c.count) - Rational(dec(c.capital))).rounded(2)), QString::fromLatin1(c.interest));
        // Independently: the exact instalment discounted to the start is the capital.
        EXPECT_EQ(capitaleScontato(exact, dec(c.rate), c.perYear, c.count), Rational(dec(c.capital)));
    }
    const Rational prima = core::interessi_giorni(dec("342621"), dec("10.60"), 248);
    EXPECT_EQ(prima, Rational(dec("342621")) * Rational(dec("10.60")) * Rational(248) / Rational(36500));
}

// Ties made on purpose for each formula: a value at exactly half a cent goes
// up, one a hair below goes down, one a hair above goes up, where the hair
// is far below anything binary floating point could tell apart.
TEST(Piano, ExactTiesAtHalfACent)
{
    const Rational hair = Rational(1) / Rational(10).pow(40);
    const Rational cent = Rational::fraction(1, 100);

    // The instalment: the capital that an instalment of 1.234,565 repays in
    // 36 monthly periods at 7,25 % (a fraction, not an amount in cents).
    const Decimal tasso = dec("7.25");
    const Rational rata = Rational(dec("1234.565"));
    const Rational capitale = capitaleScontato(rata, tasso, 12, 36);
    ASSERT_EQ(core::rata_esatta(capitale, tasso, 12, 36), rata);
    EXPECT_EQ(s2(core::rata_esatta(capitale, tasso, 12, 36).rounded(2)), QStringLiteral("1234.57"));
    // The instalment grows with the capital: a hair of capital either side.
    EXPECT_EQ(s2(core::rata_esatta(capitale - hair, tasso, 12, 36).rounded(2)), QStringLiteral("1234.56"));
    EXPECT_EQ(s2(core::rata_esatta(capitale + hair, tasso, 12, 36).rounded(2)), QStringLiteral("1234.57"));

    // The total: 3 instalments of 33,335 are 100,005, exactly half a cent.
    const Rational capitale3 = capitaleScontato(Rational(dec("33.335")), tasso, 12, 3);
    auto totale = [&](const Rational &c) { return s2((core::rata_esatta(c, tasso, 12, 3) * Rational(3)).rounded(2)); };
    EXPECT_EQ(totale(capitale3), QStringLiteral("100.01"));
    EXPECT_EQ(totale(capitale3 - hair), QStringLiteral("100.00"));
    EXPECT_EQ(totale(capitale3 + hair), QStringLiteral("100.01"));

    // Interest on days: 365 at 0,5 % for 1 day is 0,005 exactly.
    EXPECT_EQ(core::interessi_giorni(dec("365"), dec("0.5"), 1), Rational::fraction(1, 200));
    EXPECT_EQ(s2(core::interessi_giorni(dec("365"), dec("0.5"), 1).rounded(2)), QStringLiteral("0.01"));
    EXPECT_EQ(s2(core::interessi_giorni(Rational(dec("365")) - hair, dec("0.5"), 1).rounded(2)), QStringLiteral("0.00"));
    // 31.963,00 at 7,33 % over 31 days is 198,98499973...: a hair below the half.
    const Rational giorni = core::interessi_giorni(dec("31963"), dec("7.33"), 31);
    EXPECT_LT(giorni, Rational(dec("198.985")));
    EXPECT_GT(giorni, Rational(dec("198.985")) - cent / Rational(1000));
    EXPECT_EQ(s2(giorni.rounded(2)), QStringLiteral("198.98"));
    // Negative days (a loan start after the first due date): away from zero.
    EXPECT_EQ(s2(core::interessi_giorni(dec("365"), dec("0.5"), -1).rounded(2)), QStringLiteral("-0.01"));

    // The breakdown: 1.001 at 6 % monthly is 5,005 of interest exactly.
    const core::QuotaPiano q = core::quota_periodo(dec("1001"), dec("100"), dec("6"), 12);
    EXPECT_EQ(s2(q.qinteres), QStringLiteral("5.01"));
    EXPECT_EQ(s2(q.qcapita), QStringLiteral("95.00"));    // 94,995: the shares add up to a cent more
    EXPECT_EQ(s2(q.capitale), QStringLiteral("906.01"));  // 906,005
    const core::QuotaPiano sotto = core::quota_periodo(Rational(dec("1001")) - hair, dec("100"), dec("6"), 12);
    EXPECT_EQ(s2(sotto.qinteres), QStringLiteral("5.00"));
    EXPECT_EQ(s2(sotto.qcapita), QStringLiteral("95.00"));   // 94,995 and a hair: up
    EXPECT_EQ(s2(sotto.capitale), QStringLiteral("906.00"));
}

TEST(Piano, RefusalsAreTheProgramsErrors)
{
    for (const auto &[perYear, count] : {std::pair{12, 0}, {0, 12}, {12, -1}}) {
        try {
            (void)core::rata_esatta(dec("1000"), dec("6"), perYear, count);
            ADD_FAILURE() << "nothing thrown";
        } catch (const text::Error &e) {
            EXPECT_TRUE(e.message().contains(QString::number(count))) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Rata del piano"))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(core::quota_periodo(dec("1000"), dec("100"), dec("6"), 0), text::Error);
}
