// The program's start-up, from the table test to the bill window painted
// (offscreen), on a program folder whose archive holds 100,000 or 1,000,000
// bills.
#include "bench_archive.h"
#include "bill/billwindow.h"
#include "core/avvio.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/application.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

namespace {

struct ProgramFolder {
    QTemporaryDir tmp;
    QString path;
    explicit ProgramFolder(int rows)
    {
        path = tmp.filePath(QStringLiteral("programma"));
        core::creaCartella(path);
        benchdata::writeArchive(QDir(path).filePath(QStringLiteral("archcambiali.dbf")),
                                core::findTable(QStringLiteral("archcambiali"))->schema, rows);
    }
};

void BM_StartupToBillWindow(benchmark::State &state)
{
    static std::map<int, std::unique_ptr<ProgramFolder>> folders;
    auto &folder = folders[int(state.range(0))];
    if (!folder)
        folder = std::make_unique<ProgramFolder>(int(state.range(0)));
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder->path);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        core::EsitoAvvio r = core::startup(forms::session(), core::globals(), {folder->path});
        if (!r.ok) {
            state.SkipWithError(r.messaggio.toStdString().c_str());
            break;
        }
        auto window = std::make_unique<bill::BillWindow>();
        window->show();
        window->grab();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        times.push_back(s * 1000.0);
        window.reset();
        forms::session().closeAll();
    }
    QDir::setCurrent(before);
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["worst_ms"] = times.back();
    }
}
BENCHMARK(BM_StartupToBillWindow)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return benchdata::runWithApplication(argc, argv); }
