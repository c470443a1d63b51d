/*
 * Finds a table's files by listing the folder and comparing names without regard to case, and
 * replaces files through the FileSystem in use.
 */
#include "platform/table/files.h"

#include "platform/table/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tbl {

namespace {

QStringList entries(const QDir &dir)
{
    // Folders are left out, and names starting with a dot are listed only because Hidden is asked
    // for.
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

QString findFile(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    for (const QString &e : entries(dir))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

QStringList caseVariants(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QStringList out;
    for (const QString &e : entries(dir))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            out << dir.filePath(e);
    return out;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    try {
        io::files().rename(from, to);
        return true;
    } catch (const TableError &e) {
        // Only a TableError becomes false; `error` is left untouched on success.
        if (error)
            *error = e.message();
        return false;
    }
}

QStringList tableFileSet(const QString &tablePath)
{
    const QFileInfo fi(tablePath);
    QStringList out{tablePath};
    // completeBaseName drops the last suffix only: "a.b.dbf" looks for "a.b.cdx", not "a.cdx".
    for (const char *ext : {"cdx", "fpt", "dbt"})
        out << caseVariants(fi.absolutePath(), fi.completeBaseName() + QLatin1Char('.') + QLatin1String(ext));
    return out;
}

} // namespace tbl
