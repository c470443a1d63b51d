/*
 * Runs creatabelle and eliminatabelle on a program folder built afresh in a temporary directory
 * and judges them by what is then on disk: file names, record counts and schemas. Rows and dummy
 * index files are planted first, so that a table left alone can be told from one made again. The
 * refusals are provoked by holding the program lock in this process and by a second process that
 * locks a table. The name checks need a file system that tells upper from lower case, and the last
 * test needs Python at its fixed path.
 */
#include "core/manutenzione.h"

#include "core/avvio.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "tests/support/testing_qt.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Folder {
    QTemporaryDir tmp;
    QString path;
    // The check is an EXPECT because the ASSERT macros return from the function and cannot be used
    // in a constructor.
    Folder()
    {
        path = tmp.filePath(QStringLiteral("programma"));
        EXPECT_TRUE(core::creaCartella(path).ok);
    }
    QString file(const QString &name) const { return QDir(path).filePath(name); }
    bool has(const char *name) const { return QFile::exists(file(QString::fromLatin1(name))); }
};

// The handle must be gone when this returns: the maintenance programs open each work table
// exclusively and refuse if they cannot.
void addRow(const QString &path)
{
    auto t = tbl::DbfFile::open(path, {tbl::LockMode::Exclusive});
    t->append(core::blankRecord(t->schema()));
}

// One byte is no valid index, so these files can only be handled by their names. An ASSERT that
// fails here leaves this helper, not the test that called it.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(Creatabelle, RecreatesTheWorkTablesEmpty)
{
    Folder f;
    addRow(f.file(QStringLiteral("stacambiale.dbf")));
    addRow(f.file(QStringLiteral("scadenze.dbf")));
    // This row is among the 25 that config must still have at the end.
    addRow(f.file(QStringLiteral("config.dbf")));
    touch(f.file(QStringLiteral("STACAMBIALE.CDX")));
    touch(f.file(QStringLiteral("stascadenze.cdx")));
    // A table that is already missing must not stop the run; it is simply created.
    ASSERT_TRUE(QFile::remove(f.file(QStringLiteral("sconto.dbf"))));
    // a work table in another letter case is replaced, not doubled
    ASSERT_TRUE(QFile::rename(f.file(QStringLiteral("ammortamento.dbf")), f.file(QStringLiteral("AMMORTAMENTO.DBF"))));

    const QStringList errors = core::creatabelle(f.path);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    for (const QString &t : core::creatabelleTables()) {
        auto file = tbl::DbfFile::open(f.file(t + QStringLiteral(".dbf")));
        EXPECT_EQ(file->recordCount(), 0) << t.toStdString();
        EXPECT_EQ(file->schema().size(), core::findTable(t)->schema.size()) << t.toStdString();
    }
    EXPECT_FALSE(f.has("STACAMBIALE.CDX"));
    EXPECT_FALSE(f.has("stascadenze.cdx"));
    EXPECT_FALSE(f.has("AMMORTAMENTO.DBF"));
    // tables it does not name are not touched
    EXPECT_EQ(tbl::DbfFile::open(f.file(QStringLiteral("config.dbf")))->recordCount(), 25);
    EXPECT_FALSE(f.has(core::kLockFile.toLatin1().constData()));
}

TEST(Eliminatabelle, DeletesTheWorkTablesOnly)
{
    Folder f;
    touch(f.file(QStringLiteral("stacambiale.cdx")));
    touch(f.file(QStringLiteral("Stascadenze.CDX")));
    touch(f.file(QStringLiteral("scadenze.cdx")));   // not one it names
    ASSERT_TRUE(core::eliminatabelle(f.path).isEmpty());
    for (const char *n : {"stacambiale.dbf", "stacambiale.cdx", "scadenze.dbf", "ammortamento.dbf",
                          "stascadenze.dbf", "Stascadenze.CDX", "sconto.dbf"})
        EXPECT_FALSE(f.has(n)) << n;
    // `copia/sconto.dbf` has the name of a work table but lies in a subfolder, which the deletion
    // must not enter.
    for (const char *n : {"scadenze.cdx", "modulocambiale.dbf", "config.dbf", "archcambiali.dbf", "copia/sconto.dbf"})
        EXPECT_TRUE(f.has(n)) << n;
    EXPECT_TRUE(core::eliminatabelle(f.path).isEmpty());   // twice: nothing left to delete, no failure
    ASSERT_TRUE(core::creatabelle(f.path).isEmpty());
    EXPECT_TRUE(f.has("sconto.dbf"));
}

TEST(Manutenzione, RefusedWhileTheProgramRunsOrATableIsHeld)
{
    Folder f;
    addRow(f.file(QStringLiteral("stacambiale.dbf")));
    {
        QString message;
        // Held to the end of this block only, so that the later calls get past the program lock
        // and reach the check of the tables.
        auto running = core::ProgramLock::acquire(f.path, &message);
        ASSERT_TRUE(running);
        const QStringList e1 = core::creatabelle(f.path);
        ASSERT_EQ(e1.size(), 1);
        EXPECT_TRUE(e1[0].contains(QStringLiteral("già in uso")));
        EXPECT_FALSE(core::eliminatabelle(f.path).isEmpty());
        EXPECT_EQ(tbl::DbfFile::open(f.file(QStringLiteral("stacambiale.dbf")))->recordCount(), 1);
    }
    // another program holds a table open
    QProcess other;
    // The child prints only after it has taken its shared lock, so waiting for its output
    // guarantees that the table is held before eliminatabelle runs.
    other.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import fcntl, sys, time\nf = open(sys.argv[1], 'rb')\n"
                                "fcntl.flock(f, fcntl.LOCK_SH)\nprint('ok', flush=True)\ntime.sleep(120)\n"),
                 f.file(QStringLiteral("scadenze.dbf"))});
    ASSERT_TRUE(other.waitForReadyRead(20000));
    const QStringList e2 = core::eliminatabelle(f.path);
    // Ended before the checks, because a failing ASSERT_EQ leaves the test at once.
    other.kill();
    other.waitForFinished(5000);
    ASSERT_EQ(e2.size(), 1);
    EXPECT_TRUE(e2[0].contains(QStringLiteral("scadenze")));
    EXPECT_TRUE(f.has("scadenze.dbf"));
    // Comes before `scadenze` in the order of deletion, so its survival shows that all tables are
    // checked before the first is deleted.
    EXPECT_TRUE(f.has("stacambiale.dbf"));
    EXPECT_FALSE(core::creatabelle(QDir(f.path).filePath(QStringLiteral("nessuna"))).isEmpty());
}
