#pragma once
// One value of a table field, an expression or a global: the types a
// dBase-family table holds, plus "no value" (an empty date, a null field).
#include "platform/text/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <variant>

namespace text {

class Value {
public:
    enum class Kind { Null, Text, Number, Logical, Date, DateTime, Integer, Double, Binary };

    Value() = default;                                   // Null
    Value(const QString &s) : m_v(s) {}                  // NOLINT
    Value(const char *s) : m_v(QString::fromUtf8(s)) {}  // NOLINT
    Value(const Decimal &d) : m_v(d) {}                  // NOLINT
    Value(bool b) : m_v(b) {}                            // NOLINT
    Value(const QDate &d) : m_v(d) {}                    // NOLINT (an invalid QDate is the empty date)
    Value(const QDateTime &t) : m_v(t) {}                // NOLINT
    Value(int i) : m_v(qint32(i)) {}                     // NOLINT
    Value(double d) : m_v(d) {}                          // NOLINT
    Value(const QByteArray &b) : m_v(b) {}               // NOLINT

    Kind kind() const { return static_cast<Kind>(m_v.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }
    bool isNumeric() const { return kind() == Kind::Number || kind() == Kind::Integer || kind() == Kind::Double; }

    // Typed reads; a value of another kind converts where that is obvious
    // (number kinds among themselves, date-time to its date) and otherwise
    // gives the type's empty value ("", 0, false, the empty date).
    QString toText() const;
    Decimal toDecimal() const;
    bool toBool() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    qint32 toInt() const;
    double toDouble() const;
    QByteArray toBinary() const;

    // Empty in the sense of the EMPTY() function: "", blanks, 0, false,
    // the empty date, null.
    bool isEmpty() const;

    friend bool operator==(const Value &a, const Value &b);

private:
    std::variant<std::monostate, QString, Decimal, bool, QDate, QDateTime, qint32, double, QByteArray> m_v;
};

} // namespace text
