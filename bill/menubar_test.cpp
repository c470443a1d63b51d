// The bill window's menu bar and what stands beside it: "Compila da
// Archivi" with config record 13, "Ricerche" with Timer1, and the help
// button starting the CHM viewer without waiting for it.
#include "tests/support/print_window_test_support.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/controls.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>

using bill::BillWindow;
using bill::testing::find;
using forms::testing::MessageScript;
using forms::testing::waitFor;

namespace {

class MenuBarTest : public bill::testing::PrintWindowTest {
protected:
    // What the files hold, read by an independent reader while the window
    // holds them.
    int storedStato13()
    {
        return bill::testing::readerTexts(m_folder, QStringLiteral("config"))
            .value(core::config::kCompilaArchivi - 1)
            .value(QStringLiteral("stato"))
            .toDouble();
    }
    QString stored(const char *field)
    {
        return bill::testing::readerTexts(m_folder, QStringLiteral("modulocambiale")).value(0).value(QString::fromLatin1(field));
    }
    void restart()
    {
        find<forms::Button>(w(), "C1/Command9")->click();
        m_finestra.reset();
        forms::session().closeAll();
        core::azzeraGlobali();
        open();
    }
    QList<QWidget *> fifteen()
    {
        QList<QWidget *> out;
        for (const char *n : {"BENEFICIAR1", "DOM_NOME1", "txtAbi", "txtCab", "DOM_CITTA1", "DOM_CAP1", "txtRis002",
                              "DOM_PROV1", "DEB_NOME1", "DEB_CF1", "txtPariva", "DEB_IND1", "DEB_CITTA1", "DEB_CAP1",
                              "DEB_PROV1"})
            out.append(find<QWidget>(w(), QStringLiteral("C1/") + QLatin1String(n)));
        return out;
    }
    static bool readOnly(QWidget *x)
    {
        if (auto *t = qobject_cast<QLineEdit *>(x))
            return t->isReadOnly();
        if (auto *e = qobject_cast<QPlainTextEdit *>(x))
            return e->isReadOnly();
        return !x->isEnabled();
    }
};

// On: the fifteen fields read-only, the codes kept, config 13 at 1 across a
// restart. Off: editable again, the three codes blanked at once in the bill
// and its file, the names kept.
TEST_F(MenuBarTest, CompilaDaArchiviSwitchesTheModeAndIsKept)
{
    open();
    auto &bill = cursor("modulocambiale");
    bill.set(QStringLiteral("deb_nome"), QStringLiteral("Mario Rossi"));
    bill.set(QStringLiteral("cod_debi"), QStringLiteral("ROSSI"));
    bill.set(QStringLiteral("cod_domi"), QStringLiteral("BP01"));
    bill.set(QStringLiteral("cod_bene"), QStringLiteral("BIANCHI"));
    bill.commit();
    auto *box = find<forms::CheckBox>(w(), "Cm/Check1");
    tick(box);
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(storedStato13(), 1);
    EXPECT_EQ(core::globals().menuselect, 1);
    for (QWidget *x : fifteen())
        EXPECT_TRUE(readOnly(x)) << x->objectName().toStdString();
    EXPECT_FALSE(readOnly(find<QWidget>(w(), "C1/DOM_IND1")));
    EXPECT_FALSE(readOnly(find<QWidget>(w(), "C1/IMP_CIFRE1")));
    EXPECT_EQ(stored("cod_debi"), "ROSSI");

    restart();
    box = find<forms::CheckBox>(w(), "Cm/Check1");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(core::globals().menuselect, 1);
    for (QWidget *x : fifteen())
        EXPECT_TRUE(readOnly(x)) << x->objectName().toStdString();
    EXPECT_EQ(stored("cod_domi"), "BP01");

    core::globals().deb1cod = QStringLiteral("ROSSI");
    tick(box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(storedStato13(), 0);
    EXPECT_EQ(core::globals().menuselect, 0);
    EXPECT_EQ(core::globals().deb1cod, "");
    for (QWidget *x : fifteen())
        EXPECT_FALSE(readOnly(x)) << x->objectName().toStdString();
    for (const char *code : {"cod_debi", "cod_domi", "cod_bene"})
        EXPECT_EQ(stored(code), "") << code;
    EXPECT_EQ(find<forms::TextBox>(w(), "C1/Text8")->text().trimmed(), "");
    EXPECT_EQ(stored("deb_nome"), "Mario Rossi");
}

// "Ricerche" makes the window inert until abilitafrm is 1 again; then
// Timer1's next tick gives it back and stops.
TEST_F(MenuBarTest, RicercheDisablesUntilAbilitafrmThenOneTickEnables)
{
    BillWindow &win = open();
    auto *timer = win.findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 500);
    // The first tick after the opening finds abilitafrm at 1 and stops.
    EXPECT_TRUE(waitFor([&] { return !timer->isActive(); }, 2000));

    auto *c1 = find<QWidget>(win, "C1");
    auto *cm = find<QWidget>(win, "Cm");
    auto *title = find<QWidget>(win, "Cm/Label1");
    auto *help = find<QWidget>(win, "Command5");
    bool inertAtSignal = false;
    QObject::connect(&win, &BillWindow::ricercheRichiesta, &win, [&] {
        inertAtSignal = !c1->isEnabled() && help->isHidden() && !cm->isEnabled() && !title->isEnabled()
                        && core::globals().abilitafrm == 0 && timer->isActive();
    });
    click(find<forms::Button>(win, "C1/Command3"));
    EXPECT_TRUE(inertAtSignal);
    // Still inert while the flag stays 0, tick after tick.
    QTest::qWait(1200);
    EXPECT_FALSE(c1->isEnabled());
    EXPECT_TRUE(help->isHidden());
    EXPECT_TRUE(timer->isActive());

    // The next tick gives the window back.
    core::globals().abilitafrm = 1;
    QSignalSpy ticks(timer, &QTimer::timeout);
    EXPECT_TRUE(waitFor([&] { return c1->isEnabled(); }, 2000));
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(cm->isEnabled());
    EXPECT_TRUE(title->isEnabled());
    EXPECT_FALSE(timer->isActive());
}

// The help button starts the viewer on guida.chm of the program folder as a
// program of its own and goes on at once; a missing viewer gets our notice.
TEST_F(MenuBarTest, HelpStartsTheViewerWithoutWaiting)
{
    BillWindow &win = open();
    const QString before = BillWindow::visualizzatoreGuida();
    struct Restore {
        QString v;
        ~Restore() { BillWindow::visualizzatoreGuida() = v; }
    } restore{before};
    EXPECT_EQ(before, "xchm");

    // A viewer that writes what it was given, stays a while and then
    // leaves a mark of its end.
    const QString log = QDir(m_folder).filePath(QStringLiteral("viewer.log"));
    const QString end = QDir(m_folder).filePath(QStringLiteral("viewer.end"));
    const QString script = QDir(m_folder).filePath(QStringLiteral("viewer.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$(pwd -P)|$1\" > '%1'\nsleep 3\ntouch '%2' 2>/dev/null\n").arg(log, end).toUtf8());
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    BillWindow::visualizzatoreGuida() = script;
    MessageScript boxes;
    click(find<forms::Button>(win, "Command5"));
    EXPECT_FALSE(QFileInfo::exists(end));   // not waited for
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(log).size() > 0; }, 5000));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString seen = QString::fromUtf8(f.readAll()).trimmed();
    EXPECT_EQ(seen, QDir::currentPath() + QLatin1Char('|') + QDir::current().filePath(QStringLiteral("guida.chm")));
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(m_folder).canonicalPath());

    BillWindow::visualizzatoreGuida() = QStringLiteral("visualizzatore-chm-assente");
    click(find<forms::Button>(win, "Command5"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("visualizzatore-chm-assente"));
    EXPECT_TRUE(win.isVisible());
    EXPECT_TRUE(find<QWidget>(win, "C1")->isEnabled());
}

} // namespace
