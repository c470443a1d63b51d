#pragma once
// The lease every window of the archive takes on its tables, written once:
// a table opened for the length of a window or a step with its data-model
// tags (a table found open is used as it is and left to whoever opened it).
#include "platform/table/session.h"

#include <optional>
#include <vector>

namespace core {

// A lease of `nome` under its own name in `modo` (tbl::Lease): when no table
// of that name is open, it is opened with its data-model tags and, when
// given, `buffering`; a table found open is taken as it is, whatever mode and
// buffering it has. At the end of the lease what it opened is closed again.
tbl::Lease prendiTabella(tbl::Session &session, const QString &nome, tbl::OpenMode modo,
                         std::optional<tbl::Buffering> buffering = std::nullopt);

// Closes now what the leases opened that is still open (storing its pending
// rows; a failure to close goes on) and lets go of them all.
void chiudiTabelle(tbl::Session &session, std::vector<tbl::Lease> &aperte);

} // namespace core
