#pragma once
// The data model of the program: every table it ships, with its fields in
// order, its index tags with their key expressions and the records it ships
// with. One source of truth: the program folder is laid out from it, the
// start-up rebuilds the tags from it, and the maintenance programs recreate
// the work tables from it.
#include "platform/table/schema.h"
#include "platform/text/value.h"

#include <QList>
#include <QString>
#include <QStringList>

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

struct TableDef {
    QString name;              // base name of the table file, lower case
    tbl::Schema schema;
    QList<TagDef> tags;
    QList<Record> records;     // the records the table ships with (most ship empty)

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
