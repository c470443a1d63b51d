#include "core/avvio.h"

#include "core/datamodel.h"
#include "core/scadenze.h"
#include "platform/sheet/sheet.h"
#include "platform/text/error.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace core {

using tbl::OpenMode;
using tbl::Session;
using tbl::TableError;

// ---------------------------------------------------------------------------
// The lock of the program folder

ProgramLock::ProgramLock(std::unique_ptr<QLockFile> lock) : m_lock(std::move(lock)) {}

ProgramLock::~ProgramLock()
{
    if (m_lock)
        m_lock->unlock();
}

std::unique_ptr<ProgramLock> ProgramLock::acquire(const QString &folder, QString *message)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kLockFile));
    // A lock is stale only when the process that took it no longer runs,
    // never because of its age: a program may stay open for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return std::unique_ptr<ProgramLock>(new ProgramLock(std::move(lock)));
    if (message) {
        const QString where = QDir::toNativeSeparators(QDir(folder).absolutePath());
        if (lock->error() == QLockFile::LockFailedError)
            *message = QStringLiteral("Il programma è già in uso nella cartella %1.\n"
                                      "Chiudere l'altra copia del programma prima di avviarne una nuova.").arg(where);
        else
            *message = QStringLiteral("Impossibile scrivere nella cartella del programma %1.").arg(where);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Settings, globals, tags

void applicaImpostazioni(Session &session)
{
    tbl::Settings &s = session.settings();
    s.deletedHidden = true;
    s.exact = true;
    s.defaultMode = OpenMode::Exclusive;
}

void installVariableResolver(Session &session, const Globals &g)
{
    const Globals *p = &g;
    session.setVariableResolver([p](const QString &name) { return p->lookup(name); });
}

void applyModelTags(tbl::Cursor &cursor)
{
    const TableDef *def = findTable(QFileInfo(cursor.path()).completeBaseName());
    if (!def)
        return;
    const QList<tbl::Tag> have = cursor.tags();
    for (const TagDef &t : def->tags) {
        bool present = false;
        for (const auto &h : have)
            present = present || h.name.compare(t.name, Qt::CaseInsensitive) == 0;
        if (!present)
            cursor.addTag(t.name, t.key);
    }
}

tbl::Cursor &apriTabella(Session &session, const QString &name, const QString &alias, OpenMode mode)
{
    tbl::Cursor &c = session.open(name, alias, mode);
    try {
        applyModelTags(c);
    } catch (...) {
        session.close(c.alias());
        throw;
    }
    return c;
}

namespace {

// Opens one table file shared under a private alias and closes it again:
// what proves a table readable (its header, field descriptors, size and memo
// header, as the file layer checks them on opening), without reading its
// records or building any order.
void tryOpen(Session &session, const QString &path, bool withTags)
{
    static int serial = 0;
    const QString alias = QStringLiteral("_prova%1").arg(++serial);
    tbl::Cursor &c = session.open(path, alias, OpenMode::Shared);
    try {
        if (withTags) {
            // A restored copy must take every tag the data model gives it
            // (its key expressions fit its fields); the keys themselves are
            // built when a cursor first needs the order.
            const TableDef *def = findTable(QFileInfo(path).completeBaseName());
            if (def)
                for (const TagDef &t : def->tags)
                    c.addTag(t.name, t.key);
        }
    } catch (...) {
        session.close(alias);
        throw;
    }
    session.close(alias);
}

} // namespace

// ---------------------------------------------------------------------------
// The table test

EsitoTest testdbftable(Session &session, const QString &folder)
{
    EsitoTest r;
    try {
        session.closeAll();
    } catch (const TableError &e) {
        r.errori << e.message();
    }
    const QDir dir(folder);
    QStringList damaged;
    for (const QString &name : tableFiles(folder)) {
        try {
            tryOpen(session, dir.filePath(name), false);
            r.aperte << name;
            continue;
        } catch (const TableError &e) {
            using K = TableError::Kind;
            if (e.kind() != K::Damaged && e.kind() != K::Missing) {
                // Locked by another program, refused for permissions or any
                // other failure: the table is not taken for damaged.
                r.inUso << name;
                continue;
            }
        } catch (const std::exception &) {
            r.inUso << name;
            continue;
        }
        damaged << name;
    }
    if (damaged.isEmpty()) {
        r.ok = true;
        return r;
    }
    // Every damaged table that has a copy comes back, in one change: all of
    // them or, when the restore fails, none.
    const EsitoRipristini rip = ripristina_tabelle(folder, damaged);
    if (!rip.ok) {
        r.errori << rip.messaggio;
        r.danneggiate << damaged;
        r.ok = true;
        return r;
    }
    for (int i = 0; i < damaged.size(); ++i) {
        const QString &name = damaged.at(i);
        const EsitoRipristino &t = rip.tabelle.at(i);
        r.spostati << t.spostati;
        if (!t.ok) {
            r.senzaCopia << name;
            r.danneggiate << name;
            continue;
        }
        r.ripristinate << name;
        try {
            tryOpen(session, dir.filePath(name), true);
        } catch (const std::exception &e) {
            r.errori << QStringLiteral("La copia di %1 presa da \"copia\" non si apre: %2").arg(name, text::errorMessage(e));
            r.danneggiate << name;
        }
    }
    r.ok = true;
    return r;
}

QStringList ricostruisciTag(Session &session)
{
    QStringList errors;
    for (const QString &name : startupTagTables()) {
        const TableDef *def = findTable(name);
        try {
            tbl::Cursor &c = session.use(name, name, OpenMode::Exclusive);
            for (const TagDef &t : def->tags)
                c.addTag(t.name, t.key);
        } catch (const std::exception &e) {
            errors << text::errorMessage(e);
        }
    }
    return errors;
}

// ---------------------------------------------------------------------------
// Start-up

QStringList tabelleIndispensabili()
{
    return {tabelle::config, tabelle::scadenze, tabelle::stacambiale,
            tabelle::modulocambiale};
}

EsitoAvvio startup(Session &session, Globals &g, const StartupOptions &options)
{
    EsitoAvvio r;
    // The settings first: every table opened after this obeys them.
    applicaImpostazioni(session);
    // The globals back to their defaults, whatever a previous run left.
    g = Globals();
    g.tipoprg = options.sviluppo ? 0 : 1;
    installVariableResolver(session, g);
    // No table left open from before, so the test below sees every file.
    try {
        session.closeAll();
    } catch (const TableError &e) {
        r.errori << e.message();
    }
    // The program folder: where every table and layout is looked for.
    const QString folder = QDir(options.folder.isEmpty() ? QDir::currentPath() : options.folder).absolutePath();
    g.lavoro = QDir::toNativeSeparators(folder + QLatin1Char('/'));
    tbl::Settings &s = session.settings();
    s.defaultFolder = folder;
    s.searchPath = QStringList{QDir(folder).filePath(QStringLiteral("grid"))};
    if (options.sviluppo)
        s.searchPath = QStringList{folder, QDir(folder).filePath(QStringLiteral("grid"))};
    // One program per folder: a second copy is refused before it touches a
    // table, so the first copy's locked tables are never taken for damaged.
    r.lock = ProgramLock::acquire(folder, &r.messaggio);
    if (!r.lock)
        return r;
    // A change of the tables cut off by a kill or a power cut is undone
    // before anything else looks at the tables: the table test below then
    // only ever meets damage from outside, and a table this program left
    // half written is never replaced by its older copy in `copia`.
    try {
        r.annullate = tbl::recoverTransactions(folder);
    } catch (const TableError &e) {
        r.messaggio = QStringLiteral("Una modifica delle tabelle interrotta non può essere annullata: %1\n"
                                     "Il programma non può partire.").arg(e.message());
        return r;
    }
    // A backup cut off by a kill leaves its temporary files.
    rimuoviCopieInterrotte(folder);
    // And an export cut off the same way.
    sheet::removeInterruptedExports(folder);
    // The table test restores what is damaged; the tables it opened are
    // closed again so the tag rebuild opens them its own way.
    r.test = testdbftable(session, folder);
    for (const QString &name : r.test.danneggiate) {
        const QString base = QFileInfo(name).completeBaseName();
        if (tabelleIndispensabili().contains(base, Qt::CaseInsensitive)) {
            r.messaggio = QStringLiteral("La tabella %1 è danneggiata e nella cartella \"copia\" non ce n'è "
                                         "una copia utilizzabile.\nIl programma non può partire.").arg(base);
            return r;
        }
    }
    r.errori << r.test.errori;
    try {
        session.closeAll();
    } catch (const TableError &e) {
        r.errori << e.message();
    }
    // The tags from the data model (the development start keeps them as
    // they are).
    if (!options.sviluppo)
        r.errori << ricostruisciTag(session);
    r.ok = true;
    return r;
}

// ---------------------------------------------------------------------------
// Exit path

EsitoUscita exitPath(Session &session, Globals &g, int promessa, const Notice &notice)
{
    return exitPathCon(session, g, promessa, [&notice](const QString &folder) { return copia_tabelle(folder, notice); });
}

EsitoUscita exitPathCon(Session &session, Globals &g, int promessa, const std::function<EsitoCopia(const QString &)> &backup)
{
    EsitoUscita r;
    auto step = [&r](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            r.errori << text::errorMessage(e);
        }
    };
    // The bill record left for the next run: guarantors blanked, the
    // promise ending of the current choice, record number 1.
    step([&] {
        tbl::Lease lease(session, tabelle::modulocambiale, tabelle::modulocambiale, OpenMode::Exclusive);
        lease.closeAtEnd();
        tbl::Cursor *bill = &*lease;
        verificaTracciato<RigaCambiale>(*bill);
        {
            // The pending changes and the tidying: one change of the record.
            tbl::Transaction tx(session);
            bill->commit();
            if (bill->recordCount() == 0)
                bill->appendBlank();
            bill->go(1);
            RigaCambiale cambiale = RigaCambiale::daRecord(bill->snapshot());
            cambiale.avallo1nc = cambiale.avallo1cf = cambiale.avallo2nc = cambiale.avallo2cf = QString();
            cambiale.pagare = pagare_da_scelta(promessa);
            cambiale.nr_record = text::Decimal(1);
            bill->copyByPosition(cambiale.record());
            bill->commit();
            tx.commit();
        }
        lease.close();
    });
    // Pending rows of the series written before the backup copies it.
    step([&] {
        if (tbl::Cursor *series = session.find(tabelle::scadenze)) {
            tbl::Transaction tx(session);
            series->commit();
            tx.commit();
            session.close(series->alias());
        }
    });
    // Every table closed, so the backup copies complete files.
    step([&] { session.closeAll(); });
    // The backup runs even when a step above failed.
    r.copia = backup(g.cartellaProgramma());
    r.ok = r.errori.isEmpty() && r.copia.ok;
    QStringList all = r.errori;
    if (!r.copia.messaggio.isEmpty())
        all << r.copia.messaggio;
    r.messaggio = all.join(QLatin1Char('\n'));
    return r;
}

} // namespace core
