#pragma once
// The settings of `config`, one per record addressed by its number
// (core::config::k...): the number `stato` and, for some, a text `descriz`
// written together with it. Read and written by record number, whatever the
// current row, and committed at once, in the session the windows share
// (tbl::Session::current) or the one given.
#include <QString>
#include <optional>

namespace tbl { class Session; }

namespace core {

struct LegameConfig {
    int recno = 0;
    std::optional<QString> descrizAcceso;    // written with stato 1 (nullopt: leave descriz alone)
    std::optional<QString> descrizSpento;   // written with stato 0

    // 0 while `config` is not open or the record is missing.
    int leggiStato() const;
    int leggiStato(tbl::Session &session) const;
    // Writes stato (and descriz when given) into the record and commits
    // `config` at once. Throws tbl::TableError (NotFound while `config` is
    // not open or the record or a field is missing).
    void scriviStato(int stato) const;
    void scriviStato(tbl::Session &session, int stato) const;
};

} // namespace core
