#pragma once
// The one way the table layer reaches the files: every open, read, write,
// size, truncate, sync, rename, remove and lock of a table, memo or journal
// file goes through the FileSystem in use. The real one calls the system and
// turns every failure (syncs included) into a TableError; tests install
// their own, to fail or stop a change at its N-th write.
//
// What callers rely on:
// - readAt returns how many bytes the file had at that offset (fewer at its
//   end); writeAt writes them all or throws.
// - sync makes the file's data and size durable; syncFolder does the same for
//   the names in a folder (a file created, renamed or removed there).
// - lock takes an advisory lock (flock) without waiting: false when someone
//   else holds a conflicting one. Locks belong to the opened file, so two
//   opens of one file in this process exclude each other too.
#include "platform/table/errors.h"

#include <QString>
#include <QtGlobal>

namespace tbl::io {

enum class Lock { Shared, Exclusive };

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens `path`: for reading only, or for reading and writing (created
    // when `create`; emptied when `truncate`). Returns the descriptor.
    virtual int open(const QString &path, bool writable, bool create = false, bool truncate = false) = 0;
    virtual void close(int fd) noexcept = 0;
    virtual qsizetype readAt(int fd, char *bytes, qsizetype size, qint64 offset, const QString &path) = 0;
    virtual void writeAt(int fd, const char *bytes, qsizetype size, qint64 offset, const QString &path) = 0;
    virtual qint64 size(int fd, const QString &path) = 0;
    virtual void truncate(int fd, qint64 size, const QString &path) = 0;
    virtual void sync(int fd, const QString &path) = 0;
    virtual void syncFolder(const QString &folder) = 0;
    // Renames `from` onto `to`, replacing it in one step.
    virtual void rename(const QString &from, const QString &to) = 0;
    // Removes a file; true when it was there.
    virtual bool remove(const QString &path) = 0;
    virtual bool exists(const QString &path) = 0;
    virtual bool lock(int fd, Lock mode, const QString &path) = 0;
};

// The system's files.
FileSystem &systemFiles();

// The file system in use: the system's unless a test installed another.
FileSystem &files();

// Installs `fs` for the lifetime of the object (tests), restoring the one in
// use before on destruction.
class UseFileSystem {
public:
    explicit UseFileSystem(FileSystem &fs);
    ~UseFileSystem();
    UseFileSystem(const UseFileSystem &) = delete;
    UseFileSystem &operator=(const UseFileSystem &) = delete;

private:
    FileSystem *m_previous;
};

// The TableError for a failed system call (errno `err`) on `path`: Missing,
// Permission or Io, with the file's name and the system's reason.
[[noreturn]] void throwOsError(int err, const QString &what, const QString &path);

} // namespace tbl::io
