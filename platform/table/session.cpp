// The session of open tables and its cursors: opening and closing, aliases
// and reading here; the buffer of pending rows and its commit in
// session_buffer.cpp; moving, orders, seek and filters in session_nav.cpp.
// The rules all three keep:
//
// (1) A row reads as its pending values while it is pending, else as the
//     file holds it. Every reader (get, valueAt, filters, index keys,
//     expressions) goes through the same lookup, so a pending row looks the
//     same however it is reached.
//
// (2) Rows are pending only under Row or Table buffering. Without buffering
//     every change goes straight to the file; changing the buffering mode
//     commits first.
//
// (3) Under Row buffering at most one row is pending: changing another row,
//     appending, or moving the cursor to another row (or to the end) writes
//     the pending one first.
//
// (4) Appended rows still pending carry the numbers after the file's last
//     record (fileCount + 1 .. fileCount + newCount), in the order they were
//     appended; the file learns of them only at the commit.
//
// (5) The version grows with every change a cursor makes or follows: a
//     value, a deleted mark, an append, a commit, pack, zap, refresh, a new
//     order or filter, showing deleted rows. The list of visible rows is
//     used only under the version, the deleted-rows setting and the exact
//     setting it was made with, so navigation never walks a list older than
//     the last change.
//
// (6) Orders follow each row's values as they change, pending ones included.
//     They are rebuilt whole only when record numbers move under them: pack,
//     zap, a commit whose appends took other numbers, a refresh that finds
//     the file's record count changed.
//
// (7) A commit writes the pending rows in record order, whole or none: when
//     it takes more than one record write (several rows, an appended row, a
//     memo field, several fields of a row with memo, a mark with values) it
//     runs in a transaction, its own or the one under way, which it joins;
//     in a transaction the originals of every row it will write reach the
//     journal in one go, before the first write. When a write fails the
//     commit throws and its own transaction is rolled back: the files are
//     as before the commit and every row is pending again with its values
//     (inside a caller's transaction the whole of it is rolled back, rule
//     9). Closing a cursor commits first; closeAll keeps open, with its rows
//     pending, every table whose commit failed, and reports the first
//     failure.
//
// (8) Unbuffered writes of several file writes run in a transaction of
//     their own when none is under way, joining the one that is: an append
//     (its record, end-of-file mark, memo blocks and count), a value of a
//     memo field or several fields of a row with memo (record and memo
//     blocks), appendFrom (all its rows), zap (the table and its memo
//     file). So a kill never leaves a row past the header's count. A lone
//     field or mark of a row without memo is one record write (followed by
//     the header's date) and is made as it is: a transaction of its own
//     would cost it several syncs. A caller that writes row after row
//     commits them in one transaction of its own, or pays those syncs for
//     every row.
//
// (9) Transactions (the journal's own rules are at the top of journal.cpp).
//     The outermost begin() attaches the journal to every writable table of
//     the session (and every table opened until the end attaches at its
//     open), and notes each cursor's buffer: its version and pending rows.
//     The outermost commit() writes the rows pending in every cursor that
//     changed since begin() (or was opened since), then commits the
//     journal; a cursor that did not change keeps its pending rows pending.
//     A rollback at any depth rolls back the whole: every touched file is
//     put back, every touched table is read again (header, records through
//     a new mapping, memo file), and every cursor that changed gets back
//     the buffer it had at begin() (the rows pending since are dropped); its
//     orders are rebuilt and a current row no longer there becomes the end
//     of file. Nothing is written while the cursors are put back.
//
// (10) The states of the session's transaction: None; Active (a journal
//     under way, `depth` guards open); Aborted (rolled back while inner
//     guards were still open: every write and begin() is refused until the
//     last of them ends, and their commit() throws); Broken (a rollback
//     failed, the journal stays hot on disk: every write and begin() is
//     refused, every pending row is dropped, until the session has closed
//     every table; the next open plays the journal back). Pack is refused
//     while a journal is attached. All tables a transaction changes are in
//     one folder, the journal's (journal.cpp, rule 1).

#include "platform/table/session.h"

#include "platform/table/files.h"
#include "platform/table/journal.h"
#include "platform/table/session_impl.h"
#include "platform/text/localtime.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tbl {

namespace {

QString lowerAlias(const QString &a) { return a.trimmed().toLower(); }

} // namespace

// ---------------------------------------------------------------------------
// RowView

Value RowView::operator[](const QString &field) const
{
    return (*this)[m_cursor.d->requireField(field)];
}

Value RowView::operator[](int field) const
{
    m_cursor.d->checkField(field);
    if (m_cursor.d->filterReads)
        ++(*m_cursor.d->filterReads)[size_t(field)];
    return m_cursor.d->value(m_recno, field);
}

bool RowView::isDeleted() const { return m_cursor.d->deletedAt(m_recno); }

// ---------------------------------------------------------------------------
// Cursor

Cursor::Cursor() : d(std::make_unique<Impl>()) { d->q = this; }
Cursor::~Cursor() = default;

QString Cursor::alias() const { return d->alias; }
QString Cursor::path() const { return d->path; }
const Schema &Cursor::schema() const { return d->schema; }
int Cursor::fieldIndex(const QString &name) const { return d->indexOf(name); }
bool Cursor::isExclusive() const { return d->exclusive; }
Session &Cursor::session() const { return *d->session; }
DbfFile &Cursor::file()
{
    // Whoever reaches the file layer may mark rows there: read the marks
    // afresh when next needed.
    d->forgetDeletedMarks();
    return *d->file;
}


Value Cursor::get(const QString &field) const
{
    const int f = d->requireField(field);
    return d->atEof ? d->emptyRecord[f] : d->value(d->cur, f);
}

Value Cursor::get(int field) const
{
    d->checkField(field);
    return d->atEof ? d->emptyRecord[field] : d->value(d->cur, field);
}

bool Cursor::storedBytesAt(int recno, int field, QByteArray &out) const
{
    d->checkField(field);
    if (!d->inFile(recno) || d->pendingRow(recno))
        return false;
    const FieldDef &f = d->schema.at(field);
    switch (f.type) {
    case 'M': case 'G': case 'W': case 'P': case 'V': case 'Q':
        return false;
    default:
        if (f.nullable)
            return false;
    }
    d->file->fieldBytes(recno, field, out);
    return true;
}

Value Cursor::valueAt(int recno, int field) const
{
    d->checkField(field);
    if (recno == d->count() + 1)
        return d->emptyRecord[field];
    d->checkRow(recno);
    return d->value(recno, field);
}
Record Cursor::snapshot() const { return d->atEof ? d->emptyRecord : d->record(d->cur); }

Record Cursor::recordAt(int recno) const
{
    if (recno == d->count() + 1)
        return d->emptyRecord;
    d->checkRow(recno);
    return d->record(recno);
}

bool Cursor::isDeleted() const { return !d->atEof && d->deletedAt(d->cur); }

bool Cursor::isDeletedAt(int recno) const
{
    if (recno == d->count() + 1)
        return false;
    d->checkRow(recno);
    return d->deletedAt(recno);
}


Value Cursor::eval(const QString &expression) const { return evalAt(recno(), expression); }

Value Cursor::evalAt(int recno, const QString &expression) const
{
    if (recno != d->count() + 1)
        d->checkRow(recno);
    return d->parsed(expression).eval(Impl::RowContext(*d, recno));
}

// ---------------------------------------------------------------------------
// Session

struct Session::Impl {
    Settings settings;
    std::vector<std::pair<QString, std::unique_ptr<Cursor>>> cursors;   // in opening order
    VariableResolver resolver;

    // The transaction under way (rules 9 and 10; the end of this file).
    enum class Tx { None, Active, Aborted, Broken };
    Tx tx = Tx::None;
    std::unique_ptr<Journal> journal;   // attached to the tables in every state but None
    int depth = 0;                      // guards open (begins not yet matched)

    void attach(Cursor::Impl &c) const
    {
        if (journal && !c.file->isReadOnly())
            c.file->setJournal(journal.get());
    }
    // Back to None: the journal leaves every table.
    void finish()
    {
        for (auto &c : cursors) {
            c.second->d->file->setJournal(nullptr);
            c.second->d->atBegin = {};
        }
        journal.reset();
        depth = 0;
        tx = Tx::None;
    }

    int indexOf(const QString &alias) const
    {
        const QString a = lowerAlias(alias);
        for (size_t i = 0; i < cursors.size(); ++i)
            if (cursors[i].first == a)
                return int(i);
        return -1;
    }
};

Session &Session::instance()
{
    static Session s;
    return s;
}

namespace {
Session *g_current = nullptr;
} // namespace

Session &Session::current() { return g_current ? *g_current : instance(); }

void Session::setCurrent(Session *session) { g_current = session; }

Session::Session() : d(std::make_unique<Impl>())
{
    // The time zone fixed while there is one thread: tags of big tables
    // decode date-times from several.
    text::fixLocalTimeZone();
}

Session::~Session()
{
    // A transaction still under way is undone, as a crash would have it.
    if (d->tx == Impl::Tx::Active) {
        try {
            rollback();
        } catch (...) {
        }
    }
    if (d->tx != Impl::Tx::Broken)
        d->finish();
    // Write what is pending; a failure here can no longer be shown.
    for (auto &c : d->cursors) {
        try {
            c.second->commit();
        } catch (...) {
        }
    }
}

Settings &Session::settings() { return d->settings; }
const Settings &Session::settings() const { return d->settings; }

namespace {

// `name` in `folder` (the current folder when empty), letter case ignored,
// as an absolute path; empty when absent.
QString findInFolder(const QString &folder, const QString &name)
{
    const QString found = findFile(folder, name);
    return found.isEmpty() ? found : QFileInfo(found).absoluteFilePath();
}

QString normalisedFolder(QString f)
{
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return f;
}

} // namespace

QString Session::resolve(const QString &nameIn, const QString &defaultExtension) const
{
    QString name = normalisedFolder(nameIn.trimmed());
    if (name.isEmpty())
        return {};
    QFileInfo fi(name);
    if (fi.suffix().isEmpty() && !defaultExtension.isEmpty() && !name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.') + defaultExtension;
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0) {
        const QString folder = name.left(slash + 1);
        const QString file = name.mid(slash + 1);
        if (QDir::isAbsolutePath(folder))
            return findInFolder(folder, file);
        const QString base = normalisedFolder(d->settings.defaultFolder);
        QString found = findInFolder(QDir(base.isEmpty() ? QDir::currentPath() : base).filePath(folder), file);
        if (found.isEmpty())
            found = findInFolder(folder, file);
        return found;
    }
    QStringList folders;
    folders << normalisedFolder(d->settings.defaultFolder);
    for (const QString &f : d->settings.searchPath)
        folders << normalisedFolder(f);
    for (const QString &f : folders) {
        const QString found = findInFolder(f, name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

Cursor &Session::open(const QString &nameOrPath, const QString &aliasIn, OpenMode mode, const OpenOptions &extra)
{
    const QString path = resolve(nameOrPath);
    if (path.isEmpty())
        throw TableError(TableError::Kind::Missing, QStringLiteral("File %1 inesistente").arg(nameOrPath));
    QString alias = lowerAlias(aliasIn);
    if (alias.isEmpty())
        alias = QFileInfo(path).completeBaseName().toLower();
    if (d->indexOf(alias) >= 0)
        throw TableError(TableError::Kind::Usage, QStringLiteral("L'alias %1 è già in uso").arg(alias));
    if (mode == OpenMode::Default)
        mode = d->settings.defaultMode == OpenMode::Shared ? OpenMode::Shared : OpenMode::Exclusive;
    OpenOptions options = extra;
    options.lock = mode == OpenMode::Exclusive ? LockMode::Exclusive : LockMode::Shared;

    std::unique_ptr<Cursor> c(new Cursor());
    Cursor::Impl &ci = *c->d;
    ci.session = this;
    ci.alias = alias;
    ci.path = path;
    ci.file = DbfFile::open(path, options);
    d->attach(ci);
    ci.exclusive = mode == OpenMode::Exclusive;
    ci.schema = ci.file->schema();
    for (int i = 0; i < ci.schema.size(); ++i) {
        const QString &n = ci.schema.at(i).name;
        ci.fieldIndex.insert(n, i);
        ci.fieldIndex.insert(n.toLower(), i);
        ci.fieldIndex.insert(n.toUpper(), i);
        ci.emptyRecord.append(DbfFile::emptyValue(ci.schema.at(i)));
        const char t = ci.schema.at(i).type;
        if (t == 'M' || t == 'G' || t == 'W')
            ci.hasMemo = true;
    }
    ci.fileCount = ci.file->recordCount();
    ci.goTop(false);
    Cursor &ref = *c;
    d->cursors.emplace_back(alias, std::move(c));
    return ref;
}

Cursor &Session::use(const QString &nameOrPath, const QString &aliasIn, OpenMode mode)
{
    QString alias = lowerAlias(aliasIn);
    if (alias.isEmpty()) {
        const QString n = normalisedFolder(nameOrPath.trimmed());
        alias = QFileInfo(n).completeBaseName().toLower();
    }
    if (Cursor *c = find(alias))
        return *c;
    return open(nameOrPath, alias, mode);
}

bool Session::isOpen(const QString &alias) const { return d->indexOf(alias) >= 0; }

Cursor &Session::cursor(const QString &alias)
{
    if (Cursor *c = find(alias))
        return *c;
    throw TableError(TableError::Kind::NotFound, QStringLiteral("Alias %1 non aperto").arg(alias));
}

Cursor *Session::find(const QString &alias)
{
    const int i = d->indexOf(alias);
    return i < 0 ? nullptr : d->cursors[size_t(i)].second.get();
}

QStringList Session::aliases() const
{
    QStringList out;
    for (const auto &c : d->cursors)
        out << c.first;
    return out;
}

namespace {

// The orders holdsKeyBetween asked of a cursor being closed, copied while
// it is open, kept once its file is closed (kept_orders.h). None inside a
// transaction: a rollback could still put the file back.
struct KeptOrder {
    QString path;
    int field = -1;
    int records = 0;
    std::shared_ptr<const Order> order;
};

// (The insides of the cursor come deduced: only the session may name them.)
template <class CursorImpl>
std::vector<KeptOrder> keptOrdersOf(const CursorImpl &x, bool inTransaction)
{
    std::vector<KeptOrder> out;
    if (inTransaction || !x.pending.empty() || x.newCount > 0)
        return out;
    for (int field : x.keptFields)
        if (const Order *o = x.keyOrderFor(field); o && o->built())
            out.push_back({x.path, field, x.fileCount, std::make_shared<const Order>(*o)});
    return out;
}

void keepOrders(const std::vector<KeptOrder> &orders)
{
    for (const KeptOrder &k : orders)
        detail::keepOrder(k.path, k.field, k.records, detail::stampOf(k.path), k.order);
}

} // namespace

void Session::close(const QString &alias)
{
    const int i = d->indexOf(alias);
    if (i < 0)
        return;
    d->cursors[size_t(i)].second->commit();
    const std::vector<KeptOrder> keep = keptOrdersOf(*d->cursors[size_t(i)].second->d, inTransaction());
    d->cursors.erase(d->cursors.begin() + i);
    keepOrders(keep);
    if (d->tx == Impl::Tx::Broken && d->cursors.empty())
        d->finish();
}

void Session::closeAll()
{
    // Close in reverse opening order; a table whose pending changes cannot
    // be written stays open and the first error is reported.
    std::optional<TableError> first;
    for (int i = int(d->cursors.size()) - 1; i >= 0; --i) {
        try {
            d->cursors[size_t(i)].second->commit();
            const std::vector<KeptOrder> keep = keptOrdersOf(*d->cursors[size_t(i)].second->d, inTransaction());
            d->cursors.erase(d->cursors.begin() + i);
            keepOrders(keep);
        } catch (const TableError &e) {
            if (!first)
                first = e;
        }
    }
    if (d->tx == Impl::Tx::Broken && d->cursors.empty())
        d->finish();
    if (first)
        throw *first;
}

void Session::abandon()
{
    for (auto &c : d->cursors) {
        c.second->d->pending.clear();
        c.second->d->newCount = 0;
        c.second->d->file->setJournal(nullptr);
    }
    d->cursors.clear();
    d->finish();
}

void Session::setVariableResolver(VariableResolver r) { d->resolver = std::move(r); }

std::optional<Value> Session::variable(const QString &name) const
{
    if (!d->resolver)
        return std::nullopt;
    return d->resolver(name);
}

bool Session::textEquals(const QString &left, const QString &right) const
{
    return expr::textEquals(left, right, d->settings.exact);
}

// ---------------------------------------------------------------------------
// Transactions (rules 9 and 10 at the top of this file)

namespace {

TableError transactionError(const QString &what)
{
    return TableError(TableError::Kind::Usage, what);
}

QString brokenMessage()
{
    return QStringLiteral("Una modifica non è stata annullata per un errore: chiudere le tabelle (o il "
                          "programma) e riaprirle prima di continuare.");
}

QString abortedMessage() { return QStringLiteral("La modifica è stata annullata."); }

} // namespace

void Session::begin()
{
    switch (d->tx) {
    case Impl::Tx::Broken:
        throw transactionError(brokenMessage());
    case Impl::Tx::Aborted:
        throw transactionError(abortedMessage());
    case Impl::Tx::Active:
        ++d->depth;
        return;
    case Impl::Tx::None:
        break;
    }
    d->journal = std::make_unique<Journal>(QString());
    d->depth = 1;
    d->tx = Impl::Tx::Active;
    for (auto &c : d->cursors) {
        Cursor::Impl &ci = *c.second->d;
        d->attach(ci);
        ci.atBegin.noted = true;
        ci.atBegin.version = ci.version;
        ci.atBegin.fileCount = ci.fileCount;
        ci.atBegin.newCount = ci.newCount;
        ci.atBegin.pending = ci.pending;
    }
}

bool Session::inTransaction() const { return d->tx == Impl::Tx::Active; }

void Session::commit()
{
    switch (d->tx) {
    case Impl::Tx::None:
        throw transactionError(QStringLiteral("Nessuna modifica in corso da confermare."));
    case Impl::Tx::Aborted:
        // An inner guard committing after the whole was rolled back.
        if (--d->depth <= 0)
            d->finish();
        throw transactionError(abortedMessage());
    case Impl::Tx::Broken:
        if (d->depth > 0)
            --d->depth;
        throw transactionError(brokenMessage());
    case Impl::Tx::Active:
        break;
    }
    if (d->depth > 1) {
        --d->depth;
        return;
    }
    try {
        for (auto &c : d->cursors) {
            const Cursor::Impl &ci = *c.second->d;
            if (!ci.atBegin.noted || ci.version != ci.atBegin.version)
                c.second->commit();
        }
        d->journal->commit();
    } catch (...) {
        // The outermost level: the whole goes back (or the session breaks).
        try {
            rollback();
        } catch (...) {
        }
        throw;
    }
    d->finish();
}

void Session::rollback()
{
    switch (d->tx) {
    case Impl::Tx::None:
        return;
    case Impl::Tx::Aborted:
        // A guard of a whole already rolled back leaves its level.
        if (--d->depth <= 0)
            d->finish();
        return;
    case Impl::Tx::Broken:
        if (d->depth > 0)
            --d->depth;
        return;
    case Impl::Tx::Active:
        break;
    }
    --d->depth;
    QStringList touched;
    for (const QString &p : d->journal->touched())
        touched << QDir::cleanPath(p);
    std::optional<TableError> failure;
    try {
        d->journal->rollback();
    } catch (const TableError &e) {
        failure = e;
    }
    const bool broken = failure.has_value();
    // The cursors read the files afresh and get back their buffers, without
    // writing anything (no commit of a pending row on the way).
    for (auto &c : d->cursors) {
        Cursor::Impl &ci = *c.second->d;
        const QString memo = ci.file->memoPath();
        const bool fileTouched = touched.contains(QDir::cleanPath(ci.file->path()))
                                 || (!memo.isEmpty() && touched.contains(QDir::cleanPath(memo)));
        const bool changed = fileTouched || !ci.atBegin.noted || ci.version != ci.atBegin.version;
        if (!changed && !(broken && !ci.pending.empty()))
            continue;
        if (fileTouched) {
            try {
                ci.file->reload();
            } catch (const TableError &e) {
                if (!failure)
                    failure = e;
            }
        }
        ci.fileCount = ci.file->recordCount();
        if (!broken && ci.atBegin.noted && ci.atBegin.fileCount == ci.fileCount) {
            ci.pending = ci.atBegin.pending;
            ci.newCount = ci.atBegin.newCount;
        } else {
            ci.pending.clear();
            ci.newCount = 0;
        }
        ci.rebuildOrders();
        ci.changed();
        if (ci.atEof || ci.cur < 1 || ci.cur > ci.count()) {
            ci.atEof = true;
            ci.atBof = false;
            ci.cur = ci.count() + 1;
        }
    }
    if (broken) {
        // Writes wait until the tables are reopened; the journal, hot on
        // disk, is played back by that open.
        d->tx = Impl::Tx::Broken;
        d->journal->refuse(brokenMessage());
        for (auto &c : d->cursors)
            d->attach(*c.second->d);
    } else if (d->depth > 0) {
        d->tx = Impl::Tx::Aborted;
        d->journal->refuse(QStringLiteral("La modifica è stata annullata: nessuna scrittura finché non è "
                                          "chiusa."));
    } else {
        d->finish();
    }
    if (failure)
        throw *failure;
}

Transaction::Transaction(Session &session) : m_session(session) { m_session.begin(); }

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_session.rollback();
    } catch (...) {
        // Reported by the next use of the session (it refuses new changes).
    }
}

void Transaction::commit()
{
    m_done = true;
    m_session.commit();
}

QStringList recoverTransactions(const QString &folder) { return recoverJournal(folder); }

// ---------------------------------------------------------------------------
// Leases

namespace {

// The alias a table opened by that name takes, as use() finds it.
QString aliasFor(const QString &nameOrPath, const QString &aliasIn)
{
    const QString alias = lowerAlias(aliasIn);
    if (!alias.isEmpty())
        return alias;
    return QFileInfo(normalisedFolder(nameOrPath.trimmed())).completeBaseName().toLower();
}

} // namespace

Lease::Lease(Session &session, const QString &nameOrPath, const QString &alias, OpenMode mode, const Prepare &prepare)
    : m_session(&session), m_alias(aliasFor(nameOrPath, alias))
{
    if (session.isOpen(m_alias))
        return;
    Cursor &c = session.open(nameOrPath, m_alias, mode);
    m_alias = c.alias();
    m_opened = true;
    if (prepare) {
        try {
            prepare(c);
        } catch (...) {
            closeQuietly();
            m_opened = false;
            throw;
        }
    }
}

Lease Lease::exclusive(Session &session, const QString &nameOrPath, const QString &alias, const Prepare &prepare)
{
    const QString a = aliasFor(nameOrPath, alias);
    if (Cursor *c = session.find(a)) {
        if (c->isExclusive()) {
            Lease found;
            found.m_session = &session;
            found.m_alias = a;
            return found;
        }
        session.close(a);
        Lease reopened(session, nameOrPath, a, OpenMode::Exclusive, prepare);
        reopened.m_opened = false;   // it was open before: it stays open
        return reopened;
    }
    return Lease(session, nameOrPath, a, OpenMode::Exclusive, prepare);
}

Lease::Lease(Lease &&o) noexcept
    : m_session(o.m_session), m_alias(std::move(o.m_alias)), m_opened(o.m_opened), m_closeAtEnd(o.m_closeAtEnd)
{
    o.m_session = nullptr;
    o.m_opened = o.m_closeAtEnd = false;
}

Lease &Lease::operator=(Lease &&o) noexcept
{
    if (this != &o) {
        closeQuietly();
        m_session = o.m_session;
        m_alias = std::move(o.m_alias);
        m_opened = o.m_opened;
        m_closeAtEnd = o.m_closeAtEnd;
        o.m_session = nullptr;
        o.m_opened = o.m_closeAtEnd = false;
    }
    return *this;
}

Lease::~Lease() { closeQuietly(); }

Cursor &Lease::cursor() const
{
    if (!m_session)
        throw TableError(TableError::Kind::NotFound, QStringLiteral("Nessuna tabella"));
    return m_session->cursor(m_alias);
}

void Lease::keep()
{
    m_opened = false;
    m_closeAtEnd = false;
}

void Lease::closeAtEnd() { m_closeAtEnd = true; }

void Lease::close()
{
    if (m_session && (m_opened || m_closeAtEnd))
        m_session->close(m_alias);
    m_opened = m_closeAtEnd = false;
}

void Lease::closeQuietly() noexcept
{
    try {
        close();
    } catch (...) {
        // The table stays open with its pending rows; close() reports this.
    }
}

} // namespace tbl
