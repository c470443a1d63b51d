#include "core/piano.h"

#include "core/testing_qt.h"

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
        const long double exact = core::rata_esatta(dec(c.capital), dec(c.rate), c.perYear, c.count);
        const long double i = std::stold(c.rate) / 100.0L / c.perYear;
        long double k = std::stold(c.capital);
        for (int n = 0; n < c.count; ++n)
            k = k * (1 + i) - exact;
        EXPECT_NEAR(double(k), 0.0, 1e-6);
        EXPECT_LE(std::fabs(double(exact - std::stold(r.toString().toStdString()))), 0.005 + 1e-9);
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
    EXPECT_THROW(rata_costante(dec("1000"), dec("6"), 12, 0), std::invalid_argument);
}
