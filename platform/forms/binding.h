#pragma once
// Binding of a control to a field of the shared session of open tables.
//
// A binding names a table by its alias and a field by its name; it looks the
// cursor up in the session at every use, so a table closed and opened again
// under the same alias (as windows do with `config`) keeps working. Reading
// gives the current row's value (the buffered one when a change is pending),
// the field's empty value at end of file and a null Value while the alias is
// not open. Writing goes into the cursor's buffer (Cursor::set): committing
// is the window's business, usually in a lost-focus handler.
#include "platform/table/session.h"

#include <QString>
#include <optional>

class QWidget;

namespace forms {

using text::Value;

// The session that bindings, grids and check boxes use: the program's one
// session unless a test sets another.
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

// A settings record of `config`, addressed by its record number: the number
// `stato` and, optionally, a text `descriz` written together with it.
struct ConfigBinding {
    int recno = 0;
    std::optional<QString> descrizOn;    // written with stato 1 (nullopt: leave descriz alone)
    std::optional<QString> descrizOff;   // written with stato 0
    QString alias = QStringLiteral("config");

    bool isBound() const { return recno > 0; }
    int readStato() const;               // 0 while `config` is not open or the record is missing
    // Writes stato (and descriz when given) into the record and commits
    // `config` at once. Throws tbl::TableError.
    void write(int stato) const;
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
