/*
 * Carries out the writes of a table cursor: a change goes straight to the DBF file or into the set
 * of pending rows, depending on the buffering mode. The public Cursor calls check position or
 * access and hand over to storeFields, appendRow or setDeletedFlag, which branch on that mode.
 * commitAll empties the buffer through writePending, inside a transaction unless one write is
 * enough. Buffered appends carry provisional numbers, so fileCount and newCount are kept in step
 * and the current row may be renumbered at the commit.
 */
#include "platform/table/session_impl.h"

#include <algorithm>
#include <optional>

namespace tbl {

namespace {

bool isMemoType(char t) { return t == 'M' || t == 'G' || t == 'W'; }

} // namespace

// ---------------------------------------------------------------------------
// Writing: straight to the file, or into the buffer of pending rows until
// the commit

PendingRow &Cursor::Impl::pendingFor(int recno)
{
    // A row already pending is handed back as it is, so several edits gather in one copy and do
    // not set off a commit in row mode.
    auto it = pending.find(recno);
    if (it != pending.end())
        return it->second;
    // Row mode holds one row at a time: with row 1 pending, a write to row 3 commits row 1 before
    // row 3 is read.
    if (buffering == Buffering::Row && !pending.empty())
        commitAll();
    PendingRow p;
    p.values = file->read(recno);
    p.deleted = file->isDeleted(recno);
    p.dirty.assign(size_t(schema.size()), 0);
    return pending.emplace(recno, std::move(p)).first->second;
}

void Cursor::Impl::storeFields(int recno, const std::vector<std::pair<int, Value>> &values)
{
    checkRow(recno);
    checkWritable();
    if (values.empty())
        return;
    // Converting comes first, so a value that throws here leaves both file and buffer untouched.
    std::vector<std::pair<int, Value>> stored;
    stored.reserve(values.size());
    for (const auto &[f, v] : values)
        stored.emplace_back(f, storedValue(f, v));
    if (buffering == Buffering::None) {
        // A record and its memo blocks are written whole or not at all
        // (rule 8 of session.cpp); a lone field of a row without memo is one
        // record write.
        std::optional<Transaction> tx;
        // Three fields in a table without memo fields still end in one file->write, so only a memo
        // table can need the transaction.
        if (hasMemo && (stored.size() > 1 || isMemoType(schema.at(stored.front().first).type)))
            tx.emplace(*session);
        if (stored.size() == 1) {
            file->writeField(recno, stored.front().first, stored.front().second);
        } else {
            Record r = file->read(recno);
            for (const auto &[f, v] : stored)
                r[f] = v;
            file->write(recno, r);
        }
        if (tx)
            tx->commit();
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

void Cursor::Impl::setDeletedFlag(int recno, bool del)
{
    checkRow(recno);
    checkWritable();
    if (buffering == Buffering::None) {
        file->setDeleted(recno, del);
        fileDeletedChanged(recno, del);
    } else {
        PendingRow &p = pendingFor(recno);
        // Only a real change marks the flag, but deleting and then recalling a row leaves
        // deletedDirty set, so the commit writes the flag even though it is back where it began.
        if (p.deleted != del) {
            p.deleted = del;
            p.deletedDirty = true;
        }
    }
    changed();
}

int Cursor::Impl::appendRow(const Record &values)
{
    checkWritable();
    int recno;
    std::optional<Transaction> tx;
    if (buffering == Buffering::None) {
        // The record, the end-of-file mark, the memo blocks and the count:
        // whole or none (rule 8 of session.cpp).
        tx.emplace(*session);
        leaveRowFor(0, true);
        recno = file->append(values);
        fileCount = recno;
        fileDeletedChanged(recno, false);
    } else {
        // This commit must come before the numbering, because it can raise the count that the new
        // number is built on.
        if (buffering == Buffering::Row && !pending.empty())
            commitAll();
        // A provisional number: with 3 rows in the file and none new, this row is 4 and the next
        // one 5. The file gives the final number in writePending.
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
    if (tx)
        tx->commit();
    return recno;
}

Value Cursor::Impl::storedValue(int f, const Value &v) const
{
    const FieldDef &def = schema.at(f);
    Value s = DbfFile::storeValue(def, coerceValue(def, v));
    // Cuts trailing blanks and NULs only, so "AB  " becomes "AB", " AB" stays and a text of blanks
    // becomes empty. Text in other field types is left alone.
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

Record Cursor::Impl::coercedRecord(const Record &values, const Record &base) const
{
    Record r = base;
    // Surplus values are dropped and missing ones come from base: 3 values for a 4-field table set
    // fields 0 to 2 and leave field 3 as base has it.
    const int n = std::min<int>(int(values.size()), schema.size());
    for (int i = 0; i < n; ++i)
        r[i] = storedValue(i, values[i]);
    return r;
}

std::vector<std::pair<int, Value>> Cursor::Impl::byName(const Record &values, const Schema &source) const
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

bool Cursor::Impl::commitIsOneWrite() const
{
    // The tests here mirror the branches of writePending, so a change to how rows are written
    // there must be matched here, or several writes would go out without a transaction.
    if (pending.size() != 1)
        return false;
    const PendingRow &p = pending.begin()->second;
    if (p.isNew)
        return false;
    int dirty = 0;
    for (int f = 0; f < schema.size(); ++f) {
        if (!p.dirty[size_t(f)])
            continue;
        ++dirty;
        if (isMemoType(schema.at(f).type))
            return false;
    }
    if (hasMemo && dirty > 1)
        return false;   // one write per field
    // A field and the deleted flag are separate writes: one changed field plus a deletion makes
    // two, a deletion alone makes one.
    return !(p.deletedDirty && dirty > 0);
}

bool Cursor::Impl::commitAll()
{
    if (pending.empty())
        return true;
    // Rule 7 of session.cpp: several writes are whole or none.
    if (commitIsOneWrite()) {
        writePending();
        return true;
    }
    Transaction tx(*session);
    writePending();
    tx.commit();
    return true;
}

void Cursor::Impl::writePending()
{
    // In a transaction: every original the rows will overwrite goes into
    // the journal in one go.
    if (file->journal()) {
        std::vector<int> rows;
        bool appends = false;
        for (const auto &[recno, p] : pending) {
            if (p.isNew)
                appends = true;
            else
                rows.push_back(recno);
        }
        file->prepareWrites(rows, appends);
    }
    bool renumbered = false;
    std::map<int, int> moved;
    // Each row leaves the buffer right after its own writes, and p refers into the buffer, so
    // nothing may use it past the erase.
    while (!pending.empty()) {
        auto it = pending.begin();
        const int recno = it->first;
        PendingRow &p = it->second;
        if (p.isNew) {
            const int got = file->append(p.values);
            if (p.deleted)
                file->setDeleted(got, true);
            fileDeletedChanged(got, p.deleted);
            if (got != recno) {
                renumbered = true;
                moved[recno] = got;
            }
            // Together with the decrement below this keeps the sum steady: 3 in the file and 2 new
            // become 4 and 1.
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
            if (p.deletedDirty) {
                file->setDeleted(recno, p.deleted);
                fileDeletedChanged(recno, p.deleted);
            }
        }
        pending.erase(it);
    }
    newCount = 0;
    if (renumbered) {
        // Someone else appended to the file meanwhile: the new rows took
        // other numbers. Follow them.
        fileCount = file->recordCount();
        // One lookup only, as numbers can chain: if 4 became 5 and 5 became 6, a cursor on 4 must
        // end on 5.
        if (moved.count(cur))
            cur = moved[cur];
        rebuildOrders();
    }
    changed();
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

void Cursor::appendBlank() { d->appendRow(d->emptyRecord); }

void Cursor::append(const Record &values) { d->appendRow(d->coercedRecord(values, d->emptyRecord)); }

void Cursor::appendFrom(const Cursor &source, bool byName)
{
    // Unbuffered, the rows go in whole or not at all; buffered, they stay
    // pending as any others.
    std::optional<Transaction> tx;
    if (d->buffering == Buffering::None)
        tx.emplace(*d->session);
    // The list of rows is taken before the first append, so rows added to the source itself would
    // not be visited.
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
    if (tx)
        tx->commit();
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

void Cursor::pack()
{
    d->requireExclusive("L'eliminazione definitiva dei record cancellati");
    d->checkWritable();
    if (d->file->journal())
        throw usage(QStringLiteral("La tabella %1 non può essere compattata durante una modifica in corso")
                        .arg(d->alias));
    // Pending rows are keyed by the old record numbers, so they must reach the file before packing
    // changes those.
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
    // Emptying is never buffered: rows pending in the buffer go with the
    // rest. The table and its memo file are emptied whole or not at all.
    Transaction tx(*d->session);
    d->pending.clear();
    d->newCount = 0;
    d->file->zap();
    d->fileCount = d->file->recordCount();
    d->rebuildOrders();
    d->changed();
    d->atEof = true;
    d->atBof = true;
    d->cur = d->count() + 1;
    tx.commit();
}

void Cursor::empty()
{
    // Refused before anything is written, as zap is.
    d->requireExclusive("Lo svuotamento");
    d->checkWritable();
    Transaction tx(*d->session);
    const Buffering mode = d->buffering;
    d->commitAll();
    zap();
    // An unbuffered cursor comes out in table buffering, so rows added after the emptying wait for
    // a commit; the other modes stay as they were.
    d->buffering = mode == Buffering::None ? Buffering::Table : mode;
    tx.commit();
}

void Cursor::setBuffering(Buffering mode)
{
    // Committed under the old mode, even when the mode stays the same. Rows left pending would be
    // passed by once None writes straight to the file.
    d->commitAll();
    d->buffering = mode;
}

Buffering Cursor::buffering() const { return d->buffering; }
bool Cursor::commit() { return d->commitAll(); }
bool Cursor::hasPending() const { return !d->pending.empty(); }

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
    copyByPositionAt(d->cur, values);
}

void Cursor::copyByPositionAt(int recno, const Record &values)
{
    std::vector<std::pair<int, Value>> out;
    // Fields past the end of values keep their contents, unlike in append, which fills them from
    // emptyRecord.
    const int n = std::min<int>(int(values.size()), d->schema.size());
    for (int i = 0; i < n; ++i)
        out.emplace_back(i, values[i]);
    d->storeFields(recno, out);
}

} // namespace tbl
