// The bill window driven through its controls, found by objectName, on a
// fresh program folder laid out from the data model.
#include "bill/billwindow.h"

#include "tests/support/print_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/importo_lettere.h"
#include "core/globals.h"
#include "tests/support/testing_qt.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"
#include "platform/table/dbf.h"
#include "platform/text/picture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;
using text::Value;

// Runs a real bill window through key presses and clicks and compares what the controls show with
// the cursors' buffers and with the DBF files on disk. The fixture lays out the tables in a
// temporary folder, and open() shows the window and waits until its first focus has been handled.
// Much of the window's work happens when it regains the focus, so many tests change
// core::globals() or a stored option and then call bounceFocus() to have the change picked up. The
// globals and the forms session belong to the process and not to a test, which is why the window
// is dropped before the session's cursors are closed. Entry fields do their work when they are
// left, so the order of focus, typing and Tab in the helpers matters.
CAMBIALI_TEST_APPLICATION("bill_tests")

using bill::testing::find;
using bill::testing::nonStampare;

namespace {

// Searches all descendants of the parent by objectName, so a name that occurs in several
// containers, such as Check1, has to be looked up from its own container. A miss records a failure
// with the name and gives back null; it does not stop the test by itself.
template <typename T = QWidget>
T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Googletest builds a new fixture object for each test, so the temporary folder, the window
// pointer and the end counter start afresh. The session and the globals do not, which is what
// SetUp and TearDown have to allow for.
class BillWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so nothing is laid out in the
        // wrong place. The tables are written first, then the folder becomes the current one and
        // the session's default folder.
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutTables(m_folder);
        m_oldCurrent = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings().defaultFolder = m_folder;
    }

    void TearDown() override
    {
        // The order matters: the window goes while the cursors behind its controls are still open,
        // then the tables are closed, then the process leaves the folder. m_dir deletes the folder
        // later, in its destructor, and some platforms refuse to delete a folder that is current
        // or holds open files.
        m_finestra.reset();
        forms::session().closeAll();
        QDir::setCurrent(m_oldCurrent);
    }

    // Opens the bill window as the start-up does (without waiting in it).
    bill::BillWindow &open()
    {
        // make_unique builds the new window before the assignment destroys an old one. A test that
        // opens a second window therefore resets m_finestra first, so that two windows never
        // compete for the exclusively opened tables.
        m_finestra = std::make_unique<bill::BillWindow>();
        // Counts the reports of the program's end, so a test can tell one end (1) from none (0).
        // Capturing the fixture is fine because the window is destroyed before it.
        m_finestra->allaFineProgramma = [this] { ++m_ends; };
        EXPECT_TRUE(m_finestra->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_finestra.get(), 3000));
        // Being active is not enough: stored options and hand-overs are applied in the focus
        // handling, and a test that went on before the first one would read controls not yet set.
        EXPECT_TRUE(waitFor([&] { return m_finestra->gotFocusCount() >= 1; }));
        return *m_finestra;
    }

    // Another window of the program opens and closes: the bill window gets
    // the focus back, as after a registry or a calculator.
    void bounceFocus()
    {
        // Read before the other window exists, so the wait at the end is satisfied only by a focus
        // gained after it. If the count was 1, the wait ends at 2 or more.
        const int before = m_finestra->gotFocusCount();
        {
            forms::Window other(m_finestra.get(), QStringLiteral("altra"), QStringLiteral("Altra"));
            other.resize(200, 100);
            // Queued before exec(), which does not return until the window is closed. With the
            // window as the timer's context, the call is dropped if the window is gone earlier.
            QTimer::singleShot(50, &other, [&] { other.closeWindow(); });
            other.exec();
        }
        // An assertion in a helper returns from the helper alone. The failure is recorded, but the
        // calling test carries on with its next line.
        ASSERT_TRUE(waitFor([&] { return m_finestra->gotFocusCount() > before; }));
    }

    // For tests that do not keep the reference returned by open(). It needs a window to be there.
    bill::BillWindow &w() { return *m_finestra; }
    // The cursors are looked up by alias at each call instead of being kept, so these accessors
    // still give the right one after a table has been closed and opened again, as happens to
    // config in one of the tests.
    tbl::Cursor &bill() { return forms::session().cursor(QStringLiteral("modulocambiale")); }
    tbl::Cursor &series() { return forms::session().cursor(QStringLiteral("scadenze")); }
    tbl::Cursor &config() { return forms::session().cursor(QStringLiteral("config")); }

    // Types `text` into a field after entering it by Tab, then leaves it by Tab.
    void typeInto(QWidget *field, const QString &text)
    {
        // The focus reason is Tab because entering a field by Tab has effects of its own, such as
        // setting the amount to 0. The wait makes sure the keys do not go out before the field has
        // the focus; a field in a hidden panel never gets it, so such a panel must be shown first.
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return field->hasFocus(); })) << field->objectName().toStdString();
        typeHere(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // Replaces the text of the field that has the focus, without leaving it.
    void typeHere(QWidget *field, const QString &text)
    {
        field->setFocus(Qt::TabFocusReason);
        // Line edits can select their text directly. Other editors, such as the multi-line boxes,
        // get Ctrl+A instead, which has the same result without knowing their class.
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        else
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // The old text is deleted by a key of its own, so an empty `text` leaves the field empty.
        // typeInto() with "" relies on this to clear a count or a date.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // A click on a check box or option button, on its indicator.
    void tick(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

    // Presses a button with the mouse, as a user does, unlike QAbstractButton::click(), which
    // leaves the focus where it is. With a null container the search starts at the window itself.
    void click(const char *container, const char *name)
    {
        QWidget *c = container ? child(m_finestra.get(), container) : m_finestra.get();
        auto *b = child<QAbstractButton>(c, name);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Reads by record number, without moving the cursor's current record. The value comes through
    // the window's own cursor, so a test that cares whether it reached the file also checks
    // hasPending().
    int stato(int recno) { return int(config().valueAt(recno, config().fieldIndex("stato")).toDecimal().wholePart()); }
    QString descriz(int recno) { return config().valueAt(recno, config().fieldIndex("descriz")).toText().trimmed(); }
    // Changes an option while the window is open, through the cursor the window itself uses. It
    // does not touch the check boxes: they follow at the next focus.
    void setStato(int recno, int value)
    {
        config().setAt(recno, config().fieldIndex("stato"), Decimal(value));
        config().commit();
    }
    // A stored option as an earlier run left it.
    void setStatoBeforeOpen(int recno, int value)
    {
        // Writes straight to the file under an exclusive lock, so it has to run before open() has
        // config in use. The file object lives only in this function, and the lock ends with it.
        auto f = tbl::DbfFile::open(QDir(m_folder).filePath("config.dbf"), {tbl::LockMode::Exclusive});
        f->writeField(recno, f->schema().indexOf("stato"), Value(Decimal(value)));
    }
    // DBF text fields have a fixed width and are padded with blanks. Trimming lets a blank field
    // compare equal to "" and a short text to what was typed.
    QString billText(const char *field) { return bill().get(QString::fromLatin1(field)).toText().trimmed(); }

    // Declared before m_finestra, so it is destroyed after it: members go in reverse order, and
    // the folder outlives the window.
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_oldCurrent;
    std::unique_ptr<bill::BillWindow> m_finestra;
    int m_ends = 0;
};

// ---------------------------------------------------------------- frame

TEST_F(BillWindowTest, OpensWithItsContainersTablesAndStartingValues)
{
    // A series left from an earlier run is emptied when the window opens.
    {
        // The table is opened exclusively here, so no cursor of the session may hold it. The inner
        // block ends the file object before the window opens the same table exclusively.
        forms::session().closeAll();
        auto f = tbl::DbfFile::open(QDir(m_folder).filePath("scadenze.dbf"), {tbl::LockMode::Exclusive});
        // Values are given in the order of the table's columns: number, due date, amount, words.
        // This is the same order that rowsOf() reads by position.
        f->append({Value(Decimal(1)), Value(QDate(2012, 1, 31)), Value(Decimal(5)), Value("CINQUE/00")});
    }
    // Set to 1 beforehand, so that the 0 expected below must have been written by the opening and
    // is not just the initial value.
    core::globals().clcrt = 1;
    auto &win = open();

    EXPECT_EQ(win.objectName(), "MODULOCAMBIALE2");
    EXPECT_EQ(win.windowTitle(), "Gestione Cambiali");
    EXPECT_EQ(series().count(), 0);
    EXPECT_EQ(core::globals().clcrt, 0);
    EXPECT_EQ(bill().recno(), 1);
    for (const char *alias : {"modulocambiale", "scadenze", "stacambiale"})
        EXPECT_TRUE(forms::session().cursor(alias).isExclusive()) << alias;
    // config is the one table checked here that is opened shared, while the three others are held
    // exclusively by the window.
    EXPECT_FALSE(config().isExclusive());

    for (const char *name : {"C1", "Cm"})
        EXPECT_TRUE(child(&win, name)->isVisible()) << name;
    // isHidden() looks at the widget's own flag, whereas isVisible() is also false when some
    // parent is hidden. Here the containers themselves have to be hidden.
    for (const char *name : {"C2", "C3", "C4", "Container1"})
        EXPECT_TRUE(child(&win, name)->isHidden()) << name;
    EXPECT_FALSE(win.findChild<QWidget *>("ImpCifre")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), find<forms::EditBox>(win, "C1/BENEFICIAR1"));

    // Window-only values: rate 12 and already in xmil, first options, empty results.
    EXPECT_EQ(child<forms::TextBox>(&win, "Text3")->value().toDecimal(), Decimal(12));
    // Nobody has entered or left Text3 yet, so the rate must have been copied to the global while
    // the window opened.
    EXPECT_EQ(core::globals().xmil, Decimal(12));
    for (const char *g : {"ScadenzaOption", "ScadenzaTipo", "Optiongroup3", "Optiongroup4"})
        EXPECT_EQ(child<forms::OptionGroup>(&win, g)->value(), 1) << g;
    for (const char *t : {"Text1", "Text2", "TxtBollo"})
        EXPECT_TRUE(child<QLineEdit>(&win, t)->text().isEmpty()) << t;
    EXPECT_FALSE(child<forms::TextBox>(&win, "Text4")->value().toDate().isValid());

    // The menu bar spans the window; C1 stands below it, centred.
    EXPECT_EQ(find<forms::Container>(win, "Cm")->geometry(), QRect(0, 0, win.width(), find<forms::Container>(win, "Cm")->height()));
    // Only a lower bound is fixed for the distance from the menu bar. The centres below may differ
    // by 1 because QRect::center() works in whole pixels, so an odd and an even width cannot match
    // exactly.
    EXPECT_GE(find<forms::Container>(win, "C1")->y(), find<forms::Container>(win, "Cm")->height());
    EXPECT_NEAR(find<forms::Container>(win, "C1")->geometry().center().x(), win.rect().center().x(), 1);
    win.resize(win.width() + 200, win.height() + 100);
    // The new layout may follow the resize with a delay. Waiting for the bar's width first means
    // the centring below is measured on the finished layout.
    EXPECT_TRUE(waitFor([&] { return find<forms::Container>(win, "Cm")->width() == win.width(); }));
    EXPECT_NEAR(find<forms::Container>(win, "C1")->geometry().center().x(), win.rect().center().x(), 1);
}

TEST_F(BillWindowTest, ControlsNamedCheck1StayApartInTheirContainers)
{
    auto &win = open();
    // Three different boxes, one in each container.
    const QList<forms::CheckBox *> boxes = {find<forms::CheckBox>(win, "C1/Check1"), nonStampare(win, 0),
                                            find<forms::CheckBox>(win, "Cm/Check1")};
    // A set keeps equal pointers once, so a size of 3 proves that the three lookups gave three
    // different widgets. Had two paths led to the same box, the size would be 2.
    EXPECT_EQ(QSet<forms::CheckBox *>(boxes.begin(), boxes.end()).size(), 3);
    EXPECT_EQ(find<forms::Container>(win, "C2")->findChild<QWidget *>("Check1"), nonStampare(win, 0));
    EXPECT_EQ(find<forms::CheckBox>(win, "C1/Check1")->text(), "Codice cambiale con numerazione  X/Y");
    EXPECT_EQ(nonStampare(win, 0)->text(), "Non stampare l'importo in cifre");
    EXPECT_EQ(find<forms::CheckBox>(win, "Cm/Check1")->text(), "Compila da Archivi");
    // The help button is the form's own Command5; C1 has "Archivio Cambiali".
    EXPECT_EQ(find<forms::Button>(win, "Command5")->parentWidget(), &win);
    // The same name is used in two places, so a lookup that ignored the container could return the
    // wrong button. Parent, text and tool tip together pin down which is which.
    EXPECT_NE(find<forms::Button>(win, "C1/Command5"), find<forms::Button>(win, "Command5"));
    EXPECT_EQ(find<forms::Container>(win, "C1")->findChild<QPushButton *>("Command5")->text(), "Archivio Cambiali");
    EXPECT_EQ(find<forms::Button>(win, "Command5")->toolTip(), "Guida");
}

// The buttons whose work is done elsewhere say so by a signal, emitted once
// per click; getting the focus back ends with focusRipreso.
TEST_F(BillWindowTest, ButtonsWorkedElsewhereEmitTheirSignals)
{
    auto &win = open();
    // The help button starts a program that does nothing; the popup of
    // "Gestione Archivi" is dismissed.
    const QString viewer = bill::BillWindow::visualizzatoreGuida();
    // The function returns a reference to a setting shared by the whole process, so the assignment
    // changes it for later tests too. That is why the old value is kept and put back after the
    // clicks.
    bill::BillWindow::visualizzatoreGuida() = QStringLiteral("true");
    forms::testing::PopupScript popup;
    using Signal = void (bill::BillWindow::*)();
    const struct {
        const char *path;
        Signal signal;
    } cases[] = {
        {"C1/Command1", &bill::BillWindow::stampaRichiesta},
        {"C1/Command13", &bill::BillWindow::stampaFaxsimileRichiesta},
        {"C1/Command6", &bill::BillWindow::stampaRetroRichiesta},
        {"C1/Command5", &bill::BillWindow::archivioCambialiRichiesto},
        {"C1/Command3", &bill::BillWindow::ricercheRichiesta},
        {"C1/Command16", &bill::BillWindow::gestionePianiRichiesta},
        {"C1/CmdInteressi", &bill::BillWindow::calcolaPianoRichiesto},
        {"C1/Command4", &bill::BillWindow::stampaPianoRichiesta},
        {"C1/PianoAmmortamento", &bill::BillWindow::pianoAmmortamentoRichiesto},
        {"Command5", &bill::BillWindow::guidaRichiesta},
        {"Cm/Check1", &bill::BillWindow::compilaDaArchiviCliccato},
    };
    for (const auto &c : cases) {
        // A new spy for each row, so the count of 1 belongs to this click alone and not to earlier
        // ones.
        QSignalSpy spy(&win, c.signal);
        auto *button = find<QAbstractButton>(win, QString::fromLatin1(c.path));
        ASSERT_NE(button, nullptr) << c.path;
        button->click();
        EXPECT_EQ(spy.count(), 1) << c.path;
        // "Ricerche" leaves the window inert until abilitafrm is 1 again.
        core::globals().abilitafrm = 1;
        // A disabled button ignores click(), so the loop must not reach the next row while the
        // window is still inert. Without this wait the row after "Ricerche" could count 0 signals.
        EXPECT_TRUE(waitFor([&] { return find<QWidget>(win, "C1")->isEnabled(); }, 2000)) << c.path;
    }
    QSignalSpy archivi(&win, &bill::BillWindow::gestioneArchiviRichiesta);
    auto *label = find<QLabel>(win, "Cm/Label1");
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(archivi.count(), 1);
    bill::BillWindow::visualizzatoreGuida() = viewer;

    QSignalSpy focus(&win, &bill::BillWindow::focusRipreso);
    bounceFocus();
    // At least one and not exactly one, because the window system may hand the focus back more
    // than once.
    EXPECT_GE(focus.count(), 1);
}

TEST_F(BillWindowTest, PanelTogglesAlternateTheirCaptions)
{
    auto &win = open();
    struct Case {
        const char *button;
        QWidget *panel;
        const char *show, *hide;
    } cases[] = {
        {"Command11", find<forms::Container>(win, "C2"), "Visualizza Opzioni di Stampa", "Nascondi Opzioni di Stampa"},
        {"Command12", find<forms::Container>(win, "C3"), "Visualizza Opzioni Av./Firma", "Nascondi Opzioni Av./Firma"},
    };
    // Two clicks per panel: the first shows it and turns the caption, the second brings both back.
    // The second row therefore starts with the first panel hidden again.
    for (const Case &c : cases) {
        auto *b = child<QPushButton>(find<forms::Container>(win, "C1"), c.button);
        EXPECT_EQ(b->text(), c.show);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(c.panel->isVisible());
        EXPECT_EQ(b->text(), c.hide);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(c.panel->isHidden());
        EXPECT_EQ(b->text(), c.show);
    }
}

// ---------------------------------------------------------- entry fields

TEST_F(BillWindowTest, LeavingTheAmountWritesItsWordsAndCommits)
{
    auto &win = open();
    auto *amount = child<forms::TextBox>(find<forms::Container>(win, "C1"), "IMP_CIFRE1");
    auto *words = child<forms::EditBox>(find<forms::Container>(win, "C1"), "IMP_LETT1");

    typeInto(amount, "1234,56");
    // The words are the whole part written as one word, a slash, two digits of cents and a closing
    // run of dashes. For 1234,56 that is MILLEDUECENTOTRENTAQUATTRO, then /56; the cents are never
    // spelled out.
    EXPECT_EQ(words->text(), "MILLEDUECENTOTRENTAQUATTRO/56-----------");
    // fromUnits takes the digits and the number of decimals: 123456 with 2 decimals is 1234.56.
    // Building the value from whole numbers keeps binary rounding out of the comparison.
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal::fromUnits(123456, 2));
    EXPECT_EQ(billText("imp_lett"), "MILLEDUECENTOTRENTAQUATTRO/56-----------");
    EXPECT_FALSE(bill().hasPending());

    // Entering the field sets it to 0: tabbing through gives ZERO.
    amount->setFocus(Qt::TabFocusReason);
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal(0));
    EXPECT_EQ(words->text(), "ZERO/00-----------");

    typeInto(amount, "11,50");
    EXPECT_EQ(words->text(), "UNDICI/50-----------");
}

TEST_F(BillWindowTest, AnAmountTheBillCannotHoldIsRefusedWithANotice)
{
    auto &win = open();
    auto *amount = child<forms::TextBox>(find<forms::Container>(win, "C1"), "IMP_CIFRE1");
    MessageScript boxes;
    // Eight whole digits, one more than the amount has room for. The last one is refused, so
    // 1234567 stays and is stored when the field is left, with a single notice in between.
    typeInto(amount, "12345678");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Attenzione!");
    EXPECT_TRUE(boxes.last().text.contains("9.999.999,99")) << boxes.last().text.toStdString();
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal(1234567));

    boxes.clear();
    // The upper limit itself, 9999999,99, is still accepted: 999999999 units with 2 decimals.
    // clear() before it makes the count of 0 refer to this entry alone.
    typeInto(amount, "9999999,99");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal::fromUnits(999999999, 2));
}

TEST_F(BillWindowTest, TheBillCodeLeavesRoomForItsNumbering)
{
    auto &win = open();
    auto *code = child<forms::EditBox>(find<forms::Container>(win, "C1"), "DOM_IND1");
    // Types 45 characters where 40 are kept. The extra five are dropped in the box itself, so the
    // screen and the stored field agree.
    typeInto(code, QString(45, QLatin1Char('A')));
    EXPECT_EQ(code->text().size(), bill::BillWindow::lunghezzaMaxCodice());
    EXPECT_EQ(billText("dom_ind").size(), 40);
    // The longest code with the numbering of the longest series fits dom_ind.
    EXPECT_LE(billText("dom_ind").size() + QStringLiteral(" 9999/9999").size(), 50);
}

TEST_F(BillWindowTest, FieldsWithoutACommitOfTheirOwnWaitForTheNextOne)
{
    auto &win = open();
    // txtAvallo1nc can take the focus only once its panel is visible, and typeInto() waits for
    // that focus.
    find<forms::Button>(win, "C1/Command12")->click();   // show C3
    typeInto(child(find<forms::Container>(win, "C1"), "txtAbi"), "03069");
    typeInto(child(find<forms::Container>(win, "C3"), "txtAvallo1nc"), "Mario Rossi");
    EXPECT_TRUE(bill().hasPending());
    EXPECT_EQ(billText("abi"), "03069");
    // Leaving DEB_CF1 commits the cursor's whole buffer, so the two values typed before it are
    // written along with it. The code is typed in small letters and stored in capitals.
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_CF1"), "rssmra80a01h501u");
    EXPECT_FALSE(bill().hasPending());
    EXPECT_EQ(billText("deb_cf"), "RSSMRA80A01H501U");
    EXPECT_EQ(billText("avallo1nc"), "Mario Rossi");

    // Outside "Compila da Archivi" the window's next focus commits them too.
    typeInto(child(find<forms::Container>(win, "C1"), "txtCab"), "01600");
    EXPECT_TRUE(bill().hasPending());
    bounceFocus();
    EXPECT_FALSE(bill().hasPending());
    EXPECT_EQ(billText("cab"), "01600");
}

TEST_F(BillWindowTest, StampDutyRateIsTakenWhenLeftAndAtTheFocus)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "Text3"), "10");
    EXPECT_EQ(core::globals().xmil, Decimal(10));
    // Overwritten with a value that is not in the field, so the 10 read afterwards can only have
    // been taken again from Text3 at the focus.
    core::globals().xmil = Decimal(99);
    bounceFocus();
    EXPECT_EQ(core::globals().xmil, Decimal(10));
}

// ------------------------------------------------------- stored options

TEST_F(BillWindowTest, StoredOptionsAreAppliedAtTheFocusAndWrittenByTheirControls)
{
    // As shipped: numbering and archiving on, code at the bottom, symbol off.
    setStatoBeforeOpen(core::config::kCodicePosizione, 2);
    // Both options are on disk before the window exists. The first focus, which open() waits for,
    // is what turns them into the state of the controls.
    setStatoBeforeOpen(core::config::kSimbolo, 1);
    auto &win = open();
    EXPECT_TRUE(find<forms::CheckBox>(win, "C1/Check1")->isChecked());
    EXPECT_TRUE(find<forms::CheckBox>(win, "C1/Check3")->isChecked());
    EXPECT_EQ(find<forms::OptionGroup>(win, "C1/Optiongroup4")->value(), 2);
    EXPECT_TRUE(find<forms::CheckBox>(win, "C1/Check5")->isChecked());
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text5")->text(), "\u20ac");

    // Each control writes its record at once.
    tick(find<forms::CheckBox>(win, "C1/Check1"));
    // The box was ticked, so the click clears it and 0 is stored. The description is checked next
    // to each value because the write must leave the record's other field alone.
    EXPECT_EQ(stato(core::config::kStampaCodice), 0);
    EXPECT_EQ(descriz(core::config::kStampaCodice), "Stampa codice");
    tick(find<forms::CheckBox>(win, "C1/Check3"));
    EXPECT_EQ(stato(core::config::kArchivia), 0);
    EXPECT_EQ(descriz(core::config::kArchivia), "Archivia Cambiali");
    tick(find<forms::OptionGroup>(win, "C1/Optiongroup4")->option(1));
    EXPECT_EQ(stato(core::config::kCodicePosizione), 1);
    EXPECT_EQ(descriz(core::config::kCodicePosizione), "Cod. Basso/Alto");
    tick(find<forms::CheckBox>(win, "C1/Check5"));
    // Switching the symbol off stores 0 in stato but keeps the symbol in descriz, so it is still
    // there when the option is switched on again.
    EXPECT_EQ(stato(core::config::kSimbolo), 0);
    EXPECT_EQ(descriz(core::config::kSimbolo), "\u20ac");
    typeInto(child(find<forms::Container>(win, "C1"), "Text5"), "$ ");
    EXPECT_EQ(descriz(core::config::kSimbolo), "$");
    // descriz() trims what it reads, so the check above cannot show whether the typed blank was
    // dropped. The global is compared as it is and does show it: "$ " has become "$".
    EXPECT_EQ(core::globals().symbolcif, "$");
    EXPECT_FALSE(config().hasPending());

    // A stored 0 leaves a box as it is; a stored 1 ticks it again.
    find<forms::CheckBox>(win, "C1/Check1")->setChecked(true);
    // At this point the first box is ticked over a stored 0 and the third is clear over a stored
    // 0. The focus must leave both alone, so it cannot simply copy the stored value into the box.
    bounceFocus();
    EXPECT_TRUE(find<forms::CheckBox>(win, "C1/Check1")->isChecked());
    EXPECT_FALSE(find<forms::CheckBox>(win, "C1/Check3")->isChecked());
    setStato(core::config::kArchivia, 1);
    bounceFocus();
    EXPECT_TRUE(find<forms::CheckBox>(win, "C1/Check3")->isChecked());
}

TEST_F(BillWindowTest, ConfigClosedByAnotherWindowIsReopenedAtTheFocus)
{
    open();
    forms::session().close("config");
    bounceFocus();
    ASSERT_TRUE(forms::session().isOpen("config"));
    // The reopened cursor has to come back shared and with table buffering, since the option
    // controls write through it and commit afterwards.
    EXPECT_FALSE(config().isExclusive());
    EXPECT_EQ(config().buffering(), tbl::Buffering::Table);
    tick(find<forms::CheckBox>(w(), "C1/Check3"));
    // The expected value is derived from the box after the click, so the check holds whichever
    // state the box started in. What it proves is that the write reaches the reopened table.
    EXPECT_EQ(stato(core::config::kArchivia), find<forms::CheckBox>(w(), "C1/Check3")->isChecked() ? 1 : 0);
}

// ------------------------------------------------------------ hand-overs

TEST_F(BillWindowTest, RegistryHandOverLandsAtTheFocusAndIsCommittedWithTheNextCommit)
{
    auto &win = open();
    auto &g = core::globals();
    // From here on the globals are filled as a registry would leave them: a flag for each kind of
    // data, then the values. Nothing reaches the bill until the focus returns.
    g.daticlieana = 1;
    g.deb1cod = "D01";
    g.debnome = "Bianchi Srl";
    g.debcf = "01234567890";
    g.debind = "Via Roma 1";
    g.debcitta = "Torino";
    g.debcap = "10100";
    g.debprov = "TO";
    g.par_iva = "01234567890";
    g.av1 = "Luigi Bianchi";
    g.avcf1 = "BNCLGU70A01L219X";
    g.av2 = "Anna Verdi";
    g.avcf2 = "VRDNNA75B41L219Y";
    // These flags choose where a guarantor of the debtor goes on the bill. With compfi1 the av1
    // pair lands in firma1nc and firma1cf; with compav2 av2 lands in avallo2nc.
    g.compfi1 = true;   // guarantor 1 as signatory 1
    g.compav2 = true;   // guarantor 2 as guarantor 2
    g.datidomicilio = 1;
    g.dom1cod = "B01";
    g.dom1banca = "Banca Popolare";
    g.dom1abi = "05034";
    g.dom1cab = "01000";
    g.dom1citta = "Corso Italia 5";
    g.dom1cap = "10121";
    g.dom1prov = "TO";
    g.dom1paese = "Torino";
    g.datibenef = 1;
    g.ben1cod = "F01";
    g.bennome = "Forniture Spa";

    bounceFocus();
    EXPECT_EQ(g.daticlieana, 0);
    EXPECT_EQ(g.datidomicilio, 0);
    EXPECT_EQ(g.datibenef, 0);
    // The flags must all be down after one hand-over. One left up would put the same data on the
    // bill again at the next focus, over anything typed meanwhile.
    EXPECT_FALSE(g.compfi1 || g.compav2 || g.compav1 || g.compfi2);

    // In the buffer, shown in the fields, not yet in the file.
    EXPECT_TRUE(bill().hasPending());
    EXPECT_EQ(billText("deb_nome"), "Bianchi Srl");
    EXPECT_EQ(child<forms::EditBox>(find<forms::Container>(win, "C1"), "DEB_NOME1")->text(), "Bianchi Srl");
    EXPECT_EQ(billText("pariva"), "01234567890");
    EXPECT_EQ(billText("firma1nc"), "Luigi Bianchi");
    EXPECT_EQ(billText("firma1cf"), "BNCLGU70A01L219X");
    EXPECT_EQ(billText("avallo2nc"), "Anna Verdi");
    // The two places not chosen stay empty, which shows that each guarantor went to one place and
    // was not copied to both.
    EXPECT_EQ(billText("avallo1nc"), "");
    EXPECT_EQ(billText("firma2nc"), "");
    // The names do not match the contents here: dom1citta carries the street and ends up in
    // dom_citta, while the town comes from dom1paese and is stored in ris002.
    EXPECT_EQ(billText("dom_citta"), "Corso Italia 5");
    EXPECT_EQ(billText("ris002"), "Torino");
    EXPECT_EQ(billText("abi"), "05034");
    EXPECT_EQ(billText("beneficiar"), "Forniture Spa");
    // Outside "Compila da Archivi" the codes are blanked before the hand-over.
    EXPECT_EQ(billText("cod_debi"), "");
    EXPECT_EQ(billText("cod_domi"), "");
    EXPECT_EQ(billText("cod_bene"), "");

    // The next committing field writes them.
    typeInto(child(find<forms::Container>(win, "C1"), "LUOGODATA1"), "Torino, 15/03/2012");
    EXPECT_FALSE(bill().hasPending());
    // The bill table is held exclusively, so the session has to let go of it before the file can
    // be opened here. Reading it anew then shows what was really written, with no buffer in
    // between.
    forms::session().closeAll();
    auto f = tbl::DbfFile::open(QDir(m_folder).filePath("modulocambiale.dbf"));
    const tbl::Record r = f->read(1);
    auto field = [&](const char *n) { return r.at(f->schema().indexOf(QString::fromLatin1(n))).toText().trimmed(); };
    EXPECT_EQ(field("deb_nome"), "Bianchi Srl");
    EXPECT_EQ(field("firma1nc"), "Luigi Bianchi");
    EXPECT_EQ(field("dom_nome"), "Banca Popolare");
    EXPECT_EQ(field("cod_bene"), "");
    EXPECT_EQ(field("luogodata"), "Torino, 15/03/2012");
}

TEST_F(BillWindowTest, InCompilaDaArchiviTheCodesStayAndTheRegistryFieldsAreReadOnly)
{
    // Stored before opening, so the window starts in this mode; the checks right after open() show
    // that the box, the global and the fields all follow the stored option.
    setStatoBeforeOpen(core::config::kCompilaArchivi, 1);
    auto &win = open();
    EXPECT_EQ(core::globals().menuselect, 1);
    EXPECT_TRUE(find<forms::CheckBox>(win, "Cm/Check1")->isChecked());
    // The list mixes single-line and multi-line fields. Both have isReadOnly(), but not from a
    // common base class, hence the two casts.
    for (QWidget *f : win.campiDaArchivi()) {
        if (auto *t = qobject_cast<QLineEdit *>(f))
            EXPECT_TRUE(t->isReadOnly()) << f->objectName().toStdString();
        else if (auto *e = qobject_cast<QPlainTextEdit *>(f))
            EXPECT_TRUE(e->isReadOnly()) << f->objectName().toStdString();
    }
    EXPECT_FALSE(child<QPlainTextEdit>(find<forms::Container>(win, "C1"), "DOM_IND1")->isReadOnly());
    EXPECT_FALSE(child<QLineEdit>(find<forms::Container>(win, "C1"), "IMP_CIFRE1")->isReadOnly());

    auto &g = core::globals();
    g.daticlieana = 1;
    g.deb1cod = "D07";
    g.debnome = "Neri Snc";
    bounceFocus();
    // In this mode the debtor's code stays on the bill and is shown in Text8. Outside it the same
    // hand-over ends with an empty cod_debi.
    EXPECT_EQ(billText("cod_debi"), "D07");
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text8")->text(), "D07");
    EXPECT_EQ(billText("deb_nome"), "Neri Snc");

    // Switched off elsewhere: the next focus blanks the codes and commits.
    win.applicaModoArchivi(false);
    // Checked right after the call, with no focus in between: when applicaModoArchivi(false)
    // returns, the codes are blank, the buffer is committed and the fields can be edited again.
    EXPECT_EQ(billText("cod_debi"), "");
    EXPECT_FALSE(bill().hasPending());
    EXPECT_FALSE(child<QPlainTextEdit>(find<forms::Container>(win, "C1"), "DEB_NOME1")->isReadOnly());
}

TEST_F(BillWindowTest, AVariablePlanSeriesIsTakenOverAtTheFocus)
{
    auto &win = open();
    auto &g = core::globals();
    // Nothing to take over: only crc3 goes back to 0.
    g.crc3 = 23;
    // With an empty series the mark is dropped and no results are filled in, so the count stays
    // empty instead of showing 0.
    bounceFocus();
    EXPECT_EQ(g.crc3, 0);
    EXPECT_TRUE(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text2")->text().isEmpty());

    // The calculator wrote three bills of different amounts.
    const Decimal amounts[] = {Decimal(100), Decimal::fromUnits(15050, 2), Decimal(200)};
    // The loop counter serves as bill number and as month, giving 10 January, 10 February and 10
    // March 2012. Each row is committed on its own.
    for (int n = 1; n <= 3; ++n) {
        series().appendBlank();
        series().set("nr_mod", Decimal(n));
        series().set("data_scad", QDate(2012, n, 10));
        series().set("importo", amounts[n - 1]);
        series().set("implett", "X");
        series().commit();
    }
    g.crc3 = 23;
    bounceFocus();
    EXPECT_EQ(g.crc3, 0);
    // The first row supplies the bill's amount and first due date, the last row the final date in
    // Text4. Count and total cover all rows: 100 + 150,50 + 200 = 450,50.
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal(100));
    EXPECT_EQ(bill().get("scadenza").toDate(), QDate(2012, 1, 10));
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text4")->text(), "10/03/2012");
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text2")->text(), "3");
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1")->text(), "450,50");
    // Summing the series and finding its last date must not leave the cursor on another row: it
    // stands on the first one again.
    EXPECT_EQ(series().recno(), 1);
    EXPECT_EQ(series().count(), 3);
}

// ------------------------------------------------------------ the series

struct SeriesRow {
    // A plain copy of one row. Rows already read stay as they were when the series is written
    // again, so a test has to call rowsOf() anew to see a change.
    int nr;
    QDate due;
    Decimal amount;
    QString words;
};

// Reads the columns by position: 0 number, 1 due date, 2 amount, 3 words. Rows are addressed by
// record number, so the grid's current row has no part in it, and the blanks that pad the words
// are cut off.
std::vector<SeriesRow> rowsOf(tbl::Cursor &c)
{
    std::vector<SeriesRow> rows;
    for (int r : c.visibleRecnos(true))
        rows.push_back({int(c.valueAt(r, 0).toDecimal().wholePart()), c.valueAt(r, 1).toDate(),
                        c.valueAt(r, 2).toDecimal(), c.valueAt(r, 3).toText().trimmed()});
    return rows;
}

TEST_F(BillWindowTest, CalcolaRateWritesTheSeriesTheTotalAndTheStampDuty)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "250");
    // Dates are typed as bare digits, day, month, year: 15112011 is 15/11/2011.
    typeInto(child(find<forms::Container>(win, "C1"), "SCADENZA1"), "15112011");
    tick(find<forms::OptionGroup>(win, "C1/ScadenzaOption")->option(3));   // quarterly
    tick(find<forms::OptionGroup>(win, "C1/ScadenzaTipo")->option(1));     // "Scadenza Fine Mese"
    typeInto(child(find<forms::Container>(win, "C1"), "Text2"), "4");
    click("C1", "Command7");

    const auto rows = rowsOf(series());
    // Quarterly steps from November 2011, each moved to the end of its month: 15 November becomes
    // 30 November, then 29 February (2012 is a leap year), 31 May and 31 August. Adding three
    // months to the previous due date would give 28 or 29 May after February.
    const QDate expected[] = {QDate(2011, 11, 30), QDate(2012, 2, 29), QDate(2012, 5, 31), QDate(2012, 8, 31)};
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].nr, i + 1);
        EXPECT_EQ(rows[i].due, expected[i]);
        EXPECT_EQ(rows[i].amount, Decimal(250));
        EXPECT_EQ(rows[i].words, "DUECENTOCINQUANTA/00-----------");
    }
    EXPECT_FALSE(series().hasPending());
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1")->text(), "1.000,00");
    // The duty is that of one bill, not of the series: 250 x 12 / 1000 = 3,00. On the total of
    // 1.000,00 it would be 12,00.
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "TxtBollo")->text(), "3,00");
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text4")->text(), "31/08/2012");
    EXPECT_EQ(core::globals().clcrt, 1);
    EXPECT_EQ(find<forms::Grid>(win, "C1/Grid1")->model()->rowCount(), 4);
    // Grid rows and columns count from 0, so this is the second bill's due date, formatted for
    // display.
    EXPECT_EQ(find<forms::Grid>(win, "C1/Grid1")->model()->index(1, 1).data().toString(), "29/02/2012");

    // Pressing it again gives the same series, not a doubled one.
    click("C1", "Command7");
    EXPECT_EQ(rowsOf(series()).size(), 4u);
}

TEST_F(BillWindowTest, CalcolaRateTakesTheWordsAsShownAndAZeroOrEmptyCountAsOne)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "1234,56");
    // Typed after the amount on purpose: leaving the amount rewrites the words, so the other order
    // would lose this text.
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_LETT1"), "MILLEDUECENTOTRENTAQUATTRO EURO/56");
    typeInto(child(find<forms::Container>(win, "C1"), "SCADENZA1"), "31012012");
    tick(find<forms::OptionGroup>(win, "C1/ScadenzaTipo")->option(3));
    for (const char *count : {"", "0"}) {
        typeInto(child(find<forms::Container>(win, "C1"), "Text2"), QString::fromLatin1(count));
        click("C1", "Command7");
        const auto rows = rowsOf(series());
        // Neither an empty count nor 0 is an error: both give one bill, and the field is rewritten
        // to show 1.
        ASSERT_EQ(rows.size(), 1u) << count;
        EXPECT_EQ(rows[0].words, "MILLEDUECENTOTRENTAQUATTRO EURO/56");
        EXPECT_EQ(rows[0].due, QDate(2012, 1, 31));
        EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text2")->text(), "1");
        // 1234,56 x 12 / 1000 is 14,81472, shown with two decimals as 14,81.
        EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "TxtBollo")->text(), "14,81");
    }
    // A first due date on the 31st switches the rule shown to "Scadenza Fine Mese".
    EXPECT_EQ(find<forms::OptionGroup>(win, "C1/ScadenzaTipo")->value(), 1);
}

TEST_F(BillWindowTest, CalcolaRateRefusesCountsAndDatesItCannotUse)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "100");
    typeInto(child(find<forms::Container>(win, "C1"), "SCADENZA1"), "05032012");
    typeInto(child(find<forms::Container>(win, "C1"), "Text2"), "3");
    click("C1", "Command7");
    // The starting point for the refusals below: three bills of 100, total 300,00. If this were
    // not there, a refused calculation could not be told from one that emptied the series.
    ASSERT_EQ(rowsOf(series()).size(), 3u);

    struct Case {
        const char *count;
        const char *date;   // as typed, "" for none
    } cases[] = {{"-2", "05032012"}, {"2,5", "05032012"}, {"3", ""}};
    // Date and count are typed again for each case, so exactly one of them is unusable at a time:
    // a negative count, a fraction, then a good count without a date.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        typeInto(child(find<forms::Container>(win, "C1"), "SCADENZA1"), QString::fromLatin1(c.date));
        typeInto(child(find<forms::Container>(win, "C1"), "Text2"), QString::fromLatin1(c.count));
        // Created after the typing, just before the button is pressed, so the one notice counted
        // is the one raised by the calculation.
        MessageScript boxes;
        click("C1", "Command7");
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, "Attenzione!");
        EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Notice);
        // The series and its results stay as they were.
        EXPECT_EQ(rowsOf(series()).size(), 3u);
        EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1")->text(), "300,00");
    }
}

TEST_F(BillWindowTest, AmountsEditedInTheGridRewriteEveryRowsWordsAndTheTotal)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "100");
    typeInto(child(find<forms::Container>(win, "C1"), "SCADENZA1"), "10122011");
    typeInto(child(find<forms::Container>(win, "C1"), "Text2"), "3");
    click("C1", "Command7");
    // Kept from before the edits, to show later that changing amounts in the grid leaves the duty
    // as calculated.
    const QString bollo = child<QLineEdit>(find<forms::Container>(win, "C1"), "TxtBollo")->text();

    // Read-only until "Modifica Manuale Importi e Scadenze".
    auto *model = find<forms::Grid>(win, "C1/Grid1")->model();
    // Columns 1 and 2, due date and amount, open with the tick. Column 3 stays closed because the
    // words are derived from the amount.
    EXPECT_FALSE(model->flags(model->index(1, 2)).testFlag(Qt::ItemIsEditable));
    tick(child<QCheckBox>(find<forms::Container>(win, "C1"), "Check2"));
    EXPECT_TRUE(model->flags(model->index(1, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model->flags(model->index(1, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->flags(model->index(1, 3)).testFlag(Qt::ItemIsEditable));

    // Opens the cell's editor, types, and leaves by Tab, which ends the edit. The assertion inside
    // returns from the lambda alone, not from the test.
    auto editAmount = [&](int row, const QString &typed) {
        QWidget *editor = bill::testing::typeInCell(find<forms::Grid>(win, "C1/Grid1"), row, 2, typed);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Tab);
    };

    editAmount(1, "250,5");
    // The recalculation may come after the key press has returned, so the total is waited for: 100
    // + 250,50 + 100 = 450,50. Once it is shown, the rows are read.
    ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1")->text() == "450,50"; }))
        << child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1")->text().toStdString();
    auto rows = rowsOf(series());
    EXPECT_EQ(rows[1].amount, Decimal::fromUnits(2505, 1));
    EXPECT_EQ(rows[1].words, "DUECENTOCINQUANTA/50-----------");
    EXPECT_EQ(rows[0].words, "CENTO/00-----------");
    EXPECT_FALSE(series().hasPending());
    // The stamp duty and the last due date are not recomputed.
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "TxtBollo")->text(), bollo);
    // The first option is in force for both step and rule, so 10/12/2011 gave 31/12, 31/01 and
    // 29/02/2012. The last of these is still shown after the edit.
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text4")->text(), "29/02/2012");

    // 0 is allowed; a negative amount is refused with a notice.
    editAmount(2, "0");
    // 100 + 250,50 + 0 = 350,50: a zero row counts as an ordinary one and gets its words, ZERO.
    ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1")->text() == "350,50"; }));
    EXPECT_EQ(rowsOf(series())[2].words, "ZERO/00-----------");
    MessageScript boxes;
    editAmount(0, "-5");
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.last().title, "Attenzione!");
    // Nothing is expected to change, so there is nothing to wait for. The pause gives a late
    // recalculation time to show itself before the old values are checked.
    QTest::qWait(50);
    rows = rowsOf(series());
    EXPECT_EQ(rows[0].amount, Decimal(100));
    EXPECT_EQ(rows[0].words, "CENTO/00-----------");
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1")->text(), "350,50");

    // Unticked: read-only again.
    tick(child<QCheckBox>(find<forms::Container>(win, "C1"), "Check2"));
    EXPECT_FALSE(model->flags(model->index(1, 2)).testFlag(Qt::ItemIsEditable));
}

// Amounts typed as Italian users write them: the point is the thousands
// point, the comma and the keypad's decimal key the decimals; pasted the
// same; too large or unreadable, refused with a notice.
TEST_F(BillWindowTest, AmountsTypedWithThousandsPoints)
{
    auto &win = open();
    auto *amount = child<forms::TextBox>(find<forms::Container>(win, "C1"), "IMP_CIFRE1");
    auto *words = child<forms::EditBox>(find<forms::Container>(win, "C1"), "IMP_LETT1");

    typeInto(amount, "10.636,95");
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal::fromUnits(1063695, 2));
    EXPECT_EQ(words->text(), "DIECIMILASEICENTOTRENTASEI/95-----------");
    // The thousands point is understood on entry but not kept: the field shows 10636,95 after it
    // has been left.
    EXPECT_EQ(amount->text(), "10636,95");

    // The keypad's decimal key.
    amount->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return amount->hasFocus(); }));
    QTest::keyClicks(amount, "1.500");
    // Sent on its own because keyClicks() would send a plain point, which counts as a thousands
    // point. With the keypad modifier it becomes the decimal comma: 1.500, this key and 5 make
    // 1500,5.
    QTest::keyClick(amount, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(amount, "5");
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal::fromUnits(15005, 1));
    EXPECT_EQ(words->text(), "MILLECINQUECENTO/50-----------");

    // Pasted.
    amount->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return amount->hasFocus(); }));
    QApplication::clipboard()->setText("10.636,95");
    amount->paste();
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal::fromUnits(1063695, 2));
    EXPECT_EQ(words->text(), "DIECIMILASEICENTOTRENTASEI/95-----------");

    // Too large for the bill: pasted, refused with a notice next to the field.
    forms::Notice::hide();
    amount->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return amount->hasFocus(); }));
    QApplication::clipboard()->setText("1.000.000.000,00");
    amount->paste();
    EXPECT_TRUE(forms::Notice::currentText().startsWith("Importo troppo grande: al massimo 9.999.999,99"))
        << forms::Notice::currentText().toStdString();
    // Unreadable, refused the same way.
    QApplication::clipboard()->setText("12,5 euro");
    amount->paste();
    EXPECT_EQ(forms::Notice::currentText(), "Importo non valido: 12,5 euro");
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal(0));   // the field was set to 0 on entering
    forms::Notice::hide();

    // Typed, the digits the bill cannot hold are refused with the window's notice:
    // never 1,00.
    MessageScript boxes;
    typeInto(amount, "1.000.000.000,00");
    // Several digits are too many here, and each may raise a notice, so the count has only a lower
    // bound. The digits that fit stay in the field, which gives a value of at least 1000000.
    EXPECT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Attenzione!");
    EXPECT_TRUE(boxes.last().text.contains("9.999.999,99"));
    EXPECT_GE(bill().get("imp_cifre").toDecimal(), Decimal(1000000));
}

// A grid edit ended by Enter is the cell's new value before the words, the
// total and the file are redone; Escape gives the old value back.
TEST_F(BillWindowTest, AGridEditEndedByEnterIsTheNewValueEscapeTheOld)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "100");
    typeInto(child(find<forms::Container>(win, "C1"), "SCADENZA1"), "10122011");
    typeInto(child(find<forms::Container>(win, "C1"), "Text2"), "3");
    click("C1", "Command7");
    tick(child<QCheckBox>(find<forms::Container>(win, "C1"), "Check2"));
    auto *grid = find<forms::Grid>(win, "C1/Grid1");
    auto *total = child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1");

    // An amount with its thousands point, ended by Enter.
    QWidget *editor = bill::testing::typeInCell(grid, 1, 2, "1.500,00");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return total->text() == "1.700,00"; })) << total->text().toStdString();
    auto rows = rowsOf(series());
    EXPECT_EQ(rows[1].amount, Decimal(1500));
    EXPECT_EQ(rows[1].words, "MILLECINQUECENTO/00-----------");
    EXPECT_EQ(rows[0].words, "CENTO/00-----------");
    EXPECT_FALSE(series().hasPending());   // in the file

    // Escape: the old value back, nothing redone.
    editor = bill::testing::typeInCell(grid, 2, 2, "777");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::qWait(30);
    // Escape has to end in the cell. Were it passed on, it could act on the window as well, so the
    // window is checked to be still there.
    EXPECT_TRUE(win.isVisible());
    rows = rowsOf(series());
    EXPECT_EQ(rows[2].amount, Decimal(100));
    EXPECT_FALSE(series().hasPending());
    EXPECT_EQ(total->text(), "1.700,00");
    EXPECT_EQ(grid->model()->index(2, 2).data().toString(), "100,00");
}

// Another window opened while "Importo:" holds an edit: the edit is
// finished first (the amount and its words in the file), as the exits do.
TEST_F(BillWindowTest, AnotherWindowOpensOnlyAfterTheFieldBeingEditedIsFinished)
{
    using Signal = void (bill::BillWindow::*)();
    const struct {
        const char *nome;
        Signal signal;
        std::function<void(bill::BillWindow &)> apri;
    } casi[] = {
        {"Gestione Archivi, Archivio Debitori", &bill::BillWindow::registroDebitoriRichiesto,
         [](bill::BillWindow &win) {
             forms::testing::PopupScript popup;
             popup.choose(QStringLiteral("Archivio Debitori"));
             QTest::mouseClick(find<QWidget>(win, "Cm/Label1"), Qt::LeftButton);
         }},
        {"Archivio Cambiali", &bill::BillWindow::archivioCambialiRichiesto,
         [](bill::BillWindow &win) { find<QAbstractButton>(win, "C1/Command5")->click(); }},
    };
    // Raised for each case, giving 301 and then 302. Both cases use the same folder, so with one
    // fixed amount the second could pass on what the first had left in the file.
    int importo = 300;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        auto &win = open();
        typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "100");
        ++importo;
        // typeHere() does not leave the field, so the file still holds the 100 written by
        // typeInto() when the other window is asked for.
        typeHere(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), QString::number(importo));
        int aperture = 0;
        QString nelFile, paroleNelFile;
        // The slot runs while the signal is being emitted, that is, at the moment the other window
        // would open. It reads through the cursor's file, not its buffer, so an edit finished only
        // afterwards would show up as 100.
        QObject::connect(&win, c.signal, &win, [&] {
            ++aperture;
            nelFile = bill().file().readField(1, bill().fieldIndex("imp_cifre")).toDecimal().toString(0);
            paroleNelFile = bill().file().readField(1, bill().fieldIndex("imp_lett")).toText().trimmed();
        });
        c.apri(win);
        ASSERT_EQ(aperture, 1);
        EXPECT_EQ(nelFile, QString::number(importo));
        EXPECT_EQ(paroleNelFile, core::importo_lettere(Decimal(importo)));
        // The same order as in TearDown, needed here because the loop opens a second window on the
        // same tables.
        m_finestra.reset();
        forms::session().closeAll();
    }
}

// ---------------------------------------------------------------- reset

TEST_F(BillWindowTest, ResetAnsweredNoChangesNothingYesBlanksTheBill)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "100");
    typeInto(child(find<forms::Container>(win, "C1"), "SCADENZA1"), "10122011");
    typeInto(child(find<forms::Container>(win, "C1"), "Text2"), "2");
    click("C1", "Command7");
    // The fields a confirmed reset empties. Each gets a "1" first, so a blank found afterwards is
    // the work of the reset. A field added to the reset has to be added here to be covered.
    static const char *const blanked[] = {
        "luogodata", "beneficiar", "dom_nome",  "dom_citta", "dom_cap",   "ris002",    "dom_prov",
        "abi",       "cab",        "deb_nome",  "deb_cf",    "pariva",    "deb_ind",   "deb_citta",
        "deb_cap",   "deb_prov",   "dom_ind",   "avallo1nc", "avallo1cf", "avallo2nc", "avallo2cf",
        "firma1nc",  "firma1cf",   "firma2nc",  "firma2cf",  "cod_bene",  "cod_domi",  "cod_debi",
    };
    for (const char *f : blanked)
        bill().set(QString::fromLatin1(f), QStringLiteral("1"));
    bill().commit();
    // The values were set behind the controls' backs; refresh() brings them to the screen, so the
    // empty DEB_NOME1 checked later means something.
    win.refresh();
    for (int i : {0, 5, 15})
        nonStampare(win, i)->setChecked(true);
    // The whole record is kept, so answering No can be checked by one comparison covering fields
    // not in the list as well.
    const tbl::Record before = bill().snapshot();

    MessageScript boxes;
    // The answer is set before the click because the question is asked during it, and the click
    // does not return until it is answered.
    boxes.answer(forms::Answer::No);
    click("C1", "Command2");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Question);
    EXPECT_EQ(boxes.last().title, "Reset Campi");
    EXPECT_EQ(boxes.last().defaultAnswer, forms::Answer::No);
    EXPECT_EQ(boxes.last().text, "Questa opzione svuoterà tutti i campi della cambiale\n"
                                 "comprese le opzioni di stampa e Avalli/Firme impostati.\n"
                                 "Confermi la scelta?");
    EXPECT_EQ(bill().snapshot(), before);
    EXPECT_FALSE(bill().hasPending());
    EXPECT_TRUE(nonStampare(win, 5)->isChecked());

    boxes.answer(forms::Answer::Yes);
    click("C1", "Command2");
    for (const char *f : blanked)
        EXPECT_EQ(billText(f), "") << f;
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(nonStampare(win, i)->isChecked()) << i;
    EXPECT_EQ(child<forms::EditBox>(find<forms::Container>(win, "C1"), "DEB_NOME1")->text(), "");
    // Kept: the amount, its words, the first due date, the series and its totals.
    EXPECT_EQ(bill().get("imp_cifre").toDecimal(), Decimal(100));
    EXPECT_EQ(billText("imp_lett"), "CENTO/00-----------");
    EXPECT_EQ(bill().get("scadenza").toDate(), QDate(2011, 12, 10));
    EXPECT_EQ(rowsOf(series()).size(), 2u);
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(win, "C1"), "Text1")->text(), "200,00");
    EXPECT_EQ(core::globals().clcrt, 1);
    // The blanks wait for the next commit.
    EXPECT_TRUE(bill().hasPending());
}

// ----------------------------------------------------------------- exit

TEST_F(BillWindowTest, AfterEsciTheBillSurvivesARestartWithoutItsGuarantors)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "500");
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_NOME1"), "Gialli Spa");
    find<forms::Button>(win, "C1/Command12")->click();
    typeInto(child(find<forms::Container>(win, "C3"), "txtAvallo1nc"), "Paolo Gialli");
    typeInto(child(find<forms::Container>(win, "C3"), "txtFirma1nc"), "Carla Gialli");
    tick(find<forms::OptionGroup>(win, "C1/Optiongroup3")->option(2));
    // The field is typed into but not left, so it is still being edited when Esci is pressed. That
    // its value is found after the restart shows that the exit finishes the edit first.
    typeHere(child(find<forms::Container>(win, "C1"), "txtPariva"), "12345678901");   // no commit of its own
    EXPECT_TRUE(bill().hasPending());

    click("C1", "Command9");
    EXPECT_TRUE(waitFor([&] { return !win.isVisible(); }));
    EXPECT_EQ(m_ends, 1);
    // No alias left means every cursor of the session is closed, so the next window can open the
    // tables exclusively.
    EXPECT_TRUE(forms::session().aliases().isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(m_folder).filePath("copia/modulocambiale.dbf")));

    // The next run.
    core::azzeraGlobali();
    // Together with clearing the globals this stands in for a new process. The old window has to
    // go before open() builds the next one.
    m_finestra.reset();
    auto &next = open();
    EXPECT_EQ(billText("deb_nome"), "Gialli Spa");
    EXPECT_EQ(billText("pariva"), "12345678901");
    EXPECT_EQ(billText("firma1nc"), "Carla Gialli");
    EXPECT_EQ(billText("imp_lett"), "CINQUECENTO/00-----------");
    // The guarantor is dropped on the way out, while the signatory typed in the same panel,
    // checked above, is kept.
    EXPECT_EQ(billText("avallo1nc"), "");
    EXPECT_EQ(billText("pagare"), "heremo");
    EXPECT_EQ(bill().get("nr_record").toDecimal(), Decimal(1));
    EXPECT_EQ(child<forms::EditBox>(find<forms::Container>(next, "C1"), "DEB_NOME1")->text(), "Gialli Spa");
    EXPECT_EQ(child<QLineEdit>(find<forms::Container>(next, "C3"), "txtAvallo1nc")->text(), "");
    // The backup taken at the exit holds the same bill.
    auto copy = tbl::DbfFile::open(QDir(m_folder).filePath("copia/modulocambiale.dbf"));
    EXPECT_EQ(copy->read(1).at(copy->schema().indexOf("deb_nome")).toText().trimmed(), "Gialli Spa");
}

TEST_F(BillWindowTest, AMissingBackupFolderIsToldOnceAndTheProgramStillEnds)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_NOME1"), "Rossi Srl");
    // Only the target of the backup is taken away, so the save itself can still succeed and the
    // failure is limited to the copy.
    ASSERT_TRUE(QDir(QDir(m_folder).filePath("copia")).removeRecursively());
    MessageScript boxes;
    click("C1", "Command9");
    EXPECT_TRUE(waitFor([&] { return !win.isVisible(); }));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Error);
    EXPECT_TRUE(boxes.last().text.contains("copia")) << boxes.last().text.toStdString();
    EXPECT_EQ(m_ends, 1);
    // The bill itself was saved before the backup was tried.
    auto f = tbl::DbfFile::open(QDir(m_folder).filePath("modulocambiale.dbf"));
    EXPECT_EQ(f->read(1).at(f->schema().indexOf("deb_nome")).toText().trimmed(), "Rossi Srl");
}

TEST_F(BillWindowTest, EscapeDoesNothingEsciIsTheOnlyWayOut)
{
    auto &win = open();
    auto *amount = child<forms::TextBox>(find<forms::Container>(win, "C1"), "IMP_CIFRE1");
    typeInto(amount, "250");
    // Back into the amount, 500 typed, Escape from the field and from the window.
    typeHere(amount, "500");
    // Two separate presses, one sent to the field and one to the window, since each could handle
    // the key in its own way. The pause after them leaves time for a delayed close.
    QTest::keyClick(amount, Qt::Key_Escape);
    QTest::keyClick(&win, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(amount->hasFocus());
    // The unfinished 500 is still in the field: Escape neither restores the 250 committed before
    // nor clears the entry.
    EXPECT_EQ(amount->value().toDecimal(), Decimal(500));
    EXPECT_TRUE(forms::session().isOpen(QStringLiteral("modulocambiale")));
}

// A composed bill with its series, grabbed; with CAMBIALI_SCREENSHOT_DIR set
// the pictures are kept there to be looked at.
TEST_F(BillWindowTest, ComposedBillPicture)
{
    auto &win = open();
    typeInto(child(find<forms::Container>(win, "C1"), "IMP_CIFRE1"), "1234,56");
    typeInto(child(find<forms::Container>(win, "C1"), "SCADENZA1"), "15112011");
    tick(find<forms::OptionGroup>(win, "C1/ScadenzaOption")->option(3));
    typeInto(child(find<forms::Container>(win, "C1"), "Text2"), "4");
    typeInto(child(find<forms::Container>(win, "C1"), "BENEFICIAR1"), "Forniture Industriali Spa");
    typeInto(child(find<forms::Container>(win, "C1"), "LUOGODATA1"), "Torino, 10/11/2011");
    typeInto(child(find<forms::Container>(win, "C1"), "DOM_IND1"), "FI2011");
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_NOME1"), "Bianchi Mario");
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_CF1"), "BNCMRA70A01L219X");
    typeInto(child(find<forms::Container>(win, "C1"), "txtPariva"), "01234567890");
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_IND1"), "Via Garibaldi 12");
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_CAP1"), "10122");
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_CITTA1"), "Torino");
    typeInto(child(find<forms::Container>(win, "C1"), "DEB_PROV1"), "to");
    typeInto(child(find<forms::Container>(win, "C1"), "DOM_NOME1"), "Banca Popolare di Torino");
    typeInto(child(find<forms::Container>(win, "C1"), "txtAbi"), "05034");
    typeInto(child(find<forms::Container>(win, "C1"), "txtCab"), "01000");
    typeInto(child(find<forms::Container>(win, "C1"), "DOM_CITTA1"), "Corso Vittorio Emanuele 5");
    typeInto(child(find<forms::Container>(win, "C1"), "DOM_CAP1"), "10121");
    typeInto(child(find<forms::Container>(win, "C1"), "txtRis002"), "Torino");
    typeInto(child(find<forms::Container>(win, "C1"), "DOM_PROV1"), "TO");
    typeInto(child(find<forms::Container>(win, "C1"), "TxtCapitale"), "5000");
    click("C1", "Command7");
    ASSERT_EQ(rowsOf(series()).size(), 4u);

    const QImage shot = win.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture is in device pixels and the window in logical ones, so a window of 1000 x 700 at
    // a ratio of 2 gives 2000 x 1400.
    EXPECT_EQ(shot.size(), win.size() * win.devicePixelRatio());
    // No control of C1 overlaps another.
    QList<QWidget *> controls;
    // The search goes through all levels, so it is narrowed to visible buttons, line edits, text
    // boxes, labels and the grid itself. Parts inside the grid are left out: they lie on top of it
    // by nature.
    for (QWidget *c : find<forms::Container>(win, "C1")->findChildren<QWidget *>())
        if (c->isVisible() && (qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c)
                               || qobject_cast<QPlainTextEdit *>(c) || qobject_cast<QLabel *>(c)
                               || c == find<forms::Grid>(win, "C1/Grid1")))
            if (!c->parentWidget()->inherits("forms::Grid") && !find<forms::Grid>(win, "C1/Grid1")->isAncestorOf(c))
                controls << c;
    // Starting j after i compares each pair once and never a control with itself.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            // A control lies within the area of its ancestor, so nested ones are skipped; they
            // would be reported as overlapping.
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            // Positions are relative to the parent, and controls may have different parents, so
            // both rectangles are converted to C1's coordinates first. Touching edges are allowed:
            // one that starts at 0 and is 100 wide covers 0 to 99 and does not meet one starting
            // at 100.
            const QRect a(controls[i]->mapTo(find<forms::Container>(win, "C1"), QPoint(0, 0)), controls[i]->size());
            const QRect b(controls[j]->mapTo(find<forms::Container>(win, "C1"), QPoint(0, 0)), controls[j]->size());
            EXPECT_FALSE(a.intersects(b)) << controls[i]->objectName().toStdString() << " / "
                                          << controls[j]->objectName().toStdString();
        }

    const QString dir = qEnvironmentVariable("CAMBIALI_SCREENSHOT_DIR");
    // Without the variable no picture is written and the panels stay closed. With it, the second
    // picture is taken after both panels have been opened.
    if (!dir.isEmpty()) {
        shot.save(QDir(dir).filePath("modulocambiale2.png"));
        find<forms::Button>(win, "C1/Command11")->click();
        find<forms::Button>(win, "C1/Command12")->click();
        win.grab().save(QDir(dir).filePath("modulocambiale2_pannelli.png"));
    }
}

} // namespace
