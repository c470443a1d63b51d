// A filter that comes with the key its rows hold (Cursor::setFilter with a
// field and a key) shows exactly the rows the same filter shows alone, in
// the same order, through every change of the rows; and what the file
// knows about deleted marks after a pack.
#include "platform/table/session.h"
#include "tests/support/session_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <functional>

namespace {

using namespace tbl;
using namespace tbl::testing;

Schema schema()
{
    return Schema{FieldDef::text("nome", 10), FieldDef::dateTime("quando"), FieldDef::number("importo", 8, 2),
                  FieldDef::date("giorno"), FieldDef::logical("fatto")};
}

QDateTime ora(int minuti) { return QDateTime(QDate(2024, 3, 31), QTime(1, 0)).addSecs(60 * minuti); }

// Twelve rows in three print runs, not in time order, one run across a
// daylight-saving change (31/03/2024 at 02:00 in Italy), one row deleted.
QList<Record> righe()
{
    QList<Record> r;
    const int runs[] = {0, 90, 0, 30, 90, 90, 0, 30, 0, 90, 30, 0};
    for (int i = 0; i < 12; ++i)
        r.append(Record{Value(QStringLiteral("R%1").arg(i % 3)), Value(ora(runs[i])), dec(100 * (i + 1), 2),
                        Value(QDate(2024, 1, 1).addDays(i % 4)), Value(i % 2 == 0)});
    return r;
}

struct Tavolo {
    Tables t;
    Cursor *c = nullptr;
    Tavolo()
    {
        t.make(QStringLiteral("righe.dbf"), schema(), righe(), {7});
        c = &t.session.open(QStringLiteral("righe"), {}, OpenMode::Exclusive);
        c->addTag(QStringLiteral("nome"), QStringLiteral("nome"));
    }
};

// The same rows and order with the key as without it.
void confronta(Cursor &c, const Filter &filtro, int campo, const Value &chiave, const char *dove)
{
    SCOPED_TRACE(dove);
    c.setFilter(filtro);
    const std::vector<int> attesi = c.visibleRecnos();
    const int contati = c.count();
    c.setFilter(filtro, campo, chiave);
    EXPECT_EQ(c.visibleRecnos(), attesi);
    EXPECT_EQ(c.count(), contati);
    EXPECT_EQ(scanned(c), attesi);
    EXPECT_EQ(c.count(true), int(c.visibleRecnos(true).size()));
}

TEST(KeyedFilter, ShowsWhatTheFilterAloneShowsThroughEveryChange)
{
    Tavolo v;
    Cursor &c = *v.c;
    const int quando = c.fieldIndex(QStringLiteral("quando")), nome = c.fieldIndex(QStringLiteral("nome"));
    auto filtro = [&](const QDateTime &t, const QString &n) -> Filter {
        return [=](const RowView &r) { return r[quando].toDateTime() == t && (n.isEmpty() || r[nome].toText() == n); };
    };
    struct Caso {
        const char *nome;
        std::function<void()> cambia;
    };
    const Caso casi[] = {
        {"as written", [] {}},
        {"in the order of a tag", [&] { c.setOrder(QStringLiteral("nome")); }},
        {"in record order again", [&] { c.clearOrder(); }},
        {"a key changed, buffered", [&] {
             c.setBuffering(Buffering::Table);
             c.setAt(2, quando, Value(ora(30)));
         }},
        {"a row appended, buffered", [&] {
             c.appendBlank();
             c.set(quando, Value(ora(0)));
             c.set(nome, Value(QStringLiteral("R0")));
         }},
        {"a row deleted, buffered", [&] {
             c.go(1);
             c.deleteRow();
         }},
        {"committed", [&] { c.commit(); }},
        {"rolled back", [&] {
             c.session().begin();
             c.setAt(4, quando, Value(ora(0)));
             c.commit();
             c.session().rollback();
         }},
        {"deleted rows shown", [&] { c.setShowDeleted(true); }},
        {"packed", [&] {
             c.setShowDeleted(false);
             c.setBuffering(Buffering::None);
             c.pack();
         }},
        {"emptied", [&] { c.zap(); }},
    };
    for (const Caso &k : casi) {
        k.cambia();
        for (int run : {0, 30, 90, 45}) {
            SCOPED_TRACE(QStringLiteral("%1, run %2").arg(QString::fromLatin1(k.nome)).arg(run).toStdString());
            confronta(c, filtro(ora(run), {}), quando, Value(ora(run)), "every row of the run");
            confronta(c, filtro(ora(run), QStringLiteral("R0")), quando, Value(ora(run)), "and a name");
        }
        confronta(c, filtro(QDateTime(), {}), quando, Value(QDateTime()), "the empty date-time");
    }
}

TEST(KeyedFilter, KeysOfOtherKindsAndAFilterSetAgainWithoutTheKey)
{
    Tavolo v;
    Cursor &c = *v.c;
    const int importo = c.fieldIndex(QStringLiteral("importo")), giorno = c.fieldIndex(QStringLiteral("giorno")),
              fatto = c.fieldIndex(QStringLiteral("fatto"));
    confronta(c, [=](const RowView &r) { return r[importo].toDecimal() == text::Decimal(3); }, importo, dec(300, 2),
              "a number");
    confronta(c, [=](const RowView &r) { return r[giorno].toDate() == QDate(2024, 1, 2); }, giorno,
              Value(QDate(2024, 1, 2)), "a date");
    confronta(c, [=](const RowView &r) { return r[fatto].toBool(); }, fatto, Value(true), "a logical");
    // Set again without its key, the filter runs over every row once more.
    c.setFilter([=](const RowView &r) { return !r[fatto].toBool(); });
    EXPECT_EQ(c.count(), 6);
    c.clearFilter();
    EXPECT_EQ(c.count(), 11);
    EXPECT_THROW(c.setFilter([](const RowView &) { return true; }, 99, Value(true)), TableError);
}

TEST(KeyedFilter, AnOrderSetAgainOrNoFilterClearedLeavesTheRowsShown)
{
    Tavolo v;
    Cursor &c = *v.c;
    c.setOrder(QStringLiteral("nome"));
    const std::vector<int> prima = c.visibleRecnos();
    const std::vector<int> &mostrate = c.visibleRows();
    c.setOrder(QStringLiteral("NOME"));
    c.clearFilter();
    EXPECT_EQ(&c.visibleRows(), &mostrate);
    EXPECT_EQ(c.visibleRows(), prima);
    // Ignoring a filter that is not there is the same list.
    EXPECT_EQ(c.visibleRecnos(true), prima);
    c.go(7);
    EXPECT_TRUE(c.isDeleted());
    c.recall();
    EXPECT_EQ(c.count(true), 12);
    EXPECT_EQ(c.count(), 12);
}

// Whether some row holds a key in a range, deleted and filtered rows too,
// against a read of every row, through the changes a cursor makes; the
// order it seeks on lives beside a keyed filter of another field.
TEST(KeyedFilter, AKeyInARangeFoundAsAReadOfEveryRowFindsIt)
{
    Tavolo v;
    Cursor &c = *v.c;
    const int quando = c.fieldIndex(QStringLiteral("quando")), fatto = c.fieldIndex(QStringLiteral("fatto"));
    const auto letto = [&](const QDateTime &da, const QDateTime &a) {
        for (int r = 1; r <= c.recordCount(); ++r) {
            const QDateTime t = c.valueAt(r, quando).toDateTime();
            if (t.isValid() && t >= da && t <= a)
                return true;
        }
        return false;
    };
    const auto confrontaIntervalli = [&](const char *dove) {
        SCOPED_TRACE(dove);
        for (int run : {-1, 0, 29, 30, 31, 45, 89, 90, 91}) {
            const QDateTime da = ora(run).addSecs(-1), a = ora(run).addMSecs(999);
            EXPECT_EQ(c.holdsKeyBetween(quando, Value(da), Value(a)), letto(da, a)) << run;
            EXPECT_EQ(c.holdsKeyBetween(quando, Value(ora(run)), Value(ora(run))), letto(ora(run), ora(run))) << run;
        }
        // A range that is empty holds nothing.
        EXPECT_FALSE(c.holdsKeyBetween(quando, Value(ora(90)), Value(ora(0))));
    };
    // The row deleted in the file (7, run 0) is the only one of its second.
    c.setAt(7, quando, Value(ora(0).addSecs(5).addMSecs(300)));
    EXPECT_TRUE(c.holdsKeyBetween(quando, Value(ora(0).addSecs(5)), Value(ora(0).addSecs(5).addMSecs(999))));
    EXPECT_FALSE(c.holdsKeyBetween(quando, Value(ora(0).addSecs(6)), Value(ora(0).addSecs(6).addMSecs(999))));
    confrontaIntervalli("a deleted row");
    c.setFilter([=](const RowView &r) { return r[fatto].toBool(); }, fatto, Value(true));
    confrontaIntervalli("rows the keyed filter of another field hides");
    EXPECT_EQ(c.count(), 5);
    c.setBuffering(Buffering::Table);
    c.appendBlank();
    c.set(quando, Value(ora(45)));
    confrontaIntervalli("a row appended, buffered");
    c.setAt(1, quando, Value(ora(31)));
    confrontaIntervalli("a key changed, buffered");
    c.commit();
    confrontaIntervalli("committed");
    c.session().begin();
    c.setAt(2, quando, Value(ora(89)));
    c.commit();
    confrontaIntervalli("in a transaction");
    c.session().rollback();
    confrontaIntervalli("rolled back");
    EXPECT_EQ(c.count(), 5);
    c.setBuffering(Buffering::None);
    c.pack();
    confrontaIntervalli("packed");
    EXPECT_THROW(c.holdsKeyBetween(99, Value(ora(0)), Value(ora(0))), TableError);
}

// The order a close leaves for the next open of the same file answers as a
// read of the file does after every kind of change since: a write of this
// process through another handle, one by another program, a pack.
TEST(KeyedFilter, AKeyOrderLeftByACloseSeesEveryChangeOfTheFileSince)
{
    Tables t;
    const QString path = t.make(QStringLiteral("righe.dbf"), schema(), righe(), {7});
    int quando = -1;
    const auto tiene = [&](int minuti) {
        Cursor &c = t.session.open(QStringLiteral("righe"), {}, OpenMode::Exclusive);
        quando = c.fieldIndex(QStringLiteral("quando"));
        const bool out = c.holdsKeyBetween(quando, Value(ora(minuti)), Value(ora(minuti).addMSecs(999)));
        t.session.close(QStringLiteral("righe"));
        return out;
    };
    EXPECT_TRUE(tiene(30));
    EXPECT_FALSE(tiene(31));
    EXPECT_TRUE(tiene(30));   // from the order the close left
    {
        // This process, through a handle of its own.
        auto f = DbfFile::open(path, {.lock = LockMode::Exclusive});
        f->writeField(4, quando, Value(ora(31)));
        f->writeField(8, quando, Value(ora(31)));
        f->writeField(11, quando, Value(ora(31)));
    }
    EXPECT_TRUE(tiene(31));
    EXPECT_FALSE(tiene(30));
    {
        // Another program, straight into the file's bytes: record 2 (run 90)
        // over records 4, 8 and 11 (now 31), the same size. Its write comes
        // later than the close by more than a tick of the file system's clock.
        QThread::msleep(20);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(12);
        const int header = quint8(head[8]) | quint8(head[9]) << 8, length = quint8(head[10]) | quint8(head[11]) << 8;
        ASSERT_TRUE(f.seek(header + length));
        const QByteArray second = f.read(length);
        for (int recno : {4, 8, 11}) {
            ASSERT_TRUE(f.seek(header + qint64(recno - 1) * length));
            ASSERT_EQ(f.write(second), length);
        }
    }
    EXPECT_FALSE(tiene(31));
    EXPECT_TRUE(tiene(90));
    {
        Cursor &c = t.session.open(QStringLiteral("righe"), {}, OpenMode::Exclusive);
        c.setAt(1, quando, Value(ora(31)));
        EXPECT_TRUE(c.holdsKeyBetween(quando, Value(ora(31)), Value(ora(31))));
        // Record 1 deleted and packed away: no 31 left.
        c.go(1);
        c.deleteRow();
        c.pack();
        EXPECT_FALSE(c.holdsKeyBetween(quando, Value(ora(31)), Value(ora(31))));
        t.session.close(QStringLiteral("righe"));
    }
    EXPECT_FALSE(tiene(31));
    // Nor does a change left inside a transaction reach the next open.
    {
        t.session.begin();
        Cursor &c = t.session.open(QStringLiteral("righe"), {}, OpenMode::Exclusive);
        c.setAt(1, quando, Value(ora(31)));
        c.commit();
        EXPECT_TRUE(c.holdsKeyBetween(quando, Value(ora(31)), Value(ora(31))));
        t.session.close(QStringLiteral("righe"));
        t.session.rollback();
    }
    EXPECT_FALSE(tiene(31));
}

TEST(DeletedMarks, KnownAfterAPackUntilARowIsMarked)
{
    Tables t;
    t.make(QStringLiteral("righe.dbf"), schema(), righe(), {7});
    {
        auto f = DbfFile::open(t.path(QStringLiteral("righe.dbf")), {.lock = LockMode::Exclusive});
        EXPECT_FALSE(f->noneDeleted()) << "not known before a look";
        f->pack();
        EXPECT_TRUE(f->noneDeleted());
        EXPECT_EQ(f->recordCount(), 11);
        const QByteArray packed = t.bytes(QStringLiteral("righe.dbf"));
        f->pack();   // nothing to remove: the file stays as it is
        EXPECT_TRUE(f->noneDeleted());
        EXPECT_EQ(t.bytes(QStringLiteral("righe.dbf")), packed);
        f->setDeleted(3, false);
        EXPECT_TRUE(f->noneDeleted());
        f->append(righe().at(0));
        EXPECT_TRUE(f->noneDeleted());
        f->setDeleted(3, true);
        EXPECT_FALSE(f->noneDeleted());
        f->pack();
        EXPECT_TRUE(f->noneDeleted());
        f->reload();
        EXPECT_FALSE(f->noneDeleted()) << "read again: not known";
    }
    // A table shared with others: never known.
    auto shared = DbfFile::open(t.path(QStringLiteral("righe.dbf")), {.lock = LockMode::Shared});
    EXPECT_FALSE(shared->noneDeleted());
    shared.reset();
    // The cursor over a packed table sees every row, and the marks it sets.
    Cursor &c = t.session.open(QStringLiteral("righe"), QStringLiteral("altra"), OpenMode::Exclusive);
    c.pack();
    EXPECT_EQ(c.count(), c.recordCount());
    c.go(2);
    c.deleteRow();
    EXPECT_EQ(c.count(), c.recordCount() - 1);
    EXPECT_TRUE(c.isDeletedAt(2));
}

TEST(DeletedMarks, DecodingARecordsBytesGivesWhatAReadGives)
{
    Tables t;
    t.make(QStringLiteral("righe.dbf"), schema(), righe());
    auto f = DbfFile::open(t.path(QStringLiteral("righe.dbf")), {.lock = LockMode::Exclusive});
    QByteArray scratch;
    for (int r = 1; r <= f->recordCount(); ++r)
        for (int k = 0; k < f->schema().size(); ++k)
            EXPECT_EQ(f->decode(f->rawRecord(r, scratch), k), f->readField(r, k)) << r << " " << k;
    EXPECT_THROW(f->decode(f->rawRecord(1, scratch), 9), TableError);
}

} // namespace
