/*
 * Moves the print positions inside the layout files and can put them back from a snapshot table.
 * crea_reportreset() fills the table from the calibrated layouts, resetta_margini() writes its
 * rows back into them, and sposta_report() shifts one pair of layouts by millimetres. Both
 * functions that change layouts queue their edits in a RiscritturaLayout and call run() once, so
 * that the files change as a group. The snapshot must have been taken before a reset has anything
 * to restore.
 */
#include "bill/offsets.h"

#include "core/datamodel.h"
#include "platform/report/errors.h"
#include "platform/report/layout.h"
#include "platform/table/errors.h"
#include "platform/table/files.h"
#include "platform/table/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace bill {

using text::Decimal;
using text::Value;

namespace {

const QString kSnapshot = core::tabelle::reportreset;

tbl::TableError ioError(const QString &message)
{
    return tbl::TableError(tbl::TableError::Kind::Io, message);
}

// Puts the suffix before the extension and keeps the folder: "cambialecx.ext" becomes
// "cambialecx~nuovo.ext". Staying in the same folder lets the later rename replace the file
// without crossing file systems.
QString withSuffix(const QString &path, const QString &suffix)
{
    const QFileInfo fi(path);
    return fi.dir().filePath(fi.completeBaseName() + suffix + QLatin1Char('.') + fi.suffix());
}

// Layout files rewritten together: each is copied, the copy changed, and the
// copies replace the files only once every copy has been written. A failure
// before the replacement leaves every file untouched; a failure while
// replacing puts back the files already replaced.
class RiscritturaLayout {
public:
    using Change = std::function<void(const QString &copy)>;

    // Only queues the change; no file is touched until run().
    void add(const QString &path, Change change) { m_items.append({path, std::move(change), {}, {}, {}, {}}); }

    // The working files are removed on success and on failure alike, and the first error reaches
    // the caller unchanged.
    void run()
    {
        try {
            stage();
            replace();
        } catch (...) {
            cleanUp();
            throw;
        }
        cleanUp();
    }

private:
    struct Item {
        QString path;
        Change change;
        QString memo;       // the layout's memo file, if it has one
        QString copy, copyMemo;
        QString backup;
    };

    void stage()
    {
        // Every layout must exist and be free: it is opened exclusively (and
        // held so) while its copy is taken and changed.
        std::vector<std::unique_ptr<tbl::DbfFile>> held;
        // All layouts are opened before the first copy is made, so a missing or busy last one
        // stops the run before anything is written. The locks end when stage() returns, ahead of
        // replace().
        for (Item &it : m_items) {
            if (!QFileInfo::exists(it.path))
                throw tbl::TableError(tbl::TableError::Kind::Missing,
                                      QStringLiteral("Il layout di stampa \"%1\" non esiste.")
                                          .arg(QFileInfo(it.path).fileName()));
            tbl::OpenOptions options;
            options.lock = tbl::LockMode::Exclusive;
            options.readOnly = true;
            held.push_back(report::openLayoutFile(it.path, options));
            it.memo = held.back()->memoPath();
        }
        for (Item &it : m_items) {
            it.copy = withSuffix(it.path, QStringLiteral("~nuovo"));
            copyFile(it.path, it.copy);
            if (!it.memo.isEmpty()) {
                // The memo gets the same suffix as its layout, so the two copies still match by
                // base name. replace() renames only the layout file, so a Change must confine
                // itself to that and leave memo contents alone.
                it.copyMemo = withSuffix(it.memo, QStringLiteral("~nuovo"));
                copyFile(it.memo, it.copyMemo);
            }
            it.change(it.copy);
        }
    }

    void replace()
    {
        // Every backup exists before the first rename, so a rollback never depends on a copy still
        // to be made.
        for (Item &it : m_items) {
            it.backup = withSuffix(it.path, QStringLiteral("~prima"));
            copyFile(it.path, it.backup);
        }
        // Counts the renames that succeeded. If the third of four fails, done is 2: items 0 and 1
        // are restored, items 2 and 3 were never replaced.
        int done = 0;
        try {
            for (; done < m_items.size(); ++done)
                renameOver(m_items[done].copy, m_items[done].path);
        } catch (...) {
            for (int i = 0; i < done; ++i) {
                // An error while restoring one file is swallowed so that the others are still
                // tried and the original error is the one thrown.
                try {
                    renameOver(m_items[i].backup, m_items[i].path);
                } catch (...) {
                }
            }
            throw;
        }
    }

    void cleanUp()
    {
        for (const Item &it : m_items)
            for (const QString &f : {it.copy, it.copyMemo, it.backup})
                if (!f.isEmpty() && QFileInfo::exists(f))
                    QFile::remove(f);
    }

    static void copyFile(const QString &from, const QString &to)
    {
        // QFile::copy() does not overwrite, so a working file left by an interrupted run has to go
        // first.
        if (QFileInfo::exists(to) && !QFile::remove(to))
            throw ioError(QStringLiteral("Impossibile sostituire il file \"%1\".").arg(QFileInfo(to).fileName()));
        if (!QFile::copy(from, to))
            throw ioError(QStringLiteral("Impossibile copiare il layout \"%1\".").arg(QFileInfo(from).fileName()));
    }

    static void renameOver(const QString &from, const QString &to)
    {
        QString reason;
        if (!tbl::renameOver(from, to, &reason))
            throw ioError(QStringLiteral("Impossibile scrivere il layout \"%1\": %2").arg(QFileInfo(to).fileName(), reason));
    }

    QList<Item> m_items;
};

QString layoutPath(const QString &folder, const QString &name)
{
    return report::layoutFileName(folder, name);
}

} // namespace

// Pairs each layout with the key its rows carry in nmf. Writing and reading the snapshot both go
// through this list, so changing a key orphans the rows already stored under the old one.
const QList<LayoutChiave> &layoutCalibrati()
{
    static const QList<LayoutChiave> list = {
        {QStringLiteral("cambialecxsx"), QStringLiteral("cxsx")},
        {QStringLiteral("cambialecxsxiva"), QStringLiteral("cxsxiva")},
        {QStringLiteral("cambialecx"), QStringLiteral("cx")},
        {QStringLiteral("cambialecxiva"), QStringLiteral("cxiva")},
    };
    return list;
}

// Both layouts of the pair, with and without VAT, move in a single run, so they cannot drift apart
// if one of them fails.
void sposta_report(const QString &folder, const CoppiaLayout &coppia, int orizzontaleMm, int verticaleMm)
{
    const Decimal dh = Decimal(orizzontaleMm) * Decimal(report::CalibrationUnitsPerMm);
    const Decimal dv = Decimal(verticaleMm) * Decimal(report::CalibrationUnitsPerMm);
    RiscritturaLayout r;
    for (const QString &name : {coppia.senzaIva, coppia.conIva})
        r.add(layoutPath(folder, name), [dh, dv](const QString &copy) {
            // One offset other than zero is enough to shift. With 0 and 0 the copy stays as it is,
            // but the files still go through the same existence and lock checks.
            if (!dh.isZero() || !dv.isZero())
                report::shiftLayout(copy, dh, dv);
        });
    r.run();
}

// Returns the names of the layouts rewritten; with an empty snapshot nothing is queued and the
// list is empty.
QStringList resetta_margini(tbl::Session &s, const QString &folder)
{
    // The snapshot rows by key, in table order.
    QHash<QString, QList<report::RecordPosition>> rows;
    {
        // The table is closed again only if it was opened here; a cursor the caller already had
        // open stays open.
        const bool wasOpen = s.isOpen(kSnapshot);
        tbl::Cursor &t = s.use(kSnapshot, kSnapshot, tbl::OpenMode::Default);
        const int fType = t.fieldIndex(core::campi::objtype);
        const int fV = t.fieldIndex(core::campi::vpos);
        const int fH = t.fieldIndex(core::campi::hpos);
        const int fKey = t.fieldIndex(core::campi::nmf);
        if (fType < 0 || fV < 0 || fH < 0 || fKey < 0) {
            if (!wasOpen)
                s.close(kSnapshot);
            throw tbl::TableError(tbl::TableError::Kind::Damaged,
                                  QStringLiteral("La tabella reportreset non ha i campi objtype, vpos, hpos e nmf."));
        }
        for (int recno = 1; recno <= t.recordCount(); ++recno) {
            if (t.isDeletedAt(recno) && s.settings().deletedHidden)
                continue;
            report::RecordPosition p;
            p.objtype = int(t.valueAt(recno, fType).toDecimal().rounded(0).units());
            p.vpos = t.valueAt(recno, fV).toDecimal();
            p.hpos = t.valueAt(recno, fH).toDecimal();
            // Character fields are padded with blanks to their width; untrimmed, "cx" would never
            // match its key.
            rows[t.valueAt(recno, fKey).toText().trimmed()].append(p);
        }
        if (!wasOpen)
            s.close(kSnapshot);
    }

    RiscritturaLayout r;
    QStringList rewritten;
    for (const LayoutChiave &lk : layoutCalibrati()) {
        const QList<report::RecordPosition> positions = rows.value(lk.chiave);
        if (positions.isEmpty())
            continue;
        const QString path = layoutPath(folder, lk.layout);
        // A missing file is not reported here but still queued: stage() then throws for it before
        // any layout is changed.
        if (QFileInfo::exists(path)) {
            const int records = int(report::readPositions(path).size());
            // Fewer records than stored positions means the layout no longer fits the snapshot: 38
            // against 40 is refused, 42 passes. The throw comes before run(), so layouts queued
            // earlier in the loop stay untouched too.
            if (records < positions.size())
                throw report::ReportError(
                    report::ReportError::Kind::Layout,
                    QStringLiteral("Il layout \"%1\" ha %2 oggetti e l'istantanea dei margini ne ricorda %3: "
                                   "i margini non sono stati toccati.\n\rRifare l'istantanea (crea_reportreset).")
                        .arg(lk.layout)
                        .arg(records)
                        .arg(positions.size()));
        }
        r.add(path, [positions](const QString &copy) { report::writePositions(copy, positions); });
        rewritten.append(lk.layout);
    }
    r.run();
    return rewritten;
}

// Replaces the whole snapshot with the current positions, which become what resetta_margini() goes
// back to.
void crea_reportreset(const QString &folder)
{
    // Every layout is read before the table is touched.
    QList<QPair<QString, QList<report::RecordPosition>>> snapshot;
    for (const LayoutChiave &lk : layoutCalibrati())
        snapshot.append({lk.chiave, report::readPositions(layoutPath(folder, lk.layout))});

    // A session of its own keeps the exclusive opening and the buffering changes away from the
    // caller's cursors.
    tbl::Session own;
    own.settings().defaultFolder = folder;
    tbl::Cursor &t = own.open(QDir(folder).filePath(kSnapshot), kSnapshot, tbl::OpenMode::Exclusive);
    t.setBuffering(tbl::Buffering::None);
    t.zap();
    t.setBuffering(tbl::Buffering::Table);
    for (const auto &[key, positions] : snapshot) {
        for (const report::RecordPosition &p : positions) {
            t.appendBlank();
            t.set(core::campi::objtype, Decimal(p.objtype));
            t.set(core::campi::vpos, p.vpos);
            t.set(core::campi::hpos, p.hpos);
            t.set(core::campi::nmf, key);
        }
        // Rows are buffered and written one layout at a time, in record order, the order in which
        // resetta_margini() collects them.
        t.commit();
    }
    own.close(kSnapshot);
}

} // namespace bill
