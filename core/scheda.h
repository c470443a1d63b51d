#pragma once
// The debtor card: the card work table `staclieana` filled from the current
// debtor of `clieana` for the layout `staclieana`.
//
// Row 1 holds the debtor (the fields of `clieana` copied by name, but the
// notes), `riserva03` the VAT number, `riserva04` the code and `riserva05`
// notes line 1; row k holds only notes line k. Lines under 2 characters are
// blank, the others trimmed. The notes lines pass through the slots `d_lav`
// of the globals (500 of them); lines past the slots still print, straight
// from the notes.
#include <QStringList>

namespace tbl { class Cursor; class Session; }

namespace core {

// The notes of a card broken into lines of at most `larghezza` characters:
// a line break ends a line, a longer line wraps at the last blank that
// lets it fit, and a word longer than a line is cut. Empty notes give no
// line.
QStringList righeNote(const QString &note, int larghezza = 90);

// Fills `staclieana` with the card of the current row of `clienti` (which
// must have one): the slots of `d_lav` blanked and filled, the table opened
// exclusively (closed first when it is open), emptied and written as one
// change, and closed again whatever happens.
void preparaScheda(tbl::Session &session, const tbl::Cursor &clienti);

} // namespace core
