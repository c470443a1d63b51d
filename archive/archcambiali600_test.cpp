// The older bill window's archive window: the archive window with the
// variant's differences, and its "Chiudi" that leaves the tables open.
#include "archive/archcambiali600.h"

#include "tests/support/archive_test_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

#include <QLabel>

namespace {

using namespace archive::testing;
using bill::testing::find;

// Records 1 to 5 in file order, which the tests use as record numbers: ROSSI MARIO has bills 1 and
// 2, BIANCHI LUCA 3, VERDI ANNA 4. The NERI bill is written already marked deleted, so three
// series and four bills are live.
QList<Bill> treSerie()
{
    const QString ditta = QStringLiteral("Ditta Bianchi Srl");
    return {
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 2, 28), 10000},
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 3, 28), 10000},
        {ditta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 5, 31), 5000},
        {ditta, QStringLiteral("VERDI ANNA"), 3, QDate(2024, 6, 30), 700},
        {ditta, QStringLiteral("NERI"), 4, QDate(2024, 8, 31), 100, {}, false, true},
    };
}

class Archivio600 : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // The 4 marks the NERI series deleted as well, so the opening has one row to remove from
        // each table.
        writeArchive(m_folder, treSerie(), {4});
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, because it works on the session's
        // tables.
        w.reset();
        ArchiveTest::TearDown();
    }
    // Can be called again in one test: the new window is constructed first, then the assignment
    // destroys the previous one, and only then is the new one shown.
    archive::ArchCambiali600 &open()
    {
        w = std::make_unique<archive::ArchCambiali600>();
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), 3000));
        // Getting the focus is what makes the first series current, so a test that went on earlier
        // could see the lists before they are filtered.
        EXPECT_TRUE(forms::testing::waitFor([&] { return w->gotFocusCount() >= 1; }));
        return *w;
    }
    template <typename T = QWidget>
    T *ctl(const char *name) { return find<T>(*w, QString::fromLatin1(name)); }

    std::unique_ptr<archive::ArchCambiali600> w;
};

TEST_F(Archivio600, MostraLeDifferenzeDellaVariante)
{
    open();
    EXPECT_EQ(w->objectName(), QStringLiteral("archcambiali600"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Archivio Cambiali"));
    EXPECT_TRUE(w->options().movable);
    EXPECT_TRUE(ctl<forms::Grid>("Grid1")->cellSelection());
    EXPECT_TRUE(ctl<forms::Grid>("Grid2")->cellSelection());
    EXPECT_EQ(ctl<QLabel>("Label17")->text(), QStringLiteral("Bancainca"));
    for (const char *hidden : {"Text12", "Text13", "Label13", "Label14", "Text3", "Label4"})
        EXPECT_FALSE(ctl(hidden)->isVisible()) << hidden;
    EXPECT_EQ(ctl<forms::Button>("Command2")->text(), QStringLiteral("Stampe"));
    EXPECT_EQ(ctl<forms::Button>("Command3")->text(), QStringLiteral("Prepara la distinta"));
    EXPECT_TRUE(ctl<forms::Button>("Command2")->icon().isNull());
    EXPECT_TRUE(ctl<forms::Button>("Command3")->icon().isNull());
    // The same opening as the archive window: the marked rows gone.
    EXPECT_EQ(cursor(t::archbendeb).recordCount(), 3);
    // Five bills and four series were written; without the marked one of each, 4 and 3 remain.
    EXPECT_EQ(cursor(t::archcambiali).recordCount(), 4);
}

TEST_F(Archivio600, OgniSpostamentoNellaListaSelezionaLaSerie)
{
    open();
    auto *serie = ctl<forms::Grid>("Grid1");
    serie->setFocus();
    // The bills of the first series, listed by the opening itself before any key is pressed.
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2}));
    // The keyboard alone selects: the bills list follows each move.
    QTest::keyClick(serie, Qt::Key_Down);
    // A selection writes its key to `debit`, while the focus writes to `dstdebit`; this value
    // therefore shows that the key press ran the selection.
    EXPECT_EQ(core::globals().debit.trimmed(), QStringLiteral("BIANCHI LUCA"));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{3}));
    QTest::keyClick(serie, Qt::Key_Down);
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{4}));
    QTest::keyClick(serie, Qt::Key_Up);
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{3}));
}

// A move to another column of the same row selects the series too: the key
// globals take it again and its first bill becomes current again.
TEST_F(Archivio600, AncheUnCambioDiColonnaSelezionaLaSerie)
{
    open();
    auto *serie = ctl<forms::Grid>("Grid1");
    auto *cambiali = ctl<forms::Grid>("Grid2");
    serie->setFocus();
    // Down and up again leave ROSSI MARIO current through a selection, not through the opening.
    QTest::keyClick(serie, Qt::Key_Down);   // BIANCHI LUCA
    QTest::keyClick(serie, Qt::Key_Up);     // ROSSI MARIO, bills 1 and 2
    ASSERT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2}));
    cambiali->setFocus();
    QTest::keyClick(cambiali, Qt::Key_Down);
    // Bill 2 must be current here, or the return to bill 1 checked below would prove nothing.
    ASSERT_EQ(cursor(t::archcambiali).recno(), 2);
    core::Globals &g = core::globals();
    // A name no series has: `debit` can only read ROSSI MARIO again if the column move takes the
    // key anew.
    g.debit = QStringLiteral("nessuno");
    serie->setFocus();
    const int colonna = serie->currentIndex().column();
    QTest::keyClick(serie, Qt::Key_Right);
    // Makes sure the key really changed the column, since the row stays the same and nothing else
    // would trigger the selection.
    ASSERT_NE(serie->currentIndex().column(), colonna);
    EXPECT_EQ(g.debit.trimmed(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(cursor(t::archcambiali).recno(), 1);
    // And a click on another cell of the row, as the mouse moves there.
    cambiali->setFocus();
    // Bill 2 is made current once more, so that the click has its own effect to show.
    QTest::keyClick(cambiali, Qt::Key_Down);
    ASSERT_EQ(cursor(t::archcambiali).recno(), 2);
    // Column 0 of the current row: the right arrow has just left the current cell further right,
    // so the click changes the column and not the row.
    const QModelIndex cella = serie->model()->index(serie->currentIndex().row(), 0);
    QTest::mouseClick(serie->viewport(), Qt::LeftButton, {}, serie->visualRect(cella).center());
    EXPECT_EQ(serie->currentIndex().column(), 0);
    EXPECT_EQ(cursor(t::archcambiali).recno(), 1);
}

TEST_F(Archivio600, ChiudiLasciaLeTabelleAperteELaProssimaAperturaLeCompatta)
{
    open();
    // Bill 1 is marked and the mark committed, but the record stays in the file until a pack.
    cursor(t::archcambiali).go(1);
    cursor(t::archcambiali).deleteRow();
    cursor(t::archcambiali).commit();
    ctl<forms::Button>("Command4")->click();
    EXPECT_TRUE(forms::testing::waitFor([&] { return !w->isVisible(); }));
    for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze})
        EXPECT_TRUE(forms::session().isOpen(table)) << table.toStdString();
    EXPECT_EQ(cursor(t::archcambiali).buffering(), tbl::Buffering::Table);
    // The marked row stays until the next opening removes it.
    EXPECT_EQ(cursor(t::archcambiali).recordCount(), 4);
    // The tables are still open from the first window, and this opening packs them: 4 records less
    // the marked one leave 3.
    open();
    EXPECT_EQ(cursor(t::archcambiali).recordCount(), 3);
    ctl<forms::Button>("Command4")->click();
}

} // namespace
