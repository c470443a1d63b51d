// The archive window over a small archive: what it shows, what its status
// fields write and when, the deletion of a series, the debtor search, the
// caption orders and every way of closing it.
#include "archive/archcambiali.h"

#include "tests/support/archive_test_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTimer>

CAMBIALI_TEST_APPLICATION("archive_tests");

namespace {

using namespace archive::testing;
using bill::testing::find;

// Three series: ROSSI MARIO (run 1, three bills, and a VERDI bill of the
// same print run), BIANCHI LUCA (run 2), and ROSSI MARIO again under another
// beneficiary (run 3); plus a series and a bill already marked deleted.
QList<Bill> archivio()
{
    const QString ditta = QStringLiteral("Ditta Bianchi Srl");
    return {
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 2, 28), 10000},                    // 1
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 3, 28), 20000},                    // 2
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 4, 28), 30000},                    // 3
        {ditta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 5, 31), 5000},                    // 4
        {QStringLiteral("Alfa Spa"), QStringLiteral("VERDI ANNA"), 1, QDate(2024, 6, 30), 700},  // 5: run 1 too
        {ditta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 6, 30), 5000},                    // 6
        {QStringLiteral("Alfa Spa"), QStringLiteral("rossi mario"), 3, QDate(2024, 7, 31), 9900}, // 7
        {ditta, QStringLiteral("NERI"), 4, QDate(2024, 8, 31), 100, {}, false, true},             // 8: deleted
    };
}

class ArchiveWindow : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        if (fill)
            writeArchive(m_folder, archivio(), {4});
    }
    void TearDown() override
    {
        w.reset();
        ArchiveTest::TearDown();
    }
    archive::ArchCambiali &open()
    {
        w = std::make_unique<archive::ArchCambiali>();
        forms::testing::MessageScript errors;
        EXPECT_TRUE(w->showWindow());
        for (const forms::Message &m : errors.messages())
            ADD_FAILURE() << m.text.toStdString();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), 3000));
        EXPECT_TRUE(forms::testing::waitFor([&] { return w->gotFocusCount() >= 1; }));
        return *w;
    }
    forms::Grid *series() { return find<forms::Grid>(*w, QStringLiteral("Grid1")); }
    forms::Grid *bills() { return find<forms::Grid>(*w, QStringLiteral("Grid2")); }
    template <typename T = QWidget>
    T *ctl(const char *name) { return find<T>(*w, QString::fromLatin1(name)); }
    void clickRow(forms::Grid *g, int row)
    {
        const QRect r = g->visualRect(g->model()->index(row, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickCaption(forms::Grid *g, int column)
    {
        QHeaderView *h = g->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }
    QString text(const char *name) { return ctl<QLineEdit>(name)->text().trimmed(); }

    bool fill = true;
    std::unique_ptr<archive::ArchCambiali> w;
};

TEST_F(ArchiveWindow, OpensOnTheFirstSeriesWithMarkedRowsRemovedAndTheTablesHeldAsTheOthersNeedThem)
{
    open();
    tbl::Session &s = forms::session();
    // The marked series and bill are gone from the files before anything shows.
    EXPECT_EQ(cursor(t::archbendeb).recordCount(), 3);
    EXPECT_EQ(cursor(t::archcambiali).recordCount(), 7);
    for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze})
        EXPECT_TRUE(cursor(table).isExclusive()) << table.toStdString();
    EXPECT_EQ(cursor(t::archcambiali).buffering(), tbl::Buffering::Table);
    EXPECT_EQ(cursor(t::archbendeb).buffering(), tbl::Buffering::Table);
    EXPECT_EQ(cursor(t::stascadenze).buffering(), tbl::Buffering::None);
    // The first series in record order, its key in the dst globals, its
    // bills (not VERDI's of the same run) in the list, and its first bill current.
    const core::Globals &g = core::globals();
    EXPECT_EQ(g.dstdebit.trimmed(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(g.dstbenef.trimmed(), QStringLiteral("Ditta Bianchi Srl"));
    EXPECT_EQ(g.dstcodcamb, runTime(1));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(bills()->model()->rowCount(), 3);
    EXPECT_EQ(cursor(t::archcambiali).recno(), 1);
    EXPECT_EQ(text("Text2"), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(text("Text5"), QStringLiteral("28/02/2024"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Archivio Cambiali"));
    EXPECT_EQ(w->objectName(), t::archcambiali);
    EXPECT_TRUE(s.settings().deletedHidden);
}

TEST_F(ArchiveWindow, AClickOnASeriesSelectsItAndACaptionClickOnlyOrdersTheList)
{
    open();
    clickRow(series(), 1);   // BIANCHI LUCA
    const core::Globals &g = core::globals();
    EXPECT_EQ(g.debit.trimmed(), QStringLiteral("BIANCHI LUCA"));
    EXPECT_EQ(g.codcamb, runTime(2));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{4, 6}));
    EXPECT_EQ(cursor(t::archcambiali).recno(), 4);
    EXPECT_EQ(text("Text7"), QStringLiteral("BIANCHI LUCA"));

    // "Debitore": name order, its first row current (BIANCHI), bills untouched.
    clickRow(series(), 2);
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{7}));
    clickCaption(series(), 1);
    EXPECT_EQ(cursor(t::archbendeb).order(), core::indici::nomedeb);
    EXPECT_EQ(cursor(t::archbendeb).recno(), 2);
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{7}));
    EXPECT_EQ(cursor(t::archcambiali).recno(), 7);
    // "Beneficiario": by beneficiary; "Importo" does nothing.
    clickCaption(series(), 0);
    EXPECT_EQ(cursor(t::archbendeb).order(), core::indici::benef);
    EXPECT_EQ(cursor(t::archbendeb).recno(), 3);   // Alfa Spa
    clickCaption(series(), 2);
    EXPECT_EQ(cursor(t::archbendeb).order(), core::indici::benef);
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{7}));
}

TEST_F(ArchiveWindow, StatusFieldsReachTheFileAtTheirCommitPointsAndTheListShowsThem)
{
    open();
    clickRow(bills(), 1);   // bill 2
    ASSERT_EQ(cursor(t::archcambiali).recno(), 2);
    auto *incassata = ctl<forms::CheckBox>("Check1");
    QTest::mouseClick(incassata, Qt::LeftButton, {}, QPoint(8, incassata->height() / 2));
    EXPECT_EQ(onDisk(t::archcambiali, 2, f::incasso), QStringLiteral("T")) << "a click commits at once";
    EXPECT_TRUE(bills()->model()->index(1, 4).data(Qt::CheckStateRole).toInt() == Qt::Checked
                || bills()->model()->index(1, 4).data(Qt::DisplayRole).toBool());
    auto *protestata = ctl<forms::CheckBox>("Check2");
    QTest::mouseClick(protestata, Qt::LeftButton, {}, QPoint(8, protestata->height() / 2));
    EXPECT_EQ(onDisk(t::archcambiali, 2, f::protesto), QStringLiteral("T"));

    // The text and date boxes commit when they are left.
    struct Caso {
        const char *box;
        const char *typed;
        QString field;
        const char *expected;
    };
    const Caso casi[] = {
        {"Text16", "Banca Sella", f::bancainca, "Banca Sella"},
        {"Text15", "15032024", f::dataincpro, "20240315"},
        {"Text17", "01022024", f::datapresen, "20240201"},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.box);
        QLineEdit *box = ctl<QLineEdit>(k.box);
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(forms::testing::waitFor([&] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(k.typed));
        QApplication::processEvents();
        EXPECT_EQ(onDisk(t::archcambiali, 2, k.field), QString()) << "not before it is left";
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(onDisk(t::archcambiali, 2, k.field), QString::fromLatin1(k.expected));
    }
    // At most 50 characters of the bank.
    QLineEdit *banca = ctl<QLineEdit>("Text16");
    banca->setFocus(Qt::TabFocusReason);
    banca->selectAll();
    QTest::keyClicks(banca, QString(60, QLatin1Char('x')));
    EXPECT_EQ(banca->text().size(), 50);
}

TEST_F(ArchiveWindow, DeletingASeriesAsksWithNoAsDefaultAndTakesEveryBillOfItsPrintRun)
{
    open();
    forms::testing::MessageScript boxes;
    ctl<forms::Button>("Command1")->click();   // unanswered: the default, No
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Hai scelto di cancellare questa serie di cambiali"));
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("Le cambiali selezionate saranno eliminate definitivamente - Vuoi continuare? "));
    EXPECT_EQ(boxes.last().defaultAnswer, forms::Answer::No);
    EXPECT_EQ(cursor(t::archbendeb).count(), 3);

    boxes.answer(forms::Answer::Yes);
    ctl<forms::Button>("Command1")->click();
    // Hidden at once: the series list lost ROSSI MARIO of run 1, the bills
    // list (still on it) is empty, and VERDI's bill of the same run went too.
    EXPECT_EQ(cursor(t::archbendeb).count(), 2);
    EXPECT_EQ(bills()->model()->rowCount(), 0);
    EXPECT_EQ(cursor(t::archcambiali).count(true), 3);   // 4, 6, 7
    EXPECT_TRUE(cursor(t::archcambiali).isDeletedAt(5)) << "VERDI ANNA, same print run";

    // Closed and reopened: no row of it in either file (another reader).
    ctl<forms::Button>("Command4")->click();
    EXPECT_FALSE(forms::session().isOpen(t::archcambiali));
    const QStringList header = dbfread(m_folder, t::archbendeb, {f::deb_nome});
    EXPECT_EQ(header, (QStringList{QStringLiteral("BIANCHI LUCA"), QStringLiteral("rossi mario")}));
    const QStringList rows = dbfread(m_folder, t::archcambiali, {f::deb_nome, f::imp_cifre});
    EXPECT_EQ(rows, (QStringList{QStringLiteral("BIANCHI LUCA|50.0"), QStringLiteral("BIANCHI LUCA|50.0"),
                                 QStringLiteral("rossi mario|99.0")}));
}

// After a deletion the series that followed it in the list is current, and
// no bill is: the status fields are disabled, so a tick reaches no row, and
// least of all a deleted one. With none following, nothing is current.
TEST_F(ArchiveWindow, AfterADeletionTheNextSeriesIsCurrentAndATickReachesNoDeletedBill)
{
    open();
    clickRow(bills(), 1);   // bill 2 of ROSSI MARIO, run 1
    ASSERT_EQ(cursor(t::archcambiali).recno(), 2);
    const char *const status[] = {"Check1", "Check2", "Text15", "Text16", "Text17"};
    struct Caso {
        const char *nome;
        int serie;                // the row of the series list deleted
        QString dopo;             // the debtor of the series current after it
        std::vector<int> cancellate;   // its bills, marked deleted
    };
    const Caso casi[] = {
        {"first of three", 0, QStringLiteral("BIANCHI LUCA"), {1, 2, 3, 5}},
        {"last of the list", 1, QString(), {7}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        clickRow(series(), c.serie);
        ASSERT_FALSE(cursor(t::archcambiali).eof());
        forms::testing::MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        ctl<forms::Button>("Command1")->click();
        EXPECT_EQ(text("Text2"), c.dopo);
        EXPECT_EQ(cursor(t::archbendeb).eof(), c.dopo.isEmpty());
        EXPECT_TRUE(cursor(t::archcambiali).eof()) << "no bill current";
        EXPECT_EQ(text("Text7"), QString());
        for (const char *name : status)
            EXPECT_FALSE(ctl(name)->isEnabled()) << name;
        auto *incassata = ctl<forms::CheckBox>("Check1");
        QTest::mouseClick(incassata, Qt::LeftButton, {}, QPoint(8, incassata->height() / 2));
        for (int r : c.cancellate) {
            EXPECT_TRUE(cursor(t::archcambiali).isDeletedAt(r)) << r;
            EXPECT_FALSE(cursor(t::archcambiali).valueAt(r, cursor(t::archcambiali).fieldIndex(f::incasso)).toBool())
                << "ticked into deleted bill " << r;
            EXPECT_EQ(onDisk(t::archcambiali, r, f::incasso), QStringLiteral("F")) << r;
        }
        EXPECT_FALSE(cursor(t::archcambiali).hasPending());
    }
}

TEST_F(ArchiveWindow, TheDebtorSearchSelectsWhatItFindsAndLeavesNothingCurrentOnAMiss)
{
    open();
    auto *box = ctl<forms::SearchBox>("Text3");
    EXPECT_TRUE(box->isShowingHint());
    EXPECT_EQ(box->text(), QStringLiteral("Inserire il debitore..."));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->text(), QString());
    QTest::keyClicks(box, QStringLiteral(" bian"));
    EXPECT_EQ(core::globals().debit.trimmed(), QStringLiteral("BIANCHI LUCA"));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{4, 6}));
    EXPECT_EQ(text("Text2"), QStringLiteral("BIANCHI LUCA"));
    // Another letter: the search runs again from the first in name order;
    // ROSSI MARIO of run 1 is the first archived of its two series.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("ros"));
    EXPECT_EQ(cursor(t::archbendeb).recno(), 1);
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2, 3}));

    forms::session().settings().exact = false;
    QTest::keyClicks(box, QStringLiteral("z"));   // "rosz"
    EXPECT_TRUE(cursor(t::archbendeb).eof());
    EXPECT_EQ(text("Text1"), QString());
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2, 3})) << "the bills list does not change";
    EXPECT_TRUE(forms::session().settings().exact);
    // No series current: deleting asks, then deletes nothing.
    forms::testing::MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    ctl<forms::Button>("Command1")->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(cursor(t::archbendeb).count(), 3);
    EXPECT_EQ(cursor(t::archcambiali).count(true), 7);
}

TEST_F(ArchiveWindow, GettingTheFocusBackMakesTheFirstSeriesCurrentAndMovesAHiddenBill)
{
    open();
    clickRow(series(), 1);
    clickRow(bills(), 1);   // bill 6
    ASSERT_EQ(cursor(t::archcambiali).recno(), 6);
    // The printouts window opens from "Stampe" and is left with its "Chiudi".
    QTimer::singleShot(200, [] {
        if (auto *stampe = qobject_cast<forms::Window *>(QApplication::activeModalWidget()))
            find<forms::Button>(*stampe, QStringLiteral("Command5"))->click();
    });
    ctl<forms::Button>("Command2")->click();
    ASSERT_TRUE(forms::testing::waitFor([&] { return w->gotFocusCount() >= 2; }));
    EXPECT_EQ(core::globals().dstcodcamb, runTime(1));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2, 3}));
    // The bill current before is not in the list any more: the series' first is.
    EXPECT_EQ(cursor(t::archcambiali).recno(), 1);
    EXPECT_EQ(text("Text5"), QStringLiteral("28/02/2024"));
}

TEST_F(ArchiveWindow, EveryWayOfClosingPacksAndClosesTheThreeTables)
{
    enum Way { Button, Escape, WindowClose };
    for (Way way : {Button, Escape, WindowClose}) {
        SCOPED_TRACE(int(way));
        open();
        QSignalSpy closing(w.get(), &archive::ArchCambiali::chiusuraInCorso);
        // A tick, then out at once: committed, and the marked rows packed away.
        auto *incassata = ctl<forms::CheckBox>("Check1");
        const bool ticked = !incassata->isChecked();
        QTest::mouseClick(incassata, Qt::LeftButton, {}, QPoint(8, incassata->height() / 2));
        cursor(t::archcambiali).go(cursor(t::archcambiali).recordCount());
        cursor(t::archcambiali).deleteRow();
        cursor(t::archcambiali).commit();
        const int before = cursor(t::archcambiali).recordCount();
        if (way == Button)
            ctl<forms::Button>("Command4")->click();
        else if (way == Escape)
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else
            w->close();   // the window manager's close: the handler runs just after
        EXPECT_TRUE(forms::testing::waitFor([&] { return closing.count() == 1; }));
        EXPECT_FALSE(w->isVisible());
        for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze})
            EXPECT_FALSE(forms::session().isOpen(table)) << table.toStdString();
        EXPECT_EQ(tbl::DbfFile::open(QDir(m_folder).filePath(t::archcambiali + QStringLiteral(".dbf")),
                                     {.lock = tbl::LockMode::Shared, .readOnly = true})
                      ->recordCount(),
                  before - 1);
        // Reopened: the column "Inc." shows the tick.
        open();
        EXPECT_EQ(cursor(t::archcambiali).get(f::incasso).toBool(), ticked);
        EXPECT_EQ(bills()->model()->index(0, 4).data(Qt::CheckStateRole).toInt(),
                  int(ticked ? Qt::Checked : Qt::Unchecked));
        ctl<forms::Button>("Command4")->click();
    }
}

class EmptyArchiveWindow : public ArchiveWindow {
protected:
    void SetUp() override
    {
        fill = false;
        ArchiveWindow::SetUp();
    }
};

TEST_F(EmptyArchiveWindow, ShowsEmptyListsAndBlankFieldsAndDeletesNothing)
{
    open();
    EXPECT_EQ(series()->model()->rowCount(), 0);
    EXPECT_EQ(bills()->model()->rowCount(), 0);
    EXPECT_EQ(text("Text1"), QString());
    EXPECT_EQ(text("Text7"), QString());
    EXPECT_FALSE(ctl<QWidget>("Check1")->isEnabled()) << "no bill to tick";
    forms::testing::MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    ctl<forms::Button>("Command1")->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.errorCount(), 0);
    clickRow(series(), 0);
    ctl<forms::Button>("Command4")->click();
    EXPECT_FALSE(forms::session().isOpen(t::archbendeb));
}

TEST_F(ArchiveWindow, PrepareBordereauOnlyAsksForIt)
{
    open();
    QSignalSpy asked(w.get(), &archive::ArchCambiali::preparaDistintaRichiesta);
    ctl<forms::Button>("Command3")->click();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(w->isVisible());
}

} // namespace
