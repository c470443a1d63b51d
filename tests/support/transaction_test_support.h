#pragma once
// Test support for the transactions of the windows: the bytes of a
// folder's table files, put back between runs; a change run on a file
// system that stops it at its n-th write (a crash: the program is gone from
// there on) or fails that write once (a full disk); and the next start,
// which plays back what a crash left.
#include "platform/forms/binding.h"
#include "platform/table/journal.h"
#include "platform/table/session.h"

#include "tests/support/faultyfiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace bill::testing {

// The table and memo files of `tables` (names without extension) in
// `folder`, as their bytes; a file that is missing is absent from the map.
struct FileTabelle {
    QMap<QString, QByteArray> file;
    bool operator==(const FileTabelle &) const = default;
};

inline FileTabelle fileTabelle(const QString &folder, const QStringList &tables)
{
    FileTabelle out;
    for (const QString &table : tables)
        for (const char *ext : {".dbf", ".fpt"}) {
            QFile f(QDir(folder).filePath(table + QString::fromLatin1(ext)));
            if (f.open(QIODevice::ReadOnly))
                out.file.insert(table + QString::fromLatin1(ext), f.readAll());
        }
    return out;
}

// Writes the files back as they were taken (the session must hold none of
// them), and removes any journal left in the folder.
inline void rimettiFile(const QString &folder, const FileTabelle &files)
{
    for (auto it = files.file.begin(); it != files.file.end(); ++it) {
        QFile f(QDir(folder).filePath(it.key()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << it.key().toStdString();
        ASSERT_EQ(f.write(it.value()), it.value().size());
    }
    QFile::remove(tbl::Journal::pathIn(folder));
}

// Which files differ between two states, for the failure messages.
inline std::string differenze(const FileTabelle &a, const FileTabelle &b)
{
    std::string out;
    for (auto it = a.file.begin(); it != a.file.end(); ++it)
        if (b.file.value(it.key()) != it.value())
            out += it.key().toStdString() + " ";
    return out;
}

// The writes `change` makes to the files under `folder` (counted, not stopped).
inline long scrittureDi(const QString &folder, const std::function<void()> &change)
{
    testing_support::FaultyFiles fs(folder);
    tbl::io::UseFileSystem use(fs);
    change();
    return fs.calls();
}

// Runs `change` stopped at its n-th write under `folder`, as a kill would
// stop it; then `muori` lets the program go (windows destroyed, the
// session's tables closed) with nothing it does reaching the disk any
// more, the real file system comes back, and the journal left behind is
// played back as the next start does. Returns whether the stop came (false:
// the change made fewer than n writes).
inline bool fermataAllaScrittura(const QString &folder, long n, const std::function<void()> &change,
                                 const std::function<void()> &muori)
{
    testing_support::FaultyFiles fs(folder);
    {
        tbl::io::UseFileSystem use(fs);
        fs.crashAt(n);
        try {
            change();
        } catch (const testing_support::SimulatedCrash &) {
        }
        try {
            muori();
        } catch (...) {
        }
        forms::session().abandon();
    }
    tbl::recoverTransactions(folder);
    return fs.triggered();
}

// Runs `change` with its n-th write under `folder` failing once (the
// writes after it go through), as a full disk would; returns the error
// text, empty when the change went through.
inline QString falliscaAllaScrittura(const QString &folder, long n, const std::function<void()> &change)
{
    testing_support::FaultyFiles fs(folder);
    tbl::io::UseFileSystem use(fs);
    fs.failAt(n);
    try {
        change();
    } catch (const tbl::TableError &e) {
        return e.message();
    }
    return fs.triggered() ? QStringLiteral("(nessun errore)") : QString();
}

} // namespace bill::testing
