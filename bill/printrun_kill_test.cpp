// Archiving a printed series cut off by a kill: a child process runs the
// print with archiving on and is killed (SIGKILL) before its k-th write to
// an archive file or to the journal of a transaction; the next start leaves
// either the whole series in the archive or none of it, and restores
// nothing from `copia`.
//
// The writes are counted by standing in front of the C library's pwrite,
// fsync, fdatasync and unlink in this test program: the table files and the
// journal are written through them, and the count only runs in the child,
// armed around the print. The removal of the journal, the commit point of a
// transaction, counts twice: the child is killed just before it or just
// after it.
#include "core/printrun.h"

#include "tests/support/print_test_support.h"
#include "core/avvio.h"
#include "platform/table/dbf.h"
#include "platform/table/journal.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace bill { using namespace core; }

namespace {

std::atomic<long> g_killAt{-1};   // -1: not counting
std::atomic<long> g_ops{0};

const char *baseName(const char *path)
{
    const char *base = std::strrchr(path, '/');
    return base ? base + 1 : path;
}

bool isJournal(const char *path)
{
    static const QByteArray name = tbl::Journal::fileName().toUtf8();
    return name == baseName(path);
}

bool isCountedFile(int fd)
{
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const char *base = baseName(target);
    return std::strncmp(base, "archbendeb.", 11) == 0 || std::strncmp(base, "archcambiali.", 13) == 0
           || isJournal(target);
}

// Counts one write; the k-th never happens.
void countOne()
{
    if (g_killAt.load() < 0)
        return;
    if (g_ops.fetch_add(1) == g_killAt.load())
        ::raise(SIGKILL);
}

void countArchiveWrite(int fd)
{
    if (g_killAt.load() >= 0 && isCountedFile(fd))
        countOne();
}

template <typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {
ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    countArchiveWrite(fd);
    static const auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return real(fd, buf, count, offset);
}
ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset)
{
    countArchiveWrite(fd);
    static const auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite64");
    return real(fd, buf, count, offset);
}
int fdatasync(int fd)
{
    countArchiveWrite(fd);
    static const auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}
int fsync(int fd)
{
    countArchiveWrite(fd);
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}
int unlink(const char *path)
{
    const bool journal = g_killAt.load() >= 0 && isJournal(path);
    if (journal)
        countOne();   // killed before the commit point
    static const auto real = next<int (*)(const char *)>("unlink");
    const int rc = real(path);
    if (journal)
        countOne();   // killed right after it
    return rc;
}
}

namespace {

constexpr int kBills = 300;

// The print of a series of kBills bills with archiving on, in a child
// process killed before its `killAt`-th archive write (never when killAt is
// past the last one). Returns the number of archive writes the run made
// when it was not killed, -1 when it was.
long printInChild(const QString &folder, long killAt)
{
    const QString countFile = QDir(folder).filePath(QStringLiteral("scritture.txt"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        long written = -2;
        try {
            tbl::Session s;
            core::azzeraGlobali();
            bill::testing::openBillTables(s, folder);
            s.cursor(QStringLiteral("scadenze")).zap();   // as the bill window does when it opens
            bill::testing::composeBill(s, QList<text::Decimal>(kBills, text::Decimal(125)));
            bill::OpzioniStampa o;
            o.archivia = true;
            g_ops = 0;
            g_killAt = killAt;
            bill::prepara_serie(s, o);
            g_killAt = -1;
            written = g_ops.load();
            s.closeAll();
        } catch (...) {
        }
        QFile f(countFile);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number(qlonglong(written)));
        f.close();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return -1;
    QFile f(countFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toLong();
}

// The live rows of an archive table.
int liveRows(const QString &folder, const QString &table)
{
    auto f = tbl::DbfFile::open(QDir(folder).filePath(table + QStringLiteral(".dbf")), {.lock = tbl::LockMode::Shared, .readOnly = true});
    int n = 0;
    for (int r = 1; r <= f->recordCount(); ++r)
        n += f->isDeleted(r) ? 0 : 1;
    return n;
}

} // namespace

TEST(ArchiviazioneInterrotta, TheNextStartLeavesTheWholeSeriesOrNone)
{
    // A run that is not killed: how many archive writes a series makes.
    long total = 0;
    {
        QTemporaryDir dir;
        bill::testing::layOutTables(dir.path());
        total = printInChild(dir.path(), 1L << 40);
        ASSERT_GT(total, 2 * kBills) << "the bills and the header are written one by one";
        EXPECT_EQ(liveRows(dir.path(), "archcambiali"), kBills);
        EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(dir.path())));
    }
    // Before the first bill, inside the first bill, halfway, at the last
    // bill, at the header and after it, at the commit (the journal's
    // removal) and right after it.
    const long points[] = {0, 1, 2, 3, kBills, kBills + 1, total / 2, total - 6, total - 5, total - 4,
                           total - 3, total - 2, total - 1};
    bool sawNone = false, sawWhole = false;
    for (long k : points) {
        SCOPED_TRACE("killed before archive write " + std::to_string(k) + " of " + std::to_string(total));
        QTemporaryDir dir;
        const QString folder = dir.path();
        bill::testing::layOutTables(folder);
        ASSERT_EQ(printInChild(folder, k), -1) << "the child was not killed";

        tbl::Session session;
        core::Globals g;
        const core::EsitoAvvio start = core::startup(session, g, core::StartupOptions{.folder = folder, .sviluppo = false});
        ASSERT_TRUE(start.ok) << start.messaggio.toStdString();
        EXPECT_TRUE(start.errori.isEmpty()) << start.errori.join(QLatin1Char('\n')).toStdString();
        // What the kill left was undone by the journal, not taken from `copia`.
        EXPECT_TRUE(start.test.ripristinate.isEmpty()) << start.test.ripristinate.join(',').toStdString();
        session.closeAll();

        const int headers = liveRows(folder, "archbendeb");
        const int bills = liveRows(folder, "archcambiali");
        ASSERT_LE(headers, 1);
        EXPECT_EQ(bills, headers * kBills);
        EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(folder)));
        if (k == 0)
            EXPECT_EQ(headers, 0);
        // The last counted step is the instant after the archive's journal
        // was removed: the series stays. Before that removal it goes.
        EXPECT_EQ(headers, k >= total - 1 ? 1 : 0);
        (headers ? sawWhole : sawNone) = true;

        // The archive takes the next series as usual.
        EXPECT_GT(printInChild(folder, 1L << 40), 0);
        EXPECT_EQ(liveRows(folder, "archbendeb"), headers + 1);
        EXPECT_EQ(liveRows(folder, "archcambiali"), (headers + 1) * kBills);
    }
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(sawWhole);
}
