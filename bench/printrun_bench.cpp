// "Salva e stampa" on an archive of 10,000, 100,000 and 1,000,000 bills in
// series of 10, every field filled (bench_folder.h), TZ unset:
//
//   NewPrintRunTimestamp   the new print-run timestamp (core::nuovoTimestamp)
//       on the open archive of series, 20 times (each within the same
//       second or so steps on past the ones issued before it).
//   SaveAndPrint300        the steps the bill window runs for "Salva e
//       stampa" of a series of 300 bills, every field of the bill filled, up
//       to the printing (core::prepara_serie: the archive opened, the print
//       rows emptied and written, the new timestamp, the 300 bills and the
//       header archived in one transaction, the archive closed, the boxes
//       ticked blanked: none here, see the map). The printout itself reads
//       the 300 print rows only.
//       Each run appends its series: it works on a copy of the folder
//       (stampa_<rows>, made afresh at the start of each process).
//       Counters: ms (median of the runs), first_ms (the first run of the
//       process: the archive's files opened for the first time, the order of
//       the series' timestamps built once).
#include "bench/bench_folder.h"
#include "core/importo_lettere.h"
#include "core/printrun.h"

#include "platform/table/session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

namespace t = core::tabelle;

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
    ->ArgName("bills")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

// A copy of the program folder of `rows` bills, for a benchmark that appends
// to its archive.
QString workingCopy(int rows)
{
    namespace fs = std::filesystem;
    const fs::path from = benchdata::programFolder(rows).toStdString();
    const fs::path to = QDir(benchdata::benchRoot()).filePath(QStringLiteral("stampa_%1").arg(rows)).toStdString();
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    // The copy on the disk before the first run: its first sync of the
    // archive would otherwise write the whole copy out.
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(to)) {
        if (!e.is_regular_file())
            continue;
        QFile f(QString::fromStdString(e.path().string()));
        if (f.open(QIODevice::ReadOnly))
            ::fsync(f.handle());
    }
    return QString::fromStdString(to.string());
}

// The bill tables open as the bill window holds them, a bill with every
// field filled and a series of `count` bills.
void composeSeries(tbl::Session &s, const QString &folder, int count)
{
    s.settings().defaultFolder = folder;
    s.open(t::config, t::config, tbl::OpenMode::Shared);
    for (const QString &n : {t::scadenze, t::stacambiale, t::modulocambiale})
        s.open(n, n, tbl::OpenMode::Exclusive);
    for (const QString &n : {t::scadenze, t::modulocambiale, t::stacambiale, t::config})
        s.cursor(n).setBuffering(tbl::Buffering::Table);
    tbl::Cursor &bill = s.cursor(t::modulocambiale);
    bill.go(1);
    const tbl::Schema &schema = bill.schema();
    for (int i = 0; i < schema.size(); ++i) {
        const tbl::FieldDef &d = schema.at(i);
        if (d.type == 'C')
            bill.set(i, text::Value(QStringLiteral("%1 ROSSI SRL").arg(d.name.toUpper()).left(d.length)));
        else if (d.type == 'D')
            bill.set(i, text::Value(QDate(2026, 3, 15)));
        else if (d.type == 'N')
            bill.set(i, text::Value(text::Decimal(1)));
    }
    bill.set(core::campi::luogodata, text::Value(QStringLiteral("MILANO, 15/03/2026")));
    bill.set(core::campi::imp_cifre, text::Value(text::Decimal::fromUnits(125000, 2)));
    bill.set(core::campi::pariva, text::Value(QStringLiteral("01234567890")));
    bill.commit();
    tbl::Cursor &series = s.cursor(t::scadenze);
    for (int n = 1; n <= count; ++n) {
        const text::Decimal amount = text::Decimal::fromUnits(125000 + n, 2);
        series.appendBlank();
        series.set(QStringLiteral("nr_mod"), text::Decimal(n));
        series.set(QStringLiteral("data_scad"), QDate(2026, 4, 28).addMonths(n - 1));
        series.set(QStringLiteral("importo"), amount);
        series.set(QStringLiteral("implett"), core::importo_lettere(amount));
    }
    series.commit();
    bill.go(1);
}

void BM_SaveAndPrint300(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString folder = workingCopy(rows);
    forms::session().closeAll();
    QDir::setCurrent(folder);
    core::globals().lavoro = folder + QLatin1Char('/');
    tbl::Session s;
    composeSeries(s, folder, 300);
    core::OpzioniStampa o;
    o.archivia = true;
    o.numerazione = true;
    o.simbolo = true;
    o.testoSimbolo = QStringLiteral("€ ");
    o.promessa = 2;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const core::EsitoSerie e = core::prepara_serie(s, o);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!e.archiviata || e.righe != 300)
            state.SkipWithError("the series was not archived");
    }
    s.closeAll();
    if (!ms.empty()) {
        state.counters["first_ms"] = ms.front();
        std::sort(ms.begin(), ms.end());
        state.counters["ms"] = ms[ms.size() / 2];
    }
    std::filesystem::remove_all(folder.toStdString());
}
BENCHMARK(BM_SaveAndPrint300)
    ->ArgName("bills")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("TZ");
    return benchdata::runWithApplication(argc, argv);
}
