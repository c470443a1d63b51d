/*
 * Gives a Grid header sorting, column filters, a remembered layout, a column chooser, export and
 * printing, all working on the table cursor under the grid. setup must come first: it binds the
 * grid, sizes the filter list and connects the header signals that lead to the sort, the menu and
 * the saving of the layout. The filter window fills a checkable list from distinctValues and hands
 * its choices to setColumnFilter, which rebuilds one row test for the cursor from the stored
 * filters and the base filter. Export and print both take their columns from exportColumns, so
 * they follow the order and visibility seen on screen.
 */
#include "platform/forms/gridextra.h"

#include "platform/forms/application.h"
#include "platform/forms/grid.h"
#include "platform/forms/popupmenu.h"
#include "platform/forms/window.h"
#include "platform/report/layoutsource.h"
#include "platform/report/report.h"
#include "platform/text/picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace forms {

namespace {

// Limits how many columns showMenu lists directly; with 12 columns the first 8 in display order
// appear, and the rest are reached through the chooser behind "Altro...".
constexpr int kMenuColumns = 8;
// A table of this many rows or more is big (a pass over it is waited for).
constexpr int kBigTable = 32768;

QSettings preferences()
{
    // QSettings can be neither copied nor moved, so it has to be built in the return statement
    // itself. Each caller gets its own object, whose destructor writes out pending changes.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("cambiali"),
                     QStringLiteral("griglie"));
}

// The marks of the titles, drawn here: a triangle for the sort, a funnel
// for a filter, side by side when a column has both.
QIcon markIcon(GridSort sort, bool filtered)
{
    // A null icon removes a mark set earlier, which is how updateMarks clears a title.
    if (sort == GridSort::None && !filtered)
        return {};
    // Each mark sits in a 14 pixel cell: one mark gives a 14 wide pixmap, both give 28, with the
    // funnel starting at x = 14 after the triangle has advanced x.
    const int w = (sort != GridSort::None && filtered) ? 28 : 14;
    QPixmap pm(w, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    int x = 0;
    if (sort != GridSort::None) {
        QPainterPath t;
        if (sort == GridSort::Ascending) {
            t.moveTo(x + 7, 2);
            t.lineTo(x + 13, 12);
            t.lineTo(x + 1, 12);
        } else {
            t.moveTo(x + 1, 2);
            t.lineTo(x + 13, 2);
            t.lineTo(x + 7, 12);
        }
        t.closeSubpath();
        p.fillPath(t, QColor(30, 90, 170));
        x += 14;
    }
    if (filtered) {
        QPainterPath f;
        f.moveTo(x + 1, 2);
        f.lineTo(x + 13, 2);
        f.lineTo(x + 8, 7);
        f.lineTo(x + 8, 13);
        f.lineTo(x + 6, 11);
        f.lineTo(x + 6, 7);
        f.closeSubpath();
        p.fillPath(f, QColor(200, 110, 0));
    }
    return QIcon(pm);
}

// What a text is ordered by: its text without the blanks around it, any case.
QString textSortKey(const Value &v) { return v.toText().trimmed(); }
bool lessText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

// Orders two values of one column by value (texts without regard to case).
bool lessByValue(const Value &a, const Value &b, ValueKind kind)
{
    // The kind decides which conversion both values go through. False comes before true, and an
    // empty QDate comes before a valid one.
    switch (kind) {
    case ValueKind::Number:
        return a.toDecimal() < b.toDecimal();
    case ValueKind::Date:
        return a.toDate() < b.toDate();
    case ValueKind::DateTime:
        return a.toDateTime() < b.toDateTime();
    case ValueKind::Logical:
        return int(a.toBool()) < int(b.toBool());
    default:
        return lessText(textSortKey(a), textSortKey(b));
    }
}

bool readsTrue(const QString &typed)
{
    // Matching is done on the trimmed, upper-cased text, so " sì " reads as true. Anything outside
    // the list reads as false, an empty text included.
    static const QStringList yes{QStringLiteral("S"), QStringLiteral("SI"), QStringLiteral("SÌ"),
                                 QStringLiteral("T"), QStringLiteral("TRUE"), QStringLiteral("VERO"),
                                 QStringLiteral("1"), QStringLiteral("X"), QStringLiteral(".T.")};
    return yes.contains(typed.trimmed().toUpper());
}

// One column's filter ready to run on a row: the typed operands read once.
struct CompiledFilter {
    int field = -1;
    ValueKind kind = ValueKind::Text;
    const tbl::FieldDef *def = nullptr;
    // A copy held by value, because the cursor keeps the compiled filter after applyFilter has
    // returned. displayText needs it to write a value as distinctValues wrote it.
    std::optional<tbl::FieldDef> fieldDef;
    // The ticked texts, in their displayed form. No set means no restriction by value, while an
    // empty set lets no row through.
    std::optional<QSet<QString>> values;
    GridCondition::Op op = GridCondition::Op::None;
    QString text1;
    text::Decimal n1, n2;
    QDate d1, d2;
    bool b1 = false;

    // A row has to satisfy both the ticked values and the condition. The checks go from the ticked
    // texts, through the two operators that work on text whatever the kind, to comparisons made by
    // kind.
    bool passes(const tbl::RowView &row) const
    {
        const Value v = row[field];
        // Membership is tested on the displayed text, case included, so the displayText arguments
        // here must stay the same as in distinctValues. If they differed, a ticked value would no
        // longer match its own rows.
        if (values && !values->contains(displayText(v, kind, QString(), fieldDef ? &*fieldDef : nullptr)))
            return false;
        using Op = GridCondition::Op;
        switch (op) {
        case Op::None:
            return true;
        case Op::StartsWith:
            return v.toText().trimmed().startsWith(text1, Qt::CaseInsensitive);
        case Op::Contains:
            return v.toText().contains(text1, Qt::CaseInsensitive);
        default:
            break;
        }
        switch (kind) {
        case ValueKind::Number: {
            const text::Decimal x = v.toDecimal();
            if (op == Op::Equal) return x == n1;
            if (op == Op::Greater) return x > n1;
            if (op == Op::Less) return x < n1;
            // Only Between is left of the operators offered for numbers. Both ends count: from 10
            // to 20 keeps 10 and 20, while from 20 to 10 keeps nothing.
            return x >= n1 && x <= n2;
        }
        case ValueKind::Date:
        case ValueKind::DateTime: {
            // The time of day is dropped before comparing. A value of 18:30 on the operand's day
            // is therefore Equal to it and not Greater, and Between takes in the whole of its last
            // day.
            const QDate x = kind == ValueKind::Date ? v.toDate() : v.toDateTime().date();
            if (op == Op::Equal) return x == d1;
            if (op == Op::Greater) return x.isValid() && x > d1;
            // An empty QDate compares as earlier than a valid one, so without isValid the rows
            // with no date would pass "Minore di".
            if (op == Op::Less) return x.isValid() && x < d1;
            return x.isValid() && x >= d1 && x <= d2;
        }
        case ValueKind::Logical:
            // Equal is the one real condition offered for this kind, so the operator is not looked
            // at again.
            return v.toBool() == b1;
        default:
            return v.toText().trimmed().compare(text1, Qt::CaseInsensitive) == 0;
        }
    }
};

} // namespace

// The order matters to GridFilterWindow, which fills its combo box from this list and uses the
// combo index to look up the operator. None stays first because index 0 is the fallback there.
std::vector<GridCondition::Op> conditionsFor(ValueKind kind)
{
    using Op = GridCondition::Op;
    switch (kind) {
    case ValueKind::Text:
        return {Op::None, Op::StartsWith, Op::Contains, Op::Equal};
    case ValueKind::Number:
    case ValueKind::Date:
    case ValueKind::DateTime:
        return {Op::None, Op::Equal, Op::Greater, Op::Less, Op::Between};
    case ValueKind::Logical:
        return {Op::None, Op::Equal};
    }
    return {Op::None};
}

QString conditionName(GridCondition::Op op)
{
    using Op = GridCondition::Op;
    switch (op) {
    case Op::None: return QStringLiteral("(nessuna)");
    case Op::StartsWith: return QStringLiteral("Inizia con");
    case Op::Contains: return QStringLiteral("Contiene");
    case Op::Equal: return QStringLiteral("Uguale");
    case Op::Greater: return QStringLiteral("Maggiore di");
    case Op::Less: return QStringLiteral("Minore di");
    case Op::Between: return QStringLiteral("Tra");
    }
    return {};
}

// ============================================================== GridExtra

GridExtra::GridExtra(QObject *parent) : QObject(parent) {}
GridExtra::~GridExtra() = default;

// Null until setup has been given a grid, and possibly null afterwards, which is why the methods
// that use the cursor test it first.
tbl::Cursor *GridExtra::cursor() const
{
    return m_grid ? m_grid->cursorModel()->cursor() : nullptr;
}

// Meant to be called once for a grid, since a second call would connect the header signals again.
// The base filter is only stored here; it reaches the cursor when applyFilter next runs.
void GridExtra::setup(Grid *grid, const QString &settingsKey, tbl::Filter base)
{
    m_grid = grid;
    m_key = settingsKey;
    m_base = std::move(base);
    // One slot for each defined column, addressed by logical column number, so a filter stays with
    // its column when the header is rearranged.
    m_filters.assign(size_t(grid->cursorModel()->columnCountDefined()), {});
    QHeaderView *h = grid->horizontalHeader();
    h->setSectionsMovable(true);
    grid->onHeaderClick([this](int column) { sortClick(column); });
    grid->onHeaderRightClick([this](int column, const QPoint &at) { showMenu(column, at); });
    connect(h, &QHeaderView::sectionMoved, this, [this] {
        // restoreLayout moves and resizes sections itself. Without this test its first move would
        // save a half-restored layout over the stored one.
        if (!m_restoring)
            saveLayout();
    });
    connect(h, &QHeaderView::sectionResized, this, [this] {
        if (!m_restoring)
            saveLayout();
    });
    restoreLayout();
}

// Successive clicks on a title go from unsorted to ascending, then descending, then back to
// unsorted. A single column and direction are remembered, so sorting a second column replaces the
// first.
void GridExtra::sortClick(int column)
{
    tbl::Cursor *c = cursor();
    if (!c || !m_grid)
        return;
    const GridSort next = sortOf(column) == GridSort::None        ? GridSort::Ascending
                          : sortOf(column) == GridSort::Ascending ? GridSort::Descending
                                                                  : GridSort::None;
    const int field = c->fieldIndex(m_grid->fieldOf(column));
    // A column whose field the cursor does not have cannot be sorted, so a click on it drops the
    // current order as the third click does.
    if (next == GridSort::None || field < 0) {
        c->clearOrder();
        m_sortColumn = -1;
        m_sort = GridSort::None;
    } else {
        c->setColumnOrder(field, next == GridSort::Descending, true);   // texts whatever their case
        m_sortColumn = column;
        m_sort = next;
    }
    // The cursor goes to the first row of the new order before the grid is redrawn, and
    // currentRowMoved tells listeners that the current row may be another one.
    c->goTop();
    updateMarks();
    m_grid->refresh();
    emit sortChanged();
    emit currentRowMoved();
}

// Replaces the whole filter of one column and applies the result at once. A column out of range is
// ignored, and a default-constructed filter is how the "Rimuovi" button removes one.
void GridExtra::setColumnFilter(int column, const GridColumnFilter &filter)
{
    if (column < 0 || column >= int(m_filters.size()))
        return;
    m_filters[size_t(column)] = filter;
    applyFilter();
}

GridColumnFilter GridExtra::columnFilter(int column) const
{
    if (column < 0 || column >= int(m_filters.size()))
        return {};
    return m_filters[size_t(column)];
}

// Rebuilds the cursor's row test from nothing each time, so removing one column's filter needs no
// undoing. The typed operands are converted here once rather than again for each row.
void GridExtra::applyFilter()
{
    tbl::Cursor *c = cursor();
    if (!c || !m_grid)
        return;
    std::vector<CompiledFilter> compiled;
    CursorModel *m = m_grid->cursorModel();
    for (size_t i = 0; i < m_filters.size(); ++i) {
        const GridColumnFilter &f = m_filters[i];
        if (!f.active())
            continue;
        CompiledFilter cf;
        cf.field = c->fieldIndex(m_grid->fieldOf(int(i)));
        if (cf.field < 0)
            continue;
        cf.kind = m->kindAt(int(i));
        cf.fieldDef = c->schema().at(cf.field);
        if (f.values)
            cf.values = QSet<QString>(f.values->begin(), f.values->end());
        cf.op = f.condition.op;
        cf.text1 = f.condition.first.trimmed();
        // Operands are converted to number, date and logical without looking at the kind; passes
        // reads only those that suit the column's kind and operator.
        cf.n1 = text::readNumber(f.condition.first);
        cf.n2 = text::readNumber(f.condition.second);
        cf.d1 = text::parseDate(f.condition.first);
        cf.d2 = text::parseDate(f.condition.second);
        cf.b1 = readsTrue(f.condition.first);
        compiled.push_back(std::move(cf));
    }
    // The cursor's filter may be cleared only when there is no base filter either; otherwise
    // removing the last column filter would also let in rows the base keeps out.
    if (compiled.empty() && !m_base) {
        c->clearFilter();
    } else {
        // The test owns copies of the base filter and the compiled filters, so later changes to
        // the members have no effect until applyFilter runs again. The base is asked first, which
        // spares the column checks on rows it refuses.
        c->setFilter([base = m_base, compiled = std::move(compiled)](const tbl::RowView &row) {
            if (base && !base(row))
                return false;
            for (const CompiledFilter &f : compiled)
                if (!f.passes(row))
                    return false;
            return true;
        });
    }
    c->goTop();
    updateMarks();
    m_grid->refresh();
    emit filterChanged();
    emit currentRowMoved();
}

// Returns the displayed texts of one column without duplicates, ordered by the underlying value
// and not by the text. Numbers 9 and 10 thus come as 9, 10, where a text order would put 10 first.
QStringList GridExtra::distinctValues(int column) const
{
    tbl::Cursor *c = cursor();
    if (!c || !m_grid)
        return {};
    const int field = c->fieldIndex(m_grid->fieldOf(column));
    if (field < 0)
        return {};
    const ValueKind kind = m_grid->cursorModel()->kindAt(column);
    const tbl::FieldDef def = c->schema().at(field);
    struct Item {
        Value value;
        QString text;
        QString sortKey;   // texts: made once, not at every comparison
    };
    const bool byText = kind == ValueKind::Text;
    std::vector<Item> items;
    QSet<QString> seen;
    // Rows are first told apart by their stored bytes: a value whose bytes
    // were met already gives a text already met, so only the first row of
    // each stored value is read and shown (a row whose value is not its
    // bytes is read every time).
    QSet<QByteArray> seenBytes;
    QByteArray bytes;
    // Every row's value is looked at: the file layer of a big table keeps
    // the column in memory first (read by several threads at once).
    if (c->recordCount() >= kBigTable)
        c->file().keepColumn(field);
    for (int recno : c->visibleRows(true)) {
        // The base filter is tested by hand here, so values found only in rows it excludes are not
        // offered for ticking.
        if (m_base && !m_base(tbl::RowView(*c, recno)))
            continue;
        if (c->storedBytesAt(recno, field, bytes)) {
            if (seenBytes.contains(bytes))
                continue;
            seenBytes.insert(bytes);
        }
        Value v = c->valueAt(recno, field);
        QString t = displayText(v, kind, QString(), &def);
        // Different stored bytes can still give the same displayed text, so a second check on the
        // text is needed. It respects case: "Rossi" and "ROSSI" stay two entries.
        if (seen.contains(t))
            continue;
        seen.insert(t);
        // The key has to be taken before v is moved into the item on the next step.
        QString key = byText ? textSortKey(v) : QString();
        items.push_back({std::move(v), std::move(t), std::move(key)});
    }
    // Texts that differ only in case compare as equal, and the stable sort leaves them in the
    // order in which they were met.
    std::stable_sort(items.begin(), items.end(), [kind, byText](const Item &a, const Item &b) {
        return byText ? lessText(a.sortKey, b.sortKey) : lessByValue(a.value, b.value, kind);
    });
    QStringList out;
    out.reserve(qsizetype(items.size()));
    for (Item &i : items)
        out.append(std::move(i.text));
    return out;
}

// Moves the cursor to the first visible row whose displayed text contains the typed text, in any
// case. The search starts from the top each time, so typing one more letter can go back to an
// earlier row. When nothing matches, the current row stays where it is.
bool GridExtra::findContaining(int column, const QString &text)
{
    tbl::Cursor *c = cursor();
    if (!c || !m_grid || text.isEmpty())
        return false;
    const int field = c->fieldIndex(m_grid->fieldOf(column));
    if (field < 0)
        return false;
    const ValueKind kind = m_grid->cursorModel()->kindAt(column);
    const tbl::FieldDef def = c->schema().at(field);
    for (int recno : c->visibleRecnos()) {
        if (displayText(c->valueAt(recno, field), kind, QString(), &def).contains(text, Qt::CaseInsensitive)) {
            c->go(recno);
            m_grid->refresh();
            emit currentRowMoved();
            return true;
        }
    }
    return false;
}

// Clears only what is remembered here and the marks in the titles. The cursor's own order and
// filter are not touched, and no signal is sent.
void GridExtra::forget()
{
    m_sortColumn = -1;
    m_sort = GridSort::None;
    for (GridColumnFilter &f : m_filters)
        f = {};
    updateMarks();
}

void GridExtra::updateMarks()
{
    if (!m_grid)
        return;
    CursorModel *m = m_grid->cursorModel();
    for (int i = 0; i < m->columnCountDefined(); ++i)
        m->setHeaderIcon(i, markIcon(sortOf(i), hasFilter(i)));
}

int GridExtra::visibleCount() const
{
    int n = 0;
    for (int i = 0; m_grid && i < m_grid->cursorModel()->columnCountDefined(); ++i)
        n += isColumnShown(i) ? 1 : 0;
    return n;
}

bool GridExtra::isColumnShown(int column) const
{
    // A column squeezed to zero width counts as not shown, just like a hidden one, so the menu,
    // the chooser, export and print agree on it.
    return m_grid && !m_grid->isColumnHidden(column) && m_grid->columnWidth(column) > 0;
}

bool GridExtra::setColumnShown(int column, bool shown)
{
    if (!m_grid)
        return false;
    // The last visible column cannot be hidden. The false result changes nothing in the grid, and
    // callers that show a tick must read isColumnShown again.
    if (!shown && isColumnShown(column) && visibleCount() <= 1)
        return false;
    m_grid->setColumnHidden(column, !shown);
    // A column may come back with no width, which isColumnShown would still report as hidden, so
    // it is given its restored width.
    if (shown && m_grid->columnWidth(column) == 0)
        m_grid->setColumnWidth(column, m_grid->restoredWidth(column));
    return true;
}

// Lists logical column numbers by their position on screen: with columns 0, 1, 2 and the last
// dragged to the front, it gives 2, 0, 1.
std::vector<int> GridExtra::displayOrder() const
{
    std::vector<int> out;
    if (!m_grid)
        return out;
    const QHeaderView *h = m_grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        out.push_back(h->logicalIndex(v));
    return out;
}

void GridExtra::saveLayout() const
{
    if (!m_grid || m_key.isEmpty())
        return;
    // Two parallel lists, where entry i of both describes the same column. Columns are stored by
    // field name, so the saved layout does not depend on the order in which they are defined.
    QStringList order, widths;
    for (int col : displayOrder()) {
        order.append(m_grid->fieldOf(col));
        widths.append(QString::number(m_grid->columnWidth(col)));
    }
    QSettings s = preferences();
    s.setValue(m_key + QStringLiteral("/ordine"), order);
    s.setValue(m_key + QStringLiteral("/larghezze"), widths);
}

void GridExtra::restoreLayout()
{
    if (!m_grid || m_key.isEmpty())
        return;
    QSettings s = preferences();
    const QStringList order = s.value(m_key + QStringLiteral("/ordine")).toStringList();
    const QStringList widths = s.value(m_key + QStringLiteral("/larghezze")).toStringList();
    m_restoring = true;
    QHeaderView *h = m_grid->horizontalHeader();
    const int n = m_grid->cursorModel()->columnCountDefined();
    // The next position to fill, counted apart from i because a saved field may no longer be in
    // the grid. With X, B, A saved and X gone, B goes to position 0 but still takes its width from
    // entry 1. Columns missing from the saved list end up after the restored ones.
    int target = 0;
    for (int i = 0; i < order.size(); ++i) {
        for (int col = 0; col < n; ++col) {
            if (m_grid->fieldOf(col).compare(order[i], Qt::CaseInsensitive) != 0)
                continue;
            h->moveSection(h->visualIndex(col), target++);
            bool ok = false;
            const int w = i < widths.size() ? widths[i].toInt(&ok) : 0;
            // A hidden column is saved with width 0; skipping it leaves the column at the width it
            // already has.
            if (ok && w > 0)
                m_grid->setColumnWidth(col, w);
            break;
        }
    }
    m_restoring = false;
}

void GridExtra::showMenu(int column, const QPoint &globalPos)
{
    if (!m_grid)
        return;
    PopupMenu menu(m_grid, QStringLiteral("menuGriglia"));
    menu.addItem(QStringLiteral("Cerca/Filtra"), [this, column] { openFilterWindow(column); });
    menu.addItem(QStringLiteral("Esporta Excel"), [this] { exportShown(); });
    menu.addItem(QStringLiteral("Anteprima Stampa"), [this] { previewShown(); });
    menu.addSeparator();
    const std::vector<int> order = displayOrder();
    for (size_t v = 0; v < order.size() && v < size_t(kMenuColumns); ++v) {
        // Copied so that the action's lambda keeps its own column number, independent of the loop.
        const int col = order[v];
        QAction *a = menu.addItem(m_grid->cursorModel()->column(col).title,
                                  [this, col] { setColumnShown(col, !isColumnShown(col)); });
        a->setCheckable(true);
        a->setChecked(isColumnShown(col));
    }
    menu.addSeparator();
    menu.addItem(QStringLiteral("Altro..."), [this] { openColumnChooser(); });
    menu.popupAt(globalPos);
}

namespace {
} // namespace

void GridExtra::giveFocusBackOnClose(QDialog *d, QWidget *owner)
{
    // finished is sent whether the dialog is accepted or rejected, so each way of closing it
    // brings the owner back to the front. The owner is activated before ownWindowClosed goes out.
    QObject::connect(d, &QDialog::finished, this, [this, owner] {
        owner->activateWindow();
        owner->raise();
        emit ownWindowClosed();
    });
}

QDialog *GridExtra::openFilterWindow(int column)
{
    if (!m_grid)
        return nullptr;
    auto *w = new GridFilterWindow(this, column, m_grid->window());
    Window::countAsWindow(w);
    giveFocusBackOnClose(w, m_grid->window());
    const QHeaderView *h = m_grid->horizontalHeader();
    // Places the window right under the title of its column, in screen coordinates.
    const QPoint under = h->mapToGlobal(QPoint(h->sectionViewportPosition(column), h->height()));
    w->move(under);
    // Modal but opened with show, so the call returns at once. The window deletes itself on
    // closing, and the returned pointer must not be kept beyond that.
    w->setModal(true);
    w->show();
    w->activateWindow();
    return w;
}

// Changes made in this dialog act on the grid immediately; "Chiudi" only closes it, and there is
// nothing to cancel. The dialog deletes itself when closed.
QDialog *GridExtra::openColumnChooser()
{
    if (!m_grid)
        return nullptr;
    auto *d = new QDialog(m_grid->window());
    d->setObjectName(QStringLiteral("ScegliColonne"));
    d->setWindowTitle(QStringLiteral("Colonne"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    Window::countAsWindow(d);
    giveFocusBackOnClose(d, m_grid->window());
    auto *list = new QListWidget(d);
    list->setObjectName(QStringLiteral("Colonne"));
    auto *up = new QPushButton(QStringLiteral("Su"), d);
    up->setObjectName(QStringLiteral("Su"));
    auto *down = new QPushButton(QStringLiteral("Giù"), d);
    down->setObjectName(QStringLiteral("Giu"));
    auto *width = new QSpinBox(d);
    width->setObjectName(QStringLiteral("Larghezza"));
    width->setRange(10, 2000);
    auto *close = new QPushButton(QStringLiteral("Chiudi"), d);
    close->setObjectName(QStringLiteral("Chiudi"));
    // The width box shows the width of the column chosen in the list, as the
    // grid has it now.
    auto showWidth = [this, list, width] {
        if (QListWidgetItem *item = list->currentItem()) {
            // Without the blocker, showing a width would also set it: a hidden column has width 0,
            // the box raises that to its minimum of 10, and valueChanged would resize the column.
            const QSignalBlocker block(width);
            width->setValue(m_grid->columnWidth(item->data(Qt::UserRole).toInt()));
        }
    };
    auto fill = [this, list, showWidth] {
        {
            // Setting flags and ticks sends itemChanged, whose handler calls fill again, so the
            // list's signals are held back while it is rebuilt.
            const QSignalBlocker block(list);
            const int row = list->currentRow();
            list->clear();
            for (int col : displayOrder()) {
                auto *item = new QListWidgetItem(m_grid->cursorModel()->column(col).title, list);
                item->setData(Qt::UserRole, col);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(isColumnShown(col) ? Qt::Checked : Qt::Unchecked);
            }
            // On the first fill no row is current and -1 becomes 0; later fills return to the row
            // chosen before.
            list->setCurrentRow(qMax(0, row));
        }
        showWidth();
    };
    fill();
    connect(list, &QListWidget::itemChanged, d, [this, fill](QListWidgetItem *item) {
        setColumnShown(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        // Rebuilding reads the real state of the grid, so the tick comes back when setColumnShown
        // has refused to hide the last column.
        fill();
    });
    connect(list, &QListWidget::currentRowChanged, d, showWidth);
    auto move = [this, list, fill](int by) {
        const int row = list->currentRow();
        const int to = row + by;
        if (row < 0 || to < 0 || to >= list->count())
            return;
        // List rows follow displayOrder, so a row number is also the visual position that
        // moveSection expects. The move sends sectionMoved, which saves the layout.
        m_grid->horizontalHeader()->moveSection(row, to);
        {
            const QSignalBlocker block(list);
            // fill keeps the current row number, so the selection must first go to the new
            // position or it would end up on the neighbour that changed places with the column.
            list->setCurrentRow(to);
        }
        fill();
    };
    connect(up, &QPushButton::clicked, d, [move] { move(-1); });
    connect(down, &QPushButton::clicked, d, [move] { move(1); });
    connect(width, &QSpinBox::valueChanged, d, [this, list](int w) {
        if (QListWidgetItem *item = list->currentItem())
            m_grid->setColumnWidth(item->data(Qt::UserRole).toInt(), w);
    });
    connect(close, &QPushButton::clicked, d, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addWidget(new QLabel(QStringLiteral("Larghezza:"), d));
    buttons->addWidget(width);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(d);
    layout->addWidget(list);
    layout->addLayout(buttons);
    d->show();
    return d;
}

// Columns come in screen order. Hidden ones and those without a field in the cursor are left out.
std::vector<GridExportColumn> GridExtra::exportColumns() const
{
    std::vector<GridExportColumn> out;
    tbl::Cursor *c = cursor();
    if (!c || !m_grid)
        return out;
    for (int col : displayOrder()) {
        if (!isColumnShown(col))
            continue;
        const int field = c->fieldIndex(m_grid->fieldOf(col));
        if (field < 0)
            continue;
        out.push_back({m_grid->cursorModel()->column(col).title, field, m_grid->cursorModel()->kindAt(col)});
    }
    return out;
}

std::vector<int> GridExtra::shownRows() const
{
    tbl::Cursor *c = cursor();
    return c ? c->visibleRecnos() : std::vector<int>{};
}

// Does nothing until an exporter has been set; the exporter receives the columns and the record
// numbers in the cursor's current order.
void GridExtra::exportShown()
{
    if (m_exporter)
        m_exporter(exportColumns(), shownRows());
}

// Writes the layout source text that printShown parses: title and column headings in the page
// header, one field for each column in the detail band, and the page number in the footer.
QString GridExtra::reportSource() const
{
    tbl::Cursor *c = cursor();
    if (!c || !m_grid)
        return {};
    // A4 landscape, 10 mm margins: 277 mm of columns at most, each column
    // as wide as on screen (a quarter of a millimetre a pixel) or narrower
    // in proportion when they do not fit.
    const std::vector<GridExportColumn> cols = exportColumns();
    double pixels = 0;
    std::vector<int> widths;
    for (int col : displayOrder())
        if (isColumnShown(col) && c->fieldIndex(m_grid->fieldOf(col)) >= 0) {
            widths.push_back(m_grid->columnWidth(col));
            pixels += widths.back();
        }
    // With 800 pixels in all, 277 / 800 is about 0.35, so the cap of 0.25 holds and the table
    // takes 200 mm. With 2000 pixels the factor is 0.1385 and a 200 pixel column gets 27.7 mm.
    const double perPixel = pixels > 0 ? std::min(0.25, 277.0 / pixels) : 0.25;
    auto quoted = [](QString t) {
        // Backslashes are doubled first; in the reverse order, those added in front of the quotes
        // would be doubled too.
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + t + QLatin1Char('"');
    };
    // QString::number writes a decimal point whatever the user's locale, so the layout text does
    // not change with regional settings.
    auto mm = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); };
    QString s;
    s += QStringLiteral("layout paper=A4 orientation=landscape top=10mm bottom=10mm left=10mm right=10mm "
                        "font=\"DejaVu Sans\" size=8\n");
    s += QStringLiteral("band pageheader height=17mm\nband detail height=4.5mm\nband pagefooter height=6mm\n");
    s += QStringLiteral("label band=pageheader x=0 y=0 w=277mm h=7mm text=%1 size=12 style=bold align=center "
                        "name=titolo\n")
             .arg(quoted(m_caption));
    double x = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        const GridExportColumn &col = cols[i];
        const double w = widths[i] * perPixel;
        const tbl::FieldDef def = c->schema().at(col.field);
        const QString align = col.kind == ValueKind::Number    ? QStringLiteral("right")
                              : col.kind == ValueKind::Logical ? QStringLiteral("center")
                                                               : QStringLiteral("left");
        s += QStringLiteral("label band=pageheader x=%1 y=10mm w=%2 h=5mm text=%3 style=bold align=%4\n")
                 .arg(mm(x), mm(w - 1), quoted(col.title), align);
        QString expr = def.name;
        QString picture;
        // Logical fields print X for true and nothing for false, while numbers get the default
        // picture of their field.
        if (col.kind == ValueKind::Logical)
            expr = QStringLiteral("IIF(%1, 'X', '')").arg(def.name);
        else if (col.kind == ValueKind::Number)
            picture = QStringLiteral(" picture=%1").arg(quoted(defaultPicture(def)));
        s += QStringLiteral("field band=detail x=%1 y=0.3mm w=%2 h=4mm expr=%3%4 align=%5\n")
                 .arg(mm(x), mm(w - 1), quoted(expr), picture, align);
        x += w;
    }
    // The rule is as long as the columns together, and still 1 mm long when there are none.
    s += QStringLiteral("line band=pageheader x=0 y=16mm w=%1 pen=0.3mm\n").arg(mm(std::max(x, 1.0)));
    s += QStringLiteral("field band=pagefooter x=0 y=1mm w=277mm h=4mm expr=\"'Pagina ' + ALLTRIM(STR(_pageno))\" "
                        "align=right size=7\n");
    return s;
}

void GridExtra::printShown(const report::Output &output)
{
    tbl::Cursor *c = cursor();
    if (!c || !m_grid)
        return;
    // The directory and the layout file in it last until this function ends, so the file is there
    // while report::print is given its path.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("griglia.lay"));
    report::Layout layout = report::parseLayoutSource(reportSource(), QStringLiteral("griglia"));
    report::writeLayout(path, layout);
    // The report is given the grid's own cursor, so the current record is noted first and returned
    // to afterwards. A position beyond the last record is not restored.
    const int recno = c->recno();
    report::RunOptions options;
    options.parent = m_grid->window();
    options.jobName = m_caption;
    report::print(path, *c, output, options);
    if (recno <= c->recordCount())
        c->go(recno);
}

void GridExtra::previewShown()
{
    printShown(report::toPreview());
    if (m_grid) {
        m_grid->window()->activateWindow();
        emit ownWindowClosed();
    }
}

// ============================================================== CheckListModel

void CheckListModel::setValues(const QStringList &values, const std::optional<QStringList> &checked)
{
    beginResetModel();
    m_values = values;
    m_checked.assign(size_t(values.size()), 1);
    if (checked) {
        const QSet<QString> keep(checked->begin(), checked->end());
        for (qsizetype i = 0; i < values.size(); ++i)
            m_checked[size_t(i)] = keep.contains(values[i]) ? 1 : 0;
    }
    endResetModel();
}

int CheckListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: items have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_values.size());
}

QVariant CheckListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_values.size()))
        return {};
    // An empty value is shown as "(vuoto)" but UserRole and checkedValues still give the empty
    // text, which is what the filter compares.
    if (role == Qt::DisplayRole)
        return m_values[index.row()].isEmpty() ? QStringLiteral("(vuoto)") : m_values[index.row()];
    if (role == Qt::CheckStateRole)
        return m_checked[size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::UserRole)
        return m_values[index.row()];
    return {};
}

bool CheckListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= int(m_values.size()))
        return false;
    m_checked[size_t(index.row())] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void CheckListModel::setAll(bool checked)
{
    std::fill(m_checked.begin(), m_checked.end(), checked ? 1 : 0);
    // One signal covers the whole range. An empty list has no first or last index to report, hence
    // the test.
    if (!m_values.isEmpty())
        emit dataChanged(index(0), index(int(m_values.size()) - 1), {Qt::CheckStateRole});
}

// Everything ticked, or no values at all, gives nullopt: no filter by value, so values that appear
// in the table later pass too. Nothing ticked gives an empty list, which is a different answer.
// With A, B, C and B unticked the result is A, C.
std::optional<QStringList> CheckListModel::checkedValues() const
{
    if (std::all_of(m_checked.begin(), m_checked.end(), [](char c) { return c != 0; }))
        return std::nullopt;
    QStringList out;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        if (m_checked[size_t(i)])
            out.append(m_values[i]);
    return out;
}

// ============================================================== GridFilterWindow

GridFilterWindow::GridFilterWindow(GridExtra *extra, int column, QWidget *parent)
    : QDialog(parent), m_extra(extra), m_column(column), m_model(new CheckListModel(this))
{
    setObjectName(QStringLiteral("CercaFiltra"));
    setAttribute(Qt::WA_DeleteOnClose);
    Grid *grid = extra->grid();
    setWindowTitle(grid->cursorModel()->column(column).title);
    const ValueKind kind = grid->cursorModel()->kindAt(column);
    // A copy of the column's present filter, used to open the window with the ticks, the operator
    // and the operands applied last.
    const GridColumnFilter now = extra->columnFilter(column);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Cerca"));
    m_search->setPlaceholderText(QStringLiteral("Cerca..."));
    // textEdited reports only what the user types. Searching moves the current row and leaves the
    // filter alone.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &t) { guard([&] { m_extra->findContaining(m_column, t); }, this); });

    auto *all = new QCheckBox(QStringLiteral("(Seleziona tutto)"), this);
    all->setObjectName(QStringLiteral("Tutti"));
    all->setChecked(!now.values);
    auto *list = new QListView(this);
    list->setObjectName(QStringLiteral("Valori"));
    list->setUniformItemSizes(true);
    m_model->setValues(extra->distinctValues(column), now.values);
    list->setModel(m_model);
    // The link goes one way: the box ticks or unticks the whole list, but changing single rows
    // does not alter the box.
    connect(all, &QCheckBox::toggled, this, [this](bool on) { m_model->setAll(on); });

    m_condition = new QComboBox(this);
    m_condition->setObjectName(QStringLiteral("Condizione"));
    m_ops = conditionsFor(kind);
    for (GridCondition::Op op : m_ops)
        m_condition->addItem(conditionName(op));
    const auto at = std::find(m_ops.begin(), m_ops.end(), now.condition.op);
    // An operator not offered for this kind falls back to the first entry, which is None.
    m_condition->setCurrentIndex(at == m_ops.end() ? 0 : int(at - m_ops.begin()));
    m_first = new QLineEdit(now.condition.first, this);
    m_first->setObjectName(QStringLiteral("Valore1"));
    m_second = new QLineEdit(now.condition.second, this);
    m_second->setObjectName(QStringLiteral("Valore2"));
    auto between = [this] {
        m_second->setEnabled(m_ops[size_t(qMax(0, m_condition->currentIndex()))] == GridCondition::Op::Between);
    };
    // The combo box got its index before the signal was connected, so the state of the second
    // operand has to be set once by hand.
    between();
    connect(m_condition, &QComboBox::currentIndexChanged, this, between);

    auto *filtra = new QPushButton(QStringLiteral("Filtra"), this);
    filtra->setObjectName(QStringLiteral("Filtra"));
    filtra->setDefault(true);
    connect(filtra, &QPushButton::clicked, this, [this] { guard([this] { applyAndClose(); }, this); });
    auto *remove = new QPushButton(QStringLiteral("Rimuovi"), this);
    remove->setObjectName(QStringLiteral("Rimuovi"));
    connect(remove, &QPushButton::clicked, this, [this] {
        guard([this] { m_extra->setColumnFilter(m_column, {}); }, this);
        accept();
    });

    auto *cond = new QHBoxLayout;
    cond->addWidget(m_condition);
    cond->addWidget(m_first);
    cond->addWidget(m_second);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(filtra);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(all);
    layout->addWidget(list);
    layout->addLayout(cond);
    layout->addLayout(buttons);
    resize(280, 360);
}

// Gathers the ticks and the condition into one filter that replaces the column's old one. The
// operands are passed as typed, so the window can show them unchanged next time; applyFilter does
// the converting.
void GridFilterWindow::applyAndClose()
{
    GridColumnFilter f;
    f.values = m_model->checkedValues();
    f.condition.op = m_ops[size_t(qMax(0, m_condition->currentIndex()))];
    f.condition.first = m_first->text();
    // Read even when the box is disabled, since the row test looks at the second operand only for
    // Between.
    f.condition.second = m_second->text();
    m_extra->setColumnFilter(m_column, f);
    // Comes last, so the window is not closed if applying the filter throws.
    accept();
}

} // namespace forms
