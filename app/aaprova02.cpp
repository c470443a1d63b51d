// aaprova02: developer program run by hand in the program folder. Writes the
// sum of the interest shares of rows 2 to the last of the plan.
#include "core/datamodel.h"
#include "core/pianovariabile.h"
#include "maintenance/comando.h"
#include "platform/table/session.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return maintenance::eseguiComando(QStringLiteral("aaprova02"), [](tbl::Session &s) {
        const text::Decimal somma =
            core::aaprova02(s.use(core::tabelle::ammortamento, core::tabelle::ammortamento, tbl::OpenMode::Exclusive));
        std::printf("%s\n", somma.toString(2).toLocal8Bit().constData());
    });
}
