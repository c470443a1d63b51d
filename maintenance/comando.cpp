#include "maintenance/comando.h"

#include "core/avvio.h"
#include "maintenance/manutenzione.h"
#include "platform/text/error.h"
#include "platform/table/session.h"

#include <QDir>

#include <cstdio>

namespace maintenance {

int eseguiComando(const QString &name, const std::function<void(tbl::Session &)> &work)
{
    try {
        // Never while the program (or another maintenance program) works
        // on the folder: the lock is held until the command has ended.
        QString busy;
        const std::unique_ptr<core::ProgramLock> lock = core::ProgramLock::acquire(QDir::currentPath(), &busy);
        if (!lock)
            throw ErroreManutenzione(busy);
        // A change cut off in the folder is undone before the command reads
        // or writes anything.
        tbl::recoverTransactions(QDir::currentPath());
        tbl::Session &session = tbl::Session::instance();
        session.settings().defaultFolder = QDir::currentPath();
        session.settings().defaultMode = tbl::OpenMode::Exclusive;
        session.settings().deletedHidden = true;
        work(session);
        session.closeAll();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", name.toLocal8Bit().constData(),
                     text::errorMessage(e).toLocal8Bit().constData());
    } catch (...) {
        std::fprintf(stderr, "%s: errore imprevisto\n", name.toLocal8Bit().constData());
    }
    return 1;
}

} // namespace maintenance
