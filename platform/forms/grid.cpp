/*
 * Shows the rows of a table cursor in a Qt table view and carries the user's edits back to that
 * cursor. The model holds only record numbers and the resolved field of each column; values are
 * read from the cursor as cells are painted, so nothing shows until a reload has fetched the
 * record numbers. Moving the current row moves the cursor, while refresh() works the other way and
 * puts the current row where the cursor stands. m_syncing marks moves made by the grid itself, so
 * that they don't run the window's handlers. An edit passes from the delegate's editor through
 * setValueAt to the cursor, and the window hears of it once the editor has closed.
 */
#include "platform/forms/grid.h"

#include "platform/forms/application.h"
#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/text/picture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTimer>

namespace forms {

// ============================================================== CursorModel

CursorModel::CursorModel(QObject *parent, const QString &alias) : QAbstractTableModel(parent), m_alias(alias) {}

// Rows and resolved fields belong to the old cursor, so both are dropped. The columns stay
// defined, and the grid is empty until reload() resolves them against the new alias.
void CursorModel::setAlias(const QString &alias)
{
    beginResetModel();
    m_alias = alias;
    m_recnos.clear();
    for (Col &c : m_columns) {
        c.fieldIndex = -1;
        c.field.reset();
    }
    endResetModel();
}

// Looked up by alias at each use instead of being kept, so a table closed and opened again leaves
// no stale pointer here. Callers must be ready for null.
tbl::Cursor *CursorModel::cursor() const
{
    if (m_alias.isEmpty())
        return nullptr;
    return session().find(m_alias);
}

int CursorModel::addColumn(const GridColumn &column)
{
    const int i = int(m_columns.size());
    beginInsertColumns({}, i, i);
    Col c;
    c.def = column;
    // A column may be added before its table is open. Its field then stays unresolved until
    // reload() finds the cursor.
    if (tbl::Cursor *cur = cursor()) {
        c.fieldIndex = cur->fieldIndex(column.field);
        if (c.fieldIndex >= 0)
            c.field = cur->schema().at(c.fieldIndex);
    }
    m_columns.push_back(std::move(c));
    endInsertColumns();
    return i;
}

// Sets the column's own flag only. flags() also asks that the model isn't read-only, so this alone
// doesn't open a cell.
void CursorModel::setColumnEditable(int i, bool editable)
{
    if (i < 0 || i >= int(m_columns.size()))
        return;
    m_columns[size_t(i)].def.editable = editable;
}

void CursorModel::setColumnAmount(int i, bool amount)
{
    if (i < 0 || i >= int(m_columns.size()))
        return;
    m_columns[size_t(i)].def.amount = amount;
}

// Call it inside a model reset: a column's kind follows from its field, and with it the alignment,
// the editor and the check box. Without a cursor the columns become unresolved, which counts as
// text.
void CursorModel::resolveFields(tbl::Cursor *c)
{
    for (Col &col : m_columns) {
        col.fieldIndex = c ? c->fieldIndex(col.def.field) : -1;
        col.field.reset();
        if (col.fieldIndex >= 0)
            col.field = c->schema().at(col.fieldIndex);
    }
}

// Compares before it resets, because a reset costs the view its current cell and selection. If the
// rows are 3, 5, 9 and only a value in record 5 changed, the cells are just repainted; if a filter
// drops record 5, the list becomes 3, 9 and the model is reset.
void CursorModel::reload()
{
    tbl::Cursor *c = cursor();
    static const std::vector<int> none;
    const std::vector<int> *rows = &none;
    if (c) {
        try {
            rows = &c->visibleRows();   // no copy unless the rows changed
        } catch (...) {
            // A cursor whose rows can't be read shows as an empty grid; the error goes no further.
            rows = &none;
        }
    }
    // A table opened again may carry another structure.
    bool fieldsChanged = false;
    for (const Col &col : m_columns) {
        const int fi = c ? c->fieldIndex(col.def.field) : -1;
        if (fi != col.fieldIndex) {
            fieldsChanged = true;
            break;
        }
    }
    if (fieldsChanged || *rows != m_recnos) {
        beginResetModel();
        // The model works on its own copy, so row numbers stay steady between two reloads whatever
        // happens to the cursor's list.
        m_recnos = *rows;
        resolveFields(c);
        endResetModel();
    } else if (!m_recnos.empty() && !m_columns.empty()) {
        // Without rows or columns the last index would be built from -1 and be invalid, hence the
        // check for both.
        emit dataChanged(index(0, 0), index(int(m_recnos.size()) - 1, int(m_columns.size()) - 1));
    }
}

// 0 means no record, which is why the callers test for recno <= 0. With records 4, 7, 9 loaded,
// row 1 gives 7 and row 3 gives 0.
int CursorModel::recnoAt(int row) const
{
    if (row < 0 || row >= int(m_recnos.size()))
        return 0;
    return m_recnos[size_t(row)];
}

// The reverse of recnoAt, by a linear search. It gives -1 for a record that isn't among the loaded
// rows, for example one filtered out.
int CursorModel::rowOf(int recno) const
{
    const auto it = std::find(m_recnos.begin(), m_recnos.end(), recno);
    return it == m_recnos.end() ? -1 : int(it - m_recnos.begin());
}

// A column without a resolved field counts as text, so painting and alignment still work while its
// values come back empty.
ValueKind CursorModel::kindAt(int column) const
{
    if (column < 0 || column >= int(m_columns.size()) || !m_columns[size_t(column)].field)
        return ValueKind::Text;
    return kindOf(*m_columns[size_t(column)].field);
}

std::optional<tbl::FieldDef> CursorModel::fieldDefAt(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return std::nullopt;
    return m_columns[size_t(column)].field;
}

Value CursorModel::valueAt(int row, int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return {};
    const Col &col = m_columns[size_t(column)];
    const int recno = recnoAt(row);
    tbl::Cursor *c = cursor();
    // The loaded record numbers and field positions can be older than the cursor: records may have
    // gone or the structure may have changed since the last reload. Such a cell gives an empty
    // value instead of reading out of range.
    if (!c || recno <= 0 || col.fieldIndex < 0 || recno > c->recordCount()
        || col.fieldIndex >= c->schema().size())
        return {};
    return c->valueAt(recno, col.fieldIndex);
}

// Throws where valueAt returns quietly, so a caller must wrap it in guard() to learn whether the
// write succeeded. A column out of range throws too, through at().
void CursorModel::setValueAt(int row, int column, const Value &value)
{
    const Col &col = m_columns.at(size_t(column));
    const int recno = recnoAt(row);
    tbl::Cursor *c = cursor();
    if (!c || recno <= 0 || col.fieldIndex < 0)
        throw tbl::TableError(tbl::TableError::Kind::Usage, QStringLiteral("Nessuna riga da modificare"));
    c->setAt(recno, col.fieldIndex, value);
    // The list of records is left alone here: a row whose new value changes its place in the order
    // or its match with a filter stays put until the next reload().
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

int CursorModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_recnos.size());
}

int CursorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CursorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    if (column >= int(m_columns.size()))
        return {};
    const Col &col = m_columns[size_t(column)];
    const ValueKind kind = col.field ? kindOf(*col.field) : ValueKind::Text;
    try {
        switch (role) {
        case Qt::DisplayRole: {
            // A logical cell has no text. Its state goes out under CheckStateRole, where the
            // delegate's paint() picks it up.
            if (kind == ValueKind::Logical)
                return {};
            const Value v = valueAt(index.row(), column);
            return displayText(v, kind, col.def.picture, col.field ? &*col.field : nullptr);
        }
        case Qt::EditRole: {
            const Value v = valueAt(index.row(), column);
            if (kind == ValueKind::Logical)
                return v.toBool();
            // The column's picture is left out on purpose of this role: it shapes the displayed
            // text only.
            return displayText(v, kind, QString(), col.field ? &*col.field : nullptr);
        }
        case Qt::CheckStateRole:
            // An empty answer means no check box. Answering Unchecked would make Qt give every
            // cell of the column one.
            if (kind != ValueKind::Logical)
                return {};
            return valueAt(index.row(), column).toBool() ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            // An alignment given with the column wins over the one its kind suggests; 0 means none
            // was given.
            if (col.def.alignment)
                return int(col.def.alignment);
            if (kind == ValueKind::Number)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (kind == ValueKind::Logical)
                return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    } catch (...) {
        // Painting must never fail: a row that cannot be read shows blank.
        return {};
    }
}

// The way in for check boxes, which GridDelegate::editorEvent sends here under CheckStateRole. The
// cell's TextBox doesn't pass through it: GridDelegate::setModelData calls setValueAt directly.
bool CursorModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int column = index.column();
    const ValueKind kind = kindAt(column);
    Value v;
    if (role == Qt::CheckStateRole && kind == ValueKind::Logical) {
        v = Value(value.toInt() == Qt::Checked);
    } else if (role == Qt::EditRole) {
        const QString t = value.toString();
        switch (kind) {
        case ValueKind::Number:
            v = text::readNumber(t);
            break;
        case ValueKind::Date: {
            bool ok = false;
            const QDate d = text::parseDate(t, &ok);
            // An unreadable date is refused before anything is written, so the cell keeps its old
            // value.
            if (!ok) {
                Notice::show(QStringLiteral("Data non valida: %1").arg(t.trimmed()), qobject_cast<QWidget *>(parent()));
                return false;
            }
            v = d;
            break;
        }
        case ValueKind::Logical:
            v = Value(value.toBool());
            break;
        default:
            v = t;
            break;
        }
    } else {
        return false;
    }
    // False tells the view that the value wasn't stored, after guard() has dealt with the error.
    return guard([&] { setValueAt(index.row(), column, v); });
}

Qt::ItemFlags CursorModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int column = index.column();
    // A cell opens only if its column is editable and the model as a whole isn't read-only. A
    // logical cell becomes checkable rather than editable, so no text editor opens over its box,
    // and a date with time can only be looked at.
    if (column < int(m_columns.size()) && m_columns[size_t(column)].def.editable && !m_readOnly) {
        if (kindAt(column) == ValueKind::Logical)
            f |= Qt::ItemIsUserCheckable;
        else if (kindAt(column) != ValueKind::DateTime)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < int(m_columns.size())) {
        if (role == Qt::DisplayRole)
            return m_columns[size_t(section)].def.title;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role == Qt::DecorationRole && !m_columns[size_t(section)].headerIcon.isNull())
            return m_columns[size_t(section)].headerIcon;
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

void CursorModel::setHeaderIcon(int column, const QIcon &icon)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].headerIcon = icon;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// ============================================================== GridHeader

// The titles of the grid: as high as their font needs, or as the user made
// them; and the width a title needs, marks aside.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    // 0 returns to the height the font asks for, and a negative height counts as 0.
    void setHeight(int pixels)
    {
        m_height = std::max(0, pixels);
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        if (m_height > 0)
            s.setHeight(m_height);
        return s;
    }
    QSize minimumSizeHint() const override
    {
        QSize s = QHeaderView::minimumSizeHint();
        // Lowered but never raised, so that the user can make the titles lower than the style's
        // minimum. With a minimum of 22, a height of 12 gives 12 and a height of 40 leaves 22.
        if (m_height > 0)
            s.setHeight(std::min(s.height(), m_height));
        return s;
    }
    // What the header asks for a section's title, as sectionSizeFromContents
    // does (bold, as a highlighted title is drawn), without its picture.
    int titleWidth(int logical) const
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.section = logical;
        QFont f = font();
        f.setBold(true);
        opt.fontMetrics = QFontMetrics(f);
        opt.text = model() ? model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this).width();
    }

private:
    int m_height = 0;
};

// ============================================================== Grid

Grid::Grid(QWidget *parent, const QString &objectName)
    : QTableView(parent), m_model(new CursorModel(this, QString())), m_header(new GridHeader(this))
{
    setObjectName(objectName);
    // Must come before the calls to horizontalHeader() below: the view drops its default header
    // here, and settings or connections made on that one would be lost with it.
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    // Tab leaves the grid for the next control instead of walking through the cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // All rows share the default section size as their height; dragging a row's edge changes that
    // default (rowSizingEvent).
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A header click is the window's business, not a column selection.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, &QTableView::selectColumn);

    // The handler is looked at when the click comes, so a window may set it at any time after
    // construction.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_headerClick)
            guard([&] { m_headerClick(section); }, this);
    });
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int section = horizontalHeader()->logicalIndexAt(pos);
        if (section >= 0 && m_headerRightClick) {
            const QPoint global = horizontalHeader()->mapToGlobal(pos);
            guard([&] { m_headerRightClick(section, global); }, this);
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int from, int to) {
        // Hiding a column (its width goes to 0 before it counts as hidden) or
        // showing it again is no change of its width.
        if (m_columnResized && !m_syncing && from > 0 && to > 0 && !isColumnHidden(section))
            guard([&] { m_columnResized(section); }, this);
    });
    // A scroll area gets its mouse events on its viewport, so the filters for dragging rows and
    // titles must sit there and not on the view or header itself.
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Focus going to another window, such as a message box, or to no widget at all isn't
        // leaving the cell.
        if (!m_cellSelection || !old || !now || now->window() != window())
            return;
        // The cell's editor is a descendant of the grid, so stepping between a cell and its editor
        // stays inside and fires nothing.
        if (containsFocusWidget(old) && !containsFocusWidget(now)) {
            const QModelIndex cur = currentIndex();
            if (cur.isValid())
                fireCellLostFocus(cur.column(), m_model->recnoAt(cur.row()));
        }
    });
}

// True for the grid itself and whatever lies inside it, cell editors included; a null widget gives
// false.
bool Grid::containsFocusWidget(QWidget *w) const
{
    for (; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void Grid::setRecordSource(const QString &alias)
{
    m_model->setAlias(alias);
}

int Grid::addColumn(const QString &title, const QString &field, int width, bool editable, const QString &picture)
{
    GridColumn c;
    c.title = title;
    c.field = field;
    c.width = width;
    c.editable = editable;
    c.picture = picture;
    return addColumn(c);
}

int Grid::addColumn(const GridColumn &column)
{
    const int i = m_model->addColumn(column);
    // The header has a section to size only once the model has announced the column, so the width
    // comes second.
    setColumnWidth(i, column.width);
    // One editable column opens the model as a whole. The other columns stay closed through their
    // own flag.
    if (column.editable)
        m_model->setReadOnly(false);
    return i;
}

void Grid::setColumnEditable(int column, bool editable)
{
    m_model->setColumnEditable(column, editable);
    // Closing a column doesn't make the grid read-only, since other columns may still be open.
    if (editable)
        m_model->setReadOnly(false);
    viewport()->update();
}

void Grid::setReadOnly(bool ro)
{
    m_model->setReadOnly(ro);
    viewport()->update();
}

void Grid::setEditing(bool on, std::initializer_list<int> columns)
{
    for (int column : columns)
        setColumnEditable(column, on);
    // Comes after the loop because opening a column also lifts the read-only state. It also lets
    // the call work with no columns named: those already marked editable are then opened or closed
    // together.
    setReadOnly(!on);
    setCellSelection(on);
}

void Grid::setCellSelection(bool on)
{
    m_cellSelection = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    const QModelIndex cur = currentIndex();
    if (cur.isValid()) {
        // The current cell is only selected again in the new shape, so no handler should take it
        // for a move.
        m_syncing = true;
        // NoUpdate is 0 and adds nothing to the flags, which leaves a single cell selected; Rows
        // widens the selection to the whole row.
        selectionModel()->setCurrentIndex(cur, QItemSelectionModel::ClearAndSelect
                                                   | (on ? QItemSelectionModel::NoUpdate : QItemSelectionModel::Rows));
        if (!on)
            selectRow(cur.row());
        m_syncing = false;
    }
}

void Grid::setRowsResizable(bool on)
{
    m_rowsResizable = on;
    viewport()->setMouseTracking(on);   // the cursor shows where a row's edge can be dragged
}

void Grid::setFontSizes(int textPoints, int headerPoints)
{
    QFont f = font();
    // The row height is worked out again only if the text size really changes, so a height the
    // user has dragged survives a repeated call with the same size.
    const bool changed = f.pointSize() != textPoints;
    f.setPointSize(textPoints);
    setFont(f);
    QFont h = horizontalHeader()->font();
    h.setPointSize(headerPoints);
    horizontalHeader()->setFont(h);
    if (changed)
        verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
}

namespace {

// `sample` with every digit made the widest digit of `fm`: the widest text of
// that shape.
QString widestDigits(QString sample, const QFontMetrics &fm)
{
    // Starts from 0 and changes only for a strictly wider digit. If 8 is the widest, 28/12/2000
    // becomes 88/88/8888; the separators stay as they are.
    QChar widest = u'0';
    for (char16_t d = u'0'; d <= u'9'; ++d)
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widest))
            widest = QChar(d);
    for (QChar &c : sample)
        if (c.isDigit())
            c = widest;
    return sample;
}

} // namespace

// The width that shows both the title and the widest value expected for the field. For an unknown
// column it is 0, and for an unresolved field or a text field only the title counts.
int Grid::fittingWidth(int column) const
{
    if (column < 0 || column >= m_model->columnCountDefined())
        return 0;
    const GridColumn &def = m_model->column(column);
    // The title, as the header lays a section out (its marks aside).
    const int width = m_header->titleWidth(column);

    // The widest value, as a cell lays it out.
    const std::optional<tbl::FieldDef> field = m_model->fieldDefAt(column);
    if (!field)
        return width;
    QStyleOptionViewItem cell;
    initViewItemOption(&cell);
    cell.font = font();
    cell.fontMetrics = QFontMetrics(font());
    QString sample;
    switch (kindOf(*field)) {
    case ValueKind::Number: {
        // The largest number of the field's digits as its picture shows it:
        // decimal comma, thousands point.
        QString picture = def.picture.isEmpty() ? defaultPicture(*field) : def.picture;
        // Both marks are swapped in a single pass, since two replacements in a row would leave
        // only one kind of mark. 999,999.99 becomes 999.999,99.
        for (QChar &c : picture)
            c = c == u'.' ? u',' : c == u',' ? u'.' : c;
        sample = picture;
        break;
    }
    case ValueKind::Date:
        // Day and month both have two digits, so the sample is as long as a date gets.
        sample = displayText(Value(QDate(2000, 12, 28)), ValueKind::Date);
        break;
    case ValueKind::DateTime:
        sample = displayText(Value(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59))), ValueKind::DateTime);
        break;
    case ValueKind::Logical:
        // No sample text here: the width comes from the check indicator alone.
        cell.features |= QStyleOptionViewItem::HasCheckIndicator;
        break;
    case ValueKind::Text:
        return width;   // any text: only its title
    }
    if (!sample.isEmpty()) {
        cell.features |= QStyleOptionViewItem::HasDisplay;
        cell.text = widestDigits(sample, cell.fontMetrics);
    }
    const int cellWidth = style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), this).width();
    // The grid line takes one pixel of the section away from the cell.
    return std::max(width, cellWidth + (showGrid() ? 1 : 0));
}

// The defined width is a lower limit. A column defined as 40 whose title and values need 52 gets
// 52; one defined as 160 keeps 160.
int Grid::restoredWidth(int column) const
{
    if (column < 0 || column >= m_model->columnCountDefined())
        return 0;
    return std::max(m_model->column(column).width, fittingWidth(column));
}

void Grid::restoreColumnWidths()
{
    // Keeps sectionResized from reporting these widths to the window as changes made by the user.
    m_syncing = true;
    for (int i = 0; i < m_model->columnCountDefined(); ++i)
        if (!isColumnHidden(i))   // resizing a hidden section would leave its strip blank
            setColumnWidth(i, restoredWidth(i));
    m_syncing = false;
}

// Gives the row whose lower edge lies within 3 pixels of y, or -1. It probes above as well as
// below, because a pointer just past the edge is already over the next row: with a first row 20
// high and y = 22, the probe at 19 finds row 0, whose edge is 2 away. The top of the first row is
// no edge.
int Grid::rowEdgeAt(int y) const
{
    constexpr int kGrip = 3;
    for (int r : {rowAt(y - kGrip), rowAt(y + kGrip)}) {
        if (r < 0)
            continue;
        const int bottom = rowViewportPosition(r) + rowHeight(r);
        if (std::abs(y - bottom) <= kGrip)
            return r;
    }
    return -1;
}

bool Grid::eventFilter(QObject *watched, QEvent *event)
{
    // An event taken by the sizing code stops here, so a drag neither selects rows nor counts as a
    // click on a title.
    if (watched == viewport() && m_rowsResizable && rowSizingEvent(event))
        return true;
    if (watched == horizontalHeader()->viewport() && m_titlesResizable && titleSizingEvent(event))
        return true;
    return QTableView::eventFilter(watched, event);
}

bool Grid::rowSizingEvent(QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseButtonDblClick)
        return false;
    // The cast holds only because the test above lets nothing but mouse events through.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const int y = int(mouse->position().y());
    // Row and title drags share the same start fields: m_sizingFrom >= 0 means a drag is on, and
    // m_sizingTitles tells which of the two.
    if (m_sizingFrom >= 0 && !m_sizingTitles) {
        if (type == QEvent::MouseMove) {
            // The height at the press plus the distance moved since. A row 20 high, pressed at y =
            // 60 and dragged to 68, becomes 28 high, and the other rows with it.
            const int height = std::max(verticalHeader()->minimumSectionSize(), m_sizingStart + y - m_sizingFrom);
            verticalHeader()->setDefaultSectionSize(height);
        } else if (type == QEvent::MouseButtonRelease) {
            m_sizingFrom = -1;
        }
        // The whole drag is swallowed, or the view would select the rows the pointer crosses.
        return true;
    }
    const int edge = rowEdgeAt(y);
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (edge >= 0)
            viewport()->setCursor(Qt::SplitVCursor);
        else if (viewport()->cursor().shape() == Qt::SplitVCursor)
            viewport()->unsetCursor();
        // Only the pointer's shape changed, so the view still gets the move.
        return false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edge >= 0) {
        m_sizingFrom = y;
        m_sizingStart = rowHeight(edge);
        m_sizingTitles = false;
        return true;
    }
    return false;
}

bool Grid::titleSizingEvent(QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseButtonDblClick)
        return false;
    constexpr int kGrip = 3;
    QWidget *titles = horizontalHeader()->viewport();
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const int y = int(mouse->position().y());
    if (m_sizingTitles) {
        if (type == QEvent::MouseMove) {
            // At least 8 pixels remain, so there is always an edge left to drag back.
            m_header->setHeight(std::max(8, m_sizingStart + y - m_sizingFrom));
            // A new size hint alone doesn't move the rows; the view must lay out its header and
            // viewport again.
            updateGeometries();
        } else if (type == QEvent::MouseButtonRelease) {
            m_sizingTitles = false;
            m_sizingFrom = -1;
        }
        return true;
    }
    // Only the lower edge of the titles can be dragged. With titles 24 high, y from 21 on counts
    // as the edge.
    const bool atEdge = y >= titles->height() - kGrip;
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (atEdge) {
            titles->setCursor(Qt::SplitVCursor);
            // Swallowed, unlike a hover over a row's edge: the header would handle the same move
            // and has a pointer shape of its own near a column's divider.
            return true;
        }
        if (titles->cursor().shape() == Qt::SplitVCursor)
            titles->unsetCursor();
        return false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && atEdge) {
        m_sizingTitles = true;
        m_sizingFrom = y;
        m_sizingStart = horizontalHeader()->height();
        return true;
    }
    return false;
}

int Grid::currentRecno() const
{
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? m_model->recnoAt(cur.row()) : 0;
}

void Grid::refresh()
{
    // A reload may reset the model and with it the current cell, which isn't the user moving to
    // another row.
    m_syncing = true;
    const int col = qMax(0, currentIndex().column());
    m_model->reload();
    m_syncing = false;
    Q_UNUSED(col);
    // Must follow the reload, because the cursor's record is looked for among the new rows.
    syncToCursor();
}

void Grid::syncToCursor()
{
    tbl::Cursor *c = m_model->cursor();
    // At the end of the file, without a cursor, or when its record isn't among the loaded rows,
    // the grid shows no current row.
    const int row = (c && !c->eof()) ? m_model->rowOf(c->recno()) : -1;
    // The cursor already stands on this record, so currentChanged must neither move it again nor
    // run the row handler.
    m_syncing = true;
    if (row < 0) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (currentIndex().row() != row || !selectionModel()->isRowSelected(row, {})) {
        // Stays in the column the user was in. After a reset there is none (-1), and the first
        // column is taken.
        const int column = qMax(0, currentIndex().column());
        const QModelIndex target = m_model->index(row, qMin(column, qMax(0, m_model->columnCount() - 1)));
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect
                                                      | (m_cellSelection ? QItemSelectionModel::NoUpdate
                                                                         : QItemSelectionModel::Rows));
        if (m_cellSelection)
            selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
        scrollTo(target, QAbstractItemView::EnsureVisible);
    }
    m_syncing = false;
    viewport()->update();
}

void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing)
        return;
    // Fired before the cursor moves, so the handler still finds it on the record of the cell being
    // left.
    if (m_cellSelection && previous.isValid() && previous != current)
        fireCellLostFocus(previous.column(), m_model->recnoAt(previous.row()));
    // A step to another column of the same row leaves the cursor alone and is no row change.
    if (!current.isValid() || (previous.isValid() && previous.row() == current.row()))
        return;
    const int recno = m_model->recnoAt(current.row());
    tbl::Cursor *c = m_model->cursor();
    if (!c || recno <= 0)
        return;
    const bool moved = guard([&] { c->go(recno); }, this);
    // The way back waits for the event loop, because setting the current cell from within the
    // notice of its own change would nest one change in the other.
    if (!moved) {
        // The cursor stayed (a pending change could not be stored): so does the grid.
        QTimer::singleShot(0, this, [this] { syncToCursor(); });
        return;
    }
    // Runs only once the cursor has arrived, so the window can read the new record from it.
    if (m_rowChanged)
        guard(m_rowChanged, this);
}

void Grid::fireCellLostFocus(int column, int recno)
{
    if (!m_cellLostFocus)
        return;
    // At once: the cell's editor has handed its value over already (Qt
    // commits it when the current cell moves or the editor loses the focus),
    // and the button that took the focus must find the work done.
    guard([&] { m_cellLostFocus(column, recno); }, this);
}

// Only remembers the cell; closeEditor() reports it. A column of -1 means nothing is waiting.
void Grid::noteCellCommitted(int column, int recno)
{
    m_committed = {column, recno};
}

void Grid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // The edit is over (its new value was written when it was handed over):
    // now the window may react to it.
    if (m_committed.first < 0)
        return;
    const auto [column, recno] = m_committed;
    // Cleared before the handler runs: should the handler lead to another editor closing, the same
    // commit must not be reported twice.
    m_committed = {-1, 0};
    if (m_cellCommitted)
        guard([&] { m_cellCommitted(column, recno); }, this);
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // On a plain click the press has already changed the current cell, so the row handler runs
    // before the click handler. A click on the empty area below the rows is ignored.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && m_click)
        guard(m_click, this);
}

// ============================================================== GridDelegate

GridDelegate::GridDelegate(Grid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_grid->cursorModel()->kindAt(index.column()) != ValueKind::Logical) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background and selection as usual, the check box centred.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style would draw the box at the side of the cell; without this feature it paints just
    // background and selection, and the box is drawn below.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    // An option without a widget falls back to the application's style.
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QStyleOptionButton box;
    const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, opt.widget);
    // In a cell 40 wide that starts at x = 100 the centre is 119, so a box 14 wide starts at 112.
    box.rect = QRect(option.rect.center().x() - r.width() / 2, option.rect.center().y() - r.height() / 2,
                     r.width(), r.height());
    box.state = QStyle::State_Enabled
                | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (m_grid->cursorModel()->kindAt(index.column()) == ValueKind::Logical) {
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            return false;
        // Toggles on release rather than on press, so that one click counts once; the space bar
        // does the same from the keyboard.
        const bool toggle =
            (event->type() == QEvent::MouseButtonRelease
             && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            || (event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
        if (!toggle)
            return event->type() == QEvent::MouseButtonDblClick;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Goes through the model's setData, so a failed write returns false and the box, drawn
        // from the stored value, stays as it was.
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    CursorModel *m = m_grid->cursorModel();
    auto *box = new TextBox(parent, QStringLiteral("cellEditor"));
    box->setFrame(false);
    const ValueKind kind = m->kindAt(index.column());
    box->setKind(kind);
    const auto field = m->fieldDefAt(index.column());
    QString picture = m->column(index.column()).picture;
    if (kind == ValueKind::Number) {
        if (field) {
            const QString fieldPicture = defaultPicture(*field);
            const NumberMask given = NumberMask::parse(picture);
            const NumberMask own = NumberMask::parse(fieldPicture);
            // The column's picture serves for typing only if it asks for no more digits than the
            // field has. For a field of 5 whole digits and 2 decimals, a picture with 7 whole
            // digits gives way to the field's own, while one with 5 and no decimals is kept.
            if (!given.valid || given.whole > own.whole || given.decimals > own.decimals)
                picture = fieldPicture;
        }
        box->setAllowNegative(true);
        box->setMask(picture);
        box->setAmount(m->column(index.column()).amount);
    } else if (kind == ValueKind::Text && field && field->type == 'C') {
        // Limits typing to the field's length; text fields of another type get no limit here.
        box->setMaxLength(field->length);
    }
    return box;
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Enter ends the edit here and now: the new value is in the row before
    // anything else reacts (the toolkit would store it from the event loop,
    // after whatever the Enter set off), and the cell stays current.
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The Enter of the numeric keypad carries its own modifier and must count as plain Enter.
        // With Shift or Ctrl held, the key goes on to the standard handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)) {
            // The order matters: the commit writes the value and notes the cell, and closing the
            // editor then lets Grid::closeEditor report it.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<TextBox *>(editor);
    if (!box)
        return;
    // Takes the value itself rather than the model's formatted text, so the TextBox can format it
    // by its own kind and mask.
    box->setValue(m_grid->cursorModel()->valueAt(index.row(), index.column()));
    // With everything selected, typing replaces the old value.
    box->selectAll();
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<TextBox *>(editor);
    if (!box)
        return;
    auto *m = qobject_cast<CursorModel *>(model);
    if (!m)
        return;
    const ValueKind kind = m->kindAt(index.column());
    if (kind == ValueKind::Date) {
        bool ok = false;
        // Parsed from the text on screen, so that an entry which is no date can be told apart and
        // named in the notice.
        const QDate d = text::parseDate(box->displayText(), &ok);
        if (!ok) {
            Notice::show(QStringLiteral("Data non valida: %1").arg(box->displayText().trimmed()), box);
            return;
        }
        // Noted as committed only if the write went through, so the window never hears of a value
        // that wasn't stored.
        if (guard([&] { m->setValueAt(index.row(), index.column(), Value(d)); }, m_grid))
            m_grid->noteCellCommitted(index.column(), m->recnoAt(index.row()));
        return;
    }
    const Value v = box->value();
    // A value left as it was is neither written nor noted, so passing through a cell doesn't run
    // the committed handler.
    if (v == m->valueAt(index.row(), index.column()))
        return;
    if (guard([&] { m->setValueAt(index.row(), index.column(), v); }, m_grid))
        m_grid->noteCellCommitted(index.column(), m->recnoAt(index.row()));
}

namespace {

// The delegate of a watched column (watchColumnEdits).
class ColumnEditDelegate : public GridDelegate {
public:
    ColumnEditDelegate(Grid *grid, std::function<bool(QWidget *)> accept, std::function<void()> valueHanded)
        : GridDelegate(grid), m_accept(std::move(accept)), m_valueHanded(std::move(valueHanded))
    {
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The check gets the editor, so it can look at what was typed. On refusal nothing is
        // written and nothing is noted as committed.
        if (m_accept && !m_accept(editor))
            return;
        // Runs before the write, and therefore also when the value turns out unchanged or can't be
        // stored.
        if (m_valueHanded)
            m_valueHanded();
        GridDelegate::setModelData(editor, model, index);
    }

private:
    std::function<bool(QWidget *)> m_accept;
    std::function<void()> m_valueHanded;
};

} // namespace

void watchColumnEdits(Grid *grid, int column, ColumnEditEnds ends)
{
    // The view doesn't own its delegates. This one lives as long as the grid because the
    // GridDelegate constructor makes the grid its parent.
    grid->setItemDelegateForColumn(column,
                                   new ColumnEditDelegate(grid, std::move(ends.accept), std::move(ends.valueHanded)));
    // The grid reports cells of any column, so the handler must pick out the watched one; an end
    // that was left empty is skipped.
    grid->onCellLostFocus([column, h = std::move(ends.lostFocus)](int c, int) {
        if (c == column && h)
            h();
    });
    grid->onCellCommitted([column, h = std::move(ends.committed)](int c, int) {
        if (c == column && h)
            h();
    });
}

} // namespace forms
