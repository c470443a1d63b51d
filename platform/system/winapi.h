#pragma once
// A small desktop-system layer of our own, on Qt, for the owner-drawn popup
// menus: the class that draws them speaks to its system through C functions
// with 32-bit handles, structures read and written byte by byte at 32-bit
// addresses, and a fixed order of menu messages. This layer gives it those
// functions under their usual names, implemented here.
//
// What it emulates:
// - 32-bit handles for menus, windows, device contexts, pens, brushes,
//   regions, bitmaps, fonts, images and the stock objects, each kind with a
//   live counter (liveObjects) so that a test sees every object a drawing made
//   go away again;
// - private heaps with 32-bit addresses, and the memory-copy routines that read
//   and write 4-byte little-endian numbers and byte strings there; the 32-bit
//   ANSI layouts of the structures the menus use (structs below, each with its
//   exact size and field offsets, packed to and from byte strings);
// - device contexts drawing on QImage back buffers (window surfaces, memory
//   bitmaps, the screen as the windows under it) with the pixel rules of
//   rectangles, round rectangles, lines without their end point, FillRect,
//   DrawEdge, DrawText with the formats the menus use, gradient fills,
//   transparent copies with a key colour, pattern brushes, clipping regions;
// - top-level windows with a non-client frame, caption and menu bar, their
//   window procedures, the routing of chosen messages to a method (bindMessage)
//   ahead of the window's own procedure, posted messages and window timers
//   under a real or a manual clock;
// - a menu manager of its own: popup and bar menus of owner-drawn, string and
//   separator items, TrackPopupMenu, the menu bar in the non-client area, the
//   modal menu loop with mouse and keyboard navigation, submenus, access keys
//   and WM_MENUCHAR, and the menu messages in their order;
// - system colours, metrics, menu settings, the reported version, the cursor
//   position and key states, all settable by a test;
// - the program-wide list of declared functions: a function must be declared
//   (by its own name or an alias) before it is called, else ApiError.
//
// What it does not emulate: other processes, threads or message queues than
// the one user-interface thread; real window-manager windows (a window here is
// a surface that a Qt widget may show); the menu animations and the drop
// shadow themselves (only their settings); ExtTextOut, AlphaBlend and the other
// functions the menus declare but never call do the least that makes sense;
// every other function of the desktop system.
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/error.h"

namespace winapi {

using Handle = std::int32_t; // every handle, address and colour travels as a 32-bit int
using HWND = Handle;
using HMENU = Handle;
using HDC = Handle;
using HGDIOBJ = Handle;
using HPEN = Handle;
using HBRUSH = Handle;
using HRGN = Handle;
using HBITMAP = Handle;
using HFONT = Handle;
using HCURSOR = Handle;
using HANDLE = Handle;
using WNDPROC = Handle; // a token naming a window procedure
using COLORREF = std::int32_t;
using Bytes = std::string; // a by-reference text buffer ("text&")

class ApiError : public text::Error {
public:
    using text::Error::Error;
};

constexpr COLORREF RGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
constexpr std::int32_t MAKELONG(int lo, int hi) { return (lo & 0xFFFF) | (hi << 16); }
constexpr int LOWORD(std::int32_t v) { return v & 0xFFFF; }
constexpr int HIWORD(std::int32_t v) { return (v >> 16) & 0xFFFF; }

// ---- messages ----
enum : int {
    WM_SYSCOLORCHANGE = 21, WM_DRAWITEM = 43, WM_MEASUREITEM = 44,
    WM_MOUSEMOVE = 512, WM_LBUTTONDOWN = 513, WM_LBUTTONUP = 514,
    WM_NCMOUSEMOVE = 160, WM_NCLBUTTONDOWN = 161, WM_NCLBUTTONUP = 162,
    WM_COMMAND = 273, WM_SYSCOMMAND = 274, WM_TIMER = 275,
    WM_INITMENU = 278, WM_INITMENUPOPUP = 279, WM_MENUSELECT = 287, WM_MENUCHAR = 288,
    WM_ENTERIDLE = 289, WM_UNINITMENUPOPUP = 293, WM_ENTERMENULOOP = 529, WM_EXITMENULOOP = 530,
    WM_THEMECHANGED = 794, WM_USER = 1024,
};
enum : int { MSGF_MENU = 2, HTCLIENT = 1, HTCAPTION = 2, HTMENU = 5, HTNOWHERE = 0, HTBORDER = 18 };
enum : int { SC_KEYMENU = 0xF100, MNC_IGNORE = 0, MNC_CLOSE = 1, MNC_EXECUTE = 2, MNC_SELECT = 3 };

// ---- menus ----
enum : int {
    MF_STRING = 0, MF_GRAYED = 1, MF_DISABLED = 2, MF_ENABLED = 0, MF_BYPOSITION = 1024,
    MF_BYCOMMAND = 0, MF_POPUP = 16, MF_OWNERDRAW = 256, MF_SEPARATOR = 2048,
    MF_MOUSESELECT = 32768, MF_HILITE = 128,
    MFT_STRING = 0, MFT_OWNERDRAW = 256, MFT_SEPARATOR = 2048,
    MFS_GRAYED = 3, MFS_DISABLED = 3, MFS_HILITE = 128, MFS_DEFAULT = 4096,
    MIIM_STATE = 1, MIIM_ID = 2, MIIM_SUBMENU = 4, MIIM_DATA = 32, MIIM_STRING = 64, MIIM_FTYPE = 256,
    MIM_BACKGROUND = 2, TPM_RETURNCMD = 256, OBJID_MENU = -3,
    ODT_MENU = 1, ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4,
};

// ---- drawing ----
enum : int {
    PS_SOLID = 0, PS_NULL = 5, TRANSPARENT = 1, OPAQUE = 2, NULL_BRUSH = 5, NULL_PEN = 8,
    SRCCOPY = 0x00CC0020, LOGPIXELSX = 88, LOGPIXELSY = 90,
    DT_LEFT = 0, DT_TOP = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
    DT_SINGLELINE = 32, DT_NOCLIP = 256, DT_CALCRECT = 1024, DT_NOPREFIX = 2048,
    BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8,
    EDGE_RAISED = 5, EDGE_SUNKEN = 10,
    BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15,
    GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1,
    IMAGE_BITMAP = 0, LR_LOADFROMFILE = 16, IDC_ARROW = 32512, IDC_HAND = 32649,
    GWL_WNDPROC = -4, GWL_EXSTYLE = -20, WS_EX_LAYERED = 524288, LWA_ALPHA = 2,
    SWP_NOSIZE = 1, SWP_NOMOVE = 2, SWP_NOZORDER = 4, SWP_NOACTIVATE = 16, SWP_NOSENDCHANGING = 1024,
    SW_SHOWNORMAL = 1,
};
// System colours and metrics the menus read.
enum : int {
    COLOR_ACTIVECAPTION = 2, COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_MENUTEXT = 7,
    COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22, COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30,
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CYCAPTION = 4, SM_CXFRAME = 32, SM_CYFRAME = 33,
    SM_CYMENU = 15, SM_CXMENUCHECK = 71, SM_CYMENUCHECK = 72,
    SPI_GETANIMATION = 72, SPI_GETNONCLIENTMETRICS = 41, SPI_GETMENUFADE = 4114,
    SPI_GETDROPSHADOW = 4132,
};
enum : int { VK_RETURN = 13, VK_ESCAPE = 27, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_MENU = 18 };
enum : int { HEAP_GENERATE_EXCEPTIONS = 4, HEAP_ZERO_MEMORY = 8 };

// ---- structures: 32-bit ANSI layouts, packed little-endian ----
struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    static constexpr int size = 16;
    Bytes pack() const;
    static RECT unpack(const Bytes &b, int offset = 0);
};
struct POINT {
    std::int32_t x = 0, y = 0;
    static constexpr int size = 8;
    Bytes pack() const;
    static POINT unpack(const Bytes &b, int offset = 0);
};
struct SIZE {
    std::int32_t cx = 0, cy = 0;
    static constexpr int size = 8;
    Bytes pack() const;
    static SIZE unpack(const Bytes &b, int offset = 0);
};
struct MENUITEMINFO {
    std::int32_t cbSize = 48, fMask = 0, fType = 0, fState = 0, wID = 0, hSubMenu = 0,
                 hbmpChecked = 0, hbmpUnchecked = 0, dwItemData = 0, dwTypeData = 0, cch = 0,
                 hbmpItem = 0;
    static constexpr int size = 48;
    Bytes pack() const;
    static MENUITEMINFO unpack(const Bytes &b, int offset = 0);
};
struct MENUINFO {
    std::int32_t cbSize = 28, fMask = 0, dwStyle = 0, cyMax = 0, hbrBack = 0, dwContextHelpID = 0,
                 dwMenuData = 0;
    static constexpr int size = 28;
    Bytes pack() const;
    static MENUINFO unpack(const Bytes &b, int offset = 0);
};
struct MENUBARINFO {
    std::int32_t cbSize = 32;
    RECT rcBar;
    std::int32_t hMenu = 0, hwndMenu = 0, flags = 0; // bit 0 fBarFocused, bit 1 fFocused
    static constexpr int size = 32;
    Bytes pack() const;
    static MENUBARINFO unpack(const Bytes &b, int offset = 0);
};
struct MEASUREITEMSTRUCT {
    std::int32_t CtlType = 0, CtlID = 0, itemID = 0, itemWidth = 0, itemHeight = 0, itemData = 0;
    static constexpr int size = 24;
    static constexpr int offItemWidth = 12, offItemHeight = 16, offItemData = 20;
    Bytes pack() const;
    static MEASUREITEMSTRUCT unpack(const Bytes &b, int offset = 0);
};
struct DRAWITEMSTRUCT {
    std::int32_t CtlType = 0, CtlID = 0, itemID = 0, itemAction = 0, itemState = 0, hwndItem = 0,
                 hDC = 0;
    RECT rcItem;
    std::int32_t itemData = 0;
    static constexpr int size = 48;
    static constexpr int offItemID = 8, offItemAction = 12, offItemState = 16, offHDC = 24,
                         offRcItem = 28, offItemData = 44;
    Bytes pack() const;
    static DRAWITEMSTRUCT unpack(const Bytes &b, int offset = 0);
};
struct BITMAP {
    std::int32_t bmType = 0, bmWidth = 0, bmHeight = 0, bmWidthBytes = 0;
    std::int16_t bmPlanes = 1, bmBitsPixel = 32;
    std::int32_t bmBits = 0;
    static constexpr int size = 24;
    Bytes pack() const;
    static BITMAP unpack(const Bytes &b, int offset = 0);
};
struct LOGFONT {
    std::int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 400;
    std::uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
                 lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
    std::string lfFaceName; // at most 31 bytes, zero-filled to 32
    static constexpr int size = 60;
    Bytes pack() const;
    static LOGFONT unpack(const Bytes &b, int offset = 0);
};
struct NONCLIENTMETRICS {
    std::int32_t cbSize = 340, iBorderWidth = 1, iScrollWidth = 16, iScrollHeight = 16,
                 iCaptionWidth = 18, iCaptionHeight = 18;
    LOGFONT lfCaptionFont;
    std::int32_t iSmCaptionWidth = 12, iSmCaptionHeight = 15;
    LOGFONT lfSmCaptionFont;
    std::int32_t iMenuWidth = 18, iMenuHeight = 18;
    LOGFONT lfMenuFont, lfStatusFont, lfMessageFont;
    static constexpr int size = 340;
    static constexpr int offMenuFont = 160;
    Bytes pack() const;
    static NONCLIENTMETRICS unpack(const Bytes &b, int offset = 0);
};
struct ANIMATIONINFO {
    std::int32_t cbSize = 8, iMinAnimate = 0;
    static constexpr int size = 8;
    Bytes pack() const;
    static ANIMATIONINFO unpack(const Bytes &b, int offset = 0);
};
struct TRIVERTEX {
    std::int32_t x = 0, y = 0;
    std::uint16_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
    static constexpr int size = 16;
    Bytes pack() const;
    static TRIVERTEX unpack(const Bytes &b, int offset = 0);
};
struct GRADIENT_RECT {
    std::uint32_t UpperLeft = 0, LowerRight = 0;
    static constexpr int size = 8;
    Bytes pack() const;
    static GRADIENT_RECT unpack(const Bytes &b, int offset = 0);
};
// The image library's start-up input: version 1, then three zero words.
struct GdiplusStartupInput {
    std::int32_t GdiplusVersion = 1, DebugEventCallback = 0, SuppressBackgroundThread = 0,
                 SuppressExternalCodecs = 0;
    static constexpr int size = 16;
    Bytes pack() const;
    static GdiplusStartupInput unpack(const Bytes &b, int offset = 0);
};
// One item of an owner-drawn popup, as the menu class keeps it in its heap.
struct POPUPITEMRECORD {
    std::string text; // up to 64 bytes, not terminated
    std::int32_t length = 0, image = 0, flags = 0, skipfor = 0;
    static constexpr int size = 80;
    static constexpr int offText = 0, offLength = 64, offImage = 68, offFlags = 72, offSkipFor = 76;
    Bytes pack() const;
    static POPUPITEMRECORD unpack(const Bytes &b, int offset = 0);
};

// Little-endian helpers over byte strings.
std::int32_t readInt(const Bytes &b, int offset);
void writeInt(Bytes &b, int offset, std::int32_t value);

// ---- the declared-function list ----
// Declares `entry` of `library` under `alias` (the entry's own name when
// empty); an entry the library does not export is an ApiError.
void declareFunction(const QString &entry, const QString &library, const QString &alias = {});
// Releases the declaration named `alias`; releasing an undeclared name does nothing.
void releaseFunction(const QString &alias);
bool isDeclared(const QString &alias);
struct Declaration {
    QString alias, entry, library;
};
std::vector<Declaration> declaredFunctions();
// Every entry point each library of this layer exports.
std::vector<Declaration> exportedFunctions();

// ---- handles and their counters ----
enum class Kind { Menu, Window, DC, Pen, Brush, Region, Bitmap, Font, Image, Graphics, Heap };
int liveObjects(Kind kind); // live objects of the kind (stock objects not counted)

// ---- kernel32 ----
HANDLE HeapCreate(int options, int initialSize, int maximumSize);
int HeapDestroy(HANDLE heap);
int HeapAlloc(HANDLE heap, int flags, int bytes);
int HeapFree(HANDLE heap, int flags, int address);
void CopyMem(Bytes &destination, int source, int bytes);
void CopyMem2Num(std::int32_t &destination, int source, int bytes);
void Copy2Mem(int destination, const Bytes &source, int bytes);
void CopyNum2Mem(int destination, const std::int32_t &source, int bytes);
int GetStrLen(int address);
int MulDiv(int number, int numerator, int denominator);
// Makes a fresh zeroed block outside any heap for a structure a message
// carries by address (freed by freeTransient).
int allocTransient(int bytes);
void freeTransient(int address);
// Makes HeapCreate fail from now on (for the failure path of the menu class).
void setHeapCreateFails(bool fails);

// ---- system settings ----
int GetSysColor(int index);
int SetSysColors(int count, const int *indexes, const COLORREF *colors); // sends WM_SYSCOLORCHANGE
int IsThemeActive();
void setThemeActive(bool active); // sends WM_THEMECHANGED to every window
int GetSystemMetrics(int index);
int SystemParametersInfo(int action, int uiParam, std::int32_t &value, int winIni);
int SystemParametersInfoStr(int action, int uiParam, Bytes &buffer, int winIni);
struct MenuSettings {
    bool dropShadow = true, menuFade = false, minAnimate = true;
};
MenuSettings &menuSettings();
struct Version {
    int major = 5, minor = 1;
};
Version &systemVersion();
// The symbol face whose "0", "1", "2" and "r" are the minimize, maximize,
// restore and close glyphs of a window's controls.
extern const char *const kSymbolFace;

// ---- windows, messages, routing ----
using WindowProcedure = std::function<int(HWND, int, int, int)>;
// A top-level window with caption, frame and (when given) a menu bar; its
// window rectangle is `screen` in screen coordinates.
HWND createWindow(const QRect &screen, WindowProcedure procedure, const QString &title = {});
void destroyWindow(HWND window);
QImage windowImage(HWND window); // what the window shows, frame and menus included
QRect windowRect(HWND window);   // where it stands on the screen
QRect clientArea(HWND window);   // its client area, relative to its top-left corner
// Where the toolkit puts a window it stands on (no declaration needed): the
// window moves and takes the size, its frame and bar painted again.
void placeWindow(HWND window, const QRect &screen);
bool isMenuWindow(HWND window);  // a popup menu's own window
// Told of every window made (true) and destroyed (false), e.g. to show it.
void setWindowObserver(std::function<void(HWND, bool)> observer);
// The screen over `area`: every window, bottom first, translucent ones blended.
QImage screenImage(const QRect &area);
int DefWindowProc(HWND window, int message, int wParam, int lParam);
int SendMessage(HWND window, int message, int wParam, int lParam);
int PostMessage(HWND window, int message, int wParam, int lParam);
int PostMessageStr(HWND window, int message, int wParam, const Bytes &lParam);
// Delivers the posted messages waiting, in order; returns how many.
int pumpMessages();
int CallWindowProc(WNDPROC procedure, HWND window, int message, int wParam, int lParam);
int GetWindowLong(HWND window, int index);
int SetWindowLong(HWND window, int index, int value);
int SetLayeredWindowAttributes(HWND window, int key, std::int16_t alpha, int flags);
int layeredAlpha(HWND window); // -1 when the window is not layered
int GetWindowRect(HWND window, Bytes &rect);
int GetClientRect(HWND window, Bytes &rect);
int ClientToScreen(HWND window, Bytes &point);
int ScreenToClient(HWND window, Bytes &point);
int MapWindowPoints(HWND from, HWND to, Bytes &points, int count);
int SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, int flags);
int MoveWindow(HWND window, int x, int y, int width, int height, int repaint);
HWND WindowFromPoint(int x, int y);
int PtInRect(const Bytes &rect, int x, int y);
int SetRect(Bytes &rect, int left, int top, int right, int bottom);

// Routing of chosen messages of a window to a method, ahead of its procedure.
void bindMessage(HWND window, int message, WindowProcedure method);
void unbindMessage(HWND window, int message);
void unbindMessages(HWND window);
bool isBound(HWND window, int message);

// ---- timers and the clock ----
int SetTimer(HWND window, int id, int interval, int callback);
int KillTimer(HWND window, int id);
// Under the manual clock time moves only through advanceClock, which delivers
// every WM_TIMER due on the way, in time order.
void useManualClock(bool manual);
void advanceClock(int milliseconds);
std::int64_t clockNow();

// ---- cursor, keys, input ----
int GetCursorPos(Bytes &point);
void setCursorPos(int x, int y);
std::int16_t GetKeyState(int virtualKey);
HCURSOR LoadCursor(int instance, int name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR API_GetCursor();
int ShellExecute(HWND window, const char *verb, const QString &file, const char *parameters,
                 const char *folder, int show);
// What ShellExecute opens with; by default the desktop's opener.
void setShellOpener(std::function<bool(const QString &)> opener);
int beepCount(); // the refused keys of menus so far

// Input for menu loops: the menu windows' widgets feed it, tests script it
// (from the idle hook). The loop takes one event each time it has gone idle;
// input left over from before a menu opens is dropped when it opens, and
// input the loop did not take is dropped when it ends (the keys of dropped
// input still move the key state: a key released stays released); a loop
// with nothing to come (offscreen, nothing posted) closes as cancelled.
struct InputEvent {
    enum Type { KeyDown, KeyUp, Char, MouseMove, ButtonDown, ButtonUp } type;
    int key = 0; // virtual key, or the character
    int x = 0, y = 0; // screen point
};
void postInput(const InputEvent &event);
// Input from the user outside or inside a menu loop: inside it goes to the
// loop; outside, a mouse event goes to the window under it as WM_NCMOUSEMOVE
// or WM_NCLBUTTONDOWN with the hit code (WM_MOUSEMOVE, WM_LBUTTONDOWN in the
// client area), and the menu key pressed and released alone, or held with a
// character, becomes WM_SYSCOMMAND SC_KEYMENU for the top window.
void dispatchInput(const InputEvent &event);
// The hit code of a screen point over a window (HTMENU over its menu bar).
int hitTest(HWND window, int x, int y);
void clearInput(); // drops the input waiting; its keys move the key state
// Runs at each idle turn of a menu loop (after WM_ENTERIDLE).
void setIdleHook(std::function<void()> hook);

// ---- menus ----
HMENU CreateMenu();
HMENU CreatePopupMenu();
int DestroyMenu(HMENU menu);
int IsMenu(HMENU menu);
int AppendMenu(HMENU menu, int flags, int idOrSubmenu, int newItem);
int AppendMenuStr(HMENU menu, int flags, int idOrSubmenu, const QString &text);
int ModifyMenu(HMENU menu, int position, int flags, int id, int newItem);
int EnableMenuItem(HMENU menu, int item, int flags);
int GetMenuInfo(HMENU menu, Bytes &info);
int SetMenuInfo(HMENU menu, const Bytes &info);
int GetMenuItemCount(HMENU menu);
int GetMenuItemID(HMENU menu, int position);
int GetMenuItemInfo(HMENU menu, int item, int byPosition, Bytes &info);
int SetMenuItemInfo(HMENU menu, int item, int byPosition, const Bytes &info);
int GetMenuString(HMENU menu, int item, Bytes &text, int max, int flags);
int GetMenuItemRect(HWND window, HMENU menu, int position, Bytes &rect);
int GetMenuPosFromID(HMENU menu, int id);
int TrackPopupMenu(HMENU menu, int flags, int x, int y, int reserved, HWND window, int rect);
HMENU GetMenu(HWND window);
int SetMenu(HWND window, HMENU menu);
int DrawMenuBar(HWND window);
int GetMenuBarInfo(HWND window, int object, int item, Bytes &info);
int MenuItemFromPoint(HWND window, HMENU menu, int x, int y);
HMENU GetSystemMenu(HWND window, int revert);
// The window of the popup menu open now at depth `level` (0 the first), or 0.
HWND openMenuWindow(int level = 0);

// ---- device contexts and drawing objects ----
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);
HDC CreateCompatibleDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
int DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
int API_GetObject(HGDIOBJ object, int bytes, Bytes &buffer);
int GetDeviceCaps(HDC dc, int index);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HFONT CreateFontIndirect(const Bytes &logfont);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
int SelectClipRgn(HDC dc, HRGN region);
int GdiSetBatchLimit(int limit);
int FillRect(HDC dc, const Bytes &rect, HBRUSH brush);
int Rectangle(HDC dc, int left, int top, int right, int bottom);
int RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
int MoveToEx(HDC dc, int x, int y, int point);
int LineTo(HDC dc, int x, int y);
COLORREF GetPixel(HDC dc, int x, int y);
int SetPixelV(HDC dc, int x, int y, COLORREF color);
int BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int rop);
int TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                   int sw, int sh, COLORREF key);
int AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw,
               int sh, int blend);
int GradientFill(HDC dc, const Bytes &vertices, int count, const Bytes &rects, int rectCount,
                 int mode);
int DrawEdge(HDC dc, Bytes &rect, int edge, int flags);
int DrawText(HDC dc, const QByteArray &text, int length, Bytes &rect, int format);
int GetTextExtentPoint32(HDC dc, const QByteArray &text, int length, Bytes &size);
int ExtTextOut(HDC dc, int x, int y, int options, int rect, const QByteArray &text, int length,
               int dx);
int LoadImage(int instance, const QString &path, int type, int cx, int cy, int flags);
QImage bitmapImage(HBITMAP bitmap); // a copy of the bitmap's pixels

// ---- the image library ----
int GdiplusStartup(std::int32_t &token, const Bytes &input, std::int32_t &output);
int GdiplusShutdown(int token);
int GdipLoadImageFromFile(const std::u16string &path, std::int32_t &image);
int GdipDisposeImage(int image);
int GdipGetImageWidth(int image, std::int32_t &width);
int GdipGetImageHeight(int image, std::int32_t &height);
int GdipGetImagePixelFormat(int image, std::int32_t &format);
int GdipCreateHBITMAPFromBitmap(int image, std::int32_t &bitmap, int background);
int GdipCreateFromHDC(HDC dc, std::int32_t &graphics);
int GdipDeleteGraphics(int graphics);
int GdipDrawImageRectI(int graphics, int image, int x, int y, int width, int height);
int GdipDrawImageI(int graphics, int image, int x, int y);
enum : int { PixelFormatAlpha = 262144, PixelFormat32bppARGB = 0x26200A, PixelFormat24bppRGB = 0x21808 };

} // namespace winapi
