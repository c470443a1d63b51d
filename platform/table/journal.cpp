// The rollback journal. A transaction changes table and memo files in place,
// write by write; before any byte of a file changes, the journal holds what
// the byte was. The rules, in the order the writes and syncs happen:
//
// (1) Before the first change of a file in a transaction, the journal names
//     the file and its size at that moment. Every file of a transaction is
//     in the journal's folder (the folder of the first file it changes): a
//     change of a file elsewhere is refused, because only an open in that
//     folder would find the journal and put the file back.
//
// (2) Before a byte the file held at that moment changes, the journal holds
//     its original value. Each byte is kept once, the first time it is
//     about to change; bytes past the original size are not kept (a
//     rollback cuts the file back to that size, and a truncation keeps the
//     bytes it cuts off).
//
// (3) What (1) and (2) add is written and synced before the write it covers
//     is issued; the first time, the folder is synced too, so that the
//     journal's name is on disk before any table changes. Writes that add
//     nothing new (appended bytes, bytes kept already) cost no sync, and a
//     writer that knows the ranges several writes will change hands them
//     over at once (beforeWrites: one sync for all).
//
// (4) Commit: every touched file is synced, then the journal is removed and
//     the folder synced. The removal is the commit point: before it a crash
//     rolls the change back, after it the change stays.
//
// (5) Rollback (in the program, or at the next open after a crash): the
//     original bytes are written back, latest entry first; each file is cut
//     back to its original size; the files are synced; then the journal is
//     removed and the folder synced. A file named by the journal that is no
//     longer there is made again when the journal kept every byte of it (a
//     change of whole files removed it); otherwise it is left absent
//     (nothing is made up for it).
//
// (6) A journal is hot while its file exists and nobody holds the lock its
//     writer takes on it for as long as the transaction lives (locks go with
//     the process, so a killed writer leaves it hot; a journal is taken only
//     once the lock is held and the file is still there, so a recovery that
//     removes a journal nobody held yet is noticed). Any open of a table in
//     its folder plays a hot journal back first; an open for reading only
//     that cannot play it back fails when the journal names its table, and
//     reads the table otherwise. The journal begins with its magic number
//     and a salt drawn afresh for each journal; every entry's check covers
//     the salt, so an entry cut short, with a wrong check, or left over
//     from an older journal in the same disk blocks, ends the journal: its
//     write was never issued (3). A journal without its whole magic number
//     and salt covers nothing and is removed.
//
// (7) After a failed write, sync or rollback the journal is in error: only a
//     rollback is allowed; a rollback that fails leaves the journal hot and
//     releases its lock, so that the next open tries again. A journal that
//     is finished or in error refuses every further change (the session
//     keeps such a journal attached to its tables for as long as their
//     writes must wait).
//
// (8) No file is renamed, replaced or packed inside a transaction: the table
//     layer refuses pack there (a pack is all or nothing on its own).
//
// The states (State in journal.h), checked at every entry (checkState):
// Idle (no journal file, nothing kept), Synced (the journal file is open
// and locked, and holds on disk the original of every byte changed so
// far), Finished (committed or rolled back, no file open), Error.
//
// The file: the magic "CMBJRNL1" and an 8-byte salt, then entries, each a
// 32-bit little-endian payload length, a type byte, the payload and a 64-bit
// check (FNV-1a of the salt, the type byte and the payload). Type 'F': a
// file's number (32 bits), its original size (64 bits, -1 when it did not
// exist), its name in the journal's folder (UTF-8). Type 'R': a
// file's number, an offset (64 bits) and the original bytes there.

#include "platform/table/journal.h"

#include "platform/table/errors.h"
#include "platform/table/fileio.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tbl {

namespace {

constexpr char kMagic[] = "CMBJRNL1";
constexpr int kMagicLength = 8;
constexpr int kSaltLength = 8;
constexpr int kHeadLength = kMagicLength + kSaltLength;
constexpr char kFileEntry = 'F';
constexpr char kRangeEntry = 'R';

quint64 check(quint64 salt, const char *bytes, qsizetype length)
{
    quint64 h = 14695981039346656037ull;
    for (int i = 0; i < 8; ++i) {
        h ^= quint8(salt >> (8 * i));
        h *= 1099511628211ull;
    }
    for (qsizetype i = 0; i < length; ++i) {
        h ^= quint8(bytes[i]);
        h *= 1099511628211ull;
    }
    return h;
}

void putLE(QByteArray &out, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

quint64 getLE(const char *p, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint64(quint8(p[i])) << (8 * i);
    return v;
}

QByteArray entry(quint64 salt, char type, const QByteArray &payload)
{
    QByteArray e;
    e.reserve(payload.size() + 13);
    putLE(e, quint64(payload.size()), 4);
    e.append(type);
    e.append(payload);
    putLE(e, check(salt, e.constData() + 4, payload.size() + 1), 8);
    return e;
}

QString cleanFolder(const QString &folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }
QString cleanPath(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

QString usage(const QString &what)
{
    return QStringLiteral("Transazione: %1.").arg(what);
}

struct Parsed {
    struct File {
        QString path;
        qint64 originalSize = -1;
    };
    struct Range {
        quint32 file = 0;
        qint64 offset = 0;
        QByteArray bytes;
    };
    bool magic = false;
    std::map<quint32, File> files;
    std::vector<Range> ranges;
};

// Rule (6): the entries up to the first one cut short or with a wrong check.
Parsed parse(const QByteArray &data, const QString &folder)
{
    Parsed p;
    if (data.size() < kHeadLength || std::memcmp(data.constData(), kMagic, kMagicLength) != 0)
        return p;
    p.magic = true;
    const quint64 salt = getLE(data.constData() + kMagicLength, kSaltLength);
    qsizetype at = kHeadLength;
    while (at + 4 + 1 + 8 <= data.size()) {
        const qint64 length = qint64(getLE(data.constData() + at, 4));
        if (at + 4 + 1 + length + 8 > data.size())
            break;   // cut short: its write was never issued
        const char *body = data.constData() + at + 4;
        if (check(salt, body, length + 1) != getLE(body + 1 + length, 8))
            break;
        const char type = body[0];
        const char *payload = body + 1;
        if (type == kFileEntry && length >= 12) {
            Parsed::File f;
            f.originalSize = qint64(getLE(payload + 4, 8));
            const QString name = QString::fromUtf8(payload + 12, int(length - 12));
            f.path = QDir::isAbsolutePath(name) ? name : QDir(folder).filePath(name);
            p.files[quint32(getLE(payload, 4))] = f;
        } else if (type == kRangeEntry && length >= 12) {
            Parsed::Range r;
            r.file = quint32(getLE(payload, 4));
            r.offset = qint64(getLE(payload + 4, 8));
            r.bytes = QByteArray(payload + 12, int(length - 12));
            p.ranges.push_back(std::move(r));
        } else {
            break;
        }
        at += 4 + 1 + length + 8;
    }
    return p;
}

// Whether the journal holds every byte file `id` had (its original size).
bool keptWhole(const Parsed &p, quint32 id, qint64 size)
{
    std::vector<std::pair<qint64, qint64>> spans;
    for (const Parsed::Range &r : p.ranges)
        if (r.file == id)
            spans.emplace_back(r.offset, r.offset + r.bytes.size());
    std::sort(spans.begin(), spans.end());
    qint64 reached = 0;
    for (const auto &[from, to] : spans) {
        if (from > reached)
            return false;
        reached = std::max(reached, to);
    }
    return reached >= size;
}

// Rule (5) on a parsed journal. `lockTables`: each file is taken exclusively
// first (at recovery; a rollback in the program already owns its files).
QStringList playBack(const Parsed &p, bool lockTables)
{
    io::FileSystem &fs = io::files();
    std::map<quint32, int> fds;
    auto closeAll = [&] {
        for (auto &[id, fd] : fds)
            fs.close(fd);
        fds.clear();
    };
    QStringList out;
    try {
        for (const auto &[id, f] : p.files) {
            fds[id] = -1;
            if (f.originalSize < 0)
                continue;
            const bool missing = !fs.exists(f.path);
            if (missing && !keptWhole(p, id, f.originalSize))
                continue;
            int fd;
            try {
                fd = fs.open(f.path, true, missing);
            } catch (const TableError &e) {
                if (e.kind() == TableError::Kind::Missing)
                    continue;
                throw;
            }
            fds[id] = fd;
            if (lockTables && !fs.lock(fd, io::Lock::Exclusive, f.path))
                throw TableError(TableError::Kind::Locked,
                                 QStringLiteral("La tabella \"%1\" è in uso: la modifica interrotta non può "
                                                "essere annullata.").arg(QFileInfo(f.path).fileName()));
        }
        for (auto it = p.ranges.rbegin(); it != p.ranges.rend(); ++it) {
            const auto fd = fds.find(it->file);
            if (fd == fds.end() || fd->second < 0)
                continue;
            const Parsed::File &f = p.files.at(it->file);
            fs.writeAt(fd->second, it->bytes.constData(), it->bytes.size(), it->offset, f.path);
        }
        QStringList folders;
        for (const auto &[id, f] : p.files) {
            const int fd = fds[id];
            if (f.originalSize < 0) {
                fs.remove(f.path);   // made by the transaction
            } else if (fd >= 0) {
                fs.truncate(fd, f.originalSize, f.path);
                fs.sync(fd, f.path);
            } else {
                continue;
            }
            out << f.path;
            const QString dir = QFileInfo(f.path).absolutePath();
            if (!folders.contains(dir))
                folders << dir;
        }
        for (const QString &dir : folders)
            fs.syncFolder(dir);
    } catch (...) {
        closeAll();
        throw;
    }
    closeAll();
    return out;
}

QByteArray readWhole(int fd, const QString &path)
{
    io::FileSystem &fs = io::files();
    QByteArray data(qsizetype(fs.size(fd, path)), Qt::Uninitialized);
    data.resize(fs.readAt(fd, data.data(), data.size(), 0, path));
    return data;
}

} // namespace

// ---------------------------------------------------------------------------

struct Journal::File {
    QString path;
    quint32 id = 0;
    int fd = -1;                    // our own descriptor: originals are read and syncs made through it
    qint64 originalSize = -1;       // -1: it did not exist
    std::map<qint64, qint64> kept;  // ranges [start, end) whose originals are in the journal

    // The parts of [from, to) within the original size not kept yet.
    std::vector<std::pair<qint64, qint64>> missing(qint64 from, qint64 to) const
    {
        std::vector<std::pair<qint64, qint64>> out;
        to = std::min(to, originalSize);
        if (from >= to)
            return out;
        auto it = kept.upper_bound(from);
        if (it != kept.begin() && std::prev(it)->second > from)
            from = std::prev(it)->second;
        while (from < to) {
            if (it == kept.end() || it->first >= to) {
                out.emplace_back(from, to);
                break;
            }
            if (it->first > from)
                out.emplace_back(from, it->first);
            from = std::max(from, it->second);
            ++it;
        }
        return out;
    }
    void keep(qint64 from, qint64 to)
    {
        auto it = kept.upper_bound(from);
        if (it != kept.begin() && std::prev(it)->second >= from) {
            --it;
            from = it->first;
            to = std::max(to, it->second);
            it = kept.erase(it);
        }
        while (it != kept.end() && it->first <= to) {
            to = std::max(to, it->second);
            it = kept.erase(it);
        }
        kept.emplace(from, to);
    }
};

QString Journal::fileName() { return QStringLiteral("transazione.giornale"); }

QString Journal::pathIn(const QString &folder) { return QDir(folder).filePath(fileName()); }

Journal::Journal(const QString &folder)
{
    if (!folder.isEmpty()) {
        m_folder = cleanFolder(folder);
        m_path = pathIn(m_folder);
    }
}

Journal::~Journal() { closeAll(); }

void Journal::checkState(const char *where) const
{
    // The guarantees of each state, checked at every entry.
    bool sound = true;
    switch (m_state) {
    case State::Idle:
        sound = m_fd < 0 && m_files.empty() && m_end == 0;
        break;
    case State::Synced:
        sound = m_fd >= 0 && m_end >= kHeadLength && !m_files.empty();
        break;
    case State::Finished:
        sound = m_fd < 0 && m_files.empty();
        break;
    case State::Error:
        break;
    }
    if (!sound)
        throw TableError(TableError::Kind::Usage,
                         usage(QStringLiteral("stato incoerente del giornale in %1").arg(QString::fromLatin1(where))));
}

void Journal::refuse(const QString &message) { m_refusal = message; }

void Journal::open()
{
    io::FileSystem &fs = io::files();
    if (fs.exists(m_path))
        throw TableError(TableError::Kind::Locked,
                         QStringLiteral("Nella cartella c'è già una modifica in corso (%1).").arg(fileName()));
    m_fd = fs.open(m_path, true, true, true);
    // Rule (6): the journal is ours once we hold its lock and it is still
    // there (a recovery may have taken it, found it empty and removed it,
    // before our lock).
    if (!fs.lock(m_fd, io::Lock::Exclusive, m_path) || !fs.exists(m_path)) {
        fs.close(m_fd);
        m_fd = -1;
        throw TableError(TableError::Kind::Locked, usage(QStringLiteral("giornale in uso")));
    }
    m_end = 0;
    m_salt = QRandomGenerator::system()->generate64();
}

void Journal::append(const QByteArray &bytes)
{
    io::files().writeAt(m_fd, bytes.constData(), bytes.size(), m_end, m_path);
    m_end += bytes.size();
}

Journal::File &Journal::fileFor(const QString &path)
{
    const auto found = m_byPath.find(path);
    if (found != m_byPath.end())
        return *m_files[found->second];
    io::FileSystem &fs = io::files();
    auto f = std::make_unique<File>();
    f->path = path;
    f->id = quint32(m_files.size() + 1);
    if (fs.exists(path)) {
        f->fd = fs.open(path, false);
        f->originalSize = fs.size(f->fd, path);
    }
    m_byPath[path] = m_files.size();
    m_files.push_back(std::move(f));
    return *m_files.back();
}

void Journal::checkWritable(const QString &given) const
{
    if (m_state == State::Error || m_state == State::Finished)
        throw TableError(TableError::Kind::Usage,
                         m_refusal.isEmpty()
                             ? usage(QStringLiteral("la modifica non può proseguire dopo un errore o la sua fine"))
                             : m_refusal);
    const QString path = cleanPath(given);
    if (!m_folder.isEmpty() && QFileInfo(path).absolutePath() != m_folder)
        throw TableError(TableError::Kind::Usage,
                         QStringLiteral("La tabella \"%1\" non è nella cartella delle altre tabelle della modifica "
                                        "in corso: non può farne parte.").arg(QFileInfo(path).fileName()));
}

void Journal::beforeWrite(const QString &path, qint64 offset, qint64 length)
{
    beforeWrites({{path, offset, length}});
}

void Journal::beforeWrites(const std::vector<Range> &ranges)
{
    checkState("beforeWrite");
    std::vector<QString> paths;
    paths.reserve(ranges.size());
    for (const Range &r : ranges) {
        checkWritable(r.path);
        paths.push_back(cleanPath(r.path));
    }
    // Announced: whatever happens next, a rollback reads these files again.
    for (const QString &path : paths)
        if (!m_announced.contains(path))
            m_announced << path;
    const bool first = m_state == State::Idle;
    try {
        QByteArray out;
        if (first) {
            if (m_folder.isEmpty()) {
                m_folder = QFileInfo(paths.front()).absolutePath();
                m_path = pathIn(m_folder);
            }
            open();
            out.append(kMagic, kMagicLength);
            putLE(out, m_salt, kSaltLength);
        }
        for (size_t i = 0; i < ranges.size(); ++i) {
            const QString &path = paths[i];
            const qint64 offset = ranges[i].offset;
            const qint64 end = ranges[i].length < 0 ? std::numeric_limits<qint64>::max() : offset + ranges[i].length;
            const bool known = m_byPath.count(path) > 0;
            File &f = fileFor(path);
            if (!known) {
                QByteArray payload;
                putLE(payload, f.id, 4);
                putLE(payload, quint64(f.originalSize), 8);
                payload.append(QFileInfo(f.path).fileName().toUtf8());
                out.append(entry(m_salt, kFileEntry, payload));
            }
            for (const auto &[from, to] : f.missing(offset, end)) {
                QByteArray payload;
                putLE(payload, f.id, 4);
                putLE(payload, quint64(from), 8);
                const qsizetype n = qsizetype(to - from);
                const qsizetype head = payload.size();
                payload.resize(head + n);
                const qsizetype got = io::files().readAt(f.fd, payload.data() + head, n, from, f.path);
                payload.resize(head + got);
                out.append(entry(m_salt, kRangeEntry, payload));
                f.keep(from, to);
            }
        }
        if (out.isEmpty())
            return;
        append(out);
        io::files().sync(m_fd, m_path);
        if (first)
            io::files().syncFolder(m_folder);
        m_state = State::Synced;
    } catch (...) {
        m_state = m_fd >= 0 ? State::Error : State::Idle;
        if (m_state == State::Idle)
            closeAll();
        throw;
    }
}

QStringList Journal::touched() const { return m_announced; }

void Journal::commit()
{
    checkState("commit");
    if (m_state == State::Idle || m_state == State::Finished) {
        closeAll();
        m_state = State::Finished;
        return;
    }
    if (m_state == State::Error)
        throw TableError(TableError::Kind::Usage, usage(QStringLiteral("dopo un errore la modifica va annullata")));
    io::FileSystem &fs = io::files();
    try {
        for (const auto &f : m_files) {
            if (f->fd < 0 && fs.exists(f->path))
                f->fd = fs.open(f->path, false);
            if (f->fd >= 0)
                fs.sync(f->fd, f->path);
        }
        fs.remove(m_path);   // the commit point
    } catch (...) {
        m_state = State::Error;
        throw;
    }
    closeAll();
    m_state = State::Finished;
    try {
        fs.syncFolder(m_folder);
    } catch (...) {
        // Committed: the change stays whether or not the removal reached the disk.
    }
}

void Journal::rollback()
{
    checkState("rollback");
    if (m_state == State::Idle || m_state == State::Finished) {
        closeAll();
        m_state = State::Finished;
        return;
    }
    if (m_fd < 0)
        throw TableError(TableError::Kind::Usage,
                         usage(QStringLiteral("il giornale è già stato lasciato alla prossima apertura")));
    io::FileSystem &fs = io::files();
    try {
        const Parsed p = parse(readWhole(m_fd, m_path), m_folder);
        playBack(p, false);
        fs.remove(m_path);
    } catch (...) {
        m_state = State::Error;
        closeAll();   // releases the lock: the journal is hot for the next open
        throw;
    }
    closeAll();
    m_state = State::Finished;
    try {
        fs.syncFolder(m_folder);
    } catch (...) {
    }
}

void Journal::closeAll() noexcept
{
    io::FileSystem &fs = io::files();
    for (const auto &f : m_files)
        fs.close(f->fd);
    m_files.clear();
    m_byPath.clear();
    if (m_fd >= 0)
        fs.close(m_fd);
    m_fd = -1;
    m_end = 0;
}

namespace {

// The journal of `folder` opened for recovery, locked: -1 when there is
// none or its writer is alive. `writable` tells whether it could be opened
// for writing (a read-only medium cannot be played back).
int takeHotJournal(const QString &path, bool &writable)
{
    io::FileSystem &fs = io::files();
    if (!fs.exists(path))
        return -1;
    int fd = -1;
    writable = true;
    try {
        try {
            fd = fs.open(path, true);
        } catch (const TableError &e) {
            if (e.kind() != TableError::Kind::Permission)
                throw;
            writable = false;
            fd = fs.open(path, false);
        }
    } catch (const TableError &e) {
        if (e.kind() == TableError::Kind::Missing)
            return -1;
        throw;
    }
    try {
        if (!fs.lock(fd, io::Lock::Exclusive, path)) {
            fs.close(fd);
            return -1;   // its transaction is alive
        }
    } catch (...) {
        fs.close(fd);
        throw;
    }
    return fd;
}

} // namespace

QStringList recoverJournal(const QString &folderIn)
{
    io::FileSystem &fs = io::files();
    const QString folder = cleanFolder(folderIn);
    const QString path = Journal::pathIn(folder);
    bool writable = true;
    const int fd = takeHotJournal(path, writable);
    if (fd < 0)
        return {};
    QStringList out;
    try {
        const Parsed p = parse(readWhole(fd, path), folder);
        if (!writable)
            throw TableError(TableError::Kind::Permission,
                             QStringLiteral("Nella cartella c'è una modifica interrotta (%1) che non può essere "
                                            "annullata: la cartella è in sola lettura.").arg(Journal::fileName()));
        if (p.magic)
            out = playBack(p, true);
        fs.remove(path);
        fs.syncFolder(folder);
    } catch (...) {
        fs.close(fd);
        throw;
    }
    fs.close(fd);
    return out;
}

bool hotJournalNames(const QString &folderIn, const QString &table)
{
    io::FileSystem &fs = io::files();
    const QString folder = cleanFolder(folderIn);
    const QString path = Journal::pathIn(folder);
    bool writable = true;
    int fd = -1;
    try {
        fd = takeHotJournal(path, writable);
    } catch (const TableError &) {
        return true;   // it cannot even be read: the table may be half changed
    }
    if (fd < 0)
        return false;
    bool names = false;
    try {
        const QString base = QFileInfo(table).completeBaseName();
        const QString dir = cleanFolder(QFileInfo(table).absolutePath());
        for (const auto &[id, f] : parse(readWhole(fd, path), folder).files) {
            const QFileInfo fi(f.path);
            if (cleanFolder(fi.absolutePath()) == dir && fi.completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
                names = true;
        }
    } catch (const TableError &) {
        names = true;
    }
    fs.close(fd);
    return names;
}

} // namespace tbl
