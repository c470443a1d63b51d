// eliminatabelle: the maintenance program, run by hand in the program folder (the
// current folder) while the program is not running there. Failures are
// reported on standard error with a non-zero exit.
#include "core/manutenzione.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList errors = core::eliminatabelle(QDir::currentPath());
    for (const QString &e : errors)
        std::fprintf(stderr, "%s\n", e.toLocal8Bit().constData());
    return errors.isEmpty() ? 0 : 1;
}
