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
