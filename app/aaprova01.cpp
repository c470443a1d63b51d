// aaprova01: developer program run by hand in the program folder. Over a plan
// whose row 1 holds the loan it breaks rows 2 to the last but one down, each
// with its own instalment, and sets the last row's residual to 0.
#include "core/datamodel.h"
#include "core/pianovariabile.h"
#include "maintenance/comando.h"
#include "platform/table/session.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return maintenance::eseguiComando(QStringLiteral("aaprova01"), [](tbl::Session &s) {
        core::aaprova01(s.use(core::tabelle::ammortamento, core::tabelle::ammortamento, tbl::OpenMode::Exclusive));
    });
}
