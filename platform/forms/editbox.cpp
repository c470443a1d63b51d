// EditBox: a multi-line text box bound to a (memo) field.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"
#include "platform/forms/controls_support.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>

namespace forms {

using namespace detail;

// ============================================================== EditBox

EditBox::EditBox(QWidget *parent, const QString &objectName) : QPlainTextEdit(parent)
{
    setObjectName(objectName);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // `textChanged` also fires when code calls `setPlainText`, so every such call in this class is
    // wrapped in `m_settingText`.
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
    // Zero means no limit. With a maximum of 20 and a C field of 70 the result is 20; with no
    // maximum it is 70.
    int max = m_maxLength;
    if (m_field && m_field->type == 'C')
        max = max > 0 ? qMin(max, m_field->length) : m_field->length;
    return max;
}

bool EditBox::multiLine() const
{
    // An explicit choice wins; otherwise unbound boxes and memo fields take several lines, and
    // other fields one.
    if (m_multiLineSet)
        return m_multiLine;
    return !m_field || m_field->type == 'M';
}

void EditBox::setReadOnly(bool ro)
{
    // The caller's wish is stored apart from the effective state, so `refresh` can lock a bound
    // box that has no current row and unlock it later.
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
    // The write comes first: if it throws, the shown text and `m_lastGood` stay as they were.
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
    // Trailing blanks are dropped except in memos, where they count as content.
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
        // `setPlainText` sends the cursor to the start, so its position is restored, capped at the
        // new length: 6 becomes 5 when the text is cut to 5.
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
    // A failed write puts back the last accepted text and skips the change handler.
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
    // In a single-line box Enter moves to the next control instead of adding a line.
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
    // Leaving for another window, or because this one is closing, does not run the handler.
    if (isWindowSwitch(event) || windowClosing(this))
        return;
    if (m_lostFocus)
        guard(m_lostFocus, this);
}

void EditBox::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-click handler replaces the standard menu.
    if (m_rightClick) {
        event->accept();
        guard(m_rightClick, this);
        return;
    }
    QPlainTextEdit::contextMenuEvent(event);
}

} // namespace forms
