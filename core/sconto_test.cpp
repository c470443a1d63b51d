// The commercial discount: the bills, their interest, charges and net
// proceeds, the yearly periods and their rates, the means, and the rows the
// printout writes.
#include "core/sconto.h"

#include "core/cartella.h"
#include "core/pianotabelle.h"
#include "tests/support/testing_qt.h"
#include "platform/table/errors.h"
#include "platform/text/error.h"
#include "platform/table/session.h"
#include "tests/support/esclusiva_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using text::Decimal;
using text::Value;

namespace {

Decimal cents(long long units) { return Decimal::fromUnits(units, 2); }
Decimal dec(const char *s) { return *Decimal::parse(QString::fromLatin1(s)); }

// The window's defaults.
core::DatiSconto predefiniti()
{
    core::DatiSconto d;
    d.primaScadenza = QDate(2014, 10, 31);
    d.regola = core::FineMese;
    d.periodo = core::Mensile;
    d.rate = 32;
    d.importo = cents(1092500);
    d.finanziamento = QDate(2014, 4, 30);
    d.speseIncasso = cents(1500);
    d.giorniValuta = 15;
    d.tan = dec("6.6693");
    d.altreSpese = cents(129800);
    return d;
}

// A small series whose figures can be worked out by hand: 3.650,00 at 10%,
// so that one day of one bill is one euro of interest.
core::DatiSconto semplice(QDate prima, int rate, int periodo, QDate finanziamento, int valuta, const char *fee,
                          const char *altre)
{
    core::DatiSconto d;
    d.primaScadenza = prima;
    d.rate = rate;
    d.periodo = periodo;
    d.importo = cents(365000);
    d.finanziamento = finanziamento;
    d.giorniValuta = valuta;
    d.speseIncasso = dec(fee);
    d.tan = Decimal(10);
    d.altreSpese = dec(altre);
    return d;
}

QList<int> chiusure(const core::Sconto &s)
{
    QList<int> out;
    for (const core::RigaSconto &r : s.righe)
        if (!r.numfiann.isZero() || !r.intfinean.isZero())
            out.append(r.nrata);
    return out;
}

TEST(Sconto, DefaultsGiveTheKnownDiscount)
{
    const core::Sconto s = core::calcola_sconto(predefiniti());
    ASSERT_EQ(s.righe.size(), 32);
    EXPECT_EQ(s.righe.first().scadenza, QDate(2014, 10, 31));
    EXPECT_EQ(s.righe.last().scadenza, QDate(2017, 5, 31));

    const core::RigaSconto &r = s.righe.first();
    EXPECT_EQ(r.giorni, 184);
    EXPECT_EQ(r.giornitot, 199);
    EXPECT_EQ(r.interessi, cents(39725));
    EXPECT_EQ(r.spincealsp, cents(5556));
    EXPECT_EQ(r.nettoric, cents(1047219));
    EXPECT_EQ(r.debitores, cents(33867500));
    EXPECT_EQ(r.numeri, cents(208396581));
    EXPECT_EQ(r.inisconto, QDate(2014, 4, 30));
    EXPECT_EQ(s.righe.last().debitores, cents(0));

    EXPECT_EQ(chiusure(s), (QList<int>{3, 15, 27, 32}));
    const core::RigaSconto &primo = s.righe.at(2);
    EXPECT_EQ(primo.intfinean, cents(137340));
    EXPECT_EQ(primo.speseanno, cents(16668));
    EXPECT_EQ(primo.numfiann, cents(715949400));
    EXPECT_EQ(primo.tassooneri, cents(53));
    const QList<int> righe{3, 15, 27, 32};
    const QList<Decimal> anno{cents(700), cents(735), cents(792), cents(837)};
    const QList<Decimal> taeg{cents(753), cents(791), cents(852), cents(901)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(righe[i]);
        EXPECT_EQ(s.righe.at(righe[i] - 1).tassoanno, anno[i]);
        EXPECT_EQ(s.righe.at(righe[i] - 1).taeg, taeg[i]);
    }
    // Only closing rows carry rates.
    EXPECT_TRUE(s.righe.at(3).tassoanno.isZero() && s.righe.at(3).taeg.isZero() && s.righe.at(3).tassooneri.isZero());

    EXPECT_EQ(s.totaleEffetti, cents(34960000));
    EXPECT_EQ(s.speseIncasso, cents(48000));
    EXPECT_EQ(s.totaleInteressi, cents(4282095));
    EXPECT_EQ(s.ricavoNetto, cents(30500113));
    EXPECT_EQ(s.teg, dec("8.2425"));
    EXPECT_EQ(s.taeg, dec("7.66"));
}

// Cases worked out by hand (3.650,00 at 10%: one euro of interest a day).
TEST(Sconto, FurtherCases)
{
    struct Caso {
        const char *nome;
        core::DatiSconto dati;
        QList<QDate> scadenze;
        QList<int> giornitot;
        QList<Decimal> interessi, spese, nettoric, debitores, tassoanno, tassooneri, taeg;
        Decimal teg, taegMedio;
    };
    const QDate aprile(2014, 4, 30), settembre(2014, 9, 30);
    const QList<Caso> casi{
        // One bill: 184 days + 16 value days; charges 10 + 100.
        {"one bill", semplice(QDate(2014, 10, 31), 1, 1, aprile, 16, "10", "100"), {QDate(2014, 10, 31)}, {200},
         {cents(20000)}, {cents(11000)}, {cents(334000)}, {cents(0)},
         {cents(1093)}, {cents(329)}, {cents(1422)}, cents(1422), cents(1093)},
        // A count of 0 is one bill: the other charges fall on it whole, and
        // the residual starts from 0 x the amount.
        {"count 0", semplice(QDate(2014, 10, 31), 0, 1, aprile, 16, "10", "100"), {QDate(2014, 10, 31)}, {200},
         {cents(20000)}, {cents(11000)}, {cents(334000)}, {cents(-365000)},
         {cents(1093)}, {cents(329)}, {cents(1422)}, cents(1422), cents(1093)},
        // No value days: 184 days.
        {"value days 0", semplice(QDate(2014, 10, 31), 1, 1, aprile, 0, "10", "100"), {QDate(2014, 10, 31)}, {184},
         {cents(18400)}, {cents(11000)}, {cents(335600)}, {cents(0)},
         {cents(1088)}, {cents(328)}, {cents(1416)}, cents(1416), cents(1088)},
        // A December bill closes its year, the last bill the next: two periods,
        // the charge rate of each over its own net proceeds; the means keep
        // their third decimal.
        {"december bill", semplice(QDate(2014, 12, 31), 2, 3, settembre, 0, "10", "20"),
         {QDate(2014, 12, 31), QDate(2015, 3, 31)}, {92, 182},
         {cents(9200), cents(18200)}, {cents(2000), cents(2000)}, {cents(353800), cents(344800)},
         {cents(365000), cents(0)},
         {cents(1032), cents(1059)}, {cents(57), cents(58)}, {cents(1089), cents(1117)}, cents(1103), dec("10.455")},
        // Without charges the two means are the same and no charge rate is written.
        {"december bill, no charges", semplice(QDate(2014, 12, 31), 2, 3, settembre, 0, "0", "0"),
         {QDate(2014, 12, 31), QDate(2015, 3, 31)}, {92, 182},
         {cents(9200), cents(18200)}, {cents(0), cents(0)}, {cents(355800), cents(346800)},
         {cents(365000), cents(0)},
         {cents(1026), cents(1052)}, {cents(0), cents(0)}, {cents(1026), cents(1052)}, cents(1039), cents(1039)},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const core::Sconto s = core::calcola_sconto(c.dati);
        ASSERT_EQ(s.righe.size(), c.scadenze.size());
        for (int i = 0; i < s.righe.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const core::RigaSconto &r = s.righe[i];
            EXPECT_EQ(r.nrata, i + 1);
            EXPECT_EQ(r.scadenza, c.scadenze[i]);
            EXPECT_EQ(r.giornitot, c.giornitot[i]);
            EXPECT_EQ(r.interessi, c.interessi[i]);
            EXPECT_EQ(r.spincealsp, c.spese[i]);
            EXPECT_EQ(r.nettoric, c.nettoric[i]);
            EXPECT_EQ(r.debitores, c.debitores[i]);
            EXPECT_EQ(r.tassoanno, c.tassoanno[i]);
            EXPECT_EQ(r.tassooneri, c.tassooneri[i]);
            EXPECT_EQ(r.taeg, c.taeg[i]);
        }
        EXPECT_EQ(s.teg, c.teg);
        EXPECT_EQ(s.taeg, c.taegMedio);
    }
}

// The shape of the periods: where they close, and that each sum lands once,
// on its closing row, over exactly its rows.
TEST(Sconto, PeriodsCloseOnDecemberOrTheLastBill)
{
    struct Caso {
        const char *nome;
        QDate prima;
        int rate, periodo, regola;
        QList<int> chiuse;
    };
    const QList<Caso> casi{
        // A whole calendar year ending in December: the last bill closes the
        // only period once.
        {"one year", QDate(2015, 1, 31), 12, 1, core::FineMese, {12}},
        // Odd months never fall in December: one period over three years.
        {"odd bimonthly", QDate(2015, 1, 31), 15, 2, core::FineMese, {15}},
        // Quarterly from March: every December closes a year.
        {"quarterly", QDate(2015, 3, 31), 9, 3, core::FineMese, {4, 8, 9}},
        // A first due date on the 31st under "Altra Data di Scadenza" is taken
        // as month end.
        {"31st, rule 3", QDate(2015, 3, 31), 10, 1, core::AltraData, {10}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        core::DatiSconto d = predefiniti();
        d.primaScadenza = c.prima;
        d.rate = c.rate;
        d.periodo = c.periodo;
        d.regola = c.regola;
        const core::Sconto s = core::calcola_sconto(d);
        ASSERT_EQ(s.righe.size(), c.rate);
        EXPECT_EQ(chiusure(s), c.chiuse);
        EXPECT_EQ(s.periodi, c.chiuse.size());
        for (const core::RigaSconto &r : s.righe)
            EXPECT_EQ(r.scadenza, QDate(r.scadenza.year(), r.scadenza.month(), r.scadenza.daysInMonth()));

        int da = 0;
        Decimal sommaTaeg(0), sommaAnno(0);
        for (int chiusa : c.chiuse) {
            Decimal interessi(0), spese(0), numeri(0), intespese(0), netto(0);
            for (int i = da; i < chiusa; ++i) {
                interessi = interessi + s.righe[i].interessi;
                spese = spese + s.righe[i].spincealsp;
                numeri = numeri + s.righe[i].numeri;
                intespese = intespese + s.righe[i].intespese;
                netto = netto + s.righe[i].nettoric;
            }
            const core::RigaSconto &r = s.righe[chiusa - 1];
            EXPECT_EQ(r.intfinean, interessi);
            EXPECT_EQ(r.speseanno, spese);
            EXPECT_EQ(r.numfiann, numeri);
            EXPECT_EQ(r.intspfiann, intespese);
            EXPECT_EQ(r.tassoanno, Decimal::divide(interessi * Decimal(36500), numeri, 2));
            EXPECT_EQ(r.tassooneri, Decimal::divide(spese * Decimal(100), netto, 2));
            EXPECT_EQ(r.taeg, r.tassoanno + r.tassooneri);
            sommaTaeg = sommaTaeg + r.taeg;
            sommaAnno = sommaAnno + r.tassoanno;
            da = chiusa;
        }
        EXPECT_EQ(s.teg, text::Rational(sommaTaeg) / text::Rational(int(c.chiuse.size())));
        EXPECT_EQ(s.taeg, text::Rational(sommaAnno) / text::Rational(int(c.chiuse.size())));
        EXPECT_GE(s.teg, s.taeg);
    }
}

// The divisors that can be 0 give 0 rather than stopping the computation.
TEST(Sconto, ZeroDivisorsGiveZero)
{
    struct Caso {
        const char *nome;
        core::DatiSconto dati;
    };
    // No interest: no period has a rate, so the means are over no terms.
    core::DatiSconto tan0 = predefiniti();
    tan0.tan = Decimal(0);
    // Due on the financing date, no value days: 0 days, `numeri` 0.
    core::DatiSconto giorni0 = semplice(QDate(2014, 10, 31), 1, 1, QDate(2014, 10, 31), 0, "0", "0");
    for (const Caso &c : {Caso{"TAN 0", tan0}, Caso{"0 days", giorni0}}) {
        SCOPED_TRACE(c.nome);
        const core::Sconto s = core::calcola_sconto(c.dati);
        ASSERT_FALSE(s.righe.isEmpty());
        for (const core::RigaSconto &r : s.righe) {
            EXPECT_TRUE(r.tassoanno.isZero());
            EXPECT_TRUE(r.taeg.isZero());
        }
        EXPECT_TRUE(s.teg.isZero());
        EXPECT_TRUE(s.taeg.isZero());
    }
    const core::Sconto z = core::calcola_sconto(giorni0);
    EXPECT_TRUE(z.righe.first().numeri.isZero());
    EXPECT_TRUE(z.righe.first().tassomens.isZero());
    EXPECT_TRUE(z.righe.first().tassooneri.isZero());

    // A bill due before the financing date: negative days and interest.
    const core::Sconto prima = core::calcola_sconto(semplice(QDate(2014, 10, 31), 1, 1, QDate(2014, 11, 30), 10, "0", "0"));
    EXPECT_EQ(prima.righe.first().giorni, -30);
    EXPECT_EQ(prima.righe.first().giornitot, -20);
    EXPECT_EQ(prima.righe.first().interessi, cents(-2000));

    // No first due date: nothing to compute.
    core::DatiSconto vuota = predefiniti();
    vuota.primaScadenza = QDate();
    const core::Sconto niente = core::calcola_sconto(vuota);
    EXPECT_TRUE(niente.righe.isEmpty());
    EXPECT_TRUE(niente.totaleEffetti.isZero() && niente.teg.isZero());
}

// A value its field cannot hold refuses the computation.
TEST(Sconto, ValuesBeyondTheirFieldsAreRefused)
{
    // 999 bimonthly bills in odd months: one period whose `numfiann` sum
    // passes the 14 digits of its field.
    core::DatiSconto d = predefiniti();
    d.primaScadenza = QDate(2015, 1, 31);
    d.rate = 999;
    d.periodo = 2;
    d.importo = cents(99999999);
    EXPECT_THROW(core::calcola_sconto(d), tbl::TableError);
}

TEST(Sconto, RateTextsKeepEveryDigitInTheirFields)
{
    struct Caso {
        const char *tasso;
        int width;
        const char *atteso;
    };
    const QList<Caso> casi{
        {"6.6693", 15, "         6,6693"},
        {"8.2425", 15, "         8,2425"},
        {"7.66", 15, "         7,6600"},
        {"7.66", 16, "          7,6600"},
        {"99999999.9999", 15, "99.999.999,9999"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tasso);
        EXPECT_EQ(core::stringaTassoSconto(dec(c.tasso), c.width), QString::fromLatin1(c.atteso));
    }
    EXPECT_THROW(core::stringaTassoSconto(dec("100000000"), 15), text::Error);
}

// The means keep every decimal: the box shows five of them and the printout
// four, each rounded once from the mean itself, not from the box.
TEST(Sconto, TheMeansAreExactAndRoundedOnceForTheBoxAndThePrint)
{
    core::DatiSconto d;
    d.primaScadenza = QDate(2015, 1, 31);
    d.regola = core::FineMese;
    d.periodo = core::Mensile;
    d.rate = 121;
    d.importo = dec("38085.48");
    d.finanziamento = QDate(2014, 12, 15);
    d.speseIncasso = dec("0.92");
    d.giorniValuta = 10;
    d.tan = dec("1.6124");
    d.altreSpese = dec("1855.34");
    const core::Sconto s = core::calcola_sconto(d);
    ASSERT_EQ(s.periodi, 11);
    // The mean of eleven two-decimal rates: 1,82454545...
    EXPECT_EQ(s.teg * text::Rational(11), text::Rational(dec("20.07")));
    EXPECT_EQ(s.teg.rounded(5), dec("1.82455"));
    EXPECT_EQ(core::stringaTassoSconto(s.teg, 15), QStringLiteral("         1,8245"));
    // Rounding the box's 1,82455 again would have printed 1,8246.
    EXPECT_EQ(core::stringaTassoSconto(s.teg.rounded(5), 15), QStringLiteral("         1,8246"));
    EXPECT_GE(s.teg, s.taeg);

    // The print's rounding at a tie and a hair either side of it.
    const text::Rational hair = text::Rational(1) / text::Rational(10).pow(30);
    const text::Rational tie = text::Rational(dec("1.82455"));
    EXPECT_EQ(core::stringaTassoSconto(tie, 15), QStringLiteral("         1,8246"));
    EXPECT_EQ(core::stringaTassoSconto(tie - hair, 15), QStringLiteral("         1,8245"));
    EXPECT_EQ(core::stringaTassoSconto(tie + hair, 15), QStringLiteral("         1,8246"));
}

struct Cartella {
    QTemporaryDir dir;
    tbl::Session session;
    Cartella()
    {
        EXPECT_TRUE(core::creaCartella(dir.path()).ok);
        session.settings().defaultFolder = dir.path();
    }
};

TEST(Sconto, RowsWrittenAndPrinted)
{
    Cartella c;
    tbl::Cursor &sconto = testing_support::apriEsclusiva(c.session, QStringLiteral("sconto"));
    // What an earlier computation left is replaced.
    core::DatiSconto vecchi = predefiniti();
    vecchi.rate = 40;
    core::scrivi_sconto(sconto, core::calcola_sconto(vecchi));
    const core::Sconto s = core::calcola_sconto(predefiniti());
    core::scrivi_sconto(sconto, s);
    ASSERT_EQ(sconto.recordCount(), 32);
    EXPECT_EQ(sconto.recno(), 1);
    sconto.go(3);
    EXPECT_EQ(sconto.get(QStringLiteral("numfiann")).toDecimal(), cents(715949400));
    EXPECT_EQ(sconto.get(QStringLiteral("taeg")).toDecimal(), cents(753));
    EXPECT_EQ(sconto.get(QStringLiteral("giornival")).toInt(), 15);
    EXPECT_EQ(sconto.get(QStringLiteral("inisconto")).toDate(), QDate(2014, 4, 30));

    tbl::Cursor &pa = testing_support::apriEsclusiva(c.session, QStringLiteral("pianoammort"));
    pa.appendBlank();
    pa.set(QStringLiteral("beneficiar"), QStringLiteral("left from a bill plan"));
    pa.commit();
    core::RiepilogoSconto r{s.totaleEffetti, s.totaleInteressi, s.ricavoNetto, s.speseIncasso, 32,
                            dec("6.6693"),   s.teg,             s.taeg,        cents(1092500), cents(129800)};
    core::riempi_pianoammort_sconto(pa, sconto, r);
    ASSERT_EQ(pa.recordCount(), 32);
    const QList<QPair<QString, QString>> testi{
        {"riserva02", "    349.600,00"}, {"riserva03", "     42.820,95"}, {"riserva04", "         32,00"},
        {"riserva05", "    305.001,13"}, {"riserva06", "        480,00"}, {"riserva07", "         6,6693"},
        {"riserva08", "         8,2425"}, {"riserva09", "         7,6600"}, {"avallo1nc", "     10.925,00"},
        {"avallo1cf", "      1.298,00"},
    };
    for (int row : {1, 32}) {
        SCOPED_TRACE(row);
        pa.go(row);
        for (const auto &[f, v] : testi)
            EXPECT_EQ(pa.get(f).toText(), v) << f.toStdString();
        EXPECT_EQ(pa.get(QStringLiteral("ratetot")).toInt(), 32);
        EXPECT_EQ(pa.get(QStringLiteral("beneficiar")).toText(), QString());
        EXPECT_EQ(pa.get(QStringLiteral("avallo2nc")).toText(), QString());
        EXPECT_EQ(pa.get(QStringLiteral("riserva10")).toText(), QString());
        EXPECT_EQ(pa.get(QStringLiteral("rateanno")).toInt(), 0);
    }
    pa.go(1);
    EXPECT_EQ(pa.get(QStringLiteral("nrata")).toInt(), 1);
    EXPECT_EQ(pa.get(QStringLiteral("capitale")).toDecimal(), cents(33867500));
    EXPECT_EQ(pa.get(QStringLiteral("tasso")).toDecimal(), Decimal(199));
    EXPECT_EQ(pa.get(QStringLiteral("qinteres")).toDecimal(), cents(39725));
    EXPECT_EQ(pa.get(QStringLiteral("qcapita")).toDecimal(), cents(1047219));
    EXPECT_EQ(pa.get(QStringLiteral("imprata")).toDecimal(), cents(1092500));
    EXPECT_EQ(pa.get(QStringLiteral("scadenza")).toDate(), QDate(2014, 10, 31));
    pa.go(32);
    EXPECT_EQ(pa.get(QStringLiteral("nrata")).toInt(), 32);
    EXPECT_EQ(pa.get(QStringLiteral("capitale")).toDecimal(), cents(0));
    EXPECT_EQ(pa.get(QStringLiteral("scadenza")).toDate(), QDate(2017, 5, 31));

    // An empty discount empties the print table.
    core::scrivi_sconto(sconto, core::Sconto{});
    core::riempi_pianoammort_sconto(pa, sconto, r);
    EXPECT_EQ(pa.recordCount(), 0);
}

} // namespace
