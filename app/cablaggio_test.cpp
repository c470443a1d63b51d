// The bill window wired as the program wires it (cablaFinestra): "Stampa
// Piano " opens the plan print dialog, whose "Anteprima" shows the preview
// and whose "Salva e stampa" opens the printer dialog, here cancelled.
#include "app/programma.h"
#include "archive/archcambiali.h"
#include "archive/frmdistinta.h"

#include "archive/archextra.h"
#include "bill/billwindow.h"
#include "tests/support/print_test_support.h"
#include "tests/support/window_test_support.h"
#include "calculators/ammortamento01.h"
#include "calculators/scontocommerc.h"
#include "calculators/ammortratavaria.h"
#include "calculators/stapianoammort.h"
#include "core/datamodel.h"
#include "platform/table/dbf.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"
#include "platform/report/printers.h"
#include "platform/text/picture.h"

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Drives a real bill window, connected by cablaFinestra, in a temporary program folder: a test
// clicks a button or picks a menu entry, works the window that opens, and checks what the bill
// window, its series and the tables hold afterwards. Those windows run modally, so the click does
// not return until they close. The code that answers them is therefore queued on a zero timer
// before the click and runs inside the nested event loop. The session, the global values, the
// printer dialog runner and the current folder belong to the process, not to one window, so what a
// test changes there can reach the next one.
CAMBIALI_TEST_APPLICATION("cablaggio_tests")

using forms::testing::MessageScript;
using forms::testing::waitFor;

using bill::testing::find;
using bill::testing::nonStampare;

namespace {

// Gives each test its own folder and default settings, and undoes both afterwards. The window is
// held by pointer so that TearDown decides when it dies: before the session closes the tables it
// works on.
class CablaggioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fatal, because without a folder there is nowhere to lay out the tables; the test body is
        // then skipped.
        ASSERT_TRUE(m_dir.isValid());
        bill::testing::layOutFolder(m_dir.path());
        m_before = bill::testing::enterProgramFolder(m_dir.path());
        forms::session().settings() = tbl::Settings{};
        // The settings are first put back to their defaults and then pointed at this test's
        // folder; in the other order the reset would wipe the folder again.
        forms::session().settings().defaultFolder = m_dir.path();
        report::Printers::setDialogRunner({});
    }
    void TearDown() override
    {
        // The window goes first, while the tables behind its cursors are still open; closeAll then
        // takes whatever the session has left.
        m_finestra.reset();
        forms::session().closeAll();
        forms::session().settings() = tbl::Settings{};
        // A runner set by a test captures that test's local variables by reference, so it must not
        // outlive the test.
        report::Printers::setDialogRunner({});
        // The current folder is moved back before m_dir is destroyed, since some systems refuse to
        // delete a folder that is still current.
        QDir::setCurrent(m_before);
    }
    // Enters a value as a user would: focus, select all, delete, type, then Tab. The Tab matters,
    // because leaving the field is what finishes the edit. A failed focus check returns from this
    // helper only, and the calling test goes on.
    void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // The bill window wired as the program wires it, shown.
    bill::BillWindow &apri()
    {
        // The pointer is a member, so the reference handed back stays valid until TearDown. The
        // check on showWindow is an EXPECT because the ASSERT macros can only be used in functions
        // that return void.
        m_finestra = std::make_unique<bill::BillWindow>();
        // An empty callback stands in for the end-of-program action, so closing the window does
        // not end the test run.
        m_finestra->allaFineProgramma = [] {};
        cablaFinestra(*m_finestra);
        EXPECT_TRUE(m_finestra->showWindow());
        return *m_finestra;
    }

    QTemporaryDir m_dir;
    QString m_before;
    std::unique_ptr<bill::BillWindow> m_finestra;
};

} // namespace

// Follows the plan print from the calculated series to the print table. A dialog that opens in the
// wrong order, twice or not at all changes the recorded list and fails the test.
TEST_F(CablaggioTest, StampaPianoOpensThePlanDialogWithPreviewAndPrinterDialog)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    typeInto(find<forms::TextBox>(w, "C1/SCADENZA1"), QStringLiteral("28/04/2012"));
    typeInto(find<forms::TextBox>(w, "C1/TxtCapitale"), QStringLiteral("10000"));
    typeInto(find<forms::TextBox>(w, "C1/TxtInteresse"), QStringLiteral("6"));
    typeInto(find<forms::TextBox>(w, "C1/TxtRate"), QStringLiteral("12"));
    QTest::mouseClick(find<forms::Button>(w, "C1/CmdInteressi"), Qt::LeftButton);
    // Fatal, because the twelve rows expected at the end rest on this calculation of 12
    // instalments.
    ASSERT_EQ(core::globals().clcrt, 1);

    // The dialogs of the plan print, answered: the preview shown, the printer dialog cancelled.
    QStringList dialogs;
    // Stays 0 if the preview never opens, which then fails the check against 297 mm as well.
    double previewHeightMm = 0;
    // Takes the place of running the print dialogs on screen. An unexpected dialog is noted by its
    // class name and rejected, so it shows up in the list comparison instead of blocking the run.
    report::Printers::setDialogRunner([&](QDialog &d) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(&d)) {
            dialogs << QStringLiteral("anteprima");
            // Shown for real (it draws its pages as it opens), then closed.
            previewHeightMm = preview->printer()->pageLayout().fullRect(QPageLayout::Millimeter).height();
            // Queued before exec(), which blocks: the rejection is delivered by the dialog's own
            // event loop, after it has opened.
            QTimer::singleShot(0, &d, &QDialog::reject);
            return d.exec();
        }
        if (qobject_cast<QPrintDialog *>(&d)) {
            dialogs << QStringLiteral("stampante");
            return int(QDialog::Rejected);
        }
        dialogs << d.metaObject()->className();
        return int(QDialog::Rejected);
    });
    bool seen = false;
    QString title;
    // Queued ahead of the click on "Stampa Piano ", which stays inside the dialog's loop until the
    // dialog closes. The wait covers the question box and the time the dialog takes to become the
    // active modal window.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget()); }));
        auto *plan = dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget());
        seen = true;
        title = plan->windowTitle();
        QTest::mouseClick(find<forms::Button>(*plan, "Command1"), Qt::LeftButton);   // "Anteprima"
        QTest::mouseClick(find<forms::Button>(*plan, "Command3"), Qt::LeftButton);   // "Salva e stampa", dialog cancelled
        // Ends the modal loop; without it the click that opened the dialog would never return.
        QTest::mouseClick(find<forms::Button>(*plan, "Command4"), Qt::LeftButton);   // "Indietro"
    });
    // Must exist before the click, since the question is asked while the click is still being
    // handled.
    MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    QTest::mouseClick(find<forms::Button>(w, "C1/Command4"), Qt::LeftButton);   // "Stampa Piano "

    EXPECT_TRUE(seen);
    EXPECT_EQ(title, "Stampa piano di ammortamento");
    EXPECT_EQ(dialogs, QStringList({"anteprima", "stampante"}));
    EXPECT_NEAR(previewHeightMm, 297, 1);   // the plan's A4
    ASSERT_EQ(boxes.count(), 1);   // only the question: no error
    EXPECT_EQ(boxes.last().title, "Hai scelto di stampare il piano di ammortamento");
    EXPECT_EQ(boxes.errorCount(), 0);
    // The plan print table holds one row per bill.
    tbl::Cursor &pa = forms::session().open(QStringLiteral("pianoammort"), QStringLiteral("pa"), tbl::OpenMode::Shared);
    // One row for each of the 12 instalments typed above, read through a separate alias that is
    // closed again at once.
    EXPECT_EQ(pa.recordCount(), 12);
    forms::session().close(QStringLiteral("pa"));
}

// "Gestione Piani Ammort.", "Piano Fisso": the program opens the fixed-plan
// calculator modally; its plan comes back as the bill window's series.
TEST_F(CablaggioTest, PianoFissoOpensTheCalculatorAndItsPlanComesBack)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    QString caption;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::Ammortamento01 *>(QApplication::activeModalWidget()); }));
        auto *c = dynamic_cast<calculators::Ammortamento01 *>(QApplication::activeModalWidget());
        caption = c->windowTitle();
        // The values are set directly instead of typed: this test is about the plan coming back,
        // not about keyboard entry.
        find<forms::TextBox>(*c, "C1/TxtCapitale")->setValue(text::Decimal(1200));
        find<forms::TextBox>(*c, "C1/TxtRate")->setValue(text::Decimal(3));
        find<forms::TextBox>(*c, "C1/SCADENZA1")->setValue(QDate(2012, 4, 30));
        QTest::mouseClick(find<forms::Button>(*c, "C1/CmdInteressi"), Qt::LeftButton);
        QTest::mouseClick(find<forms::Button>(*c, "C1/Command9"), Qt::LeftButton);   // "Chiudi"
    });
    // The script has to be in place before the click that opens the popup. The entry is named by
    // its text, which starts with character 187 and two blanks.
    forms::testing::PopupScript popup;
    popup.choose(QString(QChar(187)) + QStringLiteral("  Piano Fisso"));
    QTest::mouseClick(find<forms::Button>(w, "C1/Command16"), Qt::LeftButton);
    EXPECT_EQ(caption, "Calcolo Piano Ammortamento");
    // Rate 0: the capital divided by the count.
    EXPECT_EQ(w.cursoreSerie().count(), 3);
    // 1200 / 3 = 400, seen here in the bill record itself and not only in the series.
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), text::Decimal(400));
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text2")->text(), QStringLiteral("3"));
}

// "Sconto Commerciale": the program opens the discount calculator modally;
// nothing comes back to the bill.
TEST_F(CablaggioTest, ScontoCommercialeOpensTheDiscountCalculator)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    // Counted before the calculator opens, so the later check compares with what this window
    // really held and not with a fixed number.
    const int prima = w.cursoreSerie().count();

    QString caption;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::ScontoCommerc *>(QApplication::activeModalWidget()); }));
        auto *c = dynamic_cast<calculators::ScontoCommerc *>(QApplication::activeModalWidget());
        caption = c->windowTitle();
        QTest::mouseClick(find<forms::Button>(*c, "C1/Command9"), Qt::LeftButton);   // "Chiudi"
    });
    forms::testing::PopupScript popup;
    popup.choose(QString(QChar(187)) + QStringLiteral("  Sconto Commerciale"));
    QTest::mouseClick(find<forms::Button>(w, "C1/Command16"), Qt::LeftButton);
    EXPECT_EQ(caption, "Calcolo Sconto Commerciale");
    EXPECT_EQ(w.cursoreSerie().count(), prima);
}

// "Ricerche": the program opens the search window; its "Chiudi" gives the
// bill window back at Timer1's next tick.
TEST_F(CablaggioTest, RicercheOpensTheSearchWindowAndTheBillWindowComesBack)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    QString caption;
    bool billInert = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<archive::ArchExtra *>(QApplication::activeModalWidget()); }));
        auto *r = dynamic_cast<archive::ArchExtra *>(QApplication::activeModalWidget());
        caption = r->windowTitle();
        billInert = !find<QWidget>(w, "C1")->isEnabled();
        QTest::keyClick(r, Qt::Key_Escape);
    });
    QTest::mouseClick(find<forms::Button>(w, "C1/Command3"), Qt::LeftButton);   // "Ricerche"
    EXPECT_EQ(caption, "Ricerche");
    EXPECT_TRUE(billInert);
    EXPECT_TRUE(waitFor([&] { return find<QWidget>(w, "C1")->isEnabled(); }));
}

// "Piano Rate Variabili": the program opens the variable-plan calculator
// modally; after "Chiudi" the bill window's next focus takes its series
// over (the first instalment, the last number, the sum of instalments that
// differ), and the bill window's own "Calcola Rate" then makes it an equal
// series of the amount shown.
TEST_F(CablaggioTest, PianoRateVariabiliHandsItsSeriesBack)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    // A global value keeps what earlier code in the same process left in it, so the test sets the
    // one it relies on.
    core::globals().xmil = text::Decimal(0);

    QString caption;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::Ammortratavaria *>(QApplication::activeModalWidget()); }));
        auto *c = dynamic_cast<calculators::Ammortratavaria *>(QApplication::activeModalWidget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(c, 3000));
        caption = c->windowTitle();
        EXPECT_EQ(core::globals().crc3, 0);
        find<forms::TextBox>(*c, "C1/txtcapitale")->setValue(text::Decimal(2000));
        find<forms::TextBox>(*c, "C1/Text2")->setValue(text::Decimal(1));
        find<forms::TextBox>(*c, "C1/SCADENZA1")->setValue(QDate(2012, 4, 30));
        find<forms::TextBox>(*c, "C1/Text3")->setValue(QDate(2012, 4, 30));
        find<forms::Button>(*c, "C1/Command5")->click();
        // Adds one batch of equal instalments to the plan. The button is enabled by hand because a
        // disabled button ignores the click.
        auto lotto = [&](int rate, int importo) {
            find<forms::TextBox>(*c, "C1/TxtRate")->setValue(text::Decimal(rate));
            find<forms::TextBox>(*c, "C1/Text15")->setValue(text::Decimal(importo));
            find<forms::Button>(*c, "C1/Command8")->setEnabled(true);
            QTest::mouseClick(find<forms::Button>(*c, "C1/Command8"), Qt::LeftButton);
        };
        // Two batches with different amounts: 3 x 400 + 2 x 500 = 2200 over five instalments. The
        // difference lets the checks below tell a real sum from the first amount times the count.
        lotto(3, 400);
        lotto(2, 500);
        QTest::mouseClick(find<forms::Button>(*c, "C1/Command9"), Qt::LeftButton);   // "Chiudi"
    });
    forms::testing::PopupScript popup;
    popup.choose(QString(QChar(187)) + QStringLiteral("  Piano Rate Variabili"));
    MessageScript boxes;
    QTest::mouseClick(find<forms::Button>(w, "C1/Command16"), Qt::LeftButton);
    EXPECT_EQ(caption, "Calcolo Piano Ammortamento Fisso o Rata Variabile");
    // The focus back on the bill window, as the window manager gives it.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    // The series is taken over in answer to the focus, not to the calculator's closing, so the
    // fields are read only after this wait.
    ASSERT_TRUE(waitFor([] { return core::globals().crc3 == 0; }));
    EXPECT_EQ(boxes.count(), 0);

    // Reads the number back from the text on show, so the comparison does not depend on how the
    // field formats it.
    auto numero = [&](const char *path) { return text::readNumber(find<forms::TextBox>(w, path)->text()); };
    EXPECT_EQ(find<forms::TextBox>(w, "C1/IMP_CIFRE1")->value().toDecimal(), text::Decimal(400));
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text2")->text().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(numero("C1/Text1"), text::Decimal(2200));   // not 5 x 400
    EXPECT_EQ(find<forms::TextBox>(w, "C1/SCADENZA1")->value().toDate(), QDate(2012, 4, 30));
    // The fifth due date, four months after the first. 30 April is a month end, so the plan ends
    // on 31 August and not on the 30th.
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text4")->value().toDate(), QDate(2012, 8, 31));
    tbl::Cursor &serie = w.cursoreSerie();
    ASSERT_EQ(serie.count(), 5);
    const int fImporto = serie.fieldIndex(QStringLiteral("importo"));
    // Rows count from 1, and row 5 lies in the second batch, so it keeps 500 although the bill
    // window shows 400.
    EXPECT_EQ(serie.valueAt(5, fImporto).toDecimal(), text::Decimal(500));
    EXPECT_FALSE(serie.valueAt(5, serie.fieldIndex(QStringLiteral("implett"))).toText().trimmed().isEmpty());

    // The bill window's own "Calcola Rate": five bills of the amount shown.
    QTest::mouseClick(find<forms::Button>(w, "C1/Command7"), Qt::LeftButton);
    ASSERT_EQ(serie.count(), 5);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(serie.valueAt(k, fImporto).toDecimal(), text::Decimal(400)) << k;
    // 5 x 400 = 2000: the total follows the new equal series and no longer shows the 2200 of the
    // variable plan.
    EXPECT_EQ(numero("C1/Text1"), text::Decimal(2000));
}

// The archive's tables live only as long as its window. Whether they are open is therefore noted
// from inside the timer, because by the time the click returns the window has already closed them.
TEST_F(CablaggioTest, ArchivioCambialiOpensTheArchiveWindowModalAndItsChiudiClosesItsTables)
{
    m_finestra = std::make_unique<bill::BillWindow>();
    bill::BillWindow &w = *m_finestra;
    w.allaFineProgramma = [] {};
    cablaFinestra(w);
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    QString opened;
    bool archiveOpen = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget()); }));
        auto *archivio = dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget());
        opened = archivio->windowTitle();
        archiveOpen = forms::session().isOpen(core::tabelle::archcambiali);
        QTest::mouseClick(find<forms::Button>(*archivio, "Command4"), Qt::LeftButton);   // "Chiudi"
    });
    QTest::mouseClick(find<forms::Button>(w, "C1/Command5"), Qt::LeftButton);   // "Archivio Cambiali"
    EXPECT_EQ(opened, QStringLiteral("Archivio Cambiali"));
    EXPECT_TRUE(archiveOpen);
    EXPECT_FALSE(forms::session().isOpen(core::tabelle::archcambiali));
}

// The bordereau opens without blocking the archive window that owns it, so both can be worked at
// once. Closing the archive must take the bordereau down first, while the archive's tables are
// still open.
TEST_F(CablaggioTest, PreparaDistintaOpensTheBordereauBesideTheArchiveWindowWhichClosesItFirst)
{
    m_finestra = std::make_unique<bill::BillWindow>();
    bill::BillWindow &w = *m_finestra;
    w.allaFineProgramma = [] {};
    cablaFinestra(w);
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    // Each flag starts at the value that fails its check, so a timer function that stops early
    // cannot pass unnoticed.
    bool shown = false, modal = true, distintaOpen = false, closedFirst = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget()); }));
        auto *archivio = dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget());
        QTest::mouseClick(find<forms::Button>(*archivio, "Command3"), Qt::LeftButton);   // "Prepara Distinta"
        // Found as a child of the archive window. The guarded pointer becomes null if the
        // bordereau is deleted, where a plain one would dangle.
        QPointer<archive::FrmDistinta> distinta = archivio->findChild<archive::FrmDistinta *>();
        ASSERT_FALSE(distinta.isNull());
        shown = waitFor([&] { return distinta->isVisible() && distinta->gotFocusCount() >= 1; });
        modal = distinta->isModal();
        distintaOpen = forms::session().isOpen(core::tabelle::distinta);
        // Connected before "Chiudi" is clicked, to catch the moment of closing: the archive table
        // being open then proves the order, which could not be seen afterwards.
        QObject::connect(distinta, &forms::Window::closed, archivio,
                         [&] { closedFirst = forms::session().isOpen(core::tabelle::archcambiali); });
        QTest::mouseClick(find<forms::Button>(*archivio, "Command4"), Qt::LeftButton);   // the archive's "Chiudi"
    });
    QTest::mouseClick(find<forms::Button>(w, "C1/Command5"), Qt::LeftButton);   // "Archivio Cambiali"
    EXPECT_TRUE(shown);
    EXPECT_FALSE(modal);
    EXPECT_TRUE(distintaOpen);
    EXPECT_TRUE(closedFirst) << "the bordereau closed while the archive tables were still open";
    EXPECT_FALSE(forms::session().isOpen(core::tabelle::distinta));
    EXPECT_TRUE(forms::session().isOpen(core::tabelle::config)) << "the bill window's own handle stays";
}

// "Gestione Archivi", "Archivio Debitori" while "Importo:" holds an edit:
// the registry opens on a bill record that holds the new amount with its
// own words; after "Fine" and "Esci" the file says the same.
TEST_F(CablaggioTest, ARegistryFromTheMenuBarFindsTheAmountBeingTypedFinished)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    // A finished amount of 100 comes first, so that words left over from it would show up against
    // the 250 typed next.
    typeInto(find<forms::TextBox>(w, "C1/IMP_CIFRE1"), QStringLiteral("100"));
    auto *importo = find<forms::TextBox>(w, "C1/IMP_CIFRE1");
    importo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return importo->hasFocus(); }));
    QTest::keyClick(importo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(importo, Qt::Key_Delete);
    // No Tab follows, unlike in typeInto: the edit is still pending when the menu is clicked, and
    // that is the case under test.
    QTest::keyClicks(importo, QStringLiteral("250"));

    QString registro, nelFile;
    QTimer::singleShot(0, [&] {
        // Waits for whatever modal window comes up besides the bill window; which registry it is
        // gets checked later by its object name.
        ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() != &w && QApplication::activeModalWidget(); }));
        auto *r = qobject_cast<forms::Window *>(QApplication::activeModalWidget());
        ASSERT_NE(r, nullptr);
        registro = r->objectName();
        // Reads record 1 through the table's file while the registry is open, to show that figures
        // and words were both written before it opened.
        tbl::Cursor &b = forms::session().cursor(core::tabelle::modulocambiale);
        nelFile = b.file().readField(1, b.fieldIndex(core::campi::imp_cifre)).toDecimal().toString(0) + QLatin1Char(' ')
                  + b.file().readField(1, b.fieldIndex(core::campi::imp_lett)).toText().trimmed();
        r->requestExit();   // "Fine"
    });
    forms::testing::PopupScript popup;
    popup.choose(QStringLiteral("Archivio Debitori"));
    QTest::mouseClick(find<QWidget>(w, "Cm/Label1"), Qt::LeftButton);
    EXPECT_EQ(registro, QStringLiteral("Anagrafica"));   // the debtor registry
    // Figure and words are joined in one string, so 250 beside the words for 100 would fail.
    EXPECT_EQ(nelFile, QStringLiteral("250 DUECENTOCINQUANTA/00-----------"));

    QTest::mouseClick(find<forms::Button>(w, "C1/Command9"), Qt::LeftButton);   // "Esci"
    // The window may still be visible when the click returns, so its closing is waited for.
    EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }));
    // The session lets go of its tables first, so the next look comes from a fresh, read-only
    // opening of the file on disk.
    forms::session().closeAll();
    auto f = tbl::DbfFile::open(QDir(m_dir.path()).filePath(QStringLiteral("modulocambiale.dbf")),
                                {.lock = tbl::LockMode::Shared, .readOnly = true});
    const tbl::Record r = f->read(1);
    EXPECT_EQ(r.at(size_t(f->schema().indexOf(core::campi::imp_cifre))).toDecimal(), text::Decimal(250));
    EXPECT_EQ(r.at(size_t(f->schema().indexOf(core::campi::imp_lett))).toText().trimmed(),
              QStringLiteral("DUECENTOCINQUANTA/00-----------"));
}
