/*
 * Works out a loan's number of instalments, its charges and the amount to amortize, and keeps the
 * table of a plan whose instalments may vary. The calculations are pure functions, with checks
 * that return a notice, or an empty string when the values fit. Rows are appended in lots, broken
 * down into interest and capital, totalled, and finally copied into the series of due dates.
 * Functions that change a table check its layout first and write inside a transaction.
 */
#include "core/pianovariabile.h"

#include "core/datamodel.h"
#include "core/piano.h"
#include "core/pianotabelle.h"
#include "core/serie.h"
#include "platform/table/session.h"
#include "platform/text/error.h"
#include "platform/text/picture.h"

namespace core {

using text::Decimal;
using text::Rational;

// Years take precedence: months count only when anni is not positive. Callers must go on with the
// returned periodo, not the one they passed, because it can change.
ConteggioRate conteggio_rate(int anni, int mesi, int periodo)
{
    ConteggioRate c;
    c.periodo = periodo;
    if (anni > 0) {
        // A whole year divides evenly into each period, so no notice is needed: 2 years quarterly
        // are 2 x 4 = 8 instalments.
        c.rate = anni * (periodo == 2 ? 6 : periodo == 3 ? 4 : 12);
        return c;
    }
    if (mesi <= 0)
        return c;
    c.rate = mesi;
    if (periodo == 2) {
        if (mesi % 2 == 0) {
            c.rate = mesi / 2;
        } else {
            // 7 months cannot be split in twos: the result is 7 monthly instalments, with the
            // period set back to 1 and a notice.
            c.periodo = 1;
            c.avviso = QStringLiteral("Impossibile dividere in rate bimestrali");
        }
    } else if (periodo == 3) {
        if (mesi % 3 == 0) {
            c.rate = mesi / 3;
        } else {
            c.periodo = 1;
            c.avviso = QStringLiteral("Impossibile dividere in rate trimestrali");
        }
    }
    return c;
}

Decimal bollo_mutuo(const Decimal &capitale, const Decimal &tasso, int anni, int mesi, const Decimal &xmil)
{
    // Over months: (C + C x R x M / 2400) x xmil / 1000 =
    // C x (2400 + R x M) x xmil / 2 400 000, cut to its whole part exactly.
    const Rational m(anni > 0 ? 12LL * anni : (long long)mesi);
    // Fractions keep the value exact up to the cut; rounding earlier could tip it over a whole
    // number. With 10000 at 6% for 24 months and xmil 2: 10000 x 2544 x 2 / 2400000 = 21,2, so 21.
    const Rational valore = Rational(capitale) * (Rational(2400) + Rational(tasso) * m) * Rational(xmil)
                            / Rational(2400000);
    return valore.truncated(0);
}

ValoriMutuo valori_mutuo(const DatiMutuo &d)
{
    ValoriMutuo v;
    v.conteggio = conteggio_rate(d.anni, d.mesi, d.periodo);
    v.bollo = bollo_mutuo(d.capitale, d.tasso, d.anni, d.mesi, d.xmil);
    v.interessiPrima = interessi_giorni(d.capitale, d.tasso, d.giorni);
    // The count after any change of period, so the charges per instalment match the instalments
    // really made.
    const Decimal n(v.conteggio.rate);
    v.incasso = d.incasso * n;
    v.presentazione = d.presentazione * n;
    v.avviso = d.avviso * n;
    v.spese = v.bollo + v.incasso + v.presentazione + v.avviso;
    v.daAmmortizzare = Rational(v.spese) + v.interessiPrima + Rational(d.capitale);
    return v;
}

namespace {

// An amount for a notice, with its thousands points.
QString inCifre(const Rational &v)
{
    // A value too large for a Decimal throws when rounded; the notice then describes it another
    // way instead of failing.
    try {
        return text::formatPicture(v.rounded(2), QStringLiteral("999,999,999,999,999,999.99")).trimmed();
    } catch (const text::NumberError &) {
        return v.describe(2);
    }
}

} // namespace

// Returns the notice for the first value that does not fit its box, or an empty string. The single
// charges come before their total, so the more specific cause is named first.
QString valoriMutuoTroppoGrandi(const ValoriMutuo &v)
{
    const QString importo = QStringLiteral("9,999,999.99");
    const struct {
        QString cosa;
        Rational valore;
        QString picture;
    } valori[] = {
        {QStringLiteral("L'imposta di bollo del mutuo (\"Spese Bolli:\")"), v.bollo, importo},
        {QStringLiteral("Il totale delle spese di incasso"), v.incasso, importo},
        {QStringLiteral("Il totale delle spese di presentazione"), v.presentazione, importo},
        {QStringLiteral("Il totale delle spese di avviso"), v.avviso, importo},
        {QStringLiteral("Il totale delle spese (\"Totale Spese:\")"), v.spese, QStringLiteral("99,999,999.99")},
        {QStringLiteral("L'interesse fino alla prima scadenza"), v.interessiPrima, importo},
        {QStringLiteral("Il capitale con le spese (\"Capitale & Spese:\")"), v.daAmmortizzare,
         QStringLiteral("9,999,999,999.99")},
    };
    for (const auto &x : valori) {
        // Rounded to the cent as the box shows it; beyond a Decimal it cannot fit either.
        QString shown;
        try {
            shown = text::formatPicture(x.valore.rounded(2), x.picture);
        } catch (const text::NumberError &) {
            shown = QStringLiteral("*");
        }
        // A number wider than its picture is formatted as asterisks, and that is the test for not
        // fitting.
        if (!shown.contains(QLatin1Char('*')))
            continue;
        QString massimo = x.picture;
        // Swaps the two separators by way of '#', since a direct replacement would mix them up:
        // "9,999,999.99" becomes "9.999.999,99".
        massimo.replace(QLatin1Char(','), QLatin1Char('#')).replace(QLatin1Char('.'), QLatin1Char(','));
        massimo.replace(QLatin1Char('#'), QLatin1Char('.'));
        return QStringLiteral("Attenzione!\n\r%1, %2, è troppo grande: il campo mostra al massimo %3.\n\r"
                              "Ridurre il capitale, il tasso o la durata del mutuo.")
            .arg(x.cosa, inCifre(x.valore), massimo);
    }
    return QString();
}

QString rifiuto_lotto(const Rational &base, int rate)
{
    if (base <= Rational(0) || rate <= 0)
        return piani::avvisoDatiPiano();
    // Rounded to the cent before comparing, so an excess below half a cent is not refused.
    if (base.rounded(2) > piani::maxCapitale())
        return QStringLiteral("Attenzione!\n\rL'importo da ammortizzare supera %1")
            .arg(text::formatPicture(piani::maxCapitale(), QStringLiteral("999,999,999.99")).trimmed());
    return {};
}

void scrivi_rate(tbl::Cursor &plan, const LottoRate &l)
{
    verificaTracciato<RigaPiano>(plan);
    // Numbering goes on from l.primo, so a lot can follow rows already there; no header row is
    // written.
    int n = l.primo;
    tbl::Transaction tx(plan.session());
    for (const QDate &d : l.scadenze) {
        RigaPiano r;
        r.nrata = n++;
        r.scadenza = d;
        r.imprata = l.rata;
        r.tasso = l.tasso;
        r.rateanno = l.rateAnno;
        plan.append(r.record());
        plan.commit();
    }
    tx.commit();
}

namespace {

// The plan's rows a scan would visit, typed.
QList<RigaPiano> righePiano(const tbl::Cursor &plan)
{
    verificaTracciato<RigaPiano>(plan);
    QList<RigaPiano> righe;
    for (int row : plan.visibleRecnos(true))
        righe.append(RigaPiano::daRecord(plan.recordAt(row)));
    return righe;
}

} // namespace

// The last row in the cursor's visible order, or no value when none is visible.
std::optional<UltimaRata> ultima_rata(const tbl::Cursor &plan)
{
    const std::vector<int> rows = plan.visibleRecnos(true);
    if (rows.empty())
        return std::nullopt;
    verificaTracciato<RigaPiano>(plan);
    const RigaPiano ultima = RigaPiano::daRecord(plan.recordAt(rows.back()));
    return UltimaRata{ultima.scadenza, ultima.nrata};
}

std::optional<Rational> scomponi_successive(tbl::Cursor &plan)
{
    const std::vector<int> rows = plan.visibleRecnos(true);
    if (rows.size() < 2)
        return std::nullopt;
    verificaTracciato<RigaPiano>(plan);
    // The first row's residual is the starting capital, so that row must be complete; the
    // breakdown changes the rows from 2 on.
    return piani::scomponiRate(plan, 2, RigaPiano::daRecord(plan.recordAt(rows.front())).capitale);
}

TotaliVariabile totali_variabile(const tbl::Cursor &plan)
{
    TotaliVariabile t{Decimal(0), Decimal(0)};
    for (const RigaPiano &r : righePiano(plan)) {
        t.rate = t.rate + r.imprata;
        t.interessi = t.interessi + r.qinteres;
    }
    return t;
}

void carica_scadenze(const tbl::Cursor &plan, tbl::Cursor &serie)
{
    // The plan is read and both layouts are checked before the series is emptied, so a wrong table
    // stops the work with the old series intact.
    const QList<RigaPiano> piano = righePiano(plan);
    verificaTracciato<RigaScadenza>(serie);
    // The series wholly replaced, its words and total with it.
    tbl::Transaction tx(serie.session());
    serie.empty();
    for (const RigaPiano &rata : piano) {
        RigaScadenza r;
        r.nr_mod = Decimal(rata.nrata);
        r.data_scad = rata.scadenza;
        r.importo = rata.imprata;
        serie.append(r.record());
        serie.commit();
    }
    // Runs after all the rows are in, as it works on the series as a whole, and inside the same
    // transaction.
    ricalcola_serie(serie);
    tx.commit();
    serie.goTop();
}

void aaprova(tbl::Cursor &a)
{
    verificaTracciato<RigaPiano>(a);
    tbl::Transaction tx(a.session());
    for (int row = 2; row <= std::min(144, a.recordCount()); ++row) {
        RigaPiano r = RigaPiano::daRecord(a.recordAt(row));
        // Rows 2 to 36 get 815, rows 37 to 48 get 1815 and the rest up to 144 get 2315; a shorter
        // table simply ends earlier.
        r.imprata = Decimal(row <= 36 ? 815 : row <= 48 ? 1815 : 2315);
        a.copyByPositionAt(row, r.record());
        a.commit();
    }
    tx.commit();
}

void aaprova01(tbl::Cursor &a)
{
    const int rows = a.recordCount();
    if (rows < 2)
        return;
    verificaTracciato<RigaPiano>(a);
    tbl::Transaction tx(a.session());
    // With just two rows there is nothing between the first and the last to break down, and only
    // the last residual is set to 0.
    if (rows > 2)
        piani::scomponiRate(a, 2, RigaPiano::daRecord(a.recordAt(1)).capitale, rows - 1);
    // Read after the breakdown, because the whole record is written back and an earlier copy would
    // undo changes.
    RigaPiano ultima = RigaPiano::daRecord(a.recordAt(rows));
    ultima.capitale = Decimal(0);
    a.copyByPositionAt(rows, ultima.record());
    a.commit();
    tx.commit();
}

Decimal aaprova02(const tbl::Cursor &a)
{
    verificaTracciato<RigaPiano>(a);
    Decimal somma(0);
    // Leaves row 1 out, unlike totali_variabile, which adds every visible row.
    for (int row = 2; row <= a.recordCount(); ++row)
        somma = somma + RigaPiano::daRecord(a.recordAt(row)).qinteres;
    return somma;
}

} // namespace core
