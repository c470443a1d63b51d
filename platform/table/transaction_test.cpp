// Session transactions over the rollback journal: a change stopped at any
// of its writes is, after the next open, wholly there or wholly absent.
#include "platform/table/journal.h"
#include "platform/table/session.h"
#include "platform/table/session_test_support.h"

#include "tests/support/faultyfiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tbl;
using namespace tbl::testing;
using testing_support::FaultyFiles;
using testing_support::SimulatedCrash;

namespace {

Schema bills()
{
    return Schema{FieldDef::text("nome", 20), FieldDef::number("importo", 10, 2), FieldDef::memo("note")};
}

Schema headers() { return Schema{FieldDef::text("nome", 20), FieldDef::number("quante", 4, 0)}; }

struct Files {
    QByteArray billsDbf, billsFpt, headersDbf;
    bool operator==(const Files &) const = default;
};

Files filesOf(const Tables &t)
{
    return {t.bytes(QStringLiteral("bills.dbf")), t.bytes(QStringLiteral("bills.fpt")),
            t.bytes(QStringLiteral("headers.dbf"))};
}

// The change under test: a series of bills with notes, its header, an edit
// of an old bill's notes and the deletion of another.
void change(Session &s)
{
    Transaction tx(s);
    Cursor &b = s.open(QStringLiteral("bills"), QStringLiteral("b"), OpenMode::Exclusive);
    Cursor &h = s.open(QStringLiteral("headers"), QStringLiteral("h"), OpenMode::Exclusive);
    b.setBuffering(Buffering::Table);
    for (int i = 0; i < 5; ++i)
        b.append({Value(QStringLiteral("NUOVA %1").arg(i)), dec(100 * (i + 1), 0), Value(QString(300, QChar('n')))});
    b.go(1);
    b.set(QStringLiteral("note"), Value(QString(500, QChar('x'))));
    b.go(2);
    b.deleteRow();
    h.append({Value(QStringLiteral("SERIE")), dec(5, 0)});
    tx.commit();
    s.close(QStringLiteral("b"));
    s.close(QStringLiteral("h"));
}

void prepare(Tables &t)
{
    t.make(QStringLiteral("bills.dbf"), bills(),
           {{Value("VECCHIA 1"), dec(1000, 2), Value(QStringLiteral("prime note"))},
            {Value("VECCHIA 2"), dec(2000, 2), Value(QStringLiteral("altre note"))}});
    t.make(QStringLiteral("headers.dbf"), headers(), {{Value("VECCHIA"), dec(2, 0)}});
}

} // namespace

TEST(Transaction, StoppedAtEveryWriteIsWholeOrNone)
{
    Files before, after;
    long total = 0;
    {
        Tables t;
        prepare(t);
        before = filesOf(t);
        FaultyFiles fs(t.dir.path());
        {
            io::UseFileSystem use(fs);
            change(t.session);
        }
        total = fs.calls();
        after = filesOf(t);
    }
    ASSERT_GT(total, 5);
    ASSERT_FALSE(before == after);
    for (long n = 1; n <= total; ++n) {
        Tables t;
        prepare(t);
        FaultyFiles fs(t.dir.path());
        fs.crashAt(n);
        {
            io::UseFileSystem use(fs);
            auto s = std::make_unique<Session>();
            s->settings().defaultFolder = t.dir.path();
            try {
                change(*s);
            } catch (const SimulatedCrash &) {
            }
            s.reset();   // dies: nothing it does now reaches the disk
        }
        ASSERT_TRUE(fs.triggered()) << n;
        // The next start: any open plays the journal back.
        const bool hadJournal = QFile::exists(Journal::pathIn(t.dir.path()));
        const QStringList back = recoverTransactions(t.dir.path());
        const Files now = filesOf(t);
        if (!(now == before || now == after))
            ADD_FAILURE() << "journal " << hadJournal << " back " << back.join(',').toStdString() << " dbf "
                          << (now.billsDbf == before.billsDbf) << (now.billsDbf == after.billsDbf) << " fpt "
                          << (now.billsFpt == before.billsFpt) << (now.billsFpt == after.billsFpt) << " h "
                          << (now.headersDbf == before.headersDbf) << (now.headersDbf == after.headersDbf) << " sizes "
                          << now.billsDbf.size() << "/" << before.billsDbf.size();
        EXPECT_TRUE(now == before || now == after) << "stopped at write " << n << " of " << total;
        EXPECT_FALSE(QFile::exists(Journal::pathIn(t.dir.path()))) << n;
    }
}

TEST(Transaction, FailedWriteRollsBackInTheProgram)
{
    Tables t;
    prepare(t);
    const Files before = filesOf(t);
    FaultyFiles counter(t.dir.path());
    {
        Tables t2;
        prepare(t2);
        FaultyFiles fs(t2.dir.path());
        io::UseFileSystem use(fs);
        Session s;
        s.settings().defaultFolder = t2.dir.path();
        change(s);
        counter.failAt(0);
        counter = FaultyFiles(t.dir.path());
        counter.failAt(fs.calls() / 2);
    }
    io::UseFileSystem use(counter);
    EXPECT_THROW(change(t.session), TableError);
    EXPECT_FALSE(t.session.inTransaction());
    EXPECT_TRUE(filesOf(t) == before);
    // The cursors left open read the files as they are again.
    t.session.closeAll();
    Cursor &b = t.session.open(QStringLiteral("bills"));
    EXPECT_EQ(b.recordCount(), 2);
    EXPECT_EQ(b.get(QStringLiteral("note")).toText(), QStringLiteral("prime note"));
}
