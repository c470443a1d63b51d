#pragma once
// Readable QString and QDate values in the messages of failing tests.
#include <QDate>
#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")).toStdString() : std::string("(data vuota)"));
}
