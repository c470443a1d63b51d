#pragma once
// "Cerca Debitore:", the debtor search of the archive windows (the archive,
// its printouts, the bordereau and the search window all run this one).
//
// The typed text, without leading and trailing blanks and in upper case, is
// looked up in the series table `archbendeb`: its filter goes, it is put in
// the order of the tag `nomedeb` (the debtor's name, trimmed, in upper case)
// and the first row in that order whose name begins with the text becomes
// current. A name shorter than the text does not match. The comparison is
// made with exact comparison of texts off, and exact comparison is left ON,
// program-wide, afterwards, found or not. Of several series of one debtor
// the one archived first is found (ties keep record order).
//
// An empty (or all-blank) text does nothing at all: the table, its order and
// the exact setting stay as they were.
#include <QString>

namespace tbl { class Session; }

namespace archive {

enum class EsitoRicerca {
    NonEseguita,   // nothing typed: nothing was done
    Trovata,       // the series found is the current row of `archbendeb`
    NonTrovata,    // `archbendeb` is at end of file: no series is current
};

// Throws what the table layer throws (`archbendeb` not open, no tag `nomedeb`).
EsitoRicerca cercaDebitore(tbl::Session &session, const QString &testo);

} // namespace archive
