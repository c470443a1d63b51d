#include "registries/anagraficaclie.h"

#include "core/datamodel.h"
#include "core/scheda.h"
#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/table/session.h"

#include "ui_anagraficaclie.h"

#include <QDir>

namespace registries {

namespace c = core::campi;

namespace {

// The stem of the guarantors' tax codes (codfisc1, codfisc2; the debtor's is codfisc0).
const QString kCodfisc = QStringLiteral("codfisc");

} // namespace

AnagraficaClie::AnagraficaClie(QWidget *parent)
    : Registro(parent, {.formName = QStringLiteral("Anagrafica"),
                        .caption = QStringLiteral("Archivio Debitori"),
                        .alias = core::tabelle::clieana,
                        .campoCodice = c::deb_cod,
                        .campoNome = c::nome,
                        .tagCodice = core::indici::deb_cod,
                        .tagNome = core::indici::nnome,
                        .titoloConferma = QStringLiteral("Gestione Clienti"),
                        .testoConferma = QStringLiteral("Hai scelto di inserire un nuovo debitore nell'archivio"),
                        .testoVuoto = QStringLiteral("Inserire un nuovo debitore"),
                        .pronto = &core::Globals::daticlieana})
{
    Ui::Anagrafica ui;
    ui.setupUi(this);
    QList<Inserimento> inserimenti{
        {c::cap, QStringLiteral("99999")}, {c::prov, QStringLiteral("!!")},
        {c::telpriv, QString(), 12},       {c::teluff, QString(), 12},
        {c::telcell1, QString(), 12},      {c::codfisc0, QString(), 16, true},
        {c::pariva, QString(), 20},
    };
    // The guarantors' fields: as the debtor's; guarantor 1's mobile takes 10.
    for (int g = 1; g <= 2; ++g)
        inserimenti += {{c::garante(c::cap, g), QStringLiteral("99999")},
                        {c::garante(c::prov, g), QStringLiteral("!!")},
                        {c::garante(c::telpriv, g), QString(), 12},
                        {c::garante(c::teluff, g), QString(), 12},
                        {c::garante(c::telcell1, g), QString(), g == 1 ? 10 : 12},
                        {c::garante(kCodfisc, g), QString(), 16, true},
                        {c::garante(c::pariva, g), QString(), 20}};
    prepara({ui.Grid1, ui.txtCodice, ui.cmdAggiungi, ui.cmdCompila, ui.cmdFine}, inserimenti);
    ui.varie->setMinimumHeight(ui.varie->fontMetrics().lineSpacing() * 6);
    check1 = ui.Check1;
    check2 = ui.Check2;
    check3 = ui.Check3;
    check4 = ui.Check4;
    ui.cmdStampa->setIcon(forms::icon(QStringLiteral("print")));
    ui.cmdStampa->onClick([this] { stampaScheda(); });
}

void AnagraficaClie::apertura()
{
    auto &g = core::globals();
    // deb1cod, par_iva and the use flags stay as they are.
    for (QString *s : {&g.debnome, &g.debcf, &g.debind, &g.debcitta, &g.debcap, &g.debprov, &g.av1, &g.avcf1,
                       &g.av2, &g.avcf2})
        s->clear();
    for (forms::CheckBox *b : {check1, check2, check3, check4})
        b->setChecked(false);
}

void AnagraficaClie::consegna(const tbl::Cursor &riga)
{
    auto &g = core::globals();
    g.deb1cod = valore(riga, c::deb_cod);
    g.debnome = valore(riga, c::nome);
    g.debcf = valore(riga, c::codfisc0);
    g.par_iva = valore(riga, c::pariva);
    g.debind = valore(riga, c::vianum);
    g.debcitta = valore(riga, c::citta);
    g.debcap = valore(riga, c::cap);
    g.debprov = valore(riga, c::prov);
    g.av1 = valore(riga, c::garante(c::nome, 1));
    g.avcf1 = valore(riga, c::garante(kCodfisc, 1));
    g.av2 = valore(riga, c::garante(c::nome, 2));
    g.avcf2 = valore(riga, c::garante(kCodfisc, 2));
    // A ticked box sets its flag; an unticked one leaves it as it is.
    if (check1->isChecked())
        g.compav1 = true;
    if (check2->isChecked())
        g.compav2 = true;
    if (check3->isChecked())
        g.compfi1 = true;
    if (check4->isChecked())
        g.compfi2 = true;
}

QString AnagraficaClie::percorsoLayout()
{
    return report::layoutFileName(core::globals().cartellaProgramma(), core::tabelle::staclieana);
}

bool AnagraficaClie::preparaScheda()
{
    tbl::Cursor &clienti = tabella();
    if (clienti.count() == 0) {
        forms::MessageBox::notice(this, QStringLiteral("Archivio vuoto"));
        return false;
    }
    salvaRiga();
    core::preparaScheda(forms::session(), clienti);
    return true;
}

void AnagraficaClie::stampaScheda()
{
    if (!preparaScheda())
        return;
    tbl::Session &s = forms::session();
    const QString scheda = core::tabelle::staclieana;
    const tbl::Lease card(s, scheda, scheda, tbl::OpenMode::Shared);
    report::RunOptions options;
    options.parent = this;
    report::print(percorsoLayout(), *card, report::withDialog(), options);
}

} // namespace registries
