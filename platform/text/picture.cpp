/*
 * Lays numbers, texts and dates out in the form a picture or a fixed date layout asks for, and
 * reads typed numbers and dates back. On the way out a picture is split into its "@" clause and
 * its template, the value is rounded to the template's decimals, and its digits are placed from
 * the decimal point outwards. On the way in, one scan from left to right gathers the digits as an
 * integer and counts the decimals as its scale. Two of the number readers keep what a text begins
 * with, the third refuses a text that is not wholly an amount.
 */
#include "platform/text/picture.h"

#include <stdexcept>

namespace text {
namespace {

// A numeric picture taken apart: the optional "@..." function clause and
// the template that gives the width.
struct NumericPicture {
    bool blankZero = false;   // @Z
    QString mask;             // the template, e.g. "999,999.99"
    // Both counts cover digit slots only, not separators or literals: "999,999.99" gives 6 and 2,
    // while the mask is 10 characters wide.
    int intDigits = 0;        // digit positions before the decimal point
    int decDigits = 0;        // digit positions after it
    int point = -1;           // index of '.' in the mask, -1 when none
};

bool isDigitSlot(QChar c)
{
    return c == QLatin1Char('9') || c == QLatin1Char('#');
}

NumericPicture splitPicture(const QString &picture)
{
    NumericPicture p;
    QString rest = picture;
    if (rest.startsWith(QLatin1Char('@'))) {
        int end = rest.indexOf(QLatin1Char(' '));
        // "@Z 999.99" has its blank at index 2, so the functions are "Z" and the template starts
        // at index 3. Without a blank the whole picture is functions and the template stays empty.
        const QString functions = end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
        for (QChar f : functions)
            if (f.toUpper() == QLatin1Char('Z'))
                p.blankZero = true;
        rest = end < 0 ? QString() : rest.mid(end + 1);
    }
    p.mask = rest;
    p.point = p.mask.indexOf(QLatin1Char('.'));
    for (int i = 0; i < p.mask.size(); ++i) {
        if (!isDigitSlot(p.mask[i]))
            continue;
        // Without a point every slot belongs to the whole part, as in "99999".
        if (p.point >= 0 && i > p.point)
            ++p.decDigits;
        else
            ++p.intDigits;
    }
    return p;
}

// The value's own digits with a decimal comma, no thousands points.
QString plainNumber(const Decimal &value)
{
    QString s = value.toString();
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        s[dot] = QLatin1Char(',');
    return s;
}

} // namespace

QString formatPicture(const Decimal &value, const QString &picture)
{
    const NumericPicture p = splitPicture(picture);
    // Slots decide, not length: a template made only of literals also ends here, and its literals
    // are not shown.
    if (p.intDigits == 0 && p.decDigits == 0) {
        // No template: the number as it stands, decimal comma.
        if (p.blankZero && value.isZero())
            return QString();
        return plainNumber(value);
    }
    const int width = int(p.mask.size());
    auto stars = [width] { return QString(width, QLatin1Char('*')); };

    Decimal v;
    try {
        // Rounding comes before the digits are counted, because it can add one: 999999.995 becomes
        // 1000000.00, which needs seven places and no longer fits "999,999.99".
        v = value.withScale(p.decDigits);
    } catch (const std::exception &) {
        // A value that cannot be held at the picture's scale is treated like any other value that
        // does not fit.
        return stars();
    }
    // Tests the rounded value, so 0.001 under "@Z 999.99" is blank too.
    if (p.blankZero && v.isZero())
        return QString(width, QLatin1Char(' '));

    // Digits of the absolute value, least significant first: first the
    // decimals, then the whole part.
    const bool negative = v.isNegative();
    // The subtraction is done unsigned because the most negative 64-bit value has no positive
    // counterpart in a signed type.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v.units())
                                    : static_cast<unsigned long long>(v.units());
    char16_t decimals[18];
    // For 1234.50 under two decimals the units are 123450: this loop takes '0' and then '5',
    // filling from the back, and leaves 1234 for the whole part.
    for (int k = p.decDigits - 1; k >= 0; --k) {
        decimals[k] = char16_t('0' + u % 10);
        u /= 10;
    }
    // Twenty places hold the largest unsigned 64-bit number. Index 0 is the units digit, the order
    // in which the right-to-left loop below needs them.
    char16_t whole[20];   // reversed
    int wholeLen = 0;
    do {
        whole[wholeLen++] = char16_t('0' + u % 10);
        u /= 10;
    } while (u);
    // A whole part of 0 shows as "0" when the picture has a place for it,
    // and as nothing before the decimals otherwise (",50" under ".99").
    if (wholeLen == 1 && whole[0] == u'0' && p.intDigits == 0)
        wholeLen = 0;
    if (wholeLen > p.intDigits)
        return stars();

    // Starting from blanks means that slots and separators left of the number need no further
    // work.
    QString out(width, QLatin1Char(' '));
    QChar *o = out.data();
    const QChar *m = p.mask.constData();
    // Decimals, left to right after the point.
    if (p.point >= 0) {
        o[p.point] = QLatin1Char(',');
        int d = 0;
        for (int i = p.point + 1; i < width; ++i) {
            const QChar c = m[i];
            if (isDigitSlot(c))
                o[i] = QChar(d < p.decDigits ? decimals[d++] : u'0');
            else if (c == QLatin1Char(','))
                o[i] = QLatin1Char('.');
            else
                o[i] = c;
        }
    }
    // Whole part, right to left before the point. A thousands separator
    // shows only between digits; the sign takes the first free position
    // left of the leading digit.
    const int intEnd = p.point >= 0 ? p.point : width;
    // w counts the whole digits already placed. The check against intDigits above ensures that
    // there are slots for all of them.
    int w = 0;
    bool signPlaced = !negative;
    for (int i = intEnd - 1; i >= 0; --i) {
        const QChar c = m[i];
        const bool more = w < wholeLen;
        if (isDigitSlot(c)) {
            if (more) {
                o[i] = QChar(whole[w++]);
            } else if (!signPlaced) {
                o[i] = QLatin1Char('-');
                signPlaced = true;
            }
        } else if (c == QLatin1Char(',')) {
            // Under "999,999.99", 443.21 has used its three digits when the separator is reached,
            // so that place stays blank, or takes the sign for -443.21.
            if (more) {
                o[i] = QLatin1Char('.');
            } else if (!signPlaced) {
                o[i] = QLatin1Char('-');
                signPlaced = true;
            }
        } else {
            o[i] = c;   // a literal of the template
        }
    }
    // Each place before the point is taken, as with -12345 under "99999": asterisks are shown
    // rather than a number without its sign.
    if (!signPlaced)
        return stars();
    return out;
}

QString formatPictureInFull(const Decimal &value, const QString &picture)
{
    const QString shown = formatPicture(value, picture);
    if (!shown.contains(QLatin1Char('*')))
        return shown;
    // The first try did not fit, so the value is formatted again with 18 whole places and the same
    // decimals. 12345678.5 under "9,999,999.99" then gives "12.345.678,50" once the leading blanks
    // are trimmed.
    const NumericPicture p = splitPicture(picture);
    QString wide = QStringLiteral("999,999,999,999,999,999");
    if (p.decDigits > 0)
        wide += QLatin1Char('.') + QString(p.decDigits, QLatin1Char('9'));
    const QString all = formatPicture(value, wide);
    // If even the wide picture is too narrow, the asterisks in the width of the caller's picture
    // are returned.
    return all.contains(QLatin1Char('*')) ? shown : all.trimmed();
}

QString formatTextPicture(const QString &textIn, const QString &picture)
{
    QString rest = picture;
    bool upper = false;
    if (rest.startsWith(QLatin1Char('@'))) {
        const int end = rest.indexOf(QLatin1Char(' '));
        const QString functions = end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
        upper = functions.contains(QLatin1Char('!'));
        rest = end < 0 ? QString() : rest.mid(end + 1);
    }
    const QString source = upper ? textIn.toUpper() : textIn;
    // "@!" alone sets no width, so the text is neither cut nor padded.
    if (rest.isEmpty())
        return source;
    QString out;
    out.reserve(rest.size());
    // k moves only when a slot takes a character. Literals use up no text, so "1234" under "99-99"
    // gives "12-34".
    int k = 0;
    for (QChar c : rest) {
        switch (c.unicode()) {
        case '!':
            out += k < source.size() ? source[k++].toUpper() : QLatin1Char(' ');
            break;
        case 'X': case 'x': case '9': case '#': case 'A': case 'a': case 'N': case 'n':
            out += k < source.size() ? source[k++] : QLatin1Char(' ');
            break;
        default:
            out += c;   // a literal of the template
            break;
        }
    }
    return out;
}

namespace {

// Common scan behind readNumber and readTypedNumber, which differ only in whether a point between
// whole digits is passed over or ends the number.
Decimal readNumberImpl(const QString &typed, bool skipThousandsPoints)
{
    int i = 0;
    const int n = int(typed.size());
    while (i < n && typed[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (typed[i] == QLatin1Char('-') || typed[i] == QLatin1Char('+'))) {
        negative = typed[i] == QLatin1Char('-');
        ++i;
    }
    // Checks the upper bound itself, so the scan may ask about i + 1 at the last character. Only
    // '0' to '9' count, not the digits of other scripts.
    auto isDigit = [&](int k) { return k < n && typed[k].unicode() >= '0' && typed[k].unicode() <= '9'; };

    constexpr long long kLimit = 999999999999999999LL;   // 18 digits
    long long units = 0;
    int scale = 0;
    bool inDecimals = false;
    bool any = false;
    for (; i < n; ++i) {
        const QChar c = typed[i];
        if (isDigit(i)) {
            // Tested before the multiplication, so units stays within 18 digits and cannot
            // overflow. Leading zeros leave units at 0 and do not use up digits.
            if (units > (kLimit - 9) / 10)
                break;   // no more digits fit: the number ends here
            if (inDecimals) {
                // Zeros right after the comma do not make units grow, so the scale needs a limit
                // of its own.
                if (scale == 18)
                    break;
                ++scale;
            }
            units = units * 10 + (c.unicode() - '0');
            any = true;
        } else if (c == QLatin1Char(',') && !inDecimals && isDigit(i + 1)) {
            // The comma counts only with a digit behind it: "12," reads 12 with scale 0. No digit
            // is needed before it, so ",5" reads 0.5.
            inDecimals = true;
        } else if (skipThousandsPoints && c == QLatin1Char('.') && !inDecimals && any && isDigit(i + 1)) {
            // a thousands point between digits of the whole part: skipped
        } else {
            break;
        }
    }
    if (!any)
        return Decimal();
    return Decimal::fromUnits(negative ? -units : units, scale);
}

} // namespace

Decimal readNumber(const QString &typed)
{
    return readNumberImpl(typed, true);
}

Decimal readTypedNumber(const QString &typed)
{
    return readNumberImpl(typed, false);
}

std::optional<Decimal> readAmount(const QString &typed)
{
    const QString t = typed.trimmed();
    const int n = int(t.size());
    int i = 0;
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // The lower bound matters here, since the test for a thousands point also looks back at i - 1.
    auto isDigit = [&](int k) { return k >= 0 && k < n && t[k].unicode() >= '0' && t[k].unicode() <= '9'; };
    long long units = 0;
    int scale = 0, count = 0;
    bool inDecimals = false, any = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (isDigit(i)) {
            // Counts each digit, leading zeros and decimals included. This keeps both units and
            // scale within 18.
            if (++count > 18)
                return std::nullopt;
            units = units * 10 + (c.unicode() - '0');
            any = true;
            if (inDecimals)
                ++scale;
        } else if (c == QLatin1Char(',') && !inDecimals) {
            // No digit has to follow, so "12," is accepted as 12. A second comma falls through to
            // the refusal.
            inDecimals = true;
        } else if (c == QLatin1Char('.') && !inDecimals && isDigit(i - 1) && isDigit(i + 1)) {
            // a thousands point: skipped
        } else {
            return std::nullopt;
        }
    }
    if (!any) {
        // n is the length after trimming, so blanks alone count as an empty field, which is 0.
        if (n == 0)
            return Decimal(0);
        return std::nullopt;   // a sign or a comma alone
    }
    return Decimal::fromUnits(negative ? -units : units, scale);
}

QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate parseDate(const QString &textIn, bool *ok)
{
    // Each exit goes through here, so ok is set on all paths when the caller passed it. It is what
    // tells an empty date from a bad one, as both return an invalid QDate.
    auto result = [ok](QDate d, bool good) {
        if (ok)
            *ok = good;
        return d;
    };
    const QString t = textIn.trimmed();
    // Stays true for an empty text, because the loop then has nothing to check.
    bool onlyBlanksAndSlashes = true;
    for (QChar c : t)
        if (c != QLatin1Char('/') && !c.isSpace())
            onlyBlanksAndSlashes = false;
    if (onlyBlanksAndSlashes)
        return result(QDate(), true);   // the empty date

    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return result(QDate(), false);
    int values[3];
    for (int k = 0; k < 3; ++k) {
        const QString part = parts[k].trimmed();
        // The year needs four digits, so "15/03/12" is refused instead of a century being assumed.
        // Day and month may have one or two.
        const int maxLen = k == 2 ? 4 : 2;
        const int minLen = k == 2 ? 4 : 1;
        if (part.size() < minLen || part.size() > maxLen)
            return result(QDate(), false);
        // toInt alone would also take a sign, such as "+5".
        for (QChar c : part)
            if (c.unicode() < '0' || c.unicode() > '9')
                return result(QDate(), false);
        values[k] = part.toInt();
    }
    // QDate takes year, month, day, the reverse of the typed order, and its validity check rejects
    // days such as 31/04.
    const QDate d(values[2], values[1], values[0]);
    if (!d.isValid() || values[2] < 1)
        return result(QDate(), false);
    return result(d, true);
}

} // namespace text
