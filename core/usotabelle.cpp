/*
 * Takes table leases whose setup callback applies the tags, then any buffering, and ends a whole
 * list of them on demand.
 */
#include "core/usotabelle.h"

#include "core/avvio.h"

#include <utility>

namespace core {

tbl::Lease prendiTabella(tbl::Session &session, const QString &nome, tbl::OpenMode modo,
                         std::optional<tbl::Buffering> buffering)
{
    return tbl::Lease(session, nome, nome, modo, [buffering](tbl::Cursor &c) {
        applyModelTags(c);
        if (buffering)
            c.setBuffering(*buffering);
    });
}

void chiudiTabelle(tbl::Session &session, std::vector<tbl::Lease> &aperte)
{
    // The caller's list is emptied first, so it holds no leases even when a close throws partway
    // through the loop.
    std::vector<tbl::Lease> leases = std::exchange(aperte, {});
    for (tbl::Lease &l : leases) {
        if (session.isOpen(l.alias()))
            l.close();
        else
            l.keep();
    }
}

} // namespace core
