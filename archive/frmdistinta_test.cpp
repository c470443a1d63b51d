// The bordereau window opened from the archive window over a small archive:
// marking, presenting and undoing, the bordereau lines with their numbers
// and totals, the bank and date of presentation, the three printouts, and
// the archive window closing under it.
#include "archive/frmdistinta.h"

#include "archive/archcambiali.h"
#include "tests/support/archive_test_support.h"
#include "tests/support/print_window_test_support.h"
#include "core/avvio.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalSpy>

namespace {

using namespace archive::testing;
using bill::testing::find;

const QString kDitta = QStringLiteral("Ditta Bianchi Srl");

// ROSSI MARIO (run 1, three bills), BIANCHI LUCA (run 2, two bills).
QList<Bill> archivio()
{
    // Position in this list gives the record number the tests use, counted from 1. Amounts are in
    // hundredths: 10000 is read back from the bordereau as 100.0. The first series is not in
    // due-date order (April, February, March), and the print tests depend on that to tell record
    // order from date order.
    return {
        {kDitta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 4, 28), 10000},    // 1
        {kDitta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 2, 28), 20000},    // 2
        {kDitta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 3, 28), 30000},    // 3
        {kDitta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 1, 31), 5000},    // 4
        {kDitta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 6, 30), 7050},    // 5
    };
}

// Fixture that puts a live archive window over small tables on disk and opens the bordereau from
// it. The helpers act through mouse and key events or button clicks, so the windows' own handlers
// do the work, and the results are mostly read back from the files rather than from the open
// cursors. A change that sits only in a buffer therefore fails the tests.
class Bordereau : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        core::installVariableResolver(forms::session());
        // The script answers message boxes in place of a user, so it has to exist before a window
        // can ask anything. One queued answer serves one question; a question with no answer
        // queued gets its default, which is No for the questions asked here.
        errors = std::make_unique<forms::testing::MessageScript>();
        if (fill)
            writeArchive(m_folder, archivio());
        // `config` as the bill window holds it under the archive window.
        core::apriTabella(forms::session(), t::config, t::config, tbl::OpenMode::Shared)
            .setBuffering(tbl::Buffering::Table);
        archivio_ = std::make_unique<archive::ArchCambiali>();
        archive::collegaDistinta(*archivio_);
        ASSERT_TRUE(archivio_->showWindow());
        // The archive window selects its first series when it gets the focus. Waiting for that
        // here keeps a late focus event from moving the current rows after the test has begun.
        ASSERT_TRUE(forms::testing::waitFor([&] { return archivio_->gotFocusCount() >= 1; }));
        if (!fill)
            return;
        // Domicile codes as the bill window stores them: bill 1 with a
        // five-digit ABI, bill 4 with none.
        tbl::Cursor &c = cursor(t::archcambiali);
        // Only bill 1 gets ABI 05034; bills 2, 3 and 5 share 01005. The print test counts on this
        // when it expects 05034 exactly once on the page.
        c.setAt(1, c.fieldIndex(f::abi), text::Value(QStringLiteral("05034")));
        c.setAt(1, c.fieldIndex(f::cab), text::Value(QStringLiteral("03200")));
        c.setAt(1, c.fieldIndex(f::dom_cap), text::Value(QStringLiteral("00186")));
        c.setAt(1, c.fieldIndex(f::dom_citta), text::Value(QStringLiteral("Piazza Garibaldi 3")));
        for (int r : {2, 3, 5}) {
            c.setAt(r, c.fieldIndex(f::abi), text::Value(QStringLiteral("01005")));
            c.setAt(r, c.fieldIndex(f::cab), text::Value(QStringLiteral("12345")));
        }
        c.commit();
    }
    void TearDown() override
    {
        // The dialog runner is static and outlives the test, while the runners set below capture
        // test locals by reference. Clearing it here keeps a dead reference from being called by a
        // later test, even when the test body stopped early on a failed assertion.
        report::Printers::setDialogRunner({});
        // The order matters: the windows go first, while the message script and the tables are
        // still there, so an error raised during their destruction is still collected. Only then
        // are the messages checked, the script dropped and the tables taken down by the base
        // fixture.
        archivio_.reset();
        for (const forms::Message &m : errors->messages())
            if (m.kind == forms::Message::Kind::Error)
                ADD_FAILURE() << "error: " << m.text.toStdString();
        errors.reset();
        ArchiveTest::TearDown();
    }
    // The bordereau is looked up as a child of the archive window on each call, not cached,
    // because it is destroyed when it closes. The result is null before the first open and after a
    // close.
    archive::FrmDistinta *bordereau() { return archivio_->findChild<archive::FrmDistinta *>(); }
    archive::FrmDistinta &open()
    {
        // The focus count is taken before the click and has to grow, so the wait also works on a
        // window that was opened earlier and already has a count above zero. By the time this
        // returns, the focus handler has set the date and the first series.
        const int before = bordereau() ? bordereau()->gotFocusCount() : 0;
        find<forms::Button>(*archivio_, QStringLiteral("Command3"))->click();
        archive::FrmDistinta *d = bordereau();
        EXPECT_NE(d, nullptr);
        EXPECT_TRUE(forms::testing::waitFor([&] { return d->isVisible() && d->gotFocusCount() > before; }));
        return *d;
    }
    template <typename T = QWidget>
    T *ctl(const char *name) { return find<T>(*bordereau(), QString::fromLatin1(name)); }
    void clickRow(const char *grid, int row)
    {
        // Rows count from 0 while record numbers count from 1, so row 1 of the bills list under
        // the first series is bill 2. On an empty grid the index is invalid and its rectangle
        // empty, so the click lands in the viewport but on no row.
        auto *g = ctl<forms::Grid>(grid);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
    }
    void clickMark()
    {
        auto *box = ctl<forms::CheckBox>("Check1");
        // A check box reacts only inside its indicator and label, and its widget can be much wider
        // than both. Eight pixels from the left edge falls on the indicator, where the centre of
        // the widget might miss.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    void typeInto(const char *name, const QString &typed)
    {
        // Selecting the old text makes the typed keys replace it. The closing Tab moves the focus
        // out, and leaving the box is what stores the bank; without it the value would remain
        // typed but unsaved.
        QLineEdit *box = ctl<QLineEdit>(name);
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(forms::testing::waitFor([&] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // "Prepara la distinta", confirmed.
    void prepare()
    {
        // The answer is queued before the click because the click does not return until the
        // question has been answered.
        errors->answer(forms::Answer::Yes);
        ctl<forms::Button>("Command1")->click();
    }
    // The bordereau lines as another program reads them: "numprogr|cmbimporto|sommaval".
    QStringList lines() { return dbfread(m_folder, t::distinta, {f::numprogr, f::cmbimporto, f::sommaval}); }
    // State of a bill on disk: "inpresent presentato".
    QString state(int recno)
    {
        // Two letters, marked then presented: FF is an untouched bill, TF one marked for the next
        // bordereau, FT one already presented. Preparing turns TF into FT, and TT must not occur.
        return onDisk(t::archcambiali, recno, f::inpresent) + onDisk(t::archcambiali, recno, f::presentato);
    }

    // Read once, during SetUp, so a derived fixture has to change it before calling the base
    // SetUp.
    bool fill = true;
    // Members are destroyed in reverse order, which would drop the message script before the
    // window. TearDown resets both by hand to get the opposite order.
    std::unique_ptr<archive::ArchCambiali> archivio_;
    std::unique_ptr<forms::testing::MessageScript> errors;
};

// The same windows over tables without bills. It covers the paths where there is no current series
// or bill to work on.
class EmptyBordereau : public Bordereau {
protected:
    void SetUp() override
    {
        fill = false;
        Bordereau::SetUp();
    }
};

TEST_F(EmptyBordereau, NoSeriesNoBillToMarkAndNoLineFromAPreparation)
{
    open();
    EXPECT_EQ(ctl<forms::Grid>("Grid1")->model()->rowCount(), 0);
    EXPECT_EQ(ctl<forms::Grid>("Grid2")->model()->rowCount(), 0);
    EXPECT_FALSE(ctl<QWidget>("Check1")->isEnabled()) << "no bill to mark";
    clickRow("Grid1", 0);
    // The question is answered Yes, so the preparation really runs over an empty archive. Both the
    // file and the open table are then checked for lines.
    prepare();
    EXPECT_EQ(lines(), QStringList());
    EXPECT_EQ(cursor(t::distinta).count(true), 0);
}

TEST_F(Bordereau, OpensOverTheArchiveTablesWithTodayTheStoredBankAndTheFirstSeries)
{
    // The stored name is padded with blanks and has to be in place before the window opens, since
    // the bank box is filled from it at that point. The box is expected to show it trimmed.
    cursor(t::config).setAt(core::config::kBancaDistinta, cursor(t::config).fieldIndex(f::descriz),
                            text::Value(QStringLiteral("  Banca Sella  ")));
    cursor(t::config).commit();
    archive::FrmDistinta &d = open();
    EXPECT_EQ(d.objectName(), QStringLiteral("frmdistinta"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Gestione Distinta"));
    EXPECT_FALSE(d.isModal());
    EXPECT_TRUE(cursor(t::distinta).isExclusive());
    EXPECT_EQ(ctl<QLineEdit>("Text15")->text(), QStringLiteral("Banca Sella"));
    EXPECT_EQ(ctl<QLineEdit>("Text16")->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The global holds the key of the series on show and the bills list follows it: the key of run
    // 1 goes with bills 1, 2 and 3. The two are checked together because one without the other
    // would leave marks going to the wrong series.
    EXPECT_EQ(core::globals().dstcodcamb, runTime(1));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cursor(t::archcambiali).recno(), 1);
    auto *combo = ctl<forms::ComboBox>("Combo1");
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Modello 3"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(ctl<forms::Button>("Command4")->toolTip(), QStringLiteral("Stampa"));
    EXPECT_EQ(ctl<forms::Button>("Command5")->toolTip(), QStringLiteral("Anteprima"));
    EXPECT_FALSE(ctl<forms::ComboBox>("Combo1")->isEditable());

    // "Prepara Distinta" again: the same window, not a second one.
    find<forms::Button>(*archivio_, QStringLiteral("Command3"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(archivio_->findChildren<archive::FrmDistinta *>().size(), 1);
}

TEST_F(Bordereau, MarkedBillsOfEverySeriesBecomeNumberedLinesWithTheTotalOfAllInEveryRow)
{
    open();
    // Blanks around the typed name are dropped before it is stored, and the trimmed name is what
    // later reaches the bills and the lines.
    typeInto("Text15", QStringLiteral("  Banca Sella "));
    EXPECT_EQ(onDisk(t::config, core::config::kBancaDistinta, f::descriz), QStringLiteral("Banca Sella"));
    // Only the digits are typed and the box supplies the separators: 15032024 becomes 15/03/2024,
    // found on disk as 20240315.
    typeInto("Text16", QStringLiteral("15032024"));
    // Bills 1 and 2 of ROSSI, then bill 4 of BIANCHI.
    clickMark();
    EXPECT_EQ(state(1), QStringLiteral("TF")) << "the mark is written at once";
    clickRow("Grid2", 1);
    clickMark();
    clickRow("Grid1", 1);
    ASSERT_EQ(shown(t::archcambiali), (std::vector<int>{4, 5}));
    // The marking click toggles the current bill. Three clicks on bill 4 take it from FF to TF,
    // back to FF and again to TF, so it ends up marked for the preparation below.
    clickMark();
    // Unmarked again and marked again: the box follows the bill.
    clickMark();
    EXPECT_EQ(state(4), QStringLiteral("FF"));
    clickMark();
    EXPECT_TRUE(ctl<forms::CheckBox>("Check1")->isChecked());
    clickRow("Grid2", 1);
    EXPECT_FALSE(ctl<forms::CheckBox>("Check1")->isChecked()) << "bill 5 is not marked";

    // Asked first; No does nothing.
    ctl<forms::Button>("Command1")->click();
    ASSERT_GE(errors->count(), 1);
    EXPECT_EQ(errors->last().title, QStringLiteral("Hai scelto di preparare e stampare la distinta"));
    EXPECT_EQ(errors->last().text,
              QStringLiteral("La banca di e la data di presentazione sono corretti - Vuoi continuare?"));
    EXPECT_EQ(errors->last().defaultAnswer, forms::Answer::No);
    EXPECT_EQ(lines(), QStringList());

    prepare();
    EXPECT_EQ(lines(), (QStringList{"1|100.0|350.0", "2|200.0|350.0", "3|50.0|350.0"}));
    for (int r : {1, 2, 4}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(state(r), QStringLiteral("FT"));
        EXPECT_EQ(onDisk(t::archcambiali, r, f::datapresen), QStringLiteral("20240315"));
        EXPECT_EQ(onDisk(t::archcambiali, r, f::bancainca), QStringLiteral("Banca Sella"));
    }
    EXPECT_EQ(state(3), QStringLiteral("FF"));
    const QStringList rows = dbfread(m_folder, t::distinta,
                                     {f::cmbpiazza, f::cmbscadenz, f::cmbdebitor, f::banca, f::datapres, f::domcap,
                                      f::domcitta});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringLiteral("ABI: 05034     CAB: 03200|2024-04-28|ROSSI MARIO|Banca Sella|2024-03-15|00186|"
                                      "Piazza Garibaldi 3"));
    // A missing code keeps its width as blanks. After "ABI:" come one blank, five for the empty
    // code and five before "CAB:", eleven in all, so the columns line up with those of a bill that
    // has codes.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("ABI:           CAB:|2024-01-31|BIANCHI LUCA|"))) << rows[2].toStdString();
    // The series on show and its first bill are current again, not the
    // last bill the preparation visited.
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{4, 5}));
    EXPECT_EQ(cursor(t::archcambiali).recno(), 4);

    // One more: numbered on, every line with the total of all four.
    clickRow("Grid1", 0);
    clickRow("Grid2", 2);
    clickMark();
    prepare();
    EXPECT_EQ(lines(), (QStringList{"1|100.0|650.0", "2|200.0|650.0", "3|50.0|650.0", "4|300.0|650.0"}));
    // Nothing marked: no line, the same total written again.
    prepare();
    EXPECT_EQ(lines().size(), 4);
    EXPECT_EQ(lines().last(), QStringLiteral("4|300.0|650.0"));
    for (int r = 1; r <= 5; ++r)
        EXPECT_NE(state(r), QStringLiteral("TT")) << r;
}

TEST_F(Bordereau, APresentedBillIsMarkedAgainOnlyAfterTheQuestionAndKeepsItsLine)
{
    open();
    typeInto("Text15", QStringLiteral("Banca Sella"));
    clickMark();
    prepare();
    ASSERT_EQ(state(1), QStringLiteral("FT"));
    ASSERT_EQ(cursor(t::archcambiali).recno(), 1);
    EXPECT_FALSE(ctl<forms::CheckBox>("Check1")->isChecked());

    // No (the default): nothing changes and the box is clear.
    errors->clear();
    // The mouse click by itself would tick the box. After a No the window has to put it back,
    // otherwise it would show a mark that the bill on disk does not have.
    clickMark();
    ASSERT_EQ(errors->count(), 1);
    EXPECT_EQ(errors->last().title, QStringLiteral("ATTENZIONE!"));
    EXPECT_EQ(errors->last().text, QStringLiteral("Questa cambiale risulta già presentata in banca!\n"
                                                  "Si desidera anullare la presentazione precedente?"));
    EXPECT_EQ(errors->last().defaultAnswer, forms::Answer::No);
    EXPECT_EQ(state(1), QStringLiteral("FT"));
    EXPECT_FALSE(ctl<forms::CheckBox>("Check1")->isChecked());

    // Yes does two things in one click: it undoes the presentation, emptying bank and date, and
    // marks the bill again. The state goes straight from FT to TF.
    errors->answer(forms::Answer::Yes);
    clickMark();
    EXPECT_EQ(state(1), QStringLiteral("TF"));
    EXPECT_EQ(onDisk(t::archcambiali, 1, f::bancainca), QString());
    EXPECT_EQ(onDisk(t::archcambiali, 1, f::datapresen), QString());
    EXPECT_TRUE(ctl<forms::CheckBox>("Check1")->isChecked());
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lines().size(), 1) << "its line stays";
    // Presented again: two lines for it.
    prepare();
    // Undoing a presentation does not remove the earlier line, so the same bill now stands twice
    // in the bordereau and counts twice in the total: 100 + 100 = 200.
    EXPECT_EQ(lines(), (QStringList{"1|100.0|200.0", "2|100.0|200.0"}));
}

TEST_F(Bordereau, TheLinesAreShownOnRequestAndEmptiedAfterTheQuestionAndNumberingStartsAgain)
{
    open();
    clickMark();
    prepare();
    // The picture goes to the folder named by CAMBIALI_SCREENS, or to the test's own folder when
    // that is not set, so the save is checked in both cases.
    EXPECT_TRUE(bordereau()->grab().save(
        QDir(qEnvironmentVariable("CAMBIALI_SCREENS", m_folder)).filePath(QStringLiteral("frmdistinta.png"))));
    auto *toggle = ctl<forms::Button>("Command2");
    EXPECT_EQ(toggle->text(), QStringLiteral("Visualizza Distinta Esistente"));
    EXPECT_FALSE(ctl<forms::Grid>("Grid3")->isVisible());
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Nascondi Distinta"));
    EXPECT_TRUE(ctl<forms::Grid>("Grid3")->isVisible());
    EXPECT_FALSE(ctl<forms::Grid>("Grid1")->isVisible());
    EXPECT_FALSE(ctl<forms::Grid>("Grid2")->isVisible());
    EXPECT_EQ(ctl<forms::Grid>("Grid3")->model()->rowCount(), 1);
    EXPECT_TRUE(ctl<forms::Button>("Command1")->isVisible()) << "the other controls stay";
    const QString shots = qEnvironmentVariable("CAMBIALI_SCREENS", m_folder);
    EXPECT_TRUE(bordereau()->grab().save(QDir(shots).filePath(QStringLiteral("frmdistinta_righe.png"))));

    ctl<forms::Button>("Command3")->click();   // unanswered: No
    EXPECT_EQ(errors->last().title, QStringLiteral("Hai scelto di eliminare i dati dalla distinta esistente "));
    EXPECT_EQ(errors->last().text, QStringLiteral("Vuoi continuare?"));
    EXPECT_EQ(lines().size(), 1);
    errors->answer(forms::Answer::Yes);
    ctl<forms::Button>("Command3")->click();
    EXPECT_EQ(lines(), QStringList());
    EXPECT_EQ(ctl<forms::Grid>("Grid3")->model()->rowCount(), 0);
    // The table stays open and is used again by the next preparation, so it has to come out of the
    // emptying with the same buffering it had before.
    EXPECT_EQ(cursor(t::distinta).buffering(), tbl::Buffering::Table);
    EXPECT_EQ(state(1), QStringLiteral("FT")) << "the bill stays presented";

    // An empty bordereau prints and previews nothing.
    int dialogs = 0;
    // No real dialog opens while this runner is set; it only counts and cancels. The empty check
    // comes before everything else: the two buttons give one message each, with neither the print
    // question nor a dialog.
    report::Printers::setDialogRunner([&](QDialog &) { ++dialogs; return int(QDialog::Rejected); });
    errors->clear();
    ctl<forms::Button>("Command4")->click();
    ctl<forms::Button>("Command5")->click();
    ASSERT_EQ(errors->count(), 2);
    for (const forms::Message &m : errors->messages()) {
        EXPECT_EQ(m.text, QStringLiteral("La distinta è vuota, inserire gli effetti desiderati e riprovare."));
        EXPECT_EQ(m.title, QStringLiteral("Attenzione!"));
    }
    EXPECT_EQ(dialogs, 0);

    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Visualizza Distinta Esistente"));
    EXPECT_TRUE(ctl<forms::Grid>("Grid1")->isVisible());
    clickRow("Grid2", 1);
    clickMark();
    prepare();
    // Bill 1 is still presented and not marked, so only bill 2 is taken. With the old lines gone,
    // the number starts from 1 and the total is that of bill 2 alone.
    EXPECT_EQ(lines(), QStringList{"1|200.0|200.0"});
}

// Switching to the bordereau view and back moves none of the other
// controls: each stays where it was, with its size, in both views.
TEST_F(Bordereau, TheOtherControlsStayWhereTheyAreInBothViews)
{
    archive::FrmDistinta &d = open();
    clickMark();
    prepare();
    const QStringList grids{QStringLiteral("Grid1"), QStringLiteral("Grid2"), QStringLiteral("Grid3")};
    // Maps each visible named control to its place and size relative to the window, for example
    // "10,20 80x25". Pending events are processed first so that a layout change just requested has
    // taken effect. The three grids are left out because they are what the switch replaces.
    auto posti = [&] {
        QApplication::processEvents();
        QMap<QString, QString> out;
        for (QWidget *w : d.findChildren<QWidget *>()) {
            if (w->objectName().isEmpty() || grids.contains(w->objectName()) || !w->isVisible())
                continue;
            // Also skips the inner parts of the grids, such as viewports and headers, whose parent
            // is a scroll area or one of the named grids. They come and go with their grid and
            // would otherwise be reported as moved.
            if (qobject_cast<QAbstractScrollArea *>(w->parentWidget()) || w->parentWidget() != w->window()
                && !w->parentWidget()->objectName().isEmpty() && grids.contains(w->parentWidget()->objectName()))
                continue;
            const QPoint at = w->mapTo(&d, QPoint(0, 0));
            out.insert(w->objectName(),
                       QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height()));
        }
        return out;
    };
    const QMap<QString, QString> elenchi = posti();
    ASSERT_TRUE(elenchi.contains(QStringLiteral("Command1")));
    ASSERT_TRUE(elenchi.contains(QStringLiteral("Text15")));
    const QSize finestra = d.size();
    auto *toggle = ctl<forms::Button>("Command2");
    toggle->click();
    ASSERT_TRUE(ctl<forms::Grid>("Grid3")->isVisible());
    const QMap<QString, QString> distinta = posti();
    // A control that is absent from the second map yields an empty string, so one that got hidden
    // fails just like one that moved.
    for (auto it = elenchi.begin(); it != elenchi.end(); ++it)
        EXPECT_EQ(distinta.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString()
                                                                                  << " in the bordereau view";
    EXPECT_EQ(d.size(), finestra);
    // The lines take the place of the two lists.
    const QRect lista1(ctl<QWidget>("Grid1")->mapTo(&d, QPoint(0, 0)), ctl<QWidget>("Grid1")->size());
    const QRect righe(ctl<QWidget>("Grid3")->mapTo(&d, QPoint(0, 0)), ctl<QWidget>("Grid3")->size());
    // Only the top left corner is compared: the lines start where the series list starts, but may
    // cover a different area.
    EXPECT_EQ(righe.top(), lista1.top());
    EXPECT_EQ(righe.left(), lista1.left());
    toggle->click();
    ASSERT_TRUE(ctl<forms::Grid>("Grid1")->isVisible());
    const QMap<QString, QString> ancora = posti();
    for (auto it = elenchi.begin(); it != elenchi.end(); ++it)
        EXPECT_EQ(ancora.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString()
                                                                                << " back in the lists view";
}

TEST_F(Bordereau, BackFromTheArchiveWindowTodayAndTheFirstSeriesAgain)
{
    archive::FrmDistinta &d = open();
    typeInto("Text16", QStringLiteral("01012020"));
    clickRow("Grid1", 1);
    ASSERT_EQ(core::globals().dstcodcamb, runTime(2));
    // The user goes back to the archive window, and returns.
    const int focus = d.gotFocusCount();
    // Each of the two windows runs its own focus handler on the same shared tables. The archive
    // window brings back the first series when it is activated, and the bordereau then resets its
    // date and series on return, so a date typed by hand does not survive the trip.
    archivio_->activateWindow();
    ASSERT_TRUE(forms::testing::waitFor([&] { return QApplication::activeWindow() == archivio_.get(); }));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2, 3})) << "the archive window's own focus";
    d.activateWindow();
    ASSERT_TRUE(forms::testing::waitFor([&] { return d.gotFocusCount() > focus; }));
    EXPECT_EQ(ctl<QLineEdit>("Text16")->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(core::globals().dstcodcamb, runTime(1));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{1, 2, 3}));
}

TEST_F(Bordereau, TheDebtorSearchShowsTheSeriesFoundAndLeavesExactComparisonOn)
{
    open();
    auto *box = ctl<forms::SearchBox>("Text3");
    EXPECT_TRUE(box->isShowingHint());
    QTest::mouseClick(box, Qt::LeftButton);
    // Exact comparison is turned off on purpose beforehand. Finding it on after the typing shows
    // that the search itself leaves it so, whatever it was before.
    forms::session().settings().exact = false;
    // A leading blank and lower case do not hinder the search: " bian" finds BIANCHI LUCA, and the
    // bills list moves to that series while typing.
    QTest::keyClicks(box, QStringLiteral(" bian"));
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{4, 5}));
    EXPECT_EQ(ctl<QLineEdit>("Text7")->text().trimmed(), QStringLiteral("BIANCHI LUCA"));
    EXPECT_TRUE(forms::session().settings().exact);
    // The text is now " bianz", which matches no debtor. The series cursor ends past the last
    // record and the debtor box goes blank, while the bills list stays on the last series found.
    QTest::keyClicks(box, QStringLiteral("z"));
    EXPECT_TRUE(cursor(t::archbendeb).eof());
    EXPECT_EQ(ctl<QLineEdit>("Text1")->text().trimmed(), QString());
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{4, 5})) << "the bills list keeps its series";
}

TEST_F(Bordereau, EveryWayOfClosingRunsChiudiAndTheArchiveClosingClosesItFirst)
{
    // ArchiveClosed has to remain the last case: it closes the archive window and its tables,
    // which the other rounds need to open the bordereau again.
    enum Way { Button, Escape, WindowClose, ArchiveClosed };
    for (Way way : {Button, Escape, WindowClose, ArchiveClosed}) {
        SCOPED_TRACE(int(way));
        archive::FrmDistinta &d = open();
        // The window deletes itself some time after it has closed. The tracked pointer turns null
        // at that moment, and waiting for it means the next round opens a new window and does not
        // find the old one.
        QPointer<archive::FrmDistinta> tracked(&d);
        // The bank typed and not yet left: written on the way out.
        QLineEdit *bank = ctl<QLineEdit>("Text15");
        bank->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(forms::testing::waitFor([&] { return bank->hasFocus(); }));
        // No Tab follows the typing, so the bank can only be stored by the closing itself. The
        // name differs in each round, for example "Banca 2", and a value left by an earlier round
        // cannot satisfy the check.
        bank->selectAll();
        const QString typed = QStringLiteral("Banca %1").arg(int(way));
        QTest::keyClicks(bank, typed);
        QSignalSpy closed(&d, &forms::Window::closed);
        if (way == Button)
            QTest::mouseClick(ctl<forms::Button>("Command6"), Qt::LeftButton);
        else if (way == Escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else if (way == WindowClose)
            d.close();
        else
            find<forms::Button>(*archivio_, QStringLiteral("Command4"))->click();
        ASSERT_TRUE(forms::testing::waitFor([&] { return closed.count() == 1; }));
        // The bordereau closes what it opened and nothing more. The `distinta` table goes, while
        // `config`, already opened by the fixture, stays open as long as the archive window does.
        EXPECT_FALSE(forms::session().isOpen(t::distinta));
        EXPECT_EQ(onDisk(t::config, core::config::kBancaDistinta, f::descriz), typed);
        EXPECT_TRUE(forms::testing::waitFor([&] { return tracked.isNull(); })) << "gone once closed";
        if (way == ArchiveClosed) {
            EXPECT_FALSE(archivio_->isVisible());
            for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze})
                EXPECT_FALSE(forms::session().isOpen(table)) << table.toStdString();
            QApplication::processEvents();
        } else {
            EXPECT_TRUE(forms::session().isOpen(t::archcambiali)) << "the archive's tables stay";
            EXPECT_TRUE(forms::session().isOpen(t::config)) << "the bill window's handle stays";
        }
    }
    EXPECT_EQ(errors->errorCount(), 0);
}

// The three printouts of a bordereau of four lines, in the order of each model.
class BordereauPrint : public Bordereau {
protected:
    void SetUp() override
    {
        Bordereau::SetUp();
        open();
        // The unique bank name is printed on each model. It identifies this run's pages in a queue
        // folder that may also hold the output of other jobs.
        token = bill::testing::uniqueToken("Banca");
        typeInto("Text15", token);
        // Pairs of rows in the series and bills lists: they mark bills 1 to 4, giving a total of
        // 100 + 200 + 300 + 50 = 650. Clicking the series first matters, because it decides which
        // bills the second row number refers to.
        for (auto [series, bill] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}}) {
            clickRow("Grid1", series);
            clickRow("Grid2", bill);
            clickMark();
        }
        prepare();
        ASSERT_EQ(lines().size(), 4);
    }
    void choose(int model)
    {
        auto *combo = ctl<forms::ComboBox>("Combo1");
        combo->setCurrentIndex(model);
    }
    // Debtor names down the page 1 of a PDF, top to bottom, with the due dates' order.
    static QStringList dueDates(const report::testing::PdfText &t)
    {
        QList<report::testing::PdfWord> dates;
        // Due dates are recognised by shape, ten characters with two slashes ending in 2024. They
        // are then sorted by height on the page, since the order of words inside a PDF need not be
        // the order in which they are read.
        for (const report::testing::PdfWord &w : t.onPage(1))
            if (w.text.size() == 10 && w.text.count(QLatin1Char('/')) == 2 && w.text.endsWith(QLatin1String("2024")))
                dates.append(w);
        std::sort(dates.begin(), dates.end(), [](auto &a, auto &b) { return a.yMin < b.yMin; });
        QStringList out;
        for (const auto &w : dates)
            out << w.text;
        return out;
    }
    QString token;
};

TEST_F(BordereauPrint, EachModelPrintsAfterTheQuestionInItsOrderAndPreviewsTheSame)
{
    struct Caso {
        int model;
        QStringList dates;   // due dates down the page
        QString title;
    };
    const QStringList recordOrder{"28/04/2024", "28/02/2024", "28/03/2024", "31/01/2024"};
    const QStringList byDate{"31/01/2024", "28/02/2024", "28/03/2024", "28/04/2024"};
    // The first model prints the lines in record order, the other two by due date. Since bill 4
    // has the earliest date and bill 1 the latest, the two orders cannot be confused.
    const Caso casi[] = {{0, recordOrder, QStringLiteral("PRESENTATI")},
                         {1, byDate, QStringLiteral("SCADENZA")},
                         {2, byDate, QStringLiteral("ELENCO")}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.model);
        choose(k.model);
        const QString pdf = QDir(m_folder).filePath(QStringLiteral("modello%1.pdf").arg(k.model + 1));
        // Replaces the printer dialog with a file. The setting stays on the window, so each round
        // sets its own path before printing.
        bordereau()->setOutput(report::toPdf(pdf));
        // The question first: No prints nothing.
        errors->clear();
        ctl<forms::Button>("Command4")->click();
        ASSERT_EQ(errors->count(), 1);
        EXPECT_EQ(errors->last().title, QStringLiteral("Hai scelto di stampare la distinta"));
        EXPECT_EQ(errors->last().text, QStringLiteral("I dati sono corretti - Vuoi continuare?"));
        EXPECT_FALSE(QFileInfo::exists(pdf));
        errors->answer(forms::Answer::Yes);
        ctl<forms::Button>("Command4")->click();
        const report::testing::PdfText t = report::testing::readPdfText(pdf);
        ASSERT_TRUE(t.ok) << t.error.toStdString();
        EXPECT_EQ(dueDates(t), k.dates);
        EXPECT_TRUE(t.pageText(1).contains(k.title));
        EXPECT_TRUE(t.pageText(1).contains(token));
        // All four lines store the total, yet the page must show it once and not repeat it per
        // line.
        EXPECT_EQ(t.find(QStringLiteral("650,00")).size(), 1) << "the total once";
        EXPECT_EQ(t.find(QStringLiteral("05034")).size(), 1);
        EXPECT_EQ(cursor(t::distinta).order(), k.model == 0 ? QString() : core::indici::datasca)
            << "the order stays on the table";
        const QImage page = report::testing::renderPdfPage(pdf, 1, 60);
        page.save(QDir(qEnvironmentVariable("CAMBIALI_SCREENS", m_folder)).filePath(QStringLiteral("distinta0%1.png").arg(k.model + 3)));
        if (k.model == 2)
            EXPECT_GT(page.width(), page.height()) << "landscape";

        // The preview button asks nothing and shows the same pages: they are
        // drawn into a PDF of our own from the preview's request.
        const QString previewPdf = QDir(m_folder).filePath(QStringLiteral("anteprima%1.pdf").arg(k.model + 1));
        int previews = 0;
        // Stands in for the visible preview. Emitting the paint request makes the program draw its
        // pages at once into the PDF printer set up here, and the copied page layout keeps the
        // orientation and margins the same, without which the texts could not be compared.
        report::Printers::setDialogRunner([&](QDialog &dialog) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(&dialog);
            if (!preview)
                return int(QDialog::Rejected);
            ++previews;
            QPrinter out(QPrinter::HighResolution);
            out.setOutputFormat(QPrinter::PdfFormat);
            out.setOutputFileName(previewPdf);
            out.setPageLayout(preview->printer()->pageLayout());
            emit preview->paintRequested(&out);
            return int(QDialog::Rejected);
        });
        errors->clear();
        ctl<forms::Button>("Command5")->click();
        // The runner refers to variables of this round, so it is removed before they go out of
        // scope.
        report::Printers::setDialogRunner({});
        EXPECT_EQ(errors->count(), 0);
        EXPECT_EQ(previews, 1);
        const report::testing::PdfText p = report::testing::readPdfText(previewPdf);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_EQ(dueDates(p), k.dates);
        EXPECT_EQ(p.pageText(1), t.pageText(1));
    }
}

TEST_F(BordereauPrint, EachModelReachesThePrinterChosenInTheDialog)
{
    // The raw queue: the PDF the program sends, unchanged, read back as it is.
    QString why;
    bill::testing::cupsPdfDir(&why);
    const QString dir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    // Without a folder where the raw queue leaves its files there is nothing to read back, so the
    // test is skipped and not failed.
    if (dir.isEmpty())
        GTEST_SKIP() << why.toStdString();
    int dialogs = 0;
    bool cancel = true;
    // No output is set on the window in this test, so the printer button goes through the dialog.
    // The question comes first and the dialog after it, which is why even the cancelled round
    // needs a Yes. One cancelled and three accepted rounds make four dialogs.
    report::Printers::setDialogRunner([&](QDialog &d) {
        ++dialogs;
        auto *pd = qobject_cast<QPrintDialog *>(&d);
        if (!pd || cancel)
            return int(QDialog::Rejected);
        pd->printer()->setPrinterName(QStringLiteral("CambialiFile"));
        return int(QDialog::Accepted);
    });
    // Cancelled: nothing printed.
    errors->answer(forms::Answer::Yes);
    ctl<forms::Button>("Command4")->click();
    EXPECT_EQ(dialogs, 1);
    cancel = false;
    for (int model : {0, 1, 2}) {
        choose(model);
        errors->answer(forms::Answer::Yes);
        ctl<forms::Button>("Command4")->click();
    }
    EXPECT_EQ(dialogs, 4);
    // Print jobs reach the folder some time after the click and in no certain order. The files are
    // waited for by the bank name, and the titles found in them are sorted before comparing.
    const QStringList pdfs = bill::testing::waitForPdfs(dir, token, 3);
    ASSERT_EQ(pdfs.size(), 3);
    QStringList titles;
    for (const QString &pdf : pdfs) {
        const report::testing::PdfText t = report::testing::readPdfText(pdf);
        EXPECT_EQ(t.find(QStringLiteral("650,00")).size(), 1) << pdf.toStdString();
        for (const char *title : {"PRESENTATI", "SCADENZA", "ELENCO"})
            if (t.pageText(1).contains(QLatin1String(title)))
                titles << QString::fromLatin1(title);
    }
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"ELENCO", "PRESENTATI", "SCADENZA"}));
}

} // namespace
