#pragma once
// A program folder as the disk holds it, for tests that compare it before
// and after a change cut off at some write: every row of a table with its
// deleted mark, and the bytes of every file of the folder.
#include "core/avvio.h"
#include "platform/table/dbf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <gtest/gtest.h>

namespace testing_support {

// Every row of a table as the file holds it, deleted ones with their mark.
struct Righe {
    QList<tbl::Record> valori;
    QList<bool> cancellate;
    bool operator==(const Righe &) const = default;
};

inline Righe righe(const QString &folder, const QString &table)
{
    auto file = tbl::DbfFile::open(QDir(folder).filePath(table + QStringLiteral(".dbf")),
                                   {.lock = tbl::LockMode::Shared, .readOnly = true});
    Righe out;
    for (int r = 1; r <= file->recordCount(); ++r) {
        out.valori << file->read(r);
        out.cancellate << file->isDeleted(r);
    }
    return out;
}

// The bytes of every file of the folder itself (not its subfolders), by
// name, but the program's lock.
inline QMap<QString, QByteArray> fileDi(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QString &n : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (n == core::kLockFile)
            continue;
        QFile file(QDir(folder).filePath(n));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << n.toStdString();
        out.insert(n, file.readAll());
    }
    return out;
}

} // namespace testing_support
