#pragma once
// Readable QString, QDate and number values in the messages of failing tests.
#include <QDate>
#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")).toStdString() : std::string("(data vuota)"));
}

#include "platform/text/decimal.h"
#include "platform/text/rational.h"

// Readable numbers too: a Decimal as its digits, a Rational to ten decimals
// with its fraction when that is short.
namespace text {
inline void PrintTo(const Decimal &d, std::ostream *os) { *os << d.toString().toStdString(); }
inline void PrintTo(const Rational &r, std::ostream *os)
{
    *os << r.describe(10).toStdString();
    const QString f = r.toString();
    if (f.size() <= 60)
        *os << " (" << f.toStdString() << ")";
}
} // namespace text
