#include "core/backup.h"

#include "core/datamodel.h"
#include "core/modificafile.h"
#include "platform/table/errors.h"
#include "platform/table/files.h"
#include "platform/table/journal.h"
#include "platform/table/session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace core {
namespace {

// The name of the entry of `dir` named `name` apart from letter case (the
// exact name first); empty when there is none.
QString nomeEffettivo(const QDir &dir, const QString &name)
{
    return QFileInfo(tbl::findFile(dir.path(), name)).fileName();
}

// A copy is written under ".<name>.tmp-<process id>" beside its target.
QString nomeTemporaneo(const QString &target)
{
    const QFileInfo fi(target);
    return fi.dir().filePath(QStringLiteral(".%1.tmp-%2").arg(fi.fileName()).arg(QCoreApplication::applicationPid()));
}

// Whether `name` is a temporary name of ours for a table, index or memo file
// (a restore's copy of a copy carries two of them).
bool eNomeTemporaneo(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^\\.+[^/]+\\.(dbf|cdx|fpt|dbt)(\\.tmp-[0-9]+)+$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// Renames `from` over `to`; the system's reason on failure, else empty.
QString rinominaSopra(const QString &from, const QString &to)
{
    QString error;
    tbl::renameOver(from, to, &error);
    return error;
}

// Copies what is left of `in` from its position to its end into `out` at
// its position: by the kernel's copy call, which moves the bytes inside the
// system (and shares them, on a file system that can), else, where the
// system has no such call for these two files, by reading and writing. The
// system's reason on failure, else empty.
QString copiaByte(int in, int out)
{
    bool kernel = true, copied = false;
    std::vector<char> buffer;
    for (;;) {
        if (kernel) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n > 0) {
                copied = true;
                continue;
            }
            if (n == 0 && copied)
                return {};
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != ENOSYS && errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
                return qt_error_string(errno);
            // Refused, or nothing at all (an empty file, or one whose system
            // copies none this way): read and write, on from where the copy
            // got to.
            kernel = false;
            buffer.resize(size_t(1) << 20);
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            return {};
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return qt_error_string(errno);
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return qt_error_string(errno);
            }
            done += w;
        }
    }
}

} // namespace

QStringList filesWithExtension(const QString &folder, const QStringList &extensions)
{
    QStringList filters;
    for (const QString &e : extensions)
        filters << QStringLiteral("*.") + e;
    QDir dir(folder);
    // Name filters without QDir::CaseSensitive match any letter case.
    return dir.entryList(filters, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

QStringList tableFiles(const QString &folder)
{
    return filesWithExtension(folder, {QStringLiteral("dbf")});
}

QString copiaFileSicura(const QString &source, const QString &target)
{
    const QString tmp = nomeTemporaneo(target);
    QFile::remove(tmp);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return in.errorString();
    QFile out(tmp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return out.errorString();
    // The copy's room is taken at once: besides sparing the file system
    // the block-by-block allocation, a file whose blocks are all there is
    // not written out first when it is renamed over the old copy (ext4 does
    // that for a file still waiting for its blocks, and it costs as much
    // as the copy itself). The file keeps its size as it is written.
    struct stat st {};
    if (::fstat(in.handle(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        (void)::fallocate(out.handle(), FALLOC_FL_KEEP_SIZE, 0, st.st_size);
    const QString copied = copiaByte(in.handle(), out.handle());
    out.close();
    if (!copied.isEmpty()) {
        QFile::remove(tmp);
        return copied;
    }
    const QString e = rinominaSopra(tmp, target);
    if (!e.isEmpty())
        QFile::remove(tmp);
    return e;
}

QStringList rimuoviCopieInterrotte(const QString &folder)
{
    QStringList removed;
    for (const QString &where : {folder, QDir(folder).filePath(kCopia)}) {
        const QDir dir(where);
        for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden))
            if (n != tbl::Journal::fileName() && eNomeTemporaneo(n) && QFile::remove(dir.filePath(n)))
                removed << dir.filePath(n);
    }
    return removed;
}

EsitoCopia copia_tabelle(const QString &folder, const Notice &notice)
{
    return copiaTabelle(folder, notice, {});
}

EsitoCopia copia_tabelle_vecchia(const QString &folder)
{
    return copiaTabelle(folder, {}, {tabelle::clieana + QStringLiteral(".fpt")});
}

EsitoCopia copiaTabelle(const QString &folder, const Notice &notice, const QStringList &soloMemo)
{
    EsitoCopia r;
    const QDir dir(folder);
    const QString copia = dir.filePath(kCopia);
    rimuoviCopieInterrotte(folder);
    // A change cut off in the folder is undone before anything is copied;
    // one that cannot be, or that is still under way, leaves `copia` as it
    // is: a copy of tables half changed is what the next restore would
    // bring back.
    QString inSospeso;
    try {
        tbl::recoverTransactions(folder);
    } catch (const tbl::TableError &e) {
        inSospeso = e.message();
    }
    if (inSospeso.isEmpty() && QFileInfo::exists(tbl::Journal::pathIn(folder)))
        inSospeso = QStringLiteral("una modifica delle tabelle è in corso");
    if (!inSospeso.isEmpty()) {
        r.messaggio = QStringLiteral("La copia di sicurezza delle tabelle non è stata eseguita: %1.")
                          .arg(inSospeso.endsWith(QLatin1Char('.')) ? inSospeso.chopped(1) : inSospeso);
        return r;
    }
    if (!QFileInfo(copia).isDir()) {
        r.ok = false;
        r.messaggio = QStringLiteral("Manca la cartella \"copia\" in %1:\nla copia di sicurezza delle tabelle "
                                     "non è stata eseguita.").arg(QDir::toNativeSeparators(dir.absolutePath()));
        return r;
    }
    const QList<QStringList> kinds = {{QStringLiteral("dbf")}, {QStringLiteral("cdx")},
                                      {QStringLiteral("fpt"), QStringLiteral("dbt")}};
    QStringList errors;
    for (const QStringList &ext : kinds) {
        for (const QString &name : filesWithExtension(folder, ext)) {
            if (name == tbl::Journal::fileName())
                continue;
            if (&ext == &kinds.back() && !soloMemo.isEmpty() && !soloMemo.contains(name, Qt::CaseInsensitive))
                continue;
            if (notice)
                notice(QStringLiteral("Copia ") + name + QStringLiteral(" in corso \nAttendere la fine della copia"));
            const QString e = copiaFileSicura(dir.filePath(name), QDir(copia).filePath(name));
            if (e.isEmpty()) {
                r.copiati << name;
            } else {
                r.falliti << name;
                errors << name + QStringLiteral(": ") + e;
            }
        }
    }
    r.ok = errors.isEmpty();
    if (!r.ok) {
        r.messaggio = QStringLiteral("Copia di sicurezza non riuscita per:\n") + errors.join(QLatin1Char('\n'));
    }
    return r;
}

EsitoRipristino ripristina_tabella(const QString &folder, const QString &tableFile)
{
    const EsitoRipristini r = ripristina_tabelle(folder, {tableFile});
    EsitoRipristino out = r.tabelle.value(0);
    if (!r.ok)
        out.messaggio = r.messaggio;
    return out;
}

EsitoRipristini ripristina_tabelle(const QString &folder, const QStringList &tableFiles)
{
    EsitoRipristini out;
    const QDir dir(folder);
    const QDir copia(dir.filePath(kCopia));

    // What comes back for each table: its table file, its index and its
    // memo file, each only if `copia` has it (name in copia, name here).
    QList<QList<QPair<QString, QString>>> piano;
    bool qualcosa = false;
    for (const QString &tableFile : tableFiles) {
        out.tabelle.append(EsitoRipristino{});
        QList<QPair<QString, QString>> files;
        const QString tableInCopia = copia.exists() ? nomeEffettivo(copia, tableFile) : QString();
        if (!tableInCopia.isEmpty()) {
            files.append({tableInCopia, tableFile});
            for (const QString &path : tbl::tableFileSet(copia.filePath(tableInCopia)).mid(1)) {
                const QString inCopia = QFileInfo(path).fileName();
                const QString here = nomeEffettivo(dir, inCopia);
                files.append({inCopia, here.isEmpty() ? inCopia : here});
            }
        }
        qualcosa = qualcosa || !files.isEmpty();
        piano.append(files);
    }
    if (!qualcosa) {
        out.ok = true;
        return out;
    }

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString corrente;
    try {
        ModificaFile modifica(folder);
        for (int t = 0; t < piano.size(); ++t) {
            EsitoRipristino &r = out.tabelle[t];
            for (int i = 0; i < piano[t].size(); ++i) {
                const QString &src = piano[t][i].first, &dst = piano[t][i].second;
                corrente = dst;
                const QString target = dir.filePath(dst);
                // The damaged file is kept aside, then the copy written over it.
                if (QFileInfo::exists(target)) {
                    QString aside = dst + QStringLiteral(".danneggiato-") + stamp;
                    for (int n = 2; QFileInfo::exists(dir.filePath(aside)); ++n)
                        aside = dst + QStringLiteral(".danneggiato-") + stamp + QLatin1Char('-') + QString::number(n);
                    copiaNellaModifica(modifica, target, dir.filePath(aside));
                    r.spostati << aside;
                }
                copiaNellaModifica(modifica, copia.filePath(src), target);
                r.ripristinati << dst;
                if (i == 0)
                    r.ok = true;
            }
        }
        corrente.clear();
        modifica.conferma();
    } catch (const tbl::TableError &e) {
        // Every file is back as it was (or will be at the next open).
        for (EsitoRipristino &r : out.tabelle)
            r = EsitoRipristino{};
        out.messaggio = corrente.isEmpty()
                            ? QStringLiteral("Ripristino da \"copia\" non riuscito: %1").arg(e.message())
                            : QStringLiteral("Ripristino di %1 da \"copia\" non riuscito: %2").arg(corrente, e.message());
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace core
