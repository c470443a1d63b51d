/*
 * Builds the row filters that choose archived bills, and places the cursors of the lists. A filter
 * holds column positions and a pointer to the session, so it can outlive the call that made it but
 * not the session. Its text comparisons ask the session at each row, so they follow the exact
 * setting in force when the filter runs.
 */
#include "archive/stampearchivio.h"

#include "core/archiviazione.h"
#include "core/datamodel.h"

#include <algorithm>

namespace archive {

namespace t = core::tabelle;
namespace f = core::campi;

tbl::Filter chiaveSerie(const tbl::Cursor &archcambiali, const QString &beneficiar, const QString &deb_nome,
                        const QDateTime &codicecamb)
{
    const int fb = archcambiali.fieldIndex(f::beneficiar), fd = archcambiali.fieldIndex(f::deb_nome),
              fc = archcambiali.fieldIndex(f::codicecamb);
    const QDateTime chiave = core::alSecondo(codicecamb);
    const tbl::Session *s = &archcambiali.session();
    // Date-times are stored to the second, so the key compares as it is read.
    return [=](const tbl::RowView &r) {
        // The date-time is tested first, so texts are compared only for rows of the same print
        // run.
        return r[fc].toDateTime() == chiave && s->textEquals(r[fd].toText(), deb_nome)
               && s->textEquals(r[fb].toText(), beneficiar);
    };
}

tbl::Filter filtraSerie(tbl::Cursor &archcambiali, const QString &beneficiar, const QString &deb_nome,
                        const QDateTime &codicecamb)
{
    tbl::Filter filtro = chiaveSerie(archcambiali, beneficiar, deb_nome, codicecamb);
    // The lookup key is reduced to the second just as inside the filter; if the two differed,
    // bills could be missed.
    archcambiali.setFilter(filtro, archcambiali.fieldIndex(f::codicecamb), text::Value(core::alSecondo(codicecamb)));
    return filtro;
}

tbl::Filter mostraSerie(tbl::Session &session, QString &beneficiar, QString &deb_nome, QDateTime &codicecamb)
{
    const core::TestataSerie testata = core::rigaCorrente<core::TestataSerie>(session.cursor(t::archbendeb));
    beneficiar = testata.beneficiar;
    deb_nome = testata.deb_nome;
    codicecamb = testata.codicecamb;
    tbl::Cursor &cambiali = session.cursor(t::archcambiali);
    return filtraSerie(cambiali, beneficiar, deb_nome, codicecamb);
}

bool ordinaElencoSerie(tbl::Session &session, int colonna)
{
    tbl::Cursor &serie = session.cursor(t::archbendeb);
    if (colonna == 0)
        serie.setOrder(core::indici::benef);
    else if (colonna == 1)
        serie.setOrder(core::indici::nomedeb);
    else
        return false;
    serie.goTop();
    return true;
}

void primaCambiale(tbl::Cursor &archcambiali)
{
    const std::vector<int> &righe = archcambiali.visibleRows();
    if (righe.empty()) {
        // Stepping past the last row reaches end of file; a table already there is not moved
        // further.
        archcambiali.goBottom();
        if (!archcambiali.eof())
            archcambiali.skip(1);
        return;
    }
    // The visible rows may follow an index, so the lowest number is sought: of 5, 2 and 9, record
    // 2 becomes current.
    archcambiali.go(*std::min_element(righe.begin(), righe.end()));
}

tbl::Filter scadenzaNelMese(const tbl::Cursor &archcambiali, int mese, int anno)
{
    const int fs = archcambiali.fieldIndex(f::scadenza);
    return [=](const tbl::RowView &r) {
        const QDate d = r[fs].toDate();
        // For 3 and 2024, 31 March 2024 passes and 15 March 2025 does not; a blank due date never
        // passes.
        return d.isValid() && d.month() == mese && d.year() == anno;
    };
}

tbl::Filter cambialiDelDebitore(const tbl::Cursor &archcambiali, const QString &nome, const QString &codiceFiscale)
{
    const int fn = archcambiali.fieldIndex(f::deb_nome), fc = archcambiali.fieldIndex(f::deb_cf);
    const tbl::Session *s = &archcambiali.session();
    return [=](const tbl::RowView &r) {
        // Only the row's side is normalised, so `nome` and `codiceFiscale` must arrive trimmed and
        // in upper case.
        return s->textEquals(r[fn].toText().trimmed().toUpper(), nome)
               && s->textEquals(r[fc].toText().trimmed().toUpper(), codiceFiscale);
    };
}

} // namespace archive
