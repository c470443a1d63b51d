#pragma once
// A change of the bill record (`modulocambiale`) made on leaving one of its
// fields: the amount and its words, in both bill windows.
#include "platform/table/session.h"

#include <functional>

namespace core {

// Runs `passo` (which commits the bill record, maybe more than once) as one
// change of its own. A rollback drops what was pending in the record's
// buffer: when `passo` fails, the record is put back as the user typed it
// before the error goes on (putting it back adds no failure of its own).
// Inside a larger change (a plan's) the whole change goes back instead and
// nothing is put back.
void registraCambialeScritta(tbl::Session &s, const std::function<void()> &passo);

} // namespace core
