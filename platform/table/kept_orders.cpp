/*
 * Holds built orders in one process-wide map, keyed by clean path and field. keepOrder stores an
 * order with the stamp its caller took; keptOrder stats the file again and hands the order out
 * only while stamp and record count match. g_lock guards the map, and g_count mirrors its size.
 */
#include "platform/table/kept_orders.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace tbl::detail {

namespace {

struct Kept {
    QString fileName;   // of the path, for a quick test of a write's path
    FileStamp stamp;
    int records = 0;
    std::shared_ptr<const Order> order;
};

// By file (absolute, clean path) and field. A few entries at most: the
// orders holdsKeyBetween asks for.
std::mutex g_lock;
// Read without g_lock, so that a write while nothing is kept costs one load.
std::atomic<int> g_count{0};
std::map<std::pair<QString, int>, Kept> &kept()
{
    static std::map<std::pair<QString, int>, Kept> m;
    return m;
}

QString cleanPath(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

FileStamp stampOf(const QString &path)
{
    FileStamp s;
    struct stat st {};
    // The stamp stays not valid: keepOrder refuses it, and in keptOrder it equals no kept stamp.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.valid = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

void keepOrder(const QString &path, int field, int records, const FileStamp &stamp, std::shared_ptr<const Order> order)
{
    if (!stamp.valid || !order || !order->built())
        return;
    const QString clean = cleanPath(path);
    std::lock_guard<std::mutex> g(g_lock);
    kept()[{clean, field}] = Kept{QFileInfo(clean).fileName(), stamp, records, std::move(order)};
    g_count = int(kept().size());
}

std::shared_ptr<const Order> keptOrder(const QString &path, int field, int records)
{
    const QString clean = cleanPath(path);
    std::lock_guard<std::mutex> g(g_lock);
    auto it = kept().find({clean, field});
    if (it == kept().end())
        return nullptr;
    // A stale entry goes at once; an order handed out earlier lives on through its holder's
    // shared_ptr.
    if (it->second.records != records || !(it->second.stamp == stampOf(clean))) {
        kept().erase(it);
        g_count = int(kept().size());
        return nullptr;
    }
    return it->second.order;
}

void forgetKeptOrders(const QString &path)
{
    if (g_count.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> g(g_lock);
    QString clean;
    for (auto it = kept().begin(); it != kept().end();) {
        // A first sieve that spares cleanPath for other names: a write to xrighe.dbf passes it for
        // a kept righe.dbf, and the exact comparison then rejects it.
        if (path.endsWith(it->second.fileName, Qt::CaseInsensitive)) {
            if (clean.isEmpty())
                clean = cleanPath(path);
            if (it->first.first == clean) {
                it = kept().erase(it);
                continue;
            }
        }
        ++it;
    }
    g_count = int(kept().size());
}

} // namespace tbl::detail
