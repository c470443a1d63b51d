// importadati_cliente: maintenance program run by hand in the program folder (the current
// folder) while the application is not running. Shows no message; a
// failure is written on standard error with exit code 1.
#include "maintenance/comando.h"
#include "maintenance/manutenzione.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return maintenance::eseguiComando(QStringLiteral("importadati_cliente"), [](tbl::Session &s) { maintenance::importadati_cliente(s); });
}
