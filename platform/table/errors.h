#pragma once
// Errors of the table engine. Every failure is a TableError with an Italian
// message and a kind: the start-up restores a Damaged table from its backup,
// but never one that is merely Locked or unreadable for Permission.
#include "platform/text/error.h"

namespace tbl {

class TableError : public text::Error {
public:
    enum class Kind {
        Damaged,        // the file is not a sound table (or its memo file is)
        Missing,        // the file (or a memo file it needs) does not exist
        Locked,         // held by another user/process (exclusive or shared lock)
        Permission,     // the operating system refuses access
        ValueTooLarge,  // a value does not fit its field
        NotFound,       // no such field, alias, tag
        Usage,          // an operation that is not allowed in this state
        Unsupported,    // a sound file in a variant we cannot read (a code page we cannot decode)
        Io,             // any other input/output failure
    };
    TableError(Kind kind, const QString &message)
        : text::Error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace tbl
