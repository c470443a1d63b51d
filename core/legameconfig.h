#pragma once
// The settings of `config`, one per record addressed by its number
// (core::config::k...): the number `stato` and, for some, a text `descriz`
// written together with it. Read and written by record number, whatever the
// current row, and committed at once.
#include "platform/forms/binding.h"

#include <QString>
#include <memory>
#include <optional>

namespace core {

struct LegameConfig {
    int recno = 0;
    std::optional<QString> descrizAcceso;    // written with stato 1 (nullopt: leave descriz alone)
    std::optional<QString> descrizSpento;   // written with stato 0

    int leggiStato() const;               // 0 while `config` is not open or the record is missing
    // Writes stato (and descriz when given) into the record and commits
    // `config` at once. Throws tbl::TableError.
    void scriviStato(int stato) const;
};

// A `config` record for a check box or an option group to be bound to.
std::shared_ptr<const forms::ValueBinding> legameConfig(int recno, std::optional<QString> descrizAcceso = std::nullopt,
                                                        std::optional<QString> descrizSpento = std::nullopt);

} // namespace core
