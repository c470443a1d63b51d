// One table file and its memo file: the header held in memory, the records
// read through a small cache of pages, every change written through. The
// rules every operation below keeps:
//
// (1) The header in memory and every cached page are the file as this
//     handle last read or wrote them: the header is read at open, a page
//     when a record in it is first wanted (a record the file no longer holds
//     whole, because another program cut the file short, is Damaged); the
//     records the file held at open are read through a read-only mapping
//     instead, proved whole after each read (dbf_map.h); every
//     change is made on them and written to the file at once, never held
//     back. The cache is bounded, whatever the size of the file.
//
// (2) A record is built apart before it replaces the stored one, so a value
//     the field cannot hold throws and leaves the record as it was, in the
//     image and in the file.
//
// (3) An append writes the new record and the end-of-file mark before the
//     header's record count: a crash in between leaves a table that opens
//     with the records it had.
//
// (4) A table we have written never claims a structural index: header byte
//     28 loses its 0x01 flag on every write, because we keep no .cdx file
//     current.
//
// (5) The handle holds its lock (flock, shared or exclusive) from open to
//     destruction; pack and zap require the exclusive one.
//
// (6) Pack builds the new table and the new memo file wholly in memory,
//     writes them beside the old ones as "<name>.nuovo", syncs both and the
//     folder, then renames the new memo file over the old one, and only then
//     the new table over the old table. Before the first rename the old pair
//     is intact; after the second the new pair is. A failure up to and
//     including the memo rename removes the new files and leaves the old
//     pair; a failed table rename leaves the new table for (7) to finish.
//
// (7) A "<table>.nuovo" still there at the next open for writing of a table
//     nobody holds open is a pack cut short. Only one state has got past the
//     memo rename: the new table needs a memo file, no new memo file is left
//     beside it and the table's memo file is in place; then the table's
//     rename is the one missing step, and the open makes it. Anything else
//     (a new memo file still waiting, a new table without memo fields, a
//     new memo file alone) never reached a rename, and its files are
//     removed, keeping the old table. A table someone holds open is left
//     alone: its own pack may be under way.
//
// (8) While the handle belongs to a transaction (setJournal), every write
//     and cut of its table and memo file is announced to the transaction's
//     journal before it is made (journal.cpp, rules 1-3); an operation
//     announces the record and the header it will write together, before it
//     changes anything in memory, so that a refusal leaves the handle as it
//     was, and pack is refused. Every open first plays back a journal left in the table's
//     folder by a transaction that was cut off (journal.cpp, rule 6), so a
//     table is never read half changed: an open that cannot play it back
//     fails, unless it only reads and the journal does not name its table.
//     After a rollback in the program, reload() reads the header, the
//     records (a new mapping) and the memo file as the rollback left them.
//     All file access goes through the file system of fileio.h.

#include "platform/table/dbf.h"

#include "platform/table/dbf_format.h"
#include "platform/table/dbf_map.h"
#include "platform/table/fileio.h"
#include "platform/table/files.h"
#include "platform/table/journal.h"
#include "platform/table/kept_orders.h"
#include "platform/table/side_by_side.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tbl {

using namespace dbfformat;

namespace {

using io::throwOsError;

[[noreturn]] void damaged(const QString &path, const QString &why)
{
    throw TableError(TableError::Kind::Damaged,
                     QStringLiteral("La tabella \"%1\" è danneggiata: %2.").arg(QFileInfo(path).fileName(), why));
}

// A big table is read into huge pages where the system offers them on
// request: far fewer page faults for the first touch of the memory.
void adviseLargeBuffer(QByteArray &data)
{
    constexpr qsizetype huge = qsizetype(2) << 20;
    if (data.size() < 4 * huge)
        return;
    const auto begin = reinterpret_cast<quintptr>(data.data());
    const quintptr start = (begin + huge - 1) & ~quintptr(huge - 1);
    const quintptr end = (begin + quintptr(data.size())) & ~quintptr(huge - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), size_t(end - start), MADV_HUGEPAGE);
}

// Reads up to `size` bytes at `offset`; returns how many the file had.
qsizetype readAt(int fd, char *bytes, qsizetype size, qint64 offset, const QString &path)
{
    return io::files().readAt(fd, bytes, size, offset, path);
}

[[noreturn]] void cutShort(const QString &path)
{
    damaged(path, QStringLiteral("il file è più corto dei record che l'intestazione dichiara"));
}

// Record bytes straight from the file, through a window of a few pages: for
// the scans at open, before the page cache is set up.
RecordBytes windowOnFile(int fd, const QString &path)
{
    struct Window {
        QByteArray bytes;
        qint64 start = 0;
    };
    auto w = std::make_shared<Window>();
    return [w, fd, path](qint64 offset, int length) -> const char * {
        if (offset < w->start || offset + length > w->start + w->bytes.size()) {
            w->bytes.resize(std::max(length, 1 << 18));
            w->start = offset;
            w->bytes.resize(readAt(fd, w->bytes.data(), w->bytes.size(), offset, path));
            if (w->bytes.size() < length)
                cutShort(path);
        }
        return w->bytes.constData() + (offset - w->start);
    };
}

void writeAt(int fd, const char *bytes, qsizetype size, qint64 offset, const QString &path)
{
    detail::forgetKeptOrders(path);
    io::files().writeAt(fd, bytes, size, offset, path);
}

// Reads the whole file behind fd.
QByteArray readAll(int fd, const QString &path)
{
    QByteArray data;
    data.resize(qsizetype(io::files().size(fd, path)));
    adviseLargeBuffer(data);
    data.resize(readAt(fd, data.data(), data.size(), 0, path));
    return data;
}

bool isFoxFamily(int version)
{
    return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
}

// Pack writes the new files under these names first.
const char kPackSuffix[] = ".nuovo";

void syncDir(const QString &dir)
{
    io::files().syncFolder(dir);
}

// For the paths that clean up after a failure: what cannot be removed stays.
void removeQuietly(const QString &path) noexcept
{
    try {
        io::files().remove(path);
    } catch (...) {
    }
}

} // namespace

// ---------------------------------------------------------------------------

struct DbfFile::Impl {
    QString path;
    QString memoPath;
    OpenOptions options;
    int fd = -1;
    int memoFd = -1;
    bool readOnly = false;
    bool memoMissing = false;       // allowed to be missing: memo fields read empty
    // No record is marked deleted: known after a pack (which left only live
    // records, or found nothing to remove) until a record is marked. Only
    // while the table is held exclusively, so nobody else can mark one.
    bool noneDeleted = false;

    Layout layout;                  // fields, offsets, header facts
    Schema schema;                  // visible fields
    QByteArray header;              // the header as the file holds it
    Memo memo;                      // the memo file's content and kind

    // The page cache: each page a run of whole records, at a slot of its
    // own by its number (a scan reads page after page, each once).
    struct Page {
        int first = 0;              // index of its first record, from 0
        int count = 0;              // records it holds; 0: empty slot
        QByteArray bytes;
    };
    static constexpr int kPageBytes = 128 << 10;
    static constexpr int kPages = 32;
    mutable std::vector<Page> pages;
    int recordsPerPage = 1;
    void resetPages()
    {
        pages.assign(kPages, Page());
        recordsPerPage = std::max(1, kPageBytes / std::max(1, layout.recordLength));
    }
    Page &pageSlot(int index) const { return pages[size_t(index % kPages)]; }
    const char *recordPtr(int recno) const;
    QByteArray recordCopy(int recno) const
    {
        return withRecord(recno, [this](const char *rec) { return QByteArray(rec, layout.recordLength); });
    }
    // Writes a whole record to the file and to its cached page.
    void storeRecord(int recno, const char *bytes);

    // The records the file held at open, mapped: a read touches only the
    // bytes it decodes, and sees every write (ours and others') at once.
    // A read through it is proved whole afterwards; a file cut short under
    // it drops the mapping and the read is made again through the pages,
    // which then say Damaged. Records appended since open come through the
    // pages.
    mutable detail::FileMapping mapping;
    void mapRecords(qint64 fileSize)
    {
        unmapRecords();
        if (layout.recordCount > 0)
            mapping.map(fd, fileSize);
    }
    // The columns stand on the mapping's proof that the file still holds
    // their records: they go with it.
    void unmapRecords() const
    {
        mapping.unmap();
        columns.clear();
        columnLimit = 0;
    }
    const char *mappedRecord(int recno) const
    {
        const qint64 offset = recordOffset(recno);
        return mapping.usable(offset, layout.recordLength) ? mapping.at(offset) : nullptr;
    }
    // Records from..to (one batch, mapped) handed to `use` straight from
    // the mapping, proved whole once used; false when they must be read
    // again through the pages (the file was cut short under them).
    bool visitMapped(int from, int to, const std::function<void(int, const char *)> &use,
                     std::span<const Bytes> reads, detail::FileMapping::Run &run) const;
    static constexpr int kVisitBatch = 256;
    // Records first..last handed to `use(share, recno, record)`: those the
    // mapping holds by `shares` threads side by side, share t a run of them
    // in a row (shareFrom(first, m, shares, t) .. shareFrom(.., t + 1) - 1,
    // m the last of them), each read as visitMapped reads them; the rest (the
    // last page's, those appended since the mapping) afterwards in this
    // thread, as share shares - 1. False when a batch was not proved whole:
    // what `use` saw must be dropped, and the mapping is gone.
    static int sharesFor(int records, int minPerShare)
    {
        return std::max(1, std::min({kMaxVisitThreads, int(std::thread::hardware_concurrency()),
                                     records / std::max(1, minPerShare)}));
    }
    static int shareFrom(int first, int last, int shares, int t)
    {
        return first + int(qint64(last - first + 1) * t / shares);
    }
    bool visitInShares(int first, int last, int shares, std::span<const Bytes> reads,
                       const std::function<void(int share, int recno, const char *record)> &use) const;
    // Below this many records a column, a sum or the values of a field are
    // read in this thread alone.
    static constexpr int kShareRecords = 16384;
    // Below this many records readRecordBytes reads in this thread alone.
    static constexpr int kReadShareRecords = 4096;
    // `use` applied to the record's bytes, wherever they are read from.
    template <typename Use>
    auto withRecord(int recno, Use use) const -> decltype(use(static_cast<const char *>(nullptr)))
    {
        if (const char *rec = mappedRecord(recno)) {
            const qint64 offset = recordOffset(recno);
            mapping.passed(offset);
            try {
                auto out = use(rec);
                if (mapping.covers(offset, layout.recordLength))
                    return out;
            } catch (...) {
                if (mapping.covers(offset, layout.recordLength))
                    throw;
            }
            unmapRecords();
        }
        return use(recordPtr(recno));
    }

    // The last value decoded for each field, with the bytes it came from:
    // rows of one table repeat many values (the same beneficiary, bank,
    // print run), and handing out the same shared string again costs a
    // byte comparison instead of a conversion and an allocation.
    struct Recent {
        bool valid = false;
        Value value;
    };
    mutable QByteArray recentBytes;     // one record's worth, field by field
    mutable QList<Recent> recent;       // per field of layout.fields
    // The fields kept by keepColumn: for each of the records 1..columnLimit
    // the index of its value among the field's distinct values, found by
    // the bytes it is decoded from. However many distinct values a field
    // has (a print-run timestamp per series of an archive of a million
    // bills), it is kept: its memory is the bytes and the value of each
    // distinct one, and four bytes a record.
    struct Column {
        std::vector<quint32> ids;
        std::vector<Value> values;
        // The bytes of each value (keyLength apiece, in value order), and an
        // open table of value indexes + 1 (0: a free slot) by their hash.
        int keyLength = 0;
        std::vector<char> keys;
        std::vector<quint32> table;
        size_t mask = 0;
        static size_t hashOf(const char *key, int length)
        {
            quint64 h = 0xcbf29ce484222325ull;
            int i = 0;
            for (; i + 8 <= length; i += 8) {
                quint64 w;
                std::memcpy(&w, key + i, 8);
                h = (h ^ w) * 0x100000001b3ull;
                h ^= h >> 29;
            }
            for (; i < length; ++i)
                h = (h ^ quint8(key[i])) * 0x100000001b3ull;
            return size_t((h ^ (h >> 32)) * 0x9E3779B97F4A7C15ull);
        }
        // The slot holding the value of these bytes, or the free slot where
        // it goes.
        quint32 &slotOf(const char *key, size_t hash)
        {
            for (size_t i = hash & mask;; i = (i + 1) & mask) {
                quint32 &slot = table[i];
                if (slot == 0
                    || std::memcmp(keys.data() + size_t(slot - 1) * size_t(keyLength), key, size_t(keyLength)) == 0)
                    return slot;
            }
        }
        // The index of the value of these bytes; a new one (the bytes added,
        // no value decoded) when they are new.
        quint32 keyId(const char *key, bool &isNew)
        {
            const size_t count = keys.size() / size_t(std::max(1, keyLength));
            if ((count + 1) * 2 > table.size())
                grow();
            quint32 &slot = slotOf(key, hashOf(key, keyLength));
            isNew = slot == 0;
            if (isNew) {
                keys.insert(keys.end(), key, key + keyLength);
                slot = quint32(count) + 1;
            }
            return slot - 1;
        }
        void grow()
        {
            std::vector<quint32> old = std::move(table);
            table.assign(old.empty() ? size_t(1024) : old.size() * 2, 0);
            mask = table.size() - 1;
            for (const quint32 id : old)
                if (id != 0) {
                    const char *key = keys.data() + size_t(id - 1) * size_t(keyLength);
                    slotOf(key, hashOf(key, keyLength)) = id;
                }
        }
    };
    mutable std::vector<std::unique_ptr<Column>> columns;   // by visible field
    mutable int columnLimit = 0;
    detail::FileMapping::Proof columnProof;   // that the file still holds records 1..columnLimit
    // What a field's value is decoded from: its bytes, and the null flags
    // when they say whether it is null or how long it is.
    int columnKeyLength(const FieldLayout &f) const
    {
        return f.length + (layout.nullFlagsOffset >= 0 && (f.nullBit >= 0 || f.varBit >= 0) ? layout.nullFlagsLength : 0);
    }
    void columnKey(const char *rec, const FieldLayout &f, QByteArray &key) const
    {
        key.resize(0);
        key.append(rec + f.offset, f.length);
        if (layout.nullFlagsOffset >= 0 && (f.nullBit >= 0 || f.varBit >= 0))
            key.append(rec + layout.nullFlagsOffset, layout.nullFlagsLength);
    }
    // The value's index in the column, a new one when it is new.
    quint32 columnId(Column &c, const char *rec, int visibleIndex, QByteArray &key) const
    {
        const FieldLayout &f = layout.fields[layout.visible[visibleIndex]];
        const char *k = rec + f.offset;
        if (c.keyLength != f.length) {   // the null flags come along
            columnKey(rec, f, key);
            k = key.constData();
        }
        if ((c.values.size() + 1) * 2 > c.table.size())
            c.grow();
        quint32 &slot = c.slotOf(k, Column::hashOf(k, c.keyLength));
        if (slot != 0)
            return slot - 1;
        const quint32 id = quint32(c.values.size());
        c.values.push_back(decodeField(rec, visibleIndex, false));
        c.keys.insert(c.keys.end(), k, k + c.keyLength);
        slot = id + 1;
        return id;
    }
    bool keepColumn(int visibleIndex);
    // The value a column's key (its field's bytes, and the null flags when
    // they come along) decodes to.
    Value decodeKey(const char *key, int visibleIndex, int keyLength) const
    {
        const FieldLayout &f = layout.fields[layout.visible[visibleIndex]];
        QByteArray rec(layout.recordLength, ' ');
        std::memcpy(rec.data() + f.offset, key, size_t(f.length));
        if (keyLength > f.length)
            std::memcpy(rec.data() + layout.nullFlagsOffset, key + f.length, size_t(layout.nullFlagsLength));
        return decodeField(rec.constData(), visibleIndex, false);
    }
    // Fields whose values decodeField gives from the record's bytes alone,
    // touching nothing shared: they may be decoded by several threads.
    bool decodesAlone(int visibleIndex) const
    {
        switch (layout.fields[layout.visible[visibleIndex]].kind) {
        case FieldKind::Numeric:
        case FieldKind::Date:
        case FieldKind::Logical:
        case FieldKind::Integer:
        case FieldKind::Integer7:
        case FieldKind::Currency:
        case FieldKind::Double:
        case FieldKind::Double7:
            return true;
        default:
            return false;
        }
    }
    // The bytes of a field decodeField reads (with the null flags).
    std::vector<Bytes> fieldReads(int visibleIndex) const
    {
        const FieldLayout &f = layout.fields[layout.visible[visibleIndex]];
        std::vector<Bytes> out{{f.offset, f.length}};
        if (layout.nullFlagsOffset >= 0 && (f.nullBit >= 0 || f.varBit >= 0))
            out.push_back({layout.nullFlagsOffset, layout.nullFlagsLength});
        return out;
    }
    // The column kept for the field when it holds record recno, or null.
    const Column *keptColumn(int recno, int visibleIndex) const
    {
        if (size_t(visibleIndex) >= columns.size() || !columns[size_t(visibleIndex)] || recno > columnLimit)
            return nullptr;
        // The page after the last record held is touched: there only while
        // the file has not been cut short.
        if (!mapping.covers(columnProof)) {
            unmapRecords();
            return nullptr;
        }
        return columns[size_t(visibleIndex)].get();
    }
    // The kept value of the field in record recno, or null.
    const Value *columnValue(int recno, int visibleIndex) const
    {
        const Column *c = keptColumn(recno, visibleIndex);
        return c ? &c->values[c->ids[size_t(recno - 1)]] : nullptr;
    }
    // The stored bytes of the field in record recno, from the column
    // kept, or null.
    const char *columnBytes(int recno, int visibleIndex) const
    {
        const Column *c = keptColumn(recno, visibleIndex);
        return c ? c->keys.data() + size_t(c->ids[size_t(recno - 1)]) * size_t(c->keyLength) : nullptr;
    }
    // A record rewritten by this handle: its values in the columns.
    void columnsStored(int recno, const char *rec)
    {
        QByteArray key;
        for (size_t v = 0; v < columns.size(); ++v)
            if (columns[v] && recno <= columnLimit)
                columns[v]->ids[size_t(recno - 1)] = columnId(*columns[v], rec, int(v), key);
    }

    void resetRecent()
    {
        columns.clear();
        columnLimit = 0;
        recentBytes = QByteArray(layout.recordLength, '\0');
        recent = QList<Recent>(layout.fields.size());
        resetLastRecord();
    }

    // The record read last, with the bytes it came from. A scan reads
    // record after record, and consecutive records differ in a few fields:
    // the next read finds the bytes that changed, word by word, decodes only
    // the fields they belong to and hands out the same (implicitly shared)
    // list. While a caller still holds the previous record the list is
    // copied first, so that no value a caller holds ever changes. Memo
    // fields are decoded every time: their block may be rewritten in place.
    static constexpr qint16 kNoField = -1;     // the deletion flag, system fields
    static constexpr qint16 kNullFlags = -2;   // a change here may touch any field
    mutable Record lastRecord;
    mutable QByteArray lastBytes;              // the record's bytes; empty: nothing read yet
    mutable QList<quint8> lastDirty;           // per visible field, during one read
    QList<qint16> fieldAtByte;                 // per byte of a record: visible field, or the above
    QList<int> memoFields;                     // visible indexes decoded on every read
    void resetLastRecord()
    {
        lastRecord = Record();
        lastBytes = QByteArray();
        const int n = int(layout.visible.size());
        lastDirty = QList<quint8>(n, 0);
        fieldAtByte = QList<qint16>(layout.recordLength, kNoField);
        memoFields.clear();
        for (int i = 0; i < int(layout.fields.size()); ++i) {
            const FieldLayout &f = layout.fields[i];
            if (f.kind != FieldKind::NullFlags)
                continue;
            for (int b = f.offset; b < f.offset + f.length && b < layout.recordLength; ++b)
                fieldAtByte[b] = kNullFlags;
        }
        for (int v = 0; v < n; ++v) {
            const FieldLayout &f = layout.fields[layout.visible[v]];
            if (f.kind == FieldKind::Memo || f.kind == FieldKind::BinaryMemo)
                memoFields.append(v);
            for (int b = f.offset; b < f.offset + f.length && b < layout.recordLength; ++b)
                if (fieldAtByte[b] == kNoField)
                    fieldAtByte[b] = qint16(v);
        }
    }
    Record readRecord(const char *rec) const;

    // Date-times decoded so far, by their 8 bytes: making a local date-time
    // costs a conversion in the C library (in the process: the zone is
    // resolved once, text::fixLocalTimeZone), and a table's date-times
    // repeat (the bills of one print run share theirs).
    struct DateTimeSlot {
        quint64 key = 0;
        bool used = false;
        Value value;
    };
    static constexpr int kDateTimeSlotBits = 12;
    mutable std::vector<DateTimeSlot> dateTimes;
    const Value &dateTime(const char *p) const
    {
        quint64 key;
        std::memcpy(&key, p, 8);
        if (dateTimes.empty())
            dateTimes.resize(size_t(1) << kDateTimeSlotBits);
        DateTimeSlot &slot = dateTimes[size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kDateTimeSlotBits))];
        if (!slot.used || slot.key != key) {
            slot.value = Value(parseDateTime(p));
            slot.key = key;
            slot.used = true;
        }
        return slot.value;
    }

    template <typename Decode>
    const Value &cached(int fieldIndex, const FieldLayout &f, const char *p, int len, Decode decode) const
    {
        Recent &r = recent[fieldIndex];
        char *keep = recentBytes.data() + f.offset;
        if (r.valid && std::memcmp(keep, p, size_t(len)) == 0)
            return r.value;
        r.value = decode();
        std::memcpy(keep, p, size_t(len));
        r.valid = true;
        return r.value;
    }

    qint64 recordOffset(int recno) const { return layout.headerLength + qint64(recno - 1) * layout.recordLength; }

    void checkRecno(int recno) const
    {
        if (recno < 1 || recno > layout.recordCount)
            throw TableError(TableError::Kind::Usage,
                             QStringLiteral("Numero di record %1 fuori dai limiti della tabella \"%2\" (1-%3).")
                                 .arg(recno)
                                 .arg(QFileInfo(path).fileName())
                                 .arg(layout.recordCount));
    }
    void checkField(int field) const
    {
        if (field < 0 || field >= layout.visible.size())
            throw TableError(TableError::Kind::NotFound,
                             QStringLiteral("Campo numero %1 inesistente nella tabella \"%2\".")
                                 .arg(field + 1)
                                 .arg(QFileInfo(path).fileName()));
    }
    void checkWritable() const
    {
        if (readOnly)
            throw TableError(TableError::Kind::Usage,
                             QStringLiteral("La tabella \"%1\" è aperta in sola lettura.").arg(QFileInfo(path).fileName()));
        // A transaction that refuses the change says so before anything
        // held in memory changes.
        if (journal)
            journal->checkWritable(path);
    }
    void checkExclusive(const char *what) const
    {
        if (options.lock != LockMode::Exclusive)
            throw TableError(TableError::Kind::Usage,
                             QStringLiteral("%1 della tabella \"%2\" richiede l'uso esclusivo.")
                                 .arg(QString::fromUtf8(what), QFileInfo(path).fileName()));
    }

    // useRecent: through the cache of each field's last value.
    Value decodeField(const char *rec, int visibleIndex, bool useRecent = true) const;
    // The same into `out`, sparing a copy of a shared value.
    void decodeInto(const char *rec, int visibleIndex, Value &out) const;
    QByteArray readMemoBytes(quint32 block, bool *isText) const;
    Value storeFor(int visibleIndex, const Value &in) const;
    void encodeField(char *rec, int visibleIndex, const Value &in);
    void encodeStored(char *rec, int visibleIndex, const Value &stored);
    // Every value through the store rules first, so that one that does not
    // fit fails before anything (a memo block in particular) is written.
    void encodeRecord(char *rec, const Record &record)
    {
        const int n = std::min<int>(int(record.size()), int(layout.visible.size()));
        QList<Value> stored(n);
        for (int i = 0; i < n; ++i)
            stored[i] = storeFor(i, record.at(i));
        for (int i = 0; i < n; ++i)
            encodeStored(rec, i, stored[i]);
    }
    quint32 writeMemo(quint32 oldBlock, const QByteArray &bytes, bool text);
    mutable QDate todayCache;
    mutable std::time_t todayCheckedAt = 0;
    QDate today() const;
    void touchHeader();
    void writeHeader();
    void loadTable();   // the header and records as the file holds them now
    void loadMemo();

    // The transaction this file's writes belong to: each write and cut is
    // announced to its journal first, which keeps what it overwrites.
    Journal *journal = nullptr;
    void put(int toFd, const QString &toPath, const char *bytes, qsizetype size, qint64 offset)
    {
        if (journal)
            journal->beforeWrite(toPath, offset, size);
        writeAt(toFd, bytes, size, offset, toPath);
    }
    // Several writes to come, handed to the journal at once (one sync).
    void announce(const std::vector<Journal::Range> &ranges)
    {
        if (journal)
            journal->beforeWrites(ranges);
    }
    Journal::Range headerRange() const { return {path, 0, layout.headerLength}; }
    Journal::Range recordRange(int recno) const { return {path, recordOffset(recno), layout.recordLength}; }
    void cut(int toFd, const QString &toPath, qint64 size)
    {
        if (journal)
            journal->beforeTruncate(toPath, size);
        detail::forgetKeptOrders(toPath);
        io::files().truncate(toFd, size, toPath);
    }
};

// ---------------------------------------------------------------------------
// Opening

namespace {

void lockFile(int fd, LockMode mode, const QString &path)
{
    if (!io::files().lock(fd, mode == LockMode::Exclusive ? io::Lock::Exclusive : io::Lock::Shared, path))
        throw TableError(TableError::Kind::Locked,
                         mode == LockMode::Exclusive
                             ? QStringLiteral("La tabella \"%1\" è in uso da un altro programma e non può essere aperta in modo esclusivo.")
                                   .arg(QFileInfo(path).fileName())
                             : QStringLiteral("La tabella \"%1\" è aperta in modo esclusivo da un altro programma.")
                                   .arg(QFileInfo(path).fileName()));
}

enum : int { kCreate = 1, kTruncate = 2 };

int openFd(const QString &path, bool readOnly, int extraFlags = 0)
{
    return io::files().open(path, !readOnly, (extraFlags & kCreate) != 0, (extraFlags & kTruncate) != 0);
}

// The extensions a table's memo file may have: the caller's own, or .fpt
// and .dbt, the kind the version byte suggests first.
QStringList memoExtensions(const QString &own, int version)
{
    if (!own.isEmpty())
        return {own.startsWith(QLatin1Char('.')) ? own.mid(1) : own};
    return isFoxFamily(version) ? QStringList{QStringLiteral("fpt"), QStringLiteral("dbt")}
                                : QStringList{QStringLiteral("dbt"), QStringLiteral("fpt")};
}

// The memo file of a table: same base name, a memo extension in any case.
QString findMemoFile(const QString &tablePath, int version, const QString &ownExtension)
{
    const QFileInfo fi(tablePath);
    const QString base = fi.completeBaseName();
    const QStringList exts = memoExtensions(ownExtension, version);
    for (const QString &ext : exts) {
        const QString found = findFile(fi.absolutePath(), base + QLatin1Char('.') + ext);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// A pack that was cut short leaves its new files beside the table. It
// writes the new memo file and the new table completely, then renames the
// memo file, then the table: so a new table without its new memo file
// beside it means the memo file is in place and only the last rename is
// missing; anything else is an unfinished pack whose files are dropped.
QStringList newMemoFiles(const QString &path, const QString &ownExtension)
{
    QStringList out;
    const QFileInfo fi(path);
    for (const QString &ext : memoExtensions(ownExtension, 0x30))
        out << caseVariants(fi.absolutePath(), fi.completeBaseName() + QLatin1Char('.') + ext + QLatin1String(kPackSuffix));
    return out;
}

void finishInterruptedPack(const QString &path, const QString &memo, const QString &ownExtension)
{
    const QString newTable = path + QLatin1String(kPackSuffix);
    const QStringList newMemos = newMemoFiles(path, ownExtension);
    const QFileInfo fi(path);
    if (!QFileInfo::exists(newTable)) {
        for (const QString &m : newMemos)
            removeQuietly(m);
        return;
    }
    bool tableWithMemo = false;
    {
        QFile f(newTable);
        if (f.open(QIODevice::ReadOnly)) {
            try {
                tableWithMemo = parseLayout(f.readAll(), newTable).needsMemo;
            } catch (const TableError &) {
                tableWithMemo = false;
            }
        }
    }
    if (tableWithMemo && newMemos.isEmpty() && !memo.isEmpty()) {
        io::files().rename(newTable, path);
        syncDir(fi.absolutePath());
        return;
    }
    removeQuietly(newTable);
    for (const QString &m : newMemos)
        removeQuietly(m);
}

} // namespace

// Only a table nobody holds open can have a pack cut short: one that is
// open may be in the middle of its own pack.
void finishInterruptedPackIfIdle(const QString &path, const QString &ownExtension)
{
    if (!QFileInfo::exists(path + QLatin1String(kPackSuffix)) && newMemoFiles(path, ownExtension).isEmpty())
        return;
    io::FileSystem &fs = io::files();
    int fd = -1;
    try {
        fd = fs.open(path, false);
    } catch (const TableError &) {
        return;
    }
    try {
        if (fs.lock(fd, io::Lock::Exclusive, path))
            finishInterruptedPack(path, findMemoFile(path, 0x30, ownExtension), ownExtension);
    } catch (...) {
        fs.close(fd);
        throw;
    }
    fs.close(fd);
}

DbfFile::DbfFile() : d(std::make_unique<Impl>()) {}

DbfFile::~DbfFile()
{
    io::files().close(d->memoFd);
    io::files().close(d->fd);   // releases the lock
}

std::unique_ptr<DbfFile> DbfFile::open(const QString &pathIn, const OpenOptions &options)
{
    QString path = pathIn;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno != ENOENT)
            throwOsError(errno, QStringLiteral("apertura"), path);   // a folder we may not enter, ...
        const QFileInfo fi(pathIn);
        const QString found = findFile(fi.absolutePath(), fi.fileName());
        if (found.isEmpty())
            throw TableError(TableError::Kind::Missing,
                             QStringLiteral("La tabella \"%1\" non esiste.").arg(fi.fileName()));
        path = found;
    }
    path = QFileInfo(path).absoluteFilePath();
    // A change of a transaction cut off in this folder is undone before
    // anything is read. A reader that cannot undo it still reads a table
    // the change did not touch, never one it did.
    try {
        recoverJournal(QFileInfo(path).absolutePath());
    } catch (const TableError &) {
        if (!options.readOnly || hotJournalNames(QFileInfo(path).absolutePath(), path))
            throw;
    }
    if (!options.readOnly)
        finishInterruptedPackIfIdle(path, options.memoExtension);
    std::unique_ptr<DbfFile> f(new DbfFile);
    Impl &d = *f->d;
    d.path = path;
    d.options = options;
    d.readOnly = options.readOnly;
    if (!d.readOnly) {
        // A file we may not write is still opened, read-only, when the
        // caller only reads; but a caller who asked for writing hears why.
        d.fd = openFd(d.path, false);
    } else {
        d.fd = openFd(d.path, true);
    }
    lockFile(d.fd, options.lock, d.path);
    d.loadTable();

    if (d.layout.needsMemo) {
        d.memoPath = findMemoFile(d.path, d.layout.version, options.memoExtension);
        if (d.memoPath.isEmpty()) {
            if (!options.allowMissingMemo)
                throw TableError(TableError::Kind::Missing,
                                 QStringLiteral("Manca il file memo della tabella \"%1\".")
                                     .arg(QFileInfo(d.path).fileName()));
            d.memoMissing = true;
            d.readOnly = true;
        } else {
            d.memoFd = openFd(d.memoPath, d.readOnly);
            d.loadMemo();
        }
    }
    return f;
}

void DbfFile::Impl::loadTable()
{
    unmapRecords();
    const qint64 size = io::files().size(fd, path);
    // Any header fits in the first 64 KiB and a little (its length is a
    // 16-bit number).
    QByteArray head(qsizetype(std::min<qint64>(size, (64 << 10) + 1024)), Qt::Uninitialized);
    head.resize(readAt(fd, head.data(), head.size(), 0, path));
    layout = parseLayout(head, std::max<qint64>(size, head.size()), path, windowOnFile(fd, path));
    header = head.left(layout.headerLength);
    schema = Schema(layout.visibleDefs());
    noneDeleted = false;
    dateTimes.clear();
    resetRecent();
    resetPages();
    mapRecords(size);
}

void DbfFile::Impl::loadMemo()
{
    const QByteArray memoBytes = readAll(memoFd, memoPath);
    const bool fpt = options.memoExtension.isEmpty() ? memoPath.endsWith(QLatin1String(".fpt"), Qt::CaseInsensitive)
                                                     : isFoxFamily(layout.version);
    memo = parseMemo(memoBytes, fpt, layout.version, memoPath);
    validateMemoPointers(layout, windowOnFile(fd, path), memo, path);
}

void DbfFile::reload()
{
    d->loadTable();
    if (d->memoFd >= 0)
        d->loadMemo();
}

void DbfFile::prepareWrites(const std::vector<int> &recnos, bool appends)
{
    if (!d->journal)
        return;
    d->checkWritable();
    std::vector<Journal::Range> ranges{d->headerRange()};
    for (const int r : recnos) {
        d->checkRecno(r);
        ranges.push_back(d->recordRange(r));
    }
    if (appends)
        ranges.push_back({d->path, d->recordOffset(d->layout.recordCount + 1), 1});
    if (d->memoFd >= 0)
        ranges.push_back({d->memoPath, 0, memoHeaderBytes(d->memo)});
    d->announce(ranges);
}

void DbfFile::setJournal(Journal *journal) { d->journal = journal; }
Journal *DbfFile::journal() const { return d->journal; }

// ---------------------------------------------------------------------------
// Creating

std::unique_ptr<DbfFile> DbfFile::create(const QString &pathIn, const Schema &schemaIn, const OpenOptions &options)
{
    const QString path = QFileInfo(pathIn).absoluteFilePath();
    Layout layout = layoutForNewTable(schemaIn, path);   // throws Usage on a bad schema

    // Replace the file in place once we hold it exclusively, so that a
    // table in use elsewhere is never trampled.
    const int fd = openFd(path, false, kCreate);
    try {
        lockFile(fd, LockMode::Exclusive, path);
    } catch (...) {
        io::files().close(fd);
        throw;
    }
    std::unique_ptr<DbfFile> f(new DbfFile);
    Impl &d = *f->d;
    d.fd = fd;
    d.path = path;
    d.options = options;
    d.options.readOnly = false;
    d.layout = layout;
    d.schema = Schema(layout.visibleDefs());
    d.resetRecent();
    d.resetPages();
    d.header = newHeader(layout);

    io::files().truncate(fd, 0, path);
    QByteArray file = d.header;
    file.append(char(0x1A));
    writeAt(fd, file.constData(), file.size(), 0, path);

    // Stale memo files of an earlier table with this name go.
    const QFileInfo fi(path);
    const QStringList exts = memoExtensions(options.memoExtension, 0x30);
    for (const QString &ext : exts)
        for (const QString &old : caseVariants(fi.absolutePath(), fi.completeBaseName() + QLatin1Char('.') + ext))
            io::files().remove(old);
    if (layout.needsMemo) {
        const bool upper = fi.suffix() == fi.suffix().toUpper() && !fi.suffix().isEmpty()
                           && fi.suffix() != fi.suffix().toLower();
        const QString ext = options.memoExtension.isEmpty() ? QStringLiteral("fpt") : exts.first();
        d.memoPath = QDir(fi.absolutePath()).filePath(fi.completeBaseName() + QLatin1Char('.')
                                                      + (upper && options.memoExtension.isEmpty() ? ext.toUpper() : ext));
        d.memoFd = openFd(d.memoPath, false, kCreate | kTruncate);
        d.memo = newFptMemo();
        writeAt(d.memoFd, d.memo.bytes.constData(), d.memo.bytes.size(), 0, d.memoPath);
    }
    if (options.lock == LockMode::Shared)
        lockFile(d.fd, LockMode::Shared, path);   // converts the lock
    return f;
}

// ---------------------------------------------------------------------------
// Queries

const Schema &DbfFile::schema() const { return d->schema; }
QString DbfFile::path() const { return d->path; }
QString DbfFile::memoPath() const { return d->memoPath; }
int DbfFile::version() const { return d->layout.version; }
int DbfFile::codePage() const { return d->layout.codePage; }
bool DbfFile::isReadOnly() const { return d->readOnly; }
int DbfFile::recordCount() const { return d->layout.recordCount; }

const char *DbfFile::Impl::recordPtr(int recno) const
{
    const int index = recno - 1;
    const int pageIndex = index / recordsPerPage;
    Page &p = pageSlot(pageIndex);
    const int first = pageIndex * recordsPerPage;
    if (p.count == 0 || p.first != first || index - first >= p.count) {
        p.count = 0;
        const int count = std::min(recordsPerPage, layout.recordCount - first);
        const qsizetype bytes = qsizetype(count) * layout.recordLength;
        p.bytes.resize(bytes);
        // A file cut short keeps the records it still holds whole.
        const qsizetype got = readAt(fd, p.bytes.data(), bytes, recordOffset(first + 1), path);
        p.first = first;
        p.count = int(got / layout.recordLength);
        if (index - first >= p.count)
            cutShort(path);
    }
    return p.bytes.constData() + qsizetype(index - first) * layout.recordLength;
}

void DbfFile::Impl::storeRecord(int recno, const char *bytes)
{
    put(fd, path, bytes, layout.recordLength, recordOffset(recno));
    columnsStored(recno, bytes);
    const int index = recno - 1;
    Page &p = pageSlot(index / recordsPerPage);
    if (p.count > 0 && index >= p.first && index - p.first < p.count)
        std::memcpy(p.bytes.data() + qsizetype(index - p.first) * layout.recordLength, bytes, size_t(layout.recordLength));
}

bool DbfFile::isDeleted(int recno) const
{
    d->checkRecno(recno);
    return d->withRecord(recno, [](const char *rec) { return *rec == '*'; });
}

const char *DbfFile::rawRecord(int recno, QByteArray &scratch) const
{
    d->checkRecno(recno);
    // The caller reads the bytes later: a copy, proved whole once made.
    const int len = d->layout.recordLength;
    const bool copied = d->withRecord(recno, [&](const char *rec) {
        if (rec != d->mappedRecord(recno))
            return false;
        scratch.resize(len);
        std::memcpy(scratch.data(), rec, size_t(len));
        return true;
    });
    return copied ? scratch.constData() : d->recordPtr(recno);
}

int DbfFile::recordLength() const { return d->layout.recordLength; }

bool DbfFile::Impl::visitMapped(int from, int to, const std::function<void(int, const char *)> &use,
                                std::span<const Bytes> reads, detail::FileMapping::Run &run) const
{
    const int len = layout.recordLength;
    const Bytes whole{0, len};
    const std::span<const Bytes> fetch = reads.empty() ? std::span<const Bytes>(&whole, 1) : reads;
    mapping.passed(run, recordOffset(from));
    mapping.willRead(recordOffset(from), qint64(to - from + 1) * len);
    try {
        for (int r = from; r <= to; ++r) {
            // The record after next on its way into the processor's cache
            // while this one is used: the bytes `use` reads, or all of it.
            if (r + 2 <= to) {
                const char *ahead = mapping.at(recordOffset(r + 2));
                for (const Bytes &b : fetch) {
                    const char *end = ahead + b.offset + b.length;
                    for (const char *at = ahead + b.offset; at < end; at += 64)
                        __builtin_prefetch(at);
                    if (b.length > 0)
                        __builtin_prefetch(end - 1);
                }
            }
            use(r, mapping.at(recordOffset(r)));
        }
        if (mapping.covers(recordOffset(to), len))
            return true;
    } catch (...) {
        if (mapping.covers(recordOffset(to), len))
            throw;
    }
    return false;
}

void DbfFile::visitRecords(int first, int last, const std::function<void(int, const char *)> &use,
                           std::span<const Bytes> reads) const
{
    if (first > last)
        return;
    d->checkRecno(first);
    d->checkRecno(last);
    // Mapped records a batch at a time, proved whole once the batch is
    // used (a fault marks the whole mapping); a batch that was not is used
    // again through the pages, which say Damaged where the file is short.
    detail::FileMapping::Run run;
    for (int from = first; from <= last; from += Impl::kVisitBatch) {
        const int to = std::min(last, from + Impl::kVisitBatch - 1);
        if (d->mappedRecord(to)) {
            if (d->visitMapped(from, to, use, reads, run))
                continue;
            d->unmapRecords();
        }
        for (int r = from; r <= to; ++r)
            use(r, d->recordPtr(r));
    }
}

void DbfFile::visitRecordsInParallel(int first, int last, const std::function<void(int, const char *)> &use,
                                     std::span<const Bytes> reads, int minPerThread) const
{
    if (first > last)
        return;
    d->checkRecno(first);
    d->checkRecno(last);
    const int count = last - first + 1;
    const int threads = std::min({kMaxVisitThreads, int(std::thread::hardware_concurrency()),
                                  count / std::max(1, minPerThread)});
    if (threads < 2 || !d->mappedRecord(first)) {
        visitRecords(first, last, use, reads);
        return;
    }
    // Each thread a share of the records in a row, read through the mapping
    // as visitRecords reads them. A share stops at a batch the mapping does
    // not hold (the last records, whose page has no page of the file after
    // it) or did not prove whole; once all are done what they left is read
    // through the pages, in record order, the mapping gone if one was cut.
    struct Share {
        int from = 0, to = 0;
        int resume = -1;
        bool cut = false;
    };
    std::vector<Share> shares(static_cast<size_t>(threads));
    std::vector<std::function<void()>> jobs;
    for (int t = 0; t < threads; ++t) {
        Share &s = shares[size_t(t)];
        s.from = first + int(qint64(count) * t / threads);
        s.to = first + int(qint64(count) * (t + 1) / threads) - 1;
        jobs.push_back([&, share = &s] {
            detail::FileMapping::Run run;
            for (int b = share->from; b <= share->to; b += Impl::kVisitBatch) {
                const int e = std::min(share->to, b + Impl::kVisitBatch - 1);
                const bool mapped = d->mappedRecord(e) != nullptr;
                if (!mapped || !d->visitMapped(b, e, use, reads, run)) {
                    share->resume = b;
                    share->cut = mapped;
                    if (mapped)
                        d->mapping.letGo(run);
                    return;
                }
            }
            d->mapping.letGo(run);
        });
    }
    const std::vector<std::exception_ptr> errors = detail::runSideBySide(jobs);
    const bool cut = std::any_of(shares.begin(), shares.end(), [](const Share &s) { return s.cut; });
    if (cut)
        d->unmapRecords();
    for (size_t t = 0; t < shares.size(); ++t) {
        const Share &s = shares[t];
        if (errors[t])
            std::rethrow_exception(errors[t]);
        if (s.resume >= 0)
            for (int r = s.resume; r <= s.to; ++r)
                use(r, d->recordPtr(r));
    }
}

bool DbfFile::Impl::visitInShares(int first, int last, int shares, std::span<const Bytes> reads,
                                  const std::function<void(int, int, const char *)> &use) const
{
    int mapped = last;
    while (mapped >= first && !mappedRecord(mapped))
        --mapped;
    std::vector<char> cut(size_t(shares), 0);
    std::vector<std::function<void()>> jobs;
    for (int t = 0; t < shares && mapped >= first; ++t) {
        jobs.push_back([&, t] {
            const int from = shareFrom(first, mapped, shares, t);
            const int to = shareFrom(first, mapped, shares, t + 1) - 1;
            detail::FileMapping::Run run;
            const std::function<void(int, const char *)> mine = [&use, t](int r, const char *rec) { use(t, r, rec); };
            for (int b = from; b <= to; b += kVisitBatch) {
                if (!visitMapped(b, std::min(to, b + kVisitBatch - 1), mine, reads, run)) {
                    cut[size_t(t)] = 1;
                    return;
                }
            }
        });
    }
    const std::vector<std::exception_ptr> errors = detail::runSideBySide(jobs);
    if (std::any_of(cut.begin(), cut.end(), [](char c) { return c != 0; })) {
        unmapRecords();
        return false;
    }
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
    for (int r = std::max(first, mapped + 1); r <= last; ++r)
        use(shares - 1, r, recordPtr(r));
    return true;
}

void DbfFile::readRecordBytes(int first, int last, Bytes bytes, char *out, char *deleted) const
{
    if (first > last)
        return;
    d->checkRecno(first);
    d->checkRecno(last);
    const int len = d->layout.recordLength;
    if (bytes.offset < 0 || bytes.length < 0 || bytes.offset + bytes.length > len)
        throw TableError(TableError::Kind::Usage, QStringLiteral("Byte fuori dal record."));
    const size_t width = size_t(bytes.length);
    constexpr int kRun = 256;   // records a read
    const int count = last - first + 1;
    const int shares = Impl::sharesFor(count, Impl::kReadShareRecords);
    // Where each share stopped short of its end (the file cut under it).
    std::vector<int> shortAt(size_t(shares), 0);
    // Each share's buffer made and freed here, not in its thread (whose
    // allocator would keep the memory).
    std::vector<std::vector<char>> runs(static_cast<size_t>(shares));
    std::vector<std::function<void()>> jobs;
    for (int t = 0; t < shares; ++t) {
        const int records = Impl::shareFrom(first, last, shares, t + 1) - Impl::shareFrom(first, last, shares, t);
        runs[size_t(t)].resize(size_t(std::min(kRun, records)) * size_t(len));
        jobs.push_back([&, t] {
            const int from = Impl::shareFrom(first, last, shares, t);
            const int to = Impl::shareFrom(first, last, shares, t + 1) - 1;
            std::vector<char> &run = runs[size_t(t)];
            for (int r = from; r <= to; r += kRun) {
                const int n = std::min(kRun, to - r + 1);
                const qsizetype want = qsizetype(n) * len;
                const qsizetype got = readAt(d->fd, run.data(), want, d->recordOffset(r), d->path);
                const int whole = int(got / len);
                for (int k = 0; k < whole; ++k) {
                    const char *rec = run.data() + size_t(k) * size_t(len);
                    if (deleted)
                        deleted[r + k - first] = *rec == '*' ? 1 : 0;
                    std::memcpy(out + size_t(r + k - first) * width, rec + bytes.offset, width);
                }
                if (whole < n) {
                    shortAt[size_t(t)] = r + whole;
                    return;
                }
            }
        });
    }
    for (const std::exception_ptr &e : detail::runSideBySide(jobs))
        if (e)
            std::rethrow_exception(e);
    for (const int r : shortAt)
        if (r > 0)
            cutShort(d->path);
}

bool DbfFile::keepColumn(int field)
{
    d->checkField(field);
    return d->keepColumn(field);
}

bool DbfFile::sumField(int field, const std::vector<char> &which, Decimal &total) const
{
    d->checkField(field);
    const int last = std::min<int>(int(which.size()), d->layout.recordCount);
    if (last < 1 || !d->decodesAlone(field) || !d->mappedRecord(1))
        return false;
    // Each share adds up its own records; the shares' sums are added in order.
    const int shares = Impl::sharesFor(last, Impl::kShareRecords);
    std::vector<Decimal> sums(size_t(shares), Decimal(0));
    const std::vector<Bytes> reads = d->fieldReads(field);
    if (!d->visitInShares(1, last, shares, reads, [&](int t, int r, const char *rec) {
            if (which[size_t(r - 1)])
                sums[size_t(t)] = sums[size_t(t)] + d->decodeField(rec, field, false).toDecimal();
        }))
        return false;
    Decimal sum(0);
    for (const Decimal &s : sums)
        sum = sum + s;
    total = sum;
    return true;
}

bool DbfFile::readValues(int field, std::vector<Value> &values) const
{
    d->checkField(field);
    const int last = d->layout.recordCount;
    if (last < 1 || !d->decodesAlone(field) || !d->mappedRecord(1))
        return false;
    std::vector<Value> out(static_cast<size_t>(last));
    const std::vector<Bytes> reads = d->fieldReads(field);
    if (!d->visitInShares(1, last, Impl::sharesFor(last, Impl::kShareRecords), reads,
                          [&](int, int r, const char *rec) { out[size_t(r - 1)] = d->decodeField(rec, field, false); }))
        return false;
    values = std::move(out);
    return true;
}

bool DbfFile::keepsColumn(int field) const
{
    return field >= 0 && size_t(field) < d->columns.size() && d->columns[size_t(field)];
}

bool DbfFile::Impl::keepColumn(int visibleIndex)
{
    const size_t v = size_t(visibleIndex);
    if (v < columns.size() && columns[v])
        return true;
    const FieldLayout &f = layout.fields[layout.visible[visibleIndex]];
    if (options.lock != LockMode::Exclusive || !mapping.isMapped() || f.kind == FieldKind::Memo
        || f.kind == FieldKind::BinaryMemo)
        return false;
    int limit = columnLimit;
    if (!std::any_of(columns.begin(), columns.end(), [](const auto &c) { return bool(c); })) {
        // The records mapped with a page of the file after them.
        limit = layout.recordCount;
        while (limit > 0 && !mappedRecord(limit))
            --limit;
    }
    if (limit == 0)
        return false;
    auto c = std::make_unique<Column>();
    c->keyLength = columnKeyLength(f);
    c->ids.resize(size_t(limit));
    // Several threads read the records side by side, each finding the
    // distinct keys of its share of them (their bytes, not yet their
    // values) and giving its records the index of theirs; the shares are
    // then joined in record order, each distinct key decoded once, so that
    // the values come in the order a single pass would have met them.
    const int shares = Impl::sharesFor(limit, kShareRecords);
    std::vector<Column> found(static_cast<size_t>(shares));
    std::vector<QByteArray> keys(static_cast<size_t>(shares));
    std::vector<const char *> last(static_cast<size_t>(shares), nullptr);
    std::vector<quint32> lastId(size_t(shares), 0);
    for (Column &l : found)
        l.keyLength = c->keyLength;
    const std::vector<Bytes> reads = fieldReads(visibleIndex);
    const bool ok = visitInShares(1, limit, shares, reads, [&](int t, int r, const char *rec) {
        // Neighbouring records often share the value (the bills of a series).
        const char *&prev = last[size_t(t)];
        if (prev && c->keyLength == f.length && std::memcmp(prev + f.offset, rec + f.offset, size_t(f.length)) == 0) {
            c->ids[size_t(r - 1)] = lastId[size_t(t)];
        } else {
            const char *k = rec + f.offset;
            if (c->keyLength != f.length) {   // the null flags come along
                columnKey(rec, f, keys[size_t(t)]);
                k = keys[size_t(t)].constData();
            }
            bool isNew = false;
            lastId[size_t(t)] = found[size_t(t)].keyId(k, isNew);
            c->ids[size_t(r - 1)] = lastId[size_t(t)];
        }
        prev = rec;
    });
    if (!ok || !mapping.covers(recordOffset(limit), layout.recordLength)) {
        unmapRecords();
        return false;
    }
    for (int t = 0; t < shares; ++t) {
        Column &l = found[size_t(t)];
        const size_t count = l.keys.size() / size_t(std::max(1, l.keyLength));
        std::vector<quint32> joined(count);
        for (size_t k = 0; k < count; ++k) {
            const char *key = l.keys.data() + k * size_t(l.keyLength);
            bool isNew = false;
            joined[k] = c->keyId(key, isNew);
            if (isNew)
                c->values.push_back(decodeKey(key, visibleIndex, c->keyLength));
        }
        l = Column();
        const int from = Impl::shareFrom(1, limit, shares, t), to = Impl::shareFrom(1, limit, shares, t + 1) - 1;
        for (int r = from; r <= to; ++r)
            c->ids[size_t(r - 1)] = joined[c->ids[size_t(r - 1)]];
    }
    c->keys.shrink_to_fit();
    c->values.shrink_to_fit();
    if (columns.size() <= v)
        columns.resize(size_t(layout.visible.size()));
    columns[v] = std::move(c);
    columnLimit = limit;
    columnProof = mapping.proofOf(recordOffset(limit), layout.recordLength);
    return true;
}

int DbfFile::fieldOffset(int field) const
{
    d->checkField(field);
    return d->layout.fields[d->layout.visible[field]].offset;
}

Record DbfFile::read(int recno) const
{
    d->checkRecno(recno);
    return d->withRecord(recno, [this](const char *rec) { return d->readRecord(rec); });
}

Record DbfFile::Impl::readRecord(const char *rec) const
{
    const int n = int(layout.visible.size());
    const int len = layout.recordLength;
    if (lastBytes.size() != len || n > 32767) {
        Record out(n);
        Value *o = out.data();
        for (int i = 0; i < n; ++i)
            decodeInto(rec, i, o[i]);
        if (n <= 32767) {
            lastRecord = out;
            lastBytes = QByteArray(rec, len);
        }
        return out;
    }
    // Compare with the bytes of the last record read, word by word, and
    // mark the fields under every word that differs.
    const char *keep = lastBytes.constData();
    quint8 *dirty = lastDirty.data();
    const qint16 *at = fieldAtByte.constData();
    bool any = false, all = false;
    const auto mark = [&](int from, int count) {
        any = true;
        for (int b = from; b < from + count; ++b) {
            const qint16 v = at[b];
            if (v >= 0)
                dirty[v] = 1;
            else if (v == kNullFlags)
                all = true;
        }
    };
    int o = 0;
    for (; o + 8 <= len; o += 8) {
        quint64 a, b;
        std::memcpy(&a, rec + o, 8);
        std::memcpy(&b, keep + o, 8);
        if (a != b)
            mark(o, 8);
    }
    for (; o < len; ++o)
        if (rec[o] != keep[o])
            mark(o, 1);
    if (!any && memoFields.isEmpty())
        return lastRecord;
    try {
        // A field marked only for sharing a word with one that changed is
        // left as it is; memo fields are always read again.
        for (int i = 0; i < n; ++i) {
            if (!all && !dirty[i])
                continue;
            const FieldLayout &f = layout.fields[layout.visible[i]];
            dirty[i] = all || std::memcmp(rec + f.offset, keep + f.offset, size_t(f.length)) != 0;
        }
        for (const int i : memoFields)
            dirty[i] = 1;
        if (lastRecord.isDetached()) {
            Value *vals = lastRecord.data();
            for (int i = 0; i < n; ++i)
                if (dirty[i]) {
                    dirty[i] = 0;
                    vals[i] = decodeField(rec, i, false);
                }
        } else {
            // A caller still holds the last record: a new list, built
            // once, rather than a copy then changed.
            Record fresh;
            fresh.reserve(n);
            const Value *old = lastRecord.constData();
            for (int i = 0; i < n; ++i) {
                if (dirty[i]) {
                    dirty[i] = 0;
                    fresh.append(decodeField(rec, i, false));
                } else {
                    fresh.append(old[i]);
                }
            }
            lastRecord = std::move(fresh);
        }
    } catch (...) {
        // A memo pointer outside the memo file: forget the half-made record.
        lastBytes = QByteArray();
        lastRecord = Record();
        std::fill(lastDirty.begin(), lastDirty.end(), quint8(0));
        throw;
    }
    if (any)
        std::memcpy(lastBytes.data(), rec, size_t(len));
    return lastRecord;
}

Record DbfFile::read(int recno, const std::vector<int> &fields) const
{
    d->checkRecno(recno);
    for (const int field : fields)
        d->checkField(field);
    return d->withRecord(recno, [&](const char *rec) {
        Record out(qsizetype(fields.size()));
        Value *o = out.data();
        for (size_t i = 0; i < fields.size(); ++i)
            d->decodeInto(rec, fields[i], o[i]);
        return out;
    });
}

bool DbfFile::noneDeleted() const { return d->noneDeleted && d->options.lock == LockMode::Exclusive; }

Value DbfFile::decode(const char *record, int field) const
{
    d->checkField(field);
    return d->decodeField(record, field);
}

Value DbfFile::readField(int recno, int field) const
{
    d->checkRecno(recno);
    d->checkField(field);
    if (const Value *kept = d->columnValue(recno, field))
        return *kept;
    return d->withRecord(recno, [&](const char *rec) { return d->decodeField(rec, field); });
}

void DbfFile::fieldBytes(int recno, int field, QByteArray &out) const
{
    d->checkRecno(recno);
    d->checkField(field);
    const int offset = fieldOffset(field);
    out.resize(schema().at(field).length);
    char *to = out.data();
    if (const char *kept = d->columnBytes(recno, field)) {   // a key begins with the field's bytes
        std::memcpy(to, kept, size_t(out.size()));
        return;
    }
    d->withRecord(recno, [&](const char *rec) {
        std::memcpy(to, rec + offset, size_t(out.size()));
        return true;
    });
}

// ---------------------------------------------------------------------------
// Decoding


namespace {

// Length of a text field's bytes without trailing blanks (and NULs, which
// some programs pad with).
int trimmedLength(const char *p, int len)
{
    constexpr quint64 blanks = 0x2020202020202020ull;
    while (len >= 8) {
        quint64 w;
        std::memcpy(&w, p + len - 8, 8);
        if (w != blanks)
            break;
        len -= 8;
    }
    while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0'))
        --len;
    return len;
}

} // namespace

QByteArray DbfFile::Impl::readMemoBytes(quint32 block, bool *isText) const
{
    *isText = true;
    if (block == 0 || memoMissing)
        return {};
    const MemoSpan span = memoSpan(memo, block);
    if (!span.valid)
        damaged(memoPath, QStringLiteral("un campo memo punta fuori dal file memo"));
    *isText = span.text;
    return memo.bytes.mid(span.offset, span.length);
}

void DbfFile::Impl::decodeInto(const char *rec, int visibleIndex, Value &out) const
{
    const int index = layout.visible[visibleIndex];
    const FieldLayout &f = layout.fields[index];
    const bool null = f.nullBit >= 0 && layout.nullFlagsOffset >= 0
                      && testBit(rec + layout.nullFlagsOffset, layout.nullFlagsLength, f.nullBit);
    const char *p = rec + f.offset;
    if (!null && f.kind == FieldKind::Text && f.varBit < 0) {
        out = cached(index, f, p, f.length,
                     [&] { return Value(decodeText(p, trimmedLength(p, f.length), layout.codePage)); });
        return;
    }
    if (!null && f.kind == FieldKind::DateTime) {
        out = dateTime(p);
        return;
    }
    out = decodeField(rec, visibleIndex);
}

Value DbfFile::Impl::decodeField(const char *rec, int visibleIndex, bool useRecent) const
{
    const FieldLayout &f = layout.fields[layout.visible[visibleIndex]];
    if (f.nullBit >= 0 && layout.nullFlagsOffset >= 0
        && testBit(rec + layout.nullFlagsOffset, layout.nullFlagsLength, f.nullBit))
        return Value();
    const char *p = rec + f.offset;
    switch (f.kind) {
    case FieldKind::Text: {
        if (f.varBit < 0 && !useRecent)
            return Value(decodeText(p, trimmedLength(p, f.length), layout.codePage));
        if (f.varBit < 0)
            return cached(layout.visible[visibleIndex], f, p, f.length,
                          [&] { return Value(decodeText(p, trimmedLength(p, f.length), layout.codePage)); });
        // The length of a short V value lives in _NullFlags and its last byte.
        int len = f.length;
        if (layout.nullFlagsOffset >= 0 && testBit(rec + layout.nullFlagsOffset, layout.nullFlagsLength, f.varBit))
            len = std::min<int>(len - 1, static_cast<unsigned char>(p[len - 1]));
        return Value(decodeText(p, trimmedLength(p, len), layout.codePage));
    }
    case FieldKind::Binary: {   // Q: varbinary
        int len = f.length;
        if (f.varBit >= 0 && layout.nullFlagsOffset >= 0
            && testBit(rec + layout.nullFlagsOffset, layout.nullFlagsLength, f.varBit))
            len = std::min<int>(len - 1, static_cast<unsigned char>(p[len - 1]));
        return Value(QByteArray(p, len));
    }
    case FieldKind::Numeric:
        return parseNumeric(p, f.length, f.decimals);
    case FieldKind::Date:
        return Value(parseDate(p));
    case FieldKind::Logical: {
        const char c = p[0];
        return Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case FieldKind::Integer:
        return Value(qint32(readLE32(p)));
    case FieldKind::Integer7:
        return Value(readInteger7(p));
    case FieldKind::Currency:
        return Value(Decimal::fromUnits(qint64(readLE64(p)), 4));
    case FieldKind::Double: {
        double v;
        std::memcpy(&v, p, 8);
        return Value(v);
    }
    case FieldKind::Double7:
        return Value(readDouble7(p));
    case FieldKind::DateTime:
        return dateTime(p);
    case FieldKind::Timestamp7:
        return Value(parseTimestamp7(p));
    case FieldKind::Memo:
    case FieldKind::BinaryMemo: {
        bool text = true;
        const QByteArray bytes = readMemoBytes(memoPointer(f, p), &text);
        if (f.kind == FieldKind::BinaryMemo)
            return Value(bytes);
        if (bytes.isEmpty())
            return Value(QString());
        return Value(decodeText(bytes.constData(), bytes.size(), layout.codePage));
    }
    case FieldKind::NullFlags:
        break;
    }
    return Value();
}

// ---------------------------------------------------------------------------
// Store rules

Value DbfFile::emptyValue(const FieldDef &field)
{
    switch (kindOf(field.type, field.length, 0x30)) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return Value(QString());
    case FieldKind::Binary:
    case FieldKind::BinaryMemo:
        return Value(QByteArray());
    case FieldKind::Numeric:
        return Value(Decimal::fromUnits(0, std::clamp(field.decimals, 0, 18)));
    case FieldKind::Currency:
        return Value(Decimal::fromUnits(0, 4));
    case FieldKind::Integer:
    case FieldKind::Integer7:
        return Value(qint32(0));
    case FieldKind::Double:
    case FieldKind::Double7:
        return Value(0.0);
    case FieldKind::Date:
        return Value(QDate());
    case FieldKind::DateTime:
    case FieldKind::Timestamp7:
        return Value(QDateTime());
    case FieldKind::Logical:
        return Value(false);
    case FieldKind::NullFlags:
        break;
    }
    return Value();
}

Value DbfFile::storeValue(const FieldDef &field, const Value &value)
{
    return storeRule(field, value, 0x30);
}

// ---------------------------------------------------------------------------
// Writing

// Today's date, asked of the system clock's time zone at most once a minute.
QDate DbfFile::Impl::today() const
{
    const std::time_t now = std::time(nullptr);
    if (!todayCache.isValid() || now < todayCheckedAt || now - todayCheckedAt >= 60) {
        todayCache = QDate::currentDate();
        todayCheckedAt = now;
    }
    return todayCache;
}

void DbfFile::Impl::touchHeader()
{
    const QDate today = this->today();
    char *h = header.data();
    if (layout.version == 0x02) {
        h[3] = char(today.month());
        h[4] = char(today.day());
        h[5] = char(today.year() % 100);
    } else {
        h[1] = char(std::clamp(today.year() - 1900, 0, 255));
        h[2] = char(today.month());
        h[3] = char(today.day());
        // We keep no compound index up to date: a table we have written
        // must not promise one.
        if (layout.version != 0x02)
            h[28] = char(quint8(h[28]) & ~0x01);
    }
}

void DbfFile::Impl::writeHeader()
{
    char *h = header.data();
    if (layout.version == 0x02) {
        h[1] = char(layout.recordCount & 0xFF);
        h[2] = char((layout.recordCount >> 8) & 0xFF);
        put(fd, path, h, 8, 0);
    } else {
        writeLE32(h + 4, quint32(layout.recordCount));
        put(fd, path, h, 32, 0);
    }
}

quint32 DbfFile::Impl::writeMemo(quint32 oldBlock, const QByteArray &bytes, bool text)
{
    if (memoFd < 0)
        throw TableError(TableError::Kind::Usage,
                         QStringLiteral("La tabella \"%1\" non ha un file memo.").arg(QFileInfo(path).fileName()));
    if (bytes.isEmpty())
        return 0;
    const MemoWrite w = placeMemo(memo, oldBlock, bytes, text);
    if (w.headerChanged)
        announce({{memoPath, qint64(w.offset), qint64(w.length)}, {memoPath, 0, memoHeaderBytes(memo)}});
    put(memoFd, memoPath, memo.bytes.constData() + w.offset, w.length, w.offset);
    if (w.headerChanged)
        put(memoFd, memoPath, memo.bytes.constData(), memoHeaderBytes(memo), 0);
    return w.block;
}

Value DbfFile::Impl::storeFor(int visibleIndex, const Value &in) const
{
    return storeRule(schema.at(visibleIndex), in, layout.version, layout.codePage);
}

void DbfFile::Impl::encodeField(char *rec, int visibleIndex, const Value &in)
{
    encodeStored(rec, visibleIndex, storeFor(visibleIndex, in));
}

void DbfFile::Impl::encodeStored(char *rec, int visibleIndex, const Value &v)
{
    const FieldLayout &f = layout.fields[layout.visible[visibleIndex]];
    char *p = rec + f.offset;
    char *flags = layout.nullFlagsOffset >= 0 ? rec + layout.nullFlagsOffset : nullptr;
    if (f.nullBit >= 0 && flags)
        setBit(flags, layout.nullFlagsLength, f.nullBit, v.isNull());
    if (v.isNull() && f.nullBit >= 0 && flags) {
        // A null value: the bytes hold the field's blank.
        blankField(f, p);
        if (f.varBit >= 0)
            setBit(flags, layout.nullFlagsLength, f.varBit, false);
        return;
    }
    switch (f.kind) {
    case FieldKind::Memo:
    case FieldKind::BinaryMemo: {
        QByteArray bytes;
        bool text = false;
        if (v.kind() == Value::Kind::Binary) {
            bytes = v.toBinary();
        } else {
            bytes = encodeText(v.toText(), layout.codePage);
            text = true;
        }
        const quint32 block = writeMemo(memoPointer(f, p), bytes, text);
        writeMemoPointer(f, p, block);
        return;
    }
    default:
        encodeValue(f, p, flags, layout.nullFlagsLength, v, layout.codePage);
        return;
    }
}

void DbfFile::write(int recno, const Record &record)
{
    d->checkWritable();
    d->checkRecno(recno);
    d->announce({d->recordRange(recno), d->headerRange()});
    // Build the new record apart, so that a value too large leaves the
    // stored record as it was.
    QByteArray rec = d->recordCopy(recno);
    d->encodeRecord(rec.data(), record);
    d->touchHeader();
    d->storeRecord(recno, rec.constData());
    d->writeHeader();
}

void DbfFile::writeField(int recno, int field, const Value &value)
{
    d->checkWritable();
    d->checkRecno(recno);
    d->checkField(field);
    d->announce({d->recordRange(recno), d->headerRange()});
    QByteArray rec = d->recordCopy(recno);
    d->encodeField(rec.data(), field, value);
    d->touchHeader();
    d->storeRecord(recno, rec.constData());
    d->writeHeader();
}

int DbfFile::appendBlank()
{
    return append(Record());
}

int DbfFile::append(const Record &record)
{
    d->checkWritable();
    if (d->layout.version == 0x02 && d->layout.recordCount >= 65535)
        throw TableError(TableError::Kind::ValueTooLarge,
                         QStringLiteral("La tabella \"%1\" non può contenere altri record.").arg(QFileInfo(d->path).fileName()));
    d->announce({{d->path, d->recordOffset(d->layout.recordCount + 1), d->layout.recordLength + 1}, d->headerRange()});
    QByteArray rec = blankRecord(d->layout);
    d->encodeRecord(rec.data(), record);
    // Autoincrement fields take the next value the header holds.
    bool descriptorsChanged = false;
    for (const FieldLayout &f : d->layout.fields) {
        if (f.autoIncrementAt < 0)
            continue;
        char *desc = d->header.data() + f.autoIncrementAt;
        const quint32 next = readLE32(desc + 19);
        const int step = std::max(1, int(quint8(desc[23])));
        writeLE32(rec.data() + f.offset, next);
        writeLE32(desc + 19, next + quint32(step));
        descriptorsChanged = true;
    }
    const qint64 end = d->recordOffset(d->layout.recordCount + 1);
    ++d->layout.recordCount;
    d->touchHeader();
    // The record and the end-of-file mark first, then the count: a crash in
    // between leaves a table that opens with the records it had.
    QByteArray tail = rec;
    tail.append(char(0x1A));
    d->put(d->fd, d->path, tail.constData(), tail.size(), end);
    if (descriptorsChanged)
        d->put(d->fd, d->path, d->header.constData(), d->layout.headerLength, 0);
    d->writeHeader();
    return d->layout.recordCount;
}

void DbfFile::setDeleted(int recno, bool deleted)
{
    d->checkWritable();
    d->checkRecno(recno);
    d->announce({d->recordRange(recno), d->headerRange()});
    QByteArray rec = d->recordCopy(recno);
    rec[0] = deleted ? '*' : ' ';
    if (deleted)
        d->noneDeleted = false;
    d->touchHeader();
    d->storeRecord(recno, rec.constData());
    d->writeHeader();
}

void DbfFile::pack()
{
    d->checkWritable();
    d->checkExclusive("La compattazione");
    if (d->journal)
        throw TableError(TableError::Kind::Usage,
                         QStringLiteral("La tabella \"%1\" non può essere compattata durante una modifica in corso.")
                             .arg(QFileInfo(d->path).fileName()));
    const Layout &L = d->layout;
    // Nothing to remove: a table without memo file, every record live, exactly
    // as long as its header says and ending in its end-of-file byte, is left
    // as it is (rewriting it would give the same bytes, the header's date aside).
    if (d->memoFd < 0) {
        const qint64 expected = qint64(L.headerLength) + qint64(L.recordCount) * L.recordLength + 1;
        char last = 0;
        if (io::files().size(d->fd, d->path) == expected
            && readAt(d->fd, &last, 1, expected - 1, d->path) == 1 && last == char(0x1A)) {
            // Only the mark of each record, through the mapping when there is one.
            // Big tables by several threads, each over its own records.
            std::atomic<bool> anyDeleted{false};
            static constexpr Bytes kMark{0, 1};
            if (L.recordCount > 0)
                visitRecordsInParallel(1, L.recordCount, [&](int, const char *rec) {
                    if (*rec == '*')
                        anyDeleted.store(true, std::memory_order_relaxed);
                }, std::span<const Bytes>(&kMark, 1));
            if (!anyDeleted.load()) {
                d->noneDeleted = d->options.lock == LockMode::Exclusive;
                return;
            }
        }
    }
    const QString newTable = d->path + QLatin1String(kPackSuffix);
    const QString newMemo = d->memoPath.isEmpty() ? QString() : d->memoPath + QLatin1String(kPackSuffix);

    // The new content, in memory first.
    QByteArray table = d->header;
    Memo memo;
    const bool withMemo = d->memoFd >= 0;
    if (withMemo) {
        memo = d->memo;
        const int keep = memo.kind == MemoKind::Fpt ? 512 : std::max(512, memo.blockSize);
        memo.bytes = d->memo.bytes.left(keep);
        memo.bytes.resize(keep, '\0');
        memo.nextFree = quint32((keep + memo.blockSize - 1) / memo.blockSize);
        if (memo.kind == MemoKind::Fpt)
            writeBE32(memo.bytes.data(), memo.nextFree);
        else
            writeLE32(memo.bytes.data(), memo.nextFree);
    }
    int kept = 0;
    for (int r = 1; r <= L.recordCount; ++r) {
        const char *rec = d->recordPtr(r);
        if (*rec == '*')
            continue;
        QByteArray copy(rec, L.recordLength);
        if (withMemo) {
            for (const FieldLayout &f : L.fields) {
                if (f.kind != FieldKind::Memo && f.kind != FieldKind::BinaryMemo)
                    continue;
                char *p = copy.data() + f.offset;
                bool text = true;
                const QByteArray bytes = d->readMemoBytes(memoPointer(f, p), &text);
                writeMemoPointer(f, p, bytes.isEmpty() ? 0 : placeMemo(memo, 0, bytes, text).block);
            }
        }
        table.append(copy);
        ++kept;
    }
    Layout newLayout = L;
    newLayout.recordCount = kept;
    {
        char *h = table.data();
        if (L.version == 0x02) {
            h[1] = char(kept & 0xFF);
            h[2] = char((kept >> 8) & 0xFF);
        } else {
            writeLE32(h + 4, quint32(kept));
        }
    }
    {
        // touchHeader works on the header in memory: lend it the new one.
        QByteArray old = d->header;
        d->header = table.left(L.headerLength);
        d->touchHeader();
        std::memcpy(table.data(), d->header.constData(), size_t(L.headerLength));
        d->header = old;
    }
    QByteArray tableFile = table;
    tableFile.append(char(0x1A));

    // Write both new files completely, then rename the memo file, then the
    // table (see finishInterruptedPack for a crash in between).
    int memoFd = -1, tableFd = -1;
    io::FileSystem &fs = io::files();
    auto cleanup = [&] {
        fs.close(memoFd);
        fs.close(tableFd);
        removeQuietly(newTable);
        if (!newMemo.isEmpty())
            removeQuietly(newMemo);
    };
    try {
        if (withMemo) {
            memoFd = openFd(newMemo, false, kCreate | kTruncate);
            writeAt(memoFd, memo.bytes.constData(), memo.bytes.size(), 0, newMemo);
            fs.sync(memoFd, newMemo);
        }
        tableFd = openFd(newTable, false, kCreate | kTruncate);
        lockFile(tableFd, LockMode::Exclusive, newTable);
        writeAt(tableFd, tableFile.constData(), tableFile.size(), 0, newTable);
        fs.sync(tableFd, newTable);
        syncDir(QFileInfo(d->path).absolutePath());
        if (withMemo)
            fs.rename(newMemo, d->memoPath);
    } catch (...) {
        cleanup();
        throw;
    }
    try {
        fs.rename(newTable, d->path);
    } catch (...) {
        // The memo file is already the new one: finish on the next open.
        fs.close(tableFd);
        fs.close(memoFd);
        throw;
    }
    // The new pair is in place: the handle takes it before anything else
    // can fail, so a failed folder sync below leaves it whole and no
    // descriptor of the new files behind.
    fs.close(d->fd);
    d->fd = tableFd;
    if (withMemo) {
        fs.close(d->memoFd);
        d->memoFd = memoFd;
        d->memo = memo;
    }
    d->header = table.left(newLayout.headerLength);
    d->layout = newLayout;
    d->noneDeleted = d->options.lock == LockMode::Exclusive;
    d->resetRecent();
    d->resetPages();
    d->mapRecords(tableFile.size());
    syncDir(QFileInfo(d->path).absolutePath());
}

void DbfFile::zap()
{
    d->checkWritable();
    d->checkExclusive("La cancellazione di tutti i record");
    {
        const qint64 kept = d->layout.headerLength + 1;
        std::vector<Journal::Range> ranges{{d->path, 0, kept}, {d->path, kept, -1}};
        if (d->memoFd >= 0)
            ranges.push_back({d->memoPath, 0, -1});
        d->announce(ranges);
    }
    d->layout.recordCount = 0;
    d->resetPages();
    d->unmapRecords();
    d->touchHeader();
    QByteArray file = d->header;
    if (d->layout.version == 0x02) {
        file[1] = 0;
        file[2] = 0;
    } else {
        writeLE32(file.data() + 4, 0);
    }
    file.append(char(0x1A));
    d->put(d->fd, d->path, file.constData(), file.size(), 0);
    d->cut(d->fd, d->path, file.size());
    d->header = file.left(d->layout.headerLength);
    if (d->memoFd >= 0) {
        Memo &m = d->memo;
        const int keep = m.kind == MemoKind::Fpt ? 512 : std::max(512, m.blockSize);
        m.bytes = m.bytes.left(keep);
        m.bytes.resize(keep, '\0');
        m.nextFree = quint32((keep + m.blockSize - 1) / m.blockSize);
        if (m.kind == MemoKind::Fpt)
            writeBE32(m.bytes.data(), m.nextFree);
        else
            writeLE32(m.bytes.data(), m.nextFree);
        d->put(d->memoFd, d->memoPath, m.bytes.constData(), m.bytes.size(), 0);
        d->cut(d->memoFd, d->memoPath, m.bytes.size());
    }
}

void DbfFile::flush()
{
    if (d->readOnly)
        return;
    io::files().sync(d->fd, d->path);
    if (d->memoFd >= 0)
        io::files().sync(d->memoFd, d->memoPath);
}

} // namespace tbl
