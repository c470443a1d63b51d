#pragma once
// The archive printouts' work table `starchivio`, filled from the rows an
// archive cursor shows: each archived bill copied by field name, the total
// of the amounts written into `riserva02` of every row, `recsta` set to the
// number of rows.
#include "platform/text/decimal.h"

#include <QString>

namespace tbl { class Cursor; }

namespace core {

// The total as `riserva02` carries it: 12 characters, right-aligned, two
// decimals after a decimal comma, no thousands separator ("      400,00").
QString testoTotale(const text::Decimal &total);

// Opens `starchivio` exclusively when it is not open, empties it, then
// appends every row `archivio` shows (its order and filter) under table
// buffering, committing each, and writes the total into every row's
// `riserva02`. Sets `recsta`; puts `archivio` on its first shown row.
// Returns the total. The emptying, the rows and the totals are one
// transaction.
text::Decimal riempiStarchivio(tbl::Cursor &archivio);

} // namespace core
