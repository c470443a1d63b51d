/*
 * Carries one facsimile print from the window's signal through the question, the options, the rows
 * and the report to the optional archive. The outcome gathers step by step in one process-wide
 * record, reset at the start of each run, so after a No it holds only defaults. The rows are
 * prepared before the report runs over the print cursor.
 */
#include "bill/facsimile.h"

#include "bill/billwindow.h"
#include "bill/opzioni.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/messagebox.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"

namespace bill {

namespace {

EsitoFaxsimile &ultimo()
{
    static EsitoFaxsimile e;
    return e;
}

} // namespace

// The reference stays valid, but its values change with the next run; copy them to keep a result.
const EsitoFaxsimile &ultimoFaxsimile()
{
    return ultimo();
}

void stampaFaxsimile(BillWindow &w)
{
    ultimo() = EsitoFaxsimile{};
    // No test of a computed series: the question comes at once.
    const bool yes = forms::MessageBox::ask(&w, QStringLiteral("Hai scelto di stampare le cambiali"),
                                            QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "));
    if (!yes) {
        w.text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    ultimo().eseguita = true;
    tbl::Session &s = forms::session();
    const OpzioniStampa opzioni = leggiOpzioni(w);
    const RigheFaxsimile righe = prepara_faxsimile(s, opzioni);
    ultimo().timestamp = righe.timestamp;

    // First the print, on the printer the user picks.
    const QString layout = layoutFaxsimile(righe.iva);
    ultimo().layout = layout;
    tbl::Cursor &print = s.cursor(kAliasStampa);
    print.clearOrder();
    report::RunOptions options;
    options.parent = &w;
    // A timestamp of 5 March 2024, 14:07:09 gives "Faxsimile 20240305_140709".
    options.jobName = QStringLiteral("Faxsimile %1").arg(righe.timestamp.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const report::PrintResult r =
        report::print(report::layoutFileName(core::globals().cartellaProgramma(), layout), print, report::withDialog(), options);
    ultimo().ok = !r.cancelled;
    cambialeCorrente(s);

    // Then the archive, also after a cancelled dialog.
    if (opzioni.archivia)
        ultimo().archiviata = archivia_faxsimile(s, righe);
    cambialeCorrente(s);
}

void installaFaxsimile(BillWindow &w)
{
    // With the window as context, the connection ends with it, so the captured reference cannot
    // outlive it. A second call would connect again and run the print twice per signal.
    QObject::connect(&w, &BillWindow::stampaFaxsimileRichiesta, &w, [&w] { stampaFaxsimile(w); });
}

} // namespace bill
