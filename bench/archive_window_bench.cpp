// The archive window over 100,000 archived bills in 20,000 series: opening
// it (pack of nothing, buffering, the first focus with its series filter),
// selecting a series, and one keystroke of "Cerca Debitore:", beside a raw
// read of the same two files.
#include "bench/bench_archive.h"

#include "archive/archcambiali.h"
#include "archive/cercadebitore.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/binding.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

namespace t = core::tabelle;
namespace f = core::campi;

constexpr int kBills = 100000;
constexpr int kPerSeries = 5;

// A program folder whose archive holds the bills, five a series, and one
// header per series, as the bill window's archiving writes them.
struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        core::creaCartella(dir.path());
        auto open = [&](const QString &table) {
            return tbl::DbfFile::open(QDir(dir.path()).filePath(table + QStringLiteral(".dbf")));
        };
        auto bills = open(t::archcambiali);
        auto series = open(t::archbendeb);
        const tbl::Schema &bs = bills->schema();
        const tbl::Schema &ss = series->schema();
        const QDateTime run(QDate(2023, 1, 1), QTime(9, 0));
        for (int i = 0; i < kBills; ++i) {
            tbl::Record r = core::blankRecord(bs);
            const int s = i / kPerSeries;
            r[bs.indexOf(f::beneficiar)] = QStringLiteral("BENEFICIARIO %1").arg(s % 40);
            r[bs.indexOf(f::deb_nome)] = benchdata::debtorName(s % 5000);
            r[bs.indexOf(f::codicecamb)] = run.addSecs(60 * s);
            r[bs.indexOf(f::scadenza)] = QDate(2023, 1, 31).addMonths(i % kPerSeries);
            r[bs.indexOf(f::imp_cifre)] = text::Decimal::fromUnits(100000 + i % 900000, 2);
            bills->append(r);
            if (i % kPerSeries == 0) {
                tbl::Record h = core::blankRecord(ss);
                for (const QString &name : {f::beneficiar, f::deb_nome, f::codicecamb, f::imp_cifre})
                    h[ss.indexOf(name)] = r[bs.indexOf(name)];
                series->append(h);
            }
        }
    }
    QString path(const QString &table) const { return QDir(dir.path()).filePath(table + QStringLiteral(".dbf")); }
};

Folder &folder()
{
    static Folder f;
    QDir::setCurrent(f.dir.path());
    core::globals().lavoro = f.dir.path() + QLatin1Char('/');
    forms::session().settings().defaultFolder = f.dir.path();
    return f;
}

void BM_RawReadOfTheArchive(benchmark::State &state)
{
    Folder &f = folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(benchdata::rawRead(f.path(t::archcambiali)) + benchdata::rawRead(f.path(t::archbendeb)));
}
BENCHMARK(BM_RawReadOfTheArchive)->Unit(benchmark::kMillisecond);

void BM_OpenArchiveWindow(benchmark::State &state)
{
    folder();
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
BENCHMARK(BM_OpenArchiveWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// An open window for the per-action benchmarks.
struct OpenWindow {
    archive::ArchCambiali w;
    OpenWindow()
    {
        folder();
        w.showWindow();
        while (w.gotFocusCount() < 1)
            QCoreApplication::processEvents();
    }
    ~OpenWindow() { w.requestExit(); }
};

void BM_SelectSeries(benchmark::State &state)
{
    OpenWindow o;
    tbl::Cursor &series = forms::session().cursor(t::archbendeb);
    int k = 1;
    for (auto _ : state) {
        series.go(k);
        o.w.selezionaSerie();
        k = (k + 7919) % (kBills / kPerSeries) + 1;
    }
}
BENCHMARK(BM_SelectSeries)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State &state)
{
    OpenWindow o;
    const QStringList typed{QStringLiteral("d"), QStringLiteral("debitore 0"), QStringLiteral("debitore 01"),
                            QStringLiteral("debitore 012"), QStringLiteral("debitore 0123"), QStringLiteral("debitore 04999")};
    int k = 0;
    for (auto _ : state)
        o.w.cerca(typed[k++ % typed.size()]);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return benchdata::runWithApplication(argc, argv); }
