#include "core/starchivio.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

namespace core {

QString testoTotale(const text::Decimal &total)
{
    return text::formatPicture(total, QStringLiteral("999999999.99"));
}

text::Decimal riempiStarchivio(tbl::Cursor &archivio)
{
    tbl::Session &s = archivio.session();
    tbl::Cursor &sta = s.use(tabelle::starchivio, tabelle::starchivio, tbl::OpenMode::Exclusive);
    // Emptied, filled and totalled: one change.
    tbl::Transaction tx(s);
    sta.setBuffering(tbl::Buffering::None);
    sta.zap();
    sta.setBuffering(tbl::Buffering::Table);

    const int importo = archivio.fieldIndex(campi::imp_cifre);
    text::Decimal totale(0);
    for (int recno : archivio.visibleRecnos())
        totale = totale + archivio.valueAt(recno, importo).toDecimal();
    sta.appendFrom(archivio, /*byName=*/true);
    sta.commit();
    archivio.goTop();

    globals().recsta = sta.count(true);
    const QString testo = testoTotale(totale);
    sta.scan([&] {
        sta.set(campi::riserva02, testo);
        sta.commit();
        return true;
    }, true);
    tx.commit();
    sta.goTop();
    return totale;
}

} // namespace core
