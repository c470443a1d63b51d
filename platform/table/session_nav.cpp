#include "platform/table/session_impl.h"

#include <algorithm>
#include <numeric>

namespace tbl {

namespace {

// A table of at least this many rows is read by several threads where a pass
// over all of it is what a user waits for (the file layer gives each thread
// 16,384 records or more).
constexpr int kBigTable = 32768;

} // namespace

// ---------------------------------------------------------------------------
// Moving over the rows in the current order

void Cursor::Impl::leaveRowFor(int recno, bool toEof)
{
    if (buffering == Buffering::Row && !pending.empty()) {
        const bool same = !toEof && !atEof && pending.size() == 1 && pending.begin()->first == recno;
        if (!same)
            commitAll();
    }
}

void Cursor::Impl::moveTo(int recno)
{
    leaveRowFor(recno, false);
    cur = recno;
    atEof = false;
    atBof = false;
}

void Cursor::Impl::moveToEof()
{
    leaveRowFor(0, true);
    atEof = true;
    atBof = false;
    cur = count() + 1;
}

// The first (or last) visible row of a cached sequence; none: eof and bof.
void Cursor::Impl::moveToEnd(const VisibleCache &c, bool first)
{
    if (c.recnos.empty()) {
        moveToEof();
        atBof = true;
    } else {
        moveTo(first ? c.recnos.front() : c.recnos.back());
    }
}

void Cursor::Impl::goTop(bool ignoreFilter)
{
    if (const VisibleCache *c = currentCache(ignoreFilter)) {
        moveToEnd(*c, true);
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

void Cursor::Impl::goBottom(bool ignoreFilter)
{
    if (const VisibleCache *c = currentCache(ignoreFilter)) {
        moveToEnd(*c, false);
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

void Cursor::Impl::skip(int n, bool ignoreFilter)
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

const VisibleCache &Cursor::Impl::visibleCache(bool ignoreFilter) const
{
    // With no filter both lists are the same one.
    VisibleCache &c = cache[ignoreFilter && filter ? 1 : 0];
    const bool hidden = hidesDeleted();
    const bool exact = settings().exact;
    if (c.valid && c.version == version && c.hidden == hidden && c.exact == exact)
        return c;
    c.recnos.clear();
    c.posOf.clear();
    if (!ignoreFilter && filter && filterKey) {
        // The few rows holding the key, not a pass over every row.
        keyedRows(c.recnos);
        c.valid = true;
        c.version = version;
        c.hidden = hidden;
        c.exact = exact;
        return c;
    }
    // The order first: building it reads the deleted marks in the same pass.
    const int n = seqSize();
    // A big table's marks are read by several threads (the first byte of
    // each record).
    if (hidden && !fileDeletedValid && fileCount >= kBigTable) {
        std::vector<char> marks(static_cast<size_t>(fileCount));
        file->visitRecordsInParallel(1, fileCount, [&marks](int r, const char *rec) { marks[size_t(r - 1)] = *rec == '*'; },
                                     kDeletedMark, 16384);
        fileDeleted = std::move(marks);
        fileDeletedValid = true;
    }
    if (hidden)
        readDeletedMarks();
    c.recnos.reserve(size_t(n));
    // The fields the filter reads on most rows of a big table are kept in
    // memory by the file layer for the next passes.
    const bool counting = !ignoreFilter && filter && count() >= kColumnRows;
    std::vector<int> reads(counting ? size_t(schema.size()) : 0, 0);
    filterReads = counting ? &reads : nullptr;
    if (counting) {
        // And for this pass already: the fields it reads on most of the
        // first rows are kept first (read by several threads, which is what
        // a first pass over a big table waits for), then every row is run.
        int sampled = 0;
        try {
            for (int r = 1; r <= count() && sampled < kColumnRows; ++r)
                if (!hidden || !deletedAt(r)) {
                    (void)visible(r, false);
                    ++sampled;
                }
        } catch (...) {
            filterReads = nullptr;
            throw;
        }
        for (size_t f = 0; f < reads.size(); ++f) {
            if (reads[f] > sampled / 2)
                file->keepColumn(int(f));
            reads[f] = 0;
        }
    }
    try {
        if (active && !ignoreFilter && filter) {
            // The filter runs over the rows in record order, which reads the
            // file front to back; the order then picks the rows that passed.
            const int rows = count();
            std::vector<char> passed(size_t(rows) + 1, 0);
            for (int r = 1; r <= rows; ++r)
                passed[size_t(r)] = visible(r, false);
            for (int p = 0; p < n; ++p) {
                const int r = seqAt(p);
                if (passed[size_t(r)])
                    c.recnos.push_back(r);
            }
        } else if ((ignoreFilter || !filter) && pending.empty() && newCount == 0) {
            // Every row in the file as it is: those not marked, straight
            // from the marks, in the order's sequence.
            const Order *o = activeOrder();
            const char *marked = hidden && fileCount > 0 ? fileDeleted.data() : nullptr;
            c.recnos.resize(size_t(n));
            int *out = c.recnos.data();
            size_t k = 0;
            if (o)
                std::copy(o->sorted().begin(), o->sorted().end(), out);
            else
                std::iota(out, out + n, 1);
            if (marked) {
                for (int p = 0; p < n; ++p) {
                    const int r = out[p];
                    out[k] = r;
                    k += marked[r - 1] == 0;
                }
                c.recnos.resize(k);
            }
        } else {
            for (int p = 0; p < n; ++p) {
                const int r = seqAt(p);
                if (visible(r, ignoreFilter))
                    c.recnos.push_back(r);
            }
        }
    } catch (...) {
        filterReads = nullptr;
        throw;
    }
    filterReads = nullptr;
    for (size_t f = 0; f < reads.size(); ++f)
        if (reads[f] > count() / 2)
            file->keepColumn(int(f));
    c.valid = true;
    c.version = version;
    c.hidden = hidden;
    c.exact = exact;
    return c;
}

void Cursor::Impl::keyedRows(std::vector<int> &out) const
{
    Order &o = *keyOrderFor(filterKey->field);
    if (!o.built())
        buildOrder(o);
    const Order::Probe probe = o.probeOf(filterKey->key);
    std::vector<int> rows;
    const int n = o.size();
    for (int pos = o.lowerBound(probe, false); pos >= 0 && pos < n && o.matches(o.at(pos), probe, false); ++pos)
        rows.push_back(o.at(pos));
    // The key's order keeps ties in record order; the current order, when
    // there is one, puts them in its own.
    if (const Order *a = activeOrder()) {
        std::vector<std::pair<int, int>> at;
        at.reserve(rows.size());
        for (int r : rows)
            at.emplace_back(a->positionOf(r), r);
        std::sort(at.begin(), at.end());
        for (size_t i = 0; i < at.size(); ++i)
            rows[i] = at[i].second;
    }
    out.reserve(rows.size());
    for (int r : rows)
        if (visible(r, false))
            out.push_back(r);
}

const VisibleCache *Cursor::Impl::currentCache(bool ignoreFilter, bool withPositions) const
{
    // With no filter both lists are the same one.
    VisibleCache &c = cache[ignoreFilter && filter ? 1 : 0];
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

Decimal Cursor::sum(int field) const
{
    d->checkField(field);
    const std::vector<int> &rows = d->visibleCache(false).recnos;
    Decimal total(0);
    // The rows the file holds as they are, added up by the file layer; the
    // rows in the buffer one by one.
    if (rows.size() >= size_t(kBigTable)) {
        std::vector<char> which(size_t(d->fileCount), 0);
        std::vector<int> buffered;
        for (int r : rows) {
            if (d->inFile(r) && !d->pendingRow(r))
                which[size_t(r - 1)] = 1;
            else
                buffered.push_back(r);
        }
        Decimal inFile(0);
        if (d->file->sumField(field, which, inFile)) {
            total = inFile;
            for (int r : buffered)
                total = total + d->value(r, field).toDecimal();
            return total;
        }
    }
    for (int r : rows)
        total = total + d->value(r, field).toDecimal();
    return total;
}
void Cursor::addTag(const QString &name, const QString &keyExpression)
{
    const QString tagName = name.trimmed();
    if (tagName.isEmpty())
        throw usage(QStringLiteral("Nome di indice vuoto (tabella %1)").arg(d->alias));
    auto o = std::make_unique<Order>();
    o->name = tagName;
    o->source = keyExpression;
    o->setCodePage(d->file->codePage());
    try {
        o->expression = expr::Expression::parse(keyExpression).bind(Impl::RowContext(*d, d->count() + 1));
        // The kind of the key: the key of a blank row (end of file). The
        // keys of the rows are computed when a cursor first needs the order.
        o->kind = Order::kindOf(d->keyOf(*o, d->count() + 1));
        if (o->kind == Order::Kind::Text)
            o->builder = d->keyBuilder(*o->expression);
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
            if (d->active == t.get() && !d->columnOrder)
                return;   // in that order already: the rows shown stay as they are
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

void Cursor::setColumnOrder(int field, bool descending, bool caseless)
{
    d->checkField(field);
    auto o = std::make_unique<Order>();
    o->field = field;
    o->descending = descending;
    o->kind = Order::kindOf(d->emptyRecord[field]);
    o->setCodePage(d->file->codePage());
    if (caseless && o->kind == Order::Kind::Text) {
        // The key of a tag on the field's upper case, so that both kinds of
        // order agree (and it is built from the records' bytes as tags are).
        o->expression = expr::Expression::parse(QStringLiteral("UPPER(%1)").arg(d->schema.at(field).name))
                            .bind(Impl::RowContext(*d, d->count() + 1));
        o->builder = d->keyBuilder(*o->expression);
    } else if (o->kind != Order::Kind::Text && d->fileCount >= kBigTable) {
        // A title click sorts at once: the keys of a big table's numbers,
        // dates and logicals are read by several threads now, the rows in
        // the buffer as they are there.
        std::vector<Value> keys;
        if (d->file->readValues(field, keys)) {
            keys.resize(size_t(d->count()));
            for (int r = 1; r <= d->count(); ++r)
                if (!d->inFile(r) || d->pendingRow(r))
                    keys[size_t(r - 1)] = d->rowKey(*o, r);
            o->build(std::move(keys));
        }
    }
    d->columnOrder = std::move(o);
    d->active = d->columnOrder.get();
    d->changed();
}

bool Cursor::seek(const Value &key, SeekMode mode)
{
    if (!d->active)
        throw usage(QStringLiteral("Ricerca senza un ordine impostato sulla tabella %1").arg(d->alias));
    const bool prefix = mode == SeekMode::Prefix || (mode == SeekMode::Setting && !d->settings().exact);
    const Order &o = *d->activeOrder();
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
    d->filterKey.reset();
    d->changed();
}

void Cursor::setFilter(Filter filter, int field, const Value &key)
{
    d->checkField(field);
    d->keyOrderOf(field);
    d->filter = std::move(filter);
    d->filterKey = Impl::FilterKey{field, key};
    d->changed();
}

void Cursor::clearFilter()
{
    if (!d->filter && !d->filterKey)
        return;   // no filter: the rows shown stay as they are
    d->filter = nullptr;
    d->filterKey.reset();
    d->changed();
}

bool Cursor::holdsKeyBetween(int field, const Value &from, const Value &to)
{
    d->checkField(field);
    Order &o = d->keyOrderOf(field);
    if (!o.built()) {
        // The order a close of the same file left, while the file is as it was.
        std::shared_ptr<const Order> kept;
        if (d->pending.empty() && d->newCount == 0)
            kept = detail::keptOrder(d->path, field, d->fileCount);
        if (kept)
            o = *kept;
        else
            d->buildOrder(o);
    }
    if (std::find(d->keptFields.begin(), d->keptFields.end(), field) == d->keptFields.end())
        d->keptFields.push_back(field);
    return o.holdsBetween(o.probeOf(from), o.probeOf(to));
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

} // namespace tbl
