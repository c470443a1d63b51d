#pragma once
// The program's run: the start-up in the current folder, then the bill
// window until its "Esci" has taken the backup. `main` runs it with
// sviluppo false, `main_sviluppo` (the development start) with true.
int eseguiProgramma(int argc, char **argv, bool sviluppo);

namespace bill { class BillWindow; }

// Gives the bill window its work as the program does: the print panel,
// "Stampa Faxsimile", "Stampa Cambiale Retro", the plan panel, whose
// "Stampa Piano " opens the plan print dialog, the three registries (right
// clicks and "Gestione Archivi"), "Ricerche" and "Archivio Cambiali". What it makes belongs to
// the window.
void cablaFinestra(bill::BillWindow &window);
