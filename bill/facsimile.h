#pragma once
// "Stampa Faxsimile" (C1.Command13): the series printed on plain A4 over a
// facsimile of the bill form (layouts stacambiale28a / stacambiale29a), on
// a printer the user picks in the printer dialog, and archived after the
// print when "Archivia cambiali in stampa" is ticked. It builds its rows in
// its own way (printrun.h, prepara_faxsimile): no test of a computed
// series, the codes only through the copy of the bill record, the "Non
// stampare" boxes applied while the rows are built, the bill record's
// amount text not rewritten, no issue date; it moves no layout and shows
// no print panel. A cancelled printer dialog prints nothing; the series is
// archived all the same.
#include "core/printrun.h"

// The print steps of both bill windows live in core/.
namespace bill { using namespace core; }

namespace bill {

class BillWindow;

// The click of "Stampa Faxsimile".
void stampaFaxsimile(BillWindow &window);
// Connects window.stampaFaxsimileRichiesta.
void installaFaxsimile(BillWindow &window);

// What the last facsimile print did (for the window's tests).
struct EsitoFaxsimile {
    bool eseguita = false;      // the user answered Yes
    bool ok = false;            // the printer dialog was confirmed
    bool archiviata = false;
    QString layout;
    QDateTime timestamp;
};
const EsitoFaxsimile &ultimoFaxsimile();

} // namespace bill
