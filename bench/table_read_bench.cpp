// Reading the archive-of-bills table at 10,000, 100,000 and 1,000,000 rows
// (bills in series of 10, every field filled: bench_archive.h), TZ unset as
// on a desktop, each beside a raw read of the same file in the same run (read() into one
// reused buffer, as cat does): every field decoded, a few fields, and the
// heap in use at the read's peak above what it was before the open; and
// beside cat through a pipe too.
// Counters: ms (median of the runs), raw_ms, x_raw (ms / raw_ms), pipe_ms,
// x_pipe (ms / pipe_ms), heap_MB.
// Aims: every field within 2x cat through a pipe, a few fields within 1.5x
// the raw read, the heap the same at every size.
//
// The tables are made once in $TABLE_BENCH_DIR (default: the temporary
// folder's cambiali_bench) and kept for the next run. For timing whole
// processes beside other readers:
//   table_read_bench --make ROWS FILE    writes the table
//   table_read_bench --read FILE [few]   reads it once, every field or a few
#include "bench/bench_archive.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <unistd.h>
#include <vector>

using namespace tbl;

namespace {

// What a grid of bills shows: due date, amount, debtor, cashed.
const std::vector<int> kFewFields{9, 11, 18, 43};

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void makeTable(const QString &path, int rows)
{
    benchdata::writeFilledArchive(path, benchdata::archcambiali(), rows);
}

QString tableOf(int rows)
{
    static std::map<int, QString> made;
    auto it = made.find(rows);
    if (it != made.end())
        return it->second;
    const QByteArray env = qgetenv("TABLE_BENCH_DIR");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("cambiali_bench")) : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("archcambiali_pieno_%1.dbf").arg(rows));
    bool ok = false;
    try {
        OpenOptions o;
        o.readOnly = true;
        ok = DbfFile::open(path, o)->recordCount() == rows;
    } catch (const TableError &) {
    }
    if (!ok)
        makeTable(path, rows);
    made[rows] = path;
    return path;
}

// Reads fd to its end into the reused buffer; the bytes read.
qint64 drain(int fd, std::vector<char> &buf)
{
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0)
            break;
        total += n;
        benchmark::DoNotOptimize(buf.data());
    }
    return total;
}

qint64 rawRead(const QString &path, std::vector<char> &buf)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const qint64 total = drain(fd, buf);
    ::close(fd);
    return total;
}

// The same bytes as cat hands them through a pipe.
qint64 pipeRead(const QString &path, std::vector<char> &buf)
{
    const QByteArray command = "cat '" + QFile::encodeName(path) + "'";
    FILE *p = ::popen(command.constData(), "r");
    const qint64 total = drain(::fileno(p), buf);
    ::pclose(p);
    return total;
}

// One read of the table: every field, or the few; sampling the heap every
// so many rows when asked.
qint64 tableRead(const QString &path, bool few, size_t *peak = nullptr)
{
    OpenOptions o;
    o.readOnly = true;
    auto t = DbfFile::open(path, o);
    qint64 n = 0;
    const int count = t->recordCount();
    for (int r = 1; r <= count; ++r) {
        const Record rec = few ? t->read(r, kFewFields) : t->read(r);
        n += rec.size();
        benchmark::DoNotOptimize(rec.constData());
        if (peak && (r & 1023) == 0)
            *peak = std::max(*peak, heapInUse());
    }
    return n;
}

template <typename F>
double medianMs(int runs, F &&f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// range(0): rows; range(1): 0 every field, 1 a few.
void BM_TableRead(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const bool few = state.range(1) != 0;
    const QString path = tableOf(rows);
    std::vector<char> buf(size_t(1) << 20);
    rawRead(path, buf);   // into the page cache
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tableRead(path, few));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double raw = medianMs(std::max<int>(5, int(ms.size())), [&] { rawRead(path, buf); });
    const double pipe = medianMs(std::max<int>(5, int(ms.size())), [&] { pipeRead(path, buf); });
    const size_t before = heapInUse();
    size_t peak = before;
    tableRead(path, few, &peak);
    state.counters["ms"] = median;
    state.counters["raw_ms"] = raw;
    state.counters["x_raw"] = median / raw;
    state.counters["pipe_ms"] = pipe;
    state.counters["x_pipe"] = median / pipe;
    state.counters["heap_MB"] = double(peak - before) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_TableRead)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"rows", "few"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("TZ");
    if (argc >= 4 && std::strcmp(argv[1], "--make") == 0) {
        makeTable(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--read") == 0) {
        const bool few = argc >= 4 && std::strcmp(argv[3], "few") == 0;
        std::printf("%lld\n", static_cast<long long>(tableRead(QString::fromLocal8Bit(argv[2]), few)));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
