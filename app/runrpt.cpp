// runrpt: prints the layout cambiale00 on "Stampante Laser" with the setup
// of Laserprint.txt, then on "Stampante Aghi" with that of Aghiprint.txt
// (a setup line PRINTER=name names another printer). Run by hand in the
// program folder (the current folder); shows no message; a failure is
// written on standard error with exit code 1.
#include "maintenance/comando.h"
#include "maintenance/runrpt.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return maintenance::eseguiComando(QStringLiteral("runrpt"), [](tbl::Session &s) { maintenance::runrpt(s); });
}
