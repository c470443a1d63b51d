#pragma once
// Orders of a cursor: a key per record, and the record numbers sorted by
// (key, record number), so that ties keep record order. Keys are typed:
// texts compare as if padded with blanks to a common width (so trailing
// blanks never matter), numbers exactly, dates and date-times by their day
// or millisecond count with the empty date first, logicals false first.
#include "platform/expr/expr.h"
#include "platform/text/value.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tbl::detail {

using text::Decimal;
using text::Value;

// Ordering of two texts padded with blanks to the same width.
int comparePadded(const QString &a, const QString &b);
// The first `n` characters of `key`, padded with blanks, against `probe`
// (which is `n` characters long): the prefix comparison of a seek.
int comparePrefix(const QString &key, const QString &probe);

class Order {
public:
    enum class Kind { Text, Number, Count };   // Count: dates, date-times, logicals

    QString name;          // tag name; empty for a column order
    QString source;        // key expression (tags)
    std::optional<expr::Expression> expression;   // tags
    int field = -1;        // column orders
    bool descending = false;
    Kind kind = Kind::Text;

    // Kind of a key value.
    static Kind kindOf(const Value &v);

    // Key storage, indexed by record number - 1.
    int size() const { return int(m_sorted.size()); }
    int at(int pos) const { return m_sorted[size_t(pos)]; }
    const std::vector<int> &sorted() const { return m_sorted; }

    // Replaces all keys (keys[i] is the key of record i + 1) and sorts.
    void build(std::vector<Value> keys);
    // The key of `recno` changed (or the record is new: recno == size()+1).
    void update(int recno, const Value &key);
    void clear();
    // Position of `recno` in the sorted sequence.
    int positionOf(int recno) const;

    // A seek value turned into this order's kind of key.
    struct Probe {
        QString text;
        Decimal number;
        std::int64_t count = 0;
    };
    Probe probeOf(const Value &v) const;
    // First position whose key matches `probe` (prefix: the key begins with
    // it; otherwise equal apart from trailing blanks), or -1.
    int lowerBound(const Probe &probe, bool prefix) const;
    bool matches(int recno, const Probe &probe, bool prefix) const;

private:
    void store(int recno, const Value &key);
    int compareRec(int a, int b) const;           // full ordering incl. recno and direction
    int compareKeys(int a, int b) const;          // keys only, ascending
    int compareProbe(int recno, const Probe &p, bool prefix) const;   // key vs probe, ascending
    bool less(int a, int b) const { return compareRec(a, b) < 0; }

    std::vector<QString> m_text;
    std::vector<Decimal> m_number;
    std::vector<std::int64_t> m_count;
    std::vector<int> m_sorted;
};

} // namespace tbl::detail
