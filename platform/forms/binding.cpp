/*
 * Links controls to table fields by alias and field name, and turns field values into display
 * text. The alias is looked up in the current session on each call, so no cursor pointer is kept
 * here between calls. Reads from a table that is not open give a null Value, while writes throw a
 * TableError. Binding goes through the cursor's own position; RecordBinding addresses a record by
 * number.
 */
#include "platform/forms/binding.h"

#include "platform/text/picture.h"

#include <QWidget>

namespace forms {

namespace {
// Cuts trailing blanks only, so leading spaces in a text survive; an all-blank string becomes
// empty.
QString rtrimmed(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}
} // namespace

tbl::Session &session() { return tbl::Session::current(); }

void setSession(tbl::Session *s) { tbl::Session::setCurrent(s); }

tbl::Cursor *Binding::cursor() const
{
    if (!isBound())
        return nullptr;
    return session().find(m_alias);
}

// Empty in three cases: not bound, table not open, or no such field in it.
std::optional<tbl::FieldDef> Binding::fieldDef() const
{
    tbl::Cursor *c = cursor();
    if (!c)
        return std::nullopt;
    const int i = c->fieldIndex(m_field);
    if (i < 0)
        return std::nullopt;
    return c->schema().at(i);
}

bool Binding::atRow() const
{
    tbl::Cursor *c = cursor();
    return c && !c->eof();
}

Value Binding::read() const
{
    tbl::Cursor *c = cursor();
    if (!c)
        return {};
    return c->get(m_field);
}

void Binding::write(const Value &value) const
{
    tbl::Cursor *c = cursor();
    if (!c)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("Tabella non aperta: %1").arg(m_alias));
    c->set(m_field, value);
}

Value RecordBinding::read() const
{
    tbl::Cursor *c = session().find(m_alias);
    // Record numbers run from 1 to recordCount() inclusive; anything outside reads as null.
    if (!c || m_recno < 1 || m_recno > c->recordCount())
        return {};
    const int f = c->fieldIndex(m_field);
    if (f < 0)
        return {};
    return c->valueAt(m_recno, f);
}

// Unlike Binding::write(), this also commits, once, after the last field is set. An unknown field
// name throws before that commit is reached.
void RecordBinding::writeFields(const QList<std::pair<QString, Value>> &values) const
{
    tbl::Cursor *c = session().find(m_alias);
    if (!c)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("Tabella non aperta: %1").arg(m_alias));
    if (m_recno < 1 || m_recno > c->recordCount())
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("Record %1 di %2 inesistente").arg(m_recno).arg(m_alias));
    for (const auto &[field, value] : values) {
        const int f = c->fieldIndex(field);
        if (f < 0)
            throw tbl::TableError(tbl::TableError::Kind::NotFound,
                                  QStringLiteral("Campo %1 inesistente in %2").arg(field, m_alias));
        c->setAt(m_recno, f, value);
    }
    c->commit();
}

void refreshAll(QWidget *root)
{
    if (!root)
        return;
    if (auto *b = dynamic_cast<Bindable *>(root))
        b->refresh();
    // findChildren() returns descendants at any depth but not the root itself, hence the separate
    // check above.
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *w : children)
        if (auto *b = dynamic_cast<Bindable *>(w))
            b->refresh();
}

ValueKind kindOf(const tbl::FieldDef &field)
{
    switch (field.type) {
    case 'N': case 'F': case 'I': case 'B': case 'Y':
        return ValueKind::Number;
    case 'D':
        return ValueKind::Date;
    case 'T':
        return ValueKind::DateTime;
    case 'L':
        return ValueKind::Logical;
    default:
        return ValueKind::Text;
    }
}

// Builds a mask of nines from the field's size, empty for fields that are not numbers. Types I, Y
// and B use widths set here instead of field.length.
QString defaultPicture(const tbl::FieldDef &field)
{
    if (kindOf(field) != ValueKind::Number)
        return {};
    int len = field.length;
    int dec = field.decimals;
    if (field.type == 'I') {
        len = 11;
        dec = 0;
    } else if (field.type == 'Y') {
        len = 20;
        dec = 4;
    } else if (field.type == 'B') {
        len = 20;
        dec = field.decimals;
    }
    // The decimal point takes one place of the length: length 10 with 2 decimals gives 10 - 2 - 1
    // = 7, so "9999999.99"; length 3 with none gives "999". At least one whole digit stays: length
    // 2 with 1 decimal gives "9.9".
    const int whole = qMax(1, dec > 0 ? len - dec - 1 : len);
    QString p(whole, QLatin1Char('9'));
    if (dec > 0)
        p += QLatin1Char('.') + QString(dec, QLatin1Char('9'));
    return p;
}

QString displayText(const Value &value, ValueKind kind, const QString &picture, const tbl::FieldDef *field)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case ValueKind::Number: {
        // A picture passed by the caller wins; the field's default is used only when that is
        // empty.
        QString p = picture;
        if (p.isEmpty() && field)
            p = defaultPicture(*field);
        return text::formatPicture(value.toDecimal(), p).trimmed();
    }
    case ValueKind::Date:
        return text::formatDate(value.toDate());
    case ValueKind::DateTime: {
        const QDateTime t = value.toDateTime();
        // An invalid date and time shows as empty text, like a null value.
        return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    }
    case ValueKind::Logical:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case ValueKind::Text:
        break;
    }
    QString t = value.toText();
    if (!picture.isEmpty())
        t = text::formatTextPicture(t, picture);
    return rtrimmed(t);
}

} // namespace forms
