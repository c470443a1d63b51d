// Where the focus goes when the bill window's panels and child windows
// close, and what every way out of the window does with a field still being
// edited: the amount field empties itself only when the user enters it, and
// an amount left half-done is finished ("ImpCifre") before the exit.
#include "bill/planpanel.h"
#include "bill/print_window_test_support.h"
#include "bill/ruecktext.h"

#include "core/globals.h"
#include "platform/forms/controls.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

using bill::BillWindow;
using bill::testing::PrintWindowTest;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;

namespace {

const QString kWords250 = QStringLiteral("DUECENTOCINQUANTA/00-----------");
const QString kWords500 = QStringLiteral("CINQUECENTO/00-----------");

class BillFocusTest : public PrintWindowTest {
protected:
    tbl::Cursor &bill() { return cursor("modulocambiale"); }
    Decimal amount() { return bill().get(QStringLiteral("imp_cifre")).toDecimal(); }
    QString words() { return bill().get(QStringLiteral("imp_lett")).toText().trimmed(); }

    // The amount 250 typed and left, so that its words are formed.
    void amount250()
    {
        typeInto(w().impCifre1, QStringLiteral("250"));
        ASSERT_EQ(words(), kWords250);
    }

    // The amount and its words are still those of 250 after the user
    // clicks into another field (leaving whatever had the focus).
    void expectAmountKept(const char *where)
    {
        SCOPED_TRACE(where);
        QTest::mouseClick(w().debNome1->viewport(), Qt::LeftButton);
        EXPECT_EQ(amount(), Decimal(250));
        EXPECT_EQ(words(), kWords250);
        EXPECT_EQ(w().impLett1->text(), kWords250);
    }

    // Back into the amount, 500 typed, the field not left.
    void amount500Pending()
    {
        BillWindow &win = w();
        QTest::mouseClick(win.impCifre1, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return win.impCifre1->hasFocus(); }));
        QTest::keyClicks(win.impCifre1, QStringLiteral("500"));
        ASSERT_EQ(win.impCifre1->value().toDecimal(), Decimal(500));
        ASSERT_EQ(win.impLett1->text(), kWords250);
    }

    // The bill as its file holds it after the exit.
    tbl::Record storedBill() { return fileRows(QStringLiteral("modulocambiale")).at(0); }
};

TEST_F(BillFocusTest, ClosingThePrintPanelNeverEntersTheAmount)
{
    auto &win = open();
    composeAndCalculate(QStringLiteral("Bianchi"), 2);
    typeInto(win.impCifre1, QStringLiteral("250"));
    click(win.command7);

    // "Indietro": the focus goes to "N. Rate:", the amount stays.
    openPanel();
    click(panel().command2);
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(QApplication::focusWidget(), win.text2);
    expectAmountKept("Indietro");
}

TEST_F(BillFocusTest, AfterSalvaEStampaTheFocusIsBackWhereItWas)
{
    QString why;
    if (bill::testing::cupsPdfDir(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    auto &win = open();
    composeAndCalculate(QStringLiteral("Bianchi"), 1);
    typeInto(win.impCifre1, QStringLiteral("250"));
    click(win.command7);
    openPanel();
    panel().combo1->setCurrentIndex(panel().combo1->findText(QStringLiteral("CambialiFile")));
    ASSERT_GE(panel().combo1->currentIndex(), 0);
    click(panel().command5);
    ASSERT_FALSE(panel().isOpen());
    EXPECT_EQ(QApplication::focusWidget(), win.command1);
    expectAmountKept("Salva e stampa");
    // The next series is still one of 250.
    click(win.command7);
    EXPECT_EQ(cursor("scadenze").valueAt(1, cursor("scadenze").fieldIndex("importo")).toDecimal(), Decimal(250));
}

TEST_F(BillFocusTest, ChildWindowsGiveTheFocusBackWhereItWas)
{
    auto &win = open();
    composeAndCalculate(QStringLiteral("Bianchi"), 2);
    auto *plan = new bill::PlanPanel(win);

    // Each child window is opened from its button and left; the button has
    // the focus again and the bill window ran its got-focus sequence.
    struct Case {
        const char *name;
        forms::Button *button;
        std::function<void()> leave;   // run while the child is open
    };
    std::unique_ptr<forms::Window> planDialog;
    plan->apriStampaPiano = [&] {
        forms::Window d(&win, QStringLiteral("stapianoammort"), QStringLiteral("Stampa piano"));
        d.resize(200, 100);
        QTimer::singleShot(50, &d, [&] { d.closeWindow(); });
        d.exec();
    };
    win.txtCapitale->setText(QStringLiteral("10000"));
    win.txtInteresse->setText(QStringLiteral("5"));
    win.txtRate->setText(QStringLiteral("2"));
    click(win.cmdInteressi);
    ASSERT_EQ(core::globals().clcrt, 1);
    // "Calcola Piano" made the instalment the bill's amount: back to 250.
    typeInto(win.impCifre1, QStringLiteral("250"));
    ASSERT_EQ(words(), kWords250);

    const Case cases[] = {
        {"Stampa Cambiale Retro", win.command6,
         [] {
             if (auto *back = dynamic_cast<bill::RueckTextWindow *>(QApplication::activeModalWidget()))
                 back->command2->click();
         }},
        {"Stampa Piano", win.command4, [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        const int focusBefore = win.gotFocusCount();
        QTimer::singleShot(150, c.leave);
        click(c.button);
        EXPECT_TRUE(waitFor([&] { return win.isActiveWindow() && win.gotFocusCount() > focusBefore; }));
        EXPECT_EQ(boxes.errorCount(), 0);
        EXPECT_EQ(QApplication::focusWidget(), c.button);
        expectAmountKept(c.name);
    }

    // A child window opened while the amount itself has the focus: it has it
    // again afterwards, without being emptied.
    typeInto(win.impCifre1, QStringLiteral("250"));
    win.impCifre1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(win.impCifre1, QStringLiteral("250"));
    ASSERT_TRUE(win.impCifre1->hasFocus());
    {
        forms::Window other(&win, QStringLiteral("altra"), QStringLiteral("Altra"));
        other.resize(200, 100);
        QTimer::singleShot(50, &other, [&] { other.closeWindow(); });
        other.exec();
    }
    ASSERT_TRUE(waitFor([&] { return win.isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), win.impCifre1);
    EXPECT_EQ(win.impCifre1->value().toDecimal(), Decimal(250));
    expectAmountKept("a child window over the amount");
}

TEST_F(BillFocusTest, EveryWayOutFinishesTheAmountBeingEdited)
{
    struct Way {
        const char *name;
        std::function<void(BillWindow &)> leave;
    };
    const Way ways[] = {
        {"Esci clicked", [](BillWindow &win) { QTest::mouseClick(win.command9, Qt::LeftButton); }},
        {"Esci run by the program", [](BillWindow &win) { win.command9->click(); }},
        {"the window manager's close", [](BillWindow &win) { win.windowHandle()->close(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        auto &win = open();
        amount250();
        amount500Pending();
        way.leave(win);
        ASSERT_TRUE(waitFor([&] { return !win.isVisible(); }));
        const tbl::Record stored = storedBill();
        EXPECT_EQ(at(QStringLiteral("modulocambiale"), stored, "imp_cifre").toDecimal(), Decimal(500));
        EXPECT_EQ(at(QStringLiteral("modulocambiale"), stored, "imp_lett").toText().trimmed(), kWords500);
        m_window.reset();
        core::resetGlobals();
        core::globals().lavoro = m_folder + QLatin1Char('/');
    }
}

TEST_F(BillFocusTest, AnAmountEditedInTheGridIsRecomputedBeforeTheNextButton)
{
    auto &win = open();
    composeAndCalculate(QStringLiteral("Bianchi"), 3);
    tick(win.check2);
    auto editAmount = [&](int row, const QString &typed) {
        return bill::testing::typeInCell(win.grid1, row, 2, typed);
    };

    // Edited, then "Calcola Rate" at once, with the words corrected by hand:
    // the series is the one "Calcola Rate" makes, with the corrected words.
    ASSERT_NE(editAmount(1, QStringLiteral("99")), nullptr);
    win.impLett1->setPlainText(QStringLiteral("MILLEDUECENTOTRENTAQUATTRO/50 (corretto)"));
    click(win.command7);
    QTest::qWait(50);
    tbl::Cursor &series = cursor("scadenze");
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(series.valueAt(r, series.fieldIndex("importo")).toDecimal(), *Decimal::parse("1234.50"));
        EXPECT_EQ(series.valueAt(r, series.fieldIndex("implett")).toText().trimmed(),
                  "MILLEDUECENTOTRENTAQUATTRO/50 (corretto)");
    }
    EXPECT_EQ(win.text1->text(), "3.703,50");

    // Edited, then "Esci" at once: the edit is recomputed before the exit
    // and no error is shown.
    MessageScript boxes;
    ASSERT_NE(editAmount(2, QStringLiteral("100")), nullptr);
    click(win.command9);
    ASSERT_TRUE(waitFor([&] { return !win.isVisible(); }));
    QTest::qWait(50);
    EXPECT_EQ(boxes.errorCount(), 0) << (boxes.count() ? boxes.last().text.toStdString() : std::string());
    const QList<tbl::Record> rows = fileRows(QStringLiteral("scadenze"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(at(QStringLiteral("scadenze"), rows[2], "importo").toDecimal(), Decimal(100));
    EXPECT_EQ(at(QStringLiteral("scadenze"), rows[2], "implett").toText().trimmed(), "CENTO/00-----------");
}

TEST_F(BillFocusTest, ARecomputationWithTheSeriesClosedDoesNothing)
{
    auto &win = open();
    forms::session().close(QStringLiteral("scadenze"));
    MessageScript boxes;
    forms::guard([&] { win.ricalcolaSerie(); }, &win);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
