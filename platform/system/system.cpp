// Handles, the declared-function list, system settings, windows and their
// messages, routing, posted messages, timers, the cursor and the keys.
#include "platform/system/internal.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <set>

namespace winapi {

// Keeps the state of a small window system in function-local statics: handles, declared functions,
// windows, message routes, timers, and queues of posted messages and input. Many API functions
// first call need, which throws unless the caller declared the name; an Internal object switches
// that check off while the layer calls itself. Messages travel through deliver, which tries a
// bound route, then the window's procedure, then DefWindowProc. Posted messages wait for
// pumpMessages or takePosted, and input waits for takeInput, which also moves the cursor and key
// state. Time comes from a real or a manual clock, so timers can be driven by Qt or step by step.
const char *const kSymbolFace = "Cambiali Simboli";

namespace detail {

// ---- handles ----
namespace {
struct Handles {
    // Handles go up by 4, 0x00010010 and then 0x00010014, and a dropped one is not handed out
    // again, so an old handle does not come to mean a newer object.
    Handle next = 0x00010010;
    std::map<Handle, Kind> kinds;
};
Handles &handles()
{
    static Handles h;
    return h;
}
} // namespace

Handle newHandle(Kind kind)
{
    Handles &h = handles();
    Handle handle = h.next;
    h.next += 4;
    h.kinds[handle] = kind;
    return handle;
}
// Forgets only the kind. The object's entry in its own map is a separate step for the caller, as
// destroyWindow shows.
void dropHandle(Handle handle) { handles().kinds.erase(handle); }
std::optional<Kind> kindOf(Handle handle)
{
    auto it = handles().kinds.find(handle);
    if (it == handles().kinds.end())
        return std::nullopt;
    return it->second;
}

std::map<Handle, Pen> &pens() { static std::map<Handle, Pen> m; return m; }
std::map<Handle, Brush> &brushes() { static std::map<Handle, Brush> m; return m; }
std::map<Handle, Bitmap> &bitmaps() { static std::map<Handle, Bitmap> m; return m; }
std::map<Handle, Font> &fonts() { static std::map<Handle, Font> m; return m; }
std::map<Handle, Region> &regions() { static std::map<Handle, Region> m; return m; }
std::map<Handle, DC> &dcs() { static std::map<Handle, DC> m; return m; }
std::map<Handle, Menu> &menus() { static std::map<Handle, Menu> m; return m; }
std::map<Handle, Window> &windows() { static std::map<Handle, Window> m; return m; }
std::vector<HWND> &zOrder() { static std::vector<HWND> v; return v; }

// The pointer leads into a std::map, so adding other windows leaves it valid, but destroying this
// window does not. Look it up again after calling anything that may destroy windows.
Window *window(HWND handle)
{
    auto it = windows().find(handle);
    return it == windows().end() ? nullptr : &it->second;
}
Menu *menu(HMENU handle)
{
    auto it = menus().find(handle);
    return it == menus().end() ? nullptr : &it->second;
}
DC *dc(HDC handle)
{
    auto it = dcs().find(handle);
    return it == dcs().end() ? nullptr : &it->second;
}

// ---- declarations ----
namespace {
std::map<QString, Declaration> &declared()
{
    static std::map<QString, Declaration> m;
    return m;
}
} // namespace

// Above zero while the layer is calling its own API. It is a count and not a flag because such
// calls nest: MoveWindow may run under another function's Internal.
int &internalDepth()
{
    static int depth = 0;
    return depth;
}
Internal::Internal() { ++internalDepth(); }
Internal::~Internal() { --internalDepth(); }

// Looks up the declared name, which is the alias where one was given, with its exact case.
// GetCursor declared under the alias API_GetCursor therefore satisfies need("API_GetCursor"), but
// not need("GetCursor").
void need(const char *name)
{
    if (internalDepth() > 0)
        return;
    if (!declared().count(QString::fromLatin1(name)))
        throw ApiError(QStringLiteral("Funzione di sistema non dichiarata: %1")
                           .arg(QLatin1String(name)));
}

} // namespace detail

using namespace detail;

std::vector<Declaration> exportedFunctions()
{
    // Built once, on first use. The names are split at single spaces, so a string continued on the
    // next row must end with a space, or two names would join into one.
    static const std::vector<Declaration> list = [] {
        const std::pair<const char *, const char *> libraries[] = {
            {"user32",
             "CreateMenu DrawMenuBar GetMenu GetSystemMenu SetMenu CreatePopupMenu IsMenu "
             "DestroyMenu AppendMenu ModifyMenu EnableMenuItem GetMenuInfo SetMenuInfo "
             "GetMenuBarInfo GetMenuString GetMenuItemRect GetMenuItemCount GetMenuItemID "
             "GetMenuItemInfo SetMenuItemInfo MenuItemFromPoint TrackPopupMenu LoadImage "
             "GetCursorPos GetWindowRect GetClientRect GetWindowLong CallWindowProc GetDC "
             "GetWindowDC GetSystemMetrics ReleaseDC GetSysColor GetSysColorBrush FillRect "
             "DrawText DrawEdge SetRect SystemParametersInfo SetTimer KillTimer ClientToScreen "
             "ScreenToClient PostMessage GetKeyState SetWindowPos WindowFromPoint "
             "MapWindowPoints PtInRect MoveWindow GetCursor SetCursor LoadCursor SetWindowLong "
             "SetLayeredWindowAttributes WindowFromDC"},
            {"gdi32",
             "CreateCompatibleDC CreateCompatibleBitmap SelectObject DeleteDC DeleteObject "
             "GetDeviceCaps GetObject SetTextColor SetBkColor CreateSolidBrush SetBkMode "
             "GetStockObject CreatePatternBrush GdiSetBatchLimit GetTextExtentPoint32 "
             "ExtTextOut CreatePen MoveToEx LineTo Rectangle RoundRect GetPixel SetPixelV "
             "BitBlt CreateFontIndirect CreateRoundRectRgn SelectClipRgn"},
            {"kernel32", "HeapCreate HeapDestroy HeapAlloc HeapFree RtlMoveMemory lstrlen MulDiv"},
            {"msimg32", "GradientFill TransparentBlt AlphaBlend"},
            {"shlwapi", "GetMenuPosFromID"},
            {"shell32", "ShellExecute"},
            {"uxtheme", "IsThemeActive"},
            {"gdiplus",
             "GdiplusStartup GdiplusShutdown GdipDisposeImage GdipCreateFromHDC "
             "GdipDeleteGraphics GdipLoadImageFromFile GdipDrawImageI GdipDrawImageRectI "
             "GdipGetImageWidth GdipGetImageHeight GdipCreateHBITMAPFromBitmap "
             "GdipGetImagePixelFormat"},
        };
        std::vector<Declaration> out;
        for (auto [library, names] : libraries)
            for (const QString &n : QString::fromLatin1(names).split(QLatin1Char(' ')))
                out.push_back({n, n, QString::fromLatin1(library)});
        return out;
    }();
    return list;
}

// Entry and library are matched without regard to case, but the library must be written as in the
// list: "USER32" is found, "user32.dll" is not and throws. Declaring the same alias again replaces
// the earlier declaration.
void declareFunction(const QString &entry, const QString &library, const QString &alias)
{
    bool found = false;
    for (const Declaration &d : exportedFunctions())
        found = found
                || (d.entry.compare(entry, Qt::CaseInsensitive) == 0
                    && d.library.compare(library, Qt::CaseInsensitive) == 0);
    if (!found)
        throw ApiError(QStringLiteral("Impossibile trovare la funzione %1 nella libreria %2")
                           .arg(entry, library));
    QString name = alias.isEmpty() ? entry : alias;
    declared()[name] = Declaration{name, entry, library.toLower()};
}

// Takes the name it was declared under, so a function with an alias is not released by its entry
// name.
void releaseFunction(const QString &alias) { declared().erase(alias); }
bool isDeclared(const QString &alias) { return declared().count(alias) != 0; }
std::vector<Declaration> declaredFunctions()
{
    std::vector<Declaration> out;
    for (const auto &[name, d] : declared())
        out.push_back(d);
    return out;
}

int liveObjects(Kind kind)
{
    int n = 0;
    for (const auto &[h, k] : handles().kinds)
        if (k == kind)
            ++n;
    // stock objects are handles too, but never count as made by a caller
    if (kind == Kind::Pen || kind == Kind::Brush || kind == Kind::Bitmap || kind == Kind::Font) {
        // Each loop subtracts a bool, which counts as 1 only when the kind asked for matches and
        // the object is stock: 5 pen handles of which 2 are stock give 3.
        for (const auto &[h, p] : pens())
            n -= kind == Kind::Pen && p.stock;
        for (const auto &[h, b] : brushes())
            n -= kind == Kind::Brush && b.stock;
        for (const auto &[h, b] : bitmaps())
            n -= kind == Kind::Bitmap && b.stock;
        for (const auto &[h, f] : fonts())
            n -= kind == Kind::Font && f.stock;
    }
    return n;
}

// ---- system settings ----
namespace {
std::map<int, COLORREF> &sysColors()
{
    // The classic blue-on-grey palette of the desktop this layer stands for.
    static std::map<int, COLORREF> c = {
        {0, RGB(212, 208, 200)},  {1, RGB(58, 110, 165)},    {COLOR_ACTIVECAPTION, RGB(10, 36, 106)},
        {3, RGB(128, 128, 128)},  {COLOR_MENU, RGB(212, 208, 200)}, {COLOR_WINDOW, RGB(255, 255, 255)},
        {6, RGB(0, 0, 0)},        {COLOR_MENUTEXT, RGB(0, 0, 0)},   {8, RGB(0, 0, 0)},
        {9, RGB(255, 255, 255)},  {10, RGB(212, 208, 200)},  {11, RGB(212, 208, 200)},
        {12, RGB(128, 128, 128)}, {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_BTNFACE, RGB(212, 208, 200)},
        {COLOR_BTNSHADOW, RGB(128, 128, 128)}, {COLOR_GRAYTEXT, RGB(128, 128, 128)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)}, {19, RGB(212, 208, 200)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(64, 64, 64)},
        {COLOR_3DLIGHT, RGB(212, 208, 200)}, {23, RGB(0, 0, 0)}, {24, RGB(255, 255, 225)},
        {26, RGB(0, 0, 128)}, {27, RGB(166, 202, 240)}, {28, RGB(192, 192, 192)},
        {COLOR_MENUHILIGHT, RGB(49, 106, 197)}, {COLOR_MENUBAR, RGB(212, 208, 200)},
    };
    return c;
}
bool &themeActive()
{
    static bool t = true;
    return t;
}
} // namespace

int GetSysColor(int index)
{
    need("GetSysColor");
    auto it = sysColors().find(index);
    // An index missing from the table gives 0, the same value as black.
    return it == sysColors().end() ? 0 : it->second;
}

int SetSysColors(int count, const int *indexes, const COLORREF *colors)
{
    for (int i = 0; i < count; ++i)
        sysColors()[indexes[i]] = colors[i];
    // Sent after the whole batch is stored, so a window that redraws on the message sees no mix of
    // old and new colours.
    broadcast(WM_SYSCOLORCHANGE, 0, 0);
    return 1;
}

int IsThemeActive()
{
    need("IsThemeActive");
    return themeActive() ? 1 : 0;
}

void setThemeActive(bool active)
{
    themeActive() = active;
    // Goes out on every call, even when the setting did not change.
    broadcast(WM_THEMECHANGED, 0, 0);
}

// The frame of 4, the caption of 19 and the menu height of 19 are written again as plain numbers
// in menuBarArea and clientArea; they must change together. An unknown index gives 0.
int GetSystemMetrics(int index)
{
    need("GetSystemMetrics");
    switch (index) {
    case SM_CXSCREEN: return 1280;
    case SM_CYSCREEN: return 1024;
    case SM_CYCAPTION: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CYMENU: return 19;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    default: return 0;
    }
}

// A reference to the one shared copy: a change made through it shows in the next
// SystemParametersInfo call.
MenuSettings &menuSettings()
{
    static MenuSettings s;
    return s;
}
Version &systemVersion()
{
    static Version v;
    return v;
}

LOGFONT detail::defaultMenuLogFont()
{
    LOGFONT f;
    // By the Windows convention a negative height asks for the character height and a positive one
    // for the cell height.
    f.lfHeight = -12;
    f.lfWeight = 400;
    f.lfCharSet = 0;
    f.lfFaceName = "DejaVu Sans";
    return f;
}

int SystemParametersInfo(int action, int uiParam, std::int32_t &value, int winIni)
{
    need("SystemParametersInfo");
    (void)uiParam;
    (void)winIni;
    switch (action) {
    case SPI_GETDROPSHADOW: value = menuSettings().dropShadow; return 1;
    case SPI_GETMENUFADE: value = menuSettings().menuFade; return 1;
    // An action not handled here leaves value untouched, so the caller must look at the result
    // before using it.
    default: return 0;
    }
}

int SystemParametersInfoStr(int action, int uiParam, Bytes &buffer, int winIni)
{
    need("SystemParametersInfoStr");
    (void)winIni;
    // The caller has to fill in the structure's size field first: it, uiParam and the buffer's
    // length are all checked, and a mismatch returns 0 with the buffer unchanged. Only the first
    // size bytes are replaced, so a longer buffer keeps its tail.
    if (action == SPI_GETNONCLIENTMETRICS && uiParam == NONCLIENTMETRICS::size
        && buffer.size() >= NONCLIENTMETRICS::size && readInt(buffer, 0) == NONCLIENTMETRICS::size) {
        NONCLIENTMETRICS m;
        m.lfCaptionFont = defaultMenuLogFont();
        m.lfCaptionFont.lfWeight = 700;
        m.lfSmCaptionFont = m.lfStatusFont = m.lfMessageFont = m.lfMenuFont = defaultMenuLogFont();
        buffer.replace(0, NONCLIENTMETRICS::size, m.pack());
        return 1;
    }
    if (action == SPI_GETANIMATION && uiParam == ANIMATIONINFO::size
        && buffer.size() >= ANIMATIONINFO::size && readInt(buffer, 0) == ANIMATIONINFO::size) {
        ANIMATIONINFO a;
        a.iMinAnimate = menuSettings().minAnimate ? 1 : 0;
        buffer.replace(0, ANIMATIONINFO::size, a.pack());
        return 1;
    }
    return 0;
}

// ---- windows ----
namespace {
// A window procedure is a std::function, but the API passes it as an integer. The tokens bridge
// the two: GetWindowLong hands one out, and SetWindowLong and CallWindowProc accept it back.
struct Procedures {
    std::map<WNDPROC, WindowProcedure> byToken;
    WNDPROC next = 0x00400000;
};
Procedures &procedures()
{
    static Procedures p;
    return p;
}
// Handlers by window and then by message; deliver asks here before it uses the window's own
// procedure.
std::map<HWND, std::map<int, WindowProcedure>> &routes()
{
    static std::map<HWND, std::map<int, WindowProcedure>> r;
    return r;
}
} // namespace

// In window coordinates, with the window's corner as (0, 0). A window 300 wide has its bar at (4,
// 23), 292 by 19; without a menu the result is null.
QRect detail::menuBarArea(const Window &w)
{
    if (!w.menu)
        return {};
    int frame = 4, caption = 19;
    return QRect(frame, frame + caption, w.rect.width() - 2 * frame, 19);
}

// Also in window coordinates. For a 300 by 200 window with a menu, the area starts at (4, 4 + 19 +
// 19) = (4, 42) and measures 292 by 200 - 8 - 19 - 19 = 154. A popup has neither caption nor bar,
// only its frame.
QRect detail::clientArea(const Window &w)
{
    if (w.menuWindow) // inside the popup's 3-pixel frame
        return QRect(3, 3, w.rect.width() - 6, w.rect.height() - 6);
    int frame = 4, caption = 19, bar = w.menu ? 19 : 0;
    return QRect(frame, frame + caption + bar, w.rect.width() - 2 * frame,
                 w.rect.height() - 2 * frame - caption - bar);
}

namespace {
std::function<void(HWND, bool)> &observer()
{
    static std::function<void(HWND, bool)> o;
    return o;
}
} // namespace

// There is one observer at a time: setting another replaces it, and an empty function removes it.
void setWindowObserver(std::function<void(HWND, bool)> o) { observer() = std::move(o); }

QRect windowRect(HWND handle)
{
    Window *w = window(handle);
    return w ? w->rect : QRect();
}

QRect clientArea(HWND handle)
{
    Window *w = window(handle);
    return w ? detail::clientArea(*w) : QRect();
}

void placeWindow(HWND handle, const QRect &screen)
{
    Window *w = window(handle);
    if (!w || w->rect == screen)
        return;
    Internal internal;
    // Compared before the move, because SetWindowPos overwrites the stored rectangle. A move alone
    // needs no new frame, since the surface stays the same.
    bool resized = w->rect.size() != screen.size();
    SetWindowPos(handle, 0, screen.x(), screen.y(), screen.width(), screen.height(), SWP_NOZORDER);
    if (resized)
        paintFrame(handle);
}

bool isMenuWindow(HWND handle)
{
    Window *w = window(handle);
    return w && w->menuWindow;
}

// Kept apart from makeWindow so that whoever makes a window can finish it before the observer
// looks. MenuWindowsOnScreen asks isMenuWindow at this moment, so a popup must already be marked
// as one.
void detail::windowReady(HWND handle)
{
    if (observer())
        observer()(handle, true);
}

HWND createWindow(const QRect &screen, WindowProcedure procedure, const QString &title)
{
    HWND h = makeWindow(screen, std::move(procedure), title);
    windowReady(h);
    return h;
}

// Registers the window first and paints it last, as paintFrame gets only the handle. The new
// window goes to the front of the z-order, where WindowFromPoint looks first. No observer is told
// here; createWindow does that.
HWND detail::makeWindow(const QRect &screen, WindowProcedure procedure, const QString &title)
{
    HWND h = newHandle(Kind::Window);
    Window w;
    w.rect = screen;
    w.title = title;
    Procedures &p = procedures();
    w.procedure = p.next;
    p.next += 16;
    p.byToken[w.procedure] = std::move(procedure);
    w.surface = QImage(screen.size(), QImage::Format_RGB32);
    windows()[h] = std::move(w);
    zOrder().insert(zOrder().begin(), h);
    paintFrame(h);
    return h;
}



void destroyWindow(HWND handle)
{
    Window *w = window(handle);
    if (!w)
        return;
    // The observer is told while the window still exists: MenuWindowsOnScreen calls isMenuWindow
    // on the handle, which would be false after the erase and leave the widget on the screen.
    if (observer())
        observer()(handle, false);
    // Looked up again because the observer may itself have destroyed the window.
    w = window(handle);
    if (!w)
        return;
    procedures().byToken.erase(w->procedure);
    routes().erase(handle);
    windows().erase(handle);
    std::erase(zOrder(), handle);
    dropHandle(handle);
}

QImage windowImage(HWND handle)
{
    Window *w = window(handle);
    return w ? w->surface : QImage();
}

int detail::deliver(HWND handle, int message, int wParam, int lParam)
{
    // what a window procedure calls is checked again
    int depth = std::exchange(internalDepth(), 0);
    // Puts the depth back on each way out, also when the handler throws; otherwise the layer's own
    // calls after this one would be checked as if a caller had made them.
    struct Restore {
        int depth;
        ~Restore() { internalDepth() = depth; }
    } restore{depth};
    auto r = routes().find(handle);
    if (r != routes().end()) {
        auto m = r->second.find(message);
        if (m != r->second.end()) {
            WindowProcedure method = m->second; // the method may remove its own routing
            return method(handle, message, wParam, lParam);
        }
    }
    Window *w = window(handle);
    if (!w)
        return 0;
    auto p = procedures().byToken.find(w->procedure);
    if (p == procedures().byToken.end() || !p->second)
        return DefWindowProc(handle, message, wParam, lParam);
    // Run from a copy, because the procedure may destroy its own window, which erases the stored
    // function while it is still executing.
    WindowProcedure proc = p->second;
    return proc(handle, message, wParam, lParam);
}

void detail::broadcast(int message, int wParam, int lParam)
{
    // Works on a copy of the z-order and tests each handle again, since a handler may open or
    // destroy windows while the loop runs. Popup menu windows are left out.
    std::vector<HWND> all = zOrder();
    for (HWND h : all)
        if (window(h) && !window(h)->menuWindow)
            deliver(h, message, wParam, lParam);
}

int SendMessage(HWND window, int message, int wParam, int lParam)
{
    return deliver(window, message, wParam, lParam);
}

// Calls the procedure directly, past the routes. A method bound to a message can therefore hand it
// on to the window's old procedure without being called again itself. An unknown token falls back
// to DefWindowProc.
int CallWindowProc(WNDPROC procedure, HWND window, int message, int wParam, int lParam)
{
    need("CallWindowProc");
    auto p = procedures().byToken.find(procedure);
    if (p == procedures().byToken.end() || !p->second)
        return DefWindowProc(window, message, wParam, lParam);
    WindowProcedure proc = p->second;
    return proc(window, message, wParam, lParam);
}

int GetWindowLong(HWND handle, int index)
{
    need("GetWindowLong");
    Window *w = window(handle);
    if (!w)
        return 0;
    if (index == GWL_WNDPROC)
        return w->procedure;
    if (index == GWL_EXSTYLE)
        return w->exStyle;
    return 0;
}

int SetWindowLong(HWND handle, int index, int value)
{
    need("SetWindowLong");
    Window *w = window(handle);
    if (!w)
        return 0;
    int old = 0;
    if (index == GWL_EXSTYLE) {
        old = w->exStyle;
        w->exStyle = value;
        // Without the layered style the alpha goes back to -1, so turning the style on again later
        // does not bring the old transparency back.
        if (!(value & WS_EX_LAYERED))
            w->alpha = -1;
    } else if (index == GWL_WNDPROC && procedures().byToken.count(value)) {
        old = w->procedure;
        w->procedure = value;
    }
    // A procedure token that is not registered changes nothing and returns 0.
    return old;
}

int SetLayeredWindowAttributes(HWND handle, int key, std::int16_t alpha, int flags)
{
    need("SetLayeredWindowAttributes");
    (void)key;
    Window *w = window(handle);
    if (!w || !(w->exStyle & WS_EX_LAYERED))
        return 0;
    // Only the low byte counts: a 16-bit -1 becomes 255, fully opaque. Without LWA_ALPHA the call
    // still returns 1 but keeps the old alpha.
    if (flags & LWA_ALPHA)
        w->alpha = alpha & 0xFF;
    return 1;
}

int layeredAlpha(HWND handle)
{
    Window *w = window(handle);
    return w && (w->exStyle & WS_EX_LAYERED) ? w->alpha : -1;
}

int GetWindowRect(HWND handle, Bytes &rect)
{
    need("GetWindowRect");
    Window *w = window(handle);
    if (!w)
        return 0;
    // RECT excludes its right and bottom edges, while QRect::right() is the last column inside,
    // hence left plus width: a 300 by 200 window at (100, 100) gives 100, 100, 400, 300.
    rect = RECT{w->rect.left(), w->rect.top(), w->rect.left() + w->rect.width(),
                w->rect.top() + w->rect.height()}
               .pack();
    return 1;
}

int GetClientRect(HWND handle, Bytes &rect)
{
    need("GetClientRect");
    Window *w = window(handle);
    if (!w)
        return 0;
    QRect c = clientArea(*w);
    rect = RECT{0, 0, c.width(), c.height()}.pack();
    return 1;
}

namespace {
// The client area's corner in screen points: a window at (100, 100) with a menu gives (104, 142).
// An unknown handle gives (0, 0), which lets MapWindowPoints take 0 for the screen.
QPoint clientOrigin(HWND handle)
{
    Window *w = window(handle);
    return w ? w->rect.topLeft() + clientArea(*w).topLeft() : QPoint();
}
} // namespace

int ClientToScreen(HWND handle, Bytes &point)
{
    need("ClientToScreen");
    POINT p = POINT::unpack(point);
    QPoint o = clientOrigin(handle);
    point.replace(0, 8, POINT{p.x + o.x(), p.y + o.y()}.pack());
    return window(handle) ? 1 : 0;
}

int ScreenToClient(HWND handle, Bytes &point)
{
    need("ScreenToClient");
    POINT p = POINT::unpack(point);
    QPoint o = clientOrigin(handle);
    point.replace(0, 8, POINT{p.x - o.x(), p.y - o.y()}.pack());
    return window(handle) ? 1 : 0;
}

int MapWindowPoints(HWND from, HWND to, Bytes &points, int count)
{
    need("MapWindowPoints");
    // One offset serves all the points: from a client origin of (104, 142) to the screen, it adds
    // 104 to each x and 142 to each y.
    QPoint d = clientOrigin(from) - clientOrigin(to);
    // The buffer is read as pairs of 4-byte integers, x at even and y at odd positions, so a RECT
    // goes through as count 2.
    for (int i = 0; i < count * 2; ++i)
        writeInt(points, 4 * i, readInt(points, 4 * i) + (i % 2 ? d.y() : d.x()));
    return MAKELONG(d.x(), d.y());
}

int SetWindowPos(HWND handle, HWND after, int x, int y, int cx, int cy, int flags)
{
    need("SetWindowPos");
    (void)after;
    // The z-order is left alone whatever the flags say, since the window to be placed after is
    // ignored.
    Window *w = window(handle);
    if (!w)
        return 0;
    QRect r = w->rect;
    if (!(flags & SWP_NOMOVE))
        r.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        r.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
    // The surface belongs to one size, so a new size needs a new image; a move alone keeps the old
    // one.
    if (r.size() != w->rect.size()) {
        QImage old = w->surface;
        w->surface = QImage(r.size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
        w->surface.fill(Qt::white);
        if (!old.isNull() && !w->surface.isNull()) {
            QImage copy = old.copy(0, 0, r.width(), r.height());
            for (int yy = 0; yy < std::min(copy.height(), w->surface.height()); ++yy)
                for (int xx = 0; xx < std::min(copy.width(), w->surface.width()); ++xx)
                    w->surface.setPixel(xx, yy, copy.pixel(xx, yy));
        }
    }
    // Worked out before the rectangle is stored, or the sizes would be equal. It is true for a
    // smaller size too, as long as the window keeps some area.
    const bool grown = r.size() != w->rect.size() && !r.isEmpty();
    w->rect = r;
    if (grown && w->menuWindow)
        repaintMenuWindow(handle);
    return 1;
}

int MoveWindow(HWND handle, int x, int y, int width, int height, int repaint)
{
    need("MoveWindow");
    (void)repaint;
    // Comes after need, which it would silence. From here only MoveWindow has to be declared, not
    // SetWindowPos.
    Internal internal;
    return SetWindowPos(handle, 0, x, y, width, height, SWP_NOZORDER);
}

HWND WindowFromPoint(int x, int y)
{
    need("WindowFromPoint");
    // The z-order runs from front to back, so the first window that holds the point is the one
    // seen there.
    for (HWND h : zOrder())
        if (window(h) && window(h)->rect.contains(x, y))
            return h;
    return 0;
}

int PtInRect(const Bytes &rect, int x, int y)
{
    need("PtInRect");
    RECT r = RECT::unpack(rect);
    // The left and top edges are inside, the right and bottom ones are not: a rectangle from 0 to
    // 10 holds 9 but not 10.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? 1 : 0;
}

int SetRect(Bytes &rect, int left, int top, int right, int bottom)
{
    need("SetRect");
    // A short buffer is grown to hold a RECT; a longer one keeps what follows it.
    if (rect.size() < RECT::size)
        rect.resize(RECT::size, '\0');
    rect.replace(0, RECT::size, RECT{left, top, right, bottom}.pack());
    return 1;
}

int DefWindowProc(HWND handle, int message, int wParam, int lParam)
{
    Window *w = window(handle);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCLBUTTONDOWN:
        if (wParam == HTMENU && w->menu) {
            // The sign has to be restored from the 16-bit halves: a point 10 pixels left of the
            // screen's origin arrives as 0xFFF6 and must read as -10, not 65526.
            QPoint p(static_cast<std::int16_t>(LOWORD(lParam)),
                     static_cast<std::int16_t>(HIWORD(lParam)));
            std::vector<QRect> pads = padRects(*w);
            // The pads are in window coordinates and the message carries screen points, so each
            // pad is moved by the window's corner before the test.
            for (int i = 0; i < static_cast<int>(pads.size()); ++i)
                if (pads[i].translated(w->rect.topLeft()).contains(p))
                    return trackMenuBar(handle, i, true, false);
        }
        return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of a system command for itself, so they are masked off
        // before comparing. A space passes even without a menu bar, because it opens the system
        // menu.
        if ((wParam & 0xFFF0) == SC_KEYMENU && (w->menu || lParam == ' ')) {
            if (lParam == 0)
                return trackMenuBar(handle, 0, false, true);
            if (lParam == ' ') { // the window's system menu under its caption
                Internal internal;
                HMENU system = GetSystemMenu(handle, 0);
                // 4 for the frame and 4 + 19 = 23 for frame and caption: a window at (100, 100)
                // opens the menu at (104, 123).
                QPoint at = w->rect.topLeft() + QPoint(4, 23);
                TrackPopupMenu(system, 0, at.x(), at.y(), 0, handle, 0);
                return 0;
            }
            Menu *bar = menu(w->menu);
            // Looks for the access key as it stands in the item text: 'F' becomes "&f", which is
            // found in "&file". The first match wins, and without one the layer beeps.
            QByteArray key = QByteArray("&") + QByteArray(1, static_cast<char>(lParam)).toLower();
            for (int i = 0; bar && i < static_cast<int>(bar->items.size()); ++i)
                if (bar->items[i].text.toLower().contains(key))
                    return trackMenuBar(handle, i, false, false);
            beep();
        }
        return 0;
    default:
        return 0;
    }
}

// ---- routing ----
void bindMessage(HWND window, int message, WindowProcedure method)
{
    // Binding the same message again replaces the earlier method.
    routes()[window][message] = std::move(method);
}
void unbindMessage(HWND window, int message)
{
    auto r = routes().find(window);
    if (r != routes().end())
        r->second.erase(message);
}
void unbindMessages(HWND window) { routes().erase(window); }
bool isBound(HWND window, int message)
{
    auto r = routes().find(window);
    return r != routes().end() && r->second.count(message);
}

// ---- posted messages ----
namespace {
std::deque<PostedMessage> &posted()
{
    static std::deque<PostedMessage> q;
    return q;
}
bool &pumpScheduled()
{
    static bool s = false;
    return s;
}
} // namespace

bool detail::takePosted(PostedMessage &message)
{
    if (posted().empty())
        return false;
    message = posted().front();
    // The message leaves the queue before anyone handles it, so a handler that pumps messages
    // itself does not meet it a second time.
    posted().pop_front();
    return true;
}

int PostMessage(HWND window, int message, int wParam, int lParam)
{
    need("PostMessage");
    posted().push_back({window, message, wParam, lParam});
    // One pump is enough for many posts, so the flag keeps further ones from being scheduled.
    // Without an application object the message just waits until someone calls pumpMessages or
    // takePosted.
    if (QCoreApplication::instance() && !pumpScheduled()) {
        pumpScheduled() = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            // Cleared before pumping, because a handler may run for long, and what is posted
            // meanwhile needs a pump of its own.
            pumpScheduled() = false;
            pumpMessages();
        });
    }
    return 1;
}

int PostMessageStr(HWND window, int message, int wParam, const Bytes &lParam)
{
    need("PostMessageStr");
    // Covers the calls below, so the caller needs to declare only PostMessageStr and not
    // PostMessage as well.
    Internal internal;
    // The message carries an address, not the text, so the bytes are copied to layer memory, with
    // one more byte allotted than the text has.
    int address = allocTransient(static_cast<int>(lParam.size()) + 1);
    Copy2Mem(address, lParam, static_cast<int>(lParam.size()));
    return PostMessage(window, message, wParam, address);
}

int pumpMessages()
{
    int n = 0;
    PostedMessage m;
    // Runs until the queue is empty, so messages that handlers post on the way are delivered and
    // counted in this same call.
    while (takePosted(m)) {
        deliver(m.window, m.message, m.wParam, m.lParam);
        ++n;
    }
    return n;
}

// ---- timers ----
namespace {
// The due time drives the timer under the manual clock, and the QTimer drives it under the real
// one.
struct Timer {
    int interval = 0;
    std::int64_t due = 0;
    std::unique_ptr<QTimer> real;
};
// Timers are keyed by window and id together, so two windows can use the same id.
struct Clock {
    bool manual = false;
    std::int64_t now = 0;
    QElapsedTimer real;
    std::map<std::pair<HWND, int>, Timer> timers;
};
Clock &clock()
{
    static Clock c;
    return c;
}
} // namespace

std::int64_t clockNow()
{
    Clock &c = clock();
    if (c.manual)
        return c.now;
    // The real clock starts at the first question, so its times count from there and not from the
    // program's start.
    if (!c.real.isValid())
        c.real.start();
    return c.real.elapsed();
}

void useManualClock(bool manual)
{
    Clock &c = clock();
    c.manual = manual;
    c.now = 0;
    // Each known timer begins its interval again on the new clock: one of 50 ms is due at 50 after
    // a switch to manual. Its QTimer is dropped there, so that only advanceClock can fire it.
    for (auto &[key, t] : c.timers) {
        t.due = clockNow() + t.interval;
        if (manual)
            t.real.reset();
    }
}

int SetTimer(HWND handle, int id, int interval, int callback)
{
    need("SetTimer");
    (void)callback;
    Clock &c = clock();
    Timer &t = c.timers[{handle, id}];
    // An interval of 0 would keep a timer due at the same moment for ever, and the loop in
    // advanceClock would not end; hence at least 1.
    t.interval = std::max(interval, 1);
    // Setting an existing pair again restarts its interval from now.
    t.due = clockNow() + t.interval;
    t.real.reset();
    if (!c.manual && QCoreApplication::instance()) {
        t.real = std::make_unique<QTimer>();
        t.real->setInterval(t.interval);
        QObject::connect(t.real.get(), &QTimer::timeout, [handle, id] {
            deliver(handle, WM_TIMER, id, 0);
        });
        t.real->start();
    }
    return id;
}

int KillTimer(HWND handle, int id)
{
    need("KillTimer");
    Clock &c = clock();
    auto it = c.timers.find({handle, id});
    if (it == c.timers.end())
        return 0;
    if (it->second.real) {
        // stopped now, deleted once the tick that may be running now is over
        // (a menu loop may run for long before its event loop gets there)
        it->second.real->stop();
        // Ownership is released first, or erasing the entry below would delete the QTimer at once.
        it->second.real.release()->deleteLater();
    }
    c.timers.erase(it);
    return 1;
}

// Fires what falls due in the span one tick at a time, in order of time. With timers of 30 and 50
// ms set at 0, advancing by 100 fires at 30, 50, 60, 90 and 100.
void advanceClock(int milliseconds)
{
    Clock &c = clock();
    std::int64_t end = c.now + milliseconds;
    for (;;) {
        // the next due timer, earliest first, ties in set order
        auto next = c.timers.end();
        // The strict comparison keeps the first candidate found, and the map is ordered by window
        // handle and then id, so that order settles a tie.
        for (auto it = c.timers.begin(); it != c.timers.end(); ++it)
            if (it->second.due <= end && (next == c.timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == c.timers.end())
            break;
        auto [handle, id] = next->first;
        // The clock stands at the timer's own due time while its handler runs, so a timer set in
        // there counts from that moment and may still fire within this advance.
        c.now = next->second.due;
        // Moved on before the message is sent: the handler may kill this timer, after which the
        // iterator is no longer valid.
        next->second.due += next->second.interval;
        deliver(handle, WM_TIMER, id, 0);
    }
    c.now = end;
}

// ---- cursor, keys, shell, input ----
namespace {
QPoint &cursor()
{
    static QPoint p(100, 100);
    return p;
}
std::set<int> &keysDown()
{
    static std::set<int> k;
    return k;
}
HCURSOR &currentCursor()
{
    static HCURSOR c = 0;
    return c;
}
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> o;
    return o;
}
int &beeps()
{
    static int b = 0;
    return b;
}
std::deque<InputEvent> &input()
{
    static std::deque<InputEvent> q;
    return q;
}
QEventLoop *&waiting()
{
    static QEventLoop *l = nullptr;
    return l;
}
std::function<void()> &idleHook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

int GetCursorPos(Bytes &point)
{
    need("GetCursorPos");
    if (point.size() < POINT::size)
        point.resize(POINT::size, '\0');
    point.replace(0, POINT::size, POINT{cursor().x(), cursor().y()}.pack());
    return 1;
}
void setCursorPos(int x, int y) { cursor() = QPoint(x, y); }

std::int16_t GetKeyState(int virtualKey)
{
    need("GetKeyState");
    // -127 is 0xFF81 in 16 bits. The high bit marks the key as down, so callers can test for a
    // value below 0.
    return keysDown().count(virtualKey) ? static_cast<std::int16_t>(-127) : 0;
}
// The keys are a set, so a repeated press or a second release changes nothing. That matters
// because one release can arrive both as input and through the widgets' event filter.
void detail::keyChanged(int key, bool down)
{
    if (down)
        keysDown().insert(key);
    else
        keysDown().erase(key);
}

HCURSOR LoadCursor(int instance, int name)
{
    need("LoadCursor");
    (void)instance;
    // the shared system cursors are fixed handles, never destroyed
    return name == IDC_HAND || name == IDC_ARROW ? 0x00070000 + (name & 0xFFFF) : 0;
}
// Returns the cursor it replaces, so the caller can put it back.
HCURSOR SetCursor(HCURSOR c)
{
    need("SetCursor");
    HCURSOR old = currentCursor();
    currentCursor() = c;
    return old;
}
HCURSOR API_GetCursor()
{
    need("API_GetCursor");
    return currentCursor();
}

// An empty function brings back the desktop's own opener.
void setShellOpener(std::function<bool(const QString &)> o) { opener() = std::move(o); }

int ShellExecute(HWND window, const char *verb, const QString &file, const char *parameters,
                 const char *folder, int show)
{
    need("ShellExecute");
    (void)window;
    (void)verb;
    (void)parameters;
    (void)folder;
    (void)show;
    // The desktop's opener, handed the file or address itself: never a command line.
    bool ok = opener() ? opener()(file) : QDesktopServices::openUrl(QUrl::fromUserInput(file));
    // ShellExecute reports success by a value above 32, so callers compare with 32 and not with 0.
    return ok ? 42 : 2;
}

int beepCount() { return beeps(); }
void detail::beep() { ++beeps(); }

void postInput(const InputEvent &event)
{
    input().push_back(event);
    // Ends the event loop in waitForInput, if one is running; otherwise the event waits in the
    // queue.
    if (waiting())
        waiting()->quit();
}
// Mouse events are dropped without moving the cursor; only keys leave a trace.
void clearInput()
{
    // the keys dropped still went down or up: the key state follows them
    for (const InputEvent &e : input())
        if (e.type == InputEvent::KeyDown || e.type == InputEvent::KeyUp)
            keyChanged(e.key, e.type == InputEvent::KeyDown);
    input().clear();
}
void setIdleHook(std::function<void()> hook) { idleHook() = std::move(hook); }

bool detail::takeInput(InputEvent &event)
{
    if (input().empty())
        return false;
    event = input().front();
    input().pop_front();
    // Cursor and keys change when an event is taken, not when it is posted, so GetCursorPos and
    // GetKeyState agree with the event being handled even if later ones are already queued.
    if (event.type == InputEvent::MouseMove || event.type == InputEvent::ButtonDown
        || event.type == InputEvent::ButtonUp)
        cursor() = QPoint(event.x, event.y);
    if (event.type == InputEvent::KeyDown)
        keyChanged(event.key, true);
    if (event.type == InputEvent::KeyUp)
        keyChanged(event.key, false);
    return true;
}

bool detail::waitForInput()
{
    // Posted messages count as well, so a caller woken by true has to look at both queues.
    if (!input().empty() || !posted().empty())
        return true;
    // Offscreen with nothing scripted, no key can ever come: the menu closes.
    if (!QCoreApplication::instance() || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return false;
    QEventLoop loop;
    // Points to a local object that postInput may call, so it has to be cleared before this
    // function returns.
    waiting() = &loop;
    loop.exec();
    waiting() = nullptr;
    return true;
}

void detail::runIdleHook()
{
    if (idleHook())
        idleHook()();
}

} // namespace winapi
