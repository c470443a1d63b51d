#pragma once
// The file layer of the table engine: one dBase-family table file with its
// memo file. Reads every common variant (0x02 0x03 0x30 0x31 0x32 0x83 0x8B
// 0x8C 0xF5, .dbt/.fpt memos, any case of extension, the usual code pages);
// writes version 0x30 tables with .fpt memos (64-byte blocks, code page
// mark 0x03 = Windows-1252).
//
// Record numbers are 1-based physical numbers, as in every dBase dialect.
//
// Values as read: C and V fields without their trailing blanks ("" when
// empty), memo text as stored, N/F/Y as exact decimals with the field's
// decimals, I as an integer, D as a date (the empty date for blanks), T to
// the nearest second (the empty date-time when blank), L as true/false,
// B (Visual FoxPro) as a double, G/W/Q and binary memos as bytes, a null
// value (by _NullFlags) as Value(). Text decodes from the table's code page
// (the header's mark, or a dBase 7 table's language driver name; without
// either, UTF-8 when every text is valid UTF-8 beyond ASCII, else 1252 for
// Visual FoxPro tables and 437 for the others); a table naming a code page
// we cannot decode does not open (Unsupported).
//
// Records are read from the file through a cache of a few megabytes,
// whatever the table's size (the memo file is held whole), and every write
// goes through to the file at once (record, then header). A table cut
// short by another program while open reads as Damaged from the first
// record it no longer holds. Two DbfFile objects never share their
// caches: a table is meant to be open once per process, and the locks make
// a second open (in this process or another) fail as Locked when either
// open is exclusive. Like the rest of the table engine, a DbfFile is used
// from one thread.
#include "platform/table/errors.h"
#include "platform/table/schema.h"
#include "platform/text/value.h"

#include <QList>
#include <QString>
#include <functional>
#include <span>
#include <memory>
#include <vector>

namespace tbl {

class Journal;
using text::Decimal;
using text::Value;
using Record = QList<Value>;   // one value per visible field, in field order

enum class LockMode { Shared, Exclusive };

struct OpenOptions {
    LockMode lock = LockMode::Shared;
    bool readOnly = false;
    // Open for reading even when the memo file is missing (memo fields then
    // read as empty). By default a missing memo file is an error (Missing),
    // which the start-up treats like a damaged table.
    bool allowMissingMemo = false;
    // The memo file's extension (without the dot) for files that are not
    // tables of the program folder, such as report layouts; empty: .fpt
    // (and, when reading, .dbt).
    QString memoExtension = QString();
};

class DbfFile {
public:
    // Opens an existing table. Throws TableError (Missing, Damaged, Locked,
    // Permission, Unsupported, Io). Locks are advisory file locks held until the object
    // is destroyed: an Exclusive lock excludes every other open, a Shared
    // lock excludes Exclusive ones, across processes. A name that does not
    // exist as given is looked for in any case; so is the memo file. A
    // missing memo file is Missing (unless allowMissingMemo: then the table
    // opens read-only with empty memos); a damaged one is Damaged, and so
    // is a memo pointer of any record outside the memo file. Opening for
    // writing first finishes (or drops) a pack that was cut short.
    static std::unique_ptr<DbfFile> open(const QString &path, const OpenOptions &options = {});
    // Creates (replacing) an empty version-0x30 table with this schema, and
    // its .fpt memo file when the schema has memo fields; returns it open.
    static std::unique_ptr<DbfFile> create(const QString &path, const Schema &schema,
                                           const OpenOptions &options = {LockMode::Exclusive});
    ~DbfFile();
    DbfFile(const DbfFile &) = delete;
    DbfFile &operator=(const DbfFile &) = delete;

    const Schema &schema() const;
    QString path() const;
    QString memoPath() const;          // empty when the table has no memo file
    int version() const;               // the version byte
    int codePage() const;              // Windows code page number in use (1252, 437, 850, ...)
    bool isReadOnly() const;

    int recordCount() const;           // physical records, deleted ones included
    Record read(int recno) const;      // throws Usage when recno is out of range
    Value readField(int recno, int field) const;
    // Only the fields asked for, in the order asked (a field may repeat);
    // the others are not decoded. Throws like read, and NotFound for a
    // field out of range.
    Record read(int recno, const std::vector<int> &fields) const;
    bool isDeleted(int recno) const;
    // True when no record is marked deleted, as this handle knows without
    // reading them: after a pack of a table held exclusively (whether or not
    // it removed anything), until a record is marked. False when unknown.
    bool noneDeleted() const;
    // The record's bytes as stored (deletion flag first, recordLength()
    // bytes), valid until the next call on this DbfFile; `scratch` may hold
    // them. Throws Usage when recno is out of range, Damaged when the file
    // has been cut short under it.
    const char *rawRecord(int recno, QByteArray &scratch) const;
    int recordLength() const;          // bytes per record, the deletion flag included
    // Hands the bytes of records first..last (as rawRecord gives them, valid
    // only during the call) to `use`, in record order, without copying
    // them. A record the file no longer holds whole is Damaged, as in
    // rawRecord; `use` may then have seen some of its bytes as zeros, but
    // nothing it saw is kept: the call throws before returning. `reads`
    // names the bytes of a record `use` looks at (offset and length; the
    // whole record when empty), which are fetched ahead of it.
    struct Bytes {
        int offset = 0;
        int length = 0;
    };
    // The value of `field` in a record's bytes as visitRecords hands them
    // (throws NotFound for a field out of range). From one thread at a time.
    Value decode(const char *record, int field) const;
    void visitRecords(int first, int last, const std::function<void(int recno, const char *record)> &use,
                      std::span<const Bytes> reads = {}) const;
    // The same with `use` called from several threads at once (up to
    // kMaxVisitThreads, each over a share of at least `minPerThread`
    // records in a row; a smaller range is visited in this thread): `use`
    // must be safe to call so for different records. The records a share
    // had not proved whole when the file was found cut short are handed
    // over again, from this thread, once the others are done.
    static constexpr int kMaxVisitThreads = 8;
    void visitRecordsInParallel(int first, int last, const std::function<void(int recno, const char *record)> &use,
                                std::span<const Bytes> reads = {}, int minPerThread = 1024) const;
    // The bytes `bytes` of records first..last into `out` (those of record
    // r at (r - first) * bytes.length) and, when `deleted` is given, each
    // record's deleted mark into deleted[r - first]: read from the file a
    // run of records at a time, by several threads on a big range, not
    // through the mapping (a one-off pass over every page of a big file
    // costs less so than the mapping of each of them). Throws Damaged
    // where the file no longer holds the records.
    void readRecordBytes(int first, int last, Bytes bytes, char *out, char *deleted = nullptr) const;
    // Keeps the values of one field of every record in memory (each
    // distinct value once), for scans that read that field again and again:
    // readField then serves it without touching the records. Only while the
    // table is open exclusively (nobody else can change it), only for
    // records the file held at open, and only while the file still holds
    // them all; every write of this handle keeps it current, pack and zap
    // drop it. A memo field is not kept; any other is, however many
    // distinct values it has. Returns whether the field is kept.
    bool keepColumn(int field);
    bool keepsColumn(int field) const;
    // For scans of a whole big table: the records are read by several
    // threads through the mapping, each value decoded from the bytes, only
    // for fields whose values need nothing else (numbers, dates, logicals).
    // Both return false, and leave their output alone, for any other field
    // and whenever the mapping does not hold every record whole (read the
    // records one by one then).
    // The exact sum of the field's values over the records `which` marks
    // (which[recno - 1] != 0; records beyond it are not added), as adding
    // readField(recno, field).toDecimal() record by record gives it.
    bool sumField(int field, const std::vector<char> &which, Decimal &total) const;
    // The field's value in every record (values[recno - 1]), as readField
    // gives it.
    bool readValues(int field, std::vector<Value> &values) const;
    // The stored bytes of a visible field of record `recno` (as many as the
    // field's length), into `out`; throws like readField. A kept column
    // gives them without touching the record.
    void fieldBytes(int recno, int field, QByteArray &out) const;
    int fieldOffset(int field) const;  // of a visible field in the record; its length is schema().at(field).length

    // Writes apply the store rules (storeValue) to every value.
    void write(int recno, const Record &record);
    void writeField(int recno, int field, const Value &value);
    int append(const Record &record);  // returns the new record number
    int appendBlank();
    void setDeleted(int recno, bool deleted);
    // Drops the deleted records: writes a new table and memo file under
    // temporary names beside this one and renames them over the old files,
    // so a crash in the middle loses nothing. Needs an Exclusive open
    // (else Usage), like zap.
    void pack();
    // Removes every record (and compacts the memo file).
    void zap();
    // Every write also clears the header's structural-index flag: we keep
    // no compound index file up to date.
    void flush();

    // The transaction this file's changes belong to (null: none). While one
    // is set, each write first hands the journal what it overwrites, and
    // pack is refused (Usage).
    void setJournal(Journal *journal);
    Journal *journal() const;
    // Hands the journal at once what a run of writes will change (the
    // header, records `recnos`, the end-of-file mark when `appends`, the
    // memo file's header), so that it syncs once rather than at each first
    // write; without a journal it does nothing.
    void prepareWrites(const std::vector<int> &recnos, bool appends);
    // Reads the header, records and memo file again as the files hold them
    // now (after a rollback put them back).
    void reload();

    // The value `field` would hold after storing `value`: text cut to the
    // field's width, numbers rounded half away from zero to its decimals,
    // dates and logicals as they are; a number that does not fit is a
    // TableError(ValueTooLarge). Values of the wrong kind convert as the
    // copy rules say (text into logical is false, date-time into date keeps
    // the date, ...).
    static Value storeValue(const FieldDef &field, const Value &value);
    // The empty value of a field: blanks-trimmed "" for C/M, 0 for numbers,
    // false, the empty date/date-time.
    static Value emptyValue(const FieldDef &field);

private:
    DbfFile();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tbl
