#pragma once
// Binding of a control to a field of the shared session of open tables.
//
// A binding names a table by its alias and a field by its name; it looks the
// cursor up in the session at every use, so a table closed and opened again
// under the same alias (as windows do with their settings tables) keeps working. Reading
// gives the current row's value (the buffered one when a change is pending),
// the field's empty value at end of file and a null Value while the alias is
// not open. Writing goes into the cursor's buffer (Cursor::set): committing
// is the window's business, usually in a lost-focus handler.
#include "platform/table/session.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace forms {

using text::Value;

// The session that bindings, grids and check boxes use: the program's one
// session unless a test sets another (tbl::Session::current, which the
// services of core/ use as well).
tbl::Session &session();
void setSession(tbl::Session *session);   // nullptr: back to Session::instance()

class Binding {
public:
    Binding() = default;
    Binding(QString alias, QString field) : m_alias(std::move(alias)), m_field(std::move(field)) {}

    bool isBound() const { return !m_alias.isEmpty() && !m_field.isEmpty(); }
    const QString &alias() const { return m_alias; }
    const QString &field() const { return m_field; }

    tbl::Cursor *cursor() const;                   // nullptr while the alias is not open
    std::optional<tbl::FieldDef> fieldDef() const; // nullopt while not open or no such field
    bool atRow() const;                            // open and not at end of file
    Value read() const;
    // Throws tbl::TableError: NotFound while the alias is not open, and
    // whatever the cursor throws (end of file, a value too large).
    void write(const Value &value) const;

private:
    QString m_alias;
    QString m_field;
};

// A value a control shows and edits that is not a field of the current row:
// a check box or option group bound to one reads it at every refresh and
// writes it at every click (a check box writes 1 or 0, an option group the
// number of the option chosen, 0 for none).
class ValueBinding {
public:
    virtual ~ValueBinding() = default;
    virtual Value read() const = 0;
    // Throws what storing throws (tbl::TableError for a table).
    virtual void write(const Value &value) const = 0;
};

// One field of one record, addressed by its record number whatever the
// current row: settings kept one per record. Written values are committed at
// once; the table's current row stays where it is.
class RecordBinding : public ValueBinding {
public:
    RecordBinding(QString alias, int recno, QString field)
        : m_alias(std::move(alias)), m_recno(recno), m_field(std::move(field)) {}

    // Null while the alias is not open or has no such record or field.
    Value read() const override;
    void write(const Value &value) const override { writeFields({{m_field, value}}); }
    // Writes fields of the same record together, then commits the table once.
    // Throws tbl::TableError: NotFound while the alias is not open, for a
    // record or a field it does not have; whatever the cursor throws.
    void writeFields(const QList<std::pair<QString, Value>> &values) const;

private:
    QString m_alias;
    int m_recno;
    QString m_field;
};

// Implemented by every control that shows a bound value: refresh() re-reads
// it from the current row (blank at end of file).
class Bindable {
public:
    virtual ~Bindable() = default;
    virtual void refresh() = 0;
};

// Refreshes every Bindable widget under `root` (root included), in creation order.
void refreshAll(QWidget *root);

// The kind of value a control edits, from the field type.
enum class ValueKind { Text, Number, Date, DateTime, Logical };
ValueKind kindOf(const tbl::FieldDef &field);

// A field's display without a picture of its own: numbers with the field's
// decimals and a decimal comma, no thousands point; dates dd/mm/yyyy;
// date-times dd/mm/yyyy hh:mm:ss; texts without trailing blanks.
QString defaultPicture(const tbl::FieldDef &field);   // "9999999.99" for N(10,2); "" for non-numbers
QString displayText(const Value &value, ValueKind kind, const QString &picture = {},
                    const tbl::FieldDef *field = nullptr);

} // namespace forms
