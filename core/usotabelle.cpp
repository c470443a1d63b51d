#include "core/usotabelle.h"

#include "core/avvio.h"

namespace core {

bool TabelleAperte::apri(tbl::Session &session, const QString &nome, tbl::OpenMode modo,
                         std::optional<tbl::Buffering> buffering)
{
    if (session.isOpen(nome))
        return false;
    tbl::Cursor &c = apriTabella(session, nome, nome, modo);
    m_nomi.append(nome);
    if (buffering)
        c.setBuffering(*buffering);
    return true;
}

void TabelleAperte::inApertura(tbl::Session &session, const std::function<void()> &passi)
{
    try {
        passi();
    } catch (...) {
        chiudi(session);
        throw;
    }
}

void TabelleAperte::chiudi(tbl::Session &session)
{
    const QStringList nomi = std::exchange(m_nomi, {});
    for (const QString &nome : nomi)
        if (session.isOpen(nome))
            session.close(nome);
}

void svuota(tbl::Cursor &tabella, std::optional<tbl::Buffering> poi)
{
    const tbl::Buffering dopo = poi.value_or(tabella.buffering());
    tabella.setBuffering(tbl::Buffering::None);
    tabella.zap();
    tabella.setBuffering(dopo);
}

} // namespace core
