#pragma once
// Opening and creating layout files through the file layer, with the
// layouts' own memo extension (LayoutMemoExtension) wherever the file
// layer lets a caller name it.
#include "platform/table/dbf.h"

#include <memory>

namespace report {

std::unique_ptr<tbl::DbfFile> openLayoutFile(const QString &path, tbl::OpenOptions options);
std::unique_ptr<tbl::DbfFile> createLayoutFile(const QString &path, const tbl::Schema &schema);
// True when layout files get their own memo extension (the file layer can
// be told one); otherwise their memo files are the table layer's default.
bool layoutMemoHasOwnExtension();

} // namespace report
