// crea_reportreset: maintenance program run by hand in the program folder
// (the current folder): takes the snapshot of the four bill layouts' object
// positions into `reportreset`. Shows no message; a failure is written on
// standard error with exit code 1.
#include "core/offsets.h"
#include "maintenance/comando.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return maintenance::eseguiComando(QStringLiteral("crea_reportreset"),
                                      [](tbl::Session &) { core::crea_reportreset(QDir::currentPath()); });
}
