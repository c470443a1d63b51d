// Date-times (T fields) read in local time, with the zone resolved once:
// the hours around both daylight-saving changes of Europe/Rome read as a
// local date-time always has (TZ set, and TZ unset with the system's zone
// file naming Rome, as on a desktop), and a full read makes no system call
// per row.
//
// The time zone of a process is fixed at its first local date-time, so each
// case runs in a fresh process: this test program again, started with an
// environment of its own, running only the DbfDateTimeChild tests (which
// skip in any other run).
#include "platform/table/dbf.h"
#include "platform/table/session.h"
#include "tests/support/session_test_support.h"
#include "platform/text/localtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <sched.h>
#include <sys/mount.h>

using namespace tbl;
using text::Value;

namespace {

const char *const kChildTable = "CAMBIALI_TEST_TABELLA";
const char *const kChildRome = "CAMBIALI_TEST_SISTEMA_ROMA";
const char *const kRomeFile = "/usr/share/zoneinfo/Europe/Rome";
constexpr int kSkipped = 77;

// The hours around the changes of 2024 in Rome, stored as a table stores a
// date-time (Julian day, milliseconds of the day), and what reading them
// gives: the instant (UTC) of a valid one, or the empty date-time. In the
// hour skipped in March there is no such local time; in the hour repeated
// in October a local date-time is the first of the two, in summer time.
struct Case {
    QDate date;
    QTime time;
    bool valid;
    const char *utc;   // ISO, seconds
};
const Case kCases[] = {
    {QDate(2024, 3, 31), QTime(1, 59, 59), true, "2024-03-31T00:59:59Z"},
    {QDate(2024, 3, 31), QTime(2, 0, 0), false, ""},
    {QDate(2024, 3, 31), QTime(2, 30, 0), false, ""},
    {QDate(2024, 3, 31), QTime(2, 59, 59), false, ""},
    {QDate(2024, 3, 31), QTime(3, 0, 0), true, "2024-03-31T01:00:00Z"},
    {QDate(2024, 3, 31), QTime(3, 30, 0), true, "2024-03-31T01:30:00Z"},
    {QDate(2024, 10, 27), QTime(1, 59, 59), true, "2024-10-26T23:59:59Z"},
    {QDate(2024, 10, 27), QTime(2, 0, 0), true, "2024-10-27T00:00:00Z"},
    {QDate(2024, 10, 27), QTime(2, 30, 0), true, "2024-10-27T00:30:00Z"},
    {QDate(2024, 10, 27), QTime(2, 59, 59), true, "2024-10-27T00:59:59Z"},
    {QDate(2024, 10, 27), QTime(3, 0, 0), true, "2024-10-27T02:00:00Z"},
    {QDate(2024, 10, 27), QTime(3, 30, 0), true, "2024-10-27T02:30:00Z"},
    {QDate(2024, 7, 15), QTime(12, 0, 0), true, "2024-07-15T10:00:00Z"},
    {QDate(2024, 1, 15), QTime(12, 0, 0), true, "2024-01-15T11:00:00Z"},
};

QString selfPath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

// Writes a table of one date-time field holding `values` as raw bytes: a
// local time the zone does not have (the hour skipped in March) cannot be
// stored through the store rules.
void writeRaw(const QString &path, const QList<QPair<QDate, QTime>> &values)
{
    int recordLength = 0;
    {
        auto t = DbfFile::create(path, Schema{FieldDef::dateTime("codicecamb")});
        for (int i = 0; i < values.size(); ++i)
            t->appendBlank();
        recordLength = t->recordLength();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 first = f.size() - 1 - qint64(values.size()) * recordLength;   // the file ends with 0x1A
    for (int i = 0; i < values.size(); ++i) {
        char bytes[8];
        const quint32 day = quint32(values[i].first.toJulianDay());
        const quint32 ms = quint32(values[i].second.msecsSinceStartOfDay());
        for (int b = 0; b < 4; ++b) {
            bytes[b] = char((day >> (8 * b)) & 0xFF);
            bytes[4 + b] = char((ms >> (8 * b)) & 0xFF);
        }
        f.seek(first + qint64(i) * recordLength + 1);
        ASSERT_EQ(f.write(bytes, 8), 8);
    }
}

QList<QPair<QDate, QTime>> caseValues()
{
    QList<QPair<QDate, QTime>> v;
    for (const Case &c : kCases)
        v.append({c.date, c.time});
    return v;
}

struct Child {
    int exitCode = -1;
    QString output;
};

// This program again, running `filter` with `env`; under strace (its stat
// calls written to `straceLog`) when that is given.
Child runChild(const QString &filter, const QProcessEnvironment &env, const QString &straceLog = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("--gtest_filter=") + filter};
    if (straceLog.isEmpty()) {
        p.start(selfPath(), args);
    } else {
        args.prepend(selfPath());
        args = QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                           QStringLiteral("trace=%stat,%lstat,%fstat"), QStringLiteral("-o"), straceLog}
               + args;
        p.start(QStandardPaths::findExecutable(QStringLiteral("strace")), args);
    }
    Child c;
    if (!p.waitForFinished(120000))
        return c;
    c.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.output = QString::fromLocal8Bit(p.readAll());
    return c;
}

// The environment of a desktop: TZ unset.
QProcessEnvironment withoutTz()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TZ"));
    return env;
}

} // namespace

// --- run in the fresh processes

// Reads the cases' table and checks each value (with kChildRome, first
// makes the system's zone file Rome's, in a mount namespace of its own).
TEST(DbfDateTimeChild, ReadsTheCases)
{
    const QString path = qEnvironmentVariable(kChildTable);
    if (path.isEmpty() || !path.endsWith(QLatin1String("casi.dbf")))
        GTEST_SKIP() << "run by DbfDateTime";
    const QByteArray tzBefore = qgetenv("TZ");
    const bool tzWasSet = qEnvironmentVariableIsSet("TZ");
    if (qEnvironmentVariableIsSet(kChildRome)) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(kRomeFile, text::kSystemZoneFile, nullptr, MS_BIND, nullptr) != 0)
            std::_Exit(kSkipped);
    }
    OpenOptions o;
    o.readOnly = true;
    auto t = DbfFile::open(path, o);
    ASSERT_EQ(t->recordCount(), int(std::size(kCases)));
    for (int r = 1; r <= t->recordCount(); ++r) {
        const Case &c = kCases[r - 1];
        const QString what = c.date.toString(Qt::ISODate) + QLatin1Char(' ') + c.time.toString();
        for (const Value &v : {t->read(r).at(0), t->readField(r, 0), t->read(r, std::vector<int>{0}).at(0)}) {
            ASSERT_EQ(v.kind(), Value::Kind::DateTime) << what.toStdString();
            const QDateTime d = v.toDateTime();
            EXPECT_EQ(d.isValid(), c.valid) << what.toStdString();
            EXPECT_EQ(d.timeSpec(), Qt::LocalTime) << what.toStdString();
            if (!c.valid)
                continue;
            EXPECT_EQ(d.toUTC().toString(Qt::ISODate), QString::fromLatin1(c.utc)) << what.toStdString();
            EXPECT_EQ(d.date(), c.date) << what.toStdString();
            EXPECT_EQ(d.time(), c.time) << what.toStdString();
            // The same as any local date-time the program makes of it.
            EXPECT_TRUE(d == QDateTime(c.date, c.time)) << what.toStdString();
        }
    }
    // TZ as found when it was set; the system's zone file named when not.
    if (tzWasSet)
        EXPECT_EQ(qgetenv("TZ"), tzBefore);
    else
        EXPECT_EQ(qgetenv("TZ"), QByteArray(":") + text::kSystemZoneFile);
}

// Reads the whole table of kChildTable, every field of every row, and
// each date-time again by itself.
TEST(DbfDateTimeChild, ReadsEveryRow)
{
    const QString path = qEnvironmentVariable(kChildTable);
    if (path.isEmpty() || !path.endsWith(QLatin1String("righe.dbf")))
        GTEST_SKIP() << "run by DbfDateTime";
    OpenOptions o;
    o.readOnly = true;
    auto t = DbfFile::open(path, o);
    int valid = 0;
    for (int r = 1; r <= t->recordCount(); ++r)
        valid += t->read(r).at(1).toDateTime().isValid() + t->readField(r, 1).toDateTime().isValid();
    EXPECT_EQ(valid, 2 * t->recordCount());
}

// The order of the date-times of kChildTable (a title click on the field,
// the seek of holdsKeyBetween), made from their bytes a day at a time, is
// the order of the instants a read gives, the empty first, ties in record
// order; each value is found at its own instant and nothing a second off.
TEST(DbfDateTimeChild, OrdersAsTheReads)
{
    const QString path = qEnvironmentVariable(kChildTable);
    if (path.isEmpty() || !path.endsWith(QLatin1String("ordini.dbf")))
        GTEST_SKIP() << "run by DbfDateTime";
    tbl::Session s;
    Cursor &c = s.open(path, {}, OpenMode::Exclusive);
    std::vector<std::pair<std::int64_t, int>> keys;
    QSet<qint64> instants;
    for (int r = 1; r <= c.recordCount(); ++r) {
        const QDateTime t = c.valueAt(r, 0).toDateTime();
        keys.emplace_back(t.isValid() ? t.toMSecsSinceEpoch() : std::numeric_limits<std::int64_t>::min(), r);
        if (t.isValid())
            instants.insert(t.toMSecsSinceEpoch());
    }
    std::sort(keys.begin(), keys.end());
    std::vector<int> expected;
    for (const auto &k : keys)
        expected.push_back(k.second);
    c.setColumnOrder(0, false);
    EXPECT_EQ(c.visibleRecnos(), expected);
    for (int r = 1; r <= c.recordCount(); ++r) {
        const QDateTime t = c.valueAt(r, 0).toDateTime();
        if (!t.isValid())
            continue;
        EXPECT_TRUE(c.holdsKeyBetween(0, Value(t), Value(t))) << t.toString(Qt::ISODate).toStdString();
        const QDateTime later = t.addSecs(1);
        EXPECT_EQ(c.holdsKeyBetween(0, Value(later), Value(later)), instants.contains(later.toMSecsSinceEpoch()))
            << later.toString(Qt::ISODate).toStdString();
    }
}

// --- the tests

// Both daylight-saving changes read as they always have, with TZ naming
// the zone and with TZ unset and the system's zone file Rome's.
TEST(DbfDateTime, HoursAroundTheChangesOfTimeReadAsLocalTime)
{
    if (!QFileInfo::exists(QString::fromLatin1(kRomeFile)))
        GTEST_SKIP() << "manca " << kRomeFile << " (tzdata)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("casi.dbf"));
    writeRaw(path, caseValues());
    const struct {
        const char *what;
        bool tzSet;
        bool romeSystem;
    } runs[] = {{"TZ=Europe/Rome", true, false}, {"TZ unset, system zone Europe/Rome", false, true}};
    for (const auto &run : runs) {
        QProcessEnvironment env = withoutTz();
        env.insert(QString::fromLatin1(kChildTable), path);
        if (run.tzSet)
            env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Rome"));
        if (run.romeSystem)
            env.insert(QString::fromLatin1(kChildRome), QStringLiteral("1"));
        const Child c = runChild(QStringLiteral("DbfDateTimeChild.ReadsTheCases"), env);
        if (c.exitCode == kSkipped) {
            std::printf("[ SKIPPED  ] %s: no mount namespace of our own here (needs root)\n", run.what);
            continue;
        }
        EXPECT_EQ(c.exitCode, 0) << run.what << "\n" << c.output.toStdString();
        EXPECT_TRUE(c.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << run.what << "\n"
                                                                           << c.output.toStdString();
    }
}

// A full read of N rows, each with a date-time of its own, with TZ unset:
// the system's zone file is looked at a few times in all, not once a row.
TEST(DbfDateTime, AFullReadMakesNoStatPerRow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        GTEST_SKIP() << "manca strace";
    if (!QFileInfo::exists(QString::fromLatin1(text::kSystemZoneFile)))
        GTEST_SKIP() << "manca " << text::kSystemZoneFile;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("righe.dbf"));
    const int rows = 3000;
    {
        auto t = DbfFile::create(path, Schema{FieldDef::text("nome", 10), FieldDef::dateTime("codicecamb")});
        for (int r = 0; r < rows; ++r)
            t->append({QStringLiteral("R%1").arg(r), QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(60 * r)});
    }
    QProcessEnvironment env = withoutTz();
    env.insert(QString::fromLatin1(kChildTable), path);
    const QString log = dir.filePath(QStringLiteral("strace.txt"));
    const Child c = runChild(QStringLiteral("DbfDateTimeChild.ReadsEveryRow"), env, log);
    if (c.exitCode != 0 && c.output.startsWith(QLatin1String("strace:")))
        GTEST_SKIP() << "strace cannot trace here: " << c.output.toStdString();
    ASSERT_EQ(c.exitCode, 0) << c.output.toStdString();
    ASSERT_TRUE(c.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << c.output.toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int zoneStats = 0, stats = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        stats += !line.isEmpty();
        zoneStats += line.contains(text::kSystemZoneFile);
    }
    EXPECT_LE(zoneStats, 5) << "of " << stats << " stat calls for " << rows << " rows";
    EXPECT_LT(stats, rows / 2);
}

// A series filter over an archive with more distinct print runs than 2^16
// (bills in series, one timestamp a series): the pass keeps the field
// in memory whatever the number of its distinct values, the next passes
// find the same rows from it, and a bill rewritten is found by its new
// print run.
TEST(DbfDateTime, ASeriesFilterKeepsTheTimestampsHoweverManyDistinct)
{
    tbl::testing::Tables t;
    const int series = 70000, perSeries = 3;
    const QDateTime first(QDate(2023, 1, 9), QTime(8, 0));
    {
        auto f = DbfFile::create(t.path(QStringLiteral("archivio.dbf")),
                                 Schema{FieldDef::text("deb_nome", 20), FieldDef::dateTime("codicecamb")});
        for (int s = 0; s < series; ++s)
            for (int b = 0; b < perSeries; ++b)
                f->append({QStringLiteral("DEBITORE %1").arg(s % 500), first.addSecs(240 * s)});
    }
    Cursor &c = t.session.open(QStringLiteral("archivio"), {}, OpenMode::Exclusive);
    const auto seriesOf = [&c](const QDateTime &key) {
        c.setFilter([key](const RowView &r) { return r[1].toDateTime() == key; });
        return c.visibleRecnos();
    };
    const auto rowsOf = [&](int s) {
        std::vector<int> v;
        for (int b = 1; b <= perSeries; ++b)
            v.push_back(s * perSeries + b);
        return v;
    };
    EXPECT_EQ(seriesOf(first.addSecs(240 * 12345)), rowsOf(12345));
    EXPECT_TRUE(c.file().keepsColumn(1));
    for (const int s : {0, 65535, 65536, series - 1})
        EXPECT_EQ(seriesOf(first.addSecs(240 * s)), rowsOf(s)) << s;
    EXPECT_TRUE(c.file().keepsColumn(1));

    const QDateTime moved = first.addSecs(240 * series + 60);
    c.go(rowsOf(69999).front());
    c.clearFilter();
    c.go(rowsOf(69999).front());
    c.set(QStringLiteral("codicecamb"), Value(moved));
    c.commit();
    EXPECT_EQ(seriesOf(moved), std::vector<int>{rowsOf(69999).front()});
    EXPECT_EQ(seriesOf(first.addSecs(240 * 69999)).size(), size_t(perSeries - 1));
    EXPECT_TRUE(c.file().keepsColumn(1));
}

// Orders of a date-time field made a day at a time give the read's order,
// the hours around both changes of time included (TZ=Europe/Rome).
TEST(DbfDateTime, OrdersOfDateTimesAroundTheChangesOfTime)
{
    if (!QFileInfo::exists(QString::fromLatin1(kRomeFile)))
        GTEST_SKIP() << "manca " << kRomeFile << " (tzdata)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ordini.dbf"));
    // The cases, each hour of both days of change, and three a day over a
    // year and a half, not in time order; some repeated.
    QList<QPair<QDate, QTime>> values = caseValues();
    for (const QDate d : {QDate(2024, 3, 31), QDate(2024, 10, 27)})
        for (int m = 0; m < 24 * 60; m += 17)
            values.append({d, QTime(0, 0).addSecs(60 * m + m % 7)});
    for (int i = 0; i < 1500; ++i) {
        const int k = (i * 389) % 1500;
        values.append({QDate(2023, 12, 1).addDays(k / 3), QTime(7 + (k % 3) * 5, (k * 7) % 60, k % 60)});
    }
    values.append({QDate(2024, 5, 2), QTime(23, 59, 59, 700)});   // rounds into the next day
    values.append(values.at(20));
    writeRaw(path, values);
    QProcessEnvironment env = withoutTz();
    env.insert(QString::fromLatin1(kChildTable), path);
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Rome"));
    const Child c = runChild(QStringLiteral("DbfDateTimeChild.OrdersAsTheReads"), env);
    EXPECT_EQ(c.exitCode, 0) << c.output.toStdString();
    EXPECT_TRUE(c.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << c.output.toStdString();
}
