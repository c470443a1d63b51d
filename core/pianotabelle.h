#pragma once
// The fixed-rate plan over the tables: the plan in `ammortamento` (a header
// row, then one row per instalment), its breakdown `calcola_quote` walking
// the stored rows, and the plan print work tables (the print rows of
// `stacambiale` and their positional copy into `pianoammort` with the
// summary strings and the plan columns). Shared by the bill window's plan
// panel and the fixed-plan calculator; the arithmetic is core/piano.h's.
// Every routine here that writes several rows writes them in one
// transaction of the session (joining the caller's when one is under way):
// after a failure or a kill the tables hold all of them or none.
#include "platform/text/decimal.h"
#include "platform/text/rational.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tbl { class Cursor; class Session; }

namespace piani {

using text::Decimal;

// The largest values the plan's fields hold: the instalment becomes the
// bill's amount (`imp_cifre`, `importo`: N(10,2)), the capital goes into
// `capitale` N(12,2), the rate into `tasso` N(8,2).
Decimal maxRata();
Decimal maxCapitale();
Decimal maxTasso();

// The notice of missing plan data ("Calcola Piano" with a capital or a
// count not above 0, or a count with decimals).
QString avvisoDatiPiano();

// The position of a field of the table open as `c`; a field the table
// lacks is a TableError (NotFound).
int campo(const tbl::Cursor &c, const QString &name);

// What "Calcola Piano" reads from the panel.
struct DatiPiano {
    QString capitale;     // "Capitale" as typed
    QString interesse;    // "Int. Annuo" as typed ("," or "." as decimal separator)
    QString rate;         // "Nr. Rate" as typed
    int periodo = 1;      // 1 monthly, 2 bimonthly, 3 quarterly
};

// The typed numbers as the panel reads them. The capital is an amount:
// thousands points skipped, decimal comma ("10.000" is ten thousand); a text
// that is not an amount reads 0 here and is refused by calcolaPiano. The rate
// and the count: the number at the start of the text with the decimal comma,
// the rate with every "." first turned into ",".
Decimal leggiCapitale(const QString &typed);
Decimal leggiTasso(const QString &typed);
Decimal leggiRate(const QString &typed);

struct Piano {
    bool ok = false;
    QString avviso;          // why it was refused (lines joined by "\n\r")
    Decimal capitale;        // C
    Decimal tasso;           // r, annual percent
    int rate = 0;            // n
    int rateAnno = 12;       // p: 12, 6 or 4
    Decimal rata;            // R rounded to the cent: the bill's amount and every plan row's
    Decimal totale;          // n x the unrounded R, to the cent: "Tolate:"
};

// Checks the typed data and computes the instalment. Refused: a capital or
// count not above 0 or a count with decimals (avvisoDatiPiano()), a negative
// rate, and a capital, rate, instalment or total its field cannot hold.
Piano calcolaPiano(const DatiPiano &dati);

// Empties `ammortamento` and writes the plan: the header row (`capitale` C,
// `nrata` n, `rateanno` p, `tasso` r), then for k = 1..n `nrata` k,
// `imprata` R, `rateanno` p, `tasso` r, each row committed.
void scriviPiano(tbl::Cursor &ammortamento, const Piano &piano);
// The due dates of the series into `scadenza` of rows 2.. of the plan, in
// order (date k into row k + 1), each committed.
void scriviScadenze(tbl::Cursor &ammortamento, const QList<QDate> &scadenze);

// The breakdown over the stored plan: from row 2 the instalment, rate and
// instalments a year, from row 1 the capital; row by row interest, capital
// share and residual (from the residual stored in the row before); the last
// row's residual set to 0. Returns the residual computed for the last row
// before it was set to 0. Throws when the table holds no instalment row.
Decimal calcola_quote(tbl::Cursor &ammortamento);

// Whether the plan in `ammortamento` is a fixed plan that can be printed
// beside a series of `bills` bills: a header row (no instalment, no due
// date, `nrata` the number of instalment rows) followed by the instalments
// numbered 1, 2, ..., at least `bills` of them. Empty when it is; else the
// notice that refuses the print.
QString controllaPianoFisso(tbl::Cursor &ammortamento, int bills);

// The options of the bill window the plan print reads.
struct OpzioniStampaPiano {
    int promessa = 1;              // Optiongroup3: 1 "herò" ... 5 none
    int posizioneCodice = 1;       // Optiongroup4: 1 bottom "B", 2 top "A"
    bool numerazione = false;      // C1.Check1: bill code followed by k/N
    bool nonImporto = false;       // C2.Check1
    bool nonLettere = false;       // C2.Check2
    bool nonScadenza = false;      // C2.Check3
    // The fixed-plan calculator's own print: no promise ending, no bill code
    // and a blank code position, the printed amount framed by "#"
    // (#443,21#); the fields above do not apply. The blank code position is
    // also how layout pianoammort02 knows the calculator's rows, whose
    // guarantors' fields carry its charges (Riepilogo::spese).
    bool calcolatore = false;
    // The older bill window's plan print: the bill's own options, with the
    // printed amount framed by "#" as the calculator's.
    bool cancelletti = false;
};

// The print rows of the plan print: the bill record gets `pagare` and
// `nr_record` 1 (committed); `stacambiale` is emptied and gets one row per
// row of `scadenze` (copied by name from the bill record, then completed),
// each committed. Nothing is archived. `run` is the run's date and time.
void preparaRighePiano(tbl::Cursor &bill, tbl::Cursor &series, tbl::Cursor &print,
                       const OpzioniStampaPiano &opzioni, const QDateTime &run);

// The summary of the plan print, as the panel shows it.
struct Riepilogo {
    Decimal capitale;   // "Capitale" as read
    Decimal tasso;      // "Int. Annuo" as read
    Decimal rate;       // "Nr. Rate" as read
    text::Rational totale;   // "Tolate:", exact where the window keeps it so
    Decimal bollo;      // "Bollo:" (one bill)
    // The calculator's charges, written as texts over the guarantors'
    // fields (`avallo1nc`, `avallo1cf`, `avallo2nc`, `avallo2cf`): the
    // totals of the collection, presentation and notice fees and the
    // interest up to the first due date (exact). Left out, the guarantors stay.
    std::optional<std::array<text::Rational, 4>> spese;
};
// A summary value as the plan prints show it: "999,999,999.99" (14
// characters, leading blanks); a value too wide for the picture is written
// in full, without leading blanks, rather than as asterisks. An exact value
// is rounded to the cent once.
QString stringaRiepilogo(const Decimal &value);
QString stringaRiepilogo(const text::Rational &value);

// Empties `pianoammort` and fills it: every row of `print` copied by field
// position, then the eight summary strings (`riserva02` to `riserva09`),
// then from row k + 1 of the plan `nrata`, `capitale`, `tasso`, `qinteres`,
// `qcapita`, `imprata`, `rateanno` and `ratetot` = the header's `nrata`.
// Each row committed.
void riempiPianoammort(tbl::Cursor &pianoammort, const tbl::Cursor &print, tbl::Cursor &ammortamento,
                       const Riepilogo &riepilogo);

// The totals the yearly summary subtracts its running sums from: the
// plan's instalments, its capital and its interest.
struct TotaliPiano {
    Decimal rate;
    Decimal capitale;
    Decimal interessi;
};
// Empties `pianoammort01` where it stands and fills it from the rows of
// `pianoammort` copied by name, with the yearly summary rows (marker in
// `beneficiar`): after the last row of each calendar year of the due dates
// "totimportann" (the year's sums of `imprata`, `qcapita`, `qinteres`),
// from the second year on "totimport" (the running sums), and, but after
// the last year, "totrima" (the totals minus the running sums); `nrata`
// the year's ordinal. The year is taken from each row's due date. At the
// end "totimportann" and "totimport". Each row committed.
void riempiPianoammort01(tbl::Cursor &pianoammort01, const tbl::Cursor &pianoammort, const TotaliPiano &totali);

// The variable plan's print: what its window shows.
struct RiepilogoVariabile {
    Decimal capitale;         // "Capitale:"
    Decimal tasso;            // "Int. Annuo:"
    Decimal interessi;        // "Totale Interessi:"
    text::Rational daAmmortizzare;   // "Capitale & Spese:", exact
    Decimal bollo;            // "Spese Bolli:" (the loan's)
    // The fee totals and the interest up to the first due date, over the
    // guarantors' fields as in Riepilogo.
    std::optional<std::array<text::Rational, 4>> spese;
};
// Empties `pianoammort` and fills it from a plan of instalment rows only
// (no header row): per plan row `nrata`, `capitale`, `tasso`, `qinteres`,
// `qcapita`, `imprata`, `rateanno`, `scadenza` and `ratetot` = the last
// row's `nrata`; then the summary strings into every row (`riserva04` the
// count, `riserva05` interest plus the amount to amortize, `riserva06` and
// `riserva07` the loan's duty, `riserva08` the amount to amortize,
// `riserva09` the interest). The bill fields stay empty.
void riempiPianoammortVariabile(tbl::Cursor &pianoammort, tbl::Cursor &ammortamento, const RiepilogoVariabile &r);
// The bill record as the variable plan's print takes it: its pending
// changes written, then on record 1 no promise ending (`pagare` blank) and
// `nr_record` 1, committed.
void cambialeStampaVariabile(tbl::Cursor &bill);
// The bill's debtor, domicile bank and beneficiary on the first row of
// `pianoammort01` (`dom_ind` left empty), committed; nothing on an empty table.
void datiCambialePrimaRiga(tbl::Cursor &pianoammort01, const tbl::Cursor &bill);

// The breakdown of a plan of instalment rows, each with its own instalment,
// from its `prima`-th row (1-based, visible rows) to the `ultima`-th (0:
// the last): rate and
// instalments a year from the `prima`-th row, the residual starting at
// `residuo` (exact: the amount to amortize need not end in cents), then from
// each row's stored `capitale`. Every row committed; the last residual is
// left as computed (it may be negative). Returns it as stored, or `residuo`
// when there is no row to break down.
text::Rational scomponiRate(tbl::Cursor &ammortamento, int prima, const text::Rational &residuo, int ultima = 0);

} // namespace piani
