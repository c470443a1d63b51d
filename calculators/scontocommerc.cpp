/*
 * Computes the commercial discount of a series of instalments from the window's boxes, shows its
 * rows in a grid and its totals in read-only boxes, and prepares its printout. A computation
 * empties the `sconto` table, checks that the results fit their boxes, writes the rows, and only
 * then fills in the totals. Printing starts from those totals and from the unrounded rates kept in
 * members, fills `pianoammort` and signals the opener, which shows the print dialog. Loading opens
 * `sconto` and closing the window releases it; the steps between take its cursor from the session
 * and need it open.
 */
#include "calculators/scontocommerc.h"

#include "calculators/stapianoammort.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "core/sconto.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

#include "ui_scontocommerc.h"

namespace calculators {

namespace {

namespace campi = core::campi;
using text::Decimal;

const QString &kSconto = core::tabelle::sconto;
const QString kTotali = QStringLiteral("9,999,999.99");
const QString kTassi = QStringLiteral("9,999,999.99999");

// The width is the character count plus two spare average characters and 8 pixels of margin: a
// date of 10 characters with an average width of 7 pixels gets 12 * 7 + 8 = 92.
void larghezza(QWidget *w, int caratteri)
{
    w->setFixedWidth(w->fontMetrics().averageCharWidth() * (caratteri + 2) + 8);
}

// The mask sets the width as well as the format, so a longer mask also widens its box.
void numero(forms::TextBox *box, const QString &mask, const Decimal &valore)
{
    box->setKind(forms::ValueKind::Number);
    box->setMask(mask);
    box->setSelectOnEntry(true);
    box->setValue(valore);
    larghezza(box, int(mask.size()));
}

// What a number box holds (the value, not the text shown with its thousands points).
Decimal valore(const forms::TextBox *box)
{
    return box->value().toDecimal();
}

// Relies on formatPicture putting asterisks in place of a number too large for its mask:
// 9,999,999.99 fits kTotali, 10,000,000.00 does not.
bool entra(const Decimal &valore, const QString &mask)
{
    return !text::formatPicture(valore, mask).contains(QLatin1Char('*'));
}

} // namespace

ScontoCommerc::ScontoCommerc(QWidget *parent)
    : forms::Window(parent, QStringLiteral("Ammort"), QStringLiteral("Calcolo Sconto Commerciale"))
{
    Ui::ScontoCommerc ui;
    ui.setupUi(this);
    setWindowTitle(QStringLiteral("Calcolo Sconto Commerciale"));

    scadenza1 = ui.SCADENZA1;
    text3 = ui.Text3;
    for (forms::TextBox *d : {scadenza1, text3}) {
        d->setKind(forms::ValueKind::Date);
        larghezza(d, 10);
    }
    txtRate = ui.TxtRate;
    numero(txtRate, QStringLiteral("999"), Decimal(32));
    text15 = ui.Text15;
    numero(text15, QStringLiteral("999,999.99"), Decimal(10925));
    text7 = ui.Text7;
    numero(text7, QStringLiteral("9,999.99"), Decimal(15));
    text9 = ui.Text9;
    numero(text9, QStringLiteral("9,999"), Decimal(15));
    text11 = ui.Text11;
    // 66693 units at four decimals are 6.6693, held exactly as a decimal.
    numero(text11, QStringLiteral("99.9999"), Decimal::fromUnits(66693, 4));
    text1 = ui.Text1;
    numero(text1, QStringLiteral("9,999,999.9999"), Decimal(1298));
    // The amounts (typed with thousands points); count, days and rate keep
    // their own rule.
    for (forms::TextBox *t : {text15, text7, text1})
        t->setAmount(true);

    scadenzaTipo = ui.ScadenzaTipo;
    scadenzaTipo->setValue(core::FineMese);
    scadenzaOption = ui.ScadenzaOption;
    scadenzaOption->setValue(core::Mensile);

    text8 = ui.Text8;
    text10 = ui.Text10;
    text12 = ui.Text12;
    text6 = ui.Text6;
    for (forms::TextBox *t : {text8, text10, text12, text6})
        numero(t, kTotali, Decimal(0));
    text2 = ui.Text2;
    text4 = ui.Text4;
    for (forms::TextBox *t : {text2, text4})
        numero(t, kTassi, Decimal(0));
    for (forms::TextBox *t : {text8, text10, text12, text6, text2, text4})
        t->setReadOnly(true);

    grid2 = ui.Grid2;
    grid2->setRecordSource(kSconto);
    grid2->setReadOnly(false);
    grid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The order of these columns matters: the amount setting further down addresses them by
    // position from zero, where 1, 5 and 6 are Importo, Spese Inc. and Ricavo. A column inserted
    // before them shifts those numbers.
    grid2->addColumn(QStringLiteral("Nr."), campi::nrata, 44, true);
    grid2->addColumn(QStringLiteral("Importo"), campi::importo, 96, true, QStringLiteral("999,999,999.99"));
    grid2->addColumn(QStringLiteral("Scadenza"), campi::scadenza, 84, true);
    grid2->addColumn(QStringLiteral("Giorni"), campi::giorni, 56, true);
    grid2->addColumn(QStringLiteral("GG Val."), campi::giornival, 56, true);
    grid2->addColumn(QStringLiteral("Spese Inc."), campi::speseinc, 80, true, QStringLiteral("999,999,999.99"));
    grid2->addColumn(QStringLiteral("Ricavo"), campi::nettoric, 96, true, QStringLiteral("999,999,999.99"));
    // Its amount cells are typed with thousands points like every amount.
    for (int column : {1, 5, 6})
        grid2->setColumnAmount(column, true);
    grid2->setMinimumHeight(grid2->fontMetrics().height() * 14);

    command10 = ui.Command10;
    command10->setIcon(forms::icon(QStringLiteral("calc")));
    command6 = ui.Command6;
    command6->setIcon(forms::icon(QStringLiteral("print")));
    command9 = ui.Command9;
    command9->setIcon(forms::icon(QStringLiteral("exit")));

    command10->onClick([this] { calcola(); });
    command6->onClick([this] { stampa(); });
    command9->onClick([this] { chiudi(); });
    // The window manager's close goes the way of this button, so it too releases the table and
    // gives the bill window back.
    setExitButton(command9);

    // Leaving these boxes, or choosing another period, recomputes; the count,
    // the amount, the financing date and the rule count from the next
    // computation.
    for (forms::TextBox *t : {scadenza1, text7, text9, text11, text1, text2, text4})
        t->onLostFocus([this] { ricalcola(); });
    scadenzaOption->onClick([this] { ricalcola(); });
}

void ScontoCommerc::onLoad()
{
    tbl::Session &s = forms::session();
    s.settings().deletedHidden = true;
    // Held until "Indietro" closes it.
    tbl::Lease::exclusive(s, kSconto).keep();
    // From 30/4/2014 to 31/10/2014 is 184 days, the total days of the first row when the value
    // days are 0.
    scadenza1->setValue(QDate(2014, 10, 31));
    text3->setValue(QDate(2014, 4, 30));
    // Clears rows left in the table by an earlier use; nothing is computed yet, so the grid starts
    // empty.
    azzera();
}

// Needs `sconto` open in the session, since the cursor is looked up by name.
void ScontoCommerc::azzera()
{
    tbl::Cursor &sconto = forms::session().cursor(kSconto);
    sconto.empty();
    for (forms::TextBox *t : {text8, text10, text12, text6})
        t->setValue(Decimal(0));
}

void ScontoCommerc::calcola()
{
    // Emptying comes first, so that a refused or failed computation leaves no rows and zero totals
    // rather than the figures of the previous one.
    azzera();
    core::DatiSconto d;
    d.primaScadenza = scadenza1->value().toDate();
    d.regola = scadenzaTipo->value();
    d.periodo = scadenzaOption->value();
    // Only the whole part of the count is used, as for the value days below.
    d.rate = int(valore(txtRate).wholePart());
    d.importo = valore(text15);
    d.finanziamento = text3->value().toDate();
    d.speseIncasso = valore(text7);
    d.giorniValuta = int(valore(text9).wholePart());
    d.tan = valore(text11);
    d.altreSpese = valore(text1);
    const core::Sconto s = core::calcola_sconto(d);
    // When the series had to be built with another rule than the one chosen, the option is moved
    // to month end so that the window agrees with the rows.
    if (s.serie.regolaCambiata)
        scadenzaTipo->setValue(core::FineMese);

    // Totals and rates beyond their boxes refuse the computation.
    const QList<QPair<Decimal, QString>> risultati{
        {s.totaleEffetti, kTotali}, {s.speseIncasso, kTotali}, {s.totaleInteressi, kTotali},
        {s.ricavoNetto, kTotali},   {s.teg.rounded(5), kTassi}, {s.taeg.rounded(5), kTassi},
    };
    // The rates are tested as rounded for their boxes, because rounding can add a digit:
    // 9,999,999.999996 becomes 10,000,000.00000 and is refused. Nothing has been written at this
    // point, so returning leaves the table empty.
    for (const auto &[valore, mask] : risultati) {
        if (!entra(valore, mask)) {
            forms::MessageBox::notice(this, QStringLiteral("I totali dello sconto non entrano nei campi della finestra.\n\r"
                                                           "Ridurre il numero o l'importo delle rate."));
            refresh();
            return;
        }
    }

    tbl::Cursor &sconto = forms::session().cursor(kSconto);
    try {
        // The rows all written, or the table left empty as the emptying
        // above left it (a value its field cannot hold, say).
        tbl::Transaction tx(forms::session());
        core::scrivi_sconto(sconto, s);
        tx.commit();
    } catch (...) {
        // The transaction has already ended with its block here, so the grid shows the emptied
        // table before the error goes on to the caller.
        refresh();
        throw;
    }
    // Filled only after the commit, so the totals never stand beside rows that were not written.
    text8->setValue(s.totaleEffetti);
    text10->setValue(s.speseIncasso);
    text12->setValue(s.totaleInteressi);
    text6->setValue(s.ricavoNetto);
    // The full values are kept for the printout, while the boxes receive five decimals.
    m_teg = s.teg;
    m_taeg = s.taeg;
    text2->setValue(m_teg.rounded(5));
    text4->setValue(m_taeg.rounded(5));
    refresh();
}

// A new count typed in its box takes effect here: with 32 rows shown, typing 12 changes nothing
// until a box such as Text9 is left, and then 12 rows are written.
void ScontoCommerc::ricalcola()
{
    azzera();
    calcola();
}

void ScontoCommerc::stampa()
{
    if (!forms::MessageBox::ask(this, QStringLiteral("Hai scelto di stampare il piano di ammortamento"),
                                QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "))) {
        // A "no" leaves both tables untouched. Text2 is among the boxes that recompute when left,
        // so moving on from it runs the computation again.
        text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    core::RiepilogoSconto r;
    // The totals come back from the read-only boxes, so a computation must have filled them;
    // otherwise they are the zeros set by the emptying.
    r.totaleEffetti = valore(text8);
    r.totaleInteressi = valore(text12);
    r.ricavoNetto = valore(text6);
    r.speseIncasso = valore(text10);
    r.rate = int(valore(txtRate).wholePart());
    r.tan = valore(text11);
    // The means themselves, not their five decimals in the boxes.
    r.teg = m_teg;
    r.taeg = m_taeg;
    r.importo = valore(text15);
    r.altreSpese = valore(text1);

    tbl::Session &s = forms::session();
    tbl::Lease piano = tbl::Lease::exclusive(s, core::tabelle::pianoammort);
    // Covers the ways out that do not reach the explicit close below, such as an exception while
    // the rows are being filled.
    piano.closeAtEnd();
    tbl::Transaction tx(s);
    core::riempi_pianoammort_sconto(*piano, s.cursor(kSconto), r);
    tx.commit();
    // Commit, close and signal must keep this order: the dialog opens inside the signal, and by
    // then the rows have to be stored and the exclusive hold on `pianoammort` released.
    piano.close();
    emit apriStampaSconto();
}

void ScontoCommerc::chiudi()
{
    tbl::Session &s = forms::session();
    // The check lets the window close even if the table is no longer open.
    if (s.isOpen(kSconto))
        s.close(kSconto);
    // Gives the bill window back; it is set before closing, so it already holds when exec()
    // returns to the opener.
    core::globals().abilitafrm = 1;
    closeWindow();
}

// Both windows are modal locals. The dialog runs inside the signal, so the printing step returns
// only once the dialog is closed, and the captured reference stays valid because the connection
// ends with the window it refers to.
void apriScontoCommerc(QWidget *parent)
{
    ScontoCommerc sconto(parent);
    QObject::connect(&sconto, &ScontoCommerc::apriStampaSconto, &sconto, [&sconto] {
        StaPianoAmmort dialogo(&sconto, StaPianoAmmort::Configurazione::stasconto);
        dialogo.exec();
    });
    sconto.exec();
}

} // namespace calculators
