#include "platform/table/session_order.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace tbl::detail {
namespace {

constexpr std::int64_t kEmptyCount = std::numeric_limits<std::int64_t>::min();

QString textOf(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Text: return v.toText();
    case Value::Kind::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(8, QLatin1Char(' '));
    }
    case Value::Kind::DateTime: {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? t.toString(QStringLiteral("yyyyMMddHHmmss")) : QString(14, QLatin1Char(' '));
    }
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: return v.toDecimal().toString();
    case Value::Kind::Logical: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default: return {};
    }
}

std::int64_t countOf(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? d.toJulianDay() : kEmptyCount;
    }
    case Value::Kind::DateTime: {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? t.toMSecsSinceEpoch() : kEmptyCount;
    }
    case Value::Kind::Logical: return v.toBool() ? 1 : 0;
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: return v.toDecimal().wholePart();
    default: return kEmptyCount;
    }
}

} // namespace

int comparePadded(const QString &a, const QString &b)
{
    const qsizetype na = a.size(), nb = b.size();
    const qsizetype n = std::min(na, nb);
    const QChar *pa = a.constData(), *pb = b.constData();
    // The common part by code unit (Qt's vectorised comparison).
    const int c = QStringView(pa, n).compare(QStringView(pb, n), Qt::CaseSensitive);
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (na > nb) {
        for (qsizetype i = n; i < na; ++i)
            if (pa[i] != QLatin1Char(' '))
                return pa[i].unicode() < u' ' ? -1 : 1;
    } else {
        for (qsizetype i = n; i < nb; ++i)
            if (pb[i] != QLatin1Char(' '))
                return pb[i].unicode() < u' ' ? 1 : -1;
    }
    return 0;
}

int comparePrefix(const QString &key, const QString &probe)
{
    const qsizetype n = probe.size();
    const qsizetype nk = std::min(key.size(), n);
    const QChar *pk = key.constData(), *pp = probe.constData();
    for (qsizetype i = 0; i < nk; ++i)
        if (pk[i] != pp[i])
            return pk[i].unicode() < pp[i].unicode() ? -1 : 1;
    for (qsizetype i = nk; i < n; ++i)
        if (pp[i] != QLatin1Char(' '))
            return u' ' < pp[i].unicode() ? -1 : 1;
    return 0;
}

Order::Kind Order::kindOf(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: return Kind::Number;
    case Value::Kind::Date:
    case Value::Kind::DateTime:
    case Value::Kind::Logical: return Kind::Count;
    default: return Kind::Text;
    }
}

void Order::store(int recno, const Value &key)
{
    const size_t i = size_t(recno - 1);
    switch (kind) {
    case Kind::Text:
        if (m_text.size() <= i)
            m_text.resize(i + 1);
        m_text[i] = textOf(key);
        break;
    case Kind::Number:
        if (m_number.size() <= i)
            m_number.resize(i + 1);
        m_number[i] = key.toDecimal();
        break;
    case Kind::Count:
        if (m_count.size() <= i)
            m_count.resize(i + 1);
        m_count[i] = countOf(key);
        break;
    }
}

int Order::compareKeys(int a, int b) const
{
    const size_t ia = size_t(a - 1), ib = size_t(b - 1);
    switch (kind) {
    case Kind::Text: return comparePadded(m_text[ia], m_text[ib]);
    case Kind::Number: {
        const auto c = m_number[ia] <=> m_number[ib];
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Count: return m_count[ia] < m_count[ib] ? -1 : (m_count[ia] > m_count[ib] ? 1 : 0);
    }
    return 0;
}

int Order::compareRec(int a, int b) const
{
    int c = compareKeys(a, b);
    if (descending)
        c = -c;
    if (c != 0)
        return c;
    return a < b ? -1 : (a > b ? 1 : 0);   // ties keep record order
}

void Order::build(std::vector<Value> keys)
{
    clear();
    const int n = int(keys.size());
    switch (kind) {
    case Kind::Text: m_text.reserve(size_t(n)); break;
    case Kind::Number: m_number.reserve(size_t(n)); break;
    case Kind::Count: m_count.reserve(size_t(n)); break;
    }
    for (int i = 0; i < n; ++i)
        store(i + 1, keys[size_t(i)]);
    keys.clear();
    m_sorted.resize(size_t(n));
    std::iota(m_sorted.begin(), m_sorted.end(), 1);
    // (key, record number) is a total order: no stable sort needed.
    std::sort(m_sorted.begin(), m_sorted.end(), [this](int a, int b) { return less(a, b); });
}

void Order::clear()
{
    m_text.clear();
    m_number.clear();
    m_count.clear();
    m_sorted.clear();
}

int Order::positionOf(int recno) const
{
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), recno,
                               [this](int a, int b) { return less(a, b); });
    if (it != m_sorted.end() && *it == recno)
        return int(it - m_sorted.begin());
    // Should not happen; fall back to a linear search.
    auto lin = std::find(m_sorted.begin(), m_sorted.end(), recno);
    return lin == m_sorted.end() ? -1 : int(lin - m_sorted.begin());
}

void Order::update(int recno, const Value &key)
{
    const bool isNew = recno > int(m_sorted.size());
    if (!isNew) {
        const size_t i = size_t(recno - 1);
        switch (kind) {   // the same key: the row keeps its place
        case Kind::Text:
            if (m_text[i] == textOf(key))
                return;
            break;
        case Kind::Number:
            if (m_number[i] == key.toDecimal())
                return;
            break;
        case Kind::Count:
            if (m_count[i] == countOf(key))
                return;
            break;
        }
        const int pos = positionOf(recno);
        if (pos >= 0)
            m_sorted.erase(m_sorted.begin() + pos);
    }
    store(recno, key);
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), recno,
                               [this](int a, int b) { return less(a, b); });
    m_sorted.insert(it, recno);
}

Order::Probe Order::probeOf(const Value &v) const
{
    Probe p;
    switch (kind) {
    case Kind::Text: p.text = textOf(v); break;
    case Kind::Number:
        if (v.isText())
            p.number = Decimal::parse(v.toText().trimmed()).value_or(Decimal());
        else
            p.number = v.toDecimal();
        break;
    case Kind::Count: p.count = countOf(v); break;
    }
    return p;
}

int Order::compareProbe(int recno, const Probe &p, bool prefix) const
{
    const size_t i = size_t(recno - 1);
    switch (kind) {
    case Kind::Text: return prefix ? comparePrefix(m_text[i], p.text) : comparePadded(m_text[i], p.text);
    case Kind::Number: {
        const auto c = m_number[i] <=> p.number;
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Count: return m_count[i] < p.count ? -1 : (m_count[i] > p.count ? 1 : 0);
    }
    return 0;
}

int Order::lowerBound(const Probe &p, bool prefix) const
{
    // In an ascending order the keys below the probe come first; in a
    // descending one the keys above it.
    auto it = std::partition_point(m_sorted.begin(), m_sorted.end(), [&](int r) {
        const int c = compareProbe(r, p, prefix);
        return descending ? c > 0 : c < 0;
    });
    if (it == m_sorted.end() || compareProbe(*it, p, prefix) != 0)
        return -1;
    return int(it - m_sorted.begin());
}

bool Order::matches(int recno, const Probe &probe, bool prefix) const
{
    return compareProbe(recno, probe, prefix) == 0;
}

} // namespace tbl::detail
