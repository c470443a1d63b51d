/*
 * Builds a loan repayment plan in batches of instalments, each batch with its own amount. Leaving
 * a loan field runs calcolaInteressi, which turns the inputs into the sum to amortise, the
 * residual and the instalment count. calcolaRate then appends a batch to the plan table, through
 * primoCalcolo while the plan is empty and calcoloSuccessivo afterwards, and each batch lowers the
 * residual. distribuisci and applica spread what is left over the remaining instalments as a
 * further batch, and stampa copies the plan into the print tables. The m_ members hold the
 * unrounded figures between these steps; the boxes written by mostraValori only display them.
 */
#include "calculators/ammortratavaria.h"

#include "calculators/stapianoammort.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/piano.h"
#include "core/pianotabelle.h"
#include "core/pianovariabile.h"
#include "core/scadenze.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/table/session.h"
#include "platform/text/error.h"
#include "platform/text/picture.h"

#include "ui_ammortratavaria.h"

#include <tuple>

namespace calculators {

using text::Decimal;

namespace {

const QString &kSerie = core::tabelle::scadenze;
const QString &kPiano = core::tabelle::ammortamento;

// Width in pixels for a box of the given number of digits, plus 12 for the frame. The mask "999"
// is passed as 3 + 1 characters, so its box fits four nines.
int larghezza(const QWidget *w, int chars)
{
    return w->fontMetrics().horizontalAdvance(QLatin1Char('9')) * chars + 12;
}

// A figure rounded to the cent once, from its exact value; shown whole
// where it outgrows its picture (the plan's totals over many batches).
void mostra(forms::TextBox *box, const text::Rational &value, const QString &picture)
{
    box->setValue(text::formatPictureInFull(value.rounded(2), picture).trimmed());
}

void mostra(forms::TextBox *box, int value)
{
    box->setValue(QString::number(value));
}

// The plan or the series for exclusive use (opened again so when found
// shared), left open after the window: the bill window takes the variable
// plan and its series over.
tbl::Cursor &tenuta(const QString &nome)
{
    tbl::Lease l = tbl::Lease::exclusive(forms::session(), nome);
    // The returned reference outlives the local lease, so keep() has to come before the return.
    l.keep();
    return *l;
}

// What a lease opens gets table buffering.
void bufferizzata(tbl::Cursor &c) { c.setBuffering(tbl::Buffering::Table); }

// Decimals are dropped, not rounded: 12.9 counts as 12.
int intero(const forms::TextBox *box)
{
    return int(box->value().toDecimal().wholePart());
}

const QString kDatiMutuo = QStringLiteral("Compilare Tutti i Dati del Mutuo");

} // namespace

Ammortratavaria::Ammortratavaria(QWidget *parent)
    : forms::Window(parent, QStringLiteral("Ammort"), QStringLiteral("Calcolo Piano Ammortamento Fisso o Rata Variabile"))
{
    // The ui object lasts only for the constructor, while the widgets live on as children of the
    // window. Whatever a later method needs is therefore copied to a member; the hidden buttons
    // are wired below straight from ui.
    Ui::Ammortratavaria ui;
    ui.setupUi(this);
    txtcapitale = ui.txtcapitale;
    txtInteresse = ui.TxtInteresse;
    meseanno = ui.meseanno;
    text2 = ui.Text2;
    text17 = ui.Text17;
    scadenzaOption = ui.ScadenzaOption;
    scadenzaTipo = ui.ScadenzaTipo;
    text3 = ui.Text3;
    scadenza1 = ui.SCADENZA1;
    text7 = ui.Text7;
    text9 = ui.Text9;
    text11 = ui.Text11;
    txtRate = ui.TxtRate;
    text15 = ui.Text15;
    text8 = ui.Text8;
    text10 = ui.Text10;
    text12 = ui.Text12;
    text6 = ui.Text6;
    text5 = ui.Text5;
    text13 = ui.Text13;
    text20 = ui.Text20;
    text16 = ui.Text16;
    text21 = ui.Text21;
    text4 = ui.Text4;
    text1 = ui.Text1;
    text14 = ui.Text14;
    txtUltRate = ui.TxtUltRate;
    txtImpRata = ui.TxtImpRata;
    check1 = ui.Check1;
    check2 = ui.Check2;
    check7 = ui.Check7;
    command2 = ui.Command2;
    command8 = ui.Command8;
    command13 = ui.Command13;
    command1 = ui.Command1;
    command4 = ui.Command4;
    command9 = ui.Command9;
    grid1 = ui.Grid1;

    const QList<QPair<forms::TextBox *, QString>> ingressi{
        {txtcapitale, QStringLiteral("99,999,999")}, {txtInteresse, QStringLiteral("99.9999")},
        {text2, QStringLiteral("999")},              {text17, QStringLiteral("999")},
        {text7, QStringLiteral("9,999.99")},         {text9, QStringLiteral("9,999.99")},
        {text11, QStringLiteral("9,999.99")},        {txtRate, QStringLiteral("999")},
        {text15, QStringLiteral("999,999.99")},
    };
    // The mask sets both the format and the width, so a longer mask widens its box without further
    // change. The zero start value means an untouched field fails the positive checks in
    // calcolaRate.
    for (const auto &[box, mask] : ingressi) {
        box->setKind(forms::ValueKind::Number);
        box->setMask(mask);
        box->setSelectOnEntry(true);
        box->setFixedWidth(larghezza(box, mask.size() + 1));
        box->setValue(Decimal(0));
    }
    // The capital, the fees and the instalment are amounts (typed with thousands points).
    for (forms::TextBox *box : {txtcapitale, text7, text9, text11, text15})
        box->setAmount(true);
    for (forms::TextBox *box : {text3, scadenza1}) {
        box->setKind(forms::ValueKind::Date);
        box->setFixedWidth(larghezza(box, 11));
    }
    for (forms::TextBox *box : {text8, text10, text12, text6, text5, text13, text20, text16, text21, text4, text1,
                                text14, txtUltRate, txtImpRata}) {
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(larghezza(box, 17));
        box->setValue(QStringLiteral("0"));
    }
    // These two hold instalment counts, so they are narrowed again; this has to follow the loop
    // above, which gives them the width of an amount.
    for (forms::TextBox *box : {text21, txtUltRate})
        box->setFixedWidth(larghezza(box, 4));
    // The last due date of the plan, blank until scriviRate writes a batch. It replaces the "0"
    // set by the loop above.
    text4->setKind(forms::ValueKind::Date);
    text4->setValue(QDate());
    check7->setValue(true);
    check7->setEnabled(false);
    meseanno->setValue(1);
    // Matches the choice of years just made in meseanno; sceltaDurata swaps the two fields when
    // the choice changes.
    text17->setEnabled(false);
    scadenzaOption->setValue(1);
    scadenzaTipo->setValue(1);
    // Starting fees in hundredths: 550 units with 2 decimals are 5.50, then 5.10 and 2.00.
    text7->setValue(Decimal::fromUnits(550, 2));
    text9->setValue(Decimal::fromUnits(510, 2));
    text11->setValue(Decimal::fromUnits(200, 2));

    const QString importo = QStringLiteral("999,999.99");
    grid1->setRecordSource(kPiano);
    grid1->addColumn(QStringLiteral("N."), core::campi::nrata, 40);
    grid1->addColumn(QStringLiteral("Scadenza"), core::campi::scadenza, 84);
    grid1->addColumn(QStringLiteral("Rata"), core::campi::imprata, 90, false, importo);
    grid1->addColumn(QStringLiteral("Q.Interesse"), core::campi::qinteres, 90, false, importo);
    grid1->addColumn(QStringLiteral("Q.Capitale"), core::campi::qcapita, 90, false, importo);
    grid1->addColumn(QStringLiteral("Capitale"), core::campi::capitale, 110, false, QStringLiteral("999,999,999.99"));
    grid1->setReadOnly(true);
    grid1->setCellSelection(false);

    command2->setIcon(forms::icon(QStringLiteral("refresh")));
    command4->setIcon(forms::icon(QStringLiteral("print")));
    command9->setIcon(forms::icon(QStringLiteral("exit")));

    // Leaving any field of the loan recomputes what it derives.
    for (forms::TextBox *box : {scadenza1, txtcapitale, txtInteresse, text3, text7, text9, text11, text2, text17})
        box->onLostFocus([this] { calcolaInteressi(); refresh(); });
    // A new period changes the instalment count, so it recomputes like the fields above.
    // scadenzaTipo has no handler: it is read when a batch generates its dates.
    scadenzaOption->onClick([this] { calcolaInteressi(); refresh(); });
    meseanno->onClick([this] { sceltaDurata(); });
    check1->onClick([this] { spuntaBolli(); });
    check2->onClick([this] { spuntaInteressi(); });

    // The routines behind the buttons that are never shown.
    ui.Command5->onClick([this] { calcolaInteressi(); });
    ui.Command10->onClick([this] { primoCalcolo(); });
    ui.Command7->onClick([this] { calcoloSuccessivo(); });
    ui.Command3->onClick([this] { pianoPrimo(); });
    ui.Command6->onClick([this] { pianoSuccessivo(); });
    ui.Command14->onClick([this] { totali(); });
    ui.Command12->onClick([this] { caricaScadenze(); });

    command8->onClick([this] { calcolaRate(); });
    command13->onClick([this] { distribuisci(); });
    command1->onClick([this] { applica(); });
    command2->onClick([this] { nuovoPiano(); });
    command4->onClick([this] { stampa(); });
    command9->onClick([this] { chiudi(); });
    // Escape and the window manager's close hand the plan back too.
    setExitButton(command9);

    // One second after the window opens and after every batch written.
    timer1 = new forms::Timer(this, QStringLiteral("Timer1"), 1000, [this] {
        // Stopping itself makes the timer fire once per start. calcolaRate disables the button, so
        // a second click within that second cannot append another batch.
        timer1->stop();
        command8->setEnabled(true);
    });
}

// Each opening starts with an empty plan. Both dates are today, which gives zero days of interest
// before the first instalment until the user changes one.
void Ammortratavaria::onLoad()
{
    tbl::Session &s = forms::session();
    s.settings().deletedHidden = true;
    tenuta(kSerie).setBuffering(tbl::Buffering::Table);
    tenuta(kPiano).empty();
    const QDate oggi = QDate::currentDate();
    text3->setValue(oggi);
    scadenza1->setValue(oggi);
    m_residuo = Decimal(0);
    mostraValori();
    grid1->refresh();
    timer1->start();
}

// Instalments per year for the chosen period: option 2 gives 6, option 3 gives 4 and every other
// value gives 12. Batch writing and distribuisci both use it, so the two work with the same
// frequency.
int Ammortratavaria::rateAnno() const
{
    return scadenzaOption->value() == 2 ? 6 : scadenzaOption->value() == 3 ? 4 : 12;
}

// Instalments of the whole loan, counted afresh from the fields. calcolaRate uses it only while
// the plan is empty; later batches count down from m_rimanenti.
int Ammortratavaria::contoRate() const
{
    return core::conteggio_rate(intero(text2), intero(text17), scadenzaOption->value()).rate;
}

// Call this after changing any figure it shows. Rounding happens only on the way to the boxes, so
// later computations must start from the members and not from the displayed text. The last due
// date is not among them: scriviRate sets it.
void Ammortratavaria::mostraValori()
{
    mostra(text6, m_bollo, QStringLiteral("9,999,999.99"));
    mostra(text8, m_incasso, QStringLiteral("9,999,999.99"));
    mostra(text10, m_presentazione, QStringLiteral("9,999,999.99"));
    mostra(text12, m_avviso, QStringLiteral("9,999,999.99"));
    mostra(text5, m_spese, QStringLiteral("99,999,999.99"));
    mostra(text13, m_interessiPrima, QStringLiteral("9,999,999.99"));
    mostra(text20, m_daAmmortizzare, QStringLiteral("9,999,999,999.99"));
    mostra(text16, m_residuo, QStringLiteral("9,999,999,999.99"));
    mostra(text21, m_rimanenti);
    mostra(txtUltRate, m_ultRate);
    mostra(txtImpRata, m_impRata, QStringLiteral("9,999,999.99"));
    mostra(text1, m_totaleRate, QStringLiteral("999,999,999.99"));
    mostra(text14, m_totaleInteressi, QStringLiteral("9,999,999.99"));
}

// Recomputes everything derived from the loan fields. The residual restarts at the full sum to
// amortise and both counts at the loan's whole number of instalments. On an exception or an
// oversized figure the derived values go to 0 instead, so distribuisci then refuses to run.
void Ammortratavaria::calcolaInteressi()
{
    core::DatiMutuo d;
    d.capitale = txtcapitale->value().toDecimal();
    d.tasso = txtInteresse->value().toDecimal();
    d.anni = intero(text2);
    d.mesi = intero(text17);
    d.periodo = scadenzaOption->value();
    // Days between the loan and the first due date: 1 March to 31 March gives 30, the same day
    // gives 0.
    const QDate finanziamento = text3->value().toDate(), prima = scadenza1->value().toDate();
    // Without both dates there are no days to charge.
    d.giorni = finanziamento.isValid() && prima.isValid() ? finanziamento.daysTo(prima) : 0;
    d.incasso = text7->value().toDecimal();
    d.presentazione = text9->value().toDecimal();
    d.avviso = text11->value().toDecimal();
    d.xmil = core::globals().xmil;
    core::ValoriMutuo v;
    try {
        v = core::valori_mutuo(d);
    } catch (const text::Error &) {
        // Nothing of an earlier computation stays on screen.
        azzeraValori();
        throw;
    }
    // A figure its box cannot show refuses the whole: a notice that names
    // it, and every derived value 0.
    const QString troppo = core::valoriMutuoTroppoGrandi(v);
    if (!troppo.isEmpty()) {
        azzeraValori();
        forms::MessageBox::notice(this, troppo);
        return;
    }
    // A notice here means the count was made for the period in v.conteggio, so the option moves to
    // it. Otherwise rateAnno and the generated dates would follow a different period from the
    // count.
    if (!v.conteggio.avviso.isEmpty()) {
        scadenzaOption->setValue(v.conteggio.periodo);
        forms::MessageBox::notice(this, v.conteggio.avviso);
    }
    m_bollo = v.bollo;
    m_interessiPrima = v.interessiPrima;
    m_incasso = v.incasso;
    m_presentazione = v.presentazione;
    m_avviso = v.avviso;
    m_spese = v.spese;
    m_daAmmortizzare = v.daAmmortizzare;
    // The tick handlers below adjust the total by adding or subtracting, so both boxes must be
    // ticked whenever a fresh total, counted with both amounts, is stored.
    check1->setValue(true);
    check2->setValue(true);
    m_residuo = m_daAmmortizzare;
    m_rimanenti = v.conteggio.rate;
    m_ultRate = v.conteggio.rate;
    mostraValori();
}

// The two plan totals are left alone: they describe rows already in the plan table, not the loan
// fields.
void Ammortratavaria::azzeraValori()
{
    m_bollo = m_incasso = m_presentazione = m_avviso = m_spese = Decimal(0);
    m_interessiPrima = m_daAmmortizzare = m_residuo = m_impRata = Rational(0);
    m_rimanenti = m_ultRate = 0;
    mostraValori();
}

void Ammortratavaria::spuntaBolli()
{
    const Decimal bollo = check1->value() ? m_bollo : -m_bollo;
    m_daAmmortizzare = m_daAmmortizzare + Rational(bollo);
    m_spese = m_spese + bollo;
    m_residuo = m_daAmmortizzare;
    mostraValori();
}

void Ammortratavaria::spuntaInteressi()
{
    // Same scheme as spuntaBolli, except that m_spese does not change.
    m_daAmmortizzare = m_daAmmortizzare + (check2->value() ? m_interessiPrima : -m_interessiPrima);
    m_residuo = m_daAmmortizzare;
    mostraValori();
}

// The duration is given in years or in months. The field being disabled is zeroed, since both are
// passed on to the count and an old value would still take part in it.
void Ammortratavaria::sceltaDurata()
{
    const bool anni = meseanno->value() == 1;
    (anni ? text17 : text2)->setValue(Decimal(0));
    text17->setEnabled(!anni);
    text2->setEnabled(anni);
}

// Appends txtRate instalments of the amount in text15. The input checks come first, so a refusal
// there changes neither tables nor figures.
void Ammortratavaria::calcolaRate()
{
    const int k = intero(txtRate);
    if (txtcapitale->value().toDecimal() <= Decimal(0) || (intero(text2) <= 0 && intero(text17) <= 0) || k <= 0
        || text15->value().toDecimal() <= Decimal(0)) {
        forms::MessageBox::notice(this, kDatiMutuo);
        return;
    }
    // Dates the batch cannot do without: refused before anything changes.
    if (!scadenza1->value().toDate().isValid()) {
        forms::MessageBox::notice(this, QStringLiteral("Attenzione!\n\rInserire la data della prima scadenza"));
        return;
    }
    if (!text3->value().toDate().isValid()) {
        forms::MessageBox::notice(this, QStringLiteral("Attenzione!\n\rInserire la data del finanziamento"));
        return;
    }
    tbl::Cursor &plan = tenuta(kPiano);
    // Read before the batch writes its rows, because the answer selects both the starting count
    // and the routine to run. If the loan counts 120 instalments, a first batch of 24 leaves 96
    // and a second of 36 leaves 60.
    const bool vuoto = plan.visibleRecnos(true).empty();
    const int rimanenti = (vuoto ? contoRate() : m_rimanenti) - k;
    // The batch and the series loaded from the plan are one change; one
    // that fails is rolled back whole, and the window shows the plan as the
    // tables hold it again.
    const auto prima = std::tuple{m_residuo, m_rimanenti, m_ultRate, m_totaleRate, m_totaleInteressi};
    // The date box and the global are changed by the batch but lie outside the tables, so the
    // rollback cannot restore them; they are saved here along with the figures.
    const forms::Value ultimaScadenza = text4->value();
    const int clcrt = core::globals().clcrt;
    command8->setEnabled(false);
    try {
        // Declared inside the try block so that it is destroyed, undoing the uncommitted changes,
        // before the catch body runs. The grid refresh there then reads the restored rows.
        tbl::Transaction tx(forms::session());
        // A refused batch leaves the remaining count and gives the button back.
        if (vuoto ? primoCalcolo() : calcoloSuccessivo()) {
            m_rimanenti = rimanenti;
            m_ultRate = rimanenti;
        } else {
            command8->setEnabled(true);
        }
        mostraValori();
        // Comes after the batch because the series is loaded from the plan's rows. It also runs
        // when the batch was refused.
        caricaScadenze();
        tx.commit();
    } catch (...) {
        std::tie(m_residuo, m_rimanenti, m_ultRate, m_totaleRate, m_totaleInteressi) = prima;
        text4->setValue(ultimaScadenza);
        core::globals().clcrt = clcrt;
        // The batch may have started the timer before a later step failed. The button is given
        // back directly, so the pending tick is cancelled.
        timer1->stop();
        command8->setEnabled(true);
        mostraValori();
        grid1->refresh();
        refresh();
        throw;
    }
    refresh();
}

// First batch of an empty plan. False means that the batch was refused before any row was written,
// which tells calcolaRate to keep its counts.
bool Ammortratavaria::primoCalcolo()
{
    const QString rifiuto = core::rifiuto_lotto(m_daAmmortizzare, intero(txtRate));
    if (!rifiuto.isEmpty()) {
        forms::MessageBox::notice(this, rifiuto);
        return false;
    }
    core::globals().clcrt = 1;
    const core::SerieScadenze serie = core::genera_scadenze(scadenza1->value().toDate(), Decimal(intero(txtRate)),
                                                            scadenzaOption->value(), scadenzaTipo->value());
    if (!serie.ok()) {
        forms::MessageBox::notice(this, serie.messaggio());
        return false;
    }
    // The dates may have been generated under another rule than the selected one. Moving the
    // option keeps calcoloSuccessivo on the same rule for the next batch.
    if (serie.regolaCambiata)
        scadenzaTipo->setValue(serie.regola);
    // The order matters: the rows must exist before pianoPrimo can split them into interest and
    // capital, and totali sums the split rows.
    scriviRate(serie.scadenze, 1);
    pianoPrimo();
    totali();
    timer1->start();
    return true;
}

bool Ammortratavaria::calcoloSuccessivo()
{
    // Checked against what is still owed, where the first batch is checked against the whole sum
    // to amortise.
    const QString rifiuto = core::rifiuto_lotto(m_residuo, intero(txtRate));
    if (!rifiuto.isEmpty()) {
        forms::MessageBox::notice(this, rifiuto);
        return false;
    }
    core::globals().clcrt = 1;
    // Dereferenced without a test, so the plan must already hold an instalment; calcolaRate comes
    // here only when it does. Dates and numbers carry on from that row: after instalment 24 the
    // batch starts at 25.
    const core::UltimaRata ultima = *core::ultima_rata(tenuta(kPiano));
    scriviRate(core::scadenze_successive(ultima.scadenza, intero(txtRate), scadenzaOption->value(),
                                         scadenzaTipo->value()),
               ultima.nrata + 1);
    pianoSuccessivo();
    totali();
    timer1->start();
    return true;
}

void Ammortratavaria::scriviRate(const QList<QDate> &scadenze, int primo)
{
    // Every row of the batch gets the same amount, rate and yearly frequency. The split into
    // interest and capital is left to pianoPrimo or pianoSuccessivo.
    core::scrivi_rate(tenuta(kPiano),
                      {scadenze, primo, text15->value().toDecimal(), txtInteresse->value().toDecimal(), rateAnno()});
    // back() is not allowed on an empty list; without new dates the box keeps its value.
    if (!scadenze.isEmpty())
        text4->setValue(scadenze.back());
    grid1->refresh();
}

void Ammortratavaria::pianoPrimo()
{
    // Inside calcolaRate this runs within the batch's own transaction; from its hidden button it
    // is the only one.
    tbl::Transaction tx(forms::session());
    // Splits from instalment 1, starting with the full sum to amortise, and returns what is left
    // after the last row.
    m_residuo = piani::scomponiRate(tenuta(kPiano), 1, m_daAmmortizzare);
    tx.commit();
    grid1->refresh();
}

void Ammortratavaria::pianoSuccessivo()
{
    // Without a result the residual stays as it was.
    if (const auto residuo = core::scomponi_successive(tenuta(kPiano))) {
        m_residuo = *residuo;
        grid1->refresh();
    }
}

void Ammortratavaria::totali()
{
    // Summed again over the whole plan, not added batch by batch, so the totals match the rows
    // however many batches there are.
    const core::TotaliVariabile t = core::totali_variabile(tenuta(kPiano));
    m_totaleRate = t.rate;
    m_totaleInteressi = t.interessi;
    mostraValori();
}

void Ammortratavaria::caricaScadenze()
{
    tbl::Cursor &plan = tenuta(kPiano);
    core::carica_scadenze(plan, tenuta(kSerie));
}

void Ammortratavaria::distribuisci()
{
    // Needs something left to pay and instalments left to pay it in; both come from
    // calcolaInteressi or the last batch. For example, 1,000 at rate 0 over 3 instalments is kept
    // as exactly 333.333... and shown as 333.33.
    if (m_residuo <= Rational(0) || m_ultRate <= 0) {
        forms::MessageBox::notice(this, QStringLiteral("Inserire il numero di rate"));
        return;
    }
    // The rate as typed, all four decimals; at 0 the residual divided evenly.
    // Exact: shown, and taken by "Applica", rounded to the cent once.
    m_impRata = core::rata_esatta(m_residuo, txtInteresse->value().toDecimal(), rateAnno(), m_ultRate);
    mostraValori();
}

// Turns the result of distribuisci into an ordinary batch by filling in its two inputs and calling
// calcolaRate. The batch takes all the remaining instalments: with 36 left it writes 36, and the
// count ends at 0.
void Ammortratavaria::applica()
{
    if (m_ultRate <= 0 || m_impRata <= Rational(0)) {
        forms::MessageBox::notice(this, QStringLiteral("Distribuire in rate l'importo residuo"));
        return;
    }
    // "Importo Rate:" holds at most 999.999,99: a larger payment is refused.
    const Decimal massimo = Decimal::fromUnits(99999999, 2);
    // Compared after rounding, since the rounded amount is what goes into the box: 999,999.994
    // passes as 999,999.99, while 999,999.996 becomes 1,000,000.00 and is refused.
    if (m_impRata.rounded(2) > massimo) {
        forms::MessageBox::notice(this, QStringLiteral("Attenzione!\n\rLa rata supera l'importo massimo di %1")
                                            .arg(text::formatPicture(massimo, QStringLiteral("999,999.99")).trimmed()));
        return;
    }
    txtRate->setValue(Decimal(m_ultRate));
    text15->setValue(m_impRata.rounded(2));
    calcolaRate();
}

// Emptying the plan sends the next calcolaRate down the first-batch path. The loan fields keep
// their contents while the derived figures go to 0; focus moves to the capital because leaving
// that field runs calcolaInteressi and fills them again.
void Ammortratavaria::nuovoPiano()
{
    tenuta(kPiano).empty();
    m_residuo = m_impRata = m_interessiPrima = m_daAmmortizzare = Rational(0);
    m_incasso = m_presentazione = m_avviso = m_bollo = m_spese = m_totaleInteressi = m_totaleRate = Decimal(0);
    m_rimanenti = m_ultRate = 0;
    txtRate->setValue(Decimal(0));
    text15->setValue(Decimal(0));
    mostraValori();
    grid1->refresh();
    txtcapitale->setFocus();
}

void Ammortratavaria::stampa()
{
    tbl::Session &s = forms::session();
    // The bill record, opened shared when no bill window holds it.
    const tbl::Lease cambiale(s, core::tabelle::modulocambiale, core::tabelle::modulocambiale, tbl::OpenMode::Shared,
                              bufferizzata);
    tbl::Cursor *bill = &*cambiale;
    // The bill record and the print tables as one change, before the print dialog.
    tbl::Transaction tx(s);
    // Works on the bill record before the print tables are filled, because datiCambialePrimaRiga
    // reads that record at the end.
    piani::cambialeStampaVariabile(*bill);

    piani::RiepilogoVariabile r;
    r.capitale = txtcapitale->value().toDecimal();
    r.tasso = txtInteresse->value().toDecimal();
    r.interessi = m_totaleInteressi;
    r.daAmmortizzare = m_daAmmortizzare;
    r.bollo = m_bollo;
    // Three fees and the interest before the first instalment; m_bollo travels in its own field.
    r.spese = std::array<Rational, 4>{m_incasso, m_presentazione, m_avviso, m_interessiPrima};
    {
        // The print tables for exclusive use, closed at the end whoever opened them.
        tbl::Lease stampa = tbl::Lease::exclusive(s, core::tabelle::pianoammort);
        stampa.closeAtEnd();
        tbl::Lease annuale = tbl::Lease::exclusive(s, core::tabelle::pianoammort01);
        annuale.closeAtEnd();
        tbl::Cursor &pa = *stampa;
        // The steps build on each other: pianoammort is filled from the plan, pianoammort01 from
        // pianoammort, and the bill data then goes into the first row of pianoammort01.
        piani::riempiPianoammortVariabile(pa, tenuta(kPiano), r);
        tbl::Cursor &pa01 = *annuale;
        // The third figure is the cost of the loan over its capital: payments of 11,200 on a
        // capital of 10,000 give 1,200.
        piani::riempiPianoammort01(pa01, pa, {m_totaleRate, r.capitale, m_totaleRate - r.capitale});
        piani::datiCambialePrimaRiga(pa01, *bill);
        tx.commit();
    }
    // Emitted once the changes are committed and the block's end has closed both print tables, but
    // before the dialog opens.
    emit tabelleStampaPronte();
    StaPianoAmmort dialogo(this, StaPianoAmmort::Configurazione::stapianoammort01);
    dialogo.exec();
}

void Ammortratavaria::chiudi()
{
    auto &g = core::globals();
    // Both globals are set before closeWindow, so anything that runs on closing already finds the
    // new values.
    g.crc3 = 23;
    g.abilitafrm = 1;
    closeWindow();
}

} // namespace calculators
