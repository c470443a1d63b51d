// The search window "Ricerche" over 100,000 archived bills (the whole
// archive record, bench_archive.h): opening it with its first activation
// (the totals), a title-click sort, a "Contiene" filter, the distinct values
// of the debtor column and jumping to the last row, each with the grid's
// first page painted.
#include "bench_archive.h"

#include "archive/archextra.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/grid.h"
#include "platform/forms/gridextra.h"
#include "platform/forms/window.h"
#include "platform/table/session.h"

#include <QDir>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;

struct Folder {
    QTemporaryDir dir, prefs;
    Folder()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, prefs.path());
        core::creaCartella(dir.path());
        const QString path = QDir(dir.path()).filePath(core::tabelle::archcambiali + QStringLiteral(".dbf"));
        const tbl::Schema schema = tbl::DbfFile::open(path, {})->schema();
        QFile::remove(path);
        benchdata::writeArchive(path, schema, kRows);
        QDir::setCurrent(dir.path());
        core::globals().lavoro = dir.path() + QLatin1Char('/');
        forms::session().settings().defaultFolder = dir.path();
    }
};

Folder &folder()
{
    static Folder *f = new Folder;
    return *f;
}

struct Open {
    std::unique_ptr<archive::ArchExtra> window;
    forms::Grid *grid = nullptr;
    Open()
    {
        folder();
        window = std::make_unique<archive::ArchExtra>();
        window->resize(1100, 700);
        window->showWindow();
        while (window->gotFocusCount() < 1)
            QCoreApplication::processEvents();
        grid = window->findChild<forms::Grid *>(QStringLiteral("Grid1"));
        grid->viewport()->grab();
    }
    ~Open()
    {
        window->chiudi();
        window.reset();
        QCoreApplication::processEvents();
    }
};

void BM_OpenWithTotals(benchmark::State &state)
{
    for (auto _ : state) {
        auto o = std::make_unique<Open>();
        state.PauseTiming();
        o.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithTotals)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TitleClickSort(benchmark::State &state)
{
    Open o;
    const int columns[] = {3, 2};   // "Debitore" (text), "Importo" (number)
    int k = 0;
    for (auto _ : state) {
        const int column = columns[(k++ / 3) % 2];
        emit o.grid->horizontalHeader()->sectionClicked(column);   // ascending, descending, none
        o.grid->viewport()->grab();
    }
}
BENCHMARK(BM_TitleClickSort)->Unit(benchmark::kMillisecond);

void BM_FilterContains(benchmark::State &state)
{
    Open o;
    forms::GridExtra extra;
    extra.setup(o.grid, {});
    bool on = false;
    for (auto _ : state) {
        forms::GridColumnFilter f;
        if (!on)
            f.condition = {forms::GridCondition::Op::Contains, QStringLiteral("tore 012"), {}};
        on = !on;
        extra.setColumnFilter(3, f);
        o.grid->viewport()->grab();
    }
}
BENCHMARK(BM_FilterContains)->Unit(benchmark::kMillisecond);

void BM_DistinctDebtors(benchmark::State &state)
{
    Open o;
    forms::GridExtra extra;
    extra.setup(o.grid, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(extra.distinctValues(3).size());
}
BENCHMARK(BM_DistinctDebtors)->Unit(benchmark::kMillisecond);

void BM_ScrollToLastRow(benchmark::State &state)
{
    Open o;
    tbl::Cursor &c = forms::session().cursor(core::tabelle::archcambiali);
    bool bottom = false;
    for (auto _ : state) {
        bottom ? c.goTop() : c.goBottom();
        bottom = !bottom;
        o.grid->refresh();
        o.grid->viewport()->grab();
    }
}
BENCHMARK(BM_ScrollToLastRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return benchdata::runWithApplication(argc, argv); }
