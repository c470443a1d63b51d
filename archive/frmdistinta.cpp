/*
 * Runs the window in which bills are marked, gathered into the table `distinta`, shown and
 * printed. Its handlers work on the cursors of the shared session and on the series named in
 * core::globals(), then call ridisegna() so that the controls follow. onLoad takes the tables the
 * window needs beyond those of the archive window, and chiudi gives them back, so the handlers
 * belong between the two. collegaDistinta ties the window to the archive window, which opens it on
 * request and closes it along with itself.
 */
#include "archive/frmdistinta.h"

#include "archive/archcambiali.h"
#include "archive/cercadebitore.h"
#include "archive/elenchiarchivio.h"
#include "archive/stampearchivio.h"
#include "core/datamodel.h"
#include "core/distinta.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/report/report.h"
#include "platform/table/session.h"

#include "ui_frmdistinta.h"

#include <algorithm>

namespace archive {

namespace t = core::tabelle;
namespace f = core::campi;

namespace {

const QString kForm = QStringLiteral("frmdistinta");
const QString kVisualizza = QStringLiteral("Visualizza Distinta Esistente");
const QString kNascondi = QStringLiteral("Nascondi Distinta");
const QString kVuota = QStringLiteral("La distinta è vuota, inserire gli effetti desiderati e riprovare.");
// The three printouts: the order of `distinta` (empty: record order) and the layout.
struct Modello {
    QString ordine;
    QString layout;
};
const Modello &modello(int indice)
{
    static const Modello modelli[] = {{QString(), QStringLiteral("distinta03")},
                                      {core::indici::datasca, QStringLiteral("distinta04")},
                                      {core::indici::datasca, QStringLiteral("distinta05")}};
    // An index outside the table goes to the nearest end: -1, as from a combo box with no choice,
    // gives distinta03, and 5 would give distinta05.
    return modelli[std::clamp(indice, 0, 2)];
}

} // namespace

// Builds and connects the controls but takes no table itself; that waits for onLoad, where a
// failure can still be undone.
FrmDistinta::FrmDistinta(QWidget *parent)
    : forms::Window(parent, kForm, QStringLiteral("Gestione Distinta"), Options{.modal = false}),
      m_output(std::make_unique<report::Output>(report::withDialog()))
{
    Ui::FrmDistinta ui;
    ui.setupUi(this);
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Gestione Distinta"));

    grid1 = ui.Grid1;
    colonneSerie(*grid1);
    grid2 = ui.Grid2;
    colonneCambiali(*grid2);
    grid2->addColumn(QStringLiteral("Distinta"), f::inpresent, 60);
    grid2->addColumn(QStringLiteral("Presentata"), f::presentato, 76);
    grid3 = ui.Grid3;
    grid3->setRecordSource(t::distinta);
    grid3->addColumn(QStringLiteral("N."), f::numprogr, 40);
    grid3->addColumn(QStringLiteral("Importo"), f::cmbimporto, 90, false, QStringLiteral("9,999,999.99"));
    grid3->addColumn(QStringLiteral("Piazza Pagamento"), f::cmbpiazza, 230);
    grid3->addColumn(QStringLiteral("Scadenza"), f::cmbscadenz, 80);
    grid3->addColumn(QStringLiteral("Debitore"), f::cmbdebitor, 250);
    for (forms::Grid *g : {grid1, grid2, grid3}) {
        g->setReadOnly(true);
        g->setMinimumHeight(220);
    }
    grid1->setMinimumWidth(440);
    grid2->setMinimumWidth(620);
    // In place of the two lists, as wide as they are together.
    grid3->setMinimumWidth(440 + 620 + 8);
    // The two views hold the same room: a hidden list keeps its place in the
    // layout, so the other controls stay where they are in either view.
    for (forms::Grid *g : {grid1, grid2, grid3}) {
        QSizePolicy p = g->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        g->setSizePolicy(p);
    }
    // This flag is the only record of which view is on show: mostraDistinta reads it, so it must
    // be set explicitly before the first click.
    grid3->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{ui.Text1, ui.Text16, ui.Combo1})
        w->setMinimumWidth(130);

    ui.Text1->bind(t::archbendeb, f::deb_cf);
    ui.Text2->bind(t::archbendeb, f::pariva);
    ui.Text1->setReadOnly(true);
    ui.Text2->setReadOnly(true);
    campiCambiale({{ui.Text4, f::beneficiar}, {ui.Text5, f::scadenza}, {ui.Text6, f::dom_nome},
                   {ui.Text7, f::deb_nome}, {ui.Text8, f::deb_ind}, {ui.Text9, f::deb_cap},
                   {ui.Text10, f::deb_citta}, {ui.Text11, f::deb_prov}, {ui.Text12, f::imp_cifre},
                   {ui.Text13, f::bancainca}, {ui.Text14, f::datapresen}});
    ui.Text13->setMaxLength(50);

    check1 = ui.Check1;
    check1->onClick([this] { segna(); });
    text15 = ui.Text15;
    text15->onLostFocus([this] { bancaLasciata(); });
    text16 = ui.Text16;
    text16->setKind(forms::ValueKind::Date);
    text3 = ui.Text3;
    text3->onSearch([this](const QString &testo) { cerca(testo); });
    combo1 = ui.Combo1;

    command1 = ui.Command1;
    command2 = ui.Command2;
    command3 = ui.Command3;
    command4 = ui.Command4;
    command4->setIcon(forms::icon(QStringLiteral("print")));
    command5 = ui.Command5;
    command5->setIcon(forms::icon(QStringLiteral("preview")));
    command6 = ui.Command6;
    command6->setIcon(forms::icon(QStringLiteral("exit")));

    grid1->onClick([this] { selezionaSerie(); });
    grid1->onHeaderClick([this](int colonna) { ordinaSerie(colonna); });
    // Moving in the list changes the current bill without passing through another handler, so the
    // mark box is brought into line here.
    grid2->onRowChanged([this] { ridisegna(); });
    command1->onClick([this] { prepara(); });
    command2->onClick([this] { mostraDistinta(); });
    command3->onClick([this] { elimina(); });
    command4->onClick([this] { stampa(false); });
    command5->onClick([this] { stampa(true); });
    command6->onClick([this] { chiudi(); });
    setExitButton(command6);
}

FrmDistinta::~FrmDistinta()
{
    // Only "Chiudi" closes what the window opened.
    for (tbl::Lease &l : m_aperte)
        l.keep();
}

// Copies into the object made by the constructor, so m_output is never null and the next print
// uses the new settings.
void FrmDistinta::setOutput(const report::Output &output) { *m_output = output; }

void FrmDistinta::onLoad()
{
    tbl::Session &s = forms::session();
    // Set on the session, not on a single cursor, and not put back when this window closes.
    s.settings().deletedHidden = true;
    // A step that fails closes again what this opened.
    std::vector<tbl::Lease> aperte;
    aperte.push_back(core::prendiTabella(s, t::distinta, tbl::OpenMode::Exclusive, tbl::Buffering::Table));
    aperte.push_back(core::prendiTabella(s, t::config, tbl::OpenMode::Shared, tbl::Buffering::Table));
    // The archive window's tables, as it holds them.
    s.cursor(t::archbendeb).clearFilter();
    s.cursor(t::archcambiali).clearFilter();
    // The hand-over comes last because until here the local vector owns the leases: an exception
    // in an earlier step destroys it and releases them, and m_aperte never holds half a set.
    for (tbl::Lease &l : aperte)
        m_aperte.push_back(std::move(l));
}

// Refills the window on each call: the bank from the config table, the date from today and the
// series from the first record. Only the list of models is filled once.
void FrmDistinta::onGotFocus()
{
    // Without this test each call would add the three models again and put the user's choice back
    // to the first.
    if (combo1->count() == 0) {
        combo1->addItems({QStringLiteral("Modello 1"), QStringLiteral("Modello 2"), QStringLiteral("Modello 3")});
        combo1->setCurrentIndex(0);
    }
    tbl::Session &s = forms::session();
    const forms::RecordBinding banca(t::config, core::config::kBancaDistinta, f::descriz);
    text15->setText(banca.read().toText().trimmed());
    text16->setValue(forms::Value(QDate::currentDate()));
    s.cursor(t::archbendeb).goTop();
    core::Globals &g = core::globals();
    // The same three globals are what segna and prepara later pass to filtraSerie to bring this
    // series back.
    mostraSerie(s, g.dstbenef, g.dstdebit, g.dstcodcamb);
    // The series' first bill current: the mark box must not act on a bill
    // the list does not show.
    primaCambiale(s.cursor(t::archcambiali));
    ridisegna();
}

// Does nothing when there is no series, so the globals and the bills on show stay as they were.
// Otherwise it follows the steps of onGotFocus, but from the series now current instead of the
// first.
void FrmDistinta::selezionaSerie()
{
    tbl::Session &s = forms::session();
    if (s.cursor(t::archbendeb).count(true) == 0)
        return;
    core::Globals &g = core::globals();
    mostraSerie(s, g.dstbenef, g.dstdebit, g.dstcodcamb);
    primaCambiale(s.cursor(t::archcambiali));
    ridisegna();
}

// Redraws only when ordinaElencoSerie reports true; otherwise the click changes nothing on show.
void FrmDistinta::ordinaSerie(int colonna)
{
    if (ordinaElencoSerie(forms::session(), colonna))
        ridisegna();
}

// The click has already changed the box, so the code tries to bring the bill into line with it. If
// segnaPerDistinta refuses a tick, the user may cancel the earlier presentation; a refused untick
// asks nothing. Each path ends in ridisegna, which sets the box from the stored mark: after a tick
// answered with No, the box shows what the record holds and not what was clicked.
void FrmDistinta::segna()
{
    tbl::Session &s = forms::session();
    tbl::Cursor &cambiale = s.cursor(t::archcambiali);
    const bool spuntata = check1->isChecked();
    // The eof test comes first so that segnaPerDistinta is not called without a current bill.
    if (cambiale.eof() || core::segnaPerDistinta(cambiale, spuntata)) {
        ridisegna();
        return;
    }
    if (spuntata
        && forms::MessageBox::ask(this, QStringLiteral("ATTENZIONE!"),
                                  QStringLiteral("Questa cambiale risulta già presentata in banca!\n\r"
                                                 "Si desidera anullare la presentazione precedente?"))) {
        try {
            core::annullaPresentazione(cambiale);
        } catch (...) {
            // Redraws before passing the error on, or the box would go on showing the click
            // instead of the record.
            ridisegna();
            throw;
        }
        const core::Globals &g = core::globals();
        // Applies the filter of the series on show again after the cancellation. Unlike prepara,
        // this does not call primaCambiale, so the code here does not itself go back to the first
        // bill.
        filtraSerie(cambiale, g.dstbenef, g.dstdebit, g.dstcodcamb);
    }
    ridisegna();
}

void FrmDistinta::prepara()
{
    if (!forms::MessageBox::ask(this, QStringLiteral("Hai scelto di preparare e stampare la distinta"),
                                QStringLiteral("La banca di e la data di presentazione sono corretti - Vuoi continuare?")))
        return;
    tbl::Session &s = forms::session();
    // The series on show and its first bill stay current: the visit over
    // the whole archive must not leave another series' bill under the mark
    // box. So also after a preparation that failed and was rolled back.
    auto mostraSerieCorrente = [&] {
        // The globals are read when the lambda runs, after the preparation, not when it is
        // defined.
        const core::Globals &g = core::globals();
        tbl::Cursor &cambiali = s.cursor(t::archcambiali);
        filtraSerie(cambiali, g.dstbenef, g.dstdebit, g.dstcodcamb);
        primaCambiale(cambiali);
        ridisegna();
    };
    try {
        // Bank and date are taken from the boxes as they stand, which are the values the question
        // has just asked the user to confirm.
        core::preparaDistinta(s, text15->text().trimmed(), text16->value().toDate());
    } catch (...) {
        mostraSerieCorrente();
        // The error still reaches the caller; only the view is put right first.
        throw;
    }
    mostraSerieCorrente();
}

// Switches between the two views. At the start grid3 is hidden, so mostra is true: the two lists
// go, the prepared list appears and the button offers kNascondi; the next click reverses all this.
// isHidden() reads the grid's own flag, whereas isVisible() would also be false whenever the
// window itself is not on show.
void FrmDistinta::mostraDistinta()
{
    const bool mostra = grid3->isHidden();
    grid1->setVisible(!mostra);
    grid2->setVisible(!mostra);
    grid3->setVisible(mostra);
    command2->setText(mostra ? kNascondi : kVisualizza);
    ridisegna();
}

void FrmDistinta::elimina()
{
    if (!forms::MessageBox::ask(this, QStringLiteral("Hai scelto di eliminare i dati dalla distinta esistente "),
                                QStringLiteral("Vuoi continuare?")))
        return;
    core::svuotaDistinta(forms::session());
    ridisegna();
}

// Print and preview share this path, so both use the same model, order and rows; only a real print
// asks for confirmation.
void FrmDistinta::stampa(bool anteprima)
{
    tbl::Cursor &righe = forms::session().cursor(t::distinta);
    // Tested before the question, so the user is not asked to confirm the printing of an empty
    // list.
    if (righe.count(true) == 0) {
        forms::MessageBox::notice(this, kVuota, QStringLiteral("Attenzione!"));
        return;
    }
    if (!anteprima
        && !forms::MessageBox::ask(this, QStringLiteral("Hai scelto di stampare la distinta"),
                                   QStringLiteral("I dati sono corretti - Vuoi continuare?")))
        return;
    const Modello &m = modello(combo1->currentIndex());
    // The cursor is shared and keeps its order after a print. Without the clearing, Modello 1
    // printed after Modello 2 would come out by datasca instead of in record order.
    if (m.ordine.isEmpty())
        righe.clearOrder();
    else
        righe.setOrder(m.ordine);
    // Which record is first depends on the order, so the move has to follow its choice.
    righe.goTop();
    ridisegna();
    report::RunOptions options;
    options.parent = this;
    // The preview is built from the printer of the same m_output, so what setOutput supplies
    // affects both ways.
    report::print(report::layoutFileName(core::globals().cartellaProgramma(), m.layout), righe,
                  anteprima ? report::toPreview(m_output->printer) : *m_output, options);
}

// A search that was not carried out leaves the window untouched. Any other result redraws it, but
// only a hit goes on to selezionaSerie to show the bills of the series found.
void FrmDistinta::cerca(const QString &testo)
{
    const EsitoRicerca esito = cercaDebitore(forms::session(), testo);
    if (esito == EsitoRicerca::NonEseguita)
        return;
    ridisegna();
    if (esito == EsitoRicerca::Trovata)
        selezionaSerie();
}

// Stores the bank as soon as the box is left, in the same config record from which onGotFocus
// reads it back.
void FrmDistinta::bancaLasciata()
{
    const forms::RecordBinding banca(t::config, core::config::kBancaDistinta, f::descriz);
    banca.write(forms::Value(text15->text().trimmed()));
}

void FrmDistinta::ridisegna()
{
    refresh();
    // The mark box shows the current bill's mark; with no bill it has nothing to mark.
    tbl::Cursor *c = forms::session().find(t::archcambiali);
    // find() may give null, unlike the reference taken from cursor() elsewhere, so the redraw also
    // copes with the table not being there. This flag also guards the reading of the row below,
    // which needs a current record.
    const bool cambiale = c && !c->eof();
    check1->setEnabled(cambiale);
    check1->setChecked(cambiale && core::rigaCorrente<core::CambialeArchiviata>(*c).inpresent);
}

void FrmDistinta::chiudi()
{
    // Also when the archive window closes it: the bank being typed is kept.
    finishPendingField();
    // The pending field must be finished before this call: bancaLasciata writes to the config
    // table, whose lease is among those in m_aperte. The window itself closes last.
    core::chiudiTabelle(forms::session(), m_aperte);
    closeWindow();
}

// Both connections use the archive window as context, so they end with it and the captured
// reference cannot outlive it.
void collegaDistinta(ArchCambiali &archivio)
{
    // The two lambdas share one pointer, so the closing handler sees the window that the opening
    // handler made. The QPointer inside turns null by itself when that window is deleted.
    auto aperta = std::make_shared<QPointer<FrmDistinta>>();
    QObject::connect(&archivio, &ArchCambiali::preparaDistintaRichiesta, &archivio, [&archivio, aperta] {
        // A closed window may still exist while its deleteLater waits. It is no longer visible, so
        // a new request then makes a fresh window instead of raising the old one.
        if (FrmDistinta *d = *aperta; d && d->isVisible()) {
            d->raise();
            d->activateWindow();
            return;
        }
        auto *d = new FrmDistinta(&archivio);
        *aperta = d;
        // The signal comes from the window itself, so deletion is put off until control is back in
        // the event loop. A window that showWindow did not open is disposed of separately just
        // below.
        QObject::connect(d, &forms::Window::closed, d, &QObject::deleteLater);
        if (!d->showWindow())
            d->deleteLater();
    });
    QObject::connect(&archivio, &ArchCambiali::chiusuraInCorso, &archivio, [aperta] {
        // The isClosing() test keeps chiudi from being started a second time on a window already
        // on its way out.
        if (FrmDistinta *d = *aperta; d && d->isVisible() && !d->isClosing())
            d->chiudi();
    });
}

} // namespace archive
