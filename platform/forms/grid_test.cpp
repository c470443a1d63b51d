// The grid over a cursor: rows in the cursor's order and filter, its current
// row and the cursor's moving together both ways, logical columns as check
// boxes, editable columns, header hooks and the cell lost-focus hook.
#include "platform/forms/grid.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "platform/forms/window.h"
#include "platform/table/dbf.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace forms;
using text::Decimal;
using tbl::FieldDef;

namespace {

struct Series {
    QTemporaryDir dir;
    tbl::Session session;
    tbl::Cursor *cursor = nullptr;
    Window window{nullptr, QStringLiteral("MODULOCAMBIALE2"), QStringLiteral("Cambiali")};
    Grid *grid = nullptr;

    explicit Series(int rows = 20)
    {
        session.settings().defaultFolder = dir.path();
        forms::setSession(&session);
        auto f = tbl::DbfFile::create(QDir(dir.path()).filePath(QStringLiteral("scadenze.dbf")),
                                      tbl::Schema{FieldDef::number("nr_mod", 3, 0), FieldDef::date("data_scad"),
                                                  FieldDef::number("importo", 10, 2),
                                                  FieldDef::text("implett", 70), FieldDef::logical("incasso")});
        for (int i = 1; i <= rows; ++i)
            f->append({Value(Decimal(i)), Value(QDate(2012, 1, 31).addMonths(i - 1)),
                       Value(Decimal::fromUnits((i % 7) * 1000 + i, 2)), Value(QStringLiteral("RATA %1").arg(i)),
                       Value(i % 3 == 0)});
        f.reset();
        cursor = &session.open(QStringLiteral("scadenze"), {}, tbl::OpenMode::Exclusive);
        cursor->setBuffering(tbl::Buffering::Table);

        window.resize(600, 400);
        grid = new Grid(&window, QStringLiteral("Grid1"));
        grid->setGeometry(0, 0, 600, 400);
        grid->setRecordSource(QStringLiteral("scadenze"));
        grid->addColumn(QStringLiteral("Num."), QStringLiteral("nr_mod"), 50);
        grid->addColumn(QStringLiteral("Scadenza"), QStringLiteral("data_scad"), 90);
        grid->addColumn(QStringLiteral("Importo"), QStringLiteral("importo"), 100);
        grid->addColumn(QStringLiteral("Importo - Lettere"), QStringLiteral("implett"), 250);
        grid->addColumn(QStringLiteral("Inc."), QStringLiteral("incasso"), 40);
        window.refresh();
        window.showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 3000));
    }
    ~Series()
    {
        window.setExitHandler([this] { window.closeWindow(); });
        window.requestExit();
        delete grid;
        grid = nullptr;
        session.closeAll();
        forms::setSession(nullptr);
    }
    QString cell(int row, int column) const
    {
        return grid->model()->index(row, column).data().toString();
    }
    QPoint cellCentre(int row, int column) const
    {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
};

// The widths the search window puts back: the given width, or what the title
// and the widest value of the field need; a hidden column is left hidden, and
// its place closed.
TEST(Grid, RestoredWidthsHoldTitlesAndWidestValuesAndLeaveHiddenColumnsAlone)
{
    Series s(3);
    Grid &g = *s.grid;
    g.addColumn(QStringLiteral("Una colonna con un titolo lungo"), QStringLiteral("implett"), 30);
    const QFontMetrics fm(g.font());
    // Num. N(3,0), Scadenza D, Importo N(10,2), text, Inc. L, the long title.
    EXPECT_GE(g.fittingWidth(1), fm.horizontalAdvance(QStringLiteral("28/12/2000")));
    EXPECT_GE(g.fittingWidth(2), fm.horizontalAdvance(QStringLiteral("9999999,99")));
    EXPECT_GT(g.fittingWidth(2), g.fittingWidth(0));
    EXPECT_GE(g.fittingWidth(5), QFontMetrics(g.horizontalHeader()->font())
                                     .horizontalAdvance(QStringLiteral("Una colonna con un titolo lungo")));
    // A text column: its title, not 70 of the widest letter.
    EXPECT_LT(g.fittingWidth(3), fm.horizontalAdvance(QString(70, QLatin1Char('W'))));
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(g.restoredWidth(c), std::max(g.cursorModel()->column(c).width, g.fittingWidth(c))) << c;
    EXPECT_EQ(g.restoredWidth(3), 250);

    g.setColumnHidden(2, true);
    g.restoreColumnWidths();
    EXPECT_TRUE(g.isColumnHidden(2));
    int shown = 0;
    for (int c = 0; c < 6; ++c)
        shown += g.isColumnHidden(c) ? 0 : g.columnWidth(c);
    EXPECT_EQ(g.horizontalHeader()->length(), shown);
    EXPECT_EQ(g.columnWidth(5), g.restoredWidth(5));
}

// Heights change by dragging only where the window allows it.
TEST(Grid, RowsAndTitlesKeepTheirHeightUnlessResizable)
{
    Series s(3);
    Grid &g = *s.grid;
    const int row = g.rowHeight(0), titles = g.horizontalHeader()->height();
    auto drag = [](QWidget *w, QPoint from, int by) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + QPoint(0, by));
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(0, by));
    };
    drag(g.viewport(), QPoint(20, g.rowViewportPosition(1) + row), 9);
    drag(g.horizontalHeader()->viewport(), QPoint(20, titles - 1), 9);
    EXPECT_EQ(g.rowHeight(0), row);
    EXPECT_EQ(g.horizontalHeader()->height(), titles);
    g.setRowsResizable(true);
    g.setTitlesResizable(true);
    drag(g.viewport(), QPoint(20, g.rowViewportPosition(1) + row), 9);
    drag(g.horizontalHeader()->viewport(), QPoint(20, titles - 1), 9);
    EXPECT_EQ(g.rowHeight(0), row + 9);
    EXPECT_EQ(g.horizontalHeader()->height(), titles + 9);
    // The same font size again keeps the height the user gave the rows.
    const int points = g.font().pointSize();
    g.setFontSizes(points, g.horizontalHeader()->font().pointSize());
    EXPECT_EQ(g.rowHeight(0), row + 9);
}

} // namespace

TEST(Grid, ShowsTheCursorsRowsWithPicturesAndCheckBoxes)
{
    Series s;
    EXPECT_EQ(s.grid->model()->rowCount(), 20);
    EXPECT_EQ(s.cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(s.cell(0, 1), QStringLiteral("31/01/2012"));
    EXPECT_EQ(s.cell(0, 2), QStringLiteral("10,01"));
    EXPECT_EQ(s.cell(0, 3), QStringLiteral("RATA 1"));
    EXPECT_EQ(s.grid->model()->index(2, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(s.grid->model()->index(1, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(s.grid->model()->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_EQ(s.grid->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Importo"));
    EXPECT_EQ(s.grid->columnWidth(3), 250);
    // Read-only unless a column is made editable.
    EXPECT_FALSE(s.grid->model()->flags(s.grid->model()->index(0, 2)) & Qt::ItemIsEditable);

    // Order and filter of the cursor are the grid's after a refresh.
    s.cursor->setColumnOrder(s.cursor->fieldIndex(QStringLiteral("importo")), true);
    s.cursor->setFilter([](const tbl::RowView &r) { return r[QStringLiteral("nr_mod")].toDecimal() <= Decimal(10); });
    s.grid->refresh();
    ASSERT_EQ(s.grid->model()->rowCount(), 10);
    const std::vector<int> shown = s.cursor->visibleRecnos();
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(s.grid->cursorModel()->recnoAt(row), shown[size_t(row)]);
    EXPECT_EQ(s.cell(0, 0), QStringLiteral("6"));   // 60,06 is the largest of the first ten

    // Values written through the cursor show at the next paint.
    s.cursor->setAt(shown[0], s.cursor->fieldIndex(QStringLiteral("implett")), Value(QStringLiteral("NUOVO")));
    s.grid->refresh();
    EXPECT_EQ(s.cell(0, 3), QStringLiteral("NUOVO"));
}

TEST(Grid, CurrentRowAndCursorMoveTogether)
{
    Series s;
    int rowChanges = 0, clicks = 0;
    s.grid->onRowChanged([&] { ++rowChanges; });
    s.grid->onClick([&] { ++clicks; });

    // The cursor moved by code: the grid follows at refresh.
    s.cursor->go(5);
    s.grid->refresh();
    EXPECT_EQ(s.grid->currentIndex().row(), 4);
    EXPECT_TRUE(s.grid->selectionModel()->isRowSelected(4, {}));
    EXPECT_EQ(rowChanges, 0);   // not the user's move

    // A click on a row moves the cursor there.
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, s.cellCentre(7, 3));
    EXPECT_EQ(s.cursor->recno(), 8);
    EXPECT_EQ(rowChanges, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(s.grid->selectionModel()->isRowSelected(7, {}));

    // The keyboard too (no click).
    QTest::keyClick(s.grid, Qt::Key_Down);
    EXPECT_EQ(s.cursor->recno(), 9);
    EXPECT_EQ(rowChanges, 2);
    EXPECT_EQ(clicks, 1);

    // Under an order the grid row maps to the record in that order.
    s.cursor->setColumnOrder(s.cursor->fieldIndex(QStringLiteral("importo")), false);
    s.grid->refresh();
    EXPECT_EQ(s.grid->currentRecno(), 9);
    EXPECT_EQ(s.grid->cursorModel()->recnoAt(s.grid->currentIndex().row()), 9);
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, s.cellCentre(0, 0));
    EXPECT_EQ(s.cursor->recno(), s.cursor->visibleRecnos().front());

    // End of file: no current row in the grid.
    s.cursor->goBottom();
    s.cursor->skip(1);
    s.grid->refresh();
    EXPECT_FALSE(s.grid->currentIndex().isValid());
    EXPECT_FALSE(s.grid->selectionModel()->hasSelection());

    // A click in the empty part of the grid does nothing.
    s.grid->setFixedHeight(600);
    const int before = clicks;
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, QPoint(5, s.grid->viewport()->height() - 3));
    EXPECT_EQ(clicks, before);

    // The table closed: an empty grid, no failure.
    s.session.close(QStringLiteral("scadenze"));
    s.grid->refresh();
    EXPECT_EQ(s.grid->model()->rowCount(), 0);
}

TEST(Grid, EditableColumnsWriteIntoTheBufferAndTheCellLostFocusHookRuns)
{
    Series s(5);
    forms::testing::MessageScript boxes;
    QList<QPair<int, int>> lost;
    s.grid->onCellLostFocus([&](int column, int recno) { lost.append({column, recno}); });
    s.grid->setCellSelection(true);
    s.grid->setColumnEditable(1, true);
    s.grid->setColumnEditable(2, true);
    s.grid->setColumnEditable(4, true);
    EXPECT_FALSE(s.grid->model()->flags(s.grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(s.grid->model()->flags(s.grid->model()->index(0, 2)) & Qt::ItemIsEditable);

    // Type an amount into row 2 and move on with Enter.
    s.grid->setFocus();
    s.grid->setCurrentIndex(s.grid->model()->index(1, 2));
    QTest::qWait(20);
    lost.clear();
    QTest::keyClick(s.grid, '1');   // the first key opens the editor and goes into it
    QApplication::processEvents();
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, s.grid);
    QTest::keyClicks(editor, QStringLiteral("50,5"));
    QTest::keyClick(editor, Qt::Key_Return);   // the view hands the value over from the event loop
    EXPECT_TRUE(forms::testing::waitFor([&] { return !s.cursor->valueAt(2, 2).toDecimal().isZero() && s.cursor->hasPending(); }));
    EXPECT_EQ(s.cursor->valueAt(2, s.cursor->fieldIndex(QStringLiteral("importo"))).toDecimal(),
              Decimal::fromUnits(15050, 2));
    EXPECT_TRUE(s.cursor->hasPending());   // buffered: the window commits
    EXPECT_EQ(s.cell(1, 2), QStringLiteral("150,50"));

    // Moving to another cell: the amount cell lost the focus.
    QTest::qWait(20);
    EXPECT_TRUE(lost.isEmpty());   // not while the cell is still current
    s.grid->setCurrentIndex(s.grid->model()->index(1, 3));
    EXPECT_TRUE(forms::testing::waitFor([&] { return !lost.isEmpty(); }));
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost.last(), qMakePair(2, 2));

    // A date cell; a day that does not exist is refused.
    s.grid->setCurrentIndex(s.grid->model()->index(0, 1));
    EXPECT_TRUE(s.grid->model()->setData(s.grid->model()->index(0, 1), QStringLiteral("15/03/2012"), Qt::EditRole));
    EXPECT_EQ(s.cursor->valueAt(1, 1).toDate(), QDate(2012, 3, 15));
    EXPECT_FALSE(s.grid->model()->setData(s.grid->model()->index(0, 1), QStringLiteral("31/02/2012"), Qt::EditRole));
    EXPECT_EQ(s.cursor->valueAt(1, 1).toDate(), QDate(2012, 3, 15));

    // A check box column made editable toggles with a click.
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, s.cellCentre(0, 4));
    EXPECT_TRUE(s.cursor->valueAt(1, 4).toBool());

    // Leaving the grid for another control.
    auto *other = new QLineEdit(&s.window);
    other->move(0, 350);
    other->show();
    s.grid->setCurrentIndex(s.grid->model()->index(3, 2));
    s.grid->setFocus();
    QTest::qWait(20);
    lost.clear();
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(forms::testing::waitFor([&] { return !lost.isEmpty(); }));
    ASSERT_FALSE(lost.isEmpty());
    EXPECT_EQ(lost.last(), qMakePair(2, 4));

    // Back to whole-row selection: no cell hooks, no editing.
    s.grid->setCellSelection(false);
    s.grid->setColumnEditable(2, false);
    EXPECT_FALSE(s.grid->model()->flags(s.grid->model()->index(0, 2)) & Qt::ItemIsEditable);
    for (const Message &m : boxes.messages())
        ADD_FAILURE() << "unexpected message: " << m.text.toStdString();
}

// The ends of the edits of one watched column, in the order the grid tells
// them: Enter hands the value over and commits; Tab hands it over, loses the
// focus and commits; a value `accept` refuses is not written and tells
// nothing; the other columns tell nothing. setEditing switches editing by
// hand on and off as a whole.
TEST(Grid, AWatchedColumnTellsTheEndsOfItsEditsInOrder)
{
    Series s(3);
    forms::testing::MessageScript boxes;
    QStringList seen;
    forms::watchColumnEdits(s.grid, 2,
                            {.accept = [&](QWidget *editor) {
                                 auto *box = qobject_cast<TextBox *>(editor);
                                 return !box || !box->value().toDecimal().isNegative();
                             },
                             .valueHanded = [&] { seen << QStringLiteral("consegnato"); },
                             .lostFocus = [&] { seen << QStringLiteral("lasciato"); },
                             .committed = [&] { seen << QStringLiteral("confermato"); }});
    s.grid->setEditing(true, {1, 2});
    EXPECT_TRUE(s.grid->cellSelection());
    EXPECT_TRUE(s.grid->model()->flags(s.grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(s.grid->model()->flags(s.grid->model()->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(s.grid->model()->flags(s.grid->model()->index(0, 3)) & Qt::ItemIsEditable);

    // Types `typed` into the cell (row, column) and ends the edit with `key`.
    auto edit = [&](int row, int column, const QString &typed, Qt::Key key) {
        s.grid->setFocus();
        s.grid->setCurrentIndex(s.grid->model()->index(row, column));
        QTest::qWait(20);
        seen.clear();
        QTest::keyClicks(s.grid, typed.left(1));
        QApplication::processEvents();
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, s.grid);
        QTest::keyClicks(editor, typed.mid(1));
        QTest::keyClick(editor, key);
        QTest::qWait(50);
    };
    const int importo = s.cursor->fieldIndex(QStringLiteral("importo"));
    edit(0, 2, QStringLiteral("25"), Qt::Key_Return);
    EXPECT_EQ(seen, QStringList({QStringLiteral("consegnato"), QStringLiteral("confermato")}));
    EXPECT_EQ(s.cursor->valueAt(1, importo).toDecimal(), Decimal(25));

    edit(1, 2, QStringLiteral("30"), Qt::Key_Tab);
    EXPECT_EQ(seen, QStringList({QStringLiteral("consegnato"), QStringLiteral("lasciato"), QStringLiteral("confermato")}));
    EXPECT_EQ(s.cursor->valueAt(2, importo).toDecimal(), Decimal(30));

    const Decimal prima = s.cursor->valueAt(3, importo).toDecimal();
    edit(2, 2, QStringLiteral("-4"), Qt::Key_Return);
    EXPECT_EQ(seen, QStringList());
    EXPECT_EQ(s.cursor->valueAt(3, importo).toDecimal(), prima);

    edit(0, 1, QStringLiteral("15/03/2012"), Qt::Key_Tab);
    EXPECT_EQ(seen, QStringList());
    EXPECT_EQ(s.cursor->valueAt(1, 1).toDate(), QDate(2012, 3, 15));

    s.grid->setEditing(false, {1, 2});
    EXPECT_FALSE(s.grid->cellSelection());
    EXPECT_FALSE(s.grid->model()->flags(s.grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(s.grid->model()->flags(s.grid->model()->index(0, 2)) & Qt::ItemIsEditable);
    for (const Message &m : boxes.messages())
        ADD_FAILURE() << "unexpected message: " << m.text.toStdString();
}

// The window manager's close while a cell is being edited: the editor hands
// its value over and the cell's lost-focus hook runs before the exit handler.
TEST(Grid, AnEditOpenInACellIsHandedOverBeforeTheWindowManagersClose)
{
    Series s(3);
    QStringList seen;
    s.grid->onCellLostFocus([&](int column, int recno) { seen << QStringLiteral("lasciata %1,%2").arg(column).arg(recno); });
    s.grid->setCellSelection(true);
    s.grid->setColumnEditable(2, true);
    s.window.setExitHandler([&] {
        seen << QStringLiteral("uscita con %1").arg(s.cursor->valueAt(2, 2).toDecimal().toString(2));
        s.window.closeWindow();
    });
    s.grid->setFocus();
    s.grid->setCurrentIndex(s.grid->model()->index(1, 2));
    QTest::qWait(20);
    seen.clear();
    QTest::keyClick(s.grid, '7');
    QApplication::processEvents();
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, s.grid);
    QTest::keyClicks(editor, QStringLiteral("5"));
    forms::testing::closeAsWindowManager(s.window);
    EXPECT_TRUE(forms::testing::waitFor([&] { return !s.window.isVisible(); }));
    EXPECT_EQ(seen, QStringList({QStringLiteral("lasciata 2,2"), QStringLiteral("uscita con 75.00")}));
}

TEST(Grid, HeaderClickAndRightClickHooks)
{
    Series s;
    int clicked = -1, rightClicked = -1;
    QPoint at;
    s.grid->onHeaderClick([&](int c) { clicked = c; });
    s.grid->onHeaderRightClick([&](int c, const QPoint &p) {
        rightClicked = c;
        at = p;
    });
    QHeaderView *h = s.grid->horizontalHeader();
    const QPoint onImporto(h->sectionViewportPosition(2) + 10, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onImporto);
    EXPECT_EQ(clicked, 2);
    EXPECT_FALSE(s.grid->selectionModel()->isColumnSelected(2, {}));

    QContextMenuEvent menu(QContextMenuEvent::Mouse, onImporto, h->viewport()->mapToGlobal(onImporto));
    QApplication::sendEvent(h->viewport(), &menu);
    EXPECT_EQ(rightClicked, 2);

    // The header-click hook sorting by a column, as the search window does.
    s.grid->onHeaderClick([&](int c) {
        s.cursor->setColumnOrder(s.cursor->fieldIndex(s.grid->fieldOf(c)), false);
        s.cursor->goTop();
        s.grid->refresh();
    });
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onImporto);
    EXPECT_EQ(s.grid->currentRecno(), s.cursor->recno());
    EXPECT_EQ(s.grid->currentIndex().row(), 0);
    EXPECT_EQ(s.cell(0, 2), QStringLiteral("0,07"));
}
