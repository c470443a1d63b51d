// The variable plan's derived values, the due dates that continue a series,
// the plan's rows (batches, later breakdown, totals, the series loaded from
// the plan) and the developer aids over a plan table.
#include "core/pianovariabile.h"

#include "core/cartella.h"
#include "core/pianotabelle.h"
#include "core/importo_lettere.h"
#include "core/scadenze.h"
#include "platform/table/session.h"
#include "tests/support/faultyfiles.h"
#include "tests/support/esclusiva_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using text::Decimal;

Decimal dec(const char *s) { return Decimal::parse(QString::fromLatin1(s)).value(); }

TEST(PianoVariabile, TheLoansStampDutyIsCutNotRounded)
{
    struct Caso {
        const char *capitale, *tasso;
        int anni, mesi;
        const char *xmil;
        long long bollo;
    };
    const Caso casi[] = {
        {"10000", "6", 2, 0, "12", 127},       // (10000 + 600) x 12 / 1000 = 127,2
        {"10000", "6", 0, 24, "12", 127},      // the same duration in months
        {"10000", "6", 0, 25, "12", 127},      // 25 months: 10625 x 0,012 = 127,5, cut
        {"8333", "0", 1, 0, "12", 99},         // 99,996: rounding would give 100
        {"50000", "7.5", 3, 0, "12", 667},     // (50000 + 5625) x 0,012 = 667,5
        {"10000", "6", 2, 5, "12", 127},       // the years win over the months
        {"0", "6", 2, 0, "12", 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.capitale);
        EXPECT_EQ(core::bollo_mutuo(dec(c.capitale), dec(c.tasso), c.anni, c.mesi, dec(c.xmil)), Decimal(c.bollo));
    }
}

TEST(PianoVariabile, TheCountOfInstalmentsOfADuration)
{
    struct Caso {
        int anni, mesi, periodo, rate, periodoDopo;
        const char *avviso;
    };
    const Caso casi[] = {
        {2, 0, 3, 8, 3, ""},   {2, 0, 2, 12, 2, ""},  {2, 0, 1, 24, 1, ""},
        {0, 24, 2, 12, 2, ""}, {0, 24, 3, 8, 3, ""},  {0, 7, 1, 7, 1, ""},
        {0, 25, 2, 25, 1, "Impossibile dividere in rate bimestrali"},
        {0, 25, 3, 25, 1, "Impossibile dividere in rate trimestrali"},
        {0, 0, 1, 0, 1, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(testing::Message() << c.anni << " " << c.mesi << " " << c.periodo);
        const core::ConteggioRate r = core::conteggio_rate(c.anni, c.mesi, c.periodo);
        EXPECT_EQ(r.rate, c.rate);
        EXPECT_EQ(r.periodo, c.periodoDopo);
        EXPECT_EQ(r.avviso, QString::fromLatin1(c.avviso));
    }
}

TEST(PianoVariabile, TheDerivedValuesOfTheLoan)
{
    core::DatiMutuo d;
    d.capitale = Decimal(10000);
    d.tasso = Decimal(6);
    d.anni = 2;
    d.periodo = 3;
    d.giorni = 30;
    d.incasso = dec("5.50");
    d.presentazione = dec("5.10");
    d.avviso = dec("2.00");
    d.xmil = Decimal(12);
    const core::ValoriMutuo v = core::valori_mutuo(d);
    EXPECT_EQ(v.conteggio.rate, 8);
    EXPECT_EQ(v.bollo, Decimal(127));
    EXPECT_EQ(v.incasso, dec("44"));
    EXPECT_EQ(v.presentazione, dec("40.8"));
    EXPECT_EQ(v.avviso, dec("16"));
    EXPECT_EQ(v.spese, dec("227.8"));
    // 10000 x 6 x 30 / 36500, kept beyond the cent.
    EXPECT_EQ(v.interessiPrima.rounded(2), dec("49.32"));
    EXPECT_NE(v.interessiPrima, dec("49.32"));
    EXPECT_EQ(v.daAmmortizzare, v.spese + v.interessiPrima + Decimal(10000));
}

// The largest loan the window's masks let through (99.999.999 at 99,9999 %
// over 999 years, monthly): computed exactly, nothing overflows on the way,
// and the one figure too large for its box is named.
TEST(PianoVariabile, TheLargestLoanNamesTheFigureItsBoxCannotShow)
{
    core::DatiMutuo d;
    d.capitale = Decimal(99999999);
    d.tasso = dec("99.9999");
    d.anni = 999;
    d.periodo = 1;
    d.giorni = 9;
    d.incasso = dec("5.50");
    d.presentazione = dec("5.10");
    d.avviso = dec("2.00");
    d.xmil = Decimal(12);
    const core::ValoriMutuo v = core::valori_mutuo(d);
    EXPECT_EQ(v.conteggio.rate, 11988);
    // (C + C x R / 100 x 999 / 2) x 12 / 1000 = 600.599.394,9..., cut.
    EXPECT_EQ(v.bollo, Decimal(600599394));
    EXPECT_EQ(v.daAmmortizzare, text::Rational(v.spese) + v.interessiPrima + text::Rational(d.capitale));
    const QString avviso = core::valoriMutuoTroppoGrandi(v);
    EXPECT_TRUE(avviso.startsWith(QStringLiteral("Attenzione!\n\r"))) << avviso.toStdString();
    EXPECT_TRUE(avviso.contains(QStringLiteral("\"Spese Bolli:\""))) << avviso.toStdString();
    EXPECT_TRUE(avviso.contains(QStringLiteral("600.599.394,00"))) << avviso.toStdString();
    EXPECT_TRUE(avviso.contains(QStringLiteral("9.999.999,99"))) << avviso.toStdString();

    // Every figure fits: no notice. One of them too large: named.
    d.capitale = Decimal(10000);
    d.tasso = Decimal(6);
    d.anni = 2;
    EXPECT_EQ(core::valoriMutuoTroppoGrandi(core::valori_mutuo(d)), QString());
    d.incasso = dec("9999.99");
    d.anni = 999;
    const QString incasso = core::valoriMutuoTroppoGrandi(core::valori_mutuo(d));
    EXPECT_TRUE(incasso.contains(QStringLiteral("spese di incasso"))) << incasso.toStdString();
    EXPECT_TRUE(incasso.contains(QStringLiteral("119.879.880,12"))) << incasso.toStdString();
}

// The stamp duty is the whole part of its exact value: 9.999,99... is 9.999.
TEST(PianoVariabile, TheLoansStampDutyIsCutFromItsExactValue)
{
    // 100.000 at 0 % over 12 months: 100.000 x 12 / 1000 = 1.200 exactly.
    EXPECT_EQ(core::bollo_mutuo(Decimal(100000), Decimal(0), 0, 12, Decimal(12)), Decimal(1200));
    // A hair below a whole number: 833.333 x 12 / 1000 = 9.999,996.
    EXPECT_EQ(core::bollo_mutuo(Decimal(833333), Decimal(0), 1, 0, Decimal(12)), Decimal(9999));
    // Over months the duration is months / 12: 10.000 at 6 % over 18 months.
    EXPECT_EQ(core::bollo_mutuo(Decimal(10000), Decimal(6), 0, 18, Decimal(12)), Decimal(125));
}

// The due dates that continue a plan from its last row.
TEST(PianoVariabile, LaterDueDatesFollowTheRuleAndTheGregorianLeapYears)
{
    struct Caso {
        QDate ultima;
        int rate, periodo, regola;
        QList<QDate> attese;
    };
    const QList<Caso> casi{
        {QDate(2013, 1, 31), 3, 1, core::FineMese, {QDate(2013, 2, 28), QDate(2013, 3, 31), QDate(2013, 4, 30)}},
        {QDate(2012, 12, 31), 2, 3, core::FineMese, {QDate(2013, 3, 31), QDate(2013, 6, 30)}},
        {QDate(2012, 12, 30), 2, 1, core::Trenta28, {QDate(2013, 1, 30), QDate(2013, 2, 28)}},
        {QDate(2099, 12, 30), 2, 2, core::AltraData, {QDate(2100, 2, 28), QDate(2100, 4, 30)}},
        {QDate(2095, 12, 30), 2, 2, core::AltraData, {QDate(2096, 2, 29), QDate(2096, 4, 30)}},
        {QDate(1999, 12, 30), 1, 2, core::AltraData, {QDate(2000, 2, 29)}},
        // The fixed day is the last row's: after a February 28th, the 28th.
        {QDate(2013, 2, 28), 2, 1, core::AltraData, {QDate(2013, 3, 28), QDate(2013, 4, 28)}},
        {QDate(), 2, 1, core::FineMese, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.ultima.toString().toStdString());
        EXPECT_EQ(core::scadenze_successive(c.ultima, c.rate, c.periodo, c.regola), c.attese);
    }
}

// The developer aids over a plan laid out as the fixed plan's: the loan of
// 100.000 at 6 % monthly in row 1, 150 instalment rows of 500.
TEST(PianoVariabile, ABatchIsRefusedWithoutABaseOrACountOrBeyondTheCapitalField)
{
    const QString dati = piani::avvisoDatiPiano();
    EXPECT_EQ(core::rifiuto_lotto(text::Rational(0), 3), dati);
    EXPECT_EQ(core::rifiuto_lotto(text::Rational(dec("-0.01")), 3), dati);
    EXPECT_EQ(core::rifiuto_lotto(text::Rational(Decimal(1000)), 0), dati);
    EXPECT_TRUE(core::rifiuto_lotto(text::Rational(Decimal(1000)), 1).isEmpty());
    // The largest amount `capitale` holds, and a cent more.
    EXPECT_TRUE(core::rifiuto_lotto(text::Rational(piani::maxCapitale()), 1).isEmpty());
    EXPECT_EQ(core::rifiuto_lotto(text::Rational(piani::maxCapitale() + dec("0.01")), 1),
              QStringLiteral("Attenzione!\n\rL'importo da ammortizzare supera 999.999.999,99"));
}

// Two batches as the window runs them: the first broken down from the
// amount to amortize, the later one continuing the numbering, broken down
// again from the first row's residual; the totals and the series loaded
// from the plan with the words of every amount.
TEST(PianoVariabile, BatchesTheirBreakdownTotalsAndTheSeriesLoadedFromThePlan)
{
    QTemporaryDir dir;
    ASSERT_TRUE(core::creaCartella(dir.path()).ok);
    tbl::Session session;
    session.settings().defaultFolder = dir.path();
    tbl::Cursor &a = testing_support::apriEsclusiva(session, QStringLiteral("ammortamento"));
    a.setBuffering(tbl::Buffering::Table);
    tbl::Cursor &serie = testing_support::apriEsclusiva(session, QStringLiteral("scadenze"));
    serie.setBuffering(tbl::Buffering::Table);
    auto v = [&](int row, const char *f) { return a.valueAt(row, a.fieldIndex(QString::fromLatin1(f))); };

    EXPECT_FALSE(core::ultima_rata(a).has_value());
    EXPECT_FALSE(core::scomponi_successive(a).has_value());
    core::scrivi_rate(a, {{QDate(2024, 1, 31), QDate(2024, 2, 29)}, 1, Decimal(400), dec("6.125"), 12});
    ASSERT_EQ(a.recordCount(), 2);
    EXPECT_EQ(v(2, "nrata").toInt(), 2);
    EXPECT_EQ(v(2, "scadenza").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(v(1, "imprata").toDecimal(), Decimal(400));
    EXPECT_EQ(v(1, "tasso").toDecimal(), dec("6.13"));   // stored to two decimals
    EXPECT_EQ(v(1, "rateanno").toInt(), 12);
    piani::scomponiRate(a, 1, text::Rational(Decimal(1000)));
    const Decimal primoResiduo = v(1, "capitale").toDecimal();

    const core::UltimaRata ultima = *core::ultima_rata(a);
    EXPECT_EQ(ultima.scadenza, QDate(2024, 2, 29));
    EXPECT_EQ(ultima.nrata, 2);
    core::scrivi_rate(a, {core::scadenze_successive(ultima.scadenza, 2, 1, 1), ultima.nrata + 1, dec("150.5"),
                          dec("6.125"), 12});
    ASSERT_EQ(a.recordCount(), 4);
    EXPECT_EQ(v(3, "nrata").toInt(), 3);
    EXPECT_EQ(v(4, "nrata").toInt(), 4);
    EXPECT_EQ(v(4, "scadenza").toDate(), QDate(2024, 4, 30));
    const auto residuo = core::scomponi_successive(a);
    ASSERT_TRUE(residuo.has_value());
    EXPECT_EQ(v(1, "capitale").toDecimal(), primoResiduo);   // the first row keeps its breakdown
    EXPECT_EQ(residuo->rounded(2), v(4, "capitale").toDecimal());
    // Row by row from the residual stored in the row before, at 6,13 % / 12.
    for (int row = 2; row <= 4; ++row) {
        SCOPED_TRACE(row);
        const Decimal prima = v(row - 1, "capitale").toDecimal();
        EXPECT_EQ(v(row, "qinteres").toDecimal(), Decimal::divide(prima * dec("6.13"), Decimal(1200), 2));
        EXPECT_EQ(v(row, "capitale").toDecimal(), prima - v(row, "qcapita").toDecimal());
    }

    const core::TotaliVariabile t = core::totali_variabile(a);
    EXPECT_EQ(t.rate, dec("1101"));
    Decimal interessi(0);
    for (int row = 1; row <= 4; ++row)
        interessi = interessi + v(row, "qinteres").toDecimal();
    EXPECT_EQ(t.interessi, interessi);

    // A series of the bill window's own, wholly replaced by the plan.
    for (int k = 0; k < 6; ++k) {
        serie.appendBlank();
        serie.set(QStringLiteral("importo"), Decimal(9));
        serie.commit();
    }
    core::carica_scadenze(a, serie);
    ASSERT_EQ(serie.count(true), 4);
    EXPECT_EQ(serie.recno(), 1);
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        serie.go(row);
        EXPECT_EQ(serie.get(QStringLiteral("nr_mod")).toInt(), row);
        EXPECT_EQ(serie.get(QStringLiteral("data_scad")).toDate(), v(row, "scadenza").toDate());
        EXPECT_EQ(serie.get(QStringLiteral("importo")).toDecimal(), v(row, "imprata").toDecimal());
        EXPECT_EQ(serie.get(QStringLiteral("implett")).toText().trimmed(),
                  core::importo_lettere(v(row, "imprata").toDecimal()).trimmed());
    }
}

// The series loaded from the plan is one change: one that fails at any of
// its writes leaves the series as it was, or (a failure after the commit
// point, the folder's last sync) wholly replaced, never in between.
TEST(PianoVariabile, TheSeriesLoadedFromThePlanIsWholeOrNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(core::creaCartella(dir.path()).ok);
    auto prepara = [&](tbl::Session &session) {
        session.settings().defaultFolder = dir.path();
        tbl::Cursor &a = testing_support::apriEsclusiva(session, QStringLiteral("ammortamento"));
        a.setBuffering(tbl::Buffering::Table);
        a.setBuffering(tbl::Buffering::None);
        a.zap();
        a.setBuffering(tbl::Buffering::Table);
        core::scrivi_rate(a, {{QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 3, 31)}, 1, Decimal(400),
                              Decimal(6), 12});
        // A series of one row of its own before the change.
        tbl::Cursor &serie = testing_support::apriEsclusiva(session, QStringLiteral("scadenze"));
        serie.setBuffering(tbl::Buffering::None);
        serie.zap();
        serie.setBuffering(tbl::Buffering::Table);
        serie.appendBlank();
        serie.set(QStringLiteral("importo"), Decimal(9));
        serie.commit();
        return std::pair<tbl::Cursor *, tbl::Cursor *>(&a, &serie);
    };
    auto leggiSerie = [&] {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("scadenze.dbf")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    long scritture = 0;
    {
        tbl::Session session;
        auto [a, serie] = prepara(session);
        testing_support::FaultyFiles fs(dir.path());
        tbl::io::UseFileSystem use(fs);
        core::carica_scadenze(*a, *serie);
        scritture = fs.calls();
    }
    const QByteArray dopo = leggiSerie();
    ASSERT_GT(scritture, 3);
    for (long n = 1; n <= scritture; ++n) {
        SCOPED_TRACE(n);
        tbl::Session session;
        auto [a, serie] = prepara(session);
        const QByteArray prima = leggiSerie();
        bool fallita = false;
        {
            testing_support::FaultyFiles fs(dir.path());
            tbl::io::UseFileSystem use(fs);
            fs.failAt(n);
            try {
                core::carica_scadenze(*a, *serie);
            } catch (const std::exception &) {
                fallita = true;
            }
            EXPECT_TRUE(fs.triggered());
        }
        const QByteArray ora = leggiSerie();
        EXPECT_TRUE(ora == prima || ora == dopo);
        if (fallita && n < scritture)
            EXPECT_EQ(ora, prima);
    }
}

TEST(PianoVariabile, TheDeveloperAidsOverAFixedPlanLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(core::creaCartella(dir.path()).ok);
    tbl::Session session;
    session.settings().defaultFolder = dir.path();
    tbl::Cursor &a = testing_support::apriEsclusiva(session, QStringLiteral("ammortamento"));
    a.appendBlank();
    a.set(QStringLiteral("capitale"), Decimal(100000));
    a.commit();
    for (int k = 1; k <= 150; ++k) {
        a.appendBlank();
        a.set(QStringLiteral("nrata"), k);
        a.set(QStringLiteral("imprata"), Decimal(500));
        a.set(QStringLiteral("tasso"), Decimal(6));
        a.set(QStringLiteral("rateanno"), 12);
        a.commit();
    }
    auto v = [&](int row, const char *f) { return a.valueAt(row, a.fieldIndex(QString::fromLatin1(f))).toDecimal(); };
    core::aaprova(a);
    const QList<QPair<int, long long>> rate{{2, 815}, {36, 815}, {37, 1815}, {48, 1815}, {49, 2315}, {144, 2315}, {145, 500}};
    for (const auto &[row, importo] : rate)
        EXPECT_EQ(v(row, "imprata"), Decimal(importo)) << row;

    core::aaprova01(a);
    // Row by row from the residual stored in the row before, each with its own instalment.
    Decimal residuo(100000), interessi(0);
    for (int row = 2; row <= 150; ++row) {
        SCOPED_TRACE(row);
        const Decimal atteso = Decimal::divide(residuo * Decimal(6), Decimal(1200), 2);
        EXPECT_EQ(v(row, "qinteres"), atteso);
        // The shares are rounded from the unrounded interest: a cent apart
        // where it ends in half a cent.
        EXPECT_LE(std::llabs((v(row, "qcapita") - (v(row, "imprata") - atteso)).withScale(2).units()), 1);
        EXPECT_LE(std::llabs((v(row, "capitale") - (residuo - v(row, "qcapita"))).withScale(2).units()), 1);
        interessi = interessi + v(row, "qinteres");
        residuo = v(row, "capitale");
    }
    // The last row is not broken down; its residual is set to 0.
    EXPECT_TRUE(v(151, "qinteres").isZero());
    EXPECT_TRUE(v(151, "capitale").isZero());
    EXPECT_EQ(core::aaprova02(a), interessi);
    EXPECT_FALSE(interessi.isZero());
}

} // namespace
