// Fuzz target for the table file reader: opens a table and its memo file
// made of the input, reads every record, and writes a little through it.
// Input: a 4-byte little-endian length n, n bytes of table file, then the
// memo file (a memo file is written only when there are bytes for it).
#include "platform/table/dbf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unistd.h>
#include <vector>

namespace {

QString workDir()
{
    static const QString dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString d = base + QStringLiteral("/dbf_fuzz_%1").arg(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void put(const QString &path, const char *data, size_t size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data, qint64(size));
}

void readAll(const tbl::DbfFile &t)
{
    const int fields = t.schema().size();
    std::vector<int> offsets;
    for (int f = 0; f < fields; ++f)
        offsets.push_back(t.fieldOffset(f));
    QByteArray scratch;
    for (int r = 1; r <= t.recordCount(); ++r) {
        const tbl::Record rec = t.read(r);
        (void)t.isDeleted(r);
        for (const text::Value &v : rec)
            (void)v.toText();
        // The last field and the first, then the raw bytes of each field.
        if (fields > 0)
            (void)t.read(r, {fields - 1, 0});
        const char *raw = t.rawRecord(r, scratch);
        unsigned sum = 0;
        for (int f = 0; f < fields; ++f)
            for (int b = 0; b < t.schema().at(f).length; ++b)
                sum += static_cast<unsigned char>(raw[offsets[size_t(f)] + b]);
        (void)sum;
    }
    // The same records visited in batches, as orders are built.
    if (t.recordCount() > 0) {
        unsigned sum = 0;
        const int len = t.recordLength();
        t.visitRecords(1, t.recordCount(), [&](int, const char *rec) { sum += static_cast<unsigned char>(rec[len - 1]); });
        // And by several threads, as the orders of a big table are.
        std::atomic<unsigned> shared{0};
        t.visitRecordsInParallel(1, t.recordCount(), [&](int, const char *rec) {
            shared += static_cast<unsigned char>(rec[0]) + static_cast<unsigned char>(rec[len - 1]);
        }, std::vector<tbl::DbfFile::Bytes>{{0, 1}, {len - 1, 1}}, 1);
        (void)sum;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString dir = workDir();
    const QString table = dir + QStringLiteral("/t.dbf");
    const QString memo = dir + QStringLiteral("/t.fpt");
    const QString dbt = dir + QStringLiteral("/t.dbt");
    QFile::remove(memo);
    QFile::remove(dbt);
    QFile::remove(table + QStringLiteral(".nuovo"));
    size_t tableSize = size;
    if (size >= 4) {
        tableSize = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
        data += 4;
        size -= 4;
        if (tableSize > size)
            tableSize = size;
    }
    put(table, reinterpret_cast<const char *>(data), tableSize);
    if (size > tableSize) {
        // Which kind of memo file: a bit of the version byte decides.
        const bool fpt = tableSize == 0 || (data[0] & 0x40) || data[0] == 0xF5;
        put(fpt ? memo : dbt, reinterpret_cast<const char *>(data + tableSize), size - tableSize);
    }
    try {
        tbl::OpenOptions ro;
        ro.readOnly = true;
        ro.allowMissingMemo = true;
        readAll(*tbl::DbfFile::open(table, ro));
    } catch (const tbl::TableError &) {
        return 0;
    }
    // It opened: write through it too, on the same bytes.
    try {
        tbl::OpenOptions rw;
        rw.lock = tbl::LockMode::Exclusive;
        auto t = tbl::DbfFile::open(table, rw);
        if (t->recordCount() > 0) {
            t->write(1, t->read(1));
            t->setDeleted(1, true);
        }
        t->append(t->recordCount() > 0 ? t->read(t->recordCount()) : tbl::Record());
        t->pack();
        readAll(*t);
    } catch (const tbl::TableError &) {
    }
    return 0;
}
