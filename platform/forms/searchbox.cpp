// SearchBox: the text box that searches as it is typed.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"

#include <QFocusEvent>

namespace forms {

// ============================================================== SearchBox

SearchBox::SearchBox(QWidget *parent, const QString &objectName, const QString &hint)
    : QLineEdit(parent), m_hint(hint)
{
    setObjectName(objectName);
    // textEdited comes only from the user's edits, so the setText in showHint does not start a
    // search.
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

// Leaves the box empty and upright, ready for typing. The search is not run for the emptied text,
// because clear() is not a user edit.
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
    // Only the Tab keys drop the hint here; a click does it in mousePressEvent, and focus
    // returning with the window leaves it in place. Text already typed survives tabbing back.
    if (m_showingHint && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
        dropHint();
}

} // namespace forms
