#include "core/serie.h"

#include "core/datamodel.h"
#include "core/importo_lettere.h"

namespace core {

using text::Decimal;

void scrivi_serie(tbl::Cursor &series, const SerieScadenze &serie, const Decimal &importo, const QString &parole)
{
    tbl::Transaction tx(series.session());
    series.zap();
    for (int n = 1; n <= serie.rate; ++n) {
        series.appendBlank();
        series.set(campi::nr_mod, Decimal(n));
        series.set(campi::data_scad, serie.scadenze.at(n - 1));
        series.set(campi::importo, importo);
        series.set(campi::implett, parole);
        series.commit();
    }
    tx.commit();
    series.goTop();
}

RiepilogoSerie riepilogo_serie(const tbl::Cursor &series)
{
    RiepilogoSerie r;
    const std::vector<int> rows = series.visibleRecnos(true);
    if (rows.empty())
        return r;
    const int fNr = series.fieldIndex(campi::nr_mod);
    const int fData = series.fieldIndex(campi::data_scad);
    const int fImporto = series.fieldIndex(campi::importo);
    r.primoImporto = series.valueAt(rows.front(), fImporto).toDecimal();
    r.ultimoNumero = series.valueAt(rows.back(), fNr).toDecimal();
    r.totale = Decimal(0);
    for (int row : rows) {
        r.scadenze << series.valueAt(row, fData).toDate();
        r.totale = r.totale + series.valueAt(row, fImporto).toDecimal();
    }
    return r;
}

std::optional<QString> paroleImporto(const Decimal &importo)
{
    return importo_lettere(importo);
}

Decimal ricalcola_serie(tbl::Cursor &series, const ParoleImporto &parole)
{
    const int fImporto = series.fieldIndex(campi::importo);
    const int fWords = series.fieldIndex(campi::implett);
    tbl::Transaction tx(series.session());
    for (int row : series.visibleRecnos(true)) {
        std::optional<QString> words = parole(series.valueAt(row, fImporto).toDecimal());
        if (!words) {
            series.setAt(row, fImporto, Decimal(0));
            words = QString();
        }
        series.setAt(row, fWords, *words);
        series.commit();
    }
    tx.commit();
    return riepilogo_serie(series).totale;
}

} // namespace core
