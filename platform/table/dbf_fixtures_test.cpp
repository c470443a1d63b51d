// Tables written by other programs (the public samples under
// ../shared/fixtures/dbf) open and read as their summaries say, and as an
// independent reader (Python's dbfread) reads them.
#include "platform/table/dbf.h"
#include "platform/table/dbf_test_util.h"
#include "platform/text/codepage.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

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
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{file} + args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    return p.readAllStandardOutput();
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
        QString error;
        const QByteArray json = runPython(QString::fromUtf8(kDumpScript), {path, pythonCodec(t->codePage())}, &error);
        ASSERT_FALSE(json.isEmpty()) << error.toStdString();
        const QJsonObject doc = QJsonDocument::fromJson(json).object();
        const QJsonArray fields = doc.value("fields").toArray();
        ASSERT_EQ(fields.size(), t->schema().size());
        for (int i = 0; i < fields.size(); ++i) {
            const QJsonArray f = fields[i].toArray();
            EXPECT_EQ(t->schema().at(i).name, f[0].toString());
            EXPECT_EQ(QString(QLatin1Char(t->schema().at(i).type)), f[1].toString());
            EXPECT_EQ(t->schema().at(i).length, f[2].toInt());
        }
        const QJsonArray records = doc.value("records").toArray();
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
