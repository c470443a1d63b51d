#include "platform/forms/controls.h"

#include "platform/forms/application.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/window.h"
#include "platform/text/picture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QTextBlock>

namespace forms {

namespace {

// Focus that moves because another window, a message box or a popup comes or
// goes is no entering or leaving of the control.
bool isWindowSwitch(const QFocusEvent *event)
{
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

// Remembers which widget the focus left last, for the FocusIn that follows:
// Qt sends the FocusOut to the widget losing the focus just before the
// FocusIn to the one getting it.
class FocusTracker : public QObject {
public:
    using QObject::QObject;
    QWidget *leftForEntry() const { return m_leftForEntry; }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only widgets: the events also pass through the styles that watch them.
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::FocusOut) {
            m_left = static_cast<QWidget *>(watched);
        } else if (event->type() == QEvent::FocusIn) {
            m_leftForEntry = m_left;
            m_left = nullptr;
        }
        return false;
    }

private:
    QPointer<QWidget> m_left, m_leftForEntry;
};

FocusTracker *focusTracker()
{
    static QPointer<FocusTracker> tracker;
    if (!tracker && qApp) {
        tracker = new FocusTracker(qApp);
        qApp->installEventFilter(tracker);
    }
    return tracker;
}

// The user came into the control (a click, Tab, Shift+Tab, Enter, an
// accelerator), rather than the program: code that sets the focus, a window
// or box coming or going, or Qt moving the focus on because the control that
// held it was hidden or disabled (a panel closing). Only the user's own
// entering runs a control's entering steps (set to 0, select all).
bool usersOwnEntry(const QFocusEvent *event)
{
    switch (event->reason()) {
    case Qt::MouseFocusReason:
        return true;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: {
        const FocusTracker *tracker = focusTracker();
        const QWidget *left = tracker ? tracker->leftForEntry() : nullptr;
        return !left || (left->isVisible() && left->isEnabled());
    }
    default:
        return false;
    }
}

bool windowClosing(const QWidget *w)
{
    const auto *win = qobject_cast<const Window *>(w->window());
    return win && win->isClosing();
}

QString withoutNewlines(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

QString rtrimmed(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Whole digits a numeric field holds: N(10,2) holds 7 before the point.
int fieldWholeDigits(const tbl::FieldDef &f)
{
    switch (f.type) {
    case 'I': return 10;
    case 'B': return 15;
    case 'Y': return 15;
    default: break;
    }
    return qMax(1, f.decimals > 0 ? f.length - f.decimals - 1 : f.length);
}

int fieldDecimals(const tbl::FieldDef &f)
{
    switch (f.type) {
    case 'I': return 0;
    case 'Y': return 4;
    default: break;
    }
    return f.decimals;
}

} // namespace

// ============================================================== TextBox

TextBox::TextBox(QWidget *parent, const QString &objectName) : QLineEdit(parent)
{
    setObjectName(objectName);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) { userEdited(t); });
    configure();
    focusTracker();
}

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

void TextBox::setMaxLength(int n)
{
    m_maxLength = n;
    configure();
}

void TextBox::setReadOnly(bool ro)
{
    m_userReadOnly = ro;
    QLineEdit::setReadOnly(m_userReadOnly || m_lockedByRow || kind() == ValueKind::DateTime
                           || kind() == ValueKind::Logical);
}

void TextBox::setLockedByRow(bool locked)
{
    m_lockedByRow = locked;
    setReadOnly(m_userReadOnly);
}

void TextBox::configure()
{
    if (m_binding.isBound() && !m_field)
        m_field = m_binding.fieldDef();
    const ValueKind k = kind();

    // Input mask only for dates.
    if (k == ValueKind::Date) {
        if (inputMask().isEmpty()) {
            m_settingText = true;
            setInputMask(QStringLiteral("00/00/0000; "));
            m_settingText = false;
        }
    } else if (!inputMask().isEmpty()) {
        m_settingText = true;
        setInputMask(QString());
        m_settingText = false;
    }

    if (k == ValueKind::Number) {
        const NumberMask nm = NumberMask::parse(m_mask);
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
        setValidator(m_numberValidator);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit::setMaxLength(32767);
    } else if (k == ValueKind::Text) {
        if (!m_textValidator)
            m_textValidator = new TextValidator(this);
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

text::Decimal TextBox::number() const
{
    return text::readNumber(text());
}

void TextBox::setValue(const Value &v)
{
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
    if (!m_field) {
        m_field = m_binding.fieldDef();
        if (m_field)
            configure();
    }
    m_value = m_binding.read();
    setLockedByRow(!m_binding.atRow());
    showValue(m_value, hasFocus());
}

void TextBox::showValue(const Value &v, bool editing)
{
    QString t;
    const ValueKind k = kind();
    if (k == ValueKind::Number) {
        const NumberMask nm = NumberMask::parse(m_mask);
        int decimals = nm.valid ? nm.decimals : (m_field ? fieldDecimals(*m_field) : v.toDecimal().scale());
        if (editing)
            t = v.isNull() ? QString() : editingText(v.toDecimal(), decimals);
        else if (v.isNull())
            t = QString();
        else if (nm.valid)
            t = text::formatPicture(v.toDecimal(), m_mask).trimmed();
        else
            t = forms::displayText(v, k, QString(), m_field ? &*m_field : nullptr);
    } else if (k == ValueKind::Text) {
        // Under a template ("XXXXXX", "!!") only as many characters show.
        t = v.toText();
        const TextMask tm = TextMask::parse(m_mask);
        if (tm.upper)
            t = t.toUpper();
        if (!tm.templ.isEmpty()) {
            t = t.left(tm.templ.size());
            for (int i = 0; i < t.size(); ++i)
                if (tm.templ.at(i) == QLatin1Char('!'))
                    t[i] = t.at(i).toUpper();
        }
        t = rtrimmed(t);
    } else {
        t = forms::displayText(v, k, QString(), m_field ? &*m_field : nullptr);
    }
    if (t == text())
        return;
    m_settingText = true;
    setText(t);
    if (!editing)
        setCursorPosition(0);
    m_settingText = false;
}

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
    m_entryValue = m_value;
    const bool allSelected = hasSelectedText() && selectedText() == text();
    if (k == ValueKind::Number)
        showValue(m_value, true);
    const bool usersEntry = usersOwnEntry(event);
    bool selectAll = (m_selectOnEntry && usersEntry) || allSelected;
    if (m_zeroOnEntry && usersEntry && k == ValueKind::Number && !isReadOnly()) {
        guard([this] { setValue(Value(text::Decimal(0))); }, this);
        selectAll = true;
    }
    if (selectAll) {
        QLineEdit::selectAll();
        m_selectAfterPress = event->reason() == Qt::MouseFocusReason;
    } else if (k == ValueKind::Date && event->reason() != Qt::MouseFocusReason) {
        setCursorPosition(0);
    }
    if (m_gotFocus)
        guard(m_gotFocus, this);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (isWindowSwitch(event))
        return;
    m_selectAfterPress = false;
    const ValueKind k = kind();
    if (k == ValueKind::Date && !isReadOnly()) {
        bool ok = false;
        const QDate d = text::parseDate(displayText(), &ok);
        if (!ok) {
            // Not a date: the date the box had when it was entered comes back.
            const QString typed = displayText().trimmed();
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
    if (windowClosing(this))
        return;
    if (m_lostFocus)
        guard(m_lostFocus, this);
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (m_selectAfterPress) {
        m_selectAfterPress = false;
        QLineEdit::selectAll();
    }
    if (m_click)
        guard(m_click, this);
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_rightClick) {
        event->accept();
        guard(m_rightClick, this);
        return;
    }
    QLineEdit::contextMenuEvent(event);
}

// ============================================================== EditBox

EditBox::EditBox(QWidget *parent, const QString &objectName) : QPlainTextEdit(parent)
{
    setObjectName(objectName);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { userEdited(); });
}

EditBox &EditBox::bind(const QString &alias, const QString &field)
{
    m_binding = Binding(alias, field);
    m_field = m_binding.fieldDef();
    return *this;
}

int EditBox::limit() const
{
    int max = m_maxLength;
    if (m_field && m_field->type == 'C')
        max = max > 0 ? qMin(max, m_field->length) : m_field->length;
    return max;
}

bool EditBox::multiLine() const
{
    if (m_multiLineSet)
        return m_multiLine;
    return !m_field || m_field->type == 'M';
}

void EditBox::setReadOnly(bool ro)
{
    m_userReadOnly = ro;
    QPlainTextEdit::setReadOnly(ro || (m_binding.isBound() && !m_binding.atRow()));
}

void EditBox::setText(const QString &t)
{
    QString v = multiLine() ? t : withoutNewlines(t);
    if (m_upper)
        v = v.toUpper();
    if (limit() > 0 && v.size() > limit())
        v = v.left(limit());
    if (m_binding.isBound())
        m_binding.write(Value(v));
    m_lastGood = v;
    m_settingText = true;
    setPlainText(v);
    m_settingText = false;
}

void EditBox::refresh()
{
    if (!m_binding.isBound())
        return;
    if (!m_field)
        m_field = m_binding.fieldDef();
    const Value v = m_binding.read();
    const QString t = m_field && m_field->type == 'M' ? v.toText() : rtrimmed(v.toText());
    m_lastGood = t;
    m_settingText = true;
    setPlainText(t);
    m_settingText = false;
    setReadOnly(m_userReadOnly);
}

void EditBox::userEdited()
{
    if (m_settingText || isReadOnly())
        return;
    QString t = toPlainText();
    QString fixed = multiLine() ? t : withoutNewlines(t);
    if (m_upper)
        fixed = fixed.toUpper();
    if (limit() > 0 && fixed.size() > limit())
        fixed = fixed.left(limit());
    if (fixed != t) {
        const int pos = qMin(textCursor().position(), int(fixed.size()));
        m_settingText = true;
        setPlainText(fixed);
        QTextCursor c = textCursor();
        c.setPosition(pos);
        setTextCursor(c);
        m_settingText = false;
    }
    const bool written = guard(
        [&] {
            if (m_binding.isBound())
                m_binding.write(Value(fixed));
        },
        this);
    if (!written) {
        m_settingText = true;
        setPlainText(m_lastGood);
        m_settingText = false;
        return;
    }
    m_lastGood = fixed;
    if (m_changed)
        guard(m_changed, this);
}

void EditBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !multiLine()) {
        event->accept();
        focusNextPrevChild(true);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void EditBox::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    if (isWindowSwitch(event))
        return;
    if (m_gotFocus)
        guard(m_gotFocus, this);
}

void EditBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (isWindowSwitch(event) || windowClosing(this))
        return;
    if (m_lostFocus)
        guard(m_lostFocus, this);
}

void EditBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_rightClick) {
        event->accept();
        guard(m_rightClick, this);
        return;
    }
    QPlainTextEdit::contextMenuEvent(event);
}

// ============================================================== CheckBox

CheckBox::CheckBox(QWidget *parent, const QString &objectName, const QString &caption)
    : QCheckBox(caption, parent)
{
    setObjectName(objectName);
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        if (!guard([&] { write(on); }, this)) {
            setChecked(!on);
            return;
        }
        if (m_click)
            guard(m_click, this);
    });
}

CheckBox &CheckBox::bind(const QString &alias, const QString &field)
{
    m_binding = Binding(alias, field);
    m_config = {};
    return *this;
}

CheckBox &CheckBox::bindConfig(int recno, std::optional<QString> descrizOn, std::optional<QString> descrizOff)
{
    m_binding = {};
    m_config.recno = recno;
    m_config.descrizOn = std::move(descrizOn);
    m_config.descrizOff = std::move(descrizOff);
    return *this;
}

void CheckBox::write(bool on)
{
    if (m_config.isBound()) {
        m_config.write(on ? 1 : 0);
    } else if (m_binding.isBound()) {
        const auto f = m_binding.fieldDef();
        if (f && kindOf(*f) == ValueKind::Number)
            m_binding.write(Value(text::Decimal(on ? 1 : 0)));
        else
            m_binding.write(Value(on));
    }
}

void CheckBox::setValue(bool on)
{
    write(on);
    setChecked(on);
}

void CheckBox::refresh()
{
    if (m_config.isBound()) {
        setChecked(m_config.readStato() == 1);
    } else if (m_binding.isBound()) {
        const Value v = m_binding.read();
        setChecked(v.isNumeric() ? !v.toDecimal().isZero() : v.toBool());
    }
}

void CheckBox::focusOutEvent(QFocusEvent *event)
{
    QCheckBox::focusOutEvent(event);
    if (isWindowSwitch(event) || windowClosing(this))
        return;
    if (m_lostFocus)
        guard(m_lostFocus, this);
}

// ============================================================== OptionGroup

OptionGroup::OptionGroup(QWidget *parent, const QString &objectName, Direction direction)
    : QFrame(parent), m_group(new QButtonGroup(this))
{
    setObjectName(objectName);
    auto *layout = new QBoxLayout(direction == Direction::Vertical ? QBoxLayout::TopToBottom
                                                                   : QBoxLayout::LeftToRight,
                                  this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { chosen(id); });
}

QRadioButton *OptionGroup::addOption(const QString &caption)
{
    auto *b = new QRadioButton(caption, this);
    const int value = count() + 1;
    b->setObjectName(QStringLiteral("Option%1").arg(value));
    m_group->addButton(b, value);
    layout()->addWidget(b);
    return b;
}

void OptionGroup::setOptions(const QStringList &captions)
{
    for (const QString &c : captions)
        addOption(c);
}

QRadioButton *OptionGroup::option(int value) const
{
    return qobject_cast<QRadioButton *>(m_group->button(value));
}

int OptionGroup::count() const
{
    return int(m_group->buttons().size());
}

OptionGroup &OptionGroup::bind(const QString &alias, const QString &field)
{
    m_binding = Binding(alias, field);
    m_config = {};
    return *this;
}

OptionGroup &OptionGroup::bindConfig(int recno)
{
    m_binding = {};
    m_config = {};
    m_config.recno = recno;
    return *this;
}

int OptionGroup::value() const
{
    const int id = m_group->checkedId();
    return id > 0 ? id : 0;
}

void OptionGroup::showValue(int v)
{
    if (v >= 1 && v <= count()) {
        m_group->button(v)->setChecked(true);
        return;
    }
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

void OptionGroup::setValue(int v)
{
    if (m_config.isBound())
        m_config.write(v);
    else if (m_binding.isBound())
        m_binding.write(Value(text::Decimal(v)));
    showValue(v);
}

void OptionGroup::chosen(int v)
{
    const bool ok = guard(
        [&] {
            if (m_config.isBound())
                m_config.write(v);
            else if (m_binding.isBound())
                m_binding.write(Value(text::Decimal(v)));
        },
        this);
    if (!ok) {
        refresh();
        return;
    }
    if (m_click)
        guard(m_click, this);
}

void OptionGroup::refresh()
{
    if (m_config.isBound())
        showValue(m_config.readStato());
    else if (m_binding.isBound())
        showValue(int(m_binding.read().toDecimal().wholePart()));
}

// ============================================================== ComboBox

ComboBox::ComboBox(QWidget *parent, const QString &objectName) : QComboBox(parent)
{
    setObjectName(objectName);
    setEditable(false);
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
    QString plain = t;
    if (plain.startsWith(QLatin1Char('-')) || plain.startsWith(QLatin1Char('+')))
        plain.remove(0, 1);
    if (t.startsWith(QLatin1Char('-')) && m_typedLow >= 0 && m_arrowLow >= 0)
        return QValidator::Invalid;
    return plain.size() <= digits ? QValidator::Intermediate : QValidator::Invalid;
}

void Spinner::fixup(QString &input) const
{
    Q_UNUSED(input);
}

void Spinner::stepBy(int steps)
{
    const long long target = qBound<long long>(m_arrowLow, (long long)value() + (long long)steps * singleStep(),
                                               (long long)m_arrowHigh);
    QSpinBox::setValue(int(target));   // counts as the user's change
    selectAll();
}

void Spinner::focusOutEvent(QFocusEvent *event)
{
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

// ============================================================== Button

Button::Button(QWidget *parent, const QString &objectName, const QString &caption, const QIcon &ic,
               const QString &toolTip)
    : QPushButton(ic, caption, parent)
{
    setObjectName(objectName);
    setAutoDefault(false);
    setDefault(false);
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
    if (!ic.isNull())
        setIconSize(QSize(24, 24));
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_click)
            guard(m_click, this);
    });
}

void Button::setHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Button::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

namespace {
QIcon drawnIcon(const QString &name)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(40, 40, 40), 2);
    p.setPen(pen);
    if (name == QLatin1String("print")) {
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(9, 3, 14, 9);          // paper in
        p.setBrush(QColor(120, 130, 150));
        p.drawRoundedRect(3, 11, 26, 12, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(9, 19, 14, 10);        // paper out
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.drawLine(12, 23, 20, 23);
        p.drawLine(12, 26, 20, 26);
    } else if (name == QLatin1String("preview") || name == QLatin1String("search")) {
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QPointF(13, 13), 9, 9);
        p.setPen(QPen(QColor(40, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(20, 20, 28, 28);
    } else if (name == QLatin1String("exit")) {
        p.setBrush(QColor(190, 60, 50));
        p.drawRoundedRect(4, 4, 24, 24, 4, 4);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(11, 11, 21, 21);
        p.drawLine(21, 11, 11, 21);
    } else if (name == QLatin1String("confirm")) {
        p.setPen(QPen(QColor(30, 140, 50), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(5, 17);
        path.lineTo(13, 25);
        path.lineTo(27, 7);
        p.drawPath(path);
    } else if (name == QLatin1String("back")) {
        p.setBrush(QColor(50, 110, 190));
        QPolygonF arrow;
        arrow << QPointF(3, 16) << QPointF(15, 5) << QPointF(15, 11) << QPointF(29, 11) << QPointF(29, 21)
              << QPointF(15, 21) << QPointF(15, 27);
        p.drawPolygon(arrow);
    } else if (name == QLatin1String("help")) {
        p.setBrush(QColor(40, 100, 190));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == QLatin1String("calc")) {
        p.setBrush(QColor(220, 220, 220));
        p.drawRoundedRect(6, 3, 20, 26, 2, 2);
        p.setBrush(QColor(170, 200, 170));
        p.drawRect(9, 6, 14, 6);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(9 + c * 5, 15 + r * 4, 3, 2);
    } else {
        return {};
    }
    return QIcon(pm);
}
} // namespace

QIcon icon(const QString &name)
{
    const QDir dir(QDir::current().filePath(QStringLiteral("immagini/icone")));
    for (const char *ext : {"png", "ico", "bmp", "jpg", "gif"}) {
        const QString path = dir.filePath(name + QLatin1Char('.') + QLatin1String(ext));
        if (QFileInfo::exists(path))
            return QIcon(path);
    }
    const QIcon drawn = drawnIcon(name);
    if (!drawn.isNull())
        return drawn;
    QStyle *s = QApplication::style();
    static const QHash<QString, QStyle::StandardPixmap> stock = {
        {QStringLiteral("delete"), QStyle::SP_TrashIcon},
        {QStringLiteral("add"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("open"), QStyle::SP_DialogOpenButton},
    };
    const auto it = stock.find(name);
    if (it != stock.end() && s)
        return s->standardIcon(it.value());
    return {};
}

// ============================================================== hover highlight

namespace {
const char *kHoverProp = "forms_hover";
const char *kHoverOnProp = "forms_hover_on";
const char *kHoverBorderProp = "forms_hover_border";
const char *kHoverSheetProp = "forms_hover_sheet";

class HoverHighlighter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || !w->property(kHoverOnProp).toBool())
            return false;
        if (e->type() == QEvent::Enter) {
            w->setProperty(kHoverSheetProp, w->styleSheet());
            const bool border = w->property(kHoverBorderProp).toBool();
            w->setStyleSheet(border ? QStringLiteral("background-color: #c1d2ee; border: 1px solid #316ac5; color: black;")
                                    : QStringLiteral("background-color: #c1d2ee; color: black;"));
            w->setProperty(kHoverProp, true);
        } else if (e->type() == QEvent::Leave) {
            w->setStyleSheet(w->property(kHoverSheetProp).toString());
            w->setProperty(kHoverProp, false);
        }
        return false;
    }
};

HoverHighlighter *highlighter()
{
    static HoverHighlighter *h = new HoverHighlighter(qApp);
    return h;
}
} // namespace

void setHoverHighlight(QWidget *widget, bool on, bool border)
{
    widget->setProperty(kHoverOnProp, on);
    widget->setProperty(kHoverBorderProp, border);
    widget->setAttribute(Qt::WA_Hover, on);
    widget->installEventFilter(highlighter());
}

bool isHoverHighlighted(const QWidget *widget)
{
    return widget->property(kHoverProp).toBool();
}

// ============================================================== Label

Label::Label(QWidget *parent, const QString &objectName, const QString &caption) : QLabel(caption, parent)
{
    setObjectName(objectName);
}

void Label::setHoverHighlight(bool on, bool border)
{
    forms::setHoverHighlight(this, on, border);
}

void Label::setHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Label::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && m_click)
        guard(m_click, this);
}

// ============================================================== SearchBox

SearchBox::SearchBox(QWidget *parent, const QString &objectName, const QString &hint)
    : QLineEdit(parent), m_hint(hint)
{
    setObjectName(objectName);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_showingHint)
            return;
        if (m_search)
            guard([&] { m_search(t); }, this);
    });
    showHint();
}

void SearchBox::showHint()
{
    QFont f = font();
    f.setItalic(true);
    setFont(f);
    setText(m_hint);
    setCursorPosition(0);
    m_showingHint = true;
}

void SearchBox::dropHint()
{
    QFont f = font();
    f.setItalic(false);
    setFont(f);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_showingHint = false;
    clear();
}

void SearchBox::mousePressEvent(QMouseEvent *event)
{
    // Every click empties the box, hint or text typed before.
    dropHint();
    QLineEdit::mousePressEvent(event);
}

void SearchBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_showingHint && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
        dropHint();
}

// ============================================================== Timer

Timer::Timer(QObject *parent, const QString &objectName, int intervalMs, Handler onTick) : QTimer(parent)
{
    setObjectName(objectName);
    setInterval(intervalMs);
    QWidget *w = qobject_cast<QWidget *>(parent);
    connect(this, &QTimer::timeout, this, [onTick = std::move(onTick), w] {
        if (onTick)
            guard(onTick, w);
    });
}

void setReadOnly(QWidget *control, bool readOnly)
{
    if (auto *t = qobject_cast<TextBox *>(control))
        t->setReadOnly(readOnly);
    else if (auto *e = qobject_cast<EditBox *>(control))
        e->setReadOnly(readOnly);
    else if (auto *l = qobject_cast<QLineEdit *>(control))
        l->setReadOnly(readOnly);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        p->setReadOnly(readOnly);
    else if (control)
        control->setEnabled(!readOnly);
}

} // namespace forms
