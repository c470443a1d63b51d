// Session transactions over the rollback journal: a change stopped at any
// of its writes is, after the next open, wholly there or wholly absent; a
// change that fails is undone in the program and the session goes on.
#include "platform/table/journal.h"
#include "platform/table/session.h"
#include "tests/support/session_test_support.h"

#include "tests/support/faultyfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace tbl;
using namespace tbl::testing;
using testing_support::FaultyFiles;
using testing_support::SimulatedCrash;

namespace {

// --- the folder's bytes ------------------------------------------------------

using Folder = std::map<QString, QByteArray>;   // every file but the journal, by name

Folder folderOf(const QString &dir)
{
    Folder out;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files)) {
        if (fi.fileName() == Journal::fileName())
            continue;
        QFile f(fi.absoluteFilePath());
        if (f.open(QIODevice::ReadOnly))
            out[fi.fileName()] = f.readAll();
    }
    return out;
}

// What differs, for the failure messages.
std::string differences(const Folder &now, const Folder &before, const Folder &after)
{
    std::string out;
    for (const auto &[name, bytes] : now) {
        const auto b = before.find(name);
        const auto a = after.find(name);
        out += name.toStdString() + (b != before.end() && b->second == bytes ? " =before" : " !before")
               + (a != after.end() && a->second == bytes ? " =after" : " !after") + "; ";
    }
    return out;
}

bool hasJournal(const QString &dir) { return QFile::exists(Journal::pathIn(dir)); }

// A table file ends with its end-of-file mark right after the last record
// its header counts.
bool endsAtItsCount(const QByteArray &b)
{
    if (b.size() < 32)
        return false;
    const qint64 count = qint64(quint8(b[4])) | qint64(quint8(b[5])) << 8 | qint64(quint8(b[6])) << 16
                         | qint64(quint8(b[7])) << 24;
    const qint64 header = quint8(b[8]) | quint8(b[9]) << 8;
    const qint64 record = quint8(b[10]) | quint8(b[11]) << 8;
    return b.size() == header + count * record + 1 && b.back() == char(0x1A);
}

// The next start: any open of a table plays a journal left behind.
void reopenEveryTable(const QString &dir)
{
    for (const QFileInfo &fi : QDir(dir).entryInfoList({QStringLiteral("*.dbf")}, QDir::Files)) {
        auto f = DbfFile::open(fi.absoluteFilePath());
        for (int r = 1; r <= f->recordCount(); ++r)
            f->read(r);
    }
}

// --- the tables and the changes ----------------------------------------------

Schema bills() { return Schema{FieldDef::text("nome", 20), FieldDef::number("importo", 10, 2), FieldDef::memo("note")}; }
Schema headers() { return Schema{FieldDef::text("nome", 20), FieldDef::number("quante", 4, 0)}; }

Value txt(const QString &s) { return Value(s); }
Value note(QChar c, int n) { return Value(QString(n, c)); }

void prepareBills(Tables &t, int rows = 4)
{
    QList<Record> r;
    for (int i = 1; i <= rows; ++i)
        r.append({txt(QStringLiteral("VECCHIA %1").arg(i)), dec(1000 * i, 2),
                  Value(QStringLiteral("note della %1").arg(i).repeated(i))});
    t.make(QStringLiteral("bills.dbf"), bills(), r);
}

void prepareHeaders(Tables &t, int rows = 6)
{
    QList<Record> r;
    for (int i = 1; i <= rows; ++i)
        r.append({txt(QStringLiteral("SERIE %1").arg(i)), dec(i, 0)});
    t.make(QStringLiteral("headers.dbf"), headers(), r);
}

void prepareBoth(Tables &t)
{
    prepareBills(t);
    prepareHeaders(t);
}

Cursor &bills(Session &s, OpenMode mode = OpenMode::Shared) { return s.use(QStringLiteral("bills"), {}, mode); }
Cursor &headersOf(Session &s) { return s.use(QStringLiteral("headers")); }

struct Scenario {
    const char *name;
    std::function<void(Tables &)> prepare;
    std::function<void(Session &)> change;
};

const std::vector<Scenario> &scenarios()
{
    static const std::vector<Scenario> all = {
        {"append, unbuffered", [](Tables &t) { prepareBills(t); },
         [](Session &s) {
             Cursor &b = bills(s);
             b.append({txt("NUOVA"), dec(12345, 2), note('n', 300)});
             s.close(QStringLiteral("bills"));
         }},
        {"append, buffered", [](Tables &t) { prepareBills(t); },
         [](Session &s) {
             Cursor &b = bills(s);
             b.setBuffering(Buffering::Table);
             for (int i = 0; i < 4; ++i)
                 b.append({txt(QStringLiteral("NUOVA %1").arg(i)), dec(100 * (i + 1), 0), note(QChar(u'a' + i), 70 * (i + 1))});
             b.commit();
             s.close(QStringLiteral("bills"));
         }},
        {"edit of fields", [](Tables &t) { prepareHeaders(t); },
         [](Session &s) {
             Cursor &h = headersOf(s);
             h.setBuffering(Buffering::Table);
             for (int r : {2, 4, 5}) {
                 h.go(r);
                 h.set(0, txt(QStringLiteral("CAMBIATA %1").arg(r)));
                 h.set(1, dec(100 + r, 0));
             }
             h.commit();
             s.close(QStringLiteral("headers"));
         }},
        {"edit of a record and its memo, growing", [](Tables &t) { prepareBills(t); },
         [](Session &s) {
             Cursor &b = bills(s);
             b.go(2);
             b.copyByPosition({txt("NUOVO NOME"), dec(77, 0), note('g', 400)});
             s.close(QStringLiteral("bills"));
         }},
        {"edit of a record and its memo, in place", [](Tables &t) { prepareBills(t); },
         [](Session &s) {
             Cursor &b = bills(s);
             b.go(3);
             b.copyByPosition({txt("ALTRO NOME"), dec(78, 0), Value(QStringLiteral("corte"))});
             s.close(QStringLiteral("bills"));
         }},
        {"delete marks on many rows", [](Tables &t) { prepareHeaders(t, 12); },
         [](Session &s) {
             Cursor &h = headersOf(s);
             h.setBuffering(Buffering::Table);
             for (int r = 2; r <= 10; ++r) {
                 h.go(r);
                 h.deleteRow();
             }
             h.commit();
             s.close(QStringLiteral("headers"));
         }},
        {"zap and refill", [](Tables &t) { prepareBills(t, 6); },
         [](Session &s) {
             Transaction tx(s);
             Cursor &b = bills(s, OpenMode::Exclusive);
             b.zap();
             for (int i = 0; i < 3; ++i)
                 b.append({txt(QStringLiteral("RIEMPITA %1").arg(i)), dec(i, 0), note('z', 90)});
             tx.commit();
             s.close(QStringLiteral("bills"));
         }},
        {"changes across two tables", prepareBoth,
         [](Session &s) {
             Transaction tx(s);
             Cursor &b = bills(s);
             Cursor &h = headersOf(s);
             b.setBuffering(Buffering::Table);
             for (int i = 0; i < 5; ++i)
                 b.append({txt(QStringLiteral("SERIE 7/%1").arg(i)), dec(100 * (i + 1), 0), note('n', 300)});
             b.go(1);
             b.set(QStringLiteral("note"), note('x', 500));
             b.go(2);
             b.deleteRow();
             h.append({txt("SERIE 7"), dec(5, 0)});
             tx.commit();
             s.close(QStringLiteral("bills"));
             s.close(QStringLiteral("headers"));
         }},
        {"a buffered commit of edits, marks, memos and appends", [](Tables &t) { prepareBills(t, 5); },
         [](Session &s) {
             Cursor &b = bills(s);
             b.addTag(QStringLiteral("nome"), QStringLiteral("nome"));
             b.setOrder(QStringLiteral("nome"));
             b.setBuffering(Buffering::Table);
             b.go(1);
             b.set(QStringLiteral("note"), note('m', 200));
             b.go(2);
             b.deleteRow();
             b.go(4);
             b.set(QStringLiteral("nome"), txt("AAA PRIMA"));
             for (int i = 0; i < 3; ++i)
                 b.append({txt(QStringLiteral("ZETA %1").arg(i)), dec(i, 0), note('p', 100)});
             b.commit();
             s.close(QStringLiteral("bills"));
         }},
    };
    return all;
}

// The folder before and after a change made with nothing stopping it, and
// how many changing calls it makes.
struct Reference {
    Folder before, after;
    long calls = 0;
};

Reference reference(const Scenario &sc)
{
    Reference out;
    Tables t;
    sc.prepare(t);
    out.before = folderOf(t.dir.path());
    FaultyFiles fs(t.dir.path());
    {
        io::UseFileSystem use(fs);
        sc.change(t.session);
    }
    out.calls = fs.calls();
    out.after = folderOf(t.dir.path());
    return out;
}

std::unique_ptr<Session> sessionIn(const Tables &t)
{
    auto s = std::make_unique<Session>();
    s->settings().defaultFolder = t.dir.path();
    s->settings().defaultMode = OpenMode::Shared;
    return s;
}

// The change stopped at its n-th changing call (a crash or a power cut),
// then the next start: whole or none, no journal left, clean tables.
void stopAndReopen(const Scenario &sc, const Reference &ref, long n, const std::function<void(FaultyFiles &)> &arm,
                   const std::string &how)
{
    Tables t;
    sc.prepare(t);
    FaultyFiles fs(t.dir.path());
    arm(fs);
    {
        io::UseFileSystem use(fs);
        auto s = sessionIn(t);
        try {
            sc.change(*s);
        } catch (const SimulatedCrash &) {
        }
        s.reset();   // dies: nothing it does now reaches the disk
    }
    ASSERT_TRUE(fs.triggered()) << sc.name << ": " << how << " " << n;
    reopenEveryTable(t.dir.path());
    const Folder now = folderOf(t.dir.path());
    EXPECT_TRUE(now == ref.before || now == ref.after)
        << sc.name << ": " << how << " at call " << n << " of " << ref.calls << ": "
        << differences(now, ref.before, ref.after);
    EXPECT_FALSE(hasJournal(t.dir.path())) << sc.name << ": " << how << " " << n;
    for (const auto &[name, bytes] : now)
        if (name.endsWith(QLatin1String(".dbf")))
            EXPECT_TRUE(endsAtItsCount(bytes)) << sc.name << ": " << how << " " << n << ": " << name.toStdString();
}

} // namespace

// --- crashes and power cuts at every write -------------------------------------

TEST(Transaction, EveryChangeStoppedAtEveryWriteIsWholeOrNone)
{
    for (const Scenario &sc : scenarios()) {
        const Reference ref = reference(sc);
        ASSERT_GT(ref.calls, 3) << sc.name;
        ASSERT_NE(ref.before, ref.after) << sc.name;
        for (long n = 1; n <= ref.calls; ++n)
            stopAndReopen(sc, ref, n, [n](FaultyFiles &fs) { fs.crashAt(n); }, "crash");
    }
}

TEST(Transaction, EveryChangeCutByAPowerFailureIsWholeOrNone)
{
    // What was not synced is lost, all of it (seed 0) or some of it.
    for (const Scenario &sc : scenarios()) {
        const Reference ref = reference(sc);
        for (unsigned seed : {0u, 1u, 2u, 3u})
            for (long n = 1; n <= ref.calls; ++n)
                stopAndReopen(sc, ref, n, [n, seed](FaultyFiles &fs) { fs.powerCutAt(n, seed); },
                              "power cut (seed " + std::to_string(seed) + ")");
    }
}

TEST(Transaction, PowerCutDropsWhatWasNotSynced)
{
    // The test file system itself: an unsynced write is lost, a synced one
    // stays; a file made since the folder's sync goes.
    QTemporaryDir dir;
    const QString a = QDir(dir.path()).filePath(QStringLiteral("a")), b = QDir(dir.path()).filePath(QStringLiteral("b"));
    FaultyFiles fs(dir.path());
    fs.powerCutAt(5);
    io::UseFileSystem use(fs);
    QFile(a).open(QIODevice::WriteOnly);
    const int fa = fs.open(a, true, false, false), fb = fs.open(b, true, true, false);
    fs.writeAt(fa, "synced", 6, 0, a);          // 1
    fs.sync(fa, a);                             // 2
    fs.writeAt(fa, "LOST", 4, 0, a);            // 3
    fs.writeAt(fb, "gone", 4, 0, b);            // 4
    EXPECT_THROW(fs.sync(fb, b), SimulatedCrash);   // 5: the power goes
    fs.close(fa);
    fs.close(fb);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("synced"));
    EXPECT_FALSE(QFile::exists(b));
}

// --- failures in the program ---------------------------------------------------

namespace {

// The table of a cursor as its files hold it, read from a copy (the
// cursor may hold it exclusively).
std::unique_ptr<DbfFile> copyOf(Cursor &c, const QTemporaryDir &tmp)
{
    QStringList files{c.path()};
    if (!c.file().memoPath().isEmpty())
        files << c.file().memoPath();
    for (const QString &f : files) {
        const QString to = QDir(tmp.path()).filePath(QFileInfo(f).fileName());
        QFile::remove(to);
        QFile::copy(f, to);
    }
    return DbfFile::open(QDir(tmp.path()).filePath(QFileInfo(c.path()).fileName()),
                         OpenOptions{.lock = LockMode::Shared, .readOnly = true});
}

// Every row a cursor reads (pending ones aside) is the file's, and its
// order follows the keys.
void expectCursorsReadTheFiles(Session &s)
{
    for (const QString &alias : s.aliases()) {
        Cursor &c = s.cursor(alias);
        QTemporaryDir tmp;
        auto f = copyOf(c, tmp);
        const int pendingNew = c.recordCount() - f->recordCount();
        EXPECT_GE(pendingNew, 0) << alias.toStdString();
        QByteArray scratch;
        for (int r = 1; r <= f->recordCount(); ++r)
            if (c.storedBytesAt(r, 0, scratch))   // not pending
                EXPECT_EQ(c.recordAt(r), f->read(r)) << alias.toStdString() << " row " << r;
        if (!c.order().isEmpty()) {
            const std::vector<int> rows = c.visibleRecnos();
            for (size_t i = 1; i < rows.size(); ++i)
                EXPECT_LE(c.valueAt(rows[i - 1], 0).toText(), c.valueAt(rows[i], 0).toText()) << alias.toStdString();
        }
    }
}

} // namespace

TEST(Transaction, AFailedWriteRollsBackInTheProgramAndTheSessionGoesOn)
{
    for (const Scenario &sc : scenarios()) {
        const Reference ref = reference(sc);
        for (long n = 1; n <= ref.calls; ++n) {
            Tables t;
            sc.prepare(t);
            auto s = sessionIn(t);
            FaultyFiles fs(t.dir.path());
            fs.failAt(n);
            bool threw = false;
            {
                io::UseFileSystem use(fs);
                try {
                    sc.change(*s);
                } catch (const TableError &) {
                    threw = true;
                }
            }
            ASSERT_TRUE(fs.triggered()) << sc.name << " " << n;
            const Folder now = folderOf(t.dir.path());
            // A failure before the commit point undoes the change; one after
            // it (the folder's sync of the removed journal) leaves it made.
            EXPECT_TRUE(threw ? now == ref.before : now == ref.after)
                << sc.name << ": failed at call " << n << ", threw " << threw << ": "
                << differences(now, ref.before, ref.after);
            EXPECT_FALSE(hasJournal(t.dir.path())) << sc.name << " " << n;
            EXPECT_FALSE(s->inTransaction()) << sc.name << " " << n;
            expectCursorsReadTheFiles(*s);
            // The session goes on: what is still pending is written, and
            // the change made again gives the same files.
            s->closeAll();
            if (folderOf(t.dir.path()) == ref.before)
                sc.change(*s);
            EXPECT_TRUE(folderOf(t.dir.path()) == ref.after) << sc.name << ": made again after failing at " << n;
        }
    }
}

TEST(Transaction, ACommitThatFailsHalfWayLeavesEveryRowPending)
{
    const auto pendingChange = [](Tables &t) -> Cursor & {
        prepareBills(t, 5);
        Cursor &b = bills(t.session);
        b.setBuffering(Buffering::Table);
        b.go(1);
        b.set(QStringLiteral("note"), note('m', 200));
        b.go(3);
        b.deleteRow();
        for (int i = 0; i < 3; ++i)
            b.append({txt(QStringLiteral("NUOVA %1").arg(i)), dec(i, 0), note('p', 100)});
        return b;
    };
    long total = 0;
    {
        Tables t;
        Cursor &b = pendingChange(t);
        FaultyFiles fs(t.dir.path());
        io::UseFileSystem use(fs);
        b.commit();
        total = fs.calls();
    }
    ASSERT_GT(total, 10);
    Tables t;
    Cursor &b = pendingChange(t);
    const Folder before = folderOf(t.dir.path());
    FaultyFiles fs(t.dir.path());
    fs.failAt(total / 2);
    {
        io::UseFileSystem use(fs);
        EXPECT_THROW(b.commit(), TableError);
    }
    EXPECT_EQ(folderOf(t.dir.path()), before);
    EXPECT_TRUE(b.hasPending());
    EXPECT_EQ(b.recordCount(), 8);
    EXPECT_EQ(b.valueAt(1, 2).toText(), QString(200, QChar('m')));
    EXPECT_TRUE(b.isDeletedAt(3));
    EXPECT_EQ(b.valueAt(7, 0).toText(), QStringLiteral("NUOVA 1"));
    ASSERT_TRUE(b.commit());
    t.session.close(QStringLiteral("bills"));
    auto f = DbfFile::open(t.path(QStringLiteral("bills.dbf")));
    EXPECT_EQ(f->recordCount(), 8);
    EXPECT_EQ(f->readField(1, 2).toText(), QString(200, QChar('m')));
    EXPECT_TRUE(f->isDeleted(3));
    EXPECT_EQ(f->readField(8, 0).toText(), QStringLiteral("NUOVA 2"));
}

TEST(Transaction, AFailedRollbackRefusesWritesUntilTheTablesAreReopened)
{
    Tables t;
    prepareBoth(t);
    const Folder before = folderOf(t.dir.path());
    Cursor &b = bills(t.session);
    Cursor &h = headersOf(t.session);
    FaultyFiles fs(t.dir.path());
    {
        io::UseFileSystem use(fs);
        Transaction tx(t.session);
        b.go(1);
        b.set(QStringLiteral("nome"), txt("CAMBIATA"));
        h.append({txt("NUOVA"), dec(1, 0)});
        // The disk goes away: the next write fails, and so does the rollback.
        fs.failFrom(1);
        EXPECT_THROW(b.set(QStringLiteral("note"), note('q', 300)), TableError);
    }
    EXPECT_TRUE(hasJournal(t.dir.path()));   // hot, for the next open
    EXPECT_FALSE(t.session.inTransaction());
    // The disk is back, but the session refuses writes and transactions.
    EXPECT_THROW(b.set(QStringLiteral("nome"), txt("ANCORA")), TableError);
    EXPECT_THROW(h.append({txt("ANCORA"), dec(2, 0)}), TableError);
    EXPECT_THROW(Transaction(t.session), TableError);
    EXPECT_FALSE(b.hasPending());
    // Closing every table and opening them again puts the files back.
    t.session.closeAll();
    Cursor &again = bills(t.session);
    EXPECT_FALSE(hasJournal(t.dir.path()));
    EXPECT_EQ(again.get(QStringLiteral("nome")).toText(), QStringLiteral("VECCHIA 1"));
    t.session.closeAll();
    EXPECT_EQ(folderOf(t.dir.path()), before);
    Cursor &c = headersOf(t.session);
    c.append({txt("DOPO"), dec(3, 0)});
    EXPECT_EQ(c.recordCount(), 7);
}

// --- nesting -----------------------------------------------------------------------

TEST(Transaction, NestedGuardsJoinAndAnInnerRollbackUndoesTheWhole)
{
    Tables t;
    prepareBoth(t);
    const Folder before = folderOf(t.dir.path());
    Cursor &b = bills(t.session);
    Cursor &h = headersOf(t.session);
    {
        // Inner commit, outer commit: one change.
        Transaction outer(t.session);
        h.append({txt("A"), dec(1, 0)});
        {
            Transaction inner(t.session);
            b.append({txt("B"), dec(2, 0), note('b', 80)});
            inner.commit();
        }
        EXPECT_TRUE(t.session.inTransaction());
        EXPECT_TRUE(hasJournal(t.dir.path()));
        outer.commit();
    }
    EXPECT_FALSE(hasJournal(t.dir.path()));
    EXPECT_EQ(b.recordCount(), 5);
    const Folder once = folderOf(t.dir.path());
    {
        // An inner guard left without commit: the whole goes, and until the
        // outer guard ends nothing more is written.
        Transaction outer(t.session);
        h.append({txt("C"), dec(3, 0)});
        try {
            Transaction inner(t.session);
            b.go(1);
            b.set(QStringLiteral("note"), note('c', 300));
            throw std::runtime_error("interrotta");
        } catch (const std::runtime_error &) {
        }
        EXPECT_FALSE(t.session.inTransaction());
        EXPECT_EQ(folderOf(t.dir.path()), once);
        EXPECT_EQ(h.recordCount(), 7);
        EXPECT_THROW(h.append({txt("D"), dec(4, 0)}), TableError);
        EXPECT_THROW(b.set(QStringLiteral("nome"), txt("E")), TableError);
        EXPECT_THROW(Transaction(t.session), TableError);
        EXPECT_THROW(outer.commit(), TableError);
    }
    EXPECT_EQ(folderOf(t.dir.path()), once);
    // After it, the session writes again.
    h.append({txt("F"), dec(5, 0)});
    EXPECT_EQ(h.recordCount(), 8);
    {
        // The outer guard left without commit after an inner commit.
        Transaction outer(t.session);
        {
            Transaction inner(t.session);
            b.append({txt("G"), dec(6, 0), note('g', 80)});
            inner.commit();
        }
    }
    EXPECT_EQ(b.recordCount(), 5);
    EXPECT_NE(folderOf(t.dir.path()), before);
}

// --- the cursors after a rollback ----------------------------------------------------

TEST(Transaction, ARollbackGivesTheCursorsBackTheirBuffersAndTheFiles)
{
    Tables t;
    prepareBills(t, 6);
    prepareHeaders(t);
    Cursor &b = bills(t.session);
    Cursor &h = headersOf(t.session);
    b.addTag(QStringLiteral("nome"), QStringLiteral("nome"));
    b.setOrder(QStringLiteral("nome"));
    b.setBuffering(Buffering::Table);
    h.setBuffering(Buffering::Table);
    // Pending before the transaction: one edit, one new row on each.
    b.go(2);
    b.set(QStringLiteral("nome"), txt("PRIMA DELL'INIZIO"));
    b.appendBlank();
    b.set(QStringLiteral("nome"), txt("NUOVA PRIMA"));
    h.go(1);
    h.set(QStringLiteral("quante"), dec(99, 0));
    const Folder before = folderOf(t.dir.path());
    {
        Transaction tx(t.session);
        b.commit();                      // the rows pending before go in the transaction
        b.go(5);
        b.set(QStringLiteral("note"), note('t', 300));
        b.appendBlank();
        b.set(QStringLiteral("nome"), txt("NUOVA DURANTE"));
        b.commit();
        b.go(3);
        b.set(QStringLiteral("nome"), txt("PENDENTE DURANTE"));
        b.go(8);                         // on a row appended in the transaction
        EXPECT_EQ(b.get(QStringLiteral("nome")).toText(), QStringLiteral("NUOVA DURANTE"));
    }
    EXPECT_EQ(folderOf(t.dir.path()), before);
    // bills: the buffer it had at the beginning, nothing since.
    EXPECT_EQ(b.recordCount(), 7);
    EXPECT_TRUE(b.hasPending());
    EXPECT_EQ(b.valueAt(2, 0).toText(), QStringLiteral("PRIMA DELL'INIZIO"));
    EXPECT_EQ(b.valueAt(7, 0).toText(), QStringLiteral("NUOVA PRIMA"));
    EXPECT_EQ(b.valueAt(3, 0).toText(), QStringLiteral("VECCHIA 3"));
    EXPECT_EQ(b.valueAt(5, 2).toText(), QStringLiteral("note della 5").repeated(5));
    EXPECT_TRUE(b.eof());   // the row it was on is gone
    // Its order follows the rows again.
    EXPECT_TRUE(b.seek(Value(QStringLiteral("NUOVA PRIMA"))));
    EXPECT_EQ(b.recno(), 7);
    EXPECT_FALSE(b.seek(Value(QStringLiteral("NUOVA DURANTE"))));
    // headers did not change in the transaction: its pending row stayed pending.
    EXPECT_TRUE(h.hasPending());
    EXPECT_EQ(h.valueAt(1, 1).toDecimal(), Decimal(99));
    expectCursorsReadTheFiles(t.session);
    // And all of it is written afterwards.
    t.session.closeAll();
    auto f = DbfFile::open(t.path(QStringLiteral("bills.dbf")));
    EXPECT_EQ(f->recordCount(), 7);
    EXPECT_EQ(f->readField(7, 0).toText(), QStringLiteral("NUOVA PRIMA"));
}

TEST(Transaction, ACommitLeavesTheBuffersOfUnchangedCursorsAlone)
{
    Tables t;
    prepareBoth(t);
    Cursor &b = bills(t.session);
    Cursor &h = headersOf(t.session);
    h.setBuffering(Buffering::Table);
    h.go(2);
    h.set(QStringLiteral("nome"), txt("IN ATTESA"));
    {
        Transaction tx(t.session);
        b.append({txt("NUOVA"), dec(1, 0), note('n', 10)});
        tx.commit();
    }
    EXPECT_TRUE(h.hasPending());
    EXPECT_EQ(t.reader(QStringLiteral("headers.dbf"))->readField(2, 0).toText(), QStringLiteral("SERIE 2"));
    EXPECT_EQ(t.reader(QStringLiteral("bills.dbf"))->recordCount(), 5);
}

TEST(Transaction, AReaderOfATableCutBackByARollbackDoesNotCrash)
{
    // Enough rows that the records are read through the mapping.
    Tables t;
    QList<Record> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.append({txt(QStringLiteral("RIGA %1").arg(i)), dec(i, 0)});
    t.make(QStringLiteral("headers.dbf"), headers(), rows);
    Cursor &h = headersOf(t.session);
    std::unique_ptr<DbfFile> reader;
    {
        Transaction tx(t.session);
        h.go(10);
        h.set(0, txt("CAMBIATA"));
        for (int i = 0; i < 300; ++i)
            h.append({txt(QStringLiteral("NUOVA %1").arg(i)), dec(i, 0)});
        // Another reader opens meanwhile: the journal's writer is alive, so
        // it is not played back; the reader sees the change under way.
        reader = t.reader(QStringLiteral("headers.dbf"));
        EXPECT_TRUE(hasJournal(t.dir.path()));
        EXPECT_EQ(reader->recordCount(), 3300);
        EXPECT_EQ(reader->readField(3200, 0).toText(), QStringLiteral("NUOVA 199"));
    }
    EXPECT_EQ(t.reader(QStringLiteral("headers.dbf"))->recordCount(), 3000);
    // The rows the rollback cut off are gone under the reader: an error,
    // not a crash; the rows still there read as restored.
    EXPECT_THROW(reader->read(3200), TableError);
    EXPECT_EQ(reader->readField(10, 0).toText(), QStringLiteral("RIGA 10"));
    // The session's own cursor reads the restored file.
    EXPECT_EQ(h.recordCount(), 3000);
    EXPECT_EQ(h.valueAt(10, 0).toText(), QStringLiteral("RIGA 10"));
    h.goBottom();
    EXPECT_EQ(h.recno(), 3000);
}

// --- hot and live journals --------------------------------------------------------------

TEST(Transaction, ALiveJournalIsNotPlayedBackByAnotherOpen)
{
    Tables t;
    prepareBoth(t);
    t.make(QStringLiteral("other.dbf"), headers(), {{txt("X"), dec(1, 0)}});
    Cursor &b = bills(t.session);
    Transaction tx(t.session);
    b.go(1);
    b.set(QStringLiteral("note"), note('v', 400));
    ASSERT_TRUE(hasJournal(t.dir.path()));
    // Another session of this process, and plain opens, leave it alone.
    Session other;
    other.settings().defaultFolder = t.dir.path();
    other.settings().defaultMode = OpenMode::Shared;
    Cursor &o = other.open(QStringLiteral("other"));
    // (Its own transactions wait: one journal per folder at a time.)
    EXPECT_THROW(o.append({txt("Y"), dec(2, 0)}), TableError);
    EXPECT_TRUE(hasJournal(t.dir.path()));
    EXPECT_EQ(recoverTransactions(t.dir.path()), QStringList());
    EXPECT_EQ(t.reader(QStringLiteral("bills.dbf"))->readField(1, 2).toText(), QString(400, QChar('v')));
    tx.commit();
    EXPECT_FALSE(hasJournal(t.dir.path()));
    EXPECT_EQ(t.reader(QStringLiteral("bills.dbf"))->readField(1, 2).toText(), QString(400, QChar('v')));
}

TEST(Transaction, AJournalLeftByAKilledWriterIsPlayedBack)
{
    Tables t;
    prepareBoth(t);
    const Folder before = folderOf(t.dir.path());
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer: changes both tables, then is killed before its commit.
        Session s;
        s.settings().defaultFolder = t.dir.path();
        try {
            Transaction tx(s);
            Cursor &b = bills(s);
            Cursor &h = headersOf(s);
            for (int i = 0; i < 20; ++i)
                b.append({txt(QStringLiteral("FIGLIA %1").arg(i)), dec(i, 0), note('f', 100)});
            h.go(1);
            h.deleteRow();
            ::raise(SIGKILL);
        } catch (...) {
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_TRUE(hasJournal(t.dir.path()));
    EXPECT_NE(folderOf(t.dir.path()), before);
    // The next open of any table of the folder puts both back.
    Cursor &h = headersOf(t.session);
    EXPECT_FALSE(hasJournal(t.dir.path()));
    EXPECT_FALSE(h.isDeletedAt(1));
    EXPECT_EQ(folderOf(t.dir.path()), before);
}

namespace {

// A journal as a crash leaves it: a change of rows `row` and `row` + 1 of
// the headers stopped after its first table write (calls: the journal's
// making, its first entries (the file, row `row`, the header), their sync
// and the folder's, the write of row `row`; the sixth, the header's, never
// happens).
// Returns the folder as it was before the change.
Folder crashedAfterTheFirstTableWrite(Tables &t, int row = 1)
{
    if (!QFile::exists(t.path(QStringLiteral("headers.dbf"))))
        prepareBoth(t);
    const Folder before = folderOf(t.dir.path());
    FaultyFiles fs(t.dir.path());
    fs.crashAt(6);
    {
        io::UseFileSystem use(fs);
        auto s = sessionIn(t);
        try {
            Transaction tx(*s);
            Cursor &h = headersOf(*s);
            h.go(row);
            h.set(0, txt("MEZZA"));
            h.go(row + 1);
            h.set(0, txt("MEZZA"));
        } catch (const SimulatedCrash &) {
        }
        s.reset();
    }
    return before;
}

QByteArray journalBytes(const Tables &t)
{
    QFile f(Journal::pathIn(t.dir.path()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeJournal(const Tables &t, const QByteArray &bytes)
{
    QFile f(Journal::pathIn(t.dir.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Where each entry of a journal begins (after its magic and salt).
std::vector<qsizetype> entryStarts(const QByteArray &j)
{
    std::vector<qsizetype> out;
    for (qsizetype at = 16; at + 13 <= j.size();) {
        out.push_back(at);
        const qsizetype length = qsizetype(quint8(j[at])) | qsizetype(quint8(j[at + 1])) << 8
                                 | qsizetype(quint8(j[at + 2])) << 16;
        at += 4 + 1 + length + 8;
    }
    return out;
}

} // namespace

TEST(Transaction, AJournalsTailThatIsNotWholeIsIgnored)
{
    {
        // The journal as left: the first row was changed, it goes back.
        Tables t;
        const Folder before = crashedAfterTheFirstTableWrite(t);
        ASSERT_TRUE(hasJournal(t.dir.path()));
        ASSERT_NE(folderOf(t.dir.path()), before);
        EXPECT_EQ(recoverTransactions(t.dir.path()), QStringList{t.path(QStringLiteral("headers.dbf"))});
        EXPECT_EQ(folderOf(t.dir.path()), before);
        EXPECT_FALSE(hasJournal(t.dir.path()));
    }
    // Tails that, were they taken, would write what the table never held:
    // over its header, over row 5 (which the change never touched), or the
    // bytes another table had.
    const auto movedToRow5 = [](QByteArray e) {
        // An 'R' entry: length (4), type, file number (4), offset (8),
        // bytes, check. Rows of the headers are 25 bytes long.
        const qint64 offset = qint64(quint8(e[9])) | qint64(quint8(e[10])) << 8;
        const qint64 row5 = offset + 4 * 25;
        e[9] = char(row5 & 0xFF);
        e[10] = char((row5 >> 8) & 0xFF);
        return e;
    };
    struct Tail {
        const char *name;
        std::function<QByteArray(const QByteArray &journal)> tail;
    };
    const std::vector<Tail> tails = {
        {"garbage after the last whole entry",
         [](const QByteArray &) {
             // Whole in length, for file 1 at offset 0 (the header), with no
             // true check.
             return QByteArray::fromHex("17000000" "52" "01000000" "0000000000000000") + "garbagegarb" + "notcheck";
         }},
        {"an entry cut short",
         [&](const QByteArray &j) {
             const std::vector<qsizetype> at = entryStarts(j);
             return movedToRow5(j.mid(at[1], at[2] - at[1])).chopped(3);
         }},
        {"an entry with a wrong check",
         [&](const QByteArray &j) {
             const std::vector<qsizetype> at = entryStarts(j);
             return movedToRow5(j.mid(at[1], at[2] - at[1]));
         }},
        {"the entries of an older journal",
         [](const QByteArray &) {
             // Another folder, the same change on other rows holding other
             // bytes: its entries check out only under its own salt.
             Tables other;
             prepareBoth(other);
             {
                 auto f = DbfFile::open(other.path(QStringLiteral("headers.dbf")));
                 f->writeField(4, 0, txt("DIVERSA"));
             }
             crashedAfterTheFirstTableWrite(other, 4);
             return journalBytes(other).mid(16);
         }},
    };
    for (const Tail &tail : tails) {
        Tables t;
        const Folder before = crashedAfterTheFirstTableWrite(t);
        const QByteArray j = journalBytes(t);
        ASSERT_EQ(entryStarts(j).size(), 3u) << tail.name;   // the file, the first row, the header
        writeJournal(t, j + tail.tail(j));
        recoverTransactions(t.dir.path());
        EXPECT_FALSE(hasJournal(t.dir.path())) << tail.name;
        EXPECT_EQ(folderOf(t.dir.path()), before) << tail.name;
    }
}

TEST(Transaction, AJournalWithoutItsWholeHeadCoversNothing)
{
    const std::vector<std::pair<const char *, QByteArray>> heads = {
        {"empty", QByteArray()},
        {"part of the magic", QByteArray("CMBJ")},
        {"the magic without its salt", QByteArray("CMBJRNL1\x01\x02", 10)},
        {"magic and salt, no entry", QByteArray("CMBJRNL1\x01\x02\x03\x04\x05\x06\x07\x08", 16)},
        {"another program's file", QByteArray("not a journal at all, of any kind")},
    };
    for (const auto &[name, bytes] : heads) {
        Tables t;
        prepareBoth(t);
        // The tables as a committed change left them.
        {
            Cursor &h = headersOf(t.session);
            h.append({txt("FATTA"), dec(1, 0)});
            t.session.closeAll();
        }
        const Folder now = folderOf(t.dir.path());
        writeJournal(t, bytes);
        EXPECT_EQ(recoverTransactions(t.dir.path()), QStringList()) << name;
        EXPECT_FALSE(hasJournal(t.dir.path())) << name;
        EXPECT_EQ(folderOf(t.dir.path()), now) << name;
    }
}

TEST(Transaction, AReaderThatCannotPlayAHotJournalBackReadsOnlyTablesItDoesNotName)
{
    Tables t;
    t.make(QStringLiteral("other.dbf"), headers(), {{txt("X"), dec(1, 0)}});
    const Folder before = crashedAfterTheFirstTableWrite(t);
    // Someone holds headers.dbf: the journal cannot be played back yet.
    io::FileSystem &sys = io::systemFiles();
    const QString held = t.path(QStringLiteral("headers.dbf"));
    const int fd = sys.open(held, false);
    ASSERT_TRUE(sys.lock(fd, io::Lock::Shared, held));
    const OpenOptions reading{.lock = LockMode::Shared, .readOnly = true};
    EXPECT_THROW(DbfFile::open(held, reading), TableError);                               // named: half changed
    EXPECT_THROW(DbfFile::open(t.path(QStringLiteral("other.dbf"))), TableError);          // a writer must wait
    EXPECT_EQ(DbfFile::open(t.path(QStringLiteral("other.dbf")), reading)->recordCount(), 1);   // untouched
    EXPECT_TRUE(hasJournal(t.dir.path()));
    sys.close(fd);
    // Let go: the next open, a reader's too, puts the table back.
    EXPECT_EQ(DbfFile::open(held, reading)->readField(1, 0).toText(), QStringLiteral("SERIE 1"));
    EXPECT_FALSE(hasJournal(t.dir.path()));
    EXPECT_EQ(folderOf(t.dir.path()), before);
}

// --- what a transaction refuses -----------------------------------------------------

TEST(Transaction, PackIsRefusedInsideATransaction)
{
    Tables t;
    prepareHeaders(t);
    Cursor &h = t.session.open(QStringLiteral("headers"), {}, OpenMode::Exclusive);
    h.go(2);
    h.deleteRow();
    {
        Transaction tx(t.session);
        h.go(3);
        h.deleteRow();
        EXPECT_THROW(h.pack(), TableError);
        EXPECT_THROW(h.file().pack(), TableError);
        tx.commit();
    }
    EXPECT_EQ(h.recordCount(), 6);
    h.pack();
    EXPECT_EQ(h.recordCount(), 4);
}

TEST(Transaction, TablesOfAnotherFolderCannotJoinATransaction)
{
    Tables t, elsewhere;
    prepareHeaders(t);
    prepareHeaders(elsewhere);
    const Folder here = folderOf(t.dir.path()), there = folderOf(elsewhere.dir.path());
    Cursor &h = headersOf(t.session);
    Cursor &far = t.session.open(elsewhere.path(QStringLiteral("headers.dbf")), QStringLiteral("far"));
    {
        Transaction tx(t.session);
        h.append({txt("QUI"), dec(1, 0)});
        EXPECT_THROW(far.append({txt("LÀ"), dec(2, 0)}), TableError);
    }
    EXPECT_EQ(folderOf(t.dir.path()), here);
    EXPECT_EQ(folderOf(elsewhere.dir.path()), there);
    // On its own, a table there has transactions of its own.
    far.append({txt("LÀ"), dec(2, 0)});
    EXPECT_EQ(far.recordCount(), 7);
    EXPECT_FALSE(hasJournal(elsewhere.dir.path()));
}

// --- recovery leaves clean files -----------------------------------------------------------

TEST(Transaction, AnAppendKilledAnywhereLeavesNoRowPastTheCount)
{
    // The unbuffered append of a row with its memo, stopped at every call:
    // after the next open the header counts every row the file holds and
    // the end-of-file mark follows the last.
    const Scenario &sc = scenarios().front();
    const Reference ref = reference(sc);
    for (long n = 1; n <= ref.calls; ++n) {
        Tables t;
        sc.prepare(t);
        const qint64 size = t.bytes(QStringLiteral("bills.dbf")).size();
        FaultyFiles fs(t.dir.path());
        fs.crashAt(n);
        {
            io::UseFileSystem use(fs);
            auto s = sessionIn(t);
            try {
                sc.change(*s);
            } catch (const SimulatedCrash &) {
            }
        }
        auto f = DbfFile::open(t.path(QStringLiteral("bills.dbf")));
        const int count = t.headerCount(QStringLiteral("bills.dbf"));
        EXPECT_TRUE(count == 4 || count == 5) << n;
        EXPECT_EQ(f->recordCount(), count) << n;
        const QByteArray bytes = t.bytes(QStringLiteral("bills.dbf"));
        EXPECT_EQ(bytes.size(), size + (count - 4) * f->recordLength()) << n;
        EXPECT_EQ(bytes.back(), char(0x1A)) << n;
    }
}
