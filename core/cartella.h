#pragma once
// A fresh program folder laid out from the data model: every table with the
// records it ships with, the backup folder `copia` holding a copy of them,
// and the folders `immagini`, `immagini/icone` and `grid`.
#include <QString>
#include <QStringList>

namespace core {

struct EsitoCartella {
    bool ok = false;
    QString messaggio;     // why the folder was not laid out
    QStringList tabelle;   // table files written
};

// Lays the folder out (creating it if needed). Refuses a folder that already
// holds tables, so a user's data is never overwritten.
EsitoCartella creaCartella(const QString &folder);

// Writes the table `name` of the data model into `folder` (replacing the
// file), with its shipped records. Throws tbl::TableError.
void creaTabella(const QString &folder, const QString &name);

// Compiles the help pages of `sorgenti` (an HTML Help project, guida.hhp
// with its pages) into `folder`/guida.chm with the CHM compiler chmcmd.
// The help is Italian, which CHM readers decode in Windows-1252: a page that
// declares another encoding, or is written in UTF-8, is refused by name.
EsitoCartella compilaGuida(const QString &sorgenti, const QString &folder);

} // namespace core
