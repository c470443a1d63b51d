#pragma once
// asup, "Menu & Popup using message routing": the menu demonstration. A bar
// of two pads bound and unbound by two buttons, its styles switched by check
// boxes while it is shown, context popups in two colour schemes on a right
// click (upper or lower half of the window) and a popup below a button.
//
// The window is a dialog of the toolkit that stands on a window of the
// system layer (hwnd()): the layer's window lies under the dialog, its
// caption and frame hidden by the dialog's own, so that its menu bar is the
// strip at the top of the dialog and its client area is the dialog's below
// it. The dialog paints both from the layer's surface and hands the mouse
// over the bar, and the keys a menu needs, to the layer.
#include "popupmenu/popupmenu.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QCheckBox;
namespace forms { class Button; class CheckBox; class Label; }

namespace odmenu {

class asup : public QDialog, public selectionowner {
    Q_OBJECT
public:
    // The window, or null when it refuses to open (po_menu exists).
    static asup *create(QWidget *parent = nullptr);
    ~asup() override;

    HWND hwnd() const { return m_hwnd; }

    // ---- the window's properties ----
    std::unique_ptr<popupmenu> omenu;
    bool isbound = false;
    int narea = 1;
    int nstyle = 0;
    bool ltoplevel = false;

    void bind();   // "Bind Main Menu"
    void unbind(); // "UnBind Main Menu"
    // The context popup: left colour (-1: the class's own), taken as a system
    // colour index when `usesystemcolour`; under `control` when given.
    int showpopup(COLORREF leftcolour, bool usesystemcolour, QWidget *control);
    void onselection(int menuindex, int wparam) override;
    // Height of the bar strip at the top (0 while unbound).
    int barheight() const;

protected:
    explicit asup(QWidget *parent);
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void moveEvent(QMoveEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void closeEvent(QCloseEvent *) override;
    void timerEvent(QTimerEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placelayerwindow();
    void applystyle(QCheckBox *changed); // the boxes on the bound bar
    void itemstyles(popupmenu &m) const;
    void updatecaption(QCheckBox *box);
    void grow(int dy);
    void setclosebox(bool on);
    COLORREF barcolour() const;

    HWND m_hwnd = 0;
    QImage m_background; // ciel1.jpg
    bool m_closebox = true;
    bool m_escape = false; // Escape closes even with the close box off
    // The controls, from asup.ui.
    forms::Button *cmdBind = nullptr, *cmdUnBind = nullptr, *command1 = nullptr;
    forms::Label *lblGradPad = nullptr, *lblBarColor = nullptr;
    forms::CheckBox *chkGradPad = nullptr, *chkBarColor = nullptr, *chkThemed = nullptr,
                    *chkGradLeft = nullptr, *chkRounded = nullptr, *chkBmpOnly = nullptr,
                    *chkRoundedOnBmp = nullptr, *chkBold = nullptr, *chkEnhanced = nullptr,
                    *chkGlassy = nullptr, *check1 = nullptr;
};

// The program's globals: the folder of the program with a trailing slash,
// the demonstration window, and the menu object of a host program's main
// menu (none in this program; asup refuses to open beside one).
extern QString yrep;
extern asup *yform;
extern popupmenu *po_menu;

} // namespace odmenu
