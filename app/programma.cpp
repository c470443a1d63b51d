#include "app/programma.h"

#include "archive/archcambiali.h"
#include "bill/billwindow.h"
#include "bill/pianipopup.h"
#include "bill/planpanel.h"
#include "bill/printpanel.h"
#include "calculators/ammortamento01.h"
#include "calculators/scontocommerc.h"
#include "calculators/stapianoammort.h"
#include "registries/anabenef.h"
#include "registries/anagraficaclie.h"
#include "registries/banche.h"
#include "core/avvio.h"
#include "core/globals.h"
#include "platform/forms/application.h"
#include "platform/forms/messagebox.h"

void cablaFinestra(bill::BillWindow &window)
{
    // The print panel C4, "Stampa Faxsimile" and "Stampa Cambiale Retro".
    bill::installaStampe(window);
    auto *plan = new bill::PlanPanel(window);
    QObject::connect(plan, &bill::PlanPanel::apriStampaPiano, &window, [&window] {
        calculators::StaPianoAmmort dialog(&window);
        dialog.exec();
    });
    // The calculators popup: the fixed plan and the discount here; the
    // variable plan connects its own to pianoRateVariabiliRichiesto.
    auto *piani = new bill::PianiPopup(window);
    QObject::connect(piani, &bill::PianiPopup::pianoFissoRichiesto, &window, [&window] {
        calculators::Ammortamento01 calcolatore(&window);
        calcolatore.exec();
    });
    QObject::connect(piani, &bill::PianiPopup::scontoCommercialeRichiesto, &window,
                     [&window] { calculators::apriScontoCommerc(&window); });

    // The three registries: the right clicks of C1 and "Gestione Archivi".
    QObject::connect(&window, &bill::BillWindow::registroDebitoriRichiesto, &window, [&window] {
        registries::AnagraficaClie registro(&window);
        registro.exec();
    });
    QObject::connect(&window, &bill::BillWindow::registroBancheRichiesto, &window, [&window] {
        registries::Banche registro(&window);
        registro.exec();
    });
    QObject::connect(&window, &bill::BillWindow::registroBeneficiariRichiesto, &window, [&window] {
        registries::AnaBenef registro(&window);
        registro.exec();
    });

    // "Ricerche": until the search window is wired here, the window is
    // given back at once (Timer1's next tick re-enables it).
    QObject::connect(&window, &bill::BillWindow::ricercheRichiesta, &window, [] { core::globals().abilitafrm = 1; });
    // "Archivio Cambiali": the archive window, modal over the bill window.
    QObject::connect(&window, &bill::BillWindow::archivioCambialiRichiesto, &window, [&window] {
        archive::ArchCambiali archivio(&window);
        archivio.exec();
    });
}

int eseguiProgramma(int argc, char **argv, bool sviluppo)
{
    forms::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Gestione Cambiali"));

    core::StartupOptions options;
    options.sviluppo = sviluppo;
    core::EsitoAvvio avvio = core::startup(forms::session(), core::globals(), options);
    if (!avvio.ok) {
        forms::MessageBox::notice(nullptr, avvio.messaggio);
        return 1;
    }
    if (!avvio.errori.isEmpty())
        forms::MessageBox::error(nullptr, avvio.errori.join(QLatin1Char('\n')));

    bill::BillWindow window;
    cablaFinestra(window);
    window.exec();
    if (sviluppo) {
        // The development start returns to its caller once the bill window
        // has closed, with pending events cleared.
        QCoreApplication::processEvents();
        forms::session().closeAll();
    }
    // The program lock of the folder goes with `avvio`.
    return 0;
}
