#pragma once
// The maintenance programs that recreate or delete the work tables, run by
// hand on a program folder while the program is not running there.
#include <QString>
#include <QStringList>

namespace core {

// `creatabelle`: for `stacambiale`, `scadenze`, `ammortamento`, `stascadenze`
// and `sconto`, in this order: deletes the table file (and, for
// `stacambiale` and `stascadenze`, the index file) where present, creates
// the table empty from the data model and builds its tag. The five are one
// change (core/modificafile.h): after a failure or a kill every file is as
// it was. Refused while the program runs on the folder or a table is held
// open; a change cut off in the folder is played back first. Returns one
// message per failure (empty: all done).
QStringList creatabelle(const QString &folder);

// `eliminatabelle`: deletes, where present, the table and index files of
// `stacambiale` and `stascadenze` and the table files of `scadenze`,
// `ammortamento` and `sconto`, as one change. Refused as `creatabelle` is.
QStringList eliminatabelle(const QString &folder);

} // namespace core
