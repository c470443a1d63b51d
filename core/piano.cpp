#include "core/piano.h"

#include <cmath>
#include <stdexcept>

namespace core {

using text::Decimal;

namespace {

// A long double rounded to the cent, half away from zero, as a Decimal.
Decimal centesimi(long double v)
{
    if (!std::isfinite(v))
        throw std::overflow_error("rata non calcolabile");
    const long double cents = std::round(v * 100.0L);
    if (std::fabs(cents) > 9.0e17L)
        throw std::overflow_error("rata troppo grande");
    return Decimal::fromUnits(static_cast<long long>(cents), 2);
}

long double ld(const Decimal &d)
{
    // Exact up to the 18 digits a long double carries.
    long double v = static_cast<long double>(d.units());
    for (int i = 0; i < d.scale(); ++i)
        v /= 10.0L;
    return v;
}

} // namespace

long double rata_esatta(const Decimal &capitale, const Decimal &tassoAnnuo, int rateAnno, int rate)
{
    if (rate <= 0 || rateAnno <= 0)
        throw std::invalid_argument("numero di rate non valido");
    const long double c = ld(capitale);
    if (tassoAnnuo.isZero())
        return c / rate;
    const long double i = ld(tassoAnnuo) / 100.0L / rateAnno;
    return c * i / (1.0L - std::pow(1.0L + i, -static_cast<long double>(rate)));
}

Decimal rata_costante(const Decimal &capitale, const Decimal &tassoAnnuo, int rateAnno, int rate)
{
    if (tassoAnnuo.isZero()) {
        if (rate <= 0)
            throw std::invalid_argument("numero di rate non valido");
        return Decimal::divide(capitale, Decimal(rate), 2);
    }
    return centesimi(rata_esatta(capitale, tassoAnnuo, rateAnno, rate));
}

Decimal totale_piano(const Decimal &capitale, const Decimal &tassoAnnuo, int rateAnno, int rate)
{
    if (tassoAnnuo.isZero())
        return capitale.rounded(2).withScale(2);
    return centesimi(rata_esatta(capitale, tassoAnnuo, rateAnno, rate) * rate);
}

Decimal interessi_giorni(const Decimal &capitale, const Decimal &tassoAnnuo, long long giorni, int decimali)
{
    return Decimal::divide(capitale * tassoAnnuo * Decimal(giorni), Decimal(36500), decimali);
}

QuotaPiano quota_periodo(const Decimal &k, const Decimal &rata, const Decimal &tasso, int rateAnno)
{
    if (rateAnno <= 0)
        throw std::invalid_argument("rate per anno non valide");
    // I = K x t / (100 p) need not end within the cent (p = 6 or 12), so
    // the shares are kept over the common denominator 100 p and each is
    // rounded only when stored: Q = R - I and K' = K - Q from the unrounded
    // I. On a row whose interest ends in half a cent the stored I and Q add
    // up to a cent more than R.
    const Decimal denominatore(100LL * rateAnno);
    const Decimal interessiPerDen = k * tasso;
    const Decimal quotaPerDen = rata * denominatore - interessiPerDen;
    const Decimal interessi = Decimal::divide(interessiPerDen, denominatore, 2);
    const Decimal quota = Decimal::divide(quotaPerDen, denominatore, 2);
    const Decimal residuo = Decimal::divide(k * denominatore - quotaPerDen, denominatore, 2);
    return {interessi.withScale(2), quota.withScale(2), residuo.withScale(2)};
}

PianoQuote calcola_quote(const Decimal &capitale, const Decimal &rata, const Decimal &tasso, int rateAnno, int rate)
{
    PianoQuote p;
    if (rate <= 0)
        return p;
    if (rateAnno <= 0)
        throw std::invalid_argument("rate per anno non valide");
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
