#include "core/offsets.h"

#include "core/datamodel.h"
#include "core/modificafile.h"
#include "platform/report/errors.h"
#include "platform/report/layout.h"
#include "platform/table/errors.h"
#include "platform/table/session.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace core {

using text::Decimal;
using text::Value;

namespace {

const QString kCopiaPosizioni = core::tabelle::reportreset;

// Layout files rewritten together, whole or none: every layout must exist
// and be free before any is touched; then each is kept whole in the
// journal of its folder (it and its memo file), changed in place by the
// report engine, and the journal goes once every layout is written. A
// failure on the way puts every layout back; so does the next open after a
// kill.
class RiscritturaLayout {
public:
    using Modifica = std::function<void(const QString &layout)>;

    // `modifica` empty: the layout is only checked.
    void aggiungi(const QString &percorso, Modifica modifica) { m_voci.append({percorso, std::move(modifica), {}}); }

    void esegui()
    {
        for (Voce &it : m_voci) {
            if (!QFileInfo::exists(it.percorso))
                throw tbl::TableError(tbl::TableError::Kind::Missing,
                                      QStringLiteral("Il layout di stampa \"%1\" non esiste.")
                                          .arg(QFileInfo(it.percorso).fileName()));
            // Nobody holds it: it opens exclusively (and is closed again,
            // for the report engine to open it its own way).
            tbl::OpenOptions options;
            options.lock = tbl::LockMode::Exclusive;
            options.readOnly = true;
            it.memo = report::openLayoutFile(it.percorso, options)->memoPath();
        }
        bool any = false;
        for (const Voce &it : m_voci)
            any = any || bool(it.modifica);
        if (!any)
            return;
        ModificaFile modifica(QFileInfo(m_voci.first().percorso).absolutePath());
        for (const Voce &it : m_voci) {
            if (!it.modifica)
                continue;
            modifica.conserva(it.percorso);
            if (!it.memo.isEmpty())
                modifica.conserva(it.memo);
        }
        for (const Voce &it : m_voci)
            if (it.modifica)
                it.modifica(it.percorso);
        modifica.conferma();
    }

private:
    struct Voce {
        QString percorso;
        Modifica modifica;
        QString memo;   // the layout's memo file, if it has one
    };

    QList<Voce> m_voci;
};

QString percorsoLayout(const QString &folder, const QString &name)
{
    return report::layoutFileName(folder, name);
}

} // namespace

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

void sposta_report(const QString &folder, const CoppiaLayout &coppia, int orizzontaleMm, int verticaleMm)
{
    const Decimal dh = Decimal(orizzontaleMm) * Decimal(report::CalibrationUnitsPerMm);
    const Decimal dv = Decimal(verticaleMm) * Decimal(report::CalibrationUnitsPerMm);
    RiscritturaLayout r;
    const bool sposta = !dh.isZero() || !dv.isZero();
    for (const QString &name : {coppia.senzaIva, coppia.conIva})
        r.aggiungi(percorsoLayout(folder, name), sposta ? RiscritturaLayout::Modifica([dh, dv](const QString &layout) {
                                                      report::shiftLayout(layout, dh, dv);
                                                  })
                                                : RiscritturaLayout::Modifica());
    r.esegui();
}

QStringList resetta_margini(tbl::Session &s, const QString &folder)
{
    // The snapshot rows by key, in table order.
    QHash<QString, QList<report::RecordPosition>> rows;
    {
        const tbl::Lease copia(s, kCopiaPosizioni, kCopiaPosizioni, tbl::OpenMode::Default);
        tbl::Cursor &t = *copia;
        const int fType = t.fieldIndex(core::campi::objtype);
        const int fV = t.fieldIndex(core::campi::vpos);
        const int fH = t.fieldIndex(core::campi::hpos);
        const int fKey = t.fieldIndex(core::campi::nmf);
        if (fType < 0 || fV < 0 || fH < 0 || fKey < 0)
            throw tbl::TableError(tbl::TableError::Kind::Damaged,
                                  QStringLiteral("La tabella reportreset non ha i campi objtype, vpos, hpos e nmf."));
        for (int recno = 1; recno <= t.recordCount(); ++recno) {
            if (t.isDeletedAt(recno) && s.settings().deletedHidden)
                continue;
            report::RecordPosition p;
            p.objtype = int(t.valueAt(recno, fType).toDecimal().rounded(0).units());
            p.vpos = t.valueAt(recno, fV).toDecimal();
            p.hpos = t.valueAt(recno, fH).toDecimal();
            rows[t.valueAt(recno, fKey).toText().trimmed()].append(p);
        }
    }

    RiscritturaLayout r;
    QStringList rewritten;
    for (const LayoutChiave &lk : layoutCalibrati()) {
        const QList<report::RecordPosition> positions = rows.value(lk.chiave);
        if (positions.isEmpty())
            continue;
        const QString path = percorsoLayout(folder, lk.layout);
        if (QFileInfo::exists(path)) {
            const int records = int(report::readPositions(path).size());
            if (records < positions.size())
                throw report::ReportError(
                    report::ReportError::Kind::Layout,
                    QStringLiteral("Il layout \"%1\" ha %2 oggetti e l'istantanea dei margini ne ricorda %3: "
                                   "i margini non sono stati toccati.\n\rRifare l'istantanea (crea_reportreset).")
                        .arg(lk.layout)
                        .arg(records)
                        .arg(positions.size()));
        }
        r.aggiungi(path, [positions](const QString &layout) { report::writePositions(layout, positions); });
        rewritten.append(lk.layout);
    }
    r.esegui();
    return rewritten;
}

void crea_reportreset(const QString &folder)
{
    // Every layout is read before the table is touched.
    QList<QPair<QString, QList<report::RecordPosition>>> snapshot;
    for (const LayoutChiave &lk : layoutCalibrati())
        snapshot.append({lk.chiave, report::readPositions(percorsoLayout(folder, lk.layout))});

    tbl::Session own;
    own.settings().defaultFolder = folder;
    tbl::Cursor &t = own.open(QDir(folder).filePath(kCopiaPosizioni), kCopiaPosizioni, tbl::OpenMode::Exclusive);
    // The old rows and the new ones: one change.
    tbl::Transaction tx(own);
    t.empty();
    for (const auto &[key, positions] : snapshot) {
        for (const report::RecordPosition &p : positions) {
            t.appendBlank();
            t.set(core::campi::objtype, Decimal(p.objtype));
            t.set(core::campi::vpos, p.vpos);
            t.set(core::campi::hpos, p.hpos);
            t.set(core::campi::nmf, key);
        }
        t.commit();
    }
    tx.commit();
    own.close(kCopiaPosizioni);
}

} // namespace core
