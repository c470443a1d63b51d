#include "bill/planpanel.h"

#include "bill/billwindow.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/pianotabelle.h"
#include "core/scadenze.h"
#include "core/serie.h"
#include "platform/forms/binding.h"
#include "platform/forms/messagebox.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

#include <QDateTime>

#include <array>

namespace bill {

using text::Decimal;

namespace {

const QString kPiano = core::tabelle::ammortamento;
const QString kStampaPiano = core::tabelle::pianoammort;

// A table for the length of an action, closed at its end (also when it
// fails) whether or not it was open before.
tbl::Lease perLAzione(tbl::Lease lease)
{
    lease.closeAtEnd();
    return lease;
}

} // namespace

PlanPanel::PlanPanel(BillWindow &window) : QObject(&window), m_finestra(window)
{
    connect(&window, &BillWindow::calcolaPianoRichiesto, this, &PlanPanel::calcolaPiano);
    connect(&window, &BillWindow::stampaPianoRichiesta, this, &PlanPanel::stampaPiano);
    connect(&window, &BillWindow::pianoAmmortamentoRichiesto, this, &PlanPanel::calcola_quote);
}

void PlanPanel::calcolaPiano()
{
    BillWindow &w = m_finestra;
    tbl::Session &s = forms::session();

    const piani::Piano piano = piani::calcolaPiano(
        {w.txtCapitale->text(), w.txtInteresse->text(), w.txtRate->text(), w.scadenzaOption->value()});
    if (!piano.ok) {
        forms::MessageBox::notice(&w, piano.avviso, QString());
        return;
    }
    // The series the plan will be given: refused before anything changes
    // when it cannot be built (no first due date).
    const core::SerieScadenze serie = core::genera_scadenze(
        w.scadenza1->value().toDate(), Decimal(piano.rate), w.scadenzaOption->value(), w.scadenzaTipo->value());
    if (!serie.ok()) {
        forms::MessageBox::notice(&w, serie.messaggio());
        return;
    }

    // The bill's amount, the plan and the series as one change: one that
    // fails leaves the tables as they were, and the window shows them so.
    const int clcrt = core::globals().clcrt;
    const std::array<forms::Value, 4> risultati{w.text1->value(), w.text2->value(), w.text4->value(),
                                                w.txtBollo->value()};
    try {
        tbl::Transaction tx(s);
        // The instalment becomes the bill's amount, with its words.
        w.text2->setValue(QString::number(piano.rate));
        w.impCifre1->setValue(piano.rata);
        w.impCifre();
        w.command7->setFocus();

        const tbl::Lease tabellaPiano = perLAzione(tbl::Lease::exclusive(s, kPiano));
        tbl::Cursor &plan = *tabellaPiano;
        piani::scriviPiano(plan, piano);
        core::globals().clcrt = 1;

        // The series as "Calcola Rate" builds it, but for its total: the count
        // times the unrounded instalment.
        w.calcolaRate();
        w.text1->setValue(text::formatPicture(piano.totale, QStringLiteral("9,999,999,999.99")).trimmed());

        piani::scriviScadenze(plan, core::riepilogo_serie(w.cursoreSerie()).scadenze);
        piani::calcola_quote(plan);
        tx.commit();
    } catch (...) {
        core::globals().clcrt = clcrt;
        w.text1->setValue(risultati[0]);
        w.text2->setValue(risultati[1]);
        w.text4->setValue(risultati[2]);
        w.txtBollo->setValue(risultati[3]);
        w.refresh();
        w.grid1->refresh();
        throw;
    }
}

void PlanPanel::calcola_quote()
{
    tbl::Session &s = forms::session();
    // Closed at the end when it was not open before.
    const tbl::Lease plan = tbl::Lease::exclusive(s, kPiano);
    tbl::Transaction tx(s);
    piani::calcola_quote(*plan);
    tx.commit();
}

void PlanPanel::stampaPiano()
{
    BillWindow &w = m_finestra;
    tbl::Session &s = forms::session();
    if (core::globals().clcrt == 0) {
        forms::MessageBox::notice(&w, QStringLiteral("Attenzione!\n\rInserire almeno una rata.\n\rPremere Calcola Rate"),
                                  QString());
        return;
    }

    tbl::Cursor &series = w.cursoreSerie();
    {
        // Only a fixed plan with a row for every bill of the series can be
        // printed beside it.
        const tbl::Lease plan = perLAzione(tbl::Lease(s, kPiano, kPiano, tbl::OpenMode::Shared));
        const QString rifiuto = piani::controllaPianoFisso(*plan, series.count(true));
        if (!rifiuto.isEmpty()) {
            forms::MessageBox::notice(&w, rifiuto, QString());
            return;
        }
    }

    if (!forms::MessageBox::ask(&w, QStringLiteral("Hai scelto di stampare il piano di ammortamento"),
                                QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "))) {
        w.text2->setFocus();
        return;
    }

    piani::OpzioniStampaPiano o;
    o.promessa = w.optiongroup3->value();
    o.posizioneCodice = w.optiongroup4->value();
    o.numerazione = w.checkNumerazione->isChecked();
    o.nonImporto = w.nonStampare[0]->isChecked();
    o.nonLettere = w.nonStampare[1]->isChecked();
    o.nonScadenza = w.nonStampare[2]->isChecked();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime run(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    tbl::Cursor &bill = w.cursoreCambiale();
    tbl::Cursor &print = s.cursor(core::tabelle::stacambiale);
    // The print rows and the plan print table as one change, before the print dialog.
    tbl::Transaction tx(s);
    piani::preparaRighePiano(bill, series, print, o, run);
    bill.go(1);

    piani::Riepilogo r;
    r.capitale = piani::leggiCapitale(w.txtCapitale->text());
    r.tasso = piani::leggiTasso(w.txtInteresse->text());
    r.rate = piani::leggiRate(w.txtRate->text());
    r.totale = text::readNumber(w.text1->text());
    r.bollo = text::readNumber(w.txtBollo->text());
    {
        const tbl::Lease pa = perLAzione(tbl::Lease::exclusive(s, kStampaPiano));
        const tbl::Lease plan = perLAzione(tbl::Lease(s, kPiano, kPiano, tbl::OpenMode::Shared));
        piani::riempiPianoammort(*pa, print, *plan, r);
        tx.commit();
    }
    w.refresh();
    emit apriStampaPiano();
}

} // namespace bill
