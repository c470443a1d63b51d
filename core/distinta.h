#pragma once
// The bank bordereau: which archived bills go to the bank, their
// presentation, and the bordereau table `distinta`.
//
// A bill of `archcambiali` is unmarked (`inpresent` and `presentato`
// false), marked for the next bordereau (`inpresent` only) or presented
// (`presentato` only); nothing here leaves both true. `distinta` keeps its
// lines from one preparation to the next until it is emptied; only a
// preparation brings the total of its lines (`sommaval`) up to date. Every
// change is committed at once; those of several rows are one transaction.
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>

namespace tbl { class Cursor; class Session; }

namespace core {

// `cmbpiazza` of a bordereau line: "ABI: " + the ABI code as its field
// stores it (8 characters, trailing blanks included) + two blanks + "CAB: "
// + the CAB code as stored (8 characters).
QString piazzaPagamento(const QString &abi, const QString &cab);

// "Prepara la distinta": every bill of `archcambiali` marked for the
// bordereau, of whatever series and in record order, becomes presented at
// `banca` on `data` and a new line of `distinta`, numbered on from the rows
// the table held; then the total of every line goes into `sommaval` of
// each. All in one transaction: a preparation cut off at any write leaves
// the bills and the lines as they were before it. Returns the lines added.
int preparaDistinta(tbl::Session &session, const QString &banca, const QDate &data);

// The total of `cmbimporto` over every line of `distinta`.
text::Decimal totaleDistinta(const tbl::Cursor &distinta);

// "Elimina i dati dalla distinta": every line goes at once (Cursor::empty;
// the window holds the table with table buffering); the bills keep their
// presentation.
void svuotaDistinta(tbl::Session &session);

// The mark of the current bill of `archcambiali` set (or cleared), and
// committed; a presented bill, or none, is left alone. Returns whether the
// mark was written.
bool segnaPerDistinta(tbl::Cursor &archcambiali, bool segnata);

// The presentation of the current bill undone, as one change: marked for
// the next bordereau again, with no bank and no date of presentation. Its
// line stays in `distinta`.
void annullaPresentazione(tbl::Cursor &archcambiali);

} // namespace core
