/*
 * Prints archived bills on paper or to a file by filling a work table and running a report layout
 * over it. A row picked in the series list, or found by the search, gives the series key; a print
 * button turns that key, or a month, into a filter, and the same filter object feeds the fill.
 * State passes between the handlers through the session's cursors and the globals. Cursors are
 * looked up by table name, so `onLoad` has to have opened the tables before a handler runs.
 */
#include "archive/stamcambiali.h"

#include "archive/cercadebitore.h"
#include "archive/elenchiarchivio.h"
#include "archive/stampearchivio.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "core/starchivio.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/report/report.h"
#include "platform/table/session.h"

#include "ui_stamcambiali.h"

#include <QDate>

namespace archive {

namespace t = core::tabelle;
namespace f = core::campi;

namespace {
const QString kForm = QStringLiteral("stamcambiali");
// This and the next name are layouts, not tables: `stampaTotale` runs both over the rows of
// `starchivio`.
const QString kTotale = QStringLiteral("starchiviotot");
const QString kTotaleScadenza = QStringLiteral("starchiviototsc");
const QString kSenzaSerie = QStringLiteral("Nessuna serie selezionata: non c'è niente da stampare.");
}

StamCambiali::StamCambiali(QWidget *parent)
    : forms::Window(parent, kForm, QStringLiteral("Stampe"), Options{.modal = true, .movable = true}),
      m_output(std::make_unique<report::Output>(report::withDialog()))
{
    Ui::StamCambiali ui;
    ui.setupUi(this);
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Stampe"));

    grid1 = ui.Grid1;
    colonneCambiali(*grid1);
    grid2 = ui.Grid2;
    grid2->setRecordSource(t::archbendeb);
    grid2->addColumn(QStringLiteral("Debitore"), f::deb_nome, 170);
    grid2->addColumn(QStringLiteral("Cod. Fisc:"), f::deb_cf, 130);
    grid2->addColumn(QStringLiteral("P. IVA"), f::pariva, 100);
    for (forms::Grid *g : {grid1, grid2}) {
        g->setReadOnly(true);
        g->setMinimumSize(440, 220);
    }
    ui.Text1->bind(t::archbendeb, f::beneficiar);
    ui.Text2->bind(t::archbendeb, f::deb_nome);
    ui.Text3->bind(t::archbendeb, f::deb_cf);
    ui.Text4->bind(t::archbendeb, f::pariva);
    text5 = ui.Text5;
    text5->onSearch([this](const QString &testo) { cerca(testo); });

    spinner1 = ui.Spinner1;
    spinner1->setRanges(1, 12);
    spinner2 = ui.Spinner2;
    spinner2->setTypedRange(2010, 2200);
    // The arrows go further than typing: 2250 can be reached by steps but is outside the typed
    // range.
    spinner2->setArrowRange(2010, 2300);

    command1 = ui.Command1;
    command2 = ui.Command2;
    command3 = ui.Command3;
    command4 = ui.Command4;
    for (forms::Button *b : {command1, command2, command3, command4})
        b->setIcon(forms::icon(QStringLiteral("print")));
    command5 = ui.Command5;
    command5->setIcon(forms::icon(QStringLiteral("exit")));

    grid2->onClick([this] { selezionaSerie(); });
    // Sorting moves the current row to the top of the list but leaves the filter of `archcambiali`
    // alone, so the bills shown stay those of the earlier series until a row is selected.
    grid2->onHeaderClick([this](int colonna) {
        if (colonna != 0)
            return;
        tbl::Cursor &serie = forms::session().cursor(t::archbendeb);
        serie.setOrder(core::indici::nomedeb);
        serie.goTop();
        refresh();
    });
    command1->onClick([this] { stampaSerie(); });
    command2->onClick([this] { stampaPerScadenza(); });
    command3->onClick([this] { stampaTotale(1); });
    command4->onClick([this] { stampaTotale(2); });
    command5->onClick([this] { chiudi(); });
    setExitButton(command5);
}

StamCambiali::~StamCambiali()
{
    // Only "Chiudi" closes what the window opened.
    for (tbl::Lease &l : m_aperte)
        l.keep();
}

void StamCambiali::setOutput(const report::Output &output) { *m_output = output; }

void StamCambiali::onLoad()
{
    tbl::Session &s = forms::session();
    s.settings().deletedHidden = true;
    core::Globals &g = core::globals();
    // A table that fails to open closes again what this opened.
    std::vector<tbl::Lease> aperte;
    // The order of this list counts: positions 2 and 3 are read below for the two flags.
    for (const QString &nome : {t::archcambiali, t::archbendeb, t::stascadenze, t::starchivio})
        aperte.push_back(core::prendiTabella(s, nome, tbl::OpenMode::Exclusive, tbl::Buffering::Table));
    g.forminuso = aperte.at(2).opened() ? 1 : 0;   // as it went for `stascadenze`
    g.formuso = aperte.at(3).opened() ? 1 : 0;
    // The window takes the leases over once all four tables are open; from then on `chiudi` has
    // them to close.
    for (tbl::Lease &l : aperte)
        m_aperte.push_back(std::move(l));
}

// Runs at each focus gain, so a month and year chosen earlier give way to today's.
void StamCambiali::onGotFocus()
{
    const QDate oggi = QDate::currentDate();
    spinner1->setValue(oggi.month());
    spinner2->setValue(oggi.year());
}

void StamCambiali::selezionaSerie()
{
    tbl::Session &s = forms::session();
    tbl::Cursor &serie = s.cursor(t::archbendeb);
    // With no series to select, the globals, the filter and the work table keep what they had.
    if (serie.count(true) == 0)
        return;
    core::Globals &g = core::globals();
    const tbl::Filter serieScelta = mostraSerie(s, g.benef, g.debit, g.codcamb);
    primaCambiale(s.cursor(t::archcambiali));
    refresh();
    // The fill gets the very filter the list is showing, so the work table and the list agree on
    // the rows.
    core::riempiStarchivio(s.cursor(t::archcambiali), serieScelta);
}

// A search without a match leaves `archbendeb` at end of file, which is how a missing selection is
// recognised here.
bool StamCambiali::serieCorrente()
{
    tbl::Cursor &serie = forms::session().cursor(t::archbendeb);
    if (!serie.eof())
        return true;
    forms::MessageBox::notice(this, kSenzaSerie);
    return false;
}

void StamCambiali::stampa(const QString &layout, const QString &tabella)
{
    tbl::Session &s = forms::session();
    tbl::Cursor &c = s.cursor(tabella);
    c.goTop();
    report::RunOptions options;
    options.parent = this;
    report::print(report::layoutFileName(core::globals().cartellaProgramma(), layout), c, *m_output, options);
}

void StamCambiali::stampaSerie()
{
    if (!serieCorrente())
        return;
    // Refills even if the series was already selected, because a debtor printout may have left its
    // own rows in the shared `starchivio`.
    selezionaSerie();
    stampa(t::starchivio, t::starchivio);
}

// Needs no current series, as it reads the whole archive. The month's filter replaces the series
// filter and stays on the list after printing.
void StamCambiali::stampaPerScadenza()
{
    tbl::Session &s = forms::session();
    tbl::Cursor &cambiali = s.cursor(t::archcambiali);
    const tbl::Filter nelMese = scadenzaNelMese(cambiali, spinner1->value(), spinner2->value());
    cambiali.setFilter(nelMese);
    cambiali.goTop();
    core::riempiStascadenze(cambiali, nelMese);
    refresh();
    stampa(t::stascadenze, t::stascadenze);
}

void StamCambiali::stampaTotale(int layout)
{
    if (!serieCorrente())
        return;
    tbl::Session &s = forms::session();
    tbl::Cursor &serie = s.cursor(t::archbendeb);
    core::Globals &g = core::globals();
    const core::TestataSerie testata = core::rigaCorrente<core::TestataSerie>(serie);
    // Brought to the form that `cambialiDelDebitore` gives each row before comparing: "  rossi
    // mario " becomes "ROSSI MARIO".
    g.debit = testata.deb_nome.trimmed().toUpper();
    g.codfisc = testata.deb_cf.trimmed().toUpper();
    tbl::Cursor &cambiali = s.cursor(t::archcambiali);
    // The debtor filter goes to the fill alone, so the list is left showing bills of all series.
    cambiali.clearFilter();
    cambiali.clearOrder();
    // The filter compares through the session while the fill runs, so the setting must be on for
    // the whole fill. It is off afterwards, whatever it was before.
    s.settings().exact = true;
    core::riempiStarchivio(cambiali, cambialiDelDebitore(cambiali, g.debit, g.codfisc));
    s.settings().exact = false;
    refresh();
    stampa(layout == 1 ? kTotale : kTotaleScadenza, t::starchivio);
    if (layout == 2)
        s.cursor(t::starchivio).clearOrder();
}

void StamCambiali::cerca(const QString &testo)
{
    const EsitoRicerca esito = cercaDebitore(forms::session(), testo);
    if (esito == EsitoRicerca::NonEseguita)
        return;
    // A failed search has moved the series cursor too, so the lists are redrawn before the outcome
    // is looked at.
    refresh();
    if (esito == EsitoRicerca::Trovata)
        selezionaSerie();
}

void StamCambiali::chiudi()
{
    // Has to come before the window goes, since the destructor leaves the tables open.
    core::chiudiTabelle(forms::session(), m_aperte);
    closeWindow();
}

} // namespace archive
