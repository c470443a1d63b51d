// Buffering: row buffering writes a pending row when another row becomes
// current, on commit and on close; table buffering writes nothing before the
// commit; readers see the buffered values either way.
#include "platform/table/session.h"
#include "tests/support/session_test_support.h"

#include <gtest/gtest.h>

using namespace tbl;
using namespace tbl::testing;

namespace {

// The tests also use the positions as numbers: 0 is deb_cod, 1 nome and 2 fido.
Schema registry()
{
    return Schema{FieldDef::text("deb_cod", 10), FieldDef::text("nome", 30), FieldDef::number("fido", 10, 2)};
}

QList<Record> threeDebtors()
{
    return {{Value("C01"), Value("ROSSI"), dec(100, 0)},
            {Value("C02"), Value("BIANCHI"), dec(200, 0)},
            {Value("C03"), Value("VERDI"), dec(300, 0)}};
}

// Reads through a reader of its own, not the cursor, so it shows what the file holds and not what
// is pending; the default field is nome.
QString onDisk(const Tables &t, int recno, int field = 1)
{
    return t.reader(QStringLiteral("clieana.dbf"))->readField(recno, field).toText();
}

struct Registry : Tables {
    Cursor *c = nullptr;
    Registry(Buffering mode)
    {
        make(QStringLiteral("clieana.dbf"), registry(), threeDebtors());
        c = &session.open(QStringLiteral("clieana"), {}, OpenMode::Shared);
        c->setBuffering(mode);
    }
};

} // namespace

TEST(RowBuffering, PendingRowIsWrittenWhenAnotherRowBecomesCurrent)
{
    Registry r(Buffering::Row);
    Cursor &c = *r.c;
    EXPECT_EQ(c.buffering(), Buffering::Row);
    c.go(1);
    c.set(QStringLiteral("nome"), Value("ROSSI MARIO"));
    c.set(QStringLiteral("fido"), dec(150, 0));
    EXPECT_TRUE(c.hasPending());
    EXPECT_EQ(onDisk(r, 1), QStringLiteral("ROSSI"));                        // not yet written
    // get reads the current row, valueAt and recordAt a row by number; all of them must give the
    // pending values.
    EXPECT_EQ(c.get(QStringLiteral("nome")).toText(), QStringLiteral("ROSSI MARIO"));   // but seen
    EXPECT_EQ(c.valueAt(1, 1).toText(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(c.recordAt(1)[2].toDecimal(), Decimal(150));
    c.go(1);   // the same row: nothing written
    EXPECT_EQ(onDisk(r, 1), QStringLiteral("ROSSI"));
    // Leaving row 1 writes both changed fields, so the checks look at nome and fido.
    c.skip();
    EXPECT_FALSE(c.hasPending());
    EXPECT_EQ(onDisk(r, 1), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(r.reader(QStringLiteral("clieana.dbf"))->readField(1, 2).toDecimal(), Decimal(150));

    // Every way of leaving the row writes it: goTop, goBottom, skip back, seek, end of file.
    const std::vector<std::function<void()>> moves = {
        [&] { c.goTop(); }, [&] { c.goBottom(); }, [&] { c.skip(-1); }, [&] { c.skip(5); },
        [&] { c.seek(Value("C01")); }};
    // seek needs an order. The codes rise with the record numbers, so the order keeps rows 1, 2, 3
    // in sequence and each move above leaves row 2.
    c.addTag(QStringLiteral("deb_cod"), QStringLiteral("ALLTRIM(deb_cod)"));
    c.setOrder(QStringLiteral("deb_cod"));
    int n = 0;
    for (const auto &move : moves) {
        c.go(2);
        const QString v = QStringLiteral("NOME %1").arg(++n);
        c.set(QStringLiteral("nome"), Value(v));
        // Before the move the file still has the name of the round before: BIANCHI in round 1,
        // NOME 2 in round 3.
        EXPECT_EQ(onDisk(r, 2), n == 1 ? QStringLiteral("BIANCHI") : QStringLiteral("NOME %1").arg(n - 1));
        move();
        EXPECT_EQ(onDisk(r, 2), v) << "move " << n;
    }
}

TEST(RowBuffering, WrittenOnExplicitCommitAndOnClose)
{
    Registry r(Buffering::Row);
    Cursor &c = *r.c;
    c.go(2);
    c.set(QStringLiteral("nome"), Value("BIANCHI LUCA"));
    EXPECT_TRUE(c.commit());
    EXPECT_FALSE(c.hasPending());
    EXPECT_EQ(onDisk(r, 2), QStringLiteral("BIANCHI LUCA"));

    c.go(3);
    c.set(QStringLiteral("nome"), Value("VERDI ANNA"));
    EXPECT_EQ(onDisk(r, 3), QStringLiteral("VERDI"));
    // Row 3 is still current and pending when the table closes, so close itself has to write it.
    r.session.close(QStringLiteral("clieana"));
    EXPECT_EQ(onDisk(r, 3), QStringLiteral("VERDI ANNA"));
}

TEST(RowBuffering, AppendedRowGoesToTheFileWhenLeft)
{
    Registry r(Buffering::Row);
    Cursor &c = *r.c;
    c.go(1);
    c.set(QStringLiteral("nome"), Value("PRIMA"));
    c.appendBlank();   // another row becomes current: row 1 is written
    EXPECT_EQ(onDisk(r, 1), QStringLiteral("PRIMA"));
    // The provisional number is the count plus one, 3 + 1, while the file still holds 3 rows.
    EXPECT_EQ(c.recno(), 4);
    EXPECT_EQ(c.recordCount(), 4);
    c.set(QStringLiteral("deb_cod"), Value("C04"));
    EXPECT_EQ(r.reader(QStringLiteral("clieana.dbf"))->recordCount(), 3);
    // goTop leaves row 4, which turns it into a real append.
    c.goTop();
    EXPECT_EQ(r.reader(QStringLiteral("clieana.dbf"))->recordCount(), 4);
    EXPECT_EQ(onDisk(r, 4, 0), QStringLiteral("C04"));
}

TEST(TableBuffering, NothingReachesTheFileBeforeCommit)
{
    Registry r(Buffering::Table);
    Cursor &c = *r.c;
    // The whole file is compared byte by byte, so a touched header or a deletion mark would show
    // as well.
    const QByteArray before = r.bytes(QStringLiteral("clieana.dbf"));
    // By the end of these steps five rows are pending: 1 and 2 changed, 3 deleted, 4 and 5 new.
    c.go(1);
    c.set(QStringLiteral("nome"), Value("UNO"));
    c.skip();
    c.set(QStringLiteral("nome"), Value("DUE"));
    c.goBottom();
    c.deleteRow();
    c.appendBlank();
    c.set(QStringLiteral("deb_cod"), Value("C04"));
    c.append({Value("C05"), Value("CINQUE"), dec(5, 0)});
    c.goTop();
    EXPECT_TRUE(c.hasPending());
    EXPECT_EQ(r.bytes(QStringLiteral("clieana.dbf")), before);
    {
        auto other = r.reader(QStringLiteral("clieana.dbf"));
        EXPECT_EQ(other->recordCount(), 3);
        EXPECT_EQ(other->readField(1, 1).toText(), QStringLiteral("ROSSI"));
        EXPECT_FALSE(other->isDeleted(3));
    }
    // Readers, grids and reports see the buffered rows.
    EXPECT_EQ(c.recordCount(), 5);
    EXPECT_EQ(c.count(), 4);   // row 3 is deleted, in the buffer
    EXPECT_EQ(c.visibleRecnos(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(c.valueAt(2, 1).toText(), QStringLiteral("DUE"));
    EXPECT_EQ(c.valueAt(5, 1).toText(), QStringLiteral("CINQUE"));
    EXPECT_EQ(c.eval(QStringLiteral("ALLTRIM(nome)+\"!\"")).toText(), QStringLiteral("UNO!"));
    // UNO and DUE have three letters; CINQUE has six, row 4 has no name and row 3 is deleted, so
    // rows 1 and 2 remain.
    c.setFilter([](const RowView &row) { return row[QStringLiteral("nome")].toText().size() == 3; });
    EXPECT_EQ(c.visibleRecnos(), (std::vector<int>{1, 2}));
    c.clearFilter();

    EXPECT_TRUE(c.commit());
    EXPECT_FALSE(c.hasPending());
    auto other = r.reader(QStringLiteral("clieana.dbf"));
    // An assertion that stops the test, because the reads below reach for rows 4 and 5.
    ASSERT_EQ(other->recordCount(), 5);
    EXPECT_EQ(other->readField(1, 1).toText(), QStringLiteral("UNO"));
    EXPECT_EQ(other->readField(2, 1).toText(), QStringLiteral("DUE"));
    EXPECT_TRUE(other->isDeleted(3));
    EXPECT_EQ(other->readField(4, 0).toText(), QStringLiteral("C04"));
    EXPECT_EQ(other->readField(5, 2).toDecimal(), Decimal(5));
    EXPECT_EQ(c.count(), 4);
}

TEST(TableBuffering, SwitchingBufferingCommitsAndEmptyingIsNeverBuffered)
{
    Registry r(Buffering::Table);
    Cursor &c = *r.c;
    c.go(1);
    c.set(QStringLiteral("nome"), Value("UNO"));
    // Row 1 is pending here, and switching the mode is what writes it.
    c.setBuffering(Buffering::None);
    EXPECT_EQ(onDisk(r, 1), QStringLiteral("UNO"));
    c.go(2);
    c.set(QStringLiteral("nome"), Value("SUBITO"));   // unbuffered: written at once
    EXPECT_FALSE(c.hasPending());
    EXPECT_EQ(onDisk(r, 2), QStringLiteral("SUBITO"));
    r.session.close(QStringLiteral("clieana"));

    // zap asks for exclusive use, so the table is closed and opened again in that mode.
    Cursor &x = r.session.open(QStringLiteral("clieana"), {}, OpenMode::Exclusive);
    x.setBuffering(Buffering::Table);
    x.appendBlank();
    x.go(1);
    x.set(QStringLiteral("nome"), Value("PERSO"));
    // Both a new row and an edit of row 1 are pending, and neither may survive the emptying.
    x.zap();   // pending rows go with the rest
    EXPECT_FALSE(x.hasPending());
    EXPECT_EQ(x.recordCount(), 0);
    EXPECT_EQ(r.headerCount(QStringLiteral("clieana.dbf")), 0);
    // Table buffering is still on after zap, so the new row counts in the file only after the
    // commit.
    x.appendBlank();
    x.set(QStringLiteral("nome"), Value("NUOVO"));
    EXPECT_EQ(r.headerCount(QStringLiteral("clieana.dbf")), 0);
    EXPECT_TRUE(x.commit());
    EXPECT_EQ(r.headerCount(QStringLiteral("clieana.dbf")), 1);
}

TEST(TableBuffering, AppendFromCopiesTheVisibleRowsOfTheSource)
{
    Tables t;
    // Row 2 is marked as deleted, so the visible source rows are 1 and 3.
    t.make(QStringLiteral("stacambiale.dbf"), registry(), threeDebtors(), {2});
    // Four fields against three in the source: by position deb_cod lands in codice, and incasso
    // has no counterpart.
    t.make(QStringLiteral("archcambiali.dbf"),
           Schema{FieldDef::text("codice", 4), FieldDef::text("nome", 30), FieldDef::number("fido", 10, 2),
                  FieldDef::logical("incasso")});
    Cursor &src = t.session.open(QStringLiteral("stacambiale"));
    Cursor &dst = t.session.open(QStringLiteral("archcambiali"), {}, OpenMode::Exclusive);
    dst.setBuffering(Buffering::Table);
    src.go(3);
    dst.appendFrom(src);   // by position
    EXPECT_EQ(src.recno(), 3);   // the source does not move
    EXPECT_EQ(dst.recordCount(), 2);
    EXPECT_EQ(t.headerCount(QStringLiteral("archcambiali.dbf")), 0);
    dst.commit();
    EXPECT_EQ(t.headerCount(QStringLiteral("archcambiali.dbf")), 2);
    dst.go(2);
    // Target row 2 is source row 3, as the deleted row was left out.
    EXPECT_EQ(dst.get(0).toText(), QStringLiteral("C03"));
    EXPECT_EQ(dst.get(1).toText(), QStringLiteral("VERDI"));
    // The source record has three values, so field 3 comes from the empty record.
    EXPECT_FALSE(dst.get(3).toBool());

    // Unbuffered from here on, so appendFrom writes at once and no commit is needed before the
    // reads.
    dst.setBuffering(Buffering::None);
    dst.zap();
    dst.appendFrom(src, true);   // by name: deb_cod has no namesake
    dst.go(1);
    // codice keeps its empty value, while nome and fido are matched by name.
    EXPECT_EQ(dst.get(0).toText(), QString());
    EXPECT_EQ(dst.get(1).toText(), QStringLiteral("ROSSI"));
    EXPECT_EQ(dst.get(2).toDecimal(), Decimal(100));
}

TEST(RowBuffering, AWriteToAnotherRowWritesThePendingOneFirst)
{
    Registry r(Buffering::Row);
    Cursor &c = *r.c;
    c.go(1);
    c.set(QStringLiteral("nome"), Value("UNO"));
    // pendingFor commits row 1 to make room, and then row 3 takes its place in the buffer; hence
    // UNO is in the file and TRE is not.
    c.setAt(3, 1, Value("TRE"));   // a grid cell of another row
    EXPECT_EQ(onDisk(r, 1), QStringLiteral("UNO"));
    EXPECT_EQ(onDisk(r, 3), QStringLiteral("VERDI"));
    EXPECT_EQ(c.valueAt(3, 1).toText(), QStringLiteral("TRE"));
    c.commit();
    EXPECT_EQ(onDisk(r, 3), QStringLiteral("TRE"));
}

TEST(TableBuffering, CloseAllWritesEveryTablesPendingRows)
{
    Tables t;
    t.make(QStringLiteral("clieana.dbf"), registry(), threeDebtors());
    t.make(QStringLiteral("banche.dbf"), registry(), threeDebtors());
    for (const char *name : {"clieana", "banche"}) {
        Cursor &c = t.session.open(QString::fromLatin1(name));
        c.setBuffering(Buffering::Table);
        // Each table gets one changed row and one new row, so closeAll has to write both kinds for
        // both tables.
        c.go(2);
        c.set(QStringLiteral("nome"), Value(QString::fromLatin1(name).toUpper()));
        c.appendBlank();
    }
    EXPECT_EQ(t.headerCount(QStringLiteral("clieana.dbf")), 3);
    t.session.closeAll();
    for (const char *name : {"clieana", "banche"}) {
        auto f = t.reader(QString::fromLatin1(name) + QStringLiteral(".dbf"));
        // Three rows from make plus the blank one.
        EXPECT_EQ(f->recordCount(), 4);
        EXPECT_EQ(f->readField(2, 1).toText(), QString::fromLatin1(name).toUpper());
    }
}
