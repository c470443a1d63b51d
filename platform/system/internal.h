#pragma once
// State shared by the parts of the system layer; nothing outside this folder
// includes it.
#include "platform/system/winapi.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <map>
#include <memory>
#include <optional>

namespace winapi::detail {

// A public function runs only while it is declared under `name`; the layer's
// own work (an Internal guard alive) calls freely, until a message goes out
// to a window procedure again.
void need(const char *name);
struct Internal {
    Internal();
    ~Internal();
    Internal(const Internal &) = delete;
    Internal &operator=(const Internal &) = delete;
};
int &internalDepth();

HDC newDC(int type, HWND window); // DC::Type
void releaseDC(HDC dc);

Handle newHandle(Kind kind);
void dropHandle(Handle handle);
std::optional<Kind> kindOf(Handle handle);

struct Pen {
    int style = PS_SOLID, width = 1;
    COLORREF color = 0;
    bool stock = false;
};
struct Brush {
    bool null = false, stock = false;
    COLORREF color = 0;
    QImage pattern; // a pattern brush when not null
};
struct Bitmap {
    QImage image; // Format_RGB32
    bool stock = false;
};
struct Font {
    LOGFONT logfont;
    bool stock = false;
};
struct Region {
    QRegion region;
};

struct Window;

struct DC {
    enum Type { Memory, Client, Whole, Screen } type = Memory;
    HWND window = 0;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    COLORREF textColor = 0, bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    QPoint position;
    std::optional<QRegion> clip; // in the DC's own coordinates
};

struct MenuItem {
    int type = MFT_STRING, state = 0, id = 0;
    HMENU submenu = 0;
    int data = 0;
    QByteArray text; // single-byte text, "&" marks the access character
    bool measured = false;
    int width = 0, height = 0;
};
struct Menu {
    bool bar = false;
    std::vector<MenuItem> items;
    HBRUSH background = 0;
};

struct Window {
    QRect rect; // screen coordinates
    WNDPROC procedure = 0;
    QString title;
    int exStyle = 0, alpha = -1;
    HMENU menu = 0, systemMenu = 0;
    bool menuWindow = false; // a popup menu's own window
    QImage surface; // the whole window, frame and menu bar included
};

// The objects by handle.
std::map<Handle, Pen> &pens();
std::map<Handle, Brush> &brushes();
std::map<Handle, Bitmap> &bitmaps();
std::map<Handle, Font> &fonts();
std::map<Handle, Region> &regions();
std::map<Handle, DC> &dcs();
std::map<Handle, Menu> &menus();
std::map<Handle, Window> &windows();
std::vector<HWND> &zOrder(); // top-level windows, top first

Window *window(HWND handle);
Menu *menu(HMENU handle);
DC *dc(HDC handle);

// Client rectangle of a window, relative to its top-left corner.
QRect clientArea(const Window &w);
QRect menuBarArea(const Window &w);
// Paints a window's frame, caption, menu bar and client background.
void paintFrame(HWND window);
void paintMenuBar(HWND window);
QFont qfont(const LOGFONT &logfont);
QFont menuFont();
LOGFONT defaultMenuLogFont();
// The rectangles of a menu bar's pads, in window coordinates.
std::vector<QRect> padRects(const Window &w);
// Fills a rectangle of a DC (its coordinates) with a brush.
void fillRect(HDC dc, const QRect &rect, HBRUSH brush);
QColor qcolor(COLORREF color);
COLORREF colorref(QRgb rgb);

// Delivers a message: routed method first, else the window's procedure.
int deliver(HWND window, int message, int wParam, int lParam);
void broadcast(int message, int wParam, int lParam);

// Menu input waiting and the idle hook.
bool takeInput(InputEvent &event);
bool waitForInput(); // false when none can come
void runIdleHook();
void keyChanged(int key, bool down);
void beep();
struct PostedMessage {
    HWND window;
    int message, wParam, lParam;
};
// Takes the next posted message, when there is one.
bool takePosted(PostedMessage &message);

// Makes a window without telling the observer yet.
HWND makeWindow(const QRect &screen, WindowProcedure procedure, const QString &title);
// Tells the observer of a window once it is complete.
void windowReady(HWND window);

// Paints a popup menu's window whole again (after it changed its size).
void repaintMenuWindow(HWND window);

// Composes the windows in the area as the screen shows them.
QImage composeScreen(const QRect &area);

// The menu manager's entry from the default window procedure.
int trackMenuBar(HWND window, int pad, bool byMouse, bool keyboardOnly);

} // namespace winapi::detail
