#pragma once
// Pictures, typed numbers and dates as the program shows them: decimal
// comma, thousands point, dd/mm/yyyy. Amounts are never formatted through
// the locale.
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <optional>

namespace text {

// Formats `value` under a numeric picture such as "999,999.99",
// "9,999,999,999.99", "99999", "99.9999": in the picture ',' is the
// thousands separator (shown '.') and '.' the decimal point (shown ',').
// The value is rounded half away from zero to the picture's decimals; the
// result is right-aligned to the picture's width; a value that does not fit
// shows as asterisks over the whole width. A leading "@Z" shows zero as blanks.
// A negative value shows a '-' just left of its leading digit, inside the
// width (it needs a free position there, or the value does not fit). A
// whole part of 0 shows as "0" ("  0,50" under "999.99"). A picture without
// digit positions (e.g. "") shows the value's own digits with a decimal comma.
QString formatPicture(const Decimal &value, const QString &picture);

// Like formatPicture, but a value too wide for the picture shows all its
// digits (thousands points, the picture's decimals, no leading blanks)
// instead of asterisks: for result boxes, whose figure must always be read.
QString formatPictureInFull(const Decimal &value, const QString &picture);

// Formats a text under a text picture: "@!" upper-cases the whole text; in a
// template ("!!", "XXXXXX") '!' takes one character upper-cased, X 9 # A N
// take one character as it is, anything else is a literal; the result has
// the template's width (cut or padded with blanks).
QString formatTextPicture(const QString &text, const QString &picture);

// Reads a number typed with the decimal comma (a '.' is a thousands point
// and is skipped): reading stops at the first character that cannot
// continue the number; a text that does not begin with a number reads 0.
// Leading blanks and one sign are allowed ("-3"). A '.' is skipped only
// between digits of the whole part (group sizes are not checked, so "1.5"
// reads 15); after the comma a '.' ends the number. "12,5abc" reads 12.5,
// "1.234,56" 1234.56, "abc" 0. Digits beyond 18 end the number.
// Use it for what a masked field shows ("1.234,56").
Decimal readNumber(const QString &typed);

// Reads a number typed into a free-text field (capital, rate, counts):
// decimal comma, and reading stops at the first character that cannot
// continue the number, a thousands point included ("10.000" reads 10,
// "1.234,56" reads 1); a text that does not begin with a number reads 0.
Decimal readTypedNumber(const QString &typed);

// Reads an amount as the program shows it and a user types it: a '.'
// between digits of the whole part is a thousands point and is skipped
// (group sizes are not checked, as when typing), ',' is the decimal comma:
// "10.636,95" is 10636.95, "10.000" 10000, "1.500,00" 1500. Leading and
// trailing blanks and one leading sign are allowed; a blank text is 0. A
// text that is not wholly an amount ("12a", "1,2,3", "1,5.3", "1..2", ".5",
// more than 18 digits) cannot be read: nullopt, never another number.
std::optional<Decimal> readAmount(const QString &typed);

// dd/mm/yyyy; the empty date is "" (formatDate) and reads from "", blanks or
// "  /  /    " (parseDate gives an invalid QDate for those and for bad dates).
QString formatDate(const QDate &date);
QDate parseDate(const QString &text, bool *ok = nullptr);

} // namespace text
