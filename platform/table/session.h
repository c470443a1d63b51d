#pragma once
// The program-wide session of open tables. Every window shares one set of
// open tables, each under an alias with its own cursor (current row, order,
// filter, buffering), and one set of program-wide settings. Windows never
// keep private copies of rows: they read and write through the cursor.
#include "platform/table/dbf.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace expr { class Expression; class Context; }

namespace tbl {

enum class OpenMode { Default, Shared, Exclusive };
enum class Buffering { None, Row, Table };
enum class SeekMode { Setting, Exact, Prefix };   // Setting: follow the session's exact setting

struct Settings {
    // Exact comparison of texts: on, two texts are equal only when they are
    // the same apart from trailing blanks; off, a text equals every text it
    // begins with (the comparison stops at the end of the right-hand text).
    bool exact = true;
    // Mode of a table opened without a named mode.
    OpenMode defaultMode = OpenMode::Exclusive;
    bool deletedHidden = true;
    QString defaultFolder;       // where names without a folder are looked for first
    QStringList searchPath;      // then these folders, in order
};

class Session;
class Cursor;

// A read-only view of one row, for filter predicates and scans.
class RowView {
public:
    RowView(const Cursor &c, int recno) : m_cursor(c), m_recno(recno) {}
    Value operator[](const QString &field) const;
    Value operator[](int field) const;
    int recno() const { return m_recno; }
    bool isDeleted() const;

private:
    const Cursor &m_cursor;
    int m_recno;
};

using Filter = std::function<bool(const RowView &)>;

struct Tag {
    QString name;
    QString key;   // key expression, in the expression language
};

class Cursor {
public:
    ~Cursor();
    QString alias() const;
    QString path() const;
    const Schema &schema() const;
    int fieldIndex(const QString &name) const;   // -1 when there is none
    bool isExclusive() const;
    Session &session() const;

    // --- navigation (in the current order, honouring filter and deleted rows)
    void goTop();
    void goBottom();
    void go(int recno);        // physical record number, whatever the order; ignores the filter
    void skip(int n = 1);      // past the last row: end of file; before the first: top, bof
    bool eof() const;
    bool bof() const;
    // Physical number of the current row; recordCount()+1 at end of file.
    int recno() const;
    int recordCount() const;   // physical records, deleted ones included (RECCOUNT)
    // Rows a scan would visit: never deleted ones (while they are hidden),
    // only those the filter passes unless ignoreFilter.
    int count(bool ignoreFilter = false) const;
    // Record numbers of those rows in the current order.
    std::vector<int> visibleRecnos(bool ignoreFilter = false) const;
    // The same without a copy, for grids: valid until the next change of
    // this cursor (a write, an order, a filter, a move that commits).
    const std::vector<int> &visibleRows(bool ignoreFilter = false) const;
    // The exact sum of a numeric field over those rows (SUM), buffered
    // values included; a big table is read by several threads.
    Decimal sum(int field) const;

    // --- fields of the current row (buffered value if pending). At end of
    // file every field reads as its type's empty value and writes throw.
    Value get(const QString &field) const;
    Value get(int field) const;
    Value valueAt(int recno, int field) const;   // any row, buffered value if pending
    // The bytes a row's field is stored in, for callers that group rows by
    // value: rows whose bytes are equal have equal values. Empty (read the
    // value instead) for a row that is pending or not in the file, and for
    // fields whose value lies partly outside their bytes (memos, nullable
    // and variable-length fields): false then, and `out` is left alone.
    bool storedBytesAt(int recno, int field, QByteArray &out) const;
    void set(const QString &field, const Value &value);   // store rules apply
    void set(int field, const Value &value);
    void setAt(int recno, int field, const Value &value);
    Record snapshot() const;   // the current row's values (empties at end of file)
    Record recordAt(int recno) const;   // any row's values, buffered values if pending

    // --- rows
    void appendBlank();        // new blank row, made current (buffered like any change)
    void append(const Record &values);   // appendBlank + copyByPosition
    void deleteRow();          // delete mark on the current row
    void recall();             // remove the mark
    bool isDeleted() const;
    bool isDeletedAt(int recno) const;
    void pack();               // needs exclusive use; commits first; refused inside a transaction
    void zap();                // needs exclusive use; never buffered; whole or none
    // The emptying the program's work tables take before they are filled
    // again, whatever buffering the cursor has: the pending rows written
    // first (as a change of buffering writes them), the table and its memo
    // emptied (zap), and the cursor left buffered as it was, an unbuffered
    // one with table buffering. Whole or none like zap; inside a
    // transaction it joins it.
    void empty();

    // --- buffering (readers, grids and reports see buffered values)
    void setBuffering(Buffering mode);   // commits what is pending first
    Buffering buffering() const;
    // Writes pending changes: Table buffering all rows, Row buffering the
    // current row's. Whole or none: a failure throws and leaves the files
    // as they were and every row pending (rule 7 of session.cpp). Returns
    // false only where nothing could be written.
    bool commit();
    bool hasPending() const;

    // --- orders
    // Adds or replaces a tag and (re)builds it from the rows.
    void addTag(const QString &name, const QString &keyExpression);
    void removeTag(const QString &name);
    QList<Tag> tags() const;
    void setOrder(const QString &tag);   // throws NotFound
    void clearOrder();                   // physical order
    QString order() const;               // tag name, "" in physical order
    // A temporary order on one field that leaves the tags alone; a caseless
    // one orders a text field as the key UPPER(field) would.
    void setColumnOrder(int field, bool descending, bool caseless = false);
    // Seeks in the current order; true when found (first matching row, in
    // record order among ties). A miss leaves the cursor at end of file.
    bool seek(const Value &key, SeekMode mode = SeekMode::Setting);

    // --- filter (several windows see the same filter on a shared table)
    // A filter should capture by value what it compares with; when something
    // it reads outside its row changes, set it again or call refresh().
    void setFilter(Filter filter);
    // A filter that passes only rows whose `field` holds `key` (equal as an
    // order on that field compares them: texts apart from trailing blanks,
    // date-times to the millisecond). Those rows are found by a seek on an
    // order of the field, which is made when first needed and kept up to
    // date by every write, like the tags, rather than by a pass of the
    // filter over every row; `filter` then runs on them alone.
    void setFilter(Filter filter, int field, const Value &key);
    void clearFilter();
    bool hasFilter() const;
    // Whether some row holds in `field` a value from `from` to `to`, both
    // included (compared as an order on that field compares them), deleted
    // rows and rows the filter hides counted too. Found by a seek on the
    // field's order the keyed filter uses, made when first needed and kept
    // up to date by every write, not by reading the rows.
    bool holdsKeyBetween(int field, const Value &from, const Value &to);
    // Forgets the cached visible rows, and follows rows appended or removed
    // through file() (writes through file() bypass the buffer and orders).
    void refresh();
    // Show deleted rows on this cursor (the import programs copy them too).
    void setShowDeleted(bool show);
    bool showDeleted() const;

    // Visits the rows in the current order, making each current in turn;
    // the callback returns false to stop. The cursor stays where the scan ended.
    void scan(const std::function<bool()> &perRow, bool ignoreFilter = false);

    // --- copies into the current row (store rules and the coercion table)
    // By name: every field of the source whose name is in this table.
    void copyByName(const Record &values, const Schema &sourceSchema);
    // By position: i-th value into the i-th field; fields beyond the
    // source's count are left as they are (empty on a blank row).
    void copyByPosition(const Record &values);
    // The same into row `recno`, whatever the current row (which stays).
    void copyByPositionAt(int recno, const Record &values);
    // Appends one new row per row that a scan of `source` would visit (its
    // order, filter and deleted rows), copied by position or by name. The
    // source cursor does not move.
    void appendFrom(const Cursor &source, bool byName = false);

    // Evaluates an expression of the expression language on the current row
    // (field names of this table, alias.field of other open tables, the
    // session's variable resolver). Throws expr::ExprError.
    Value eval(const QString &expression) const;
    Value evalAt(int recno, const QString &expression) const;

    // The file layer, for the few callers that need it (layout rewriting).
    DbfFile &file();

private:
    friend class Session;
    friend class RowView;
    Cursor();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The coercion table of every store and copy: `value` turned into the kind
// of `target` (text, number, date, ...). The store rules (cutting, rounding,
// ValueTooLarge) are applied afterwards by DbfFile::storeValue.
Value coerceValue(const FieldDef &target, const Value &value);

class Session {
public:
    // The one session of the program.
    static Session &instance();
    // The session the windows, their bindings and the services they call
    // share: instance() unless a test has set another (nullptr: back to
    // instance()). The window kit's forms::session() is this one.
    static Session &current();
    static void setCurrent(Session *session);
    Session();
    ~Session();

    Settings &settings();
    const Settings &settings() const;

    // Opens a table by name (resolved in the default folder, then the search
    // path, letter case ignored, ".dbf" added when missing) or by path, under
    // `alias` (the base name in lower case when empty). An alias already in
    // use is an error; use() opens or returns the alias already open.
    Cursor &open(const QString &nameOrPath, const QString &alias = {}, OpenMode mode = OpenMode::Default,
                 const OpenOptions &extra = {});
    Cursor &use(const QString &nameOrPath, const QString &alias = {}, OpenMode mode = OpenMode::Default);
    bool isOpen(const QString &alias) const;
    Cursor &cursor(const QString &alias);      // throws NotFound
    Cursor *find(const QString &alias);
    QStringList aliases() const;
    void close(const QString &alias);          // commits pending changes first
    void closeAll();
    // Lets go of every open table and of the transaction under way without
    // writing anything: pending rows are dropped, and a journal on disk
    // stays for the next open to play back. What a process that stops here
    // leaves behind (tests of a change cut off stand in for the stop so).
    void abandon();

    // Resolves a file name as open() does; empty when not found.
    QString resolve(const QString &name, const QString &defaultExtension = QStringLiteral("dbf")) const;

    // Named variables seen by expressions (globals of the program).
    using VariableResolver = std::function<std::optional<Value>(const QString &name)>;
    void setVariableResolver(VariableResolver r);
    std::optional<Value> variable(const QString &name) const;

    // Texts compared as the exact setting says (see Settings::exact).
    bool textEquals(const QString &left, const QString &right) const;

    // --- transactions
    // A change of several rows, of several tables, or of a record and its
    // memo, is whole or none: begin() starts a transaction (or joins the one
    // under way: begins nest and are counted), and from then on every write
    // of every table of the session, open now or opened later, keeps what it
    // overwrites in a rollback journal beside the tables first. All the
    // tables it changes must be in one folder (a write to a table elsewhere
    // is refused). The outermost commit() writes the rows pending in every
    // cursor changed since begin(), makes every touched file durable and
    // removes the journal: that removal is the commit point. rollback(), at
    // any depth, puts every touched file back as it was at begin(), reads
    // the touched tables again and gives every changed cursor back the
    // buffer it had at begin(); until the outermost guard ends, writes and
    // begins are refused and inner guards that commit throw. When the
    // rollback itself fails, writes and begins are refused until every
    // table of the session is closed; the next open puts the files back.
    // A transaction cut off by a crash is rolled back by the next open of
    // any table in the journal's folder. Pack is refused inside a
    // transaction. The session's own writes of several file writes (a
    // commit of several rows, an append, a record with its memo, zap) run
    // in a transaction of their own when none is under way.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A transaction for the length of a scope: begins (or joins) on
// construction; commit() ends it; leaving the scope without commit() rolls
// the whole transaction back (an exception on the way out, say).
class Transaction {
public:
    explicit Transaction(Session &session);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Session &m_session;
    bool m_done = false;
};

// A table for the length of a scope. It opens `nameOrPath` under `alias`
// (as Session::open does, the base name in lower case when the alias is
// empty) unless a table is open under that alias already, which it then
// takes as it is; it remembers whether it opened it, and at the end of the
// scope closes what it opened (pending rows written first, as close()
// does), also when the scope ends with an exception. A table it found open
// stays open. `prepare` runs on a table the lease has just opened (its
// tags, its buffering); when it throws, the table is closed again and the
// error goes on.
//
// keep() leaves the table open at the end (the caller takes it over);
// closeAtEnd() closes it at the end even though it was found open; close()
// closes now what the end would close and reports a failure, which the end
// of the scope cannot: there a failure to close is dropped (the table stays
// open, its rows pending). A lease can be moved, so that a window can hold
// the tables it opened from its load to its "Chiudi".
class Lease {
public:
    using Prepare = std::function<void(Cursor &)>;
    Lease(Session &session, const QString &nameOrPath, const QString &alias = {}, OpenMode mode = OpenMode::Default,
          const Prepare &prepare = {});
    // For exclusive use whatever is open: a table found open shared under
    // the alias is closed and opened again exclusively, and counts as found
    // (it stays open at the end); one found open exclusively is taken.
    static Lease exclusive(Session &session, const QString &nameOrPath, const QString &alias = {},
                           const Prepare &prepare = {});
    Lease(Lease &&other) noexcept;
    Lease &operator=(Lease &&other) noexcept;
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    ~Lease();

    // The cursor under the alias; throws NotFound when it has been closed.
    Cursor &cursor() const;
    Cursor &operator*() const { return cursor(); }
    Cursor *operator->() const { return &cursor(); }
    const QString &alias() const { return m_alias; }
    bool opened() const { return m_opened; }   // this lease opened the table

    void keep();
    void closeAtEnd();
    void close();

private:
    Lease() = default;
    void closeQuietly() noexcept;
    Session *m_session = nullptr;
    QString m_alias;
    bool m_opened = false;
    bool m_closeAtEnd = false;
};

// Plays back a transaction cut off in `folder` (see Session::begin), if
// there is one; the start-up calls it before it tests the tables. Returns
// the files put back.
QStringList recoverTransactions(const QString &folder);

} // namespace tbl
