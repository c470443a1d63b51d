// The session over a 100,000-row table shaped like archcambiali (the 43
// fields of the bill record and the 7 status fields): opening it and
// building its two tags, against the raw read of the file; seeks; a filtered
// scan; the grid's reads.
#include "bench_archive.h"
#include "platform/table/session.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <set>
#include <string>
#include <memory>
#include <random>

using namespace tbl;
using text::Decimal;

namespace {

using benchdata::debtorName;

constexpr int kRows = 100000;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    explicit Fixture(int rows)
    {
        path = QDir(dir.path()).filePath(QStringLiteral("archcambiali.dbf"));
        benchdata::writeArchive(path, benchdata::archcambiali(), rows);
    }
};

Fixture &fixture(int rows = kRows)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto &f = made[rows];
    if (!f)
        f = std::make_unique<Fixture>(rows);
    return *f;
}

void addTags(Cursor &c)
{
    c.addTag(QStringLiteral("wizard_1"), QStringLiteral("LEFT(beneficiar,40)+DTOS(scadenza)"));
    c.addTag(QStringLiteral("nomedeb"), QStringLiteral("UPPER(ALLTRIM(deb_nome))"));
}

// Both tags built: each order is made when a cursor first needs it.
void buildBothTags(Cursor &c)
{
    for (const char *t : {"wizard_1", "nomedeb"}) {
        c.setOrder(QString::fromLatin1(t));
        benchmark::DoNotOptimize(c.visibleRows().size());
    }
}

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The raw read of the same file: its bytes through read() into a reused buffer.
void BM_RawFileRead(benchmark::State &state)
{
    Fixture &fx = fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(benchdata::rawRead(fx.path));
    state.counters["us_per_row"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RawFileRead)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The raw read through the file layer: open and decode every field of every record.
void BM_RawRead(benchmark::State &state)
{
    Fixture &fx = fixture();
    for (auto _ : state) {
        auto f = DbfFile::open(fx.path, {.lock = LockMode::Shared, .readOnly = true});
        const int n = f->recordCount();
        for (int r = 1; r <= n; ++r)
            benchmark::DoNotOptimize(f->read(r));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// Only the open of the file layer.
void BM_RawOpen(benchmark::State &state)
{
    Fixture &fx = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DbfFile::open(fx.path, {.lock = LockMode::Shared, .readOnly = true}));
}
BENCHMARK(BM_RawOpen)->Unit(benchmark::kMillisecond);

void BM_OpenAndBuildBothTags(benchmark::State &state)
{
    Fixture &fx = fixture(int(state.range(0)));
    Session s;
    size_t kept = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        Cursor &c = s.open(fx.path, QStringLiteral("archcambiali"), OpenMode::Exclusive);
        addTags(c);
        buildBothTags(c);
        kept = heapInUse() - before;
        s.close(QStringLiteral("archcambiali"));
    }
    // The heap the open table holds with both tags built (their keys and orders).
    state.counters["heap_MB"] = double(kept) / (1 << 20);
    state.counters["us_per_row"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenAndBuildBothTags)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BuildOneTag(benchmark::State &state)
{
    Fixture &fx = fixture();
    Session s;
    Cursor &c = s.open(fx.path, QStringLiteral("archcambiali"), OpenMode::Shared);
    const QString key = state.range(0) == 0 ? QStringLiteral("LEFT(beneficiar,40)+DTOS(scadenza)")
                                            : QStringLiteral("UPPER(ALLTRIM(deb_nome))");
    for (auto _ : state) {
        c.addTag(QStringLiteral("t"), key);
        c.setOrder(QStringLiteral("t"));
        benchmark::DoNotOptimize(c.visibleRows().size());
    }
    state.SetLabel(key.toStdString());
}
BENCHMARK(BM_BuildOneTag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Open {
    Session s;
    Cursor *c;
    Open()
    {
        c = &s.open(fixture().path, QStringLiteral("archcambiali"), OpenMode::Shared);
        addTags(*c);
        buildBothTags(*c);
    }
};

Open &opened()
{
    static Open o;
    return o;
}

void BM_SeekPrefix(benchmark::State &state)
{
    Cursor &c = *opened().c;
    opened().s.settings().exact = false;
    c.setOrder(QStringLiteral("nomedeb"));
    std::mt19937 rng(7);
    int hits = 0;
    for (auto _ : state) {
        const QString probe = debtorName(int(rng() % 5000)).left(13);   // "DEBITORE 0123"
        hits += c.seek(probe, SeekMode::Prefix);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SeekPrefix)->Unit(benchmark::kMicrosecond);

void BM_SeekExact(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.setOrder(QStringLiteral("nomedeb"));
    std::mt19937 rng(8);
    int hits = 0;
    for (auto _ : state)
        hits += c.seek(debtorName(int(rng() % 5000)), SeekMode::Exact);
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SeekExact)->Unit(benchmark::kMicrosecond);

// A filter over every row (the archive window's series filter), counted
// afresh each time: one pass evaluating the predicate on all 100,000 rows.
void BM_FilterCount(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.clearOrder();
    const QString benef = QStringLiteral("BENEFICIARIO 7");
    const QDateTime run = QDateTime(QDate(2023, 1, 1), QTime(9, 0)).addSecs(1007 * 60);
    c.setFilter([benef, run](const RowView &r) {
        return r[8].toText() == benef && r[29].toDateTime() == run;
    });
    int n = 0;
    for (auto _ : state) {
        c.refresh();
        n = c.count();
    }
    state.counters["rows"] = n;
    c.clearFilter();
}
BENCHMARK(BM_FilterCount)->Unit(benchmark::kMillisecond);

// The same filter walked by scan() without the cached rows (a loop that
// writes as it goes never has them).
void BM_FilterScan(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.clearOrder();
    c.setFilter([](const RowView &r) { return r[QStringLiteral("inpresent")].toBool(); });
    int n = 0;
    for (auto _ : state) {
        c.refresh();
        n = 0;
        c.scan([&] { ++n; return true; });
    }
    state.counters["rows"] = n;
    c.clearFilter();
}
BENCHMARK(BM_FilterScan)->Unit(benchmark::kMillisecond);

// What a grid does to paint a screen: the visible rows (cached) and 30 rows
// of 13 columns.
void BM_GridPage(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.setOrder(QStringLiteral("nomedeb"));
    const int cols[] = {8, 9, 11, 18, 19, 14, 43, 44, 45, 46, 47, 48, 49};
    int top = 0;
    for (auto _ : state) {
        const std::vector<int> &rows = c.visibleRows();
        top = (top + 997) % int(rows.size() - 30);
        for (int i = 0; i < 30; ++i)
            for (int f : cols)
                benchmark::DoNotOptimize(c.valueAt(rows[size_t(top + i)], f));
    }
}
BENCHMARK(BM_GridPage)->Unit(benchmark::kMicrosecond);

// visibleRecnos() copies the cached rows.
void BM_VisibleRecnosCopy(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.setOrder(QStringLiteral("nomedeb"));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.visibleRecnos());
}
BENCHMARK(BM_VisibleRecnosCopy)->Unit(benchmark::kMicrosecond);

// A changed key with both tags kept current (buffered, as the windows work).
void BM_SetKeyField(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.setBuffering(Buffering::Table);
    std::mt19937 rng(9);
    for (auto _ : state) {
        c.go(1 + int(rng() % kRows));
        c.set(QStringLiteral("deb_nome"), debtorName(int(rng() % 5000)));
    }
    c.setBuffering(Buffering::None);   // writes them: not timed in earnest
}
BENCHMARK(BM_SetKeyField)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Prints, after the runs, each size's open + both tags against the raw read
// of the same file in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // The median of the repetitions when there are some, else the run.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && r.run_type != Run::RT_Iteration)
                continue;
            std::string name = r.run_name.str();
            if (!median && seenMedian.count(name))
                continue;
            if (median)
                seenMedian.insert(name);
            const double ms = r.GetAdjustedRealTime();
            const bool isRaw = name.rfind("BM_RawFileRead/", 0) == 0;
            const bool isTags = name.rfind("BM_OpenAndBuildBothTags/", 0) == 0;
            if (!isRaw && !isTags)
                continue;
            const int rows = std::stoi(name.substr(name.find('/') + 1));
            (isRaw ? raw : tags)[rows] = ms;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%10s %12s %16s %8s %12s\n", "rows", "raw read ms", "open+tags ms", "ratio", "us/row");
        for (const auto &[rows, t] : tags) {
            const double r = raw.count(rows) ? raw[rows] : 0;
            std::printf("%10d %12.2f %16.2f %8.2f %12.3f\n", rows, r, t, r > 0 ? t / r : 0.0, t * 1000.0 / rows);
        }
        if (tags.count(100000) && tags.count(1000000))
            std::printf("per-row time at 1M / at 100k: %.2f\n", (tags[1000000] / 1e6) / (tags[100000] / 1e5));
    }

private:
    std::map<int, double> raw, tags;
    std::set<std::string> seenMedian;
};

} // namespace

int main(int argc, char **argv)
{
    // For timing whole processes beside other readers:
    //   table_session_bench --tags FILE    opens FILE and builds both tags once
    if (argc >= 3 && std::strcmp(argv[1], "--tags") == 0) {
        Session s;
        Cursor &c = s.open(QString::fromLocal8Bit(argv[2]), QStringLiteral("archcambiali"), OpenMode::Exclusive);
        addTags(c);
        for (const char *t : {"wizard_1", "nomedeb"}) {
            c.setOrder(QString::fromLatin1(t));
            std::printf("%s %zu\n", t, c.visibleRows().size());
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
