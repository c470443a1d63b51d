// The backup of "Esci": every table, index and memo file of a program folder
// whose archive holds 10,000, 100,000 or 1,000,000 bills (bench_folder.h)
// copied into its `copia`, beside `cp` of the same files into another folder
// of the same file system, in the same run, files in the page cache, the
// disk's queue emptied (sync) before each copy.
// Counters: ms (median), cp_ms (median), x_cp (ms / cp_ms). Aim: within 1.3x.
#include "bench/bench_folder.h"
#include "core/backup.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_BackupAtExit(benchmark::State &state)
{
    const QString folder = benchdata::useProgramFolder(int(state.range(0)));
    forms::session().closeAll();
    QStringList files;
    for (const QString &ext : {QStringLiteral("dbf"), QStringLiteral("cdx"), QStringLiteral("fpt"), QStringLiteral("dbt")})
        for (const QString &n : core::filesWithExtension(folder, {ext}))
            files << QStringLiteral("'") + QDir(folder).filePath(n) + QStringLiteral("'");
    const QString other = QDir(benchdata::benchRoot()).filePath(QStringLiteral("cp_%1").arg(state.range(0)));
    QDir().mkpath(other);
    const QByteArray cp = (QStringLiteral("cp -f ") + files.join(QLatin1Char(' ')) + QStringLiteral(" '") + other
                           + QStringLiteral("/'")).toLocal8Bit();
    for (const QString &f : files) {   // into the page cache
        QString path = f.mid(1, f.size() - 2);
        benchdata::rawRead(path);
    }
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        // Each copy starts with nothing waiting to be written out, so neither
        // pays for the other's writeback.
        ::sync();
        auto t0 = std::chrono::steady_clock::now();
        const core::EsitoCopia r = core::copia_tabelle(folder);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok) {
            state.SkipWithError(r.messaggio.toStdString().c_str());
            break;
        }
        state.SetIterationTime(ms / 1000);
        ours.push_back(ms);
        state.PauseTiming();
        ::sync();
        t0 = std::chrono::steady_clock::now();
        if (std::system(cp.constData()) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
        theirs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.ResumeTiming();
    }
    QDir(other).removeRecursively();
    state.counters["ms"] = median(ours);
    state.counters["cp_ms"] = median(theirs);
    state.counters["x_cp"] = median(ours) / std::max(1e-9, median(theirs));
}
BENCHMARK(BM_BackupAtExit)
    ->ArgName("bills")->Arg(10000)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("TZ");
    return benchdata::runWithApplication(argc, argv);
}
