/*
 * Sets up controls that the calling window has already created and keeps nothing itself. Sharing
 * the setup keeps the same table and field names behind the series and bills in each window that
 * calls it.
 */
#include "archive/elenchiarchivio.h"

#include "core/datamodel.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

namespace archive {

namespace t = core::tabelle;
namespace f = core::campi;

namespace {
// One mask serves both amount columns, so series and bills show amounts alike.
const QString kImporto = QStringLiteral("9,999,999.99");
}

void colonneSerie(forms::Grid &grid)
{
    grid.setRecordSource(t::archbendeb);
    grid.addColumn(QStringLiteral("Beneficiario"), f::beneficiar, 170);
    grid.addColumn(QStringLiteral("Debitore"), f::deb_nome, 170);
    grid.addColumn(QStringLiteral("Importo"), f::imp_cifre, 80, false, kImporto);
}

void colonneCambiali(forms::Grid &grid)
{
    grid.setRecordSource(t::archcambiali);
    grid.addColumn(QStringLiteral("Beneficiario"), f::beneficiar, 150);
    grid.addColumn(QStringLiteral("Scadenza"), f::scadenza, 80);
    grid.addColumn(QStringLiteral("Importo"), f::imp_cifre, 80, false, kImporto);
    grid.addColumn(QStringLiteral("Debitore"), f::deb_nome, 150);
}

void campiCambiale(std::initializer_list<std::pair<forms::TextBox *, QString>> campi)
{
    // The field decides the limit, not the position in the list: f::deb_cap gets 6 wherever it
    // stands, while f::scadenza gets none here. The box pointers are used unchecked, so none may
    // be null.
    for (const auto &[box, campo] : campi) {
        box->bind(t::archcambiali, campo);
        box->setReadOnly(true);
        if (campo == f::deb_cap)
            box->setMaxLength(6);
        else if (campo == f::deb_prov)
            box->setMaxLength(8);
    }
}

} // namespace archive
