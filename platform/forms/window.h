#pragma once
// Windows and containers.
//
// forms::Window is the base of every window of the program: a QDialog named
// after its form (objectName), centred on the screen when it first opens,
// without a close box. Every way of closing it from outside (Escape, the
// window manager's close, Alt+F4) runs the window's exit handler instead,
// normally the click of its "Esci"/"Chiudi"/"Fine"/"Indietro" button, which
// does its work and then calls closeWindow(). Before the handler runs, the
// field being edited is finished as leaving it would (its lost-focus step);
// a field that refuses to be left (its step gives it the focus back, with
// its notice) stops the way out there, as it stops a click on the button.
// Every window without a close box of its own declares its exit this way,
// so that a close box the window manager draws anyway goes the same way.
// A window whose only way out is its button (Options::escapeExits false)
// ignores Escape; the window manager's close still runs the handler.
//
// Hooks (override the virtuals, or set the std::function equivalents; both
// run inside the error boundary):
//  - onLoad(): once, before the window is first shown (open tables, apply
//    settings). If it throws, the error is shown and the window does not open.
//    After it, every bound control and grid is refreshed.
//  - onGotFocus(): when the window is first shown and every time it becomes
//    the active window again after another forms::Window of the program was
//    active (a child window closed, the non-modal bordereau left). It does not
//    run when one of our own message boxes, a notice, a popup menu, a system
//    dialog or another application had the focus meanwhile. Widgets that are
//    not forms::Window can count as windows of the program with
//    Window::countAsWindow().
//  - onActivate(): every time the window becomes active, for any reason.
//  - onResize(): every resize (and once before the first show).
//  - onUnload(): once, after the window has closed.
//
// A modal window is opened with exec(), which waits until it closes (the
// caller's handler goes on afterwards); a non-modal one with showWindow().
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractButton;

namespace forms {

class Window : public QDialog {
    Q_OBJECT
public:
    struct Options {
        bool modal = true;
        bool topLevel = false;        // a window of its own in the task bar (the bill window)
        bool maximizeButton = false;
        bool minimizeButton = false;
        bool movable = true;          // false: the window returns to its place when moved
        bool escapeExits = true;      // false: Escape does nothing
    };

    Window(QWidget *parent, const QString &formName, const QString &caption);
    Window(QWidget *parent, const QString &formName, const QString &caption, const Options &options);
    ~Window() override;

    const Options &options() const { return m_options; }

    // The exit handler run by Escape and the window manager's close: the click
    // of `button` (nothing happens while it is disabled or hidden) ...
    void setExitButton(QAbstractButton *button);
    // ... or any handler. Without either, those closes simply close the window.
    void setExitHandler(std::function<void()> handler);
    // Runs the exit handler as Escape would.
    void requestExit();

    // Finishes the field being edited exactly as leaving it would (its
    // lost-focus step, a grid cell's editor handing its value over): the
    // focus moves to the window itself (a field that refuses to be left
    // takes it back). Returns the control that had the focus (nullptr when
    // none), to give it back if the window stays open.
    QWidget *finishPendingField();
    // Before another window (or a panel) opens from this one: the field
    // being edited finished as above, so that the other window reads the
    // data as the user sees it. False when the field refused to be left (it
    // keeps the focus): nothing should open. The window itself, a button or
    // nothing having the focus is no field being edited.
    bool fieldFinished();

    // Closes the window for real (the exit handler calls it). Gives the
    // focus back to the window that was active when this one opened.
    void closeWindow(int result = QDialog::Accepted);
    // An exit handler's way out when its work may fail: the field being
    // edited finished (finishPendingField), `step` run, the notice shown
    // meanwhile hidden, the failure `step` returns (nothing when all went
    // well) shown in an error box, and the window closed whatever happened.
    void leave(const std::function<std::optional<QString>()> &step);
    bool isClosing() const { return m_closing; }

    // Modal: load, show centred and wait until closed; returns the result
    // given to closeWindow(), QDialog::Rejected when loading failed.
    int exec() override;
    // Non-modal (or modal without waiting): load and show centred; false when
    // loading failed.
    bool showWindow();

    // Re-reads every bound control and grid of the window (Thisform.Refresh).
    void refresh();

    // Hooks as std::functions, for windows that are not subclassed.
    void setLoadHandler(std::function<void()> h) { m_load = std::move(h); }
    void setGotFocusHandler(std::function<void()> h) { m_gotFocus = std::move(h); }
    void setActivateHandler(std::function<void()> h) { m_activate = std::move(h); }
    void setResizeHandler(std::function<void()> h) { m_resize = std::move(h); }
    void setUnloadHandler(std::function<void()> h) { m_unload = std::move(h); }

    int gotFocusCount() const { return m_gotFocusCount; }

    // The forms::Window that was last active (nullptr when none yet).
    static Window *lastActive();
    // Makes a top-level widget that is not a forms::Window (an add-on's own
    // small window) count as a window of the program for onGotFocus().
    static void countAsWindow(QWidget *window);

signals:
    void closed();

protected:
    virtual void onLoad() { if (m_load) m_load(); }
    virtual void onGotFocus() { if (m_gotFocus) m_gotFocus(); }
    virtual void onActivate() { if (m_activate) m_activate(); }
    virtual void onResize() { if (m_resize) m_resize(); }
    virtual void onUnload() { if (m_unload) m_unload(); }

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void reject() override;
    void done(int result) override;

private:
    bool load();
    void centreOnScreen();
    void noteActivation();

    Options m_options;
    QPointer<QAbstractButton> m_exitButton;
    std::function<void()> m_exitHandler;
    std::function<void()> m_load, m_gotFocus, m_activate, m_resize, m_unload;
    QPointer<QWidget> m_returnTo;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_placed = false;
    bool m_closing = false;
    bool m_inExit = false;
    int m_gotFocusCount = 0;
    QPoint m_fixedPos;
};

// A container of controls that shows, hides, comes to the front and is
// disabled as a whole (C1, C2, C4, Container1 ...).
class Container : public QFrame {
    Q_OBJECT
public:
    Container(QWidget *parent, const QString &objectName);
    explicit Container(QWidget *parent) : Container(parent, QString()) {}   // for .ui forms
    void bringToFront() { raise(); }
    void sendToBack() { lower(); }
    // Centres the container in its parent widget.
    void centreInParent();

    // A panel over the window: shown in front, remembering the control that
    // had the focus outside it ...
    void showInFront();
    // ... and hidden again with the focus given to `focusTo`, or back to that
    // control, before the panel goes: Qt would otherwise move the focus on
    // to the next control of the window by itself.
    void hideGivingFocusBack(QWidget *focusTo = nullptr);

    // Shown (in front) or hidden by each click of `button`, whose caption
    // says what its next click does: `hide` while shown, `show` while hidden.
    // Called from the button's click.
    void toggleWith(QAbstractButton *button, const QString &show, const QString &hide);

private:
    QPointer<QWidget> m_focusBefore;
};

} // namespace forms
