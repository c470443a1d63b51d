#pragma once
// The rollback journal of a transaction: what every file a transaction
// changes held before it, kept in one file beside the tables, so that a
// change cut off at any moment (a kill, a failed write, a power cut) is put
// back whole at the next open. The rules and the file's layout are at the
// top of journal.cpp.
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace tbl {

class Journal {
public:
    // The journal's name in its folder. Its extension is none of those the
    // table test, the backup and the cleanup of temporary files look at.
    static QString fileName();
    static QString pathIn(const QString &folder);

    // A transaction's journal in `folder` (empty: the folder of the first
    // file it keeps anything of); nothing is written until the first change.
    // Every file it keeps anything of must be in that folder (rule 1).
    explicit Journal(const QString &folder);
    // A journal neither committed nor rolled back stays on disk, hot: the
    // next open of a table in its folder plays it back.
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    QString folder() const { return m_folder; }

    // Called before bytes [offset, offset + length) of `path` change (a
    // length of -1: to the end of the file, as a truncation to `offset`
    // does): the bytes among them that the file held at the start of the
    // transaction, and that are not in the journal yet, go into it, with the
    // file's original size the first time the file is touched; the journal
    // is synced before this returns. A file that does not exist yet is
    // removed by a rollback. Throws TableError when the journal cannot be
    // written, when the journal is finished or in error, or when `path` is
    // not in the journal's folder (the change must not go ahead then).
    void beforeWrite(const QString &path, qint64 offset, qint64 length);
    // The same for several ranges, of one file or several, with one sync.
    struct Range {
        QString path;
        qint64 offset = 0;
        qint64 length = 0;   // -1: to the end (a truncation to offset)
    };
    void beforeWrites(const std::vector<Range> &ranges);
    void beforeTruncate(const QString &path, qint64 newSize) { beforeWrite(path, newSize, -1); }
    // Throws as beforeWrite would for a journal that refuses changes, or a
    // file outside its folder: a writer asks first, before it changes
    // anything it holds in memory.
    void checkWritable(const QString &path) const;

    // The files announced so far (absolute, clean paths), whether or not
    // their announcement went through: a rollback reads them all again.
    QStringList touched() const;
    bool isEmpty() const { return m_files.empty(); }

    // Makes the change durable: every touched file synced, then the journal
    // removed (the commit point) and its folder synced. Throws TableError;
    // before the journal is removed a failure leaves it hot.
    void commit();
    // Puts every touched file back as it was and removes the journal.
    // Throws TableError when that fails: the journal then stays, hot, for
    // the next open to try again.
    void rollback();

    enum class State {
        Idle,      // nothing written: no journal file
        Synced,    // the journal holds, on disk, the original of every byte changed so far
        Finished,  // committed or rolled back: the journal is gone; changes are refused
        Error,     // a write, sync or rollback failed; changes are refused, only rollback is allowed
    };
    State state() const { return m_state; }

    // The message a finished journal, or one in error, gives a change it
    // refuses (the session says why it refuses them).
    void refuse(const QString &message);

private:
    struct File;
    void checkState(const char *where) const;
    File &fileFor(const QString &path);
    void append(const QByteArray &entry);
    void open();
    void closeAll() noexcept;

    QString m_folder;
    QString m_path;
    int m_fd = -1;
    qint64 m_end = 0;                 // bytes of the journal file written
    quint64 m_salt = 0;               // drawn afresh for each journal file
    QString m_refusal;
    State m_state = State::Idle;
    std::vector<std::unique_ptr<File>> m_files;
    std::map<QString, size_t> m_byPath;
    QStringList m_announced;
};

// Plays back a hot journal in `folder`, if there is one: one left by a
// transaction that neither committed nor rolled back, whose writer is gone
// (it holds a lock on its journal for as long as it lives). Returns the
// files it put back (empty when there was nothing to do). Throws TableError
// when the journal cannot be played back; it then stays for the next try.
QStringList recoverJournal(const QString &folder);

// Whether a hot journal in `folder` names `table` or its memo file (a file
// of the same base name there), or cannot be read: an open for reading
// only that could not play the journal back must not read such a table.
bool hotJournalNames(const QString &folder, const QString &table);

} // namespace tbl
