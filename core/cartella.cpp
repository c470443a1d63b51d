#include "core/cartella.h"

#include "core/backup.h"
#include "core/datamodel.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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

EsitoCartella compilaGuida(const QString &sorgenti, const QString &folder)
{
    EsitoCartella esito;
    const QString progetto = QStringLiteral("guida.hhp");
    const QString guida = QStringLiteral("guida.chm");
    if (!QFileInfo::exists(QDir(sorgenti).filePath(progetto))) {
        esito.messaggio = QStringLiteral("Manca il progetto della guida %1").arg(QDir(sorgenti).filePath(progetto));
        return esito;
    }
    // The compiler writes beside the project: it works on a copy.
    QTemporaryDir lavoro;
    if (!lavoro.isValid()) {
        esito.messaggio = QStringLiteral("Impossibile creare una cartella temporanea per la guida");
        return esito;
    }
    QDirIterator it(sorgenti, QDir::Files);
    while (it.hasNext()) {
        const QString src = it.next();
        QFile::copy(src, QDir(lavoro.path()).filePath(it.fileName()));
    }
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(lavoro.path());
    chmcmd.start(QStringLiteral("chmcmd"), {QStringLiteral("--no-html-scan"), progetto});
    if (!chmcmd.waitForStarted()) {
        esito.messaggio = QStringLiteral("Impossibile avviare chmcmd (pacchetto fp-utils)");
        return esito;
    }
    chmcmd.waitForFinished(120000);
    const QString compilata = QDir(lavoro.path()).filePath(guida);
    if (chmcmd.exitStatus() != QProcess::NormalExit || chmcmd.exitCode() != 0 || !QFileInfo::exists(compilata)) {
        esito.messaggio = QStringLiteral("La guida non è stata compilata: %1")
                              .arg(QString::fromLocal8Bit(chmcmd.readAllStandardOutput() + chmcmd.readAllStandardError()).trimmed());
        return esito;
    }
    const QString dest = QDir(folder).filePath(guida);
    QFile::remove(dest);
    if (!QFile::copy(compilata, dest)) {
        esito.messaggio = QStringLiteral("Impossibile copiare la guida in %1").arg(dest);
        return esito;
    }
    esito.ok = true;
    return esito;
}

} // namespace core
