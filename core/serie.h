#pragma once
// The series table (`scadenze`): one row per bill of the series with its
// number, due date, amount and amount in words. The bill window builds and
// recomputes it through these routines and shows what they return, so the
// table work stays out of the window's handlers. Each routine that writes
// the table writes all its rows in one transaction of the session.
#include "core/scadenze.h"
#include "platform/table/session.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace core {

// Empties the series table and writes one row per due date of `serie`, each
// with `importo` and `parole` (the words shown for the bill's amount), then
// goes to the first row. The table must be open for exclusive use.
void scrivi_serie(tbl::Cursor &series, const SerieScadenze &serie, const text::Decimal &importo,
                  const QString &parole);

// What the series holds, read back into the bill window's fields.
struct RiepilogoSerie {
    QList<QDate> scadenze;          // one per row, in row order
    text::Decimal primoImporto;     // the first row's amount
    text::Decimal ultimoNumero;     // the last row's `nr_mod`
    text::Decimal totale;           // the sum of the amounts

    bool vuota() const { return scadenze.isEmpty(); }
};
RiepilogoSerie riepilogo_serie(const tbl::Cursor &series);

// The words of an amount as a bill window writes them; nullopt where the
// window has no words for it.
using ParoleImporto = std::function<std::optional<QString>(const text::Decimal &)>;
// importo_lettere, which has words for every amount: the bill window's.
std::optional<QString> paroleImporto(const text::Decimal &importo);

// Rewrites every row's words from its own amount with `parole` (after
// amounts were edited row by row) and returns the series' total. A row
// whose amount has no words (the older window's, see lettere_vecchie) is
// not taken: its amount becomes 0 and its words empty.
text::Decimal ricalcola_serie(tbl::Cursor &series, const ParoleImporto &parole = paroleImporto);

// When an amount edit in the series grid is ended, the words and the total
// are redone once. The grid tells the end of an edit twice: the cell's edit
// committed (Enter, Tab, a click elsewhere) and the cell losing the focus
// (Tab, a click elsewhere, the focus leaving the grid). Tab reports the lost
// focus first, from inside the end of the edit, and the commit right after;
// Enter reports only the commit and leaves the cell current. A second
// recompute of the same edit would be a second transaction, which would run
// again after the first failed (and rolled back) and write the amount the
// failure should have left unsaved. The rule, both bill windows:
// - the cell's editor hands its value over (`valoreScritto`, before either
//   hook);
// - a lost focus right after it is that edit's end: it recomputes, and the
//   commit that follows is skipped whatever the recompute did;
// - otherwise a commit recomputes (Enter); the lost focus after it
//   recomputes only when the series holds an unsaved change since;
// - any other lost focus recomputes, as leaving the amount cell always did.
// `inSospeso` is whether the series has pending changes at that moment.
class FineModificaSerie {
public:
    void valoreScritto()
    {
        m_editore = true;
        m_fattaAllaPerdita = false;
    }
    bool allaPerditaFuoco(bool inSospeso)
    {
        const bool editore = m_editore, dopoConferma = m_dopoConferma;
        m_editore = false;
        m_dopoConferma = false;
        m_fattaAllaPerdita = editore;
        return editore || inSospeso || !dopoConferma;
    }
    bool allaConferma()
    {
        m_editore = false;
        if (m_fattaAllaPerdita) {
            m_fattaAllaPerdita = false;
            return false;
        }
        m_dopoConferma = true;
        return true;
    }

private:
    bool m_editore = false;            // an editor has just handed its value over
    bool m_fattaAllaPerdita = false;   // that edit's lost focus has recomputed
    bool m_dopoConferma = false;       // the last recompute was a commit's
};

} // namespace core
