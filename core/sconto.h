#pragma once
// The commercial discount of a series of equal bills: per bill the days to
// the due date plus the value days, the discount interest on a 36500 basis,
// the collection fee plus an equal share of the other charges, the net
// proceeds and the residual debt; per year of the series (a period that
// ends at a bill due in December or at the last bill) an interest rate and a
// charge rate on the money received; over all years the means of the total
// rates and of the interest rates.
//
// Every value is rounded as the field of `sconto` that holds it stores it
// (half away from zero to its decimals) and later steps go on from the
// stored value, so the rows computed here are the rows the table holds. A
// value its field cannot hold refuses the whole computation before a row is
// written.
#include "core/datamodel.h"
#include "core/scadenze.h"
#include "platform/text/decimal.h"
#include "platform/text/rational.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tbl { class Cursor; }

namespace core {

// What the discount window reads from its boxes.
struct DatiSconto {
    QDate primaScadenza;            // "Prima Scadenza:"
    int regola = FineMese;          // due-date rule option
    int periodo = Mensile;          // period option
    int rate = 0;                   // "Nr. Rate:" (0 gives one bill)
    text::Decimal importo;          // "Importo Rate:"
    QDate finanziamento;            // "Data Finanziamento:"
    text::Decimal speseIncasso;     // "Spese di incasso:" per bill
    int giorniValuta = 0;           // "Giorni di valuta:"
    text::Decimal tan;              // "Interessi TAN:", annual percent
    text::Decimal altreSpese;       // "Totale Altre Spese:" of the whole series
};

struct Sconto {
    SerieScadenze serie;            // the due dates (and a rule switched by a first due date on the 31st)
    QList<RigaSconto> righe;        // one per bill, in bill order (the typed row of `sconto`)
    text::Decimal totaleEffetti;    // sum of `importo`
    text::Decimal speseIncasso;     // sum of `speseinc`
    text::Decimal totaleInteressi;  // sum of `interessi`
    text::Decimal ricavoNetto;      // sum of `nettoric`
    text::Rational teg;             // mean of the yearly `taeg` above 0 ("TEG:"), exact
    text::Rational taeg;            // mean of the yearly `tassoanno` above 0 ("TAEG:"), exact
    int periodi = 0;                // rows that close a period
};

// The whole discount. No first due date or no financing date gives no rows
// and every result 0 (the rule switch of a first due date on the 31st still
// comes back in `serie`).
// Throws tbl::TableError (ValueTooLarge) for a value beyond its field.
Sconto calcola_sconto(const DatiSconto &dati);

// Empties `sconto` (Cursor::empty) and writes the rows, each
// committed, in one transaction; the cursor is left on the first row.
void scrivi_sconto(tbl::Cursor &sconto, const Sconto &risultato);

// The boxes of the discount window that its printout reads at the click.
struct RiepilogoSconto {
    text::Decimal totaleEffetti, totaleInteressi, ricavoNetto, speseIncasso;
    int rate = 0;                   // "Nr. Rate:" as it stands
    text::Decimal tan;
    text::Rational teg, taeg;       // the exact means, not the boxes' five decimals
    text::Decimal importo, altreSpese;
};

// A rate as the discount printout writes it: "999,999,999.9999" with its
// leading blanks, right-aligned in the `width` characters of its field (the
// picture's first position is a blank for any rate below 100.000.000; a
// rate that needs it too does not fit and throws); an exact rate is rounded
// to its four decimals once.
QString stringaTassoSconto(const text::Rational &tasso, int width);

// Empties `pianoammort` and writes one row per row of `sconto`, in record
// order: the summary strings of `riepilogo` in every row, then the bill's
// number, residual debt, total days, interest, net proceeds, amount, due
// date and `ratetot` = the count of the box. Each row committed, all in one
// transaction.
void riempi_pianoammort_sconto(tbl::Cursor &pianoammort, const tbl::Cursor &sconto,
                               const RiepilogoSconto &riepilogo);

} // namespace core
