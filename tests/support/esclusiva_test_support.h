#pragma once
// Set-up of tests that fill work tables by hand: a table opened under its own
// name for exclusive use and left open (a kept exclusive lease), as the
// windows hold their plan and series tables.
#include "platform/table/session.h"

#include <QString>

namespace testing_support {

inline tbl::Cursor &apriEsclusiva(tbl::Session &session, const QString &name)
{
    tbl::Lease l = tbl::Lease::exclusive(session, name, name);
    l.keep();
    return *l;
}

} // namespace testing_support
