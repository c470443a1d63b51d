#pragma once
// What the lists and fields of the archive windows share: the columns of
// the series list over `archbendeb` and of the bills list over
// `archcambiali` (each window adds its own status columns after them), and
// the read-only fields of the current bill.
#include <QString>
#include <initializer_list>
#include <utility>

namespace forms { class Grid; class TextBox; }

namespace archive {

// "Beneficiario", "Debitore", "Importo" (one bill's amount) of the series.
void colonneSerie(forms::Grid &grid);
// "Beneficiario", "Scadenza", "Importo", "Debitore" of the bills.
void colonneCambiali(forms::Grid &grid);
// Each box bound to its field of `archcambiali`, read-only; the postcode
// shows 6 characters, the province 8.
void campiCambiale(std::initializer_list<std::pair<forms::TextBox *, QString>> campi);

} // namespace archive
