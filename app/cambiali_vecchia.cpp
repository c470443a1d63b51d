// The older bill window as a program of its own: the program's start-up in
// the current folder, then the older window, with its archive window, the
// debtor registry and the back-of-bill window wired to its buttons.
#include "archive/archcambiali600.h"
#include "bill/ruecktext.h"
#include "bill_older/oldbillwindow.h"
#include "core/avvio.h"
#include "core/globals.h"
#include "platform/forms/application.h"
#include "platform/forms/messagebox.h"
#include "registries/anagraficaclie.h"

void cablaFinestraVecchia(bill_older::OldBillWindow &window)
{
    QObject::connect(&window, &bill_older::OldBillWindow::archivioCambialiRichiesto, &window, [&window] {
        archive::ArchCambiali600 archivio(&window);
        archivio.exec();
    });
    QObject::connect(&window, &bill_older::OldBillWindow::anagraficaClientiRichiesta, &window, [&window] {
        registries::AnagraficaClie registro(&window);
        registro.exec();
    });
    QObject::connect(&window, &bill_older::OldBillWindow::stampaRetroRichiesta, &window, [&window] {
        bill::RueckTextWindow retro(&window);
        retro.exec();
    });
}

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
