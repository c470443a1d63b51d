// Where the focus goes when the bill window's panels and child windows
// close, and what every way out of the window does with a field still being
// edited: the amount field empties itself only when the user enters it, and
// an amount left half-done is finished ("ImpCifre") before the exit.
#include "bill/planpanel.h"
#include "tests/support/print_window_test_support.h"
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

using bill::testing::find;
using bill::testing::nonStampare;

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
        typeInto(find<forms::TextBox>(w(), "C1/IMP_CIFRE1"), QStringLiteral("250"));
        ASSERT_EQ(words(), kWords250);
    }

    // The amount and its words are still those of 250 after the user
    // clicks into another field (leaving whatever had the focus).
    void expectAmountKept(const char *where)
    {
        SCOPED_TRACE(where);
        QTest::mouseClick(find<forms::EditBox>(w(), "C1/DEB_NOME1")->viewport(), Qt::LeftButton);
        EXPECT_EQ(amount(), Decimal(250));
        EXPECT_EQ(words(), kWords250);
        EXPECT_EQ(find<forms::EditBox>(w(), "C1/IMP_LETT1")->text(), kWords250);
    }

    // Back into the amount, 500 typed, the field not left.
    void amount500Pending()
    {
        BillWindow &win = w();
        QTest::mouseClick(find<forms::TextBox>(win, "C1/IMP_CIFRE1"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return find<forms::TextBox>(win, "C1/IMP_CIFRE1")->hasFocus(); }));
        QTest::keyClicks(find<forms::TextBox>(win, "C1/IMP_CIFRE1"), QStringLiteral("500"));
        ASSERT_EQ(find<forms::TextBox>(win, "C1/IMP_CIFRE1")->value().toDecimal(), Decimal(500));
        ASSERT_EQ(find<forms::EditBox>(win, "C1/IMP_LETT1")->text(), kWords250);
    }

    // The bill as its file holds it after the exit.
    tbl::Record storedBill() { return fileRows(QStringLiteral("modulocambiale")).at(0); }
};

TEST_F(BillFocusTest, ClosingThePrintPanelNeverEntersTheAmount)
{
    auto &win = open();
    composeAndCalculate(QStringLiteral("Bianchi"), 2);
    typeInto(find<forms::TextBox>(win, "C1/IMP_CIFRE1"), QStringLiteral("250"));
    click(find<forms::Button>(win, "C1/Command7"));

    // "Indietro": the focus goes to "N. Rate:", the amount stays.
    openPanel();
    click(find<forms::Button>(w(), "C4/Command2"));
    EXPECT_FALSE(panel().aperto());
    EXPECT_EQ(QApplication::focusWidget(), find<forms::TextBox>(win, "C1/Text2"));
    expectAmountKept("Indietro");
}

TEST_F(BillFocusTest, AfterSalvaEStampaTheFocusIsBackWhereItWas)
{
    QString why;
    if (bill::testing::cupsPdfDir(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    auto &win = open();
    composeAndCalculate(QStringLiteral("Bianchi"), 1);
    typeInto(find<forms::TextBox>(win, "C1/IMP_CIFRE1"), QStringLiteral("250"));
    click(find<forms::Button>(win, "C1/Command7"));
    openPanel();
    find<forms::ComboBox>(w(), "C4/Combo1")->setCurrentIndex(find<forms::ComboBox>(w(), "C4/Combo1")->findText(QStringLiteral("CambialiFile")));
    ASSERT_GE(find<forms::ComboBox>(w(), "C4/Combo1")->currentIndex(), 0);
    click(find<forms::Button>(w(), "C4/Command5"));
    ASSERT_FALSE(panel().aperto());
    EXPECT_EQ(QApplication::focusWidget(), find<forms::Button>(win, "C1/Command1"));
    expectAmountKept("Salva e stampa");
    // The next series is still one of 250.
    click(find<forms::Button>(win, "C1/Command7"));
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
    QObject::connect(plan, &bill::PlanPanel::apriStampaPiano, &win, [&] {
        forms::Window d(&win, QStringLiteral("stapianoammort"), QStringLiteral("Stampa piano"));
        d.resize(200, 100);
        QTimer::singleShot(50, &d, [&] { d.closeWindow(); });
        d.exec();
    });
    find<forms::TextBox>(win, "C1/TxtCapitale")->setText(QStringLiteral("10000"));
    find<forms::TextBox>(win, "C1/TxtInteresse")->setText(QStringLiteral("5"));
    find<forms::TextBox>(win, "C1/TxtRate")->setText(QStringLiteral("2"));
    click(find<forms::Button>(win, "C1/CmdInteressi"));
    ASSERT_EQ(core::globals().clcrt, 1);
    // "Calcola Piano" made the instalment the bill's amount: back to 250.
    typeInto(find<forms::TextBox>(win, "C1/IMP_CIFRE1"), QStringLiteral("250"));
    ASSERT_EQ(words(), kWords250);

    const Case cases[] = {
        {"Stampa Cambiale Retro", find<forms::Button>(win, "C1/Command6"),
         [] {
             if (auto *back = dynamic_cast<bill::RueckTextWindow *>(QApplication::activeModalWidget()))
                 find<forms::Button>(*back, "Command2")->click();
         }},
        {"Stampa Piano", find<forms::Button>(win, "C1/Command4"), [] {}},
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
    typeInto(find<forms::TextBox>(win, "C1/IMP_CIFRE1"), QStringLiteral("250"));
    find<forms::TextBox>(win, "C1/IMP_CIFRE1")->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(find<forms::TextBox>(win, "C1/IMP_CIFRE1"), QStringLiteral("250"));
    ASSERT_TRUE(find<forms::TextBox>(win, "C1/IMP_CIFRE1")->hasFocus());
    {
        forms::Window other(&win, QStringLiteral("altra"), QStringLiteral("Altra"));
        other.resize(200, 100);
        QTimer::singleShot(50, &other, [&] { other.closeWindow(); });
        other.exec();
    }
    ASSERT_TRUE(waitFor([&] { return win.isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), find<forms::TextBox>(win, "C1/IMP_CIFRE1"));
    EXPECT_EQ(find<forms::TextBox>(win, "C1/IMP_CIFRE1")->value().toDecimal(), Decimal(250));
    expectAmountKept("a child window over the amount");
}

TEST_F(BillFocusTest, EveryWayOutFinishesTheAmountBeingEdited)
{
    struct Way {
        const char *name;
        std::function<void(BillWindow &)> leave;
    };
    const Way ways[] = {
        {"Esci clicked", [](BillWindow &win) { QTest::mouseClick(find<forms::Button>(win, "C1/Command9"), Qt::LeftButton); }},
        {"Esci run by the program", [](BillWindow &win) { find<forms::Button>(win, "C1/Command9")->click(); }},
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
        m_finestra.reset();
        core::azzeraGlobali();
        core::globals().lavoro = m_folder + QLatin1Char('/');
    }
}

TEST_F(BillFocusTest, AnAmountEditedInTheGridIsRecomputedBeforeTheNextButton)
{
    auto &win = open();
    composeAndCalculate(QStringLiteral("Bianchi"), 3);
    tick(find<forms::CheckBox>(win, "C1/Check2"));
    auto editAmount = [&](int row, const QString &typed) {
        return bill::testing::typeInCell(find<forms::Grid>(win, "C1/Grid1"), row, 2, typed);
    };

    // Edited, then "Calcola Rate" at once, with the words corrected by hand:
    // the series is the one "Calcola Rate" makes, with the corrected words.
    ASSERT_NE(editAmount(1, QStringLiteral("99")), nullptr);
    find<forms::EditBox>(win, "C1/IMP_LETT1")->setPlainText(QStringLiteral("MILLEDUECENTOTRENTAQUATTRO/50 (corretto)"));
    click(find<forms::Button>(win, "C1/Command7"));
    QTest::qWait(50);
    tbl::Cursor &series = cursor("scadenze");
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(series.valueAt(r, series.fieldIndex("importo")).toDecimal(), *Decimal::parse("1234.50"));
        EXPECT_EQ(series.valueAt(r, series.fieldIndex("implett")).toText().trimmed(),
                  "MILLEDUECENTOTRENTAQUATTRO/50 (corretto)");
    }
    EXPECT_EQ(find<forms::TextBox>(win, "C1/Text1")->text(), "3.703,50");

    // Edited, then "Esci" at once: the edit is recomputed before the exit
    // and no error is shown.
    MessageScript boxes;
    ASSERT_NE(editAmount(2, QStringLiteral("100")), nullptr);
    click(find<forms::Button>(win, "C1/Command9"));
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
