#pragma once
// The files of a table as they lie in a folder. Tables come from programs
// that never cared for letter case ("CAMBIALI.DBF" beside "cambiali.fpt"),
// so every lookup by name ignores it, preferring the exact spelling.
#include <QString>
#include <QStringList>

namespace tbl {

// The path of the file of `folder` named `name` apart from letter case: the
// exact name when that file exists, else the first entry that matches
// (hidden files included). Empty when there is none. An empty `folder` is the
// current folder.
QString findFile(const QString &folder, const QString &name);

// The paths of every file of `folder` named `name` in any letter case.
QStringList caseVariants(const QString &folder, const QString &name);

// Renames `from` onto `to`, replacing an existing `to` in one step: anyone
// opening `to` meets either the old file or the new one. On failure returns
// false with errno set and, when `error` is given, the system's reason.
bool renameOver(const QString &from, const QString &to, QString *error = nullptr);

// The files that make up the table at `tablePath`: the table file itself
// (first), then its index (.cdx) and memo files (.fpt, .dbt) of the same base
// name, in any letter case, those that exist.
QStringList tableFileSet(const QString &tablePath);

} // namespace tbl
