// The plan panel of the bill window and the plan print dialog, driven
// through their controls on a fresh program folder: "Calcola Piano", then
// "Stampa Piano " printed to a PDF file through the dialog.
#include "calculators/stapianoammort.h"

#include "bill/billwindow.h"
#include "bill/planpanel.h"
#include "tests/support/calcolatori_test_support.h"
#include "tests/support/print_test_support.h"
#include "tests/support/print_window_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/cartella.h"
#include "core/globals.h"
#include "core/pianotabelle.h"
#include "tests/support/testing_qt.h"
#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"
#include "platform/report/layoutsource.h"
#include "platform/report/printers.h"
#include "tests/support/report_test_support.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QClipboard>
#include <QTimer>
#include <gtest/gtest.h>

using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;
using text::Value;

CAMBIALI_TEST_APPLICATION("calculators_tests")

using bill::testing::find;
using bill::testing::nonStampare;

namespace {

using calculators::testing::cartellaImmagini;
using calculators::testing::cents;

// The bill window and its plan panel are rebuilt by each test that needs them: open() must come
// first, then compila(), which dereferences the window without a check. Tests that drive the
// dialog alone leave both pointers null, and TearDown copes with that.
class PianoTest : public calculators::testing::CartellaTest {
protected:
    // The window is destroyed while the base fixture is still set up, so nothing in it outlives
    // what the base tears down. The panel pointer is cleared first because it would otherwise be
    // left pointing at a panel built on a window that is gone.
    void TearDown() override
    {
        m_panel = nullptr;
        m_finestra.reset();
        CartellaTest::TearDown();
    }

    // Returns only after waiting for the window to be active and to have counted a focus event,
    // since later clicks and focus checks depend on both. The checks are EXPECT and not ASSERT
    // because a fatal assertion can be used only in a function returning void.
    bill::BillWindow &open()
    {
        m_finestra = std::make_unique<bill::BillWindow>();
        m_panel = new bill::PlanPanel(*m_finestra);
        EXPECT_TRUE(m_finestra->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_finestra.get(), 3000));
        EXPECT_TRUE(waitFor([&] { return m_finestra->gotFocusCount() >= 1; }));
        return *m_finestra;
    }

    // The bill as the user composed it, and the plan fields typed.
    void compila(const QString &capitale, const QString &interesse, const QString &rate)
    {
        bill::BillWindow &w = *m_finestra;
        tbl::Cursor &b = w.cursoreCambiale();
        const QList<QPair<QString, Value>> fields{
            {"beneficiar", "Mobili Bianchi Srl"}, {"deb_nome", "Rossi Mario"}, {"deb_cf", "RSSMRA70A01H501U"},
            {"deb_ind", "Via Roma 1"},            {"deb_citta", "Torino"},     {"deb_cap", "10100"},
            {"deb_prov", "TO"},                   {"dom_nome", "Banca Popolare di Torino"},
            {"abi", "05034"},                     {"cab", "01000"},            {"pariva", "01234567890"},
            {"luogodata", "Torino, 15/03/2024"},  {"dom_ind", "AB12"},         {"avallo1nc", "Verdi Luigi"},
        };
        for (const auto &[f, v] : fields)
            b.set(f, v);
        // The bill is due in mid-month, on 15/04/2024, while the plan computed from it falls due
        // at month ends, the first on 30/04/2024. The later date checks rely on this difference.
        b.set(QStringLiteral("scadenza"), QDate(2024, 4, 15));
        // The record is committed and the window refreshed before the plan boxes are filled, so
        // the refresh cannot act on plan values that are already in place.
        b.commit();
        w.refresh();
        // The three texts are set directly instead of by key events, so a test can also put in an
        // empty or unsuitable value and leave the judging to the compute button.
        find<forms::TextBox>(w, "C1/TxtCapitale")->setText(capitale);
        find<forms::TextBox>(w, "C1/TxtInteresse")->setText(interesse);
        find<forms::TextBox>(w, "C1/TxtRate")->setText(rate);
    }

    // Looks the cursor up by name at each call, so the tests hold no reference of their own
    // between one computation and the next.
    tbl::Cursor &series() { return forms::session().cursor(QStringLiteral("scadenze")); }

    std::unique_ptr<bill::BillWindow> m_finestra;
    bill::PlanPanel *m_panel = nullptr;
};

// Follows one plan from the computation to the printed page: 10.000 at 6 % a year in 24 monthly
// instalments. The later steps reuse the tables left by the earlier ones, so their order matters.
TEST_F(PianoTest, CalcolaPianoThenStampaPianoToPdf)
{
    bill::BillWindow &w = open();
    compila(QStringLiteral("10000"), QStringLiteral("6"), QStringLiteral("24"));
    MessageScript boxes;
    click(find<forms::Button>(w, "C1/CmdInteressi"));
    EXPECT_EQ(boxes.count(), 0);

    // The instalment is the bill's amount, with its words; the series and the results.
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), cents(44321));
    // Only the whole part of 443,21 is spelled out; the cents follow the slash as digits.
    EXPECT_TRUE(w.cursoreCambiale().get(QStringLiteral("imp_lett")).toText().startsWith(QStringLiteral("QUATTROCENTOQUARANTATRE/21")));
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text2")->text(), QStringLiteral("24"));
    // At 0,5 % a month the instalment is about 443,2061, and 24 times that is 10.636,946, shown as
    // 10.636,95. Multiplying the rounded 443,21 would give 10.637,04, so this check tells the two
    // methods apart.
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text1")->text(), QStringLiteral("10.636,95"));   // 24 x the unrounded instalment
    EXPECT_EQ(find<forms::TextBox>(w, "C1/TxtBollo")->text(), QStringLiteral("5,32"));
    // Counting month ends from 30/04/2024 as the first, the twelfth is 31/03/2025 and the
    // twenty-fourth 31/03/2026.
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text4")->value().toDate(), QDate(2026, 3, 31));
    EXPECT_EQ(core::globals().clcrt, 1);
    ASSERT_EQ(series().count(), 24);
    EXPECT_EQ(QApplication::focusWidget(), find<forms::Button>(w, "C1/Command7"));
    // The plan, closed again, with the series' due dates and its breakdown.
    EXPECT_FALSE(forms::session().isOpen(QStringLiteral("ammortamento")));
    {
        auto a = leggi(QStringLiteral("ammortamento"));
        // There is one record more than there are instalments: record 1 is a header carrying the
        // count and the starting capital, and instalment k sits in record k + 1. The row numbers
        // below and the loop over the series depend on that shift.
        ASSERT_EQ(a->recordCount(), 25);
        EXPECT_EQ(campo(*a, 1, "nrata").toInt(), 24);
        EXPECT_EQ(campo(*a, 1, "capitale").toDecimal(), Decimal(10000));
        EXPECT_EQ(campo(*a, 2, "scadenza").toDate(), QDate(2024, 4, 30));
        EXPECT_EQ(campo(*a, 25, "scadenza").toDate(), QDate(2026, 3, 31));
        // First instalment traced: the interest is 0,5 % of 10.000, so 50,00; the capital share is
        // 443,21 - 50,00 = 393,21; the capital left is 10.000 - 393,21 = 9.606,79.
        EXPECT_EQ(campo(*a, 2, "qinteres").toDecimal(), cents(5000));
        EXPECT_EQ(campo(*a, 2, "qcapita").toDecimal(), cents(39321));
        EXPECT_EQ(campo(*a, 2, "capitale").toDecimal(), cents(960679));
        // The remaining capital must end at exactly zero, with no cent of rounding left over after
        // 24 rows.
        EXPECT_TRUE(campo(*a, 25, "capitale").toDecimal().isZero());
        // Every plan row falls due with the bill of the same number.
        tbl::Cursor &s = series();
        for (int k = 1; k <= 24; ++k)
            EXPECT_EQ(campo(*a, k + 1, "scadenza").toDate(),
                      s.valueAt(k, s.fieldIndex(QStringLiteral("data_scad"))).toDate()) << k;
    }

    // "Stampa Piano ": the dialog opens; a heading line is typed and kept,
    // then the plan is printed after the printer dialog, into a PDF file.
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("piano.pdf"));
    // Replaces the running of the printer dialog, so the test does not wait for a user. It sets up
    // the very printer the dialog edits and reports acceptance, and printing then goes on into the
    // file; a dialog of another type is answered as cancelled.
    report::Printers::setDialogRunner([&](QDialog &d) {
        if (auto *p = qobject_cast<QPrintDialog *>(&d)) {
            p->printer()->setOutputFormat(QPrinter::PdfFormat);
            p->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    bool dialogOpened = false;
    tbl::Settings inDialog;
    // The panel only announces that the print dialog is wanted; here the test plays the host and
    // opens it. The whole dialog session therefore runs inside the click on the panel's print
    // button.
    QObject::connect(m_panel, &bill::PlanPanel::apriStampaPiano, &w, [&] {
        calculators::StaPianoAmmort d(&w);
        // The steps are queued before exec(), which blocks until the dialog closes; they run once
        // its event loop turns. With the dialog as context object, they are dropped if it is
        // destroyed first.
        QTimer::singleShot(0, &d, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d, 3000));
            dialogOpened = true;
            // Copied while the dialog is open, so that the settings can be compared with those
            // still in force after it has gone.
            inDialog = forms::session().settings();
            find<forms::TextBox>(d, "txtRigo1")->setFocus();
            find<forms::TextBox>(d, "txtRigo1")->selectAll();
            QTest::keyClicks(find<forms::TextBox>(d, "txtRigo1"), QStringLiteral("Studio Rossi - piano per il cliente"));
            find<forms::TextBox>(d, "txtRigo2")->setFocus();   // leaving the box keeps the line
            QTest::keyClicks(find<forms::TextBox>(d, "txtRigo2"), QString(70, QLatin1Char('x')));
            find<forms::TextBox>(d, "txtRigo3")->setFocus();
            click(find<forms::Button>(d, "Command3"));
            // Closing the dialog is what lets exec() return; without this click the test would
            // hang.
            click(find<forms::Button>(d, "Command4"));
        });
        d.exec();
    });
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled.
    boxes.answer(forms::Answer::Yes);
    click(find<forms::Button>(w, "C1/Command4"));
    // If the queued steps never ran, the copied settings would hold nothing but initial values and
    // the checks on them would mean nothing, so the test stops here.
    ASSERT_TRUE(dialogOpened);
    ASSERT_EQ(boxes.count(), 1) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().title, QStringLiteral("Hai scelto di stampare il piano di ammortamento"));
    EXPECT_EQ(boxes.last().defaultAnswer, forms::Answer::No);
    // The dialog's settings, for the rest of the run.
    EXPECT_FALSE(inDialog.exact);
    EXPECT_EQ(inDialog.defaultMode, tbl::OpenMode::Shared);
    EXPECT_FALSE(forms::session().settings().exact);
    EXPECT_FALSE(forms::session().isOpen(QStringLiteral("pianoammortscr")));
    {
        auto h = leggi(QStringLiteral("pianoammortscr"));
        ASSERT_EQ(h->recordCount(), 1);
        EXPECT_EQ(campo(*h, 1, "rigo1").toText().trimmed(), QStringLiteral("Studio Rossi - piano per il cliente"));
        EXPECT_EQ(campo(*h, 1, "rigo2").toText(), QString(60, QLatin1Char('x')));   // at most 60 characters
    }
    // The plan print table: 24 rows from the print rows, nothing archived.
    {
        auto pa = leggi(QStringLiteral("pianoammort"));
        ASSERT_EQ(pa->recordCount(), 24);
        // The total is stored as ready-made text, padded on the left to 14 characters, so the
        // comparison includes the spaces.
        EXPECT_EQ(campo(*pa, 1, "riserva05").toText(), QStringLiteral("     10.636,95"));
        EXPECT_EQ(campo(*pa, 24, "ratetot").toInt(), 24);
        EXPECT_EQ(campo(*pa, 1, "pariva").toText().trimmed(), QStringLiteral("01234567890"));
        tbl::Cursor &st = forms::session().cursor(QStringLiteral("stacambiale"));
        EXPECT_EQ(st.valueAt(1, st.fieldIndex(QStringLiteral("ris001"))).toText(), QStringLiteral("==443,21"));
        EXPECT_EQ(leggi(QStringLiteral("archcambiali"))->recordCount(), 0);
        EXPECT_EQ(leggi(QStringLiteral("archbendeb"))->recordCount(), 0);
    }

    // The printed plan.
    const auto text = report::testing::readPdfText(pdf);
    ASSERT_TRUE(text.ok) << text.error.toStdString();
    // As many titles as pages: the heading must be repeated when the plan runs over to another
    // page.
    EXPECT_EQ(text.find(QStringLiteral("AMMORTAMENTO")).size(), text.pages.size());
    EXPECT_FALSE(text.find(QStringLiteral("Studio")).isEmpty());
    EXPECT_FALSE(text.find(QStringLiteral("9.606,79")).isEmpty());
    EXPECT_GE(text.find(QStringLiteral("443,21")).size(), 48u);   // instalment and bill in each of 24 rows
    EXPECT_FALSE(text.find(QStringLiteral("10.636,95")).isEmpty());
    EXPECT_FALSE(text.find(QStringLiteral("01234567890")).isEmpty());
    EXPECT_FALSE(text.find(QStringLiteral("31/03/2026")).isEmpty());
    // Only the fact that the page can be rendered is checked; the saved picture is for looking at,
    // and a failed save does not fail the test.
    const QImage page = report::testing::renderPdfPage(pdf, 1, 60);
    ASSERT_FALSE(page.isNull());
    page.save(QDir(cartellaImmagini()).filePath(QStringLiteral("piano_ammortamento.png")));
}

TEST_F(PianoTest, CalcolaPianoRefusesBadDataAndChangesNothing)
{
    struct Caso {
        const char *capitale, *interesse, *rate;
        const char *avviso;   // the beginning of the notice's second line
    };
    // The cases are a count that is not whole, no capital, a count of zero, an instalment that is
    // too large (50.000.000 in two gives about 25,19 million each) and a capital that is too
    // large. In the last one the instalment would be excessive as well, so the expected text also
    // fixes that the capital is judged first.
    const QList<Caso> casi{
        {"10000", "6", "2,5", "Compilare i dati del piano di ammortamento"},
        {"", "6", "12", "Compilare i dati del piano di ammortamento"},
        {"10000", "6", "0", "Compilare i dati del piano di ammortamento"},
        {"50000000", "6", "2", "La rata supera"},
        {"1000000000000", "6", "2", "Il capitale non può superare"},
    };
    bill::BillWindow &w = open();
    // A valid plan is computed first, so that there is something a refusal could damage. Its zero
    // interest is a case of its own: the usual annuity formula would divide by zero, and the
    // instalment is simply 1.000 / 3 = 333,33.
    compila(QStringLiteral("1000"), QStringLiteral("0"), QStringLiteral("3"));
    MessageScript boxes;
    click(find<forms::Button>(w, "C1/CmdInteressi"));
    ASSERT_EQ(boxes.count(), 0);
    ASSERT_EQ(series().count(), 3);
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), cents(33333));   // rate 0: capital / count
    // Keeps the whole file as bytes, so any rewriting shows, even in a field no check reads. The
    // lambda is called on the spot, and its file object is closed before the next computation.
    const QByteArray plan = [&] {
        QFile f(QDir(m_folder).filePath(QStringLiteral("ammortamento.dbf")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const Caso &caso : casi) {
        SCOPED_TRACE(std::string(caso.capitale) + " / " + caso.interesse + " / " + caso.rate);
        // Cleared for each case, so that the count of one below refers to this refusal alone.
        boxes.clear();
        find<forms::TextBox>(w, "C1/TxtCapitale")->setText(QString::fromUtf8(caso.capitale));
        find<forms::TextBox>(w, "C1/TxtInteresse")->setText(QString::fromUtf8(caso.interesse));
        find<forms::TextBox>(w, "C1/TxtRate")->setText(QString::fromUtf8(caso.rate));
        click(find<forms::Button>(w, "C1/CmdInteressi"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, QString());
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Attenzione!\n") + QString::fromUtf8(caso.avviso)))
            << boxes.last().text.toStdString();
        EXPECT_EQ(series().count(), 3);
        // This box shows the count of the last computed plan, not the one just typed: it stays at
        // 3 while the typed count is 2,5 or 12.
        EXPECT_EQ(find<forms::TextBox>(w, "C1/Text2")->text(), QStringLiteral("3"));
        EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), cents(33333));
        QFile f(QDir(m_folder).filePath(QStringLiteral("ammortamento.dbf")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), plan);
    }
}

// The panel's capital is an amount: typed "10.000" it is ten thousand, not
// ten; the rate keeps its rule, "7.5" and "7,5" alike; a capital that is not
// an amount is refused, never read as the number it begins with.
// An instalment of exactly 196.998,075 is 196.998,08 in the bill, the series,
// the plan and "Tolate:" alike: the bill is no cent short of the plan.
TEST_F(PianoTest, AnInstalmentAtHalfACentIsRoundedUpEverywhere)
{
    bill::BillWindow &w = open();
    // One month at 15 % a year is 1,25 %: 194.566 x 0,0125 = 2.432,075 of interest, and
    // 196.998,075 in all. Both end on exactly half a cent and must go up, to 2.432,08 and
    // 196.998,08, which still differ by the capital. Arithmetic in binary fractions cannot hold
    // such a half exactly and could land on either side.
    compila(QStringLiteral("194566"), QStringLiteral("15"), QStringLiteral("1"));
    MessageScript boxes;
    click(find<forms::Button>(w, "C1/CmdInteressi"));
    // The text after the check is built only if the check fails, so reading the last box is
    // harmless when there is none.
    ASSERT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), cents(19699808));
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text1")->text(), QStringLiteral("196.998,08"));
    series().go(1);
    EXPECT_EQ(series().get(QStringLiteral("importo")).toDecimal(), cents(19699808));
    // The computation leaves the plan closed, so the test opens it itself and closes it again when
    // done. Instalment 1 is in record 2, after the header.
    tbl::Cursor &plan = forms::session().use(QStringLiteral("ammortamento"), QStringLiteral("ammortamento"),
                                             tbl::OpenMode::Shared);
    plan.go(2);
    EXPECT_EQ(plan.get(QStringLiteral("imprata")).toDecimal(), cents(19699808));
    EXPECT_EQ(plan.get(QStringLiteral("qinteres")).toDecimal(), cents(243208));   // 2.432,075
    forms::session().close(QStringLiteral("ammortamento"));
}

TEST_F(PianoTest, TheCapitalIsAnAmountTheRateTakesEitherSeparator)
{
    bill::BillWindow &w = open();
    compila(QString(), QString(), QStringLiteral("12"));
    auto *capitale = find<forms::TextBox>(w, "C1/TxtCapitale");
    auto *interesse = find<forms::TextBox>(w, "C1/TxtInteresse");
    // Goes through real focus and key events, since the box's own handling of separators is what
    // is being tested. Selecting everything first makes the typed text replace the old value
    // instead of being added to it.
    auto scrivi = [](forms::TextBox *box, const QString &typed) {
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, typed);
    };
    // Collects one instalment for each spelling of the rate; both must be 867,57, so a separator
    // read wrongly in either turn shows up.
    QList<Decimal> rate;
    for (const char *tasso : {"7.5", "7,5"}) {
        SCOPED_TRACE(tasso);
        scrivi(capitale, QStringLiteral("10.000"));
        EXPECT_EQ(capitale->text(), QStringLiteral("10000"));
        scrivi(interesse, QString::fromLatin1(tasso));
        MessageScript boxes;
        click(find<forms::Button>(w, "C1/CmdInteressi"));
        ASSERT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
        rate.append(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal());
        tbl::Cursor &plan = forms::session().use(QStringLiteral("ammortamento"), QStringLiteral("ammortamento"),
                                                 tbl::OpenMode::Shared);
        plan.go(1);
        EXPECT_EQ(plan.get(QStringLiteral("capitale")).toDecimal(), Decimal(10000));
        // The helper turns a whole number into hundredths, so 750 stands here for a rate of 7,50,
        // not for an amount.
        EXPECT_EQ(plan.get(QStringLiteral("tasso")).toDecimal(), cents(750));
        forms::session().close(QStringLiteral("ammortamento"));
    }
    // 10.000 at 7,5 % in 12 monthly instalments.
    EXPECT_EQ(rate, (QList<Decimal>{cents(86757), cents(86757)}));

    // Pasted with its decimals, the same amount.
    capitale->setFocus(Qt::TabFocusReason);
    capitale->selectAll();
    // Pasting brings the whole text in at once instead of key by key: the grouping dot must go and
    // the decimal comma must stay.
    QApplication::clipboard()->setText(QStringLiteral("10.000,00"));
    capitale->paste();
    EXPECT_EQ(capitale->text(), QStringLiteral("10000,00"));
    // Text that is not an amount cannot be typed into it.
    forms::Notice::hide();
    // The refused text is the one the box would have held, 10000,00x; the notice quotes it while
    // the box keeps its last valid content.
    QTest::keyClicks(capitale, QStringLiteral("x"));
    EXPECT_EQ(forms::Notice::currentText(), QStringLiteral("Importo non valido: 10000,00x"));
    EXPECT_EQ(capitale->text(), QStringLiteral("10000,00"));
    forms::Notice::hide();
}

TEST_F(PianoTest, StampaPianoRefusesWithoutASeriesOrAFixedPlan)
{
    bill::BillWindow &w = open();
    compila(QStringLiteral("10000"), QStringLiteral("6"), QStringLiteral("12"));
    bool opened = false;
    // Only records that the dialog was asked for; opening none lets the tests of refusal and
    // consent run without a modal loop.
    QObject::connect(m_panel, &bill::PlanPanel::apriStampaPiano, &w, [&] { opened = true; });
    MessageScript boxes;

    click(find<forms::Button>(w, "C1/Command4"));   // no series computed in this run
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QString());
    EXPECT_EQ(boxes.last().text, QStringLiteral("Attenzione!\nInserire almeno una rata.\nPremere Calcola Rate"));

    // A series from "Calcola Rate" beside a variable plan (no header row).
    {
        auto a = tbl::DbfFile::open(QDir(m_folder).filePath(QStringLiteral("ammortamento.dbf")), {tbl::LockMode::Exclusive});
        for (int k = 1; k <= 3; ++k) {
            // These rows are numbered from 1 with no header before them, whereas a fixed plan
            // starts with a record carrying the instalment count. They fall due on the 28th of
            // May, June and July 2024.
            tbl::Record r{Value(k), Value(cents(100000)), Value(cents(600)), Value(cents(500)),
                          Value(cents(33000)), Value(cents(33500)), Value(12), Value(QDate(2024, 4 + k, 28))};
            a->append(r);
        }
    }
    find<forms::TextBox>(w, "C1/Text2")->setText(QStringLiteral("3"));
    // Producing a series removes the first reason for refusal, so the next print attempt gets as
    // far as the check on the kind of plan.
    click(find<forms::Button>(w, "C1/Command7"));
    ASSERT_EQ(series().count(), 3);
    boxes.clear();
    click(find<forms::Button>(w, "C1/Command4"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("piano a rata fissa"))) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Notice);
    EXPECT_FALSE(opened);
    EXPECT_EQ(forms::session().cursor(QStringLiteral("stacambiale")).recordCount(), 0);
    EXPECT_FALSE(forms::session().isOpen(QStringLiteral("ammortamento")));

    // With the fixed plan, No to the question changes nothing.
    click(find<forms::Button>(w, "C1/CmdInteressi"));
    boxes.clear();
    boxes.answer(forms::Answer::No);
    click(find<forms::Button>(w, "C1/Command4"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Question);
    EXPECT_FALSE(opened);
    EXPECT_EQ(QApplication::focusWidget(), find<forms::TextBox>(w, "C1/Text2"));
    EXPECT_EQ(forms::session().cursor(QStringLiteral("stacambiale")).recordCount(), 0);

    // Yes: the dialog is opened on the filled tables.
    boxes.answer(forms::Answer::Yes);
    click(find<forms::Button>(w, "C1/Command4"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(forms::session().cursor(QStringLiteral("stacambiale")).recordCount(), 12);
    // The print table has to be closed by the time the dialog is asked for, because the dialog
    // expects its writer to have finished with it.
    EXPECT_FALSE(forms::session().isOpen(QStringLiteral("pianoammort")));
}

TEST_F(PianoTest, TheDialogCreatesTheMissingHeadingRecord)
{
    {
        // Emptied under an exclusive opening held only within this block, so the table is free
        // again when the dialog loads.
        auto h = tbl::DbfFile::open(QDir(m_folder).filePath(QStringLiteral("pianoammortscr.dbf")), {tbl::LockMode::Exclusive});
        h->zap();
    }
    calculators::StaPianoAmmort d;
    QTimer::singleShot(0, &d, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d, 3000));
        find<forms::TextBox>(d, "Text10")->setFocus();
        QTest::keyClicks(find<forms::TextBox>(d, "Text10"), QStringLiteral("ultima"));
        // Moving the focus does two things checked here: the tenth line is kept, and the tint
        // passes from the box left to the box entered.
        find<forms::TextBox>(d, "txtRigo1")->setFocus();
        EXPECT_EQ(find<forms::TextBox>(d, "txtRigo1")->styleSheet(), QStringLiteral("background-color: rgb(236, 251, 255);"));
        EXPECT_EQ(find<forms::TextBox>(d, "Text10")->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);"));
        d.grab().save(QDir(cartellaImmagini()).filePath(QStringLiteral("stapianoammort.png")));
        d.requestExit();   // Escape goes through "Indietro"
    });
    d.exec();
    auto h = leggi(QStringLiteral("pianoammortscr"));
    ASSERT_EQ(h->recordCount(), 1);
    EXPECT_EQ(campo(*h, 1, "rigo10").toText().trimmed(), QStringLiteral("ultima"));
    EXPECT_EQ(d.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Stampa piano di ammortamento"));
}

// The three configurations of the dialog, each printed through the test
// CUPS queue: its own heading lines (the two plan prints share theirs, the
// discount keeps its own) over its own layout and table.
TEST_F(PianoTest, TheThreeConfigurationsPrintTheirHeadingLinesAndLayouts)
{
    QString why;
    const QString pdfDir = bill::testing::cupsPdfDir(&why);
    const QString fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    // Needs a print queue and a folder that not every machine has; without them the test is
    // skipped, not failed, before it touches any table.
    if (pdfDir.isEmpty() || fileDir.isEmpty())
        GTEST_SKIP() << why.toStdString();
    using C = calculators::StaPianoAmmort::Configurazione;
    // Distinct tokens let the test recognise its own output among other files in the folder, and
    // tell plan prints from discount prints.
    const QString piano = bill::testing::uniqueToken("Piano");
    const QString sconto = bill::testing::uniqueToken("Sconto");
    // One row in each print table, as a writer leaves it.
    tbl::Session &s = forms::session();
    // Two tables are enough for three configurations, since the discount prints from the same
    // table as the first plan. Each is closed after the commit, ready for the dialog to open.
    for (const char *t : {"pianoammort", "pianoammort01"}) {
        tbl::Cursor &c = s.open(QString::fromLatin1(t), QString::fromLatin1(t), tbl::OpenMode::Exclusive);
        c.appendBlank();
        c.set(QStringLiteral("nrata"), 1);
        c.set(QStringLiteral("scadenza"), QDate(2012, 3, 31));
        c.set(QStringLiteral("imprata"), cents(44321));
        c.set(QStringLiteral("qinteres"), cents(5000));
        c.set(QStringLiteral("qcapita"), cents(39321));
        c.set(QStringLiteral("capitale"), cents(960679));
        c.set(QStringLiteral("riserva02"), piani::stringaRiepilogo(Decimal(10000)));
        c.commit();
        s.close(QString::fromLatin1(t));
    }
    struct Caso {
        C configurazione;
        const char *righe;       // its heading table
        QString riga;            // the line typed in it
        const char *titolo;      // its title's last word
        const char *solo;        // a word only its layout prints
    };
    const QList<Caso> casi{
        {C::stapianoammort, "pianoammortscr", piano, "AMMORTAMENTO", "cambiali"},
        {C::stapianoammort01, "pianoammortscr", piano, "ANNUALE", "ANNUALE"},
        {C::stasconto, "scontoscr", sconto, "COMMERCIALE", "COMMERCIALE"},
    };
    stampanteSuFile();
    int stampe = 0;
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.righe);
        calculators::StaPianoAmmort d(nullptr, caso.configurazione);
        QTimer::singleShot(0, &d, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d, 3000));
            auto *box = find<forms::TextBox>(d, "Text7");
            // The plan prints type their line once: the second finds it kept.
            if (box->text().trimmed().isEmpty()) {
                box->setFocus();
                QTest::keyClicks(box, caso.riga);
                find<forms::TextBox>(d, "Text8")->setFocus();
            }
            EXPECT_EQ(box->text().trimmed(), caso.riga);
            click(find<forms::Button>(d, "Command3"));
            click(find<forms::Button>(d, "Command4"));
        });
        d.exec();
        ++stampe;
        auto h = leggi(QString::fromLatin1(caso.righe));
        ASSERT_EQ(h->recordCount(), 1);
        EXPECT_EQ(campo(*h, 1, "rigo7").toText().trimmed(), caso.riga);
        // The plan token is on both plan prints, so one file is awaited after the first case and
        // two after the second. The discount token is on a single print, hence 1 although three
        // have been made by then.
        const QStringList pdfs = bill::testing::waitForPdfs(fileDir, caso.riga, caso.riga == piano ? stampe : 1);
        QString pdf;
        // Files sharing a token are told apart by a word that only one layout prints; without this
        // the second plan case could examine the first one's file.
        for (const QString &f : pdfs)
            if (!report::testing::readPdfText(f).find(QString::fromLatin1(caso.solo)).isEmpty())
                pdf = f;
        ASSERT_FALSE(pdf.isEmpty());
        const auto text = report::testing::readPdfText(pdf);
        ASSERT_TRUE(text.ok);
        // The heading line where the layout puts it, above the title.
        const auto riga = text.find(caso.riga);
        const auto titolo = text.find(QString::fromLatin1(caso.titolo));
        ASSERT_EQ(riga.size(), 1u);
        ASSERT_FALSE(titolo.isEmpty());
        // Page positions grow downwards, so the smaller value is the line nearer the top.
        EXPECT_LT(riga.first().yMin, titolo.first().yMin);
        EXPECT_FALSE(text.find(QStringLiteral("9.606,79")).isEmpty());
        report::testing::renderPdfPage(pdf, 1, 60)
            .save(QDir(cartellaImmagini()).filePath(QStringLiteral("dialogo_%1.png").arg(int(caso.configurazione))));
    }
    // The discount's line stays out of the plan prints' table.
    EXPECT_TRUE(campo(*leggi(QStringLiteral("pianoammortscr")), 1, "rigo7").toText().trimmed() == piano);
}

} // namespace
