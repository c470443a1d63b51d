// The session of open tables: opening, aliases, modes, navigation, end of
// file, deleted rows, filters, store rules, expressions, pack and zap.
#include "platform/table/session.h"
#include "tests/support/session_test_support.h"

#include "platform/expr/expr.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tbl;
using namespace tbl::testing;

namespace {

// Tests also reach these fields by position, so their order matters: 0 is nome, 1 importo, 2
// scadenza, 3 incasso. A field put in front would change what r[0] and set(0, ...) touch in the
// kept-field test.
Schema people()
{
    return Schema{FieldDef::text("nome", 20), FieldDef::number("importo", 10, 2), FieldDef::date("scadenza"),
                  FieldDef::logical("incasso")};
}

// Record numbers are the positions here, counted from 1, and the tests hard-code them. The amounts
// are 10.00 to 50.00, since dec(1000, 2) is 1000 hundredths. The collected bills are rows 2 and 4.
// By name the order is 2, 5, 4, 1, 3, so an index order can't be mistaken for the physical one.
QList<Record> fiveRows()
{
    return {
        {Value("ROSSI"), dec(1000, 2), Value(QDate(2024, 3, 15)), Value(false)},
        {Value("BIANCHI"), dec(2000, 2), Value(QDate(2024, 1, 10)), Value(true)},
        {Value("VERDI"), dec(3000, 2), Value(QDate(2024, 2, 20)), Value(false)},
        {Value("NERI"), dec(4000, 2), Value(QDate(2023, 12, 1)), Value(true)},
        {Value("GIALLI"), dec(5000, 2), Value(QDate(2024, 5, 5)), Value(false)},
    };
}

} // namespace

// --- opening ---------------------------------------------------------------

TEST(SessionOpen, FindsNamesInDefaultFolderThenSearchPathIgnoringCase)
{
    Tables t;
    QDir(t.dir.path()).mkdir(QStringLiteral("grid"));
    t.make(QStringLiteral("Debitori.DBF"), people(), fiveRows());
    t.make(QStringLiteral("grid/Altro.dbf"), people());
    t.make(QStringLiteral("grid/debitori.dbf"), people());   // shadowed by the default folder
    t.session.settings().searchPath = {t.path(QStringLiteral("grid"))};

    // Neither the case nor the missing extension matches the file on disk. The five rows prove
    // which table was found, because the shadowed one in grid is empty.
    Cursor &c = t.session.open(QStringLiteral("DEBITORI"));
    EXPECT_EQ(c.alias(), QStringLiteral("debitori"));
    EXPECT_TRUE(c.path().endsWith(QStringLiteral("/Debitori.DBF"))) << c.path().toStdString();
    EXPECT_EQ(c.recordCount(), 5);

    // A given alias replaces the one taken from the file name, and it too is folded to lower case.
    Cursor &a = t.session.open(QStringLiteral("altro.dbf"), QStringLiteral("Piano"));
    EXPECT_EQ(a.alias(), QStringLiteral("piano"));
    EXPECT_TRUE(a.path().endsWith(QStringLiteral("grid/Altro.dbf")));
    EXPECT_EQ(t.session.aliases(), (QStringList{QStringLiteral("debitori"), QStringLiteral("piano")}));

    // By path, with Windows separators too.
    EXPECT_FALSE(t.session.resolve(t.dir.path() + QStringLiteral("\\grid\\ALTRO")).isEmpty());
    EXPECT_TRUE(t.session.resolve(QStringLiteral("manca")).isEmpty());
    // FAIL() returns from the test when nothing was thrown. The explicit catch is there to check
    // the kind, which EXPECT_THROW cannot do.
    try {
        t.session.open(QStringLiteral("manca"));
        FAIL();
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Missing);
    }
}

TEST(SessionOpen, AliasesOpenOnceUseReturnsTheOpenOne)
{
    Tables t;
    t.make(QStringLiteral("clieana.dbf"), people(), fiveRows());
    Cursor &c = t.session.open(QStringLiteral("clieana"));
    // open() insists on a new alias and refuses one already open, while use() accepts it. The
    // addresses compared below show that use() hands back the very same cursor, not a second one
    // on the same file.
    try {
        t.session.open(QStringLiteral("clieana"));
        FAIL();
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Usage);
    }
    EXPECT_EQ(&t.session.use(QStringLiteral("clieana")), &c);
    EXPECT_EQ(&t.session.cursor(QStringLiteral("CLIEANA")), &c);
    // find() and cursor() differ on an alias that is not open: the first answers null, the second
    // throws NotFound.
    EXPECT_EQ(t.session.find(QStringLiteral("altro")), nullptr);
    try {
        t.session.cursor(QStringLiteral("altro"));
        FAIL();
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::NotFound);
    }
    t.session.close(QStringLiteral("clieana"));
    EXPECT_FALSE(t.session.isOpen(QStringLiteral("clieana")));
    // The alias is closed by now, so use() has to open the table again by name.
    Cursor &again = t.session.use(QStringLiteral("clieana"));
    EXPECT_EQ(again.recordCount(), 5);
    t.session.closeAll();
    EXPECT_TRUE(t.session.aliases().isEmpty());
}

TEST(SessionOpen, DefaultModeAndExplicitModesHoldTheFileLocks)
{
    Tables t;
    t.make(QStringLiteral("archcambiali.dbf"), people(), fiveRows());
    // The default mode is read when a table is opened without a mode of its own, so it must be set
    // before open().
    t.session.settings().defaultMode = OpenMode::Exclusive;
    Cursor &c = t.session.open(QStringLiteral("archcambiali"));
    EXPECT_TRUE(c.isExclusive());
    try {
        t.reader(QStringLiteral("archcambiali.dbf"));
        FAIL() << "a second open of an exclusive table must fail";
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Locked);
    }
    // The exclusive hold has to end here, or the shared open and the reader below would be refused
    // as well.
    t.session.close(QStringLiteral("archcambiali"));

    t.session.settings().defaultMode = OpenMode::Shared;
    Cursor &s = t.session.open(QStringLiteral("archcambiali"));
    EXPECT_FALSE(s.isExclusive());
    EXPECT_NO_THROW(t.reader(QStringLiteral("archcambiali.dbf")));
    t.session.close(QStringLiteral("archcambiali"));

    // An explicit mode wins over the default, which is still Shared at this point.
    Cursor &e = t.session.open(QStringLiteral("archcambiali"), {}, OpenMode::Exclusive);
    EXPECT_TRUE(e.isExclusive());
    // Another session (another window of another program) cannot have it.
    Session other;
    // Settings belong to one session, so the second needs the folder too. Without it the open
    // would still throw a TableError, but for a missing table, and the check below would pass for
    // the wrong reason.
    other.settings().defaultFolder = t.dir.path();
    EXPECT_THROW(other.open(QStringLiteral("archcambiali"), {}, OpenMode::Shared), TableError);
}

TEST(SessionOpen, InstanceIsOneSession)
{
    EXPECT_EQ(&Session::instance(), &Session::instance());
}

// --- navigation and end of file ---------------------------------------------

TEST(CursorNavigation, TopBottomSkipEofBofAndGo)
{
    Tables t;
    t.make(QStringLiteral("t.dbf"), people(), fiveRows());
    Cursor &c = t.session.open(QStringLiteral("t"));
    EXPECT_EQ(c.recno(), 1);   // opening makes the first row current
    c.skip(2);
    EXPECT_EQ(c.recno(), 3);
    c.goBottom();
    EXPECT_EQ(c.recno(), 5);
    // End of file is a position of its own, one past the last record: 6 for five rows. Skipping
    // forward from there does not move further, and one step back returns to row 5.
    c.skip();
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(c.recno(), 6);
    c.skip();   // stays at end of file
    EXPECT_TRUE(c.eof());
    c.skip(-1);
    EXPECT_EQ(c.recno(), 5);
    EXPECT_FALSE(c.eof());
    c.goTop();
    // The beginning of file is not a separate position. The flag is set but the record number
    // stays on the first row, unlike end of file.
    c.skip(-1);
    EXPECT_TRUE(c.bof());
    EXPECT_EQ(c.recno(), 1);
    // Steps that overshoot are clamped, not refused: 10 from row 1 ends at 6, and -10 from there
    // ends at row 1 with bof set.
    c.skip(10);
    EXPECT_TRUE(c.eof());
    c.skip(-10);
    EXPECT_TRUE(c.bof());
    EXPECT_EQ(c.recno(), 1);

    // Rows 2 and 4 pass this filter. From the hidden row 3, a skip goes to the nearest visible row
    // in its direction: 4 forward, and from 4 back to 2, passing over 3.
    c.setFilter([](const RowView &r) { return r[QStringLiteral("incasso")].toBool(); });
    c.go(3);   // physical, whatever the filter
    EXPECT_EQ(c.recno(), 3);
    EXPECT_EQ(c.get(QStringLiteral("nome")).toText(), QStringLiteral("VERDI"));
    c.skip();
    EXPECT_EQ(c.recno(), 4);
    c.skip(-1);
    EXPECT_EQ(c.recno(), 2);
    // One past the last record is a legal target and means end of file; 0 and anything from 7 up
    // are outside the range, of which 7 is the nearest case.
    c.go(6);
    EXPECT_TRUE(c.eof());
    EXPECT_THROW(c.go(7), TableError);
    EXPECT_THROW(c.go(0), TableError);
}

TEST(CursorNavigation, EveryFieldReadsItsEmptyValueAtEndOfFile)
{
    Tables t;
    const Schema s{FieldDef::text("c", 10), FieldDef::number("n", 8, 2), FieldDef::date("d"), FieldDef::logical("l"),
                   FieldDef::dateTime("t"), FieldDef::integer("i"), FieldDef::memo("m")};
    // Each field of the one row holds something, so an empty value read later cannot have come
    // from the row that was current before.
    t.make(QStringLiteral("tipi.dbf"), s,
           {{Value("abc"), dec(125, 2), Value(QDate(2024, 1, 2)), Value(true),
             Value(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), Value(7), Value("memo")}});
    Cursor &c = t.session.open(QStringLiteral("tipi"));
    EXPECT_EQ(c.get(QStringLiteral("c")).toText(), QStringLiteral("abc"));
    c.skip();
    ASSERT_TRUE(c.eof());
    const Record snap = c.snapshot();
    ASSERT_EQ(snap.size(), s.size());
    // The same empty value must come back by position, by name, in a snapshot and through
    // valueAt(). There recno() is 2, one past the only row, which valueAt() accepts just as go()
    // does.
    for (int i = 0; i < s.size(); ++i) {
        const Value empty = DbfFile::emptyValue(s.at(i));
        EXPECT_EQ(c.get(i), empty) << "field " << i;
        EXPECT_EQ(c.get(s.at(i).name), empty) << "field " << i;
        EXPECT_EQ(snap[i], empty) << "field " << i;
        EXPECT_EQ(c.valueAt(c.recno(), i), empty) << "field " << i;
        EXPECT_TRUE(c.get(i).isEmpty()) << "field " << i;
    }
    // An empty value keeps the type of its field, so code that looks at the kind needs no special
    // case at end of file.
    EXPECT_EQ(c.get(QStringLiteral("c")).kind(), Value::Kind::Text);
    EXPECT_EQ(c.get(QStringLiteral("d")).kind(), Value::Kind::Date);
    EXPECT_EQ(c.get(QStringLiteral("l")).kind(), Value::Kind::Logical);
    // In an expression the empty text has the full width of the field, here ten blanks.
    EXPECT_EQ(c.eval(QStringLiteral("c")).toText(), QString(10, QLatin1Char(' ')));
    // There is no row to write to at end of file, so a change is refused as misuse rather than
    // lost. Deleting and copying into the row are refused too.
    try {
        c.set(QStringLiteral("c"), Value("x"));
        FAIL();
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Usage);
    }
    EXPECT_THROW(c.deleteRow(), TableError);
    EXPECT_THROW(c.copyByPosition({Value("x")}), TableError);
}

// With no rows, end of file is record 1 (0 + 1), and both flags are set at once. A loop that tests
// just one of them still stops.
TEST(CursorNavigation, EmptyTableIsAtEofAndBof)
{
    Tables t;
    t.make(QStringLiteral("vuota.dbf"), people());
    Cursor &c = t.session.open(QStringLiteral("vuota"));
    EXPECT_TRUE(c.eof());
    EXPECT_TRUE(c.bof());
    EXPECT_EQ(c.recno(), 1);
    c.goBottom();
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(scanned(c), std::vector<int>{});
}

TEST(CursorFields, UnknownFieldsAreNotFound)
{
    Tables t;
    t.make(QStringLiteral("t.dbf"), people(), fiveRows());
    Cursor &c = t.session.open(QStringLiteral("t"));
    // fieldIndex() ignores case and reports an unknown name as -1, while get() throws for the same
    // name.
    EXPECT_EQ(c.fieldIndex(QStringLiteral("NOME")), 0);
    EXPECT_EQ(c.fieldIndex(QStringLiteral("nessuno")), -1);
    try {
        c.get(QStringLiteral("nessuno"));
        FAIL();
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::NotFound);
    }
    EXPECT_THROW(c.get(9), TableError);
    // Reading one past the end gives empty values, but a record number far outside the table is an
    // error.
    EXPECT_THROW(c.valueAt(99, 0), TableError);
}

// --- deleted rows --------------------------------------------------------------

TEST(CursorDeleted, InvisibleToCountsScansNavigationAndCopies)
{
    Tables t;
    // The last argument lists the record numbers to mark as deleted, leaving 1, 3 and 5 visible.
    t.make(QStringLiteral("t.dbf"), people(), fiveRows(), {2, 4});
    t.make(QStringLiteral("copia.dbf"), people());
    Cursor &c = t.session.open(QStringLiteral("t"));
    // recordCount() is the physical size and includes deleted rows; count() is what a user sees.
    // Passing true to count() or scanned() lifts the filter, not the hiding of deleted rows.
    EXPECT_EQ(c.recordCount(), 5);
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.count(true), 3);
    EXPECT_EQ(c.visibleRecnos(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(scanned(c), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(scanned(c, true), (std::vector<int>{1, 3, 5}));
    c.goTop();
    c.skip();
    EXPECT_EQ(c.recno(), 3);
    c.goBottom();
    c.skip(-1);
    EXPECT_EQ(c.recno(), 3);
    EXPECT_TRUE(c.isDeletedAt(2));
    c.go(2);   // reachable by number, and marked
    EXPECT_TRUE(c.isDeleted());

    // Opened exclusively because the copy is zapped further down, and zap() refuses a shared
    // table.
    Cursor &copy = t.session.open(QStringLiteral("copia"), {}, OpenMode::Exclusive);
    copy.appendFrom(c);
    EXPECT_EQ(copy.recordCount(), 3);
    // The copied rows are numbered afresh: source rows 1, 3, 5 become 1, 2, 3, so VERDI moves from
    // 3 to 2.
    copy.go(2);
    EXPECT_EQ(copy.get(QStringLiteral("nome")).toText(), QStringLiteral("VERDI"));

    // The import programs show them on their own cursor and copy them too.
    c.setShowDeleted(true);
    EXPECT_EQ(c.count(), 5);
    EXPECT_EQ(scanned(c), (std::vector<int>{1, 2, 3, 4, 5}));
    // Emptied first, so that the five rows counted next come from the second copy alone; otherwise
    // there would be eight.
    copy.zap();
    copy.appendFrom(c);
    EXPECT_EQ(copy.recordCount(), 5);
    c.setShowDeleted(false);

    // The program-wide setting off shows them everywhere.
    t.session.settings().deletedHidden = false;
    EXPECT_EQ(c.count(), 5);
    t.session.settings().deletedHidden = true;
    EXPECT_EQ(c.count(), 3);

    // A row deleted through the cursor goes at once; recall brings it back.
    c.go(1);
    c.deleteRow();
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.recno(), 1);   // the deleted row stays current
    // Row 2 is deleted as well, so the step from row 1 ends on 3. Going back takes go(), which
    // reaches a row by number even when it is hidden.
    c.skip();
    EXPECT_EQ(c.recno(), 3);
    c.go(1);
    c.recall();
    EXPECT_EQ(c.count(), 3);
}

// --- filters -----------------------------------------------------------------

TEST(CursorFilter, CountsScansAndIgnoringTheFilter)
{
    Tables t;
    t.make(QStringLiteral("t.dbf"), people(), fiveRows(), {5});
    Cursor &c = t.session.open(QStringLiteral("t"));
    // The amounts are 10, 20, 30, 40 and 50, so rows 2 to 5 pass, but row 5 is deleted and three
    // remain. Without the filter, rows 1 to 4 count.
    c.setFilter([](const RowView &r) { return r[QStringLiteral("importo")].toDecimal() >= Decimal(20); });
    EXPECT_TRUE(c.hasFilter());
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.count(true), 4);   // deleted rows never count
    EXPECT_EQ(scanned(c), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(scanned(c, true), (std::vector<int>{1, 2, 3, 4}));
    c.goTop();
    EXPECT_EQ(c.recno(), 2);
    c.goBottom();
    EXPECT_EQ(c.recno(), 4);

    // A filter that nothing passes.
    c.setFilter([](const RowView &) { return false; });
    // With no visible row, going to the top ends at end of file, as in an empty table.
    c.goTop();
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(c.count(), 0);
    c.clearFilter();
    EXPECT_FALSE(c.hasFilter());
    EXPECT_EQ(c.count(), 4);
}

TEST(CursorFilter, TwoUsersOfOneAliasSeeTheSameFilterRowAndOrder)
{
    Tables t;
    t.make(QStringLiteral("archcambiali.dbf"), people(), fiveRows());
    // The archive window opens the table and filters it ...
    Cursor &archive = t.session.use(QStringLiteral("archcambiali"));
    archive.addTag(QStringLiteral("nomedeb"), QStringLiteral("UPPER(ALLTRIM(nome))"));
    // Rows 1, 3 and 5 are not collected. Ordered by name they are GIALLI, ROSSI, VERDI, hence 5,
    // 1, 3 below and GIALLI as the current row after goTop().
    archive.setFilter([](const RowView &r) { return !r[QStringLiteral("incasso")].toBool(); });
    archive.setOrder(QStringLiteral("nomedeb"));
    archive.goTop();
    // ... and the printouts window, opened from it, uses what it finds.
    Cursor &printouts = t.session.use(QStringLiteral("archcambiali"));
    EXPECT_TRUE(printouts.hasFilter());
    EXPECT_EQ(printouts.order(), QStringLiteral("nomedeb"));
    EXPECT_EQ(printouts.count(), 3);
    EXPECT_EQ(printouts.get(QStringLiteral("nome")).toText(), QStringLiteral("GIALLI"));
    EXPECT_EQ(scanned(printouts), (std::vector<int>{5, 1, 3}));
    // A filter set by the second is the first's too.
    printouts.setFilter([](const RowView &r) { return r[QStringLiteral("incasso")].toBool(); });
    EXPECT_EQ(t.session.cursor(QStringLiteral("archcambiali")).visibleRecnos(), (std::vector<int>{2, 4}));
}

TEST(CursorFilter, FollowsChangedRowsWithoutARefresh)
{
    Tables t;
    t.make(QStringLiteral("t.dbf"), people(), fiveRows());
    Cursor &c = t.session.open(QStringLiteral("t"));
    c.setFilter([](const RowView &r) { return r[QStringLiteral("incasso")].toBool(); });
    EXPECT_EQ(c.visibleRecnos(), (std::vector<int>{2, 4}));
    c.go(1);
    // Row 1 starts to pass the filter through this write alone, with no refresh() in between.
    c.set(QStringLiteral("incasso"), Value(true));
    EXPECT_EQ(c.visibleRecnos(), (std::vector<int>{1, 2, 4}));
    // The blank row becomes current as number 6. Its incasso starts false, so it joins the visible
    // rows with the next line.
    c.appendBlank();
    c.set(QStringLiteral("incasso"), Value(true));
    EXPECT_EQ(c.visibleRecnos(), (std::vector<int>{1, 2, 4, 6}));
    EXPECT_EQ(c.visibleRows(), (std::vector<int>{1, 2, 4, 6}));
    c.go(2);
    c.set(QStringLiteral("incasso"), Value(false));
    EXPECT_EQ(c.visibleRows(), (std::vector<int>{1, 4, 6}));
    // A filter reading outside its row: refresh after the change.
    bool wanted = true;
    // The filter depends on a variable captured by reference, and the cursor cannot notice when
    // that changes. Rows 1, 4, 6 are true and 2, 3, 5 false, so the count is 3 both times; it is
    // the list at the end that proves the switch.
    c.setFilter([&wanted](const RowView &r) { return r[QStringLiteral("incasso")].toBool() == wanted; });
    EXPECT_EQ(c.count(), 3);
    wanted = false;
    c.refresh();
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.visibleRows(), (std::vector<int>{2, 3, 5}));
}

// A filter over a big table has the file keep the field it reads; the next
// filters see every change, written or pending, as before.
TEST(CursorFilter, KeptFieldFollowsTheCursorsChanges)
{
    Tables t;
    QList<Record> rows;
    const int n = 3000;
    // Names repeat with a period of 40, so NOME 7 is on rows 7, 47, 87 and so on. The amount grows
    // with the record number, which makes the order on -importo the record numbers backwards.
    for (int r = 1; r <= n; ++r)
        rows.append({Value(QStringLiteral("NOME %1").arg(r % 40)), dec(r, 2), Value(QDate(2024, 1, 1)), Value(r % 2 == 0)});
    t.make(QStringLiteral("t.dbf"), people(), rows);
    Cursor &c = t.session.open(QStringLiteral("t"), {}, OpenMode::Exclusive);
    c.addTag(QStringLiteral("imp"), QStringLiteral("-importo"));
    // The name is captured by value because the cursor keeps the filter after this call has ended.
    const auto named = [&c](const QString &who) {
        c.setFilter([who](const RowView &r) { return r[0].toText() == who; });
        return c.visibleRecnos();
    };
    std::vector<int> expected;
    for (int r = 7; r <= n; r += 40)
        expected.push_back(r);
    EXPECT_EQ(named(QStringLiteral("NOME 7")), expected);
    // The filter reads field 0 and not field 1, so just the first of the two is kept.
    EXPECT_TRUE(c.file().keepsColumn(0));
    EXPECT_FALSE(c.file().keepsColumn(1));
    c.setOrder(QStringLiteral("imp"));
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(named(QStringLiteral("NOME 7")), expected);

    c.go(8);
    c.set(0, Value(QStringLiteral("NOME 7")));   // written at once
    // From here on changes stay pending, so the test covers a written change, a pending change, a
    // pending new row and a deletion together.
    c.setBuffering(Buffering::Table);
    c.go(47);
    c.set(0, Value(QStringLiteral("ALTRO")));    // pending
    c.appendBlank();
    c.set(0, Value(QStringLiteral("NOME 7")));   // pending, new
    c.go(87);
    c.deleteRow();
    // In descending amounts: 8 just before 7, the blank new row last.
    std::vector<int> now;
    for (int r : expected)
        if (r != 47 && r != 87)
            now.push_back(r);
    // What is left ends in ..., 127, 7. Row 8 has 0.08 against 0.07 for row 7, so it goes just
    // before the last element. The new row, 3001, has a blank amount, the smallest, and follows 7.
    now.insert(now.end() - 1, 8);
    now.push_back(n + 1);
    // The pending changes must already show here, and the commit must not alter the answer.
    EXPECT_EQ(named(QStringLiteral("NOME 7")), now);
    ASSERT_TRUE(c.commit());
    EXPECT_EQ(named(QStringLiteral("NOME 7")), now);
    EXPECT_EQ(named(QStringLiteral("ALTRO")), std::vector<int>{47});
    std::vector<int> eights;
    // Starts at the highest row named NOME 8: 3000 % 40 is 0, so 3000 + 8 - 40 gives 2968. It
    // stops above 8 because that row was renamed. The list runs downwards as the descending order
    // is still set.
    for (int r = n - n % 40 + 8 - (n % 40 < 8 ? 40 : 0); r > 8; r -= 40)
        eights.push_back(r);
    EXPECT_EQ(named(QStringLiteral("NOME 8")), eights);
    c.setFilter(nullptr);
}

// --- store rules ---------------------------------------------------------------

TEST(CursorStore, TextsCutNumbersRoundedTooLargeRefused)
{
    Tables t;
    t.make(QStringLiteral("t.dbf"), Schema{FieldDef::text("c", 5), FieldDef::number("n", 6, 2)},
           {{Value("x"), dec(0, 0)}});
    Cursor &c = t.session.open(QStringLiteral("t"));
    c.set(QStringLiteral("c"), Value("ABCDEFG"));
    EXPECT_EQ(c.get(0).toText(), QStringLiteral("ABCDE"));
    // 5.005 becomes 5.01 and -5.005 becomes -5.01: halves are rounded away from zero, on both
    // sides.
    c.set(1, dec(5005, 3));
    EXPECT_EQ(c.get(1).toDecimal(), Decimal::fromUnits(501, 2));
    c.set(1, dec(-5005, 3));
    EXPECT_EQ(c.get(1).toDecimal(), Decimal::fromUnits(-501, 2));
    try {
        // Seven digits cannot fit a field six wide. Unlike a long text, a number is refused
        // instead of cut, and the value stored before stays in place.
        c.set(1, Value(Decimal(1234567)));
        FAIL();
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::ValueTooLarge);
    }
    EXPECT_EQ(c.get(1).toDecimal(), Decimal::fromUnits(-501, 2));
    // A separate reader on the file shows that the cut text was really written, not just held by
    // the cursor.
    auto r = t.reader(QStringLiteral("t.dbf"));
    EXPECT_EQ(r->readField(1, 0).toText(), QStringLiteral("ABCDE"));
}

// --- expressions -----------------------------------------------------------------

TEST(CursorEval, FieldsOtherAliasesAndVariables)
{
    Tables t;
    t.make(QStringLiteral("debitori.dbf"), people(), fiveRows());
    t.make(QStringLiteral("config.dbf"), Schema{FieldDef::text("descriz", 30), FieldDef::number("stato", 2, 0)},
           {{Value("Stampa codice"), dec(1, 0)}, {Value("Archivia Cambiali"), dec(0, 0)}});
    Cursor &deb = t.session.open(QStringLiteral("debitori"));
    Cursor &cfg = t.session.open(QStringLiteral("config"));
    // An expression on another cursor reads this one's current row, so this move decides what
    // config.descriz gives.
    cfg.go(2);
    // Supplies names that are not fields. An empty optional means the name is unknown here too,
    // and the expression then fails, as with "sconosciuto" below.
    t.session.setVariableResolver([](const QString &name) -> std::optional<Value> {
        if (name.compare(QLatin1String("xmil"), Qt::CaseInsensitive) == 0)
            return Value(Decimal(12));
        return std::nullopt;
    });
    deb.go(3);
    EXPECT_EQ(deb.eval(QStringLiteral("UPPER(LEFT(nome,3))")).toText(), QStringLiteral("VER"));
    // Text fields are as wide as the field in expressions, as in every dBase.
    EXPECT_EQ(deb.eval(QStringLiteral("config.descriz")).toText(), QStringLiteral("Archivia Cambiali").leftJustified(30));
    EXPECT_EQ(deb.eval(QStringLiteral("LEN(nome)")).toDecimal(), Decimal(20));
    // Row 3 holds 30.00, and 30 times 12 is 360.
    EXPECT_EQ(deb.eval(QStringLiteral("importo * xmil")).toDecimal(), Decimal(360));
    EXPECT_EQ(deb.eval(QStringLiteral("ALLTRIM(debitori.nome)")).toText(), QStringLiteral("VERDI"));
    // evalAt() evaluates on the row it is given, here 1, although the cursor stands on row 3.
    EXPECT_EQ(deb.evalAt(1, QStringLiteral("DTOS(scadenza)")).toText(), QStringLiteral("20240315"));
    EXPECT_THROW(deb.eval(QStringLiteral("sconosciuto")), expr::ExprError);
    EXPECT_THROW(deb.eval(QStringLiteral("altra.campo")), expr::ExprError);

    // "=" between texts follows the exact setting.
    t.session.settings().exact = false;
    EXPECT_TRUE(deb.eval(QStringLiteral("nome = \"VER\"")).toBool());
    EXPECT_TRUE(t.session.textEquals(QStringLiteral("VERDI"), QStringLiteral("VER")));
    t.session.settings().exact = true;
    EXPECT_FALSE(deb.eval(QStringLiteral("nome = \"VER\"")).toBool());
    EXPECT_FALSE(t.session.textEquals(QStringLiteral("VERDI"), QStringLiteral("VER")));
    EXPECT_TRUE(t.session.textEquals(QStringLiteral("VERDI"), QStringLiteral("VERDI  ")));
}

// --- pack and zap ------------------------------------------------------------------

TEST(CursorPackZap, NeedExclusiveUse)
{
    Tables t;
    t.make(QStringLiteral("t.dbf"), people(), fiveRows(), {2, 4});
    Cursor &shared = t.session.open(QStringLiteral("t"), {}, OpenMode::Shared);
    // Both operations must be refused in the same way, and the count after the loop shows that
    // neither removed a row first.
    for (auto op : {&Cursor::pack, &Cursor::zap}) {
        try {
            (shared.*op)();
            FAIL();
        } catch (const TableError &e) {
            EXPECT_EQ(e.kind(), TableError::Kind::Usage);
        }
    }
    EXPECT_EQ(shared.recordCount(), 5);
    t.session.close(QStringLiteral("t"));

    Cursor &c = t.session.open(QStringLiteral("t"), {}, OpenMode::Exclusive);
    c.addTag(QStringLiteral("nome"), QStringLiteral("nome"));
    c.setBuffering(Buffering::Table);
    c.go(1);
    c.set(QStringLiteral("nome"), Value("ZETA"));   // pending: pack commits it first
    c.pack();
    // Rows 2 and 4 are gone and the others move up: 1, 3, 5 become 1, 2, 3. The count in the
    // file's header must agree.
    EXPECT_EQ(c.recordCount(), 3);
    EXPECT_FALSE(c.hasPending());
    EXPECT_EQ(t.headerCount(QStringLiteral("t.dbf")), 3);
    // The tags were rebuilt on the new record numbers.
    c.setOrder(QStringLiteral("nome"));
    ASSERT_TRUE(c.seek(Value("VERDI"), SeekMode::Exact));
    EXPECT_EQ(c.recno(), 2);
    // The order also proves that the pending name was saved: with ROSSI still on row 1 it would be
    // 3, 1, 2.
    EXPECT_EQ(scanned(c), (std::vector<int>{3, 2, 1}));   // GIALLI, VERDI, ZETA

    c.setBuffering(Buffering::None);
    c.zap();
    EXPECT_EQ(c.recordCount(), 0);
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(t.headerCount(QStringLiteral("t.dbf")), 0);
    c.appendBlank();
    c.set(QStringLiteral("nome"), Value("UNO"));
    // The seek still goes through the nome tag, so the tag has to survive the zap and take in the
    // new row.
    EXPECT_TRUE(c.seek(Value("UNO")));
}

// Navigation answers the same whether the visible rows are cached (after a
// grid asked for them) or walked (after a change).
TEST(CursorNavigation, CachedAndWalkedMovesAgree)
{
    Tables t;
    QList<Record> rows;
    QList<int> deleted;
    // Just 13 different names for 40 rows, so the order by name has many ties. Leaving out
    // multiples of 3 (filtered) and of 5 (deleted) keeps 21 rows visible, with gaps of varying
    // length.
    for (int i = 1; i <= 40; ++i) {
        rows.append({Value(QStringLiteral("N%1").arg((i * 7) % 13)), dec(i, 0), Value(QDate(2024, 1, 1 + i % 28)),
                     Value(i % 3 == 0)});
        if (i % 5 == 0)
            deleted.append(i);
    }
    t.make(QStringLiteral("t.dbf"), people(), rows, deleted);
    Cursor &c = t.session.open(QStringLiteral("t"));
    c.addTag(QStringLiteral("nome"), QStringLiteral("nome"));
    c.setFilter([](const RowView &r) { return !r[QStringLiteral("incasso")].toBool(); });
    // The empty name stands for physical order, so both kinds of order are compared.
    for (const QString &order : {QString(), QStringLiteral("nome")}) {
        c.setOrder(order);
        // Starts include hidden rows and 41, the end of file. Steps of 50 run past both ends.
        for (int start = 1; start <= 41; ++start) {
            for (int n : {-50, -3, -1, 1, 2, 7, 50}) {
                int got[2];
                bool bof[2], eof[2];
                for (int cached = 0; cached < 2; ++cached) {
                    c.refresh();
                    c.go(start);
                    // Called for its side effect: it builds the list of visible rows without
                    // moving, after refresh() has dropped it. The other pass leaves it out and has
                    // to walk.
                    if (cached)
                        c.count();
                    c.skip(n);
                    got[cached] = c.recno();
                    bof[cached] = c.bof();
                    eof[cached] = c.eof();
                }
                EXPECT_EQ(got[0], got[1]) << "order " << order.toStdString() << " from " << start << " by " << n;
                EXPECT_EQ(bof[0], bof[1]) << "from " << start << " by " << n;
                EXPECT_EQ(eof[0], eof[1]) << "from " << start << " by " << n;
            }
        }
        for (int cached = 0; cached < 2; ++cached) {
            c.refresh();
            if (cached)
                c.count();
            c.goTop();
            EXPECT_EQ(c.recno(), c.visibleRows().front());
            // The check just above asked for visibleRows(), which fills the cache, so it has to be
            // dropped again before goBottom() is tried by walking.
            c.refresh();
            if (cached)
                c.count();
            c.goBottom();
            EXPECT_EQ(c.recno(), c.visibleRows().back());
        }
    }
}
