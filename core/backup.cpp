#include "core/backup.h"

#include "platform/table/files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QFile out(tmp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out.errorString();
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(chunk) != chunk.size()) {
            const QString e = out.errorString();
            out.close();
            QFile::remove(tmp);
            return e;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        const QString e = in.errorString();
        out.close();
        QFile::remove(tmp);
        return e;
    }
    if (!out.flush()) {
        const QString e = out.errorString();
        out.close();
        QFile::remove(tmp);
        return e;
    }
    out.close();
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
            if (eNomeTemporaneo(n) && QFile::remove(dir.filePath(n)))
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
    return copiaTabelle(folder, {}, {QStringLiteral("clieana.fpt")});
}

EsitoCopia copiaTabelle(const QString &folder, const Notice &notice, const QStringList &soloMemo)
{
    EsitoCopia r;
    const QDir dir(folder);
    const QString copia = dir.filePath(kCopia);
    rimuoviCopieInterrotte(folder);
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
    EsitoRipristino r;
    const QDir dir(folder);
    const QDir copia(dir.filePath(kCopia));
    if (!copia.exists())
        return r;
    const QString tableInCopia = nomeEffettivo(copia, tableFile);
    if (tableInCopia.isEmpty())
        return r;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));

    // The table file, its index and its memo file, each only if `copia` has it.
    QList<QPair<QString, QString>> files;   // name in copia, name in the folder
    files.append({tableInCopia, tableFile});
    for (const QString &path : tbl::tableFileSet(copia.filePath(tableInCopia)).mid(1)) {
        const QString inCopia = QFileInfo(path).fileName();
        const QString here = nomeEffettivo(dir, inCopia);
        files.append({inCopia, here.isEmpty() ? inCopia : here});
    }
    for (int i = 0; i < files.size(); ++i) {
        const QString &src = files[i].first, &dst = files[i].second;
        const QString target = dir.filePath(dst);
        const QString tmp = nomeTemporaneo(target);
        // The copy is put beside the damaged file first; only then is the
        // damaged file moved aside and the copy renamed into its place.
        QString e = copiaFileSicura(copia.filePath(src), tmp);
        if (e.isEmpty() && QFileInfo::exists(target)) {
            QString aside = dst + QStringLiteral(".danneggiato-") + stamp;
            for (int n = 2; QFileInfo::exists(dir.filePath(aside)); ++n)
                aside = dst + QStringLiteral(".danneggiato-") + stamp + QLatin1Char('-') + QString::number(n);
            e = rinominaSopra(target, dir.filePath(aside));
            if (e.isEmpty())
                r.spostati << aside;
        }
        if (e.isEmpty())
            e = rinominaSopra(tmp, target);
        if (!e.isEmpty()) {
            QFile::remove(tmp);
            r.messaggio = QStringLiteral("Ripristino di %1 da \"copia\" non riuscito: %2").arg(dst, e);
            return r;
        }
        r.ripristinati << dst;
        if (i == 0)
            r.ok = true;
    }
    return r;
}

} // namespace core
