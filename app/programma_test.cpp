// The program as a whole, through eseguiProgramma itself: the start-up on a
// laid-out program folder, the bill window, "Esci", the backup and the
// program lock given back; and a start that must not go ahead.
//
// eseguiProgramma makes its own application object, so this test program makes
// none: what the test does inside the run is started from a routine Qt calls
// when the application object is made, which polls for the bill window.
#include "app/programma.h"

#include "tests/support/print_test_support.h"
#include "core/avvio.h"
#include "platform/forms/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// What the current test does once the bill window shows (nothing by default).
std::function<void(QWidget *)> g_onWindow;
bool g_windowSeen = false;

QWidget *billWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MODULOCAMBIALE2") && w->isVisible())
            return w;
    return nullptr;
}

void poll()
{
    if (QWidget *w = billWindow()) {
        if (!g_windowSeen) {
            g_windowSeen = true;
            if (g_onWindow)
                g_onWindow(w);
        }
        return;
    }
    QTimer::singleShot(50, poll);
}

void startPolling()
{
    QTimer::singleShot(0, poll);
}

// The program run in `folder` (its current folder), as `main` runs it.
int runIn(const QString &folder)
{
    const QString before = QDir::currentPath();
    EXPECT_TRUE(QDir::setCurrent(folder));
    char name[] = "cambiali";
    char *argv[] = {name, nullptr};
    int argc = 1;
    g_windowSeen = false;
    const int code = eseguiProgramma(argc, argv, false);
    QDir::setCurrent(before);
    return code;
}

void clickEsci(QWidget *window)
{
    // From the event loop, as the user's click would come.
    QTimer::singleShot(0, window, [window] {
        auto *c1 = window->findChild<QWidget *>(QStringLiteral("C1"));
        ASSERT_TRUE(c1);
        auto *esci = c1->findChild<QAbstractButton *>(QStringLiteral("Command9"));
        ASSERT_TRUE(esci);
        esci->click();
    });
}

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

class ProgrammaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qAddPreRoutine(startPolling); }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutFolder(m_folder);
    }
    void TearDown() override { g_onWindow = nullptr; }

    QString file(const QString &name) const { return QDir(m_folder).filePath(name); }

    QTemporaryDir m_dir;
    QString m_folder;
};

} // namespace

TEST_F(ProgrammaTest, StartsOnTheFolderShowsTheBillWindowAndEndsWithTheBackupOnEsci)
{
    // The backup of the laid-out folder, emptied: the exit must refill it.
    const QDir copia(file(QStringLiteral("copia")));
    for (const QString &n : copia.entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(copia.filePath(n)));
    bool lockedWhileRunning = false;
    g_onWindow = [&](QWidget *window) {
        QString busy;
        lockedWhileRunning = !core::ProgramLock::acquire(m_folder, &busy);
        clickEsci(window);
    };
    forms::testing::MessageScript boxes;
    EXPECT_EQ(runIn(m_folder), 0);
    EXPECT_TRUE(g_windowSeen);
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();

    const QStringList tables = core::tableFiles(m_folder);
    ASSERT_FALSE(tables.isEmpty());
    for (const QString &t : tables)
        EXPECT_EQ(bytes(copia.filePath(t)), bytes(file(t))) << t.toStdString();
    // Only table, index and memo files go into the backup: no layout.
    for (const QString &n : copia.entryList(QDir::Files))
        EXPECT_TRUE(n.endsWith(QLatin1String(".dbf")) || n.endsWith(QLatin1String(".cdx")) ||
                    n.endsWith(QLatin1String(".fpt")))
            << n.toStdString();
    // The lock is given back: a new start (or a maintenance program) may go.
    QString busy;
    EXPECT_TRUE(core::ProgramLock::acquire(m_folder, &busy)) << busy.toStdString();
}

TEST_F(ProgrammaTest, ADamagedConfigWithoutACopySaysOnceThatTheProgramCannotStart)
{
    {
        QFile config(file(QStringLiteral("config.dbf")));
        ASSERT_TRUE(config.open(QIODevice::ReadWrite));
        ASSERT_TRUE(config.resize(20));
    }
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("copia/config.dbf"))));
    g_onWindow = clickEsci;   // should it open after all, the test still ends
    forms::testing::MessageScript boxes;
    EXPECT_NE(runIn(m_folder), 0);
    EXPECT_FALSE(g_windowSeen);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("config"))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("non può partire"))) << boxes.last().text.toStdString();
    QString busy;
    EXPECT_TRUE(core::ProgramLock::acquire(m_folder, &busy)) << busy.toStdString();
}
