#pragma once
// The data model of the program: every table it ships, with its fields in
// order, its index tags with their key expressions and the records it ships
// with. One source of truth: the program folder is laid out from it, the
// start-up rebuilds the tags from it, and the maintenance programs recreate
// the work tables from it.
#include "platform/table/schema.h"
#include "platform/text/value.h"

#include <QDate>
#include <QDateTime>

#include <QList>
#include <QString>
#include <QStringList>

namespace tbl { class Cursor; }

namespace core {

// The names of the program's tables, fields and index tags, each spelt once
// here: code names a table as core::tabelle::scadenze, a field as
// core::campi::data_scad and a tag as core::indici::wizard_1, so a misspelt
// name fails to compile instead of failing at run time. The lists also let
// the data model's test check that every name is one the model has.
#define CAMBIALI_TABELLE(X) \
    X(modulocambiale) X(stacambiale) X(archbendeb) X(archcambiali) X(scadenze) X(ammortamento) \
    X(config) X(reportreset) X(ruecktext) X(distinta) X(starchivio) X(stascadenze) X(clieana) \
    X(staclieana) X(banche) X(archbenef) X(pianoammort) X(pianoammort01) X(pianoammortscr) \
    X(scontoscr) X(sconto)

#define CAMBIALI_CAMPI(X) \
    X(incasso) X(protesto) X(dataincpro) X(bancainca) X(datapresen) X(inpresent) X(presentato) \
    X(nr_mod) X(data_scad) X(importo) X(implett) X(nrata) X(capitale) X(tasso) X(qinteres) \
    X(qcapita) X(imprata) X(rateanno) X(scadenza) X(descriz) X(stato) X(objtype) X(vpos) X(hpos) \
    X(nmf) X(numprogr) X(cmbimporto) X(cmbpiazza) X(cmbscadenz) X(cmbdebitor) X(banca) \
    X(datapres) X(domcap) X(domcitta) X(sommaval) X(firma1nc) X(firma1cf) X(firma2nc) \
    X(firma2cf) X(avallo1nc) X(avallo1cf) X(avallo2nc) X(avallo2cf) X(beneficiar) X(luogodata) \
    X(imp_cifre) X(imp_lett) X(dom_nome) X(dom_ind) X(dom_citta) X(dom_cap) X(dom_prov) \
    X(deb_nome) X(deb_cf) X(deb_ind) X(deb_cap) X(deb_citta) X(deb_prov) X(pagare) X(nr_record) \
    X(abi) X(cab) X(codicecamb) X(riserva01) X(riserva02) X(riserva03) X(riserva04) X(riserva05) \
    X(riserva06) X(riserva07) X(riserva08) X(riserva09) X(riserva10) X(bancafilia) X(deb_cod) \
    X(nome) X(vianum) X(cap) X(citta) X(prov) X(telpriv) X(teluff) X(telcell1) X(codfisc0) \
    X(pariva) X(varie) X(ba_cod) X(ba_nome) X(ba_filiale) X(ba_via) X(ba_citta) X(ba_cap) \
    X(ba_prov) X(ba_tel1) X(ba_tel2) X(ba_fax) X(ba_cc) X(ba_abi) X(ba_cab) X(ba_iban) \
    X(ben_cod) X(ben_nome) X(ben_via) X(ben_cap) X(ben_citta) X(ben_prov) X(ben_tel) X(ben_tel1) \
    X(ben_cell) X(ben_cf) X(ben_email) X(ratetot) X(inisconto) X(giorni) X(giornival) \
    X(giornitot) X(speseinc) X(spincealsp) X(interessi) X(intfinean) X(nettoric) X(debitores) \
    X(speseanno) X(numeri) X(numfiann) X(intespese) X(intspfiann) X(tassomens) X(tassoanno) \
    X(tassooneri) X(taeg) X(sta01) X(sta02) X(sta03) X(sta04) X(ris001) X(ris002) X(ris003) \
    X(cod_domi) X(cod_debi) X(cod_bene) X(dataemis)

#define CAMBIALI_INDICI(X) \
    X(nomedeb) X(scadenza) X(nr_record) X(perdata) X(benef) X(wizard_1) X(descriz) X(datasca) \
    X(deb_nome) X(nnome) X(deb_cod) X(ba_cod) X(bcod) X(bnome)

// The typed rows: for each layout the core passes around, its fields in
// field order, each with the kind of value it holds (Testo a text field C,
// Numero a number N, Intero an integer I, Data a date D, DataOra a
// date-time T, Logico a logical L). Every name is one of CAMBIALI_CAMPI (the
// rows name their fields through core::campi, so one missing there fails to
// compile); the widths stay with the schemas in datamodel.cpp.
//
// The first 28 fields of the bill, as the bill and the plan print tables
// both begin.
#define CAMBIALI_INTESTAZIONE(X) \
    X(firma1nc, Testo) X(firma1cf, Testo) X(firma2nc, Testo) X(firma2cf, Testo) X(avallo1nc, Testo) \
    X(avallo1cf, Testo) X(avallo2nc, Testo) X(avallo2cf, Testo) X(beneficiar, Testo) X(scadenza, Data) \
    X(luogodata, Testo) X(imp_cifre, Numero) X(imp_lett, Testo) X(dom_nome, Testo) X(dom_ind, Testo) \
    X(dom_citta, Testo) X(dom_cap, Testo) X(dom_prov, Testo) X(deb_nome, Testo) X(deb_cf, Testo) \
    X(deb_ind, Testo) X(deb_cap, Testo) X(deb_citta, Testo) X(deb_prov, Testo) X(pagare, Testo) \
    X(nr_record, Numero) X(abi, Testo) X(cab, Testo)

// The 43 fields of the bill record (tracciato_cambiale): `modulocambiale`,
// `stacambiale`, the series header `archbendeb`.
#define CAMBIALI_RIGA_CAMBIALE(X) \
    CAMBIALI_INTESTAZIONE(X) X(pariva, Testo) X(codicecamb, DataOra) X(riserva01, Testo) X(riserva02, Testo) \
    X(sta01, Testo) X(sta02, Testo) X(sta03, Testo) X(sta04, Testo) X(ris001, Testo) X(ris002, Testo) \
    X(ris003, Testo) X(cod_domi, Testo) X(cod_debi, Testo) X(cod_bene, Testo) X(dataemis, Data)

// The seven status fields an archived bill adds (`archcambiali`, `starchivio`).
#define CAMBIALI_STATO_CAMBIALE(X) \
    X(incasso, Logico) X(protesto, Logico) X(dataincpro, Data) X(bancainca, Testo) X(datapresen, Data) \
    X(inpresent, Logico) X(presentato, Logico)

// A row of the series `scadenze`.
#define CAMBIALI_RIGA_SCADENZE(X) X(nr_mod, Numero) X(data_scad, Data) X(importo, Numero) X(implett, Testo)

// A row of the plan `ammortamento`.
#define CAMBIALI_RIGA_AMMORTAMENTO(X) \
    X(nrata, Intero) X(capitale, Numero) X(tasso, Numero) X(qinteres, Numero) X(qcapita, Numero) \
    X(imprata, Numero) X(rateanno, Intero) X(scadenza, Data)

// A line of the bordereau `distinta`.
#define CAMBIALI_RIGA_DISTINTA(X) \
    X(numprogr, Intero) X(cmbimporto, Numero) X(cmbpiazza, Testo) X(cmbscadenz, Data) X(cmbdebitor, Testo) \
    X(banca, Testo) X(datapres, Data) X(domcap, Testo) X(domcitta, Testo) X(sommaval, Numero)

// A row of the discount `sconto`.
#define CAMBIALI_RIGA_SCONTO(X) \
    X(nrata, Intero) X(importo, Numero) X(inisconto, Data) X(scadenza, Data) X(giorni, Intero) \
    X(giornival, Intero) X(giornitot, Intero) X(speseinc, Numero) X(spincealsp, Numero) X(interessi, Numero) \
    X(intfinean, Numero) X(nettoric, Numero) X(debitores, Numero) X(speseanno, Numero) X(numeri, Numero) \
    X(numfiann, Numero) X(intespese, Numero) X(intspfiann, Numero) X(tassomens, Numero) X(tassoanno, Numero) \
    X(tassooneri, Numero) X(taeg, Numero)

// A row of the plan print tables `pianoammort` and `pianoammort01`.
#define CAMBIALI_RIGA_STAMPA_PIANO(X) \
    CAMBIALI_INTESTAZIONE(X) X(pariva, Testo) X(codicecamb, Data) X(riserva01, Testo) X(riserva02, Testo) \
    X(riserva03, Testo) X(riserva04, Testo) X(riserva05, Testo) X(riserva06, Testo) X(riserva07, Testo) \
    X(riserva08, Testo) X(riserva09, Testo) X(riserva10, Testo) X(incasso, Logico) X(protesto, Logico) \
    X(dataincpro, Data) X(bancainca, Testo) X(bancafilia, Testo) X(datapresen, Data) X(inpresent, Logico) \
    X(presentato, Logico) X(nrata, Intero) X(capitale, Numero) X(tasso, Numero) X(qinteres, Numero) \
    X(qcapita, Numero) X(imprata, Numero) X(rateanno, Intero) X(ratetot, Intero)

// A row of the archive's due-date list `stascadenze`: the print header, then
// the list's own fields.
#define CAMBIALI_RIGA_SCADENZARIO(X) \
    CAMBIALI_INTESTAZIONE(X) X(codicecamb, DataOra) X(riserva01, Numero) X(riserva02, Testo) X(riserva03, Testo) \
    X(riserva04, Testo) X(riserva05, Testo) X(riserva06, Testo) X(riserva07, Testo) X(riserva08, Testo) \
    X(riserva09, Testo) X(riserva10, Testo) X(incasso, Logico) X(protesto, Logico) X(dataincpro, Data) \
    X(bancainca, Testo) X(bancafilia, Testo) X(datapresen, Data) X(inpresent, Logico) X(presentato, Logico)

#define CAMBIALI_NOME(n) inline const QString n = QStringLiteral(#n);
namespace tabelle { CAMBIALI_TABELLE(CAMBIALI_NOME) }
namespace campi {
CAMBIALI_CAMPI(CAMBIALI_NOME)
// The numbered fields: `rt_rg01`..`rt_rg24` of the back of the bill,
// `rigo1`..`rigo10` of the plan and discount notes, and a guarantor's copy of
// a debtor field in `clieana` (`nome1`, `vianum2`, ...: base name + 1 or 2).
QString rt_rg(int riga);
QString rigo(int riga);
QString garante(const QString &base, int garante);
} // namespace campi
namespace indici { CAMBIALI_INDICI(CAMBIALI_NOME) }
#undef CAMBIALI_NOME

// Every name of the lists above, for the checks of the data model.
const QStringList &nomiTabelle();
const QStringList &nomiCampi();
const QStringList &nomiIndici();

using Record = QList<text::Value>;   // one value per field, in field order

struct TagDef {
    QString name;
    QString key;   // in the expression language of platform/expr
};

// --- typed rows
//
// A struct per layout of the lists above, one member per field, named and
// typed as the list says. A row goes to and from a Record by field
// position: daRecord() takes the i-th value into the i-th member (members
// beyond the record's end stay empty), record() gives the members in order,
// for Cursor::append or copyByPosition (a table with more fields keeps the
// rest as they are). The services that read or write a table through a
// typed row check it once first (verificaTracciato): the table must hold
// the row's fields, by name and kind, at its first positions.
enum class Tipo { Testo, Numero, Intero, Data, DataOra, Logico };
namespace tipi {
using Testo = QString;
using Numero = text::Decimal;
using Intero = int;
using Data = QDate;
using DataOra = QDateTime;
using Logico = bool;
} // namespace tipi

struct CampoTracciato {
    QString nome;
    Tipo tipo;
};
using Tracciato = QList<CampoTracciato>;

#define CAMBIALI_MEMBRO(n, tipo) tipi::tipo n{};
#define CAMBIALI_RIGA_TIPIZZATA(Riga)        \
    static const Tracciato &tracciato();     \
    static Riga daRecord(const Record &r);   \
    Record record() const;

struct RigaCambiale {
    CAMBIALI_RIGA_CAMBIALE(CAMBIALI_MEMBRO)
    CAMBIALI_RIGA_TIPIZZATA(RigaCambiale)
};
// The header of an archived series: the bill record as it was printed.
using TestataSerie = RigaCambiale;

struct CambialeArchiviata : RigaCambiale {
    CAMBIALI_STATO_CAMBIALE(CAMBIALI_MEMBRO)
    CAMBIALI_RIGA_TIPIZZATA(CambialeArchiviata)
};

struct RigaScadenza {
    CAMBIALI_RIGA_SCADENZE(CAMBIALI_MEMBRO)
    CAMBIALI_RIGA_TIPIZZATA(RigaScadenza)
};

struct RigaPiano {
    CAMBIALI_RIGA_AMMORTAMENTO(CAMBIALI_MEMBRO)
    CAMBIALI_RIGA_TIPIZZATA(RigaPiano)
};

struct RigaDistinta {
    CAMBIALI_RIGA_DISTINTA(CAMBIALI_MEMBRO)
    CAMBIALI_RIGA_TIPIZZATA(RigaDistinta)
};

struct RigaSconto {
    CAMBIALI_RIGA_SCONTO(CAMBIALI_MEMBRO)
    CAMBIALI_RIGA_TIPIZZATA(RigaSconto)
};

struct RigaStampaPiano {
    CAMBIALI_RIGA_STAMPA_PIANO(CAMBIALI_MEMBRO)
    CAMBIALI_RIGA_TIPIZZATA(RigaStampaPiano)
};

struct RigaScadenzario {
    CAMBIALI_RIGA_SCADENZARIO(CAMBIALI_MEMBRO)
    CAMBIALI_RIGA_TIPIZZATA(RigaScadenzario)
};
#undef CAMBIALI_RIGA_TIPIZZATA
#undef CAMBIALI_MEMBRO

// What keeps `schema` from holding `tracciato` at its first positions (a
// field missing, named otherwise or of a type that does not give the
// row's kind); empty when nothing does.
QString differenzeTracciato(const Tracciato &tracciato, const tbl::Schema &schema);
// Throws tbl::TableError (Damaged) when the table open as `cursor` does not
// hold the row's fields at its first positions.
void verificaTracciato(const Tracciato &tracciato, const tbl::Cursor &cursor);
template <class Riga>
void verificaTracciato(const tbl::Cursor &cursor)
{
    verificaTracciato(Riga::tracciato(), cursor);
}
// The current row of `cursor` (its buffered values; empties at end of
// file), the table checked first as verificaTracciato does.
Record rigaVerificata(const Tracciato &tracciato, const tbl::Cursor &cursor);
template <class Riga>
Riga rigaCorrente(const tbl::Cursor &cursor)
{
    return Riga::daRecord(rigaVerificata(Riga::tracciato(), cursor));
}
struct TableDef {
    QString name;              // base name of the table file, lower case
    tbl::Schema schema;
    QList<TagDef> tags;
    QList<Record> records;     // the records the table ships with (most ship empty)
    // The typed row of the whole layout, when the core passes its rows
    // around (the data model's test checks it against `schema`).
    const Tracciato *riga = nullptr;

    const TagDef *tag(const QString &tagName) const;
};

// Width of the amount in words (`imp_lett`) in every table we ship. The
// widest amount an `imp_cifre` N(10,2) can hold is 9.999.999,99; its words
// reach at most 74 characters, so the whole text (words, "/", two digits of
// cents and eleven hyphens) at most 88. 100 holds it and equals the width of
// the series' `implett`, so the copy of a series row's words into a print
// row or an archived bill is never cut.
inline constexpr int kImpLettWidth = 100;

// The 43 fields of the bill record, in their order (the order is part of
// the format: rows are copied between these tables by position).
tbl::Schema tracciato_cambiale();

// Every table of the program folder, in the order they are laid out.
const QList<TableDef> &tables();
// The table of that name (any case, with or without ".dbf"); nullptr when
// the data model has none.
const TableDef *findTable(const QString &name);

// A record of `def` with every field empty (blank text, 0, empty date, false).
Record blankRecord(const tbl::Schema &schema);

// The tables whose tags the start-up rebuilds, in order (their tags in the
// order of TableDef::tags).
QStringList startupTagTables();
// The work tables `creatabelle` recreates, in order.
QStringList creatabelleTables();

// Number of the `config` records and the texts the writers store in them.
namespace config {
inline constexpr int kStampaCodice = 1;     // "Stampa codice": 1 numbering on
inline constexpr int kArchivia = 2;         // "Archivia Cambiali"
inline constexpr int kCodicePosizione = 4;  // "Cod. Basso/Alto": 1 bottom, 2 top
inline constexpr int kAllineamento = 5;     // "Dx/Sx/Cx"
inline constexpr int kCentrato = 6;         // "Modulo centrato"
inline constexpr int kBancaDistinta = 8;    // the bank of the bordereau, as typed
inline constexpr int kLuogoPagamento = 9;
inline constexpr int kDimensione = 11;      // "Cx" / "" : paper option
inline constexpr int kSimbolo = 12;         // currency symbol, stato 1 = print it
inline constexpr int kCompilaArchivi = 13;  // stato 1 = "Compila da Archivi"
inline constexpr int kTitolo = 24;          // the bill window's caption
inline constexpr int kRecords = 24;
} // namespace config

} // namespace core
