#pragma once
// Extras for a grid over a table of the session: what a search window
// attaches to its grid.
//
//  - A left click on a column title sorts by that column, cycling ascending,
//    descending, none, with a mark in the title. The sort is a temporary
//    order of the grid's cursor itself (the table's tags are left alone), so
//    whoever walks the table walks the grid's order.
//  - A right click on a title opens the menu "Cerca/Filtra", "Esporta
//    Excel", "Anteprima Stampa", the first 8 columns as show/hide toggles
//    (the last shown column stays) and "Altro..." (the column chooser).
//  - "Cerca/Filtra" opens a small window under the title: a search box
//    (the first row whose value contains the text, any case), the column's
//    distinct values with check boxes and one condition; "Filtra" applies
//    it. Filters of several columns are ANDed with the base filter taken at
//    set-up, as one predicate filter on the cursor; what the user typed is
//    compared as data, never turned into an expression.
//  - "Anteprima Stampa" previews a landscape report of the shown columns and
//    rows, headed with the caption.
//  - The column order is saved per user (QSettings, the user's
//    configuration folder) whenever a column is moved or resized, and put
//    back at set-up.
//
// Its own windows count as windows of the program: when they close, the
// window of the grid gets the focus again and ownWindowClosed() tells it.
#include "platform/forms/binding.h"
#include "platform/forms/grid.h"
#include "platform/table/session.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;

namespace report { struct Output; }

namespace forms {

enum class GridSort { None, Ascending, Descending };

// One condition of a column filter. The operands are typed text, read by
// the column's kind (decimal comma for numbers, dd/mm/yyyy for dates).
struct GridCondition {
    enum class Op { None, StartsWith, Contains, Equal, Greater, Less, Between };
    Op op = Op::None;
    QString first, second;
};

struct GridColumnFilter {
    // The values kept, as the grid shows them; nullopt: every value.
    std::optional<QStringList> values;
    GridCondition condition;
    bool active() const { return values || condition.op != GridCondition::Op::None; }
};

// The conditions a column of this kind offers, in menu order.
std::vector<GridCondition::Op> conditionsFor(ValueKind kind);
QString conditionName(GridCondition::Op op);   // "Inizia con", "Contiene", ...

// A column of the export: its title and the cursor field it holds.
struct GridExportColumn {
    QString title;
    int field = -1;
    ValueKind kind = ValueKind::Text;
};

class GridExtra : public QObject {
    Q_OBJECT
public:
    explicit GridExtra(QObject *parent = nullptr);
    ~GridExtra() override;

    // Attaches to `grid` (whose columns are defined), restores the column
    // order saved under `settingsKey` and takes `base` as the base filter
    // (the table's filter at that moment; empty: none).
    void setup(Grid *grid, const QString &settingsKey, tbl::Filter base = {});
    Grid *grid() const { return m_grid; }
    // The heading of the preview (the window's caption).
    void setCaption(const QString &caption) { m_caption = caption; }

    // --- sort
    void sortClick(int column);   // the title click: the next state of the cycle
    GridSort sortOf(int column) const { return column == m_sortColumn ? m_sort : GridSort::None; }

    // --- filter
    void setColumnFilter(int column, const GridColumnFilter &filter);
    GridColumnFilter columnFilter(int column) const;
    bool hasFilter(int column) const { return columnFilter(column).active(); }
    // The distinct values of a column over the rows the base filter passes,
    // as the grid shows them, in order.
    QStringList distinctValues(int column) const;
    // The search box: makes current the first shown row (grid order) whose
    // value in `column` contains `text` without regard to case; false when none.
    bool findContaining(int column, const QString &text);

    // Forgets sort and filters and their marks without touching the table:
    // for a caller that has replaced the table's order and filter itself.
    void forget();

    // --- columns
    // Shows or hides a column; the last shown column is never hidden
    // (returns false then).
    bool setColumnShown(int column, bool shown);
    bool isColumnShown(int column) const;
    // Logical columns in display order (hidden ones included).
    std::vector<int> displayOrder() const;
    void saveLayout() const;

    // --- the menu of a title and what it offers
    void showMenu(int column, const QPoint &globalPos);
    QDialog *openFilterWindow(int column);   // non-modal, under the title
    QDialog *openColumnChooser();
    // The shown columns (width 0 counts as hidden) in display order, and the
    // rows the table shows, in its order.
    std::vector<GridExportColumn> exportColumns() const;
    std::vector<int> shownRows() const;
    // "Esporta Excel": the window gives the writing (a spreadsheet export).
    using Exporter = std::function<void(const std::vector<GridExportColumn> &, const std::vector<int> &rows)>;
    void setExporter(Exporter e) { m_exporter = std::move(e); }
    void exportShown();
    // "Anteprima Stampa" (to the preview; tests print it elsewhere). The
    // preview is one of the extras' windows: ownWindowClosed() when it closes.
    void previewShown();
    void printShown(const report::Output &output);
    // The layout source of that report (landscape, the caption, the shown columns).
    QString reportSource() const;

signals:
    void sortChanged();
    void filterChanged();
    // The extras made another row the cursor's current one (a sort, a filter,
    // the search box): what the window shows of the current row is due.
    void currentRowMoved();
    // One of the extras' windows has closed and handed the focus back to the
    // grid's window: the window's got-focus step is due (whether or not the
    // desktop reports the activation).
    void ownWindowClosed();

private:
    tbl::Cursor *cursor() const;
    void applyFilter();
    void updateMarks();
    void restoreLayout();
    int visibleCount() const;
    void giveFocusBackOnClose(QDialog *d, QWidget *owner);

    QPointer<Grid> m_grid;
    QString m_key;
    QString m_caption;
    tbl::Filter m_base;
    int m_sortColumn = -1;
    GridSort m_sort = GridSort::None;
    std::vector<GridColumnFilter> m_filters;
    Exporter m_exporter;
    bool m_restoring = false;
};

// The list of a column's distinct values with check boxes: a list model,
// so that thousands of values cost no widgets.
class CheckListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CheckListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    void setValues(const QStringList &values, const std::optional<QStringList> &checked);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setAll(bool checked);
    // nullopt when every value is checked.
    std::optional<QStringList> checkedValues() const;

private:
    QStringList m_values;
    std::vector<char> m_checked;
};

// The small window of "Cerca/Filtra". Its controls: "Cerca" (search box),
// "Valori" (the list), "Tutti" (check all), "Condizione", "Valore1",
// "Valore2", "Filtra", "Rimuovi" (removes the column's filter).
class GridFilterWindow : public QDialog {
    Q_OBJECT
public:
    GridFilterWindow(GridExtra *extra, int column, QWidget *parent);
    CheckListModel *values() const { return m_model; }
    void applyAndClose();

private:
    GridExtra *m_extra;
    int m_column;
    CheckListModel *m_model;
    QLineEdit *m_search, *m_first, *m_second;
    QComboBox *m_condition;
    std::vector<GridCondition::Op> m_ops;
};

} // namespace forms
