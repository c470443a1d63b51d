// Tables written by other programs (the public samples under
// ../shared/fixtures/dbf, and small ones built here byte by byte) open and
// read as their summaries say, and as an independent reader (Python's
// dbfread) reads them.
#include "platform/table/dbf.h"
#include "tests/support/dbf_test_util.h"
#include "platform/text/codepage.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>

using namespace tbl;
using text::Decimal;
using text::Value;

namespace {

#define NEED_FIXTURES()                                                                   \
    const QString fixtures = dbftest::fixtureDir();                                     \
    if (fixtures.isEmpty())                                                               \
        GTEST_SKIP() << "../shared/fixtures/dbf is absent: sample tables not checked";

QStringList allTables(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            out << f;
    }
    out.sort();
    return out;
}

OpenOptions readOnly(bool allowMissingMemo = false)
{
    OpenOptions o;
    o.readOnly = true;
    o.allowMissingMemo = allowMissingMemo;
    return o;
}

// Tables whose memo file is not among the samples.
bool memoFileAbsent(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name == QLatin1String("dbase_83_missing_memo.dbf") || name == QLatin1String("dbase_8c.dbf");
}

struct SummaryField {
    QString name;
    QString type;
    int length;
    int decimals;
};

struct Summary {
    int version = -1;
    int records = -1;
    bool memo = false;
    QList<SummaryField> fields;
};

Summary parseSummary(const QString &path)
{
    Summary s;
    const QStringList lines = QString::fromUtf8(dbftest::readFile(path)).split(QLatin1Char('\n'));
    bool inFields = false;
    static const QRegularExpression typeRe(QStringLiteral("^Type: \\(([0-9a-fA-F]+)\\)"));
    static const QRegularExpression fieldRe(QStringLiteral("^(\\S+)\\s+(\\S)\\s+(\\d+)\\s+(\\d+)"));
    for (const QString &l : lines) {
        if (auto m = typeRe.match(l); m.hasMatch())
            s.version = m.captured(1).toInt(nullptr, 16);
        else if (l.startsWith(QLatin1String("Records: ")))
            s.records = l.mid(9).trimmed().toInt();
        else if (l.startsWith(QLatin1String("Memo File: ")))
            s.memo = l.mid(11).trimmed() == QLatin1String("true");
        else if (l.startsWith(QLatin1String("-----")))
            inFields = true;
        else if (inFields) {
            if (auto m = fieldRe.match(l); m.hasMatch())
                s.fields.append({m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4).toInt()});
        }
    }
    return s;
}

QString describe(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null: return QStringLiteral("null");
    case Value::Kind::Text: return QLatin1Char('"') + v.toText() + QLatin1Char('"');
    case Value::Kind::Number: return v.toDecimal().toString();
    case Value::Kind::Logical: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Kind::Date: return v.toDate().toString(Qt::ISODate);
    case Value::Kind::DateTime: return v.toDateTime().toString(Qt::ISODate);
    case Value::Kind::Integer: return QString::number(v.toInt());
    case Value::Kind::Double: return QString::number(v.toDouble(), 'g', 17);
    case Value::Kind::Binary: return QStringLiteral("bytes:") + QString::fromLatin1(v.toBinary().toHex());
    }
    return {};
}

// Runs /usr/bin/python3 with a script; its standard output, or empty with
// `error` set.
QByteArray runPython(const QString &script, const QStringList &args, QString *error)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("lettore.py"));
    dbftest::writeFile(file, script.toUtf8());
    return dbftest::runProgram(QStringLiteral("/usr/bin/python3"), QStringList{file} + args, error);
}

bool dbfreadAvailable()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

const char *kDumpScript = R"PY(
import sys, json, datetime, decimal
from dbfread import DBF
path, enc = sys.argv[1], sys.argv[2]
t = DBF(path, encoding=enc, ignore_missing_memofile=True, char_decode_errors='strict',
        recfactory=lambda items: [v for n, v in items])
def conv(v):
    if v is None: return None
    if isinstance(v, bool): return {'b': v}
    if isinstance(v, int): return {'i': str(v)}
    if isinstance(v, float): return {'f': repr(v)}
    if isinstance(v, decimal.Decimal): return {'d': str(v)}
    if isinstance(v, datetime.datetime):
        v = (v + datetime.timedelta(microseconds=500000)).replace(microsecond=0)
        return {'t': v.isoformat()}
    if isinstance(v, datetime.date): return {'D': v.isoformat()}
    if isinstance(v, (bytes, bytearray)): return {'x': bytes(v).hex()}
    return {'s': v}
keep = [i for i, f in enumerate(t.fields) if f.type != '0']
out = {'fields': [[t.fields[i].name, t.fields[i].type, t.fields[i].length, t.fields[i].decimal_count] for i in keep],
       'records': []}
for r in t:
    out['records'].append([conv(r[i]) for i in keep])
print(json.dumps(out))
)PY";

QString pythonCodec(int codePage)
{
    if (codePage == text::kUtf8CodePage)
        return QStringLiteral("utf-8");
    return QStringLiteral("cp%1").arg(codePage);
}

// The records of a table as dbfread reads them, once its fields are found
// to be ours (name, type, length); empty, with a failure, when they are not.
QJsonArray dbfreadRecords(const DbfFile &t, const QString &path)
{
    QString error;
    const QByteArray json = runPython(QString::fromUtf8(kDumpScript), {path, pythonCodec(t.codePage())}, &error);
    if (json.isEmpty()) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    const QJsonObject doc = QJsonDocument::fromJson(json).object();
    const QJsonArray fields = doc.value("fields").toArray();
    if (fields.size() != t.schema().size()) {
        ADD_FAILURE() << "dbfread reads " << fields.size() << " fields, we read " << t.schema().size();
        return {};
    }
    for (int i = 0; i < fields.size(); ++i) {
        const QJsonArray f = fields[i].toArray();
        EXPECT_EQ(t.schema().at(i).name, f[0].toString());
        EXPECT_EQ(QString(QLatin1Char(t.schema().at(i).type)), f[1].toString());
        EXPECT_EQ(t.schema().at(i).length, f[2].toInt());
    }
    return doc.value("records").toArray();
}

// Our value against dbfread's; empty when they agree, otherwise why not.
QString compare(const Value &ours, const QJsonValue &theirs)
{
    if (theirs.isNull()) {
        // dbfread gives None for blank numbers and dates, '?' logicals and
        // absent memos; we give the empty value of the field.
        return ours.isEmpty() ? QString() : QStringLiteral("atteso vuoto");
    }
    const QJsonObject o = theirs.toObject();
    const QString k = o.keys().value(0);
    const QJsonValue v = o.value(k);
    if (k == QLatin1String("s")) {
        if (ours.isText() && ours.toText() == v.toString())
            return {};
        return QStringLiteral("atteso \"%1\"").arg(v.toString());
    }
    if (k == QLatin1String("b"))
        return ours.kind() == Value::Kind::Logical && ours.toBool() == v.toBool() ? QString() : QStringLiteral("atteso logico");
    if (k == QLatin1String("i") || k == QLatin1String("d")) {
        const auto d = Decimal::parse(v.toString());
        if (ours.isNumeric() && d && ours.kind() != Value::Kind::Double && ours.toDecimal() == *d)
            return {};
        return QStringLiteral("atteso %1").arg(v.toString());
    }
    if (k == QLatin1String("f")) {
        const double want = v.toString().toDouble();
        const double got = ours.toDouble();
        if (ours.isNumeric() && std::fabs(got - want) <= 1e-9 * std::max(1.0, std::fabs(want)))
            return {};
        return QStringLiteral("atteso %1").arg(v.toString());
    }
    if (k == QLatin1String("D"))
        return ours.kind() == Value::Kind::Date && ours.toDate() == QDate::fromString(v.toString(), Qt::ISODate)
                   ? QString()
                   : QStringLiteral("attesa data %1").arg(v.toString());
    if (k == QLatin1String("t"))
        return ours.kind() == Value::Kind::DateTime
                       && ours.toDateTime() == QDateTime::fromString(v.toString(), Qt::ISODate)
                   ? QString()
                   : QStringLiteral("atteso %1").arg(v.toString());
    if (k == QLatin1String("x")) {
        const QByteArray want = QByteArray::fromHex(v.toString().toLatin1());
        if (ours.kind() == Value::Kind::Binary && ours.toBinary() == want)
            return {};
        return QStringLiteral("attesi byte %1").arg(v.toString());
    }
    return QStringLiteral("tipo sconosciuto %1").arg(k);
}

} // namespace

// Every sample table opens; the memo files that are missing among the
// samples are refused by default, as Missing, and read empty on request.
TEST(DbfFixtures, EveryTableOpens)
{
    NEED_FIXTURES();
    const QStringList tables = allTables(fixtures);
    ASSERT_GE(tables.size(), 17);
    for (const QString &path : tables) {
        SCOPED_TRACE(path.toStdString());
        if (memoFileAbsent(path)) {
            try {
                DbfFile::open(path, readOnly());
                ADD_FAILURE() << "opened without its memo file";
            } catch (const TableError &e) {
                EXPECT_EQ(e.kind(), TableError::Kind::Missing) << e.what();
            }
        }
        try {
            auto t = DbfFile::open(path, readOnly(memoFileAbsent(path)));
            for (int r = 1; r <= t->recordCount(); ++r)
                t->read(r);
        } catch (const TableError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(DbfFixtures, MatchTheirSummaries)
{
    NEED_FIXTURES();
    QDirIterator it(fixtures, {QStringLiteral("*_summary.txt")}, QDir::Files, QDirIterator::Subdirectories);
    int checked = 0;
    while (it.hasNext()) {
        const QString summaryPath = it.next();
        const QString table = summaryPath.left(summaryPath.size() - int(strlen("_summary.txt"))) + QStringLiteral(".dbf");
        SCOPED_TRACE(table.toStdString());
        const Summary s = parseSummary(summaryPath);
        auto t = DbfFile::open(table, readOnly());
        EXPECT_EQ(t->version(), s.version);
        EXPECT_EQ(t->recordCount(), s.records);
        EXPECT_EQ(!t->memoPath().isEmpty(), s.memo);
        QList<SummaryField> visible;
        for (const SummaryField &f : s.fields)
            if (f.type != QLatin1String("0"))   // _NullFlags: a hidden system field
                visible.append(f);
        ASSERT_EQ(t->schema().size(), visible.size());
        for (int i = 0; i < visible.size(); ++i) {
            const FieldDef &f = t->schema().at(i);
            EXPECT_EQ(f.name, visible[i].name);
            EXPECT_EQ(QString(QLatin1Char(f.type)), visible[i].type) << f.name.toStdString();
            EXPECT_EQ(f.length, visible[i].length) << f.name.toStdString();
            // The dBase II summary leaves the decimals out (the file has 3 in
            // PAYRATE and START:PAY, and its values show them).
            if (t->version() != 0x02)
                EXPECT_EQ(f.decimals, visible[i].decimals) << f.name.toStdString();
        }
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

// The rows the samples give in YAML (read through Python's yaml module).
TEST(DbfFixtures, MatchTheirRecords)
{
    NEED_FIXTURES();
    const QString dir = fixtures + QStringLiteral("/infused");
    struct Case { const char *yml; const char *table; int recno; bool missingMemo; };
    const Case cases[] = {
        {"dbase_83_record_0.yml", "dbase_83.dbf", 1, false},
        {"dbase_83_record_9.yml", "dbase_83.dbf", 10, false},
        {"dbase_83_missing_memo_record_0.yml", "dbase_83_missing_memo.dbf", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.yml);
        QString error;
        const QByteArray json = runPython(QStringLiteral("import sys, json, yaml\n"
                                                         "print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding='utf-8'))))\n"),
                                          {dir + QLatin1Char('/') + QLatin1String(c.yml)}, &error);
        if (json.isEmpty())
            GTEST_SKIP() << "no YAML reader for the sample rows: " << error.toStdString();
        const QJsonArray want = QJsonDocument::fromJson(json).array();
        auto t = DbfFile::open(dir + QLatin1Char('/') + QLatin1String(c.table), readOnly(c.missingMemo));
        const Record r = t->read(c.recno);
        ASSERT_EQ(r.size(), want.size());
        for (int i = 0; i < r.size(); ++i) {
            const QJsonValue w = want[i];
            const Value &v = r[i];
            SCOPED_TRACE(t->schema().at(i).name.toStdString());
            if (w.isBool())
                EXPECT_EQ(v.toBool(), w.toBool());
            else if (w.isDouble())
                EXPECT_DOUBLE_EQ(v.toDouble(), w.toDouble());
            else if (w.isNull())
                EXPECT_TRUE(v.isEmpty()) << describe(v).toStdString();
            else
                EXPECT_EQ(v.toText(), w.toString());
        }
    }
}

// Values the samples are known to hold, beyond the summaries: code pages,
// memo variants, the _NullFlags of varchar fields, dBase 7 fields.
TEST(DbfFixtures, KnownValues)
{
    NEED_FIXTURES();
    const QString dir = fixtures + QStringLiteral("/infused/");
    {
        auto t = DbfFile::open(dir + "cp1251.dbf", readOnly());
        EXPECT_EQ(t->codePage(), 1251);
        EXPECT_EQ(t->read(1)[1].toText(), QStringLiteral("амбулаторно-поликлиническое"));
    }
    {
        auto t = DbfFile::open(dir + "dbase_03_cyrillic.dbf", readOnly());
        EXPECT_EQ(t->schema().at(0).name, QStringLiteral("ШАР"));
        EXPECT_EQ(t->schema().at(1).name, QStringLiteral("ПЛОЩА"));
        EXPECT_EQ(t->read(1)[0].toText(), QStringLiteral("Номер"));
    }
    {
        auto t = DbfFile::open(dir + "mazovia.dbf", readOnly());
        EXPECT_EQ(t->codePage(), 620);
        ASSERT_EQ(t->recordCount(), 2);
        EXPECT_EQ(t->read(1)[1].toText(), QStringLiteral("English"));
        EXPECT_EQ(t->read(2)[1].toText(), QStringLiteral("Ś╫êëτ⌡ś"));
        EXPECT_FALSE(t->isDeleted(2));
    }
    {
        auto t = DbfFile::open(dir + "dbase_30.dbf", readOnly());
        const int classes = t->schema().indexOf(QStringLiteral("CLASSES"));
        EXPECT_TRUE(t->read(4)[classes].toText().contains(
            QRegularExpression(QStringLiteral("\\AAgriculture.*Farming\\r\\n\\z"),
                               QRegularExpression::DotMatchesEverythingOption)));
    }
    {
        auto t = DbfFile::open(dir + "dbase_f5.dbf", readOnly());
        EXPECT_EQ(t->readField(4, t->schema().indexOf(QStringLiteral("DATN"))).toDate(), QDate(1870, 6, 30));
    }
    {
        auto t = DbfFile::open(dir + "dbase_32.dbf", readOnly());
        EXPECT_EQ(t->read(1)[0].toText(), QStringLiteral("Bad Meets Evil"));
    }
    {
        auto t = DbfFile::open(dir + "dbase_8b.dbf", readOnly());
        EXPECT_EQ(t->readField(1, 5).toText(), QStringLiteral("First memo\r\n"));
        EXPECT_EQ(t->readField(1, 4).toDecimal(), Decimal::fromUnits(123456789012346, 14));
    }
    {
        auto t = DbfFile::open(dir + "dbase_8c.dbf", readOnly(true));
        EXPECT_EQ(t->schema().at(0).type, '+');
        EXPECT_EQ(t->read(1)[0].toInt(), 1);
        EXPECT_EQ(t->read(10)[0].toInt(), 10);
        EXPECT_EQ(t->read(1)[1].toText(), QStringLiteral("Clown Triggerfish"));
        EXPECT_EQ(t->read(1)[3].toDecimal(), Decimal(100));
    }
    {
        auto t = DbfFile::open(dir + "dbase_02.dbf", readOnly());
        EXPECT_EQ(t->read(1)[0].toDecimal(), Decimal(2));
        EXPECT_EQ(t->read(1)[1].toText(), QStringLiteral("Stegman"));
    }
    {
        auto t = DbfFile::open(dir + "polygon.dbf", readOnly());
        EXPECT_EQ(t->schema().size(), 0);
        EXPECT_EQ(t->recordCount(), 1);
        EXPECT_TRUE(t->read(1).isEmpty());
    }
    {
        // Upper-case memo extension.
        auto t = DbfFile::open(dir + "foxprodb/calls.dbf", readOnly());
        EXPECT_TRUE(t->memoPath().endsWith(QLatin1String("calls.FPT")));
    }
}

// Every sample dbfread can read (all but dBase II, dBase 7 and the Mazovia
// one, whose records it skips) gives the same fields and values with us.
// Where dbfread takes a short cut we allow for it: it keeps the length byte
// of a short varchar value as text, and reads a dBase IV memo up to the
// length its block header gives counted from after the header, so it may
// add the few bytes that follow the memo.
TEST(DbfFixtures, ReadAsDbfreadReadsThem)
{
    NEED_FIXTURES();
    if (!dbfreadAvailable())
        GTEST_SKIP() << "/usr/bin/python3 with dbfread is not installed";
    int compared = 0;
    for (const QString &path : allTables(fixtures)) {
        const QString name = QFileInfo(path).fileName();
        if (name == QLatin1String("dbase_02.dbf") || name == QLatin1String("mazovia.dbf")
            || name == QLatin1String("dbase_8c.dbf"))
            continue;
        SCOPED_TRACE(path.toStdString());
        auto t = DbfFile::open(path, readOnly(memoFileAbsent(path)));
        const QJsonArray records = dbfreadRecords(*t, path);
        int recno = 0;
        int mismatches = 0;
        for (const QJsonValue &rv : records) {
            do
                ++recno;
            while (recno <= t->recordCount() && t->isDeleted(recno));
            ASSERT_LE(recno, t->recordCount());
            const Record ours = t->read(recno);
            const QJsonArray theirs = rv.toArray();
            for (int i = 0; i < theirs.size() && mismatches < 10; ++i) {
                QString why = compare(ours[i], theirs[i]);
                const char type = t->schema().at(i).type;
                const bool prefixOk = (type == 'V' || (type == 'M' && t->version() == 0x8B)) && ours[i].isText()
                                      && theirs[i].toObject().value("s").toString().startsWith(ours[i].toText());
                if (prefixOk)
                    why.clear();
                if (!why.isEmpty()) {
                    ++mismatches;
                    ADD_FAILURE() << "record " << recno << " field " << t->schema().at(i).name.toStdString() << ": "
                                  << describe(ours[i]).toStdString() << ", " << why.toStdString();
                }
            }
        }
        ++compared;
    }
    EXPECT_GE(compared, 15);
}

// ---------------------------------------------------------------------------
// Tables of other programs built here byte by byte, for the variants the
// samples above do not carry.

namespace {

struct RawField {
    QByteArray name;
    char type;
    int length;
    int decimals = 0;
};

// The first 32 bytes of a header (the rest zero up to headerLength).
QByteArray headerStart(int version, int mark, int headerLength, int recordLength, int records)
{
    QByteArray b(headerLength, '\0');
    b[0] = char(version);
    b[1] = char(124);
    b[2] = 1;
    b[3] = 1;
    qToLittleEndian<quint32>(quint32(records), b.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), b.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), b.data() + 10);
    b[29] = char(mark);
    return b;
}

QByteArray withRecords(QByteArray header, const QList<QByteArray> &records)
{
    for (const QByteArray &r : records)
        header += ' ' + r;
    return header + char(0x1A);
}

// A dBase III-style table (32-byte header and descriptors; Visual FoxPro's
// backlink for 0x30): `records` are the field bytes of each row, without
// the deletion flag. recordLength -1: one plus the sum of the widths.
QByteArray dbase3Table(int version, int mark, const QList<RawField> &fields, const QList<QByteArray> &records,
                       int recordLength = -1)
{
    const bool fox = version == 0x30;
    const int headerLength = 32 + 32 * int(fields.size()) + 1 + (fox ? 263 : 0);
    if (recordLength < 0) {
        recordLength = 1;
        for (const RawField &f : fields)
            recordLength += f.length;
    }
    QByteArray b = headerStart(version, mark, headerLength, recordLength, int(records.size()));
    int offset = 1;
    for (int i = 0; i < fields.size(); ++i) {
        char *d = b.data() + 32 + 32 * i;
        std::memcpy(d, fields[i].name.constData(), size_t(std::min<qsizetype>(fields[i].name.size(), 10)));
        d[11] = fields[i].type;
        qToLittleEndian<quint32>(quint32(offset), d + 12);
        d[16] = char(fields[i].length);
        d[17] = char(fields[i].decimals);
        offset += fields[i].length;
    }
    b[32 + 32 * fields.size()] = 0x0D;
    return withRecords(b, records);
}

// A dBase 7 table (version 0x04 or 0x8C): 68-byte header with the
// language driver's name at offset 32, 48-byte descriptors.
QByteArray dbase7Table(int version, int mark, const QByteArray &driver, const QList<RawField> &fields,
                       const QList<QByteArray> &records)
{
    const int headerLength = 68 + 48 * int(fields.size()) + 1;
    int recordLength = 1;
    for (const RawField &f : fields)
        recordLength += f.length;
    QByteArray b = headerStart(version, mark, headerLength, recordLength, int(records.size()));
    std::memcpy(b.data() + 32, driver.constData(), size_t(std::min<qsizetype>(driver.size(), 32)));
    for (int i = 0; i < fields.size(); ++i) {
        char *d = b.data() + 68 + 48 * i;
        std::memcpy(d, fields[i].name.constData(), size_t(std::min<qsizetype>(fields[i].name.size(), 31)));
        d[32] = fields[i].type;
        d[33] = char(fields[i].length);
        d[34] = char(fields[i].decimals);
    }
    b[68 + 48 * fields.size()] = 0x0D;
    return withRecords(b, records);
}

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

class BuiltTables : public ::testing::Test {
protected:
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(dbftest::writeFile(path, bytes));
        return path;
    }
    // Every row and field as dbfread reads them, against ours.
    void compareWithDbfread(const QString &path)
    {
        if (!dbfreadAvailable()) {
            std::cout << "[ SKIPPED  ] /usr/bin/python3 with dbfread is not installed\n";
            return;
        }
        auto t = DbfFile::open(path, readOnly());
        const QJsonArray records = dbfreadRecords(*t, path);
        ASSERT_EQ(records.size(), t->recordCount());
        for (int r = 0; r < records.size(); ++r) {
            const Record ours = t->read(r + 1);
            const QJsonArray theirs = records[r].toArray();
            for (int i = 0; i < theirs.size(); ++i)
                EXPECT_EQ(compare(ours[i], theirs[i]), QString())
                    << "record " << r + 1 << " field " << t->schema().at(i).name.toStdString() << ": "
                    << describe(ours[i]).toStdString();
        }
    }
    QTemporaryDir dir;
};

} // namespace

// The integers of dBase 7 (I and the autoincrement +) are big-endian with
// the sign bit flipped, so that they sort as bytes; those of every other
// version are little-endian. The version decides, not the letter.
TEST_F(BuiltTables, IntegersByVersion)
{
    const struct { const char *bytes; int value; } level7[] = {
        {"80000001", 1}, {"7fffffff", -1}, {"804c4b40", 5000000}, {"80000000", 0},
        {"ffffffff", 2147483647}, {"00000000", -2147483647 - 1},
    };
    for (int version : {0x04, 0x8C}) {
        SCOPED_TRACE(version);
        QList<QByteArray> rows;
        for (const auto &c : level7)
            rows << hex(c.bytes) + hex(c.bytes);
        const QString path = put(QStringLiteral("livello7_%1.dbf").arg(version),
                                 dbase7Table(version, 0, "DB437US0", {{"NUMERO", 'I', 4}, {"PROGR", '+', 4}}, rows));
        auto t = DbfFile::open(path, readOnly());
        for (int r = 0; r < int(std::size(level7)); ++r) {
            EXPECT_EQ(t->readField(r + 1, 0).toInt(), level7[r].value) << level7[r].bytes;
            EXPECT_EQ(t->readField(r + 1, 1).toInt(), level7[r].value) << level7[r].bytes;
        }
    }
    // Little-endian in a dBase III and in a Visual FoxPro table, as dbfread
    // reads them too.
    for (int version : {0x03, 0x30}) {
        SCOPED_TRACE(version);
        const QString path = put(QStringLiteral("intero_%1.dbf").arg(version),
                                 dbase3Table(version, 0x03, {{"NUMERO", 'I', 4}},
                                             {hex("01000000"), hex("ffffffff"), hex("404b4c00"), hex("00000080")}));
        auto t = DbfFile::open(path, readOnly());
        EXPECT_EQ(t->readField(1, 0).toInt(), 1);
        EXPECT_EQ(t->readField(2, 0).toInt(), -1);
        EXPECT_EQ(t->readField(3, 0).toInt(), 5000000);
        EXPECT_EQ(t->readField(4, 0).toInt(), -2147483647 - 1);
        compareWithDbfread(path);
    }
}

// dBase 7 values written back into their table take the bytes they are
// read from.
TEST_F(BuiltTables, Level7ValuesWriteTheirOwnBytes)
{
    const QString path = put(QStringLiteral("scrivi7.dbf"),
                             dbase7Table(0x04, 0, "DBWINUS0",
                                         {{"NUMERO", 'I', 4}, {"PROGR", '+', 4}, {"QUANDO", '@', 8}, {"VALORE", 'O', 8}},
                                         {QByteArray(24, '\0')}));
    {
        auto t = DbfFile::open(path);
        t->write(1, {Value(qint32(5000000)), Value(qint32(-1)), Value(QDateTime(QDate(2020, 2, 20), QTime(20, 20, 20))),
                     Value(-1.5)});
    }
    const QByteArray file = dbftest::readFile(path);
    const qsizetype rec = 68 + 4 * 48 + 1 + 1;
    EXPECT_EQ(file.mid(rec, 24).toHex(), QByteArray("804c4b407fffffff42ccf9bdcaa9d000") + QByteArray("4007ffffffffffff"));
    auto t = DbfFile::open(path, readOnly());
    EXPECT_EQ(t->readField(1, 2).toDateTime(), QDateTime(QDate(2020, 2, 20), QTime(20, 20, 20)));
    EXPECT_EQ(t->readField(1, 3).toDouble(), -1.5);
}

// dBase 7 timestamps: a big-endian double of days from 01/01/0001 (day 1)
// times 86,400,000 plus the milliseconds of the day; doubles O ordered as
// bytes (positive ones with the sign bit set, negative ones inverted).
TEST_F(BuiltTables, Level7TimestampsAndDoubles)
{
    const struct { const char *stamp; QDateTime when; const char *dbl; double value; } cases[] = {
        {"42ccf9bdcaa9d000", QDateTime(QDate(2020, 2, 20), QTime(20, 20, 20)), "bff8000000000000", 1.5},
        {"42c9d1045f8e6400", QDateTime(QDate(1800, 1, 1), QTime(1, 1, 1)), "4007ffffffffffff", -1.5},
        {"4194997000000000", QDateTime(QDate(1, 1, 1), QTime(0, 0)), "8000000000000000", 0.0},
        {"42ccdc6edd9c0000", QDateTime(QDate(2012, 2, 29), QTime(0, 0)), "c0c81c8000000000", 12345.0},
        {"0000000000000000", QDateTime(), "3f3ffffffffffffe", -8192.000000000002},
        {"2020202020202020", QDateTime(), "8000000000000000", 0.0},
    };
    QList<QByteArray> rows;
    for (const auto &c : cases)
        rows << hex(c.stamp) + hex(c.dbl);
    const QString path = put(QStringLiteral("tempi7.dbf"),
                             dbase7Table(0x04, 0, "DB437US0", {{"QUANDO", '@', 8}, {"VALORE", 'O', 8}}, rows));
    auto t = DbfFile::open(path, readOnly());
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].stamp);
        const Value when = t->readField(r + 1, 0);
        EXPECT_EQ(when.kind(), Value::Kind::DateTime);
        EXPECT_EQ(when.toDateTime(), cases[r].when);
        EXPECT_DOUBLE_EQ(t->readField(r + 1, 1).toDouble(), cases[r].value);
    }
}

// The code page of a dBase 7 table comes from its language driver's name
// when the mark does not give one.
TEST_F(BuiltTables, Level7DriverNames)
{
    // 0xB1 0xE0: "±à" in 1252, "▒α" in 437, "▒Ó" in 850, "▒р" in 866.
    const struct { const char *driver; int mark; int codePage; const char16_t *text; } cases[] = {
        {"DBWINUS0", 0, 1252, u"±à"}, {"DBWINWE0", 0, 1252, u"±à"}, {"DB437US0", 0, 437, u"▒α"},
        {"DB850DE0", 0, 850, u"▒Ó"},  {"DB866RU0", 0, 866, u"▒р"},  {"DB437US0", 0x03, 1252, u"±à"},
        {"", 0, 437, u"▒α"},           {"QUALCOSA", 0, 437, u"▒α"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        const QString path = put(QStringLiteral("driver.dbf"),
                                 dbase7Table(0x04, c.mark, c.driver, {{"SEGNO", 'C', 2}}, {hex("b1e0")}));
        auto t = DbfFile::open(path, readOnly());
        EXPECT_EQ(t->codePage(), c.codePage);
        EXPECT_EQ(t->readField(1, 0).toText(), QString::fromUtf16(c.text));
    }
}

// Marks of the Far East pages decode their names and values as dbfread
// does; a mark whose page nobody here knows refuses the table, naming it.
TEST_F(BuiltTables, CodePageMarks)
{
    const struct { int mark; int codePage; const char *name; const char *value; const char16_t *nameText;
                   const char16_t *valueText; } cases[] = {
        {0x7A, 936, "d6d0cec4", "b1b1bea9cad0", u"中文", u"北京市"},
        {0x4D, 936, "d6d0cec4", "b1b1bea9cad0", u"中文", u"北京市"},
        {0x78, 950, "a4a4a4e5", "a578a55fa5ab", u"中文", u"台北市"},
        {0x79, 949, "c7d1b1b9", "bcadbfefbdc3", u"한국", u"서울시"},
        {0x7B, 932, "93fa967b", "938c8b9e9373", u"日本", u"東京都"},
        {0x03, 1252, "4e4f4d45", "6369747480e0", u"NOME", u"citt€à"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mark);
        const QString path = put(QStringLiteral("segno_%1.dbf").arg(c.mark),
                                 dbase3Table(0x03, c.mark, {{hex(c.name), 'C', 8}, {"N", 'N', 3}},
                                             {hex(c.value) + "  " + "  7", QByteArray(8, ' ') + "  8"}));
        auto t = DbfFile::open(path, readOnly());
        EXPECT_EQ(t->codePage(), c.codePage);
        EXPECT_EQ(t->schema().at(0).name, QString::fromUtf16(c.nameText));
        EXPECT_EQ(t->readField(1, 0).toText(), QString::fromUtf16(c.valueText));
        EXPECT_EQ(t->readField(2, 0).toText(), QString());
        compareWithDbfread(path);
    }
    // Kamenický (0x68, code page 895): neither our tables nor Qt have it.
    const QString path = put(QStringLiteral("kamenicky.dbf"),
                             dbase3Table(0x03, 0x68, {{"NOME", 'C', 4}}, {hex("8761a0a0")}));
    try {
        DbfFile::open(path, readOnly());
        ADD_FAILURE() << "opened with a code page it cannot decode";
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Unsupported);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("895"))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("0x68"))) << e.what();
    }
    // The same by the dBase 7 driver's name (867 is dBase's number for it).
    try {
        DbfFile::open(put(QStringLiteral("kamenicky7.dbf"),
                          dbase7Table(0x04, 0, "DB867CZ0", {{"NOME", 'C', 4}}, {hex("8761a0a0")})),
                      readOnly());
        ADD_FAILURE() << "opened with a code page it cannot decode";
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Unsupported);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("DB867CZ0"))) << e.what();
    }
}

// Text written into a table of a double-byte page is cut to whole
// characters of the field's bytes, and reads back.
TEST_F(BuiltTables, DoubleBytePageWrites)
{
    const QString path = put(QStringLiteral("scrivi936.dbf"),
                             dbase3Table(0x03, 0x7A, {{"NOME", 'C', 5}}, {QByteArray(5, ' ')}));
    {
        auto t = DbfFile::open(path);
        t->writeField(1, 0, Value(QStringLiteral("中文字")));
        EXPECT_EQ(t->readField(1, 0).toText(), QStringLiteral("中文"));
    }
    EXPECT_EQ(dbftest::readFile(path).mid(32 + 32 + 1 + 1, 5), hex("d6d0cec420"));
    compareWithDbfread(path);
}

// A character field's decimals are the high byte of its width only when
// the plain widths do not add up to the record length and the long ones
// do: a spreadsheet program's C(8) with "2 decimals" stays 8 wide.
TEST_F(BuiltTables, LongCharacterFields)
{
    const QList<RawField> spreadsheet = {{"CODICE", 'C', 8, 2}, {"NOME", 'C', 100}, {"IMPORTO", 'N', 12, 2}};
    const QString plain = put(QStringLiteral("foglio.dbf"),
                              dbase3Table(0x03, 0x03, spreadsheet,
                                          {"AB12    " + QByteArray(100, 'x') + "      123.45",
                                           "CD34    " + QByteArray("Rossi").leftJustified(100, ' ') + "       -1.00"}));
    {
        auto t = DbfFile::open(plain, readOnly());
        EXPECT_EQ(t->schema().at(0).length, 8);
        EXPECT_EQ(t->readField(2, 0).toText(), QStringLiteral("CD34"));
        EXPECT_EQ(t->readField(2, 1).toText(), QStringLiteral("Rossi"));
        EXPECT_EQ(t->readField(1, 2).toDecimal(), Decimal::fromUnits(12345, 2));
    }
    // dbfread reads the decimals as the high byte here; Perl's XBase, as
    // the record length says, does not.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/dbf_dump"))) {
        QString error;
        const QByteArray out = dbftest::runProgram(QStringLiteral("/usr/bin/dbf_dump"), {QStringLiteral("--fs"), QStringLiteral("|"), plain}, &error);
        EXPECT_EQ(out.toStdString(), "AB12|" + std::string(100, 'x') + "|123.45\nCD34|Rossi|-1\n") << error.toStdString();
    } else {
        std::cout << "[ SKIPPED  ] dbf_dump (libdbd-xbase-perl) is not installed\n";
    }

    // Clipper's C(300): 44 + 1 * 256.
    const QString clipper = put(QStringLiteral("clipper.dbf"),
                                dbase3Table(0x03, 0x03, {{"NOTE", 'C', 44, 1}, {"N", 'N', 2}},
                                            {QByteArray(299, 'n') + "z" + " 5"}, 303));
    {
        auto t = DbfFile::open(clipper, readOnly());
        EXPECT_EQ(t->schema().at(0).length, 300);
        EXPECT_EQ(t->readField(1, 0).toText(), QString(299, QLatin1Char('n')) + QLatin1Char('z'));
        EXPECT_EQ(t->readField(1, 1).toDecimal(), Decimal(5));
    }

    // Neither reading adds up: damaged.
    try {
        DbfFile::open(put(QStringLiteral("storto.dbf"),
                          dbase3Table(0x03, 0x03, spreadsheet, {QByteArray(130, ' ')}, 131)),
                      readOnly());
        ADD_FAILURE() << "opened a table whose fields do not fill its records";
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Damaged) << e.what();
    }
}
