// The program: the start-up in the current folder, then the bill window,
// which runs until its "Esci" has taken the backup.
#include "app/programma.h"

int main(int argc, char **argv)
{
    return eseguiProgramma(argc, argv, false);
}
