#include "registries/anabenef.h"

#include "core/datamodel.h"
#include "platform/forms/controls.h"
#include "platform/table/session.h"

#include "ui_anabenef.h"

namespace registries {

namespace c = core::campi;

AnaBenef::AnaBenef(QWidget *parent)
    : Registro(parent, {.formName = QStringLiteral("anabenef"),
                        .caption = QStringLiteral("Archivio Beneficiari"),
                        .alias = core::tabelle::archbenef,
                        .campoCodice = c::ben_cod,
                        .campoNome = c::ben_nome,
                        .tagCodice = core::indici::bcod,
                        .tagNome = core::indici::bnome,
                        .titoloConferma = QStringLiteral("Gestione Beneficiari"),
                        .testoConferma = QStringLiteral("Hai scelto di inserire un nuovo beneficiario nell'archivio"),
                        .testoVuoto = QStringLiteral("Inserire un nuovo beneficiario"),
                        .pronto = &core::Globals::datibenef})
{
    Ui::anabenef ui;
    ui.setupUi(this);
    prepara({ui.Grid1, ui.txtCodice, ui.cmdAggiungi, ui.cmdCompila, ui.cmdFine},
            {{c::ben_cap, QStringLiteral("99999")},
             {c::ben_prov, QStringLiteral("!!")},
             {c::ben_tel, QStringLiteral("999999999999")},
             {c::ben_tel1, QStringLiteral("999999999999")},
             {c::ben_cell, QStringLiteral("999999999999")},
             {c::ben_cf, QString(), 20, true},
             {c::pariva, QString(), 15},
             {c::ben_email, QString(), 34}});
}

void AnaBenef::consegna(const tbl::Cursor &riga)
{
    auto &g = core::globals();
    g.ben1cod = valore(riga, c::ben_cod);
    g.bennome = valore(riga, c::ben_nome);
}

} // namespace registries
