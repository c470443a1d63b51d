#pragma once
// What the maintenance commands share: the session of the current folder
// (the program folder) and the report of a failure on standard error.
#include <QString>
#include <functional>

namespace tbl { class Session; }

namespace maintenance {

// Takes the program lock of the current folder (the program folder), plays
// back the journal of a change cut off there (tbl::recoverTransactions),
// sets the session up on it as the program does (its settings: default folder,
// exclusive default open mode, deleted rows hidden), runs `work` and
// returns the exit code: 0, or 1 after writing the error's message on
// standard error. A folder whose lock another process holds (the program
// running there) is refused before any table is opened.
int eseguiComando(const QString &name, const std::function<void(tbl::Session &)> &work);

} // namespace maintenance
