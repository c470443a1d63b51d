#pragma once
// The boxes of the bill form that both bill windows have, each declared once:
// its objectName in its container, the field of the bill record
// (`modulocambiale`) it is bound to, and how it is typed and shown. Each
// window declares its own boxes (the amount, the domicile address, the
// registry codes...) in a table of the same rows beside its code, and lays
// both tables onto its containers after setupUi; a window's test checks that
// every row finds its control and its field.
//
// Pure data: the windows apply it with the window kit.
#include "core/datamodel.h"

namespace core::modulo {

enum class Casella {
    Testo,   // a one-line text box (forms::TextBox)
    Righe,   // a text area kept to a few lines, Enter and Tab move on (forms::EditBox)
};

// How an unbound box (or a bound one that is not typed as its field) takes
// its value.
enum class Valore { DalCampo, Testo, Numero, Data };

struct Campo {
    const char *controllo = nullptr;     // objectName in the container
    const QString *campo = nullptr;      // field of `modulocambiale`; nullptr: a value of the window only
    Casella casella = Casella::Testo;
    Valore valore = Valore::DalCampo;
    const char *maschera = nullptr;      // input mask and picture ("99999", "!!")
    int lunghezza = 0;                   // the most characters typed; 0: the field's width
    int righe = 1;                       // the lines a text area shows
    bool maiuscole = false;              // letters turned to upper case as typed
    bool importo = false;                // an amount: thousands points as typed
    bool azzeraEntrando = false;         // entering the box sets its value to 0
    bool destra = false;                 // right-aligned
    bool registra = false;               // leaving the box commits the bill record
    // The width the bill window gives the box, in average characters of its
    // font (0: as the form lays it out; the older window always lays its
    // boxes out by its form); a minimum width rather than a fixed one when
    // `minima`.
    int larghezza = 0;
    bool minima = false;
};

// C1: the bill's entry boxes and the series and plan values beside them.
inline constexpr Campo kCampiC1[] = {
    // Amount in words, due date.
    {.controllo = "IMP_LETT1", .campo = &campi::imp_lett, .casella = Casella::Righe, .righe = 2, .registra = true},
    {.controllo = "SCADENZA1", .campo = &campi::scadenza, .valore = Valore::Data, .registra = true, .larghezza = 11},
    // Beneficiary, issue.
    {.controllo = "BENEFICIAR1", .campo = &campi::beneficiar, .casella = Casella::Righe, .registra = true},
    {.controllo = "LUOGODATA1", .campo = &campi::luogodata, .casella = Casella::Righe, .registra = true},
    // Debtor.
    {.controllo = "DEB_NOME1", .campo = &campi::deb_nome, .casella = Casella::Righe, .registra = true},
    {.controllo = "DEB_CF1", .campo = &campi::deb_cf, .lunghezza = 40, .maiuscole = true, .registra = true},
    {.controllo = "txtPariva", .campo = &campi::pariva, .lunghezza = 20, .larghezza = 16},
    {.controllo = "DEB_IND1", .campo = &campi::deb_ind, .casella = Casella::Righe, .registra = true},
    {.controllo = "DEB_CAP1", .campo = &campi::deb_cap, .maschera = "99999", .registra = true, .larghezza = 7},
    {.controllo = "DEB_CITTA1", .campo = &campi::deb_citta, .casella = Casella::Righe, .lunghezza = 34,
     .registra = true},
    {.controllo = "DEB_PROV1", .campo = &campi::deb_prov, .maschera = "!!", .registra = true, .larghezza = 4},
    // Domicile bank.
    {.controllo = "DOM_NOME1", .campo = &campi::dom_nome, .casella = Casella::Righe, .lunghezza = 35,
     .registra = true},
    {.controllo = "txtAbi", .campo = &campi::abi, .maschera = "99999", .larghezza = 7},
    {.controllo = "txtCab", .campo = &campi::cab, .maschera = "99999", .larghezza = 7},
    {.controllo = "DOM_CITTA1", .campo = &campi::dom_citta, .casella = Casella::Righe, .registra = true},
    {.controllo = "DOM_CAP1", .campo = &campi::dom_cap, .maschera = "99999", .registra = true, .larghezza = 7},
    {.controllo = "DOM_PROV1", .campo = &campi::dom_prov, .lunghezza = 50, .registra = true, .larghezza = 12},
    // The series' count, last due date, total and stamp duty.
    {.controllo = "Text2", .valore = Valore::Testo, .lunghezza = 10, .larghezza = 6},
    {.controllo = "Text4", .valore = Valore::Data, .larghezza = 11},
    {.controllo = "Text1", .valore = Valore::Testo, .destra = true, .larghezza = 17},
    {.controllo = "TxtBollo", .valore = Valore::Testo, .destra = true, .larghezza = 11},
    // The plan panel: the capital is an amount, typed with thousands points,
    // as large as the plan's `capitale` holds.
    {.controllo = "TxtCapitale", .valore = Valore::Testo, .maschera = "999999999.99", .lunghezza = 20,
     .importo = true},
    {.controllo = "TxtInteresse", .valore = Valore::Testo, .lunghezza = 20},
    {.controllo = "TxtRate", .valore = Valore::Testo, .lunghezza = 20},
};

// C3: the two guarantors and the two signatories, name and tax code.
inline constexpr Campo kCampiC3[] = {
    {.controllo = "txtAvallo1nc", .campo = &campi::avallo1nc, .lunghezza = 50, .larghezza = 36, .minima = true},
    {.controllo = "txtAvallo1cf", .campo = &campi::avallo1cf, .lunghezza = 20, .larghezza = 20, .minima = true},
    {.controllo = "txtAvallo2nc", .campo = &campi::avallo2nc, .lunghezza = 50, .larghezza = 36, .minima = true},
    {.controllo = "txtAvallo2cf", .campo = &campi::avallo2cf, .lunghezza = 20, .larghezza = 20, .minima = true},
    {.controllo = "txtFirma1nc", .campo = &campi::firma1nc, .lunghezza = 50, .larghezza = 36, .minima = true},
    {.controllo = "txtFirma1cf", .campo = &campi::firma1cf, .lunghezza = 20, .larghezza = 20, .minima = true},
    {.controllo = "txtFirma2nc", .campo = &campi::firma2nc, .lunghezza = 50, .larghezza = 36, .minima = true},
    {.controllo = "txtFirma2cf", .campo = &campi::firma2cf, .lunghezza = 20, .larghezza = 20, .minima = true},
};

// The series grid `Grid1` of both windows over `scadenze`: caption, field,
// width in pixels and picture; the amount column is typed as an amount.
struct Colonna {
    const char *titolo;
    const QString *campo;
    int larghezza;
    const char *picture = nullptr;
    bool importo = false;
};
inline constexpr Colonna kColonneSerie[] = {
    {"Num.", &campi::nr_mod, 44},
    {"Scadenza", &campi::data_scad, 84},
    {"Importo", &campi::importo, 92, "9,999,999.99", true},
    {"Importo - Lettere", &campi::implett, 420},
};

} // namespace core::modulo
