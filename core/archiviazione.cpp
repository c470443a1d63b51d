/*
 * Deletes a series by walking the bills in record order and comparing keys cut to the second, so
 * 10:15:30.250 and 10:15:30.900 are the same series.
 */
#include "core/archiviazione.h"

#include "core/datamodel.h"
#include "platform/table/session.h"

namespace core {

QDateTime alSecondo(const QDateTime &t)
{
    QDateTime out = t;
    out.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return out;
}

void rimuoviCambialiSerie(tbl::Cursor &archcambiali, const QDateTime &codicecamb)
{
    const QDateTime t = alSecondo(codicecamb);
    const int f = archcambiali.fieldIndex(campi::codicecamb);
    tbl::Transaction tx(archcambiali.session());
    for (int recno = 1; recno <= archcambiali.recordCount(); ++recno) {
        if (archcambiali.isDeletedAt(recno))
            continue;
        const QDateTime v = archcambiali.valueAt(recno, f).toDateTime();
        // A bill without a valid key is never removed, even when the key asked for is invalid too.
        if (v.isValid() && alSecondo(v) == t) {
            archcambiali.go(recno);
            archcambiali.deleteRow();
        }
    }
    archcambiali.commit();
    tx.commit();
}

} // namespace core
