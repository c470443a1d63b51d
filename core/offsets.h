#pragma once
// The print offsets of the bill layouts. The offsets typed in the print
// panel are not settings: `sposta_report` writes them into the object
// positions of the two layouts of a paper format, inside the layout files,
// at 400 layout units per millimetre, so calibrations add up from print to
// print. `resetta_margini` puts the four bill layouts back at the positions
// of the snapshot table `reportreset`, which `crea_reportreset` takes.
//
// Every change of the layouts is one change on the table layer's rollback
// journal (core/modificafile.h): the layouts of a pair (or the four of a
// reset) move together or not at all, also when the program is killed while
// it writes them. The snapshot table is rewritten in one transaction.
#include "core/printrun.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tbl { class Session; }

namespace core {

// How far, in millimetres either way, the print panels let the user move a
// print: the bill on its form, and the form's own size.
constexpr int kSpostamentoMaxMm = 400;
constexpr int kDimensioneMaxMm = 50;

// The four bill layouts with their snapshot keys, in the snapshot's order.
struct LayoutChiave {
    QString layout;
    QString chiave;   // `nmf`
};
const QList<LayoutChiave> &layoutCalibrati();

// Moves both layouts of `coppia` (files in `folder`): `orizzontaleMm` x 400
// added to record 1's hpos, `verticaleMm` x 400 to the vpos of every
// printed object (types 5, 6, 7, 8, 17). Offsets of 0 leave the files as
// they are. Throws (tbl::TableError, report::ReportError) with nothing
// changed when a layout is missing, in use or cannot be rewritten.
void sposta_report(const QString &folder, const CoppiaLayout &coppia, int orizzontaleMm, int verticaleMm);

// Puts the four layouts back at the positions of `reportreset` (the
// session's table of that name, opened and closed here): for each key the
// rows whose `nmf`, trimmed, is exactly the key, the k-th into the k-th
// record of its layout. A key without rows leaves its layout as it is. A
// layout with fewer records than its rows belongs to another snapshot: the
// reset then refuses (ReportError) and changes nothing. Returns the layouts
// rewritten.
QStringList resetta_margini(tbl::Session &session, const QString &folder);

// Rebuilds `reportreset` in `folder` from the four layouts as they stand:
// one row per record of each layout, in record order, the layouts in the
// order of layoutCalibrati(). Uses a session of its own (the table is
// opened exclusively). Throws when a layout or the table cannot be read.
void crea_reportreset(const QString &folder);

} // namespace core
