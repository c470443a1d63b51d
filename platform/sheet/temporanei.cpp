// The temporary files of an export, and their removal after a kill.
//
// An export writes beside its target, under names of this one form only:
//   .cambiali-esporta-<id>              the export's lock: created first, held
//                                       locked (flock) for the whole export,
//                                       removed last
//   .cambiali-esporta-<id>.tmp          the file being written, renamed onto
//                                       the target once complete
//   .cambiali-esporta-<id>.tmp.celle    the cells on their way (XLS, XLSB)
//   .cambiali-esporta-<id>.tmp.XXXXXX   libzip's copy while it writes the
//                                       package (six letters or digits)
// where <id> is 12 lowercase hexadecimal digits. libxlsxwriter's own scratch
// files are anonymous (tmpfile), so a kill leaves nothing of them.
//
// A kill leaves some of these names behind. They are removed only when no
// running export holds their lock: the lock dies with its process, so a
// removal never takes the files of an export running at that moment, in
// this program or in another. Where the file system takes no locks, nothing
// is ever removed.
#include "platform/sheet/sheet.h"
#include "platform/sheet/writers.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

namespace {

const QLatin1StringView kPrefisso(".cambiali-esporta-");
constexpr qsizetype kCifre = 12;
const QLatin1StringView kDati(".tmp");
const QLatin1StringView kCelle(".celle");
constexpr qsizetype kLibzip = 6;

bool cifraMinuscola(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }
bool letteraOCifra(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QByteArray nativo(const QString &path) { return QFile::encodeName(path); }

bool stessoFile(int fd, const QString &path)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(nativo(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace

namespace detail {

QString exportId(const QString &name)
{
    if (!name.startsWith(kPrefisso) || name.size() < kPrefisso.size() + kCifre)
        return {};
    const QStringView id = QStringView(name).mid(kPrefisso.size(), kCifre);
    for (QChar c : id)
        if (!cifraMinuscola(c))
            return {};
    QStringView resto = QStringView(name).mid(kPrefisso.size() + kCifre);
    if (!resto.isEmpty()) {
        if (!resto.startsWith(kDati))
            return {};
        resto = resto.mid(kDati.size());
        if (!resto.isEmpty() && resto != kCelle) {
            if (resto.size() != 1 + kLibzip || resto.front() != u'.')
                return {};
            for (QChar c : resto.mid(1))
                if (!letteraOCifra(c))
                    return {};
        }
    }
    return id.toString();
}

TempFiles::TempFiles(const QString &folder)
{
    const QDir dir(folder);
    for (int tentativo = 0; tentativo < 64; ++tentativo) {
        const QString id = QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull, 16)
                               .rightJustified(kCifre, QLatin1Char('0'));
        const QString blocco = dir.filePath(kPrefisso + id);
        const int fd = ::open(nativo(blocco).constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_error = errno;
            return;
        }
        // Taken by a removal of leftovers between the creation and the lock:
        // that removal deletes the name; another one is drawn.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        if (!stessoFile(fd, blocco)) {
            ::close(fd);
            continue;
        }
        // The file to write, ours from the start (a name nobody else made).
        const QString dati = blocco + kDati;
        const int d = ::open(nativo(dati).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (d < 0) {
            m_error = errno;
            ::unlink(nativo(blocco).constData());
            ::close(fd);
            return;
        }
        ::close(d);
        m_fd = fd;
        m_lock = blocco;
        m_file = dati;
        return;
    }
    m_error = EEXIST;
}

TempFiles::~TempFiles()
{
    if (m_fd < 0)
        return;
    // The lock goes last: while it is held nobody else removes the others.
    for (const QString &p : {m_file + kCelle, m_file})
        ::unlink(nativo(p).constData());
    ::unlink(nativo(m_lock).constData());
    ::close(m_fd);
}

}  // namespace detail

QStringList removeInterruptedExports(const QString &folder)
{
    QStringList rimossi;
    const QDir dir(folder);
    // Our names, by export: the lock's name is not among the others.
    QMap<QString, QStringList> esportazioni;
    for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QString id = detail::exportId(n);
        if (id.isEmpty())
            continue;
        QStringList &nomi = esportazioni[id];
        if (n.size() > kPrefisso.size() + kCifre)
            nomi << n;
    }
    for (auto it = esportazioni.cbegin(); it != esportazioni.cend(); ++it) {
        const QString blocco = dir.filePath(kPrefisso + it.key());
        const int fd = ::open(nativo(blocco).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && errno != ENOENT)
            continue;   // cannot tell whether it runs
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);   // running (or no locks on this file system)
            continue;
        }
        for (const QString &n : it.value()) {
            const QString p = dir.filePath(n);
            struct stat st {};
            if (::lstat(nativo(p).constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(nativo(p).constData()) == 0)
                rimossi << p;
        }
        if (fd >= 0) {
            if (stessoFile(fd, blocco) && ::unlink(nativo(blocco).constData()) == 0)
                rimossi << blocco;
            ::close(fd);
        }
    }
    return rimossi;
}

}  // namespace sheet
