// The maintenance programs' changes stopped at their N-th write through the
// file-system seam: a kill at any write of the customer's import leaves the
// eight tables all as before or all as after; a failure at any write of
// emptying the archive, an import or loading a printer setup leaves every
// file as it was; and a command plays back the journal a
// killed program left before it works.
#include "maintenance/comando.h"
#include "maintenance/manutenzione.h"
#include "maintenance/runrpt.h"

#include "core/avvio.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "platform/report/layout.h"
#include "platform/report/layoutsource.h"
#include "platform/table/dbf.h"
#include "platform/table/journal.h"
#include "platform/table/session.h"

#include "tests/support/cartella_test_support.h"
#include "tests/support/faultyfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::FaultyFiles;
using text::Decimal;
using text::Value;
using tbl::OpenMode;

namespace {

namespace t = core::tabelle;
namespace f = core::campi;

// Copies a folder with its subfolders and hidden files. QFile::copy does not overwrite, so the
// target must not hold files of the same names. A failed ASSERT ends this helper only, leaving the
// copy incomplete.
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

// Appends rows, committing them one by one, under an alias of its own. The table is closed at the
// end, so the exclusive use does not outlast the call.
void aggiungi(tbl::Session &s, const QString &table, const QList<QList<QPair<QString, Value>>> &rows)
{
    tbl::Cursor &c = s.open(table, QStringLiteral("scrivi"), OpenMode::Exclusive);
    for (const auto &row : rows) {
        c.appendBlank();
        for (const auto &[field, value] : row)
            c.set(field, value);
        c.commit();
    }
    s.close(QStringLiteral("scrivi"));
}

// A program folder with rows in the tables the programs change, the eight
// customer's copies (three rows each, the first deleted), the source of the
// due-date list and the test print's layout; laid out once, copied for each
// run.
const QString &modello()
{
    // Both statics are set up at the first call and live until the process ends. `dir` must stay
    // before `path`, whose initializer builds the folder inside it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("programma"));
        EXPECT_TRUE(core::creaCartella(p).ok);
        tbl::Session s;
        s.settings().defaultFolder = p;
        aggiungi(s, t::archbendeb, {{{f::deb_nome, Value("Rossi")}}});
        aggiungi(s, t::archcambiali, {{{f::deb_nome, Value("Rossi")}}, {{f::deb_nome, Value("Rossi")}}});
        aggiungi(s, t::clieana, {{{f::deb_cod, Value("R1")}, {f::varie, Value(QString(200, 'v'))}}});
        aggiungi(s, t::distinta, {{{f::cmbdebitor, Value("Rossi")}}});
        aggiungi(s, t::stascadenze, {{{f::deb_nome, Value("vecchio")}}});
        aggiungi(s, t::pianoammort, {{{f::beneficiar, Value("piano")}}});
        // Each copy gets the schema of the table it will be imported into, and its file name from
        // the import list, so a new entry in that list is covered with no change here.
        for (const maintenance::Importazione &imp : maintenance::importazioniCliente()) {
            const tbl::Schema schema = core::findTable(imp.tabella)->schema;
            auto file = tbl::DbfFile::create(QDir(p).filePath(imp.copia + QStringLiteral(".dbf")), schema);
            for (int n = 1; n <= 3; ++n) {
                // Fields that are neither text nor memo keep their blank value. Text is the start
                // of the table's name plus the record number, cut to the field's length, so the
                // three rows differ where the field has room for it. Memos carry blanks on both
                // sides.
                tbl::Record r = core::blankRecord(schema);
                for (int i = 0; i < schema.size(); ++i) {
                    if (schema.at(i).type == 'C')
                        r[i] = Value(QStringLiteral("%1%2").arg(imp.tabella.left(3)).arg(n).left(schema.at(i).length));
                    else if (schema.at(i).type == 'M')
                        r[i] = Value(QStringLiteral("  note %1  ").arg(n));
                }
                file->append(r);
            }
            file->setDeleted(1, true);
        }
        auto fon = tbl::DbfFile::create(QDir(p).filePath(QStringLiteral("stascadenzefon.dbf")),
                                        tbl::Schema{tbl::FieldDef::text(f::deb_nome, 70)});
        for (const char *n : {"Uno", "Due", "Tre", "Quattro"})
            fon->append({Value(QString::fromLatin1(n))});
        report::compileLayoutSource(QStringLiteral(CAMBIALI_SOURCE_DIR "/data/layouts/cambiale00.txt"),
                                    report::layoutFileName(p, QStringLiteral("cambiale00")));
        return p;
    }();
    return path;
}

// A copy of the model folder for a single run. The model is not written to, so every run starts
// from the same bytes.
struct Cartella {
    QTemporaryDir tmp;
    QString path;
    Cartella()
    {
        path = tmp.filePath(QStringLiteral("programma"));
        copiaAlbero(modello(), path);
    }
};

using testing_support::fileDi;
using testing_support::Righe;
using testing_support::righe;

// Names the files that differ, for the failure message. Called with the present state first and
// the earlier one second, it marks as "(mancante)" the files that were there before and are gone
// now.
QString differenze(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b)
{
    QStringList out;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value())
            out << it.key();
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            out << it.key() + QStringLiteral(" (mancante)");
    return out.join(QStringLiteral(", "));
}

// Runs `work` on a session of `folder` in a child process whose file system
// crashes at write `n`: the child ends there, as a killed program does.
// Returns whether the crash came.
bool uccisoAlla(const QString &folder, long n, const std::function<void(tbl::Session &)> &work)
{
    // The child gets a copy of this process, so the faulty file system and the half-done work stay
    // out of the parent. It must leave by _exit: a normal exit would run the destructors of
    // statics, and the one in modello() would delete the model folder the parent still needs. Exit
    // code 3 means the crash came, 4 that the work ended before write `n`.
    const pid_t pid = ::fork();
    if (pid == 0) {
        FaultyFiles fs(folder);
        fs.crashAt(n);
        {
            // Held by pointer so that it can be destroyed while the faulty file system is still in
            // use: what the session writes on closing then meets the same fault.
            auto s = std::make_unique<tbl::Session>();
            s->settings().defaultFolder = folder;
            tbl::io::UseFileSystem use(fs);
            // The work may end in an exception once its writes stop. That is part of being killed,
            // so it is swallowed and only the exit code speaks.
            try {
                work(*s);
            } catch (...) {
            }
            s.reset();
        }
        ::_exit(fs.triggered() ? 3 : 4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal does not count as the expected crash, so a real fault in the work
    // makes the caller's ASSERT fail.
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
}

// Runs `work` to its end without a fault and returns how many calls the seam counted, the upper
// bound for the loops over `n`. Closing the session lies inside the seam, so those writes count
// too. The folder is really changed: pass a copy.
long scritture(const QString &folder, const std::function<void(tbl::Session &)> &work)
{
    FaultyFiles fs(folder);
    tbl::Session s;
    s.settings().defaultFolder = folder;
    {
        tbl::io::UseFileSystem use(fs);
        work(s);
        s.closeAll();
    }
    return fs.calls();
}

QStringList tabelleImportate()
{
    QStringList out;
    for (const maintenance::Importazione &imp : maintenance::importazioniCliente())
        out << imp.tabella;
    return out;
}

} // namespace

// First takes the two allowed states, before from the model and after from a run left to finish,
// then kills the import at each write in turn and compares all its tables with both.
TEST(ImportadatiClienteInterrotto, KilledAtAnyWriteTheEightTablesAreAllAsBeforeOrAllAsAfter)
{
    const auto importa = [](tbl::Session &s) { maintenance::importadati_cliente(s); };
    QMap<QString, Righe> prima, dopo;
    for (const QString &table : tabelleImportate())
        prima[table] = righe(modello(), table);
    long total = 0;
    {
        Cartella c;
        total = scritture(c.path, importa);
        for (const QString &table : tabelleImportate())
            dopo[table] = righe(c.path, table);
    }
    // A very low count would mean that the work's writes do not pass through the seam, and the
    // loop below would prove little.
    ASSERT_GT(total, 16);
    // A table that the import leaves as it was would count as both before and after, and hide a
    // mixed result.
    for (const QString &table : tabelleImportate())
        ASSERT_FALSE(prima[table] == dopo[table]) << table.toStdString();
    bool vistoPrima = false, vistoDopo = false;
    for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE("fermato alla scrittura " + std::to_string(n) + " di " + std::to_string(total));
        Cartella c;
        // Also proves that the import makes its writes in the same number each time: the crash has
        // to come for every `n` up to the total.
        ASSERT_TRUE(uccisoAlla(c.path, n, importa));
        // The next program to open a table of the folder plays the journal back.
        tbl::recoverTransactions(c.path);
        EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(c.path)));
        // Each comparison adds 1 or 0. With eight tables, 3 as before and 5 as after fails the
        // check below; only 8 on one side passes.
        int comePrima = 0, comeDopo = 0;
        for (const QString &table : tabelleImportate()) {
            const Righe ora = righe(c.path, table);
            comePrima += ora == prima[table];
            comeDopo += ora == dopo[table];
        }
        const int tutte = int(tabelleImportate().size());
        EXPECT_TRUE(comePrima == tutte || comeDopo == tutte) << comePrima << " come prima, " << comeDopo << " come dopo";
        vistoPrima = vistoPrima || comePrima == tutte;
        vistoDopo = vistoDopo || comeDopo == tutte;
    }
    // Both outcomes must turn up over the loop. Otherwise a recovery that put back the old tables
    // in every case, even after a completed import, would pass.
    EXPECT_TRUE(vistoPrima);
    EXPECT_TRUE(vistoDopo);
}

// Here the program survives the failed write, so it has to undo its work by itself: the test does
// not call the recovery.
TEST(ManutenzioneInterrotta, AFailureAtAnyWriteLeavesEveryFileAsItWas)
{
    struct Caso {
        const char *nome;
        std::function<void(tbl::Session &)> esegui;
    };
    const QList<Caso> casi{
        {"svuota_archivio", [](tbl::Session &s) { maintenance::svuota_archivio(s); }},
        {"importadati", [](tbl::Session &s) { maintenance::importadati(s); }},
        {"importadati_cliente", [](tbl::Session &s) { maintenance::importadati_cliente(s); }},
        {"impostazione di stampa nel layout",
         [](tbl::Session &s) {
             maintenance::caricaSetup(report::layoutFileName(s.settings().defaultFolder, QStringLiteral("cambiale00")),
                                      QStringLiteral("PRINTER=Stampante Laser\nPAPERSIZE=9\n") + QString(300, 'x'));
         }},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        long total = 0;
        {
            Cartella c;
            total = scritture(c.path, caso.esegui);
        }
        // Guards against a loop that runs too few times, or not at all, and passes without testing
        // anything.
        ASSERT_GE(total, 4);
        // A failure at any write: the error comes back and nothing has changed.
        for (long n = 1; n <= total; ++n) {
            SCOPED_TRACE("errore alla scrittura " + std::to_string(n) + " di " + std::to_string(total));
            Cartella c;
            // The bytes of the files, not the rows: a changed header or a leftover file counts as
            // a difference too.
            const QMap<QString, QByteArray> prima = fileDi(c.path);
            FaultyFiles fs(c.path);
            fs.failAt(n);
            tbl::Session s;
            s.settings().defaultFolder = c.path;
            bool failed = false;
            {
                tbl::io::UseFileSystem use(fs);
                try {
                    caso.esegui(s);
                } catch (const std::exception &) {
                    failed = true;
                }
                // Closed while the seam is still in place and before the files are compared, so
                // that writes made on closing are subject to the fault and seen by the comparison.
                s.closeAll();
            }
            // If the fault did not come, the run was an ordinary one and the checks below would
            // say nothing about write `n`.
            ASSERT_TRUE(fs.triggered());
            const QMap<QString, QByteArray> ora = fileDi(c.path);
            // A failure after the commit point (the removal of the journal)
            // leaves the change done; any other leaves nothing of it.
            if (failed)
                EXPECT_TRUE(ora == prima) << differenze(ora, prima).toStdString();
            // Holds whether the work failed or not. A journal left behind would be played back by
            // the next program, taking away a change already reported as done.
            EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(c.path)));
        }
    }
}

TEST(ManutenzioneInterrotta, ACommandPlaysBackTheJournalOfAKilledProgramFirst)
{
    Cartella c;
    const Righe banche = righe(c.path, t::banche);
    // A registry save killed half way: the banks' table half written.
    ASSERT_TRUE(uccisoAlla(c.path, 6, [](tbl::Session &s) {
        // Five committed rows inside one transaction. The crash at the sixth write comes before
        // the transaction ends, which leaves the journal in the folder.
        tbl::Transaction tx(s);
        tbl::Cursor &b = s.open(t::banche, t::banche, OpenMode::Exclusive);
        for (int n = 0; n < 5; ++n) {
            b.appendBlank();
            b.set(f::ba_cod, QStringLiteral("B%1").arg(n));
            b.commit();
        }
        tx.commit();
    }));
    // Without a journal there would be nothing to play back, and the test would pass for the wrong
    // reason.
    ASSERT_TRUE(QFile::exists(tbl::Journal::pathIn(c.path)));

    const QString before = QDir::currentPath();
    // eseguiComando is given no folder, so the current one is made the program's. It is put back
    // straight after the call, as it belongs to the whole process.
    ASSERT_TRUE(QDir::setCurrent(c.path));
    const int code = maintenance::eseguiComando(QStringLiteral("svuota_archivio"),
                                                [](tbl::Session &s) { maintenance::svuota_archivio(s); });
    QDir::setCurrent(before);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(c.path)));
    // The two checks go together: the banks' table is back to what it was before the killed save,
    // and the command then did its own work on the bills' archive.
    EXPECT_EQ(righe(c.path, t::banche), banche);
    EXPECT_TRUE(righe(c.path, t::archcambiali).valori.isEmpty());
}
