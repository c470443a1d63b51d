#pragma once
// Orders of one field kept across the close of a table, for the next open
// of the same file in this process: a table opened and closed around every
// use (the archive of series, at each print run) then does not read all its
// records again to find one key. An order is kept with the stamp of its
// file as it was closed (device, inode, size, modification and change
// times to the nanosecond) and given back only while the file still has
// that stamp: any write since, by this process or another, moves the
// change time, and a kept order of a file that changed is built afresh;
// every write of this process forgets the file's kept orders at once
// (forgetKeptOrders), and orders are kept only outside a transaction.
#include "platform/table/session_order.h"

#include <QString>

#include <memory>

namespace tbl::detail {

struct FileStamp {
    bool valid = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 modified = 0, changed = 0;   // nanoseconds
    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file at `path` now (not valid when it cannot be read).
FileStamp stampOf(const QString &path);

// Keeps `order` (a copy, built, on field `field` of `records` records) for
// the file at `path` with stamp `stamp`, in place of any kept before for
// that field of that file.
void keepOrder(const QString &path, int field, int records, const FileStamp &stamp, std::shared_ptr<const Order> order);
// The order kept for that field of that file, when the file still has the
// stamp it had and as many records; nullptr otherwise.
std::shared_ptr<const Order> keptOrder(const QString &path, int field, int records);
// Forgets the orders kept for the file at `path`: called before every write
// and truncation of a table file by this process, whatever its handle, so
// that this process's own writes never depend on the file's times.
void forgetKeptOrders(const QString &path);

} // namespace tbl::detail
