#pragma once
// Tables in a temporary folder, opened in a session of their own that the
// kit's controls use for as long as the object lives: the fixture of tests of
// bound controls.
#include "platform/forms/binding.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QTemporaryDir>

namespace forms::testing {

struct TempTables {
    QTemporaryDir dir;
    tbl::Session session;
    TempTables()
    {
        session.settings().defaultFolder = dir.path();
        session.settings().defaultMode = tbl::OpenMode::Shared;
        forms::setSession(&session);
    }
    ~TempTables()
    {
        session.closeAll();
        forms::setSession(nullptr);
    }
    QString path(const QString &f) const { return QDir(dir.path()).filePath(f); }
    void make(const QString &file, const tbl::Schema &schema, const QList<tbl::Record> &rows)
    {
        auto f = tbl::DbfFile::create(path(file), schema);
        for (const tbl::Record &r : rows)
            f->append(r);
    }
    // What another reader of the file sees: only committed values.
    Value onDisk(const QString &file, int recno, const QString &field) const
    {
        auto f = tbl::DbfFile::open(path(file), tbl::OpenOptions{.lock = tbl::LockMode::Shared, .readOnly = true});
        return f->readField(recno, f->schema().indexOf(field));
    }
};

} // namespace forms::testing
