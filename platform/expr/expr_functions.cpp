// The functions of the expression language.
#include "platform/expr/expr_internal.h"
#include "platform/text/picture.h"

#include <QHash>

namespace expr::detail {
namespace {

using text::Decimal;

// The limit is 1048576 UTF-16 units. It is an int constant, so both clampLength() and the qint64
// product in fnReplicate() can compare with it directly.
constexpr int kMaxText = 1 << 20;   // SPACE(), REPLICATE(), PAD*() never build more

// A negative length becomes 0 and so yields an empty text. SPACE() and the PAD functions pass
// their length through here before they allocate anything.
int clampLength(int n)
{
    return std::clamp(n, 0, kMaxText);
}

// Keeps s[from, to): in place when the text is not shared, else one copy
// of just that part.
void keep(QString &s, qsizetype from, qsizetype to)
{
    // A range covering the whole text leaves it untouched, so trimming a text without outer blanks
    // neither copies nor detaches it.
    if (from == 0 && to == s.size())
        return;
    // Callers must pass 0 <= from <= to <= size. The tail goes first because both positions refer
    // to the original text: for "  ab  " with 2 and 4, truncating gives "  ab" and removing two
    // characters gives "ab". Removing the front first would shift the position of the end.
    if (s.isDetached()) {
        s.truncate(to);
        if (from)
            s.remove(0, from);
    } else {
        s = QString(s.constData() + from, to - from);
    }
}

// Returns the size of the text when it is empty or all blanks. Only the space character counts
// here, not tabs or line ends.
qsizetype firstNonBlank(const QString &s)
{
    qsizetype k = 0;
    while (k < s.size() && s[k] == QLatin1Char(' '))
        ++k;
    return k;
}

// Returns the position after the last non-blank, never going below from. That floor matters for a
// text of blanks only: fnAlltrim() then has from equal to the size, and without the floor the end
// would fall to 0, before the start, breaking the range that keep() expects.
qsizetype endNonBlank(const QString &s, qsizetype from = 0)
{
    qsizetype k = s.size();
    while (k > from && s[k - 1] == QLatin1Char(' '))
        --k;
    return k;
}

void trimLeft(QString &s)
{
    keep(s, firstNonBlank(s), s.size());
}

void trimRight(QString &s)
{
    keep(s, 0, endNonBlank(s));
}

// Upper or lower case, with a quick path for plain ASCII texts.
QString changeCase(QString s, bool upper)
{
    // This pointer serves the scan only. The later call to s.data() may move the text to a new
    // buffer, which is why the second loop works through q.
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    const qsizetype n = s.size();
    bool ascii = true, changes = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 128) {
            ascii = false;
            break;
        }
        if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
            changes = true;
    }
    // One character from 128 up sends the whole text to Qt's case mapping, which knows accented
    // letters and may change the length. The quick path below keeps the length and rewrites in
    // place.
    if (!ascii)
        return upper ? std::move(s).toUpper() : std::move(s).toLower();
    // A text already in the wanted case is returned as it is, so its shared buffer is not
    // detached.
    if (!changes)
        return s;
    QChar *q = s.data();   // detaches if shared
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = q[i].unicode();
        if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
            q[i] = QChar(char16_t(upper ? c - 32 : c + 32));
    }
    return s;
}

// The text of a PADL/PADR/PADC argument: texts as they are, other values as shown.
QString padSource(Value &v)
{
    // A text argument is emptied once its text has been taken, so the caller must not read that
    // argument again afterwards. Other kinds are formatted and left in place.
    if (v.isText()) {
        QString s = v.toText();
        v = Value();
        return s;
    }
    return displayText(v);
}

// Only the first character of the padding text is used. A missing, non-text or empty argument
// means a blank.
QChar padChar(const Args &a, int i)
{
    if (a.size() > i && a[i].isText() && !a[i].toText().isEmpty())
        return a[i].toText().at(0);
    return QLatin1Char(' ');
}

// ---- texts

Value fnUpper(Args &a, const Env &e) { return Value(changeCase(takeText(a[0], e, "UPPER"), true)); }
Value fnLower(Args &a, const Env &e) { return Value(changeCase(takeText(a[0], e, "LOWER"), false)); }

Value fnAlltrim(Args &a, const Env &e)
{
    QString s = takeText(a[0], e, "ALLTRIM");
    const qsizetype from = firstNonBlank(s);
    keep(s, from, endNonBlank(s, from));
    return Value(s);
}

Value fnLtrim(Args &a, const Env &e)
{
    QString s = takeText(a[0], e, "LTRIM");
    trimLeft(s);
    return Value(s);
}

Value fnRtrim(Args &a, const Env &e)
{
    QString s = takeText(a[0], e, "RTRIM");
    trimRight(s);
    return Value(s);
}

Value fnLeft(Args &a, const Env &e)
{
    QString s = takeText(a[0], e, "LEFT");
    // A negative count gives "", and a count beyond the end gives the whole text. keep() relies on
    // this clamping.
    keep(s, 0, std::min<qsizetype>(s.size(), std::max(0, integer(a[1], e, "LEFT"))));
    return Value(s);
}

Value fnRight(Args &a, const Env &e)
{
    QString s = takeText(a[0], e, "RIGHT");
    const int n = std::max(0, integer(a[1], e, "RIGHT"));
    // The start is held at 0 when n exceeds the size. For "abcd" and 3 it is 1, leaving "bcd"; a
    // count of 0 or less gives an empty range at the end.
    keep(s, std::max<qsizetype>(0, s.size() - n), s.size());
    return Value(s);
}

// SUBSTR(text, start[, length]): start counts from 1; a start before 1 or
// past the end gives "".
Value fnSubstr(Args &a, const Env &e)
{
    QString s = takeText(a[0], e, "SUBSTR");
    const int start = integer(a[1], e, "SUBSTR");
    if (start < 1 || start > s.size())
        return Value(QString());
    qsizetype to = s.size();
    // The length is widened to qsizetype before the addition, so that a huge length does not
    // overflow int where qsizetype is 64 bits. SUBSTR("abcdef", 3, 2) keeps positions 2 up to 4,
    // "cd"; a negative length gives "".
    if (a.size() > 2)
        to = std::min<qsizetype>(to, start - 1 + qsizetype(std::max(0, integer(a[2], e, "SUBSTR"))));
    keep(s, start - 1, to);
    return Value(s);
}

Value fnLen(Args &a, const Env &e)
{
    // Binary values count bytes, while texts count UTF-16 units, trailing blanks included.
    if (a[0].kind() == Value::Kind::Binary)
        return Value(int(a[0].toBinary().size()));
    return Value(int(takeText(a[0], e, "LEN").size()));
}

Value fnSpace(Args &a, const Env &e)
{
    return Value(QString(clampLength(integer(a[0], e, "SPACE")), QLatin1Char(' ')));
}

Value fnReplicate(Args &a, const Env &e)
{
    const QString s = takeText(a[0], e, "REPLICATE");
    const int n = std::max(0, integer(a[1], e, "REPLICATE"));
    // The product is computed in 64 bits because it can exceed int. Past the limit only whole
    // copies that fit are made: "abc" is repeated 1048576 / 3 = 349525 times, giving 1048575
    // characters. An empty text is answered separately, which also avoids dividing by its size.
    if (s.isEmpty() || qint64(s.size()) * n > kMaxText)
        return Value(s.isEmpty() ? QString() : s.repeated(kMaxText / s.size()));
    return Value(s.repeated(n));
}

Value pad(Args &a, const Env &e, const char *fn, int where)   // where: -1 left, 0 centre, 1 right
{
    QString s = padSource(a[0]);
    const int n = clampLength(integer(a[1], e, fn));
    const QChar c = padChar(a, 2);
    // A text that is too long loses its right end in all three variants, PADL included:
    // PADL("12345", 3) gives "123".
    if (s.size() >= n) {
        s.truncate(n);
        return Value(s);
    }
    const int extra = n - int(s.size());
    // When centring, an odd surplus puts the extra character on the right: with 5 to add, 2 go
    // before and 3 after.
    const int before = where < 0 ? extra : (where == 0 ? extra / 2 : 0);
    return Value(QString(before, c) + s + QString(extra - before, c));
}

Value fnPadl(Args &a, const Env &e) { return pad(a, e, "PADL", -1); }
Value fnPadr(Args &a, const Env &e) { return pad(a, e, "PADR", 1); }
Value fnPadc(Args &a, const Env &e) { return pad(a, e, "PADC", 0); }

// AT(needle, text[, occurrence]): position from 1, 0 when absent.
Value fnAt(Args &a, const Env &e)
{
    const QString needle = takeText(a[0], e, "AT");
    const QString hay = takeText(a[1], e, "AT");
    int occurrence = a.size() > 2 ? integer(a[2], e, "AT") : 1;
    // An empty needle counts as absent. indexOf() would otherwise report it at the very first
    // position.
    if (needle.isEmpty() || occurrence < 1)
        return Value(0);
    qsizetype from = 0;
    for (;;) {
        const qsizetype i = hay.indexOf(needle, from);
        if (i < 0)
            return Value(0);
        if (--occurrence == 0)
            return Value(int(i) + 1);
        // The search resumes one character after the last match, not after its end, so overlapping
        // matches count: AT("aa", "aaaa", 2) gives 2.
        from = i + 1;
    }
}

Value fnStrtran(Args &a, const Env &e)
{
    QString s = takeText(a[0], e, "STRTRAN");
    const QString find = takeText(a[1], e, "STRTRAN");
    const QString with = a.size() > 2 ? takeText(a[2], e, "STRTRAN") : QString();
    // An empty search text leaves s unchanged, whereas QString::replace() would insert the
    // replacement between all the characters. Without a third argument the matches are deleted.
    if (!find.isEmpty())
        s.replace(find, with);
    return Value(s);
}

Value fnProper(Args &a, const Env &e)
{
    QString s = takeText(a[0], e, "PROPER");
    bool start = true;
    for (QChar &c : s) {
        if (c.isLetter()) {
            c = start ? c.toUpper() : c.toLower();
            start = false;
        } else {
            // Any character that is not a letter starts a new word, including digits and
            // apostrophes: "dell'aria 3b" becomes "Dell'Aria 3B".
            start = true;
        }
    }
    return Value(s);
}

// CHR(n): the character of that code (Latin-1).
Value fnChr(Args &a, const Env &e)
{
    const int n = integer(a[0], e, "CHR");
    if (n < 0 || n > 255)
        fail(e, QStringLiteral("CHR() vuole un codice da 0 a 255"));
    return Value(QString(QChar(n)));
}

Value fnAsc(Args &a, const Env &e)
{
    const QString s = takeText(a[0], e, "ASC");
    // The result is the UTF-16 code, so it can exceed the 255 that CHR() accepts: "€" gives 8364.
    // An empty text gives 0, the same as CHR(0).
    return Value(s.isEmpty() ? 0 : int(s[0].unicode()));
}

// ---- numbers

Value fnStr(Args &a, const Env &e)
{
    const Decimal n = number(a[0], e, "STR");
    // The omitted arguments take the same values as the defaults of expr::str(), which does the
    // rounding and the fitting.
    const int len = a.size() > 1 ? integer(a[1], e, "STR") : 10;
    const int dec = a.size() > 2 ? integer(a[2], e, "STR") : 0;
    return Value(expr::str(n, len, dec));
}

// VAL(text): dBase reading with '.' as the decimal point: leading blanks,
// a sign, digits, '.', digits; it stops at the first other character;
// a text not beginning with a number gives 0.
Value fnVal(Args &a, const Env &e)
{
    const QString s = takeText(a[0], e, "VAL");
    int i = 0;
    const int n = int(s.size());
    while (i < n && s[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // The number is gathered as an integer plus a count of decimals, with no floating point:
    // "-12.5x" reaches units 125 and scale 1, then stops at the x and gives -12.5.
    long long units = 0;
    int scale = 0;
    bool point = false;
    for (; i < n; ++i) {
        const ushort c = s[i].unicode();
        if (c >= '0' && c <= '9') {
            // Reading stops once units holds 18 digits, so the multiplication below stays within
            // long long, and also after 18 decimals. Further digits are dropped, even those before
            // the point.
            if (units > 99999999999999999LL || (point && scale == 18))
                break;
            units = units * 10 + (c - '0');
            if (point)
                ++scale;
        } else if (c == '.' && !point) {
            // Only the first point is accepted; a second one ends the number, so "1.2.3" reads as
            // 1.2.
            point = true;
        } else {
            break;
        }
    }
    return Value(Decimal::fromUnits(negative ? -units : units, scale));
}

// Cuts toward zero, so INT(-2.7) is -2 where FLOOR(-2.7) is -3.
Value fnInt(Args &a, const Env &e) { return Value(number(a[0], e, "INT").truncated(0)); }
Value fnAbs(Args &a, const Env &e)
{
    const Decimal d = number(a[0], e, "ABS");
    return Value(d.isNegative() ? -d : d);
}

Value fnRound(Args &a, const Env &e)
{
    const Decimal d = number(a[0], e, "ROUND");
    // The clamp keeps the power of ten built below at 10^18 or less, which still fits in long
    // long.
    const int places = std::clamp(integer(a[1], e, "ROUND"), -18, 18);
    if (places >= 0)
        return Value(d.rounded(places));
    long long p = 1;
    for (int k = 0; k < -places; ++k)
        p *= 10;
    // Negative places round to tens, hundreds and so on: ROUND(1234, -2) divides by 100 with no
    // decimals, giving 12, and multiplies back to 1200.
    const Decimal scaled = Decimal::divide(d, Decimal(p), 0);
    return Value(scaled * Decimal(p));
}

Value fnFloor(Args &a, const Env &e)
{
    const Decimal d = number(a[0], e, "FLOOR");
    const Decimal t = d.truncated(0);
    // Truncation moves a negative number up, so one is subtracted when a fraction was cut: -2.5
    // truncates to -2 and gives -3, while -2 stays -2.
    return Value(d.isNegative() && t != d ? t - Decimal(1) : t);
}

Value fnCeiling(Args &a, const Env &e)
{
    const Decimal d = number(a[0], e, "CEILING");
    const Decimal t = d.truncated(0);
    // The mirror of fnFloor(): 2.1 truncates to 2 and gives 3, while -2.9 is already right at -2.
    return Value(!d.isNegative() && t != d ? t + Decimal(1) : t);
}

Value fnMod(Args &a, const Env &e)
{
    const Decimal x = number(a[0], e, "MOD"), y = number(a[1], e, "MOD");
    if (y.isZero())
        fail(e, QStringLiteral("divisione per zero"));
    // Both numbers are brought to the larger scale so that their integer units can be compared:
    // MOD(5.5, 2) works on 55 and 20, leaving 15 at scale 1, which is 1.5.
    const int s = std::max(x.scale(), y.scale());
    const Decimal ax = x.withScale(s), ay = y.withScale(s);
    long long r = ax.units() % ay.units();
    // The C++ remainder takes the sign of the dividend, but the result here takes that of the
    // divisor: MOD(-7, 3) turns -1 into 2, and MOD(7, -3) turns 1 into -2. A zero remainder is
    // left alone.
    if (r != 0 && ((r < 0) != (ay.units() < 0)))
        r += ay.units();
    return Value(Decimal::fromUnits(r, s));
}

Value extreme(Args &a, const Env &e, bool wantMax)
{
    int best = 0;
    for (int i = 1; i < a.size(); ++i) {
        const int c = order(a[i], a[best], e);
        // The comparison is strict, so among equal values the earliest argument is returned, in
        // its own type.
        if (wantMax ? c > 0 : c < 0)
            best = i;
    }
    return a[best];
}

Value fnMin(Args &a, const Env &e) { return extreme(a, e, false); }
Value fnMax(Args &a, const Env &e) { return extreme(a, e, true); }

// ---- dates

Value fnDtos(Args &a, const Env &e)
{
    const QDate d = date(a[0], e, "DTOS");
    // The empty date keeps the full width of eight, so key parts that follow it stay aligned, and
    // its blanks sort before any digit.
    if (!d.isValid())
        return Value(QString(8, QLatin1Char(' ')));
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    // The digit arithmetic below holds only for years of up to four digits; other years go through
    // Qt's formatting.
    if (y < 0 || y > 9999)
        return Value(d.toString(QStringLiteral("yyyyMMdd")));
    // The array has no terminator, so the length 8 must be passed to QString, which copies the
    // characters before the array goes out of scope.
    const char16_t out[8] = {
        char16_t('0' + y / 1000), char16_t('0' + y / 100 % 10), char16_t('0' + y / 10 % 10), char16_t('0' + y % 10),
        char16_t('0' + m / 10), char16_t('0' + m % 10), char16_t('0' + day / 10), char16_t('0' + day % 10),
    };
    return Value(QString(reinterpret_cast<const QChar *>(out), 8));
}

// DTOC(date): dd/mm/yyyy, the empty date "  /  /    "; DTOC(date, 1): yyyymmdd.
Value fnDtoc(Args &a, const Env &e)
{
    // Only the value 1 selects the yyyymmdd form; any other second argument is ignored. fnDtos()
    // can take the same argument list because it reads a[0] alone.
    if (a.size() > 1 && integer(a[1], e, "DTOC") == 1)
        return fnDtos(a, e);
    return Value(dateText(date(a[0], e, "DTOC")));
}

Value fnCtod(Args &a, const Env &e)
{
    return Value(text::parseDate(takeText(a[0], e, "CTOD")));
}

Value fnTtoc(Args &a, const Env &e)
{
    // A plain date is shown as midnight of that day, and the empty date as an empty date and time.
    // Null is accepted below, but any other kind is an error.
    if (a[0].kind() == Value::Kind::Date) {
        const QDate d = a[0].toDate();
        return Value(dateTimeText(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime()));
    }
    if (a[0].kind() == Value::Kind::DateTime || a[0].isNull())
        return Value(dateTimeText(a[0].toDateTime()));
    fail(e, QStringLiteral("TTOC() vuole una data e ora"));
}

Value fnTtod(Args &a, const Env &e) { return Value(date(a[0], e, "TTOD")); }

Value fnYear(Args &a, const Env &e)
{
    const QDate d = date(a[0], e, "YEAR");
    // The empty date gives 0 rather than an error, as in MONTH() and DAY().
    return Value(d.isValid() ? d.year() : 0);
}

Value fnMonth(Args &a, const Env &e)
{
    const QDate d = date(a[0], e, "MONTH");
    return Value(d.isValid() ? d.month() : 0);
}

Value fnDay(Args &a, const Env &e)
{
    const QDate d = date(a[0], e, "DAY");
    return Value(d.isValid() ? d.day() : 0);
}

// DATE(): today; DATE(year, month, day): that date (the empty date when invalid).
Value fnDate(Args &a, const Env &e)
{
    if (a.isEmpty())
        return Value(e.context.now().date());
    // The function table can only state a range of 0 to 3 arguments, so one or two arguments get
    // through it and are refused here.
    if (a.size() != 3)
        fail(e, QStringLiteral("DATE() vuole nessun argomento o anno, mese e giorno"));
    return Value(QDate(integer(a[0], e, "DATE"), integer(a[1], e, "DATE"), integer(a[2], e, "DATE")));
}

Value fnDatetime(Args &, const Env &e)
{
    QDateTime t = e.context.now();
    // Drops the milliseconds, so the value holds whole seconds.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return Value(t);
}

Value fnTime(Args &, const Env &e)
{
    return Value(e.context.now().time().toString(QStringLiteral("HH:mm:ss")));
}

// ---- any type

// TRANSFORM(value[, picture]): numbers under a numeric picture (decimal
// comma, thousands point), texts under a text picture ("@!", "!!", "XXX"),
// dates as DTOC, logicals as .T./.F.
Value fnTransform(Args &a, const Env &e)
{
    const QString picture = a.size() > 1 ? takeText(a[1], e, "TRANSFORM") : QString();
    const Value &v = a[0];
    // Numbers go to formatPicture() even when the picture is empty, whereas a text without a
    // picture is returned unchanged.
    if (v.isNumeric())
        return Value(text::formatPicture(v.toDecimal(), picture));
    if (v.isText())
        return Value(picture.isEmpty() ? v.toText() : text::formatTextPicture(v.toText(), picture));
    return Value(displayText(v));
}

// EMPTY(): "", blanks (also tabs and line ends), 0, .F., the empty date, null.
Value fnEmpty(Args &a, const Env &)
{
    if (a[0].isText()) {
        const QString s = a[0].toText();
        for (QChar c : s)
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                return Value(false);
        return Value(true);
    }
    return Value(a[0].isEmpty());
}
Value fnIsnull(Args &a, const Env &) { return Value(a[0].isNull()); }
Value fnNvl(Args &a, const Env &) { return a[0].isNull() ? a[1] : a[0]; }

Value fnBetween(Args &a, const Env &e)
{
    const bool exact = e.context.exact();
    // Both bounds are inclusive. Equality is tested separately from order() because with exact off
    // it is wider: "ROSSI" sorts after "R" but equals it by its beginning, so it still lies within
    // an upper bound of "R".
    const bool geLow = order(a[0], a[1], e) > 0 || equals(a[0], a[1], exact, e);
    const bool leHigh = order(a[0], a[2], e) < 0 || equals(a[0], a[2], exact, e);
    return Value(geLow && leHigh);
}

Value fnInlist(Args &a, const Env &e)
{
    for (int i = 1; i < a.size(); ++i)
        if (equals(a[0], a[i], e.context.exact(), e))
            return Value(true);
    return Value(false);
}

Value fnIif(Args &a, const Env &e)   // only reached through folding; IIF is lazy in the evaluator
{
    return logical(a[0], e, "IIF") ? a[1] : a[2];
}

// Each row holds the name, the least and most arguments (-1 for no upper limit), the function, and
// whether its result depends on the arguments alone. That last value must stay false for functions
// reading e.context, as those using the clock or the exact setting do, because a result computed
// ahead could differ from one at evaluation. Names must be in upper case, since findFunction()
// compares them with an upper-cased name.
const Function kFunctions[] = {
    {"ABS", 1, 1, fnAbs, true},
    {"ALLTRIM", 1, 1, fnAlltrim, true},
    {"ASC", 1, 1, fnAsc, true},
    {"AT", 2, 3, fnAt, true},
    {"BETWEEN", 3, 3, fnBetween, false},   // follows the exact setting
    {"CEILING", 1, 1, fnCeiling, true},
    {"CHR", 1, 1, fnChr, true},
    {"CTOD", 1, 1, fnCtod, true},
    {"DATE", 0, 3, fnDate, false},
    {"DATETIME", 0, 0, fnDatetime, false},
    {"DAY", 1, 1, fnDay, true},
    {"DTOC", 1, 2, fnDtoc, true},
    {"DTOS", 1, 1, fnDtos, true},
    {"EMPTY", 1, 1, fnEmpty, true},
    {"FLOOR", 1, 1, fnFloor, true},
    {"IIF", 3, 3, fnIif, true},
    {"INLIST", 2, -1, fnInlist, false},    // follows the exact setting
    {"INT", 1, 1, fnInt, true},
    {"ISNULL", 1, 1, fnIsnull, true},
    {"LEFT", 2, 2, fnLeft, true},
    {"LEN", 1, 1, fnLen, true},
    {"LOWER", 1, 1, fnLower, true},
    {"LTRIM", 1, 1, fnLtrim, true},
    {"MAX", 2, -1, fnMax, true},
    {"MIN", 2, -1, fnMin, true},
    {"MOD", 2, 2, fnMod, true},
    {"MONTH", 1, 1, fnMonth, true},
    {"NVL", 2, 2, fnNvl, true},
    {"PADC", 2, 3, fnPadc, true},
    {"PADL", 2, 3, fnPadl, true},
    {"PADR", 2, 3, fnPadr, true},
    {"PROPER", 1, 1, fnProper, true},
    {"REPLICATE", 2, 2, fnReplicate, true},
    {"RIGHT", 2, 2, fnRight, true},
    {"ROUND", 2, 2, fnRound, true},
    {"RTRIM", 1, 1, fnRtrim, true},
    {"SPACE", 1, 1, fnSpace, true},
    {"STR", 1, 3, fnStr, true},
    {"STRTRAN", 2, 3, fnStrtran, true},
    {"SUBSTR", 2, 3, fnSubstr, true},
    {"TIME", 0, 0, fnTime, false},
    {"TRANSFORM", 1, 2, fnTransform, true},
    {"TRIM", 1, 1, fnRtrim, true},
    {"TTOC", 1, 1, fnTtoc, true},
    {"TTOD", 1, 1, fnTtod, true},
    {"UPPER", 1, 1, fnUpper, true},
    {"VAL", 1, 1, fnVal, true},
    {"YEAR", 1, 1, fnYear, true},
};

} // namespace

const Function *findFunction(const QString &nameIn)
{
    const QString name = nameIn.toUpper();
    // Full names are tried over the whole table first, so DATE finds its own row although DATETIME
    // begins with it too.
    for (const Function &f : kFunctions)
        if (name == QLatin1String(f.name))
            return &f;
    if (name.size() < 4)
        return nullptr;
    const Function *found = nullptr;
    for (const Function &f : kFunctions) {
        // Any cut of four letters or more works if it fits one row only: "REPL" finds REPLICATE
        // and "DATET" finds DATETIME. A new row can therefore make an abbreviation ambiguous that
        // used to be found.
        if (QLatin1String(f.name).startsWith(name)) {
            if (found)
                return nullptr;   // ambiguous
            found = &f;
        }
    }
    // Null when nothing matched. Otherwise the pointer refers to the static table, so the caller
    // may keep it and must not delete it.
    return found;
}

} // namespace expr::detail
