#pragma once
// A file system for tests that stops a change at its N-th write.
//
// It passes every call to the system's files and counts the calls that
// change something on disk (writeAt, truncate, sync, syncFolder, rename,
// remove; opens and reads are not counted). Two ways to stop at the N-th:
//
// - crash: the N-th call and every later one that changes something does
//   nothing (the process "died" just before it), and the N-th throws
//   SimulatedCrash so the code under test stops there. Reads still work, so
//   destructors and error paths that run afterwards see the files as the
//   crash left them and cannot change them. A test then drops the session,
//   uninstalls this file system and opens the tables with the real code,
//   as the next start would.
// - fail: the N-th call throws a TableError (Io) once, as a full disk
//   would; the calls after it go through.
//
// `onlyUnder` limits the counting to files below one folder (empty: all).
#include "platform/table/errors.h"
#include "platform/table/fileio.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <stdexcept>

namespace testing_support {

struct SimulatedCrash : std::runtime_error {
    SimulatedCrash() : std::runtime_error("simulated crash") {}
};

class FaultyFiles final : public tbl::io::FileSystem {
public:
    enum class Mode { Count, Crash, Fail };

    explicit FaultyFiles(QString onlyUnder = QString())
        : m_under(onlyUnder.isEmpty() ? QString() : QDir(onlyUnder).absolutePath() + QLatin1Char('/'))
    {
    }

    // Counts only (the default).
    void count() { arm(Mode::Count, 0); }
    // Stops (crash) or fails at the n-th changing call from now on (1-based).
    void crashAt(long n) { arm(Mode::Crash, n); }
    void failAt(long n) { arm(Mode::Fail, n); }

    long calls() const { return m_calls; }
    bool crashed() const { return m_crashed; }
    bool triggered() const { return m_triggered; }

    int open(const QString &path, bool writable, bool create, bool truncate) override
    {
        if (writable && (create || truncate) && m_crashed && counted(path))
            return real().open(path, false);   // a dead process creates nothing
        if (writable && truncate && counted(path) && step(path))
            return real().open(path, writable, create, false);
        return real().open(path, writable, create, truncate);
    }
    void close(int fd) noexcept override { real().close(fd); }
    qsizetype readAt(int fd, char *bytes, qsizetype size, qint64 offset, const QString &path) override
    {
        return real().readAt(fd, bytes, size, offset, path);
    }
    void writeAt(int fd, const char *bytes, qsizetype size, qint64 offset, const QString &path) override
    {
        if (!step(path))
            real().writeAt(fd, bytes, size, offset, path);
    }
    qint64 size(int fd, const QString &path) override { return real().size(fd, path); }
    void truncate(int fd, qint64 size, const QString &path) override
    {
        if (!step(path))
            real().truncate(fd, size, path);
    }
    void sync(int fd, const QString &path) override
    {
        if (!step(path))
            real().sync(fd, path);
    }
    void syncFolder(const QString &folder) override
    {
        if (!step(folder + QLatin1Char('/')))
            real().syncFolder(folder);
    }
    void rename(const QString &from, const QString &to) override
    {
        if (!step(to))
            real().rename(from, to);
    }
    bool remove(const QString &path) override
    {
        if (step(path))
            return real().exists(path);
        return real().remove(path);
    }
    bool exists(const QString &path) override { return real().exists(path); }
    bool lock(int fd, tbl::io::Lock mode, const QString &path) override { return real().lock(fd, mode, path); }

private:
    static tbl::io::FileSystem &real() { return tbl::io::systemFiles(); }

    void arm(Mode mode, long n)
    {
        m_mode = mode;
        m_at = n;
        m_calls = 0;
        m_crashed = false;
        m_triggered = false;
    }
    bool counted(const QString &path) const
    {
        return m_under.isEmpty() || QFileInfo(path).absoluteFilePath().startsWith(m_under)
               || (QFileInfo(path).absoluteFilePath() + QLatin1Char('/')).startsWith(m_under);
    }
    // True when the call must not happen (after a crash); throws at the N-th.
    bool step(const QString &path)
    {
        if (!counted(path))
            return false;
        if (m_crashed)
            return true;
        ++m_calls;
        if (m_mode == Mode::Count || m_calls != m_at)
            return false;
        m_triggered = true;
        if (m_mode == Mode::Crash) {
            m_crashed = true;
            throw SimulatedCrash();
        }
        throw tbl::TableError(tbl::TableError::Kind::Io,
                              QStringLiteral("Errore di scrittura simulato sul file \"%1\".").arg(QFileInfo(path).fileName()));
    }

    QString m_under;
    Mode m_mode = Mode::Count;
    long m_at = 0;
    long m_calls = 0;
    bool m_crashed = false;
    bool m_triggered = false;
};

} // namespace testing_support
