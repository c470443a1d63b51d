#pragma once
// The registry hand-overs: what the debtor, bank and beneficiary registries
// hand back to a bill window through the globals (a ready flag and the
// values), and how the bill record's fields are filled from them when the
// window gets the focus again. Each writes the current row of the bill
// record (`modulocambiale`) and clears its ready flag; the values reach the
// file with the record's next commit.
#include "core/globals.h"
#include "platform/table/session.h"

namespace core {

// How much of the debtor registry's hand-over a window takes.
enum class ConsegnaDebitore {
    // The bill window: the debtor's code, name, tax code, address, town,
    // postcode, province and VAT number, and the guarantors and signatories
    // the registry was asked to fill in (their use flags then cleared).
    Completa,
    // The older bill window: the six debtor fields only (name, tax code,
    // address, town, postcode, province); the rest of the bill, and the
    // guarantors' use flags, stay as they are.
    SeiCampi,
};
void consegna_debitore(tbl::Cursor &bill, Globals &g, ConsegnaDebitore quanto = ConsegnaDebitore::Completa);

// The bank registry's: the domicile bank's code, name, ABI, CAB, town,
// postcode, province and town of the branch (`ris002`).
void consegna_domicilio(tbl::Cursor &bill, Globals &g);

// The beneficiary registry's: the beneficiary's code and name.
void consegna_beneficiario(tbl::Cursor &bill, Globals &g);

} // namespace core
