// The development start: the bill window on the current folder without the
// tag rebuild, returning once the window has closed.
#include "app/programma.h"

int main(int argc, char **argv)
{
    return eseguiProgramma(argc, argv, true);
}
