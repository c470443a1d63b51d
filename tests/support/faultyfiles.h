#pragma once
// A file system for tests that stops a change at its N-th write.
//
// It passes every call to the system's files and counts the calls that
// change something on disk (writeAt, truncate, sync, syncFolder, rename,
// remove, an open that empties a file; other opens and reads are not
// counted). Ways to stop at the N-th:
//
// - crash: the N-th call and every later one that changes something does
//   nothing (the process "died" just before it), and the N-th throws
//   SimulatedCrash so the code under test stops there. Reads still work, so
//   destructors and error paths that run afterwards see the files as the
//   crash left them and cannot change them. A test then drops the session,
//   uninstalls this file system and opens the tables with the real code,
//   as the next start would.
// - power cut: a crash at the N-th call that also loses what the disk had
//   not been told to keep. Each write or truncation of a file since that
//   file's last sync, and each file made or removed since the last sync of
//   its folder, is dropped (seed 0: all of them; another seed: each one
//   kept or dropped by a draw from the seed), as the disk may do when the
//   power goes: a file's data is its content at its last sync with the
//   kept changes made on it in order; a dropped removal brings the file
//   back with its content as kept on disk; a dropped making takes the file
//   away (a file made and removed between two syncs of its folder stays
//   away). Renames count as durable at once (only pack renames, and it
//   syncs its folder around them).
// - fail: the N-th call throws a TableError (Io) once, as a failing disk
//   would; the calls after it go through. failFrom(n): the n-th and every
//   later one fail, as a disk gone away would (a rollback then fails too).
//
// `onlyUnder` limits the counting to files below one folder (empty: all).
#include "platform/table/errors.h"
#include "platform/table/fileio.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace testing_support {

struct SimulatedCrash : std::runtime_error {
    SimulatedCrash() : std::runtime_error("simulated crash") {}
};

class FaultyFiles final : public tbl::io::FileSystem {
public:
    enum class Mode { Count, Crash, PowerCut, Fail, FailFrom };

    explicit FaultyFiles(QString onlyUnder = QString())
        : m_under(onlyUnder.isEmpty() ? QString() : QDir(onlyUnder).absolutePath() + QLatin1Char('/'))
    {
    }

    // Counts only (the default).
    void count() { arm(Mode::Count, 0); }
    // Stops (crash, power cut) or fails at the n-th changing call from now on (1-based).
    void crashAt(long n) { arm(Mode::Crash, n); }
    void powerCutAt(long n, unsigned seed = 0)
    {
        arm(Mode::PowerCut, n);
        m_seed = seed;
    }
    void failAt(long n) { arm(Mode::Fail, n); }
    void failFrom(long n) { arm(Mode::FailFrom, n); }

    long calls() const { return m_calls; }
    // Syncs of files (not folders) that reached the disk, counted or not.
    long syncs() const { return m_syncs; }
    bool crashed() const { return m_crashed; }
    bool triggered() const { return m_triggered; }

    int open(const QString &path, bool writable, bool create, bool truncate) override
    {
        if (writable && (create || truncate) && m_crashed && counted(path))
            return real().open(path, false);   // a dead process creates nothing
        const bool existed = real().exists(path);
        if (writable && truncate && counted(path)) {
            if (existed)
                noteData(path, -1);
            if (step(path))
                return real().open(path, writable, create, false);
            if (existed)
                m_data[key(path)].ops.push_back({-1, 0, {}});
        }
        const int fd = real().open(path, writable, create, truncate);
        if (writable && create && !existed && counted(path) && m_mode == Mode::PowerCut)
            m_made.insert(key(path));
        return fd;
    }
    void close(int fd) noexcept override { real().close(fd); }
    qsizetype readAt(int fd, char *bytes, qsizetype size, qint64 offset, const QString &path) override
    {
        return real().readAt(fd, bytes, size, offset, path);
    }
    void writeAt(int fd, const char *bytes, qsizetype size, qint64 offset, const QString &path) override
    {
        noteData(path, fd);
        if (step(path))
            return;
        real().writeAt(fd, bytes, size, offset, path);
        if (tracking(path))
            m_data[key(path)].ops.push_back({offset, 0, QByteArray(bytes, size)});
    }
    qint64 size(int fd, const QString &path) override { return real().size(fd, path); }
    void truncate(int fd, qint64 size, const QString &path) override
    {
        noteData(path, fd);
        if (step(path))
            return;
        real().truncate(fd, size, path);
        if (tracking(path))
            m_data[key(path)].ops.push_back({-1, size, {}});
    }
    void sync(int fd, const QString &path) override
    {
        if (step(path))
            return;
        real().sync(fd, path);
        ++m_syncs;
        m_data.erase(key(path));
    }
    void syncFolder(const QString &folder) override
    {
        if (step(folder + QLatin1Char('/')))
            return;
        real().syncFolder(folder);
        const QString dir = QDir(folder).absolutePath();
        std::erase_if(m_made, [&](const QString &p) { return QFileInfo(p).absolutePath() == dir; });
        std::erase_if(m_removed, [&](const auto &r) { return QFileInfo(r.first).absolutePath() == dir; });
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
        if (tracking(path) && real().exists(path)) {
            const QString k = key(path);
            if (m_made.erase(k) == 0)
                m_removed[k] = onDisk(k);
            m_data.erase(k);
        }
        return real().remove(path);
    }
    bool exists(const QString &path) override { return real().exists(path); }
    bool lock(int fd, tbl::io::Lock mode, const QString &path) override { return real().lock(fd, mode, path); }

private:
    static tbl::io::FileSystem &real() { return tbl::io::systemFiles(); }
    static QString key(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

    // A file's changes since its last sync: its content then, and each
    // write (offset >= 0) or truncation (offset -1, to `size`) since.
    struct Op {
        qint64 offset;
        qint64 size;
        QByteArray bytes;
    };
    struct Unsynced {
        QByteArray synced;
        std::vector<Op> ops;
    };

    void arm(Mode mode, long n)
    {
        m_mode = mode;
        m_at = n;
        m_calls = 0;
        m_crashed = false;
        m_triggered = false;
        m_data.clear();
        m_made.clear();
        m_removed.clear();
    }
    bool counted(const QString &path) const
    {
        return m_under.isEmpty() || QFileInfo(path).absoluteFilePath().startsWith(m_under)
               || (QFileInfo(path).absoluteFilePath() + QLatin1Char('/')).startsWith(m_under);
    }
    bool tracking(const QString &path) const { return m_mode == Mode::PowerCut && !m_crashed && counted(path); }
    static QByteArray whole(const QString &path)
    {
        const int fd = real().open(path, false);
        QByteArray b(qsizetype(real().size(fd, path)), '\0');
        b.resize(real().readAt(fd, b.data(), b.size(), 0, path));
        real().close(fd);
        return b;
    }
    // The content of `k` as the disk keeps it: at its last sync.
    QByteArray onDisk(const QString &k) const
    {
        const auto it = m_data.find(k);
        return it != m_data.end() ? it->second.synced : whole(k);
    }
    // Before the first change of `path` since its sync: its content.
    void noteData(const QString &path, int)
    {
        if (!tracking(path) || m_data.count(key(path)))
            return;
        Unsynced u;
        if (real().exists(path))
            u.synced = whole(path);
        m_data.emplace(key(path), std::move(u));
    }
    bool keeps()
    {
        if (m_seed == 0)
            return false;
        m_draw = m_draw * 6364136223846793005ull + 1442695040888963407ull;
        return (m_draw >> 33) & 1;
    }
    // The power goes: the disk keeps what it was told to, and what it chose.
    void cutPower()
    {
        m_draw = m_seed * 0x9E3779B97F4A7C15ull;
        for (auto &[path, u] : m_data) {
            QByteArray content = u.synced;
            for (const Op &op : u.ops) {
                if (!keeps())
                    continue;
                if (op.offset < 0) {
                    content.resize(op.size, '\0');
                } else {
                    if (content.size() < op.offset + op.bytes.size())
                        content.resize(op.offset + op.bytes.size(), '\0');
                    std::copy(op.bytes.begin(), op.bytes.end(), content.begin() + op.offset);
                }
            }
            if (!real().exists(path))
                continue;
            const int fd = real().open(path, true);
            real().truncate(fd, 0, path);
            real().writeAt(fd, content.constData(), content.size(), 0, path);
            real().close(fd);
        }
        for (const QString &path : m_made)
            if (!keeps())
                real().remove(path);
        for (const auto &[path, content] : m_removed) {
            if (keeps())
                continue;
            const int fd = real().open(path, true, true, true);
            real().writeAt(fd, content.constData(), content.size(), 0, path);
            real().close(fd);
        }
        m_data.clear();
        m_made.clear();
        m_removed.clear();
    }
    // True when the call must not happen (after a crash); throws at the N-th.
    bool step(const QString &path)
    {
        if (!counted(path))
            return false;
        if (m_crashed)
            return true;
        ++m_calls;
        if (m_mode == Mode::Count || m_calls < m_at || (m_calls > m_at && m_mode != Mode::FailFrom))
            return false;
        m_triggered = true;
        if (m_mode == Mode::Crash || m_mode == Mode::PowerCut) {
            if (m_mode == Mode::PowerCut)
                cutPower();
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
    long m_syncs = 0;
    bool m_crashed = false;
    bool m_triggered = false;
    unsigned m_seed = 0;
    quint64 m_draw = 0;
    std::map<QString, Unsynced> m_data;
    std::set<QString> m_made;
    std::map<QString, QByteArray> m_removed;
};

} // namespace testing_support
