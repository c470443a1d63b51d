#pragma once
// The series table (`scadenze`): one row per bill of the series with its
// number, due date, amount and amount in words. The bill window builds and
// recomputes it through these routines and shows what they return, so the
// table work stays out of the window's handlers. Each routine that writes
// the table writes all its rows in one transaction of the session.
#include "core/scadenze.h"
#include "platform/table/session.h"

#include <QDate>
#include <QList>
#include <QString>

namespace core {

// Empties the series table and writes one row per due date of `serie`, each
// with `importo` and `parole` (the words shown for the bill's amount), then
// goes to the first row. The table must be open for exclusive use.
void scrivi_serie(tbl::Cursor &series, const SerieScadenze &serie, const text::Decimal &importo,
                  const QString &parole);

// What the series holds, read back into the bill window's fields.
struct RiepilogoSerie {
    QList<QDate> scadenze;          // one per row, in row order
    text::Decimal primoImporto;     // the first row's amount
    text::Decimal ultimoNumero;     // the last row's `nr_mod`
    text::Decimal totale;           // the sum of the amounts

    bool vuota() const { return scadenze.isEmpty(); }
};
RiepilogoSerie riepilogo_serie(const tbl::Cursor &series);

// Rewrites every row's words from its own amount (after amounts were edited
// row by row) and returns the series' total.
text::Decimal ricalcola_serie(tbl::Cursor &series);

} // namespace core
