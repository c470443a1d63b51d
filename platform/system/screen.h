#pragma once
// Showing the layer's windows on the real screen: a widget per window that
// paints its surface and hands the user's mouse and keys to the layer.
#include "platform/system/winapi.h"

#include <QWidget>

#include <memory>

namespace winapi {

class WindowWidget : public QWidget {
public:
    // Shows `window` at its place; a popup menu's window as a frameless popup.
    explicit WindowWidget(HWND window, QWidget *parent = nullptr);
    HWND window() const { return m_window; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void keyReleaseEvent(QKeyEvent *) override;
    void timerEvent(QTimerEvent *) override;

private:
    void mouse(QMouseEvent *event, InputEvent::Type type);
    HWND m_window;
};

// While alive, every popup menu window the layer opens is shown as a widget
// of its own and goes when the menu closes; and every key the user releases,
// on whatever widget of the program, reaches the layer's key state, so that
// GetKeyState follows the real key also for a release that comes after the
// menu loop its press ended (an Escape that closed a drop-down).
class MenuWindowsOnScreen {
public:
    MenuWindowsOnScreen();
    ~MenuWindowsOnScreen();
    MenuWindowsOnScreen(const MenuWindowsOnScreen &) = delete;
    MenuWindowsOnScreen &operator=(const MenuWindowsOnScreen &) = delete;
    int shown() const; // menu windows on the screen now

private:
    struct Shown;
    std::unique_ptr<Shown> m_shown;
};

// The virtual key of a Qt key, 0 for none the menus know.
int virtualKey(int qtKey);
// A key pressed or released, or the mouse, on a widget that shows a layer
// window, handed to the layer as the user's input.
void dispatchKey(const QKeyEvent *event, bool press);
void dispatchMouse(const QMouseEvent *event, InputEvent::Type type);

} // namespace winapi
