/*
 * Turns typed loan data into a fixed-rate plan and carries it through the tables: the plan itself,
 * the print rows, the plan print with its summary texts, and the copy with yearly totals.
 * calcolaPiano only checks and computes; scriviPiano stores its result with a header in record 1
 * and instalment k in record k + 1, the offset that scriviScadenze, calcola_quote,
 * controllaPianoFisso and riempiPianoammort rely on. So scriviPiano comes before the due dates and
 * the breakdown, and preparaRighePiano before riempiPianoammort. A variable plan has no header:
 * scomponiRate and riempiPianoammortVariabile count its visible rows from 1. State passes between
 * the routines only through the tables behind the cursors.
 */
#include "core/pianotabelle.h"

#include "core/datamodel.h"
#include "core/importo_lettere.h"
#include "core/errors.h"
#include "core/piano.h"
#include "core/scadenze.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

namespace piani {

using text::Value;

namespace {

// Nine integer digits and two decimals, just enough for maxCapitale(); a wider value comes back
// from formatPicture with asterisks, which stringaRiepilogo looks for.
const QString kRiepilogo = QStringLiteral("999,999,999.99");

QString avviso(const QString &riga)
{
    return QStringLiteral("Attenzione!\n\r") + riga;
}

QString mostra(const Decimal &v, const QString &picture)
{
    return text::formatPicture(v, picture).trimmed();
}

} // namespace

int campo(const tbl::Cursor &c, const QString &name)
{
    const int i = c.fieldIndex(name);
    if (i < 0)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("La tabella %1 non ha il campo %2").arg(c.alias(), name));
    return i;
}

namespace {

using core::RigaCambiale;
using core::RigaPiano;
using core::RigaScadenza;
using core::RigaStampaPiano;
using core::verificaTracciato;

// The eight summary values of a plan print, in the order of `riserva02` to
// `riserva09`.
using ValoriRiepilogo = std::array<text::Rational, 8>;

// The summary strings into a row of `pianoammort`, with the charges over
// the guarantors' fields when given.
void applicaRiepilogo(RigaStampaPiano &p, const ValoriRiepilogo &valori,
                      const std::optional<std::array<text::Rational, 4>> &spese)
{
    // Position i here pairs with position i of ValoriRiepilogo, so value 0 goes to `riserva02` and
    // value 7 to `riserva09`. Reordering either side alone would print figures under the wrong
    // captions without any error.
    static QString RigaStampaPiano::*const riepilogo[] = {
        &RigaStampaPiano::riserva02, &RigaStampaPiano::riserva03, &RigaStampaPiano::riserva04,
        &RigaStampaPiano::riserva05, &RigaStampaPiano::riserva06, &RigaStampaPiano::riserva07,
        &RigaStampaPiano::riserva08, &RigaStampaPiano::riserva09};
    static QString RigaStampaPiano::*const guarantors[] = {&RigaStampaPiano::avallo1nc, &RigaStampaPiano::avallo1cf,
                                                           &RigaStampaPiano::avallo2nc, &RigaStampaPiano::avallo2cf};
    for (size_t i = 0; i < valori.size(); ++i)
        p.*riepilogo[i] = stringaRiepilogo(valori[i]);
    // Without charges the four guarantor fields keep what the row already holds, such as the names
    // copied from the bill.
    if (spese)
        for (size_t i = 0; i < 4; ++i)
            p.*guarantors[i] = stringaRiepilogo(spese->at(i));
}

// A plan row's columns into a row of `pianoammort`: number, residual,
// rate, interest and capital shares, instalment, instalments a year.
void colonnePiano(RigaStampaPiano &p, const RigaPiano &r)
{
    p.nrata = r.nrata;
    p.capitale = r.capitale;
    p.tasso = r.tasso;
    p.qinteres = r.qinteres;
    p.qcapita = r.qcapita;
    p.imprata = r.imprata;
    p.rateanno = r.rateanno;
}

} // namespace

// The limits are given in hundredths: 9,999,999.99 for an instalment, 999,999,999.99 for the
// capital and 99,999.99 for the rate. Each fills its field exactly, the decimal point taking one
// place of the width.
Decimal maxRata() { return Decimal::fromUnits(999999999, 2); }
Decimal maxCapitale() { return Decimal::fromUnits(99999999999LL, 2); }
Decimal maxTasso() { return Decimal::fromUnits(9999999, 2); }

QString avvisoDatiPiano()
{
    return avviso(QStringLiteral("Compilare i dati del piano di ammortamento"));
}

Decimal leggiCapitale(const QString &typed) { return text::readAmount(typed).value_or(Decimal(0)); }

Decimal leggiTasso(const QString &typed)
{
    QString t = typed;
    // Both "5.5" and "5,5" read as five and a half. A point is never a thousands mark here, unlike
    // in the capital: "1.000" becomes "1,000" and reads as 1.
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return text::readTypedNumber(t);
}

Decimal leggiRate(const QString &typed) { return text::readTypedNumber(typed); }

Piano calcolaPiano(const DatiPiano &dati)
{
    Piano p;
    p.capitale = leggiCapitale(dati.capitale);
    p.tasso = leggiTasso(dati.interesse);
    const Decimal n = leggiRate(dati.rate);
    // Any `periodo` other than 2 or 3 counts as monthly, so an unexpected value gives 12
    // instalments a year and no refusal.
    p.rateAnno = dati.periodo == 2 ? 6 : dati.periodo == 3 ? 4 : 12;

    // A capital that is not an amount ("abc", "10x") is refused as missing,
    // never read as the number it begins with.
    if (!text::readAmount(dati.capitale) || p.capitale <= Decimal(0) || n <= Decimal(0) || !n.isInteger()) {
        p.avviso = avvisoDatiPiano();
        return p;
    }
    // Comes before the conversion to int further down, so the count is already known to be a whole
    // number from 1 to kMaxRate when it is narrowed.
    if (n > Decimal(core::kMaxRate)) {
        p.avviso = avviso(QStringLiteral("Il numero delle rate non può superare %1").arg(core::kMaxRate));
        return p;
    }
    if (p.tasso.isNegative()) {
        p.avviso = avviso(QStringLiteral("Il tasso di interesse non può essere negativo"));
        return p;
    }
    // The limit is tested on the value rounded to the cent, since the field keeps two decimals:
    // 999,999,999.994 passes, 999,999,999.996 rounds up to a thousand million and is refused. The
    // plan itself goes on with the unrounded capital.
    if (p.capitale.rounded(2) > maxCapitale()) {
        p.avviso = avviso(QStringLiteral("Il capitale non può superare %1").arg(mostra(maxCapitale(), kRiepilogo)));
        return p;
    }
    if (p.tasso.rounded(2) > maxTasso()) {
        p.avviso = avviso(QStringLiteral("Il tasso di interesse non può superare %1")
                              .arg(mostra(maxTasso(), QStringLiteral("99,999.99"))));
        return p;
    }
    p.rate = int(n.wholePart());
    // Built ahead of the calculation because two refusals share it: an exception thrown by the
    // arithmetic and an instalment that comes out above maxRata().
    const QString troppo = avviso(QStringLiteral("La rata supera l'importo massimo di una cambiale (%1)")
                                      .arg(core::testoImporto(maxRata()).trimmed()));
    try {
        p.rata = core::rata_costante(p.capitale, p.tasso, p.rateAnno, p.rate);
        p.totale = core::totale_piano(p.capitale, p.tasso, p.rateAnno, p.rate);
    } catch (const std::exception &) {
        p.avviso = troppo;
        return p;
    }
    if (p.rata > maxRata()) {
        p.avviso = troppo;
        return p;
    }
    // "Tolate:" shows the total under "9,999,999,999.99".
    const Decimal maxTotale = Decimal::fromUnits(999999999999LL, 2);
    if (p.totale > maxTotale) {
        p.avviso = avviso(QStringLiteral("Il totale del piano non può superare %1")
                              .arg(mostra(maxTotale, QStringLiteral("9,999,999,999.99"))));
        return p;
    }
    // Reached only when no check refused. Every earlier return leaves `ok` false with `avviso`
    // set, and the other fields may then be only partly filled.
    p.ok = true;
    return p;
}

// Does not look at `piano.ok`: a plan refused before its count was set has `rate` 0 and would
// still empty the table, leaving a lone header. Callers therefore test `ok` first.
void scriviPiano(tbl::Cursor &a, const Piano &piano)
{
    verificaTracciato<RigaPiano>(a);
    tbl::Transaction tx(a.session());
    a.empty();
    // The header sets neither an instalment nor a due date. controllaPianoFisso recognises it by
    // exactly that, together with `nrata` equal to the number of records after it.
    RigaPiano testata;
    testata.capitale = piano.capitale;
    testata.nrata = piano.rate;
    testata.rateanno = piano.rateAnno;
    testata.tasso = piano.tasso;
    a.append(testata.record());
    a.commit();
    // Instalment k lands in record k + 1. Its interest, capital share and residual are left for
    // calcola_quote, and its due date for scriviScadenze.
    for (int k = 1; k <= piano.rate; ++k) {
        RigaPiano r;
        r.nrata = k;
        r.imprata = piano.rata;
        r.rateanno = piano.rateAnno;
        r.tasso = piano.tasso;
        a.append(r.record());
        a.commit();
    }
    tx.commit();
}

void scriviScadenze(tbl::Cursor &a, const QList<QDate> &scadenze)
{
    verificaTracciato<RigaPiano>(a);
    tbl::Transaction tx(a.session());
    // Stops at the shorter of the two: with 11 records (header and 10 instalments) and 12 dates, k
    // ends at 10 and the last two dates are ignored. With fewer dates than instalments, the
    // remaining rows keep the due date they had.
    for (int k = 1; k <= scadenze.size() && k + 1 <= a.recordCount(); ++k) {
        // The whole row is read, changed in one field and written back by position, so the other
        // columns survive.
        RigaPiano r = RigaPiano::daRecord(a.recordAt(k + 1));
        r.scadenza = scadenze.at(k - 1);
        a.copyByPositionAt(k + 1, r.record());
        a.commit();
    }
    tx.commit();
}

Decimal calcola_quote(tbl::Cursor &a)
{
    const int rows = a.recordCount();
    // One record would be a header without instalments, and the code below reads record 2
    // unconditionally.
    if (rows < 2)
        throw core::ErroreCore(QStringLiteral("Il piano di ammortamento non ha rate da suddividere in quote"));
    verificaTracciato<RigaPiano>(a);
    // The first instalment row supplies the amount, rate and yearly count for the whole breakdown.
    // A plan whose instalments differ goes through scomponiRate, which reads each row's own
    // amount.
    const RigaPiano prima = RigaPiano::daRecord(a.recordAt(2));
    if (prima.rateanno <= 0)
        throw core::ErroreCore(QStringLiteral("Il piano di ammortamento non indica quante rate cadono in un anno"));

    Decimal residuo;
    tbl::Transaction tx(a.session());
    // Rows must be taken in ascending order, because each one starts from the `capitale` just
    // written in the row before: row 2 reads the header's loan capital, row 3 the residual stored
    // in row 2.
    for (int row = 2; row <= rows; ++row) {
        // From the residual as the row before stores it (the loan capital of
        // the header for the first instalment).
        const Decimal k = RigaPiano::daRecord(a.recordAt(row - 1)).capitale;
        // Asked for a single period, so the first row of the result is this instalment and
        // `ultimoResiduo` is what remains after it.
        const core::PianoQuote q = core::calcola_quote(k, prima.imprata, prima.tasso, prima.rateanno, 1);
        residuo = q.ultimoResiduo;
        RigaPiano r = RigaPiano::daRecord(a.recordAt(row));
        r.qinteres = q.righe.first().qinteres;
        r.qcapita = q.righe.first().qcapita;
        r.capitale = residuo;
        a.copyByPositionAt(row, r.record());
        a.commit();
    }
    // The instalment is rounded to the cent, so the last residual is seldom exactly zero. The
    // table is closed at 0 while the computed difference goes back to the caller; the last row's
    // shares are not adjusted to absorb it.
    RigaPiano ultima = RigaPiano::daRecord(a.recordAt(rows));
    ultima.capitale = Decimal(0);
    a.copyByPositionAt(rows, ultima.record());
    a.commit();
    tx.commit();
    return residuo;
}

QString controllaPianoFisso(tbl::Cursor &a, int bills)
{
    const QString rifiuto = avviso(QStringLiteral("Il piano di ammortamento memorizzato non è un piano a rata fissa\n\r"
                                                  "con una rata per ogni cambiale della serie.\n\r"
                                                  "Premere 'Calcola Piano' per calcolarlo di nuovo."));
    const int rows = a.recordCount();
    // The header takes one record, so 12 bills need at least 13 records. A longer plan is
    // accepted.
    if (rows < 2 || rows - 1 < bills)
        return rifiuto;
    verificaTracciato<RigaPiano>(a);
    const RigaPiano testata = RigaPiano::daRecord(a.recordAt(1));
    // A plan without a header fails here, since its first record carries an instalment. For 24
    // instalments the table has 25 records and the header must say 24. Deletion is tested because
    // the plan is read by physical record, where a deleted row would still be counted.
    const bool header = testata.imprata.isZero() && !testata.scadenza.isValid() && testata.nrata == rows - 1
                        && !a.isDeletedAt(1);
    if (!header)
        return rifiuto;
    // Only the instalments that will stand beside a bill are checked; later rows may hold
    // anything.
    for (int k = 1; k <= bills; ++k)
        if (RigaPiano::daRecord(a.recordAt(k + 1)).nrata != k || a.isDeletedAt(k + 1))
            return rifiuto;
    return {};
}

void preparaRighePiano(tbl::Cursor &bill, tbl::Cursor &series, tbl::Cursor &print,
                       const OpzioniStampaPiano &o, const QDateTime &run)
{
    verificaTracciato<RigaCambiale>(bill);
    verificaTracciato<RigaScadenza>(series);
    verificaTracciato<RigaCambiale>(print);
    // The bill record and the print rows: one change.
    tbl::Transaction tx(print.session());
    // Pending edits are written before the move to record 1, so that the snapshot taken there is
    // of the stored bill.
    bill.commit();
    bill.go(1);
    RigaCambiale cambiale = RigaCambiale::daRecord(bill.snapshot());
    cambiale.pagare = o.calcolatore ? QString() : core::pagare_da_scelta(o.promessa);
    cambiale.nr_record = Decimal(1);
    bill.copyByPosition(cambiale.record());
    bill.commit();

    print.empty();
    // The blank is reserved for the calculator's rows, and the print layout tells them by it. Any
    // `posizioneCodice` other than 2 gives "B".
    const QString posizione = o.calcolatore           ? QStringLiteral(" ")
                              : o.posizioneCodice == 2 ? QStringLiteral("A")
                                                       : QStringLiteral("B");
    // The length of this list is also the N of the "k/N" numbering, so only the series rows it
    // returns are counted.
    const std::vector<int> rows = series.visibleRecnos(true);
    const int total = int(rows.size());
    // Trimmed so that the number follows the code directly, without the field's padding between
    // them.
    const QString codice = cambiale.dom_ind.trimmed();
    if (total > 0) {
        // The bill record's amount text, which the rows copy; written before
        // them, so that a rollback of the change takes it back with them.
        cambiale.ris001 = core::testoImporto(cambiale.imp_cifre);
        bill.copyByPosition(cambiale.record());
        bill.commit();
    }
    // The bill as stored (its texts cut to their fields).
    cambiale = RigaCambiale::daRecord(bill.snapshot());

    for (int k = 1; k <= total; ++k) {
        const RigaScadenza rata = RigaScadenza::daRecord(series.recordAt(rows.at(k - 1)));
        // Each print row starts as a full copy of the bill, so debtor, bank and beneficiary come
        // along; the lines below replace only what differs from one instalment to the next.
        RigaCambiale r = cambiale;
        r.scadenza = rata.data_scad;
        r.imp_cifre = rata.importo;
        r.imp_lett = rata.implett;
        // The three hiding options change only the print row, never the series. They must come
        // before the amount text below, which is made from the amount as left here. The calculator
        // ignores them.
        if (o.nonImporto && !o.calcolatore)
            r.imp_cifre = Decimal(0);
        if (o.nonLettere && !o.calcolatore)
            r.imp_lett = QStringLiteral("  ");
        if (o.nonScadenza && !o.calcolatore)
            r.scadenza = QDate(2000, 1, 1);
        r.nr_record = Decimal(k);
        r.codicecamb = run;
        r.riserva01 = posizione;
        // An amount of 443.21 becomes "#443,21#" or "==443,21". A row whose amount is zero skips
        // this and keeps the text copied from the bill.
        if (r.imp_cifre > Decimal(0)) {
            const QString testo = core::testoImporto(r.imp_cifre).trimmed();
            r.ris001 = o.calcolatore || o.cancelletti ? QStringLiteral("#%1#").arg(testo) : QStringLiteral("==") + testo;
        }
        // For code "AB1" and the third of 12 rows the numbering gives "AB1 3/12". With neither
        // option the code copied from the bill stays as it is.
        if (o.calcolatore)
            r.dom_ind = QString();
        else if (o.numerazione)
            r.dom_ind = QStringLiteral("%1 %2/%3").arg(codice).arg(k).arg(total);
        print.append(r.record());
        print.commit();
    }
    bill.commit();
    tx.commit();
}

QString stringaRiepilogo(const text::Rational &value)
{
    return stringaRiepilogo(value.rounded(2));
}

QString stringaRiepilogo(const Decimal &value)
{
    // A value of 1,000,000,000.00 has ten integer digits, one more than this picture holds, and so
    // takes the wider one below.
    const QString s = text::formatPicture(value, kRiepilogo);
    if (!s.contains(QLatin1Char('*')))
        return s;
    // Wider than the picture: every digit, with its thousands points.
    return text::formatPicture(value, QStringLiteral("999,999,999,999,999,999.99")).trimmed();
}

void riempiPianoammort(tbl::Cursor &pa, const tbl::Cursor &print, tbl::Cursor &a, const Riepilogo &r)
{
    verificaTracciato<RigaStampaPiano>(pa);
    verificaTracciato<RigaPiano>(a);
    tbl::Transaction tx(pa.session());
    pa.empty();
    // The print rows by field position (the plan print's own layout takes
    // the bill's fields from `pariva` on into its spare fields).
    pa.appendFrom(print, false);
    pa.commit();

    const std::vector<int> rows = pa.visibleRecnos(true);
    // Adds the amounts as they stand in the print rows, so rows whose amount was hidden count as
    // zero. The total must be known before the next loop, which writes it into every row.
    Decimal somma(0);
    for (int row : rows)
        somma = somma + RigaStampaPiano::daRecord(pa.recordAt(row)).imp_cifre;
    // In order: capital, rate, count, total, duty on one bill, duty on all bills, sum of the
    // printed amounts, interest. With capital 1,000.00, total 1,066.20, duty 0.50 and 12
    // instalments, the derived ones are 6.00 of duty and 66.20 of interest. The total stays exact
    // so that the interest is rounded only once.
    const ValoriRiepilogo riepilogo{r.capitale, r.tasso, r.rate, r.totale, r.bollo, r.bollo * r.rate,
                                    somma, r.totale - text::Rational(r.capitale)};

    // From row k + 1 of the plan, in physical order, the columns of row k.
    const int totale = a.recordCount() >= 1 ? RigaPiano::daRecord(a.recordAt(1)).nrata : 0;
    int k = 0;
    for (int row : rows) {
        ++k;
        RigaStampaPiano p = RigaStampaPiano::daRecord(pa.recordAt(row));
        applicaRiepilogo(p, riepilogo, r.spese);
        // Print row 3 takes plan record 4, whose `nrata` is 3. When the series is longer than the
        // plan, the extra rows get the summary but no plan columns.
        if (k + 1 <= a.recordCount()) {
            colonnePiano(p, RigaPiano::daRecord(a.recordAt(k + 1)));
            p.ratetot = totale;
        }
        pa.copyByPositionAt(row, p.record());
        pa.commit();
    }
    tx.commit();
}

void riempiPianoammortVariabile(tbl::Cursor &pa, tbl::Cursor &a, const RiepilogoVariabile &r)
{
    verificaTracciato<RigaStampaPiano>(pa);
    verificaTracciato<RigaPiano>(a);
    tbl::Transaction tx(pa.session());
    pa.empty();
    QList<RigaPiano> piano;
    for (int row : a.visibleRecnos(true))
        piano.append(RigaPiano::daRecord(a.recordAt(row)));
    // The count comes from the number stored in the last row, not from how many rows were read. It
    // serves both `ratetot` and the summary.
    const int totale = piano.isEmpty() ? 0 : piano.last().nrata;
    // Same order of places as in riempiPianoammort, but the duty is the whole loan's: it fills
    // both duty places and is not multiplied by the count.
    const ValoriRiepilogo riepilogo{r.capitale, r.tasso, Decimal(totale), text::Rational(r.interessi) + r.daAmmortizzare,
                                    r.bollo, r.bollo, r.daAmmortizzare, r.interessi};
    for (const RigaPiano &rata : piano) {
        RigaStampaPiano p;
        colonnePiano(p, rata);
        p.scadenza = rata.scadenza;
        p.ratetot = totale;
        applicaRiepilogo(p, riepilogo, r.spese);
        pa.append(p.record());
        pa.commit();
    }
    tx.commit();
}

// A control break on the year: rows are copied through while two sets of sums run, one reset at
// each new year and one never reset. Take instalments of 100, 100 in one year and 100 in the next,
// with a total of 300. At the change come "totimportann" 200 and "totrima" 100, both numbered 1;
// at the end "totimportann" 100 and "totimport" 300, numbered 2.
void riempiPianoammort01(tbl::Cursor &pa01, const tbl::Cursor &pa, const TotaliPiano &t)
{
    verificaTracciato<RigaStampaPiano>(pa01);
    verificaTracciato<RigaStampaPiano>(pa);
    tbl::Transaction tx(pa01.session());
    pa01.empty();

    struct Somme {
        Decimal r, c, i;
    };
    // A summary row fills just the marker, the three sums and the ordinal, so `beneficiar` is what
    // tells it from an instalment row.
    auto riga = [&](const QString &marker, const Somme &v, int ordinale) {
        RigaStampaPiano p;
        p.beneficiar = marker;
        p.imprata = v.r;
        p.qcapita = v.c;
        p.qinteres = v.i;
        p.nrata = ordinale;
        pa01.append(p.record());
        pa01.commit();
    };
    QList<RigaStampaPiano> rows;
    for (int row : pa.visibleRecnos(true))
        rows.append(RigaStampaPiano::daRecord(pa.recordAt(row)));
    // Starting from the first row's own year keeps a break from firing before any instalment has
    // been copied.
    int anno = rows.isEmpty() ? 0 : rows.first().scadenza.year();
    int k = 0;
    Somme annuale{Decimal(0), Decimal(0), Decimal(0)};
    Somme progressivo = annuale;
    for (const RigaStampaPiano &p : rows) {
        const int annoRiga = p.scadenza.year();
        // Only a later year closes the current one; a row dated earlier than its predecessor is
        // added to the year in progress. The rows are therefore expected in order of due date.
        if (annoRiga > anno) {
            // Worked out before the current row is added, so it is what remains after the years
            // already closed.
            const Somme rimanente{t.rate - progressivo.r, t.capitale - progressivo.c, t.interessi - progressivo.i};
            // The year the row falls in, however many years the plan skipped.
            anno = annoRiga;
            ++k;
            riga(QStringLiteral("totimportann"), annuale, k);
            annuale = {Decimal(0), Decimal(0), Decimal(0)};
            // After the first year the running sums equal the year's sums, so the row would only
            // repeat the one above.
            if (k >= 2)
                riga(QStringLiteral("totimport"), progressivo, k);
            riga(QStringLiteral("totrima"), rimanente, k);
        }
        annuale = {annuale.r + p.imprata, annuale.c + p.qcapita, annuale.i + p.qinteres};
        progressivo = {progressivo.r + p.imprata, progressivo.c + p.qcapita, progressivo.i + p.qinteres};
        pa01.append(p.record());
        pa01.commit();
    }
    // The last year has no following row to close it, so it is closed here, with k + 1 as its
    // ordinal. These two rows are written even when there are no instalments, with sums of zero
    // and ordinal 1.
    riga(QStringLiteral("totimportann"), annuale, k + 1);
    riga(QStringLiteral("totimport"), progressivo, k + 1);
    tx.commit();
}

// The variable plan's counterpart of the bill step in preparaRighePiano. It leaves the cursor on
// record 1, where datiCambialePrimaRiga can then read the bill.
void cambialeStampaVariabile(tbl::Cursor &bill)
{
    verificaTracciato<RigaCambiale>(bill);
    bill.commit();
    bill.go(1);
    RigaCambiale cambiale = RigaCambiale::daRecord(bill.snapshot());
    cambiale.pagare = QString();
    cambiale.nr_record = Decimal(1);
    bill.copyByPosition(cambiale.record());
    bill.commit();
}

// Reads the bill from the record its cursor stands on, so the caller positions it first. It must
// run after riempiPianoammort01, which empties the table; with at least one instalment the first
// row is an instalment row, and writing `beneficiar` there replaces no summary marker.
void datiCambialePrimaRiga(tbl::Cursor &pa01, const tbl::Cursor &bill)
{
    const std::vector<int> rows = pa01.visibleRecnos(true);
    if (rows.empty())
        return;
    verificaTracciato<RigaStampaPiano>(pa01);
    verificaTracciato<RigaCambiale>(bill);
    const RigaCambiale b = RigaCambiale::daRecord(bill.snapshot());
    RigaStampaPiano p = RigaStampaPiano::daRecord(pa01.recordAt(rows.front()));
    p.deb_nome = b.deb_nome;
    p.deb_cf = b.deb_cf;
    p.deb_ind = b.deb_ind;
    p.deb_citta = b.deb_citta;
    p.deb_cap = b.deb_cap;
    p.deb_prov = b.deb_prov;
    p.dom_nome = b.dom_nome;
    p.abi = b.abi;
    p.cab = b.cab;
    p.dom_citta = b.dom_citta;
    p.dom_cap = b.dom_cap;
    p.dom_prov = b.dom_prov;
    p.beneficiar = b.beneficiar;
    p.dom_ind = QString();
    pa01.copyByPositionAt(rows.front(), p.record());
    pa01.commit();
}

text::Rational scomponiRate(tbl::Cursor &a, int prima, const text::Rational &residuoIniziale, int ultima)
{
    const std::vector<int> rows = a.visibleRecnos(true);
    // An `ultima` of 0 or less means through to the end, and one past the end is cut back: 30 on a
    // plan of 24 rows becomes 24.
    const int fine = ultima > 0 ? std::min(ultima, int(rows.size())) : int(rows.size());
    // A start outside the table changes nothing and hands the residual back, so a caller working
    // in stretches can pass it on unchanged.
    if (prima < 1 || prima > int(rows.size()))
        return residuoIniziale;
    verificaTracciato<RigaPiano>(a);
    // Rate and yearly count are fixed by the first row of the stretch, so a plan whose rate
    // changes is broken down one stretch at a time, each starting from the residual the previous
    // call returned.
    const RigaPiano primaRata = RigaPiano::daRecord(a.recordAt(rows.at(prima - 1)));
    if (primaRata.rateanno <= 0)
        throw core::ErroreCore(QStringLiteral("Il piano di ammortamento non indica quante rate cadono in un anno"));
    text::Rational residuo = residuoIniziale;
    tbl::Transaction tx(a.session());
    for (int k = prima; k <= fine; ++k) {
        const int row = rows.at(k - 1);
        RigaPiano r = RigaPiano::daRecord(a.recordAt(row));
        // The amount is the row's own, while the rate is the stretch's; a different `tasso` stored
        // in a later row of the stretch is not used.
        const core::QuotaPiano q = core::quota_periodo(residuo, r.imprata, primaRata.tasso, primaRata.rateanno);
        r.qinteres = q.qinteres;
        r.qcapita = q.qcapita;
        r.capitale = q.capitale;
        a.copyByPositionAt(row, r.record());
        a.commit();
        // the next row starts from the residual as stored
        residuo = RigaPiano::daRecord(a.recordAt(row)).capitale;
    }
    tx.commit();
    // Unlike calcola_quote, the last row is not forced to 0, so the returned value matches what
    // the table holds.
    return residuo;
}

} // namespace piani
