// Table files: create and read back an archive-of-bills table (the 50
// fields of archcambiali) of 100,000 rows, beside the time to read the
// same bytes raw from disk. Aim: a full read within 3x the raw read.
#include "bench/archcambiali_bench.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace tbl;
using text::Decimal;
using text::Value;
using benchdata::archcambiali;
using benchdata::bill;

namespace {

constexpr int kRows = 100000;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("archcambiali.dbf"));
        auto t = DbfFile::create(path, archcambiali());
        for (int i = 0; i < kRows; ++i)
            t->append(bill(i));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_CreateAndAppend(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nuova.dbf"));
    std::vector<Record> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.push_back(bill(i));
    for (auto _ : state) {
        auto t = DbfFile::create(path, archcambiali());
        for (const Record &r : rows)
            t->append(r);
        benchmark::DoNotOptimize(t->recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CreateAndAppend)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening alone: the file read into memory and its header checked.
void BM_OpenOnly(benchmark::State &state)
{
    const QString path = fixture().path;
    for (auto _ : state) {
        OpenOptions o;
        o.readOnly = true;
        auto t = DbfFile::open(path, o);
        benchmark::DoNotOptimize(t->recordCount());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_OpenOnly)->Unit(benchmark::kMillisecond);

// Drops the file from the page cache, so that the next read comes from disk.
void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

qint64 rawRead(const QString &path, std::vector<char> &buf)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    qint64 done = 0;
    while (done < qint64(buf.size())) {
        const ssize_t n = ::read(fd, buf.data() + done, buf.size() - size_t(done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done;
}

// Open the table and read every field of every row (warm and cold cache).
void BM_ReadAll(benchmark::State &state)
{
    const QString path = fixture().path;
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropFromCache(path);
            state.ResumeTiming();
        }
        OpenOptions o;
        o.readOnly = true;
        auto t = DbfFile::open(path, o);
        qint64 n = 0;
        for (int r = 1; r <= t->recordCount(); ++r) {
            const Record rec = t->read(r);
            n += rec.size();
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadAll)->Arg(0)->Arg(1)->ArgNames({"cold"})->Unit(benchmark::kMillisecond);

// The same, keeping every record read (as a caller that loads the whole
// table does): each read then copies the shared record before changing it.
void BM_ReadAllKept(benchmark::State &state)
{
    const QString path = fixture().path;
    for (auto _ : state) {
        OpenOptions o;
        o.readOnly = true;
        auto t = DbfFile::open(path, o);
        std::vector<Record> all;
        all.reserve(size_t(t->recordCount()));
        for (int r = 1; r <= t->recordCount(); ++r)
            all.push_back(t->read(r));
        benchmark::DoNotOptimize(all.data());
        state.PauseTiming();
        all = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadAllKept)->Unit(benchmark::kMillisecond);

// The same bytes read raw from the file, into a buffer allocated once
// (its pages already mapped): from the page cache (warm) and from disk (cold).
void BM_RawRead(benchmark::State &state)
{
    const QString path = fixture().path;
    const bool cold = state.range(0) != 0;
    std::vector<char> buf(size_t(QFile(path).size()));
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropFromCache(path);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(rawRead(path, buf));
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(buf.size()));
}
BENCHMARK(BM_RawRead)->Arg(0)->Arg(1)->ArgNames({"cold"})->Unit(benchmark::kMillisecond);

// The same bytes read into a new buffer each time, as a program that reads
// the file does (QFile::readAll): the memory's first use costs its page faults.
void BM_RawReadAll(benchmark::State &state)
{
    const QString path = fixture().path;
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropFromCache(path);
            state.ResumeTiming();
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        benchmark::DoNotOptimize(all.constData());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_RawReadAll)->Arg(0)->Arg(1)->ArgNames({"cold"})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
