/*
 * Runs a registered driver in a child copy of this executable, kills that child with SIGKILL at a
 * chosen point of its work on a folder, and then checks how the folder starts up again. The parent
 * spawns the child with "--figlio", the driver's name and the folder, and reads two markers from
 * its standard output: "VIA" when counting starts and "FATTO" with the totals at the end. In the
 * child, file functions defined here take the place of the C library's and count calls on the
 * folder between arma() and disarma(). A kill comes either from the child itself, just before its
 * k-th counted call, or from the parent, a set time after "VIA". Drivers must be registered before
 * the child's eseguiFiglio() looks them up.
 */
#include "tests/support/uccisioni.h"

#include "core/avvio.h"
#include "core/globals.h"
#include "tests/support/testing_app.h"
#include "platform/table/session.h"
#include "platform/table/fileio.h"
#include "platform/text/error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace uccisioni {

namespace {

// Carries the number of the fatal call from parent to child; the parent strips an inherited one
// before it sets its own.
const char *const kVarChiamata = "CAMBIALI_UCCIDI_ALLA_CHIAMATA";

// --- the counter, in front of the C library

std::atomic<bool> g_armato{false};
// Atomic because counted calls may come from several threads: two of them can't get the same
// number.
std::atomic<long> g_chiamate{0};
// Calls are numbered from 0, so -1 matches none and the child runs to its end.
long g_uccidiA = -1;
// Holds the resolved path, filled once in the child before the driver runs; a plain array, so the
// file functions allocate nothing to compare with it.
char g_cartella[PATH_MAX];
size_t g_lunghezza = 0;
std::chrono::steady_clock::time_point g_inizio;
std::chrono::microseconds g_durata{0};

// The character after the prefix must end the name or start a new component: with the folder
// /tmp/a, both /tmp/a and /tmp/a/x match and /tmp/ab does not. A name shorter than the folder
// already differs in strncmp, so the index that follows stays inside it.
bool sotto(const char *assoluto)
{
    return std::strncmp(assoluto, g_cartella, g_lunghezza) == 0 &&
           (assoluto[g_lunghezza] == '/' || assoluto[g_lunghezza] == '\0');
}

// Asks /proc for the name behind a descriptor. A pipe or socket gives text such as "pipe:[123]",
// which has no leading slash and so never counts as inside the folder.
bool percorsoDiFd(int fd, char *out, size_t size)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink() writes no terminator, hence the byte kept free for it.
    const ssize_t n = ::readlink(link, out, size - 1);
    if (n <= 0)
        return false;
    out[n] = '\0';
    return true;
}

bool fdSotto(int fd)
{
    char p[PATH_MAX];
    return percorsoDiFd(fd, p, sizeof p) && sotto(p);
}

// `path` relative to `dirfd` (AT_FDCWD: the current folder).
bool nomeSotto(int dirfd, const char *path)
{
    if (!path)
        return false;
    if (path[0] == '/')
        return sotto(path);
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!::getcwd(base, sizeof base))
            return false;
    } else if (!percorsoDiFd(dirfd, base, sizeof base)) {
        return false;
    }
    char p[2 * PATH_MAX];
    std::snprintf(p, sizeof p, "%s/%s", base, path);
    return sotto(p);
}

// Tested first in the wrappers, so that outside arma() and disarma() they cost one load and
// resolve no path.
bool armato() { return g_armato.load(std::memory_order_relaxed); }

bool g_traccia = false;

// One counted call: the k-th never happens.
void passo(const char *cosa, const char *dove)
{
    // fetch_add() gives the value before the addition: the first call gets 0, and a target of 2
    // lets two calls through and dies at the third. SIGKILL can't be caught, so no handler or
    // destructor runs and the real function is not reached.
    const long k = g_chiamate.fetch_add(1);
    if (g_traccia)
        std::fprintf(stderr, "%ld %s %s\n", k, cosa, dove ? dove : "");
    if (k == g_uccidiA)
        ::raise(SIGKILL);
}

// Looks the descriptor's name up only when tracing, since nothing else uses it.
void passo(const char *cosa, int fd)
{
    char p[PATH_MAX];
    passo(cosa, g_traccia && percorsoDiFd(fd, p, sizeof p) ? p : nullptr);
}

template <typename F>
F reale(const char *name)
{
    // RTLD_NEXT skips the definition in this executable and finds the following one, the C
    // library's; a plain call by name would come back to the wrapper without end. Callers keep the
    // result in a static, so the lookup is done once for each.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// An open that neither creates nor truncates leaves the folder as it is, so it is not a step worth
// a kill.
bool cambia(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0; }

mode_t modo(int flags, va_list ap)
{
    // The third argument exists only when the flags ask for a new file; reading it otherwise is
    // undefined. The single __O_TMPFILE bit is tested because O_TMPFILE also contains O_DIRECTORY,
    // which an ordinary open of a folder may set.
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? mode_t(va_arg(ap, int)) : 0;
}

void scrivi(const char *s)
{
    // Goes straight to the real write(): the marker is not counted, and with no buffer it reaches
    // the parent at once and is not lost by _exit().
    static const auto w = reale<ssize_t (*)(int, const void *, size_t)>("write");
    (void)!w(1, s, std::strlen(s));
}

// --- the drivers

std::map<std::string, Driver> &drivers()
{
    // A local static is built on first use, so a registration made while another file's globals
    // are initialised finds the map ready.
    static std::map<std::string, Driver> d;
    return d;
}

} // namespace

} // namespace uccisioni

extern "C" {
using namespace uccisioni;

// Pattern of the wrappers below: when armed and the target lies in the folder, count the call (and
// perhaps die there), then pass the same arguments to the real function and return its result,
// leaving errno as that function set it.
ssize_t write(int fd, const void *b, size_t n)
{
    if (armato() && fdSotto(fd))
        passo("write", fd);
    static const auto r = reale<ssize_t (*)(int, const void *, size_t)>("write");
    return r(fd, b, n);
}
ssize_t pwrite(int fd, const void *b, size_t n, off_t o)
{
    if (armato() && fdSotto(fd))
        passo("pwrite", fd);
    static const auto r = reale<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return r(fd, b, n, o);
}
// A symbol of its own: code built for 64-bit offsets binds to this name and would go uncounted
// with pwrite() alone.
ssize_t pwrite64(int fd, const void *b, size_t n, off64_t o)
{
    if (armato() && fdSotto(fd))
        passo("pwrite64", fd);
    static const auto r = reale<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    return r(fd, b, n, o);
}
// noexcept matches the C library's own declaration of this function.
int ftruncate(int fd, off_t l) noexcept
{
    if (armato() && fdSotto(fd))
        passo("ftruncate", fd);
    static const auto r = reale<int (*)(int, off_t)>("ftruncate");
    return r(fd, l);
}
int ftruncate64(int fd, off64_t l) noexcept
{
    if (armato() && fdSotto(fd))
        passo("ftruncate64", fd);
    static const auto r = reale<int (*)(int, off64_t)>("ftruncate64");
    return r(fd, l);
}
// Counted although it alters no bytes, so that a kill can fall between a write and its sync.
int fsync(int fd)
{
    if (armato() && fdSotto(fd))
        passo("fsync", fd);
    static const auto r = reale<int (*)(int)>("fsync");
    return r(fd);
}
int fdatasync(int fd)
{
    if (armato() && fdSotto(fd))
        passo("fdatasync", fd);
    static const auto r = reale<int (*)(int)>("fdatasync");
    return r(fd);
}
// One end in the folder is enough: a file moved in or out changes it as much as a rename inside
// it.
int rename(const char *a, const char *b) noexcept
{
    if (armato() && (nomeSotto(AT_FDCWD, a) || nomeSotto(AT_FDCWD, b)))
        passo("rename", a);
    static const auto r = reale<int (*)(const char *, const char *)>("rename");
    return r(a, b);
}
int renameat(int da, const char *a, int db, const char *b) noexcept
{
    if (armato() && (nomeSotto(da, a) || nomeSotto(db, b)))
        passo("renameat", a);
    static const auto r = reale<int (*)(int, const char *, int, const char *)>("renameat");
    return r(da, a, db, b);
}
int renameat2(int da, const char *a, int db, const char *b, unsigned int f) noexcept
{
    if (armato() && (nomeSotto(da, a) || nomeSotto(db, b)))
        passo("renameat", a);
    static const auto r = reale<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return r(da, a, db, b, f);
}
int unlink(const char *p) noexcept
{
    if (armato() && nomeSotto(AT_FDCWD, p))
        passo("unlink", p);
    static const auto r = reale<int (*)(const char *)>("unlink");
    return r(p);
}
int unlinkat(int d, const char *p, int f) noexcept
{
    if (armato() && nomeSotto(d, p))
        passo("unlinkat", p);
    static const auto r = reale<int (*)(int, const char *, int)>("unlinkat");
    return r(d, p, f);
}
// The mode has to be taken from the argument list before anything else, because the real function
// needs it again; it is 0 when the caller gave none.
int open(const char *p, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t m = modo(flags, ap);
    va_end(ap);
    if (armato() && cambia(flags) && nomeSotto(AT_FDCWD, p))
        passo("open", p);
    static const auto r = reale<int (*)(const char *, int, ...)>("open");
    return r(p, flags, m);
}
int open64(const char *p, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t m = modo(flags, ap);
    va_end(ap);
    if (armato() && cambia(flags) && nomeSotto(AT_FDCWD, p))
        passo("open", p);
    static const auto r = reale<int (*)(const char *, int, ...)>("open64");
    return r(p, flags, m);
}
int openat(int d, const char *p, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t m = modo(flags, ap);
    va_end(ap);
    if (armato() && cambia(flags) && nomeSotto(d, p))
        passo("openat", p);
    static const auto r = reale<int (*)(int, const char *, int, ...)>("openat");
    return r(d, p, flags, m);
}
int openat64(int d, const char *p, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t m = modo(flags, ap);
    va_end(ap);
    if (armato() && cambia(flags) && nomeSotto(d, p))
        passo("openat", p);
    static const auto r = reale<int (*)(int, const char *, int, ...)>("openat64");
    return r(d, p, flags, m);
}
}

namespace uccisioni {

// A second registration under the same name replaces the first.
void registra(const char *nome, Driver d)
{
    drivers()[nome] = std::move(d);
}

// To be called by the driver right before the change under test; what it does earlier is neither
// counted nor timed.
void arma()
{
    scrivi("VIA\n");
    g_chiamate = 0;
    g_inizio = std::chrono::steady_clock::now();
    // Set last, so that counter and start time are ready when the wrappers begin to count.
    g_armato = true;
}

// To be called by the driver right after the change; without it the duration reported to the
// parent stays 0.
void disarma()
{
    g_armato = false;
    g_durata = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - g_inizio);
}

// The child's side. An empty result means the command line is not a child's and the caller goes on
// as usual; 2 means an unknown driver or a folder that can't be resolved. Once the driver has run,
// the process ends here, with 0 or with 3 after an exception, and does not return.
std::optional<int> eseguiFiglio(int argc, char **argv)
{
    if (argc < 4 || std::strcmp(argv[1], "--figlio") != 0)
        return std::nullopt;
    const auto it = drivers().find(argv[2]);
    if (it == drivers().end()) {
        std::fprintf(stderr, "nessun driver %s\n", argv[2]);
        return 2;
    }
    // /proc reports descriptors by their resolved path, so the folder must be in the same form for
    // sotto() to match.
    if (!::realpath(argv[3], g_cartella)) {
        std::perror(argv[3]);
        return 2;
    }
    g_lunghezza = std::strlen(g_cartella);
    if (const char *k = std::getenv(kVarChiamata))
        g_uccidiA = std::atol(k);
    g_traccia = std::getenv("CAMBIALI_UCCIDI_TRACCIA") != nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::testing::ensureApplication("scenari_tests");
    try {
        it->second(QString::fromLocal8Bit(argv[3]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", text::errorMessage(e).toLocal8Bit().constData());
        std::fflush(stderr);
        ::_exit(3);
    }
    char riga[96];
    // For example "FATTO 42 1800": 42 counted calls in 1800 microseconds.
    std::snprintf(riga, sizeof riga, "FATTO %ld %lld\n", g_chiamate.load(), static_cast<long long>(g_durata.count()));
    scrivi(riga);
    std::fflush(stderr);
    // Nothing of the windows' closing: the change is what is under test.
    ::_exit(0);
}

// A negative value marks a way of killing that is not in use; the call number wins when both are
// set.
QString Uccisione::descrizione() const
{
    if (allaChiamata >= 0)
        return QStringLiteral("ucciso prima della chiamata %1").arg(allaChiamata);
    if (dopo.count() >= 0)
        return QStringLiteral("ucciso dopo %1 us").arg(dopo.count());
    return QStringLiteral("non ucciso");
}

// The parent's side: spawns the child, collects its output, kills it if asked by time, and sorts
// out how it ended.
EsitoFiglio eseguiFiglio(const QString &nome, const QString &cartella, const Uccisione &u)
{
    EsitoFiglio r;
    int out[2], err[2];
    // Close-on-exec keeps the original descriptors out of the child; only the copies made by dup2
    // on 1 and 2 survive there.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        r.errori = QStringLiteral("pipe");
        return r;
    }
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    const QByteArray nomeB = nome.toLocal8Bit(), cartellaB = QFile::encodeName(cartella);
    char figlio[] = "--figlio";
    char *argv[] = {self, figlio, const_cast<char *>(nomeB.constData()), const_cast<char *>(cartellaB.constData()),
                    nullptr};
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, kVarChiamata, std::strlen(kVarChiamata)) != 0)
            env.emplace_back(*e);
    if (u.allaChiamata >= 0)
        env.push_back(std::string(kVarChiamata) + "=" + std::to_string(u.allaChiamata));
    // Pointers into the strings of env, so they are taken only once env has stopped growing: a
    // reallocation would leave them dangling.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, self, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        // posix_spawn() returns the error number itself and does not report through errno.
        r.errori = QStringLiteral("posix_spawn: %1").arg(QString::fromLocal8Bit(std::strerror(rc)));
        return r;
    }
    using clock = std::chrono::steady_clock;
    const auto limite = clock::now() + std::chrono::seconds(120);
    clock::time_point alle{};
    bool daUccidere = false;
    QByteArray uscita, errori;
    bool aperti[2] = {true, true};
    bool uccisoDaNoi = false;
    // Ends when both pipes reach end of file, which needs the parent's own write ends closed, as
    // done above. Reading goes on after a kill, so what the child had already written is kept.
    while (aperti[0] || aperti[1]) {
        const auto ora = clock::now();
        // The pid can't have passed to another process here, since the child is reaped only after
        // the loop.
        if ((daUccidere && ora >= alle) || (ora >= limite && !uccisoDaNoi)) {
            ::kill(pid, SIGKILL);
            uccisoDaNoi = true;
            daUccidere = false;
        }
        // Wakes at least every 200 ms to look at the overall limit even when the child is silent.
        int attesa = 200;
        if (daUccidere) {
            // The last millisecond slept, not polled: the kill keeps its moment.
            attesa = int(std::chrono::duration_cast<std::chrono::milliseconds>(alle - ora).count());
            // poll() counts in whole milliseconds. With 5.4 ms left, the wait is cut to 5, then
            // polled for 4; the next turn finds about 1.4 ms and sleeps to the exact moment, and
            // the turn after that kills.
            if (attesa <= 1) {
                std::this_thread::sleep_until(alle);
                continue;
            }
            attesa -= 1;
        }
        // poll() skips negative descriptors, so a pipe already closed does not wake it again.
        pollfd p[2] = {{aperti[0] ? out[0] : -1, POLLIN, 0}, {aperti[1] ? err[0] : -1, POLLIN, 0}};
        ::poll(p, 2, attesa);
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as readable too: only a read returning 0 tells that the pipe is
            // drained.
            if (!aperti[i] || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t got = ::read(i == 0 ? out[0] : err[0], buf, sizeof buf);
            if (got <= 0) {
                aperti[i] = false;
                continue;
            }
            (i == 0 ? uscita : errori).append(buf, got);
            // Searches all the output so far, since the marker may arrive split over two reads.
            // The delay runs from the moment the parent sees it, and is set only once.
            if (i == 0 && u.dopo.count() >= 0 && !daUccidere && !uccisoDaNoi && uscita.contains("VIA\n")) {
                alle = clock::now() + u.dopo;
                daUccidere = true;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    int stato = 0;
    ::waitpid(pid, &stato, 0);
    // Covers both a child that killed itself at its call and one killed from here.
    r.ucciso = WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
    r.errori = QString::fromLocal8Bit(errori);
    // A child that finished before its timed kill has exit status 0 and the marker: it counts as
    // finished, not as killed.
    const int at = uscita.indexOf("FATTO ");
    if (WIFEXITED(stato) && WEXITSTATUS(stato) == 0 && at >= 0) {
        const QList<QByteArray> parti = uscita.mid(at + 6).trimmed().split(' ');
        r.finito = parti.size() == 2;
        if (r.finito) {
            r.chiamate = parti[0].toLong();
            r.durata = std::chrono::microseconds(parti[1].toLongLong());
        }
    } else if (!r.ucciso) {
        // This is the raw wait status, not the exit code: on Linux an exit with 3 shows as 768.
        r.errori += QStringLiteral("\n(uscito con stato %1)").arg(stato);
    }
    return r;
}

// Draws kill points from a seeded generator, so a failing run can be repeated with the same seed
// and arguments. The calls come first, in rising order and without duplicates, then the times.
QList<Uccisione> scegli(unsigned seme, long chiamate, std::chrono::microseconds durata, int aChiamata, int aTempo)
{
    std::mt19937 rng(seme);
    QList<Uccisione> out;
    std::set<long> prese;
    if (chiamate > 0) {
        // The first call and the last always: nothing of the change may
        // survive the first; the last is the change's final step.
        prese.insert(0);
        prese.insert(chiamate - 1);
        std::uniform_int_distribution<long> d(0, chiamate - 1);
        // The smaller of the two bounds lets the loop end: with 3 calls and 10 asked for, it stops
        // at 0, 1 and 2. With 10 calls and 4 asked for, it adds two distinct draws to 0 and 9.
        while (long(prese.size()) < std::min<long>(aChiamata, chiamate))
            prese.insert(d(rng));
    }
    for (long k : prese)
        out.append(Uccisione{.allaChiamata = k});
    // The upper bound is at least 1 microsecond, so a measured duration of 0 still gives a valid
    // range.
    std::uniform_int_distribution<long long> t(0, std::max<long long>(1, durata.count()));
    for (int i = 0; i < aTempo; ++i)
        out.append(Uccisione{.dopo = std::chrono::microseconds(t(rng))});
    return out;
}

// Copies hidden files and subfolders too. It stops at the first file that fails, leaving what was
// copied so far; QFile::copy() does not overwrite, so a file already at the destination is such a
// failure.
bool copiaCartella(const QString &da, const QString &a)
{
    QDir().mkpath(a);
    QDirIterator it(da, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(a).filePath(QDir(da).relativeFilePath(src));
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
            continue;
        }
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFile::copy(src, dst))
            return false;
    }
    return true;
}

// The lock of a killed process on a table file can outlive it by some
// milliseconds: seen on table files it had mapped into memory (never on the
// memo files, which are read whole), still locked right after the process
// was reaped, free a few tens of milliseconds later. A start-up right then
// would find the table in use; this waits, as a user starting the program
// again does.
void attendiRilascio(const QString &cartella)
{
    // One limit shared by all the files; once it has passed, each remaining file gets a single
    // try.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const QFileInfo &fi : QDir(cartella).entryInfoList(QDir::Files)) {
        const QString ext = fi.suffix().toLower();
        if (ext != QLatin1String("dbf") && ext != QLatin1String("fpt"))
            continue;
        const int fd = ::open(QFile::encodeName(fi.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The exclusive lock is granted only when nobody else holds one, so getting it proves the
        // file free; closing the descriptor gives it up again.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::close(fd);
    }
}

// Starts the program's session on the folder as a user would after the kill and returns the
// problems found, one per line; empty means a start with nothing to report. Tables restored from a
// copy are listed too, even when the start succeeds.
QString avvio(const QString &cartella)
{
    attendiRilascio(cartella);
    QStringList problemi;
    tbl::Session session;
    core::Globals g;
    {
        const core::EsitoAvvio r = core::startup(session, g, core::StartupOptions{.folder = cartella, .sviluppo = false});
        if (!r.ok)
            problemi << QStringLiteral("non parte: ") + r.messaggio;
        problemi << r.errori;
        for (const QString &t : r.test.ripristinate)
            problemi << QStringLiteral("ripristinata da copia: ") + t;
        for (const QString &t : r.test.danneggiate)
            problemi << QStringLiteral("danneggiata: ") + t;
        for (const QString &t : r.test.spostati)
            problemi << QStringLiteral("messa da parte: ") + t;
        for (const QString &t : r.test.senzaCopia)
            problemi << QStringLiteral("danneggiata senza copia: ") + t;
        // A failure while closing joins the list, so the problems gathered before it are not lost.
        try {
            session.closeAll();
        } catch (const std::exception &e) {
            problemi << text::errorMessage(e);
        }
    }
    return problemi.join(QLatin1Char('\n'));
}

Python python(const QString &script, const QStringList &args)
{
    Python r;
    QProcess p;
    // With -c the script is the program text itself, and args begin at sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Reaps the killed interpreter before the QProcess is destroyed.
        p.waitForFinished();
        r.errore = QStringLiteral("python3 non ha finito");
        return r;
    }
    r.uscita = p.readAllStandardOutput();
    r.errore = QString::fromLocal8Bit(p.readAllStandardError());
    // Both tests are needed: the exit code means nothing after a crash.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

} // namespace uccisioni
