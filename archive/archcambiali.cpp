#include "archive/archcambiali.h"

#include "archive/cercadebitore.h"
#include "archive/elenchiarchivio.h"
#include "archive/stamcambiali.h"
#include "archive/stampearchivio.h"
#include "core/archiviazione.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/application.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/table/session.h"

#include "ui_archcambiali.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace archive {

namespace t = core::tabelle;
namespace f = core::campi;

namespace {

const QString kTitoloElimina = QStringLiteral("Hai scelto di cancellare questa serie di cambiali");
const QString kTestoElimina =
    QStringLiteral("Le cambiali selezionate saranno eliminate definitivamente - Vuoi continuare? ");

// The tables of the window, in the order they are opened.
const QStringList &tabelleArchivio()
{
    static const QStringList nomi{t::archcambiali, t::archbendeb, t::stascadenze};
    return nomi;
}

} // namespace

ArchCambiali::ArchCambiali(QWidget *parent) : ArchCambiali(parent, Variante{}) {}

ArchCambiali::ArchCambiali(QWidget *parent, const Variante &variante)
    : forms::Window(parent, t::archcambiali, QStringLiteral("Archivio Cambiali"),
                    Options{.modal = true, .movable = variante.mobile}),
      m_variante(variante)
{
    Ui::ArchCambiali ui;
    ui.setupUi(this);
    setObjectName(t::archcambiali);
    setWindowTitle(QStringLiteral("Archivio Cambiali"));

    grid1 = ui.Grid1;
    colonneSerie(*grid1);
    grid2 = ui.Grid2;
    colonneCambiali(*grid2);
    grid2->addColumn(QStringLiteral("Inc."), f::incasso, 36);
    grid2->addColumn(QStringLiteral("Prot."), f::protesto, 36);
    for (forms::Grid *g : {grid1, grid2}) {
        g->setReadOnly(true);
        g->setCellSelection(m_variante.selezioneCelle);
        g->setMinimumHeight(220);
    }
    grid1->setMinimumWidth(440);
    grid2->setMinimumWidth(560);

    ui.Text1->bind(t::archbendeb, f::beneficiar);
    ui.Text2->bind(t::archbendeb, f::deb_nome);
    ui.Text1->setReadOnly(true);
    ui.Text2->setReadOnly(true);
    campiCambiale({{ui.Text4, f::beneficiar}, {ui.Text5, f::scadenza}, {ui.Text6, f::dom_nome},
                   {ui.Text7, f::deb_nome}, {ui.Text8, f::deb_ind}, {ui.Text9, f::deb_cap},
                   {ui.Text10, f::deb_citta}, {ui.Text11, f::deb_prov}, {ui.Text12, f::deb_cf},
                   {ui.Text13, f::pariva}, {ui.Text14, f::imp_cifre}});
    ui.Text12->setVisible(m_variante.datiFiscali);
    ui.Label13->setVisible(m_variante.datiFiscali);
    ui.Text13->setVisible(m_variante.datiFiscali);
    ui.Label14->setVisible(m_variante.datiFiscali);
    ui.Label17->setText(m_variante.etichettaBanca);

    // The status fields: each change is written to the table at once.
    check1 = ui.Check1;
    check1->bind(t::archcambiali, f::incasso);
    check1->onClick([this] { commitCambiali(); });
    check1->onLostFocus([this] { commitCambiali(); });
    check2 = ui.Check2;
    check2->bind(t::archcambiali, f::protesto);
    check2->onClick([this] { commitCambiali(); });
    text15 = ui.Text15;
    text15->bind(t::archcambiali, f::dataincpro);
    text16 = ui.Text16;
    text16->bind(t::archcambiali, f::bancainca);
    text16->setMaxLength(50);
    text17 = ui.Text17;
    text17->bind(t::archcambiali, f::datapresen);
    for (forms::TextBox *box : {text15, text16, text17}) {
        box->onLostFocus([this] { commitCambiali(); });
        box->onClick([this] { commitCambiali(); });
    }

    text3 = ui.Text3;
    text3->onSearch([this](const QString &testo) { cerca(testo); });
    text3->setVisible(m_variante.cercaDebitore);
    ui.Label4->setVisible(m_variante.cercaDebitore);

    command1 = ui.Command1;
    command2 = ui.Command2;
    command2->setText(m_variante.testoStampe);
    command3 = ui.Command3;
    command3->setText(m_variante.testoDistinta);
    if (m_variante.immaginiPulsanti) {
        command2->setIcon(forms::icon(QStringLiteral("print")));
        command3->setIcon(forms::icon(QStringLiteral("open")));
    }
    command4 = ui.Command4;
    command4->setIcon(forms::icon(QStringLiteral("exit")));

    grid1->onClick([this] { selezionaSerie(); });
    if (m_variante.selezionaAlMovimento) {
        grid1->onRowChanged([this] { selezionaSerie(); });
        // A move to another column of the same row selects as well (the
        // list's own moves to the cursor's row keep their column).
        connect(grid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
                forms::guarded([this](const QModelIndex &ora, const QModelIndex &prima) {
                    if (ora.isValid() && prima.isValid() && ora.row() == prima.row() && ora.column() != prima.column())
                        selezionaSerie();
                }, this));
    }
    grid1->onHeaderClick([this](int colonna) { ordinaSerie(colonna); });
    grid2->onRowChanged([this] { ridisegna(); });
    command1->onClick([this] { eliminaSerie(); });
    command2->onClick([this] { stampe(); });
    command3->onClick([this] { emit preparaDistintaRichiesta(); });
    command4->onClick([this] { chiudi(); });
    setExitButton(command4);
}

ArchCambiali::~ArchCambiali() = default;

void ArchCambiali::onLoad()
{
    tbl::Session &s = forms::session();
    s.settings().deletedHidden = true;
    // The six globals of the window are members of the one struct of
    // globals: declared already, and their values stay.

    // Each table exclusively; one found open (left so by the older variant)
    // is taken as it is. A step that fails closes again what this opened;
    // once open, the tables stay open until "Chiudi" closes them.
    std::vector<tbl::Lease> aperte;
    for (const QString &nome : tabelleArchivio())
        aperte.push_back(core::prendiTabella(s, nome, tbl::OpenMode::Exclusive));
    s.cursor(t::archbendeb).pack();
    s.cursor(t::archcambiali).pack();
    s.cursor(t::archcambiali).setBuffering(tbl::Buffering::Table);
    s.cursor(t::archbendeb).setBuffering(tbl::Buffering::Table);
    s.cursor(t::stascadenze).setBuffering(tbl::Buffering::None);
    for (tbl::Lease &l : aperte)
        l.keep();
}

void ArchCambiali::onGotFocus()
{
    tbl::Session &s = forms::session();
    tbl::Cursor &serie = s.cursor(t::archbendeb);
    serie.goTop();
    core::Globals &g = core::globals();
    mostraSerie(s, g.dstbenef, g.dstdebit, g.dstcodcamb);
    tbl::Cursor &cambiali = s.cursor(t::archcambiali);
    // A bill the new filter hides must not stay current: the status fields
    // would edit a bill the list does not show.
    const std::vector<int> &visibili = cambiali.visibleRows();
    if (cambiali.eof() || std::find(visibili.begin(), visibili.end(), cambiali.recno()) == visibili.end())
        primaCambiale(cambiali);
    ridisegna();
}

void ArchCambiali::selezionaSerie()
{
    tbl::Session &s = forms::session();
    tbl::Cursor &serie = s.cursor(t::archbendeb);
    if (serie.count(true) == 0)
        return;
    core::Globals &g = core::globals();
    mostraSerie(s, g.benef, g.debit, g.codcamb);
    primaCambiale(s.cursor(t::archcambiali));
    ridisegna();
}

void ArchCambiali::ordinaSerie(int colonna)
{
    if (ordinaElencoSerie(forms::session(), colonna))
        ridisegna();
}

void ArchCambiali::eliminaSerie()
{
    if (!forms::MessageBox::ask(this, kTitoloElimina, kTestoElimina))
        return;
    tbl::Session &s = forms::session();
    tbl::Cursor &serie = s.cursor(t::archbendeb);
    if (serie.eof())
        return;
    tbl::Cursor &cambiali = s.cursor(t::archcambiali);
    const int cambialeCorrente = cambiali.recno();
    const QDateTime codicecamb = core::rigaCorrente<core::TestataSerie>(serie).codicecamb;
    try {
        // The header and its bills go together or not at all: a series
        // whose header is gone and whose bills stay could never be reached
        // from this window again.
        tbl::Transaction tx(s);
        serie.deleteRow();
        serie.commit();
        // The bills go by the print run's date and time alone, whoever they name.
        core::rimuoviCambialiSerie(cambiali, codicecamb);
        tx.commit();
    } catch (...) {
        // Rolled back: the series is shown again as it is in the tables.
        ridisegna();
        throw;
    }
    // The series after it in the list becomes current (none after it:
    // none). The bills list, still on the deleted series, shows nothing; a
    // bill the list still shows stays current, a deleted one never does.
    serie.skip(1);
    const std::vector<int> &visibili = cambiali.visibleRows();
    if (cambialeCorrente <= cambiali.recordCount() && !cambiali.isDeletedAt(cambialeCorrente)
        && std::find(visibili.begin(), visibili.end(), cambialeCorrente) != visibili.end())
        cambiali.go(cambialeCorrente);
    else
        primaCambiale(cambiali);
    ridisegna();
}

void ArchCambiali::cerca(const QString &testo)
{
    switch (cercaDebitore(forms::session(), testo)) {
    case EsitoRicerca::NonEseguita:
        return;
    case EsitoRicerca::Trovata:
        ridisegna();
        selezionaSerie();
        return;
    case EsitoRicerca::NonTrovata:
        ridisegna();
        return;
    }
}

void ArchCambiali::stampe()
{
    StamCambiali finestra(this);
    finestra.exec();
}

void ArchCambiali::commitCambiali()
{
    tbl::Session &s = forms::session();
    if (tbl::Cursor *c = s.find(t::archcambiali); c && !c->eof() && c->hasPending()) {
        try {
            // The table is buffered as a whole: whatever rows are pending
            // are written together.
            tbl::Transaction tx(s);
            c->commit();
            tx.commit();
        } catch (...) {
            ridisegna();
            throw;
        }
    }
    ridisegna();
}

void ArchCambiali::ridisegna()
{
    refresh();
    // The status fields edit the current bill; with none there is nothing to tick.
    tbl::Cursor *c = forms::session().find(t::archcambiali);
    const bool cambiale = c && !c->eof() && !c->isDeleted();
    for (QWidget *w : std::initializer_list<QWidget *>{check1, check2, text15, text16, text17})
        w->setEnabled(cambiale);
}

void ArchCambiali::chiudi()
{
    emit chiusuraInCorso();
    tbl::Session &s = forms::session();
    if (m_variante.chiudeTabelle) {
        for (const QString &nome : {t::archcambiali, t::archbendeb})
            if (tbl::Cursor *c = s.find(nome))
                c->setBuffering(tbl::Buffering::None);
        for (const QString &nome : {t::archbendeb, t::archcambiali}) {
            if (tbl::Cursor *c = s.find(nome)) {
                c->pack();
                s.close(nome);
            }
        }
        if (s.isOpen(t::stascadenze))
            s.close(t::stascadenze);
    }
    closeWindow();
}

} // namespace archive
