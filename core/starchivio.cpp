#include "core/starchivio.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "core/usotabelle.h"
#include "platform/text/picture.h"

namespace core {

QString testoTotale(const text::Decimal &total)
{
    return text::formatPicture(total, QStringLiteral("999999999.99"));
}

void scriviInOgniRiga(tbl::Cursor &w, const QString &campo, const text::Value &valore)
{
    const int field = w.fieldIndex(campo);
    for (int recno = 1; recno <= w.recordCount(); ++recno)
        w.setAt(recno, field, valore);
    w.commit();
}

namespace {

// Appends to `w` (emptied already) one row per record of `righe`, filled
// by `copia`; returns the total of the amounts.
template <typename Copia>
text::Decimal scriviRighe(tbl::Cursor &w, const tbl::Cursor &archivio, const std::vector<int> &righe, Copia copia)
{
    const int importo = archivio.fieldIndex(campi::imp_cifre);
    text::Decimal totale(0);
    for (int recno : righe) {
        w.appendBlank();
        copia(w, recno);
        totale = totale + archivio.valueAt(recno, importo).toDecimal();
    }
    w.commit();
    return totale;
}

} // namespace

Riempimento riempiStarchivio(tbl::Cursor &archivio, const std::vector<int> &righe)
{
    tbl::Session &s = archivio.session();
    tbl::Cursor &sta = s.use(tabelle::starchivio, tabelle::starchivio, tbl::OpenMode::Exclusive);
    // Emptied, filled and totalled: one change.
    tbl::Transaction tx(s);
    svuota(sta, tbl::Buffering::Table);
    Riempimento r;
    r.totale = scriviRighe(sta, archivio, righe, [&](tbl::Cursor &w, int recno) {
        w.copyByName(archivio.recordAt(recno), archivio.schema());
    });
    r.righe = sta.count(true);
    globals().recsta = r.righe;
    scriviInOgniRiga(sta, campi::riserva02, text::Value(testoTotale(r.totale)));
    tx.commit();
    sta.goTop();
    return r;
}

std::vector<int> righeScelte(const tbl::Cursor &archivio, const tbl::Filter &scelta)
{
    std::vector<int> righe;
    for (int recno = 1; recno <= archivio.recordCount(); ++recno)
        if (!archivio.isDeletedAt(recno) && scelta(tbl::RowView(archivio, recno)))
            righe.push_back(recno);
    return righe;
}

Riempimento riempiStarchivio(tbl::Cursor &archivio, const tbl::Filter &scelta)
{
    return riempiStarchivio(archivio, righeScelte(archivio, scelta));
}

text::Decimal riempiStarchivio(tbl::Cursor &archivio)
{
    const Riempimento r = riempiStarchivio(archivio, archivio.visibleRecnos());
    archivio.goTop();
    return r.totale;
}

Riempimento riempiStascadenze(tbl::Cursor &archivio, const tbl::Filter &scelta)
{
    tbl::Session &s = archivio.session();
    tbl::Cursor &w = s.cursor(tabelle::stascadenze);
    tbl::Transaction tx(s);
    svuota(w);
    Riempimento r;
    r.totale = scriviRighe(w, archivio, righeScelte(archivio, scelta), [&](tbl::Cursor &riga, int recno) {
        for (const QString &campo : {campi::deb_nome, campi::beneficiar, campi::scadenza, campi::imp_cifre})
            riga.set(campo, archivio.valueAt(recno, archivio.fieldIndex(campo)));
    });
    r.righe = w.count(true);
    scriviInOgniRiga(w, campi::riserva01, text::Value(r.totale));
    tx.commit();
    w.goTop();
    return r;
}

} // namespace core
