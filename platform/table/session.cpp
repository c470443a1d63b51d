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
// (7) A commit writes the pending rows in record order and forgets each as
//     soon as it is written. When a write fails the commit throws: the row
//     that failed and those after it stay pending with their values, the rows
//     before it are in the file. Closing a cursor commits first; closeAll
//     keeps open, with its rows pending, every table whose commit failed, and
//     reports the first failure.

#include "platform/table/session.h"

#include "platform/table/files.h"
#include "platform/table/journal.h"
#include "platform/table/session_impl.h"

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

    // The transaction under way (see the end of this file).
    std::unique_ptr<Journal> journal;
    int depth = 0;                  // begins not yet matched by a commit
    bool aborted = false;           // rolled back while inner guards were still open
    bool failed = false;            // a rollback failed: no new transaction until the tables are reopened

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

Session::Session() : d(std::make_unique<Impl>()) {}

Session::~Session()
{
    // A transaction still under way is undone, as a crash would have it.
    if (d->journal) {
        try {
            rollback();
        } catch (...) {
        }
    }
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
    if (d->journal && !ci.file->isReadOnly())
        ci.file->setJournal(d->journal.get());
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

void Session::close(const QString &alias)
{
    const int i = d->indexOf(alias);
    if (i < 0)
        return;
    d->cursors[size_t(i)].second->commit();
    d->cursors.erase(d->cursors.begin() + i);
}

void Session::closeAll()
{
    // Close in reverse opening order; a table whose pending changes cannot
    // be written stays open and the first error is reported.
    std::optional<TableError> first;
    for (int i = int(d->cursors.size()) - 1; i >= 0; --i) {
        try {
            d->cursors[size_t(i)].second->commit();
            d->cursors.erase(d->cursors.begin() + i);
        } catch (const TableError &e) {
            if (!first)
                first = e;
        }
    }
    if (first)
        throw *first;
    if (d->depth == 0)
        d->failed = false;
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
// Transactions
//
// The session's side of the rules of journal.cpp: every writable file of the
// session belongs to the journal from begin() to the end (open ones at
// begin, the ones opened meanwhile at their open), so no write of the
// transaction reaches a file unjournaled; the pending rows of every cursor
// are written before the journal commits; after a rollback every cursor on
// a touched file reads the files afresh.

namespace {

TableError transactionError(const QString &what)
{
    return TableError(TableError::Kind::Usage, what);
}

} // namespace

void Session::begin()
{
    if (d->failed)
        throw transactionError(QStringLiteral("Una modifica precedente non è stata annullata: chiudere le tabelle "
                                              "(o il programma) prima di continuare."));
    if (d->journal) {
        ++d->depth;
        return;
    }
    d->journal = std::make_unique<Journal>(QString());
    d->depth = 1;
    d->aborted = false;
    for (auto &c : d->cursors)
        if (!c.second->d->file->isReadOnly())
            c.second->d->file->setJournal(d->journal.get());
}

bool Session::inTransaction() const { return d->journal != nullptr; }

void Session::commit()
{
    if (!d->journal) {
        if (d->aborted) {
            // An inner guard committing after the whole was rolled back.
            if (--d->depth <= 0) {
                d->depth = 0;
                d->aborted = false;
            }
            throw transactionError(QStringLiteral("La modifica è stata annullata."));
        }
        throw transactionError(QStringLiteral("Nessuna modifica in corso da confermare."));
    }
    if (d->depth > 1) {
        --d->depth;
        return;
    }
    try {
        for (auto &c : d->cursors)
            c.second->commit();
        d->journal->commit();
    } catch (...) {
        try {
            rollback();
        } catch (...) {
        }
        d->aborted = false;
        d->depth = 0;
        throw;
    }
    for (auto &c : d->cursors)
        c.second->d->file->setJournal(nullptr);
    d->journal.reset();
    d->depth = 0;
}

void Session::rollback()
{
    if (!d->journal) {
        // A guard of a whole already rolled back leaves its level.
        if (d->aborted && --d->depth <= 0) {
            d->depth = 0;
            d->aborted = false;
        }
        return;
    }
    std::unique_ptr<Journal> journal = std::move(d->journal);
    const QStringList touched = journal->touched();
    const int depth = d->depth;
    d->depth = depth > 1 ? depth - 1 : 0;
    d->aborted = d->depth > 0;
    for (auto &c : d->cursors)
        c.second->d->file->setJournal(nullptr);
    std::optional<TableError> failure;
    try {
        journal->rollback();
    } catch (const TableError &e) {
        failure = e;
        d->failed = true;
    }
    // The cursors on the touched files read them afresh; what was pending
    // in them belonged to the change.
    for (auto &c : d->cursors) {
        Cursor::Impl &ci = *c.second->d;
        const QString memo = ci.file->memoPath();
        if (!touched.contains(ci.file->path()) && (memo.isEmpty() || !touched.contains(memo)))
            continue;
        ci.pending.clear();
        ci.newCount = 0;
        try {
            ci.file->reload();
        } catch (const TableError &e) {
            if (!failure)
                failure = e;
        }
        ci.fileCount = ci.file->recordCount();
        ci.rebuildOrders();
        ci.changed();
        if (ci.atEof || ci.cur > ci.fileCount)
            ci.moveToEof();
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

} // namespace tbl
