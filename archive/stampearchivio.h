#pragma once
// What the archive windows share about their lists: the series on show (a
// filter of `archcambiali` on the series key held in the globals), the
// orders of the series list, and the filters of the printouts. The fills of
// the printouts' work tables are core/starchivio.h's.
#include "platform/table/session.h"

#include <QDateTime>
#include <QString>

namespace archive {

// The bills of one series: `beneficiar`, `deb_nome` and `codicecamb` equal to
// the key's (the texts compared as the exact setting says).
tbl::Filter chiaveSerie(const tbl::Cursor &archcambiali, const QString &beneficiar, const QString &deb_nome,
                        const QDateTime &codicecamb);

// `archcambiali` filtered on the bills of one series (chiaveSerie), found
// through the print run's date and time, which every bill of the series
// holds, rather than by a pass over the whole archive. Returns the filter.
tbl::Filter filtraSerie(tbl::Cursor &archcambiali, const QString &beneficiar, const QString &deb_nome,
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

} // namespace archive
