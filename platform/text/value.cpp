#include "platform/text/value.h"

#include <cmath>

namespace text {

QString Value::toText() const
{
    if (auto p = std::get_if<QString>(&m_v))
        return *p;
    return {};
}

Decimal Value::toDecimal() const
{
    switch (kind()) {
    case Kind::Number: return std::get<Decimal>(m_v);
    case Kind::Integer: return Decimal(static_cast<long long>(std::get<qint32>(m_v)));
    case Kind::Double: return Decimal::fromDouble(std::get<double>(m_v));
    default: return {};
    }
}

bool Value::toBool() const
{
    if (auto p = std::get_if<bool>(&m_v))
        return *p;
    return false;
}

QDate Value::toDate() const
{
    if (auto p = std::get_if<QDate>(&m_v))
        return *p;
    if (auto p = std::get_if<QDateTime>(&m_v))
        return p->isValid() ? p->date() : QDate();
    return {};
}

QDateTime Value::toDateTime() const
{
    if (auto p = std::get_if<QDateTime>(&m_v))
        return *p;
    if (auto p = std::get_if<QDate>(&m_v))
        return p->isValid() ? QDateTime(*p, QTime(0, 0)) : QDateTime();
    return {};
}

qint32 Value::toInt() const
{
    switch (kind()) {
    case Kind::Integer: return std::get<qint32>(m_v);
    case Kind::Number: return static_cast<qint32>(std::get<Decimal>(m_v).rounded(0).wholePart());
    case Kind::Double: return static_cast<qint32>(std::llround(std::get<double>(m_v)));
    default: return 0;
    }
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Double: return std::get<double>(m_v);
    case Kind::Integer: return std::get<qint32>(m_v);
    case Kind::Number: return std::get<Decimal>(m_v).toDouble();
    default: return 0;
    }
}

QByteArray Value::toBinary() const
{
    if (auto p = std::get_if<QByteArray>(&m_v))
        return *p;
    return {};
}

bool Value::isEmpty() const
{
    switch (kind()) {
    case Kind::Null: return true;
    case Kind::Text: return std::get<QString>(m_v).trimmed().isEmpty();
    case Kind::Number: return std::get<Decimal>(m_v).isZero();
    case Kind::Logical: return !std::get<bool>(m_v);
    case Kind::Date: return !std::get<QDate>(m_v).isValid();
    case Kind::DateTime: return !std::get<QDateTime>(m_v).isValid();
    case Kind::Integer: return std::get<qint32>(m_v) == 0;
    case Kind::Double: return std::get<double>(m_v) == 0.0;
    case Kind::Binary: return std::get<QByteArray>(m_v).isEmpty();
    }
    return true;
}

bool operator==(const Value &a, const Value &b)
{
    if (a.isNumeric() && b.isNumeric())
        return a.toDecimal() == b.toDecimal();
    if (a.kind() == Value::Kind::Date && b.kind() == Value::Kind::Date)
        return a.toDate() == b.toDate() || (!a.toDate().isValid() && !b.toDate().isValid());
    return a.m_v == b.m_v;
}

} // namespace text
