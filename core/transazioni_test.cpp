// Changes of several rows, of a record and its memo, or of several files,
// stopped at their N-th write: through the file-system seam each change is
// killed at every write (or fails half way), and the tables are then found
// wholly as before or wholly as after, never a mixture; a start after a kill
// undoes it from the journal and restores nothing from `copia`.
#include "core/archiviazione.h"
#include "core/avvio.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/manutenzione.h"
#include "core/offsets.h"
#include "core/pianotabelle.h"
#include "core/pianovariabile.h"
#include "core/printrun.h"
#include "core/sconto.h"
#include "core/serie.h"
#include "core/starchivio.h"
#include "tests/support/testing_qt.h"
#include "platform/report/layout.h"
#include "platform/report/layoutsource.h"
#include "platform/table/dbf.h"
#include "platform/table/journal.h"
#include "platform/table/session.h"

#include "tests/support/cartella_test_support.h"
#include "tests/support/faultyfiles.h"
#include "tests/support/esclusiva_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::FaultyFiles;
using testing_support::SimulatedCrash;
using text::Decimal;
using text::Value;
using tbl::OpenMode;

namespace {

namespace t = core::tabelle;
namespace f = core::campi;

// Only files are walked, so an empty subfolder of `from` does not appear in `to`. QFile::copy
// never overwrites: a file already at the same relative path makes the assertion fail. ASSERT_TRUE
// needs a function returning void and leaves this function alone, so on a failed copy the caller
// goes on with a partial tree in a test already marked as failed.
void copiaAlbero(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(to).filePath(QDir(from).relativeFilePath(src));
        QDir().mkpath(QFileInfo(dst).path());
        ASSERT_TRUE(QFile::copy(src, dst)) << src.toStdString();
    }
}

// A program folder laid out once, with the four bill layouts; each test
// works on a fresh copy of it.
const QString &modello()
{
    // Both statics live until the test program ends: the folder is laid out at the first call and
    // removed with `dir` at exit. `dir` has to come first, because the lambda that fills `path`
    // uses it. Tests must not write here, since later copies start from these files.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("programma"));
        const core::EsitoCartella r = core::creaCartella(p);
        // EXPECT and not ASSERT, since the lambda returns a string and a fatal assertion can only
        // stand in a void function.
        EXPECT_TRUE(r.ok) << r.messaggio.toStdString();
        for (const core::LayoutChiave &lk : core::layoutCalibrati())
            report::compileLayoutSource(QStringLiteral(CAMBIALI_SOURCE_DIR "/data/layouts/") + lk.layout
                                            + QStringLiteral(".txt"),
                                        report::layoutFileName(p, lk.layout));
        return p;
    }();
    return path;
}

// A fresh copy of a laid-out folder.
struct Cartella {
    // Owns the folder: the whole tree goes when the Cartella does, so paths taken from `path` or
    // file() must not be used after it. QTemporaryDir cannot be copied, and so neither can a
    // Cartella.
    QTemporaryDir tmp;
    QString path;
    // `conCopia` false: the folder's own files only, without `copia` and
    // the other subfolders (quicker, for changes that never look there).
    explicit Cartella(const QString &from = modello(), bool conCopia = true)
    {
        path = tmp.filePath(QStringLiteral("programma"));
        if (conCopia) {
            copiaAlbero(from, path);
            return;
        }
        // entryList does not descend, so this loop sees the top level alone, hidden files
        // included. A constructor cannot hold fatal assertions, hence EXPECT below: a file that
        // fails to copy is reported and the others are still copied.
        QDir().mkpath(path);
        for (const QString &n : QDir(from).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(QFile::copy(QDir(from).filePath(n), QDir(path).filePath(n))) << n.toStdString();
    }
    QString file(const QString &name) const { return QDir(path).filePath(name); }
};

// Needed by a session before it opens tables by bare name. The changes passed to eseguiFinoA
// receive only the session, so they also read the folder back from settings().defaultFolder.
void imposta(tbl::Session &s, const QString &folder)
{
    core::applicaImpostazioni(s);
    s.settings().defaultFolder = folder;
}

using testing_support::fileDi;
using testing_support::Righe;
using testing_support::righe;

// Explains a failed comparison of two folder snapshots; equal maps give an empty string. A file
// changed in `b` and one missing from it are listed alike, by name, and one found only in `b` gets
// a suffix: {x:1, y:2} against {x:1, y:3, z:4} gives "y, z (nuovo)".
QString differenze(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b)
{
    QStringList out;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            out << it.key();
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            out << it.key() + QStringLiteral(" (nuovo)");
    return out.join(QStringLiteral(", "));
}

// Runs `change` on a session of `folder` under a file system that crashes
// at write `n`, in a child process that ends there, as a killed program
// would (its files and locks go with it); n 0: counts the writes, in this
// process. Returns how many writes were counted (0 for a crash).
long eseguiFinoA(const QString &folder, long n, const std::function<void(tbl::Session &)> &prepara,
                 const std::function<void(tbl::Session &)> &change, bool *triggered = nullptr)
{
    // One life of the program: session, preparation, change, end. `prepara` runs before the faulty
    // file system is put in place, so its writes are neither counted nor stopped, and write 1 is
    // the first one of `change`. Since `use` is declared after `s`, it would be destroyed first;
    // that is why the session is ended by hand on both ways out.
    auto run = [&](FaultyFiles &fs) {
        auto s = std::make_unique<tbl::Session>();
        imposta(*s, folder);
        if (prepara)
            prepara(*s);
        // The session ends under the same file system: what it still writes
        // as it goes is the dead program's.
        tbl::io::UseFileSystem use(fs);
        try {
            change(*s);
        } catch (...) {
            // Without this reset the unwinding would remove the faulty file system first and then
            // close the session on the real one, so a program meant to be dead could still write
            // its pending rows.
            s.reset();
            throw;
        }
        s.reset();
    };
    // The counting run neither crashes nor forks, so `change` is carried through and its result
    // stays in `folder` for the caller to read as the "after" state. The count includes what the
    // session writes while closing, because run() ends it before calls() is read.
    if (n <= 0) {
        FaultyFiles fs(folder);
        run(fs);
        return fs.calls();
    }
    // The child works on its own copy of memory but on the same files on disk. Failed expectations
    // inside it do not reach the parent's test result: the parent learns only the exit code and
    // what is left in the folder.
    const pid_t pid = ::fork();
    // The child has to leave through _exit: a normal exit would run the destructors of statics
    // copied from the parent, such as the temporary folders, and delete them from under the tests
    // still to run. Code 3 says the crash was reached, 4 that the change ended with fewer than `n`
    // writes.
    if (pid == 0) {
        FaultyFiles fs(folder);
        fs.crashAt(n);
        try {
            run(fs);
        } catch (...) {
            // After the crash whatever the dead program still does reaches
            // no file; what it throws does not matter.
        }
        ::_exit(fs.triggered() ? 3 : 4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, or with code 4, counts as not triggered, so callers that assert
    // the flag cannot take a change that ran to its end, or a child that died elsewhere, for one
    // stopped at write `n`.
    if (triggered)
        *triggered = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    return 0;
}

// --- registry tables changed, killed, then the program started

void aggiungiRighe(tbl::Session &s, const QString &table,
                   const QList<QList<QPair<QString, Value>>> &rows, const QList<int> &deleted)
{
    // The table is opened under an alias of its own and closed at the end, so a caller that wants
    // it under its usual name must open it afterwards, as the archive cases in casi() do.
    tbl::Cursor &c = s.open(table, QStringLiteral("prepara"), OpenMode::Exclusive);
    for (const auto &row : rows) {
        c.appendBlank();
        for (const auto &[field, value] : row)
            c.set(field, value);
        c.commit();
    }
    // These are record numbers of the table, not positions in `rows`: 3 means the third row
    // appended only if the table was empty before.
    for (int r : deleted) {
        c.go(r);
        c.deleteRow();
        c.commit();
    }
    s.close(QStringLiteral("prepara"));
}

// Three debtors with notes and three banks, the third of each deleted.
const QString &cartellaRegistri()
{
    // One folder shared by all the stops of the test, because filling it anew for each would be
    // slow. It is to be read or copied, never changed: the "before" state is read from it again
    // for every change.
    static Cartella c;
    // The static flag makes the filling run once, at the first call. The lambda's session is
    // destroyed when it returns, so the tables are closed before `path` is handed out to be
    // copied.
    static const bool done = [] {
        tbl::Session s;
        imposta(s, c.path);
        // The deleted third row gives the two packings below something to remove, and the notes of
        // different lengths give the memo file something to move. Without a difference between
        // before and after, the test would stop at its own check.
        aggiungiRighe(s, t::clieana,
                      {{{f::deb_cod, Value("R1")}, {f::nome, Value("Rossi Mario")}, {f::varie, Value(QString(150, 'a'))}},
                       {{f::deb_cod, Value("B2")}, {f::nome, Value("Bianchi Anna")}, {f::varie, Value("breve")}},
                       {{f::deb_cod, Value("V3")}, {f::nome, Value("Verdi Luca")}, {f::varie, Value(QString(90, 'c'))}}},
                      {3});
        aggiungiRighe(s, t::banche,
                      {{{f::ba_cod, Value("BP")}, {f::ba_nome, Value("Banca Popolare")}},
                       {{f::ba_cod, Value("CR")}, {f::ba_nome, Value("Cassa di Risparmio")}},
                       {{f::ba_cod, Value("BC")}, {f::ba_nome, Value("Banca del Credito")}}},
                      {3});
        return true;
    }();
    (void)done;
    return c.path;
}

// For each change the test takes the table before it, runs it whole once to get the write count
// and the table after it, then repeats it on a fresh folder for every write from 1 to the count,
// killing it there and starting the program. Both the count and the "after" state hold only
// because a change does the same writes each time it is run.
TEST(AvvioDopoUnCrash, ARegistryChangeKilledAtAnyWriteIsUndoneAndNothingIsRestored)
{
    struct Modifica {
        const char *nome;
        QString tabella;
        std::function<void(tbl::Session &)> esegui;
    };
    // Builds a change that edits a table within a transaction. Under table buffering the rows set
    // by `edit` wait for c.commit(), which must come before tx.commit(): otherwise they would be
    // written after the transaction had closed and a kill could leave some of them. `table` and
    // `edit` are captured by value, since the returned function outlives this call.
    auto salva = [](const QString &table, const std::function<void(tbl::Cursor &)> &edit) {
        return [table, edit](tbl::Session &s) {
            tbl::Transaction tx(s);
            tbl::Cursor &c = s.open(table, table, OpenMode::Exclusive);
            c.setBuffering(tbl::Buffering::Table);
            edit(c);
            c.commit();
            tx.commit();
            s.close(table);
        };
    };
    // No transaction is opened here: pack() is called bare, so the test asks of it alone the same
    // all or nothing as of the changes wrapped in one.
    auto compatta = [](const QString &table) {
        return [table](tbl::Session &s) {
            tbl::Cursor &c = s.open(table, table, OpenMode::Exclusive);
            c.pack();
            s.close(table);
        };
    };
    // Each table gets an addition, a change of two rows and a packing. The new notes (700 and 900
    // characters) are longer than the stored ones (at most 150), so the debtors' changes write the
    // memo as well as the table, and a kill can fall between the two files.
    const QList<Modifica> modifiche{
        {"aggiunta di un debitore con le note", t::clieana, salva(t::clieana, [](tbl::Cursor &c) {
             c.appendBlank();
             c.set(f::deb_cod, QStringLiteral("N4"));
             c.set(f::nome, QStringLiteral("Neri Carla"));
             c.set(f::varie, QString(700, 'n'));
         })},
        {"modifica di un debitore e delle sue note", t::clieana, salva(t::clieana, [](tbl::Cursor &c) {
             c.go(1);
             c.set(f::nome, QStringLiteral("Rossi Mario Srl"));
             c.set(f::telpriv, QStringLiteral("06 1234567"));
             c.set(f::varie, QString(900, 'm'));
             c.go(2);
             c.set(f::varie, QStringLiteral("più lunga della prima, in un altro blocco del memo"));
         })},
        {"compattazione dei debitori", t::clieana, compatta(t::clieana)},
        {"aggiunta di una banca", t::banche, salva(t::banche, [](tbl::Cursor &c) {
             c.appendBlank();
             c.set(f::ba_cod, QStringLiteral("UN"));
             c.set(f::ba_nome, QStringLiteral("Banca Nuova"));
         })},
        {"modifica di due banche", t::banche, salva(t::banche, [](tbl::Cursor &c) {
             c.go(1);
             c.set(f::ba_nome, QStringLiteral("Banca Popolare di Roma"));
             c.go(2);
             c.set(f::ba_iban, QStringLiteral("IT60X0542811101000000123456"));
         })},
        {"compattazione delle banche", t::banche, compatta(t::banche)},
    };
    for (const Modifica &m : modifiche) {
        SCOPED_TRACE(m.nome);
        const Righe prima = righe(cartellaRegistri(), m.tabella);
        Righe dopo;
        long total = 0;
        {
            Cartella c(cartellaRegistri());
            total = eseguiFinoA(c.path, 0, {}, m.esegui);
            dopo = righe(c.path, m.tabella);
        }
        // A change of one or two writes would leave hardly any middle to be killed in, and one
        // with equal states before and after would pass every comparison below without proving
        // anything.
        ASSERT_GT(total, 2);
        ASSERT_FALSE(prima == dopo);
        // Accepting either state at each stop is not enough: a change that was always undone, or
        // one already permanent at its first write, would pass. Over the whole run both outcomes
        // have to turn up, which shows that the commit point lies somewhere between the first
        // write and the last.
        bool vistoPrima = false, vistoDopo = false;
        for (long n = 1; n <= total; ++n) {
            SCOPED_TRACE("fermata alla scrittura " + std::to_string(n) + " di " + std::to_string(total));
            Cartella c(cartellaRegistri());
            // Taken from the fresh folder before the kill, then compared after the start: equal
            // contents show that neither the dead program nor the start wrote into `copia`.
            const QMap<QString, QByteArray> copia = fileDi(c.file(core::kCopia));
            bool triggered = false;
            eseguiFinoA(c.path, n, {}, m.esegui, &triggered);
            ASSERT_TRUE(triggered);

            // A new session and new globals, as in a newly launched program: nothing in memory
            // from the killed run can help, and the start has only the files to work from.
            core::Globals g;
            tbl::Session s;
            core::EsitoAvvio r = core::startup(s, g, {c.path});
            ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
            EXPECT_TRUE(r.errori.isEmpty()) << r.errori.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(r.test.ripristinate.isEmpty()) << r.test.ripristinate.join(',').toStdString();
            EXPECT_TRUE(r.test.danneggiate.isEmpty()) << r.test.danneggiate.join(',').toStdString();
            // The tables are closed and the start's lock released before the folder is read again,
            // so the comparison sees what a program that has ended leaves on disk.
            s.closeAll();
            r.lock.reset();
            EXPECT_TRUE(fileDi(c.file(core::kCopia)) == copia);
            EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(c.path)));
            const Righe ora = righe(c.path, m.tabella);
            EXPECT_TRUE(ora == prima || ora == dopo) << "righe " << ora.valori.size();
            vistoPrima = vistoPrima || ora == prima;
            vistoDopo = vistoDopo || ora == dopo;
        }
        EXPECT_TRUE(vistoPrima);
        EXPECT_TRUE(vistoDopo);
    }
}

// --- the restore at start: several damaged tables, all back or none

// Overwrites `bytes` at `offset` of a file, then cuts it to `size` (-1: as it is).
void sovrascrivi(const QString &path, qint64 offset, const QByteArray &bytes, qint64 size)
{
    // ReadWrite matters: opening with WriteOnly would empty the file, and the bytes around
    // `offset` have to survive. The cut comes after the write, so with offset 0, "XXXX" and size 4
    // the file ends up holding just those four bytes.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
    if (size >= 0)
        ASSERT_TRUE(file.resize(size));
}

// A damaged name kept aside carries the time of the restore: compared without it.
QMap<QString, QByteArray> senzaOra(const QMap<QString, QByteArray> &files)
{
    // Matches only at the end of a name, with the optional counter:
    // "clieana.fpt.danneggiato-12345678-123456-2" becomes "clieana.fpt.danneggiato". Other names
    // pass unchanged. Two names that differ only in the stamp fall on one key, and the later in
    // map order is kept.
    static const QRegularExpression stamp(QStringLiteral("\\.danneggiato-[0-9]{8}-[0-9]{6}(-[0-9]+)?$"));
    QMap<QString, QByteArray> out;
    // The key is copied into a new QString because replace() works in place and the map's keys are
    // const.
    for (auto it = files.begin(); it != files.end(); ++it)
        out.insert(QString(it.key()).replace(stamp, QStringLiteral(".danneggiato")), it.value());
    return out;
}

// Here the change under test is the start itself. It is run whole once for the "after" state, then
// killed at each write; after each kill the journal is played back by hand, the folder is compared
// as a whole, and a second start must finish the job.
TEST(RipristinoAllAvvio, SeveralDamagedTablesComeBackAllOrNoneWhateverWriteStopsIt)
{
    // The settings with a header length too short, the debtors' memo cut
    // inside its header and overwritten, the banks' table with a field of
    // no known type: three tables to restore, each unlike its copy in every
    // byte that matters.
    Cartella guasta;
    // The length is given because the second byte is zero and would otherwise end the string. The
    // header length is stored low byte first, so these two bytes make it 20, less than the 32
    // bytes that the fixed part of a DBF header takes.
    sovrascrivi(guasta.file(QStringLiteral("config.dbf")), 8, QByteArray("\x14\x00", 2), -1);
    sovrascrivi(guasta.file(QStringLiteral("clieana.fpt")), 0, "XXXX", 4);
    // The first field descriptor follows the 32-byte header, and its type is the byte at 11 within
    // it, hence offset 43. The length of the file does not change.
    sovrascrivi(guasta.file(QStringLiteral("banche.dbf")), 32 + 11, "?", -1);
    // Compared as a list, so the order counts as well as the names. The damaged memo appears under
    // its table, clieana.dbf, because table and memo are restored together.
    const QStringList attese{QStringLiteral("banche.dbf"), QStringLiteral("clieana.dbf"), QStringLiteral("config.dbf")};
    // Needs no senzaOra: no start has run on this folder yet, so no stamped name can be in it.
    const QMap<QString, QByteArray> prima = fileDi(guasta.path);

    // The folder comes from the session's settings, since each run works on another copy. In a
    // killed run this executes in the child, where a failed expectation does not count; the
    // counting run is the one that really checks r.ok. The result, with any lock it holds, goes
    // when the lambda returns.
    auto avvia = [](tbl::Session &s) {
        core::Globals g;
        core::EsitoAvvio r = core::startup(s, g, {s.settings().defaultFolder});
        EXPECT_TRUE(r.ok) << r.messaggio.toStdString();
        s.closeAll();
    };
    QMap<QString, QByteArray> dopo;
    long total = 0;
    {
        Cartella c(guasta.path);
        total = eseguiFinoA(c.path, 0, {}, avvia);
        dopo = senzaOra(fileDi(c.path));
        // Each restored file must be byte for byte its copy, the debtors' .dbf included: it was
        // not damaged itself but belongs with the memo that was.
        for (const QString &n : {QStringLiteral("config.dbf"), QStringLiteral("clieana.dbf"),
                                 QStringLiteral("clieana.fpt"), QStringLiteral("banche.dbf")})
            EXPECT_TRUE(dopo.value(n) == fileDi(c.file(core::kCopia)).value(n)) << n.toStdString();
        EXPECT_TRUE(dopo.contains(QStringLiteral("clieana.fpt.danneggiato")));
    }
    ASSERT_GT(total, 6);
    for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE("fermato alla scrittura " + std::to_string(n) + " di " + std::to_string(total));
        Cartella c(guasta.path);
        bool triggered = false;
        eseguiFinoA(c.path, n, {}, avvia, &triggered);
        ASSERT_TRUE(triggered);
        // The next start plays the journal back first: what it then finds
        // is the folder wholly before the restore or wholly after it.
        const QStringList back = tbl::recoverTransactions(c.path);
        // Stamps are removed on both sides, because each run puts the damaged files aside at its
        // own time and the raw names would never match those of the counting run.
        const QMap<QString, QByteArray> ora = senzaOra(fileDi(c.path));
        const bool comePrima = ora == prima, comeDopo = ora == dopo;
        EXPECT_TRUE(comePrima || comeDopo) << "come prima: " << differenze(ora, prima).toStdString()
                                           << "; come dopo: " << differenze(ora, dopo).toStdString();
        // And the start restores what is still damaged, all three at once.
        tbl::Session s;
        // The comparison above shows the folder is in one of two states; this start shows that
        // both can be worked from. If the restore was undone, the three tables are still damaged
        // and must all be restored now; if it was complete, there must be nothing to restore.
        core::Globals g;
        core::EsitoAvvio r = core::startup(s, g, {c.path});
        ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
        EXPECT_EQ(r.test.ripristinate, comePrima ? attese : QStringList()) << back.join(',').toStdString();
        EXPECT_TRUE(r.errori.isEmpty()) << r.errori.join(QLatin1Char('\n')).toStdString();
        s.closeAll();
    }
}

// Unlike a kill, a write that fails leaves the program running: it has to undo its own work there
// and then, and report it. So the restore is called in this process, with no child and no later
// start to play the journal back.
TEST(RipristinoAllAvvio, AFailedRestoreLeavesEveryTableAsItWasAndSaysSo)
{
    Cartella c;
    sovrascrivi(c.file(QStringLiteral("config.dbf")), 8, QByteArray("\x14\x00", 2), -1);
    sovrascrivi(c.file(QStringLiteral("banche.dbf")), 32 + 11, "?", -1);
    const QMap<QString, QByteArray> prima = fileDi(c.path);
    long total = 0;
    {
        // The writes are counted on a second copy, because this run succeeds and would repair the
        // folder the failing run needs damaged. The inner scope also puts the real file system
        // back before the test goes on.
        Cartella conta(c.path);
        FaultyFiles fs(conta.path);
        tbl::io::UseFileSystem use(fs);
        const core::EsitoRipristini r =
            core::ripristina_tabelle(conta.path, {QStringLiteral("banche.dbf"), QStringLiteral("config.dbf")});
        ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
        total = fs.calls();
    }
    ASSERT_GT(total, 4);
    FaultyFiles fs(c.path);
    // Halfway, so that some of the restore is already on disk when the error comes; the check on
    // `total` above keeps the stop away from both the first and the last write.
    fs.failAt(total / 2);
    core::EsitoRipristini r;
    {
        tbl::io::UseFileSystem use(fs);
        r = core::ripristina_tabelle(c.path, {QStringLiteral("banche.dbf"), QStringLiteral("config.dbf")});
    }
    ASSERT_TRUE(fs.triggered());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.messaggio.contains(QStringLiteral("non riuscito"))) << r.messaggio.toStdString();
    ASSERT_EQ(r.tabelle.size(), 2);
    // Both results must say that nothing was done, even for a table already put back when the
    // write failed: it was undone with the other, and reporting it as restored would be false.
    for (const core::EsitoRipristino &t : r.tabelle)
        EXPECT_TRUE(!t.ok && t.ripristinati.isEmpty() && t.spostati.isEmpty());
    EXPECT_TRUE(fileDi(c.path) == prima) << differenze(fileDi(c.path), prima).toStdString();
}

// --- archiving a printed series

// The bill window's tables open, a bill composed and a series of `rate`
// bills in `scadenze`, as the bill window leaves them before a print.
void componi(tbl::Session &s, int rate)
{
    // These cursors stay open under the tables' own names, and later steps fetch them with
    // s.cursor(); a change that relies on this must be prepared by componi in the same session.
    // Three of them are buffered, so each needs its commit() before its rows are on disk.
    s.open(t::config, t::config, OpenMode::Shared);
    for (const QString &n : {t::scadenze, t::stacambiale, t::modulocambiale})
        s.open(n, n, OpenMode::Exclusive).setBuffering(tbl::Buffering::Table);
    tbl::Cursor &bill = s.cursor(t::modulocambiale);
    bill.go(1);
    bill.set(f::beneficiar, QStringLiteral("Ditta Bianchi Srl"));
    bill.set(f::luogodata, QStringLiteral("Roma, 15/03/2012"));
    bill.set(f::imp_cifre, Decimal(125));
    bill.set(f::deb_nome, QStringLiteral("Mario Rossi"));
    bill.set(f::dom_ind, QStringLiteral("A12"));
    bill.commit();
    tbl::Cursor &serie = s.cursor(t::scadenze);
    // Emptying the table first makes the series exactly `rate` rows, whatever the folder held.
    // Each due date is counted from the first one: 28/04/2012 for n = 1, 28/09/2012 for n = 6. Day
    // 28 exists in every month, so none is shortened.
    serie.zap();
    for (int n = 1; n <= rate; ++n) {
        serie.appendBlank();
        serie.set(f::nr_mod, Decimal(n));
        serie.set(f::data_scad, QDate(2012, 4, 28).addMonths(n - 1));
        serie.set(f::importo, Decimal(125));
        serie.set(f::implett, QStringLiteral("centoventicinque/00"));
    }
    serie.commit();
}

// Archives the series while leaving the debtor's name off the print. The two then differ on
// purpose: the test can check that the blanking reached the print rows and not the archive.
core::OpzioniStampa opzioniArchivio()
{
    core::OpzioniStampa o;
    o.archivia = true;
    o.numerazione = true;
    o.nonStampare[core::NoDebNome] = true;
    return o;
}

// A print touches the archive's headers, its bills and the print rows. After each kill and
// playback, the number of headers says which outcome to expect, and the other tables are held to
// it.
TEST(Archiviazione, APrintKilledAtAnyWriteLeavesTheWholeSeriesOrNone)
{
    // Different from the 4 bills already archived, so that rows of the old print and of the new
    // one can be told apart by their number alone.
    constexpr int kRate = 6;
    // One series archived already.
    Cartella base;
    {
        tbl::Session s;
        imposta(s, base.path);
        componi(s, 4);
        ASSERT_TRUE(core::prepara_serie(s, opzioniArchivio()).archiviata);
        s.closeAll();
    }
    const Righe testatePrima = righe(base.path, t::archbendeb);
    const Righe cambialiPrima = righe(base.path, t::archcambiali);
    ASSERT_EQ(testatePrima.valori.size(), 1);
    ASSERT_EQ(cambialiPrima.valori.size(), 4);

    // The bill and its series are composed outside the counted writes, as work already saved
    // before the print begins. The print then finds the cursors that componi left open.
    const auto prepara = [](tbl::Session &s) { componi(s, kRate); };
    const auto stampa = [](tbl::Session &s) { core::prepara_serie(s, opzioniArchivio()); };
    long total = 0;
    {
        Cartella c(base.path);
        total = eseguiFinoA(c.path, 0, prepara, stampa);
        EXPECT_EQ(righe(c.path, t::archcambiali).valori.size(), 4 + kRate);
    }
    ASSERT_GT(total, 2 * kRate);
    bool vistaNessuna = false, vistaIntera = false;
    for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE("fermata alla scrittura " + std::to_string(n) + " di " + std::to_string(total));
        Cartella c(base.path);
        bool triggered = false;
        eseguiFinoA(c.path, n, prepara, stampa, &triggered);
        ASSERT_TRUE(triggered);
        // Only the journal is played back, without a full start, so what is read next is the work
        // of the recovery alone.
        tbl::recoverTransactions(c.path);

        const Righe testate = righe(c.path, t::archbendeb);
        const Righe cambiali = righe(c.path, t::archcambiali);
        ASSERT_TRUE(testate.valori.size() == 1 || testate.valori.size() == 2) << testate.valori.size();
        // Two headers mean the new series is there, and then its 6 bills must be too, 10 in all;
        // with one header the bills must still be the first 4. Anything between is half an
        // archive.
        const bool intera = testate.valori.size() == 2;
        EXPECT_EQ(cambiali.valori.size(), intera ? 4 + kRate : 4);
        // The series archived before is untouched.
        EXPECT_EQ(testate.valori.first(), testatePrima.valori.first());
        EXPECT_EQ(cambiali.valori.mid(0, 4), cambialiPrima.valori);
        if (intera) {
            // Records are read by position, so the column is looked up in each table's schema: the
            // same field may stand at different places in the two tables.
            const int fTesta = core::findTable(t::archbendeb)->schema.indexOf(f::codicecamb);
            const int fBill = core::findTable(t::archcambiali)->schema.indexOf(f::codicecamb);
            // The header and its bills are tied by this date and time alone. It has to be equal in
            // all of them, or the bills would belong to no header; the old series keeps its own,
            // so only rows from the fifth on are compared.
            const QDateTime chiave = testate.valori.at(1).at(fTesta).toDateTime();
            for (int i = 4; i < cambiali.valori.size(); ++i)
                EXPECT_EQ(cambiali.valori.at(i).at(fBill).toDateTime(), chiave) << i;
            // The archive keeps what the print blanked.
            EXPECT_EQ(cambiali.valori.last().at(core::findTable(t::archcambiali)->schema.indexOf(f::deb_nome)).toText(),
                      QStringLiteral("Mario Rossi"));
        }
        // The print rows are one run's, never part of one.
        const Righe stampa = righe(c.path, t::stacambiale);
        // The print rows are not tied to `intera`: either set is accepted, the old 4 or the new 6.
        // What is refused is a mixture, which would show as two different codes or as another
        // number of rows.
        const int fCodice = core::findTable(t::stacambiale)->schema.indexOf(f::codicecamb);
        QSet<QDateTime> runs;
        for (const tbl::Record &r : stampa.valori)
            runs.insert(r.at(fCodice).toDateTime());
        EXPECT_LE(runs.size(), 1);
        EXPECT_TRUE(stampa.valori.size() == 4 || stampa.valori.size() == kRate) << stampa.valori.size();
        // ... and blanked whole or not at all: one debtor name in every row.
        const int fNome = core::findTable(t::stacambiale)->schema.indexOf(f::deb_nome);
        // Blanked rows give one empty name and untouched rows one full name, so a set of two means
        // that the blanking stopped partway.
        QSet<QString> nomi;
        for (const tbl::Record &r : stampa.valori)
            nomi.insert(r.at(fNome).toText().trimmed());
        EXPECT_LE(nomi.size(), 1) << QStringList(nomi.values()).join(QLatin1Char('|')).toStdString();
        (intera ? vistaIntera : vistaNessuna) = true;
    }
    EXPECT_TRUE(vistaNessuna);
    EXPECT_TRUE(vistaIntera);
}

// --- every other change of several rows: a failure at a write changes nothing

// The writes to stop at: every one of a short change; of a long one the
// first and last dozen and two dozen spread between.
QList<long> punti(long total)
{
    // With total 100 the step is 76 / 24 = 3: 1 to 12, then 15, 18 and so on to 87, then 89 to
    // 100. Up to 71 the division gives at most 1, so every write is taken; max() keeps the step
    // from being 0. The ends are kept whole because there a change begins and commits.
    QList<long> out;
    for (long n = 1; n <= total; ++n)
        if (total <= 48 || n <= 12 || n > total - 12 || n % std::max(1L, (total - 24) / 24) == 0)
            out << n;
    return out;
}

// One change to be made to fail. `prepara` may be empty, and leaves open whatever cursors `esegui`
// takes with s.cursor(). `esegui` must do the same writes with the same bytes each time: its count
// and its final files come from one run and are compared with those of others.
struct Caso {
    const char *nome;
    std::function<void(tbl::Session &)> prepara;   // with the system's files
    std::function<void(tbl::Session &)> esegui;    // the change; throws when it fails
    // The routine goes on after a failed step and closes the tables, which
    // writes the rows still buffered: the change may then be found whole.
    bool riprende = false;
};

tbl::Cursor &esclusiva(tbl::Session &s, const QString &table) { return testing_support::apriEsclusiva(s, table); }

// Just the number of instalments varies, so a plan of "6" overwritten by one of "12" is a change
// of many rows with the other figures equal. The figures are text because calcolaPiano takes them
// so.
piani::Piano pianoDi(const char *rate)
{
    return piani::calcolaPiano({QStringLiteral("10000"), QStringLiteral("6"), QString::fromLatin1(rate), 1});
}

void conPiano(tbl::Session &s, const char *rate = "12")
{
    piani::scriviPiano(esclusiva(s, t::ammortamento), pianoDi(rate));
}

// Series and plan both have 12 instalments, so each plan row has its bill. The time is fixed
// rather than the present one: the rows carry it, and two runs must give the same bytes.
void conRighePiano(tbl::Session &s)
{
    componi(s, 12);
    conPiano(s);
    piani::preparaRighePiano(s.cursor(t::modulocambiale), s.cursor(t::scadenze), s.cursor(t::stacambiale), {},
                             QDateTime(QDate(2012, 3, 15), QTime(10, 0)));
}

// Two calls differ only in `rate`, so writing 9 instalments over 4 gives rows to change and rows
// to add.
core::DatiSconto datiSconto(int rate)
{
    core::DatiSconto d;
    d.primaScadenza = QDate(2014, 10, 31);
    d.rate = rate;
    d.importo = Decimal(1000);
    d.finanziamento = QDate(2014, 4, 30);
    d.speseIncasso = Decimal(2);
    d.giorniValuta = 15;
    d.tan = Decimal(7);
    d.altreSpese = Decimal(50);
    return d;
}

// All the bills carry one series code, the same moment the deletion case passes, so that case
// finds every one of them. The amounts 10, 20, 30 and so on keep the rows distinct.
void archiviaSerie(tbl::Session &s, int bills)
{
    aggiungiRighe(s, t::archcambiali, [&] {
        QList<QList<QPair<QString, Value>>> rows;
        for (int n = 1; n <= bills; ++n)
            rows.append({{f::deb_nome, Value("Rossi")}, {f::imp_cifre, Value(Decimal(10 * n))},
                         {f::codicecamb, Value(QDateTime(QDate(2012, 3, 15), QTime(10, 0)))}});
        return rows;
    }(), {});
}

// Each `prepara` must leave a state that its `esegui` really changes, or the test stops at its
// check that something differs. Moments are passed as constants and never taken from the clock,
// since the files are compared byte for byte between runs.
QList<Caso> casi()
{
    return {
        {"serie scritta", [](tbl::Session &s) { componi(s, 3); },
         [](tbl::Session &s) {
             core::SerieScadenze serie;
             serie.rate = 5;
             // Counting from 31 January each time, and not from the date before, gives 28 February
             // and then 31 March: a short month does not drag the later dates down.
             for (int n = 0; n < 5; ++n)
                 serie.scadenze << QDate(2013, 1, 31).addMonths(n);
             core::scrivi_serie(s.cursor(t::scadenze), serie, Decimal(200), QStringLiteral("duecento/00"));
         }},
        {"serie ricalcolata", [](tbl::Session &s) { componi(s, 5); },
         [](tbl::Session &s) { core::ricalcola_serie(s.cursor(t::scadenze)); }},
        {"piano scritto", [](tbl::Session &s) { conPiano(s, "6"); },
         [](tbl::Session &s) { piani::scriviPiano(esclusiva(s, t::ammortamento), pianoDi("12")); }},
        {"scadenze del piano", [](tbl::Session &s) { conPiano(s); },
         [](tbl::Session &s) {
             // Twelve dates, one for each row of the plan that conPiano writes by default.
             QList<QDate> d;
             for (int n = 0; n < 12; ++n)
                 d << QDate(2013, 1, 31).addMonths(n);
             piani::scriviScadenze(esclusiva(s, t::ammortamento), d);
         }},
        {"quote del piano", [](tbl::Session &s) { conPiano(s); },
         [](tbl::Session &s) { piani::calcola_quote(esclusiva(s, t::ammortamento)); }},
        {"rate scomposte", [](tbl::Session &s) { conPiano(s); },
         [](tbl::Session &s) { piani::scomponiRate(esclusiva(s, t::ammortamento), 2, Decimal(10000)); }},
        {"aaprova", [](tbl::Session &s) { conPiano(s, "48"); },
         [](tbl::Session &s) { core::aaprova(esclusiva(s, t::ammortamento)); }},
        {"aaprova01", [](tbl::Session &s) { conPiano(s, "48"); },
         [](tbl::Session &s) { core::aaprova01(esclusiva(s, t::ammortamento)); }},
        {"righe di stampa del piano", [](tbl::Session &s) { componi(s, 8); },
         [](tbl::Session &s) {
             piani::preparaRighePiano(s.cursor(t::modulocambiale), s.cursor(t::scadenze), s.cursor(t::stacambiale),
                                      {}, QDateTime(QDate(2012, 3, 15), QTime(10, 0)));
         }},
        {"stampa del piano fisso", conRighePiano,
         [](tbl::Session &s) {
             piani::riempiPianoammort(esclusiva(s, t::pianoammort), s.cursor(t::stacambiale),
                                      esclusiva(s, t::ammortamento), {Decimal(10000), Decimal(6), Decimal(12)});
         }},
        {"riepiloghi annuali",
         [](tbl::Session &s) {
             // The yearly summaries are drawn from `pianoammort`, so that table has to be filled
             // first, and outside the writes being counted.
             conRighePiano(s);
             piani::riempiPianoammort(esclusiva(s, t::pianoammort), s.cursor(t::stacambiale),
                                      esclusiva(s, t::ammortamento), {Decimal(10000), Decimal(6), Decimal(12)});
         },
         [](tbl::Session &s) {
             piani::riempiPianoammort01(esclusiva(s, t::pianoammort01), esclusiva(s, t::pianoammort),
                                        {Decimal(10330), Decimal(10000), Decimal(330)});
         }},
        {"stampa del piano variabile", [](tbl::Session &s) { conPiano(s); },
         [](tbl::Session &s) {
             piani::riempiPianoammortVariabile(esclusiva(s, t::pianoammort), esclusiva(s, t::ammortamento), {});
         }},
        {"sconto scritto",
         [](tbl::Session &s) { core::scrivi_sconto(esclusiva(s, t::sconto), core::calcola_sconto(datiSconto(4))); },
         [](tbl::Session &s) { core::scrivi_sconto(esclusiva(s, t::sconto), core::calcola_sconto(datiSconto(9))); }},
        {"stampa dello sconto",
         [](tbl::Session &s) { core::scrivi_sconto(esclusiva(s, t::sconto), core::calcola_sconto(datiSconto(9))); },
         [](tbl::Session &s) {
             core::riempi_pianoammort_sconto(esclusiva(s, t::pianoammort), s.cursor(t::sconto), {});
         }},
        {"stampa dall'archivio",
         [](tbl::Session &s) {
             archiviaSerie(s, 6);
             // Opened only now, under its own name, because archiviaSerie works through another
             // alias and closes it. The change then finds it with s.cursor().
             s.open(t::archcambiali, t::archcambiali, OpenMode::Exclusive);
         },
         [](tbl::Session &s) { core::riempiStarchivio(s.cursor(t::archcambiali)); }},
        {"campi non stampati",
         [](tbl::Session &s) {
             componi(s, 5);
             // The print rows must hold a name and a due date before the change, or blanking them
             // would alter nothing.
             core::prepara_stampa(s, {}, QDateTime(QDate(2012, 3, 15), QTime(10, 0)));
         },
         [](tbl::Session &s) {
             core::OpzioniNonStampare no{};
             no[core::NoDebNome] = no[core::NoScadenza] = true;
             core::applicaNonStampare(s.cursor(t::stacambiale), no);
         }},
        {"righe di stampa della serie", [](tbl::Session &s) { componi(s, 5); },
         [](tbl::Session &s) { core::prepara_stampa(s, {}, QDateTime(QDate(2012, 3, 15), QTime(10, 0))); }},
        {"cambiali di una serie eliminate",
         [](tbl::Session &s) {
             archiviaSerie(s, 5);
             s.open(t::archcambiali, t::archcambiali, OpenMode::Exclusive).setBuffering(tbl::Buffering::Table);
         },
         [](tbl::Session &s) {
             core::rimuoviCambialiSerie(s.cursor(t::archcambiali), QDateTime(QDate(2012, 3, 15), QTime(10, 0)));
         }},
        {"istantanea dei margini",
         [](tbl::Session &s) {
             // The first snapshot is taken before the margins are moved, so the second one, which
             // is the change under test, differs from it.
             core::crea_reportreset(s.settings().defaultFolder);
             core::sposta_report(s.settings().defaultFolder, core::coppiaLayout(true), 3, 4);
         },
         [](tbl::Session &s) { core::crea_reportreset(s.settings().defaultFolder); }},
        {"spostamento dei layout", {},
         [](tbl::Session &s) { core::sposta_report(s.settings().defaultFolder, core::coppiaLayout(false), 2, -3); }},
        {"margini iniziali",
         [](tbl::Session &s) {
             // The snapshot comes before both moves: the reset needs the initial margins to go
             // back to, and both pairs of layouts moved away from them.
             core::crea_reportreset(s.settings().defaultFolder);
             core::sposta_report(s.settings().defaultFolder, core::coppiaLayout(true), 3, 4);
             core::sposta_report(s.settings().defaultFolder, core::coppiaLayout(false), -1, 2);
         },
         [](tbl::Session &s) { core::resetta_margini(s, s.settings().defaultFolder); }},
        {"uscita: il record della cambiale",
         [](tbl::Session &s) {
             tbl::Cursor &bill = s.open(t::modulocambiale, t::modulocambiale, OpenMode::Exclusive);
             bill.setBuffering(tbl::Buffering::Table);
             bill.go(1);
             bill.set(f::avallo1nc, QStringLiteral("Garante"));
             bill.set(f::deb_nome, QStringLiteral("Bianchi"));
             bill.commit();
         },
         [](tbl::Session &s) {
             // exitPathCon reports a failure in its result, while the test counts a change as
             // failed only if it throws; the error is therefore turned into an exception. The copy
             // routine passed in does nothing and says it succeeded, which keeps the backup's own
             // writes out of the count.
             core::Globals g;
             const core::EsitoUscita r = core::exitPathCon(s, g, 2, [](const QString &) {
                 core::EsitoCopia c;
                 c.ok = true;
                 return c;
             });
             if (!r.ok)
                 throw tbl::TableError(tbl::TableError::Kind::Io, r.messaggio);
         },
         true},
        {"creatabelle",
         [](tbl::Session &s) {
             componi(s, 3);
             core::prepara_stampa(s, {}, QDateTime(QDate(2012, 3, 15), QTime(10, 0)));
             // The routine under test takes the folder and not the session, so the tables are
             // closed first: it must not find them open here in exclusive mode.
             s.closeAll();
         },
         [](tbl::Session &s) {
             // Errors come back as a list of messages; a list that is not empty is turned into an
             // exception so that the test sees the change as failed.
             const QStringList e = core::creatabelle(s.settings().defaultFolder);
             if (!e.isEmpty())
                 throw tbl::TableError(tbl::TableError::Kind::Io, e.join('\n'));
         }},
        {"eliminatabelle", [](tbl::Session &s) { componi(s, 3); s.closeAll(); },
         [](tbl::Session &s) {
             const QStringList e = core::eliminatabelle(s.settings().defaultFolder);
             if (!e.isEmpty())
                 throw tbl::TableError(tbl::TableError::Kind::Io, e.join('\n'));
         }},
    };
}

// Each change is run whole once for its count and its final files, then run again on a fresh
// folder with the chosen write failing. The failure happens in this process and the session stays
// alive, so the rollback is the running program's and not that of a later start.
TEST(Transazioni, AChangeThatFailsAtAnyWriteLeavesEveryFileAsItWas)
{
    for (const Caso &caso : casi()) {
        SCOPED_TRACE(caso.nome);
        long total = 0;
        QMap<QString, QByteArray> dopo;
        {
            Cartella c(modello(), false);
            total = eseguiFinoA(c.path, 0, caso.prepara, caso.esegui);
            dopo = fileDi(c.path);
        }
        ASSERT_GE(total, 4) << "the change writes more than once";
        for (long n : punti(total)) {
            SCOPED_TRACE("errore alla scrittura " + std::to_string(n) + " di " + std::to_string(total));
            Cartella c(modello(), false);
            tbl::Session s;
            imposta(s, c.path);
            if (caso.prepara)
                caso.prepara(s);
            // What is pending in the buffers is written before the snapshot.
            for (const QString &a : s.aliases())
                s.cursor(a).commit();
            // Read after the commits above and with the real file system, so a difference found
            // later can come only from the change itself.
            const QMap<QString, QByteArray> prima = fileDi(c.path);
            ASSERT_FALSE(prima == dopo) << "the change changes something";
            // Declared outside the block that installs it, because it must outlive that block:
            // triggered() is asked afterwards, when the real file system is back and the folder
            // can be read without touching the count.
            FaultyFiles fs(c.path);
            fs.failAt(n);
            bool failed = false;
            {
                tbl::io::UseFileSystem use(fs);
                try {
                    caso.esegui(s);
                } catch (const std::exception &) {
                    failed = true;
                }
            }
            ASSERT_TRUE(fs.triggered());
            // A change that threw must have closed its transaction on the way out; one left open
            // would take in whatever the session does next.
            EXPECT_FALSE(s.inTransaction());
            // The files as the failure left them (a row still buffered in a
            // cursor the change had not written yet is the table layer's to
            // drop at the rollback: not looked at here).
            const QMap<QString, QByteArray> ora = fileDi(c.path);
            // Past the commit point (the journal's removal) the change stays
            // and nothing is reported; before it nothing of it is left.
            if (failed)
                EXPECT_TRUE(ora == prima || (caso.riprende && ora == dopo)) << differenze(ora, prima).toStdString();
            else
                EXPECT_TRUE(ora == dopo || n == total) << differenze(ora, dopo).toStdString();
        }
    }
}

// --- the journal is never copied nor removed as a leftover

TEST(Giornale, TheBackupAndTheCleanupLeaveItAndTheBackupWaitsForItsPlayback)
{
    Cartella c;
    // A change cut off by a kill: the banks' table half written.
    const Righe prima = righe(c.path, t::banche);
    bool triggered = false;
    // The kill has to fall after the journal is begun and before tx.commit() removes it. Five
    // rows, each committed by itself, give enough writes for the sixth to be among them; the two
    // assertions after the call hold that this is still so.
    eseguiFinoA(c.path, 6, {}, [](tbl::Session &s) {
        tbl::Transaction tx(s);
        tbl::Cursor &b = s.open(t::banche, t::banche, OpenMode::Exclusive);
        for (int n = 0; n < 5; ++n) {
            b.appendBlank();
            b.set(f::ba_cod, QStringLiteral("B%1").arg(n));
            b.commit();
        }
        tx.commit();
    }, &triggered);
    ASSERT_TRUE(triggered);
    ASSERT_TRUE(QFile::exists(tbl::Journal::pathIn(c.path)));
    // The bytes are kept, not just the fact that the file exists: a cleanup that shortened or
    // rewrote the journal would make the playback impossible just as well.
    const QByteArray giornale = fileDi(c.path).value(tbl::Journal::fileName());

    // The cleanup of interrupted copies passes it by.
    core::rimuoviCopieInterrotte(c.path);
    EXPECT_TRUE(fileDi(c.path).value(tbl::Journal::fileName()) == giornale);

    // The backup plays it back before it copies, and never copies it.
    const core::EsitoCopia copia = core::copia_tabelle(c.path);
    ASSERT_TRUE(copia.ok) << copia.messaggio.toStdString();
    EXPECT_FALSE(copia.copiati.contains(tbl::Journal::fileName()));
    EXPECT_FALSE(QFile::exists(QDir(c.file(core::kCopia)).filePath(tbl::Journal::fileName())));
    EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(c.path)));
    // The table and its copy are both compared with the state before the kill. A backup that
    // copied first and played back afterwards would leave the folder right and the half-written
    // rows in `copia`.
    EXPECT_EQ(righe(c.path, t::banche), prima);
    EXPECT_EQ(righe(c.file(core::kCopia), t::banche), prima);

    // A change under way (its journal held by this session): no backup.
    tbl::Session s;
    imposta(s, c.path);
    const QByteArray copiaPrima = fileDi(c.file(core::kCopia)).value(QStringLiteral("banche.dbf"));
    {
        // The transaction is left uncommitted through the call to copia_tabelle, so the journal
        // belongs to a change still alive. It must not be played back like a dead one, and a copy
        // made now would take in a row that may yet be undone.
        tbl::Transaction tx(s);
        tbl::Cursor &b = s.open(t::banche, t::banche, OpenMode::Exclusive);
        b.appendBlank();
        b.set(f::ba_cod, QStringLiteral("X"));
        b.commit();
        const core::EsitoCopia r = core::copia_tabelle(c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.copiati.isEmpty());
        EXPECT_TRUE(r.messaggio.contains(QStringLiteral("non è stata eseguita"))) << r.messaggio.toStdString();
    }
    EXPECT_TRUE(fileDi(c.file(core::kCopia)).value(QStringLiteral("banche.dbf")) == copiaPrima);
}

TEST(Giornale, AJournalThatCannotBePlayedBackStopsTheStart)
{
    Cartella c;
    // The flag is not asked for here; the journal found on disk just below shows that the change
    // was cut off partway.
    eseguiFinoA(c.path, 6, {}, [](tbl::Session &s) {
        tbl::Transaction tx(s);
        tbl::Cursor &b = s.open(t::banche, t::banche, OpenMode::Exclusive);
        for (int n = 0; n < 5; ++n) {
            b.appendBlank();
            b.commit();
        }
        tx.commit();
    });
    ASSERT_TRUE(QFile::exists(tbl::Journal::pathIn(c.path)));
    const QMap<QString, QByteArray> prima = fileDi(c.path);
    tbl::Session s;
    core::Globals g;
    // Kept outside the block so that the result can be examined after the real file system is
    // back.
    core::EsitoAvvio r;
    {
        // The playback fails at its first write.
        FaultyFiles fs(c.path);
        fs.failAt(1);
        tbl::io::UseFileSystem use(fs);
        r = core::startup(s, g, {c.path});
    }
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.messaggio.contains(QStringLiteral("non può partire"))) << r.messaggio.toStdString();
    EXPECT_TRUE(r.test.aperte.isEmpty() && r.test.ripristinate.isEmpty());
    // The journal must survive a playback that failed: it alone holds what is needed to undo the
    // change, and the next start tries again with it.
    EXPECT_TRUE(QFile::exists(tbl::Journal::pathIn(c.path)));
    // Clears the failed result first. In the assignment below startup() runs before the old value
    // is replaced, so any lock still held by `r` would be in the way of the new start.
    r = {};
    // The next start plays it back and goes on, restoring nothing.
    r = core::startup(s, g, {c.path});
    ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
    EXPECT_TRUE(r.annullate.contains(c.file(QStringLiteral("banche.dbf")))) << r.annullate.join(',').toStdString();
    EXPECT_TRUE(r.test.ripristinate.isEmpty());
    s.closeAll();
    // The banks' table was never changed in this folder except by the killed run, so its copy
    // still shows what the playback has to give back.
    EXPECT_EQ(righe(c.path, t::banche), righe(c.file(core::kCopia), t::banche));
    (void)prima;
}

// Both programs are given the folder alone, with no start before them, so each has to deal with a
// waiting journal by itself. If they worked first, a later playback would write old contents over
// their results.
TEST(Giornale, TheMaintenanceProgramsPlayItBackBeforeTheyWork)
{
    for (const bool crea : {true, false}) {
        SCOPED_TRACE(crea ? "creatabelle" : "eliminatabelle");
        Cartella c;
        // Compared at the end with the same table: the rows the killed change had begun to append
        // must be gone, which shows the journal was played back and not merely deleted.
        const Righe prima = righe(c.path, t::banche);
        bool triggered = false;
        eseguiFinoA(c.path, 6, {}, [](tbl::Session &s) {
            tbl::Transaction tx(s);
            tbl::Cursor &b = s.open(t::banche, t::banche, OpenMode::Exclusive);
            for (int n = 0; n < 5; ++n) {
                b.appendBlank();
                b.commit();
            }
            tx.commit();
        }, &triggered);
        ASSERT_TRUE(triggered);
        ASSERT_TRUE(QFile::exists(tbl::Journal::pathIn(c.path)));
        const QStringList e = crea ? core::creatabelle(c.path) : core::eliminatabelle(c.path);
        EXPECT_TRUE(e.isEmpty()) << e.join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(c.path)));
        EXPECT_EQ(righe(c.path, t::banche), prima);
    }
}

} // namespace
