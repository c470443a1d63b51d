/*
 * Describes the bank table to the shared registry base and copies a chosen row into the bill's
 * domicile globals. The constructor gives the base its names and messages, builds the form, then
 * passes the controls and field formats to `prepara`; `consegna` comes into play only at a
 * hand-over.
 */
#include "registries/banche.h"

#include "core/datamodel.h"
#include "platform/forms/controls.h"
#include "platform/table/session.h"

#include "ui_banche.h"

namespace registries {

namespace c = core::campi;

// Through the member pointer `pronto` the base sets this registry's own flag: 1 from the opening,
// 0 after "Fine".
Banche::Banche(QWidget *parent)
    : Registro(parent, {.formName = core::tabelle::banche,   // the form is named as its table
                        .caption = QStringLiteral("Archivio Banche"),
                        .alias = core::tabelle::banche,
                        .campoCodice = c::ba_cod,
                        .campoNome = c::ba_nome,
                        .tagCodice = core::indici::ba_cod,
                        .tagNome = QString(),   // always in code order
                        .titoloConferma = QStringLiteral("Gestione Banche"),
                        .testoConferma = QStringLiteral("Hai scelto di inserire una nuova banca nell'archivio"),
                        .testoVuoto = QStringLiteral("Inserire una nuova banca"),
                        .pronto = &core::Globals::datidomicilio})
{
    // Can be a local: it holds only pointers, and the widgets belong to this window.
    Ui::banche ui;
    ui.setupUi(this);
    // Must follow `setupUi`, which creates the controls passed here.
    prepara({ui.Grid1, ui.txtCodice, ui.cmdAggiungi, ui.cmdCompila, ui.cmdFine},
            {{c::ba_cap, QStringLiteral("99999")},
             {c::ba_prov, QString(), 2, true},
             {c::ba_cc, QString(), 15},
             {c::ba_abi, QStringLiteral("99999")},
             {c::ba_cab, QStringLiteral("99999")},
             {c::ba_iban, QString(), 40}});
    // The code shows in a box 15 characters wide.
    ui.ba_cod->setFixedWidth(ui.ba_cod->fontMetrics().averageCharWidth() * 15 + 14);
    // Leaving "CAB:" stores the row at once.
    ui.ba_cab->onLostFocus([this] { salvaRiga(); });
}

// `ba_cc` and `ba_iban` are not handed over.
void Banche::consegna(const tbl::Cursor &riga)
{
    auto &g = core::globals();
    g.dom1cod = valore(riga, c::ba_cod);
    g.dom1banca = valore(riga, c::ba_nome);
    g.dom1abi = valore(riga, c::ba_abi);
    g.dom1cab = valore(riga, c::ba_cab);
    // The names differ on purpose: the street, "Via Verdi 2", goes into `dom1citta`, and the town,
    // "Milano", into `dom1paese` below.
    g.dom1citta = valore(riga, c::ba_via);
    g.dom1cap = valore(riga, c::ba_cap);
    g.dom1prov = valore(riga, c::ba_prov);
    g.dom1paese = valore(riga, c::ba_citta);
}

} // namespace registries
