/*
 * Turns a payment schedule into table rows and the rows back into a summary. Reading and
 * recomputing both follow the record numbers that visibleRecnos(true) gives, and ricalcola_serie
 * ends in riepilogo_serie, so its total comes from the rows as stored. The record layout is
 * checked before rows are converted to or from RigaScadenza.
 */
#include "core/serie.h"

#include "core/datamodel.h"
#include "core/importo_lettere.h"

namespace core {

using text::Decimal;

void scrivi_serie(tbl::Cursor &series, const SerieScadenze &serie, const Decimal &importo, const QString &parole)
{
    verificaTracciato<RigaScadenza>(series);
    tbl::Transaction tx(series.session());
    series.empty();
    for (int n = 1; n <= serie.rate; ++n) {
        RigaScadenza r;
        r.nr_mod = Decimal(n);
        // Bills count from 1 and dates from 0, so bill 3 takes entry 2; `rate` must not exceed the
        // number of dates.
        r.data_scad = serie.scadenze.at(n - 1);
        r.importo = importo;
        r.implett = parole;
        series.append(r.record());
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
    verificaTracciato<RigaScadenza>(series);
    r.totale = Decimal(0);
    for (int row : rows) {
        const RigaScadenza s = RigaScadenza::daRecord(series.recordAt(row));
        // A series of one row meets both tests and fills both fields.
        if (row == rows.front())
            r.primoImporto = s.importo;
        if (row == rows.back())
            r.ultimoNumero = s.nr_mod;
        r.scadenze << s.data_scad;
        r.totale = r.totale + s.importo;
    }
    return r;
}

std::optional<QString> paroleImporto(const Decimal &importo)
{
    return importo_lettere(importo);
}

Decimal ricalcola_serie(tbl::Cursor &series, const ParoleImporto &parole)
{
    verificaTracciato<RigaScadenza>(series);
    tbl::Transaction tx(series.session());
    for (int row : series.visibleRecnos(true)) {
        RigaScadenza r = RigaScadenza::daRecord(series.recordAt(row));
        std::optional<QString> words = parole(r.importo);
        if (!words) {
            r.importo = Decimal(0);
            words = QString();
        }
        r.implett = *words;
        series.copyByPositionAt(row, r.record());
        series.commit();
    }
    tx.commit();
    // Summed after the rewrite, so a zeroed amount counts as 0: with lettere_vecchie, 180,00 and
    // 101.000,00 give 180,00.
    return riepilogo_serie(series).totale;
}

} // namespace core
