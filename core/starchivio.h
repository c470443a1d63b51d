#pragma once
// The work tables of the archive printouts, filled from the archive
// `archcambiali`: `starchivio` (the series printout, the debtor printouts
// and the search window's printout) and `stascadenze` (the bills due in a
// month).
//
// Each fill empties its work table, writes one row per chosen bill, then
// the total of the amounts into every row, all in one transaction: a fill
// cut off leaves the work table as it was before.
#include "platform/table/session.h"
#include "platform/text/decimal.h"

#include <QString>
#include <vector>

namespace core {

// A printout total as `riserva02` holds it: 12 characters, right-aligned,
// two decimals after a decimal comma, no thousands point ("      400,00").
QString testoTotale(const text::Decimal &total);

// What a fill wrote: its rows and the total of their amounts.
struct Riempimento {
    int righe = 0;
    text::Decimal totale;
};

// The one fill of `starchivio`. Opens it exclusively when it is not open,
// empties it (Cursor::empty: table buffering after, unless it has its own),
// appends one row per record number of `righe`, in that order, each a copy
// by field name of that row of `archivio` (its buffered values), and writes
// the total of their `imp_cifre` into every row's `riserva02` as
// testoTotale gives it; `recsta` becomes the number of rows. The work table
// is left on its first row; `archivio` does not move.
Riempimento riempiStarchivio(tbl::Cursor &archivio, const std::vector<int> &righe);

// The printouts' rows: every bill of the archive, in record order, that
// `scelta` passes, whatever filter and order the cursor has; rows marked
// deleted never.
std::vector<int> righeScelte(const tbl::Cursor &archivio, const tbl::Filter &scelta);
// The same fill over those rows.
Riempimento riempiStarchivio(tbl::Cursor &archivio, const tbl::Filter &scelta);

// The search window's: the rows `archivio` shows (its filter and order), in
// its order; then `archivio` goes to the first of them. Returns the total.
text::Decimal riempiStarchivio(tbl::Cursor &archivio);

// `stascadenze` (open exclusively): emptied (Cursor::empty), then
// one row per bill of righeScelte with its `deb_nome`, `beneficiar`,
// `scadenza` and `imp_cifre`, and the total as a number in every row's
// `riserva01`. Left on its first row.
Riempimento riempiStascadenze(tbl::Cursor &archivio, const tbl::Filter &scelta);

// `valore` written into `campo` of every row of `w`, then committed.
void scriviInOgniRiga(tbl::Cursor &w, const QString &campo, const text::Value &valore);

} // namespace core
