#include "core/offsets.h"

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

namespace core {

using text::Decimal;
using text::Value;

namespace {

const QString kCopiaPosizioni = core::tabelle::reportreset;

tbl::TableError erroreIo(const QString &message)
{
    return tbl::TableError(tbl::TableError::Kind::Io, message);
}

QString conSuffisso(const QString &path, const QString &suffix)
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
    using Modifica = std::function<void(const QString &copia)>;

    void aggiungi(const QString &percorso, Modifica modifica) { m_voci.append({percorso, std::move(modifica), {}, {}, {}, {}}); }

    void esegui()
    {
        try {
            preparaCopie();
            sostituisci();
        } catch (...) {
            pulisci();
            throw;
        }
        pulisci();
    }

private:
    struct Voce {
        QString percorso;
        Modifica modifica;
        QString memo;       // the layout's memo file, if it has one
        QString copia, copiaMemo;
        QString riserva;
    };

    void preparaCopie()
    {
        // Every layout must exist and be free: it is opened exclusively (and
        // held so) while its copy is taken and changed.
        std::vector<std::unique_ptr<tbl::DbfFile>> held;
        for (Voce &it : m_voci) {
            if (!QFileInfo::exists(it.percorso))
                throw tbl::TableError(tbl::TableError::Kind::Missing,
                                      QStringLiteral("Il layout di stampa \"%1\" non esiste.")
                                          .arg(QFileInfo(it.percorso).fileName()));
            tbl::OpenOptions options;
            options.lock = tbl::LockMode::Exclusive;
            options.readOnly = true;
            held.push_back(report::openLayoutFile(it.percorso, options));
            it.memo = held.back()->memoPath();
        }
        for (Voce &it : m_voci) {
            it.copia = conSuffisso(it.percorso, QStringLiteral("~nuovo"));
            copiaFile(it.percorso, it.copia);
            if (!it.memo.isEmpty()) {
                it.copiaMemo = conSuffisso(it.memo, QStringLiteral("~nuovo"));
                copiaFile(it.memo, it.copiaMemo);
            }
            it.modifica(it.copia);
        }
    }

    void sostituisci()
    {
        for (Voce &it : m_voci) {
            it.riserva = conSuffisso(it.percorso, QStringLiteral("~prima"));
            copiaFile(it.percorso, it.riserva);
        }
        int done = 0;
        try {
            for (; done < m_voci.size(); ++done)
                rinominaSopra(m_voci[done].copia, m_voci[done].percorso);
        } catch (...) {
            for (int i = 0; i < done; ++i) {
                try {
                    rinominaSopra(m_voci[i].riserva, m_voci[i].percorso);
                } catch (...) {
                }
            }
            throw;
        }
    }

    void pulisci()
    {
        for (const Voce &it : m_voci)
            for (const QString &f : {it.copia, it.copiaMemo, it.riserva})
                if (!f.isEmpty() && QFileInfo::exists(f))
                    QFile::remove(f);
    }

    static void copiaFile(const QString &from, const QString &to)
    {
        if (QFileInfo::exists(to) && !QFile::remove(to))
            throw erroreIo(QStringLiteral("Impossibile sostituire il file \"%1\".").arg(QFileInfo(to).fileName()));
        if (!QFile::copy(from, to))
            throw erroreIo(QStringLiteral("Impossibile copiare il layout \"%1\".").arg(QFileInfo(from).fileName()));
    }

    static void rinominaSopra(const QString &from, const QString &to)
    {
        QString reason;
        if (!tbl::renameOver(from, to, &reason))
            throw erroreIo(QStringLiteral("Impossibile scrivere il layout \"%1\": %2").arg(QFileInfo(to).fileName(), reason));
    }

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
    for (const QString &name : {coppia.senzaIva, coppia.conIva})
        r.aggiungi(percorsoLayout(folder, name), [dh, dv](const QString &copia) {
            if (!dh.isZero() || !dv.isZero())
                report::shiftLayout(copia, dh, dv);
        });
    r.esegui();
}

QStringList resetta_margini(tbl::Session &s, const QString &folder)
{
    // The snapshot rows by key, in table order.
    QHash<QString, QList<report::RecordPosition>> rows;
    {
        const bool wasOpen = s.isOpen(kCopiaPosizioni);
        tbl::Cursor &t = s.use(kCopiaPosizioni, kCopiaPosizioni, tbl::OpenMode::Default);
        const int fType = t.fieldIndex(core::campi::objtype);
        const int fV = t.fieldIndex(core::campi::vpos);
        const int fH = t.fieldIndex(core::campi::hpos);
        const int fKey = t.fieldIndex(core::campi::nmf);
        if (fType < 0 || fV < 0 || fH < 0 || fKey < 0) {
            if (!wasOpen)
                s.close(kCopiaPosizioni);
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
            rows[t.valueAt(recno, fKey).toText().trimmed()].append(p);
        }
        if (!wasOpen)
            s.close(kCopiaPosizioni);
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
        r.aggiungi(path, [positions](const QString &copia) { report::writePositions(copia, positions); });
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
        t.commit();
    }
    own.close(kCopiaPosizioni);
}

} // namespace core
