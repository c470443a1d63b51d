// The grid extras over a small table: the sort cycle and its marks on the
// cursor's own order, column filters (conditions by type, checked values,
// several columns ANDed, typed text taken as data), the distinct values,
// showing and hiding columns, the menu of a title, the column order kept
// per user, the export's columns and the landscape preview of what is shown.
#include "platform/forms/gridextra.h"

#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_tables.h"
#include "platform/forms/window.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"
#include "platform/text/picture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSpinBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace forms;
using text::Decimal;
using tbl::FieldDef;
using Op = GridCondition::Op;

namespace {

Decimal cents(long long u) { return Decimal::fromUnits(u, 2); }

// Five rows, in record order:
//   1 "rossi"   100,00  10/01/2012  T
//   2 "Bianchi"   9,00  05/03/2012  F
//   3 "ROSSI"    10,00  20/02/2012  F
//   4 "verdi"   250,50  (empty)     T
//   5 "Rosa"     49,50  01/01/2012  F
struct Fixture {
    forms::testing::TempTables t;
    QTemporaryDir prefs;
    Window window{nullptr, QStringLiteral("prova"), QStringLiteral("Prova")};
    Grid *grid = nullptr;
    GridExtra extra;
    tbl::Cursor *c = nullptr;

    Fixture()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, prefs.path());
        t.make(QStringLiteral("effetti.dbf"),
               tbl::Schema{FieldDef::text("nome", 30), FieldDef::number("importo", 10, 2), FieldDef::date("scad"),
                           FieldDef::logical("pagato")},
               {{Value(QStringLiteral("rossi")), Value(cents(10000)), Value(QDate(2012, 1, 10)), Value(true)},
                {Value(QStringLiteral("Bianchi")), Value(cents(900)), Value(QDate(2012, 3, 5)), Value(false)},
                {Value(QStringLiteral("ROSSI")), Value(cents(1000)), Value(QDate(2012, 2, 20)), Value(false)},
                {Value(QStringLiteral("verdi")), Value(cents(25050)), Value(QDate()), Value(true)},
                {Value(QStringLiteral("Rosa")), Value(cents(4950)), Value(QDate(2012, 1, 1)), Value(false)}});
        c = &t.session.open(QStringLiteral("effetti"));
        c->addTag(QStringLiteral("nomi"), QStringLiteral("UPPER(nome)"));
        grid = makeGrid(&window);
        extra.setCaption(QStringLiteral("Ricerche"));
        extra.setup(grid, QStringLiteral("prova/Grid1"));
    }
    static Grid *makeGrid(QWidget *parent)
    {
        auto *g = new Grid(parent, QStringLiteral("Grid1"));
        g->setRecordSource(QStringLiteral("effetti"));
        g->addColumn(QStringLiteral("Nome"), QStringLiteral("nome"), 120);
        g->addColumn(QStringLiteral("Importo"), QStringLiteral("importo"), 80);
        g->addColumn(QStringLiteral("Scadenza"), QStringLiteral("scad"), 80);
        g->addColumn(QStringLiteral("Pag."), QStringLiteral("pagato"), 30);
        g->refresh();
        return g;
    }
    std::vector<int> rows() const { return c->visibleRecnos(); }
};

TEST(GridExtraSort, TitleClicksCycleTheCursorsOwnOrderAndLeaveTheTagsAlone)
{
    Fixture f;
    const auto tagsBefore = f.c->tags().size();
    f.extra.sortClick(1);   // Importo ascending
    EXPECT_EQ(f.rows(), (std::vector<int>{2, 3, 5, 1, 4}));
    EXPECT_EQ(f.extra.sortOf(1), GridSort::Ascending);
    EXPECT_FALSE(f.grid->model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_TRUE(f.grid->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
    // The grid shows the new order, its first row current.
    EXPECT_EQ(f.grid->cursorModel()->recnoAt(0), 2);
    EXPECT_EQ(f.c->recno(), 2);

    f.extra.sortClick(1);   // descending
    EXPECT_EQ(f.rows(), (std::vector<int>{4, 1, 5, 3, 2}));
    f.extra.sortClick(1);   // none: record order, no mark
    EXPECT_EQ(f.rows(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(f.extra.sortOf(1), GridSort::None);
    EXPECT_TRUE(f.grid->model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());

    f.extra.sortClick(2);   // dates by value, the empty date first
    EXPECT_EQ(f.rows(), (std::vector<int>{4, 5, 1, 3, 2}));
    f.extra.sortClick(0);   // another column starts its own cycle
    EXPECT_EQ(f.extra.sortOf(0), GridSort::Ascending);
    EXPECT_EQ(f.extra.sortOf(2), GridSort::None);
    // Texts whatever their case, "rossi" and "ROSSI" tied in record order.
    EXPECT_EQ(f.rows(), (std::vector<int>{2, 5, 1, 3, 4}));
    f.extra.sortClick(0);
    EXPECT_EQ(f.rows(), (std::vector<int>{4, 1, 3, 5, 2}));
    EXPECT_EQ(f.c->order(), QString());   // no tag made current
    EXPECT_EQ(f.c->tags().size(), tagsBefore);
}

struct FilterCase {
    const char *name;
    int column;
    Op op;
    const char *first;
    const char *second;
    std::vector<int> expected;
};

class GridExtraFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(GridExtraFilter, OneConditionOnOneColumn)
{
    const FilterCase &k = GetParam();
    Fixture f;
    GridColumnFilter filter;
    filter.condition = {k.op, QString::fromUtf8(k.first), QString::fromUtf8(k.second)};
    f.extra.setColumnFilter(k.column, filter);
    EXPECT_EQ(f.rows(), k.expected);
    EXPECT_TRUE(f.extra.hasFilter(k.column));
    EXPECT_FALSE(f.grid->model()->headerData(k.column, Qt::Horizontal, Qt::DecorationRole).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, GridExtraFilter,
    ::testing::Values(
        FilterCase{"StartsWithAnyCase", 0, Op::StartsWith, "ros", "", {1, 3, 5}},
        FilterCase{"ContainsAnyCase", 0, Op::Contains, "SS", "", {1, 3}},
        FilterCase{"EqualTextAnyCase", 0, Op::Equal, "Rossi", "", {1, 3}},
        FilterCase{"EqualNumber", 1, Op::Equal, "10", "", {3}},
        FilterCase{"GreaterNumberByValueNotText", 1, Op::Greater, "9,5", "", {1, 3, 4, 5}},
        FilterCase{"LessNumber", 1, Op::Less, "49,50", "", {2, 3}},
        FilterCase{"BetweenNumbersInclusive", 1, Op::Between, "10", "100", {1, 3, 5}},
        FilterCase{"GreaterDateSkipsEmpty", 2, Op::Greater, "15/01/2012", "", {2, 3}},
        FilterCase{"LessDateSkipsEmpty", 2, Op::Less, "10/01/2012", "", {5}},
        FilterCase{"BetweenDates", 2, Op::Between, "01/01/2012", "20/02/2012", {1, 3, 5}},
        FilterCase{"EqualLogical", 3, Op::Equal, "S", "", {1, 4}},
        // What the user types is data: quotes and operators match nothing.
        FilterCase{"TypedExpressionIsData", 0, Op::Contains, "') OR .T. OR ('", "", {}},
        FilterCase{"TypedQuoteIsData", 0, Op::Equal, "rossi\" OR \"1\"=\"1", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GridExtraFilterCombined, CheckedValuesAndConditionsAndAcrossColumnsAndRemoval)
{
    Fixture f;
    GridColumnFilter names;
    names.values = QStringList{QStringLiteral("rossi"), QStringLiteral("ROSSI"), QStringLiteral("verdi")};
    f.extra.setColumnFilter(0, names);
    EXPECT_EQ(f.rows(), (std::vector<int>{1, 3, 4}));
    GridColumnFilter amount;
    amount.condition = {Op::Greater, QStringLiteral("50"), {}};
    f.extra.setColumnFilter(1, amount);
    EXPECT_EQ(f.rows(), (std::vector<int>{1, 4}));   // both columns hold
    // The sort works over the filtered rows.
    f.extra.sortClick(1);
    f.extra.sortClick(1);
    EXPECT_EQ(f.rows(), (std::vector<int>{4, 1}));
    f.extra.setColumnFilter(0, {});
    EXPECT_EQ(f.rows(), (std::vector<int>{4, 1}));
    EXPECT_FALSE(f.extra.hasFilter(0));
    EXPECT_TRUE(f.grid->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());

    // forget(): marks and state go, the table is the caller's.
    f.extra.forget();
    EXPECT_FALSE(f.extra.hasFilter(1));
    EXPECT_EQ(f.extra.sortOf(1), GridSort::None);
    EXPECT_TRUE(f.grid->model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
}

TEST(GridExtraFilterCombined, BaseFilterStaysUnderEveryColumnFilter)
{
    Fixture f;
    GridExtra other;
    auto *g = Fixture::makeGrid(&f.window);
    const int pagato = f.c->fieldIndex(QStringLiteral("pagato"));
    other.setup(g, {}, [pagato](const tbl::RowView &r) { return !r[pagato].toBool(); });
    GridColumnFilter names;
    names.condition = {Op::StartsWith, QStringLiteral("r"), {}};
    other.setColumnFilter(0, names);
    EXPECT_EQ(f.rows(), (std::vector<int>{3, 5}));
    // The distinct values come from the rows the base filter passes.
    EXPECT_EQ(other.distinctValues(0), (QStringList{QStringLiteral("Bianchi"), QStringLiteral("Rosa"),
                                                    QStringLiteral("ROSSI")}));
}

TEST(GridExtraValues, DistinctValuesByValueOnceEach)
{
    Fixture f;
    EXPECT_EQ(f.extra.distinctValues(1), (QStringList{QStringLiteral("9,00"), QStringLiteral("10,00"),
                                                      QStringLiteral("49,50"), QStringLiteral("100,00"),
                                                      QStringLiteral("250,50")}));
    EXPECT_EQ(f.extra.distinctValues(2).first(), QString());   // the empty date first
    EXPECT_EQ(f.extra.distinctValues(2).last(), QStringLiteral("05/03/2012"));
    // "rossi" and "ROSSI" are two values: the filter keeps what was checked.
    EXPECT_EQ(f.extra.distinctValues(0).size(), 5);

    EXPECT_TRUE(f.extra.findContaining(0, QStringLiteral("ERD")));
    EXPECT_EQ(f.c->recno(), 4);
    EXPECT_EQ(f.grid->currentRecno(), 4);
    EXPECT_FALSE(f.extra.findContaining(0, QStringLiteral("zzz")));
}

// Values that differ only in accents, case, leading or trailing blanks, or
// that are empty, each once in the list where its first row puts it among
// equals; rows pending in the buffer count with their pending values, not
// with what the file still holds for them.
TEST(GridExtraValues, DistinctTextsOfAccentedBlankAndEmptyValuesAndPendingRows)
{
    forms::testing::TempTables t;
    QTemporaryDir prefs;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, prefs.path());
    QList<tbl::Record> rows;
    for (const char16_t *n : {u"Citt\u00e0", u"CITT\u00c0", u"citt\u00e0", u"", u"Citt\u00e0", u"  Rossi", u"Rossi",
                              u"", u"Citt\u00e0  ", u"\u20acuro", u"Neri", u"Neri"})
        rows.append({Value(QString::fromUtf16(n))});
    t.make(QStringLiteral("nomi.dbf"), tbl::Schema{FieldDef::text("nome", 20)}, rows);
    tbl::Cursor &c = t.session.open(QStringLiteral("nomi"));
    Window window{nullptr, QStringLiteral("prova"), QStringLiteral("Prova")};
    auto *g = new Grid(&window, QStringLiteral("Grid1"));
    g->setRecordSource(QStringLiteral("nomi"));
    g->addColumn(QStringLiteral("Nome"), QStringLiteral("nome"), 120);
    g->refresh();
    GridExtra extra;
    extra.setup(g, {});
    const QStringList stored{QString(), QStringLiteral("Citt\u00e0"), QStringLiteral("CITT\u00c0"),
                             QStringLiteral("citt\u00e0"), QStringLiteral("Neri"), QStringLiteral("  Rossi"),
                             QStringLiteral("Rossi"), QStringLiteral("\u20acuro")};
    EXPECT_EQ(extra.distinctValues(0), stored);

    // Row 7 changed and a row appended, both still pending; row 11 ("Neri")
    // changed so that only row 12 holds that value in the file.
    c.setBuffering(tbl::Buffering::Table);
    c.setAt(7, 0, Value(QStringLiteral("Bianchi")));
    c.setAt(11, 0, Value(QStringLiteral("Rossi")));
    c.appendBlank();
    c.set(0, Value(QStringLiteral("Zeta")));
    EXPECT_EQ(extra.distinctValues(0),
              (QStringList{QString(), QStringLiteral("Bianchi"), QStringLiteral("Citt\u00e0"),
                           QStringLiteral("CITT\u00c0"), QStringLiteral("citt\u00e0"), QStringLiteral("Neri"),
                           QStringLiteral("  Rossi"), QStringLiteral("Rossi"), QStringLiteral("Zeta"),
                           QStringLiteral("\u20acuro")}));
    c.commit();
}

TEST(GridExtraWindow, FilterWindowAppliesTheCheckedValuesAndTheCondition)
{
    Fixture f;
    f.window.show();
    QDialog *w = f.extra.openFilterWindow(0);
    ASSERT_NE(w, nullptr);
    auto *list = w->findChild<QListView *>(QStringLiteral("Valori"));
    ASSERT_NE(list, nullptr);
    auto *model = list->model();
    ASSERT_EQ(model->rowCount(), 5);
    // Uncheck "Bianchi" (first in order).
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("Bianchi"));
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    auto *cond = w->findChild<QComboBox *>(QStringLiteral("Condizione"));
    ASSERT_NE(cond, nullptr);
    EXPECT_EQ(cond->itemText(1), QStringLiteral("Inizia con"));
    cond->setCurrentIndex(cond->findText(QStringLiteral("Contiene")));
    w->findChild<QLineEdit *>(QStringLiteral("Valore1"))->setText(QStringLiteral("r"));
    QPointer<QDialog> alive(w);
    w->findChild<QPushButton *>(QStringLiteral("Filtra"))->click();
    EXPECT_TRUE(forms::testing::waitFor([&] { return alive.isNull(); }));
    // Every name holds an "r" in some case; Bianchi was unchecked.
    EXPECT_EQ(f.rows(), (std::vector<int>{1, 3, 4, 5}));
}

TEST(GridExtraColumns, LastShownColumnStaysAndMenuListsTheFirstEightInDisplayOrder)
{
    Fixture f;
    EXPECT_TRUE(f.extra.setColumnShown(0, false));
    EXPECT_TRUE(f.extra.setColumnShown(1, false));
    f.grid->setColumnWidth(2, 0);   // a width of 0 counts as hidden
    EXPECT_FALSE(f.extra.setColumnShown(3, false));
    EXPECT_TRUE(f.extra.isColumnShown(3));
    ASSERT_EQ(f.extra.exportColumns().size(), 1u);
    EXPECT_EQ(f.extra.exportColumns()[0].title, QStringLiteral("Pag."));
    EXPECT_TRUE(f.extra.setColumnShown(2, true));
    EXPECT_GT(f.grid->columnWidth(2), 0);

    f.grid->horizontalHeader()->moveSection(3, 0);   // "Pag." first
    forms::testing::PopupScript popup;
    popup.choose(QStringLiteral("Nome"));   // toggles Nome back on
    f.extra.showMenu(0, QPoint(10, 10));
    ASSERT_EQ(popup.requests().size(), 1);
    EXPECT_EQ(popup.requests()[0].items,
              (QStringList{QStringLiteral("Cerca/Filtra"), QStringLiteral("Esporta Excel"),
                           QStringLiteral("Anteprima Stampa"), QStringLiteral("Pag."), QStringLiteral("Nome"),
                           QStringLiteral("Importo"), QStringLiteral("Scadenza"), QStringLiteral("Altro...")}));
    EXPECT_TRUE(f.extra.isColumnShown(0));
    const auto cols = f.extra.exportColumns();
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].title, QStringLiteral("Pag."));
    EXPECT_EQ(cols[1].title, QStringLiteral("Nome"));
    EXPECT_EQ(cols[2].title, QStringLiteral("Scadenza"));
}

TEST(GridExtraColumns, ColumnChooserShowsHidesMovesAndSetsTheWidth)
{
    Fixture f;
    QDialog *d = f.extra.openColumnChooser();
    ASSERT_NE(d, nullptr);
    auto *list = d->findChild<QListWidget *>(QStringLiteral("Colonne"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    list->item(1)->setCheckState(Qt::Unchecked);   // "Importo" hidden
    EXPECT_FALSE(f.extra.isColumnShown(1));
    list->setCurrentRow(2);                          // "Scadenza" up one place
    d->findChild<QPushButton *>(QStringLiteral("Su"))->click();
    EXPECT_EQ(f.extra.displayOrder(), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(list->currentRow(), 1);
    d->findChild<QSpinBox *>(QStringLiteral("Larghezza"))->setValue(140);
    EXPECT_EQ(f.grid->columnWidth(2), 140);
    // The last shown column cannot be hidden from here either.
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(Qt::Unchecked);
    int shown = 0;
    for (int c = 0; c < 4; ++c)
        shown += f.extra.isColumnShown(c) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    d->close();
}

TEST(GridExtraColumns, ColumnOrderKeptPerUserAndPutBackAtSetUp)
{
    Fixture f;
    f.grid->horizontalHeader()->moveSection(1, 0);   // Importo first: saved at once
    GridExtra again;
    Window w2(nullptr, QStringLiteral("prova2"), QStringLiteral("Prova"));
    Grid *g2 = Fixture::makeGrid(&w2);
    again.setup(g2, QStringLiteral("prova/Grid1"));
    EXPECT_EQ(again.displayOrder(), (std::vector<int>{1, 0, 2, 3}));
    // Another key keeps its own order.
    GridExtra third;
    Grid *g3 = Fixture::makeGrid(&w2);
    third.setup(g3, QStringLiteral("altra/Grid1"));
    EXPECT_EQ(third.displayOrder(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GridExtraPreview, LandscapeReportOfTheShownColumnsAndRowsHeadedWithTheCaption)
{
    Fixture f;
    f.extra.setColumnShown(2, false);
    GridColumnFilter amount;
    amount.condition = {Op::Greater, QStringLiteral("40"), {}};
    f.extra.setColumnFilter(1, amount);
    f.extra.sortClick(1);
    QTemporaryDir out;
    const QString pdf = QDir(out.path()).filePath(QStringLiteral("griglia.pdf"));
    f.extra.printShown(report::toPdf(pdf));
    const auto text = report::testing::readPdfText(pdf);
    ASSERT_TRUE(text.ok) << text.error.toStdString();
    ASSERT_EQ(text.pages.size(), 1);
    EXPECT_GT(text.pages[0].width, text.pages[0].height);
    EXPECT_EQ(text.find(QStringLiteral("Ricerche")).size(), 1);
    EXPECT_EQ(text.find(QStringLiteral("Scadenza")).size(), 0);   // hidden column left out
    const auto a = text.find(QStringLiteral("49,50")), b = text.find(QStringLiteral("100,00")),
               c = text.find(QStringLiteral("250,50"));
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    ASSERT_EQ(c.size(), 1);
    EXPECT_LT(a[0].yMin, b[0].yMin);   // in the grid's order
    EXPECT_LT(b[0].yMin, c[0].yMin);
    EXPECT_TRUE(text.find(QStringLiteral("9,00")).isEmpty());   // filtered out
    EXPECT_EQ(text.find(QStringLiteral("Rosa")).size(), 1);
}

// What the extras tell the window: another row current after a sort, a filter
// and the search box; the preview of "Anteprima Stampa" closing as one of
// their windows.
TEST(GridExtraSignals, RowMovedAfterSortFilterAndFindAndThePreviewHandsTheFocusBack)
{
    Fixture f;
    int moved = 0, closed = 0;
    QObject::connect(&f.extra, &GridExtra::currentRowMoved, [&] { ++moved; });
    QObject::connect(&f.extra, &GridExtra::ownWindowClosed, [&] { ++closed; });
    f.extra.sortClick(1);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(f.c->recno(), 2);   // 9,00 first
    GridColumnFilter amount;
    amount.condition = {Op::Greater, QStringLiteral("40"), {}};
    f.extra.setColumnFilter(1, amount);
    EXPECT_EQ(moved, 2);
    EXPECT_TRUE(f.extra.findContaining(0, QStringLiteral("verd")));
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(f.c->recno(), 4);
    EXPECT_FALSE(f.extra.findContaining(0, QStringLiteral("nessuno")));
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(closed, 0);
    int previews = 0;
    report::Printers::setDialogRunner([&](QDialog &) {
        ++previews;
        return int(QDialog::Rejected);
    });
    f.extra.previewShown();
    report::Printers::setDialogRunner({});
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(closed, 1);
}

// A big table's distinct values (its column kept in memory first) are the
// values of its rows, once each, in order.
TEST(GridExtraValues, DistinctValuesOfABigTable)
{
    forms::testing::TempTables t;
    QList<tbl::Record> rows;
    std::set<int> amounts;
    QSet<QString> names;
    for (int r = 1; r <= 40000; ++r) {
        const int a = (r * 7919) % 5003;
        const QString n = QStringLiteral("Nome %1").arg((r * 31) % 977);
        rows.append({Value(n), Value(cents(a)), Value(QDate(2012, 1, 1).addDays(r % 300)), Value(r % 2 == 0)});
        amounts.insert(a);
        names.insert(n);
    }
    t.make(QStringLiteral("effetti.dbf"),
           tbl::Schema{FieldDef::text("nome", 30), FieldDef::number("importo", 10, 2), FieldDef::date("scad"),
                       FieldDef::logical("pagato")},
           rows);
    t.session.open(QStringLiteral("effetti"), {}, tbl::OpenMode::Exclusive);
    Window window{nullptr, QStringLiteral("prova"), QStringLiteral("Prova")};
    Grid *grid = Fixture::makeGrid(&window);
    GridExtra extra;
    extra.setup(grid, {});
    QStringList want;
    for (int a : amounts)
        want << text::formatPicture(cents(a), QStringLiteral("9999999.99")).trimmed();
    EXPECT_EQ(extra.distinctValues(1), want);
    QStringList nomi = names.values();
    std::sort(nomi.begin(), nomi.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(extra.distinctValues(0), nomi);
    EXPECT_EQ(extra.distinctValues(3), (QStringList{QStringLiteral("No"), QStringLiteral("Sì")}));
}

} // namespace
