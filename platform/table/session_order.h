#pragma once
// Orders of a cursor: a key per record, and the record numbers sorted by
// (key, record number), so that ties keep record order. Keys are typed:
// texts compare as if padded with blanks to a common width (so trailing
// blanks never matter), numbers exactly, dates and date-times by their day
// or millisecond count with the empty date first, logicals false first.
#include "platform/expr/expr.h"
#include "platform/text/value.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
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

// How an order holds its text keys: each key a fixed-width byte string
// whose byte order (memcmp) is the order of the texts padded with blanks.
// A character takes one byte, its rank among the characters of a
// single-byte code page sorted by UTF-16 code unit (so that bytes such as
// 0x80 EURO SIGN of 1252 sort where their characters do, not where their
// byte values would); keys with a character outside the page take two
// bytes per character, the code unit itself, big-endian.
class TextRanks {
public:
    // The ranks of the characters of a single-byte code page; nullptr for
    // UTF-8 and for pages the code page layer does not know.
    static const TextRanks *forCodePage(int codePage);
    // Rank of a code unit, or -1 when the page has no such character.
    int rank(char16_t unit) const { return m_rank[unit]; }
    char16_t unit(int rank) const { return m_unit[size_t(rank)]; }
    int size() const { return m_size; }
    // Rank of the character a byte of the page stands for.
    unsigned char byteRank(unsigned char byte) const { return m_byteRank[byte]; }
    // Rank of the upper case of the character of `rank`, or -1 when that is
    // not one character of the page.
    int upperRank(unsigned char rank) const { return m_upperRank[rank]; }

private:
    std::array<std::int16_t, 65536> m_rank{};
    std::array<unsigned char, 256> m_byteRank{};
    std::array<std::int16_t, 256> m_upperRank{};
    std::array<char16_t, 256> m_unit{};
    int m_size = 0;
};

// The key of a text tag made only of stored fields (Expression::keyParts),
// built straight from a record's bytes into UTF-16 code units: the same
// text the expression gives on that row (a C field read as wide as the
// field, padded with blanks; ALLTRIM trimming blanks; UPPER; LEFT; DTOS of
// a D field), without evaluating it.
class KeyBuilder {
public:
    struct Field {
        int offset = 0;   // in the record, the deletion flag being byte 0
        int length = 0;
        char type = 'C';
    };
    using FieldOf = std::function<std::optional<Field>(const QString &alias, const QString &name)>;
    // nullopt when the key has another shape, names something that is not a
    // plain C or D field, or the code page is not a single-byte one.
    static std::optional<KeyBuilder> compile(const std::vector<expr::Expression::KeyPart> &parts,
                                             const FieldOf &fieldOf, int codePage);
    int width() const { return m_width; }          // characters of the widest key, as a rule
    std::vector<Field> fields() const;             // what the key reads of a record
    int capacity() const { return 3 * m_room + 8; }   // code units build() may write
    int build(const char *record, char16_t *out) const;   // returns the key's length
    // The same key written straight as ranks of the code page (TextRanks),
    // padded with the blank's rank to `width`. False, with `out` left in
    // any state, when the key is wider than `width` or a character has no
    // single rank (an upper case outside the page, a date out of range):
    // build() gives that key.
    bool rank(const char *record, unsigned char *out, int width) const;

private:
    struct Part {
        Field field;
        std::vector<expr::Expression::KeyStep> steps;
    };
    std::vector<Part> m_parts;
    const char16_t *m_upperHalf = nullptr;
    const TextRanks *m_ranks = nullptr;
    int m_width = 0;
    int m_room = 0;   // characters of the fields before LEFT cuts them
};

class Order {
public:
    enum class Kind { Text, Number, Count };   // Count: dates, date-times, logicals

    QString name;          // tag name; empty for a column order
    QString source;        // key expression (tags)
    std::optional<expr::Expression> expression;   // tags
    std::optional<KeyBuilder> builder;            // tags whose keys come straight from the record
    int field = -1;        // column orders
    bool descending = false;
    Kind kind = Kind::Text;

    // Kind of a key value.
    static Kind kindOf(const Value &v);

    // Key storage, indexed by record number - 1.
    int size() const { return int(m_sorted.size()); }
    int at(int pos) const { return m_sorted[size_t(pos)]; }
    const std::vector<int> &sorted() const { return m_sorted; }

    // The code page whose characters text keys are ranked by (see TextRanks).
    void setCodePage(int codePage);
    // Orders are built when first needed; until then update() does nothing.
    bool built() const { return m_built; }
    // Replaces all keys (keys[i] is the key of record i + 1) and sorts.
    void build(std::vector<Value> keys);
    // The same for text keys given as code units: start(n, width) for n
    // records of keys expected up to `width` characters, setText for each
    // record, then finish() sorts.
    void start(int records, int width);
    void setText(int recno, const char16_t *units, int length);
    // Between start() and finish(): where the key of `recno` (a record
    // start() counted) goes while keys take one byte a character, for a
    // KeyBuilder to rank() into at textWidth(); nullptr otherwise.
    unsigned char *rankedKey(int recno);
    int textWidth() const { return m_width; }
    void finish();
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
    // Whether a key lies from `from` to `to`, both included (not prefixes).
    bool holdsBetween(const Probe &from, const Probe &to) const;

    // The key of one record, while building (after start()).
    void store(int recno, const Value &key);
    // A count key given as its count (dates, date-times, logicals).
    void storeCount(int recno, std::int64_t count);
    // The same key as record `other`'s, stored already (numbers and counts).
    void storeLike(int recno, int other);
    // The count keys of records 1 .. counts.size() at once, in place of
    // any stored for them (dates, date-times, logicals).
    void storeCounts(std::vector<std::int64_t> counts);

private:
    // Text keys: the bytes of record `recno`, its text (with the blanks it
    // was padded with), and the layout changes a wider or foreign key needs.
    const unsigned char *keyBytes(int recno) const { return m_bytes.data() + size_t(recno - 1) * stride(); }
    size_t stride() const { return size_t(m_width) * size_t(m_ranks ? 1 : 2); }
    QString keyText(int recno) const;
    bool encode(const char16_t *units, int length, unsigned char *out) const;
    void relayout(int width, bool twoBytes);
    void sortKeys();
    void sortTextKeys();
    bool sortWholeKeys();   // numbers and counts; false when their keys do not fit
    int compareRec(int a, int b) const;           // full ordering incl. recno and direction
    int compareKeys(int a, int b) const;          // keys only, ascending
    int compareProbe(int recno, const Probe &p, bool prefix) const;   // key vs probe, ascending
    bool less(int a, int b) const { return compareRec(a, b) < 0; }

    const TextRanks *m_pageRanks = nullptr;   // the table's code page
    const TextRanks *m_ranks = nullptr;       // while keys take one byte a character
    int m_width = 0;                          // characters of every text key
    std::vector<unsigned char> m_bytes;
    size_t m_textRows = 0;
    bool m_built = false;
    std::vector<Decimal> m_number;
    std::vector<std::int64_t> m_count;
    std::vector<int> m_sorted;
};

} // namespace tbl::detail
