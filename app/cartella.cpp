// cambiali-cartella: lays out a fresh program folder.
//
//   cambiali-cartella [--dati DATI] CARTELLA
//
// Every table of the data model with its shipped records, `copia` with a
// copy of them, `immagini`, `immagini/icone` and `grid`; from DATI (the
// sources' data folder) the pictures, the help file guida.chm compiled
// from its pages (chmcmd) and the compiled report layouts. Failures are reported on standard error with a non-zero exit.
#include "core/backup.h"
#include "core/datamodel.h"
#include "core/offsets.h"
#include "core/cartella.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "platform/report/layoutsource.h"
#include "platform/text/error.h"

namespace {

void errore(const QString &s)
{
    std::fprintf(stderr, "%s\n", s.toLocal8Bit().constData());
}

// Copies the tree `from` into `to` (files that already exist are kept).
bool copiaAlbero(const QString &from, const QString &to)
{
    bool ok = true;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = QDir(to).filePath(rel);
        QDir().mkpath(QFileInfo(dst).path());
        if (QFileInfo::exists(dst))
            continue;
        if (!QFile::copy(src, dst)) {
            errore(QStringLiteral("Impossibile copiare %1 in %2").arg(src, dst));
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString dati;
    if (args.size() >= 2 && args[0] == QLatin1String("--dati")) {
        dati = QDir(args[1]).absolutePath();
        args = args.mid(2);
    }
    if (args.size() != 1) {
        errore(QStringLiteral("uso: cambiali-cartella [--dati DATI] CARTELLA"));
        return 2;
    }
    const QString folder = QDir(args[0]).absolutePath();
    const core::EsitoCartella r = core::creaCartella(folder);
    if (!r.ok) {
        errore(r.messaggio);
        return 1;
    }
    bool ok = true;
    if (!dati.isEmpty()) {
        const QDir d(dati);
        if (QFileInfo(d.filePath(QStringLiteral("immagini"))).isDir())
            ok = copiaAlbero(d.filePath(QStringLiteral("immagini")), QDir(folder).filePath(QStringLiteral("immagini"))) && ok;
        // The help file, the printer setups of the test print (runrpt) and
        // what the menu and message-box demonstrations read.
        for (const QString &f : d.entryList({QStringLiteral("guida.*"), QStringLiteral("Laserprint.txt"),
                                             QStringLiteral("Aghiprint.txt"), QStringLiteral("ciel1.jpg"),
                                             QStringLiteral("arabic.txt")}, QDir::Files))
            ok = QFile::copy(d.filePath(f), QDir(folder).filePath(f)) && ok;
        // The help pages, compiled into guida.chm.
        if (QFileInfo(d.filePath(QStringLiteral("guida"))).isDir()) {
            const core::EsitoCartella guida = core::compilaGuida(d.filePath(QStringLiteral("guida")), folder);
            if (!guida.ok) {
                errore(guida.messaggio);
                ok = false;
            }
        }
        // The report layouts, compiled from their text sources into layout
        // files beside the tables.
        const QString sources = d.filePath(QStringLiteral("layouts"));
        if (QFileInfo(sources).isDir()) {
            try {
                report::compileLayoutFolder(sources, folder);
                // The snapshot of the bill layouts' first positions, for
                // "Resetta margini iniziali".
                core::crea_reportreset(folder);
                const QString file = core::tabelle::reportreset + QStringLiteral(".dbf");
                const QString snapshot = QDir(folder).filePath(file);
                const QString copy = QDir(QDir(folder).filePath(core::kCopia)).filePath(file);
                QFile::remove(copy);
                if (!QFile::copy(snapshot, copy)) {
                    errore(QStringLiteral("Impossibile copiare %1 in %2").arg(snapshot, copy));
                    ok = false;
                }
            } catch (const text::Error &e) {
                errore(text::errorMessage(e));
                ok = false;
            }
        }
    }
    return ok ? 0 : 1;
}
