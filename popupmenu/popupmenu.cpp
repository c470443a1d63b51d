// The object itself: creation and destruction, the system functions it
// declares, the image library, the fonts and menu settings it reads.
#include "popupmenu/popupmenu.h"

#include "platform/forms/messagebox.h"
#include "platform/text/codepage.h"

using namespace winapi;

namespace odmenu {

tooltip *po_tooltip = nullptr;
std::function<void(int, int)> onselection;

namespace {

struct Decl {
    const char *entry, *library, *alias;
};

// Every function the object declares, under the names it calls them by.
const Decl kDeclarations[] = {
    {"CreateMenu", "user32", nullptr}, {"DrawMenuBar", "user32", nullptr},
    {"GetMenu", "user32", nullptr}, {"GetSystemMenu", "user32", nullptr},
    {"SetMenu", "user32", nullptr}, {"CreatePopupMenu", "user32", nullptr},
    {"IsMenu", "user32", nullptr}, {"DestroyMenu", "user32", nullptr},
    {"AppendMenu", "user32", nullptr}, {"ModifyMenu", "user32", nullptr},
    {"EnableMenuItem", "user32", nullptr}, {"GetMenuInfo", "user32", nullptr},
    {"SetMenuInfo", "user32", nullptr}, {"GetMenuBarInfo", "user32", nullptr},
    {"GetMenuString", "user32", nullptr}, {"GetMenuItemRect", "user32", nullptr},
    {"GetMenuItemCount", "user32", nullptr}, {"GetMenuItemID", "user32", nullptr},
    {"GetMenuItemInfo", "user32", nullptr}, {"SetMenuItemInfo", "user32", nullptr},
    {"MenuItemFromPoint", "user32", nullptr}, {"TrackPopupMenu", "user32", nullptr},
    {"LoadImage", "user32", nullptr}, {"GetCursorPos", "user32", nullptr},
    {"GetWindowRect", "user32", nullptr}, {"GetClientRect", "user32", nullptr},
    {"GetWindowLong", "user32", nullptr}, {"CallWindowProc", "user32", nullptr},
    {"GetDC", "user32", nullptr}, {"GetWindowDC", "user32", nullptr},
    {"GetSystemMetrics", "user32", nullptr}, {"ReleaseDC", "user32", nullptr},
    {"GetSysColor", "user32", nullptr}, {"GetSysColorBrush", "user32", nullptr},
    {"FillRect", "user32", nullptr}, {"DrawText", "user32", nullptr},
    {"DrawEdge", "user32", nullptr}, {"SetRect", "user32", nullptr},
    {"SystemParametersInfo", "user32", nullptr},
    {"SystemParametersInfo", "user32", "SystemParametersInfoStr"},
    {"SetTimer", "user32", nullptr}, {"KillTimer", "user32", nullptr},
    {"ClientToScreen", "user32", nullptr}, {"ScreenToClient", "user32", nullptr},
    {"PostMessage", "user32", nullptr}, {"PostMessage", "user32", "PostMessageStr"},
    {"GetKeyState", "user32", nullptr}, {"SetWindowPos", "user32", nullptr},
    {"WindowFromPoint", "user32", nullptr}, {"MapWindowPoints", "user32", nullptr},
    {"PtInRect", "user32", nullptr}, {"MoveWindow", "user32", nullptr},
    {"GetCursor", "user32", "API_GetCursor"}, {"SetCursor", "user32", nullptr},
    {"LoadCursor", "user32", nullptr}, {"SetWindowLong", "user32", nullptr},
    {"SetLayeredWindowAttributes", "user32", nullptr},
    {"CreateCompatibleDC", "gdi32", nullptr}, {"CreateCompatibleBitmap", "gdi32", nullptr},
    {"SelectObject", "gdi32", nullptr}, {"DeleteDC", "gdi32", nullptr},
    {"DeleteObject", "gdi32", nullptr}, {"GetDeviceCaps", "gdi32", nullptr},
    {"GetObject", "gdi32", "API_GetObject"}, {"SetTextColor", "gdi32", nullptr},
    {"SetBkColor", "gdi32", nullptr}, {"CreateSolidBrush", "gdi32", nullptr},
    {"SetBkMode", "gdi32", nullptr}, {"GetStockObject", "gdi32", nullptr},
    {"CreatePatternBrush", "gdi32", nullptr}, {"GdiSetBatchLimit", "gdi32", nullptr},
    {"GetTextExtentPoint32", "gdi32", nullptr}, {"ExtTextOut", "gdi32", nullptr},
    {"CreatePen", "gdi32", nullptr}, {"MoveToEx", "gdi32", nullptr},
    {"LineTo", "gdi32", nullptr}, {"Rectangle", "gdi32", nullptr},
    {"RoundRect", "gdi32", nullptr}, {"GetPixel", "gdi32", nullptr},
    {"SetPixelV", "gdi32", nullptr}, {"BitBlt", "gdi32", nullptr},
    {"CreateFontIndirect", "gdi32", nullptr}, {"CreateRoundRectRgn", "gdi32", nullptr},
    {"SelectClipRgn", "gdi32", nullptr},
    {"HeapCreate", "kernel32", nullptr}, {"HeapDestroy", "kernel32", nullptr},
    {"HeapAlloc", "kernel32", nullptr}, {"HeapFree", "kernel32", nullptr},
    {"RtlMoveMemory", "kernel32", "CopyMem"}, {"RtlMoveMemory", "kernel32", "CopyMem2Num"},
    {"RtlMoveMemory", "kernel32", "Copy2Mem"}, {"RtlMoveMemory", "kernel32", "CopyNum2Mem"},
    {"lstrlen", "kernel32", "GetStrLen"}, {"MulDiv", "kernel32", nullptr},
    {"MulDiv", "kernel32", nullptr},
    {"GradientFill", "msimg32", nullptr}, {"TransparentBlt", "msimg32", nullptr},
    {"AlphaBlend", "msimg32", nullptr},
    {"GetMenuPosFromID", "shlwapi", nullptr},
    {"ShellExecute", "shell32", nullptr},
};
// Left declared when the object releases its declarations.
const char *const kKept[] = {"ExtTextOut", "SetWindowLong", "SetLayeredWindowAttributes"};

const char *const kGdiplus[] = {
    "GdiplusStartup", "GdiplusShutdown", "GdipDisposeImage", "GdipCreateFromHDC",
    "GdipDeleteGraphics", "GdipLoadImageFromFile", "GdipDrawImageI", "GdipDrawImageRectI",
    "GdipGetImageWidth", "GdipGetImageHeight", "GdipCreateHBITMAPFromBitmap",
    "GdipGetImagePixelFormat",
};

QString name(const Decl &d)
{
    return QString::fromLatin1(d.alias ? d.alias : d.entry);
}

} // namespace

std::unique_ptr<popupmenu> popupmenu::create(int heapsize)
{
    std::unique_ptr<popupmenu> object(new popupmenu);
    if (!object->Init(heapsize)) {
        object->destroyed = true; // nothing of it to take down
        return nullptr;
    }
    return object;
}

popupmenu::~popupmenu()
{
    if (!destroyed)
        Destroy();
}

bool popupmenu::Init(int heapsize)
{
    bool declared = isDeclared(QStringLiteral("CreatePopupMenu"));
    Version v = systemVersion();
    lxp_or_higher = (v.major == 5 && v.minor > 0) || v.major > 5;
    if (!declared)
        declare_dll();
    else
        lcleardll = false;
    if (hheap == 0) {
        hheap = HeapCreate(HEAP_GENERATE_EXCEPTIONS, heapsize > 0 ? heapsize : 16384, 0);
        if (hheap == 0) {
            forms::Message m;
            m.kind = forms::Message::Kind::Error;
            m.title = QStringLiteral(" ***  ATTENTION  ***");
            m.text = QStringLiteral("Heap Memory cannot be created !! ");
            m.icon = forms::MessageIcon::Critical;
            forms::MessageBox::show(nullptr, m);
            if (lcleardll)
                clear_dll();
            return false;
        }
    }
    for (HMENU &h : hpopmenu.v)
        h = 0;
    nosver = v.major;
    hfont = createfontin();
    hfontcustom = createcustomfont(false, false, true);
    hfontcustombold = createcustomfont(true, false, true);
    hfontbold = createcustomfont(true, false, false);
    hfontsymbol = createcustomfont(false, false, false, QString::fromLatin1(kSymbolFace), 1);
    hfontsymbolbold = createcustomfont(true, false, false, QString::fromLatin1(kSymbolFace), 1);
    hpennull = CreatePen(PS_NULL, 0, 0);
    hhandcursor = LoadCursor(0, IDC_HAND);
    ntextcolor = ntexthilitecolor = GetSysColor(COLOR_MENUTEXT);
    setleftcolor(-1);
    setrightcolor(GetSysColor(COLOR_MENU), true);
    if (lthemed)
        lthemed_assign(true);
    if (lxp_or_higher)
        lthemeactive = IsThemeActive() == 1;
    nxmenucheck = GetSystemMetrics(SM_CXMENUCHECK);
    initialised = true;
    return true;
}

void popupmenu::Destroy()
{
    destroyed = true;
    if (!initialised)
        return;
    if (lnonclient) {
        KillTimer(hwndparent, 102);
        lnonclient = false;
    }
    if (!citemtext.isEmpty())
        KillTimer(hwndparent, 103);
    if (po_tooltip && po_tooltip->lactive)
        po_tooltip->showtooltip(false);
    unbindMessages(hwndparent);
    destroypopup();
    for (Handle h : {hfont, hfontcustom, hfontcustombold, hfontbold, hfontsymbol, hfontsymbolbold,
                     hdarkpen, hlightpen, hpennull, hpenpad, hbarbrush, hpenrect})
        if (h != 0)
            DeleteObject(h);
    hfont = hfontcustom = hfontcustombold = hfontbold = hfontsymbol = hfontsymbolbold = 0;
    hdarkpen = hlightpen = hpennull = hpenpad = hbarbrush = hpenrect = 0;
    if (hheap != 0)
        HeapDestroy(hheap);
    hheap = 0;
    takedownbar();
    if (ptoken != 0)
        gdiplus_end();
    if (lcleardll)
        clear_dll();
}

void popupmenu::declare_dll()
{
    for (const Decl &d : kDeclarations)
        declareFunction(QString::fromLatin1(d.entry), QString::fromLatin1(d.library), name(d));
    if (lxp_or_higher)
        declareFunction(QStringLiteral("IsThemeActive"), QStringLiteral("uxtheme"));
}

void popupmenu::clear_dll()
{
    for (const Decl &d : kDeclarations) {
        QString n = name(d);
        bool kept = false;
        for (const char *k : kKept)
            kept = kept || n == QLatin1String(k);
        if (!kept)
            releaseFunction(n);
    }
    if (lxp_or_higher)
        releaseFunction(QStringLiteral("IsThemeActive"));
}

void popupmenu::gdiplus_start()
{
    for (const char *f : kGdiplus)
        declareFunction(QString::fromLatin1(f), QStringLiteral("gdiplus"));
    GdiplusStartupInput input;
    std::int32_t output = 0;
    GdiplusStartup(ptoken, input.pack(), output);
    agdipimage.reset();
}

void popupmenu::gdiplus_end()
{
    GdiplusShutdown(ptoken);
    ptoken = 0;
    for (const char *f : kGdiplus)
        releaseFunction(QString::fromLatin1(f));
}

void popupmenu::lusegradient_assign(bool value)
{
    lusegradient.value = value;
    lfullrectline = !value;
}

HFONT popupmenu::createcustomfont(bool bold, bool italic, bool underline, const QString &fontname,
                                  int addsize)
{
    NONCLIENTMETRICS ncm;
    Bytes metrics = ncm.pack();
    SystemParametersInfoStr(SPI_GETNONCLIENTMETRICS, NONCLIENTMETRICS::size, metrics, 0);
    LOGFONT font = LOGFONT::unpack(metrics, NONCLIENTMETRICS::offMenuFont);
    font.lfWeight = bold ? 700 : 400;
    font.lfItalic = italic ? 1 : 0;
    font.lfUnderline = underline ? 1 : 0;
    if (!fontname.isEmpty()) {
        if (addsize > 0) {
            HDC screen = GetDC(0);
            int dpi = GetDeviceCaps(screen, LOGPIXELSY);
            ReleaseDC(0, screen);
            int points = -MulDiv(font.lfHeight, 72, dpi) + addsize;
            font.lfHeight = -MulDiv(points, dpi, 72);
        }
        font.lfFaceName = fontname.left(31).toLatin1().toStdString();
    }
    return CreateFontIndirect(font.pack());
}

void popupmenu::getparameterinfo()
{
    std::int32_t value = 0;
    SystemParametersInfo(SPI_GETDROPSHADOW, 0, value, 0);
    lshadow = value == 1;
    value = 0;
    SystemParametersInfo(SPI_GETMENUFADE, 0, value, 0);
    lmenufade = value == 1;
    ANIMATIONINFO animation;
    Bytes info = animation.pack();
    SystemParametersInfoStr(SPI_GETANIMATION, ANIMATIONINFO::size, info, 0);
    lanimate = ANIMATIONINFO::unpack(info).iMinAnimate == 1;
}

QByteArray ansi(const QString &text) { return text::encode(text, 1252); }
QString fromansi(const QByteArray &bytes) { return text::decode(bytes, 1252); }

POPUPITEMRECORD readrecord(int address)
{
    Bytes record;
    CopyMem(record, address, POPUPITEMRECORD::size);
    return POPUPITEMRECORD::unpack(record);
}

} // namespace odmenu
