// TextBox: a one-line text box bound to a field, with its input mask.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"
#include "platform/forms/controls_support.h"
#include "platform/forms/messagebox.h"
#include "platform/text/picture.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>

namespace forms {

using namespace detail;

// ============================================================== TextBox

TextBox::TextBox(QWidget *parent, const QString &objectName) : QLineEdit(parent)
{
    setObjectName(objectName);
    // textEdited comes from the user's typing and pasting, not from setText(), so showing a value
    // does not write it back to the field.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) { userEdited(t); });
    // An amount refused as typed or pasted says why, next to the box.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (m_amount && m_numberValidator) {
            const QString why = m_numberValidator->refusalNotice();
            if (!why.isEmpty())
                Notice::show(why, this);
        }
    });
    configure();
    focusTracker();
}

// The cached definition of the old field is dropped, or its digits and length would go on limiting
// the input. Nothing is shown yet: refresh() reads the value.
TextBox &TextBox::bind(const QString &alias, const QString &field)
{
    m_binding = Binding(alias, field);
    m_field.reset();
    configure();
    return *this;
}

void TextBox::setKind(ValueKind kind)
{
    m_kind = kind;
    configure();
}

// A kind set by hand wins over the field's type, and a box with neither is text. The answer can
// change when refresh() finds the field definition later.
ValueKind TextBox::kind() const
{
    if (m_kind)
        return *m_kind;
    if (m_field)
        return kindOf(*m_field);
    return ValueKind::Text;
}

void TextBox::setMask(const QString &mask)
{
    m_mask = mask;
    configure();
}

void TextBox::setUpperCase(bool upper)
{
    m_upper = upper;
    configure();
}

void TextBox::setAllowNegative(bool allow)
{
    m_negative = allow;
    configure();
}

void TextBox::setAmount(bool amount)
{
    m_amount = amount;
    configure();
}

void TextBox::setMaxLength(int n)
{
    m_maxLength = n;
    configure();
}

// Merges the format into what is already set: an empty mask or a zero length leaves the present
// one, and the flags can be switched on here but not off.
void TextBox::setFormat(const TextFormat &format)
{
    if (format.kind)
        m_kind = *format.kind;
    if (!format.mask.isEmpty())
        m_mask = format.mask;
    if (format.maxLength)
        m_maxLength = format.maxLength;
    m_upper = m_upper || format.upperCase;
    m_amount = m_amount || format.amount;
    m_zeroOnEntry = m_zeroOnEntry || format.zeroOnEntry;
    configure();
    // After configure(), which aligns by kind.
    if (format.alignRight)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The caller's wish is kept apart from the row's lock, and either makes the box read-only.
// DateTime and Logical boxes are read-only as well, since parsed() cannot read them back.
void TextBox::setReadOnly(bool ro)
{
    m_userReadOnly = ro;
    QLineEdit::setReadOnly(m_userReadOnly || m_lockedByRow || kind() == ValueKind::DateTime
                           || kind() == ValueKind::Logical);
}

// Applies the caller's own wish again, so that unlocking the row does not open a box that was set
// read-only by hand.
void TextBox::setLockedByRow(bool locked)
{
    m_lockedByRow = locked;
    setReadOnly(m_userReadOnly);
}

// Works out mask, validator, length and alignment afresh from the kind, the mask and the field, so
// every setter can simply call it again. The field definition is looked up first because kind()
// depends on it.
void TextBox::configure()
{
    if (m_binding.isBound() && !m_field)
        m_field = m_binding.fieldDef();
    const ValueKind k = kind();

    // Input mask only for dates.
    if (k == ValueKind::Date) {
        if (inputMask().isEmpty()) {
            // While this flag is up userEdited() ignores edits, so a change of input mask, which
            // can alter the text, writes nothing to the field.
            m_settingText = true;
            setInputMask(QStringLiteral("00/00/0000; "));
            m_settingText = false;
        }
    } else if (!inputMask().isEmpty()) {
        m_settingText = true;
        setInputMask(QString());
        m_settingText = false;
    }

    if (k == ValueKind::Number || (k == ValueKind::Text && m_amount)) {
        // A number box, or a free-text box that holds an amount as typed.
        const NumberMask nm = NumberMask::parse(m_mask);
        // These limits hold when neither a valid mask nor a field says otherwise. With both, the
        // smaller of each wins: a mask of 5 whole digits and 2 decimals on a field of 7 and 3
        // accepts 5 and 2.
        int whole = 15, decimals = 6;
        if (nm.valid) {
            whole = nm.whole;
            decimals = nm.decimals;
        }
        if (m_field) {
            whole = nm.valid ? qMin(whole, fieldWholeDigits(*m_field)) : fieldWholeDigits(*m_field);
            decimals = nm.valid ? qMin(decimals, fieldDecimals(*m_field)) : fieldDecimals(*m_field);
        }
        if (!m_numberValidator)
            m_numberValidator = new NumberValidator(whole, decimals, m_negative, this);
        m_numberValidator->setLimits(whole, decimals, m_negative);
        m_numberValidator->setAmount(m_amount);
        setValidator(m_numberValidator);
        if (k == ValueKind::Number) {
            setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The QLineEdit:: prefix matters: TextBox::setMaxLength() calls configure() and would
            // recurse without end. Digits are limited by the validator here, not by a count of
            // characters.
            QLineEdit::setMaxLength(32767);
        } else {
            QLineEdit::setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
            setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    } else if (k == ValueKind::Text) {
        if (!m_textValidator)
            m_textValidator = new TextValidator(this);
        // Zero means no limit. The smallest limit given wins: no length of its own, a field of 30
        // characters and a template of 6 make 6.
        int max = m_maxLength;
        if (m_field && m_field->type == 'C')
            max = max > 0 ? qMin(max, m_field->length) : m_field->length;
        const TextMask tm = TextMask::parse(m_mask);
        if (!tm.templ.isEmpty())
            max = max > 0 ? qMin(max, int(tm.templ.size())) : int(tm.templ.size());
        m_textValidator->setMask(tm.templ);
        m_textValidator->setUpperCase(m_upper || tm.upper);
        m_textValidator->setMaxLength(max);
        setValidator(m_textValidator);
        QLineEdit::setMaxLength(max > 0 ? max : 32767);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        setValidator(nullptr);
        QLineEdit::setMaxLength(32767);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    setReadOnly(m_userReadOnly);
}

// Except for unbound text, the answer comes from m_value and not from the text shown, so a date
// half typed still gives the last whole one.
Value TextBox::value() const
{
    switch (kind()) {
    case ValueKind::Number: return m_value.toDecimal();
    case ValueKind::Date: return m_value.toDate();
    case ValueKind::DateTime: return m_value.toDateTime();
    case ValueKind::Logical: return m_value.toBool();
    case ValueKind::Text: break;
    }
    if (!m_binding.isBound())
        return text();   // an unbound text box is what it shows
    return m_value.isNull() ? Value(QString()) : Value(m_value.toText());
}

// Reads the text as shown, whatever the kind, so a text box holding an amount gives its number
// too.
text::Decimal TextBox::number() const
{
    return text::readNumber(text());
}

void TextBox::setValue(const Value &v)
{
    // An unbound box without a kind takes it from the first number or date it is given. setKind()
    // stores it, so later values are converted to that same kind.
    if (!m_kind && !m_binding.isBound()) {
        if (v.isNumeric())
            setKind(ValueKind::Number);
        else if (v.kind() == Value::Kind::Date)
            setKind(ValueKind::Date);
    }
    Value stored;
    switch (kind()) {
    case ValueKind::Number: {
        text::Decimal d = v.toDecimal();
        const NumberMask nm = NumberMask::parse(m_mask);
        // Rounded before it is stored, so field and box agree with the mask: with 2 decimals,
        // 12.346 is written as 12.35.
        if (nm.valid)
            d = d.rounded(nm.decimals);
        stored = d;
        break;
    }
    case ValueKind::Date: stored = v.toDate(); break;
    case ValueKind::DateTime: stored = v.toDateTime(); break;
    case ValueKind::Logical: stored = v.toBool(); break;
    case ValueKind::Text: stored = v.toText(); break;
    }
    if (m_binding.isBound()) {
        m_binding.write(stored);
        // Read back so that m_value is what the field holds after the write, which need not be
        // exactly what was handed to it.
        stored = m_binding.read();
    }
    m_value = stored;
    showValue(m_value, hasFocus());
}

void TextBox::refresh()
{
    // An unbound box keeps what it shows.
    if (!m_binding.isBound())
        return;
    // The definition may not have been found when the box was bound, so it is looked for again
    // here. Once found, it can change the kind, hence configure() before the value is shown.
    if (!m_field) {
        m_field = m_binding.fieldDef();
        if (m_field)
            configure();
    }
    m_value = m_binding.read();
    // Without a current row there is nothing to write to, so the box is locked until a refresh
    // finds one.
    setLockedByRow(!m_binding.atRow());
    showValue(m_value, hasFocus());
}

// A number has two forms: plain text for editing while the box has the focus, and the mask's
// picture otherwise. Only the display changes here; m_value and the field stay as they are.
void TextBox::showValue(const Value &v, bool editing)
{
    QString t;
    const ValueKind k = kind();
    if (k == ValueKind::Number) {
        const NumberMask nm = NumberMask::parse(m_mask);
        // Decimals come from the mask, else from the field, else from the value's own scale.
        int decimals = nm.valid ? nm.decimals : (m_field ? fieldDecimals(*m_field) : v.toDecimal().scale());
        if (editing)
            t = v.isNull() ? QString() : editingText(v.toDecimal(), decimals);
        else if (v.isNull())
            t = QString();
        else if (nm.valid)
            t = text::formatPicture(v.toDecimal(), m_mask).trimmed();
        else
            t = forms::displayText(v, k, QString(), m_field ? &*m_field : nullptr);
    } else if (k == ValueKind::Text && m_amount) {
        t = v.toText();   // an amount as typed: its mask is a number's
    } else if (k == ValueKind::Text) {
        // Under a template ("XXXXXX", "!!") only as many characters show.
        t = v.toText();
        const TextMask tm = TextMask::parse(m_mask);
        if (tm.upper)
            t = t.toUpper();
        if (!tm.templ.isEmpty()) {
            // Cutting first keeps templ.at(i) in range below. With templ "!!XX" and upper not set,
            // "abcde" shows as "ABcd".
            t = t.left(tm.templ.size());
            for (int i = 0; i < t.size(); ++i)
                if (tm.templ.at(i) == QLatin1Char('!'))
                    t[i] = t.at(i).toUpper();
        }
        t = rtrimmed(t);
    } else {
        t = forms::displayText(v, k, QString(), m_field ? &*m_field : nullptr);
    }
    // Setting the same text again would still lose the cursor's place and the selection, which a
    // refresh during typing must not do.
    if (t == text())
        return;
    m_settingText = true;
    setShownText(t);
    // A text longer than the box then shows its beginning once the user has left it.
    if (!editing)
        setCursorPosition(0);
    m_settingText = false;
}

void TextBox::setShownText(const QString &t)
{
    // What the box shows of its own value (thousands points included) is
    // not an edit: the validator takes it as it is.
    if (m_numberValidator)
        m_numberValidator->setPassive(true);
    setText(t);
    if (m_numberValidator)
        m_numberValidator->setPassive(false);
}

// Turns the shown text into a value of the box's kind. `ok` becomes false for a date that cannot
// be read and for the kinds that are not typed, and the caller must then leave the field alone.
Value TextBox::parsed(bool *ok) const
{
    *ok = true;
    switch (kind()) {
    case ValueKind::Number: {
        text::Decimal d = text::readNumber(text());
        const NumberMask nm = NumberMask::parse(m_mask);
        if (nm.valid)
            d = d.rounded(nm.decimals);
        return d;
    }
    case ValueKind::Date: {
        // displayText() keeps the mask's blanks in their places, while text() leaves them out.
        const QDate d = text::parseDate(displayText(), ok);
        return d;
    }
    case ValueKind::Text:
        return text();
    default:
        *ok = false;
        return {};
    }
}

// Runs at every edit, so a bound field follows the typing and does not wait for the box to be
// left. The text itself is not reformatted meanwhile.
void TextBox::userEdited(const QString &)
{
    if (m_settingText)
        return;
    bool ok = false;
    const Value v = parsed(&ok);
    if (!ok)
        return;   // a date half typed: written when it is whole
    const bool written = guard(
        [&] {
            if (m_binding.isBound())
                m_binding.write(v);
            // Assigned after the write: if that fails, m_value is still the earlier value, and
            // showValue() below puts it back in the box.
            m_value = v;
        },
        this);
    if (!written) {
        showValue(m_value, true);
        return;
    }
    if (m_changed)
        guard(m_changed, this);
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (isWindowSwitch(event))
        return;
    const ValueKind k = kind();
    // Kept for focusOutEvent(), which returns to it when the date typed is not valid. A window
    // switch returns above, so it does not replace the value of the real entry.
    m_entryValue = m_value;
    // Noted before showValue(), whose setText() drops the selection.
    const bool allSelected = hasSelectedText() && selectedText() == text();
    if (k == ValueKind::Number)
        showValue(m_value, true);
    const bool usersEntry = usersOwnEntry(event);
    bool selectAll = (m_selectOnEntry && usersEntry) || allSelected;
    if (m_zeroOnEntry && usersEntry && k == ValueKind::Number && !isReadOnly()) {
        // setValue() also writes the zero to a bound field, so merely entering such a box changes
        // the data.
        guard([this] { setValue(Value(text::Decimal(0))); }, this);
        selectAll = true;
    }
    if (selectAll) {
        QLineEdit::selectAll();
        // On a click the focus arrives before the press is handled, and the press would undo the
        // selection. mouseReleaseEvent() selects again.
        m_selectAfterPress = event->reason() == Qt::MouseFocusReason;
    } else if (k == ValueKind::Date && event->reason() != Qt::MouseFocusReason) {
        setCursorPosition(0);
    } else if (k == ValueKind::Date && !m_value.toDate().isValid()) {
        // An empty date clicked into: the click would leave the cursor past
        // the mask's last place, where nothing can be typed; the day comes first.
        m_homeAfterPress = true;
    }
    if (m_gotFocus)
        guard(m_gotFocus, this);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (isWindowSwitch(event))
        return;
    // The button may have been released elsewhere; a flag left over would act on some later click.
    m_selectAfterPress = false;
    m_homeAfterPress = false;
    const ValueKind k = kind();
    if (k == ValueKind::Date && !isReadOnly()) {
        bool ok = false;
        const QDate d = text::parseDate(displayText(), &ok);
        if (!ok) {
            // Not a date: the date the box had when it was entered comes back.
            const QString typed = displayText().trimmed();
            // The edits made since entry may already have written another whole date to the field,
            // so the entry value is written back as well as shown.
            m_value = m_entryValue;
            guard(
                [this] {
                    if (m_binding.isBound() && m_binding.atRow())
                        m_binding.write(m_value);
                },
                this);
            showValue(m_value, false);
            Notice::show(QStringLiteral("Data non valida: %1").arg(typed), this);
        } else {
            Q_UNUSED(d);
        }
    }
    if (k == ValueKind::Number)
        showValue(m_value, false);
    // In a closing window the lost-focus handler does not run, but the date check and the number's
    // formatting above have already been done.
    if (windowClosing(this))
        return;
    if (m_lostFocus)
        guard(m_lostFocus, this);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    // The keypad's decimal key is the decimal comma of an amount, whatever
    // character the keyboard layout gives it.
    if (m_amount && (event->modifiers() & Qt::KeypadModifier)
        && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        // The substitute drops the keypad modifier and carries the comma as its text, so the line
        // edit takes it as an ordinary typed comma.
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, event->modifiers() & ~Qt::KeypadModifier,
                        QStringLiteral(","), event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&comma);
        // The original event is the one Qt goes on with, so it must carry the answer given to the
        // substitute.
        event->setAccepted(comma.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Each flag serves one release only, so the next click inside the box places the cursor as
    // usual.
    if (m_selectAfterPress) {
        m_selectAfterPress = false;
        QLineEdit::selectAll();
    }
    if (m_homeAfterPress) {
        m_homeAfterPress = false;
        setCursorPosition(0);
    }
    if (m_click)
        guard(m_click, this);
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-click handler replaces the line edit's own menu; without one the standard menu
    // opens.
    if (m_rightClick) {
        event->accept();
        guard(m_rightClick, this);
        return;
    }
    QLineEdit::contextMenuEvent(event);
}

} // namespace forms
