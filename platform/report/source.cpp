/*
 * Supplies a report with its rows and answers the names in its expressions, from lists in memory
 * or from an open table. begin fixes the rows of a run and clears the selection, select picks one
 * by its position in that run, and lookup reads from it until the next select. The memory variant
 * keeps just an offset into its rows, while the cursor variant keeps a list of record numbers and
 * reads values by number. Both try the driving table's fields before variables.
 */
#include "platform/report/source.h"

#include "platform/report/errors.h"
#include "platform/table/session.h"

#include <algorithm>

namespace report {

// --- MemorySource

MemorySource::MemorySource(QStringList fields, QList<QList<Value>> rows, QString alias)
    : m_fields(std::move(fields)), m_rows(std::move(rows)), m_alias(std::move(alias))
{
}

void MemorySource::setVariable(const QString &name, const Value &value)
{
    for (auto &v : m_variables) {
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
            v.second = value;
            return;
        }
    }
    m_variables.append({name, value});
}

int MemorySource::begin(const Scope &scope)
{
    if (!scope.order.isEmpty())
        throw ReportError(ReportError::Kind::Data,
                          QStringLiteral("Le righe in memoria non hanno il tag di ordinamento \"%1\".").arg(scope.order));
    m_selected = -1;
    if (scope.nextRows > 0) {
        // The clamp lets a current row past the end give an empty run: with 5 rows, current 3 and
        // nextRows 10 return 2, current 9 returns 0.
        m_first = std::clamp(m_current, 0, int(m_rows.size()));
        return std::min(scope.nextRows, int(m_rows.size()) - m_first);
    }
    m_first = 0;
    return int(m_rows.size());
}

void MemorySource::select(int row)
{
    m_selected = row < 0 ? -1 : m_first + row;
}

std::optional<Value> MemorySource::lookup(const QString &alias, const QString &name) const
{
    const bool own = alias.isEmpty() || alias.compare(m_alias, Qt::CaseInsensitive) == 0;
    if (own) {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                // A known field without a selected row, or missing from a short row, reads as
                // empty; it does not fall through to a variable of the same name.
                if (m_selected < 0 || m_selected >= m_rows.size() || i >= m_rows.at(m_selected).size())
                    return Value();
                return m_rows.at(m_selected).at(i);
            }
        }
    }
    if (alias.isEmpty() || alias.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0) {
        for (const auto &v : m_variables) {
            if (v.first.compare(name, Qt::CaseInsensitive) == 0)
                return v.second;
        }
    }
    return std::nullopt;
}

// --- CursorSource

CursorSource::CursorSource(tbl::Cursor &cursor) : m_cursor(cursor) {}

int CursorSource::begin(const Scope &scope)
{
    if (!scope.order.isEmpty() && scope.order.compare(m_cursor.order(), Qt::CaseInsensitive) != 0) {
        try {
            m_cursor.setOrder(scope.order);
        } catch (const tbl::TableError &e) {
            throw ReportError(ReportError::Kind::Data,
                              QStringLiteral("La tabella \"%1\" non ha il tag di ordinamento \"%2\" chiesto dal layout.")
                                  .arg(m_cursor.alias(), scope.order));
        }
    }
    m_recno = 0;
    // Taken after setOrder, so the record numbers follow the order of this run.
    m_recnos = m_cursor.visibleRecnos();
    if (scope.nextRows > 0) {
        std::vector<int> next;
        if (!m_cursor.eof()) {
            // The run starts at the current record's place in the print order: with 1, 2, 3
            // visible and the cursor on 2, nextRows 60 keeps 2 and 3. A current record that is not
            // in the list gives no rows.
            const auto it = std::find(m_recnos.begin(), m_recnos.end(), m_cursor.recno());
            for (auto i = it; i != m_recnos.end() && int(next.size()) < scope.nextRows; ++i)
                next.push_back(*i);
        }
        m_recnos = std::move(next);
    }
    return int(m_recnos.size());
}

void CursorSource::select(int row)
{
    m_recno = row >= 0 && row < int(m_recnos.size()) ? m_recnos[size_t(row)] : 0;
}

std::optional<Value> CursorSource::lookup(const QString &alias, const QString &name) const
{
    const bool own = alias.isEmpty() || alias.compare(m_cursor.alias(), Qt::CaseInsensitive) == 0;
    if (own) {
        const int field = m_cursor.fieldIndex(name);
        if (field >= 0) {
            if (m_recno <= 0)
                return tbl::DbfFile::emptyValue(m_cursor.schema().at(field));
            return m_cursor.valueAt(m_recno, field);
        }
    }
    tbl::Session &session = m_cursor.session();
    if (alias.isEmpty() || alias.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0)
        return session.variable(name);
    if (!own) {
        // Reached only with an explicit alias other than the driving table's; the value comes from
        // that table's own cursor, whatever row select chose here.
        if (tbl::Cursor *other = session.find(alias)) {
            const int field = other->fieldIndex(name);
            if (field >= 0)
                return other->get(field);
        }
    }
    return std::nullopt;
}

bool CursorSource::exact() const
{
    return m_cursor.session().settings().exact;
}

QString CursorSource::alias() const
{
    return m_cursor.alias();
}

} // namespace report
