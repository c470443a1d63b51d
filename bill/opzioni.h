#pragma once
// The options of a print as the bill window's controls hold them, read in
// one place for every print of the window (the series, the facsimile).
#include "bill/printrun.h"

namespace bill {

class BillWindow;

OpzioniStampa leggiOpzioni(const BillWindow &window);

} // namespace bill
