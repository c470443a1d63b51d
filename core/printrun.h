#pragma once
// Printing a series of bills, without windows: the print rows of
// `stacambiale` built from the bill record and the series (`prepara_stampa`),
// the archiving of the printed series into `archbendeb` and `archcambiali`,
// the "Non stampare" blanking, the choice of the layout and the run's
// timestamp. The print panel (printpanel.*) and the facsimile print
// (facsimile.*) read their options from the bill window's controls and run
// these steps on the shared session.
#include "core/datamodel.h"
#include "platform/table/session.h"
#include "platform/text/decimal.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <functional>

namespace core {

// The tables a print works on (aliases in the session).
inline const QString kAliasCambiale = core::tabelle::modulocambiale;
inline const QString kAliasSerie = core::tabelle::scadenze;
inline const QString kAliasStampa = core::tabelle::stacambiale;
inline const QString kAliasTestate = core::tabelle::archbendeb;
inline const QString kAliasCambiali = core::tabelle::archcambiali;

// The sixteen "Non stampare" boxes, C2.Check1 to C2.Check16, by index.
enum NonStampare {
    NoImportoCifre = 0,   // imp_cifre := 0 (ris001 left as it is)
    NoImportoLettere,     // imp_lett
    NoScadenza,           // scadenza := 01/01/2000
    NoDebNome,
    NoDebCf,
    NoDebInd,
    NoDebCitta,
    NoDebCap,
    NoDebProv,
    NoDomNome,
    NoAbi,
    NoCab,
    NoDomCitta,           // the bank's street
    NoDomCap,
    NoDomProv,
    NoBeneficiario,
    NonStampareCount
};
using OpzioniNonStampare = std::array<bool, NonStampareCount>;

// The due date printed for "Non stampare la data di scadenza": the layouts
// leave it off the paper.
QDate dataNonStampata();

// The field each box blanks (by index) and whether it is one of the
// debtor, domicile or beneficiary values read once from the bill record.
QString campoNonStampare(int box);

// The print options, as the bill window's controls hold them at the moment
// of printing.
struct OpzioniStampa {
    int promessa = 1;            // Optiongroup3: 1 "herò" .. 4 "herà", 5 none
    int posizioneCodice = 1;     // Optiongroup4: 1 bottom ("B"), 2 top ("A")
    bool numerazione = false;    // C1.Check1: code followed by " n/N"
    bool archivia = false;       // C1.Check3
    bool simbolo = false;        // C1.Check5: the symbol before the amount
    QString testoSimbolo;        // C1.Text5
    OpzioniNonStampare nonStampare{};
};

// --- the amount as print text

// A print row's `ris001` for an amount above 0: the amount text
// (core::testoImporto, also the bill record's `ris001`) without leading
// blanks, after the symbol (trimmed) when `simbolo` is on.
QString testoImportoStampa(const text::Decimal &importo, bool simbolo, const QString &testoSimbolo);

// The older bill window's print row `ris001` for an amount above 0: the
// amount text framed by "#" (#1.250,00#).
QString testoImportoCancelletti(const text::Decimal &importo);

// --- the layout

// A debtor's VAT number prints with the VAT layout when its trimmed length
// is 10 characters or more (a 10-character number too, so that it is
// never silently left off).
bool conPartitaIva(const QString &pariva);

// The two layouts of one paper format, moved together by the offsets.
struct CoppiaLayout {
    QString senzaIva;   // cambialecx / cambialecxsx
    QString conIva;     // cambialecxiva / cambialecxsxiva
    QString scelto(bool iva) const { return iva ? conIva : senzaIva; }
};
// "Stampa Dimensione Cambiale" on: cambialecx / cambialecxiva; off:
// cambialecxsx / cambialecxsxiva.
CoppiaLayout coppiaLayout(bool dimensioneCambiale);
// The facsimile layouts: stacambiale28a / stacambiale29a.
QString layoutFaxsimile(bool iva);

// --- the printer list

// The entry of `printers` (the installed printers, in the system's order)
// that is the system's default printer: names compared whole, without
// leading and trailing blanks and without regard to case; -1 when none is.
int indiceStampantePredefinita(const QStringList &printers, const QString &predefinita);

// --- the run's timestamp

// The time of `adesso` to the second, stepped on by a second only while it
// is one of the timestamps `presi` (archived or issued already), so that two
// runs never share a series key. An archived timestamp later than now (a
// clock that was ahead, an imported archive) does not move it.
QDateTime timestampLibero(const QDateTime &adesso, const QSet<QDateTime> &presi);
// The same with `preso` telling whether a second (a time to the second) is
// taken.
QDateTime timestampLibero(const QDateTime &adesso, const std::function<bool(const QDateTime &)> &preso);
// Whether a series header of `archbendeb` (the open cursor; deleted rows
// too) holds a `codicecamb` within the second `secondo` (a time to the
// second): a seek on the order of that field the cursor keeps, not a read
// of every header.
bool timestampArchiviato(tbl::Cursor &archbendeb, const QDateTime &secondo);
// The timestamp of a new run: timestampLibero(now, the archived ones and
// those this program issued). `archbendeb` may be nullptr when the archive
// is not consulted (archiving off).
QDateTime nuovoTimestamp(tbl::Cursor *archbendeb);

// --- building the rows

// What a print run did.
struct EsitoSerie {
    bool ok = false;           // the rows were prepared (a failure throws)
    QDateTime timestamp;
    int righe = 0;             // bills printed (rows of scadenze)
    bool iva = false;          // the layout with the VAT number
    bool archiviata = false;   // a series header and its bills were appended
};

// Steps of "Salva e stampa" up to the printing, on the open tables of the
// session (`modulocambiale` on record 1, `scadenze`, `stacambiale`): the
// codes into the registry globals, the bill record committed with its
// promise ending, `stacambiale` emptied and filled (`prepara_stampa`), the
// archiving when `opzioni.archivia` (both archive tables are opened before
// anything is written to either, and closed afterwards; the series goes in
// whole or not at all: its bills and its header in one transaction), the blanking of
// the print rows, the bill record current again. Each of these steps is one
// transaction of the session (the bill record and its promise, the print
// rows, the archived series, the blanking): a step cut off by a failure or
// a kill leaves its tables as they were before it, the steps before it
// stay done.
EsitoSerie prepara_serie(tbl::Session &session, const OpzioniStampa &opzioni);

// The loop over the series: one print row per row of `scadenze`, each a
// copy of the bill record by position completed by name (the step of the
// run that prepara_serie describes as filling `stacambiale`). Called by
// prepara_serie.
void prepara_stampa(tbl::Session &session, const OpzioniStampa &opzioni, const QDateTime &timestamp);

// The "Non stampare" values written into every print row (committed).
void applicaNonStampare(tbl::Cursor &stacambiale, const OpzioniNonStampare &nonStampare);

// The facsimile print's rows: as prepara_serie without the codes taken from
// the globals, with the boxes applied while the rows are built, without
// rewriting the bill record's `ris001` and without the issue date. Returns
// for each print row the row as it would be with no box ticked (what the
// archive keeps), in row order.
struct RigheFaxsimile {
    QDateTime timestamp;
    bool iva = false;
    QList<tbl::Record> perArchivio;
};
RigheFaxsimile prepara_faxsimile(tbl::Session &session, const OpzioniStampa &opzioni);
// The facsimile's archiving, after the print: the bill record by position
// with `codicecamb` as header, the rows by position as bills. An empty
// series archives nothing. Returns whether a series was archived.
bool archivia_faxsimile(tbl::Session &session, const RigheFaxsimile &righe);

// The older bill window's print run up to the printing: the bill record
// committed with its promise ending and record number 1; `stacambiale`
// emptied and filled, one row per row of `scadenze`, each a copy of the bill
// record by position completed by name (due date, number, amount, words,
// timestamp, code position, the debtor, domicile and beneficiary fields,
// the numbered code), its `ris001` the amount framed by "#" and the bill
// record's `ris001` its own amount text; no currency symbol, no codes, no
// issue date. With `opzioni.archivia` the header (the bill record by
// position with the timestamp) and the rows by position go into the archive,
// all or nothing; then the "Non stampare" boxes blank the print rows.
EsitoSerie prepara_serie_vecchia(tbl::Session &session, const OpzioniStampa &opzioni);

// The bill record (record 1 of `modulocambiale`) current again, with table
// buffering.
void cambialeCorrente(tbl::Session &session);

} // namespace core
