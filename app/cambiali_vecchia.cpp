// The older bill window as a program of its own: the program's start-up in
// the current folder, then the older window (wired in vecchia.cpp).
#include "app/vecchia.h"
#include "bill_older/oldbillwindow.h"
#include "core/avvio.h"
#include "core/globals.h"
#include "platform/forms/application.h"
#include "platform/forms/messagebox.h"

int main(int argc, char **argv)
{
    forms::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Gestione Cambiali"));
    core::EsitoAvvio avvio = core::startup(forms::session(), core::globals());
    if (!avvio.ok) {
        forms::MessageBox::notice(nullptr, avvio.messaggio);
        return 1;
    }
    if (!avvio.errori.isEmpty())
        forms::MessageBox::error(nullptr, avvio.errori.join(QLatin1Char('\n')));
    bill_older::OldBillWindow window;
    cablaFinestraVecchia(window);
    window.exec();
    return 0;
}
