#pragma once
// Two steps every window of the archive and the registries takes with its
// tables, written once: the tables a window opened itself (and closes again,
// leaving those it found open to whoever opened them), and the emptying of a
// work table.
#include "platform/table/session.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace core {

// The tables one window (or one step) opened itself. A table found open is
// used as it is and never closed here: the window that opened it does that.
class TabelleAperte {
public:
    // Opens `nome` under its own name in `modo`, with its data-model tags,
    // when no table of that name is open, and notes it; `buffering`, when
    // given, is set on the table it opened. Returns whether it opened it.
    bool apri(tbl::Session &session, const QString &nome, tbl::OpenMode modo,
              std::optional<tbl::Buffering> buffering = std::nullopt);
    // Runs the opening steps `passi`; when one throws, the tables opened so
    // far are closed again and the error goes on: a window that failed to
    // open leaves nothing open behind it.
    void inApertura(tbl::Session &session, const std::function<void()> &passi);
    // Closes the tables it opened that are still open (storing their pending
    // rows) and forgets them.
    void chiudi(tbl::Session &session);

    bool contiene(const QString &nome) const { return m_nomi.contains(nome); }

private:
    QStringList m_nomi;
};

// Empties a work table (exclusive use): buffering off while it is emptied,
// which stores what was pending, then `poi` (the buffering it had, when not
// given).
void svuota(tbl::Cursor &tabella, std::optional<tbl::Buffering> poi = std::nullopt);

} // namespace core
