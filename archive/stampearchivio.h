#pragma once
// The work tables of the archive printouts, filled from the archive.
//
// Each fill empties its work table, writes one row per chosen bill of
// `archcambiali` (the whole archive, in record order, whatever the bills
// list's filter and order show; rows marked deleted never), then writes the
// total of the amounts into every row, all in one transaction: a fill cut
// off leaves the work table as it was before. The tables must be open
// (exclusively: emptying needs it).
#include "platform/table/session.h"
#include "platform/text/decimal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace archive {

// A printout total as `riserva02` holds it: 12 characters, right-aligned,
// two decimals after a decimal comma, no thousands point ("      400,00").
QString totaleTesto(const text::Decimal &totale);

// `starchivio`: each chosen bill copied by field name, the total as text in
// `riserva02`. Returns the number of rows written.
int riempiStarchivio(tbl::Session &session, const tbl::Filter &scelta);

// `stascadenze`: each chosen bill's `deb_nome`, `beneficiar`, `scadenza` and
// `imp_cifre`, the total as a number in `riserva01`. Returns the rows written.
int riempiStascadenze(tbl::Session &session, const tbl::Filter &scelta);

// The bills of one series: `beneficiar`, `deb_nome` and `codicecamb` equal to
// the key's (the texts compared as the exact setting says).
tbl::Filter chiaveSerie(const tbl::Cursor &archcambiali, const QString &beneficiar, const QString &deb_nome,
                        const QDateTime &codicecamb);

// The current row of `archbendeb` made the series on show: its
// `beneficiar`, `deb_nome` and `codicecamb` copied into the three globals
// given (a blank key at end of file) and `archcambiali` filtered on them.
// Returns the filter set.
tbl::Filter mostraSerie(tbl::Session &session, QString &beneficiar, QString &deb_nome, QDateTime &codicecamb);

// A click on caption `colonna` of a series list: "Beneficiario" (0) orders
// `archbendeb` by the tag `benef`, "Debitore" (1) by `nomedeb`, and either
// then goes to its first row; the others do nothing. The series on show
// stays. Returns whether the list was ordered.
bool ordinaElencoSerie(tbl::Session &session, int colonna);

// The first bill that the filter of `archcambiali` shows, in record order,
// made current; end of file when it shows none.
void primaCambiale(tbl::Cursor &archcambiali);

// The bills due in month `mese` of year `anno`.
tbl::Filter scadenzaNelMese(const tbl::Cursor &archcambiali, int mese, int anno);

// The bills whose debtor's name and tax code, trimmed and in upper case,
// equal `nome` and `codiceFiscale` (compared as the exact setting says).
tbl::Filter cambialiDelDebitore(const tbl::Cursor &archcambiali, const QString &nome, const QString &codiceFiscale);

// The tables a window opened itself (`aperte`), closed; the list emptied.
void chiudiAperte(tbl::Session &session, QStringList &aperte);

// `valore` written into `campo` of every row of `w`, then committed.
void scriviInOgniRiga(tbl::Cursor &w, const QString &campo, const text::Value &valore);

} // namespace archive
