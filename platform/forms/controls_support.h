#pragma once
// What the control families share: how the focus moved, whether the window
// is closing, texts without line breaks or trailing blanks, and the digits a
// numeric field holds.
#include "platform/table/schema.h"

#include <QString>

class QFocusEvent;
class QWidget;

namespace forms::detail {

// Focus that moves because another window, a message box or a popup comes or
// goes is no entering or leaving of the control.
bool isWindowSwitch(const QFocusEvent *event);

// Watches the focus for usersOwnEntry(); created at the first call.
class FocusTracker;
FocusTracker *focusTracker();

// The user came into the control (a click, Tab, Shift+Tab, Enter, an
// accelerator), rather than the program: code that sets the focus, a window
// or box coming or going, or Qt moving the focus on because the control that
// held it was hidden or disabled (a panel closing). Only the user's own
// entering runs a control's entering steps (set to 0, select all).
bool usersOwnEntry(const QFocusEvent *event);

bool windowClosing(const QWidget *w);
QString withoutNewlines(QString s);
QString rtrimmed(const QString &s);

// Whole digits a numeric field holds: N(10,2) holds 7 before the point.
int fieldWholeDigits(const tbl::FieldDef &f);
int fieldDecimals(const tbl::FieldDef &f);

} // namespace forms::detail
