#pragma once
// Opening and creating layout files through the file layer, with the
// layouts' own memo extension (LayoutMemoExtension), so that the backup of
// tables and memo files passes layouts by and no layout memo ever clashes
// with the memo file of a table of the same name.
#include "platform/table/dbf.h"

#include <memory>

namespace report {

std::unique_ptr<tbl::DbfFile> openLayoutFile(const QString &path, tbl::OpenOptions options);
std::unique_ptr<tbl::DbfFile> createLayoutFile(const QString &path, const tbl::Schema &schema);

} // namespace report
