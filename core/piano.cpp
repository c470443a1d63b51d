#include "core/piano.h"

#include "platform/text/error.h"

namespace core {

using text::Decimal;
using text::Rational;

namespace {

void controllaRate(int rateAnno, int rate, const char *operazione)
{
    if (rate <= 0 || rateAnno <= 0)
        throw text::Error(QStringLiteral("%1: numero di rate non valido (%2 rate, %3 all'anno)")
                              .arg(QString::fromUtf8(operazione))
                              .arg(rate)
                              .arg(rateAnno));
}

} // namespace

Rational rata_esatta(const Rational &capitale, const Decimal &tassoAnnuo, int rateAnno, int rate)
{
    controllaRate(rateAnno, rate, "Rata del piano");
    if (tassoAnnuo.isZero())
        return capitale / Rational(rate);
    // i = t / (100 p) is a fraction, and so is (1 + i)^n for a whole n:
    // R = C i (1 + i)^n / ((1 + i)^n - 1).
    const Rational i = Rational(tassoAnnuo) / Rational(100LL * rateAnno);
    const Rational fattore = (Rational(1) + i).pow(rate);
    return capitale * i * fattore / (fattore - Rational(1));
}

Decimal rata_costante(const Decimal &capitale, const Decimal &tassoAnnuo, int rateAnno, int rate)
{
    return rata_esatta(capitale, tassoAnnuo, rateAnno, rate).rounded(2);
}

Decimal totale_piano(const Decimal &capitale, const Decimal &tassoAnnuo, int rateAnno, int rate)
{
    return (rata_esatta(capitale, tassoAnnuo, rateAnno, rate) * Rational(rate)).rounded(2);
}

Rational interessi_giorni(const Rational &capitale, const Decimal &tassoAnnuo, long long giorni)
{
    return capitale * Rational(tassoAnnuo) * Rational(giorni) / Rational(36500);
}

QuotaPiano quota_periodo(const Rational &k, const Decimal &rata, const Decimal &tasso, int rateAnno)
{
    controllaRate(rateAnno, 1, "Quote del piano");
    // I = K x t / (100 p) need not end within the cent (p = 6 or 12): the
    // shares are kept exact and each is rounded only when stored, Q = R - I
    // and K' = K - Q from the exact I. On a row whose interest ends in half a
    // cent the stored I and Q add up to a cent more than R.
    const Rational interessi = k * Rational(tasso) / Rational(100LL * rateAnno);
    const Rational quota = Rational(rata) - interessi;
    const Rational residuo = k - quota;
    return {interessi.rounded(2), quota.rounded(2), residuo.rounded(2)};
}

PianoQuote calcola_quote(const Decimal &capitale, const Decimal &rata, const Decimal &tasso, int rateAnno, int rate)
{
    PianoQuote p;
    if (rate <= 0)
        return p;
    controllaRate(rateAnno, rate, "Quote del piano");
    const Decimal r = rata.rounded(2);
    const Decimal t = tasso.rounded(2);
    Decimal k = capitale.rounded(2);
    for (int j = 1; j <= rate; ++j) {
        p.righe.append(quota_periodo(k, r, t, rateAnno));
        // the next row starts from the residual as stored
        k = p.righe.last().capitale;
    }
    p.ultimoResiduo = p.righe.last().capitale;
    p.righe.last().capitale = Decimal::fromUnits(0, 2);
    return p;
}

} // namespace core
