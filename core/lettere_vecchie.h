#pragma once
// The amount in words of the older bill window: its own word tables and
// rules. It differs from importo_lettere on purpose: "cento" loses its "o"
// before a tens digit of 8 (CENTOTTANTA), a count of thousands keeps "UNO"
// (VENTUNOMILA), and the words exist only for whole parts 1 to 100.999.
#include "platform/text/decimal.h"

#include <QString>
#include <array>
#include <optional>

namespace core {

// The word tables, lower case, addressed from 1 as the window names them
// (slot 0 unused).
struct TabelleLettere {
    std::array<QString, 11> TabCifre;         // 1-9: uno .. nove
    std::array<QString, 11> TabDiec;          // 1-10: dieci .. diciannove (entry u + 1 is 10 + u)
    std::array<QString, 11> TabAntine;        // 1-8: venti .. novanta (entry d - 1 for the tens digit d)
    std::array<QString, 11> TabAntineTronc;   // 1-8: vent .. novant
    std::array<QString, 151> TabMille;        // 1-100: entry k the word for k thousand
};
// The tables, built once.
const TabelleLettere &tabelleLettere();

// Words of a group 1 to 999, lower case.
QString treCifreVecchio(int gruppo);

// The bill text of `importo` (whole part cut, never rounded up; the cents are
// its first two decimals), upper case: "CENTOTTANTA/00-----------". nullopt
// when the tables hold no words for the whole part: below 1 or above 100.999.
std::optional<QString> lettere_vecchie(const text::Decimal &importo);

// The refusal of the amount field "Importo:": a whole part of 0 (or below)
// and one above 100.000. Empty text when the amount is accepted.
struct RifiutoImporto {
    QString testo;    // "Importo = 0" / "Importo maggiore di 100.000"
    QString titolo;   // "Valore troppo piccolo" / "Valore troppo grande"
    bool rifiutato() const { return !testo.isEmpty(); }
};
RifiutoImporto controllaImportoVecchio(const text::Decimal &importo);

// The largest whole part the tables can word.
inline constexpr long long kMassimoParole = 100999;

} // namespace core
