// Table files: our own tables written and read back (by us and by
// independent readers), the store rules, damaged files, locks, pack and zap.
#include "platform/table/dbf.h"
#include "tests/support/dbf_test_util.h"
#include "platform/table/fileio.h"
#include "tests/support/faultyfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tbl;
using text::Decimal;
using text::Value;

namespace {

// Tests address these fields by position (0 nome, 1 importo, 2 scadenza, 3 incasso, 4 note, 5
// nrata, 6 codicecamb) and FileLayout derives byte offsets from their widths, so reordering or
// resizing one breaks checks far from here. The memo field is what makes a table of this schema
// come with a memo file beside it.
Schema sampleSchema()
{
    return Schema{FieldDef::text("nome", 20),      FieldDef::number("importo", 10, 2),
                  FieldDef::date("scadenza"),      FieldDef::logical("incasso"),
                  FieldDef::memo("note"),          FieldDef::integer("nrata"),
                  FieldDef::dateTime("codicecamb")};
}

// The parse result is dereferenced unchecked, so `s` has to be a well-formed decimal literal with
// a point, such as "-5.005".
Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

// Each byte passes through quint8 first: where char is signed, a stored 0xF0 would otherwise widen
// to a negative int and set the higher bits as well. The caller sees to it that four bytes exist
// from `at` on.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

// Overwrites four bytes in place, lowest first: 3 is stored as 03 00 00 00. The array must already
// reach `at` + 3; nothing is appended.
void putLe32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The two-byte counterpart, used on the header's length fields: 520, which is 0x0208, is stored as
// 08 02.
void putLe16(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// The other options keep their defaults. Tests that open an existing table in order to pack it,
// zap it or keep a column in memory go through this, since a shared handle is refused those.
OpenOptions exclusive()
{
    OpenOptions o;
    o.lock = LockMode::Exclusive;
    return o;
}

// Turns an expected TableError into a value that can be compared. Exceptions of another type are
// not caught and end the test through gtest.
TableError::Kind errorKind(const std::function<void()> &f)
{
    try {
        f();
    } catch (const TableError &e) {
        return e.kind();
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value must still
    // be returned. A caller expecting Usage therefore fails as well when nothing was thrown.
    ADD_FAILURE() << "no TableError";
    return TableError::Kind::Usage;
}

// There is no default case, so a compiler that checks enum switches can point here when a kind is
// added. The return after the switch covers values outside the enum.
const char *kindName(TableError::Kind k)
{
    switch (k) {
    case TableError::Kind::Damaged: return "Damaged";
    case TableError::Kind::Missing: return "Missing";
    case TableError::Kind::Locked: return "Locked";
    case TableError::Kind::Permission: return "Permission";
    case TableError::Kind::ValueTooLarge: return "ValueTooLarge";
    case TableError::Kind::NotFound: return "NotFound";
    case TableError::Kind::Usage: return "Usage";
    case TableError::Kind::Io: return "Io";
    }
    return "?";
}

// Runs `f` in a child process; its exit code: 0 when `f` returned, 10 +
// the kind of a TableError, 99 for anything else.
int inChildProcess(const std::function<void()> &f)
{
    // The child works on a copy of this process's memory. What `f` assigns to captured variables,
    // and gtest failures it records, stay in the child; the exit code is the one result that comes
    // back.
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            f();
        } catch (const TableError &e) {
            // The offset of 10 keeps the first kind, whose numeric value may be 0, apart from the
            // 0 that means success.
            code = 10 + int(e.kind());
        } catch (...) {
            code = 99;
        }
        // _exit skips static destructors, exit handlers and the unwinding of the copied stack. A
        // normal return would run the QTemporaryDir destructor in the child and delete the folder
        // the parent is still using.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 98 stands for a child that did not exit by itself, for example one killed by a signal, so a
    // crash in `f` cannot pass for an error kind or for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

} // namespace

// ---------------------------------------------------------------------------
// Writing and reading back

TEST(DbfWrite, CreateAppendReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prova.dbf");
    // No milliseconds here: date-times are stored to the whole second, so this value can be
    // compared for equality after the round trip.
    const QDateTime when(QDate(2024, 3, 15), QTime(10, 20, 30));
    {
        // The inner scope destroys the writing handle, so the second half reads through a new one
        // and sees what reached the files, not what the first handle remembered.
        auto t = DbfFile::create(path, sampleSchema());
        EXPECT_EQ(t->version(), 0x30);
        EXPECT_EQ(t->codePage(), 1252);
        EXPECT_EQ(t->recordCount(), 0);
        // Values are given in schema order. The return value is the new record's number, counted
        // from 1, which the later reads use.
        EXPECT_EQ(t->append({QStringLiteral("Città però È"), dec("1234.5"), QDate(2024, 5, 31), true,
                             QStringLiteral("prima riga\r\nseconda riga"), 7, when}),
                  1);
        EXPECT_EQ(t->appendBlank(), 2);
    }
    auto t = DbfFile::open(path);
    ASSERT_EQ(t->recordCount(), 2);
    EXPECT_TRUE(t->memoPath().endsWith(QLatin1String("prova.fpt")));
    // Names are stored in upper case, while indexOf finds a field by its lower-case spelling too.
    EXPECT_EQ(t->schema().at(0).name, QStringLiteral("NOME"));
    EXPECT_EQ(t->schema().indexOf(QStringLiteral("importo")), 1);
    const Record r = t->read(1);
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[0].toText(), QStringLiteral("Città però È"));
    EXPECT_EQ(r[1].kind(), Value::Kind::Number);
    // Comparing the text shows the scale: 1234.5 went in, and the field's two decimals bring it
    // back as 1234.50.
    EXPECT_EQ(r[1].toDecimal().toString(), QStringLiteral("1234.50"));
    EXPECT_EQ(r[2].toDate(), QDate(2024, 5, 31));
    EXPECT_TRUE(r[3].toBool());
    EXPECT_EQ(r[4].toText(), QStringLiteral("prima riga\r\nseconda riga"));
    EXPECT_EQ(r[5].toInt(), 7);
    EXPECT_EQ(r[6].toDateTime(), when);
    const Record blank = t->read(2);
    EXPECT_EQ(blank[0].toText(), QString());
    EXPECT_TRUE(blank[1].toDecimal().isZero());
    EXPECT_FALSE(blank[2].toDate().isValid());
    EXPECT_FALSE(blank[3].toBool());
    EXPECT_EQ(blank[4].toText(), QString());
    EXPECT_EQ(blank[5].toInt(), 0);
    EXPECT_FALSE(blank[6].toDateTime().isValid());
    // Ties appendBlank to emptyValue field by field: whatever a blank record's bytes read as must
    // be what emptyValue gives for that field, so a change to one of them has to be matched in the
    // other.
    for (int i = 0; i < blank.size(); ++i)
        EXPECT_EQ(blank[i], DbfFile::emptyValue(t->schema().at(i))) << i;
}

// The bytes of what we write: version 0x30, code page mark 0x03, the
// 263-byte backlink, no structural-index flag, the memo flag, 64-byte
// memo blocks with a big-endian header.
TEST(DbfWrite, FileLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prova.dbf");
    {
        auto t = DbfFile::create(path, sampleSchema());
        t->append({QStringLiteral("a"), dec("1"), QDate(2024, 1, 2), false, QStringLiteral("memo"), 1, QDateTime()});
    }
    const QByteArray b = dbftest::readFile(path);
    const int fields = 7;
    EXPECT_EQ(quint8(b[0]), 0x30);
    EXPECT_EQ(le32(b, 4), 1u);
    // Bytes 8 and 9 hold the header length, low byte first. With seven fields it is 32 + 224 + 1 +
    // 263 = 520, and that is also where the first record starts.
    const int headerLength = quint8(b[8]) | quint8(b[9]) << 8;
    EXPECT_EQ(headerLength, 32 + 32 * fields + 1 + 263);
    // The terminator stands directly after the seventh descriptor, at offset 256, and before the
    // backlink area.
    EXPECT_EQ(quint8(b[32 + 32 * fields]), 0x0D);
    EXPECT_EQ(quint8(b[28]) & 0x01, 0);
    EXPECT_EQ(quint8(b[28]) & 0x02, 0x02);
    EXPECT_EQ(quint8(b[29]), 0x03);
    const int recordLength = quint8(b[10]) | quint8(b[11]) << 8;
    // One byte for the deleted mark, then the field widths in schema order: 56 bytes in all. The
    // memo field takes 4, since the record holds a block number and not the text.
    EXPECT_EQ(recordLength, 1 + 20 + 10 + 8 + 1 + 4 + 4 + 8);
    // 520 header bytes, one record of 56 and the closing 0x1A make 577, so there is no padding
    // between the parts.
    EXPECT_EQ(b.size(), headerLength + recordLength + 1);
    EXPECT_EQ(quint8(b[b.size() - 1]), 0x1A);
    const QByteArray rec = b.mid(headerLength, recordLength);
    // Offset 21 is the deleted mark plus the 20 characters of the first field. The number is
    // right-aligned in its ten positions and written with both decimals.
    EXPECT_EQ(rec.mid(21, 10), QByteArray("      1.00"));
    EXPECT_EQ(rec.mid(31, 8), QByteArray("20240102"));
    EXPECT_EQ(rec.mid(39, 1), QByteArray("F"));
    const QByteArray memo = dbftest::readFile(dir.filePath("prova.fpt"));
    EXPECT_EQ(quint8(memo[6]) << 8 | quint8(memo[7]), 64);
    // The memo field starts at 40, after the logical at 39. Its block number is little-endian,
    // unlike the numbers inside the memo file itself.
    const quint32 block = le32(rec, 40);
    EXPECT_EQ(block, 8u);   // the first block after the 512-byte header
    // A block opens with two big-endian numbers, the type (1 for text) and the length (4 for
    // "memo"). The explicit size 8 is needed because the literal contains zero bytes and would
    // otherwise end at the first.
    EXPECT_EQ(memo.mid(512, 8), QByteArray("\x00\x00\x00\x01\x00\x00\x00\x04", 8));
    EXPECT_EQ(memo.mid(520, 4), QByteArray("memo"));
    // Header and text need 12 bytes, yet the file grows by a full 64: the last block is padded to
    // its end.
    EXPECT_EQ(memo.size(), 512 + 64);
    // The next free block is a big-endian number in bytes 0 to 3, so byte 3 is its lowest. One
    // block was used at 8, which leaves 9.
    EXPECT_EQ(quint8(memo[3]), 9);   // next free block

    // The raw record is the file's bytes; fields sit at their offsets.
    auto t = DbfFile::open(path);
    // A buffer the caller lends to rawRecord. The pointer returned is not a terminated string, so
    // each use below gives a length explicitly.
    QByteArray scratch;
    ASSERT_EQ(t->recordLength(), recordLength);
    EXPECT_EQ(QByteArray(t->rawRecord(1, scratch), recordLength), rec);
    EXPECT_EQ(t->fieldOffset(0), 1);
    EXPECT_EQ(t->fieldOffset(2), 31);
    EXPECT_EQ(QByteArray(t->rawRecord(1, scratch) + t->fieldOffset(1), t->schema().at(1).length), QByteArray("      1.00"));
    // The two kinds differ on purpose in the interface: a record number outside the table is
    // Usage, while a field index past the last one (7 with seven fields) is NotFound.
    EXPECT_EQ(errorKind([&] { t->rawRecord(2, scratch); }), TableError::Kind::Usage);
    EXPECT_EQ(errorKind([&] { t->fieldOffset(7); }), TableError::Kind::NotFound);
}

// Covers changes to existing records: single fields, a memo that still fits its block, one that
// does not, a deleted mark and a whole-record write. The same checks run on the writing handle and
// again on a reopened one, so neither memory nor file can be right alone.
TEST(DbfWrite, OverwriteDeleteAndMemoReuse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prova.dbf");
    auto t = DbfFile::create(path, sampleSchema());
    for (int i = 1; i <= 3; ++i)
        t->append({QStringLiteral("riga %1").arg(i), Decimal(i), QDate(), false, QStringLiteral("nota %1").arg(i), i, QDateTime()});
    t->writeField(2, 0, QStringLiteral("cambiata"));
    t->writeField(2, 4, QStringLiteral("breve"));   // fits the old block: rewritten in place
    // Taken after the in-place rewrite, so the growth measured next comes from the 300-character
    // text alone. With its 8-byte header that text needs 308 bytes, which is five blocks of 64.
    const qint64 memoSize = QFileInfo(t->memoPath()).size();
    t->writeField(3, 4, QString(300, QLatin1Char('x')));   // does not: a new block at the end
    EXPECT_GT(QFileInfo(t->memoPath()).size(), memoSize);
    t->setDeleted(1, true);
    // Goes to the record whose memo was just moved. The number 3.333 has one decimal too many for
    // the field and must read back as 3.33.
    t->write(3, {QStringLiteral("terza"), dec("3.333"), QDate(2025, 12, 31), true, QString(300, QLatin1Char('x')), -5,
                 QDateTime()});
    auto check = [](DbfFile &f) {
        // Deleting sets a mark and nothing more: record 1 keeps its number, and its memo is still
        // readable below.
        EXPECT_TRUE(f.isDeleted(1));
        EXPECT_FALSE(f.isDeleted(2));
        EXPECT_EQ(f.readField(2, 0).toText(), QStringLiteral("cambiata"));
        EXPECT_EQ(f.readField(2, 4).toText(), QStringLiteral("breve"));
        EXPECT_EQ(f.readField(1, 4).toText(), QStringLiteral("nota 1"));
        EXPECT_EQ(f.readField(3, 4).toText(), QString(300, QLatin1Char('x')));
        EXPECT_EQ(f.readField(3, 1).toDecimal(), dec("3.33"));
        EXPECT_EQ(f.readField(3, 5).toInt(), -5);
    };
    check(*t);
    // A handle from create holds the table exclusively, so it has to be gone before the path can
    // be opened again.
    t.reset();
    auto again = DbfFile::open(path);
    check(*again);
    again->setDeleted(1, false);
    EXPECT_FALSE(again->isDeleted(1));
}

// Reads reuse the last value of a field when its bytes repeat: values that
// share a prefix, blanks and rewritten fields must still read right.
TEST(DbfWrite, RepeatedAndSimilarValuesReadRight)
{
    QTemporaryDir dir;
    auto t = DbfFile::create(dir.filePath("r.dbf"), Schema{FieldDef::text("c", 8), FieldDef::dateTime("t")});
    const QDateTime a(QDate(2024, 1, 1), QTime(8, 0)), b(QDate(2024, 1, 1), QTime(8, 0, 1));
    // Padded to eight bytes, "ab" and "ab  x" agree in their first four, so a comparison of a
    // prefix would confuse them. The blank in row 4 separates two runs of "ab", and rows 5 and 6
    // are identical.
    const QStringList texts{"ab", "ab  x", "ab", "", "ab", "ab"};
    // The two date-times alternate and differ by one second, so a value carried over from the
    // neighbouring row shows up at once.
    for (int i = 0; i < texts.size(); ++i)
        t->append({texts[i], i % 2 ? b : a});
    // The second round begins with whatever the first left remembered: row 1 is then read right
    // after row 6.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(t->readField(i + 1, 0).toText(), texts[i]) << i;
            EXPECT_EQ(t->readField(i + 1, 1).toDateTime(), i % 2 ? b : a) << i;
        }
    // This read makes "ab" the last value seen for the field. The write must not leave it behind
    // for row 5, and row 6, whose bytes still say "ab", must not pick up "ac".
    EXPECT_EQ(t->readField(5, 0).toText(), QStringLiteral("ab"));
    t->writeField(5, 0, QStringLiteral("ac"));
    EXPECT_EQ(t->readField(5, 0).toText(), QStringLiteral("ac"));
    EXPECT_EQ(t->readField(6, 0).toText(), QStringLiteral("ab"));
}

// Date-times read back as the local date-times written, whatever order
// they are read in and however many distinct ones the table holds; they
// print and compare like the program's own.
TEST(DbfRead, DateTimesReadAsWritten)
{
    QTemporaryDir dir;
    auto t = DbfFile::create(dir.filePath("t.dbf"), Schema{FieldDef::dateTime("a"), FieldDef::dateTime("b")});
    const int rows = 12000;   // more distinct values than any cache of them holds
    // Away from the small hours, where a change of summer time makes a
    // local time missing or twofold.
    auto at = [&](int i) {
        // Dates repeat after 5000 rows, but the time steps by 3607 seconds modulo 20 hours, so
        // rows 5000 apart differ by 35000 seconds modulo that span and all 12000 values are
        // distinct. Row index 1 gives 1 January 2024 at 05:00:07; the latest possible time is
        // 23:59:59.
        return QDateTime(QDate(2023, 12, 31).addDays(i % 5000), QTime(4, 0).addSecs(int((qint64(i) * 3607) % (20 * 3600))));
    };
    // Every third row has an empty second field. In the others the value at(i / 7) is shared by up
    // to seven neighbours, so the second column mixes repeats and blanks while the first has none.
    for (int i = 0; i < rows; ++i)
        t->append({at(i), i % 3 ? at(i / 7) : QDateTime()});
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < rows; ++k) {
            // The first round runs in file order. The second jumps about: 7919 shares no factor
            // with 12000, so k * 7919 modulo 12000 still visits each row exactly once.
            const int i = round == 0 ? k : (k * 7919) % rows;
            const Record r = t->read(i + 1);
            ASSERT_EQ(r[0].toDateTime(), at(i)) << i;
            ASSERT_EQ(r[0], Value(at(i))) << i;
            ASSERT_EQ(r[1].toDateTime(), i % 3 ? at(i / 7) : QDateTime()) << i;
            ASSERT_EQ(t->readField(i + 1, 0).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                      at(i).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            // Equality of QDateTime compares moments, so a UTC value for the same moment would
            // pass the checks above. The time specification has to match too, or the value would
            // behave differently from the program's own.
            ASSERT_EQ(r[0].toDateTime().timeSpec(), QDateTime::currentDateTime().timeSpec());
        }
}

// Whole records read one after another share what did not change from the
// record before: every field of every read must still be what that record
// holds, whatever came before it, and a record a caller keeps never changes.
TEST(DbfRead, WholeRecordsFollowEveryChange)
{
    QTemporaryDir dir;
    // Three nullable fields of different types, so that a record's null flags can change while the
    // other bytes stay the same.
    FieldDef n = FieldDef::number("n", 5, 1);
    n.nullable = true;
    FieldDef v{"v", 'V', 6, 0};
    v.nullable = true;
    FieldDef g = FieldDef::date("g");   // null and the empty date: the same bytes, told apart by _NullFlags
    g.nullable = true;
    auto t = DbfFile::create(dir.filePath("righe.dbf"),
                             Schema{FieldDef::text("c", 6), n, FieldDef::date("d"), FieldDef::logical("l"),
                                    FieldDef::memo("m"), FieldDef::integer("i"), v, FieldDef::dateTime("t"), g});
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    // Neighbouring rows differ in few fields. Rows 1 and 2 differ just in the last one, an empty
    // date against a null; row 3 changes one letter's accent and makes the number null; rows 4 to
    // 6 run the varchar through null, a padded "ab" and a full six characters. A field wrongly
    // taken over from the row before therefore has somewhere to show.
    const QList<Record> rows{
        {QStringLiteral("uno"), dec("1.5"), QDate(2024, 1, 31), true, QStringLiteral("nota"), 1, QStringLiteral("ab"), when, QDate()},
        {QStringLiteral("uno"), dec("1.5"), QDate(2024, 1, 31), true, QStringLiteral("nota"), 1, QStringLiteral("ab"), when, Value()},
        {QStringLiteral("unò"), Value(), QDate(2024, 1, 31), true, QStringLiteral("nota"), 1, QStringLiteral("ab"), when, QDate()},
        {QStringLiteral("uno"), Decimal(0), QDate(), false, QString(), 1, Value(), when, Value()},
        {QStringLiteral("uno"), Decimal(0), QDate(), false, QString(), 1, QStringLiteral("ab    "), QDateTime(), QDate()},
        {QStringLiteral("uno"), Decimal(0), QDate(), false, QString(), 1, QStringLiteral("abcdef"), QDateTime(), Value()},
        {QString(), Decimal(0), QDate(2024, 2, 29), false, QStringLiteral("altra"), -1, QString(), when.addSecs(1), QDate()},
    };
    for (const Record &r : rows)
        t->append(r);
    const int count = t->recordCount();
    // The reference for expectRead: the same record put together from single-field reads, which is
    // a different way into the table than a whole-record read.
    auto fieldByField = [&](int recno) {
        Record r;
        for (int f = 0; f < t->schema().size(); ++f)
            r.append(t->readField(recno, f));
        return r;
    };
    // The whole record is read before the reference, so `got` reflects the state left by the
    // previous record. Kinds are compared as well as values, which tells a null from an empty date
    // by name when something goes wrong.
    auto expectRead = [&](int recno) {
        const Record got = t->read(recno);
        const Record want = fieldByField(recno);
        ASSERT_EQ(got.size(), want.size());
        for (int f = 0; f < want.size(); ++f) {
            EXPECT_EQ(got[f].kind(), want[f].kind()) << "record " << recno << " field " << f;
            EXPECT_EQ(got[f], want[f]) << "record " << recno << " field " << f;
        }
        // A few fields only, in any order, repeated.
        for (const std::vector<int> &fields : {std::vector<int>{7, 0}, std::vector<int>{8, 1, 8, 4, 6}}) {
            // The result follows the requested list and not the schema: {8, 1, 8, 4, 6} gives five
            // values, with field 8 at positions 0 and 2.
            const Record some = t->read(recno, fields);
            ASSERT_EQ(some.size(), qsizetype(fields.size()));
            for (size_t i = 0; i < fields.size(); ++i) {
                EXPECT_EQ(some[i].kind(), want[fields[i]].kind()) << "record " << recno << " field " << fields[i];
                EXPECT_EQ(some[i], want[fields[i]]) << "record " << recno << " field " << fields[i];
            }
        }
    };
    // Forwards, backwards, the same record twice, and jumping about.
    for (int r = 1; r <= count; ++r)
        expectRead(r);
    for (int r = count; r >= 1; --r)
        expectRead(r);
    // Contains immediate repeats (2, 2 and 3, 3) as well as long jumps, so a record is compared
    // with itself, with a neighbour and with a distant one as its predecessor.
    for (const int r : {2, 2, 7, 1, 4, 3, 3, 6, 5})
        expectRead(r);
    EXPECT_TRUE(t->read(3)[1].isNull());
    EXPECT_TRUE(t->read(4)[6].isNull());
    EXPECT_TRUE(t->read(2)[8].isNull());
    // The record's date bytes are the same as those of record 2, which is null. The null flag
    // alone decides, and here it gives a value of kind Date that is empty.
    EXPECT_EQ(t->read(3)[8].kind(), Value::Kind::Date);
    EXPECT_EQ(t->read(5)[6].toText(), QStringLiteral("ab"));
    EXPECT_EQ(t->read(3)[0].toText(), QStringLiteral("unò"));
    // Valid indexes are 0 to 8. One bad index refuses the whole request, even with a good one
    // before it.
    EXPECT_EQ(errorKind([&] { t->read(1, {0, 9}); }), TableError::Kind::NotFound);
    EXPECT_EQ(errorKind([&] { t->read(count + 1, {0}); }), TableError::Kind::Usage);

    // Records a caller keeps, while the table changes under them.
    QList<Record> kept;
    for (int r = 1; r <= count; ++r)
        kept.append(t->read(r));
    // A copy taken before three kinds of change to the same record: a text, a memo rewritten in
    // its block and a number turned null. The copy has to keep the old three values while a new
    // read gives the new ones.
    const Record before = t->read(2);
    t->writeField(2, 0, QStringLiteral("due"));
    t->writeField(2, 4, QStringLiteral("n"));       // shorter: the memo block is rewritten in place
    t->writeField(2, 1, Value());
    EXPECT_EQ(before[0].toText(), QStringLiteral("uno"));
    EXPECT_EQ(before[4].toText(), QStringLiteral("nota"));
    EXPECT_EQ(before[1].toDecimal(), dec("1.5"));
    const Record after = t->read(2);
    EXPECT_EQ(after[0].toText(), QStringLiteral("due"));
    EXPECT_EQ(after[4].toText(), QStringLiteral("n"));
    EXPECT_TRUE(after[1].isNull());
    // The same record again after its memo alone changed in place.
    t->writeField(2, 4, QStringLiteral("m"));
    // The new memo goes into the same block, so the block number in the table's record is
    // unchanged. Reuse based on the record's bytes alone would still answer "n".
    EXPECT_EQ(t->read(2)[4].toText(), QStringLiteral("m"));
    // The other direction: changing a record the caller holds must not leak into what the table
    // hands out next.
    Record changed = t->read(1);
    changed[0] = QStringLiteral("mia");
    EXPECT_EQ(t->read(1)[0].toText(), QStringLiteral("uno"));
    for (int r = 1; r <= count; ++r)
        expectRead(r);
    // Record 2 was rewritten, so its kept copy can no longer equal the file. The two checks that
    // follow hold it to its old contents instead.
    for (int r = 1; r <= count; ++r)
        if (r != 2)
            EXPECT_EQ(kept[r - 1], fieldByField(r)) << r;
    EXPECT_EQ(kept[1][0].toText(), QStringLiteral("uno"));
    EXPECT_EQ(kept[1][4].toText(), QStringLiteral("nota"));

    // Zap and new records: nothing of the old ones shows through.
    t.reset();
    // Zap needs exclusive use, hence the new handle. After it the appended row becomes record 1
    // again, the very number read just before, with an empty text where "uno" had been.
    auto x = DbfFile::open(dir.filePath("righe.dbf"), exclusive());
    const Record first = x->read(1);
    x->zap();
    x->append(rows[6]);
    EXPECT_EQ(x->read(1)[0].toText(), QString());
    EXPECT_EQ(x->read(1)[4].toText(), QStringLiteral("altra"));
    // The record read before zap still has its text, although the table it came from was emptied.
    EXPECT_EQ(first[0].toText(), QStringLiteral("uno"));
}

// Nulls are kept outside the field's own bytes, in a hidden _NullFlags field that create adds and
// schema() leaves out. The test writes a null and a value in each of the two nullable fields,
// reopens, and then replaces a null with a value, which must clear its flag.
TEST(DbfWrite, NullableFieldsUseNullFlags)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nulli.dbf");
    FieldDef n = FieldDef::number("valore", 8, 2);
    n.nullable = true;
    FieldDef d = FieldDef::date("giorno");
    d.nullable = true;
    {
        auto t = DbfFile::create(path, Schema{n, d, FieldDef::text("nome", 5)});
        t->append({Value(), QDate(2024, 2, 29), QStringLiteral("a")});
        // The second null goes to a field that is not nullable: it is accepted and stored as the
        // empty text, not refused.
        t->append({dec("1.5"), Value(), Value()});
    }
    auto t = DbfFile::open(path);
    ASSERT_EQ(t->schema().size(), 3);   // _NullFlags stays hidden
    EXPECT_TRUE(t->readField(1, 0).isNull());
    EXPECT_EQ(t->readField(1, 1).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(t->readField(2, 0).toDecimal(), dec("1.5"));
    EXPECT_TRUE(t->readField(2, 1).isNull());
    EXPECT_EQ(t->readField(2, 2), Value(QString()));   // not nullable: the empty value
    t->writeField(1, 0, dec("2"));
    EXPECT_EQ(t->readField(1, 0).toDecimal(), Decimal(2));
}

// The types beyond the data model's: varchar (its length in _NullFlags and
// the last byte), currency, double, float.
TEST(DbfWrite, OtherTypesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("altri.dbf");
    {
        auto t = DbfFile::create(path, Schema{{"v", 'V', 10, 0}, {"y", 'Y', 8, 4}, {"b", 'B', 8, 2}, {"f", 'F', 12, 3}});
        // With a varchar field the table gets version 0x32, where sampleSchema gave 0x30.
        EXPECT_EQ(t->version(), 0x32);
        // The currency field keeps four decimals, so 12.34567 becomes 12.3457. 2.5 has an exact
        // binary form, which is why the double can be compared without a tolerance below.
        t->append({QStringLiteral("abc"), dec("12.34567"), 2.5, dec("-1.2345")});
        // Thirteen characters are cut to the varchar's ten, and -0.00005 lies halfway between two
        // currency steps and moves away from zero to -0.0001.
        t->append({QStringLiteral("0123456789xyz"), dec("-0.00005"), -1e10, Decimal(0)});
        // Trailing spaces are dropped even from a varchar, which could have recorded its length
        // with them: "abc  " reads back as "abc".
        t->append({QStringLiteral("abc  "), Decimal(0), 0.0, Decimal(0)});
    }
    auto t = DbfFile::open(path);
    EXPECT_EQ(t->readField(1, 0).toText(), QStringLiteral("abc"));
    EXPECT_EQ(t->readField(1, 1).toDecimal(), dec("12.3457"));
    EXPECT_EQ(t->readField(1, 2).toDouble(), 2.5);
    EXPECT_EQ(t->readField(1, 3).toDecimal(), dec("-1.235"));   // half away from zero
    EXPECT_EQ(t->readField(2, 0).toText(), QStringLiteral("0123456789"));
    EXPECT_EQ(t->readField(2, 1).toDecimal(), dec("-0.0001"));
    EXPECT_EQ(t->readField(2, 2).toDouble(), -1e10);
    EXPECT_EQ(t->readField(3, 0).toText(), QStringLiteral("abc"));
}

// Misuse by the caller gets kinds of its own, apart from damage in a file: bad record numbers, bad
// schemas and writes on a read-only handle are Usage, an unknown field is NotFound, and an absent
// table is Missing.
TEST(DbfWrite, UsageErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prova.dbf");
    auto t = DbfFile::create(path, sampleSchema());
    t->appendBlank();
    // Record numbers start at 1, so 0 lies outside just as 2 does in a table of one record.
    EXPECT_EQ(errorKind([&] { t->read(0); }), TableError::Kind::Usage);
    EXPECT_EQ(errorKind([&] { t->read(2); }), TableError::Kind::Usage);
    EXPECT_EQ(errorKind([&] { t->readField(1, 7); }), TableError::Kind::NotFound);
    // A descriptor has 11 bytes for the name, with its closing zero, so ten characters is the
    // limit; this name has 17.
    EXPECT_EQ(errorKind([&] { DbfFile::create(dir.filePath("x.dbf"), Schema{FieldDef::text("nome_troppo_lungo", 5)}); }),
              TableError::Kind::Usage);
    // Names are stored in upper case, so "a" and "A" would become the same field.
    EXPECT_EQ(errorKind([&] { DbfFile::create(dir.filePath("x.dbf"), Schema{FieldDef::text("a", 5), FieldDef::text("A", 5)}); }),
              TableError::Kind::Usage);
    // Three decimals and the point fill all four positions and leave none for a digit before the
    // point.
    EXPECT_EQ(errorKind([&] { DbfFile::create(dir.filePath("x.dbf"), Schema{FieldDef::number("n", 4, 3)}); }),
              TableError::Kind::Usage);
    t.reset();
    OpenOptions ro;
    ro.readOnly = true;
    auto r = DbfFile::open(path, ro);
    EXPECT_TRUE(r->isReadOnly());
    EXPECT_EQ(errorKind([&] { r->appendBlank(); }), TableError::Kind::Usage);
    EXPECT_EQ(errorKind([&] { DbfFile::open(dir.filePath("nessuna.dbf")); }), TableError::Kind::Missing);
}

// ---------------------------------------------------------------------------
// Store rules

TEST(DbfStore, Rules)
{
    // The fields are named locals because the Case rows below hold references to them; they have
    // to outlive the table of cases.
    const FieldDef n102 = FieldDef::number("imp", 10, 2);
    const FieldDef n50 = FieldDef::number("n", 5, 0);
    const FieldDef c5 = FieldDef::text("c", 5);
    const FieldDef d = FieldDef::date("d");
    const FieldDef l = FieldDef::logical("l");
    const FieldDef i = FieldDef::integer("i");
    const FieldDef t = FieldDef::dateTime("t");
    // `in` is what a caller passes and `out` what the field would hold afterwards. storeValue
    // computes this from the definition alone, so no file is needed.
    struct Case { const FieldDef &field; Value in; Value out; };
    // Numbers round half away from zero (5.005 to 5.01, -2.5 to -3), text is read with a decimal
    // comma, and null or text that is no number becomes 0. Text is cut to the width and loses
    // trailing spaces but keeps leading ones. Date-times round to the nearest second, so
    // 23:59:59.700 moves on to midnight of the next day.
    const Case cases[] = {
        {n102, dec("5.005"), dec("5.01")},
        {n102, dec("-5.005"), dec("-5.01")},
        {n102, dec("5.004999"), dec("5.00")},
        {n102, dec("1234567.891"), dec("1234567.89")},   // ten positions exactly
        {n102, -dec("999999.99"), -dec("999999.99")},
        {n102, Value(3), dec("3")},
        {n102, Value(0.125), dec("0.13")},
        {n102, Value(QStringLiteral("12,5")), dec("12.5")},
        {n102, Value(QStringLiteral("abc")), Decimal(0)},
        {n102, Value(), Decimal(0)},
        {n50, dec("2.5"), Decimal(3)},
        {n50, dec("-2.5"), Decimal(-3)},
        {n50, dec("99999"), Decimal(99999)},
        {c5, Value(QStringLiteral("abcdefg")), Value(QStringLiteral("abcde"))},
        {c5, Value(QStringLiteral("città di")), Value(QStringLiteral("città"))},
        {c5, Value(QStringLiteral("ab   ")), Value(QStringLiteral("ab"))},
        {c5, Value(QStringLiteral("  ab")), Value(QStringLiteral("  ab"))},
        {c5, Value(), Value(QString())},
        {d, Value(QDate()), Value(QDate())},
        {d, Value(QDateTime(QDate(2024, 1, 31), QTime(23, 59))), Value(QDate(2024, 1, 31))},
        {d, Value(QStringLiteral("31/12/2024")), Value(QDate(2024, 12, 31))},
        {d, Value(QStringLiteral("nessuna")), Value(QDate())},
        {l, Value(true), Value(true)},
        {l, Value(QStringLiteral("T")), Value(false)},   // text into logical is false
        {i, dec("41.5"), Value(42)},
        {i, dec("-2147483648"), Value(int(-2147483647 - 1))},
        {t, Value(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0, 600))), Value(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 1)))},
        {t, Value(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59, 700))), Value(QDateTime(QDate(2024, 3, 2), QTime(0, 0, 0)))},
        {t, Value(QDate(2024, 3, 1)), Value(QDateTime(QDate(2024, 3, 1), QTime(0, 0)))},
    };
    for (const Case &c : cases) {
        const Value got = DbfFile::storeValue(c.field, c.in);
        EXPECT_EQ(got, c.out) << c.field.type << c.field.length << " from " << c.in.toText().toStdString()
                              << c.in.toDecimal().toString().toStdString();
        // The kind must be the field's and not the input's: a null, or a text given to a number
        // field, still comes out as a number.
        EXPECT_EQ(got.kind(), DbfFile::emptyValue(c.field).kind()) << c.field.type;
    }
    // Numbers keep the field's decimals.
    EXPECT_EQ(DbfFile::storeValue(n102, Decimal(7)).toDecimal().toString(), QStringLiteral("7.00"));

    // Positions are counted after rounding, with point and sign: 12345678.90 needs 11,
    // 100000000.00 needs 12 and -9999999.99 needs 11, against the ten available. The case
    // -999999.99 above uses exactly ten.
    const Value tooLarge[][2] = {
        {Value(), dec("12345678.9")},        // 11 positions
        {Value(), dec("99999999.995")},      // rounds up to 100000000.00
        {Value(), dec("-9999999.99")},       // the sign takes a position
        {Value(), Value(1e300)},
    };
    for (const auto &c : tooLarge)
        EXPECT_EQ(errorKind([&] { DbfFile::storeValue(n102, c[1]); }), TableError::Kind::ValueTooLarge)
            << c[1].toDecimal().toString().toStdString();
    EXPECT_EQ(errorKind([&] { DbfFile::storeValue(n50, dec("100000")); }), TableError::Kind::ValueTooLarge);
    // One more than a 32-bit signed integer can hold; the lowest value, -2147483648, is among the
    // accepted cases above.
    EXPECT_EQ(errorKind([&] { DbfFile::storeValue(i, dec("2147483648")); }), TableError::Kind::ValueTooLarge);
}

// Through the file: stored as the rules say, and a value that does not fit
// leaves the record as it was.
TEST(DbfStore, ThroughTheFile)
{
    QTemporaryDir dir;
    auto t = DbfFile::create(dir.filePath("s.dbf"), Schema{FieldDef::number("imp", 10, 2), FieldDef::text("c", 5),
                                                             FieldDef::date("d")});
    t->append({dec("5.005"), QStringLiteral("abcdefgh"), QDate()});
    EXPECT_EQ(t->readField(1, 0).toDecimal().toString(), QStringLiteral("5.01"));
    EXPECT_EQ(t->readField(1, 1).toText(), QStringLiteral("abcde"));
    EXPECT_FALSE(t->readField(1, 2).toDate().isValid());
    t->write(1, {dec("2"), QStringLiteral("y"), QDate(2020, 1, 1)});
    // The lambda makes two writes. The first succeeds and leaves 0, "z" and an empty date; the
    // second is the one that throws. The record read below is therefore the result of the first
    // write.
    EXPECT_EQ(errorKind([&] { t->write(1, {QStringLiteral("z"), QStringLiteral("z"), QDate()}); t->writeField(1, 0, dec("123456789")); }),
              TableError::Kind::ValueTooLarge);
    // With its two decimals the number needs 12 positions. The text "w" in the same record would
    // fit, but it must not be stored when another field is refused.
    EXPECT_EQ(errorKind([&] { t->write(1, {dec("123456789"), QStringLiteral("w"), QDate()}); }), TableError::Kind::ValueTooLarge);
    const Record r = t->read(1);
    EXPECT_EQ(r[0].toDecimal(), Decimal(0));           // "z" is no number: 0
    EXPECT_EQ(r[1].toText(), QStringLiteral("z"));     // the failed writes changed nothing
    EXPECT_FALSE(r[2].toDate().isValid());
    // The values may stop before the last field. The refused number must leave no record behind,
    // which the count shows.
    EXPECT_EQ(errorKind([&] { t->append({dec("1234567890")}); }), TableError::Kind::ValueTooLarge);
    EXPECT_EQ(t->recordCount(), 1);
}

// A record that fails to store leaves its memo as it was too, although
// the new memo would fit the old block.
TEST(DbfStore, FailedWriteKeepsTheMemo)
{
    QTemporaryDir dir;
    // The memo comes first in the schema, so a write that stored field by field would have
    // replaced the text before reaching the number that fails.
    auto t = DbfFile::create(dir.filePath("m.dbf"), Schema{FieldDef::memo("note"), FieldDef::number("n", 3, 0)});
    t->append({QStringLiteral("nota originale"), Decimal(1)});
    // 1000 needs four positions where the field has three. "altra" is shorter than the old memo
    // and would go into the same block, so the old text would be lost for good if it were written
    // too early.
    EXPECT_EQ(errorKind([&] { t->write(1, {QStringLiteral("altra"), Decimal(1000)}); }), TableError::Kind::ValueTooLarge);
    EXPECT_EQ(t->readField(1, 0).toText(), QStringLiteral("nota originale"));
    // The second check goes through a new handle and so looks at the memo file itself, not at
    // anything the first handle remembers.
    t.reset();
    auto again = DbfFile::open(dir.filePath("m.dbf"));
    EXPECT_EQ(again->readField(1, 0).toText(), QStringLiteral("nota originale"));
}

// ---------------------------------------------------------------------------
// Independent readers

// Python's dbfread reads what we wrote: C N D L M I T, accented text, memos,
// deleted rows.
TEST(DbfIndependentReaders, Dbfread)
{
    // Importing the module is the probe: it fails when Python cannot be started and when dbfread
    // is absent, and both lead to a skip instead of a failure.
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "/usr/bin/python3 with dbfread is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("archivio.dbf");
    {
        auto t = DbfFile::create(path, sampleSchema());
        t->append({QStringLiteral("però città È"), dec("1234.56"), QDate(2024, 12, 31), true,
                   QStringLiteral("Nota con accenti: àèéìòù\r\nseconda riga"), 42,
                   QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))});
        t->append({QStringLiteral("cancellata"), dec("-0.5"), QDate(), false, QString(), -7, QDateTime()});
        // The 1000-character memo with its 8-byte header spans 16 blocks of 64 bytes, so the
        // foreign reader has to follow the length and not stop at a block's end.
        t->append({QStringLiteral("terza"), Decimal(0), QDate(1999, 1, 1), false, QString(1000, QLatin1Char('m')), 0,
                   QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59))});
        t->setDeleted(2, true);
    }
    // Strict decoding makes a wrong byte or code page mark an error instead of a replacement
    // character. Dates are turned into ISO text because JSON has no type for them. Rows marked as
    // deleted come through a separate list, so they are not among the records.
    const QString script = QStringLiteral(R"PY(
import sys, json
from dbfread import DBF
t = DBF(sys.argv[1], char_decode_errors='strict')
def conv(v):
    return v.isoformat() if hasattr(v, 'isoformat') else v
print(json.dumps({'encoding': t.encoding,
                  'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
                  'records': [[conv(v) for v in r.values()] for r in t],
                  'deleted': [[conv(v) for v in r.values()] for r in t.deleted]}))
)PY");
    QTemporaryDir tmp;
    // The script lives in its own folder, apart from the table and its memo.
    dbftest::writeFile(tmp.filePath("r.py"), script.toUtf8());
    QString error;
    const QByteArray out = dbftest::runProgram(QStringLiteral("/usr/bin/python3"), {tmp.filePath("r.py"), path}, &error);
    // Empty output means the reader did not get as far as printing; `error` then shows why, and
    // without this check the JSON checks below would fail without a reason.
    ASSERT_FALSE(out.isEmpty()) << error.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(doc["encoding"].toString(), QStringLiteral("cp1252"));
    const QJsonArray fields = doc["fields"].toArray();
    ASSERT_EQ(fields.size(), 7);
    // One type letter for each field in schema order, so a change to sampleSchema has to be
    // repeated here.
    const char *types = "CNDLMIT";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fields[i].toArray()[1].toString(), QString(QLatin1Char(types[i])));
    EXPECT_EQ(fields[1].toArray()[2].toInt(), 10);
    EXPECT_EQ(fields[1].toArray()[3].toInt(), 2);
    const QJsonArray records = doc["records"].toArray();
    // Three rows were written and the second is marked as deleted, so index 1 of this list is the
    // third row written.
    ASSERT_EQ(records.size(), 2);
    const QJsonArray r1 = records[0].toArray();
    EXPECT_EQ(r1[0].toString(), QStringLiteral("però città È"));
    EXPECT_DOUBLE_EQ(r1[1].toDouble(), 1234.56);
    EXPECT_EQ(r1[2].toString(), QStringLiteral("2024-12-31"));
    EXPECT_EQ(r1[3].toBool(), true);
    EXPECT_EQ(r1[4].toString(), QStringLiteral("Nota con accenti: àèéìòù\r\nseconda riga"));
    EXPECT_EQ(r1[5].toInt(), 42);
    EXPECT_EQ(r1[6].toString(), QStringLiteral("2024-03-15T10:20:30"));
    const QJsonArray r3 = records[1].toArray();
    EXPECT_EQ(r3[0].toString(), QStringLiteral("terza"));
    EXPECT_EQ(r3[4].toString(), QString(1000, QLatin1Char('m')));
    EXPECT_EQ(r3[6].toString(), QStringLiteral("2000-02-29T23:59:59"));
    const QJsonArray deleted = doc["deleted"].toArray();
    ASSERT_EQ(deleted.size(), 1);
    const QJsonArray d = deleted[0].toArray();
    EXPECT_EQ(d[0].toString(), QStringLiteral("cancellata"));
    EXPECT_DOUBLE_EQ(d[1].toDouble(), -0.5);
    EXPECT_TRUE(d[2].isNull());      // the empty date
    EXPECT_EQ(d[5].toInt(), -7);
    EXPECT_TRUE(d[6].isNull());      // the empty date-time
}

// Perl's XBase (dbf_dump) reads the same file.
TEST(DbfIndependentReaders, DbfDump)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/dbf_dump")))
        GTEST_SKIP() << "dbf_dump (libdbd-xbase-perl) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("archivio.dbf");
    {
        auto t = DbfFile::create(path, Schema{FieldDef::text("nome", 20), FieldDef::number("importo", 10, 2),
                                              FieldDef::date("scadenza"), FieldDef::logical("incasso"),
                                              FieldDef::memo("note"), FieldDef::integer("nrata")});
        t->append({QStringLiteral("però città È"), dec("1234.56"), QDate(2024, 12, 31), true, QStringLiteral("nota lunga"), 42});
        t->append({QStringLiteral("cancellata"), dec("2"), QDate(), false, QString(), 1});
        // (a positive integer: XBase reads I fields as unsigned)
        t->append({QStringLiteral("terza"), dec("-3.1"), QDate(1999, 1, 1), false, QStringLiteral("città"), 9});
        t->setDeleted(2, true);
    }
    QString error;
    // The separator is given explicitly because the expected lines below are written with it.
    const QByteArray out = dbftest::runProgram(QStringLiteral("/usr/bin/dbf_dump"), {QStringLiteral("--fs"), QStringLiteral("|"), path}, &error);
    ASSERT_FALSE(out.isEmpty()) << error.toStdString();
    // dbf_dump prints the bytes as stored (Windows-1252) and skips deleted rows.
    const QStringList lines = QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    // The escapes are ò, à and È in Windows-1252. fromLatin1 maps each byte to one character, just
    // as it did for the program's output, so both sides are compared byte for byte without a real
    // decoding.
    const QString cp1252Pero = QString::fromLatin1(QByteArray("per\xf2 citt\xe0 \xc8"));
    // This reader prints a logical as 1 or 0 and a date as its eight digits. In the next line the
    // amount shows as -3.1, without the second decimal that our own reading would give.
    EXPECT_EQ(lines[0].toStdString(), (cp1252Pero + QStringLiteral("|1234.56|20241231|1|nota lunga|42")).toStdString());
    EXPECT_EQ(lines[1].toStdString(),
              (QStringLiteral("terza|-3.1|19990101|0|") + QString::fromLatin1(QByteArray("citt\xe0")) + QStringLiteral("|9")).toStdString());
}

// ---------------------------------------------------------------------------
// Damaged files

namespace {

// A sound little table with a memo: two records, the second with a memo.
struct Sample {
    QByteArray table;
    QByteArray memo;
    // Both lengths are taken from the written header, so the tests find their places in the file
    // without repeating the layout rules. Here they are 32 + 96 + 1 + 263 = 392 and 1 + 10 + 4 + 4
    // = 19.
    int headerLength;
    int recordLength;
};

// Leaves base.dbf and base.fpt in `dir`, closed, and returns their bytes as well. Some tests
// damage copies of the bytes, others use just the files and ignore the result.
Sample makeSample(const QString &dir)
{
    const QString path = QDir(dir).filePath("base.dbf");
    {
        auto t = DbfFile::create(path, Schema{FieldDef::text("nome", 10), FieldDef::memo("note"), FieldDef::integer("n")});
        t->append({QStringLiteral("uno"), QString(), 1});
        t->append({QStringLiteral("due"), QStringLiteral("una nota"), 2});
    }
    Sample s;
    s.table = dbftest::readFile(path);
    s.memo = dbftest::readFile(QDir(dir).filePath("base.fpt"));
    s.headerLength = quint8(s.table[8]) | quint8(s.table[9]) << 8;
    s.recordLength = quint8(s.table[10]) | quint8(s.table[11]) << 8;
    return s;
}

} // namespace

// Each case starts from the sound bytes, breaks one thing and writes the pair into a folder of its
// own. Opening has to report Damaged; a table that opens and fails at some later read would not
// pass.
TEST(DbfDamaged, CasesDoNotOpen)
{
    QTemporaryDir base;
    const Sample s = makeSample(base.path());
    // Skips the header, the whole first record, then the deleted mark and the ten characters of
    // the second record: 392 + 19 + 1 + 10 = 422.
    const int memoPtr = s.headerLength + s.recordLength + 1 + 10;   // record 2's memo pointer
    struct Case {
        const char *name;
        std::function<void(QByteArray &table, QByteArray &memo)> damage;
    };
    // Descriptor k starts at 32 + 32 * k, with the type at +11 and the length at +16; the
    // terminator follows the third at 128. In the memo file the only text starts at 512, so byte
    // 516 is the top byte of its big-endian length, and block 1 (byte 64) lies inside the memo
    // header. A count of 0xFFFFFFF0 would be negative if read as a signed number.
    const Case cases[] = {
        {"empty file", [](QByteArray &t, QByteArray &) { t.clear(); }},
        {"header cut to 20 bytes", [](QByteArray &t, QByteArray &) { t.truncate(20); }},
        {"header cut inside the field descriptors", [](QByteArray &t, QByteArray &) { t.truncate(80); }},
        {"header length beyond the file", [](QByteArray &t, QByteArray &) { putLe16(t, 8, quint16(t.size() + 10)); }},
        {"header length too short", [](QByteArray &t, QByteArray &) { putLe16(t, 8, 20); }},
        {"descriptors overrun the header", [](QByteArray &t, QByteArray &) { putLe16(t, 8, 32 + 32 + 16); }},
        {"terminator missing", [](QByteArray &t, QByteArray &) { t[32 + 32 * 3] = 'X'; }},
        {"record length disagrees with the fields", [](QByteArray &t, QByteArray &) { t[10] = char(quint8(t[10]) + 1); }},
        {"record length zero", [](QByteArray &t, QByteArray &) { putLe16(t, 10, 0); }},
        {"record count beyond the file", [](QByteArray &t, QByteArray &) { putLe32(t, 4, 3); }},
        {"record count huge", [](QByteArray &t, QByteArray &) { putLe32(t, 4, 0xFFFFFFF0u); }},
        {"unknown version", [](QByteArray &t, QByteArray &) { t[0] = char(0x07); }},
        {"unknown field type", [](QByteArray &t, QByteArray &) { t[32 + 11] = 'X'; }},
        {"field of length zero", [](QByteArray &t, QByteArray &) { t[32 + 16] = 0; }},
        {"integer field of the wrong length", [](QByteArray &t, QByteArray &) {
             // The record length is lowered by the same amount, so the widths still add up. What
             // remains wrong is the integer's width alone; otherwise this would repeat the case of
             // a disagreeing record length.
             t[32 + 64 + 16] = 3;
             t[10] = char(quint8(t[10]) - 1);
         }},
        {"memo field of the wrong length", [](QByteArray &t, QByteArray &) {
             // As above, the record length grows with the field, which leaves the memo field's
             // width as the one thing wrong.
             t[32 + 32 + 16] = 5;
             t[10] = char(quint8(t[10]) + 1);
         }},
        {"field without a name", [](QByteArray &t, QByteArray &) { t[32] = 0; }},
        {"memo pointer beyond the memo file", [memoPtr](QByteArray &t, QByteArray &) { putLe32(t, memoPtr, 9999); }},
        {"memo pointer into the memo header", [memoPtr](QByteArray &t, QByteArray &) { putLe32(t, memoPtr, 1); }},
        {"memo length beyond the memo file", [](QByteArray &, QByteArray &m) { m[512 + 4] = char(0x7F); }},
        {"memo file cut inside a block", [](QByteArray &, QByteArray &m) { m.truncate(512 + 10); }},
        {"memo file cut to its first bytes", [](QByteArray &, QByteArray &m) { m.truncate(4); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Fresh copies for each case, so that one case's damage does not carry over into the next.
        QByteArray table = s.table, memo = s.memo;
        c.damage(table, memo);
        ASSERT_TRUE(dbftest::writeFile(dir.filePath("t.dbf"), table));
        ASSERT_TRUE(dbftest::writeFile(dir.filePath("t.fpt"), memo));
        for (bool readOnly : {false, true}) {
            OpenOptions o;
            o.readOnly = readOnly;
            // The option excuses an absent memo file, not a broken one: the cases that cut or
            // alter the memo must still be Damaged with it set.
            o.allowMissingMemo = true;
            const TableError::Kind k = errorKind([&] { DbfFile::open(dir.filePath("t.dbf"), o); });
            EXPECT_EQ(k, TableError::Kind::Damaged) << kindName(k);
        }
    }
}

// A table whose memo file is gone is refused by default, with a message that speaks of the memo.
// With allowMissingMemo it opens, but for reading alone: the other fields are intact and a memo
// reads as empty, even for record 2, which still holds a block number.
TEST(DbfDamaged, MissingMemoFile)
{
    QTemporaryDir dir;
    const Sample s = makeSample(dir.path());
    ASSERT_TRUE(QFile::remove(dir.filePath("base.fpt")));
    try {
        DbfFile::open(dir.filePath("base.dbf"));
        ADD_FAILURE() << "opened";
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Missing);
        EXPECT_TRUE(e.message().contains(QStringLiteral("memo"))) << e.what();
    }
    OpenOptions o;
    o.allowMissingMemo = true;
    auto t = DbfFile::open(dir.filePath("base.dbf"), o);
    // Read-only was not asked for; it follows from the absent memo, and it is what makes the write
    // below a Usage error.
    EXPECT_TRUE(t->isReadOnly());
    EXPECT_EQ(t->readField(2, 0).toText(), QStringLiteral("due"));
    EXPECT_EQ(t->readField(2, 1).toText(), QString());
    EXPECT_EQ(errorKind([&] { t->writeField(1, 0, QStringLiteral("x")); }), TableError::Kind::Usage);
}

// A crash after an append's record but before its count: the table opens
// with the records the header counts, and the next append takes the place
// of the stray one.
TEST(DbfDamaged, RecordCountSmallerThanTheFile)
{
    QTemporaryDir dir;
    const Sample s = makeSample(dir.path());
    QByteArray table = s.table;
    // Sets the header's count to 1 while the bytes of the second record stay in the file, the
    // state a crash between the two writes would leave.
    putLe32(table, 4, 1);
    ASSERT_TRUE(dbftest::writeFile(dir.filePath("base.dbf"), table));
    {
        auto t = DbfFile::open(dir.filePath("base.dbf"));
        EXPECT_EQ(t->recordCount(), 1);
        EXPECT_EQ(t->readField(1, 0).toText(), QStringLiteral("uno"));
        // Number 2 is the place of the uncounted record, which is overwritten.
        EXPECT_EQ(t->append({QStringLiteral("nuova"), QString(), 5}), 2);
    }
    auto t = DbfFile::open(dir.filePath("base.dbf"));
    ASSERT_EQ(t->recordCount(), 2);
    EXPECT_EQ(t->readField(2, 0).toText(), QStringLiteral("nuova"));
    // The size is that of the original two-record file, which proves that the append did not go
    // behind the stray record.
    EXPECT_EQ(QFileInfo(dir.filePath("base.dbf")).size(), s.headerLength + 2 * s.recordLength + 1);
}

namespace {

// A table of `rows` numbered records made by repeating one record's bytes
// (far quicker than appending them one by one).
QString bigTable(const QString &dir, int rows, int *headerLength, int *recordLength)
{
    const QString path = QDir(dir).filePath("grande.dbf");
    {
        // One row is written the normal way, which gives a valid header and a model record; the
        // rest is copied from its bytes.
        auto t = DbfFile::create(path, Schema{FieldDef::text("testo", 200), FieldDef::integer("n")});
        t->append({QStringLiteral("riga"), 0});
    }
    QByteArray b = dbftest::readFile(path);
    *headerLength = quint8(b[8]) | quint8(b[9]) << 8;
    *recordLength = quint8(b[10]) | quint8(b[11]) << 8;
    const QByteArray rec = b.mid(*headerLength, *recordLength);
    b.truncate(*headerLength);
    // Widening to qsizetype before multiplying keeps the product out of int range trouble, and
    // reserving once avoids repeated copying while the rows are appended.
    b.reserve(*headerLength + qsizetype(rows) * *recordLength + 1);
    for (int i = 0; i < rows; ++i) {
        b.append(rec);
        // The integer is the last field, so it fills the final four bytes of the row just added.
        // It is set to the record's own number, which lets the readers of this table recognise a
        // record by its contents.
        putLe32(b, int(b.size()) - 4, quint32(i + 1));
    }
    b.append(char(0x1A));
    // The header still counts the single model row; open checks this count against the file's
    // size.
    putLe32(b, 4, quint32(rows));
    EXPECT_TRUE(dbftest::writeFile(path, b));
    return path;
}

} // namespace

// Another program cuts the table short while we hold it open: every read
// gives the record as it was or a damaged-table error, never a crash.
TEST(DbfDamaged, CutShortWhileOpen)
{
    QTemporaryDir dir;
    int headerLength = 0, recordLength = 0;
    const int rows = 20000;   // some megabytes: more than the reader keeps
    // Cut inside a record (its last bytes, and the records after it on the
    // same page, would read as zeros from memory), on the first page or
    // far into the file, and on a page boundary.
    // Also with both fields kept in memory (an exclusive open).
    // Also found first by a scan of several threads over the live mapping.
    for (const bool scanFirst : {false, true})
    for (const bool columns : {false, true})
    for (const qint64 cutAt : {qint64(-10), qint64(-1000), qint64(16 * 4096)}) {
        SCOPED_TRACE(cutAt);
        SCOPED_TRACE(columns);
        SCOPED_TRACE(scanFirst);
        const QString path = bigTable(dir.path(), rows, &headerLength, &recordLength);
        // A negative cutAt means that many whole records plus half of the next: -10 gives 360 + 10
        // * 205 + 102 = 2512. A positive one is the offset itself.
        const qint64 cut = cutAt < 0 ? headerLength - cutAt * recordLength + recordLength / 2 : cutAt;
        // The records that are still complete: (2512 - 360) / 205 gives 10, and the page-boundary
        // cut at 65536 gives 317. Record kept + 1 is the first one that must be reported.
        const int kept = int((cut - headerLength) / recordLength);
        auto t = DbfFile::open(path, columns ? exclusive() : OpenOptions());
        ASSERT_EQ(t->recordCount(), rows);
        if (columns) {
            // Values held in memory would still be there after the cut. The reads below must
            // report the damage all the same, and not answer from the column.
            ASSERT_TRUE(t->keepColumn(0));
            ASSERT_TRUE(t->keepColumn(1));
        }
        // Reads the first record that will be lost while it is still whole, so the handle may have
        // its bytes or values at hand when it is asked again after the cut. Its text also serves
        // for comparison, since all rows share it.
        const Record before = t->read(kept + 1);
        EXPECT_EQ(t->readField(1, 1).toInt(), 1);
        // The cut is made by another process through the path, so the open handle gets no notice
        // of it.
        ASSERT_EQ(inChildProcess([&] {
                      if (::truncate(QFile::encodeName(path).constData(), cut) != 0)
                          _exit(1);
                  }),
                  0);
        const auto noop = [](int, const char *) {};
        if (scanFirst)
            EXPECT_EQ(errorKind([&] { t->visitRecordsInParallel(1, rows, noop, {}, 500); }), TableError::Kind::Damaged);
        // 0 means that no damage was met yet. The loop stops at the first error, and its position
        // must be exactly the first incomplete record: neither a good one refused nor a cut one
        // read as zeros.
        int damagedFrom = 0;
        for (int r = 1; r <= rows && !damagedFrom; ++r) {
            try {
                const Record rec = t->read(r);
                EXPECT_EQ(rec.at(1).toInt(), r);
                EXPECT_EQ(rec.at(0).toText(), before.at(0).toText()) << r;
                EXPECT_FALSE(t->isDeleted(r)) << r;
            } catch (const TableError &e) {
                EXPECT_EQ(e.kind(), TableError::Kind::Damaged) << r;
                damagedFrom = r;
            }
        }
        EXPECT_EQ(damagedFrom, kept + 1);
        QByteArray scratch;
        // The other ways of reading must agree with read: single fields, the deleted mark, chosen
        // fields and raw bytes, both at the cut and at the far end of the table.
        for (const int r : {kept + 1, rows})
            for (const auto &read : std::vector<std::function<void()>>{
                     [&] { t->read(r); }, [&] { t->readField(r, 0); }, [&] { t->isDeleted(r); },
                     [&] { t->read(r, {1}); }, [&] { t->rawRecord(r, scratch); }})
                EXPECT_EQ(errorKind(read), TableError::Kind::Damaged) << r;
        // The last argument is the smallest share of a thread. With all 20000 rows as the share
        // one thread does the work; with 500 the range can be split into as many as 40 parts. An
        // error met in a part has to reach the caller either way.
        for (const int threads : {1, 500})
            EXPECT_EQ(errorKind([&] { t->visitRecordsInParallel(1, rows, noop, {}, threads == 1 ? rows : 500); }),
                      TableError::Kind::Damaged);
        // What the file still holds reads as written.
        EXPECT_EQ(t->readField(kept, 1).toInt(), kept);
        EXPECT_EQ(qFromLittleEndian<qint32>(t->rawRecord(kept, scratch) + t->fieldOffset(1)), kept);
    }

    // Cut before anything was read: the first read already says so.
    auto again = DbfFile::open(bigTable(dir.path(), 100, &headerLength, &recordLength));
    // Leaves the header alone in the file, so even record 1 is gone, although it was there when
    // the table was opened.
    ASSERT_EQ(::truncate(QFile::encodeName(again->path()).constData(), headerLength), 0);
    EXPECT_EQ(errorKind([&] { again->read(1); }), TableError::Kind::Damaged);
}

// A scan by several threads hands every record over once, with its bytes,
// whatever the share of each thread and the bytes it asks for; a range the
// mapping does not hold to its end (the last records, rows appended after
// open) comes through the pages.
TEST(DbfVisit, InParallelHandsEveryRecordOverOnce)
{
    QTemporaryDir dir;
    int headerLength = 0, recordLength = 0;
    const int rows = 5000;
    // The append comes after the open, so record 5001 was not part of the file when the handle
    // looked at it first. The scans below include it.
    auto t = DbfFile::open(bigTable(dir.path(), rows, &headerLength, &recordLength), exclusive());
    t->append({QStringLiteral("dopo"), rows + 1});
    const int all = rows + 1;
    // The four bytes of the integer field, which hold the record's own number.
    const DbfFile::Bytes number{t->fieldOffset(1), 4};
    // The shares run from a single record to one more than the whole range holds, and the ranges
    // include a single record and one that ends with the appended row.
    for (const int minPerThread : {1, 7, 600, all, all + 1})
        for (const auto &[first, last] : std::vector<std::pair<int, int>>{{1, all}, {1, rows}, {2, 2}, {4000, all}}) {
            SCOPED_TRACE(minPerThread);
            SCOPED_TRACE(first);
            // Slot r counts the visits to record r; slot 0 stays at 0. The counters and the flag
            // are atomic because the callback runs on several threads at once, and it just sets a
            // flag, leaving the checks to this thread.
            std::vector<std::atomic<int>> seen(size_t(all) + 1);
            std::atomic<bool> wrong{false};
            t->visitRecordsInParallel(first, last, [&](int r, const char *rec) {
                ++seen[size_t(r)];
                // The first byte of a record is its deleted mark, a space while the record is
                // live. Together with the number it shows that the pointer stands at the start of
                // the right record.
                if (qFromLittleEndian<qint32>(rec + number.offset) != r || *rec != ' ')
                    wrong = true;
            }, std::vector<DbfFile::Bytes>{{0, 1}, number}, minPerThread);
            EXPECT_FALSE(wrong);
            // Exactly once inside the range and not at all outside it, so both a gap and an
            // overlap between two threads' shares are found.
            for (int r = 1; r <= all; ++r)
                ASSERT_EQ(seen[size_t(r)].load(), r >= first && r <= last ? 1 : 0) << r;
        }
    EXPECT_EQ(errorKind([&] { t->visitRecordsInParallel(0, 3, [](int, const char *) {}); }), TableError::Kind::Usage);
}

// The bytes of one field and the deleted marks of a range of records, read
// from the file by several threads: each record's in its place, whatever the
// range (rows appended and marks set after open included); a file cut short
// under them says Damaged.
TEST(DbfVisit, RecordBytesOfARangeReadFromTheFile)
{
    QTemporaryDir dir;
    int headerLength = 0, recordLength = 0;
    const int rows = 10000;
    const QString path = bigTable(dir.path(), rows, &headerLength, &recordLength);
    auto t = DbfFile::open(path, exclusive());
    t->append({QStringLiteral("dopo"), rows + 1});
    const int all = rows + 1;
    // Marks both ends, some records in between and the one appended after the open.
    for (const int r : {1, 4095, 4096, 5000, 9999, all})
        t->setDeleted(r, true);
    const DbfFile::Bytes number{t->fieldOffset(1), 4};
    for (const auto &[first, last] : std::vector<std::pair<int, int>>{{1, all}, {1, rows}, {2, 2}, {4000, all}}) {
        SCOPED_TRACE(first);
        SCOPED_TRACE(last);
        const int n = last - first + 1;
        // Filled with 'x' beforehand: a mark that was not written is then neither 0 nor 1, and an
        // unwritten number does not match its record.
        std::vector<char> out(size_t(n) * 4, 'x'), marks(size_t(n), 'x');
        t->readRecordBytes(first, last, number, out.data(), marks.data());
        for (int r = first; r <= last; ++r) {
            // The output is packed by position in the range, not by record number: with first =
            // 4000, record 4002 is at byte 8.
            ASSERT_EQ(qFromLittleEndian<qint32>(out.data() + size_t(r - first) * 4), r) << r;
            ASSERT_EQ(marks[size_t(r - first)], t->isDeleted(r) ? 1 : 0) << r;
        }
        // The marks are optional; leaving them out must not change the bytes of the field.
        std::vector<char> alone(size_t(n) * 4, 'x');
        t->readRecordBytes(first, last, number, alone.data());
        EXPECT_EQ(alone, out);
    }
    char one[4];
    EXPECT_EQ(errorKind([&] { t->readRecordBytes(0, 3, number, one); }), TableError::Kind::Usage);
    // Starts two bytes before the record's end and asks for four, so it would run into the next
    // record.
    EXPECT_EQ(errorKind([&] { t->readRecordBytes(1, 1, {recordLength - 2, 4}, one); }), TableError::Kind::Usage);

    // Leaves 9990 whole records. The full range must fail, while a range ending at record 9990 is
    // still complete in the file and must be read without an error.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), headerLength + qint64(rows - 10) * recordLength), 0);
    std::vector<char> out(size_t(all) * 4);
    EXPECT_EQ(errorKind([&] { t->readRecordBytes(1, all, number, out.data()); }), TableError::Kind::Damaged);
    EXPECT_NO_THROW(t->readRecordBytes(1, rows - 10, number, out.data()));
    // Slots count from 0, so record 9990 is in slot 9989, which is rows - 11.
    EXPECT_EQ(qFromLittleEndian<qint32>(out.data() + size_t(rows - 11) * 4), rows - 10);
}

// A field kept in memory reads as the file holds it, through every write of
// the handle; only an exclusive open keeps one.
TEST(DbfColumn, KeptFieldsReadAsTheRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("colonne.dbf");
    FieldDef maybe = FieldDef::number("forse", 8, 2);
    maybe.nullable = true;
    const Schema schema{FieldDef::text("nome", 12), FieldDef::number("importo", 10, 2), FieldDef::date("scadenza"),
                        FieldDef::logical("incasso"), FieldDef::memo("note"), FieldDef::integer("nrata"),
                        FieldDef::dateTime("codicecamb"), maybe};
    const int rows = 300;
    {
        auto t = DbfFile::create(path, schema);
        for (int r = 1; r <= rows; ++r)
            t->append({QStringLiteral("NOME %1").arg(r % 7), Decimal::fromUnits(r % 13 * 105, 2),
                       r % 5 ? Value(QDate(2024, 1, 31).addDays(r % 9)) : Value(QDate()), r % 3 == 0,
                       QStringLiteral("nota %1").arg(r), r, QDateTime(QDate(2024, 5, 1), QTime(r % 24, 0)),
                       r % 4 ? Value(dec("1.25")) : Value()});
    }
    // Returns the first place where a single-field read and a whole-record read disagree, or an
    // empty string when none does. Nulls are compared separately from the values.
    const auto sameAsRecords = [](const DbfFile &t) {
        for (int r = 1; r <= t.recordCount(); ++r) {
            const Record rec = t.read(r);
            for (int f = 0; f < t.schema().size(); ++f)
                if (!(t.readField(r, f) == rec.at(f)) || t.readField(r, f).isNull() != rec.at(f).isNull())
                    return QStringLiteral("record %1, field %2").arg(r).arg(f);
        }
        return QString();
    };
    {
        // keepColumn answers false on a handle without exclusive use instead of throwing: other
        // programs could write to the table, and a copy in memory would no longer match it.
        auto shared = DbfFile::open(path);
        EXPECT_FALSE(shared->keepColumn(0));
        EXPECT_FALSE(shared->keepsColumn(0));
    }
    auto t = DbfFile::open(path, exclusive());
    for (int f = 0; f < schema.size(); ++f)
        EXPECT_EQ(t->keepColumn(f), f != 4) << f;   // not the memo
    EXPECT_EQ(sameAsRecords(*t), QString());

    // From here the kept columns must follow each way of writing: single fields, a null, a whole
    // record, a deleted mark, an append that leaves out the later fields, and a change to the
    // record just appended.
    t->writeField(3, 0, QStringLiteral("NUOVO"));
    t->writeField(4, 7, Value());
    t->writeField(5, 7, dec("9.5"));
    t->write(6, {QStringLiteral("NOME 1"), dec("7"), QDate(2030, 1, 1), true, QStringLiteral("x"), 0,
                 QDateTime(QDate(2030, 1, 1), QTime(1, 2, 3)), dec("0")});
    t->setDeleted(7, true);
    const int added = t->append({QStringLiteral("AGGIUNTO"), dec("1"), QDate(2025, 1, 1)});
    t->writeField(added, 0, QStringLiteral("AGGIUNTO 2"));
    EXPECT_EQ(t->readField(3, 0).toText(), QStringLiteral("NUOVO"));
    EXPECT_TRUE(t->readField(4, 7).isNull());
    EXPECT_EQ(t->readField(5, 7).toDecimal(), dec("9.5"));
    EXPECT_EQ(t->readField(6, 2).toDate(), QDate(2030, 1, 1));
    EXPECT_EQ(t->readField(added, 0).toText(), QStringLiteral("AGGIUNTO 2"));
    EXPECT_EQ(sameAsRecords(*t), QString());

    // Removes record 7 and moves the later ones up by one, so columns held by record number no
    // longer fit and are given up. The field of the new record 7 reads 8, its old number.
    t->pack();
    EXPECT_FALSE(t->keepsColumn(0));
    EXPECT_EQ(t->readField(7, 5).toInt(), 8);
    ASSERT_TRUE(t->keepColumn(5));
    EXPECT_EQ(sameAsRecords(*t), QString());
    t->zap();
    EXPECT_FALSE(t->keepsColumn(5));
    // With no records left the call answers false, and the append that follows is read back from
    // the record as usual.
    EXPECT_FALSE(t->keepColumn(5));   // nothing to keep
    t->append({QStringLiteral("SOLO")});
    EXPECT_EQ(t->readField(1, 0).toText(), QStringLiteral("SOLO"));
}

// Heap in use, big blocks (which malloc maps apart) included.
size_t heapInUse()
{
    // Counts what was allocated through malloc. Pages of a file mapped directly into memory are
    // not part of it.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Reading a table end to end keeps a bounded amount of it in memory.
TEST(DbfRead, MemoryDoesNotGrowWithTheTable)
{
    QTemporaryDir dir;
    int headerLength = 0, recordLength = 0;
    const int rows = 150000;   // about 30 MB
    const QString path = bigTable(dir.path(), rows, &headerLength, &recordLength);
    // Measured after bigTable has returned, so the buffer it built the file in is already released
    // and does not raise the baseline.
    const size_t before = heapInUse();
    size_t peak = before;
    {
        OpenOptions o;
        o.readOnly = true;
        auto t = DbfFile::open(path, o);
        qint64 sum = 0;
        for (int r = 1; r <= rows; ++r) {
            sum += t->read(r).at(1).toInt();
            // Sampled every thousand records while the table is open. A reader that kept what it
            // read would climb steadily and be caught by one of the 150 samples.
            if (r % 1000 == 0)
                peak = std::max(peak, heapInUse());
        }
        // The numbers 1 to 150000 add up to 11250075000, more than 32 bits hold, hence the 64-bit
        // sum. It shows that the records were really read.
        EXPECT_EQ(sum, qint64(rows) * (rows + 1) / 2);
    }
    // 8 MiB, well below the roughly 30 MB of the file, so keeping the whole table in memory would
    // fail here.
    EXPECT_LT(peak - before, size_t(8) << 20);
}

// Three attempts in child processes: a file without permissions, a read-only file opened for
// writing, and the same file opened for reading, which must succeed. The children matter because a
// process that gave up root could not get it back for the tests that follow.
TEST(DbfDamaged, NoPermission)
{
    QTemporaryDir dir;
    makeSample(dir.path());
    const QString path = dir.filePath("base.dbf");
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
    const int permission = 10 + int(TableError::Kind::Permission);
    // Root is above file permissions: the check runs as an ordinary user
    // in a child process.
    const bool root = geteuid() == 0;
    EXPECT_EQ(inChildProcess([&] {
                  // The group goes first: once the user is no longer root, the process may not
                  // change its group. 97 is neither a coded TableError nor 0, so a failed switch
                  // is not mistaken for a result.
                  if (root && (setgid(65534) != 0 || setuid(65534) != 0))
                      _exit(97);
                  DbfFile::open(path);
              }),
              permission);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    // QTemporaryDir creates its folder for the owner alone, and the ordinary user could not reach
    // the file inside it. From here on the file's own mode decides.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    EXPECT_EQ(inChildProcess([&] {
                  if (root && (setgid(65534) != 0 || setuid(65534) != 0))
                      _exit(97);
                  DbfFile::open(path);   // for writing
              }),
              permission);
    EXPECT_EQ(inChildProcess([&] {
                  if (root && (setgid(65534) != 0 || setuid(65534) != 0))
                      _exit(97);
                  OpenOptions o;
                  o.readOnly = true;
                  auto t = DbfFile::open(path, o);
                  // A successful open is not enough: the contents must be readable too, and 96
                  // tells wrong contents apart from a refused open.
                  if (t->readField(2, 0).toText() != QStringLiteral("due"))
                      _exit(96);
              }),
              0);
}

// ---------------------------------------------------------------------------
// Locks across processes

TEST(DbfLocks, ExclusiveAndSharedAcrossProcesses)
{
    QTemporaryDir dir;
    makeSample(dir.path());
    const QString path = dir.filePath("base.dbf");
    // Here `exclusive` is a local variable that hides the helper function of that name, so it is
    // passed without parentheses.
    OpenOptions shared, exclusive;
    shared.lock = LockMode::Shared;
    exclusive.lock = LockMode::Exclusive;
    const int locked = 10 + int(TableError::Kind::Locked);
    {
        // While this handle holds the table exclusively, other opens are refused, including one
        // that would just read.
        auto mine = DbfFile::open(path, exclusive);
        EXPECT_EQ(inChildProcess([&] { DbfFile::open(path, shared); }), locked);
        EXPECT_EQ(inChildProcess([&] { DbfFile::open(path, exclusive); }), locked);
        OpenOptions ro = shared;
        ro.readOnly = true;
        EXPECT_EQ(inChildProcess([&] { DbfFile::open(path, ro); }), locked);
        // A second open in this same process is refused too.
        EXPECT_EQ(errorKind([&] { DbfFile::open(path, shared); }), TableError::Kind::Locked);
    }
    {
        // Shared holders get along with each other. An exclusive open is refused, and so is
        // create, which would otherwise replace a table that is in use.
        auto mine = DbfFile::open(path, shared);
        EXPECT_EQ(inChildProcess([&] { DbfFile::open(path, shared); }), 0);
        EXPECT_EQ(inChildProcess([&] { DbfFile::open(path, exclusive); }), locked);
        EXPECT_EQ(inChildProcess([&] { DbfFile::create(path, Schema{FieldDef::text("x", 1)}); }), locked);
    }
    // Both handles are gone by now, so nothing may remain locked.
    EXPECT_EQ(inChildProcess([&] { DbfFile::open(path, exclusive); }), 0);
    // The message says what happened.
    auto mine = DbfFile::open(path, exclusive);
    try {
        DbfFile::open(path, shared);
    } catch (const TableError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("esclusivo"))) << e.what();
    }
}

// ---------------------------------------------------------------------------
// Pack and zap

TEST(DbfPack, DropsDeletedRowsAndCompactsTheMemo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pack.dbf");
    auto t = DbfFile::create(path, sampleSchema());
    // Each memo has its own letter and length, except record 3, which has none. After the pack, a
    // memo attached to the wrong record or cut short is therefore noticed.
    for (int i = 1; i <= 6; ++i)
        t->append({QStringLiteral("riga %1").arg(i), Decimal(i), QDate(2024, 1, i), i % 2 == 0,
                   i == 3 ? QString() : QString(200 * i, QChar(u'a' + i)), i, QDateTime()});
    t->setDeleted(2, true);
    t->setDeleted(5, true);
    const qint64 memoBefore = QFileInfo(t->memoPath()).size();
    t->pack();
    auto check = [](DbfFile &f) {
        ASSERT_EQ(f.recordCount(), 4);
        // Maps new record numbers to old ones: with 2 and 5 removed, new record 2 is the old 3 and
        // new record 4 the old 6.
        const int kept[] = {1, 3, 4, 6};
        for (int r = 1; r <= 4; ++r) {
            const int i = kept[r - 1];
            const Record rec = f.read(r);
            EXPECT_FALSE(f.isDeleted(r));
            EXPECT_EQ(rec[0].toText(), QStringLiteral("riga %1").arg(i));
            EXPECT_EQ(rec[4].toText(), i == 3 ? QString() : QString(200 * i, QChar(u'a' + i)));
            EXPECT_EQ(rec[5].toInt(), i);
        }
    };
    check(*t);
    // The memos of the two deleted rows, 400 and 1000 characters, are not carried over.
    EXPECT_LT(QFileInfo(t->memoPath()).size(), memoBefore);
    // Still usable, still locked.
    t->append({QStringLiteral("dopo"), Decimal(9), QDate(), false, QStringLiteral("nota dopo"), 9, QDateTime()});
    // The pack put new files in the place of the old, so the exclusive hold must now cover the new
    // table; otherwise this open would succeed.
    EXPECT_EQ(inChildProcess([&] { DbfFile::open(path); }), 10 + int(TableError::Kind::Locked));
    EXPECT_EQ(t->readField(5, 4).toText(), QStringLiteral("nota dopo"));
    t.reset();
    auto again = DbfFile::open(path, exclusive());
    EXPECT_EQ(again->recordCount(), 5);
    again->zap();   // never leaves pack's files behind
    // Just the pair may remain: temporary files would show up in this list.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"pack.dbf", "pack.fpt"}));
}

// The folder sync after the last rename of a pack fails: the new pair is in
// place and the handle works on it, and closing it leaves no lock behind.
TEST(DbfPack, AFailedFolderSyncAfterTheRenamesLeavesTheHandleOnTheNewFiles)
{
    QTemporaryDir dir;
    // Makes tables with the same contents under different names, so that a pack takes the same
    // number of file operations on each. The counting below relies on that.
    auto make = [&](const QString &name) {
        const QString path = dir.filePath(name);
        auto t = DbfFile::create(path, sampleSchema(), exclusive());
        for (int i = 1; i <= 4; ++i)
            t->append({QStringLiteral("riga %1").arg(i), Decimal(i), QDate(2024, 1, i), false,
                       QString(100, QChar(u'a' + i)), i, QDateTime()});
        t->setDeleted(2, true);
        return t;
    };
    long calls = 0;
    {
        auto t = make("conta.dbf");
        // Put in place after the table has been made, so the count covers the pack alone. Its
        // total is the number of the pack's last operation.
        testing_support::FaultyFiles fs(dir.path());
        io::UseFileSystem use(fs);
        t->pack();
        calls = fs.calls();
    }
    const QString path = dir.filePath("pack.dbf");
    auto t = make("pack.dbf");
    {
        testing_support::FaultyFiles fs(dir.path());
        io::UseFileSystem use(fs);
        // The trial run on the twin table supplies the number, so the failure lands on the last
        // step without a fixed figure here that would go stale when pack changes.
        fs.failAt(calls);   // the folder sync after the table's rename
        EXPECT_THROW(t->pack(), TableError);
    }
    // pack threw, yet its result stands: four records less the deleted one, with "riga 3" moved up
    // to number 2.
    EXPECT_EQ(t->recordCount(), 3);
    EXPECT_EQ(t->readField(2, 0).toText(), QStringLiteral("riga 3"));
    t->append({QStringLiteral("dopo"), Decimal(9), QDate(), false, QStringLiteral("nota"), 9, QDateTime()});
    t.reset();
    // An exclusive open works just if the closed handle has given up its hold. The append made
    // after the failure is there as well, so it went to the new files and not to the replaced
    // ones.
    auto again = DbfFile::open(path, exclusive());
    EXPECT_EQ(again->recordCount(), 4);
    EXPECT_EQ(again->readField(4, 4).toText(), QStringLiteral("nota"));
}

// A table without memo file and nothing deleted is already packed: its file
// is left as it is (the archive windows pack at every opening). One with a
// deleted row, or cut short of its end-of-file byte, is still rewritten.
TEST(DbfPack, NothingToRemoveLeavesTheFileAsItIs)
{
    QTemporaryDir dir;
    const Schema plain{FieldDef::text("nome", 20), FieldDef::number("importo", 10, 2)};
    auto make = [&](const QString &name) {
        const QString path = dir.filePath(name);
        // The handle closes when the lambda returns, so callers can change the file's bytes or
        // open it exclusively.
        auto t = DbfFile::create(path, plain);
        for (int i = 1; i <= 50; ++i)
            t->append({QStringLiteral("riga %1").arg(i), Decimal(i)});
        return path;
    };
    auto bytes = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };

    const QString whole = make(QStringLiteral("intera.dbf"));
    {
        // An old last-update date: a rewrite would put today's there.
        QFile f(whole);
        // ReadWrite keeps the contents; opening with WriteOnly alone would empty the file first.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(1);
        f.write(QByteArray("\x63\x01\x01", 3));
    }
    const QByteArray before = bytes(whole);
    {
        auto t = DbfFile::open(whole, exclusive());
        t->pack();
        EXPECT_EQ(t->recordCount(), 50);
        EXPECT_EQ(t->read(50)[0].toText(), QStringLiteral("riga 50"));
    }
    // Compares the whole file, date bytes included, so even a rewrite that gives the same records
    // would be noticed.
    EXPECT_EQ(bytes(whole), before);
    EXPECT_FALSE(QFileInfo::exists(whole + QStringLiteral(".pack")));

    const QString oneDeleted = make(QStringLiteral("cancellata.dbf"));
    {
        auto t = DbfFile::open(oneDeleted, exclusive());
        // The same call now has something to remove, so the shortcut for an already packed table
        // must not apply.
        t->setDeleted(7, true);
        t->pack();
        EXPECT_EQ(t->recordCount(), 49);
    }
    EXPECT_EQ(DbfFile::open(oneDeleted)->recordCount(), 49);

    const QString noEof = make(QStringLiteral("senzafine.dbf"));
    QByteArray cut = bytes(noEof);
    // Makes sure that the byte removed next is the end-of-file mark and not part of the last
    // record.
    ASSERT_EQ(cut.back(), char(0x1A));
    cut.chop(1);
    {
        QFile f(noEof);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cut);
    }
    {
        auto t = DbfFile::open(noEof, exclusive());
        // Nothing is deleted here, but the mark is missing. The pack must not take the table for
        // finished, and the result is longer by exactly that one byte.
        t->pack();
    }
    const QByteArray mended = bytes(noEof);
    EXPECT_EQ(mended.size(), cut.size() + 1);
    EXPECT_EQ(mended.back(), char(0x1A));
}

// Both operations change which record a number stands for, which other holders of a shared table
// would not notice. They are refused with Usage, not Locked, because the handle was opened the
// wrong way, whether or not anyone else has the table open.
TEST(DbfPack, NeedsExclusiveUse)
{
    QTemporaryDir dir;
    makeSample(dir.path());
    OpenOptions shared;
    shared.lock = LockMode::Shared;
    auto t = DbfFile::open(dir.filePath("base.dbf"), shared);
    EXPECT_EQ(errorKind([&] { t->pack(); }), TableError::Kind::Usage);
    EXPECT_EQ(errorKind([&] { t->zap(); }), TableError::Kind::Usage);
}

// A pack cut short between its two renames: the new memo file is in place,
// the new table still under its temporary name. The next open finishes it;
// an earlier cut (both new files still beside) leaves the old pair.
TEST(DbfPack, InterruptedPackIsFinishedOrDropped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("base.dbf");
    makeSample(dir.path());
    {
        // Marks the row that the pack will drop, so the old and the new table can be told apart by
        // their record counts, 2 and 1.
        auto t = DbfFile::open(path);
        t->setDeleted(1, true);
    }
    // What pack would write, made with a copy.
    QTemporaryDir other;
    QFile::copy(path, other.filePath("base.dbf"));
    QFile::copy(dir.filePath("base.fpt"), other.filePath("base.fpt"));
    {
        // Packing copies in another folder yields the exact bytes of a finished pack, from which
        // each interrupted state can be laid out by hand.
        auto t = DbfFile::open(other.filePath("base.dbf"), exclusive());
        t->pack();
    }
    const QByteArray newTable = dbftest::readFile(other.filePath("base.dbf"));
    const QByteArray newMemo = dbftest::readFile(other.filePath("base.fpt"));

    // Cut before the memo's rename: both new files beside; dropped.
    dbftest::writeFile(path + ".nuovo", newTable);
    dbftest::writeFile(dir.filePath("base.fpt.nuovo"), newMemo);
    {
        // With both new files still beside the old pair, no rename has happened and the old table
        // and memo belong together. Opening keeps them and removes the new ones: two records, one
        // of them still marked as deleted.
        auto t = DbfFile::open(path);
        EXPECT_EQ(t->recordCount(), 2);
        EXPECT_EQ(t->readField(2, 1).toText(), QStringLiteral("una nota"));
    }
    EXPECT_FALSE(QFileInfo::exists(path + ".nuovo"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("base.fpt.nuovo")));

    // Cut between the renames: finished.
    dbftest::writeFile(path + ".nuovo", newTable);
    // The new memo now stands under its final name, while the new table still carries the suffix.
    // The table under the final name belongs to the old memo, so going back is no longer possible
    // and opening has to complete the second rename.
    dbftest::writeFile(dir.filePath("base.fpt"), newMemo);
    {
        auto t = DbfFile::open(path);
        ASSERT_EQ(t->recordCount(), 1);
        EXPECT_EQ(t->readField(1, 0).toText(), QStringLiteral("due"));
        EXPECT_EQ(t->readField(1, 1).toText(), QStringLiteral("una nota"));
    }
    EXPECT_FALSE(QFileInfo::exists(path + ".nuovo"));

    // While the table is open elsewhere (which may be packing it right now),
    // its new files are left alone.
    {
        // The child's open succeeds, since both are shared, but it must not touch the file with
        // the suffix: cleaning up is left to an open that finds nobody else holding the table.
        auto holder = DbfFile::open(path);
        dbftest::writeFile(path + ".nuovo", newTable);
        EXPECT_EQ(inChildProcess([&] { DbfFile::open(path); }), 0);
        EXPECT_TRUE(QFileInfo::exists(path + ".nuovo"));
    }
}

// Zap keeps the structure and removes the contents of both files. The memo shrinks to its 512-byte
// header, so the 500-character texts do not linger, and the next append starts again as record 1
// with a memo that a new handle can read.
TEST(DbfZap, EmptiesTableAndMemo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zap.dbf");
    auto t = DbfFile::create(path, sampleSchema());
    for (int i = 0; i < 5; ++i)
        t->append({QStringLiteral("x"), Decimal(i), QDate(), false, QString(500, QLatin1Char('z')), i, QDateTime()});
    t->zap();
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_EQ(QFileInfo(t->memoPath()).size(), 512);
    t->append({QStringLiteral("nuovo"), Decimal(1), QDate(), false, QStringLiteral("memo nuovo"), 1, QDateTime()});
    t.reset();
    auto again = DbfFile::open(path);
    ASSERT_EQ(again->recordCount(), 1);
    EXPECT_EQ(again->readField(1, 4).toText(), QStringLiteral("memo nuovo"));
}

// ---------------------------------------------------------------------------
// Tables others wrote, written by us

namespace {

// Copies a sample table (and its memo) into `dir`.
QString copySample(const QString &dir, const QString &relative, const QStringList &memoNames = {})
{
    // `relative` may name a subfolder, which is dropped in the copy, so a table and its memos end
    // up side by side. Memo names are passed as they are spelled on disk, because their case can
    // differ from the table's.
    const QString src = dbftest::fixtureDir() + QStringLiteral("/infused/") + relative;
    const QString dst = QDir(dir).filePath(QFileInfo(relative).fileName());
    QFile::copy(src, dst);
    // QFile::copy takes over the source's permissions, so a read-only sample would give a copy
    // that cannot be opened for writing.
    QFile(dst).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString &m : memoNames) {
        const QString ms = QFileInfo(src).absolutePath() + QLatin1Char('/') + m;
        QFile::copy(ms, QDir(dir).filePath(m));
        QFile(QDir(dir).filePath(m)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return dst;
}

} // namespace

// A written table no longer promises the compound index it had.
TEST(DbfForeign, WritingClearsTheStructuralIndexFlag)
{
    if (dbftest::fixtureDir().isEmpty())
        GTEST_SKIP() << "../shared/fixtures/dbf is absent";
    QTemporaryDir dir;
    const QString path = copySample(dir.path(), QStringLiteral("foxprodb/calls.dbf"), {QStringLiteral("calls.FPT")});
    // Checks that the sample has the flag to begin with; without it the check for 0 after the
    // write would prove nothing.
    ASSERT_EQ(quint8(dbftest::readFile(path)[28]) & 0x01, 0x01);
    {
        auto t = DbfFile::open(path);
        const int notes = t->schema().indexOf(QStringLiteral("NOTES"));
        // indexOf gives a negative result for an unknown name; stopping here keeps that from being
        // used as a field index.
        ASSERT_GE(notes, 0);
        t->writeField(1, notes, QStringLiteral("nota riscritta, più lunga di quella che c'era prima del cambio"));
    }
    EXPECT_EQ(quint8(dbftest::readFile(path)[28]) & 0x01, 0);
    auto t = DbfFile::open(path);
    EXPECT_EQ(t->readField(1, t->schema().indexOf(QStringLiteral("NOTES"))).toText(),
              QStringLiteral("nota riscritta, più lunga di quella che c'era prima del cambio"));
}

// Writing into dBase III and IV tables with their .dbt memos, and into a
// table in another code page.
TEST(DbfForeign, WriteOtherVariants)
{
    if (dbftest::fixtureDir().isEmpty())
        GTEST_SKIP() << "../shared/fixtures/dbf is absent";
    QTemporaryDir dir;
    {
        const QString path = copySample(dir.path(), QStringLiteral("dbase_83.dbf"), {QStringLiteral("dbase_83.dbt")});
        {
            auto t = DbfFile::open(path, exclusive());
            const int desc = t->schema().indexOf(QStringLiteral("DESC"));
            // A copy of the record with its memo text replaced, so the append has to write a new
            // memo in this variant's own format.
            Record r = t->read(1);
            r[desc] = QStringLiteral("nuova descrizione");
            t->append(r);
            t->setDeleted(1, true);
            // The new row was number 68 and record 1 is dropped, so 67 remain and the new row is
            // the last. Old record 10 becomes record 9, and its untouched memo must have come
            // along.
            t->pack();
        }
        auto t = DbfFile::open(path);
        EXPECT_EQ(t->recordCount(), 67);
        EXPECT_EQ(t->readField(67, t->schema().indexOf(QStringLiteral("DESC"))).toText(), QStringLiteral("nuova descrizione"));
        EXPECT_TRUE(t->readField(9, t->schema().indexOf(QStringLiteral("DESC"))).toText().startsWith(QStringLiteral("Once tasted")));
    }
    {
        const QString path = copySample(dir.path(), QStringLiteral("dbase_8b.dbf"), {QStringLiteral("dbase_8b.dbt")});
        {
            auto t = DbfFile::open(path);
            // Rewrites a memo in a file of the other .dbt format. The neighbouring record's memo
            // is read afterwards to show that it was not overwritten.
            t->writeField(2, 5, QStringLiteral("memo riscritto"));
        }
        auto t = DbfFile::open(path);
        EXPECT_EQ(t->readField(2, 5).toText(), QStringLiteral("memo riscritto"));
        EXPECT_EQ(t->readField(1, 5).toText(), QStringLiteral("First memo\r\n"));
    }
    {
        const QString path = copySample(dir.path(), QStringLiteral("cp1251.dbf"));
        {
            auto t = DbfFile::open(path);
            // The text is stored in the table's own code page, one byte for each letter, and not
            // in the one our new tables use. The byte check that follows would fail for UTF-8.
            t->writeField(1, 1, QStringLiteral("Номер"));
        }
        const QByteArray b = dbftest::readFile(path);
        EXPECT_TRUE(b.contains(QByteArray("\xcd\xee\xec\xe5\xf0")));   // Номер in Windows-1251
        auto t = DbfFile::open(path);
        EXPECT_EQ(t->readField(1, 1).toText(), QStringLiteral("Номер"));
    }
    {
        // dBase II: its own header layout.
        const QString path = copySample(dir.path(), QStringLiteral("dbase_02.dbf"));
        {
            auto t = DbfFile::open(path);
            // Appending a record just as it was read exercises this layout's count and record
            // positions; the copy becomes record 10.
            t->append(t->read(1));
        }
        auto t = DbfFile::open(path);
        EXPECT_EQ(t->recordCount(), 10);
        EXPECT_EQ(t->readField(10, 1).toText(), QStringLiteral("Stegman"));
    }
}

// The record read from row 1 is appended twice with its old number still in field 0. The table
// ignores that number and gives 78 and then 79, so the counter must move on between the two
// appends. The other fields are taken from the record unchanged.
TEST(DbfForeign, AutoincrementFieldsTakeTheNextValue)
{
    if (dbftest::fixtureDir().isEmpty())
        GTEST_SKIP() << "../shared/fixtures/dbf is absent";
    QTemporaryDir dir;
    const QString path = copySample(dir.path(), QStringLiteral("dbase_31.dbf"));
    {
        auto t = DbfFile::open(path);
        Record r = t->read(1);
        EXPECT_EQ(t->append(r), 78);
        EXPECT_EQ(t->append(r), 79);
    }
    auto t = DbfFile::open(path);
    EXPECT_EQ(t->readField(77, 0).toInt(), 77);
    EXPECT_EQ(t->readField(78, 0).toInt(), 78);
    EXPECT_EQ(t->readField(79, 0).toInt(), 79);
    EXPECT_EQ(t->readField(79, 1), t->readField(1, 1));
}

// Files that are not program tables (report layouts) keep their memo under
// their own extension, apart from a table of the same name.
TEST(DbfWrite, OwnMemoExtension)
{
    QTemporaryDir dir;
    OpenOptions own;
    own.lock = LockMode::Exclusive;
    // Given without the dot. Both create and open need it, since the default rule would look for a
    // memo belonging to the table of the same name.
    own.memoExtension = QStringLiteral("lym");
    {
        auto table = DbfFile::create(dir.filePath("cambiale.dbf"), sampleSchema());
        table->append({QStringLiteral("tabella"), Decimal(1), QDate(), false, QStringLiteral("memo della tabella"), 1, QDateTime()});
    }
    {
        auto layout = DbfFile::create(dir.filePath("cambiale.lyt"), Schema{FieldDef::memo("expr"), FieldDef::text("n", 3)}, own);
        EXPECT_TRUE(layout->memoPath().endsWith(QLatin1String("cambiale.lym")));
        layout->append({QStringLiteral("primo"), QStringLiteral("a")});
        layout->append({QStringLiteral("secondo"), QStringLiteral("b")});
        layout->setDeleted(1, true);
        // The pack also replaces the memo file and has to do so under the layout's own extension;
        // the table's memo, with the same base name, must be untouched, as the last check shows.
        layout->pack();
    }
    auto layout = DbfFile::open(dir.filePath("cambiale.lyt"), own);
    ASSERT_EQ(layout->recordCount(), 1);
    EXPECT_EQ(layout->readField(1, 0).toText(), QStringLiteral("secondo"));
    EXPECT_EQ(DbfFile::open(dir.filePath("cambiale.dbf"))->readField(1, 4).toText(), QStringLiteral("memo della tabella"));
}

// File names from systems that ignore case can arrive in any spelling. Create follows the case of
// the name it is given, and open must find both files when the spelling differs.
TEST(DbfForeign, FindsMemoFilesInAnyCase)
{
    QTemporaryDir dir;
    {
        auto t = DbfFile::create(dir.filePath("MAIUSC.DBF"), sampleSchema());
        EXPECT_TRUE(t->memoPath().endsWith(QLatin1String("MAIUSC.FPT")));
        t->append({QStringLiteral("a"), Decimal(1), QDate(), false, QStringLiteral("nota"), 1, QDateTime()});
    }
    // Mixed case on purpose: neither the all-upper nor the all-lower extension matches, so trying
    // just those two spellings would not find the memo.
    QFile::rename(dir.filePath("MAIUSC.FPT"), dir.filePath("maiusc.Fpt"));
    auto t = DbfFile::open(dir.filePath("maiusc.dbf"));   // the table itself in another case too
    EXPECT_EQ(t->readField(1, 4).toText(), QStringLiteral("nota"));
}
