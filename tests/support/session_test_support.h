#pragma once
// Helpers of the session tests: small tables written into a temporary folder.
#include "platform/table/session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tbl::testing {

inline Value dec(long long units, int scale) { return Value(Decimal::fromUnits(units, scale)); }

struct Tables {
    QTemporaryDir dir;
    Session session;

    Tables()
    {
        session.settings().defaultFolder = dir.path();
        session.settings().defaultMode = OpenMode::Shared;
    }

    QString path(const QString &file) const { return QDir(dir.path()).filePath(file); }

    // Writes `file` with `rows`; the rows whose numbers are in `deleted` are marked deleted.
    QString make(const QString &file, const Schema &schema, const QList<Record> &rows = {},
                 const QList<int> &deleted = {})
    {
        const QString p = path(file);
        auto f = DbfFile::create(p, schema);
        for (const Record &r : rows)
            f->append(r);
        for (int d : deleted)
            f->setDeleted(d, true);
        return p;
    }

    QByteArray bytes(const QString &file) const
    {
        QFile f(path(file));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    // The record count in the file's header.
    int headerCount(const QString &file) const
    {
        const QByteArray b = bytes(file);
        if (b.size() < 8)
            return -1;
        return int(quint8(b[4]) | (quint8(b[5]) << 8) | (quint8(b[6]) << 16) | (quint32(quint8(b[7])) << 24));
    }

    // The file as another user sees it: a second, shared open.
    std::unique_ptr<DbfFile> reader(const QString &file) const
    {
        return DbfFile::open(path(file), OpenOptions{.lock = LockMode::Shared, .readOnly = true});
    }
};

// Record numbers a scan visits.
inline std::vector<int> scanned(Cursor &c, bool ignoreFilter = false)
{
    std::vector<int> out;
    c.scan([&] { out.push_back(c.recno()); return true; }, ignoreFilter);
    return out;
}

} // namespace tbl::testing
