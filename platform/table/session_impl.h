#pragma once
// What the three parts of the session share: a cursor's insides. The
// session and its cursors' reading live in session.cpp, the buffer of
// pending rows and its commit in session_buffer.cpp, moving, orders, seek
// and filters in session_nav.cpp.
#include "platform/expr/expr.h"
#include "platform/table/session.h"
#include "platform/table/kept_orders.h"
#include "platform/table/session_order.h"
#include "platform/table/side_by_side.h"

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

namespace tbl {

using detail::Order;

namespace {

inline TableError usage(const QString &message) { return TableError(TableError::Kind::Usage, message); }

} // namespace

// ---------------------------------------------------------------------------
// Cursor internals

// A row changed in memory and not yet written (Row and Table buffering).
struct PendingRow {
    Record values;               // the whole row as it will be written
    std::vector<char> dirty;     // fields changed
    bool deleted = false;
    bool deletedDirty = false;
    bool isNew = false;          // appended, not yet in the file
};

// Rows a scan would visit, in the current order; valid while nothing has
// changed since it was made.
struct VisibleCache {
    bool valid = false;
    quint64 version = 0;
    bool hidden = true;
    bool exact = true;
    std::vector<int> recnos;
    std::vector<int> posOf;      // recno -> index + 1 in recnos (0: not visible); made on demand
};

// The instant of a stored date-time (Julian day and milliseconds of the
// day, as a 'T' field holds it) from the offset of its local day from UTC,
// found once a day, rather than by a conversion of the C library for each
// value: the same instant a read gives wherever the day has one offset at
// its start, at noon and at its end. A day that has not (a change of time)
// and anything but a plain time of a day are left to the read.
class DayOffsets {
public:
    template <typename Decode>
    bool count(const char *bytes, const Decode &decode, std::int64_t &out)
    {
        const quint32 day = le32(bytes), ms = le32(bytes + 4);
        if (day == 0 || day == 0x20202020u || ms >= kLastSecond)
            return false;
        // Neighbouring rows mostly share their day (the print runs of one
        // day): its offset looked up once for them.
        if (day != m_lastDay || !m_last) {
            auto it = m_offsets.find(day);
            if (it == m_offsets.end())
                it = m_offsets.emplace(day, offsetOf(day, decode)).first;
            m_lastDay = day;
            m_last = &it->second;
        }
        if (!*m_last)
            return false;
        // The read rounds to the second.
        out = local(day, (qint64(ms) + 500) / 1000 * 1000) - **m_last;
        return true;
    }

private:
    static constexpr quint32 kLastSecond = 86399500;   // rounds into the next day from here on
    static quint32 le32(const char *p)
    {
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
    }
    // Milliseconds since 01/01/1970 of the local date-time, as if at UTC.
    static std::int64_t local(quint32 day, qint64 ms) { return (qint64(day) - 2440588) * 86400000 + ms; }
    template <typename Decode>
    static std::optional<std::int64_t> offsetOf(quint32 day, const Decode &decode)
    {
        std::optional<std::int64_t> out;
        for (const quint32 ms : {0u, 43200000u, 86399000u}) {
            char bytes[8];
            for (int b = 0; b < 4; ++b) {
                bytes[b] = char((day >> (8 * b)) & 0xFF);
                bytes[4 + b] = char((ms >> (8 * b)) & 0xFF);
            }
            const QDateTime t = decode(bytes).toDateTime();
            if (!t.isValid())
                return std::nullopt;
            const std::int64_t offset = local(day, ms) - t.toMSecsSinceEpoch();
            if (out && *out != offset)
                return std::nullopt;
            out = offset;
        }
        return out;
    }
    std::unordered_map<quint32, std::optional<std::int64_t>> m_offsets;
    // The day met last and its entry (entries stay where they are as the
    // map grows).
    quint32 m_lastDay = 0;
    const std::optional<std::int64_t> *m_last = nullptr;
};

struct Cursor::Impl {
    Cursor *q = nullptr;
    Session *session = nullptr;
    QString alias;
    QString path;
    std::unique_ptr<DbfFile> file;
    bool exclusive = false;
    Buffering buffering = Buffering::None;

    Schema schema;
    QHash<QString, int> fieldIndex;   // names as stored, lower and upper case
    Record emptyRecord;
    bool hasMemo = false;

    int fileCount = 0;                // records in the file
    int newCount = 0;                 // appended rows pending (recnos fileCount+1 ...)
    std::map<int, PendingRow> pending;

    int cur = 0;                      // current record (meaningless at eof)
    bool atEof = true;
    bool atBof = false;

    std::vector<std::unique_ptr<Order>> tags;
    std::unique_ptr<Order> columnOrder;
    Order *active = nullptr;

    Filter filter;
    // The key every row the filter passes holds (setFilter with a key), and
    // the orders of single fields keys are looked up in (that filter's, and
    // holdsKeyBetween's): one per field asked, made when first asked, built
    // when first needed, kept up to date by every write like the tags.
    struct FilterKey {
        int field = -1;
        Value key;
    };
    std::optional<FilterKey> filterKey;
    std::vector<std::unique_ptr<Order>> keyOrders;
    // The fields holdsKeyBetween asked: their orders are kept when the table
    // is closed (kept_orders.h), for the next open of the file.
    std::vector<int> keptFields;
    Order *keyOrderFor(int field) const
    {
        for (const auto &o : keyOrders)
            if (o->field == field)
                return o.get();
        return nullptr;
    }
    Order &keyOrderOf(int field)
    {
        if (Order *o = keyOrderFor(field))
            return *o;
        auto o = std::make_unique<Order>();
        o->field = field;
        o->kind = Order::kindOf(emptyRecord[field]);
        o->setCodePage(file->codePage());
        keyOrders.push_back(std::move(o));
        return *keyOrders.back();
    }
    bool showDeleted = false;
    // During a pass of the filter over the rows: how often it read each
    // field. A field it reads on most rows of a big table is then kept in
    // memory by the file layer, for the next filters.
    mutable std::vector<int> *filterReads = nullptr;
    static constexpr int kColumnRows = 1000;

    // The deleted marks of the file's records, read once, so that filters
    // and orders walk them without touching whole records. Kept current by
    // every write of this cursor; writes through file() are followed at
    // refresh().
    mutable std::vector<char> fileDeleted;
    mutable bool fileDeletedValid = false;

    quint64 version = 1;
    // The buffer as it was when the transaction under way began (session.cpp,
    // rule 9): a rollback brings it back; a cursor whose version has not
    // moved since has not changed.
    struct AtBegin {
        bool noted = false;
        quint64 version = 0;
        int fileCount = 0;
        int newCount = 0;
        std::map<int, PendingRow> pending;
    } atBegin;
    mutable VisibleCache cache[2];    // [0] with the filter, [1] ignoring it
    mutable QHash<QString, expr::Expression> expressions;

    int count() const { return fileCount + newCount; }
    const Settings &settings() const { return session->settings(); }

    int indexOf(const QString &name) const
    {
        auto it = fieldIndex.constFind(name);
        if (it != fieldIndex.constEnd())
            return *it;
        it = fieldIndex.constFind(name.trimmed().toLower());
        return it == fieldIndex.constEnd() ? -1 : *it;
    }
    int requireField(const QString &name) const
    {
        const int i = indexOf(name);
        if (i < 0)
            throw TableError(TableError::Kind::NotFound,
                             QStringLiteral("Campo inesistente: %1 (tabella %2)").arg(name, alias));
        return i;
    }
    void checkField(int field) const
    {
        if (field < 0 || field >= schema.size())
            throw TableError(TableError::Kind::NotFound,
                             QStringLiteral("Campo numero %1 inesistente (tabella %2)").arg(field + 1).arg(alias));
    }
    void checkRow(int recno) const
    {
        if (recno < 1 || recno > count())
            throw usage(QStringLiteral("Record %1 fuori dall'intervallo della tabella %2").arg(recno).arg(alias));
    }

    // --- reading (buffered values first)
    // The buffered row `recno`, or nullptr when the row is not buffered.
    const PendingRow *pendingRow(int recno) const
    {
        if (pending.empty())
            return nullptr;
        auto it = pending.find(recno);
        return it == pending.end() ? nullptr : &it->second;
    }
    bool inFile(int recno) const { return recno >= 1 && recno <= fileCount; }
    Value value(int recno, int field) const
    {
        if (const PendingRow *p = pendingRow(recno))
            return p->values[field];
        if (!inFile(recno))
            return emptyRecord[field];
        return file->readField(recno, field);
    }
    Record record(int recno) const
    {
        if (const PendingRow *p = pendingRow(recno))
            return p->values;
        if (!inFile(recno))
            return emptyRecord;
        return file->read(recno);
    }
    bool deletedAt(int recno) const
    {
        if (const PendingRow *p = pendingRow(recno))
            return p->deleted;
        if (!inFile(recno))
            return false;
        if (fileDeletedValid)
            return fileDeleted[size_t(recno - 1)];
        return file->isDeleted(recno);
    }
    static constexpr std::array<DbfFile::Bytes, 1> kDeletedMark{{{0, 1}}};   // a record's first byte
    void readDeletedMarks() const
    {
        if (fileDeletedValid)
            return;
        if (file->noneDeleted()) {   // known without reading them
            fileDeleted.assign(size_t(fileCount), 0);
            fileDeletedValid = true;
            return;
        }
        fileDeleted.resize(size_t(fileCount));
        if (fileCount > 0)
            file->visitRecords(1, fileCount, [this](int r, const char *rec) { fileDeleted[size_t(r - 1)] = *rec == '*'; },
                               kDeletedMark);
        fileDeletedValid = true;
    }
    // The file's record `recno` was marked or appended (recno fileCount + 1).
    void fileDeletedChanged(int recno, bool deleted)
    {
        if (!fileDeletedValid)
            return;
        if (size_t(recno) > fileDeleted.size())
            fileDeleted.resize(size_t(recno), 0);
        fileDeleted[size_t(recno - 1)] = deleted;
    }
    void forgetDeletedMarks()
    {
        fileDeletedValid = false;
        fileDeleted.clear();
    }
    bool hidesDeleted() const { return settings().deletedHidden && !showDeleted; }
    bool visible(int recno, bool ignoreFilter) const
    {
        if (hidesDeleted() && deletedAt(recno))
            return false;
        if (!ignoreFilter && filter)
            return filter(RowView(*q, recno));
        return true;
    }

    // --- the current order as a sequence of record numbers (an order is
    // built from the rows when it is first needed)
    Order *activeOrder() const
    {
        if (active && !active->built())
            buildOrder(*active);
        return active;
    }
    int seqSize() const { return activeOrder() ? active->size() : count(); }
    int seqAt(int pos) const { return activeOrder() ? active->at(pos) : pos + 1; }
    int seqPos(int recno) const { return activeOrder() ? active->positionOf(recno) : recno - 1; }

    const VisibleCache &visibleCache(bool ignoreFilter) const;
    // The rows the filter passes, when it comes with a key: those holding
    // the key, found in the key's order, in the current order.
    void keyedRows(std::vector<int> &out) const;
    // The cache if it is current, else null (navigation then walks the order).
    const VisibleCache *currentCache(bool ignoreFilter, bool withPositions = false) const;
    void changed() { ++version; }

    // --- expressions: fields of this row, alias.field of other open
    // tables, then the session's variables.
    // A text field reads in an expression as wide as the field, padded
    // with blanks, as in every dBase (LEFT(beneficiar,40)+DTOS(scadenza)).
    static Value padded(const FieldDef &def, Value v)
    {
        if ((def.type == 'C' || def.type == 'V') && v.isText() && def.length > 0) {
            const QString t = v.toText();
            if (t.size() < def.length)
                return Value(t.leftJustified(def.length));
        }
        return v;
    }
    Value exprValue(int recno, int f) const { return padded(schema.at(f), value(recno, f)); }
    std::optional<Value> lookup(const QString &aliasName, const QString &name, int recno) const
    {
        if (aliasName.isEmpty() || aliasName.compare(alias, Qt::CaseInsensitive) == 0) {
            const int f = indexOf(name);
            if (f >= 0)
                return exprValue(recno, f);
            if (!aliasName.isEmpty())
                return std::nullopt;
            return session->variable(name);
        }
        if (aliasName.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0)
            return session->variable(name);
        Cursor *other = session->find(aliasName);
        if (!other)
            return std::nullopt;
        const int f = other->fieldIndex(name);
        if (f < 0)
            return std::nullopt;
        return padded(other->schema().at(f), other->get(f));
    }
    class RowContext : public expr::Context {
    public:
        RowContext(const Cursor::Impl &d, int recno) : d(d), recno(recno) {}
        std::optional<Value> lookup(const QString &a, const QString &name) const override
        {
            return d.lookup(a, name, recno);
        }
        bool exact() const override { return d.settings().exact; }
        // Fields of this table by number, for expressions bound once and
        // evaluated over many rows.
        int slot(const QString &a, const QString &name) const override
        {
            if (!a.isEmpty() && a.compare(d.alias, Qt::CaseInsensitive) != 0)
                return -1;
            return d.indexOf(name);
        }
        std::optional<Value> fetch(int slot) const override
        {
            if (slot < 0 || slot >= d.schema.size())
                return std::nullopt;
            return d.exprValue(recno, slot);
        }

    private:
        const Cursor::Impl &d;
        int recno;
    };
    const expr::Expression &parsed(const QString &source) const
    {
        auto it = expressions.constFind(source);
        if (it != expressions.constEnd())
            return *it;
        if (expressions.size() > 256)
            expressions.clear();
        return *expressions.insert(source, expr::Expression::parse(source).bind(RowContext(*this, count() + 1)));
    }

    // --- keys
    Value keyOf(const Order &o, int recno) const
    {
        if (!o.expression)
            return value(recno, o.field);
        return o.expression->eval(RowContext(*this, recno));
    }
    // The key of a row; a key that cannot be computed on this row's values
    // (the expression itself was checked on a blank row when the tag was
    // made) sorts as the empty key rather than failing the write.
    Value rowKey(const Order &o, int recno) const
    {
        try {
            return keyOf(o, recno);
        } catch (const expr::ExprError &) {
            return Value();
        }
    }
    void buildOrder(Order &o) const
    {
        const int n = count();
        if (o.kind == Order::Kind::Text && o.builder) {
            // Keys straight from the records' bytes, for this order and every
            // other tag of the kind still to be built, in one pass over the
            // file; rows pending in the buffer through the expression. The
            // deleted marks come along.
            // (A column order is built alone: a title click needs no tag.)
            std::vector<Order *> orders{&o};
            for (const auto &t : tags)
                if (o.field < 0 && t.get() != &o && !t->built() && t->kind == Order::Kind::Text && t->builder)
                    orders.push_back(t.get());
            const bool marks = !fileDeletedValid;
            if (marks)
                fileDeleted.resize(size_t(fileCount));
            int room = 0;
            std::vector<DbfFile::Bytes> reads(kDeletedMark.begin(), kDeletedMark.end());
            for (Order *x : orders) {
                x->start(n, x->builder->width());
                room = std::max(room, x->builder->capacity());
                for (const auto &f : x->builder->fields())
                    reads.push_back({f.offset, f.length});
            }
            // A big table is read by several threads, each writing the keys
            // and marks of its own records; a record with a key the page's
            // ranks cannot hold (wider than the rule, or with a character
            // outside the page) is noted and its keys made again afterwards,
            // in this thread, as text where they must be.
            const auto ranked = [](Order &x, int r, const char *rec) {
                unsigned char *key = x.rankedKey(r);
                return key && x.builder->rank(rec, key, x.textWidth());
            };
            std::vector<char> noted(size_t(fileCount) + 1, 0);
            file->visitRecordsInParallel(1, fileCount, [&](int r, const char *rec) {
                if (marks)
                    fileDeleted[size_t(r - 1)] = *rec == '*';
                if (pendingRow(r))
                    return;
                for (Order *x : orders)
                    if (!ranked(*x, r, rec))
                        noted[size_t(r)] = 1;
            }, reads);
            std::vector<char16_t> units(static_cast<size_t>(room));
            QByteArray scratch;
            for (int r = 1; r <= fileCount; ++r) {
                if (!noted[size_t(r)])
                    continue;
                const char *rec = file->rawRecord(r, scratch);
                for (Order *x : orders)
                    if (!ranked(*x, r, rec))
                        x->setText(r, units.data(), x->builder->build(rec, units.data()));
            }
            for (int r = 1; r <= n; ++r)
                if (!inFile(r) || pendingRow(r))
                    for (Order *x : orders)
                        x->store(r, rowKey(*x, r));
            fileDeletedValid = true;
            finishAll(orders, n);
            return;
        }
        if (o.field >= 0 && !o.expression && o.kind != Order::Kind::Text && !schema.at(o.field).nullable) {
            // An order on one field (numbers, dates, date-times, logicals)
            // whose value is its bytes alone: the bytes of each record read
            // in one pass over the file, with the deleted marks, then a run
            // of equal bytes (the bills of one print run) decoded once. Rows
            // pending in the buffer give their buffered value.
            buildFieldOrder(o);
            return;
        }
        std::vector<Value> keys;
        keys.reserve(size_t(n));
        for (int r = 1; r <= n; ++r)
            keys.push_back(rowKey(o, r));
        o.build(std::move(keys));
    }
    void buildFieldOrder(Order &o) const
    {
        const int n = count();
        const int f = o.field;
        const bool marks = !fileDeletedValid;
        if (marks)
            fileDeleted.resize(size_t(fileCount));
        const int offset = file->fieldOffset(f);
        const size_t length = size_t(schema.at(f).length);
        o.clear();
        // The field's bytes of every record, with the deleted marks, read
        // from the file by several threads on a big table.
        std::vector<char> raw(size_t(fileCount) * length);
        if (fileCount > 0)
            file->readRecordBytes(1, fileCount, {offset, int(length)}, raw.data(), marks ? fileDeleted.data() : nullptr);
        // Then the keys, in this thread: a run of equal bytes is decoded once.
        QByteArray record(file->recordLength(), ' ');
        const auto decode = [&](const char *bytes) {
            std::memcpy(record.data() + offset, bytes, length);
            return file->decode(record.constData(), f);
        };
        DayOffsets days;
        const bool dateTimes = o.kind == Order::Kind::Count && schema.at(f).type == 'T' && length == 8;
        if (dateTimes && pending.empty()) {
            // Date-times with no row pending: each key counted straight into
            // one array (a run of equal bytes once), the few the day's
            // offset cannot give (empty, a day of change) left to the read.
            std::vector<std::int64_t> counts(static_cast<size_t>(fileCount));
            std::vector<int> read;
            quint64 before = 0;
            bool previous = false;   // the key of the row before was counted from its bytes
            for (int r = 1; r <= fileCount; ++r) {
                const char *bytes = raw.data() + size_t(r - 1) * length;
                quint64 now;
                std::memcpy(&now, bytes, sizeof now);
                if (previous && now == before) {
                    counts[size_t(r - 1)] = counts[size_t(r - 2)];
                } else if (days.count(bytes, decode, counts[size_t(r - 1)])) {
                    previous = true;
                    before = now;
                } else {
                    read.push_back(r);
                    previous = false;
                }
            }
            o.storeCounts(std::move(counts));
            for (const int r : read)
                o.store(r, decode(raw.data() + size_t(r - 1) * length));
            for (int r = fileCount + 1; r <= n; ++r)
                o.store(r, rowKey(o, r));
            if (marks)
                fileDeletedValid = true;
            o.finish();
            return;
        }
        bool previous = false;   // the key of the row before came from its bytes
        for (int r = 1; r <= fileCount; ++r) {
            const char *bytes = raw.data() + size_t(r - 1) * length;
            std::int64_t count = 0;
            if (pendingRow(r)) {
                o.store(r, rowKey(o, r));
                previous = false;
            } else if (previous && std::memcmp(bytes, bytes - length, length) == 0) {
                o.storeLike(r, r - 1);
            } else if (dateTimes && days.count(bytes, decode, count)) {
                o.storeCount(r, count);
                previous = true;
            } else {
                o.store(r, decode(bytes));
                previous = true;
            }
        }
        for (int r = fileCount + 1; r <= n; ++r)
            o.store(r, rowKey(o, r));
        if (marks)
            fileDeletedValid = true;
        o.finish();
    }
    // The orders of `rows` rows sorted, side by side when they are big.
    static void finishAll(const std::vector<Order *> &orders, int rows)
    {
        constexpr int kSideBySide = 1024;
        if (orders.size() < 2 || rows < kSideBySide) {
            for (Order *x : orders)
                x->finish();
            return;
        }
        std::vector<std::function<void()>> jobs;
        for (Order *x : orders)
            jobs.push_back([x] { x->finish(); });
        for (const std::exception_ptr &e : detail::runSideBySide(jobs))
            if (e)
                std::rethrow_exception(e);
    }
    // How a tag's key is built from the records, when it is made of fields.
    std::optional<detail::KeyBuilder> keyBuilder(const expr::Expression &e) const
    {
        return detail::KeyBuilder::compile(
            e.keyParts(),
            [this](const QString &a, const QString &name) -> std::optional<detail::KeyBuilder::Field> {
                if (!a.isEmpty() && a.compare(alias, Qt::CaseInsensitive) != 0)
                    return std::nullopt;
                const int f = indexOf(name);
                if (f < 0 || schema.at(f).nullable)
                    return std::nullopt;
                return detail::KeyBuilder::Field{file->fieldOffset(f), schema.at(f).length, schema.at(f).type};
            },
            file->codePage());
    }
    void rowKeysChanged(int recno)
    {
        for (auto &t : tags)
            t->update(recno, rowKey(*t, recno));
        if (columnOrder)
            columnOrder->update(recno, rowKey(*columnOrder, recno));
        for (auto &k : keyOrders)
            k->update(recno, rowKey(*k, recno));
    }
    // Record numbers moved: every order is built afresh when next needed.
    void rebuildOrders()
    {
        for (auto &t : tags)
            t->clear();
        if (columnOrder)
            columnOrder->clear();
        for (auto &k : keyOrders)
            k->clear();
        forgetDeletedMarks();
    }

    // --- moving (Row buffering writes the pending row when another row becomes current)
    void leaveRowFor(int recno, bool toEof);
    void moveTo(int recno);
    void moveToEof();
    void goTop(bool ignoreFilter);
    void moveToEnd(const VisibleCache &c, bool first);
    void goBottom(bool ignoreFilter);
    void skip(int n, bool ignoreFilter);

    // --- writing
    void requireExclusive(const char *what) const
    {
        if (!exclusive)
            throw usage(QStringLiteral("%1 richiede l'uso esclusivo della tabella %2").arg(QString::fromUtf8(what), alias));
    }
    void checkWritable() const
    {
        if (file->isReadOnly())
            throw usage(QStringLiteral("La tabella %1 è aperta in sola lettura").arg(alias));
    }
    PendingRow &pendingFor(int recno);
    // Stores several fields of one row at once (one write when unbuffered).
    void storeFields(int recno, const std::vector<std::pair<int, Value>> &values);
    void setDeletedFlag(int recno, bool del);
    // Appends a row holding `values` (already coerced and stored) and makes it current.
    int appendRow(const Record &values);
    // `v` as field `f` holds it once stored, the way a read gives it back
    // (texts without trailing blanks).
    Value storedValue(int f, const Value &v) const;
    Record coercedRecord(const Record &values, const Record &base) const;
    std::vector<std::pair<int, Value>> byName(const Record &values, const Schema &source) const;

    bool commitAll();
    // Whether committing the pending rows takes one record write (one
    // existing row, no memo field, no mark together with values).
    bool commitIsOneWrite() const;
    void writePending();
};

} // namespace tbl
