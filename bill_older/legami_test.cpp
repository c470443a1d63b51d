// The older bill window's binding tables: every row finds its control and
// its field (the rows shared with the bill window included), and the boxes
// keep the sizes of the form.
#include "bill_older/oldbillwindow.h"

#include "tests/support/legami_test_support.h"
#include "tests/support/window_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(LegamiOldBillWindow, EveryRowFindsItsControlAndItsField)
{
    const bill_older::OldBillWindow win;
    EXPECT_EQ(bill::testing::problemiFinestra(win, bill_older::OldBillWindow::campiPropriC1()), QStringList());
}

// The amount takes six integer digits here; the widths of the bill window
// are not laid onto this form; the series' results are read-only.
TEST(LegamiOldBillWindow, TheWindowsOwnTyping)
{
    const bill_older::OldBillWindow win;
    auto *importo = bill::testing::find<forms::TextBox>(win, QStringLiteral("C1/IMP_CIFRE1"));
    auto *cap = bill::testing::find<forms::TextBox>(win, QStringLiteral("C1/DEB_CAP1"));
    auto *totale = bill::testing::find<forms::TextBox>(win, QStringLiteral("C1/Text1"));
    ASSERT_TRUE(importo && cap && totale);
    EXPECT_EQ(importo->mask(), QStringLiteral("999999.99"));
    EXPECT_TRUE(importo->isAmount());
    EXPECT_NE(cap->minimumWidth(), cap->maximumWidth());
    EXPECT_TRUE(totale->isReadOnly());
    EXPECT_TRUE(totale->alignment() & Qt::AlignRight);
}

} // namespace
