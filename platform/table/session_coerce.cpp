// The coercion table of stores and copies. A value is first turned into the
// kind of the target field, then the store rules of the file layer apply
// (texts cut to the width, numbers rounded half away from zero to the
// field's decimals, a number too large for its field is an error).
//
//  source \ target | C (text)              | M (memo)     | N (number)        | I (integer)       | D (date)          | T (date-time)      | L (logical)
//  ----------------+-----------------------+--------------+-------------------+-------------------+-------------------+--------------------+------------
//  C / M text      | cut to the width      | as it is     | read as a number* | read, rounded*    | read dd/mm/yyyy** | read dd/mm/yyyy    | false
//                  |                       |              |                   |                   |                   | [hh:mm[:ss]]**     |
//  N number        | its digits, "." point;| its digits   | rounded to the    | rounded to units  | empty date        | empty              | false
//                  | too wide: all "*"     |              | field's decimals  |                   |                   |                    |
//  I integer       | as N                  | as N         | as N              | as it is          | empty date        | empty              | false
//  D date          | dd/mm/yyyy, cut;      | dd/mm/yyyy   | 0                 | 0                 | as it is          | the date at 00:00  | false
//                  | empty date: blank     |              |                   |                   |                   |                    |
//  T date-time     | dd/mm/yyyy hh:mm:ss,  | the same     | 0                 | 0                 | its date          | as it is           | false
//                  | cut; empty: blank     |              |                   |                   |                   |                    |
//  L logical       | "T" or "F"            | "T" or "F"   | 0                 | 0                 | empty date        | empty              | as it is
//  no value        | blank                 | blank        | 0                 | 0                 | empty date        | empty              | false
//
//  *  as the VAL function reads: leading blanks skipped, an optional sign,
//     digits, "." and decimals; reading stops at the first other character;
//     a text that does not begin with a number reads 0.
//  ** a text that is not such a date gives the empty date.
//
// The principle: every value has a text form; numbers come only from
// numbers or texts; dates from dates, date-times or texts; a logical only
// from a logical. So a value of another kind gives the target's empty value.
#include "platform/table/session.h"

#include "platform/text/picture.h"

#include <QRegularExpression>

namespace tbl {
namespace {

// The number at the start of `t`, as VAL reads it.
Decimal readVal(const QString &t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && t[i].isSpace())
        ++i;
    QString s;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        if (t[i] == QLatin1Char('-'))
            s += QLatin1Char('-');
        ++i;
    }
    bool digits = false;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        s += t[i++];
        digits = true;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        QString dec;
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128 && dec.size() < 18)
            dec += t[i++];
        if (!dec.isEmpty()) {
            if (!digits)
                s += QLatin1Char('0');
            s += QLatin1Char('.') + dec;
            digits = true;
        }
    }
    if (!digits)
        return Decimal();
    // Keep to what a Decimal holds: 18 significant digits.
    return Decimal::parse(s).value_or(Decimal());
}

Decimal numberOf(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: return v.toDecimal();
    case Value::Kind::Text: return readVal(v.toText());
    default: return Decimal();
    }
}

QString dateTimeText(const QDateTime &t)
{
    if (!t.isValid())
        return {};
    return text::formatDate(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
}

// Text form of a value; `width` > 0 for a C field (numbers that do not fit
// show as asterisks, like STR).
QString textOf(const Value &v, int width)
{
    switch (v.kind()) {
    case Value::Kind::Text: return v.toText();
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: {
        const QString s = v.toDecimal().toString();
        if (width > 0 && s.size() > width)
            return QString(width, QLatin1Char('*'));
        return s;
    }
    case Value::Kind::Logical: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case Value::Kind::Date: return v.toDate().isValid() ? text::formatDate(v.toDate()) : QString();
    case Value::Kind::DateTime: return dateTimeText(v.toDateTime());
    case Value::Kind::Binary: return QString::fromLatin1(v.toBinary());
    case Value::Kind::Null: return {};
    }
    return {};
}

QDate dateOf(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Date:
    case Value::Kind::DateTime: return v.toDate();
    case Value::Kind::Text: {
        bool ok = false;
        const QDate d = text::parseDate(v.toText().trimmed(), &ok);
        return ok ? d : QDate();
    }
    default: return QDate();
    }
}

QDateTime dateTimeOf(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::DateTime: return v.toDateTime();
    case Value::Kind::Date: return v.toDate().isValid() ? QDateTime(v.toDate(), QTime(0, 0)) : QDateTime();
    case Value::Kind::Text: {
        const QString t = v.toText().trimmed();
        static const QRegularExpression re(
            QStringLiteral("^(\\d{1,2}/\\d{1,2}/\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
        const auto m = re.match(t);
        if (!m.hasMatch())
            return QDateTime();
        bool ok = false;
        const QDate d = text::parseDate(m.captured(1), &ok);
        if (!ok || !d.isValid())
            return QDateTime();
        QTime time(0, 0);
        if (!m.captured(2).isEmpty()) {
            time = QTime(m.captured(2).toInt(), m.captured(3).toInt(),
                         m.captured(4).isEmpty() ? 0 : m.captured(4).toInt());
            if (!time.isValid())
                return QDateTime();
        }
        return QDateTime(d, time);
    }
    default: return QDateTime();
    }
}

} // namespace

Value coerceValue(const FieldDef &target, const Value &value)
{
    switch (target.type) {
    case 'C':
    case 'V':
        if (target.binary && value.kind() == Value::Kind::Binary)
            return value;
        return Value(textOf(value, target.length));
    case 'M':
        if (target.binary && value.kind() == Value::Kind::Binary)
            return value;
        return Value(textOf(value, 0));
    case 'N':
    case 'F':
    case 'Y': return Value(numberOf(value));
    case 'I': {
        const Decimal d = numberOf(value).rounded(0);
        const long long w = d.wholePart();
        if (w > std::numeric_limits<qint32>::max() || w < std::numeric_limits<qint32>::min())
            throw TableError(TableError::Kind::ValueTooLarge,
                             QStringLiteral("Il valore %1 non entra nel campo %2").arg(d.toString(), target.name));
        return Value(int(w));
    }
    case 'B':
        return Value(numberOf(value).toDouble());
    case 'D': return Value(dateOf(value));
    case 'T': return Value(dateTimeOf(value));
    case 'L': return value.kind() == Value::Kind::Logical ? value : Value(false);
    default: return value;
    }
}

} // namespace tbl
