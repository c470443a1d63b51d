// The variable-instalment plan calculator driven through its controls on a
// fresh program folder: the loan's derived values, batches and their
// breakdown over the stored residuals, the residual spread as a level
// payment, the due dates of later batches, the refusals, "Nuovo Piano",
// the printout with its yearly summaries and the ways out.
#include "calculators/ammortratavaria.h"
#include "calculators/stapianoammort.h"

#include "tests/support/calcolatori_test_support.h"
#include "core/globals.h"
#include "core/importo_lettere.h"
#include "core/piano.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "platform/report/printers.h"
#include "tests/support/report_test_support.h"
#include "platform/text/picture.h"
#include "tests/support/print_window_test_support.h"

#include <QPrintDialog>
#include <QRadioButton>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

using bill::testing::find;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;

namespace {

using calculators::testing::cartellaImmagini;
using calculators::testing::cents;

Decimal dec(const char *s) { return Decimal::parse(QString::fromLatin1(s)).value(); }

struct Lotto {
    int rate;
    const char *importo;
};

class RateVariabiliTest : public calculators::testing::CartellaTest {
protected:
    void SetUp() override
    {
        CartellaTest::SetUp();
        auto &g = core::globals();
        g.clcrt = 0;
        g.crc3 = 0;
        g.xmil = Decimal(12);
    }

    using C = calculators::Ammortratavaria;
    static forms::TextBox *box(C &c, const char *name)
    {
        return find<forms::TextBox>(c, QStringLiteral("C1/") + QLatin1String(name));
    }
    static QString testo(C &c, const char *name) { return box(c, name)->text().trimmed(); }
    static void premi(C &c, const char *name) { click(find<forms::Button>(c, QStringLiteral("C1/") + QLatin1String(name))); }

    // The loan typed into the window, then the derived values as leaving a
    // field computes them (the hidden Command5).
    static void mutuo(C &c, const char *capitale, const char *tasso, int anni, int mesi, int periodo,
                      const QDate &prima, const QDate &finanziamento, bool spese = true)
    {
        box(c, "txtcapitale")->setValue(dec(capitale));
        box(c, "TxtInteresse")->setValue(dec(tasso));
        if (mesi > 0)
            find<forms::OptionGroup>(c, "C1/meseanno")->setValue(2);
        box(c, "Text2")->setValue(Decimal(anni));
        box(c, "Text17")->setValue(Decimal(mesi));
        find<forms::OptionGroup>(c, "C1/ScadenzaOption")->setValue(periodo);
        box(c, "SCADENZA1")->setValue(prima);
        box(c, "Text3")->setValue(finanziamento);
        if (!spese)
            for (const char *f : {"Text7", "Text9", "Text11"})
                box(c, f)->setValue(Decimal(0));
        find<forms::Button>(c, "C1/Command5")->click();
    }
    static void lotto(C &c, const Lotto &l)
    {
        box(c, "TxtRate")->setValue(Decimal(l.rate));
        box(c, "Text15")->setValue(dec(l.importo));
        find<forms::Button>(c, "C1/Command8")->setEnabled(true);   // as Timer1 would
        premi(c, "Command8");
    }

    // Runs `dentro` in the calculator opened modally, then "Chiudi".
    void conCalcolatore(const std::function<void(C &)> &dentro, QWidget *parent = nullptr)
    {
        C c(parent);
        bool fatto = false;
        QTimer::singleShot(0, &c, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&c, 3000));
            dentro(c);
            fatto = true;
            if (c.isVisible() && !c.isClosing())
                premi(c, "Command9");
        });
        c.exec();
        EXPECT_TRUE(fatto);
    }

    // The plan as the window holds it.
    struct Riga {
        int nrata;
        QDate scadenza;
        Decimal imprata, tasso, qinteres, qcapita, capitale;
    };
    static QList<Riga> piano()
    {
        tbl::Cursor &a = forms::session().cursor(QStringLiteral("ammortamento"));
        QList<Riga> out;
        auto v = [&](int r, const char *f) { return a.valueAt(r, a.fieldIndex(QString::fromLatin1(f))); };
        for (int r : a.visibleRecnos(true))
            out.append({v(r, "nrata").toInt(), v(r, "scadenza").toDate(), v(r, "imprata").toDecimal(),
                        v(r, "tasso").toDecimal(), v(r, "qinteres").toDecimal(), v(r, "qcapita").toDecimal(),
                        v(r, "capitale").toDecimal()});
        return out;
    }
    // Every instalment's interest share is the period's interest on the
    // residual before it (the amount to amortize for the first row, the
    // stored residual of the row before for the others), at the stored
    // rate, to the cent; the capital share is the rest of the instalment
    // and the residual goes down by it.
    static void controllaQuote(const QList<Riga> &righe, const Decimal &iniziale, int rateAnno)
    {
        Decimal prima = iniziale;
        for (const Riga &r : righe) {
            SCOPED_TRACE(r.nrata);
            const Decimal interessi = Decimal::divide(prima * r.tasso, Decimal(100 * rateAnno), 2);
            EXPECT_EQ(r.qinteres, interessi);
            auto scarto = [](const Decimal &a, const Decimal &b) { return std::llabs((a - b).withScale(2).units()); };
            EXPECT_LE(scarto(r.qinteres + r.qcapita, r.imprata), 1);
            EXPECT_LE(scarto(prima - r.qcapita, r.capitale), 1);
            prima = r.capitale;
        }
    }
    QList<QList<QString>> serie()
    {
        tbl::Cursor &s = forms::session().cursor(QStringLiteral("scadenze"));
        QList<QList<QString>> out;
        for (int r : s.visibleRecnos(true)) {
            QList<QString> riga;
            auto v = [&](const char *f) { return s.valueAt(r, s.fieldIndex(QString::fromLatin1(f))); };
            riga << v("nr_mod").toDecimal().toString() << v("data_scad").toDate().toString(Qt::ISODate)
                 << v("importo").toDecimal().toString(2) << v("implett").toText().trimmed();
            out << riga;
        }
        return out;
    }
};

// The defaults of an opening and the loan's derived values, computed when a
// field of the loan is left.
TEST_F(RateVariabiliTest, DefaultsAndTheLoansDerivedValues)
{
    conCalcolatore([&](C &c) {
        EXPECT_EQ(c.objectName(), QStringLiteral("Ammort"));
        EXPECT_EQ(c.windowTitle(), QStringLiteral("Calcolo Piano Ammortamento Fisso o Rata Variabile"));
        EXPECT_EQ(box(c, "Text7")->value().toDecimal(), cents(550));
        EXPECT_EQ(box(c, "Text9")->value().toDecimal(), cents(510));
        EXPECT_EQ(box(c, "Text11")->value().toDecimal(), cents(200));
        EXPECT_EQ(box(c, "SCADENZA1")->value().toDate(), QDate::currentDate());
        EXPECT_EQ(box(c, "Text3")->value().toDate(), QDate::currentDate());
        EXPECT_TRUE(box(c, "Text2")->isEnabled());
        EXPECT_FALSE(box(c, "Text17")->isEnabled());
        EXPECT_TRUE(find<forms::CheckBox>(c, "C1/Check7")->isChecked());
        EXPECT_EQ(testo(c, "Text16"), QStringLiteral("0,00"));

        // Typed, and the field left: 10.000 at 6 % over 2 years, quarterly.
        find<forms::OptionGroup>(c, "C1/ScadenzaOption")->setValue(3);
        box(c, "SCADENZA1")->setValue(QDate(2012, 4, 30));
        box(c, "Text3")->setValue(QDate(2012, 3, 31));
        box(c, "TxtInteresse")->setValue(Decimal(6));
        box(c, "Text2")->setValue(Decimal(2));
        QWidget *capitale = box(c, "txtcapitale");
        capitale->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return capitale->hasFocus(); }));
        QTest::keyClick(capitale, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(capitale, Qt::Key_Delete);
        QTest::keyClicks(capitale, QStringLiteral("10000"));
        QTest::keyClick(capitale, Qt::Key_Tab);
        const QList<QPair<const char *, const char *>> attesi{
            {"Text6", "127,00"},  {"Text8", "44,00"},   {"Text10", "40,80"},    {"Text12", "16,00"},
            {"Text5", "227,80"},  {"Text13", "49,32"},  {"Text20", "10.277,12"}, {"Text16", "10.277,12"},
            {"Text21", "8"},      {"TxtUltRate", "8"},
        };
        for (const auto &[f, v] : attesi)
            EXPECT_EQ(testo(c, f), QString::fromUtf8(v)) << f;

        // Check1 takes the duty out of the amount and the expenses, Check2
        // the interest out of the amount only.
        find<forms::CheckBox>(c, "C1/Check1")->click();
        EXPECT_EQ(testo(c, "Text20"), QStringLiteral("10.150,12"));
        EXPECT_EQ(testo(c, "Text5"), QStringLiteral("100,80"));
        find<forms::CheckBox>(c, "C1/Check2")->click();
        EXPECT_EQ(testo(c, "Text20"), QStringLiteral("10.100,80"));
        EXPECT_EQ(testo(c, "Text16"), QStringLiteral("10.100,80"));
        find<forms::CheckBox>(c, "C1/Check1")->click();
        EXPECT_EQ(testo(c, "Text20"), QStringLiteral("10.227,80"));

        // Months that do not divide: the notice, back to monthly, N = months.
        MessageScript boxes;
        click(find<forms::OptionGroup>(c, "C1/meseanno")->option(2));
        EXPECT_FALSE(box(c, "Text2")->isEnabled());
        EXPECT_TRUE(box(c, "Text17")->isEnabled());
        EXPECT_EQ(box(c, "Text2")->value().toDecimal(), Decimal(0));
        box(c, "Text17")->setValue(Decimal(25));
        find<forms::OptionGroup>(c, "C1/ScadenzaOption")->setValue(2);
        find<forms::Button>(c, "C1/Command5")->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Impossibile dividere in rate bimestrali"));
        EXPECT_EQ(find<forms::OptionGroup>(c, "C1/ScadenzaOption")->value(), 1);
        EXPECT_EQ(testo(c, "Text21"), QStringLiteral("25"));
        EXPECT_EQ(testo(c, "Text8"), QStringLiteral("137,50"));
        EXPECT_EQ(testo(c, "Text6"), QStringLiteral("127,00"));   // 127,5 cut
    });
    EXPECT_EQ(core::globals().crc3, 23);
}

// Batches whose instalments repay the amount exactly: the last residual is
// 0, the remaining count goes down batch by batch, the interest shares
// follow the stored residuals, and the series is the plan with words.
TEST_F(RateVariabiliTest, BatchesThatEndExactlyAtZero)
{
    struct Caso {
        const char *capitale, *tasso;
        int mesi;
        QList<Lotto> lotti;
        QList<int> rimanenti;   // "Capitale & Rate Residue:" count after each batch
    };
    const QList<Caso> casi{
        {"1200", "0", 12, {{4, "100"}, {8, "100"}}, {8, 0}},                  // rate 0
        {"1000", "12", 1, {{1, "1010"}}, {0}},                                // one instalment
        {"2000", "12", 2, {{1, "1020"}, {1, "1010"}}, {1, 0}},               // two amounts
        {"3000", "12", 3, {{1, "1030"}, {1, "1020"}, {1, "1010"}}, {2, 1, 0}},
    };
    core::globals().xmil = Decimal(0);
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.capitale);
        conCalcolatore([&](C &c) {
            MessageScript boxes;
            mutuo(c, caso.capitale, caso.tasso, 0, caso.mesi, 1, QDate(2012, 1, 31), QDate(2012, 1, 31), false);
            EXPECT_EQ(testo(c, "Text20"), text::formatPicture(dec(caso.capitale), QStringLiteral("9,999,999.99")).trimmed());
            for (int i = 0; i < caso.lotti.size(); ++i) {
                lotto(c, caso.lotti[i]);
                EXPECT_EQ(testo(c, "Text21"), QString::number(caso.rimanenti[i]));
                EXPECT_EQ(testo(c, "TxtUltRate"), QString::number(caso.rimanenti[i]));
            }
            EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
            const QList<Riga> righe = piano();
            ASSERT_EQ(righe.size(), caso.mesi);
            EXPECT_TRUE(righe.last().capitale.isZero()) << righe.last().capitale.toString().toStdString();
            EXPECT_EQ(testo(c, "Text16"), QStringLiteral("0,00"));
            controllaQuote(righe, dec(caso.capitale), 12);
            // The series: the plan, each amount with its words.
            const auto s = serie();
            ASSERT_EQ(s.size(), righe.size());
            Decimal totale(0);
            for (int k = 0; k < s.size(); ++k) {
                EXPECT_EQ(s[k][0], QString::number(k + 1));
                EXPECT_EQ(s[k][2], righe[k].imprata.toString(2));
                EXPECT_EQ(s[k][3], core::importo_lettere(righe[k].imprata).trimmed());
                totale = totale + righe[k].imprata;
            }
            EXPECT_EQ(box(c, "Text1")->text().remove('.').replace(',', '.'), totale.toString(2));
            EXPECT_EQ(core::globals().clcrt, 1);
        });
    }
}

// What remains after a batch, spread by "Distribuisci in Rate" and written
// by "Applica": the last residual comes near 0 but is not forced to it; the
// level payment takes the rate as typed, the breakdown the rate as stored.
TEST_F(RateVariabiliTest, TheResidualSpreadAsALevelPayment)
{
    struct Caso {
        const char *tasso;
        int periodo;
        QList<Lotto> primi;
    };
    const QList<Caso> casi{
        {"6", 1, {{6, "500"}}},
        {"6.1234", 1, {{6, "500"}, {3, "300"}}},   // four decimals typed, two stored
        {"0", 2, {{4, "1000"}}},                   // rate 0: the residual divided evenly
        {"9.75", 3, {{2, "2000"}}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.tasso);
        conCalcolatore([&](C &c) {
            MessageScript boxes;
            mutuo(c, "10000", caso.tasso, 2, 0, caso.periodo, QDate(2012, 3, 31), QDate(2012, 3, 1));
            const int p = caso.periodo == 1 ? 12 : caso.periodo == 2 ? 6 : 4;
            const Decimal daAmmortizzare = text::readNumber(box(c, "Text20")->text());
            for (const Lotto &l : caso.primi)
                lotto(c, l);
            const Decimal residuo = piano().last().capitale;
            const int rimaste = 2 * p - int(piano().size());
            EXPECT_EQ(testo(c, "TxtUltRate"), QString::number(rimaste));
            premi(c, "Command13");
            const Decimal rata = core::rata_esatta(residuo, dec(caso.tasso), p, rimaste).rounded(2);
            EXPECT_EQ(text::readNumber(box(c, "TxtImpRata")->text()), rata);
            if (dec(caso.tasso).rounded(2) != dec(caso.tasso))
                // The rate as stored would give another payment.
                EXPECT_NE(core::rata_esatta(residuo, dec(caso.tasso).rounded(2), p, rimaste).rounded(2), rata);
            premi(c, "Command1");
            EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
            const QList<Riga> righe = piano();
            ASSERT_EQ(int(righe.size()), 2 * p);
            EXPECT_EQ(righe.last().imprata, rata);
            EXPECT_EQ(righe.last().tasso, dec(caso.tasso).rounded(2));
            // Near 0 by what the cents of the payment and the rate leave, not set to it.
            const Decimal ultimo = righe.last().capitale;
            EXPECT_LE(std::abs(ultimo.toDouble()), 0.05 * rimaste + 0.01) << ultimo.toString().toStdString();
            EXPECT_EQ(testo(c, "Text16"), text::formatPicture(ultimo, QStringLiteral("9,999,999,999.99")).trimmed());
            EXPECT_EQ(testo(c, "Text21"), QStringLiteral("0"));
            controllaQuote(righe, daAmmortizzare, p);
            if (QString::fromLatin1(caso.tasso) == QLatin1String("6"))
                EXPECT_FALSE(ultimo.isZero());
        });
    }
}

// The due dates of the batches: a first due date on the 31st switches the
// rule to month ends; a later batch goes on from the last row, the fixed day
// taken from it, over Gregorian leap years.
// "Distribuisci in Rate" from the stored residual, exactly: level payments
// that lie a hair below half a cent, which floating point rounded up.
TEST_F(RateVariabiliTest, TheLevelPaymentIsRoundedOnceFromItsExactValue)
{
    struct Caso {
        const char *capitale, *tasso;
        int anni;
        Lotto primo;
        const char *rata;   // "Distribuisci in Rate", to the cent
    };
    const QList<Caso> casi{
        {"154880", "4.7771", 2, {21, "5921.78"}, "13.967,27"},    // 13.967,27499994
        {"82058", "8.2891", 3, {29, "2373.07"}, "3.875,36"},      // 3.875,364999...
        {"113771", "14.0075", 2, {23, "5013.88"}, "20.346,70"},   // 20.346,704999...
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.capitale);
        conCalcolatore([&](C &c) {
            MessageScript boxes;
            // Nine days of interest before the first due date.
            mutuo(c, caso.capitale, caso.tasso, caso.anni, 0, 1, QDate(2024, 1, 31), QDate(2024, 1, 22));
            lotto(c, caso.primo);
            premi(c, "Command13");
            EXPECT_EQ(testo(c, "TxtImpRata"), QString::fromLatin1(caso.rata));
            premi(c, "Command1");
            EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
            const QList<Riga> righe = piano();
            ASSERT_EQ(int(righe.size()), 12 * caso.anni);
            for (int k = caso.primo.rate; k < righe.size(); ++k)
                EXPECT_EQ(righe[k].imprata, text::readNumber(QString::fromLatin1(caso.rata))) << k + 1;
        });
    }
}

// The largest loan the masks let through: a notice that names the figure
// too large for its box, and nothing of an earlier computation left.
TEST_F(RateVariabiliTest, TheLargestLoanNamesWhatIsTooLarge)
{
    conCalcolatore([&](C &c) {
        MessageScript boxes;
        mutuo(c, "10000", "6", 2, 0, 3, QDate(2012, 4, 30), QDate(2012, 3, 31));
        ASSERT_EQ(testo(c, "Text20"), QStringLiteral("10.277,12"));
        mutuo(c, "99999999", "99.9999", 999, 0, 1, QDate(2012, 4, 30), QDate(2012, 3, 31));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.errorCount(), 0);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("\"Spese Bolli:\""))) << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("600.599.394,00"))) << boxes.last().text.toStdString();
        for (const char *f : {"Text6", "Text8", "Text10", "Text12", "Text5", "Text13", "Text20", "Text16"})
            EXPECT_EQ(testo(c, f), QStringLiteral("0,00")) << f;
        for (const char *f : {"Text21", "TxtUltRate"})
            EXPECT_EQ(testo(c, f), QStringLiteral("0")) << f;
        // A batch on it is refused as without data (leaving a field of the
        // loan on the way tells the figure again).
        boxes.clear();
        lotto(c, {1, "1000"});
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Attenzione!\nCompilare i dati del piano di ammortamento"));
        EXPECT_TRUE(piano().isEmpty());
    });
}

TEST_F(RateVariabiliTest, TheDueDatesOfFirstAndLaterBatches)
{
    struct Caso {
        QDate prima;
        int regola, periodo;
        QList<Lotto> lotti;
        int regolaDopo;
        QList<QDate> attese;
    };
    const QList<Caso> casi{
        {QDate(2012, 12, 31), 3, 1, {{2, "100"}, {3, "100"}}, 1,
         {QDate(2012, 12, 31), QDate(2013, 1, 31), QDate(2013, 2, 28), QDate(2013, 3, 31), QDate(2013, 4, 30)}},
        {QDate(2099, 12, 30), 3, 1, {{1, "100"}, {2, "100"}}, 3,
         {QDate(2099, 12, 30), QDate(2100, 1, 30), QDate(2100, 2, 28)}},
        {QDate(2096, 1, 30), 3, 1, {{2, "100"}, {1, "100"}}, 3,
         {QDate(2096, 1, 30), QDate(2096, 2, 29), QDate(2096, 3, 29)}},
        {QDate(2012, 2, 29), 3, 1, {{1, "100"}}, 3, {QDate(2012, 2, 29)}},
        {QDate(2012, 11, 15), 2, 2, {{2, "100"}, {1, "100"}}, 2,
         {QDate(2012, 11, 30), QDate(2013, 1, 30), QDate(2013, 3, 30)}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.prima.toString().toStdString());
        conCalcolatore([&](C &c) {
            mutuo(c, "10000", "6", 10, 0, caso.periodo, caso.prima, caso.prima);
            find<forms::OptionGroup>(c, "C1/ScadenzaTipo")->setValue(caso.regola);
            for (const Lotto &l : caso.lotti)
                lotto(c, l);
            QList<QDate> date;
            for (const Riga &r : piano())
                date << r.scadenza;
            EXPECT_EQ(date, caso.attese);
            EXPECT_EQ(find<forms::OptionGroup>(c, "C1/ScadenzaTipo")->value(), caso.regolaDopo);
            EXPECT_EQ(box(c, "Text4")->value().toDate(), caso.attese.last());
        });
    }
}

// The refusals: missing data changes nothing; a batch over a base that is
// not positive adds no row, keeps the remaining count and gives "Calcola
// Rate" back, and the series is copied again from the plan; empty dates and
// payments beyond "Importo Rate:" are refused; "Distribuisci in Rate" and
// "Applica" answer as they should before a distribution.
TEST_F(RateVariabiliTest, Refusals)
{
    core::globals().xmil = Decimal(0);
    conCalcolatore([&](C &c) {
        MessageScript boxes;
        auto avviso = [&](const char *pulsante) {
            boxes.clear();
            find<forms::Button>(c, QStringLiteral("C1/") + QLatin1String(pulsante))->setEnabled(true);
            premi(c, pulsante);
            EXPECT_EQ(boxes.count(), 1) << pulsante;
            return boxes.count() ? boxes.last().text : QString();
        };
        EXPECT_EQ(avviso("Command8"), QStringLiteral("Compilare Tutti i Dati del Mutuo"));
        EXPECT_EQ(avviso("Command13"), QStringLiteral("Inserire il numero di rate"));
        EXPECT_EQ(avviso("Command1"), QStringLiteral("Distribuire in rate l'importo residuo"));
        mutuo(c, "1200", "0", 1, 0, 1, QDate(2012, 1, 31), QDate(2012, 1, 31), false);
        box(c, "TxtRate")->setValue(Decimal(3));
        EXPECT_EQ(avviso("Command8"), QStringLiteral("Compilare Tutti i Dati del Mutuo"));   // no amount
        box(c, "Text15")->setValue(Decimal(100));
        box(c, "SCADENZA1")->setValue(QDate());
        EXPECT_EQ(avviso("Command8"), QStringLiteral("Attenzione!\nInserire la data della prima scadenza"));
        box(c, "SCADENZA1")->setValue(QDate(2012, 1, 31));
        box(c, "Text3")->setValue(QDate());
        EXPECT_EQ(avviso("Command8"), QStringLiteral("Attenzione!\nInserire la data del finanziamento"));
        box(c, "Text3")->setValue(QDate(2012, 1, 31));
        EXPECT_TRUE(piano().isEmpty());
        EXPECT_EQ(testo(c, "Text21"), QStringLiteral("12"));

        // Repaid in full, then one batch more: refused over the residual 0.
        lotto(c, {12, "100"});
        ASSERT_EQ(piano().size(), 12);
        EXPECT_EQ(testo(c, "Text21"), QStringLiteral("0"));
        forms::session().cursor(QStringLiteral("scadenze")).zap();   // the copy runs again
        box(c, "TxtRate")->setValue(Decimal(2));
        EXPECT_EQ(avviso("Command8"), QStringLiteral("Attenzione!\nCompilare i dati del piano di ammortamento"));
        EXPECT_EQ(piano().size(), 12);
        EXPECT_EQ(testo(c, "Text21"), QStringLiteral("0"));
        EXPECT_TRUE(find<forms::Button>(c, "C1/Command8")->isEnabled());
        EXPECT_EQ(serie().size(), 12);
        EXPECT_EQ(avviso("Command13"), QStringLiteral("Inserire il numero di rate"));
    });
    // A level payment beyond what "Importo Rate:" holds is refused.
    conCalcolatore([&](C &c) {
        MessageScript boxes;
        mutuo(c, "99999999", "0", 0, 12, 1, QDate(2012, 1, 31), QDate(2012, 1, 31), false);
        lotto(c, {1, "100"});
        premi(c, "Command13");
        boxes.clear();
        premi(c, "Command1");
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("La rata supera l'importo massimo di 999.999,99")));
        EXPECT_EQ(piano().size(), 1);
    });
}

// "Calcola Rate" is disabled by a batch and enabled again by Timer1 a
// second later; "Applica" runs a batch while it is disabled.
TEST_F(RateVariabiliTest, TimerOneEnablesCalcolaRateAgain)
{
    conCalcolatore([&](C &c) {
        auto *calcola = find<forms::Button>(c, "C1/Command8");
        auto *timer = c.findChild<QTimer *>(QStringLiteral("Timer1"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), 1000);
        EXPECT_TRUE(waitFor([&] { return !timer->isActive(); }, 3000));   // the tick after opening
        mutuo(c, "10000", "6", 1, 0, 1, QDate(2012, 1, 31), QDate(2012, 1, 1));
        box(c, "TxtRate")->setValue(Decimal(3));
        box(c, "Text15")->setValue(Decimal(800));
        premi(c, "Command8");
        EXPECT_FALSE(calcola->isEnabled());
        EXPECT_TRUE(timer->isActive());
        premi(c, "Command13");
        premi(c, "Command1");
        EXPECT_EQ(piano().size(), 12);
        EXPECT_TRUE(waitFor([&] { return calcola->isEnabled(); }, 3000));
        EXPECT_FALSE(timer->isActive());
    });
}

// "Nuovo Piano" empties the plan and the computed values, not the series
// nor the loan; the next batch is a first batch again.
TEST_F(RateVariabiliTest, NuovoPianoEmptiesThePlanNotTheSeries)
{
    conCalcolatore([&](C &c) {
        mutuo(c, "10000", "6", 1, 0, 1, QDate(2012, 1, 31), QDate(2012, 1, 1));
        lotto(c, {3, "900"});
        ASSERT_EQ(serie().size(), 3);
        premi(c, "Command2");
        EXPECT_TRUE(piano().isEmpty());
        EXPECT_EQ(serie().size(), 3);
        for (const char *f : {"Text16", "Text6", "Text5", "Text13", "Text20", "Text14", "Text1", "Text8"})
            EXPECT_EQ(testo(c, f), QStringLiteral("0,00")) << f;
        for (const char *f : {"Text21", "TxtUltRate"})
            EXPECT_EQ(testo(c, f), QStringLiteral("0")) << f;
        EXPECT_EQ(box(c, "TxtRate")->value().toDecimal(), Decimal(0));
        EXPECT_EQ(box(c, "Text15")->value().toDecimal(), Decimal(0));
        EXPECT_EQ(box(c, "txtcapitale")->value().toDecimal(), Decimal(10000));
        EXPECT_TRUE(box(c, "txtcapitale")->hasFocus());
        find<forms::Button>(c, "C1/Command5")->click();
        lotto(c, {2, "800"});
        EXPECT_EQ(piano().size(), 2);
        EXPECT_EQ(piano().first().nrata, 1);
        EXPECT_EQ(serie().size(), 2);
    });
}

// Escape and the window manager's close run "Chiudi".
TEST_F(RateVariabiliTest, EveryWayOutRunsChiudi)
{
    for (bool escape : {true, false}) {
        C c;
        core::globals().crc3 = 0;
        core::globals().abilitafrm = 0;
        QTimer::singleShot(0, &c, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&c, 3000));
            if (escape)
                QTest::keyClick(&c, Qt::Key_Escape);
            else
                c.close();
        });
        c.exec();
        EXPECT_EQ(core::globals().crc3, 23) << escape;
        EXPECT_EQ(core::globals().abilitafrm, 1) << escape;
    }
}

// "Stampa": the plan rows with the loan's summary in `pianoammort`, the
// yearly summaries in `pianoammort01` with the bill's data on the first
// row, the dialog of the plan with yearly summaries, and the PDF.
TEST_F(RateVariabiliTest, StampaWithYearlySummaries)
{
    QString why;
    const QString fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    const bool cups = !bill::testing::cupsPdfDir(&why).isEmpty() && !fileDir.isEmpty();
    const QString token = bill::testing::uniqueToken("Variabile");
    cambialeDiProva(token);
    stampanteSuFile();
    QStringList marcatori;
    int dialoghi = 0;
    QString configurazione;
    conCalcolatore([&](C &c) {
        // From March 2012 to February 2014: three calendar years.
        mutuo(c, "10000", "6", 2, 0, 1, QDate(2012, 3, 31), QDate(2012, 3, 1));
        lotto(c, {12, "400"});
        lotto(c, {12, "480"});
        c.grab().save(QDir(cartellaImmagini()).filePath(QStringLiteral("ammortratavaria.png")));
        const QList<Riga> righe = piano();
        QObject::connect(&c, &C::tabelleStampaPronte, &c, [&] {
            auto pa = leggi(QStringLiteral("pianoammort"));
            ASSERT_EQ(pa->recordCount(), 24);
            for (int k : {1, 24}) {
                const Riga &r = righe[k - 1];
                EXPECT_EQ(campo(*pa, k, "nrata").toInt(), k);
                EXPECT_EQ(campo(*pa, k, "ratetot").toInt(), 24);
                EXPECT_EQ(campo(*pa, k, "imprata").toDecimal(), r.imprata);
                EXPECT_EQ(campo(*pa, k, "qinteres").toDecimal(), r.qinteres);
                EXPECT_EQ(campo(*pa, k, "capitale").toDecimal(), r.capitale);
                EXPECT_EQ(campo(*pa, k, "scadenza").toDate(), r.scadenza);
                EXPECT_TRUE(campo(*pa, k, "beneficiar").toText().trimmed().isEmpty());
            }
            const QString daAmmortizzare = testo(c, "Text20"), interessi = testo(c, "Text14");
            const Decimal somma = text::readNumber(daAmmortizzare) + text::readNumber(interessi);
            const QList<QPair<const char *, QString>> attesi{
                {"riserva02", QStringLiteral("10.000,00")},
                {"riserva03", QStringLiteral("6,00")},
                {"riserva04", QStringLiteral("24,00")},
                {"riserva05", text::formatPicture(somma, QStringLiteral("999,999,999.99")).trimmed()},
                {"riserva06", QStringLiteral("127,00")},
                {"riserva07", QStringLiteral("127,00")},
                {"riserva08", daAmmortizzare},
                {"riserva09", interessi},
                {"avallo1nc", QStringLiteral("132,00")},
                {"avallo1cf", QStringLiteral("122,40")},
                {"avallo2nc", QStringLiteral("48,00")},
                {"avallo2cf", testo(c, "Text13")},
            };
            for (const auto &[f, v] : attesi)
                EXPECT_EQ(campo(*pa, 12, f).toText().trimmed(), v) << f;
            EXPECT_EQ(campo(*pa, 1, "riserva02").toText().size(), 14);
            auto p1 = leggi(QStringLiteral("pianoammort01"));
            for (int k = 1; k <= p1->recordCount(); ++k)
                marcatori << campo(*p1, k, "beneficiar").toText().trimmed();
            // The bill's data on the first row, its code left out.
            EXPECT_EQ(campo(*p1, 1, "deb_nome").toText().trimmed(), QStringLiteral("Rossi Mario"));
            EXPECT_EQ(campo(*p1, 1, "dom_nome").toText().trimmed(), QStringLiteral("Banca Uno"));
            EXPECT_TRUE(campo(*p1, 1, "dom_ind").toText().trimmed().isEmpty());
            EXPECT_TRUE(campo(*p1, 2, "deb_nome").toText().trimmed().isEmpty());
            // 2012: 10 rows at 400; the remaining instalments after it.
            EXPECT_EQ(campo(*p1, 11, "imprata").toDecimal(), Decimal(4000));
            EXPECT_EQ(campo(*p1, 12, "imprata").toDecimal(), Decimal(2 * 400 + 12 * 480));
            EXPECT_EQ(campo(*p1, p1->recordCount(), "imprata").toDecimal(), Decimal(12 * 400 + 12 * 480));
            EXPECT_EQ(campo(*p1, p1->recordCount(), "nrata").toInt(), 3);
        });
        QTimer::singleShot(0, &c, [&] {
            ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget()); }));
            auto *d = dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget());
            ++dialoghi;
            configurazione = calculators::StaPianoAmmort::nomeLayout(d->configurazione());
            if (cups)
                click(find<forms::Button>(*d, "Command3"));
            click(find<forms::Button>(*d, "Command4"));
        });
        MessageScript boxes;
        premi(c, "Command4");
        EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    });
    EXPECT_EQ(dialoghi, 1);
    EXPECT_EQ(configurazione, QStringLiteral("pianoammort05"));
    QStringList atteso;
    for (int k = 0; k < 10; ++k) atteso << QString();
    atteso << "totimportann" << "totrima";
    for (int k = 0; k < 12; ++k) atteso << QString();
    atteso << "totimportann" << "totimport" << "totrima";
    for (int k = 0; k < 2; ++k) atteso << QString();
    atteso << "totimportann" << "totimport";
    atteso[0] = token;   // the beneficiary on the first row
    EXPECT_EQ(marcatori, atteso);
    {
        tbl::Cursor &b = forms::session().use(QStringLiteral("modulocambiale"), QStringLiteral("modulocambiale"),
                                              tbl::OpenMode::Shared);
        b.go(1);
        EXPECT_TRUE(b.get(QStringLiteral("pagare")).toText().trimmed().isEmpty());
        EXPECT_EQ(b.get(QStringLiteral("nr_record")).toDecimal(), Decimal(1));
        forms::session().close(QStringLiteral("modulocambiale"));
    }
    if (!cups)
        GTEST_SKIP() << why.toStdString();
    const QStringList pdfs = bill::testing::waitForPdfs(fileDir, token, 1);
    ASSERT_EQ(pdfs.size(), 1);
    const auto t = report::testing::readPdfText(pdfs.first());
    ASSERT_TRUE(t.ok);
    EXPECT_FALSE(t.find(QStringLiteral("ANNUALE")).isEmpty());
    EXPECT_FALSE(t.find(QStringLiteral("4.000,00")).isEmpty());
    EXPECT_FALSE(t.find(QStringLiteral("10.560,00")).isEmpty());
    EXPECT_FALSE(t.find(QStringLiteral("Rossi")).isEmpty());
    for (int page = 1; page <= 2; ++page)
        report::testing::renderPdfPage(pdfs.first(), page, 60)
            .save(QDir(cartellaImmagini()).filePath(QStringLiteral("pianoammort05_variabile_%1.png").arg(page)));
}

} // namespace
