#pragma once
// A grid over a cursor of the shared session.
//
// CursorModel is a Qt model on the cursor itself, never a copy of its rows:
// it keeps only the record numbers of the rows the cursor shows (its order
// and filter, deleted rows hidden), re-read at refresh(), and fetches each
// value when the view paints it. Grid is the view: the grid's current row is
// the cursor's current row both ways (moving in the grid moves the cursor,
// refresh() puts the grid on the cursor's row), logical columns show as
// check boxes, columns are editable one by one, and the window gets hooks for
// row changes, clicks, header clicks and right clicks, and a cell losing the
// focus. It stays smooth over 100,000 rows.
#include "platform/forms/binding.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <initializer_list>
#include <vector>

namespace forms {

struct GridColumn {
    QString title;
    QString field;
    int width = 100;
    bool editable = false;
    QString picture;          // a numeric picture or text template; "" for the field's default
    Qt::Alignment alignment;  // 0: numbers right, check boxes centred, the rest left
    bool amount = false;      // an amount: edited as TextBox::setAmount says (thousands points skipped)
};

class CursorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CursorModel(QObject *parent, const QString &alias);

    void setAlias(const QString &alias);
    const QString &alias() const { return m_alias; }
    tbl::Cursor *cursor() const;   // nullptr while the alias is not open

    int addColumn(const GridColumn &column);
    int columnCountDefined() const { return int(m_columns.size()); }
    const GridColumn &column(int i) const { return m_columns.at(size_t(i)).def; }
    void setColumnEditable(int i, bool editable);
    void setColumnAmount(int i, bool amount);
    void setReadOnly(bool ro) { m_readOnly = ro; }
    bool isReadOnly() const { return m_readOnly; }

    // Re-reads the rows the cursor shows; resets the view only when they changed.
    void reload();
    int recnoAt(int row) const;   // 0 when out of range
    int rowOf(int recno) const;   // -1 when not shown
    ValueKind kindAt(int column) const;
    std::optional<tbl::FieldDef> fieldDefAt(int column) const;
    Value valueAt(int row, int column) const;   // Null when unavailable
    // Writes into the cursor's buffer; throws what the cursor throws.
    void setValueAt(int row, int column, const Value &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A picture in a column's title (a sort or filter mark); a null icon removes it.
    void setHeaderIcon(int column, const QIcon &icon);

private:
    struct Col {
        GridColumn def;
        int fieldIndex = -1;
        std::optional<tbl::FieldDef> field;
        QIcon headerIcon;
    };
    void resolveFields(tbl::Cursor *c);

    QString m_alias;
    std::vector<Col> m_columns;
    std::vector<int> m_recnos;
    bool m_readOnly = true;
};

class GridHeader;

class Grid : public QTableView, public Bindable {
    Q_OBJECT
public:
    Grid(QWidget *parent, const QString &objectName);
    explicit Grid(QWidget *parent) : Grid(parent, QString()) {}   // for .ui forms

    // The table the grid shows (RecordSource); columns are then added in order.
    void setRecordSource(const QString &alias);
    QString recordSource() const { return m_model->alias(); }
    int addColumn(const QString &title, const QString &field, int width = 100, bool editable = false,
                  const QString &picture = QString());
    int addColumn(const GridColumn &column);
    void setColumnEditable(int column, bool editable);
    // The column holds amounts, typed with thousands points (see GridColumn).
    void setColumnAmount(int column, bool amount) { m_model->setColumnAmount(column, amount); }
    QString fieldOf(int column) const { return m_model->column(column).field; }
    // Read-only as a whole (the default): no column can be edited.
    void setReadOnly(bool ro);
    // Single cells can be selected (and get the focus) instead of whole rows.
    void setCellSelection(bool on);
    bool cellSelection() const { return m_cellSelection; }
    // Editing by hand switched as a whole: on, `columns` editable and single
    // cells selectable; off, those columns no longer editable, the grid
    // read-only and whole rows selected.
    void setEditing(bool on, std::initializer_list<int> columns);
    // The type of the text and of the titles. The rows take the height of the
    // text when its size changes (a height the user set lasts until then).
    void setFontSizes(int textPoints, int headerPoints);
    // The smallest width that shows the column's title and the widest value its
    // field can hold (a date, a number of the field's digits as the grid shows
    // it, a check box; any text of a text field would be too wide: its title
    // only), at the fonts and on the screen in use.
    int fittingWidth(int column) const;
    // The width restoreColumnWidths() puts back: the one given to addColumn,
    // or fittingWidth() where that is wider.
    int restoredWidth(int column) const;
    // Puts those widths back on every shown column (the search window does);
    // a hidden column gets its width when it is shown again.
    void restoreColumnWidths();
    // The user may change the height of the rows (dragging the line under a
    // row, anywhere along it) and of the titles (dragging their lower edge).
    void setRowsResizable(bool on);
    void setTitlesResizable(bool on) { m_titlesResizable = on; }   // (the titles follow the mouse anyway)

    // Re-reads the rows and puts the grid on the cursor's current row.
    void refresh() override;
    int currentRecno() const;
    CursorModel *cursorModel() const { return m_model; }

    // Hooks (run inside the error boundary).
    void onRowChanged(std::function<void()> h) { m_rowChanged = std::move(h); }   // user moved to another row
    void onClick(std::function<void()> h) { m_click = std::move(h); }             // mouse click on a row
    void onHeaderClick(std::function<void(int column)> h) { m_headerClick = std::move(h); }
    void onHeaderRightClick(std::function<void(int column, const QPoint &globalPos)> h)
    {
        m_headerRightClick = std::move(h);
    }
    // A cell loses the focus: the current cell moves elsewhere or the focus
    // leaves the grid (while single cells can be selected).
    void onCellLostFocus(std::function<void(int column, int recno)> h) { m_cellLostFocus = std::move(h); }
    // A cell's edit ended with a new value (Enter, Tab, a click elsewhere):
    // the value is in the row's buffer, the editor has closed. Escape, or a
    // value the cell refused, ends no edit with a new value.
    void onCellCommitted(std::function<void(int column, int recno)> h) { m_cellCommitted = std::move(h); }
    // The delegate's word that it wrote a new value into a cell.
    void noteCellCommitted(int column, int recno);
    void onColumnResized(std::function<void(int column)> h) { m_columnResized = std::move(h); }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Dragging a row's or the titles' lower edge (setRowsResizable, setTitlesResizable).
    bool rowSizingEvent(QEvent *event);
    bool titleSizingEvent(QEvent *event);
    int rowEdgeAt(int y) const;   // the row whose lower edge is at y (a few pixels either way), or -1
    void syncToCursor();
    void fireCellLostFocus(int column, int recno);
    bool containsFocusWidget(QWidget *w) const;

    CursorModel *m_model;
    GridHeader *m_header;
    bool m_syncing = false;
    bool m_cellSelection = false;
    bool m_rowsResizable = false, m_titlesResizable = false;
    int m_sizingFrom = -1;      // while a row or the titles are dragged: where the drag began
    int m_sizingStart = 0;      // and the height they had then
    bool m_sizingTitles = false;
    std::function<void()> m_rowChanged, m_click;
    std::function<void(int)> m_headerClick, m_columnResized;
    std::function<void(int, const QPoint &)> m_headerRightClick;
    std::function<void(int, int)> m_cellLostFocus, m_cellCommitted;
    std::pair<int, int> m_committed{-1, 0};   // column and record of a value handed over, until the editor closes
};

// The delegate of the grid: check boxes centred, edits through a TextBox
// with the column's kind and picture. A cell edit ends by Enter (the cell
// stays current), Tab or a click elsewhere, the new value written into the
// row at once, before anything else reacts; or by Escape, the old value
// staying.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(Grid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    Grid *m_grid;
};

// The ends of the edits of one column, as the grid tells them: the cell's
// editor handing its value over (`valueHanded`, before either of the
// others), the cell losing the focus (`lostFocus`) and the cell's edit
// committed (`committed`). `accept`, when given, sees the editor first:
// false keeps its value out of the row, and `valueHanded` is not told.
struct ColumnEditEnds {
    std::function<bool(QWidget *editor)> accept;
    std::function<void()> valueHanded;
    std::function<void()> lostFocus;
    std::function<void()> committed;
};
// Takes the column's delegate and the grid's onCellLostFocus and
// onCellCommitted hooks (for this column only: the others tell nothing).
void watchColumnEdits(Grid *grid, int column, ColumnEditEnds ends);

} // namespace forms
