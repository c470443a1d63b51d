// The fixed plan's developer aids: the prototype of the breakdown over the
// plan table, and the scratch notes of the interest for a number of days.
#include "calculators/protoquote.h"

#include "tests/support/calcolatori_test_support.h"
#include "core/pianotabelle.h"
#include "platform/forms/grid.h"
#include "tests/support/esclusiva_test_support.h"

#include <QHeaderView>
#include <QTimer>

using bill::testing::find;
using calculators::testing::cents;
using text::Decimal;

namespace {

class ProtoQuoteTest : public calculators::testing::CartellaTest {};

TEST_F(ProtoQuoteTest, TheScratchNotesOfTheInterest)
{
    EXPECT_EQ(calculators::appuntiInteressi(), (QStringList{"16/10/2013", "16/10/2014", "365", "54,00"}));
}

TEST_F(ProtoQuoteTest, Command1BreaksThePlanDownAndShowsIt)
{
    {
        tbl::Session &s = forms::session();
        tbl::Cursor &a = testing_support::apriEsclusiva(s, QStringLiteral("ammortamento"));
        piani::scriviPiano(a, piani::calcolaPiano({"10000", "6", "24", 1}));
        // Another table open: the prototype closes every table when it loads.
        s.open(QStringLiteral("scadenze"), QStringLiteral("scadenze"), tbl::OpenMode::Exclusive);
    }
    calculators::ProtoQuote w;
    QStringList titoli;
    bool apertaAltra = true;
    QTimer::singleShot(0, &w, [&] {
        auto *grid = find<forms::Grid>(w, "Grid1");
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titoli << grid->model()->headerData(c, Qt::Horizontal).toString();
        apertaAltra = forms::session().isOpen(QStringLiteral("scadenze"));
        click(find<forms::Button>(w, "Command1"));
        w.closeWindow();
    });
    w.exec();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(titoli, (QStringList{"Nrata", "Capitale", "Tasso", "Qinteres", "Qcapita", "Imprata", "Rateanno", "Scadenza"}));
    EXPECT_FALSE(apertaAltra);
    auto a = leggi(QStringLiteral("ammortamento"));
    EXPECT_EQ(campo(*a, 2, "qinteres").toDecimal(), cents(5000));
    EXPECT_EQ(campo(*a, 2, "capitale").toDecimal(), cents(960679));
    EXPECT_TRUE(campo(*a, 25, "capitale").toDecimal().isZero());
}

} // namespace
