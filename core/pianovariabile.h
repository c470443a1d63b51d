#pragma once
// The variable-instalment plan: what its window derives from the loan (the
// count of instalments, the loan's stamp duty, the fees, the interest up to
// the first due date and the amount to amortize) and the three developer
// aids over a plan table laid out as the fixed plan's (the loan in row 1);
// the plan's rows in `ammortamento` (instalment rows only, from row 1): a
// batch appended, the later breakdown, the totals, and the series of bills
// loaded from the plan. The breakdown itself is core/pianotabelle.h's
// (scomponiRate), the due dates core/scadenze.h's.
#include "platform/text/decimal.h"
#include "platform/text/rational.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tbl { class Cursor; }

namespace core {

// The count of instalments of a duration: with years the years times 12, 6
// or 4; else with months the months, divided by 2 or 3 for bimonthly or
// quarterly instalments when they divide, otherwise the months themselves
// with the period set back to monthly and the notice; 0 without a duration.
struct ConteggioRate {
    int rate = 0;
    int periodo = 1;        // the period in force (1 when set back)
    QString avviso;         // "Impossibile dividere in rate bimestrali" ... or empty
};
ConteggioRate conteggio_rate(int anni, int mesi, int periodo);

struct DatiMutuo {
    text::Decimal capitale;      // whole units
    text::Decimal tasso;         // annual percent, as typed (four decimals)
    int anni = 0, mesi = 0;
    int periodo = 1;             // 1, 2 or 3 months
    long long giorni = 0;        // first due date minus the financing date
    text::Decimal incasso, presentazione, avviso;   // fees per bill
    text::Decimal xmil;          // stamp-duty rate per thousand
};

struct ValoriMutuo {
    ConteggioRate conteggio;
    text::Decimal bollo;            // Text6, whole units
    text::Rational interessiPrima;  // Text13, exact (shown rounded to the cent)
    text::Decimal incasso, presentazione, avviso;   // the fee totals
    text::Decimal spese;            // Text5: duty and fees
    text::Rational daAmmortizzare;  // Text20: expenses, interest and capital, exact
};
// The derived values of the loan, with the duty and the interest to the
// first due date included.
ValoriMutuo valori_mutuo(const DatiMutuo &d);

// The first of the derived values that its box cannot show (the boxes'
// pictures: duty, fee totals and the interest to the first due date
// "9,999,999.99", "Totale Spese:" "99,999,999.99", "Capitale & Spese:"
// "9,999,999,999.99"), told in a notice that names it; empty when all fit.
QString valoriMutuoTroppoGrandi(const ValoriMutuo &v);

// The loan's stamp duty: the whole part (cut, not rounded) of the exact
// (C + C x R / 100 x T / 2) x xmil / 1000, T the duration in years (months / 12).
text::Decimal bollo_mutuo(const text::Decimal &capitale, const text::Decimal &tasso, int anni, int mesi,
                          const text::Decimal &xmil);

// Why a batch of `rate` instalments over the base `base` (the amount to
// amortize for the first batch, the residual for a later one) cannot be
// written: a base or a count not above 0 (the plan data notice), a base
// beyond what `capitale` holds; empty when it can.
QString rifiuto_lotto(const text::Rational &base, int rate);

// A batch of instalments of one amount, appended to the plan in one
// transaction: for each due date in order a row with `nrata` = primo,
// primo + 1, ..., `scadenza`, `imprata` = rata, `tasso`, `rateanno`, each
// committed.
struct LottoRate {
    QList<QDate> scadenze;
    int primo = 1;
    text::Decimal rata;
    text::Decimal tasso;       // annual percent, as typed (stored to two decimals)
    int rateAnno = 12;
};
void scrivi_rate(tbl::Cursor &ammortamento, const LottoRate &lotto);

// The last row of the plan, which a later batch goes on from; none on an
// empty plan.
struct UltimaRata {
    QDate scadenza;
    int nrata = 0;
};
std::optional<UltimaRata> ultima_rata(const tbl::Cursor &ammortamento);

// The breakdown after a later batch: every row from the second on, again,
// from the residual stored in the first row (which keeps the values of the
// first breakdown). Returns the last residual as stored; none when the plan
// has fewer than two rows (nothing is written).
std::optional<text::Rational> scomponi_successive(tbl::Cursor &ammortamento);

// The sums over every row of the plan, as stored: of `imprata`
// ("Tolate Rate Pagate:") and of `qinteres` ("Totale Interessi:").
struct TotaliVariabile {
    text::Decimal rate;
    text::Decimal interessi;
};
TotaliVariabile totali_variabile(const tbl::Cursor &ammortamento);

// The series of bills wholly replaced by the plan, in one transaction:
// `scadenze` emptied, then one row per plan row in order (`nr_mod` =
// `nrata`, `data_scad` = `scadenza`, `importo` = `imprata`), then the words
// and the total of every row (core::ricalcola_serie); left on its first row.
// Both tables must be open for exclusive use.
void carica_scadenze(const tbl::Cursor &ammortamento, tbl::Cursor &scadenze);

// The developer aids, over a plan whose row 1 holds the loan (each one
// transaction):
//  aaprova: the instalments of rows 2-36 become 815, of rows 37-48 1815 and
//  of rows 49-144 2315, each row committed;
void aaprova(tbl::Cursor &ammortamento);
//  aaprova01: the breakdown from the loan of row 1 over rows 2 to the last
//  but one, each with its own instalment, then the last row's residual 0;
void aaprova01(tbl::Cursor &ammortamento);
//  aaprova02: the sum of the interest shares of rows 2 to the last.
text::Decimal aaprova02(const tbl::Cursor &ammortamento);

} // namespace core
