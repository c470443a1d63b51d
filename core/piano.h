#pragma once
// The arithmetic of a fixed-rate amortization plan: the level instalment
// and its breakdown into interest share, capital share and residual capital.
// Amounts are exact decimals; only the annuity factor is computed in binary
// floating point (long double) and the instalment is then rounded to the cent.
#include "platform/text/decimal.h"

#include <QList>

namespace core {

// The level payment, at the end of each period, that repays `capitale` in
// `rate` periods at the annual rate `tassoAnnuo` percent with `rateAnno`
// periods a year: C x i / (1 - (1 + i)^-n), i = rate / 100 / p. A rate of 0
// gives capital / count. Not rounded: "Tolate:" is the count times this.
long double rata_esatta(const text::Decimal &capitale, const text::Decimal &tassoAnnuo, int rateAnno, int rate);
// The instalment rounded to the cent (half away from zero), as the bill's
// amount and every row of the plan hold it.
text::Decimal rata_costante(const text::Decimal &capitale, const text::Decimal &tassoAnnuo, int rateAnno, int rate);
// The count times the unrounded instalment, rounded to the cent.
text::Decimal totale_piano(const text::Decimal &capitale, const text::Decimal &tassoAnnuo, int rateAnno, int rate);

// Simple interest on a 365-day year: `capitale` x ((`tassoAnnuo` / 365) x
// `giorni`) / 100, kept to `decimali` decimals (the calculators show it
// rounded to the cent but add it up unrounded).
text::Decimal interessi_giorni(const text::Decimal &capitale, const text::Decimal &tassoAnnuo, long long giorni,
                               int decimali = 6);

struct QuotaPiano {
    text::Decimal qinteres;   // interest share of the instalment
    text::Decimal qcapita;    // capital share
    text::Decimal capitale;   // residual capital after the instalment (0 in the last row)
};

// One instalment's breakdown: from the residual `residuo` owed before it
// (taken as it is, unrounded when it was never stored), the instalment `rata`
// and the annual rate `tasso` with `rateAnno` instalments a year: interest
// I = K x (t / p) / 100, capital share Q = R - I, residual K' = K - Q, each
// rounded to the cent only when stored (from the unrounded I).
QuotaPiano quota_periodo(const text::Decimal &residuo, const text::Decimal &rata, const text::Decimal &tasso,
                         int rateAnno);

struct PianoQuote {
    QList<QuotaPiano> righe;            // one per instalment, in order
    text::Decimal ultimoResiduo;        // the residual computed for the last row before it is set to 0
};

// The breakdown of a plan of `rate` instalments over the values as the plan
// table stores them: the capital K of the header row, the instalment R, the
// annual rate t (two decimals) and the instalments a year p of the first
// instalment row. Row by row: I = K x (t / p) / 100, Q = R - I, K' = K - Q,
// computed from the unrounded I and each rounded only when stored; the next
// row starts from the stored K'. The last
// row's residual is set to 0; its shares stay as computed.
PianoQuote calcola_quote(const text::Decimal &capitale, const text::Decimal &rata,
                         const text::Decimal &tasso, int rateAnno, int rate);

} // namespace core
