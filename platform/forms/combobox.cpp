// ComboBox and Spinner: a value from a list or a range.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"
#include "platform/forms/controls_support.h"
#include "platform/forms/messagebox.h"
#include "platform/text/picture.h"

#include <QFocusEvent>

namespace forms {

using namespace detail;

// ============================================================== ComboBox

ComboBox::ComboBox(QWidget *parent, const QString &objectName) : QComboBox(parent)
{
    setObjectName(objectName);
    setEditable(false);
    // activated comes only from the user's choice, so the setCurrentIndex in refresh writes
    // nothing back. A numeric field stores the position counted from 1 (the first item gives 1),
    // other fields the item's text. An unbound box still runs its change handler.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const bool ok = guard(
            [&] {
                if (!m_binding.isBound())
                    return;
                const auto f = m_binding.fieldDef();
                if (f && kindOf(*f) == ValueKind::Number)
                    m_binding.write(Value(text::Decimal(index + 1)));
                else
                    m_binding.write(Value(itemText(index)));
            },
            this);
        if (ok && m_changed)
            guard(m_changed, this);
    });
}

ComboBox &ComboBox::bind(const QString &alias, const QString &field)
{
    m_binding = Binding(alias, field);
    return *this;
}

void ComboBox::refresh()
{
    if (!m_binding.isBound())
        return;
    const Value v = m_binding.read();
    // The reverse of the numbering used when storing: 1 selects index 0, and 0 gives -1, which
    // selects nothing. A text that matches no item also gives -1.
    if (v.isNumeric())
        setCurrentIndex(int(v.toDecimal().wholePart()) - 1);
    else
        setCurrentIndex(findText(rtrimmed(v.toText())));
}

// ============================================================== Spinner

Spinner::Spinner(QWidget *parent, const QString &objectName) : QSpinBox(parent)
{
    setObjectName(objectName);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateRange();
    // Also emitted when the program changes the value or the range, hence the flag: without it a
    // refresh would write back to the table and run the change handler.
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_settingValue)
            return;
        const bool ok = guard(
            [&] {
                if (m_binding.isBound())
                    m_binding.write(Value(text::Decimal(v)));
            },
            this);
        if (ok && m_changed)
            guard(m_changed, this);
    });
}

void Spinner::setTypedRange(int low, int high)
{
    m_typedLow = low;
    m_typedHigh = high;
    updateRange();
}

void Spinner::setArrowRange(int low, int high)
{
    m_arrowLow = low;
    m_arrowHigh = high;
    updateRange();
}

void Spinner::updateRange()
{
    // setRange moves a value that falls outside the new range and emits valueChanged; the flag
    // keeps that out of the table. The spin box gets the union of both ranges (typed 1 to 10 and
    // arrows 0 to 20 give 0 to 20); validate and stepBy apply the narrower limits.
    m_settingValue = true;
    setRange(qMin(m_typedLow, m_arrowLow), qMax(m_typedHigh, m_arrowHigh));
    m_settingValue = false;
}

Spinner &Spinner::bind(const QString &alias, const QString &field)
{
    m_binding = Binding(alias, field);
    return *this;
}

void Spinner::setValue(int v)
{
    // Before the flag is set: a write that throws leaves both the number shown and the flag as
    // they were.
    if (m_binding.isBound())
        m_binding.write(Value(text::Decimal(v)));
    m_settingValue = true;
    QSpinBox::setValue(v);
    m_settingValue = false;
}

void Spinner::refresh()
{
    if (!m_binding.isBound())
        return;
    m_settingValue = true;
    QSpinBox::setValue(int(m_binding.read().toDecimal().wholePart()));
    m_settingValue = false;
}

QValidator::State Spinner::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return QValidator::Intermediate;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        return QValidator::Invalid;
    // What the arrows (or the program) put there stands.
    if (t == textFromValue(value()))
        return QValidator::Acceptable;
    if (v >= m_typedLow && v <= m_typedHigh)
        return QValidator::Acceptable;
    // Out of the typed range: allowed while typing, refused when left.
    const int digits = int(QString::number(qMax(qAbs(m_typedLow), qAbs(m_typedHigh))).size());
    // The sign does not count as a digit: with a typed range of -10 to 5 the limit is two digits,
    // so -12 may stand while typing and -123 is refused at the key.
    QString plain = t;
    if (plain.startsWith(QLatin1Char('-')) || plain.startsWith(QLatin1Char('+')))
        plain.remove(0, 1);
    if (t.startsWith(QLatin1Char('-')) && m_typedLow >= 0 && m_arrowLow >= 0)
        return QValidator::Invalid;
    return plain.size() <= digits ? QValidator::Intermediate : QValidator::Invalid;
}

void Spinner::fixup(QString &input) const
{
    // Leaves the text alone, so a text still not acceptable falls to the correction mode set in
    // the constructor, which restores the previous value.
    Q_UNUSED(input);
}

void Spinner::stepBy(int steps)
{
    // Computed in long long, so a large step cannot overflow int before it is bounded. A typed
    // value outside the arrow range lands on its nearest end at the first step: 50 with arrows 0
    // to 20 goes to 20.
    const long long target = qBound<long long>(m_arrowLow, (long long)value() + (long long)steps * singleStep(),
                                               (long long)m_arrowHigh);
    // The base class's setValue, with the flag off, lets valueChanged store the number under
    // guard; this class's own would skip the change handler.
    QSpinBox::setValue(int(target));   // counts as the user's change
    selectAll();
}

void Spinner::focusOutEvent(QFocusEvent *event)
{
    // The text is judged before the base class handles the event, because that puts the previous
    // value back. With a typed range of 1 to 10, typing 15 stores 1 at the first key; on leaving,
    // 1 returns and the notice appears, even when the lost-focus handler is then skipped.
    QString t = lineEdit()->text();
    int pos = 0;
    const bool refused = validate(t, pos) != QValidator::Acceptable && t.trimmed() != textFromValue(value());
    QSpinBox::focusOutEvent(event);
    if (refused)
        Notice::show(QStringLiteral("Valore non ammesso: da %1 a %2").arg(m_typedLow).arg(m_typedHigh), this);
    if (isWindowSwitch(event) || windowClosing(this))
        return;
    if (m_lostFocus)
        guard(m_lostFocus, this);
}

} // namespace forms
