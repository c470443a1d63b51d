#include "calculators/ammortamento01.h"

#include "calculators/stapianoammort.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/piano.h"
#include "core/pianotabelle.h"
#include "core/scadenze.h"
#include "core/serie.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

#include "ui_ammortamento01.h"

#include <QDateTime>
#include <QScopeGuard>

#include <optional>

namespace calculators {

using text::Decimal;

namespace {

const QString &kSerie = core::tabelle::scadenze;
const QString &kPiano = core::tabelle::ammortamento;
const QString kImporto = QStringLiteral("9,999,999.99");
const QString kTolate = QStringLiteral("9,999,999,999.99");
// Wider than their first pictures ("9,999,999.99", "99,999,999.99"), which
// the interest of a long plan and the total of its charges outgrow: the
// interest is at most "Tolate:" (whose bound the plan keeps), the charges
// add the duty and the fees of up to 999 bills to it.
const QString kInteressiDopo = QStringLiteral("9,999,999,999.99");
const QString kTotaleSpese = QStringLiteral("99,999,999,999.99");

int larghezza(const QWidget *w, int chars)
{
    return w->fontMetrics().horizontalAdvance(QLatin1Char('9')) * chars + 12;
}

// What a lease opens gets table buffering.
void bufferizzata(tbl::Cursor &c) { c.setBuffering(tbl::Buffering::Table); }

// A table as a print needs it: the one open, or opened for exclusive use
// and left open (the series goes back to the bill window).
tbl::Cursor &aperta(tbl::Session &s, const QString &name)
{
    tbl::Lease l(s, name, name, tbl::OpenMode::Exclusive, bufferizzata);
    l.keep();
    return *l;
}

} // namespace

Ammortamento01::Ammortamento01(QWidget *parent)
    : forms::Window(parent, QStringLiteral("Ammort"), QStringLiteral("Calcolo Piano Ammortamento"))
{
    Ui::Ammortamento01 ui;
    ui.setupUi(this);
    txtCapitale = ui.TxtCapitale;
    txtInteresse = ui.TxtInteresse;
    txtRate = ui.TxtRate;
    scadenzaOption = ui.ScadenzaOption;
    scadenzaTipo = ui.ScadenzaTipo;
    scadenza1 = ui.SCADENZA1;
    text3 = ui.Text3;
    text7 = ui.Text7;
    text9 = ui.Text9;
    text11 = ui.Text11;
    text2 = ui.Text2;
    impCifre1 = ui.IMP_CIFRE1;
    text4 = ui.Text4;
    text1 = ui.Text1;
    txtBollo = ui.TxtBollo;
    text6 = ui.Text6;
    text8 = ui.Text8;
    text10 = ui.Text10;
    text12 = ui.Text12;
    text13 = ui.Text13;
    text14 = ui.Text14;
    text5 = ui.Text5;
    grid1 = ui.Grid1;
    cmdInteressi = ui.CmdInteressi;
    command4 = ui.Command4;
    command1 = ui.Command1;
    command9 = ui.Command9;
    command5 = ui.Command5;
    command3 = ui.Command3;

    // Inputs: masks bound what can be typed; the value is what they read.
    // The capital and the fees are amounts (typed with thousands points).
    const QList<QPair<forms::TextBox *, QString>> ingressi{
        {txtCapitale, QStringLiteral("9999999")}, {txtInteresse, QStringLiteral("99.99")},
        {txtRate, QStringLiteral("999")},         {text7, QStringLiteral("9,999.99")},
        {text9, QStringLiteral("9,999.99")},      {text11, QStringLiteral("9,999.99")},
    };
    for (const auto &[box, mask] : ingressi) {
        box->setKind(forms::ValueKind::Number);
        box->setMask(mask);
        box->setSelectOnEntry(true);
        box->setFixedWidth(larghezza(box, mask.size() + 1));
    }
    for (forms::TextBox *box : {txtCapitale, text7, text9, text11})
        box->setAmount(true);
    for (forms::TextBox *box : {scadenza1, text3}) {
        box->setKind(forms::ValueKind::Date);
        box->setFixedWidth(larghezza(box, 11));
    }
    for (forms::TextBox *box : {text2, impCifre1, text4, text1, txtBollo, text6, text8, text10, text12, text13, text14, text5}) {
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(larghezza(box, 16));
    }
    text4->setKind(forms::ValueKind::Date);

    grid1->setRecordSource(kSerie);
    grid1->addColumn(QStringLiteral("Num."), core::campi::nr_mod, 44);
    grid1->addColumn(QStringLiteral("Scadenza"), core::campi::data_scad, 84);
    grid1->addColumn(QStringLiteral("Importo"), core::campi::importo, 100, false, kImporto);
    grid1->setReadOnly(true);
    grid1->setCellSelection(false);

    command9->setIcon(forms::icon(QStringLiteral("exit")));
    command4->setIcon(forms::icon(QStringLiteral("print")));
    command1->setIcon(forms::icon(QStringLiteral("print")));
    cmdInteressi->onClick([this] { calcolaPiano(); });
    command4->onClick([this] { stampaPiano(); });
    command1->onClick([this] { stampaRiepilogoAnno(); });
    command5->onClick([this] { calcola(); });
    command3->onClick([this] { pianoAmmortamento(); });
    command9->onClick([this] { chiudi(); });
    // Escape and the window manager's close hand the plan back too.
    setExitButton(command9);

    // The defaults of every opening.
    txtCapitale->setValue(Decimal(0));
    txtInteresse->setValue(Decimal(0));
    txtRate->setValue(Decimal(0));
    scadenzaOption->setValue(1);
    scadenzaTipo->setValue(1);
    text7->setValue(Decimal::fromUnits(550, 2));
    text9->setValue(Decimal::fromUnits(510, 2));
    text11->setValue(Decimal::fromUnits(200, 2));
    text2->setValue(QStringLiteral("0"));
    mostra(impCifre1, Decimal(100), kImporto);
    for (forms::TextBox *box : {text6, text8, text10, text12, text13, text14, text5})
        box->setValue(QStringLiteral("0"));
}

void Ammortamento01::onLoad()
{
    tbl::Session &s = forms::session();
    s.settings().deletedHidden = true;
    tbl::Cursor &serie = aperta(s, kSerie);
    serie.setBuffering(tbl::Buffering::Table);
    serie.goTop();
    const QDate oggi = QDate::currentDate();
    scadenza1->setValue(oggi);
    text3->setValue(oggi);
}

void Ammortamento01::mostra(forms::TextBox *box, const text::Rational &value, const QString &picture)
{
    box->setValue(text::formatPictureInFull(value.rounded(2), picture).trimmed());
}

void Ammortamento01::calcolaPiano()
{
    tbl::Session &s = forms::session();
    auto &g = core::globals();
    const piani::Piano piano = piani::calcolaPiano(
        {txtCapitale->text(), txtInteresse->text(), txtRate->text(), scadenzaOption->value()});
    if (!piano.ok) {
        forms::MessageBox::notice(this, piano.avviso, QString());
        return;
    }
    // Refused before anything changes: a series without its first due date,
    // interest without the loan's start.
    const core::SerieScadenze serie = core::genera_scadenze(scadenza1->value().toDate(), Decimal(piano.rate),
                                                            scadenzaOption->value(), scadenzaTipo->value());
    if (!serie.ok()) {
        forms::MessageBox::notice(this, serie.messaggio());
        return;
    }
    if (!text3->value().toDate().isValid()) {
        forms::MessageBox::notice(this, QStringLiteral("Attenzione!\n\rInserire la data del finanziamento"), QString());
        return;
    }

    text2->setValue(QString::number(piano.rate));
    mostra(impCifre1, piano.rata, kImporto);

    // The plan, the series and the plan's due dates and shares as one
    // change: one that fails leaves both tables as they were (the grid
    // shows them again), and a plan to compute again before it is printed.
    m_calcolato = false;
    const auto mostraSerie = qScopeGuard([this] { grid1->refresh(); });
    // The plan for exclusive use, closed at the end whoever opened it.
    tbl::Lease lease = tbl::Lease::exclusive(s, kPiano);
    lease.closeAtEnd();
    tbl::Transaction tx(s);
    tbl::Cursor &plan = *lease;
    piani::scriviPiano(plan, piano);
    g.clcrt = 1;

    // The series: the instalment in every row, no words.
    tbl::Cursor &series = aperta(s, kSerie);
    core::scrivi_serie(series, serie, piano.rata, QString());
    if (serie.regolaCambiata || scadenzaTipo->value() != serie.regola)
        scadenzaTipo->setValue(serie.regola);
    text4->setValue(serie.scadenze.back());
    grid1->refresh();

    if (piano.rata > Decimal(0)) {
        calcola();
        const text::Rational n(piano.rate);
        m_tolate = core::rata_esatta(piano.capitale, piano.tasso, piano.rateAnno, piano.rate) * n;
        m_interessiDopo = m_tolate - text::Rational(piano.capitale);
        mostra(text1, m_tolate, kTolate);
        mostra(text14, m_interessiDopo, kInteressiDopo);
        if (const auto bollo = core::calcola_bollo(piano.rata, g.xmil))
            mostra(txtBollo, *bollo, kImporto);
        const Decimal bollo = text::readNumber(txtBollo->text());
        const Decimal bolli = bollo * Decimal(piano.rate);
        const Decimal incasso = text7->value().toDecimal() * Decimal(piano.rate);
        const Decimal presentazione = text9->value().toDecimal() * Decimal(piano.rate);
        const Decimal avviso = text11->value().toDecimal() * Decimal(piano.rate);
        mostra(text6, bolli, kImporto);
        mostra(text8, incasso, kImporto);
        mostra(text10, presentazione, kImporto);
        mostra(text12, avviso, kImporto);
        // Exact, both interests as they are: rounded once for the box.
        mostra(text5, text::Rational(bolli + incasso + presentazione + avviso) + m_interessiPrima + m_interessiDopo,
               kTotaleSpese);
    }

    piani::scriviScadenze(plan, core::riepilogo_serie(series).scadenze);
    piani::calcola_quote(plan);
    tx.commit();
    m_calcolato = true;
}

void Ammortamento01::calcola()
{
    const Decimal capitale = piani::leggiCapitale(txtCapitale->text());
    const Decimal tasso = piani::leggiTasso(txtInteresse->text());
    const long long giorni = text3->value().toDate().daysTo(scadenza1->value().toDate());
    m_interessiPrima = core::interessi_giorni(capitale, tasso, giorni);
    mostra(text13, m_interessiPrima, kImporto);
}

void Ammortamento01::pianoAmmortamento()
{
    tbl::Session &s = forms::session();
    const tbl::Lease plan = tbl::Lease::exclusive(s, kPiano);
    tbl::Transaction tx(s);
    piani::calcola_quote(*plan);
    tx.commit();
}

void Ammortamento01::stampaPiano() { stampa(false); }

void Ammortamento01::stampaRiepilogoAnno() { stampa(true); }

void Ammortamento01::stampa(bool annuale)
{
    tbl::Session &s = forms::session();
    // Only the plan this window computed matches the series and the totals
    // shown: before that, `ammortamento` may hold another plan.
    if (core::globals().clcrt == 0 || !m_calcolato) {
        forms::MessageBox::notice(this, QStringLiteral("Attenzione!\n\rInserire almeno una rata.\n\rPremere Calcola Rate"),
                                  QString());
        return;
    }
    if (!forms::MessageBox::ask(this, QStringLiteral("Hai scelto di stampare il piano di ammortamento"),
                                QStringLiteral("I dati sono corretti?\n\rLe opzioni di stampa sono corrette? "))) {
        text2->setFocus();
        return;
    }

    // The print rows: the bill record (opened shared when no bill window
    // holds it) copied once per bill of the series.
    const tbl::Lease cambiale(s, core::tabelle::modulocambiale, core::tabelle::modulocambiale, tbl::OpenMode::Shared,
                              bufferizzata);
    tbl::Cursor *bill = &*cambiale;
    bill->go(1);
    const tbl::Lease righe(s, core::tabelle::stacambiale, core::tabelle::stacambiale, tbl::OpenMode::Exclusive,
                           bufferizzata);
    tbl::Cursor &print = *righe;
    piani::OpzioniStampaPiano o;
    o.calcolatore = true;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime run(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // The print rows and the plan print tables as one change, before the print dialog.
    tbl::Transaction tx(s);
    piani::preparaRighePiano(*bill, aperta(s, kSerie), print, o, run);
    bill->go(1);

    piani::Riepilogo r;
    r.capitale = piani::leggiCapitale(txtCapitale->text());
    r.tasso = piani::leggiTasso(txtInteresse->text());
    r.rate = piani::leggiRate(txtRate->text());
    r.totale = m_tolate;
    r.bollo = text::readNumber(txtBollo->text());
    r.spese = std::array<text::Rational, 4>{text::readNumber(text8->text()), text::readNumber(text10->text()),
                                            text::readNumber(text12->text()), m_interessiPrima};
    {
        // The plan and its print tables closed at the end, whoever opened them.
        tbl::Lease stampa = tbl::Lease::exclusive(s, core::tabelle::pianoammort);
        stampa.closeAtEnd();
        tbl::Lease piano(s, kPiano, kPiano, tbl::OpenMode::Shared);
        piano.closeAtEnd();
        std::optional<tbl::Lease> annuali;
        tbl::Cursor &pa = *stampa;
        piani::riempiPianoammort(pa, print, *piano, r);
        if (annuale) {
            annuali.emplace(s, core::tabelle::pianoammort01, core::tabelle::pianoammort01, tbl::OpenMode::Exclusive,
                            bufferizzata);
            annuali->closeAtEnd();
            piani::riempiPianoammort01(**annuali, pa,
                                       {r.totale.rounded(2), r.capitale, (r.totale - text::Rational(r.capitale)).rounded(2)});
        }
        tx.commit();
    }
    emit tabelleStampaPronte();
    StaPianoAmmort dialogo(this, annuale ? StaPianoAmmort::Configurazione::stapianoammort01
                                         : StaPianoAmmort::Configurazione::stapianoammort);
    dialogo.exec();
}

void Ammortamento01::chiudi()
{
    auto &g = core::globals();
    g.crc0 = text2->text().trimmed().toInt();
    g.crc1 = text::readNumber(impCifre1->text());
    g.crc2 = scadenza1->value().toDate();
    g.crc3 = 5;
    g.abilitafrm = 1;
    closeWindow();
}

} // namespace calculators
