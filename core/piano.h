#pragma once
// The arithmetic of a fixed-rate amortization plan: the level instalment
// and its breakdown into interest share, capital share and residual capital.
// Everything is exact: the instalment is a fraction (the annuity factor
// (1 + i)^n of a rational rate to an integer power is one), interest is a
// fraction, and every figure that reaches a field, a box or a picture is
// rounded once, half away from zero, from its exact value.
#include "platform/text/decimal.h"
#include "platform/text/rational.h"

#include <QList>

namespace core {

// The level payment, at the end of each period, that repays `capitale` in
// `rate` periods at the annual rate `tassoAnnuo` percent with `rateAnno`
// periods a year: C x i / (1 - (1 + i)^-n), i = rate / 100 / p, exact. A
// rate of 0 gives capital / count. Not rounded: "Tolate:" is the count times
// this. A count or a number of periods a year not above 0 throws text::Error.
text::Rational rata_esatta(const text::Rational &capitale, const text::Decimal &tassoAnnuo, int rateAnno, int rate);
// The instalment rounded to the cent (half away from zero) from its exact
// value, as the bill's amount and every row of the plan hold it.
text::Decimal rata_costante(const text::Decimal &capitale, const text::Decimal &tassoAnnuo, int rateAnno, int rate);
// The count times the exact instalment, rounded to the cent once.
text::Decimal totale_piano(const text::Decimal &capitale, const text::Decimal &tassoAnnuo, int rateAnno, int rate);

// Simple interest on a 365-day year: `capitale` x ((`tassoAnnuo` / 365) x
// `giorni`) / 100, exact (the calculators show it rounded to the cent but
// add it up as it is).
text::Rational interessi_giorni(const text::Rational &capitale, const text::Decimal &tassoAnnuo, long long giorni);

struct QuotaPiano {
    text::Decimal qinteres;   // interest share of the instalment
    text::Decimal qcapita;    // capital share
    text::Decimal capitale;   // residual capital after the instalment (0 in the last row)
};

// One instalment's breakdown: from the residual `residuo` owed before it
// (taken as it is, unrounded when it was never stored), the instalment `rata`
// and the annual rate `tasso` with `rateAnno` instalments a year: interest
// I = K x (t / p) / 100, capital share Q = R - I, residual K' = K - Q, each
// rounded to the cent once, when stored, from its exact value.
QuotaPiano quota_periodo(const text::Rational &residuo, const text::Decimal &rata, const text::Decimal &tasso,
                         int rateAnno);

struct PianoQuote {
    QList<QuotaPiano> righe;            // one per instalment, in order
    text::Decimal ultimoResiduo;        // the residual computed for the last row before it is set to 0
};

// The breakdown of a plan of `rate` instalments over the values as the plan
// table stores them: the capital K of the header row, the instalment R, the
// annual rate t (two decimals) and the instalments a year p of the first
// instalment row. Row by row: I = K x (t / p) / 100, Q = R - I, K' = K - Q,
// each rounded once, when stored, from its exact value; the next row starts
// from the stored K'. The last row's residual is set to 0; its shares stay
// as computed.
PianoQuote calcola_quote(const text::Decimal &capitale, const text::Decimal &rata,
                         const text::Decimal &tasso, int rateAnno, int rate);

} // namespace core
