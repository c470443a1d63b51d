/*
 * Takes a print of the bills from the request to the finished run, in a panel laid over the bill
 * window. stampa() asks for confirmation, apri() shows the panel and fills it, and salvaEStampa()
 * packs the choices into one request, has it checked and runs it. The paper check box steers all
 * of this: it decides which pair of offset spinners is enabled and read and which pair of layouts
 * is used, and its state is stored in the configuration whenever it changes.
 */
#include "bill/printpanel.h"

#include "bill/billwindow.h"
#include "bill/facsimile.h"
#include "core/offsets.h"
#include "bill/opzioni.h"
#include "bill/ruecktext.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/legameconfig.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/report/layout.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"

#include "ui_printpanel.h"

#include <QLabel>

namespace bill {

namespace {

// Reading and writing the paper option both build their record here, so they cannot drift apart on
// the record number or the two texts.
core::LegameConfig dimensioneRecord()
{
    core::LegameConfig b;
    b.recno = core::config::kDimensione;
    b.descrizAcceso = QStringLiteral("Cx");
    b.descrizSpento = QString();
    return b;
}

// The notes under the offsets are a little smaller than the captions.
void rimpicciolisci(QLabel *l)
{
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
}

} // namespace

// The controls are built before the signal is connected, because stampa() leads to apri(), which
// uses check1 and combo1. The window is the QObject parent and so deletes the panel.
PrintPanel::PrintPanel(BillWindow &window) : QObject(&window), m_w(window)
{
    costruisci();
    connect(&m_w, &BillWindow::stampaRichiesta, this, &PrintPanel::stampa);
}

void PrintPanel::costruisci()
{
    QWidget *c4 = m_w.c4;
    Ui::PrintPanel ui;
    // The Ui object is gone when this method ends; the widgets stay, as children of c4, so the
    // pointers copied from it below remain valid.
    ui.setupUi(c4);
    label1 = ui.Label1;
    combo1 = ui.Combo1;
    check1 = ui.Check1;
    intestazione = ui.LabelMargini;
    spin1 = ui.Spin1;
    spin2 = ui.Spin2;
    label2 = ui.Label2;
    spin3 = ui.Spin3;
    spin4 = ui.Spin4;
    label3 = ui.Label3;
    command3 = ui.Command3;
    command4 = ui.Command4;
    command5 = ui.Command5;
    command2 = ui.Command2;

    forms::setRanges({spin1, spin2}, -core::kSpostamentoMaxMm, core::kSpostamentoMaxMm);
    forms::setRanges({spin3, spin4}, -core::kDimensioneMaxMm, core::kDimensioneMaxMm);
    for (forms::Spinner *s : {spin1, spin2, spin3, spin4})
        s->setValue(0);
    rimpicciolisci(label2);
    rimpicciolisci(label3);
    m_controlliSx = {ui.lblSxOrizzontale, spin1, ui.lblSxVerticale, spin2, label2};
    m_controlliCx = {ui.lblCxOrizzontale, spin3, ui.lblCxVerticale, spin4, label3};
    command2->setIcon(forms::icon(QStringLiteral("back")));
    command5->setIcon(forms::icon(QStringLiteral("print")));

    // The size is fixed only now that the smaller fonts and the icons are in place, since both can
    // change the size hint. disponiContenitori() comes after it so that it meets the final size.
    c4->adjustSize();
    c4->setFixedSize(c4->sizeHint());
    m_w.disponiContenitori();

    check1->onClick([this] { dimensione(); });
    command4->onClick([this] { impostaPagina(); });
    command3->onClick([this] { resettaMargini(); });
    command2->onClick([this] { indietro(); });
    command5->onClick([this] { salvaEStampa(); });
    // Puts the spinners in step with the check box from the start, before apri() has loaded the
    // stored option.
    abilitaOffset();
}

bool PrintPanel::aperto() const
{
    return m_w.c4->isVisible();
}

QString PrintPanel::stampanteScelta() const
{
    // An empty name stands for no printer chosen; impostaPagina() stops on it with a notice.
    if (combo1->currentIndex() < 0)
        return {};
    QString name = combo1->currentText().trimmed();
    if (name.startsWith(QLatin1Char('\\')))
        name.prepend(QLatin1Char('\\'));
    return name;
}

void PrintPanel::stampa()
{
    // Checked before the question, so the user is not asked to confirm a print that has no series
    // behind it.
    if (core::globals().clcrt == 0) {
        const RifiutoStampa senzaSerie = rifiutoSenzaSerie(FinestraStampa::Cambiale);
        forms::MessageBox::notice(&m_w, senzaSerie.messaggio, senzaSerie.titolo);
        return;
    }
    const bool yes = forms::MessageBox::ask(&m_w, QStringLiteral("Hai scelto di stampare le cambiali"),
                                            QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "));
    if (!yes) {
        m_w.text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    apri();
}

void PrintPanel::apri()
{
    m_w.container1->show();
    m_w.container1->raise();
    m_w.c4->showInFront();

    // The paper option from config record 11, written back at once.
    const bool on = dimensioneRecord().leggiStato() == 1;
    // The box is set first because abilitaOffset() reads it. A stored state other than 1 counts as
    // off, and the write below then stores it as 0.
    check1->setChecked(on);
    scriviDimensione(on);
    abilitaOffset();

    // The installed printers, the system's default chosen (compared trimmed
    // and in lower case, as whole names).
    combo1->clear();
    const QStringList printers = report::Printers::installed();
    for (const QString &p : printers)
        combo1->addItem(p);
    // The index refers to the printers list, which the loop above added to the emptied combo in
    // the same order.
    combo1->setCurrentIndex(indiceStampantePredefinita(printers, report::Printers::systemDefault()));
}

void PrintPanel::chiudi(QWidget *focusTo)
{
    // Emptying the list also drops the selection, so stampanteScelta() returns an empty name until
    // apri() fills it again.
    combo1->clear();
    m_w.c4->hideGivingFocusBack(focusTo);
    m_w.container1->hide();
    m_w.container1->lower();
}

void PrintPanel::scriviDimensione(bool on)
{
    dimensioneRecord().scriviStato(on ? 1 : 0);
}

// The two groups are always opposite: with the box checked spin3 and spin4 accept input, otherwise
// spin1 and spin2.
void PrintPanel::abilitaOffset()
{
    const bool on = check1->isChecked();
    for (QWidget *c : m_controlliCx)
        c->setEnabled(on);
    for (QWidget *c : m_controlliSx)
        c->setEnabled(!on);
}

// Stored at the click and not at the print, so leaving through indietro() keeps the new choice.
void PrintPanel::dimensione()
{
    scriviDimensione(check1->isChecked());
    abilitaOffset();
}

void PrintPanel::impostaPagina()
{
    const QString name = stampanteScelta();
    if (name.isEmpty()) {
        forms::MessageBox::notice(&m_w, QStringLiteral("Nessuna stampante scelta.\n\rScegliere la stampante dall'elenco \"Seleziona stampante\"."));
        return;
    }
    report::Printers::setCurrent(name);
    // The page of the paper format chosen now, for its two layouts only.
    const CoppiaLayout coppia = coppiaLayout(check1->isChecked());
    const QString folder = core::globals().cartellaProgramma();
    report::pageSetupForLayouts(
        name, {report::layoutFileName(folder, coppia.senzaIva), report::layoutFileName(folder, coppia.conIva)}, &m_w);
}

void PrintPanel::indietro()
{
    chiudi(m_w.text2);
}

// Only the enabled pair of spinners counts. With the box checked, spin3 at 2 and spin4 at -3 give
// 2 mm horizontally and -3 mm vertically, whatever spin1 and spin2 hold.
RichiestaStampa PrintPanel::richiesta() const
{
    RichiestaStampa r;
    r.finestra = FinestraStampa::Cambiale;
    r.stampante = stampanteScelta();
    r.voce = combo1->currentText().trimmed();
    const bool cx = check1->isChecked();
    r.coppia = coppiaLayout(cx);
    r.orizzontaleMm = (cx ? spin3 : spin1)->value();
    r.verticaleMm = (cx ? spin4 : spin2)->value();
    return r;
}

void PrintPanel::salvaEStampa()
{
    tbl::Session &s = forms::session();
    const RichiestaStampa r = richiesta();

    // Nothing is touched when the print cannot be made, nor after No to
    // the question about the offsets.
    const RifiutoStampa rifiuto = controllaStampa(s, r);
    // The question is tested first: after a Yes the print goes ahead without puoStampare() being
    // looked at.
    if (rifiuto.domanda()) {
        if (!forms::MessageBox::ask(&m_w, rifiuto.titolo, rifiuto.messaggio))
            return;
    } else if (!rifiuto.puoStampare()) {
        forms::MessageBox::notice(&m_w, rifiuto.messaggio, rifiuto.titolo);
        return;
    }

    // Must pick the same pair as richiesta(), or the wrong spinners would be zeroed.
    const bool cx = check1->isChecked();
    forms::Spinner *h = cx ? spin3 : spin1;
    forms::Spinner *v = cx ? spin4 : spin2;
    // Shifts written into the layouts add up, so 2 mm left in a spinner and applied again would
    // make 4 mm; hence the zeroing. The callback captures h and v by reference and may only run
    // during this call.
    const EsitoStampa esito = eseguiStampa(s, r, leggiOpzioni(m_w), &m_w, [&] {
        h->setValue(0);
        v->setValue(0);
    });
    // Kept before the message is looked at, so the series and layout are recorded even when the
    // panel stays open.
    m_ultima = esito.serie;
    m_ultimoLayout = esito.layout;
    m_w.refresh();
    // Archived and not printed: said so; the panel stays open.
    if (!esito.messaggio.isEmpty()) {
        forms::MessageBox::notice(&m_w, esito.messaggio, esito.titolo);
        return;
    }
    chiudi();
}

void PrintPanel::resettaMargini()
{
    const bool yes = forms::MessageBox::ask(&m_w, QStringLiteral("Reset margini di stampa"),
                                            QStringLiteral("Questa opzione resetta i margini di stampa\n\rSi vuole procedere?"));
    if (!yes)
        return;
    // When the snapshot does not fit a layout this throws, and the spinners below keep their
    // values.
    const QStringList rewritten = resetta_margini(forms::session(), core::globals().cartellaProgramma());
    for (forms::Spinner *sp : {spin1, spin2, spin3, spin4})
        sp->setValue(0);
    // An empty snapshot resets nothing: the user is told so.
    if (rewritten.isEmpty())
        forms::MessageBox::notice(&m_w, QStringLiteral("La tabella reportreset non contiene le posizioni iniziali dei layout:\n\r"
                                                       "i margini di stampa non sono stati toccati."));
}

// The caller gets a pointer to use, not to delete: the panel belongs to the window.
PrintPanel *installaStampe(BillWindow &window)
{
    auto *panel = new PrintPanel(window);
    installaFaxsimile(window);
    installaRetro(window);
    return panel;
}

} // namespace bill
