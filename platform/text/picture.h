#pragma once
// Pictures, typed numbers and dates as the program shows them: decimal
// comma, thousands point, dd/mm/yyyy. Amounts are never formatted through
// the locale.
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>

namespace text {

// Formats `value` under a numeric picture such as "999,999.99",
// "9,999,999,999.99", "99999", "99.9999": in the picture ',' is the
// thousands separator (shown '.') and '.' the decimal point (shown ',').
// The value is rounded half away from zero to the picture's decimals; the
// result is right-aligned to the picture's width; a value that does not fit
// shows as asterisks over the whole width. A leading "@Z" shows zero as blanks.
QString formatPicture(const Decimal &value, const QString &picture);

// Reads a number typed with the decimal comma (a '.' is a thousands point
// and is skipped): reading stops at the first character that cannot
// continue the number; a text that does not begin with a number reads 0.
Decimal readNumber(const QString &typed);

// dd/mm/yyyy; the empty date is "" (formatDate) and reads from "", blanks or
// "  /  /    " (parseDate gives an invalid QDate for those and for bad dates).
QString formatDate(const QDate &date);
QDate parseDate(const QString &text, bool *ok = nullptr);

} // namespace text
