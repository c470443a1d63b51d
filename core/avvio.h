#pragma once
// Start-up and exit of the program, without windows: the program-wide
// settings, the globals, the program folder, the table test with its
// restore from `copia`, the tag rebuild, and the exit path with the backup.
// The entry point (app) opens the bill window between startup() and
// exitPath() and shows what these report.
#include "core/backup.h"
#include "core/globals.h"
#include "platform/table/session.h"

#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;

namespace core {

// One running program per program folder: a lock file in the folder, held
// for the whole run (released when the object is destroyed).
class ProgramLock {
public:
    // nullptr, with `message` set, when another copy of the program (or a
    // maintenance program) holds the folder.
    static std::unique_ptr<ProgramLock> acquire(const QString &folder, QString *message);
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

private:
    explicit ProgramLock(std::unique_ptr<QLockFile> lock);
    std::unique_ptr<QLockFile> m_lock;
};

inline const QString kLockFile = QStringLiteral("cambiali.lck");

// The program-wide settings made at start: deleted rows hidden, exact
// comparison of texts, tables opened exclusively unless a mode is named.
void applicaImpostazioni(tbl::Session &session);

// Makes the session's expressions (report layouts, keys) see the globals of
// `g` by name.
void installVariableResolver(tbl::Session &session, const Globals &g = globals());

// Adds to an open table the tags the data model gives it (those it does not
// have yet). Tables the data model does not know are left as they are.
void applyModelTags(tbl::Cursor &cursor);
// Opens a table as Session::open does and gives it its data-model tags.
tbl::Cursor &apriTabella(tbl::Session &session, const QString &name, const QString &alias,
                         tbl::OpenMode mode);

struct EsitoTest {
    bool ok = false;              // the test went through every table file
    QStringList aperte;           // tables that opened
    QStringList ripristinate;     // damaged tables restored from `copia` (tags rebuilt)
    QStringList spostati;         // damaged files kept aside under a new name
    QStringList senzaCopia;       // damaged tables `copia` has no copy of: left as they are
    QStringList inUso;            // locked or not readable: never restored
    QStringList errori;           // one message per failure while restoring
    // Damaged tables still damaged after the test: no copy in `copia`, a
    // copy that does not open either, or a restore that failed.
    QStringList danneggiate;
};

// `testdbftable`: tries every table file of `folder` shared; the tables that
// fail because they are damaged (or their memo file is missing) are
// restored from `copia`, all in one change (ripristina_tabelle: all of them
// or none), and have their tags rebuilt; a table that is locked or refused
// for permissions is left alone. Every table is closed again.
EsitoTest testdbftable(tbl::Session &session, const QString &folder);

// The last step of the start-up: opens `archcambiali`, `archbendeb`,
// `modulocambiale`, `config`, `stascadenze` and `clieana` exclusively, in
// this order, and rebuilds their tags; they stay open. Returns one message
// per table that failed (the others are still done).
QStringList ricostruisciTag(tbl::Session &session);

// The tables the bill window opens when it loads: without any of them the
// program cannot start.
QStringList tabelleIndispensabili();

struct StartupOptions {
    QString folder;          // the program folder; empty: the current folder
    bool sviluppo = false;   // the development start (`main_sviluppo`)
};

struct EsitoAvvio {
    bool ok = false;
    QString messaggio;                    // why the program must not start
    std::unique_ptr<ProgramLock> lock;    // keep for the whole run
    QStringList annullate;                // files a change cut off by a crash was undone in
    EsitoTest test;
    QStringList errori;                   // failures of the tag rebuild
};

// The start-up of `main` (and, with `sviluppo`, of `main_sviluppo`) up to the
// opening of the bill window: settings, globals with their defaults, the
// program folder (`lavoro`, default folder, search path), the lock, the
// journal of a change cut off by a crash played back
// (tbl::recoverTransactions, before anything else reads a table), the leftovers
// of an interrupted backup removed, the table test, and, outside the
// development start, the tag rebuild. A journal that cannot be played back
// stops the start-up (it stays for the next one); so does a table of
// tabelleIndispensabili() that stays damaged after the table test (ok
// false, `messaggio` names it).
EsitoAvvio startup(tbl::Session &session, Globals &g, const StartupOptions &options = {});

struct EsitoUscita {
    bool ok = false;
    QStringList errori;      // failures before the backup (the backup still ran)
    EsitoCopia copia;        // the backup
    QString messaggio;       // every message for the user, one text (empty when all went well)
};

// The exit path of the bill window: commits the bill record, blanks its
// guarantors, writes `pagare` from the promise choice (1 to 5) and
// `nr_record` 1, commits and closes it (one transaction) and the series
// (another), closes every table,
// and backs the tables up into `copia` with a notice per file. The caller
// then ends the event loop (`tipoprg` 1) and releases the program lock.
EsitoUscita exitPath(tbl::Session &session, Globals &g, int promessa, const Notice &notice = {});
// The same with another backup (the older bill window's, for one).
EsitoUscita exitPathCon(tbl::Session &session, Globals &g, int promessa,
                        const std::function<EsitoCopia(const QString &folder)> &backup);

} // namespace core
