/*
 * Tells the user's own entry into a control from focus moved by the program, and gives the
 * controls their text and digit helpers. An application-wide event filter notes the widget a
 * FocusOut leaves and hands it over at the next FocusIn, before the receiving control handles that
 * event. usersOwnEntry() then reads it to judge Tab and shortcut moves.
 */
#include "platform/forms/controls_support.h"

#include "platform/forms/window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>

namespace forms::detail {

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
            // Clearing m_left after the handover means a FocusIn with no FocusOut before it yields
            // null, not a widget left earlier.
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
        // Qt also gives a Tab reason when it moves the focus off a widget being hidden or
        // disabled, so the one left must still be usable; null counts as the user's entry.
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
    // The pair goes first, so that a CRLF becomes one space, not two.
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

int fieldWholeDigits(const tbl::FieldDef &f)
{
    switch (f.type) {
    case 'I': return 10;
    case 'B': return 15;
    case 'Y': return 15;
    default: break;
    }
    // The point takes one place: length 8 with 3 decimals leaves 4, while length 2 with 2 decimals
    // gives -1, raised to 1.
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

} // namespace forms::detail
