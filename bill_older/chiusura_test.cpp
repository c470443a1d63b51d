// The window manager's close of the older bill window, which has no close
// box of its own: it takes the path of "Esci". The amount being typed is
// finished (words and all) and kept for the next run, the tables are closed
// and copied into `copia`; an amount that the field refuses keeps the
// window open, with its notice once, as "Esci" clicked in that state does.
#include "bill_older/oldbillwindow.h"

#include "tests/support/print_test_support.h"
#include "tests/support/vecchia_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"

#include <QTest>

namespace {

using bill::testing::find;
using forms::testing::closeAsWindowManager;
using forms::testing::waitFor;
using text::Decimal;
namespace t = core::tabelle;
namespace f = core::campi;

class ChiusuraVecchia : public bill_older::testing::FinestraVecchiaTest {
protected:
    void preparaCartella() override
    {
        // An empty backup folder: whatever is in it afterwards an exit copied.
        QDir(QDir(m_folder).filePath(QStringLiteral("copia"))).removeRecursively();
        QDir(m_folder).mkpath(QStringLiteral("copia"));
    }
    bill_older::OldBillWindow &open()
    {
        w = std::make_unique<bill_older::OldBillWindow>();
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), 3000));
        return *w;
    }
    forms::TextBox *amount() { return find<forms::TextBox>(*w, QStringLiteral("C1/IMP_CIFRE1")); }
    QString words() { return find<forms::EditBox>(*w, QStringLiteral("C1/IMP_LETT1"))->toPlainText(); }
    // Types an amount and stays in the field.
    void typeAmount(const QString &typed)
    {
        amount()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return amount()->hasFocus(); }));
        amount()->selectAll();
        QTest::keyClicks(amount(), typed);
    }
    QStringList backedUp() const
    {
        return QDir(QDir(m_folder).filePath(QStringLiteral("copia"))).entryList({QStringLiteral("*.dbf")}, QDir::Files);
    }
};

} // namespace

TEST_F(ChiusuraVecchia, TheWindowManagersCloseIsEsci)
{
    open();
    forms::testing::MessageScript boxes;
    typeAmount(QStringLiteral("500"));
    closeAsWindowManager(*w);
    EXPECT_TRUE(waitFor([&] { return !w->isVisible(); }));
    EXPECT_EQ(boxes.count(), 0);
    for (const QString &table : {t::modulocambiale, t::scadenze, t::stacambiale, t::config})
        EXPECT_FALSE(forms::session().isOpen(table)) << table.toStdString();
    EXPECT_TRUE(backedUp().contains(QStringLiteral("modulocambiale.dbf"), Qt::CaseInsensitive));
    // The next run: the amount with its words.
    open();
    tbl::Cursor &bill = forms::session().cursor(t::modulocambiale);
    EXPECT_EQ(bill.get(f::imp_cifre).toDecimal(), Decimal(500));
    EXPECT_EQ(bill.get(f::imp_lett).toText().trimmed(), QStringLiteral("CINQUECENTO/00-----------"));
}

TEST_F(ChiusuraVecchia, ARefusedAmountKeepsTheWindowOpenAsEsciDoes)
{
    open();
    forms::testing::MessageScript boxes;
    typeAmount(QStringLiteral("180"));
    find<forms::EditBox>(*w, QStringLiteral("C1/BENEFICIAR1"))->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(words(), QStringLiteral("CENTOTTANTA/00-----------"));

    typeAmount(QStringLiteral("0"));
    closeAsWindowManager(*w);
    QTest::qWait(100);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Importo = 0"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Valore troppo piccolo"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(amount()->hasFocus());
    EXPECT_TRUE(forms::session().isOpen(t::modulocambiale));
    EXPECT_TRUE(backedUp().isEmpty());

    // A good amount in the same field: the same close goes out, with it.
    typeAmount(QStringLiteral("250"));
    closeAsWindowManager(*w);
    EXPECT_TRUE(waitFor([&] { return !w->isVisible(); }));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(forms::session().isOpen(t::modulocambiale));
    EXPECT_FALSE(backedUp().isEmpty());
    open();
    tbl::Cursor &bill = forms::session().cursor(t::modulocambiale);
    EXPECT_EQ(bill.get(f::imp_cifre).toDecimal(), Decimal(250));
    EXPECT_EQ(bill.get(f::imp_lett).toText().trimmed(), QStringLiteral("DUECENTOCINQUANTA/00-----------"));
}
