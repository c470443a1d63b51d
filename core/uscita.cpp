#include "core/uscita.h"

#include "core/globals.h"
#include "platform/table/session.h"

#include <QCoreApplication>
#include <QDir>

namespace core {

EsitoUscita esciFinestra(const FinestraInUscita &finestra, int promessa,
                         const std::function<EsitoCopia(const QString &)> &backup,
                         const std::function<void()> &allaFine)
{
    auto &g = globals();
    EsitoUscita esito;
    // The field being edited is finished first, also when the exit comes
    // from the window manager's close; the window closes after the exit
    // path, its failure shown.
    finestra.lascia([&]() -> std::optional<QString> {
        tbl::Session &s = tbl::Session::current();
        g.lavoro = QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/'));
        s.settings().defaultFolder = QDir::currentPath();
        esito = exitPathCon(s, g, promessa, backup);
        if (esito.ok)
            return std::nullopt;
        return esito.messaggio;
    });
    if (g.tipoprg == 1) {
        if (allaFine)
            allaFine();
        else
            QCoreApplication::exit(0);
    }
    return esito;
}

} // namespace core
