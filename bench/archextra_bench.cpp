// The search window "Ricerche" over 10,000, 100,000 and 1,000,000 archived
// bills in series of 10, every field filled (bench_folder.h): opening it with its first activation
// (the totals), a title-click sort, a "Contiene" filter, the distinct values
// of the debtor column and jumping to the last row, each with the grid's
// first page painted. The First* benchmarks time the first sort and the first
// filter of a window just opened (the table's files in the system's cache,
// nothing of them read by the process yet), the filter with the totals made
// again over what it leaves, as the filter window's closing makes them.
// Run with TZ unset, as on a desktop (main unsets it).
#include "bench/bench_folder.h"

#include "archive/archextra.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/grid.h"
#include "platform/forms/gridextra.h"
#include "platform/forms/window.h"
#include "platform/table/session.h"

#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgName("bills")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

void folder(int rows)
{
    static QTemporaryDir prefs;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, prefs.path());
    benchdata::useProgramFolder(rows);
}

struct Open {
    std::unique_ptr<archive::ArchExtra> window;
    forms::Grid *grid = nullptr;
    explicit Open(int rows)
    {
        folder(rows);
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
        auto o = std::make_unique<Open>(int(state.range(0)));
        state.PauseTiming();
        o.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithTotals)->Apply(sizes)->Iterations(5);

// range(1): the column clicked, 3 "Debitore" (text) or 2 "Importo" (number);
// each click in turn ascending, descending, none.
void BM_TitleClickSort(benchmark::State &state)
{
    Open o(int(state.range(0)));
    const int column = int(state.range(1));
    for (auto _ : state) {
        emit o.grid->horizontalHeader()->sectionClicked(column);
        o.grid->viewport()->grab();
    }
}
BENCHMARK(BM_TitleClickSort)
    ->ArgsProduct({{10000, 100000, 1000000}, {3, 2}})
    ->ArgNames({"bills", "column"})
    ->Unit(benchmark::kMillisecond);

void BM_FilterContains(benchmark::State &state)
{
    Open o(int(state.range(0)));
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
BENCHMARK(BM_FilterContains)->Apply(sizes);

// The first title click on "Importo" (2) or "Debitore" (3) of a window just opened.
void BM_FirstTitleClickSort(benchmark::State &state)
{
    const int column = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto o = std::make_unique<Open>(int(state.range(0)));
        state.ResumeTiming();
        emit o->grid->horizontalHeader()->sectionClicked(column);
        o->grid->viewport()->grab();
        state.PauseTiming();
        o.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstTitleClickSort)
    ->ArgsProduct({{10000, 100000, 1000000}, {2, 3}})
    ->ArgNames({"bills", "column"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The first "Contiene" on "Debitore" of a window just opened, and the totals
// over the rows it leaves.
void BM_FirstFilterContains(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto o = std::make_unique<Open>(int(state.range(0)));
        auto extra = std::make_unique<forms::GridExtra>();
        extra->setup(o->grid, {});
        forms::GridColumnFilter f;
        f.condition = {forms::GridCondition::Op::Contains, QStringLiteral("tore 012"), {}};
        state.ResumeTiming();
        extra->setColumnFilter(3, f);
        o->window->totali();
        o->grid->viewport()->grab();
        state.PauseTiming();
        extra.reset();
        o.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFilterContains)->Apply(sizes)->Iterations(5);

// "Cerca/Filtra" on "Debitore" of a window just opened: its window shown with
// the column's distinct values, then closed.
void BM_FirstFilterWindow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto o = std::make_unique<Open>(int(state.range(0)));
        auto extra = std::make_unique<forms::GridExtra>();
        extra->setup(o->grid, {});
        state.ResumeTiming();
        QDialog *w = extra->openFilterWindow(3);
        w->grab();
        state.PauseTiming();
        w->reject();
        QCoreApplication::processEvents();
        extra.reset();
        o.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFilterWindow)->Apply(sizes)->Iterations(5);

void BM_DistinctDebtors(benchmark::State &state)
{
    Open o(int(state.range(0)));
    forms::GridExtra extra;
    extra.setup(o.grid, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(extra.distinctValues(3).size());
}
BENCHMARK(BM_DistinctDebtors)->Apply(sizes);

void BM_ScrollToLastRow(benchmark::State &state)
{
    Open o(int(state.range(0)));
    tbl::Cursor &c = forms::session().cursor(core::tabelle::archcambiali);
    bool bottom = false;
    for (auto _ : state) {
        bottom ? c.goTop() : c.goBottom();
        bottom = !bottom;
        o.grid->refresh();
        o.grid->viewport()->grab();
    }
}
BENCHMARK(BM_ScrollToLastRow)->Apply(sizes);

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("TZ");   // as on a desktop
    return benchdata::runWithApplication(argc, argv);
}
