#include "platform/table/session_order.h"

#include "platform/table/dbf_format.h"
#include "platform/text/codepage.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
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

const TextRanks *TextRanks::forCodePage(int codePage)
{
    static std::map<int, std::unique_ptr<TextRanks>> pages;
    auto it = pages.find(codePage);
    if (it != pages.end())
        return it->second.get();
    std::unique_ptr<TextRanks> r;
    if (const char16_t *upper = text::upperHalf(codePage)) {
        r = std::make_unique<TextRanks>();
        std::vector<char16_t> units;
        for (int b = 0; b < 256; ++b)
            units.push_back(b < 0x80 ? char16_t(b) : upper[b - 0x80]);
        std::sort(units.begin(), units.end());
        units.erase(std::unique(units.begin(), units.end()), units.end());
        r->m_rank.fill(-1);
        for (size_t i = 0; i < units.size(); ++i) {
            r->m_rank[units[i]] = std::int16_t(i);
            r->m_unit[i] = units[i];
        }
        r->m_size = int(units.size());
        for (int b = 0; b < 256; ++b)
            r->m_byteRank[size_t(b)] = static_cast<unsigned char>(r->m_rank[b < 0x80 ? char16_t(b) : upper[b - 0x80]]);
        for (size_t i = 0; i < units.size(); ++i) {
            const QString up = QString(QChar(units[i])).toUpper();
            r->m_upperRank[i] = up.size() == 1 ? r->m_rank[up.at(0).unicode()] : std::int16_t(-1);
        }
    }
    return pages.emplace(codePage, std::move(r)).first->second.get();
}

std::optional<KeyBuilder> KeyBuilder::compile(const std::vector<expr::Expression::KeyPart> &parts,
                                              const FieldOf &fieldOf, int codePage)
{
    using Step = expr::Expression::KeyStep::Kind;
    KeyBuilder b;
    b.m_upperHalf = text::upperHalf(codePage);
    b.m_ranks = TextRanks::forCodePage(codePage);
    if (parts.empty() || !b.m_upperHalf)
        return std::nullopt;
    for (const auto &p : parts) {
        const std::optional<Field> f = fieldOf(p.alias, p.name);
        if (!f || (f->type != 'C' && f->type != 'D'))
            return std::nullopt;
        int width = f->type == 'D' ? 8 : f->length;
        for (size_t i = 0; i < p.steps.size(); ++i) {
            // DTOS turns a date into text and applies to nothing else.
            if ((p.steps[i].kind == Step::Dtos) != (f->type == 'D' && i == 0))
                return std::nullopt;
            if (p.steps[i].kind == Step::Left)
                width = std::min(width, p.steps[i].count);
        }
        if (f->type == 'D' && (p.steps.empty() || p.steps[0].kind != Step::Dtos))
            return std::nullopt;   // a date is not a text: the '+' of the expression decides
        b.m_parts.push_back({*f, p.steps});
        b.m_width += width;
        b.m_room += f->type == 'D' ? 8 : f->length;
    }
    return b;
}

namespace {

// DTOS of a stored D field, as code units: the digits of a valid date,
// blanks for the empty date and for bytes that are no date.
int dtosUnits(const char *p, char16_t *seg)
{
    const bool valid = dbfformat::isDateDigits(p);
    for (int k = 0; k < 8; ++k)
        seg[k] = valid ? char16_t(p[k]) : u' ';
    return 8;
}

// Bytes [0, length) of a C field less its trailing blanks and NULs.
int usedLength(const char *p, int length)
{
    int used = length;
    // Eight bytes at a time while each is a blank or a NUL (0x20 / 0x00).
    while (used >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + used - 8, 8);
        if ((w & 0xDFDFDFDFDFDFDFDFull) != 0)
            break;
        used -= 8;
    }
    while (used > 0 && (p[used - 1] == ' ' || p[used - 1] == '\0'))
        --used;
    return used;
}

} // namespace

std::vector<KeyBuilder::Field> KeyBuilder::fields() const
{
    std::vector<Field> out;
    for (const Part &part : m_parts)
        out.push_back(part.field);
    return out;
}

bool KeyBuilder::rank(const char *record, unsigned char *out, int width) const
{
    using Step = expr::Expression::KeyStep::Kind;
    const TextRanks &t = *m_ranks;
    const unsigned char blank = t.byteRank(' ');
    int n = 0;
    for (const Part &part : m_parts) {
        // The part's text is its bytes [0, used) and blanks up to `length`
        // (a field as build() reads it; DTOS is eight digits or blanks).
        const char *p = record + part.field.offset;
        int length = part.field.length;
        int used = 0;
        if (part.field.type == 'D') {
            length = 8;
            used = dbfformat::isDateDigits(p) ? 8 : 0;
        } else {
            used = usedLength(p, length);
        }
        // The steps cut a window [from, len) of it; UPPER maps characters
        // one by one (and blanks to blanks), so it can be applied to what
        // is left of the window at the end.
        int from = 0, len = length;
        bool upper = false;
        for (const auto &step : part.steps) {
            switch (step.kind) {
            case Step::Dtos: break;
            case Step::Left: len = std::min(len, from + std::max(0, step.count)); break;
            case Step::Alltrim: {
                int end = std::min(len, used);
                while (from < end && p[from] == ' ')
                    ++from;
                while (end > from && p[end - 1] == ' ')
                    --end;
                len = std::max(from, end);
                break;
            }
            case Step::Upper: upper = true; break;
            }
        }
        if (len - from > width - n)
            return false;
        const int stored = std::max(0, std::min(len, used) - from);
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(p + from);
        if (upper) {
            for (int k = 0; k < stored; ++k) {
                const int r = t.upperRank(t.byteRank(bytes[k]));
                if (r < 0)
                    return false;
                out[n + k] = static_cast<unsigned char>(r);
            }
        } else {
            for (int k = 0; k < stored; ++k)
                out[n + k] = t.byteRank(bytes[k]);
        }
        std::memset(out + n + stored, blank, size_t(len - from - stored));
        n += len - from;
    }
    std::memset(out + n, blank, size_t(width - n));
    return true;
}

int KeyBuilder::build(const char *record, char16_t *out) const
{
    using Step = expr::Expression::KeyStep::Kind;
    int n = 0;
    for (const Part &part : m_parts) {
        const char *p = record + part.field.offset;
        char16_t *seg = out + n;
        int len = 0;
        if (part.field.type == 'D') {
            len = dtosUnits(p, seg);
        } else {
            // As read (trailing blanks and NULs dropped), then padded with
            // blanks to the field's width.
            const int used = usedLength(p, part.field.length);
            for (int k = 0; k < used; ++k) {
                const unsigned char c = static_cast<unsigned char>(p[k]);
                seg[k] = c < 0x80 ? char16_t(c) : m_upperHalf[c - 0x80];
            }
            std::fill(seg + used, seg + part.field.length, u' ');
            len = part.field.length;
        }
        for (const auto &step : part.steps) {
            switch (step.kind) {
            case Step::Dtos: break;
            case Step::Left: len = std::min(len, std::max(0, step.count)); break;
            case Step::Alltrim: {
                int from = 0;
                while (from < len && seg[from] == u' ')
                    ++from;
                while (len > from && seg[len - 1] == u' ')
                    --len;
                if (from > 0)
                    std::copy(seg + from, seg + len, seg);
                len -= from;
                break;
            }
            case Step::Upper: {
                bool ascii = true;
                for (int k = 0; k < len; ++k) {
                    const char16_t c = seg[k];
                    if (c >= 0x80)
                        ascii = false;
                    else if (c >= 'a' && c <= 'z')
                        seg[k] = char16_t(c - 32);
                }
                if (!ascii) {
                    const QString up = QString::fromUtf16(seg, len).toUpper();
                    std::copy(up.utf16(), up.utf16() + up.size(), seg);
                    len = int(up.size());
                }
                break;
            }
            }
        }
        n += len;
    }
    return n;
}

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
    case Kind::Text: {
        const QString t = textOf(key);
        setText(recno, reinterpret_cast<const char16_t *>(t.constData()), int(t.size()));
        break;
    }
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

void Order::storeCount(int recno, std::int64_t count)
{
    const size_t i = size_t(recno - 1);
    if (m_count.size() <= i)
        m_count.resize(i + 1);
    m_count[i] = count;
}

void Order::storeCounts(std::vector<std::int64_t> counts)
{
    if (m_count.size() > counts.size())
        std::copy(m_count.begin() + std::ptrdiff_t(counts.size()), m_count.end(), std::back_inserter(counts));
    m_count = std::move(counts);
}

void Order::storeLike(int recno, int other)
{
    const size_t i = size_t(recno - 1), j = size_t(other - 1);
    if (kind == Kind::Number) {
        if (m_number.size() <= i)
            m_number.resize(i + 1);
        m_number[i] = m_number[j];
    } else if (kind == Kind::Count) {
        if (m_count.size() <= i)
            m_count.resize(i + 1);
        m_count[i] = m_count[j];
    }
}

int Order::compareKeys(int a, int b) const
{
    const size_t ia = size_t(a - 1), ib = size_t(b - 1);
    switch (kind) {
    case Kind::Text: {
        const int c = std::memcmp(keyBytes(a), keyBytes(b), stride());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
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

void Order::setCodePage(int codePage) { m_pageRanks = TextRanks::forCodePage(codePage); }

void Order::build(std::vector<Value> keys)
{
    const int n = int(keys.size());
    if (kind != Kind::Text) {
        clear();
        if (kind == Kind::Number)
            m_number.reserve(size_t(n));
        else
            m_count.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            store(i + 1, keys[size_t(i)]);
        keys.clear();
        sortKeys();
        return;
    }
    // The texts first, so that the keys are laid out once at their width.
    std::vector<QString> texts;
    texts.reserve(size_t(n));
    int width = 0;
    for (int i = 0; i < n; ++i) {
        texts.push_back(textOf(keys[size_t(i)]));
        width = std::max(width, int(texts.back().size()));
    }
    keys.clear();
    start(n, width);
    for (int i = 0; i < n; ++i)
        setText(i + 1, reinterpret_cast<const char16_t *>(texts[size_t(i)].constData()), int(texts[size_t(i)].size()));
    finish();
}

void Order::start(int records, int width)
{
    clear();
    m_ranks = m_pageRanks;
    m_width = std::max(0, width);
    m_textRows = size_t(std::max(0, records));
    // Blank keys until set.
    m_bytes.assign(m_textRows * stride(), m_ranks ? static_cast<unsigned char>(m_ranks->rank(u' ')) : 0);
    if (!m_ranks) {
        for (size_t i = 1; i < m_bytes.size(); i += 2)
            m_bytes[i] = ' ';
    }
}

void Order::finish() { sortKeys(); }

bool Order::encode(const char16_t *units, int length, unsigned char *out) const
{
    if (length > m_width)
        return false;
    if (m_ranks) {
        for (int k = 0; k < length; ++k) {
            const int r = m_ranks->rank(units[k]);
            if (r < 0)
                return false;
            out[k] = static_cast<unsigned char>(r);
        }
        std::memset(out + length, m_ranks->rank(u' '), size_t(m_width - length));
        return true;
    }
    for (int k = 0; k < m_width; ++k) {
        const char16_t u = k < length ? units[k] : u' ';
        out[2 * k] = static_cast<unsigned char>(u >> 8);
        out[2 * k + 1] = static_cast<unsigned char>(u & 0xFF);
    }
    return true;
}

QString Order::keyText(int recno) const
{
    QString t(m_width, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(t.data());
    const unsigned char *p = keyBytes(recno);
    for (int k = 0; k < m_width; ++k)
        o[k] = m_ranks ? m_ranks->unit(p[k]) : char16_t((p[2 * k] << 8) | p[2 * k + 1]);
    return t;
}

void Order::relayout(int width, bool twoBytes)
{
    const size_t n = m_textRows;
    std::vector<QString> texts;
    texts.reserve(n);
    for (size_t r = 1; r <= n; ++r)
        texts.push_back(keyText(int(r)));
    if (twoBytes)
        m_ranks = nullptr;
    m_width = std::max(m_width, width);
    m_bytes.assign(n * stride(), 0);
    m_textRows = n;
    for (size_t r = 0; r < n; ++r)
        encode(reinterpret_cast<const char16_t *>(texts[r].constData()), int(texts[r].size()), m_bytes.data() + r * stride());
}

unsigned char *Order::rankedKey(int recno)
{
    if (!m_ranks || recno < 1 || size_t(recno) > m_textRows)
        return nullptr;
    return m_bytes.data() + size_t(recno - 1) * stride();
}

void Order::setText(int recno, const char16_t *units, int length)
{
    if (length > m_width)
        relayout(length, false);
    const size_t rows = m_textRows;
    if (size_t(recno) > rows) {
        m_textRows = size_t(recno);
        m_bytes.resize(size_t(recno) * stride(), 0);
        // The new rows are set by the caller (only the last one is new).
    }
    unsigned char *out = m_bytes.data() + size_t(recno - 1) * stride();
    if (!encode(units, length, out)) {
        relayout(length, true);
        out = m_bytes.data() + size_t(recno - 1) * stride();
        encode(units, length, out);
    }
}

void Order::sortKeys()
{
    const int n = kind == Kind::Text ? int(m_textRows)
                  : kind == Kind::Number ? int(m_number.size()) : int(m_count.size());
    m_sorted.resize(size_t(n));
    std::iota(m_sorted.begin(), m_sorted.end(), 1);
    if (kind == Kind::Text) {
        sortTextKeys();
    } else {
        // Keys that come in record order already (the print runs of an
        // archive, appended as they happen) need no sort.
        bool inOrder = true;
        for (int r = 2; r <= n && inOrder; ++r)
            inOrder = less(r - 1, r);
        // (key, record number) is a total order: no stable sort needed.
        if (!inOrder && !sortWholeKeys())
            std::sort(m_sorted.begin(), m_sorted.end(), [this](int a, int b) { return less(a, b); });
    }
    m_built = true;
}

namespace {

void radixSort(std::uint64_t *a, std::uint64_t *spare, size_t n, int bits);

} // namespace

// Numbers and counts as whole numbers: the numbers' units at the largest
// scale among them (each number exactly, or this way is not taken), the
// counts as they are. Each row's key, less the smallest key, sits above its
// record number in one 64-bit number (complemented for a descending order,
// the record numbers still rising), and those sort as (key, record number).
bool Order::sortWholeKeys()
{
    const size_t n = m_sorted.size();
    if (n < 2)
        return n == 1 || n == 0;
    std::vector<std::int64_t> keys(n);
    if (kind == Kind::Number) {
        int scale = 0;
        for (const Decimal &d : m_number)
            scale = std::max(scale, d.scale());
        static constexpr std::int64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                    1000000000, 10000000000, 100000000000, 1000000000000,
                                                    10000000000000, 100000000000000, 1000000000000000,
                                                    10000000000000000, 100000000000000000, 1000000000000000000};
        for (size_t i = 0; i < n; ++i) {
            const Decimal &d = m_number[i];
            std::int64_t v = 0;
            if (__builtin_mul_overflow(std::int64_t(d.units()), kPowers[scale - d.scale()], &v))
                return false;
            keys[i] = v;
        }
    } else {
        std::copy(m_count.begin(), m_count.end(), keys.begin());
    }
    // The empty date (or date-time) sorts first: one below the smallest key.
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
    for (const std::int64_t k : keys)
        if (k != kEmptyCount) {
            lo = std::min(lo, k);
            hi = std::max(hi, k);
        }
    if (lo > hi)
        lo = hi = 0;   // every key empty
    const std::uint64_t range = std::uint64_t(hi) - std::uint64_t(lo) + 1;
    const int rowBits = std::max(1, int(std::bit_width(n - 1)));
    const int keyBits = int(std::bit_width(range));
    if (range == 0 || keyBits + rowBits > 64)
        return false;
    std::vector<std::uint64_t> items(n), spare(n);
    for (size_t i = 0; i < n; ++i) {
        std::uint64_t k = keys[i] == kEmptyCount ? 0 : std::uint64_t(keys[i]) - std::uint64_t(lo) + 1;
        if (descending)
            k = range - k;
        items[i] = (k << rowBits) | std::uint64_t(i);
    }
    radixSort(items.data(), spare.data(), n, keyBits + rowBits);
    const std::uint64_t rowMask = (std::uint64_t(1) << rowBits) - 1;
    for (size_t i = 0; i < n; ++i)
        m_sorted[i] = int(items[i] & rowMask) + 1;
    return true;
}

namespace {

// Sorts whole numbers, least significant digit first, over their low
// `bits` bits (the rest being zero); digits all the numbers share are
// skipped. `spare` holds as many numbers.
void radixSort(std::uint64_t *a, std::uint64_t *spare, size_t n, int bits)
{
    if (n < 256) {
        std::sort(a, a + n);
        return;
    }
    const int passes = std::max(1, (bits + 10) / 11);
    const int digit = (bits + passes - 1) / passes;
    const std::uint64_t mask = (std::uint64_t(1) << digit) - 1;
    std::vector<size_t> counts(size_t(passes) << digit, 0);
    for (size_t i = 0; i < n; ++i) {
        const std::uint64_t v = a[i];
        for (int p = 0; p < passes; ++p)
            ++counts[(size_t(p) << digit) + ((v >> (p * digit)) & mask)];
    }
    std::uint64_t *from = a, *to = spare;
    for (int p = 0; p < passes; ++p) {
        size_t *c = counts.data() + (size_t(p) << digit);
        if (std::find(c, c + (size_t(1) << digit), n) != c + (size_t(1) << digit))
            continue;   // one digit for all
        size_t at = 0;
        for (size_t v = 0; v <= mask; ++v) {
            const size_t k = c[v];
            c[v] = at;
            at += k;
        }
        const int shift = p * digit;
        for (size_t i = 0; i < n; ++i)
            to[c[(from[i] >> shift) & mask]++] = from[i];
        std::swap(from, to);
    }
    if (from != a)
        std::memcpy(a, from, n * sizeof *a);
}

} // namespace

// Only the byte positions where keys differ take part (keys often share a
// long beginning, or blanks at the end), each by the rank of its byte among
// the bytes found there, in as few bits as those take. They are packed,
// first position highest, into whole numbers with room below for the
// record number, so that each number sorts as (key, record number): the
// rows are sorted by the numbers of the first positions, the rows tied
// there by the next ones, and so on. A descending order sorts the
// complemented key bits, record numbers still ascending.
void Order::sortTextKeys()
{
    const int n = int(m_textRows);
    const size_t width = stride();
    if (n < 2 || width == 0)
        return;
    // The positions where some key differs from the first, a word at a time.
    const size_t words = (width + 7) / 8;
    std::vector<std::uint64_t> differs(words, 0), firstWords(words, 0);
    std::memcpy(firstWords.data(), keyBytes(1), width);
    const size_t whole = width / 8;
    for (int r = 2; r <= n; ++r) {
        const unsigned char *k = keyBytes(r);
        for (size_t w = 0; w < whole; ++w) {
            std::uint64_t v;
            std::memcpy(&v, k + 8 * w, 8);
            differs[w] |= v ^ firstWords[w];
        }
        if (whole < words) {
            std::uint64_t v = 0;
            std::memcpy(&v, k + 8 * whole, width - 8 * whole);
            differs[whole] |= v ^ firstWords[whole];
        }
    }
    std::vector<size_t> columns;
    for (size_t j = 0; j < width; ++j)
        if (reinterpret_cast<const unsigned char *>(differs.data())[j])
            columns.push_back(j);
    if (columns.empty())
        return;
    // The bytes found at each of those positions, and each byte's code there.
    std::vector<std::array<std::uint64_t, 4>> seen(columns.size(), std::array<std::uint64_t, 4>{});
    for (int r = 1; r <= n; ++r) {
        const unsigned char *k = keyBytes(r);
        for (size_t c = 0; c < columns.size(); ++c) {
            const unsigned char b = k[columns[c]];
            seen[c][b >> 6] |= std::uint64_t(1) << (b & 63);
        }
    }
    const int rowBits = std::max(1, int(std::bit_width(unsigned(n - 1))));
    const int room = 64 - rowBits;
    std::vector<std::array<std::uint16_t, 256>> code(columns.size());
    std::vector<int> bits(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        int next = 0;
        for (int b = 0; b < 256; ++b)
            if (seen[c][size_t(b >> 6)] >> (b & 63) & 1)
                code[c][size_t(b)] = std::uint16_t(next++);
        bits[c] = int(std::bit_width(unsigned(next - 1)));
    }
    // Positions grouped into numbers of at most `room` bits.
    struct Group {
        size_t first, last;   // columns [first, last)
        int bits;
    };
    std::vector<Group> groups;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (groups.empty() || groups.back().bits + bits[c] > room)
            groups.push_back({c, c, 0});
        groups.back().last = c + 1;
        groups.back().bits += bits[c];
    }
    const size_t chunks = groups.size();
    std::vector<std::uint64_t> packed(size_t(n) * chunks);
    for (int r = 0; r < n; ++r) {
        const unsigned char *k = keyBytes(r + 1);
        for (size_t g = 0; g < chunks; ++g) {
            std::uint64_t v = 0;
            for (size_t c = groups[g].first; c < groups[g].last; ++c)
                v = (v << bits[c]) | code[c][k[columns[c]]];
            if (descending)
                v = ((std::uint64_t(1) << groups[g].bits) - 1) - v;
            packed[size_t(r) * chunks + g] = v;
        }
    }
    const std::uint64_t rowMask = (std::uint64_t(1) << rowBits) - 1;
    std::vector<std::uint64_t> items(static_cast<size_t>(n)), spare(static_cast<size_t>(n));
    // Sorts m_sorted[from, from + count) by group g and on.
    std::function<void(size_t, size_t, size_t)> sortRange = [&](size_t from, size_t count, size_t g) {
        std::uint64_t *it = items.data() + from;
        for (size_t i = 0; i < count; ++i) {
            const int row = m_sorted[from + i];
            it[i] = packed[size_t(row - 1) * chunks + g] << rowBits | std::uint64_t(row - 1);
        }
        radixSort(it, spare.data() + from, count, groups[g].bits + rowBits);
        for (size_t i = 0; i < count; ++i)
            m_sorted[from + i] = int(it[i] & rowMask) + 1;
        if (g + 1 == chunks)
            return;
        // Runs tied on this group go on to the next one.
        for (size_t i = 0; i < count;) {
            size_t j = i + 1;
            while (j < count && (it[j] >> rowBits) == (it[i] >> rowBits))
                ++j;
            if (j - i > 1)
                sortRange(from + i, j - i, g + 1);
            i = j;
        }
    };
    sortRange(0, size_t(n), 0);
}

void Order::clear()
{
    m_ranks = m_pageRanks;
    m_width = 0;
    m_bytes.clear();
    m_textRows = 0;
    m_number.clear();
    m_count.clear();
    m_sorted.clear();
    m_built = false;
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
    if (!m_built)
        return;   // built from the rows as they are when first needed
    const bool isNew = recno > int(m_sorted.size());
    if (!isNew) {
        const size_t i = size_t(recno - 1);
        switch (kind) {   // the same key: the row keeps its place
        case Kind::Text: {
            const QString t = textOf(key);
            std::vector<unsigned char> probe(stride());
            if (encode(reinterpret_cast<const char16_t *>(t.constData()), int(t.size()), probe.data())
                && std::memcmp(probe.data(), keyBytes(recno), stride()) == 0)
                return;
            break;
        }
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
    case Kind::Text: {
        const QString key = keyText(recno);
        return prefix ? comparePrefix(key, p.text) : comparePadded(key, p.text);
    }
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

bool Order::holdsBetween(const Probe &from, const Probe &to) const
{
    // The first key not below `from` in the order's own direction, or the
    // first not above `to` in a descending one.
    const Probe &edge = descending ? to : from;
    auto it = std::partition_point(m_sorted.begin(), m_sorted.end(), [&](int r) {
        const int c = compareProbe(r, edge, false);
        return descending ? c > 0 : c < 0;
    });
    if (it == m_sorted.end())
        return false;
    return descending ? compareProbe(*it, from, false) >= 0 : compareProbe(*it, to, false) <= 0;
}

} // namespace tbl::detail
