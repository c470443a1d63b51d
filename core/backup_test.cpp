/*
 * Runs the backup, the restore and the single-file copy on real files in a temporary folder, made
 * new for each test, and checks the results on disk as well as the returned lists. The file
 * contents are mostly short texts that differ from one another, so reading a file back tells which
 * copy it came from. The backup tests need a `copia` subfolder made beforehand, except the one
 * that checks what its absence does. The copy tests use numbered bytes instead, at sizes that
 * reach the different paths of the copy loop.
 */
#include "core/backup.h"

#include "tests/support/testing_qt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

// A failed ASSERT_TRUE returns from this helper only: the calling test is marked failed but runs
// on. The folder part of `path` must exist already, since opening a file creates no folders.
void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

// A file that cannot be opened reads as "<manca>", which keeps a missing file apart from an empty
// one.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

} // namespace

TEST(CopiaTabelle, CopiesTablesThenIndexesThenMemos)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("copia")));
    write(dir.filePath(QStringLiteral("config.dbf")), "tabella config");
    write(dir.filePath(QStringLiteral("ARCHIVIO.DBF")), "tabella in maiuscolo");
    write(dir.filePath(QStringLiteral("clieana.fpt")), "memo");
    write(dir.filePath(QStringLiteral("clieana.cdx")), "indice");
    write(dir.filePath(QStringLiteral("vecchia.dbt")), "memo dbt");
    write(dir.filePath(QStringLiteral("cambialecx.frx")), "layout");       // not a table file
    write(dir.filePath(QStringLiteral("guida.chm")), "aiuto");
    // The old copy is longer than the new table, so bytes left over from it would show in the
    // comparison below.
    write(dir.filePath(QStringLiteral("copia/config.dbf")), "copia vecchia, più lunga della nuova");

    QStringList notices;
    const core::EsitoCopia r = core::copia_tabelle(tmp.path(), [&](const QString &s) { notices << s; });
    ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
    // The order is by kind, then by name within the kind. The .fpt and .dbt files are one kind, so
    // they are sorted together.
    EXPECT_EQ(r.copiati, (QStringList{"ARCHIVIO.DBF", "config.dbf", "clieana.cdx", "clieana.fpt", "vecchia.dbt"}));
    // One notice goes out before each file is copied, so notices[2], after two tables, is that of
    // the first index.
    ASSERT_EQ(notices.size(), 5);
    EXPECT_EQ(notices[0], QStringLiteral("Copia ARCHIVIO.DBF in corso \nAttendere la fine della copia"));
    EXPECT_TRUE(notices[2].contains(QStringLiteral("clieana.cdx")));
    for (const QString &n : r.copiati)
        EXPECT_EQ(read(dir.filePath(QStringLiteral("copia/") + n)), read(dir.filePath(n))) << n.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copia/cambialecx.frx"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copia/guida.chm"))));
    // nothing but the copies is left in `copia` (no temporary files)
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("copia"))).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST(CopiaTabelle, MissingBackupFolderGivesOneMessage)
{
    QTemporaryDir tmp;
    write(QDir(tmp.path()).filePath(QStringLiteral("a.dbf")), "a");
    write(QDir(tmp.path()).filePath(QStringLiteral("b.dbf")), "b");
    int notices = 0;
    const core::EsitoCopia r = core::copia_tabelle(tmp.path(), [&](const QString &) { ++notices; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.messaggio.contains(QStringLiteral("copia")));
    EXPECT_TRUE(r.copiati.isEmpty());
    // The folder is checked before the copy loop, where the notices are sent.
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(QDir(tmp.path()).exists(QStringLiteral("copia")));   // never created
}

TEST(CopiaTabelle, OneFailedFileDoesNotStopTheOthers)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // The temporary file beside it can still be written; it is the rename that fails, as a file
    // cannot replace a folder.
    ASSERT_TRUE(dir.mkpath(QStringLiteral("copia/a.dbf")));   // a folder where the copy should go
    write(dir.filePath(QStringLiteral("a.dbf")), "a");
    write(dir.filePath(QStringLiteral("b.dbf")), "b");
    const core::EsitoCopia r = core::copia_tabelle(tmp.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.falliti, QStringList{QStringLiteral("a.dbf")});
    // b.dbf comes after a.dbf in name order, so its copy shows that the loop went on past the
    // failure.
    EXPECT_EQ(r.copiati, QStringList{QStringLiteral("b.dbf")});
    EXPECT_TRUE(r.messaggio.contains(QStringLiteral("a.dbf")));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("copia/b.dbf"))), QByteArray("b"));
}

TEST(RipristinaTabella, TakesOnlyWhatTheBackupHasAndKeepsTheDamagedFiles)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("copia")));
    write(dir.filePath(QStringLiteral("clieana.dbf")), "rotta");
    write(dir.filePath(QStringLiteral("clieana.fpt")), "memo rotto");
    write(dir.filePath(QStringLiteral("clieana.cdx")), "indice rotto");
    // The copy's name differs in case from the table's. It must be found all the same and written
    // under the name asked for, not beside it as a second table; the tableFiles check below would
    // list both.
    write(dir.filePath(QStringLiteral("copia/CLIEANA.DBF")), "buona");
    write(dir.filePath(QStringLiteral("copia/clieana.fpt")), "memo buono");

    const core::EsitoRipristino r = core::ripristina_tabella(tmp.path(), QStringLiteral("clieana.dbf"));
    ASSERT_TRUE(r.messaggio.isEmpty()) << r.messaggio.toStdString();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.ripristinati, (QStringList{"clieana.dbf", "clieana.fpt"}));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("clieana.dbf"))), QByteArray("buona"));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("clieana.fpt"))), QByteArray("memo buono"));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("clieana.cdx"))), QByteArray("indice rotto"));   // no copy of it
    ASSERT_EQ(r.spostati.size(), 2);
    for (const QString &aside : r.spostati) {
        EXPECT_TRUE(aside.contains(QStringLiteral("danneggiato"))) << aside.toStdString();
        // The suffix follows the old extension, as in clieana.dbf.danneggiato-<date and time>, so
        // the "*.dbf" filter passes the file over.
        EXPECT_FALSE(aside.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive));   // no longer a table file
    }
    // The names kept aside follow the order of the restore: table first, then memo, as `copia` has
    // no index here.
    EXPECT_EQ(read(dir.filePath(r.spostati[0])), QByteArray("rotta"));
    EXPECT_EQ(read(dir.filePath(r.spostati[1])), QByteArray("memo rotto"));
    EXPECT_EQ(core::tableFiles(tmp.path()), QStringList{QStringLiteral("clieana.dbf")});
    // a table without a copy is left as it is
    write(dir.filePath(QStringLiteral("banche.dbf")), "rotta");
    // With nothing to bring back, the restore returns before it starts a change; the table's own
    // `ok` stays false and no message is set.
    const core::EsitoRipristino none = core::ripristina_tabella(tmp.path(), QStringLiteral("banche.dbf"));
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.spostati.isEmpty());
    EXPECT_EQ(read(dir.filePath(QStringLiteral("banche.dbf"))), QByteArray("rotta"));
}

// The older window's backup: tables and indexes of any letter case, and of
// the memo files the debtors' only, whatever the case of its name.
TEST(CopiaTabelleVecchia, TabelleIndiciEIlSoloMemoDeiDebitori)
{
    const struct {
        const char *memo;   // the debtors' memo as named on disk
    } casi[] = {{"clieana.fpt"}, {"CLIEANA.FPT"}, {"Clieana.Fpt"}};
    for (const auto &c : casi) {
        // A folder for each spelling, so that the memo of one round is not there in the next.
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        ASSERT_TRUE(dir.mkdir(QStringLiteral("copia")));
        const QString memo = QString::fromLatin1(c.memo);
        write(dir.filePath(QStringLiteral("config.dbf")), "tabella");
        write(dir.filePath(QStringLiteral("SCADENZE.DBF")), "tabella maiuscola");
        write(dir.filePath(QStringLiteral("clieana.cdx")), "indice");
        write(dir.filePath(QStringLiteral("ARCHBENDEB.CDX")), "indice maiuscolo");
        write(dir.filePath(memo), "memo debitori");
        write(dir.filePath(QStringLiteral("ruecktext.fpt")), "altro memo");
        write(dir.filePath(QStringLiteral("vecchia.dbt")), "memo dbt");
        const core::EsitoCopia r = core::copia_tabelle_vecchia(tmp.path());
        ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
        // Sorting ignores case: config.dbf comes before SCADENZE.DBF, although a plain byte
        // comparison would put the capital S first.
        EXPECT_EQ(r.copiati, (QStringList{"config.dbf", "SCADENZE.DBF", "ARCHBENDEB.CDX", "clieana.cdx", memo}))
            << c.memo;
        EXPECT_EQ(read(dir.filePath(QStringLiteral("copia/") + memo)), QByteArray("memo debitori"));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copia/ruecktext.fpt"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copia/vecchia.dbt"))));
    }
}

namespace {

// Bytes that show a shifted, dropped or doubled block: every 4-byte word
// holds its own offset.
QByteArray numbered(qsizetype size)
{
    QByteArray b(size, '\0');
    // Each word holds its index, low byte first. Bytes 1024 to 1027 are word 256, stored as 0, 1,
    // 0, 0: for i = 1025, 256 >> 8 gives 1.
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i / 4 >> (8 * (i % 4))) & 0xFF);
    return b;
}

} // namespace

// The copy is byte for byte whatever the size (the kernel's copy call moves
// it in pieces, the read-and-write path in 1 MiB blocks), replaces a longer
// old copy whole, and leaves no temporary file behind.
TEST(CopiaFileSicura, CopiesEveryByteAtAnySize)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // Size 0 makes the kernel's call return nothing at once, so the copy ends through the read
    // path. The last size is no whole number of MiB.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(4095), qsizetype(1) << 20,
                                 (qsizetype(3) << 20) + 17}) {
        const QString source = dir.filePath(QStringLiteral("sorgente.dbf"));
        const QString target = dir.filePath(QStringLiteral("copia.dbf"));
        write(source, numbered(size));
        write(target, numbered(size + 5000));
        EXPECT_EQ(core::copiaFileSicura(source, target), QString()) << size;
        EXPECT_TRUE(read(target) == numbered(size)) << size;
        // Only source and target may remain. Temporary names begin with a dot, so without
        // QDir::Hidden a leftover would go uncounted.
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 2) << size;
    }
}

// A source the kernel cannot copy from (a pipe, as a file system without
// the call would be) is read and written instead, every byte.
TEST(CopiaFileSicura, WithoutTheKernelsCopyReadsAndWrites)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString fifo = dir.filePath(QStringLiteral("tubo.dbf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray bytes = numbered((qsizetype(2) << 20) + 333);
    // Opening a pipe waits for the other end, and these bytes exceed what a pipe normally holds,
    // so writer and copy must run at the same time. The copy sees the end of its input only when
    // `f` closes as the lambda ends.
    std::thread writer([&] {
        QFile f(fifo);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    });
    const QString target = dir.filePath(QStringLiteral("copia.dbf"));
    const QString e = core::copiaFileSicura(fifo, target);
    // The thread uses `bytes` and `fifo` by reference and must be joined before it is destroyed,
    // or the program terminates. Hence no ASSERT, which could return early, stands between its
    // start and this line.
    writer.join();
    EXPECT_EQ(e, QString());
    EXPECT_TRUE(read(target) == bytes);
}
