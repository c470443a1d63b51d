/*
 * Sets LayoutMemoExtension before calling tbl::DbfFile, so openLayoutFile overrides a caller's
 * memo extension but keeps the lock and readOnly, while createLayoutFile takes an exclusive lock.
 */
#include "platform/report/layoutfile.h"

#include "platform/report/layout.h"

namespace report {

std::unique_ptr<tbl::DbfFile> openLayoutFile(const QString &path, tbl::OpenOptions options)
{
    options.memoExtension = LayoutMemoExtension;
    return tbl::DbfFile::open(path, options);
}

std::unique_ptr<tbl::DbfFile> createLayoutFile(const QString &path, const tbl::Schema &schema)
{
    tbl::OpenOptions options;
    options.lock = tbl::LockMode::Exclusive;
    options.memoExtension = LayoutMemoExtension;
    return tbl::DbfFile::create(path, schema, options);
}

} // namespace report
