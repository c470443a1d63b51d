#include "core/manutenzione.h"

#include "core/avvio.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/modificafile.h"
#include "platform/table/dbf.h"
#include "platform/table/fileio.h"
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

// Deletes every file `base`.`ext` of any letter case, each kept in
// `modifica` first. Throws tbl::TableError.
void eliminaFile(ModificaFile &modifica, const QString &folder, const QString &base, const QString &ext)
{
    for (const QString &path : tbl::caseVariants(folder, base + QLatin1Char('.') + ext)) {
        modifica.conserva(path);
        tbl::io::files().remove(path);
    }
}

// A table the data model gives tags to has its index file beside it.
bool haIndice(const QString &table)
{
    const TableDef *def = findTable(table);
    return def && !def->tags.isEmpty();
}

// Deletes the table `table` of `folder` and its index file, if it has one,
// each in any letter case. Throws tbl::TableError.
void eliminaTabella(ModificaFile &modifica, const QString &folder, const QString &table)
{
    eliminaFile(modifica, folder, table, QStringLiteral("dbf"));
    if (haIndice(table))
        eliminaFile(modifica, folder, table, QStringLiteral("cdx"));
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
    // A change cut off in the folder is undone before any table is deleted
    // or made again (its journal would otherwise write old bytes into the
    // new files).
    try {
        tbl::recoverTransactions(folder);
    } catch (const tbl::TableError &e) {
        return {e.message()};
    }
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
    // The five tables deleted and made again in one change: all of them or,
    // after a failure or a kill, none.
    try {
        ModificaFile modifica(folder);
        for (const QString &t : creatabelleTables()) {
            eliminaTabella(modifica, folder, t);
            const TableDef *def = findTable(t);
            const QString path = QDir(folder).filePath(def->name + QStringLiteral(".dbf"));
            modifica.conserva(path);
            // An old memo file the new table removes, or the one it makes.
            for (const QString &ext : {QStringLiteral("fpt"), QStringLiteral("dbt")})
                for (const QString &memo : tbl::caseVariants(folder, def->name + QLatin1Char('.') + ext))
                    modifica.conserva(memo);
            modifica.conserva(QDir(folder).filePath(def->name + QStringLiteral(".fpt")));
            creaTabella(folder, t);
            // The tag is built on the new table (its key checked on its fields).
            tbl::Session session;
            session.settings().defaultFolder = folder;
            tbl::Cursor &c = session.open(path, t, tbl::OpenMode::Exclusive);
            for (const TagDef &tag : def->tags)
                c.addTag(tag.name, tag.key);
            session.closeAll();
        }
        modifica.conferma();
    } catch (const tbl::TableError &ex) {
        errors << ex.message() + QStringLiteral(" Nessuna tabella è stata ricreata.");
    }
    return errors;
}

QStringList eliminatabelle(const QString &folder)
{
    std::unique_ptr<ProgramLock> lock;
    QStringList errors = precondizioni(folder, lock);
    if (!errors.isEmpty())
        return errors;
    try {
        ModificaFile modifica(folder);
        for (const QString &t : creatabelleTables())
            eliminaTabella(modifica, folder, t);
        modifica.conferma();
    } catch (const tbl::TableError &ex) {
        errors << ex.message() + QStringLiteral(" Nessuna tabella è stata eliminata.");
    }
    return errors;
}

} // namespace core
