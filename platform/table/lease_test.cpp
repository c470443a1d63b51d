// The table lease (open if needed, close at the end what it opened) and the
// emptying of a work table whatever its buffering.
#include "platform/table/session.h"
#include "tests/support/session_test_support.h"
#include "tests/support/faultyfiles.h"

#include <gtest/gtest.h>

using namespace tbl;
using namespace tbl::testing;

namespace {

Schema righe() { return Schema{FieldDef::text("nome", 10), FieldDef::number("importo", 8, 2)}; }

QList<Record> treRighe()
{
    return {{Value("A"), dec(100, 2)}, {Value("B"), dec(200, 2)}, {Value("C"), dec(300, 2)}};
}

struct Errore {};

} // namespace

TEST(Lease, ClosesAtTheEndOnlyWhatItOpened)
{
    Tables t;
    t.make(QStringLiteral("piano.dbf"), righe(), treRighe());
    t.make(QStringLiteral("altro.dbf"), righe());
    {
        Lease l(t.session, QStringLiteral("piano"), {}, OpenMode::Exclusive);
        EXPECT_TRUE(l.opened());
        EXPECT_EQ(l.alias(), QStringLiteral("piano"));
        EXPECT_TRUE(l->isExclusive());
        EXPECT_EQ(l->recordCount(), 3);
        // A second lease of the same alias finds it open and leaves it so.
        {
            Lease inner(t.session, QStringLiteral("piano"));
            EXPECT_FALSE(inner.opened());
            EXPECT_EQ(&*inner, &*l);
        }
        EXPECT_TRUE(t.session.isOpen(QStringLiteral("piano")));
    }
    EXPECT_FALSE(t.session.isOpen(QStringLiteral("piano")));

    // Closed also when the scope ends with an exception, pending rows written.
    try {
        Lease l(t.session, QStringLiteral("altro"), QStringLiteral("Lavoro"), OpenMode::Exclusive);
        EXPECT_EQ(l.alias(), QStringLiteral("lavoro"));
        l->setBuffering(Buffering::Table);
        l->append({Value("X"), dec(1, 2)});
        throw Errore{};
    } catch (const Errore &) {
    }
    EXPECT_FALSE(t.session.isOpen(QStringLiteral("lavoro")));
    EXPECT_EQ(t.reader(QStringLiteral("altro.dbf"))->recordCount(), 1);

    // A table found open stays open, whatever mode was asked.
    Cursor &shared = t.session.open(QStringLiteral("piano"), {}, OpenMode::Shared);
    {
        Lease l(t.session, QStringLiteral("piano"), {}, OpenMode::Exclusive);
        EXPECT_FALSE(l.opened());
        EXPECT_FALSE(l->isExclusive());
    }
    EXPECT_EQ(&t.session.cursor(QStringLiteral("piano")), &shared);
}

TEST(Lease, KeepCloseAtEndAndAnExplicitClose)
{
    Tables t;
    t.make(QStringLiteral("piano.dbf"), righe(), treRighe());
    {
        Lease l(t.session, QStringLiteral("piano"));
        l.keep();
    }
    EXPECT_TRUE(t.session.isOpen(QStringLiteral("piano")));
    {
        Lease l(t.session, QStringLiteral("piano"));
        EXPECT_FALSE(l.opened());
        l.closeAtEnd();
    }
    EXPECT_FALSE(t.session.isOpen(QStringLiteral("piano")));

    // close() now; the end of the scope then has nothing to do.
    Lease l(t.session, QStringLiteral("piano"));
    l.close();
    EXPECT_FALSE(t.session.isOpen(QStringLiteral("piano")));
    t.session.open(QStringLiteral("piano"));
    {
        Lease moved = std::move(l);
    }
    EXPECT_TRUE(t.session.isOpen(QStringLiteral("piano")));
    EXPECT_THROW(l.cursor(), TableError);

    // Moved into a list, the leases close with it.
    t.session.closeAll();
    t.make(QStringLiteral("altro.dbf"), righe());
    {
        std::vector<Lease> aperte;
        aperte.emplace_back(t.session, QStringLiteral("piano"));
        aperte.emplace_back(t.session, QStringLiteral("altro"));
        EXPECT_EQ(t.session.aliases().size(), 2);
    }
    EXPECT_TRUE(t.session.aliases().isEmpty());
}

TEST(Lease, PrepareRunsOnlyOnWhatItOpensAndAFailureClosesIt)
{
    Tables t;
    t.make(QStringLiteral("piano.dbf"), righe(), treRighe());
    int prepared = 0;
    const Lease::Prepare prepare = [&](Cursor &c) {
        ++prepared;
        c.setBuffering(Buffering::Table);
    };
    {
        Lease l(t.session, QStringLiteral("piano"), {}, OpenMode::Default, prepare);
        EXPECT_EQ(l->buffering(), Buffering::Table);
        Lease again(t.session, QStringLiteral("piano"), {}, OpenMode::Default, prepare);
        EXPECT_EQ(prepared, 1);
    }
    try {
        Lease l(t.session, QStringLiteral("piano"), {}, OpenMode::Default, [](Cursor &) { throw Errore{}; });
        FAIL();
    } catch (const Errore &) {
    }
    EXPECT_FALSE(t.session.isOpen(QStringLiteral("piano")));
    EXPECT_THROW(Lease(t.session, QStringLiteral("manca")), TableError);
}

TEST(Lease, ExclusiveReopensATableFoundShared)
{
    Tables t;
    t.make(QStringLiteral("piano.dbf"), righe(), treRighe());
    {
        Lease l = Lease::exclusive(t.session, QStringLiteral("piano"));
        EXPECT_TRUE(l.opened());
        EXPECT_TRUE(l->isExclusive());
    }
    EXPECT_FALSE(t.session.isOpen(QStringLiteral("piano")));

    t.session.open(QStringLiteral("piano"), {}, OpenMode::Shared);
    {
        Lease l = Lease::exclusive(t.session, QStringLiteral("piano"));
        EXPECT_FALSE(l.opened());
        EXPECT_TRUE(l->isExclusive());
    }
    // It was open before: it stays open, now exclusively.
    ASSERT_TRUE(t.session.isOpen(QStringLiteral("piano")));
    Cursor &c = t.session.cursor(QStringLiteral("piano"));
    EXPECT_TRUE(c.isExclusive());
    {
        Lease l = Lease::exclusive(t.session, QStringLiteral("piano"));
        EXPECT_EQ(&*l, &c);
    }
    EXPECT_EQ(&t.session.cursor(QStringLiteral("piano")), &c);
}

// The emptying as the work tables take it: pending rows go with the rest,
// the buffering afterwards is the one the cursor had (table buffering for an
// unbuffered cursor).
TEST(CursorEmpty, EmptiesWhateverTheBufferingAndLeavesItBuffered)
{
    const struct {
        Buffering before, after;
    } cases[] = {{Buffering::None, Buffering::Table}, {Buffering::Row, Buffering::Row},
                 {Buffering::Table, Buffering::Table}};
    for (const auto &k : cases) {
        Tables t;
        t.make(QStringLiteral("lavoro.dbf"), righe(), treRighe());
        Cursor &c = t.session.open(QStringLiteral("lavoro"), {}, OpenMode::Exclusive);
        c.setBuffering(k.before);
        c.append({Value("D"), dec(400, 2)});
        c.empty();
        EXPECT_EQ(c.recordCount(), 0);
        EXPECT_TRUE(c.eof());
        EXPECT_FALSE(c.hasPending());
        EXPECT_EQ(c.buffering(), k.after);
        EXPECT_EQ(t.headerCount(QStringLiteral("lavoro.dbf")), 0);
        // Filled again, the new rows are buffered as the mode says.
        c.append({Value("E"), dec(500, 2)});
        EXPECT_EQ(c.hasPending(), k.after != Buffering::None);
        c.commit();
        EXPECT_EQ(t.headerCount(QStringLiteral("lavoro.dbf")), 1);
    }
}

TEST(CursorEmpty, RefusedOnASharedTableBeforeAnythingIsWritten)
{
    Tables t;
    t.make(QStringLiteral("lavoro.dbf"), righe(), treRighe());
    Cursor &c = t.session.open(QStringLiteral("lavoro"), {}, OpenMode::Shared);
    c.setBuffering(Buffering::Table);
    c.append({Value("D"), dec(400, 2)});
    EXPECT_THROW(c.empty(), TableError);
    EXPECT_TRUE(c.hasPending());
    EXPECT_EQ(c.buffering(), Buffering::Table);
    EXPECT_EQ(t.reader(QStringLiteral("lavoro.dbf"))->recordCount(), 3);
}

// Cut off at any write, the emptying with its pending rows is whole or none.
TEST(CursorEmpty, StoppedAtEveryWriteIsWholeOrNone)
{
    int stopped = 0;
    for (int n = 1;; ++n) {
        Tables t;
        t.make(QStringLiteral("lavoro.dbf"), righe(), treRighe());
        const QByteArray before = t.bytes(QStringLiteral("lavoro.dbf"));
        bool finished = false;
        testing_support::FaultyFiles faulty(t.dir.path());
        {
            io::UseFileSystem use(faulty);
            Cursor &c = t.session.open(QStringLiteral("lavoro"), {}, OpenMode::Exclusive);
            c.setBuffering(Buffering::Table);
            c.go(2);
            c.set(QStringLiteral("nome"), Value("Z"));
            faulty.crashAt(n);
            try {
                c.empty();
                finished = true;
            } catch (const testing_support::SimulatedCrash &) {
            }
            t.session.abandon();
        }
        recoverTransactions(t.dir.path());
        const int count = t.reader(QStringLiteral("lavoro.dbf"))->recordCount();
        if (count != 0)
            EXPECT_EQ(t.bytes(QStringLiteral("lavoro.dbf")), before) << "stopped at write " << n;
        if (finished && !faulty.triggered()) {
            EXPECT_EQ(count, 0);
            break;
        }
        stopped += count != 0;
        ASSERT_LT(n, 100);
    }
    EXPECT_GE(stopped, 3);   // the pending row's write, the emptying, the commit
}
