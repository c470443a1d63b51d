// Windows: closing only through the exit handler, the got-focus hook, load
// failures, and the error boundary.
#include "platform/forms/application.h"
#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/testing.h"
#include "platform/forms/window.h"
#include "platform/table/errors.h"
#include "platform/expr/expr.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// A window with an exit button whose handler counts and, when asked, closes.
struct ExitWindow : Window {
    ExitWindow(QWidget *parent = nullptr, bool modal = true, bool escapeExits = true)
        : Window(parent, QStringLiteral("testform"), QStringLiteral("Prova"), makeOptions(modal, escapeExits))
    {
        resize(300, 200);
        exitButton = new Button(this, QStringLiteral("Command9"), QStringLiteral("Esci"), icon("exit"));
        exitButton->move(10, 10);
        field = new TextBox(this, QStringLiteral("Text1"));
        field->move(10, 60);
        exitButton->onClick([this] {
            ++exits;
            if (closeOnExit)
                closeWindow();
        });
        setExitButton(exitButton);
    }
    static Options makeOptions(bool modal, bool escapeExits)
    {
        Options o;
        o.modal = modal;
        o.escapeExits = escapeExits;
        return o;
    }
    Button *exitButton;
    TextBox *field;
    int exits = 0;
    bool closeOnExit = false;
};

bool waitActive(QWidget *w)
{
    return QTest::qWaitForWindowActive(w, 3000);
}

} // namespace

TEST(Window, EscapeAndWindowManagerCloseRunTheExitHandler)
{
    ExitWindow w;
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(waitActive(&w));

    // Escape with the focus in a text box: the exit handler runs, the window
    // stays (the handler did not close it).
    w.field->setFocus();
    QTest::keyClick(w.field, Qt::Key_Escape);
    EXPECT_EQ(w.exits, 1);
    EXPECT_TRUE(w.isVisible());

    // The window manager's close (title bar, Alt+F4) goes the same way,
    // also as the platform hands it over from outside.
    w.windowHandle()->close();
    EXPECT_TRUE(forms::testing::waitFor([&] { return (w.exits) == (2); })) << "w.exits == 2";
    EXPECT_TRUE(w.isVisible());
    forms::testing::closeAsWindowManager(w);
    EXPECT_TRUE(forms::testing::waitFor([&] { return w.exits == 3; }));
    EXPECT_TRUE(w.isVisible());

    // A disabled exit button means no way out.
    w.exitButton->setEnabled(false);
    QTest::keyClick(&w, Qt::Key_Escape);
    w.windowHandle()->close();
    forms::testing::closeAsWindowManager(w);
    QTest::qWait(50);
    EXPECT_EQ(w.exits, 3);
    EXPECT_TRUE(w.isVisible());

    // When the handler closes, the window closes.
    w.exitButton->setEnabled(true);
    w.closeOnExit = true;
    w.windowHandle()->close();
    EXPECT_TRUE(forms::testing::waitFor([&] { return bool(!w.isVisible()); })) << "!w.isVisible()";
    EXPECT_EQ(w.exits, 4);
}

TEST(Window, EveryWayOutFinishesTheFieldBeingEditedFirst)
{
    struct Way {
        const char *name;
        std::function<void(ExitWindow &)> leave;
    };
    const Way ways[] = {
        {"Escape in the field", [](ExitWindow &w) { QTest::keyClick(w.field, Qt::Key_Escape); }},
        {"the window manager's close", [](ExitWindow &w) { w.windowHandle()->close(); }},
        {"requestExit", [](ExitWindow &w) { w.requestExit(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ExitWindow w;
        QStringList seen;
        w.field->onLostFocus([&] { seen << QStringLiteral("left:") + w.field->text(); });
        w.exitButton->onClick([&] {
            seen << QStringLiteral("exit");
            w.closeWindow();
        });
        ASSERT_TRUE(w.showWindow());
        ASSERT_TRUE(waitActive(&w));
        w.field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.field, QStringLiteral("500"));
        way.leave(w);
        EXPECT_TRUE(forms::testing::waitFor([&] { return !w.isVisible(); }));
        EXPECT_EQ(seen, QStringList({QStringLiteral("left:500"), QStringLiteral("exit")}));
    }

    // The handler keeps the window open (a question answered No): the field
    // has the focus again, left once, and not entered again.
    ExitWindow w;
    int left = 0, entered = 0;
    w.field->onLostFocus([&] { ++left; });
    w.field->onGotFocus([&] { ++entered; });
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(waitActive(&w));
    w.field->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(entered, 1);
    QTest::keyClick(w.field, Qt::Key_Escape);
    EXPECT_EQ(w.exits, 1);
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(w.field->hasFocus());

    // A window that is not active: leaving it for another window ran no
    // leaving step, its close runs it.
    {
        ExitWindow other(nullptr, false);
        ASSERT_TRUE(other.showWindow());
        ASSERT_TRUE(waitActive(&other));
        ASSERT_EQ(left, 1);
        w.windowHandle()->close();
        EXPECT_TRUE(forms::testing::waitFor([&] { return w.exits == 2; }));
        EXPECT_EQ(left, 2);
        other.closeOnExit = true;
        other.exitButton->click();
    }
    w.closeOnExit = true;
    w.exitButton->click();
}

// A field that refuses to be left (its leaving step shows a notice and
// takes the focus back, as the older bill window's amount does) stops every
// way out there, as it stops a click on the exit button: the notice once,
// the exit handler not run, the window open with the field in focus. Once
// the field takes its value, the same close goes out.
TEST(Window, AFieldThatRefusesToBeLeftKeepsTheWindowOpen)
{
    struct Way {
        const char *name;
        std::function<void(ExitWindow &)> leave;
    };
    const Way ways[] = {
        {"the window manager's close", [](ExitWindow &w) { forms::testing::closeAsWindowManager(w); }},
        {"Escape in the field", [](ExitWindow &w) { QTest::keyClick(w.field, Qt::Key_Escape); }},
        {"requestExit", [](ExitWindow &w) { w.requestExit(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ExitWindow w;
        w.closeOnExit = true;
        w.field->onLostFocus([&] {
            if (w.field->text().trimmed() == QLatin1String("0")) {
                forms::MessageBox::notice(&w, QStringLiteral("Importo = 0"), QStringLiteral("Attenzione!"));
                w.field->setFocus(Qt::OtherFocusReason);
            }
        });
        ASSERT_TRUE(w.showWindow());
        ASSERT_TRUE(waitActive(&w));
        w.field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.field, QStringLiteral("0"));
        forms::testing::MessageScript boxes;
        way.leave(w);
        QTest::qWait(50);
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(w.exits, 0);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.field->hasFocus());

        QTest::keyClick(w.field, Qt::Key_Backspace);
        QTest::keyClicks(w.field, QStringLiteral("500"));
        forms::testing::closeAsWindowManager(w);
        EXPECT_TRUE(forms::testing::waitFor([&] { return !w.isVisible(); }));
        EXPECT_EQ(w.exits, 1);
        EXPECT_EQ(boxes.count(), 1);
    }
}

// Before another window opens: the field being edited is finished (its
// lost-focus step run) and the answer is whether it let the focus go. A
// button or the window itself having the focus finishes nothing.
TEST(Window, FieldFinishedRunsTheFieldsLeavingStepAndTellsWhetherItWasLeft)
{
    struct Caso {
        const char *nome;
        QString typed;
        bool onButton;
        bool finished;
        int leavingSteps;
    };
    const Caso casi[] = {
        {"a value the field takes", QStringLiteral("500"), false, true, 1},
        {"a value the field refuses", QStringLiteral("0"), false, false, 1},
        {"a button with the focus", QStringLiteral("500"), true, true, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ExitWindow w;
        int leavingSteps = 0;
        w.field->onLostFocus([&] {
            ++leavingSteps;
            if (w.field->text().trimmed() == QLatin1String("0")) {
                forms::MessageBox::notice(&w, QStringLiteral("Importo = 0"), QStringLiteral("Attenzione!"));
                w.field->setFocus(Qt::OtherFocusReason);
            }
        });
        ASSERT_TRUE(w.showWindow());
        ASSERT_TRUE(waitActive(&w));
        w.field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.field, c.typed);
        forms::testing::MessageScript boxes;
        if (c.onButton) {
            w.exitButton->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            leavingSteps = 0;
        }
        QWidget *before = w.focusWidget();
        EXPECT_EQ(w.fieldFinished(), c.finished);
        EXPECT_EQ(leavingSteps, c.leavingSteps);
        EXPECT_EQ(w.focusWidget() == before, !c.finished || c.onButton);
        EXPECT_EQ(boxes.count(), c.finished ? 0 : 1);
        w.closeOnExit = true;
        w.field->onLostFocus({});
        w.requestExit();
    }
}

TEST(Window, WhereTheButtonIsTheOnlyWayOutEscapeDoesNothing)
{
    ExitWindow w(nullptr, true, false);
    int left = 0;
    w.field->onLostFocus([&] { ++left; });
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(waitActive(&w));
    w.field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.field, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::qWait(30);
    EXPECT_EQ(w.exits, 0);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(w.field->hasFocus());
    // The window manager's close runs the button.
    w.closeOnExit = true;
    w.windowHandle()->close();
    EXPECT_TRUE(forms::testing::waitFor([&] { return !w.isVisible(); }));
    EXPECT_EQ(w.exits, 1);
    EXPECT_EQ(left, 1);
}

TEST(Window, NoCloseBoxCentredAndExecReturnsAfterTheExitHandlerCloses)
{
    ExitWindow w;
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    w.closeOnExit = true;
    QTimer::singleShot(100, &w, [&] { QTest::keyClick(&w, Qt::Key_Escape); });
    const int result = w.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(w.exits, 1);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(qAbs(w.geometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(qAbs(w.geometry().center().y() - screen.center().y()), 2);
}

TEST(Window, GotFocusRunsAfterAChildWindowButNotAfterAMessageBox)
{
    ExitWindow parent(nullptr, true);
    int gotFocus = 0, activations = 0;
    parent.setGotFocusHandler([&] { ++gotFocus; });
    parent.setActivateHandler([&] { ++activations; });
    ASSERT_TRUE(parent.showWindow());
    ASSERT_TRUE(waitActive(&parent));
    EXPECT_TRUE(forms::testing::waitFor([&] { return (gotFocus) == (1); })) << "gotFocus == 1";   // first shown

    // A modal child opened from a handler and closed by its own exit button.
    int childGotFocus = 0;
    {
        ExitWindow child(&parent, true);
        child.closeOnExit = true;
        child.setGotFocusHandler([&] { ++childGotFocus; });
        QTimer::singleShot(100, &child, [&] { child.exitButton->click(); });
        child.exec();
    }
    EXPECT_EQ(childGotFocus, 1);
    EXPECT_TRUE(forms::testing::waitFor([&] { return (gotFocus) == (2); })) << "gotFocus == 2";
    EXPECT_TRUE(forms::testing::waitFor([&] { return bool(parent.isActiveWindow()); })) << "parent.isActiveWindow()";

    // One of our message boxes: the parent is active again afterwards, but
    // its got-focus hook does not run.
    const int activationsBefore = activations;
    QTimer::singleShot(100, [] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    MessageBox::notice(&parent, QStringLiteral("Avviso"));
    EXPECT_TRUE(forms::testing::waitFor([&] { return bool(parent.isActiveWindow()); })) << "parent.isActiveWindow()";
    QTest::qWait(50);
    EXPECT_GT(activations, activationsBefore);
    EXPECT_EQ(gotFocus, 2);

    // A non-modal window left and the parent clicked again: got focus.
    ExitWindow other(&parent, false);
    other.closeOnExit = true;
    ASSERT_TRUE(other.showWindow());
    ASSERT_TRUE(waitActive(&other));
    parent.activateWindow();
    EXPECT_TRUE(forms::testing::waitFor([&] { return (gotFocus) == (3); })) << "gotFocus == 3";
    other.exitButton->click();
    parent.closeOnExit = true;
    parent.exitButton->click();
}

TEST(Window, AFailedLoadShowsTheErrorAndTheWindowDoesNotOpen)
{
    forms::testing::MessageScript boxes;
    ExitWindow w;
    w.setLoadHandler([] {
        throw tbl::TableError(tbl::TableError::Kind::Locked, QStringLiteral("Tabella archcambiali in uso"));
    });
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, Message::Kind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Tabella archcambiali in uso"));
}

namespace {
struct Thrower : QObject {
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Guasto nel gestore");
        return QObject::event(e);
    }
};
} // namespace

TEST(ErrorBoundary, HandlerExceptionsAreShownAndTheProgramGoesOn)
{
    forms::testing::MessageScript boxes;
    ExitWindow w;
    ASSERT_TRUE(w.showWindow());
    auto *b = new Button(&w, QStringLiteral("Command1"), QStringLiteral("Stampa"));
    int after = 0;
    b->onClick([&] {
        throw tbl::TableError(tbl::TableError::Kind::Missing, QStringLiteral("File cambialecx non trovato"));
    });
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(boxes.errorCount(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("File cambialecx non trovato"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Errore"));

    // The program goes on: the next click runs normally.
    b->onClick([&] { ++after; });
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(after, 1);

    // guard() reports failure.
    EXPECT_FALSE(guard([] { throw expr::ExprError(QStringLiteral("Espressione errata")); }));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Espressione errata"));
    EXPECT_TRUE(guard([] {}));

    // An exception that reaches the event loop by another way (notify).
    Thrower t;
    QEvent e(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&t, &e));
    EXPECT_TRUE(forms::testing::waitFor([&] { return (boxes.errorCount()) == (3); })) << "boxes.errorCount() == 3";
    EXPECT_EQ(boxes.last().text, QStringLiteral("Guasto nel gestore"));
    w.closeOnExit = true;
    w.exitButton->click();
}

TEST(MessageBox, QuestionsDefaultToNoAndLineBreaksAreSingle)
{
    EXPECT_EQ(MessageBox::lineBreaks(QStringLiteral("a\n\rb\r\nc\rd\ne")), QStringLiteral("a\nb\nc\nd\ne"));
    EXPECT_EQ(MessageBox::lineBreaks(QStringLiteral("a\n\n\rb")), QStringLiteral("a\n\nb"));

    QString seenTitle, seenText, seenDefault;
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);   // the default button
    });
    const bool yes = MessageBox::ask(nullptr, QStringLiteral("Reset Campi"),
                                     QStringLiteral("Questa opzione svuoterà tutti i campi della cambiale\n\r"
                                                    "Confermi la scelta?"));
    EXPECT_FALSE(yes);
    EXPECT_EQ(seenTitle, QStringLiteral("Reset Campi"));
    EXPECT_EQ(seenText, QStringLiteral("Questa opzione svuoterà tutti i campi della cambiale\nConfermi la scelta?"));
    EXPECT_EQ(seenDefault, QStringLiteral("No"));

    // Yes when clicked; Yes as default where asked.
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenDefault = box->defaultButton()->text();
        box->findChild<QPushButton *>(QStringLiteral("yes"))->click();
    });
    EXPECT_TRUE(MessageBox::ask(nullptr, QStringLiteral("Esportazione completata"), QStringLiteral("Aprire?"),
                                Answer::Yes));
    EXPECT_EQ(seenDefault, QStringLiteral("Sì"));

    // Notices: OK only, the title given (untitled too).
    int buttons = -1;
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        buttons = int(box->buttons().size());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    MessageBox::notice(nullptr, QStringLiteral("Attenzione!\n\rInserire almeno una rata e\n\rpremere 'Calcola Rate'"),
                       QString());
    EXPECT_EQ(seenTitle, QString());
    EXPECT_EQ(seenText, QStringLiteral("Attenzione!\nInserire almeno una rata e\npremere 'Calcola Rate'"));
    EXPECT_EQ(buttons, 1);
}

// A short question under a long title: the box is wide enough for the whole
// title, so the window manager does not elide it.
TEST(MessageBox, IsWideEnoughForItsWholeTitle)
{
    const QString title = QStringLiteral("Hai scelto di stampare le cambiali");
    int width = 0, titleWidth = 0;
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(title);
        box->findChild<QPushButton *>(QStringLiteral("no"))->click();
    });
    MessageBox::ask(nullptr, title, QStringLiteral("I dati sono corretti?"));
    EXPECT_GT(titleWidth, 0);
    EXPECT_GE(width, titleWidth + 100);
}

TEST(Notice, DoesNotWaitAndReplacesThePreviousOne)
{
    QElapsedTimer t;
    t.start();
    Notice::show(QStringLiteral("Prima"), nullptr, 2000);
    Notice::show(QStringLiteral("Seconda"), nullptr, 150);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(Notice::currentText(), QStringLiteral("Seconda"));
    int visible = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("forms_notice") && w->isVisible())
            ++visible;
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(forms::testing::waitFor([&] { return bool(!Notice::isShowing()); })) << "!Notice::isShowing()";
}

TEST(Notice, StandsNextToTheControlItIsAboutOrInsideTheWindow)
{
    ExitWindow w;
    w.resize(500, 400);
    w.field->setGeometry(40, 300, 120, 24);
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(waitActive(&w));
    QWidget *label = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("forms_notice"))
            label = t;

    Notice::show(QStringLiteral("Data non valida: 31/02/2025"), w.field);
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("forms_notice"))
            label = t;
    ASSERT_NE(label, nullptr);
    const QRect field(w.field->mapToGlobal(QPoint(0, 0)), w.field->size());
    const QRect note = label->geometry();
    EXPECT_EQ(note.left(), field.left());
    EXPECT_GE(note.top(), field.bottom());
    EXPECT_LE(note.top(), field.bottom() + 10);

    // About the window: inside its own area, below the title bar.
    Notice::show(QStringLiteral("Salvataggio in corso"), &w);
    const QRect client = w.geometry();
    EXPECT_TRUE(client.contains(label->geometry().topLeft())) << label->geometry().topLeft().x() << ","
                                                              << label->geometry().topLeft().y();
    EXPECT_TRUE(client.contains(label->geometry().topRight()));
    Notice::hide();
    w.closeOnExit = true;
    w.exitButton->click();
}

TEST(Window, AnAddOnWindowThatCountsAsAWindowOfTheProgram)
{
    ExitWindow w;
    int gotFocus = 0;
    w.setGotFocusHandler([&] { ++gotFocus; });
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(waitActive(&w));
    EXPECT_TRUE(forms::testing::waitFor([&] { return gotFocus == 1; }));

    // A plain top-level widget (a filter window of the grid's add-on).
    QWidget addOn(&w, Qt::Tool);
    addOn.resize(100, 100);
    Window::countAsWindow(&addOn);
    addOn.show();
    addOn.activateWindow();
    ASSERT_TRUE(waitActive(&addOn));
    addOn.hide();
    w.activateWindow();
    EXPECT_TRUE(forms::testing::waitFor([&] { return gotFocus == 2; }));

    // Without it, such a widget is like a message box.
    QWidget other(&w, Qt::Tool);
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitActive(&other));
    other.hide();
    w.activateWindow();
    EXPECT_TRUE(forms::testing::waitFor([&] { return w.isActiveWindow(); }));
    QTest::qWait(50);
    EXPECT_EQ(gotFocus, 2);
    w.closeOnExit = true;
    w.exitButton->click();
}
