/*
 * Runs start-up and exit against real program folders in temporary directories, without any
 * window. A test usually lays out a Folder, damages, locks or removes files in it, and calls
 * startup(); the exit tests go on to exitPath() with the same session. Outcomes are judged by the
 * returned lists and by the bytes on disk, with `copia` as reference both ways: a restored table
 * equals its copy, a backed-up copy equals its table. Real processes play the other program and
 * the killed backup, so fork, flock and /usr/bin/python3 are needed.
 */
#include "core/avvio.h"

#include "core/cartella.h"
#include "core/datamodel.h"
#include "tests/support/testing_qt.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using tbl::OpenMode;

namespace {

// A file that does not open reads as a marker text, so a missing file never passes for an empty
// one and the marker shows up in the failure message.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

// Void because ASSERT_* leaves through a plain return; a failure ends only this helper, and the
// calling test goes on with the failure recorded. ReadWrite matters: WriteOnly alone would empty
// the file on opening, and resize() would then fill it with zeros.
void truncateFile(const QString &path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(size));
}

// A program folder laid out fresh in a temporary folder.
struct Folder {
    // Owns the directory and removes it on destruction. Tests declare their Folder before sessions
    // and results, so tables are closed and the lock is released before the directory goes.
    QTemporaryDir tmp;
    QString path;
    Folder()
    {
        path = tmp.filePath(QStringLiteral("programma"));
        const auto r = core::creaCartella(path);
        EXPECT_TRUE(r.ok) << r.messaggio.toStdString();
    }
    QString file(const QString &name) const { return QDir(path).filePath(name); }
};

// Another process that holds a file under an exclusive lock until killed.
class Holder {
public:
    explicit Holder(const QString &path)
    {
        // flush=True is needed because output into a pipe is buffered: without it "ok" would stay
        // in the child while it sleeps. The 120 seconds are a bound, so a child whose parent died
        // still ends by itself.
        m_p.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import fcntl, sys, time\n"
                                  "f = open(sys.argv[1], 'rb')\n"
                                  "fcntl.flock(f, fcntl.LOCK_EX)\n"
                                  "print('ok', flush=True)\n"
                                  "time.sleep(120)\n"),
                   path});
        // "ok" is printed after the lock is taken, so once the line has arrived the file is held.
        // If Python does not start, the wait fails and ok() stays false.
        m_ok = m_p.waitForReadyRead(20000) && m_p.readLine().startsWith("ok");
    }
    ~Holder()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
    bool ok() const { return m_ok; }

private:
    QProcess m_p;
    bool m_ok = false;
};

} // namespace

// Only banche is still damaged at the end, and the start succeeds all the same because banche is
// not among tabelleIndispensabili(). Neither the two restores nor the missing copy adds a message
// to `errori`.
TEST(Avvio, RestoresADamagedTableSilently)
{
    Folder f;
    // Damaged: a truncated table file, and a table whose memo file is lost.
    truncateFile(f.file(QStringLiteral("config.dbf")), 40);
    ASSERT_TRUE(QFile::remove(f.file(QStringLiteral("clieana.fpt"))));
    // Damaged without any copy in `copia`.
    ASSERT_TRUE(QFile::remove(f.file(QStringLiteral("copia/banche.dbf"))));
    truncateFile(f.file(QStringLiteral("banche.dbf")), 40);

    tbl::Session s;
    core::Globals g;
    core::EsitoAvvio r = core::startup(s, g, {f.path});
    ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
    EXPECT_TRUE(r.errori.isEmpty()) << r.errori.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.test.ripristinate, (QStringList{"clieana.dbf", "config.dbf"}));
    EXPECT_EQ(r.test.senzaCopia, QStringList{QStringLiteral("banche.dbf")});
    EXPECT_TRUE(r.test.inUso.isEmpty());
    EXPECT_EQ(read(f.file(QStringLiteral("config.dbf"))), read(f.file(QStringLiteral("copia/config.dbf"))));
    EXPECT_EQ(read(f.file(QStringLiteral("clieana.fpt"))), read(f.file(QStringLiteral("copia/clieana.fpt"))));
    // the files replaced are kept aside: clieana's table (its memo file was
    // missing, so there is no memo to keep) and the truncated config
    ASSERT_EQ(r.test.spostati.size(), 2);
    EXPECT_TRUE(r.test.spostati[0].startsWith(QStringLiteral("clieana.dbf.danneggiato-")));
    EXPECT_TRUE(r.test.spostati[1].startsWith(QStringLiteral("config.dbf.danneggiato-")));
    EXPECT_EQ(QFile(f.file(r.test.spostati[1])).size(), 40);
    EXPECT_EQ(QFile(f.file(QStringLiteral("banche.dbf"))).size(), 40);   // left as it was

    // The globals and the program folder.
    EXPECT_EQ(g.tipoprg, 1);
    EXPECT_EQ(g.abilitafrm, 1);
    EXPECT_EQ(g.lavoro, QDir::toNativeSeparators(QDir(f.path).absolutePath() + QLatin1Char('/')));
    EXPECT_EQ(s.settings().defaultFolder, QDir(f.path).absolutePath());
    EXPECT_EQ(s.settings().searchPath, QStringList{QDir(f.path).filePath(QStringLiteral("grid"))});
    EXPECT_TRUE(s.settings().deletedHidden);
    // The six tables are open exclusively with their tags, in order.
    EXPECT_EQ(s.aliases(), (QStringList{"archcambiali", "archbendeb", "modulocambiale", "config",
                                        "stascadenze", "clieana"}));
    for (const QString &a : s.aliases()) {
        EXPECT_TRUE(s.cursor(a).isExclusive()) << a.toStdString();
        QStringList tags;
        for (const auto &t : s.cursor(a).tags())
            tags << t.name;
        QStringList want;
        for (const auto &t : core::findTable(a)->tags)
            want << t.name;
        // Compared as lists: ricostruisciTag adds the tags in the data model's order, and that
        // order must hold too.
        EXPECT_EQ(tags, want) << a.toStdString();
    }
    EXPECT_EQ(s.cursor(QStringLiteral("config")).recordCount(), 24);
    // The globals reach expressions by name.
    EXPECT_EQ(s.variable(QStringLiteral("abilitafrm"))->toInt(), 1);
}

// What the table test must still take for damaged without reading every
// record, and what it must not: a table without its end-of-file byte opens.
TEST(Avvio, TableTestFindsEachDamage)
{
    struct Case {
        const char *what;
        const char *file;       // the file damaged
        const char *table;      // the table restored
        std::function<void(QByteArray &)> damage;
        // False when the table must open as it is; `table` is then empty and the file must keep
        // its changed bytes.
        bool restored;
    };
    // Low byte first. The quint8 casts keep a byte of 0x80 or more from turning negative where
    // char is signed: bytes 0x28 and 0x03 give 0x0328, 808.
    auto header = [](const QByteArray &b) { return int(quint8(b[8]) | (quint8(b[9]) << 8)); };
    auto reclen = [](const QByteArray &b) { return int(quint8(b[10]) | (quint8(b[11]) << 8)); };
    // The offsets follow the DBF header. The record count starts at byte 4, low byte first, so
    // 0xE8 and 3 claim 0x03E8, 1000 rows, where the file has 24. A header length of 20 is shorter
    // than the fixed 32 bytes. The first field descriptor starts at 32 with its type 11 bytes in,
    // at byte 43. The first cut ends 5 bytes into the eleventh record. Damage to the memo file is
    // reported under clieana.dbf, since a table and its memo are restored together.
    const std::vector<Case> cases = {
        {"cut among the records", "config.dbf", "config.dbf",
         [&](QByteArray &b) { b.truncate(header(b) + 10 * reclen(b) + 5); }, true},
        {"cut inside the header", "config.dbf", "config.dbf", [&](QByteArray &b) { b.truncate(header(b) - 40); }, true},
        {"header length too short", "config.dbf", "config.dbf", [](QByteArray &b) { b[8] = char(20); b[9] = 0; }, true},
        {"header length past the file", "config.dbf", "config.dbf",
         [](QByteArray &b) { b[8] = char(0xFF); b[9] = char(0xFF); }, true},
        {"record count beyond the file", "config.dbf", "config.dbf", [](QByteArray &b) { b[4] = char(0xE8); b[5] = char(3); }, true},
        {"unknown field type", "config.dbf", "config.dbf", [](QByteArray &b) { b[32 + 11] = '?'; }, true},
        {"memo file cut inside its header", "clieana.fpt", "clieana.dbf", [](QByteArray &b) { b.truncate(4); }, true},
        {"no end-of-file byte", "config.dbf", "", [](QByteArray &b) { b.chop(1); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        const QString path = f.file(QString::fromLatin1(c.file));
        QByteArray bytes = read(path);
        c.damage(bytes);
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        tbl::Session s;
        core::Globals g;
        const core::EsitoAvvio r = core::startup(s, g, {f.path});
        ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
        if (c.restored) {
            EXPECT_EQ(r.test.ripristinate, QStringList{QString::fromLatin1(c.table)});
            EXPECT_EQ(read(path), read(f.file(QStringLiteral("copia/") + QString::fromLatin1(c.file))));
        } else {
            EXPECT_TRUE(r.test.ripristinate.isEmpty());
            // The missing last byte is not added back, even though the tag rebuild has opened
            // config exclusively by now.
            EXPECT_EQ(read(path), bytes);
        }
        EXPECT_TRUE(r.errori.isEmpty()) << r.errori.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Avvio, TableHeldByAnotherProcessIsNotRestored)
{
    Folder f;
    // The live table differs from its copy: it has a debtor more.
    {
        // The scope lets go of the table before its bytes are read and before Holder waits for a
        // lock on the same file.
        auto t = tbl::DbfFile::open(f.file(QStringLiteral("clieana.dbf")), {tbl::LockMode::Exclusive});
        core::Record r = core::blankRecord(t->schema());
        r[0] = QStringLiteral("ROSSI");
        t->append(r);
    }
    const QByteArray live = read(f.file(QStringLiteral("clieana.dbf")));
    ASSERT_NE(live, read(f.file(QStringLiteral("copia/clieana.dbf"))));
    Holder other(f.file(QStringLiteral("clieana.dbf")));
    ASSERT_TRUE(other.ok());

    tbl::Session s;
    core::Globals g;
    const core::EsitoAvvio r = core::startup(s, g, {f.path});
    // The start goes on: only `danneggiate` is checked against tabelleIndispensabili(), and a
    // table in use is listed in `inUso` instead.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.test.inUso, QStringList{QStringLiteral("clieana.dbf")});
    EXPECT_TRUE(r.test.ripristinate.isEmpty());
    EXPECT_EQ(read(f.file(QStringLiteral("clieana.dbf"))), live);
    // its tags cannot be rebuilt while the other process holds it: one message
    ASSERT_EQ(r.errori.size(), 1);
    EXPECT_TRUE(r.errori[0].contains(QStringLiteral("clieana"))) << r.errori[0].toStdString();
    EXPECT_FALSE(s.isOpen(QStringLiteral("clieana")));
}

TEST(Avvio, SecondCopyOnTheSameFolderIsRefused)
{
    Folder f;
    tbl::Session first, second;
    core::Globals g1, g2;
    // `a` owns the ProgramLock and must live through the second start; a temporary would release
    // the lock at the end of the statement.
    const core::EsitoAvvio a = core::startup(first, g1, {f.path});
    ASSERT_TRUE(a.ok);
    const QByteArray before = read(f.file(QStringLiteral("archcambiali.dbf")));
    const core::EsitoAvvio b = core::startup(second, g2, {f.path});
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.messaggio.contains(QStringLiteral("già in uso"))) << b.messaggio.toStdString();
    EXPECT_TRUE(second.aliases().isEmpty());
    // Both lists are empty because startup() returns straight after the refused lock, before the
    // table test runs.
    EXPECT_TRUE(b.test.ripristinate.isEmpty() && b.test.aperte.isEmpty());
    EXPECT_EQ(read(f.file(QStringLiteral("archcambiali.dbf"))), before);
}

// ProgramLock switches off staleness by age, so the dead process number alone must free the
// folder. QLockFile reads number, application name and host name, one per line, and checks the
// number only when the host is its own, hence machineHostName().
TEST(Avvio, LockOfACrashedRunDoesNotKeepTheUserOut)
{
    Folder f;
    QFile lock(f.file(core::kLockFile));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // what a run that died left behind: a process number that no longer runs
    lock.write("2147483000\ncambiali\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    tbl::Session s;
    core::Globals g;
    EXPECT_TRUE(core::startup(s, g, {f.path}).ok);
}

TEST(Avvio, DevelopmentStartRebuildsNoTags)
{
    Folder f;
    tbl::Session s;
    core::Globals g;
    const core::EsitoAvvio r = core::startup(s, g, {f.path, true});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(g.tipoprg, 0);
    // The table test closes what it opens and the tag rebuild is skipped, so nothing is left open.
    EXPECT_TRUE(s.aliases().isEmpty());
    EXPECT_EQ(s.settings().searchPath.first(), QDir(f.path).absolutePath());
}

TEST(Uscita, TidiesTheBillAndBacksEverythingUp)
{
    Folder f;
    // an index file a user's table brought along is backed up too
    {
        QFile cdx(f.file(QStringLiteral("archivio.cdx")));
        ASSERT_TRUE(cdx.open(QIODevice::WriteOnly));
        cdx.write("indice");
    }
    tbl::Session s;
    core::Globals g;
    core::EsitoAvvio a = core::startup(s, g, {f.path});
    ASSERT_TRUE(a.ok);
    // the bill window: its own set of tables
    s.closeAll();
    tbl::Cursor &bill = s.open(QStringLiteral("modulocambiale"), {}, OpenMode::Exclusive);
    // With table buffering the edits below stay in memory until a commit, so what reaches the disk
    // is the work of exitPath().
    bill.setBuffering(tbl::Buffering::Table);
    bill.go(1);
    bill.set(QStringLiteral("avallo1nc"), QStringLiteral("Garante Uno"));
    bill.set(QStringLiteral("avallo2cf"), QStringLiteral("GRNDUE"));
    bill.set(QStringLiteral("firma1nc"), QStringLiteral("Firmatario"));
    bill.set(QStringLiteral("deb_nome"), QStringLiteral("Bianchi"));
    bill.set(QStringLiteral("nr_record"), text::Decimal(7));   // left pending in the buffer
    tbl::Cursor &series = s.open(QStringLiteral("scadenze"), {}, OpenMode::Exclusive);
    series.setBuffering(tbl::Buffering::Table);
    series.appendBlank();
    series.set(QStringLiteral("nr_mod"), text::Decimal(1));
    series.set(QStringLiteral("data_scad"), QDate(2012, 3, 31));
    s.open(QStringLiteral("config"), {}, OpenMode::Shared);

    QStringList notices;
    const core::EsitoUscita r = core::exitPath(s, g, 2, [&](const QString &n) { notices << n; });
    ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
    EXPECT_TRUE(s.aliases().isEmpty());

    auto t = tbl::DbfFile::open(f.file(QStringLiteral("modulocambiale.dbf")));
    ASSERT_EQ(t->recordCount(), 1);
    const core::Record rec = t->read(1);
    auto field = [&](const char *n) { return rec[t->schema().indexOf(QString::fromLatin1(n))]; };
    for (const char *n : {"avallo1nc", "avallo1cf", "avallo2nc", "avallo2cf"})
        EXPECT_TRUE(field(n).toText().trimmed().isEmpty()) << n;
    // This field and the next were only in the buffer and are not among those blanked: they show
    // that pending edits are committed before the tidying, not dropped.
    EXPECT_EQ(field("firma1nc").toText().trimmed(), QStringLiteral("Firmatario"));
    EXPECT_EQ(field("deb_nome").toText().trimmed(), QStringLiteral("Bianchi"));
    EXPECT_EQ(field("pagare").toText().trimmed(), QStringLiteral("heremo"));
    EXPECT_EQ(field("nr_record").toDecimal(), text::Decimal(1));
    auto sc = tbl::DbfFile::open(f.file(QStringLiteral("scadenze.dbf")));
    EXPECT_EQ(sc->recordCount(), 1);

    // `copia` holds every table, index and memo file as it is now
    QStringList expected = core::filesWithExtension(f.path, {QStringLiteral("dbf"), QStringLiteral("cdx"),
                                                             QStringLiteral("fpt")});
    EXPECT_EQ(expected.size(), int(core::tables().size()) + 2);   // + clieana.fpt + archivio.cdx
    for (const QString &n : expected)
        EXPECT_EQ(read(f.file(QStringLiteral("copia/") + n)), read(f.file(n))) << n.toStdString();
    EXPECT_EQ(notices.size(), expected.size());
    EXPECT_TRUE(notices.last().startsWith(QStringLiteral("Copia clieana.fpt in corso")));
}

TEST(Uscita, MissingBackupFolderIsOneMessage)
{
    Folder f;
    ASSERT_TRUE(QDir(f.file(QStringLiteral("copia"))).removeRecursively());
    tbl::Session s;
    core::Globals g;
    ASSERT_TRUE(core::startup(s, g, {f.path}).ok);
    int notices = 0;
    const core::EsitoUscita r = core::exitPath(s, g, 5, [&](const QString &) { ++notices; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.errori.isEmpty());
    // exitPath() joins messages with a line break too, but with `errori` empty the single break
    // belongs to the backup's own text.
    EXPECT_EQ(r.messaggio.count(QLatin1Char('\n')), 1);   // one message of two lines
    EXPECT_EQ(notices, 0);
    // The bill is tidied before the backup starts, so its changes stay even when the backup fails.
    auto t = tbl::DbfFile::open(f.file(QStringLiteral("modulocambiale.dbf")));
    EXPECT_EQ(t->read(1)[t->schema().indexOf(QStringLiteral("pagare"))].toText().trimmed(), QString());
}

// Both variants end in `danneggiate`, by different ways: with no copy the table is also listed in
// `senzaCopia`; a damaged copy makes either the restore or the trial opening after it fail.
TEST(Avvio, ADamagedTableTheWindowNeedsWithoutAUsableCopyStopsTheStartWithOneMessage)
{
    // config damaged, and "copia" without it or with a damaged copy too.
    for (bool damagedCopy : {false, true}) {
        SCOPED_TRACE(damagedCopy ? "damaged copy" : "no copy");
        Folder f;
        truncateFile(f.file(QStringLiteral("config.dbf")), 20);
        if (damagedCopy)
            truncateFile(f.file(QStringLiteral("copia/config.dbf")), 20);
        else
            ASSERT_TRUE(QFile::remove(f.file(QStringLiteral("copia/config.dbf"))));
        tbl::Session s;
        core::Globals g;
        core::EsitoAvvio r = core::startup(s, g, {f.path});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.messaggio.contains(QStringLiteral("config"))) << r.messaggio.toStdString();
        EXPECT_TRUE(r.messaggio.contains(QStringLiteral("non può partire"))) << r.messaggio.toStdString();
        EXPECT_TRUE(s.aliases().isEmpty());
        // The lock goes with the refused start.
        r = {};
        // acquire() succeeds only if assigning the empty result has destroyed the old lock; the
        // lock it returns goes at the end of the statement.
        QString busy;
        EXPECT_TRUE(core::ProgramLock::acquire(f.path, &busy)) << busy.toStdString();
    }
    // A damaged table the bill window does not open is no reason to stop.
    Folder f;
    truncateFile(f.file(QStringLiteral("clieana.dbf")), 20);
    ASSERT_TRUE(QFile::remove(f.file(QStringLiteral("copia/clieana.dbf"))));
    tbl::Session s;
    core::Globals g;
    // Only `ok` counts here: a table that fails in the tag rebuild adds a message to `errori` and
    // does not stop the start.
    EXPECT_TRUE(core::startup(s, g, {f.path}).ok);
}

TEST(Avvio, TheLeftoversOfABackupKilledMidwayGoAtTheNextStartAndExit)
{
    Folder f;
    const QDir copia(f.file(QStringLiteral("copia")));
    // Large tables, so that the backup spends its time inside the copies.
    const QByteArray big(8 << 20, 'x');
    for (int n = 1; n <= 12; ++n) {
        QFile t(f.file(QStringLiteral("grande%1.dbf").arg(n, 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(big);
    }
    const auto leftovers = [&] {
        // QDir::Hidden is needed because the names looked for begin with a dot.
        return copia.entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden);
    };
    // Catching a copy is a race: the child may finish before its temporary file is seen, so up to
    // 20 children are tried.
    for (int attempt = 0; attempt < 20 && leftovers().isEmpty(); ++attempt) {
        const pid_t pid = ::fork();
        // The child leaves through _exit(), which skips destructors and exit handlers: it must not
        // remove the parent's temporary folder or go on with the tests.
        if (pid == 0) {
            core::copia_tabelle(f.path);
            ::_exit(0);
        }
        // Killed as soon as one of its temporary files is there.
        const QString mine = QStringLiteral(".tmp-%1").arg(pid);
        bool killed = false;
        for (int i = 0; i < 2000000 && !killed; ++i) {
            for (const QString &n : copia.entryList(QDir::Files | QDir::Hidden))
                if (n.endsWith(mine)) {
                    ::kill(pid, SIGKILL);
                    killed = true;
                    break;
                }
            int status = 0;
            // WNOHANG asks without waiting: a child that ended by itself leaves the loop for the
            // next attempt. A killed child is not asked for here; the blocking call below collects
            // it, so no copy is still running when the leftovers are listed.
            if (!killed && ::waitpid(pid, &status, WNOHANG) == pid)
                break;
        }
        ::waitpid(pid, nullptr, 0);
    }
    ASSERT_FALSE(leftovers().isEmpty()) << "no backup was caught in the middle of a copy";

    // What is not ours stays: other names, other folders' files.
    const QStringList users = {QStringLiteral(".appunti.txt.tmp-12"), QStringLiteral("config.dbf.tmp-12"),
                               QStringLiteral(".config.dbf.tmp-abc"), QStringLiteral("nota.tmp-5")};
    // Of the four names these two match the pattern of leftovers(); the other two lack the leading
    // dot. They must stay all the same: one does not name a table file, the other has no number
    // after `.tmp-`.
    const QStringList usersLookalikes = {QStringLiteral(".appunti.txt.tmp-12"), QStringLiteral(".config.dbf.tmp-abc")};
    for (const QString &n : users) {
        QFile u(copia.filePath(n));
        ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    }
    // An interrupted restore leaves its copy of a copy beside the table.
    QFile restore(f.file(QStringLiteral("..config.dbf.tmp-77.tmp-77")));
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
    restore.close();

    {
        tbl::Session s;
        core::Globals g;
        ASSERT_TRUE(core::startup(s, g, {f.path}).ok);
        s.closeAll();
    }
    EXPECT_EQ(leftovers(), usersLookalikes);
    EXPECT_FALSE(QFileInfo::exists(f.file(QStringLiteral("..config.dbf.tmp-77.tmp-77"))));
    for (const QString &n : users)
        EXPECT_TRUE(QFileInfo::exists(copia.filePath(n))) << n.toStdString();

    // At exit too: a backup's leftovers are gone when the next one has run.
    QFile(copia.filePath(QStringLiteral(".grande01.dbf.tmp-4242"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(core::copia_tabelle(f.path).ok);
    EXPECT_EQ(leftovers(), usersLookalikes);
    // The last large file at its full 8388608 bytes shows that the new backup copied it whole.
    EXPECT_EQ(QFileInfo(copia.filePath(QStringLiteral("grande12.dbf"))).size(), qint64(big.size()));
}

// Every outcome of the start-up, exit, backup, restore and folder routines
// starts as "not done" and carries its message under the same name, so a
// routine that returns early never reports success by default.
TEST(Esiti, StartNotDone)
{
    EXPECT_FALSE(core::EsitoTest{}.ok);
    EXPECT_FALSE(core::EsitoAvvio{}.ok);
    EXPECT_FALSE(core::EsitoUscita{}.ok);
    EXPECT_FALSE(core::EsitoCopia{}.ok);
    EXPECT_FALSE(core::EsitoRipristino{}.ok);
    EXPECT_FALSE(core::EsitoCartella{}.ok);
    // EsitoTest is absent because it has no `messaggio`, only lists.
    EXPECT_TRUE(core::EsitoAvvio{}.messaggio.isEmpty() && core::EsitoUscita{}.messaggio.isEmpty()
                && core::EsitoCopia{}.messaggio.isEmpty() && core::EsitoRipristino{}.messaggio.isEmpty()
                && core::EsitoCartella{}.messaggio.isEmpty());
}
