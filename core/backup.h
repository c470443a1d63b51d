#pragma once
// The backup of the table files into the program folder's `copia` at exit,
// and the restore of one damaged table from there at start. Plain file
// operations: whoever calls them has closed the tables first.
#include <QString>
#include <QStringList>
#include <functional>

namespace core {

// A transient notice ("Copia ... in corso"): shown, not waited for; each
// one replaces the previous. Core has no widgets: the caller shows it.
using Notice = std::function<void(const QString &text)>;

inline const QString kCopia = QStringLiteral("copia");

// Files of the folder whose extension is one of `extensions` (any letter
// case), in name order.
QStringList filesWithExtension(const QString &folder, const QStringList &extensions);
// The table files of the folder (".dbf", any case), in name order.
QStringList tableFiles(const QString &folder);

// Copies a file so that `target` is either its old content or the whole new
// one: first to a temporary name beside `target`, then renamed over it.
// Returns an Italian message on failure, empty on success.
QString copiaFileSicura(const QString &source, const QString &target);

// Removes what an interrupted backup or restore left in `folder` and its
// `copia`: the temporary files of copiaFileSicura (of any process; only one
// program works on a folder at a time), never any other file, and never
// the journal of a change (tbl::Journal::fileName()), which the start-up
// plays back. Returns the paths removed.
QStringList rimuoviCopieInterrotte(const QString &folder);

struct EsitoCopia {
    bool ok = false;
    QString messaggio;        // what went wrong, one text for the user
    QStringList copiati;      // file names copied
    QStringList falliti;      // file names not copied
};

// `copia_tabelle`: every table file, then every index file, then every memo
// file of `folder` into `folder`/copia under the same name, each through a
// temporary name (the leftovers of an interrupted backup removed first),
// with the notice "Copia <file> in corso" for each. A missing `copia` gives
// one message and copies nothing. The journal of a change is never copied;
// a change cut off in the folder is played back first, and one that cannot
// be (or is still under way) stops the backup with one message, so that
// `copia` never takes tables half changed.
EsitoCopia copia_tabelle(const QString &folder, const Notice &notice = {});
// The older bill window's backup: every table file and every index file, and
// of the memo files only the debtors' (clieana.fpt, any letter case); no
// notice.
EsitoCopia copia_tabelle_vecchia(const QString &folder);
// What both do: the memo files limited to the names of `soloMemo` (any
// letter case) when it is not empty.
EsitoCopia copiaTabelle(const QString &folder, const Notice &notice, const QStringList &soloMemo);

struct EsitoRipristino {
    bool ok = false;             // the table file came back from `copia`
    QStringList ripristinati;    // file names taken from `copia`
    QStringList spostati;        // damaged files kept aside, under their new names
    QString messaggio;           // a failure while restoring
};

// Restores the table `tableFile` (a file name in `folder`) from `copia`:
// the table file, then the index and the memo file of its base name, each
// only if `copia` has it. A file it replaces is not destroyed: it is kept in
// the folder as "<name>.danneggiato-<date and time>". Without a copy of the
// table file nothing is done. Whole or none, as ripristina_tabelle.
EsitoRipristino ripristina_tabella(const QString &folder, const QString &tableFile);

struct EsitoRipristini {
    bool ok = false;                   // every table that has a copy came back (false: not one did)
    QList<EsitoRipristino> tabelle;    // one per table asked for, in the same order
    QString messaggio;                 // the failure that left every table as it was
};

// Restores several tables as ripristina_tabella does, as one change on the
// table layer's rollback journal: the files are rewritten in place, each
// kept in the journal first, and the journal goes once every table is
// back. A failure on the way, or a kill, leaves every table (and no file
// kept aside) as it was before.
EsitoRipristini ripristina_tabelle(const QString &folder, const QStringList &tableFiles);

} // namespace core
