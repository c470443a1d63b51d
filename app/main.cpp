// The program: the start-up in the current folder, then the bill window,
// which runs until its "Esci" has taken the backup.
#include "bill/billwindow.h"
#include "bill/planpanel.h"
#include "calculators/stapianoammort.h"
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

    bill::BillWindow window;
    bill::PlanPanel plan(window);
    plan.apriStampaPiano = [&window] {
        calculators::StaPianoAmmort dialog(&window);
        dialog.exec();
    };
    window.exec();
    // The program lock of the folder goes with `avvio`.
    return 0;
}
