// Scans of a big table by several threads, checked against the same reads
// made record by record: the sum of a field, the values of a field, a kept
// column, the deleted marks, the keys of a title-click order; and the sort
// of numbers and counts as whole numbers against the sort of their values.
#include "platform/table/dbf.h"
#include "platform/table/session.h"
#include "platform/table/session_order.h"
#include "tests/support/session_test_support.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace tbl;
using namespace tbl::testing;

namespace {

// The order of two values of one field: numbers by value, the empty date first.
bool lessValue(const Value &x, const Value &y)
{
    switch (x.kind()) {
    case Value::Kind::Number: return x.toDecimal() < y.toDecimal();
    case Value::Kind::Integer: return x.toInt() < y.toInt();
    case Value::Kind::Date: {
        const QDate a = x.toDate(), b = y.toDate();
        return !a.isValid() ? b.isValid() : b.isValid() && a < b;
    }
    default: return int(x.toBool()) < int(y.toBool());
    }
}

// Record numbers 1..n sorted by their keys, ties in record order in both directions.
std::vector<int> sortedByValue(std::vector<int> rows, const std::vector<Value> &keyOf, bool descending)
{
    std::sort(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return descending ? lessValue(keyOf[size_t(b)], keyOf[size_t(a)]) : lessValue(keyOf[size_t(a)], keyOf[size_t(b)]);
    });
    return rows;
}

// Enough records for several threads (each takes at least 16,384).
constexpr int kRows = 40000;

Schema schema()
{
    FieldDef maybe = FieldDef::number("forse", 8, 2);
    maybe.nullable = true;
    return Schema{FieldDef::text("nome", 20), FieldDef::number("importo", 10, 2), FieldDef::date("scadenza"),
                  FieldDef::logical("incasso"), FieldDef::integer("nrata"), maybe};
}

// Row r of the table: amounts with negatives and ties, empty dates, nulls.
Record row(int r, std::mt19937 &rng)
{
    const long long cents = static_cast<long long>(rng() % 2000001) - 1000000;
    return {Value(QStringLiteral("NOME %1").arg(rng() % 300)), Value(Decimal::fromUnits(r % 97 == 0 ? 0 : cents, 2)),
            r % 13 ? Value(QDate(2000, 1, 1).addDays(int(rng() % 20000))) : Value(QDate()), Value(rng() % 3 == 0),
            Value(int(rng() % 100000) - 50000), r % 7 ? Value(Decimal::fromUnits(static_cast<long long>(rng() % 100000), 2)) : Value()};
}

struct Big : Tables {
    QString file;
    std::mt19937 rng{11};
    Big()
    {
        file = path(QStringLiteral("grande.dbf"));
        auto f = DbfFile::create(file, schema());
        for (int r = 1; r <= kRows; ++r)
            f->append(row(r, rng));
        for (int r = 5; r <= kRows; r += 31)
            f->setDeleted(r, true);
    }
};

std::unique_ptr<DbfFile> exclusive(const QString &file)
{
    return DbfFile::open(file, OpenOptions{.lock = LockMode::Exclusive});
}

TEST(ScanFile, SumAndValuesOfSeveralThreadsAreTheRecordsOwn)
{
    Big t;
    auto f = exclusive(t.file);
    // Records appended after open lie outside the mapping: read through the pages.
    std::mt19937 rng(3);
    for (int r = kRows + 1; r <= kRows + 50; ++r)
        f->append(row(r, rng));
    const int n = f->recordCount();
    for (const int field : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(field);
        std::vector<Value> values;
        ASSERT_TRUE(f->readValues(field, values));
        ASSERT_EQ(int(values.size()), n);
        std::vector<char> which(size_t(n), 0);
        Decimal want(0);
        for (int r = 1; r <= n; ++r) {
            const Value v = f->readField(r, field);
            ASSERT_TRUE(values[size_t(r - 1)] == v && values[size_t(r - 1)].isNull() == v.isNull()) << r;
            if (r % 3 != 1 && field != 2 && field != 3) {
                which[size_t(r - 1)] = 1;
                want = want + v.toDecimal();
            }
        }
        if (field == 2 || field == 3)
            continue;
        Decimal sum(-1);
        ASSERT_TRUE(f->sumField(field, which, sum));
        EXPECT_EQ(sum, want);
        // A shorter list adds only its records.
        which.resize(100);
        Decimal first(0), got(0);
        for (int r = 1; r <= 100; ++r)
            if (which[size_t(r - 1)])
                first = first + f->readField(r, field).toDecimal();
        ASSERT_TRUE(f->sumField(field, which, got));
        EXPECT_EQ(got, first);
    }
    // Texts are read one by one.
    std::vector<Value> names;
    Decimal none(5);
    EXPECT_FALSE(f->readValues(0, names));
    EXPECT_FALSE(f->sumField(0, std::vector<char>(size_t(n), 1), none));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(none, Decimal(5));
}

TEST(ScanFile, ColumnsKeptBySeveralThreadsReadAsTheRecords)
{
    Big t;
    auto f = exclusive(t.file);
    for (int field = 0; field < f->schema().size(); ++field) {
        SCOPED_TRACE(field);
        std::vector<Value> before(static_cast<size_t>(kRows));
        std::vector<QByteArray> bytes(static_cast<size_t>(kRows));
        for (int r = 1; r <= kRows; ++r) {
            before[size_t(r - 1)] = f->readField(r, field);
            f->fieldBytes(r, field, bytes[size_t(r - 1)]);
        }
        ASSERT_TRUE(f->keepColumn(field));
        QByteArray b;
        for (int r = 1; r <= kRows; ++r) {
            const Value v = f->readField(r, field);
            ASSERT_TRUE(v == before[size_t(r - 1)] && v.isNull() == before[size_t(r - 1)].isNull()) << r;
            f->fieldBytes(r, field, b);
            ASSERT_EQ(b, bytes[size_t(r - 1)]) << r;
        }
    }
    // And through the writes of the handle.
    f->writeField(20000, 0, QStringLiteral("NUOVO"));
    f->writeField(20001, 5, Value());
    EXPECT_EQ(f->readField(20000, 0).toText(), QStringLiteral("NUOVO"));
    EXPECT_TRUE(f->readField(20001, 5).isNull());
}

// A file cut short under the mapping: the scans say they cannot, and the
// records read one by one say Damaged where the file ends.
TEST(ScanFile, CutShortTheScansGiveUpAndTheReadsSayDamaged)
{
    Big t;
    auto f = exclusive(t.file);
    const int recordLength = f->recordLength();
    const qint64 header = QFile(t.file).size() - qint64(kRows) * recordLength - 1;
    const int kept = kRows / 2;
    const pid_t pid = ::fork();
    if (pid == 0)
        _exit(::truncate(QFile::encodeName(t.file).constData(), header + qint64(kept) * recordLength + 7) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::vector<Value> values;
    Decimal sum(0);
    bool failed = false;
    try {
        failed = !f->readValues(1, values);
    } catch (const TableError &e) {
        failed = e.kind() == TableError::Kind::Damaged;
    }
    EXPECT_TRUE(failed);
    try {
        failed = !f->sumField(1, std::vector<char>(size_t(kRows), 1), sum);
    } catch (const TableError &e) {
        failed = e.kind() == TableError::Kind::Damaged;
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(f->keepColumn(1));
    EXPECT_EQ(f->readField(kept, 4), f->readField(kept, 4));
    try {
        f->readField(kept + 1, 1);
        ADD_FAILURE() << "record past the cut read";
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Damaged);
    }
}

// SUM over what a scan visits: the filter, the deleted rows hidden or not,
// the rows in the buffer (changed, appended, marked deleted) as they are there.
TEST(ScanCursor, SumOfTheShownRowsWithTheBuffer)
{
    Big t;
    Cursor &c = t.session.open(QStringLiteral("grande"), {}, OpenMode::Exclusive);
    c.setBuffering(Buffering::Table);
    c.go(10);
    c.set(QStringLiteral("importo"), dec(123456, 2));
    c.go(11);
    c.deleteRow();
    c.go(12);
    c.set(QStringLiteral("forse"), Value());
    c.append({Value(QStringLiteral("AGGIUNTO")), dec(-99, 2)});
    const auto slow = [&](int field, bool filtered) {
        Decimal s(0);
        for (int r : c.visibleRecnos(!filtered))
            s = s + c.valueAt(r, field).toDecimal();
        return s;
    };
    for (const bool hidden : {true, false})
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(hidden);
            SCOPED_TRACE(filtered);
            t.session.settings().deletedHidden = hidden;
            if (filtered)
                c.setFilter([](const RowView &v) { return v[2].toDate().isValid() && v[3].toBool(); });
            else
                c.clearFilter();
            for (const int field : {1, 4, 5})
                EXPECT_EQ(c.sum(field), slow(field, filtered)) << field;
        }
    t.session.settings().deletedHidden = true;
    c.setFilter([](const RowView &v) { return v.recno() < 50; });   // a few rows: one by one
    EXPECT_EQ(c.sum(1), slow(1, true));
    c.setFilter([](const RowView &) { return false; });
    EXPECT_EQ(c.sum(1), Decimal(0));
}

// A title click's order of a big table, by numbers, dates and logicals in both
// directions: the rows in the order of their values, ties in record order,
// buffered values where a row has them; and a first filter of a big table
// passes the rows its predicate passes.
TEST(ScanCursor, TitleClickOrdersAndFirstFilterOfABigTable)
{
    Big t;
    Cursor &c = t.session.open(QStringLiteral("grande"), {}, OpenMode::Exclusive);
    c.setBuffering(Buffering::Table);
    c.go(100);
    c.set(QStringLiteral("importo"), dec(-99999999, 2));
    c.set(QStringLiteral("scadenza"), Value(QDate()));
    c.append({Value(QStringLiteral("AGGIUNTO")), dec(999999999, 2), Value(QDate(2099, 1, 1)), Value(true), Value(1)});
    const auto byValue = [&](int field, bool descending) {
        std::vector<Value> v(size_t(c.recordCount()) + 1);
        for (int r = 1; r <= c.recordCount(); ++r)
            v[size_t(r)] = c.valueAt(r, field);
        return sortedByValue(c.visibleRecnos(), v, descending);
    };
    c.clearOrder();
    for (const int field : {1, 2, 3, 4})
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(field);
            SCOPED_TRACE(descending);
            c.setColumnOrder(field, descending);
            EXPECT_EQ(c.visibleRecnos(), byValue(field, descending));
            c.clearOrder();
        }

    c.setFilter([](const RowView &v) { return v[0].toText().contains(QStringLiteral("E 12")); });
    std::vector<int> want;
    c.setFilter({});
    for (int r : c.visibleRecnos())
        if (c.valueAt(r, 0).toText().contains(QStringLiteral("E 12")))
            want.push_back(r);
    c.setFilter([](const RowView &v) { return v[0].toText().contains(QStringLiteral("E 12")); });
    EXPECT_EQ(c.visibleRecnos(), want);
    EXPECT_TRUE(c.file().keepsColumn(0));
}

// Whole-number keys sort as their values: numbers of several scales,
// negatives, ties; counts with the empty key first; keys too far apart for
// one 64-bit number, or numbers that no common scale holds, the slow way.
TEST(OrderKeys, WholeNumberKeysSortAsTheirValues)
{
    std::mt19937 rng(7);
    const auto check = [](std::vector<Value> keys, bool descending) {
        detail::Order o;
        o.kind = detail::Order::kindOf(keys.front());
        o.descending = descending;
        std::vector<int> rows(keys.size());
        std::iota(rows.begin(), rows.end(), 1);
        std::vector<Value> keyOf{Value()};
        keyOf.insert(keyOf.end(), keys.begin(), keys.end());
        const std::vector<int> want = sortedByValue(rows, keyOf, descending);
        o.build(std::move(keys));
        return o.sorted() == want;
    };
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        std::vector<Value> mixed, huge, dates;
        for (int i = 0; i < 5000; ++i) {
            mixed.push_back(Value(Decimal::fromUnits(static_cast<long long>(rng() % 20001) - 10000, int(rng() % 4))));
            huge.push_back(Value(Decimal::fromUnits(i % 2 ? 9000000000000000000LL : -9000000000000000000LL + i, i % 3)));
            dates.push_back(i % 9 ? Value(QDate(1900, 1, 1).addDays(int(rng() % 60000))) : Value(QDate()));
        }
        EXPECT_TRUE(check(mixed, descending));
        EXPECT_TRUE(check(huge, descending));
        EXPECT_TRUE(check(dates, descending));
        EXPECT_TRUE(check({Value(Decimal(3)), Value(Decimal(3)), Value(Decimal(-3))}, descending));
        EXPECT_TRUE(check({Value(QDate()), Value(QDate())}, descending));
    }
}

} // namespace

namespace {

// The kB of the file at `path` this process has mapped in (Rss of its
// mappings in /proc/self/smaps); -1 when no mapping of it is found.
long mappedKb(const QString &path)
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    long kb = -1;
    bool ours = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() >= 6 && w[0].contains('-'))
            ours = QString::fromLocal8Bit(w.mid(5).join(' ')) == path;
        else if (ours && w.size() >= 2 && w[0] == "Rss:")
            kb = std::max(0L, kb) + w[1].toLong();
    }
    return kb;
}

} // namespace

// Records read here and there over a big table (the rows of one series after
// another) come right, and leave no more than a few MB of the file mapped in,
// however many are read.
TEST(ScanFile, ScatteredReadsLeaveFewPagesMapped)
{
    Tables t;
    const QString file = t.path(QStringLiteral("largo.dbf"));
    const Schema wide{FieldDef::text("testo1", 250), FieldDef::text("testo2", 250), FieldDef::text("testo3", 250),
                      FieldDef::text("testo4", 250), FieldDef::number("n", 8, 0)};
    constexpr int kWide = 40000;   // 40 MB
    {
        auto f = DbfFile::create(file, wide);
        for (int r = 1; r <= kWide; ++r)
            f->append({Value(QStringLiteral("RIGA %1").arg(r)), Value(), Value(), Value(), Value(Decimal(r))});
    }
    auto f = DbfFile::open(file, OpenOptions{.lock = LockMode::Shared, .readOnly = true});
    std::mt19937 rng(5);
    for (int i = 0; i < 4000; ++i) {
        const int r = 1 + int(rng() % kWide);
        const Record rec = f->read(r);
        ASSERT_EQ(rec[0].toText(), QStringLiteral("RIGA %1").arg(r));
        ASSERT_EQ(rec[4].toDecimal(), Decimal(r));
    }
    const long kb = mappedKb(QFileInfo(file).canonicalFilePath());
    ASSERT_GE(kb, 0) << "no mapping of the file";
    EXPECT_LT(kb, 24 * 1024);
}
