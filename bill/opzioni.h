#pragma once
// The options of a print as the bill window's controls hold them, read in
// one place for every print of the window (the series, the facsimile).
#include "core/printrun.h"

// The print steps of both bill windows live in core/.
namespace bill { using namespace core; }

namespace bill {

class BillWindow;

OpzioniStampa leggiOpzioni(const BillWindow &window);

} // namespace bill
