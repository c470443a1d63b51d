#pragma once
// The forms toolkit's menu facility, over the layer's menus: named menu bars
// defined in a window, their named pads with prompts ("\<" before the access
// character), the popup a pad opens, activating a bar, releasing it with its
// pads, the application's standard menu bar switched off and on, and key
// labels ("ALT+1") bound to a command.
//
// Once a bar is activated, pad i is item i - 1 of the window's menu bar: a
// drop-down item whose submenu a caller may replace, its text the prompt with
// "&" before the access character.
#include "platform/system/winapi.h"

#include <functional>

namespace winapi::bars {

// Defines (or redefines, dropping its pads) the bar `name` in `window`.
void definebar(const QString &name, HWND window);
// Adds the pad `pad` with its prompt to the bar, after the pads defined so far.
void definepad(const QString &bar, const QString &pad, const QString &prompt);
// Declares that the pad opens the popup `popup`; the pad becomes a drop-down.
void padpopup(const QString &bar, const QString &pad, const QString &popup);
// Makes the bar the window's menu bar (its system menu made again when it
// had been released); the window is not waited on.
void activatebar(const QString &bar);
// Takes the bar off its window and forgets it with its pads.
void releasebar(const QString &bar);
bool isdefined(const QString &bar);
HMENU barmenu(const QString &bar); // 0 until activated

// "MyMenu \<1" -> "MyMenu &1".
QString menutext(const QString &prompt);

// The application's main window (0: none) and its standard menu bar.
HWND &mainwindow();
void setstandardbar(bool on);
bool standardbar();
// True while the toolkit runs in its interactive development mode.
bool &developmentmode();

} // namespace winapi::bars

namespace winapi {
// A key label ("ALT+1", upper case) bound to a command: pressing the keys
// runs the command in place of what they would do.
void bindKeyLabel(const QString &label, std::function<void()> command);
void unbindKeyLabel(const QString &label);
bool isKeyLabelBound(const QString &label);
// Runs the command of `label`; false when none is bound.
bool runKeyLabel(const QString &label);
} // namespace winapi
