// The archive window over 10,000, 100,000 and 1,000,000 archived bills in
// series of 10 (bench_folder.h): opening it (pack of nothing, buffering, the
// first focus with its series filter), selecting a series, and one
// keystroke of "Cerca Debitore:", beside a raw read of the same two files.
#include "bench/bench_folder.h"

#include "archive/archcambiali.h"
#include "archive/cercadebitore.h"

namespace {

namespace t = core::tabelle;

void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgName("bills")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

QString tablePath(const QString &folder, const QString &table)
{
    return QDir(folder).filePath(table + QStringLiteral(".dbf"));
}

void BM_RawReadOfTheArchive(benchmark::State &state)
{
    const QString folder = benchdata::useProgramFolder(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(benchdata::rawRead(tablePath(folder, t::archcambiali))
                                 + benchdata::rawRead(tablePath(folder, t::archbendeb)));
}
BENCHMARK(BM_RawReadOfTheArchive)->Apply(sizes);

void BM_OpenArchiveWindow(benchmark::State &state)
{
    benchdata::useProgramFolder(int(state.range(0)));
    for (auto _ : state) {
        archive::ArchCambiali w;
        w.showWindow();
        while (w.gotFocusCount() < 1)
            QCoreApplication::processEvents();
        state.PauseTiming();
        w.requestExit();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenArchiveWindow)->Apply(sizes)->Iterations(5);

// An open window for the per-action benchmarks.
struct OpenWindow {
    archive::ArchCambiali w;
    explicit OpenWindow(int rows)
    {
        benchdata::useProgramFolder(rows);
        w.showWindow();
        while (w.gotFocusCount() < 1)
            QCoreApplication::processEvents();
    }
    ~OpenWindow() { w.requestExit(); }
};

void BM_SelectSeries(benchmark::State &state)
{
    OpenWindow o(int(state.range(0)));
    tbl::Cursor &series = forms::session().cursor(t::archbendeb);
    const int count = series.recordCount();
    int k = 1;
    for (auto _ : state) {
        series.go(k);
        o.w.selezionaSerie();
        k = (k + 7919) % count + 1;
    }
    benchdata::memoryCounters(state);
}
BENCHMARK(BM_SelectSeries)->Apply(sizes);

void BM_SearchKeystroke(benchmark::State &state)
{
    OpenWindow o(int(state.range(0)));
    const QStringList typed{QStringLiteral("d"), QStringLiteral("debitore 0"), QStringLiteral("debitore 01"),
                            QStringLiteral("debitore 012"), QStringLiteral("debitore 0123"), QStringLiteral("debitore 04999")};
    int k = 0;
    for (auto _ : state)
        o.w.cerca(typed[k++ % typed.size()]);
    benchdata::memoryCounters(state);
}
BENCHMARK(BM_SearchKeystroke)->Apply(sizes);

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("TZ");   // as on a desktop
    return benchdata::runWithApplication(argc, argv);
}
