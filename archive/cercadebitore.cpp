#include "archive/cercadebitore.h"

#include "core/datamodel.h"
#include "platform/table/session.h"

namespace archive {

EsitoRicerca cercaDebitore(tbl::Session &session, const QString &testo)
{
    const QString cercato = testo.trimmed().toUpper();
    if (cercato.isEmpty())
        return EsitoRicerca::NonEseguita;
    tbl::Cursor &serie = session.cursor(core::tabelle::archbendeb);
    serie.clearFilter();
    serie.setOrder(core::indici::nomedeb);
    serie.goTop();
    // The key of `nomedeb` is the trimmed upper-case name, so a prefix seek
    // on it is "the name begins with the text"; whatever happens, exact
    // comparison is on afterwards.
    struct EsattoAllaFine {
        tbl::Settings &s;
        ~EsattoAllaFine() { s.exact = true; }
    } esatto{session.settings()};
    session.settings().exact = false;
    const bool trovata = serie.seek(text::Value(cercato), tbl::SeekMode::Setting);
    return trovata ? EsitoRicerca::Trovata : EsitoRicerca::NonTrovata;
}

} // namespace archive
