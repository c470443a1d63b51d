// "Chiudi" packs the archive: a child process (this test program, run again
// as the child) opens the archive window over 100,000 bills, marks a third
// of them deleted, and is killed (SIGKILL) at some instant of the closing
// pack. Opened again, the archive holds every live row, whatever the instant.
#include "archive/archcambiali.h"
#include "tests/support/archive_test_support.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>

namespace {

using namespace archive::testing;

constexpr int kBills = 100000;
const char *const kChildFolder = "CAMBIALI_KILL_CHILD";

// The child: the archive window opened on the folder; a third of the bills
// marked deleted, committed, "PACK" said on standard output, then "Chiudi".
TEST(ArchivePackKillChild, Child)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "eseguito solo come processo figlio";
    forms::testing::ensureApplication("archive_tests");
    bill::testing::enterProgramFolder(folder);
    forms::session().settings().defaultFolder = folder;
    archive::ArchCambiali w;
    ASSERT_TRUE(w.showWindow());
    tbl::Cursor &c = forms::session().cursor(t::archcambiali);
    for (int r = 1; r <= c.recordCount(); r += 3) {
        c.go(r);
        c.deleteRow();
    }
    c.commit();
    std::fputs("PACK\n", stdout);
    std::fflush(stdout);
    w.requestExit();
    std::fputs("DONE\n", stdout);
    std::fflush(stdout);
}

TEST_F(ArchiveTest, AKillDuringTheClosingPackLeavesEveryLiveRow)
{
    // One archive of 100,000 bills in 20,000 series, copied fresh for each kill.
    const QString master = QDir(m_folder).filePath(QStringLiteral("master"));
    QDir().mkpath(master);
    {
        QList<Bill> bills;
        bills.reserve(kBills);
        for (int i = 0; i < kBills; ++i)
            bills.append({QStringLiteral("Ditta"), QStringLiteral("DEBITORE %1").arg(i / 5 % 5000), i / 5,
                          QDate(2024, 1, 31).addMonths(i % 5), 100 + i});
        writeArchive(m_folder, bills);
    }
    for (const char *table : {"archcambiali", "archbendeb"})
        QFile::copy(QDir(m_folder).filePath(QString::fromLatin1(table) + QStringLiteral(".dbf")),
                    QDir(master).filePath(QString::fromLatin1(table) + QStringLiteral(".dbf")));
    // The live rows: every bill whose index is not 0 mod 3 (record r = i + 1).
    long long liveSum = 0;
    int liveCount = 0;
    for (int i = 0; i < kBills; ++i)
        if (i % 3 != 0) {
            liveSum += 100 + i;
            ++liveCount;
        }
    int packedBefore = 0, packedAfter = 0;
    for (int delayMs : {0, 20, 150, 400, 800, 1500, 3000, 100000}) {
        SCOPED_TRACE(delayMs);
        for (const char *table : {"archcambiali", "archbendeb"}) {
            const QString dst = QDir(m_folder).filePath(QString::fromLatin1(table) + QStringLiteral(".dbf"));
            QFile::remove(dst);
            ASSERT_TRUE(QFile::copy(QDir(master).filePath(QString::fromLatin1(table) + QStringLiteral(".dbf")), dst));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildFolder), m_folder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ArchivePackKillChild.Child")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray said;
        QElapsedTimer t;
        t.start();
        while (!said.contains("PACK\n") && t.elapsed() < 120000) {
            child.waitForReadyRead(100);
            said += child.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("PACK\n")) << child.readAllStandardError().toStdString();
        QThread::msleep(delayMs == 100000 ? 0 : delayMs);
        if (delayMs != 100000)
            ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(120000);
        said += child.readAllStandardOutput();
        const bool finished = said.contains("DONE\n");
        // Opened again by the table layer: the live rows, all and only them.
        tbl::Session s;
        s.settings().defaultFolder = m_folder;
        tbl::Cursor &c = s.open(t::archcambiali, {}, tbl::OpenMode::Exclusive);
        const int importo = c.fieldIndex(f::imp_cifre);
        long long sum = 0;
        int count = 0;
        for (int r = 1; r <= c.recordCount(); ++r)
            if (!c.isDeletedAt(r)) {
                sum += c.valueAt(r, importo).toDecimal().toString(2).remove(QLatin1Char('.')).toLongLong();
                ++count;
            }
        EXPECT_EQ(count, liveCount);
        EXPECT_EQ(sum, liveSum);
        (c.recordCount() == liveCount ? packedAfter : packedBefore)++;
        if (delayMs == 100000)
            EXPECT_TRUE(finished && c.recordCount() == liveCount);
        s.closeAll();
    }
    // Some kills came before the pack had replaced the file and some after.
    std::printf("uccisioni prima della fine del pack: %d, dopo: %d\n", packedBefore, packedAfter);
}

} // namespace
