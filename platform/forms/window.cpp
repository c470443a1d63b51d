/*
 * Runs a window's life on a few flags: load() sets m_loaded, closeWindow() sets m_closing, and
 * m_inExit keeps the way out from being entered twice. Escape and the window manager's close meet
 * in requestExit(), which finishes the focused field and then runs the exit button or handler;
 * closeWindow() does the real closing. exec() and showWindow() open in the same order: load, note
 * the active window, place, resize hook, show. Activations update one pointer shared by all
 * windows, which decides when onGotFocus() runs.
 */
#include "platform/forms/window.h"

#include "platform/forms/application.h"
#include "platform/forms/binding.h"
#include "platform/forms/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace forms {

namespace {
// The window of the program that was active last: a forms::Window or a
// widget registered with countAsWindow().
QPointer<QWidget> g_lastActive;

// Notes the activation of widgets registered with countAsWindow(); a forms::Window reports its own
// through event(). Returning false lets the widget still receive the event.
class ActivationWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            if (auto *w = qobject_cast<QWidget *>(watched))
                g_lastActive = w;
        return false;
    }
};

ActivationWatcher *watcher()
{
    static ActivationWatcher *w = new ActivationWatcher(qApp);
    return w;
}
} // namespace

Window::Window(QWidget *parent, const QString &formName, const QString &caption)
    : Window(parent, formName, caption, Options{})
{
}

Window::Window(QWidget *parent, const QString &formName, const QString &caption, const Options &options)
    : QDialog(parent), m_options(options)
{
    setObjectName(formName);
    setWindowTitle(caption);
    // CustomizeWindowHint with only the hints listed here leaves the close button out of the title
    // bar.
    Qt::WindowFlags flags = (options.topLevel ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint
                            | Qt::WindowTitleHint;
    if (options.maximizeButton)
        flags |= Qt::WindowMaximizeButtonHint;
    if (options.minimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowModality(options.modal ? Qt::ApplicationModal : Qt::NonModal);
    setSizeGripEnabled(false);
}

Window::~Window() = default;

void Window::setExitButton(QAbstractButton *button)
{
    m_exitButton = button;
}

void Window::setExitHandler(std::function<void()> handler)
{
    m_exitHandler = std::move(handler);
}

void Window::requestExit()
{
    // The exit handler may show a message box, whose event loop can deliver another close request;
    // it must not start the handler again.
    if (m_inExit || m_closing)
        return;
    // A disabled or hidden exit button: no way out, and the field being
    // edited stays as it is.
    if (m_exitButton && !(m_exitButton->isEnabled() && m_exitButton->isVisibleTo(this)))
        return;
    m_inExit = true;
    guard(
        [this] {
            const QPointer<QWidget> field = finishPendingField();
            // The field refused to be left (its leaving step gave the focus
            // back, after its notice): the way out stops there, as a click
            // on the exit button does, which never lands while the notice
            // shows.
            if (field && focusWidget() && focusWidget() != this)
                return;
            if (m_exitButton)
                m_exitButton->click();
            else if (m_exitHandler)
                m_exitHandler();
            else
                closeWindow(QDialog::Rejected);
            // The handler kept the window open: the user goes on where they were.
            if (!m_closing && m_loaded && field && field->isVisible() && field->isEnabled()
                && focusWidget() == this)
                field->setFocus(Qt::OtherFocusReason);
        },
        this);
    m_inExit = false;
}

QWidget *Window::finishPendingField()
{
    QWidget *field = focusWidget();
    if (!field || field == this)
        return nullptr;
    // Active: the focus moving off the field is its leaving.
    const bool active = isActiveWindow();
    setFocus(Qt::OtherFocusReason);
    if (!active) {
        // Leaving for another window ran no leaving step: run it now (the
        // focus has moved already, so that a field that refuses to be
        // left is seen taking it back).
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(field, &out);
    }
    return field;
}

bool Window::fieldFinished()
{
    QWidget *field = focusWidget();
    if (!field || field == this || qobject_cast<QAbstractButton *>(field))
        return true;
    finishPendingField();
    // finishPendingField() leaves the focus on the window, so finding it on the same field again
    // means the field took it back.
    return focusWidget() != field;
}

void Window::leave(const std::function<std::optional<QString>()> &step)
{
    finishPendingField();
    const std::optional<QString> failure = step();
    Notice::hide();
    if (failure)
        MessageBox::error(this, *failure);
    closeWindow();
}

void Window::closeWindow(int result)
{
    if (m_closing || !m_loaded)
        return;
    // Raised before QDialog::done(), so that closeEvent() accepts and a nested done() goes
    // straight to QDialog.
    m_closing = true;
    const bool wasActive = isActiveWindow();
    QDialog::done(result);
    // Only a window that was active hands the activation back; closing one in the background must
    // not pull another to the front.
    if (wasActive && m_returnTo && m_returnTo != this && m_returnTo->isVisible())
        m_returnTo->activateWindow();
    emit closed();
    guard([this] { onUnload(); }, this);
    // The next opening runs onLoad() again. m_closing stays set until load() clears it.
    m_loaded = false;
}

// Sends QDialog's own ways of finishing, such as accept(), through closeWindow(), so that closed()
// and onUnload() are not missed. The second pass, with m_closing set, reaches QDialog.
void Window::done(int result)
{
    if (!m_closing) {
        closeWindow(result);
        return;
    }
    QDialog::done(result);
}

void Window::reject()
{
    requestExit();
}

bool Window::load()
{
    m_closing = false;
    if (m_loaded)
        return true;
    // Errors are shown over the parent, since this window is not on screen yet.
    m_loadFailed = !guard([this] { onLoad(); }, parentWidget());
    if (m_loadFailed)
        return false;
    // Set after onLoad(), so until then a resize runs no hook and closeWindow() does nothing. A
    // failure in the refresh below does not stop the window from opening.
    m_loaded = true;
    // The bound controls show their tables from the start.
    guard([this] { refresh(); }, this);
    return true;
}

void Window::centreOnScreen()
{
    QScreen *screen = nullptr;
    if (QWidget *p = parentWidget())
        screen = p->window()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window given an explicit size keeps it; otherwise it shrinks or grows to its contents.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    const QRect area = screen->availableGeometry();
    QRect r(QPoint(0, 0), size());
    // An 800x600 window in a free area of 1920x1040 starting at 0,0 lands at 560,220.
    r.moveCenter(area.center());
    move(r.topLeft());
    m_fixedPos = r.topLeft();
    m_placed = true;
}

int Window::exec()
{
    if (!load())
        return QDialog::Rejected;
    // Taken before this window shows, while the one to return to is still active.
    m_returnTo = QApplication::activeWindow();
    if (!m_placed)
        centreOnScreen();
    guard([this] { onResize(); }, this);
    return QDialog::exec();
}

bool Window::showWindow()
{
    if (!load())
        return false;
    m_returnTo = QApplication::activeWindow();
    if (!m_placed)
        centreOnScreen();
    guard([this] { onResize(); }, this);
    show();
    raise();
    activateWindow();
    return true;
}

void Window::refresh()
{
    refreshAll(this);
}

// Gives nullptr also when the last active one was a widget registered with countAsWindow(), as the
// cast fails.
Window *Window::lastActive()
{
    return qobject_cast<Window *>(g_lastActive.data());
}

void Window::countAsWindow(QWidget *window)
{
    if (window)
        window->installEventFilter(watcher());
}

void Window::noteActivation()
{
    QWidget *previous = g_lastActive;
    g_lastActive = this;
    guard([this] { onActivate(); }, this);
    // Checked after onActivate(), which may have closed the window. From A to B and back to A, the
    // previous one is B and the hook runs; after a message box it is still A and it does not.
    if (previous != this && !m_closing && m_loaded) {
        ++m_gotFocusCount;
        guard([this] { onGotFocus(); }, this);
    }
}

bool Window::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        const bool r = QDialog::event(event);
        noteActivation();
        return r;
    }
    return QDialog::event(event);
}

void Window::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    // Leave the window manager's event first, then run the handler.
    QTimer::singleShot(0, this, [this] { requestExit(); });
}

void Window::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on to the next control, as in every form of the program;
        // a focused button clicks itself (see Button).
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            focusNextChild();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (event->modifiers() == Qt::NoModifier) {
            // Accepted even when Escape does nothing: passed on, QDialog would call reject(), and
            // so requestExit().
            event->accept();
            if (m_options.escapeExits)
                requestExit();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void Window::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_loaded)
        guard([this] { onResize(); }, this);
}

void Window::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // The move back waits until this event is over. It brings another move event, but the position
    // then matches and the chain ends.
    if (!m_options.movable && m_placed && isVisible() && pos() != m_fixedPos)
        QTimer::singleShot(0, this, [this] {
            if (pos() != m_fixedPos)
                move(m_fixedPos);
        });
}

// ---------------------------------------------------------------- Container

Container::Container(QWidget *parent, const QString &objectName) : QFrame(parent)
{
    setObjectName(objectName);
}

void Container::centreInParent()
{
    if (QWidget *p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
}

void Container::showInFront()
{
    QWidget *focus = window()->focusWidget();
    // Focus already inside the panel is not noted, so a second call keeps the control remembered
    // earlier.
    if (focus && !isAncestorOf(focus))
        m_focusBefore = focus;
    show();
    raise();
}

void Container::hideGivingFocusBack(QWidget *focusTo)
{
    QWidget *target = focusTo ? focusTo : m_focusBefore.data();
    // A control named by the caller gets the focus regardless. The remembered one gets it only if
    // the focus is still in the panel, so a control the user has moved to keeps it.
    QWidget *focus = window()->focusWidget();
    if (target && target->isVisible() && target->isEnabled() && !isAncestorOf(target)
        && (focusTo || (focus && isAncestorOf(focus))))
        target->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
    hide();
}

void Container::toggleWith(QAbstractButton *button, const QString &show, const QString &hide)
{
    // isHidden() looks at the container's own state, so it is right even while the window is not
    // shown.
    if (isHidden()) {
        this->show();
        raise();
        button->setText(hide);
    } else {
        this->hide();
        button->setText(show);
    }
}

} // namespace forms
