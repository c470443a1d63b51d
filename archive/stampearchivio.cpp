#include "archive/stampearchivio.h"

#include "core/archiviazione.h"
#include "core/datamodel.h"
#include "platform/text/picture.h"

#include <algorithm>

namespace archive {

namespace t = core::tabelle;
namespace f = core::campi;

QString totaleTesto(const text::Decimal &totale)
{
    return text::formatPicture(totale, QStringLiteral("999999999.99"));
}

namespace {

// Empties `lavoro`, then appends one row per bill of the archive that
// `scelta` passes, filled by `copia`; returns the total of the amounts.
template <typename Copia>
text::Decimal riempi(tbl::Session &session, const QString &lavoro, const tbl::Filter &scelta, Copia copia)
{
    tbl::Cursor &archivio = session.cursor(t::archcambiali);
    tbl::Cursor &w = session.cursor(lavoro);
    w.zap();
    const int importo = archivio.fieldIndex(f::imp_cifre);
    text::Decimal totale(0);
    for (int recno = 1; recno <= archivio.recordCount(); ++recno) {
        if (archivio.isDeletedAt(recno) || !scelta(tbl::RowView(archivio, recno)))
            continue;
        w.appendBlank();
        copia(w, archivio, recno);
        totale = totale + archivio.valueAt(recno, importo).toDecimal();
    }
    w.commit();
    return totale;
}

} // namespace

void chiudiAperte(tbl::Session &session, QStringList &aperte)
{
    for (const QString &nome : aperte)
        if (session.isOpen(nome))
            session.close(nome);
    aperte.clear();
}

void scriviInOgniRiga(tbl::Cursor &w, const QString &campo, const text::Value &valore)
{
    const int field = w.fieldIndex(campo);
    for (int recno = 1; recno <= w.recordCount(); ++recno)
        w.setAt(recno, field, valore);
    w.commit();
}

int riempiStarchivio(tbl::Session &session, const tbl::Filter &scelta)
{
    // The rows and their total in every row, as one change.
    tbl::Transaction tx(session);
    const text::Decimal totale =
        riempi(session, t::starchivio, scelta, [](tbl::Cursor &w, tbl::Cursor &archivio, int recno) {
            w.copyByName(archivio.recordAt(recno), archivio.schema());
        });
    tbl::Cursor &w = session.cursor(t::starchivio);
    scriviInOgniRiga(w, f::riserva02, text::Value(totaleTesto(totale)));
    tx.commit();
    w.goTop();
    return w.recordCount();
}

int riempiStascadenze(tbl::Session &session, const tbl::Filter &scelta)
{
    tbl::Transaction tx(session);
    const text::Decimal totale =
        riempi(session, t::stascadenze, scelta, [](tbl::Cursor &w, tbl::Cursor &archivio, int recno) {
            for (const QString &campo : {f::deb_nome, f::beneficiar, f::scadenza, f::imp_cifre})
                w.set(campo, archivio.valueAt(recno, archivio.fieldIndex(campo)));
        });
    tbl::Cursor &w = session.cursor(t::stascadenze);
    scriviInOgniRiga(w, f::riserva01, text::Value(totale));
    tx.commit();
    w.goTop();
    return w.recordCount();
}

tbl::Filter chiaveSerie(const tbl::Cursor &archcambiali, const QString &beneficiar, const QString &deb_nome,
                        const QDateTime &codicecamb)
{
    const int fb = archcambiali.fieldIndex(f::beneficiar), fd = archcambiali.fieldIndex(f::deb_nome),
              fc = archcambiali.fieldIndex(f::codicecamb);
    const QDateTime chiave = core::alSecondo(codicecamb);
    const tbl::Session *s = &archcambiali.session();
    // Date-times are stored to the second, so the key compares as it is read.
    return [=](const tbl::RowView &r) {
        return r[fc].toDateTime() == chiave && s->textEquals(r[fd].toText(), deb_nome)
               && s->textEquals(r[fb].toText(), beneficiar);
    };
}

tbl::Filter mostraSerie(tbl::Session &session, QString &beneficiar, QString &deb_nome, QDateTime &codicecamb)
{
    const tbl::Cursor &serie = session.cursor(t::archbendeb);
    beneficiar = serie.get(f::beneficiar).toText();
    deb_nome = serie.get(f::deb_nome).toText();
    codicecamb = serie.get(f::codicecamb).toDateTime();
    tbl::Cursor &cambiali = session.cursor(t::archcambiali);
    tbl::Filter filtro = chiaveSerie(cambiali, beneficiar, deb_nome, codicecamb);
    cambiali.setFilter(filtro);
    return filtro;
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
        archcambiali.goBottom();
        if (!archcambiali.eof())
            archcambiali.skip(1);
        return;
    }
    archcambiali.go(*std::min_element(righe.begin(), righe.end()));
}

tbl::Filter scadenzaNelMese(const tbl::Cursor &archcambiali, int mese, int anno)
{
    const int fs = archcambiali.fieldIndex(f::scadenza);
    return [=](const tbl::RowView &r) {
        const QDate d = r[fs].toDate();
        return d.isValid() && d.month() == mese && d.year() == anno;
    };
}

tbl::Filter cambialiDelDebitore(const tbl::Cursor &archcambiali, const QString &nome, const QString &codiceFiscale)
{
    const int fn = archcambiali.fieldIndex(f::deb_nome), fc = archcambiali.fieldIndex(f::deb_cf);
    const tbl::Session *s = &archcambiali.session();
    return [=](const tbl::RowView &r) {
        return s->textEquals(r[fn].toText().trimmed().toUpper(), nome)
               && s->textEquals(r[fc].toText().trimmed().toUpper(), codiceFiscale);
    };
}

} // namespace archive
