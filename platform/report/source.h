#pragma once
// What a report runs over: the rows of its driving table, in print order,
// and what its expressions see on each row.
#include "platform/text/value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tbl { class Cursor; class Session; }

namespace report {

using text::Value;

// The scope of one run.
struct Scope {
    // Order tag set on the driving table before the run (it stays set, as
    // an order set by any other command). Empty: the layout's own order
    // tag if it names one, else the table's current order.
    QString order;
    // > 0: the next N rows from the current one (the current row counts as
    // the first); 0: every row.
    int nextRows = 0;
};

class ReportSource {
public:
    virtual ~ReportSource() = default;
    // Prepares a run and returns its number of rows. Called at the start of
    // every rendering pass (a preview may render more than once).
    virtual int begin(const Scope &scope) = 0;
    // Makes row `row` (0-based, < begin()'s count) the one lookups see; -1
    // is "no row" (an empty run): fields then read as their empty values.
    virtual void select(int row) = 0;
    // A name (alias empty) or alias.name, as the expression language asks
    // for it (names in lower case); nullopt when unknown.
    virtual std::optional<Value> lookup(const QString &alias, const QString &name) const = 0;
    // The exact setting for "=" between texts.
    virtual bool exact() const { return true; }
    // The alias of the driving table (may be empty).
    virtual QString alias() const { return {}; }
};

// Rows held in memory (for tests and for printouts that are not a table).
// Names are matched without regard to case; `variables` answer names that
// are not fields.
class MemorySource : public ReportSource {
public:
    MemorySource(QStringList fields, QList<QList<Value>> rows, QString alias = {});
    void setVariable(const QString &name, const Value &value);
    int begin(const Scope &scope) override;   // the order of a scope is not supported here
    void select(int row) override;
    std::optional<Value> lookup(const QString &alias, const QString &name) const override;
    QString alias() const override { return m_alias; }
    // The row count a scope's nextRows starts from (0 by default).
    void setCurrentRow(int row) { m_current = row; }

private:
    QStringList m_fields;
    QList<QList<Value>> m_rows;
    QString m_alias;
    QList<QPair<QString, Value>> m_variables;
    int m_current = 0;
    int m_first = 0;
    int m_selected = -1;
};

// The rows of an open table through its cursor: its order, filter and
// hidden deleted rows, buffered values included, without moving it.
// alias.field reaches the other open tables of the cursor's session (their
// current rows), other names the session's variables.
class CursorSource : public ReportSource {
public:
    explicit CursorSource(tbl::Cursor &cursor);
    int begin(const Scope &scope) override;
    void select(int row) override;
    std::optional<Value> lookup(const QString &alias, const QString &name) const override;
    bool exact() const override;
    QString alias() const override;
    // Record numbers of the last run, in print order.
    const std::vector<int> &recnos() const { return m_recnos; }

private:
    tbl::Cursor &m_cursor;
    std::vector<int> m_recnos;
    int m_recno = 0;   // 0: no row
};

} // namespace report
