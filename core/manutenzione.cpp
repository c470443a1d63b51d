#include "core/manutenzione.h"

#include "core/avvio.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "platform/table/dbf.h"
#include "platform/table/files.h"
#include "platform/table/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {
namespace {

// A table that another program holds open must not be deleted under it.
QString inUso(const QString &folder, const QString &base)
{
    for (const QString &n : tbl::caseVariants(folder, base + QStringLiteral(".dbf"))) {
        try {
            tbl::DbfFile::open(n, {tbl::LockMode::Exclusive});
        } catch (const tbl::TableError &e) {
            if (e.kind() == tbl::TableError::Kind::Locked || e.kind() == tbl::TableError::Kind::Permission)
                return e.message();
        }
    }
    return {};
}

QString eliminaFile(const QString &folder, const QString &base, const QString &ext)
{
    for (const QString &path : tbl::caseVariants(folder, base + QLatin1Char('.') + ext)) {
        QFile f(path);
        if (!f.remove())
            return QStringLiteral("Impossibile eliminare %1: %2").arg(QFileInfo(path).fileName(), f.errorString());
    }
    return {};
}

// A table the data model gives tags to has its index file beside it.
bool haIndice(const QString &table)
{
    const TableDef *def = findTable(table);
    return def && !def->tags.isEmpty();
}

// Deletes the table `table` of `folder` and its index file, if it has one;
// returns the error, or an empty text. Each in any letter case.
QString eliminaTabella(const QString &folder, const QString &table)
{
    QString e = eliminaFile(folder, table, QStringLiteral("dbf"));
    if (e.isEmpty() && haIndice(table))
        e = eliminaFile(folder, table, QStringLiteral("cdx"));
    return e;
}

// Refuses when the program runs on the folder or one of the tables is open.
QStringList precondizioni(const QString &folder, std::unique_ptr<ProgramLock> &lock)
{
    if (!QDir(folder).exists())
        return {QStringLiteral("La cartella %1 non esiste").arg(QDir::toNativeSeparators(folder))};
    QString message;
    lock = ProgramLock::acquire(folder, &message);
    if (!lock)
        return {message};
    QStringList errors;
    for (const QString &t : creatabelleTables()) {
        const QString e = inUso(folder, t);
        if (!e.isEmpty())
            errors << e;
    }
    return errors;
}

} // namespace

QStringList creatabelle(const QString &folder)
{
    std::unique_ptr<ProgramLock> lock;
    QStringList errors = precondizioni(folder, lock);
    if (!errors.isEmpty())
        return errors;
    for (const QString &t : creatabelleTables()) {
        const QString e = eliminaTabella(folder, t);
        if (!e.isEmpty()) {
            errors << e;
            continue;
        }
        try {
            creaTabella(folder, t);
            // The tag is built on the new table (its key checked on its fields).
            tbl::Session session;
            session.settings().defaultFolder = folder;
            tbl::Cursor &c = session.open(t, t, tbl::OpenMode::Exclusive);
            for (const TagDef &tag : findTable(t)->tags)
                c.addTag(tag.name, tag.key);
            session.closeAll();
        } catch (const tbl::TableError &ex) {
            errors << ex.message();
        }
    }
    return errors;
}

QStringList eliminatabelle(const QString &folder)
{
    std::unique_ptr<ProgramLock> lock;
    QStringList errors = precondizioni(folder, lock);
    if (!errors.isEmpty())
        return errors;
    for (const QString &t : creatabelleTables()) {
        const QString e = eliminaTabella(folder, t);
        if (!e.isEmpty())
            errors << e;
    }
    return errors;
}

} // namespace core
