// The fixed plan over the tables: the plan rows, the breakdown walking the
// stored rows, the shape check of the print, and the plan print tables.
#include "core/pianotabelle.h"

#include "core/cartella.h"
#include "tests/support/testing_qt.h"
#include "platform/table/session.h"
#include "tests/support/esclusiva_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

using piani::Decimal;
using text::Value;

namespace {

// Takes whole hundredths, so cents(44321) is 443,21 and cents(-10) is -0,10; the expected amounts
// stay exact, with no floating point in between.
Decimal cents(long long units) { return Decimal::fromUnits(units, 2); }

// A folder and a session of its own for each object. Members are destroyed in reverse order, so
// the session goes before dir removes the folder: keep dir declared first.
struct Cartella {
    QTemporaryDir dir;
    tbl::Session session;
    Cartella()
    {
        // A constructor cannot use the ASSERT macros, so a failed creation is recorded and the
        // test still runs on; look at this failure first when many follow it.
        EXPECT_TRUE(core::creaCartella(dir.path()).ok);
        // The tests name tables without a path, so the folder has to be set before the first of
        // them is opened.
        session.settings().defaultFolder = dir.path();
    }
    tbl::Cursor &piano() { return testing_support::apriEsclusiva(session, QStringLiteral("ammortamento")); }
};

// A copy of one plan row's values, which lets two rows be compared although a single cursor can
// stand on just one of them at a time.
struct Riga {
    int nrata;
    Decimal capitale, qinteres, qcapita, imprata;
};

// Moves the cursor to recno and leaves it there, so code that follows cannot count on the old
// position. The values are listed in the order of Riga's members; a change in one needs the same
// change in the other.
Riga riga(tbl::Cursor &a, int recno)
{
    a.go(recno);
    return {a.get(QStringLiteral("nrata")).toInt(), a.get(QStringLiteral("capitale")).toDecimal(),
            a.get(QStringLiteral("qinteres")).toDecimal(), a.get(QStringLiteral("qcapita")).toDecimal(),
            a.get(QStringLiteral("imprata")).toDecimal()};
}

// The inputs stay text, so the parsing of commas, points and empty strings is tested too. In the
// cases below periodo 1 is monthly, 2 is every two months and 3 is quarterly.
piani::Piano calcola(const char *capitale, const char *interesse, const char *rate, int periodo = 1)
{
    return piani::calcolaPiano({QString::fromUtf8(capitale), QString::fromUtf8(interesse), QString::fromUtf8(rate), periodo});
}

// The level payment in binary floating point, as a check of the instalment.
double rataChiusa(double c, double r, int p, int n)
{
    // The rate of one period: 6% with 12 payments a year gives 6 / 100 / 12 = 0,005.
    const double i = r / 100.0 / p;
    // At a rate of 0 the formula would be 0 / 0, hence the separate branch. For 10000 at 0,005
    // over 24 payments it gives about 443,206, which the plan rounds to 443,21.
    return i == 0 ? c / n : c * i / (1 - std::pow(1 + i, -n));
}

// Each case goes through the whole chain: the plan is computed, written to an empty table, broken
// down in place, then read back. The literals pin chosen rows, and a loop recomputes the others
// from their neighbours.
TEST(PianoTabelle, PlansWrittenAndBrokenDownOverTheStoredRows)
{
    struct Caso {
        const char *capitale, *interesse, *rate;
        int periodo;
        Decimal rata;
        Riga prima;              // row 2 after the breakdown
        Decimal ultimoResiduo;   // the last residual computed, before it is set to 0
        Decimal totale;          // "Tolate:"
        std::optional<Riga> riga{};   // one more row to check, by its instalment number
    };
    const QList<Caso> casi{
        // 10000 at 6% over 24 months: 50,00 interest, 393,21 capital, 9.606,79 owed after the first;
        // the stored, rounded rows end 10 cents below zero.
        {"10000", "6", "24", 1, cents(44321), {1, cents(960679), cents(5000), cents(39321), cents(44321)}, cents(-10),
         cents(1063695)},
        {"10000", "6", "12", 1, cents(86066), {1, cents(918934), cents(5000), cents(81066), cents(86066)}, cents(4),
         cents(1032797)},
        // A rate of 0: capital / count, no interest.
        {"1000", "0", "3", 1, cents(33333), {1, cents(66667), cents(0), cents(33333), cents(33333)}, cents(1),
         cents(100000)},
        {"1000", "", "3", 3, cents(33333), {1, cents(66667), cents(0), cents(33333), cents(33333)}, cents(1),
         cents(100000)},
        // One instalment: C x (1 + i), and the residual is 0 already.
        {"1000", "12", "1", 1, cents(101000), {1, cents(0), cents(1000), cents(100000), cents(101000)}, cents(0),
         cents(101000)},
        // "7.5" and "7,5" are one rate; quarterly: p = 4.
        {"5000", "7.5", "8", 3, cents(67888), {1, cents(441487), cents(9375), cents(58513), cents(67888)}, cents(-2),
         cents(543101)},
        {"5000", "7,5", "8", 3, cents(67888), {1, cents(441487), cents(9375), cents(58513), cents(67888)}, cents(-2),
         cents(543101)},
        // Instalment 61 owes exactly 2.901,885 of interest: stored 2.901,89, while the
        // capital share R - I = 199,305 is stored 199,31 (not 3.101,19 - 2.901,89).
        {"130767,65", "14", "179", 2, cents(310119), {1, cents(13071771), cents(305125), cents(4994), cents(310119)},
         cents(-853), cents(55511245), Riga{61, cents(12416720), cents(290189), cents(19931), cents(310119)}},
    };
    for (const Caso &caso : casi) {
        // Names the case in a failure message, since every case runs the same assertions.
        SCOPED_TRACE(std::string(caso.capitale) + " al " + caso.interesse + "% in " + caso.rate);
        const piani::Piano p = calcola(caso.capitale, caso.interesse, caso.rate, caso.periodo);
        // A refused plan has no rows worth checking. ASSERT leaves the whole test, so the cases
        // after a refused one do not run.
        ASSERT_TRUE(p.ok) << p.avviso.toStdString();
        EXPECT_EQ(p.rata, caso.rata);
        // The total comes from the instalment before rounding: 1000 in 3 gives 1.000,00, not 3 x
        // 333,33 = 999,99, and the 24 month plan gives 10.636,95, not 24 x 443,21 = 10.637,04.
        EXPECT_EQ(p.totale, caso.totale);
        // Rounding to the cent moves a value by half a cent at most, which is the tolerance
        // allowed here.
        EXPECT_NEAR(p.rata.toDouble(),
                    rataChiusa(p.capitale.toDouble(), p.tasso.toDouble(), p.rateAnno, p.rate), 0.005);

        // Built inside the loop so that each case starts from an empty plan table; rows of the
        // case before would upset the row count below.
        Cartella c;
        tbl::Cursor &a = c.piano();
        piani::scriviPiano(a, p);
        // One header row and then one row per instalment, so instalment n is stored in row n + 1.
        // The checks below all lean on this shift.
        ASSERT_EQ(a.recordCount(), p.rate + 1);
        a.go(1);   // the header row
        // In the header nrata holds the number of instalments; in the other rows it holds the
        // instalment's own number.
        EXPECT_EQ(a.get(QStringLiteral("nrata")).toInt(), p.rate);
        EXPECT_EQ(a.get(QStringLiteral("capitale")).toDecimal(), p.capitale);
        EXPECT_EQ(a.get(QStringLiteral("rateanno")).toInt(), p.rateAnno);
        // The table keeps two decimals of the rate, and the breakdown works from the stored value,
        // so the comparisons round the plan's rate as well.
        EXPECT_EQ(a.get(QStringLiteral("tasso")).toDecimal(), p.tasso.rounded(2));
        EXPECT_TRUE(a.get(QStringLiteral("imprata")).toDecimal().isZero());

        // The return value is the residual as computed for the last row, while that row itself
        // stores 0. The cents lost to rounding along the plan show up here: -0,10 for 24 months,
        // 0,04 for 12.
        EXPECT_EQ(piani::calcola_quote(a), caso.ultimoResiduo);
        const Riga prima = riga(a, 2);
        EXPECT_EQ(prima.nrata, caso.prima.nrata);
        EXPECT_EQ(prima.capitale, caso.prima.capitale);
        EXPECT_EQ(prima.qinteres, caso.prima.qinteres);
        EXPECT_EQ(prima.qcapita, caso.prima.qcapita);
        EXPECT_EQ(prima.imprata, caso.prima.imprata);
        // Only the 179 instalment case sets this. Its instalment 61 is in row 62 and pins the
        // rounding of an exact half cent.
        if (caso.riga) {
            const Riga r = riga(a, caso.riga->nrata + 1);
            EXPECT_EQ(r.nrata, caso.riga->nrata);
            EXPECT_EQ(r.capitale, caso.riga->capitale);
            EXPECT_EQ(r.qinteres, caso.riga->qinteres);
            EXPECT_EQ(r.qcapita, caso.riga->qcapita);
            EXPECT_EQ(r.imprata, caso.riga->imprata);
        }
        // Every row follows from the residual the row before stores, the
        // capital share and the residual from the interest before it is
        // rounded (12 decimals tell exactly half a cent from the thirds of
        // a monthly or bimonthly rate); the last residual is 0 whatever was
        // computed.
        const Decimal tasso = p.tasso.rounded(2);
        // Row 2 has been compared with literals above, so the loop starts at row 3, whose
        // predecessor is the first instalment.
        for (int r = 3; r <= a.recordCount(); ++r) {
            const Riga prev = riga(a, r - 1), cur = riga(a, r);
            EXPECT_EQ(cur.nrata, r - 1);
            // The divisor joins the percent and the payments per year: monthly, 10000 x 6 / 1200 =
            // 50.
            const Decimal interessi = Decimal::divide(prev.capitale * tasso, Decimal(100 * p.rateAnno), 12);
            EXPECT_EQ(cur.qinteres, interessi.rounded(2));
            // Subtracts the unrounded interest. Using the stored cur.qinteres instead would be a
            // cent off wherever the interest ends on half a cent.
            EXPECT_EQ(cur.qcapita, (cur.imprata - interessi).rounded(2));
            // The last row is left out because its residual is set to 0 rather than computed; it
            // is checked after the loop.
            if (r < a.recordCount())
                EXPECT_EQ(cur.capitale, (prev.capitale - (cur.imprata - interessi)).rounded(2));
        }
        EXPECT_TRUE(riga(a, a.recordCount()).capitale.isZero());
        // The header stays as written.
        EXPECT_EQ(riga(a, 1).capitale, p.capitale);
    }
}

// Follows the end of the plan by hand. Row 24 owes 440,91, and its interest is 440,91 x 0,005 =
// 2,20455, stored 2,20. The capital share is 443,21 - 2,20455 = 441,00545, stored 441,01. The
// residual would be -0,09545, thus -0,10, but 0 is stored.
TEST(PianoTabelle, TheLastRowOfTheTwentyFourMonthPlan)
{
    Cartella c;
    tbl::Cursor &a = c.piano();
    piani::scriviPiano(a, calcola("10000", "6", "24"));
    piani::calcola_quote(a);
    const Riga last = riga(a, 25), before = riga(a, 24);
    EXPECT_EQ(last.nrata, 24);
    EXPECT_EQ(last.qinteres, cents(220));
    EXPECT_EQ(last.qcapita, cents(44101));
    EXPECT_EQ(before.capitale, cents(44091));
    EXPECT_TRUE(last.capitale.isZero());
}

// Each refusal leaves ok false and puts a notice in avviso. Missing or unusable plan data share
// one fixed notice, compared whole; for a value out of range only a telling word or number is
// looked for, so its wording may change.
TEST(PianoTabelle, DataThePlanRefuses)
{
    struct Caso {
        const char *capitale, *interesse, *rate;
        bool datiMancanti;   // the notice of missing plan data
        const char *testo;   // else a part of the notice
    };
    // Several rows sit just past a limit. 9.999.999,99 at 0,01% in one instalment adds a month's
    // interest of 83,33 and comes to 10.000.083,32, over the largest instalment, although the
    // capital alone would fit.
    const QList<Caso> casi{
        {"", "6", "24", true, ""},
        {"0", "6", "24", true, ""},
        {"-100", "6", "24", true, ""},
        {"abc", "6", "24", true, ""},
        {"10000", "6", "", true, ""},
        {"10000", "6", "0", true, ""},
        {"10000", "6", "2,5", true, ""},   // a fractional count: refused, not cut to 2
        {"10000", "6", "-3", true, ""},
        {"10000", "-1", "24", false, "negativo"},
        {"10000", "6", "10000", false, "9999"},
        {"1000000000000", "6", "12", false, "capitale"},
        {"10000", "100000", "12", false, "tasso"},
        {"50000000", "6", "2", false, "rata"},     // an instalment above 9.999.999,99
        {"9999999,99", "0,01", "1", false, "rata"},
        {"999999999", "10", "9999", false, "totale"},   // 9.999 bills of 8.333.333,33: beyond "Tolate:" 
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(std::string(caso.capitale) + " / " + caso.interesse + " / " + caso.rate);
        const piani::Piano p = calcola(caso.capitale, caso.interesse, caso.rate);
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.avviso.startsWith(QStringLiteral("Attenzione!\n\r")));
        if (caso.datiMancanti)
            EXPECT_EQ(p.avviso, QStringLiteral("Attenzione!\n\rCompilare i dati del piano di ammortamento"));
        else
            EXPECT_TRUE(p.avviso.contains(QString::fromUtf8(caso.testo))) << p.avviso.toStdString();
    }
    // What the fields can hold is accepted.
    EXPECT_TRUE(calcola("9999999,99", "0", "1").ok);
    // The counterpart of the refused 10000: 9999 is still a valid count. Likewise the capital of
    // 9.999.999,99 above passes at a rate of 0, where the instalment equals the capital.
    EXPECT_TRUE(calcola("10000", "6", "9999").ok);
    // The capital is an amount: 10.000 is ten thousand.
    const piani::Piano dieci = calcola("10.000", "0", "1");
    // The same character is read differently by field: a point groups thousands in the capital,
    // while in the rate "7.5" it marks the decimals.
    ASSERT_TRUE(dieci.ok);
    EXPECT_EQ(dieci.capitale, Decimal(10000));
}

// controllaPianoFisso answers with a notice, or with an empty string when the print may go on.
// Both refusals are covered: a plan too short for the series, and rows that are not those of a
// fixed plan.
TEST(PianoTabelle, ThePrintNeedsAFixedPlanAsLongAsTheSeries)
{
    Cartella c;
    tbl::Cursor &a = c.piano();
    EXPECT_FALSE(piani::controllaPianoFisso(a, 1).isEmpty());   // empty table
    piani::scriviPiano(a, calcola("10000", "6", "12"));
    piani::calcola_quote(a);
    EXPECT_EQ(piani::controllaPianoFisso(a, 12), QString());
    // A series shorter than the plan is accepted; 5 bills can be printed from a plan of 12.
    EXPECT_EQ(piani::controllaPianoFisso(a, 5), QString());
    EXPECT_FALSE(piani::controllaPianoFisso(a, 13).isEmpty());   // a longer series than the plan

    // A variable plan: instalment rows from row 1, no header.
    a.setBuffering(tbl::Buffering::None);
    // Clears the plan of 12, so the answer below depends on the new rows alone. Buffering is off
    // just for this call and is set back before rows are appended.
    a.zap();
    a.setBuffering(tbl::Buffering::Table);
    // Row 1 is already an instalment here, with an amount and a due date, where a fixed plan has
    // its header with an instalment of 0. Day 28 exists in every month.
    for (int k = 1; k <= 3; ++k) {
        a.appendBlank();
        a.set(QStringLiteral("nrata"), k);
        a.set(QStringLiteral("imprata"), cents(30000));
        a.set(QStringLiteral("scadenza"), QDate(2024, k, 28));
        a.set(QStringLiteral("rateanno"), 12);
        a.commit();
    }
    // Three rows are as many as a header and two instalments would take, so counting rows is not
    // enough to refuse this table; what the rows hold has to be looked at.
    const QString no = piani::controllaPianoFisso(a, 2);
    EXPECT_TRUE(no.startsWith(QStringLiteral("Attenzione!\n\r")));
    EXPECT_TRUE(no.contains(QStringLiteral("Calcola Piano")));
}

// --- the plan print tables

struct Stampa : Cartella {
    // Set in the constructor body from references the session returns, and never deleted here. The
    // Cartella base is built first, so the folder and the session are ready by then.
    tbl::Cursor *bill, *series, *print, *plan, *pa;
    Stampa()
    {
        bill = &session.open(QStringLiteral("modulocambiale"), {}, tbl::OpenMode::Exclusive);
        bill->setBuffering(tbl::Buffering::Table);
        // No row is appended: a new folder's bill table is expected to have its row 1 already.
        bill->go(1);
        // Some values are chosen for their length or form: cod_domi has 19 characters and is cut
        // at 15 in the plan print table, and pariva has 11 digits that must arrive whole.
        const QList<QPair<QString, Value>> fields{
            {"beneficiar", "Mobili Bianchi Srl"}, {"deb_nome", "Rossi Mario"}, {"deb_cf", "RSSMRA70A01H501U"},
            {"deb_ind", "Via Roma 1"},            {"deb_citta", "Torino"},     {"deb_cap", "10100"},
            {"deb_prov", "TO"},                   {"dom_nome", "Banca Popolare"}, {"abi", "05034"},
            {"cab", "01000"},                     {"dom_ind", "AB12"},         {"pariva", "01234567890"},
            {"avallo1nc", "Verdi Luigi"},         {"firma1nc", "Neri Anna"},   {"luogodata", "Torino, 15/03/2024"},
            {"ris002", "Torino"},                 {"cod_domi", "BANCAPOPOLARE-TO-01"}, {"cod_debi", "ROSSI"},
            {"imp_cifre", Value(cents(44321))},
        };
        for (const auto &[f, v] : fields)
            bill->set(f, v);
        bill->commit();
        series = &session.open(QStringLiteral("scadenze"), {}, tbl::OpenMode::Exclusive);
        series->setBuffering(tbl::Buffering::Table);
        // Three bills due on 30 April, 30 May and 30 June 2024, with the amount in figures and in
        // words, each committed before the next is appended.
        for (int k = 1; k <= 3; ++k) {
            series->appendBlank();
            series->set(QStringLiteral("nr_mod"), Decimal(k));
            series->set(QStringLiteral("data_scad"), QDate(2024, 3 + k, 30));
            series->set(QStringLiteral("importo"), cents(44321));
            series->set(QStringLiteral("implett"), QStringLiteral("QUATTROCENTOQUARANTATRE/21-----------"));
            series->commit();
        }
        print = &session.open(QStringLiteral("stacambiale"), {}, tbl::OpenMode::Exclusive);
        print->setBuffering(tbl::Buffering::Table);
        plan = &piano();
        // The plan's own instalment is about 437,67 while the bills carry 443,21, so a column
        // filled from the wrong table shows up in the comparisons.
        piani::scriviPiano(*plan, calcola("1300", "6", "3"));
        piani::calcola_quote(*plan);
        pa = &testing_support::apriEsclusiva(session, QStringLiteral("pianoammort"));
    }
    // Reads a field by row number and returns the text with its padding, which some checks
    // compare; the others trim it themselves.
    QString at(tbl::Cursor &c, int recno, const char *field)
    {
        return c.valueAt(recno, c.fieldIndex(QString::fromLatin1(field))).toText();
    }
};

// A fixed run time passed in by the tests, so the stamp written to codicecamb can be compared
// exactly instead of depending on the clock.
const QDateTime kRun(QDate(2024, 3, 15), QTime(10, 30, 5));

// Prepares the print rows from one bill and three due dates: the bill's fields are repeated in
// each row, while number, due date and amount come from the series.
TEST(PianoTabelle, PrintRowsCopiedByNameNumberedAndNeverArchived)
{
    Stampa s;
    piani::OpzioniStampaPiano o;
    o.promessa = 2;
    o.posizioneCodice = 2;
    o.numerazione = true;
    piani::preparaRighePiano(*s.bill, *s.series, *s.print, o, kRun);

    // The bill is changed too, not just the print rows: it receives the promise wording and the
    // amount as text, and nothing may be left pending on it.
    EXPECT_EQ(s.bill->get(QStringLiteral("pagare")).toText().trimmed(), QStringLiteral("heremo"));
    EXPECT_EQ(s.bill->get(QStringLiteral("ris001")).toText(), QStringLiteral("    443,21"));
    EXPECT_FALSE(s.bill->hasPending());
    ASSERT_EQ(s.print->recordCount(), 3);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        // The bill pads the amount with blanks, "    443,21"; the print row has it trimmed, behind
        // "==".
        EXPECT_EQ(s.at(*s.print, k, "ris001"), QStringLiteral("==443,21"));
        // With numerazione on, the position in the series is added to the bill's text: the second
        // row reads "AB12 2/3".
        EXPECT_EQ(s.at(*s.print, k, "dom_ind").trimmed(), QStringLiteral("AB12 %1/3").arg(k));
        // The test that leaves posizioneCodice at its default finds "B" in this field.
        EXPECT_EQ(s.at(*s.print, k, "riserva01").trimmed(), QStringLiteral("A"));
        EXPECT_EQ(s.at(*s.print, k, "pagare").trimmed(), QStringLiteral("heremo"));
        EXPECT_EQ(s.at(*s.print, k, "avallo1nc").trimmed(), QStringLiteral("Verdi Luigi"));
        EXPECT_EQ(s.at(*s.print, k, "pariva").trimmed(), QStringLiteral("01234567890"));
        EXPECT_EQ(s.print->valueAt(k, s.print->fieldIndex("nr_record")).toDecimal(), Decimal(k));
        EXPECT_EQ(s.print->valueAt(k, s.print->fieldIndex("scadenza")).toDate(), QDate(2024, 3 + k, 30));
        EXPECT_EQ(s.print->valueAt(k, s.print->fieldIndex("codicecamb")).toDateTime(), kRun);
        EXPECT_EQ(s.at(*s.print, k, "imp_lett").trimmed(), QStringLiteral("QUATTROCENTOQUARANTATRE/21-----------"));
        // The issue date is not read for the plan print: it keeps the bill's (empty).
        EXPECT_FALSE(s.print->valueAt(k, s.print->fieldIndex("dataemis")).toDate().isValid());
    }
    // These archives start empty in a new folder, so a single row in either would mean that
    // preparing the print had archived something.
    for (const char *t : {"archbendeb", "archcambiali"}) {
        tbl::Cursor &arch = s.session.open(QString::fromLatin1(t), {}, tbl::OpenMode::Shared);
        EXPECT_EQ(arch.recordCount(), 0) << t;
    }
}

TEST(PianoTabelle, InstalmentsOfAMillionOrMoreAreWrittenInFigures)
{
    Stampa s;
    const Decimal amount = cents(125000050);   // 1.250.000,50
    // The large amount has to go into the bill and into every series row, because the bill's
    // ris001 comes from the one and the print rows' ris001 from the other.
    s.bill->set(QStringLiteral("imp_cifre"), amount);
    s.bill->commit();
    for (int k = 1; k <= 3; ++k) {
        s.series->go(k);
        s.series->set(QStringLiteral("importo"), amount);
        s.series->commit();
    }
    piani::preparaRighePiano(*s.bill, *s.series, *s.print, {}, kRun);
    EXPECT_EQ(s.bill->get(QStringLiteral("ris001")).toText(), QStringLiteral("1.250.000,50"));
    ASSERT_EQ(s.print->recordCount(), 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(s.at(*s.print, k, "ris001"), QStringLiteral("==1.250.000,50")) << k;
    // The plan's refusal of a too large instalment names the largest one in figures.
    const piani::Piano p = piani::calcolaPiano({QStringLiteral("900000000"), QStringLiteral("5"), QStringLiteral("2"), 1});
    // 900.000.000 in two instalments is about 450 million each, far above the limit; the notice
    // must write that limit out as 9.999.999,99.
    ASSERT_FALSE(p.ok);
    EXPECT_TRUE(p.avviso.contains(QStringLiteral("9.999.999,99"))) << p.avviso.toStdString();
}

TEST(PianoTabelle, OnlyTheFirstThreeNonStampareBoxesApply)
{
    Stampa s;
    piani::OpzioniStampaPiano o;
    // Each box blanks its own item: the amount becomes 0, the words become empty and the due date
    // becomes 1 January 2000, the value this print uses for no date.
    o.nonImporto = o.nonLettere = o.nonScadenza = true;
    piani::preparaRighePiano(*s.bill, *s.series, *s.print, o, kRun);
    ASSERT_EQ(s.print->recordCount(), 3);
    EXPECT_TRUE(s.print->valueAt(1, s.print->fieldIndex("imp_cifre")).toDecimal().isZero());
    EXPECT_EQ(s.at(*s.print, 1, "imp_lett").trimmed(), QString());
    EXPECT_EQ(s.print->valueAt(1, s.print->fieldIndex("scadenza")).toDate(), QDate(2000, 1, 1));
    // An amount of 0 keeps the bill's own amount text, without "==".
    EXPECT_EQ(s.at(*s.print, 1, "ris001"), QStringLiteral("    443,21"));
    // numerazione is off here, so no "1/3" is added to the text.
    EXPECT_EQ(s.at(*s.print, 1, "dom_ind").trimmed(), QStringLiteral("AB12"));
    EXPECT_EQ(s.at(*s.print, 1, "riserva01").trimmed(), QStringLiteral("B"));
    EXPECT_EQ(s.at(*s.print, 1, "deb_nome").trimmed(), QStringLiteral("Rossi Mario"));

    // The five summary numbers land in riserva02 to riserva06 in this order. The remaining summary
    // fields are worked out by the fill.
    piani::riempiPianoammort(*s.pa, *s.print, *s.plan, {Decimal(1300), Decimal(6), Decimal(3), cents(132612), cents(532)});
    // riserva08 adds up the amounts of the print rows; with those suppressed it is 0, although the
    // plan itself has instalments.
    EXPECT_EQ(s.at(*s.pa, 1, "riserva08"), QStringLiteral("          0,00"));
    EXPECT_EQ(s.pa->valueAt(2, s.pa->fieldIndex("scadenza")).toDate(), QDate(2000, 1, 1));
}

// The fill needs both earlier steps: the print rows prepared and the plan broken down. Print row k
// is joined with plan row k + 1, since the plan starts with its header.
TEST(PianoTabelle, PlanPrintTableByPositionWithSummaryAndPlanColumns)
{
    Stampa s;
    piani::OpzioniStampaPiano o;
    o.numerazione = true;
    piani::preparaRighePiano(*s.bill, *s.series, *s.print, o, kRun);
    piani::riempiPianoammort(*s.pa, *s.print, *s.plan,
                             {Decimal(1300), Decimal::fromUnits(6, 0), Decimal(3), cents(132612), cents(532)});
    tbl::Cursor &pa = *s.pa;
    ASSERT_EQ(pa.recordCount(), 3);
    EXPECT_FALSE(pa.hasPending());
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        // Reads a field of row k; it captures the loop variable by reference, so it is defined
        // anew inside the loop.
        auto v = [&](const char *f) { return pa.valueAt(k, pa.fieldIndex(QString::fromLatin1(f))); };
        // Fields 1 to 32 by position carry the bill data of the print row.
        EXPECT_EQ(v("deb_nome").toText().trimmed(), QStringLiteral("Rossi Mario"));
        EXPECT_EQ(v("avallo1nc").toText().trimmed(), QStringLiteral("Verdi Luigi"));
        EXPECT_EQ(v("dom_ind").toText().trimmed(), QStringLiteral("AB12 %1/3").arg(k));
        EXPECT_EQ(v("pariva").toText().trimmed(), QStringLiteral("01234567890"));   // 11 digits, whole
        // Just the day is compared here; the print table's field of the same name is checked with
        // its time as well.
        EXPECT_EQ(v("codicecamb").toDate(), kRun.date());
        EXPECT_EQ(v("imp_cifre").toDecimal(), cents(44321));
        EXPECT_EQ(v("scadenza").toDate(), QDate(2024, 3 + k, 30));
        // Later print fields land on the fields after, whatever their names.
        EXPECT_EQ(v("riserva10").toText(), QStringLiteral("BANCAPOPOLARE-T"));   // cod_domi cut to 15
        // Copying goes by position, so the text "ROSSI" meets a logical field and leaves it false
        // instead of stopping the fill.
        EXPECT_FALSE(v("incasso").toBool());                                      // cod_debi into a logical
        EXPECT_EQ(v("bancainca").toText(), QString());
        EXPECT_FALSE(v("datapresen").toDate().isValid());
        // The summary strings, the same in every row.
        EXPECT_EQ(v("riserva02").toText(), QStringLiteral("      1.300,00"));
        EXPECT_EQ(v("riserva03").toText(), QStringLiteral("          6,00"));
        EXPECT_EQ(v("riserva04").toText(), QStringLiteral("          3,00"));
        EXPECT_EQ(v("riserva05").toText(), QStringLiteral("      1.326,12"));
        EXPECT_EQ(v("riserva06").toText(), QStringLiteral("          5,32"));
        // The single amount of riserva06 times the three bills: 3 x 5,32 = 15,96.
        EXPECT_EQ(v("riserva07").toText(), QStringLiteral("         15,96"));
        // The bills' amounts added up: 3 x 443,21 = 1.329,63.
        EXPECT_EQ(v("riserva08").toText(), QStringLiteral("      1.329,63"));
        // The total in riserva05 less the capital in riserva02: 1.326,12 - 1.300,00 = 26,12.
        EXPECT_EQ(v("riserva09").toText(), QStringLiteral("         26,12"));
        // The plan columns from row k + 1 of the plan, the header's count in every row.
        auto planAt = [&](const char *f) { return s.plan->valueAt(k + 1, s.plan->fieldIndex(QString::fromLatin1(f))); };
        for (const char *f : {"nrata", "capitale", "tasso", "qinteres", "qcapita", "imprata", "rateanno"})
            EXPECT_EQ(v(f).toDecimal(), planAt(f).toDecimal()) << f;
        EXPECT_EQ(v("nrata").toInt(), k);
        EXPECT_EQ(v("ratetot").toInt(), 3);
    }
    EXPECT_TRUE(pa.valueAt(3, pa.fieldIndex("capitale")).toDecimal().isZero());
    // The first interest is 1300 x 6 / 1200 = 6,50.
    EXPECT_EQ(pa.valueAt(1, pa.fieldIndex("qinteres")).toDecimal(), cents(650));
}

// The text is right aligned in 14 characters. 999.999.999,99 fills them exactly, and a larger
// amount makes the text longer instead of being lost.
TEST(PianoTabelle, SummaryStrings)
{
    EXPECT_EQ(piani::stringaRiepilogo(Decimal(10000)), QStringLiteral("     10.000,00"));
    EXPECT_EQ(piani::stringaRiepilogo(Decimal(24)), QStringLiteral("         24,00"));
    EXPECT_EQ(piani::stringaRiepilogo(Decimal(0)), QStringLiteral("          0,00"));
    EXPECT_EQ(piani::stringaRiepilogo(Decimal::fromUnits(-10, 2)).trimmed(), QStringLiteral("-0,10"));
    EXPECT_EQ(piani::stringaRiepilogo(Decimal::fromUnits(99999999999LL, 2)), QStringLiteral("999.999.999,99"));
    // Wider than the picture: in full rather than as asterisks.
    EXPECT_EQ(piani::stringaRiepilogo(Decimal::fromUnits(100000000000LL, 2)), QStringLiteral("1.000.000.000,00"));
    EXPECT_EQ(piani::stringaRiepilogo(Decimal::fromUnits(249750000012LL, 2)), QStringLiteral("2.497.500.000,12"));
}

// The yearly summary over rows of `pianoammort`: the markers and their
// sums where each calendar year closes, the year taken from each row.
TEST(PianoTabelle, YearlySummaryRows)
{
    struct Caso {
        const char *nome;
        QList<QDate> scadenze;
        QStringList attesi;   // "r" a plan row, else the marker and the ordinal
    };
    // A closing year gets totimportann, its own sum. From the second year on, or at the end of the
    // plan, totimport gives the running sum. totrima, what is still to pay, appears only while
    // rows follow. With no rows at all the two closing markers are still written.
    const QList<Caso> casi{
        {"one year", {QDate(2012, 10, 31), QDate(2012, 11, 30), QDate(2012, 12, 31)},
         {"r", "r", "r", "totimportann 1", "totimport 1"}},
        {"two years", {QDate(2012, 11, 30), QDate(2012, 12, 31), QDate(2013, 1, 31)},
         {"r", "r", "totimportann 1", "totrima 1", "r", "totimportann 2", "totimport 2"}},
        {"three years", {QDate(2012, 12, 31), QDate(2013, 6, 30), QDate(2014, 1, 31)},
         {"r", "totimportann 1", "totrima 1", "r", "totimportann 2", "totimport 2", "totrima 2", "r",
          "totimportann 3", "totimport 3"}},
        // A year without due dates: the next row's own year closes once.
        {"a year skipped", {QDate(2012, 12, 31), QDate(2014, 1, 31), QDate(2014, 2, 28)},
         {"r", "totimportann 1", "totrima 1", "r", "r", "totimportann 2", "totimport 2"}},
        {"no rows", {}, {"totimportann 1", "totimport 1"}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        Cartella c;
        tbl::Cursor &pa = testing_support::apriEsclusiva(c.session, QStringLiteral("pianoammort"));
        pa.setBuffering(tbl::Buffering::Table);
        for (int k = 0; k < caso.scadenze.size(); ++k) {
            pa.appendBlank();
            pa.set(QStringLiteral("scadenza"), caso.scadenze[k]);
            pa.set(QStringLiteral("beneficiar"), QStringLiteral("Bianchi"));
            pa.set(QStringLiteral("nrata"), k + 1);
            pa.set(QStringLiteral("imprata"), cents(10000));
            // Capital share and interest move in opposite steps, 90 + 10, 91 + 9, 92 + 8, so each
            // row still adds up to the instalment of 100,00.
            pa.set(QStringLiteral("qcapita"), cents(9000 + 100 * k));
            pa.set(QStringLiteral("qinteres"), cents(1000 - 100 * k));
            pa.set(QStringLiteral("riserva05"), piani::stringaRiepilogo(Decimal(300)));
            pa.commit();
        }
        tbl::Cursor &p1 = testing_support::apriEsclusiva(c.session, QStringLiteral("pianoammort01"));
        // The fill must empty the table first; this row, if kept, would add an entry to visti and
        // break the comparison.
        p1.appendBlank();   // an earlier plan, emptied
        p1.commit();
        piani::riempiPianoammort01(p1, pa, {Decimal(300), Decimal(280), Decimal(20)});
        QStringList visti;
        for (int r = 1; r <= p1.recordCount(); ++r) {
            p1.go(r);
            const QString m = p1.get(QStringLiteral("beneficiar")).toText().trimmed();
            // A summary row is told from a plan row by beneficiar, which holds the marker's name
            // instead of the payee; nrata then holds the ordinal of the year.
            visti << (m == QStringLiteral("Bianchi") ? QStringLiteral("r")
                                                     : m + QLatin1Char(' ') + QString::number(p1.get(QStringLiteral("nrata")).toInt()));
            if (m == QStringLiteral("Bianchi"))   // plan rows keep everything, the summary strings too
                EXPECT_EQ(p1.get(QStringLiteral("riserva05")).toText().trimmed(), QStringLiteral("300,00"));
        }
        EXPECT_EQ(visti, caso.attesi);
    }
    // The sums: the year's, the running ones, and the totals minus them.
    Cartella c;
    tbl::Cursor &pa = testing_support::apriEsclusiva(c.session, QStringLiteral("pianoammort"));
    pa.setBuffering(tbl::Buffering::Table);
    const QList<QDate> date{QDate(2012, 11, 30), QDate(2012, 12, 31), QDate(2013, 1, 31)};
    for (int k = 0; k < 3; ++k) {
        pa.appendBlank();
        pa.set(QStringLiteral("scadenza"), date[k]);
        pa.set(QStringLiteral("imprata"), cents(10000));
        pa.set(QStringLiteral("qcapita"), cents(9000 + 100 * k));
        pa.set(QStringLiteral("qinteres"), cents(1000 - 100 * k));
        pa.commit();
    }
    tbl::Cursor &p1 = testing_support::apriEsclusiva(c.session, QStringLiteral("pianoammort01"));
    // The totals passed in are a cent or more away from the sums of the rows on purpose, which
    // shows where each figure below comes from.
    piani::riempiPianoammort01(p1, pa, {cents(30001), Decimal(280), cents(2001)});
    auto somme = [&](int r) {
        p1.go(r);
        return std::tuple(p1.get(QStringLiteral("imprata")).toDecimal(), p1.get(QStringLiteral("qcapita")).toDecimal(),
                          p1.get(QStringLiteral("qinteres")).toDecimal());
    };
    EXPECT_EQ(somme(3), std::tuple(cents(20000), cents(18100), cents(1900)));   // totimportann 1
    // Given totals less the running sums: 300,01 - 200,00 = 100,01, 280 - 181 = 99 and 20,01 - 19
    // = 1,01. The one row left has 100,00, 92,00 and 8,00, so it is not what is summed.
    EXPECT_EQ(somme(4), std::tuple(cents(10001), cents(9900), cents(101)));     // totrima 1
    EXPECT_EQ(somme(6), std::tuple(cents(10000), cents(9200), cents(800)));     // totimportann 2
    // The running sum at the end adds the rows, 300,00, and does not take over the 300,01 passed
    // in.
    EXPECT_EQ(somme(7), std::tuple(cents(30000), cents(27300), cents(2700)));   // totimport 2
}

} // namespace
