/*
 * Turns mask texts into digit counts or templates, and checks typed text against such limits. Both
 * parse functions split an optional "@" function part from the template that follows it. The
 * validators may rewrite the text in place, and move the cursor with it, before they judge it.
 * NumberValidator also remembers why it last refused a text, so refusalNotice has to be read
 * before another validate call replaces the reason. editingText goes the other way, from a number
 * to the text that is edited.
 */
#include "platform/forms/masks.h"

namespace forms {

// Counts the digit positions on each side of the first point and passes over all other characters:
// "@Z 9,999.99" gives zeroBlank, whole 4 and decimals 2, while "XX" leaves valid false.
NumberMask NumberMask::parse(const QString &maskIn)
{
    NumberMask m;
    QString mask = maskIn;
    if (mask.startsWith(QLatin1Char('@'))) {
        const int blank = int(mask.indexOf(QLatin1Char(' ')));
        const QString functions = blank < 0 ? mask : mask.left(blank);
        m.zeroBlank = functions.contains(QLatin1Char('Z'), Qt::CaseInsensitive);
        // A function part with no blank after it has no template, so "@Z" alone sets zeroBlank but
        // leaves valid false.
        mask = blank < 0 ? QString() : mask.mid(blank + 1);
    }
    bool afterPoint = false;
    for (QChar c : mask) {
        if (c == QLatin1Char('9') || c == QLatin1Char('#')) {
            (afterPoint ? m.decimals : m.whole)++;
            m.valid = true;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        }
    }
    return m;
}

// The function part ends at the first blank: "@! XX" gives upper and the template "XX". Without a
// leading '@' the whole text is the template, so "!!" leaves upper false.
TextMask TextMask::parse(const QString &mask)
{
    TextMask m;
    if (mask.startsWith(QLatin1Char('@'))) {
        const int blank = int(mask.indexOf(QLatin1Char(' ')));
        const QString functions = blank < 0 ? mask : mask.left(blank);
        m.upper = functions.contains(QLatin1Char('!'));
        m.templ = blank < 0 ? QString() : mask.mid(blank + 1);
    } else {
        m.templ = mask;
    }
    return m;
}

NumberValidator::NumberValidator(int whole, int decimals, bool allowNegative, QObject *parent)
    : QValidator(parent), m_whole(whole), m_decimals(decimals), m_negative(allowNegative)
{
}

void NumberValidator::setLimits(int whole, int decimals, bool allowNegative)
{
    m_whole = whole;
    m_decimals = decimals;
    m_negative = allowNegative;
}

QValidator::State NumberValidator::refuse(Refusal why, const QString &input) const
{
    m_refusal = why;
    m_refused = input;
    return Invalid;
}

QValidator::State NumberValidator::validate(QString &input, int &pos) const
{
    if (m_passive)
        return Acceptable;
    // Kept before any point is removed or changed, so that a refusal reports the text as it came
    // in.
    const QString typed = input;
    if (m_amount) {
        // Thousands points are skipped, wherever they come from.
        int removedBefore = 0;
        // Only points left of the cursor move it: in "10.636,95" with the cursor at 9, one point
        // goes and the cursor lands at 8, still at the end.
        for (int k = 0; k < pos && k < input.size(); ++k)
            if (input.at(k) == QLatin1Char('.'))
                ++removedBefore;
        if (input.contains(QLatin1Char('.'))) {
            input.remove(QLatin1Char('.'));
            pos = qMax(0, pos - removedBefore);
        }
    } else if (m_decimals > 0 && !input.contains(QLatin1Char(','))) {
        // A point typed where the comma can go is the comma (keypad).
        const int dot = int(input.indexOf(QLatin1Char('.')));
        // One character replaces another, so pos stays right. A text with several points is left
        // alone, and the loop below refuses it.
        if (dot >= 0 && input.count(QLatin1Char('.')) == 1)
            input[dot] = QLatin1Char(',');
    }
    int i = 0;
    const QString t = input;
    const int n = int(t.size());
    while (i < n && t.at(i) == QLatin1Char(' '))
        ++i;
    if (i < n && t.at(i) == QLatin1Char('-')) {
        if (!m_negative)
            return refuse(Refusal::Unreadable, typed);
        ++i;
    }
    int wholeDigits = 0, decDigits = 0;
    bool comma = false;
    for (; i < n; ++i) {
        const QChar c = t.at(i);
        // isDigit also accepts the digits of other scripts; the second test keeps to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            if (comma) {
                // Zeros count like other digits: with m_whole 2, "007" is refused as TooLarge.
                if (++decDigits > m_decimals)
                    return refuse(Refusal::TooManyDecimals, typed);
            } else if (++wholeDigits > m_whole) {
                return refuse(Refusal::TooLarge, typed);
            }
        } else if (c == QLatin1Char(',') && !comma && m_decimals > 0) {
            comma = true;
        } else if (c == QLatin1Char(',') && !comma && m_amount) {
            // Reached only when m_decimals is not above 0, so a comma in an amount without
            // decimals gets its own reason instead of Unreadable.
            return refuse(Refusal::TooManyDecimals, typed);
        } else if (c == QLatin1Char(' ') && i == n - 1) {
            // a trailing blank left by the cursor: harmless
        } else {
            return refuse(Refusal::Unreadable, typed);
        }
    }
    m_refusal = Refusal::None;
    // An empty box, a lone "-" or a lone "," can still grow into a number. Refusing them would
    // stop the user from clearing the box or starting with a sign.
    if (wholeDigits == 0 && decDigits == 0)
        return Intermediate;
    return Acceptable;
}

QString NumberValidator::refusalNotice() const
{
    switch (m_refusal) {
    case Refusal::None:
        return QString();
    case Refusal::TooLarge: {
        // The largest amount the box holds, as it is shown: 9.999.999,99.
        QString largest;
        for (int k = 0; k < m_whole; ++k) {
            // A point goes in wherever a multiple of three digits is still to come: with m_whole 7
            // that is at k = 1 and k = 4, giving 9.999.999.
            if (k > 0 && (m_whole - k) % 3 == 0)
                largest += QLatin1Char('.');
            largest += QLatin1Char('9');
        }
        if (m_decimals > 0)
            largest += QLatin1Char(',') + QString(m_decimals, QLatin1Char('9'));
        return QStringLiteral("Importo troppo grande: al massimo %1").arg(largest);
    }
    case Refusal::TooManyDecimals:
        if (m_decimals == 0)
            return QStringLiteral("Importo senza decimali: il campo non ne ha");
        return QStringLiteral("Importo con troppi decimali: al massimo %1").arg(m_decimals);
    case Refusal::Unreadable:
        return QStringLiteral("Importo non valido: %1").arg(m_refused.trimmed());
    }
    return QString();
}

TextValidator::TextValidator(QObject *parent) : QValidator(parent) {}

bool TextValidator::isMaskChar(QChar m)
{
    switch (m.unicode()) {
    case '9': case '#': case 'A': case 'N': case 'X': case '!':
        return true;
    default:
        return false;
    }
}

bool TextValidator::fits(QChar m, QChar c)
{
    switch (m.unicode()) {
    case '9':
        return c.isDigit();
    case '#':
        return c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'A':
        return c.isLetter();
    case 'N':
        return c.isLetterOrNumber();
    case 'X':
    case '!':
        return true;
    default:
        return c == m;
    }
}

QValidator::State TextValidator::validate(QString &input, int &pos) const
{
    if (m_upper)
        input = input.toUpper();
    if (!m_mask.isEmpty()) {
        // Put the literals in where the user typed past them.
        QString out;
        int cursorShift = 0;
        int k = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            // With the mask "99/99" and "1234" typed, the 3 meets '/', which goes out first: the
            // text becomes "12/34" and a cursor at 4 moves to 5. A literal typed by the user ends
            // this loop and matches through fits.
            while (k < m_mask.size() && !isMaskChar(m_mask.at(k)) && c != m_mask.at(k)) {
                out += m_mask.at(k++);
                if (i < pos)
                    ++cursorShift;
            }
            if (k >= m_mask.size())
                return Invalid;
            const QChar m = m_mask.at(k);
            if (!fits(m, c))
                return Invalid;
            out += m == QLatin1Char('!') ? c.toUpper() : c;
            ++k;
        }
        // Literals after the last typed character are not added, so "12" stays "12" under "99/99".
        input = out;
        pos += cursorShift;
    }
    // Checked after the literals went in, so they count toward the limit too.
    if (m_max > 0 && input.size() > m_max)
        return Invalid;
    return Acceptable;
}

QString editingText(const text::Decimal &value, int decimals)
{
    // The larger scale wins, so a value with three decimals keeps them when `decimals` is 2.
    const int scale = qMax(decimals, value.scale());
    QString s = value.toString(qMax(0, scale));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace forms
