/*
 * Each request signal of the older bill window opens its own window, built on the stack with the
 * bill window as parent and gone when the handler returns.
 */
#include "app/vecchia.h"

#include "archive/archcambiali600.h"
#include "archive/frmdistinta.h"
#include "bill/ruecktext.h"
#include "bill_older/oldbillwindow.h"
#include "calculators/stapianoammort.h"
#include "registries/anagraficaclie.h"

void cablaFinestraVecchia(bill_older::OldBillWindow &window)
{
    // The window is also the context object, so the connection ends with it and the captured
    // reference cannot outlive it.
    QObject::connect(&window, &bill_older::OldBillWindow::archivioCambialiRichiesto, &window, [&window] {
        archive::ArchCambiali600 archivio(&window);
        // Must come before exec, which returns only once the archive window is closed.
        archive::collegaDistinta(archivio);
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
    QObject::connect(&window, &bill_older::OldBillWindow::stampaPianoRichiesta, &window, [&window] {
        calculators::StaPianoAmmort dialog(&window);
        dialog.exec();
    });
}
