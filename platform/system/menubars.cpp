// The toolkit's named menu bars and key labels.
#include "platform/system/menubars.h"

#include "platform/system/internal.h"

#include <map>
#include <vector>

namespace winapi {

namespace {
// Keeps named menu bars and key labels in two static maps whose keys are upper-cased, so names
// match in any case. definebar, definepad and padpopup only record what a bar should hold;
// activatebar builds the real menu on its first call and attaches it to the window, and releasebar
// detaches and destroys it. Pads and popups therefore have to be set before the first activation.
// Key labels are separate: each maps to a command that runKeyLabel runs.
struct Pad {
    QString name, prompt, popup;
};
struct Bar {
    HWND window = 0;
    std::vector<Pad> pads;
    HMENU menu = 0;
    std::vector<HMENU> placeholders; // the empty popups the pads opened at first
};
std::map<QString, Bar> &definedBars()
{
    static std::map<QString, Bar> b;
    return b;
}
Bar *find(const QString &name)
{
    auto it = definedBars().find(name.toUpper());
    return it == definedBars().end() ? nullptr : &it->second;
}
std::map<QString, std::function<void()>> &keyLabels()
{
    static std::map<QString, std::function<void()>> k;
    return k;
}
} // namespace

namespace bars {

void definebar(const QString &name, HWND window)
{
    // Redefining a name starts afresh: the old bar's menu is taken off its window and destroyed
    // first.
    if (find(name))
        releasebar(name);
    definedBars()[name.toUpper()].window = window;
}

void definepad(const QString &bar, const QString &pad, const QString &prompt)
{
    // An unknown bar is ignored without an error.
    if (Bar *b = find(bar))
        b->pads.push_back({pad.toUpper(), prompt, {}});
}

void padpopup(const QString &bar, const QString &pad, const QString &popup)
{
    if (Bar *b = find(bar))
        for (Pad &p : b->pads)
            if (p.name == pad.toUpper())
                p.popup = popup.toUpper();
}

QString menutext(const QString &prompt)
{
    QString t = prompt;
    // Turns the prompt's access-key mark into the menu's own: "\<File" becomes "&File".
    return t.replace(QLatin1String("\\<"), QLatin1String("&"));
}

void activatebar(const QString &name)
{
    Bar *b = find(name);
    if (!b)
        return;
    // Lets the menu functions below run even when the program hasn't declared them.
    detail::Internal internal;
    // Built once; pads added after this don't appear until the bar is released and defined again.
    if (b->menu == 0) {
        b->menu = CreateMenu();
        for (const Pad &p : b->pads)
            if (p.popup.isEmpty())
                AppendMenuStr(b->menu, MF_STRING, 0, menutext(p.prompt));
            else { // the named popup stands empty until someone puts a menu there
                b->placeholders.push_back(CreatePopupMenu());
                AppendMenuStr(b->menu, MF_POPUP, b->placeholders.back(), menutext(p.prompt));
            }
    }
    // Activating a bar already in place leaves the window's menu alone.
    if (GetMenu(b->window) != b->menu)
        SetMenu(b->window, b->menu);
}

void releasebar(const QString &name)
{
    Bar *b = find(name);
    if (!b)
        return;
    detail::Internal internal;
    if (b->menu != 0) {
        // Detached before it is destroyed, and only if the window still shows this bar, so another
        // menu set since then stays.
        if (GetMenu(b->window) == b->menu)
            SetMenu(b->window, 0);
        DestroyMenu(b->menu);
        // a placeholder another menu took the place of goes too
        for (HMENU h : b->placeholders)
            if (detail::menu(h))
                DestroyMenu(h);
    }
    // Comes last, because b points into the entry being erased.
    definedBars().erase(name.toUpper());
}

bool isdefined(const QString &bar) { return find(bar) != nullptr; }

// Gives 0 both for an unknown bar and for one not yet activated.
HMENU barmenu(const QString &bar)
{
    Bar *b = find(bar);
    return b ? b->menu : 0;
}

HWND &mainwindow()
{
    static HWND h = 0;
    return h;
}

namespace {
bool &standard()
{
    static bool on = true;
    return on;
}
} // namespace
void setstandardbar(bool on) { standard() = on; }
bool standardbar() { return standard(); }

bool &developmentmode()
{
    static bool on = false;
    return on;
}

} // namespace bars

// Binding a label again replaces its earlier command.
void bindKeyLabel(const QString &label, std::function<void()> command)
{
    keyLabels()[label.toUpper()] = std::move(command);
}
void unbindKeyLabel(const QString &label) { keyLabels().erase(label.toUpper()); }
bool isKeyLabelBound(const QString &label) { return keyLabels().count(label.toUpper()) != 0; }
bool runKeyLabel(const QString &label)
{
    auto it = keyLabels().find(label.toUpper());
    if (it == keyLabels().end())
        return false;
    std::function<void()> command = it->second; // the command may unbind itself
    command();
    return true;
}

} // namespace winapi
