#pragma once
// The wiring of the older bill window: its archive window (archcambiali600),
// the debtor registry and the back-of-bill window on its buttons.
namespace bill_older { class OldBillWindow; }

void cablaFinestraVecchia(bill_older::OldBillWindow &window);
