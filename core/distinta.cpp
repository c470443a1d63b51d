/*
 * Carries archived bills through marking, presentation and its undoing, and writes the bordereau
 * lines and their total. Each change reads a whole row into a typed record, alters it and writes
 * it back by position, which is why the layout is verified before the first read. preparaDistinta
 * walks record numbers from 1, while segnaPerDistinta and annullaPresentazione act on the cursor's
 * current row.
 */
#include "core/distinta.h"

#include "core/datamodel.h"
#include "core/starchivio.h"
#include "platform/table/session.h"

namespace core {

namespace t = tabelle;
namespace f = campi;

namespace {

// A text field's value as stored: padded with blanks to the field's width.
QString comeMemorizzato(const tbl::Cursor &c, const QString &campo, const QString &testo)
{
    const int i = c.fieldIndex(campo);
    // Longer text is not cut, and an unknown field gives width 0, which leaves the text as it is.
    return testo.leftJustified(i >= 0 ? c.schema().at(i).length : 0, QLatin1Char(' '));
}

} // namespace

QString piazzaPagamento(const QString &abi, const QString &cab)
{
    // Adds no padding itself: with codes already 8 wide the result is 28 characters.
    return QStringLiteral("ABI: ") + abi + QStringLiteral("  CAB: ") + cab;
}

text::Decimal totaleDistinta(const tbl::Cursor &righe)
{
    verificaTracciato<RigaDistinta>(righe);
    text::Decimal totale(0);
    for (int recno = 1; recno <= righe.recordCount(); ++recno)
        if (!righe.isDeletedAt(recno))
            totale = totale + RigaDistinta::daRecord(righe.recordAt(recno)).cmbimporto;
    return totale;
}

int preparaDistinta(tbl::Session &session, const QString &banca, const QDate &data)
{
    // One change: every bill presented has its line, and every line the
    // total of all of them, or nothing of the preparation is in the tables.
    tbl::Transaction tx(session);
    tbl::Cursor &cambiali = session.cursor(t::archcambiali);
    tbl::Cursor &righe = session.cursor(t::distinta);
    verificaTracciato<CambialeArchiviata>(cambiali);
    verificaTracciato<RigaDistinta>(righe);
    // Read once and then counted on here: with 3 rows the first new line is number 4.
    int numero = righe.count(true);
    int aggiunte = 0;
    for (int recno = 1; recno <= cambiali.recordCount(); ++recno) {
        if (cambiali.isDeletedAt(recno))
            continue;
        CambialeArchiviata c = CambialeArchiviata::daRecord(cambiali.recordAt(recno));
        if (!c.inpresent)
            continue;
        c.presentato = true;
        // Clearing the mark keeps a later preparation from adding the same bill again.
        c.inpresent = false;
        c.datapresen = data;
        c.bancainca = banca;
        cambiali.copyByPositionAt(recno, c.record());
        cambiali.commit();

        RigaDistinta r;
        r.numprogr = ++numero;
        r.cmbimporto = c.imp_cifre;
        r.cmbpiazza = piazzaPagamento(comeMemorizzato(cambiali, f::abi, c.abi), comeMemorizzato(cambiali, f::cab, c.cab));
        r.cmbscadenz = c.scadenza;
        r.cmbdebitor = c.deb_nome;
        r.banca = banca;
        r.datapres = data;
        r.domcap = c.dom_cap;
        r.domcitta = c.dom_citta;
        righe.append(r.record());
        righe.commit();
        ++aggiunte;
    }
    // Runs after the loop, so older lines get the new total too: a line of 100 and a new one of 50
    // both carry 150.
    scriviInOgniRiga(righe, f::sommaval, text::Value(totaleDistinta(righe)));
    tx.commit();
    return aggiunte;
}

void svuotaDistinta(tbl::Session &session)
{
    session.cursor(t::distinta).empty();
}

bool segnaPerDistinta(tbl::Cursor &cambiale, bool segnata)
{
    if (cambiale.eof())
        return false;
    verificaTracciato<CambialeArchiviata>(cambiale);
    CambialeArchiviata c = CambialeArchiviata::daRecord(cambiale.snapshot());
    // A presented bill must go through annullaPresentazione before its mark can change.
    if (c.presentato)
        return false;
    c.inpresent = segnata;
    cambiale.copyByPosition(c.record());
    cambiale.commit();
    return true;
}

void annullaPresentazione(tbl::Cursor &cambiale)
{
    verificaTracciato<CambialeArchiviata>(cambiale);
    tbl::Transaction tx(cambiale.session());
    // The caller stands on a presented bill first: the flags are written whatever they held
    // before.
    CambialeArchiviata c = CambialeArchiviata::daRecord(cambiale.snapshot());
    c.presentato = false;
    c.inpresent = true;
    c.bancainca = QString();
    c.datapresen = QDate();
    cambiale.copyByPosition(c.record());
    cambiale.commit();
    tx.commit();
}

} // namespace core
