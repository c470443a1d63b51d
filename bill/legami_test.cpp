// The bill window's binding tables: every row finds its control and its
// field, and a misspelt row is reported.
#include "bill/billwindow.h"

#include "tests/support/legami_test_support.h"
#include "tests/support/window_test_support.h"

#include <gtest/gtest.h>

namespace {

using bill::testing::problemiLegami;
using core::modulo::Campo;
using core::modulo::Casella;

TEST(LegamiBillWindow, EveryRowFindsItsControlAndItsField)
{
    const bill::BillWindow win;
    EXPECT_EQ(bill::testing::problemiFinestra(win, bill::BillWindow::campiPropriC1()), QStringList());
}

// Each kind of fault a row can have is one line of the report.
TEST(LegamiBillWindow, AMisspeltRowIsReported)
{
    const bill::BillWindow win;
    const QWidget *c1 = bill::testing::find(win, QStringLiteral("C1"));
    ASSERT_TRUE(c1);
    namespace campi = core::campi;
    const Campo sbagliati[] = {
        {.controllo = "DEB_NOME", .campo = &campi::deb_nome, .casella = Casella::Righe},   // no such control
        {.controllo = "DEB_CF1", .campo = &campi::deb_cf, .casella = Casella::Righe},       // a text box
        {.controllo = "DEB_CF1", .campo = &campi::ba_nome, .lunghezza = 40},                // not a bill field
        {.controllo = "DEB_CAP1", .campo = &campi::deb_prov, .maschera = "99999"},          // bound otherwise
        {.controllo = "DEB_PROV1", .campo = &campi::deb_prov, .maschera = "99"},            // another mask
    };
    const QStringList problemi = problemiLegami(*c1, sbagliati);
    ASSERT_EQ(problemi.size(), 6) << problemi.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problemi[0].startsWith(QLatin1String("DEB_NOME: 0")));
    EXPECT_TRUE(problemi[1].startsWith(QLatin1String("DEB_CF1: un forms::TextBox")));
    EXPECT_TRUE(problemi[2].contains(QStringLiteral("ba_nome non è un campo")));
    EXPECT_TRUE(problemi[3].contains(QLatin1String("legato a")));   // bound to deb_cf, not ba_nome
    EXPECT_TRUE(problemi[4].contains(QLatin1String("legato a")));
    EXPECT_TRUE(problemi[5].contains(QLatin1String("maschera")));
}

// The table's typing reaches the boxes: lengths, upper case, widths.
TEST(LegamiBillWindow, TheRowsTypingReachesTheBoxes)
{
    const bill::BillWindow win;
    auto *cf = bill::testing::find<forms::TextBox>(win, QStringLiteral("C1/DEB_CF1"));
    auto *cap = bill::testing::find<forms::TextBox>(win, QStringLiteral("C1/DEB_CAP1"));
    auto *bollo = bill::testing::find<forms::TextBox>(win, QStringLiteral("C1/TxtBollo"));
    auto *avallo = bill::testing::find<forms::TextBox>(win, QStringLiteral("C3/txtAvallo1nc"));
    ASSERT_TRUE(cf && cap && bollo && avallo);
    EXPECT_EQ(cf->maxLength(), 40);
    const int cifra = QFontMetrics(cap->font()).averageCharWidth();
    EXPECT_EQ(cap->width(), cifra * 7 + 14);
    EXPECT_EQ(cap->minimumWidth(), cap->maximumWidth());
    EXPECT_TRUE(bollo->alignment() & Qt::AlignRight);
    EXPECT_EQ(avallo->maxLength(), 50);
    EXPECT_EQ(avallo->minimumWidth(), QFontMetrics(avallo->font()).averageCharWidth() * 36 + 14);
}

} // namespace
