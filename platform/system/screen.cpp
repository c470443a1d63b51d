// The layer's windows as widgets of the real screen.
#include "platform/system/screen.h"

#include "platform/system/internal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <map>

namespace winapi {

// Puts layer windows on the real screen as Qt widgets. Drawing flows one way: a 30 ms timer makes
// each widget copy the window's rectangle and surface, so the layer never has to announce a
// change. Input flows back: Qt mouse and key events become InputEvent values and go to
// dispatchInput. For popup menus, MenuWindowsOnScreen registers as the layer's window observer,
// which creates a widget when a menu window is made and erases it when the window is destroyed. An
// application-wide event filter runs beside this and keeps the key state right for releases that
// no menu widget receives.
WindowWidget::WindowWidget(HWND window, QWidget *parent)
    : QWidget(parent, isMenuWindow(window) ? Qt::ToolTip | Qt::FramelessWindowHint
                                           : Qt::Window | Qt::FramelessWindowHint),
      m_window(window)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(windowRect(window));
    startTimer(30); // surfaces change under the layer's drawing: show them as they are
}

void WindowWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    int alpha = layeredAlpha(m_window);
    // layeredAlpha gives -1 for a window that is not layered, and the opacity then stays as it is;
    // an alpha of 51 gives 51 / 255 = 0.2.
    if (alpha >= 0)
        setWindowOpacity(alpha / 255.0);
    p.drawImage(0, 0, windowImage(m_window));
}

void WindowWidget::timerEvent(QTimerEvent *)
{
    QRect r = windowRect(m_window);
    // A null rectangle means the layer no longer knows the window; the widget then keeps its last
    // place.
    if (!r.isNull() && r != geometry())
        setGeometry(r);
    update();
}

void WindowWidget::mouse(QMouseEvent *event, InputEvent::Type type) { dispatchMouse(event, type); }

void WindowWidget::mouseMoveEvent(QMouseEvent *e) { mouse(e, InputEvent::MouseMove); }
void WindowWidget::mousePressEvent(QMouseEvent *e) { mouse(e, InputEvent::ButtonDown); }
void WindowWidget::mouseReleaseEvent(QMouseEvent *e) { mouse(e, InputEvent::ButtonUp); }

int virtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

void dispatchKey(const QKeyEvent *e, bool press)
{
    if (!press) {
        if (int vk = virtualKey(e->key()))
            dispatchInput({InputEvent::KeyUp, vk});
        return;
    }
    // Virtual keys go first: Return and Escape also carry a one-character text and would otherwise
    // arrive as Char. The Alt branches serve events without usable text, so Alt+F gives 'a' + 5 =
    // 'f'.
    if (int vk = virtualKey(e->key()))
        dispatchInput({InputEvent::KeyDown, vk});
    else if (e->text().size() == 1 && e->text()[0].unicode() < 256)
        dispatchInput({InputEvent::Char, e->text()[0].toLower().unicode()});
    else if (e->modifiers() & Qt::AltModifier && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        dispatchInput({InputEvent::Char, 'a' + (e->key() - Qt::Key_A)});
    else if (e->modifiers() & Qt::AltModifier && e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)
        dispatchInput({InputEvent::Char, '0' + (e->key() - Qt::Key_0)});
}

void dispatchMouse(const QMouseEvent *e, InputEvent::Type type)
{
    QPoint at = e->globalPosition().toPoint();
    dispatchInput({type, 0, at.x(), at.y()});
}

void WindowWidget::keyPressEvent(QKeyEvent *e) { dispatchKey(e, true); }
void WindowWidget::keyReleaseEvent(QKeyEvent *e) { dispatchKey(e, false); }

namespace {
// Every key released in the program, whatever widget gets it, brought to the
// layer's key state (only the state: what the key does is the widget's).
class KeyReleases : public QObject {
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(e);
            // Auto-repeat sends releases while the key is still held, and those must not mark it
            // as up.
            if (!key->isAutoRepeat())
                if (int vk = virtualKey(key->key()))
                    detail::keyChanged(vk, false);
        }
        // False lets the event go on to its widget.
        return false;
    }
};
} // namespace

struct MenuWindowsOnScreen::Shown {
    std::map<HWND, std::unique_ptr<WindowWidget>> widgets;
    KeyReleases releases;
};

MenuWindowsOnScreen::MenuWindowsOnScreen() : m_shown(std::make_unique<Shown>())
{
    // The observer keeps this plain pointer, which holds because the destructor removes the
    // observer before m_shown is freed.
    Shown *shown = m_shown.get();
    if (qApp)
        qApp->installEventFilter(&shown->releases);
    setWindowObserver([shown](HWND h, bool made) {
        if (!isMenuWindow(h))
            return;
        if (made) {
            // over the modal window of the moment, so that it is not blocked
            auto w = std::make_unique<WindowWidget>(h, QApplication::activeModalWidget());
            w->show();
            w->repaint();
            shown->widgets[h] = std::move(w);
        } else
            shown->widgets.erase(h);
    });
}

MenuWindowsOnScreen::~MenuWindowsOnScreen()
{
    setWindowObserver({});
    if (qApp)
        qApp->removeEventFilter(&m_shown->releases);
}

int MenuWindowsOnScreen::shown() const { return static_cast<int>(m_shown->widgets.size()); }

} // namespace winapi
