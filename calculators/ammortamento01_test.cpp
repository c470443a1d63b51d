// The fixed-instalment plan calculator driven through its controls on a
// fresh program folder: the worked figures, the refusals, both prints and
// their tables, the yearly summary, and the hand-back to the bill window
// through the calculators popup.
#include "calculators/ammortamento01.h"
#include "calculators/stapianoammort.h"

#include "bill/billwindow.h"
#include "bill/pianipopup.h"
#include "tests/support/calcolatori_test_support.h"
#include "tests/support/print_test_support.h"
#include "tests/support/print_window_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/globals.h"
#include "core/importo_lettere.h"
#include "core/pianotabelle.h"
#include "core/piano.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "platform/report/printers.h"
#include "tests/support/report_test_support.h"
#include "platform/table/dbf.h"
#include "platform/text/picture.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using bill::testing::find;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;
using text::Value;

namespace {

using calculators::testing::cartellaImmagini;
using calculators::testing::cents;

// Shared fixture for driving the calculator alone or behind a bill window. conCalcolatore opens
// the calculator modally and runs a test's steps inside its event loop; compila fills the inputs
// with one known case, so a test changes just the fields it is about.
class CalcolatoreTest : public calculators::testing::CartellaTest {
protected:
    void SetUp() override
    {
        CartellaTest::SetUp();
        // The globals outlive a single test and calcolaPiano sets clcrt to 1, so each test starts
        // from 0 and a plan computed by an earlier one can't count here.
        core::globals().clcrt = 0;
        // The duty figures of the tests rest on this value: an instalment of 443,21 times 12 per
        // thousand is 5,31852, shown as 5,32. With another value TxtBollo, Text6 and Text5 would
        // all change.
        core::globals().xmil = Decimal(12);
    }
    void TearDown() override
    {
        // The bill window is destroyed first, while what the base fixture set up is still in
        // place; the base tear-down comes last, the reverse of SetUp.
        m_finestra.reset();
        CartellaTest::TearDown();
    }

    // The bill window as the program wires its popup and the fixed plan.
    bill::BillWindow &apriCambiale()
    {
        m_finestra = std::make_unique<bill::BillWindow>();
        // The end-of-program callback gets an empty body, so whatever triggers it runs nothing in
        // the test process.
        m_finestra->allaFineProgramma = [] {};
        m_popup = new bill::PianiPopup(*m_finestra);
        // These checks are EXPECT and not ASSERT because the function returns a reference: ASSERT
        // leaves with a bare return, which compiles only in a void function.
        EXPECT_TRUE(m_finestra->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_finestra.get(), 3000));
        // Being active is not enough: the tests go on once the window has counted a focus event,
        // so what it does on focus doesn't land in the middle of their steps.
        EXPECT_TRUE(waitFor([&] { return m_finestra->gotFocusCount() >= 1; }));
        return *m_finestra;
    }

    // The worked figures typed into the calculator.
    static void compila(calculators::Ammortamento01 &c, const char *capitale = "10000", const char *tasso = "6",
                        const char *rate = "24", int periodo = 1)
    {
        // The values are set directly, not typed. A text that doesn't parse falls back to 0, which
        // calcolaPiano refuses for the capital and the count, so a typing slip in a test shows up
        // as an unexpected message.
        find<forms::TextBox>(c, "C1/TxtCapitale")->setValue(Decimal::parse(QString::fromLatin1(capitale)).value_or(Decimal(0)));
        find<forms::TextBox>(c, "C1/TxtInteresse")->setValue(Decimal::parse(QString::fromLatin1(tasso)).value_or(Decimal(0)));
        find<forms::TextBox>(c, "C1/TxtRate")->setValue(Decimal::parse(QString::fromLatin1(rate)).value_or(Decimal(0)));
        find<forms::OptionGroup>(c, "C1/ScadenzaOption")->setValue(periodo);
        // With the first due date below this makes 30 days: 10.000 at 6 % over 30/365 of a year is
        // 49,315, the 49,32 expected in Text13.
        find<forms::TextBox>(c, "C1/Text3")->setValue(QDate(2012, 3, 1));
        // The last day of a month on purpose: later due dates must shorten to the length of their
        // month, as 28/02/2014 does for the 24th monthly bill.
        find<forms::TextBox>(c, "C1/SCADENZA1")->setValue(QDate(2012, 3, 31));
    }
    static QString testo(calculators::Ammortamento01 &c, const char *path)
    {
        // Reads what the box displays, not its value, so the picture and the rounding are under
        // test too.
        return find<forms::TextBox>(c, path)->text().trimmed();
    }
    // Runs `dentro` in the calculator opened modally, then closes it by "Chiudi".
    void conCalcolatore(const std::function<void(calculators::Ammortamento01 &)> &dentro,
                        QWidget *parent = nullptr)
    {
        // The calculator lives on this stack frame and exec() below blocks until it closes, so the
        // references the timer's lambda captures stay valid for as long as it can run.
        calculators::Ammortamento01 c(parent);
        bool fatto = false;
        // Queued before exec() so that it fires once the modal loop is running. A failed ASSERT
        // inside `dentro` returns from `dentro` alone: control comes back here and the window is
        // still closed, otherwise exec() would never return.
        QTimer::singleShot(0, &c, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&c, 3000));
            dentro(c);
            fatto = true;
            // Some tests click "Chiudi" themselves to look at the hand-back; a window already
            // hidden or closing must not get a second click.
            if (c.isVisible() && !c.isClosing())
                click(find<forms::Button>(c, "C1/Command9"));
        });
        c.exec();
        // Fails if the window closed before the steps ran, which would otherwise pass with nothing
        // checked.
        EXPECT_TRUE(fatto);
    }

    // Owns the bill window; null in the tests that never call apriCambiale.
    std::unique_ptr<bill::BillWindow> m_finestra;
    // Set by apriCambiale and null until then; valid at most as long as the bill window it was
    // built on.
    bill::PianiPopup *m_popup = nullptr;
};

// Follows one plan through every place it reaches: the boxes, the series, the plan table and the
// globals left by "Chiudi". The exact instalment is 443,2061..., so the exact total (10.636,95)
// and the sum of the rounded bills (10.637,04) differ, and each place must show the right one of
// the two.
TEST_F(CalcolatoreTest, TheWorkedExample)
{
    conCalcolatore([&](calculators::Ammortamento01 &c) {
        EXPECT_EQ(c.objectName(), QStringLiteral("Ammort"));
        EXPECT_EQ(c.windowTitle(), QStringLiteral("Calcolo Piano Ammortamento"));
        // The defaults of an opening.
        EXPECT_EQ(testo(c, "C1/Text2"), QStringLiteral("0"));
        EXPECT_EQ(testo(c, "C1/IMP_CIFRE1"), QStringLiteral("100,00"));
        // The default fee per bill, which compila leaves alone: 24 times 5,50 gives the 132,00
        // expected in Text8.
        EXPECT_EQ(find<forms::TextBox>(c, "C1/Text7")->value().toDecimal(), cents(550));
        EXPECT_EQ(find<forms::TextBox>(c, "C1/SCADENZA1")->value().toDate(), QDate::currentDate());
        compila(c);
        // Placed before the click so that it catches any message the computation shows; a
        // successful run shows none.
        MessageScript boxes;
        click(find<forms::Button>(c, "C1/CmdInteressi"));
        ASSERT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
        // The per-bill charges are products of the rounded duty and the fees: 24 x 5,32 = 127,68,
        // 24 x 5,10 = 122,40, 24 x 2,00 = 48,00. Text5 adds them to both interests unrounded:
        // 430,08 + 49,3151 + 636,9465 = 1.116,3415, so 1.116,34. Adding the boxes as displayed
        // would give 1.116,35.
        const QList<QPair<const char *, const char *>> figure{
            {"C1/Text2", "24"},        {"C1/IMP_CIFRE1", "443,21"}, {"C1/Text1", "10.636,95"},
            {"C1/Text14", "636,95"},   {"C1/TxtBollo", "5,32"},     {"C1/Text6", "127,68"},
            {"C1/Text8", "132,00"},    {"C1/Text10", "122,40"},     {"C1/Text12", "48,00"},
            {"C1/Text13", "49,32"},    {"C1/Text5", "1.116,34"},    {"C1/Text4", "28/02/2014"},
        };
        for (const auto &[path, atteso] : figure)
            EXPECT_EQ(testo(c, path), QString::fromUtf8(atteso)) << path;
        EXPECT_TRUE(c.pianoCalcolato());
        EXPECT_EQ(core::globals().clcrt, 1);
        // A picture for a person to look at; nothing compares it.
        c.grab().save(QDir(cartellaImmagini()).filePath(QStringLiteral("ammortamento01.png")));
    });
    // The series: 24 bills of 443,21 (10.637,04 against the plan's 10.636,95), no words.
    auto s = leggi(QStringLiteral("scadenze"));
    ASSERT_EQ(s->recordCount(), 24);
    Decimal somma(0);
    // Records are numbered from 1, and the series has no header row, so record k is bill k.
    for (int k = 1; k <= 24; ++k) {
        EXPECT_EQ(campo(*s, k, "importo").toDecimal(), cents(44321));
        // calcolaPiano passes an empty text for the amount in words; the bill window writes the
        // words when it rebuilds the series.
        EXPECT_TRUE(campo(*s, k, "implett").toText().trimmed().isEmpty());
        somma = somma + campo(*s, k, "importo").toDecimal();
    }
    EXPECT_EQ(somma, cents(1063704));
    EXPECT_EQ(campo(*s, 1, "data_scad").toDate(), QDate(2012, 3, 31));
    // The plan, closed: header, due dates, breakdown; the last residual 0
    // where the rounded shares left -0,10.
    EXPECT_FALSE(forms::session().isOpen(QStringLiteral("ammortamento")));
    auto a = leggi(QStringLiteral("ammortamento"));
    // One header row and 24 instalments, so instalment k is record k + 1.
    ASSERT_EQ(a->recordCount(), 25);
    EXPECT_EQ(campo(*a, 1, "nrata").toInt(), 24);
    EXPECT_EQ(campo(*a, 1, "rateanno").toInt(), 12);
    EXPECT_EQ(campo(*a, 1, "capitale").toDecimal(), Decimal(10000));
    // First instalment: half a percent of 10.000 is 50,00 of interest, the remaining 393,21 of the
    // 443,21 repay capital, and 9.606,79 is still owed.
    EXPECT_EQ(campo(*a, 2, "qinteres").toDecimal(), cents(5000));
    EXPECT_EQ(campo(*a, 2, "qcapita").toDecimal(), cents(39321));
    EXPECT_EQ(campo(*a, 2, "capitale").toDecimal(), cents(960679));
    EXPECT_EQ(campo(*a, 25, "scadenza").toDate(), QDate(2014, 2, 28));
    EXPECT_TRUE(campo(*a, 25, "capitale").toDecimal().isZero());
    // The same breakdown computed without the table keeps the true remainder, ten cents repaid too
    // much because each bill is rounded up; the row checked above holds 0 in its place.
    EXPECT_EQ(core::calcola_quote(Decimal(10000), cents(44321), Decimal(6), 12, 24).ultimoResiduo, cents(-10));
    // The hand-back of the computed plan.
    EXPECT_EQ(core::globals().crc0, 24);
    EXPECT_EQ(core::globals().crc1, cents(44321));
    EXPECT_EQ(core::globals().crc2, QDate(2012, 3, 31));
    EXPECT_EQ(core::globals().crc3, 5);
    EXPECT_EQ(core::globals().abilitafrm, 1);
}

// The interest up to the first due date follows the days between the
// loan's start and the first due date, with their sign; an instalment that
// rounds to 0,00 builds the plan but leaves the totals as they were.
// The figures that floating point got a cent wrong, and a plan whose
// interest and charges outgrew their first pictures: every figure rounded
// once from its exact value, and shown whole.
TEST_F(CalcolatoreTest, FiguresRoundedOnceFromTheExactValue)
{
    // One row is the input of a plan followed by the six texts expected. The texts are in the
    // order rata, tolate, dopo, prima_, bolli, spese, which differs from the order of the boxes on
    // the form; `prima` is the first due date and `prima_` the interest up to it.
    struct Caso {
        const char *capitale, *tasso, *rate;
        int periodo;
        QDate finanziamento, prima;
        const char *rata, *tolate, *dopo, *prima_, *bolli, *spese;
    };
    // In the first case the boxes alone would mislead: 2.363,98 + 12,60 of fees + 2.398,76 +
    // 2.432,08 is 7.207,42, while the exact interests 2.398,7589 and 2.432,075 give 7.207,4139 and
    // so 7.207,41. Period 3 in the second case is quarterly, four instalments a year.
    const QList<Caso> casi{
        // The instalment is exactly 196.998,075, and so is "Tolate:"; the
        // interest 2.432,075: half a cent, up, in the three boxes alike.
        {"194566", "15", "1", 1, QDate(2012, 3, 1), QDate(2012, 3, 31), "196.998,08", "196.998,08", "2.432,08",
         "2.398,76", "2.363,98", "7.207,41"},
        // 248 instalments make 2.255.142,0049999...: a hair below half a cent.
        {"342621", "10,60", "248", 3, QDate(2012, 3, 1), QDate(2012, 3, 31), "9.093,31", "2.255.142,00",
         "1.912.521,00", "2.985,03", "27.061,76", "1.945.692,59"},
        // 31.963,00 at 7,33 % over 31 days is 198,98499973: down.
        {"31963", "7,33", "12", 1, QDate(2012, 3, 1), QDate(2012, 4, 1), "2.770,52", "33.246,23", "1.283,23",
         "198,98", "399,00", "2.032,42"},
        // Interest and charges beyond "9,999,999.99" and "99,999,999.99".
        {"9999999", "15", "999", 1, QDate(2012, 3, 1), QDate(2012, 3, 31), "125.000,50", "124.875.496,66",
         "114.875.497,66", "123.287,66", "1.498.509,99", "116.509.882,71"},
    };
    // Each case opens a new calculator over the tables the previous one left, so a computation
    // must replace the old series and plan and not add to them.
    for (const Caso &caso : casi) {
        SCOPED_TRACE(std::string(caso.capitale) + " at " + caso.tasso + " x " + caso.rate);
        conCalcolatore([&](calculators::Ammortamento01 &c) {
            find<forms::TextBox>(c, "C1/TxtCapitale")->setValue(*Decimal::parse(QString::fromLatin1(caso.capitale)));
            // The rates are written with a decimal comma, as in "10,60", so they go through the
            // reader of displayed numbers, unlike the whole capital and count.
            find<forms::TextBox>(c, "C1/TxtInteresse")->setValue(text::readNumber(QString::fromLatin1(caso.tasso)));
            find<forms::TextBox>(c, "C1/TxtRate")->setValue(*Decimal::parse(QString::fromLatin1(caso.rate)));
            find<forms::OptionGroup>(c, "C1/ScadenzaOption")->setValue(caso.periodo);
            find<forms::TextBox>(c, "C1/Text3")->setValue(caso.finanziamento);
            find<forms::TextBox>(c, "C1/SCADENZA1")->setValue(caso.prima);
            MessageScript boxes;
            click(find<forms::Button>(c, "C1/CmdInteressi"));
            ASSERT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
            const QList<QPair<const char *, const char *>> figure{
                {"C1/IMP_CIFRE1", caso.rata}, {"C1/Text1", caso.tolate}, {"C1/Text14", caso.dopo},
                {"C1/Text13", caso.prima_},   {"C1/Text6", caso.bolli},  {"C1/Text5", caso.spese},
            };
            for (const auto &[path, atteso] : figure)
                EXPECT_EQ(testo(c, path), QString::fromUtf8(atteso)) << path;
            // The series and the plan carry the instalment the box shows.
            const Decimal rata = text::readNumber(QString::fromLatin1(caso.rata));
            // The series is read through the session's own cursor because the calculator leaves
            // `scadenze` open while it is on screen.
            tbl::Cursor &serie = forms::session().cursor(QStringLiteral("scadenze"));
            serie.go(1);
            EXPECT_EQ(serie.get(QStringLiteral("importo")).toDecimal(), rata);
            // The hand-back gives the bill the same amount.
            click(find<forms::Button>(c, "C1/Command9"));
            // chiudi takes the instalment from the text of its box, so amounts with thousands
            // points such as 196.998,08 must survive being shown and read again.
            EXPECT_EQ(core::globals().crc1, rata);
        });
    }
}

// The capital is an amount: typed with its thousands point it is ten thousand.
TEST_F(CalcolatoreTest, TheCapitalTypedWithItsThousandsPoint)
{
    // Here the keys are typed one by one, so that the mask and the amount setting of the boxes
    // take part; setValue would pass them by.
    conCalcolatore([&](calculators::Ammortamento01 &c) {
        compila(c);
        auto *capitale = find<forms::TextBox>(c, "C1/TxtCapitale");
        // Focus arrives as if by Tab, and the whole content is selected so that the typed digits
        // replace the value compila put there.
        capitale->setFocus(Qt::TabFocusReason);
        capitale->selectAll();
        QTest::keyClicks(capitale, QStringLiteral("10.000"));
        auto *fee = find<forms::TextBox>(c, "C1/Text7");
        fee->setFocus(Qt::TabFocusReason);
        fee->selectAll();
        QTest::keyClicks(fee, QStringLiteral("5"));
        // The decimal comma is sent as a key of the numeric keypad, a separate case from the comma
        // of the main keyboard; it has to give 5,50 as well.
        QTest::keyClick(fee, Qt::Key_Comma, Qt::KeypadModifier);
        QTest::keyClicks(fee, QStringLiteral("5"));
        // Moving on to another field makes the fee box lose focus, so both typed entries are
        // finished before their values are read.
        find<forms::TextBox>(c, "C1/TxtRate")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(capitale->value().toDecimal(), Decimal(10000));
        EXPECT_EQ(fee->value().toDecimal(), cents(550));
        MessageScript boxes;
        click(find<forms::Button>(c, "C1/CmdInteressi"));
        ASSERT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
        // The same instalment as with the capital set directly. Had the point been taken as a
        // decimal one, the capital would be 10 and the instalment about 0,44.
        EXPECT_EQ(testo(c, "C1/IMP_CIFRE1"), QStringLiteral("443,21"));
        EXPECT_EQ(testo(c, "C1/Text8"), QStringLiteral("132,00"));
    });
}

// Three start dates in one window, then a plan whose instalment rounds to zero. calcolaPiano fills
// the totals only when the instalment is above 0, so the last plan must leave the figures of the
// third date on screen.
TEST_F(CalcolatoreTest, InterestToTheFirstDueDateAndATinyInstalment)
{
    struct Caso {
        QDate finanziamento;
        const char *interessi, *totale;
    };
    // Without this interest the charges are 430,08 + 636,9465 = 1.067,0265. The second case takes
    // 49,3151 away (1.017,71); the third adds 10.000 x 6 % x 366/365 = 601,6438 (1.668,67).
    const QList<Caso> casi{
        {QDate(2012, 3, 31), "0,00", "1.067,03"},     // the same day
        {QDate(2012, 4, 30), "-49,32", "1.017,71"},   // 30 days after the first due date
        {QDate(2011, 3, 31), "601,64", "1.668,67"},   // 366 days (2012 is a leap year) over 365
    };
    conCalcolatore([&](calculators::Ammortamento01 &c) {
        for (const Caso &caso : casi) {
            SCOPED_TRACE(caso.interessi);
            // Called again for every case because it also resets Text3, which the next line then
            // replaces.
            compila(c);
            find<forms::TextBox>(c, "C1/Text3")->setValue(caso.finanziamento);
            click(find<forms::Button>(c, "C1/CmdInteressi"));
            EXPECT_EQ(testo(c, "C1/Text13"), QString::fromUtf8(caso.interessi));
            EXPECT_EQ(testo(c, "C1/Text5"), QString::fromUtf8(caso.totale));
        }
        // 1 repaid in 999 months without interest: 0,001 a month, 0,00 to the cent.
        compila(c, "1", "0", "999");
        // compila has put the start back to 1 March and the rate is now 0, so a fresh calculation
        // would show 0,00 in Text13; the 601,64 below proves that it didn't run.
        click(find<forms::Button>(c, "C1/CmdInteressi"));
        EXPECT_EQ(testo(c, "C1/Text2"), QStringLiteral("999"));
        EXPECT_EQ(testo(c, "C1/IMP_CIFRE1"), QStringLiteral("0,00"));
        EXPECT_EQ(testo(c, "C1/Text5"), QStringLiteral("1.668,67"));
        EXPECT_EQ(testo(c, "C1/Text13"), QStringLiteral("601,64"));
    });
    // The header and 999 instalments: the plan is written even when the instalment shows as 0,00,
    // and the count is handed back with it.
    EXPECT_EQ(leggi(QStringLiteral("ammortamento"))->recordCount(), 1000);
    EXPECT_EQ(core::globals().crc0, 999);
}

// The instalment is the cent nearest to the level payment: discounting the
// payments one by one, half a cent less does not repay the capital and half
// a cent more repays more than it.
TEST_F(CalcolatoreTest, TheInstalmentIsTheLevelPaymentToTheCent)
{
    // Works on the plan function alone, with no window. The grid of rates, counts and periods
    // reaches the extremes of the input masks, 99,99 % and 999 instalments.
    for (const char *tasso : {"0,5", "3", "6", "9,75", "18", "99,99"})
        for (int rate : {1, 2, 12, 24, 60, 360, 999})
            for (int periodo : {1, 2, 3}) {
                const piani::Piano p = piani::calcolaPiano({QStringLiteral("250000"), QString::fromLatin1(tasso),
                                                            QString::number(rate), periodo});
                ASSERT_TRUE(p.ok) << tasso << " " << rate;
                // The rate per period, as a fraction: 6 % a year with 12 instalments is 0,005. The
                // comma is turned into the point that stold reads.
                const long double i = std::stold(QString::fromLatin1(tasso).replace(',', '.').toStdString()) / 100.0L / p.rateAnno;
                // What a row of equal payments is worth today. The discount factor shrinks by one
                // period at each step, so payment k is divided by (1 + i) k times; this checks the
                // instalment without using the closed formula for it.
                auto valoreAttuale = [&](long double rata) {
                    long double v = 0, sconto = 1;
                    for (int k = 1; k <= rate; ++k) {
                        sconto /= 1.0L + i;
                        v += rata * sconto;
                    }
                    return v;
                };
                const long double r = std::stold(p.rata.toString().replace(',', '.').toStdString());
                // The present value grows with the payment, so the two bounds enclose the level
                // payment within half a cent of the result. The millionth allowed on each side
                // absorbs the rounding of the long double sums.
                EXPECT_LE(valoreAttuale(r - 0.005L), 250000.0L + 1e-6L) << tasso << " " << rate << " " << periodo;
                EXPECT_GE(valoreAttuale(r + 0.005L), 250000.0L - 1e-6L) << tasso << " " << rate << " " << periodo;
            }
}

// Each refusal has to come before the first change, so the boxes, both tables and the hand-back
// stay as they were when the window opened. All cases share one window, which also shows that a
// refusal leaves it ready for another try.
TEST_F(CalcolatoreTest, RefusalsChangeNothing)
{
    struct Caso {
        const char *capitale, *rate;
        QDate prima, finanziamento;
        const char *avviso;
    };
    const QList<Caso> casi{
        {"0", "12", QDate(2012, 3, 31), QDate(2012, 3, 1), "Compilare i dati del piano di ammortamento"},
        {"1000", "0", QDate(2012, 3, 31), QDate(2012, 3, 1), "Compilare i dati del piano di ammortamento"},
        {"1000", "12", QDate(), QDate(2012, 3, 1), ""},
        {"1000", "12", QDate(2012, 3, 31), QDate(), "Inserire la data del finanziamento"},
    };
    conCalcolatore([&](calculators::Ammortamento01 &c) {
        MessageScript boxes;
        // The prints refuse until this window has computed a plan, even with clcrt 1.
        core::globals().clcrt = 1;
        for (const char *b : {"C1/Command4", "C1/Command1"}) {
            boxes.clear();
            click(find<forms::Button>(c, b));
            ASSERT_EQ(boxes.count(), 1) << b;
            // The program writes the breaks of this message as "\n\r", while the recorded text has
            // plain "\n".
            EXPECT_EQ(boxes.last().text, QStringLiteral("Attenzione!\nInserire almeno una rata.\nPremere Calcola Rate"));
        }
        for (const Caso &caso : casi) {
            SCOPED_TRACE(caso.avviso);
            boxes.clear();
            compila(c, caso.capitale, "6", caso.rate);
            // The dates come after compila, which would otherwise overwrite the missing ones with
            // valid dates.
            find<forms::TextBox>(c, "C1/SCADENZA1")->setValue(caso.prima);
            find<forms::TextBox>(c, "C1/Text3")->setValue(caso.finanziamento);
            click(find<forms::Button>(c, "C1/CmdInteressi"));
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(caso.avviso))) << boxes.last().text.toStdString();
            // Still the default of the opening: calcolaPiano writes the count after its last check
            // has passed.
            EXPECT_EQ(testo(c, "C1/Text2"), QStringLiteral("0"));
            EXPECT_FALSE(c.pianoCalcolato());
        }
    });
    EXPECT_EQ(leggi(QStringLiteral("scadenze"))->recordCount(), 0);
    EXPECT_EQ(leggi(QStringLiteral("ammortamento"))->recordCount(), 0);
    EXPECT_EQ(core::globals().crc0, 0);   // nothing computed: nothing comes back
}

// Both prints fill the plan print tables from the bill, the series and the
// plan; the second adds the yearly summaries (the 24 bills from 31/03/2012
// to 28/02/2014 give 31 rows).
TEST_F(CalcolatoreTest, BothPrintsFillThePrintTables)
{
    // The tables can be checked on any machine, the PDFs just where a PDF printer is set up and
    // its output folder is given; `why` keeps the reason for the skip message.
    QString why;
    const QString fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    const bool cups = !bill::testing::cupsPdfDir(&why).isEmpty() && !fileDir.isEmpty();
    // Unique to this run. It ends up in the bill's beneficiary, which marks the rows of the print
    // tables and lets the test pick its own PDFs out of a shared folder.
    const QString token = bill::testing::uniqueToken("Ammort");
    cambialeDiProva(token);
    stampanteSuFile();
    int dialoghi = 0;
    QList<QStringList> marcatori;
    conCalcolatore([&](calculators::Ammortamento01 &c) {
        compila(c);
        MessageScript boxes;
        click(find<forms::Button>(c, "C1/CmdInteressi"));
        // The signal comes from inside the print, after its changes are committed and the print
        // tables closed and before the dialog opens, so this is the moment to read them. The
        // lambda runs once for each of the two prints.
        QObject::connect(&c, &calculators::Ammortamento01::tabelleStampaPronte, &c, [&] {
            auto pa = leggi(QStringLiteral("pianoammort"));
            ASSERT_EQ(pa->recordCount(), 24);
            const QList<QPair<const char *, const char *>> attesi{
                {"riserva02", "     10.000,00"}, {"riserva03", "          6,00"}, {"riserva04", "         24,00"},
                {"riserva05", "     10.636,95"}, {"riserva06", "          5,32"}, {"riserva07", "        127,68"},
                {"riserva08", "     10.637,04"}, {"riserva09", "        636,95"}, {"avallo1nc", "        132,00"},
                {"avallo1cf", "        122,40"}, {"avallo2nc", "         48,00"}, {"avallo2cf", "         49,32"},
            };
            // The totals are repeated in every row, so the first and the last are compared.
            // riserva05 is the exact total, 10.636,95, and riserva08 the sum of the bills,
            // 10.637,04.
            for (int k : {1, 24})
                for (const auto &[f, v] : attesi)
                    EXPECT_EQ(campo(*pa, k, f).toText().trimmed(), QString::fromUtf8(v).trimmed()) << f << " " << k;
            // Not trimmed: the amount must be padded on the left to 14 characters.
            EXPECT_EQ(campo(*pa, 1, "riserva05").toText().left(14), QStringLiteral("     10.636,95"));
            EXPECT_EQ(campo(*pa, 1, "beneficiar").toText().trimmed(), token);
            EXPECT_TRUE(campo(*pa, 1, "dom_ind").toText().trimmed().isEmpty());
            EXPECT_TRUE(campo(*pa, 1, "pagare").toText().trimmed().isEmpty());
            EXPECT_EQ(campo(*pa, 1, "qinteres").toDecimal(), cents(5000));
            EXPECT_EQ(campo(*pa, 24, "ratetot").toInt(), 24);
            EXPECT_EQ(campo(*pa, 24, "nrata").toInt(), 24);
            auto st = leggi(QStringLiteral("stacambiale"));
            EXPECT_EQ(campo(*st, 1, "ris001").toText().trimmed(), QStringLiteral("#443,21#"));
            EXPECT_EQ(campo(*st, 1, "riserva01").toText().trimmed(), QString());
            auto p1 = leggi(QStringLiteral("pianoammort01"));
            // The beneficiary column also carries the markers of the summary rows, so its values
            // in order describe the layout of the whole table. One list is kept per print.
            QStringList m;
            for (int k = 1; k <= p1->recordCount(); ++k)
                m << campo(*p1, k, "beneficiar").toText().trimmed();
            marcatori << m;
        });
        // Each dialog prints once and goes back.
        auto stampa = [&](const char *pulsante) {
            // Queued before the click because the click doesn't return until the dialog closes:
            // the dialog has to be handled from inside its own modal loop.
            QTimer::singleShot(0, &c, [&] {
                // Until the dialog is up another window is the active modal one and the cast gives
                // null, so the wait goes on.
                ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget()); }));
                auto *d = dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget());
                ++dialoghi;
                if (cups)
                    click(find<forms::Button>(*d, "Command3"));
                click(find<forms::Button>(*d, "Command4"));
            });
            // The answer to the question whether the data are right, which stampa asks before it
            // touches any table.
            boxes.answer(forms::Answer::Yes);
            click(find<forms::Button>(c, pulsante));
        };
        stampa("C1/Command4");
        stampa("C1/Command1");
    });
    EXPECT_EQ(dialoghi, 2);
    ASSERT_EQ(marcatori.size(), 2);
    // The yearly summary: 10 rows of 2012, 12 of 2013, 2 of 2014.
    QStringList atteso;
    // A year ends with its own total (totimportann), then the running total (totimport), then what
    // remains (totrima). The first year has no running total, as it would equal its own, and the
    // last has nothing remaining: 10 + 2, 12 + 3 and 2 + 2 rows make 31.
    const QString piano = token;
    for (int k = 0; k < 10; ++k) atteso << piano;
    atteso << "totimportann" << "totrima";
    for (int k = 0; k < 12; ++k) atteso << piano;
    atteso << "totimportann" << "totimport" << "totrima";
    for (int k = 0; k < 2; ++k) atteso << piano;
    atteso << "totimportann" << "totimport";
    EXPECT_EQ(marcatori[1], atteso);
    EXPECT_EQ(marcatori[1].size(), 31);
    {
        auto p1 = leggi(QStringLiteral("pianoammort01"));
        // The first year's sums, then what remained after it; the end's running sums.
        EXPECT_EQ(campo(*p1, 11, "nrata").toInt(), 1);
        // Ten bills of 443,21. What remains in the next row is counted from the exact total:
        // 10.636,95 - 4.432,10 = 6.204,85.
        EXPECT_EQ(campo(*p1, 11, "imprata").toDecimal(), cents(443210));
        EXPECT_EQ(campo(*p1, 12, "imprata").toDecimal(), Decimal::parse("10636.95").value() - cents(443210));
        EXPECT_EQ(campo(*p1, 31, "nrata").toInt(), 3);
        // The running total adds the rounded bills and so ends at 10.637,04; the row before it
        // holds the last year's two bills, 886,42.
        EXPECT_EQ(campo(*p1, 31, "imprata").toDecimal(), cents(1063704));
        EXPECT_EQ(campo(*p1, 30, "imprata").toDecimal(), cents(88642));
    }
    // By now the checks on the tables have run, and a failure among them still counts; what is
    // skipped is the reading of the PDFs.
    if (!cups)
        GTEST_SKIP() << why.toStdString();
    const QStringList pdfs = bill::testing::waitForPdfs(fileDir, token, 2);
    ASSERT_EQ(pdfs.size(), 2);
    bool annuale = false, semplice = false;
    for (const QString &f : pdfs) {
        const auto t = report::testing::readPdfText(f);
        ASSERT_TRUE(t.ok);
        // The files may come in any order, so a word found in the yearly print tells which is
        // which; the two flags at the end make sure that one of each was seen.
        if (!t.find(QStringLiteral("ANNUALE")).isEmpty()) {
            annuale = true;
            // The year's total and what remains, under the instalment column.
            ASSERT_FALSE(t.find(QStringLiteral("Residuo")).isEmpty());
            EXPECT_FALSE(t.find(QStringLiteral("4.432,10")).isEmpty());
            EXPECT_FALSE(t.find(QStringLiteral("132,00")).isEmpty());
            report::testing::renderPdfPage(f, 1, 60).save(QDir(cartellaImmagini()).filePath("pianoammort05.png"));
        } else {
            semplice = true;
            EXPECT_FALSE(t.find(QStringLiteral("10.637,04")).isEmpty());
            report::testing::renderPdfPage(f, 1, 60).save(QDir(cartellaImmagini()).filePath("pianoammort02.png"));
        }
    }
    EXPECT_TRUE(annuale);
    EXPECT_TRUE(semplice);
}

// Escape has to go through the exit button and not just hide the window, otherwise the bill window
// would miss the hand-back.
TEST_F(CalcolatoreTest, EscapeRunsChiudi)
{
    calculators::Ammortamento01 c;
    QTimer::singleShot(0, &c, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&c, 3000));
        // Cleared first, so the 1 checked at the end can come from this closing alone.
        core::globals().abilitafrm = 0;
        QTest::keyClick(&c, Qt::Key_Escape);
    });
    c.exec();
    EXPECT_EQ(core::globals().crc3, 5);
    EXPECT_EQ(core::globals().crc0, 0);
    EXPECT_EQ(core::globals().abilitafrm, 1);
}

// The hand-back end to end: the popup's fixed plan, computed quarterly,
// comes back to the monthly bill window as a monthly series; a plan closed
// before computing, the discount entry and a dismissed popup change nothing.
TEST_F(CalcolatoreTest, TheHandBackThroughThePopup)
{
    bill::BillWindow &w = apriCambiale();
    // The connection below captures this variable by reference, so each part of the test assigns
    // the steps for the next opening without connecting again.
    std::function<void(calculators::Ammortamento01 &)> dentro;
    QObject::connect(m_popup, &bill::PianiPopup::pianoFissoRichiesto, &w, [&] {
        // The popup must clear crc3 before it asks for the plan. The second opening puts this to
        // the test, since crc3 is set to 5 further down.
        EXPECT_EQ(core::globals().crc3, 0);
        conCalcolatore(dentro, &w);
    });
    int sconti = 0;
    QObject::connect(m_popup, &bill::PianiPopup::scontoCommercialeRichiesto, &w, [&] { ++sconti; });
    forms::testing::PopupScript popup;
    MessageScript boxes;

    // A series of the bill window's own, and a plan closed before computing.
    find<forms::TextBox>(w, "C1/SCADENZA1")->setValue(QDate(2012, 1, 31));
    find<forms::TextBox>(w, "C1/IMP_CIFRE1")->setValue(Decimal(250));
    w.impCifre();
    find<forms::TextBox>(w, "C1/Text2")->setText(QStringLiteral("3"));
    click(find<forms::Button>(w, "C1/Command7"));
    ASSERT_EQ(w.cursoreSerie().count(), 3);
    // No steps at all: the helper closes the calculator at once, crc0 comes back as 0 and the
    // three bills of 250 must survive.
    dentro = [](calculators::Ammortamento01 &) {};
    // The choice is prepared before the click that opens the popup.
    popup.choose(QString(QChar(187)) + QStringLiteral("  Piano Fisso"));
    click(find<forms::Button>(w, "C1/Command16"));
    ASSERT_EQ(popup.requests().size(), 1);
    EXPECT_EQ(popup.requests()[0].items,
              (QStringList{QString(QChar(187)) + "  Piano Fisso", QString(QChar(187)) + "  Piano Rate Variabili",
                           QString(QChar(187)) + "  Sconto Commerciale"}));
    EXPECT_EQ(w.cursoreSerie().count(), 3);
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), Decimal(250));

    // The discount and a dismissed popup leave the bill and crc0..crc4.
    auto &g = core::globals();
    // Values that no step here produces together, so any write to one of them shows in the
    // comparison below. crc3 = 5 looks like a plan handed back, yet neither choice may act on it.
    g.crc0 = 7; g.crc1 = Decimal(9); g.crc2 = QDate(2020, 1, 1); g.crc3 = 5; g.crc4 = 3;
    popup.choose(QString(QChar(187)) + QStringLiteral("  Sconto Commerciale"));
    click(find<forms::Button>(w, "C1/Command16"));
    popup.choose(QString());
    click(find<forms::Button>(w, "C1/Command16"));
    EXPECT_EQ(sconti, 1);
    EXPECT_EQ(std::tuple(g.crc0, g.crc1, g.crc2, g.crc3, g.crc4), std::tuple(7, Decimal(9), QDate(2020, 1, 1), 5, 3));
    EXPECT_EQ(w.cursoreSerie().count(), 3);
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), Decimal(250));

    // A quarterly plan of 8 instalments from 31/03/2012.
    dentro = [&](calculators::Ammortamento01 &c) {
        // Period 3 is quarterly: eight due dates from 31/03/2012 end on 31/12/2013, as Text4
        // shows.
        compila(c, "10000", "6", "8", 3);
        click(find<forms::Button>(c, "C1/CmdInteressi"));
        EXPECT_EQ(testo(c, "C1/Text4"), QStringLiteral("31/12/2013"));
    };
    popup.choose(QString(QChar(187)) + QStringLiteral("  Piano Fisso"));
    click(find<forms::Button>(w, "C1/Command16"));
    // Four instalments a year, the period chosen in the calculator: the amount stays that of the
    // quarterly plan although the bill window spaces its due dates by month.
    const Decimal rata = core::rata_costante(Decimal(10000), Decimal(6), 4, 8);
    EXPECT_EQ(g.crc3, 5);
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), rata);
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_lett")).toText().trimmed(), core::importo_lettere(rata).trimmed());
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text2")->text(), QStringLiteral("8"));
    tbl::Cursor &serie = w.cursoreSerie();
    ASSERT_EQ(serie.count(), 8);
    const int fData = serie.fieldIndex(QStringLiteral("data_scad"));
    for (int k = 1; k <= 8; ++k) {
        // Monthly, as the bill window's own period says: end of each month from March 2012.
        EXPECT_EQ(serie.valueAt(k, fData).toDate(), QDate(2012, 2 + k, 1).addMonths(1).addDays(-1)) << k;
        EXPECT_EQ(serie.valueAt(k, serie.fieldIndex(QStringLiteral("importo"))).toDecimal(), rata);
        // The amount in words is there again, unlike in the series the calculator wrote: proof
        // that the bill window rebuilt the rows.
        EXPECT_FALSE(serie.valueAt(k, serie.fieldIndex(QStringLiteral("implett"))).toText().trimmed().isEmpty());
    }
    EXPECT_EQ(find<forms::TextBox>(w, "C1/SCADENZA1")->value().toDate(), QDate(2012, 3, 31));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
