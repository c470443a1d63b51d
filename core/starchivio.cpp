/*
 * Fills two work tables by the same steps: choose record numbers, empty the table, append a row
 * per number while adding up `imp_cifre`, then pass over the rows again to store the total, which
 * is known only after the last one. The riempiStarchivio overloads differ in how they choose rows
 * and end in the one taking record numbers; riempiStascadenze hands scriviRighe its own copying
 * step.
 */
#include "core/starchivio.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/text/picture.h"

namespace core {

QString testoTotale(const text::Decimal &total)
{
    // The point marks the decimal place and comes out as a comma; 999999999,99 is the largest
    // total that fits.
    return text::formatPicture(total, QStringLiteral("999999999.99"));
}

void scriviInOgniRiga(tbl::Cursor &w, const QString &campo, const text::Value &valore)
{
    const int field = w.fieldIndex(campo);
    // Counts through record numbers instead of the visible rows, so a filter or order on `w`
    // leaves no row without the value.
    for (int recno = 1; recno <= w.recordCount(); ++recno)
        w.setAt(recno, field, valore);
    w.commit();
}

namespace {

// Appends to `w` (emptied already) one row per record of `righe`, filled
// by `copia` from the archive's record; returns the total of the amounts.
template <typename Copia>
text::Decimal scriviRighe(tbl::Cursor &w, const tbl::Cursor &archivio, const std::vector<int> &righe, Copia copia)
{
    verificaTracciato<CambialeArchiviata>(archivio);
    text::Decimal totale(0);
    for (int recno : righe) {
        const Record cambiale = archivio.recordAt(recno);
        // `copia` must append the row as well as fill it, since nothing else here does.
        copia(w, cambiale);
        totale = totale + CambialeArchiviata::daRecord(cambiale).imp_cifre;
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
    sta.empty();
    Riempimento r;
    r.totale = scriviRighe(sta, archivio, righe, [&](tbl::Cursor &w, const Record &cambiale) {
        w.appendBlank();
        w.copyByName(cambiale, archivio.schema());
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
    // The deleted mark is tested first, so `scelta` is not called on a deleted row.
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
    // Rows are appended below as whole records, hence this check of the layout; the copy by field
    // name into `starchivio` goes without one.
    verificaTracciato<RigaScadenzario>(w);
    tbl::Transaction tx(s);
    w.empty();
    Riempimento r;
    r.totale = scriviRighe(w, archivio, righeScelte(archivio, scelta), [&](tbl::Cursor &lista, const Record &cambiale) {
        const CambialeArchiviata c = CambialeArchiviata::daRecord(cambiale);
        RigaScadenzario riga;
        riga.deb_nome = c.deb_nome;
        riga.beneficiar = c.beneficiar;
        riga.scadenza = c.scadenza;
        riga.imp_cifre = c.imp_cifre;
        lista.append(riga.record());
    });
    r.righe = w.count(true);
    // Bills of 100,00 and 250,50 leave 350,50 in both rows; the copying step above does not set
    // this field.
    scriviInOgniRiga(w, campi::riserva01, text::Value(r.totale));
    tx.commit();
    w.goTop();
    return r;
}

} // namespace core
