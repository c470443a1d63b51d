#pragma once
// The owner-drawn popup menu class: popups whose items it measures and draws
// itself, shown at the cursor or under a control (activatepopup returns the
// item chosen) or as the drop-downs of a window's menu bar (the choice goes to
// the selection callback). Every item lives in an 80-byte record of the
// object's private heap, whose address is the item data the menus hand back.
// The object hears of menu activity by routing chosen messages of its host
// window to popwndproc. It runs on the system layer of platform/system and
// calls it only through the functions it declares there.
//
// Arrays count from 1, as the callers give positions; positions handed to the
// system count from 0. Colours are 32-bit COLORREF values; -1 in a colour
// member means the system colour.
#include "platform/text/value.h"
#include "platform/system/winapi.h"

#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace odmenu {

using winapi::Bytes;
using winapi::COLORREF;
using winapi::HDC;
using winapi::HMENU;
using winapi::HWND;

// An array counted from 1: a(1) is the first entry; resizing keeps the lower
// entries.
template <class T>
class array1 {
public:
    explicit array1(int entries = 1) : v(static_cast<std::size_t>(entries)) {}
    T &operator()(int i) { return v.at(static_cast<std::size_t>(i - 1)); }
    const T &operator()(int i) const { return v.at(static_cast<std::size_t>(i - 1)); }
    int count() const { return static_cast<int>(v.size()); }
    void resize(int entries) { v.resize(static_cast<std::size_t>(entries)); }
    // One entry, zero (or empty).
    void reset() { v.assign(1, T{}); }
    std::deque<T> v; // a deque, so that bool entries are real references
};

// A member whose every assignment runs a method of its object (as lthemed
// runs lthemed_assign).
template <class T>
class assigned {
public:
    explicit assigned(T initial, std::function<void(T)> onassign)
        : value(initial), on(std::move(onassign)) {}
    assigned &operator=(T v)
    {
        on(v);
        return *this;
    }
    operator T() const { return value; } // NOLINT
    T value;

private:
    std::function<void(T)> on;
};

// The program-wide tooltip object the class cancels, hides and fills while an
// item is selected with the mouse. The program makes none (po_tooltip stays
// null and the tooltip steps are skipped); a caller may put one there.
class tooltip {
public:
    virtual ~tooltip() = default;
    bool lactive = false;
    virtual void showtooltip(bool show) = 0;
    virtual void settiptext(const QString &text, bool a, int x, int y, bool b, bool c) = 0;
};
extern tooltip *po_tooltip;

// The owner of the selection callback (oparent).
class selectionowner {
public:
    virtual ~selectionowner() = default;
    virtual void onselection(int menuindex, int wparam) = 0;
};
// The program-wide selection procedure, used while oparent is null.
extern std::function<void(int menuindex, int wparam)> onselection;

// A window of the forms toolkit that a menu bar can be defined in.
struct barwindow {
    QString name;       // the window's Name, by which the toolkit addresses it
    HWND hwnd = 0;      // its system window
    int showwindow = 2; // 2: a top-level window of its own
    bool desktop = false;
};

class popupmenu {
public:
    // Makes the object and runs Init; null when Init fails (no heap).
    static std::unique_ptr<popupmenu> create(int heapsize = 0);
    ~popupmenu(); // Destroy

    // ---- public members ----
    HWND hwndparent = 0;
    selectionowner *oparent = nullptr;
    winapi::HANDLE hheap = 0;
    int nfirstid = 0;
    array1<QString> apopupitem;
    array1<QString> apopupbmp;
    array1<int> apopupflags;
    array1<QString> acmdskipforitem;
    array1<HMENU> hpopmenu;
    array1<int> nmenucount;
    array1<winapi::HBRUSH> hmenubrush;
    array1<HMENU> hdropmenu;
    array1<int> agdipimage;
    HMENU hmainmenu = 0;
    int nmainmenuitems = 0;
    HMENU hsysmenu = 0;
    QString cmenuname;
    array1<std::array<QString, 3>> amenupad;
    bool lsysmenu_od = false;
    bool lintoplevel = false;
    int nmenupos = 0;
    HWND hwndpopup = 0;
    std::int32_t ptoken = 0;
    bool lcleardll = true;
    int nosver = 0;
    bool lxp_or_higher = false;
    assigned<bool> lusegradient{false, [this](bool v) { lusegradient_assign(v); }};
    bool lfullrectline = true;
    bool lusegradientpad = false;
    bool lusegradientbar = false;
    assigned<bool> lthemed{false, [this](bool v) { lthemed_assign(v); }};
    bool lenhancedhilite = false;
    bool lglassy = false;
    bool lhiliteusefontbold = false;
    int nhilitestyle = 0;
    bool ytrans = false;
    int ntranspa = 0; // 0: not set, read as 180
    HWND yhwnd = 0;
    COLORREF nleftcolor = -1;
    COLORREF nrightcolor = -1;
    COLORREF nbarcolor = -1;
    COLORREF nhilitecolor = 0;
    COLORREF ndisabledcolor = -1, ndisabledcolorshadow = -1;
    COLORREF ntextcolor = 0, ntexthilitecolor = 0;
    COLORREF ntextshadowcolor = 0;
    double nred = 0, ngreen = 0, nblue = 0;
    array1<Bytes> astrleftvertexcolor{4}, astrpadvertexcolor{4}, astrpadvertexhilite{4},
        astritemvertexhilite{4};
    winapi::HFONT hfontbold = 0, hfontcustom = 0, hfontcustombold = 0, hfontsymbol = 0,
                  hfontsymbolbold = 0;
    winapi::HPEN hlightpen = 0, hpennull = 0, hpenpad = 0, hpenrect = 0;
    winapi::HBRUSH hbarbrush = 0;
    winapi::HCURSOR hhandcursor = 0, holdcursor = 0;
    bool lfirst = false, linitmenu = false, linitmenupopup = false, lnonclient = false,
         lonmenubar = false, lsyscommand = false, lselectedbykey = false;
    int ncounter = 0, nleftparent = 0, ncoordinate = 0, ntop = 0, nright = 0, nbottom = 0,
        nlen = 0;
    int nxmenucheck = 0;
    bool lshadow = false, lmenufade = false, lanimate = false;
    bool lthemeactive = false;
    // The names a skip-for expression may read, with their values; an
    // expression is evaluated over these alone.
    std::map<QString, text::Value> askipforvalues;

    // ---- methods (building and showing) ----
    HMENU createpopup(int firstid = 101, int menuindex = 1);
    void destroypopup();
    int activatepopup(const QRect *control = nullptr, int offset = 0);
    void createpopupitem(int items);
    void setsubmenu(int padpos, int menuindex);
    void setsubpopup(HMENU parent, int itempos, int menuindex);
    void enablepopupitem(int menuindex, int itempos);
    void disablepopupitem(int menuindex, int itempos);

    // ---- routing ----
    void bindmessages();
    int onmenuchar(int wparam, HMENU menu);
    void onuninitmenupopup(HMENU menu);
    void oninitmenupopup(HWND window, HMENU popup, int lparam);
    void onmenuenteridle(HWND popupwindow);

    // ---- fonts and settings ----
    winapi::HFONT createfontin();
    winapi::HFONT createcustomfont(bool bold, bool italic, bool underline,
                                   const QString &fontname = {}, int addsize = 0);
    void getparameterinfo();

    // ---- colours ----
    void horzgradientfill(HDC dc, int left, int top, int right, int bottom, const array1<Bytes> &vertex);
    void vertgradientfill(HDC dc, int left, int top, int right, int bottom, const array1<Bytes> &vertex);
    void fillvertexcolor(COLORREF c1, COLORREF c2, COLORREF c3, array1<Bytes> &vertex);
    void fillvertexcolor2(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, array1<Bytes> &vertex);
    static Bytes word(int n);
    COLORREF getbrightcolor(COLORREF color, int amount, int amountlight = 0);
    COLORREF getdarkcolor(COLORREF color, int amount);
    COLORREF gethilitecolor();
    void setleftcolor(COLORREF color);
    void setrightcolor(COLORREF color, bool usesystemcolors);
    void setmenubarcolor(const text::Value &color);
    void lthemed_assign(bool value);
    void lusegradient_assign(bool value);
    bool ytranspa(HDC dc);

    // ---- menu bar pads ----
    // Builds the bar `menuname` ("OD_MENU" when empty) of the pads in
    // amenupad and activates it: in `to_reff` when that is a top-level
    // window, else in the application's main window.
    void createpad(const QString &menuname = {}, const barwindow *to_reff = nullptr);
    void disablemainmenu();
    void enablemainmenu();
    void disablemenupad(int padpos);
    void enablemenupad(int padpos);

    // ---- declarations and the image library ----
    void declare_dll();
    void clear_dll();
    void gdiplus_start();
    void gdiplus_end();

    bool Init(int heapsize = 0);
    void Destroy();

protected:
    popupmenu() = default;
    int popwndproc(HWND window, int message, int wparam, int lparam);
    void onmeasuremenuitem(HWND window, int measureitem);
    void ondrawmenuitem(int drawitem);
    void on_ncmousemove(int coordinate);
    // With lsysmenu_od: the system menu of `mainwindow` taken as hsysmenu and
    // its items made owner-drawn (the bar's last building step).
    void ownsystemmenu(HWND mainwindow);

    winapi::WNDPROC porgproc = 0;
    winapi::HFONT hfont = 0;
    winapi::HPEN hdarkpen = 0;
    HMENU hactivepopup = 0;
    QString cmenutext;
    QString cwebsite;
    QString citemtext;
    bool lmouseselected = true;
    array1<bool> apaddisabled;

private:
    void timerstep(HWND window, int id);
    void idlesteps(int menuwindow);
    void selectionsteps(int wparam, int lparam);
    void routebarmessages();
    bool skipfor(const QString &expression) const;
    void painthotpad(int pad);
    void takedownbar();
    bool sysmenuopen() const { return hsysmenu != 0 && hactivepopup == hsysmenu; }
    bool classpopupopen() const { return nmenupos != 0 && hactivepopup != hsysmenu; }
    COLORREF rightcolour() const; // nrightcolor, the system menu colour for -1
    bool initialised = false;
    bool destroyed = false;
};

// The popup item record at `address`; its text read by its stored length.
winapi::POPUPITEMRECORD readrecord(int address);
// Item texts are single-byte (Windows-1252) in the records and menus.
QByteArray ansi(const QString &text);
QString fromansi(const QByteArray &bytes);

} // namespace odmenu
