// The new print-run timestamp of "Salva e stampa" (core::nuovoTimestamp) on
// an archive of 10,000, 100,000 and 1,000,000 bills in series of 10
// (bench_folder.h), TZ unset: today it reads every archived series'
// timestamp, at every print.
#include "bench/bench_folder.h"
#include "core/printrun.h"

#include "platform/table/session.h"

namespace {

void BM_NewPrintRunTimestamp(benchmark::State &state)
{
    benchdata::useProgramFolder(int(state.range(0)));
    tbl::Session &s = forms::session();
    tbl::Cursor &series = s.open(core::tabelle::archbendeb, {}, tbl::OpenMode::Exclusive);
    for (auto _ : state)
        benchmark::DoNotOptimize(core::nuovoTimestamp(&series));
    s.closeAll();
}
BENCHMARK(BM_NewPrintRunTimestamp)
    ->ArgName("bills")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("TZ");
    return benchdata::runWithApplication(argc, argv);
}
