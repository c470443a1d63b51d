// The program's start-up, from the table test to the bill window painted
// (offscreen), on a program folder whose archive holds 10,000, 100,000 or
// 1,000,000 bills in series of 10, every field filled (bench_folder.h), TZ
// unset: again and again in this process, and as the first start of a
// fresh process (from the spawn to the window painted, the process's own
// loading and Qt's set-up included).
// Counters: median_ms, worst_ms.
#include "bench/bench_folder.h"
#include "bill/billwindow.h"
#include "core/avvio.h"
#include "platform/forms/application.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QString g_self;

// The start as the program makes it: the table test and the rest of the
// start-up, then the bill window shown and painted. False (with the
// reason) when the start-up refuses.
bool startOnce(const QString &folder, QString *why)
{
    core::EsitoAvvio r = core::startup(forms::session(), core::globals(), {folder});
    if (!r.ok) {
        *why = r.messaggio;
        return false;
    }
    auto window = std::make_unique<bill::BillWindow>();
    window->show();
    window->grab();
    return true;
}

void counters(benchmark::State &state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
}

void BM_StartupToBillWindow(benchmark::State &state)
{
    const QString folder = benchdata::useProgramFolder(int(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QString why;
        if (!startOnce(folder, &why)) {
            state.SkipWithError(why.toStdString().c_str());
            break;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        times.push_back(s * 1000.0);
        forms::session().closeAll();
    }
    counters(state, times);
}
BENCHMARK(BM_StartupToBillWindow)
    ->ArgName("bills")->Arg(10000)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// This program again, in a fresh process that starts in `folder` and says
// "ok" once the window is painted: the time from the spawn to that line.
double freshStart(const QString &folder)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const QByteArray self = QFile::encodeName(g_self), where = QFile::encodeName(folder);
    char *argv[] = {const_cast<char *>(self.constData()), const_cast<char *>("--first-start"),
                    const_cast<char *>(where.constData()), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.constData(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    char line[8] = {};
    const ssize_t got = rc == 0 ? ::read(out[0], line, 3) : -1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ::close(out[0]);
    int status = 0;
    if (rc == 0)
        ::waitpid(pid, &status, 0);
    return got == 3 && std::memcmp(line, "ok\n", 3) == 0 ? ms : -1;
}

void BM_FirstStartOfAFreshProcess(benchmark::State &state)
{
    const QString folder = benchdata::useProgramFolder(int(state.range(0)));
    forms::session().closeAll();
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = freshStart(folder);
        if (ms < 0) {
            state.SkipWithError("the fresh process did not start");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
    }
    counters(state, times);
}
BENCHMARK(BM_FirstStartOfAFreshProcess)
    ->ArgName("bills")->Arg(10000)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("TZ");   // as on a desktop
    if (argc == 3 && std::strcmp(argv[1], "--first-start") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        QDir::setCurrent(folder);
        core::globals().lavoro = folder + QLatin1Char('/');
        forms::session().settings().defaultFolder = folder;
        QString why;
        if (!startOnce(folder, &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        std::fputs("ok\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
    }
    g_self = QFile::decodeName(argv[0]);
    if (!g_self.contains(QLatin1Char('/')))
        g_self = QStringLiteral("/proc/self/exe");
    return benchdata::runWithApplication(argc, argv);
}
