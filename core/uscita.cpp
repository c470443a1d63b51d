#include "core/uscita.h"

#include "core/globals.h"
#include "platform/forms/application.h"
#include "platform/forms/binding.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/window.h"

#include <QCoreApplication>
#include <QDir>

namespace core {

EsitoUscita esciFinestra(forms::Window &w, int promessa, const std::function<EsitoCopia(const QString &)> &backup,
                         const std::function<void()> &allaFine)
{
    auto &g = globals();
    // The field being edited is finished first, also when the exit comes
    // from the window manager's close.
    w.finishPendingField();
    g.lavoro = QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/'));
    forms::session().settings().defaultFolder = QDir::currentPath();
    const EsitoUscita esito = exitPathCon(forms::session(), g, promessa, backup);
    forms::Notice::hide();
    if (!esito.ok)
        forms::MessageBox::error(&w, esito.messaggio);
    w.closeWindow();
    if (g.tipoprg == 1) {
        if (allaFine)
            allaFine();
        else
            QCoreApplication::exit(0);
    }
    return esito;
}

} // namespace core
