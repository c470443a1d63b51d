// aaprova: developer program run by hand in the program folder. Over a plan
// whose row 1 holds the loan it overwrites the instalments: rows 2-36 with
// 815, rows 37-48 with 1815, rows 49-144 with 2315.
#include "core/datamodel.h"
#include "core/pianovariabile.h"
#include "maintenance/comando.h"
#include "platform/table/session.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return maintenance::eseguiComando(QStringLiteral("aaprova"), [](tbl::Session &s) {
        core::aaprova(s.use(core::tabelle::ammortamento, core::tabelle::ammortamento, tbl::OpenMode::Exclusive));
    });
}
