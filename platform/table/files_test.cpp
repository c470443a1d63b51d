/*
 * Checks the name lookups and the replacing rename against real files in a temporary folder that
 * is filled afresh for each test. The fixture holds names differing only in case, so these tests
 * need a file system that tells "banche.dbf" from "Banche.DBF". Expected results are given as bare
 * names or as paths built by the fixture's path().
 */
#include "platform/table/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {

void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, not the test that called it. The file is closed on
    // return, so later reads see its content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QStringList names(QStringList paths)
{
    for (QString &p : paths)
        p = QFileInfo(p).fileName();
    // Sorting makes the comparison independent of the listing order. Capitals sort before small
    // letters: "CAMBIALI.DBF", "Cambiali.CDX", "cambiali.fpt".
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A folder as other programs leave it: one table in capitals beside its
// memo file in lower case, one name present in two spellings, a folder whose
// name looks like a table, and a hidden file.
class TableFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *n : {"CAMBIALI.DBF", "cambiali.fpt", "Cambiali.CDX", "banche.dbf", "Banche.DBF",
                              ".nascosta.dbf", "solo.dbf"})
            touch(path(n));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cartella.dbf")));
    }
    QString path(const char *name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

TEST_F(TableFiles, FindFileWhateverTheCase)
{
    struct Case {
        const char *asked;
        const char *found;   // empty: none
    } const cases[] = {
        {"CAMBIALI.DBF", "CAMBIALI.DBF"},   // exact
        {"cambiali.dbf", "CAMBIALI.DBF"},   // other case
        {"Cambiali.Fpt", "cambiali.fpt"},
        {"banche.dbf", "banche.dbf"},       // two spellings: the exact one wins
        {"Banche.DBF", "Banche.DBF"},
        {".NASCOSTA.DBF", ".nascosta.dbf"}, // hidden files count
        {"cartella.dbf", ""},               // a folder is not a file
        {"manca.dbf", ""},                  // missing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        const QString found = tbl::findFile(dir.path(), QLatin1String(c.asked));
        // An empty expected name means that the lookup must return an empty path.
        if (*c.found) {
            EXPECT_EQ(found, path(c.found));
        } else {
            EXPECT_TRUE(found.isEmpty()) << found.toStdString();
        }
    }
    // Only the folder named is searched.
    EXPECT_TRUE(tbl::findFile(QDir(dir.path()).filePath(QStringLiteral("cartella.dbf")), QStringLiteral("solo.dbf")).isEmpty());
}

TEST_F(TableFiles, CaseVariants)
{
    EXPECT_EQ(names(tbl::caseVariants(dir.path(), QStringLiteral("BANCHE.dbf"))),
              (QStringList{QStringLiteral("Banche.DBF"), QStringLiteral("banche.dbf")}));
    EXPECT_EQ(names(tbl::caseVariants(dir.path(), QStringLiteral("cambiali.dbf"))), QStringList{QStringLiteral("CAMBIALI.DBF")});
    EXPECT_TRUE(tbl::caseVariants(dir.path(), QStringLiteral("manca.dbf")).isEmpty());
    // The name matches an entry, but that entry is a folder and so does not count.
    EXPECT_TRUE(tbl::caseVariants(dir.path(), QStringLiteral("cartella.dbf")).isEmpty());
}

TEST_F(TableFiles, TheFilesOfATable)
{
    const QStringList files = tbl::tableFileSet(path("CAMBIALI.DBF"));
    ASSERT_FALSE(files.isEmpty());
    // The order is checked before names() sorts it away: the table itself must come first.
    EXPECT_EQ(files.first(), path("CAMBIALI.DBF"));
    EXPECT_EQ(names(files), (QStringList{QStringLiteral("CAMBIALI.DBF"), QStringLiteral("Cambiali.CDX"),
                                         QStringLiteral("cambiali.fpt")}));
    // A table with no index or memo file yields just its own path.
    EXPECT_EQ(tbl::tableFileSet(path("solo.dbf")), QStringList{path("solo.dbf")});
    // A memo file of the other kind counts as well.
    touch(path("SOLO.DBT"));
    EXPECT_EQ(names(tbl::tableFileSet(path("solo.dbf"))), (QStringList{QStringLiteral("SOLO.DBT"), QStringLiteral("solo.dbf")}));
}

TEST_F(TableFiles, RenameOverReplacesTheTarget)
{
    touch(path("nuovo.tmp"), "nuovo");
    // The target gets content of its own, so reading "nuovo" afterwards proves that it was
    // replaced.
    touch(path("solo.dbf"), "vecchio");
    QString error;
    ASSERT_TRUE(tbl::renameOver(path("nuovo.tmp"), path("solo.dbf"), &error));
    // The text stays empty because renameOver fills it only on failure.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("nuovo.tmp")));
    QFile f(path("solo.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("nuovo"));

    // Cleared first, so that the ENOENT below can come only from the failed rename.
    errno = 0;
    EXPECT_FALSE(tbl::renameOver(path("manca.tmp"), path("solo.dbf"), &error));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(error.isEmpty());
    // A rename whose source is missing must leave the existing target in place.
    EXPECT_TRUE(QFileInfo::exists(path("solo.dbf")));
}

} // namespace
