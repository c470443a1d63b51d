// The bill window's menu bar Cm and what stands beside it: the "Gestione
// Archivi" popup, the "Compila da Archivi" switch, the help button, and
// "Ricerche" with the re-enable timer Timer1.
#include "bill/billwindow.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "core/legameconfig.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/popupmenu.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace bill {

namespace {
const QString kGuida = QStringLiteral("guida.chm");
} // namespace

// Returns a reference to the one static string, so assigning to the result changes the viewer for
// every window. The test puts its own script there and restores the old value afterwards.
QString &BillWindow::visualizzatoreGuida()
{
    static QString programma = QStringLiteral("xchm");
    return programma;
}

void BillWindow::collegaBarraMenu()
{
    // The timer only polls abilitafrm every 500 ms; ricerche() starts it and tickTimer1() stops
    // it.
    timer1 = new forms::Timer(this, QStringLiteral("Timer1"), 500, [this] { tickTimer1(); });
    pulsanteGuida->onClick([this] {
        if (!campoFinito())
            return;
        // The signal follows whatever apriGuida() did: it is emitted also when the viewer was
        // missing and only a notice was shown.
        apriGuida();
        emit guidaRichiesta();
    });
    gestioneArchivi->onClick([this] {
        if (!campoFinito())
            return;
        emit gestioneArchiviRichiesta();
        popupGestioneArchivi();
    });
    compilaDaArchivi->onClick([this] {
        compilaDaArchiviClic();
        emit compilaDaArchiviCliccato();
    });
}

void BillWindow::popupGestioneArchivi()
{
    forms::PopupMenu menu(this, QStringLiteral("GestioneArchivi"));
    menu.setFontPoints(8, QStringLiteral("Verdana"));
    // campoFinito() is asked again for each entry, apart from the check made before the menu
    // opened; if it refuses, the choice is dropped without a signal.
    menu.addItem(QStringLiteral("Archivio Banche"), [this] {
        if (campoFinito())
            emit registroBancheRichiesto();
    });
    menu.addItem(QStringLiteral("Archivio Beneficiari"), [this] {
        if (campoFinito())
            emit registroBeneficiariRichiesto();
    });
    menu.addItem(QStringLiteral("Archivio Debitori"), [this] {
        if (campoFinito())
            emit registroDebitoriRichiesto();
    });
    menu.popupBelow(gestioneArchivi, true);
}

// The new state goes to three places that must agree: the config record, which outlives a restart,
// menuselect, and the fields through applicaModoArchivi(). Ticked gives 1, unticked 0.
void BillWindow::compilaDaArchiviClic()
{
    const int stato = compilaDaArchivi->isChecked() ? 1 : 0;
    core::LegameConfig voce;
    voce.recno = core::config::kCompilaArchivi;
    voce.scriviStato(stato);
    core::globals().menuselect = stato;
    applicaModoArchivi(stato == 1);
}

void BillWindow::apriGuida()
{
    // The file is not looked for: a missing guida.chm is the viewer's to
    // report. A missing viewer is ours.
    const QString viewer = visualizzatoreGuida();
    const QString file = QDir::current().filePath(kGuida);
    // Either a program name found on the PATH or a path to an executable file will do; the notice
    // appears only when both tests fail.
    if (QStandardPaths::findExecutable(viewer).isEmpty() && !QFileInfo(viewer).isExecutable()) {
        forms::MessageBox::notice(
            this, QStringLiteral("Impossibile aprire la guida: il programma %1 non è installato").arg(viewer));
        return;
    }
    if (!QProcess::startDetached(viewer, {file}, QDir::currentPath()))
        forms::MessageBox::notice(this, QStringLiteral("Impossibile avviare il programma %1").arg(viewer));
}

void BillWindow::ricerche()
{
    c1->setEnabled(false);
    pulsanteGuida->hide();
    cm->setEnabled(false);
    gestioneArchivi->setEnabled(false);
    // The flag must be 0 before the timer starts, otherwise a tick would find the 1 left from
    // before and enable the window again. The signal comes last, so its receivers find the window
    // already inert.
    core::globals().abilitafrm = 0;
    timer1->start();
    emit ricercheRichiesta();
}

// Undoes ricerche() once abilitafrm is 1 again. Until then each tick returns early and the timer
// keeps running, so the window comes back at the next tick, up to about half a second after the
// flag is set.
void BillWindow::tickTimer1()
{
    if (core::globals().abilitafrm != 1)
        return;
    c1->setEnabled(true);
    pulsanteGuida->show();
    cm->setEnabled(true);
    gestioneArchivi->setEnabled(true);
    timer1->stop();
}

} // namespace bill
