#include "core/cartella.h"

#include "core/backup.h"
#include "core/datamodel.h"
#include "platform/table/dbf.h"

#include <QDir>

namespace core {

void creaTabella(const QString &folder, const QString &name)
{
    const TableDef *def = findTable(name);
    if (!def)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("La tabella %1 non fa parte del programma").arg(name));
    auto file = tbl::DbfFile::create(QDir(folder).filePath(def->name + QStringLiteral(".dbf")), def->schema);
    for (const Record &r : def->records)
        file->append(r);
    file->flush();
}

EsitoCartella creaCartella(const QString &folder)
{
    EsitoCartella r;
    QDir dir(folder);
    if (dir.exists() && !tableFiles(folder).isEmpty()) {
        r.messaggio = QStringLiteral("La cartella %1 contiene già delle tabelle: non viene preparata di nuovo.")
                       .arg(QDir::toNativeSeparators(dir.absolutePath()));
        return r;
    }
    for (const QString &sub : {QString(), kCopia, QStringLiteral("immagini"), QStringLiteral("immagini/icone"),
                               QStringLiteral("grid")}) {
        if (!QDir().mkpath(sub.isEmpty() ? folder : dir.filePath(sub))) {
            r.messaggio = QStringLiteral("Impossibile creare la cartella %1")
                           .arg(QDir::toNativeSeparators(sub.isEmpty() ? folder : dir.filePath(sub)));
            return r;
        }
    }
    try {
        for (const TableDef &t : tables()) {
            creaTabella(folder, t.name);
            r.tabelle << t.name + QStringLiteral(".dbf");
        }
    } catch (const tbl::TableError &e) {
        r.messaggio = e.message();
        return r;
    }
    const EsitoCopia copia = copia_tabelle(folder);
    if (!copia.ok) {
        r.messaggio = copia.messaggio;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace core
