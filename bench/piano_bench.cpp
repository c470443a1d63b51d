// The exact level instalment: (1 + i)^n as a fraction for every count a
// plan can have (up to 9999 instalments), at a rate with four decimals; and
// the whole breakdown of a plan row by row.
#include "core/piano.h"

#include <benchmark/benchmark.h>

namespace {

text::Decimal dec(const char *s) { return *text::Decimal::parse(QString::fromLatin1(s)); }

void BM_RataEsatta(benchmark::State &state)
{
    const int rate = int(state.range(0));
    for (auto _ : state) {
        const text::Decimal r = core::rata_costante(dec("9999999.99"), dec("14.0075"), 12, rate);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RataEsatta)->Arg(1)->Arg(24)->Arg(360)->Arg(999)->Arg(9999)->Unit(benchmark::kMicrosecond);

void BM_TotalePiano(benchmark::State &state)
{
    const int rate = int(state.range(0));
    for (auto _ : state) {
        const text::Decimal t = core::totale_piano(dec("342621"), dec("10.60"), 4, rate);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TotalePiano)->Arg(248)->Arg(9999)->Unit(benchmark::kMicrosecond);

void BM_CalcolaQuote(benchmark::State &state)
{
    const int rate = int(state.range(0));
    const text::Decimal rata = core::rata_costante(dec("100000"), dec("6"), 12, rate);
    for (auto _ : state) {
        const core::PianoQuote q = core::calcola_quote(dec("100000"), rata, dec("6"), 12, rate);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_CalcolaQuote)->Arg(999)->Arg(9999)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
