#include "platform/table/session.h"

#include "platform/expr/expr.h"
#include "platform/table/files.h"
#include "platform/table/session_order.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace tbl {

using detail::Order;

namespace {

QString lowerAlias(const QString &a) { return a.trimmed().toLower(); }

TableError usage(const QString &message) { return TableError(TableError::Kind::Usage, message); }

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
    bool showDeleted = false;

    quint64 version = 1;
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
        return file->isDeleted(recno);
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

    // --- the current order as a sequence of record numbers
    int seqSize() const { return active ? active->size() : count(); }
    int seqAt(int pos) const { return active ? active->at(pos) : pos + 1; }
    int seqPos(int recno) const { return active ? active->positionOf(recno) : recno - 1; }

    const VisibleCache &visibleCache(bool ignoreFilter) const
    {
        VisibleCache &c = cache[ignoreFilter ? 1 : 0];
        const bool hidden = hidesDeleted();
        const bool exact = settings().exact;
        if (c.valid && c.version == version && c.hidden == hidden && c.exact == exact)
            return c;
        c.recnos.clear();
        c.posOf.clear();
        const int n = seqSize();
        c.recnos.reserve(size_t(n));
        for (int p = 0; p < n; ++p) {
            const int r = seqAt(p);
            if (visible(r, ignoreFilter))
                c.recnos.push_back(r);
        }
        c.valid = true;
        c.version = version;
        c.hidden = hidden;
        c.exact = exact;
        return c;
    }
    // The cache if it is current, else null (navigation then walks the order).
    const VisibleCache *currentCache(bool ignoreFilter, bool withPositions = false) const
    {
        VisibleCache &c = cache[ignoreFilter ? 1 : 0];
        if (c.valid && c.version == version && c.hidden == hidesDeleted() && c.exact == settings().exact) {
            if (withPositions && c.posOf.empty()) {
                c.posOf.assign(size_t(count()) + 2, 0);
                for (size_t i = 0; i < c.recnos.size(); ++i)
                    c.posOf[size_t(c.recnos[i])] = int(i) + 1;
            }
            return &c;
        }
        return nullptr;
    }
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
        if (o.field >= 0)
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
        std::vector<Value> keys;
        keys.reserve(size_t(n));
        for (int r = 1; r <= n; ++r)
            keys.push_back(rowKey(o, r));
        o.build(std::move(keys));
    }
    void rowKeysChanged(int recno)
    {
        for (auto &t : tags)
            t->update(recno, rowKey(*t, recno));
        if (columnOrder)
            columnOrder->update(recno, rowKey(*columnOrder, recno));
    }
    void rebuildOrders()
    {
        for (auto &t : tags)
            buildOrder(*t);
        if (columnOrder)
            buildOrder(*columnOrder);
    }

    // --- moving (Row buffering writes the pending row when another row becomes current)
    void leaveRowFor(int recno, bool toEof)
    {
        if (buffering == Buffering::Row && !pending.empty()) {
            const bool same = !toEof && !atEof && pending.size() == 1 && pending.begin()->first == recno;
            if (!same)
                commitAll();
        }
    }
    void moveTo(int recno)
    {
        leaveRowFor(recno, false);
        cur = recno;
        atEof = false;
        atBof = false;
    }
    void moveToEof()
    {
        leaveRowFor(0, true);
        atEof = true;
        atBof = false;
        cur = count() + 1;
    }
    void goTop(bool ignoreFilter)
    {
        if (const VisibleCache *c = currentCache(ignoreFilter)) {
            if (c->recnos.empty()) {
                moveToEof();
                atBof = true;
            } else {
                moveTo(c->recnos.front());
            }
            return;
        }
        const int n = seqSize();
        for (int p = 0; p < n; ++p) {
            const int r = seqAt(p);
            if (visible(r, ignoreFilter)) {
                moveTo(r);
                return;
            }
        }
        moveToEof();
        atBof = true;
    }
    void goBottom(bool ignoreFilter)
    {
        if (const VisibleCache *c = currentCache(ignoreFilter)) {
            if (c->recnos.empty()) {
                moveToEof();
                atBof = true;
            } else {
                moveTo(c->recnos.back());
            }
            return;
        }
        for (int p = seqSize() - 1; p >= 0; --p) {
            const int r = seqAt(p);
            if (visible(r, ignoreFilter)) {
                moveTo(r);
                return;
            }
        }
        moveToEof();
        atBof = true;
    }
    void skip(int n, bool ignoreFilter)
    {
        if (n == 0)
            return;
        if (const VisibleCache *c = currentCache(ignoreFilter, true)) {
            const int size = int(c->recnos.size());
            int idx = -1;
            if (atEof)
                idx = size;
            else if (cur >= 1 && cur < int(c->posOf.size()) && c->posOf[size_t(cur)] > 0)
                idx = c->posOf[size_t(cur)] - 1;
            if (idx >= 0) {
                const long long target = (long long)idx + n;
                if (target >= size) {
                    moveToEof();
                } else if (target < 0) {
                    if (size == 0) {
                        moveToEof();
                        atBof = true;
                    } else {
                        moveTo(c->recnos.front());
                        atBof = true;
                    }
                } else {
                    moveTo(c->recnos[size_t(target)]);
                }
                return;
            }
        }
        const int size = seqSize();
        int p = atEof ? size : seqPos(cur);
        if (p < 0)
            p = atEof ? size : 0;
        if (n > 0) {
            for (int left = n; left > 0; --left) {
                ++p;
                while (p < size && !visible(seqAt(p), ignoreFilter))
                    ++p;
                if (p >= size) {
                    moveToEof();
                    return;
                }
            }
            moveTo(seqAt(p));
        } else {
            for (int left = -n; left > 0; --left) {
                --p;
                while (p >= 0 && !visible(seqAt(p), ignoreFilter))
                    --p;
                if (p < 0) {
                    // Before the first row: the first row, at bof.
                    goTop(ignoreFilter);
                    atBof = true;
                    return;
                }
            }
            moveTo(seqAt(p));
        }
    }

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
    PendingRow &pendingFor(int recno)
    {
        auto it = pending.find(recno);
        if (it != pending.end())
            return it->second;
        if (buffering == Buffering::Row && !pending.empty())
            commitAll();
        PendingRow p;
        p.values = file->read(recno);
        p.deleted = file->isDeleted(recno);
        p.dirty.assign(size_t(schema.size()), 0);
        return pending.emplace(recno, std::move(p)).first->second;
    }
    // Stores several fields of one row at once (one write when unbuffered).
    void storeFields(int recno, const std::vector<std::pair<int, Value>> &values)
    {
        checkRow(recno);
        checkWritable();
        if (values.empty())
            return;
        std::vector<std::pair<int, Value>> stored;
        stored.reserve(values.size());
        for (const auto &[f, v] : values)
            stored.emplace_back(f, storedValue(f, v));
        if (buffering == Buffering::None) {
            if (stored.size() == 1) {
                file->writeField(recno, stored.front().first, stored.front().second);
            } else {
                Record r = file->read(recno);
                for (const auto &[f, v] : stored)
                    r[f] = v;
                file->write(recno, r);
            }
        } else {
            PendingRow &p = pendingFor(recno);
            for (const auto &[f, v] : stored) {
                p.values[f] = v;
                p.dirty[size_t(f)] = 1;
            }
        }
        changed();
        rowKeysChanged(recno);
    }
    void setDeletedFlag(int recno, bool del)
    {
        checkRow(recno);
        checkWritable();
        if (buffering == Buffering::None) {
            file->setDeleted(recno, del);
        } else {
            PendingRow &p = pendingFor(recno);
            if (p.deleted != del) {
                p.deleted = del;
                p.deletedDirty = true;
            }
        }
        changed();
    }
    // Appends a row holding `values` (already coerced and stored) and makes it current.
    int appendRow(const Record &values)
    {
        checkWritable();
        int recno;
        if (buffering == Buffering::None) {
            leaveRowFor(0, true);
            recno = file->append(values);
            fileCount = recno;
        } else {
            if (buffering == Buffering::Row && !pending.empty())
                commitAll();
            recno = count() + 1;
            PendingRow p;
            p.values = values;
            p.dirty.assign(size_t(schema.size()), 1);
            p.isNew = true;
            pending.emplace(recno, std::move(p));
            ++newCount;
        }
        changed();
        rowKeysChanged(recno);
        cur = recno;
        atEof = false;
        atBof = false;
        return recno;
    }
    // `v` as field `f` holds it once stored, the way a read gives it back
    // (texts without trailing blanks).
    Value storedValue(int f, const Value &v) const
    {
        const FieldDef &def = schema.at(f);
        Value s = DbfFile::storeValue(def, coerceValue(def, v));
        if ((def.type == 'C' || def.type == 'V') && s.isText()) {
            QString t = s.toText();
            qsizetype n = t.size();
            while (n > 0 && (t[n - 1] == QLatin1Char(' ') || t[n - 1] == QChar(0)))
                --n;
            if (n != t.size()) {
                t.truncate(n);
                s = Value(t);
            }
        }
        return s;
    }
    Record coercedRecord(const Record &values, const Record &base) const
    {
        Record r = base;
        const int n = std::min<int>(int(values.size()), schema.size());
        for (int i = 0; i < n; ++i)
            r[i] = storedValue(i, values[i]);
        return r;
    }
    std::vector<std::pair<int, Value>> byName(const Record &values, const Schema &source) const
    {
        std::vector<std::pair<int, Value>> out;
        const int n = std::min<int>(int(values.size()), source.size());
        for (int i = 0; i < n; ++i) {
            const int f = indexOf(source.at(i).name);
            if (f >= 0)
                out.emplace_back(f, values[i]);
        }
        return out;
    }

    bool commitAll()
    {
        if (pending.empty())
            return true;
        bool renumbered = false;
        std::map<int, int> moved;
        while (!pending.empty()) {
            auto it = pending.begin();
            const int recno = it->first;
            PendingRow &p = it->second;
            if (p.isNew) {
                const int got = file->append(p.values);
                if (p.deleted)
                    file->setDeleted(got, true);
                if (got != recno) {
                    renumbered = true;
                    moved[recno] = got;
                }
                fileCount = std::max(fileCount, got);
                --newCount;
            } else {
                const int dirty = int(std::count(p.dirty.begin(), p.dirty.end(), 1));
                if (dirty > 1 && !hasMemo) {
                    file->write(recno, p.values);   // one write for the whole row
                } else {
                    for (int f = 0; f < schema.size(); ++f)
                        if (p.dirty[size_t(f)])
                            file->writeField(recno, f, p.values[f]);
                }
                if (p.deletedDirty)
                    file->setDeleted(recno, p.deleted);
            }
            pending.erase(it);
        }
        newCount = 0;
        if (renumbered) {
            // Someone else appended to the file meanwhile: the new rows took
            // other numbers. Follow them.
            fileCount = file->recordCount();
            if (moved.count(cur))
                cur = moved[cur];
            rebuildOrders();
        }
        changed();
        return true;
    }
};


// ---------------------------------------------------------------------------
// RowView

Value RowView::operator[](const QString &field) const
{
    return m_cursor.d->value(m_recno, m_cursor.d->requireField(field));
}

Value RowView::operator[](int field) const
{
    m_cursor.d->checkField(field);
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
DbfFile &Cursor::file() { return *d->file; }

void Cursor::goTop() { d->goTop(false); }
void Cursor::goBottom() { d->goBottom(false); }

void Cursor::go(int recno)
{
    if (recno == d->count() + 1) {
        d->moveToEof();
        return;
    }
    d->checkRow(recno);
    d->moveTo(recno);
}

void Cursor::skip(int n) { d->skip(n, false); }
bool Cursor::eof() const { return d->atEof; }
bool Cursor::bof() const { return d->atBof; }
int Cursor::recno() const { return d->atEof ? d->count() + 1 : d->cur; }
int Cursor::recordCount() const { return d->count(); }
int Cursor::count(bool ignoreFilter) const { return int(d->visibleCache(ignoreFilter).recnos.size()); }
std::vector<int> Cursor::visibleRecnos(bool ignoreFilter) const { return d->visibleCache(ignoreFilter).recnos; }
const std::vector<int> &Cursor::visibleRows(bool ignoreFilter) const { return d->visibleCache(ignoreFilter).recnos; }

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

Value Cursor::valueAt(int recno, int field) const
{
    d->checkField(field);
    if (recno == d->count() + 1)
        return d->emptyRecord[field];
    d->checkRow(recno);
    return d->value(recno, field);
}

static TableError eofWrite(const QString &alias)
{
    return TableError(TableError::Kind::Usage,
                      QStringLiteral("Fine del file: nessun record corrente nella tabella %1").arg(alias));
}

void Cursor::set(const QString &field, const Value &value)
{
    const int f = d->requireField(field);
    if (d->atEof)
        throw eofWrite(d->alias);
    d->storeFields(d->cur, {{f, value}});
}

void Cursor::set(int field, const Value &value)
{
    d->checkField(field);
    if (d->atEof)
        throw eofWrite(d->alias);
    d->storeFields(d->cur, {{field, value}});
}

void Cursor::setAt(int recno, int field, const Value &value)
{
    d->checkField(field);
    d->storeFields(recno, {{field, value}});
}

Record Cursor::snapshot() const { return d->atEof ? d->emptyRecord : d->record(d->cur); }

Record Cursor::recordAt(int recno) const
{
    if (recno == d->count() + 1)
        return d->emptyRecord;
    d->checkRow(recno);
    return d->record(recno);
}

void Cursor::appendBlank() { d->appendRow(d->emptyRecord); }

void Cursor::append(const Record &values) { d->appendRow(d->coercedRecord(values, d->emptyRecord)); }

void Cursor::appendFrom(const Cursor &source, bool byName)
{
    const std::vector<int> rows = source.visibleRecnos();
    for (int r : rows) {
        const Record values = source.d->record(r);
        if (byName) {
            Record rec = d->emptyRecord;
            for (const auto &[f, v] : d->byName(values, source.schema()))
                rec[f] = d->storedValue(f, v);
            d->appendRow(rec);
        } else {
            d->appendRow(d->coercedRecord(values, d->emptyRecord));
        }
    }
}

void Cursor::deleteRow()
{
    if (d->atEof)
        throw eofWrite(d->alias);
    d->setDeletedFlag(d->cur, true);
}

void Cursor::recall()
{
    if (d->atEof)
        throw eofWrite(d->alias);
    d->setDeletedFlag(d->cur, false);
}

bool Cursor::isDeleted() const { return !d->atEof && d->deletedAt(d->cur); }

bool Cursor::isDeletedAt(int recno) const
{
    if (recno == d->count() + 1)
        return false;
    d->checkRow(recno);
    return d->deletedAt(recno);
}


void Cursor::pack()
{
    d->requireExclusive("L'eliminazione definitiva dei record cancellati");
    d->checkWritable();
    d->commitAll();
    d->file->pack();
    d->fileCount = d->file->recordCount();
    d->newCount = 0;
    d->rebuildOrders();
    d->changed();
    d->atEof = true;   // so that goTop does not look for the old row
    d->goTop(false);
}

void Cursor::zap()
{
    d->requireExclusive("Lo svuotamento");
    d->checkWritable();
    // Emptying is never buffered: rows pending in the buffer go with the rest.
    d->pending.clear();
    d->newCount = 0;
    d->file->zap();
    d->fileCount = d->file->recordCount();
    d->rebuildOrders();
    d->changed();
    d->atEof = true;
    d->atBof = true;
    d->cur = d->count() + 1;
}

void Cursor::setBuffering(Buffering mode)
{
    d->commitAll();
    d->buffering = mode;
}

Buffering Cursor::buffering() const { return d->buffering; }
bool Cursor::commit() { return d->commitAll(); }
bool Cursor::hasPending() const { return !d->pending.empty(); }

void Cursor::addTag(const QString &name, const QString &keyExpression)
{
    const QString tagName = name.trimmed();
    if (tagName.isEmpty())
        throw usage(QStringLiteral("Nome di indice vuoto (tabella %1)").arg(d->alias));
    auto o = std::make_unique<Order>();
    o->name = tagName;
    o->source = keyExpression;
    try {
        o->expression = expr::Expression::parse(keyExpression).bind(Impl::RowContext(*d, d->count() + 1));
        // The kind of the key: the key of a blank row (end of file).
        o->kind = Order::kindOf(d->keyOf(*o, d->count() + 1));
        d->buildOrder(*o);
    } catch (const expr::ExprError &e) {
        throw usage(QStringLiteral("Espressione dell'indice %1 della tabella %2 non valida: %3")
                        .arg(tagName, d->alias, e.message()));
    }
    for (auto &t : d->tags) {
        if (t->name.compare(tagName, Qt::CaseInsensitive) == 0) {
            const bool wasActive = d->active == t.get();
            t = std::move(o);
            if (wasActive) {
                d->active = t.get();
                d->changed();
            }
            return;
        }
    }
    d->tags.push_back(std::move(o));
}

void Cursor::removeTag(const QString &name)
{
    for (auto it = d->tags.begin(); it != d->tags.end(); ++it) {
        if ((*it)->name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            if (d->active == it->get()) {
                d->active = nullptr;
                d->changed();
            }
            d->tags.erase(it);
            return;
        }
    }
    throw TableError(TableError::Kind::NotFound,
                     QStringLiteral("Indice %1 inesistente nella tabella %2").arg(name, d->alias));
}

QList<Tag> Cursor::tags() const
{
    QList<Tag> out;
    for (const auto &t : d->tags)
        out.append(Tag{t->name, t->source});
    return out;
}

void Cursor::setOrder(const QString &tag)
{
    if (tag.trimmed().isEmpty()) {
        clearOrder();
        return;
    }
    for (const auto &t : d->tags) {
        if (t->name.compare(tag.trimmed(), Qt::CaseInsensitive) == 0) {
            d->columnOrder.reset();
            d->active = t.get();
            d->changed();
            return;
        }
    }
    throw TableError(TableError::Kind::NotFound,
                     QStringLiteral("Indice %1 inesistente nella tabella %2").arg(tag, d->alias));
}

void Cursor::clearOrder()
{
    d->columnOrder.reset();
    d->active = nullptr;
    d->changed();
}

QString Cursor::order() const { return d->active && d->active != d->columnOrder.get() ? d->active->name : QString(); }

void Cursor::setColumnOrder(int field, bool descending)
{
    d->checkField(field);
    auto o = std::make_unique<Order>();
    o->field = field;
    o->descending = descending;
    o->kind = Order::kindOf(d->emptyRecord[field]);
    d->buildOrder(*o);
    d->columnOrder = std::move(o);
    d->active = d->columnOrder.get();
    d->changed();
}

bool Cursor::seek(const Value &key, SeekMode mode)
{
    if (!d->active)
        throw usage(QStringLiteral("Ricerca senza un ordine impostato sulla tabella %1").arg(d->alias));
    const bool prefix = mode == SeekMode::Prefix || (mode == SeekMode::Setting && !d->settings().exact);
    const Order &o = *d->active;
    const Order::Probe probe = o.probeOf(key);
    int pos = o.lowerBound(probe, prefix);
    if (pos >= 0) {
        const int n = o.size();
        for (; pos < n; ++pos) {
            const int r = o.at(pos);
            if (!o.matches(r, probe, prefix))
                break;
            if (d->visible(r, false)) {
                d->moveTo(r);
                return true;
            }
        }
    }
    d->moveToEof();
    return false;
}

void Cursor::setFilter(Filter filter)
{
    d->filter = std::move(filter);
    d->changed();
}

void Cursor::clearFilter()
{
    d->filter = nullptr;
    d->changed();
}

bool Cursor::hasFilter() const { return bool(d->filter); }
void Cursor::refresh()
{
    // Rows appended or removed through file() since: follow the file.
    if (d->newCount == 0 && d->file->recordCount() != d->fileCount) {
        d->fileCount = d->file->recordCount();
        d->rebuildOrders();
        if (d->atEof)
            d->cur = d->count() + 1;
        else if (d->cur > d->count())
            d->moveToEof();
    }
    d->changed();
}

void Cursor::setShowDeleted(bool show)
{
    d->showDeleted = show;
    d->changed();
}

bool Cursor::showDeleted() const { return d->showDeleted; }

void Cursor::scan(const std::function<bool()> &perRow, bool ignoreFilter)
{
    d->goTop(ignoreFilter);
    while (!d->atEof) {
        if (!perRow())
            return;
        d->skip(1, ignoreFilter);
    }
}

void Cursor::copyByName(const Record &values, const Schema &sourceSchema)
{
    if (d->atEof)
        throw eofWrite(d->alias);
    d->storeFields(d->cur, d->byName(values, sourceSchema));
}

void Cursor::copyByPosition(const Record &values)
{
    if (d->atEof)
        throw eofWrite(d->alias);
    std::vector<std::pair<int, Value>> out;
    const int n = std::min<int>(int(values.size()), d->schema.size());
    for (int i = 0; i < n; ++i)
        out.emplace_back(i, values[i]);
    d->storeFields(d->cur, out);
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

} // namespace tbl
