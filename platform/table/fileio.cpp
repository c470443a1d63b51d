/*
 * Carries out the file operations with POSIX calls and turns their failures into TableErrors
 * through throwOsError, so callers need not look at errno. files() hands out the installed
 * FileSystem, or the one shared system instance when none is installed; UseFileSystem swaps that
 * pointer and later puts the earlier one back. A caller opens a descriptor, passes it to the
 * reads, writes, syncs and lock, then closes it. The path given beside a descriptor serves only
 * the error message.
 */
#include "platform/table/fileio.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tbl::io {

namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

class SystemFiles final : public FileSystem {
public:
    int open(const QString &path, bool writable, bool create, bool truncate) override
    {
        // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited copy
        // would hold a flock lock after our own close.
        int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
        // Without `writable`, both `create` and `truncate` are ignored, so an open for reading
        // neither makes nor empties a file.
        if (writable && create)
            flags |= O_CREAT;
        if (writable && truncate)
            flags |= O_TRUNC;
        const QByteArray n = native(path);
        int fd;
        do {
            fd = ::open(n.constData(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            throwOsError(errno, QStringLiteral("apertura"), path);
        return fd;
    }

    void close(int fd) noexcept override
    {
        // A negative descriptor is ignored, so cleanup code may pass the -1 of a file it did not
        // open.
        if (fd >= 0)
            ::close(fd);
    }

    qsizetype readAt(int fd, char *bytes, qsizetype size, qint64 offset, const QString &path) override
    {
        // pread may return less than asked, so the loop goes on until the buffer is full or the
        // file ends. Asking 10 bytes at offset 95 of a 100-byte file reads 5, then 0, and returns
        // 5.
        qsizetype done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, bytes + done, size_t(size - done), off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throwOsError(errno, QStringLiteral("lettura"), path);
            }
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }

    void writeAt(int fd, const char *bytes, qsizetype size, qint64 offset, const QString &path) override
    {
        // A partial write is no error: the next round continues at `offset + done` with the rest.
        // When a later round throws, the bytes already written stay in the file.
        qsizetype done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd, bytes + done, size_t(size - done), off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throwOsError(errno, QStringLiteral("scrittura"), path);
            }
            done += n;
        }
    }

    qint64 size(int fd, const QString &path) override
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            throwOsError(errno, QStringLiteral("lettura"), path);
        return qint64(st.st_size);
    }

    void truncate(int fd, qint64 size, const QString &path) override
    {
        while (::ftruncate(fd, off_t(size)) != 0) {
            if (errno != EINTR)
                throwOsError(errno, QStringLiteral("scrittura"), path);
        }
    }

    void sync(int fd, const QString &path) override
    {
        while (::fsync(fd) != 0) {
            if (errno != EINTR)
                throwOsError(errno, QStringLiteral("scrittura su disco"), path);
        }
    }

    void syncFolder(const QString &folder) override
    {
        const int dfd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0)
            throwOsError(errno, QStringLiteral("scrittura su disco"), folder);
        int rc;
        do {
            rc = ::fsync(dfd);
        } while (rc != 0 && errno == EINTR);
        // Saved before the close, which may change errno. It means something only when `rc` is not
        // 0.
        const int err = errno;
        ::close(dfd);
        // Some file systems cannot sync a folder; their names are as
        // durable as they get.
        if (rc != 0 && err != EINVAL && err != ENOTSUP)
            throwOsError(err, QStringLiteral("scrittura su disco"), folder);
    }

    void rename(const QString &from, const QString &to) override
    {
        if (std::rename(native(from).constData(), native(to).constData()) != 0)
            throwOsError(errno, QStringLiteral("scrittura"), to);
    }

    bool remove(const QString &path) override
    {
        if (::unlink(native(path).constData()) == 0)
            return true;
        // A file that is already gone is a normal answer, not a failure, so removing it twice does
        // no harm.
        if (errno == ENOENT)
            return false;
        throwOsError(errno, QStringLiteral("cancellazione"), path);
    }

    bool exists(const QString &path) override
    {
        struct stat st {};
        return ::stat(native(path).constData(), &st) == 0;
    }

    bool lock(int fd, Lock mode, const QString &path) override
    {
        // With LOCK_NB a conflicting lock gives EWOULDBLOCK at once, returned as false; other
        // errors throw. No unlock exists: closing the descriptor releases the lock.
        const int op = (mode == Lock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        while (::flock(fd, op) != 0) {
            if (errno == EINTR)
                continue;
            if (errno == EWOULDBLOCK)
                return false;
            throwOsError(errno, QStringLiteral("blocco"), path);
        }
        return true;
    }
};

// Null stands for the system's files. The pointer does not own its target, which must outlive its
// use here.
FileSystem *g_inUse = nullptr;

} // namespace

FileSystem &systemFiles()
{
    static SystemFiles fs;
    return fs;
}

FileSystem &files() { return g_inUse ? *g_inUse : systemFiles(); }

// Installations nest: each object remembers the one before it, so they must be destroyed in
// reverse order.
UseFileSystem::UseFileSystem(FileSystem &fs) : m_previous(g_inUse) { g_inUse = &fs; }
UseFileSystem::~UseFileSystem() { g_inUse = m_previous; }

void throwOsError(int err, const QString &what, const QString &path)
{
    // Messages show the file name without its folder.
    const QString name = QFileInfo(path).fileName();
    const QString reason = QString::fromLocal8Bit(std::strerror(err));
    switch (err) {
    case ENOENT:
        throw TableError(TableError::Kind::Missing, QStringLiteral("File \"%1\" non trovato.").arg(name));
    case EACCES:
    case EPERM:
    case EROFS:
        throw TableError(TableError::Kind::Permission,
                         QStringLiteral("Accesso negato al file \"%1\" (%2).").arg(name, reason));
    // The operation's name appears only here. ENOSPC during "scrittura" on cambiali.dbf, for
    // example, becomes an Io error reading: Errore di scrittura sul file "cambiali.dbf", then the
    // reason.
    default:
        throw TableError(TableError::Kind::Io,
                         QStringLiteral("Errore di %1 sul file \"%2\": %3.").arg(what, name, reason));
    }
}

} // namespace tbl::io
