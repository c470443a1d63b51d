#pragma once
// The program's run: the start-up in the current folder, then the bill
// window until its "Esci" has taken the backup. `main` runs it with
// sviluppo false, `main_sviluppo` (the development start) with true.
int runProgram(int argc, char **argv, bool sviluppo);
