#include "core/distinta.h"

#include "core/datamodel.h"
#include "core/starchivio.h"
#include "core/usotabelle.h"
#include "platform/table/session.h"

namespace core {

namespace t = tabelle;
namespace f = campi;

namespace {

// A text field's value as stored: padded with blanks to the field's width.
QString comeMemorizzato(const tbl::Cursor &c, const QString &campo, const QString &testo)
{
    const int i = c.fieldIndex(campo);
    return testo.leftJustified(i >= 0 ? c.schema().at(i).length : 0, QLatin1Char(' '));
}

} // namespace

QString piazzaPagamento(const QString &abi, const QString &cab)
{
    return QStringLiteral("ABI: ") + abi + QStringLiteral("  CAB: ") + cab;
}

text::Decimal totaleDistinta(const tbl::Cursor &righe)
{
    const int importo = righe.fieldIndex(f::cmbimporto);
    text::Decimal totale(0);
    for (int recno = 1; recno <= righe.recordCount(); ++recno)
        if (!righe.isDeletedAt(recno))
            totale = totale + righe.valueAt(recno, importo).toDecimal();
    return totale;
}

int preparaDistinta(tbl::Session &session, const QString &banca, const QDate &data)
{
    // One change: every bill presented has its line, and every line the
    // total of all of them, or nothing of the preparation is in the tables.
    tbl::Transaction tx(session);
    tbl::Cursor &cambiali = session.cursor(t::archcambiali);
    tbl::Cursor &righe = session.cursor(t::distinta);
    const int inpresent = cambiali.fieldIndex(f::inpresent), presentato = cambiali.fieldIndex(f::presentato);
    int numero = righe.count(true);
    int aggiunte = 0;
    for (int recno = 1; recno <= cambiali.recordCount(); ++recno) {
        if (cambiali.isDeletedAt(recno) || !cambiali.valueAt(recno, inpresent).toBool())
            continue;
        cambiali.setAt(recno, presentato, text::Value(true));
        cambiali.setAt(recno, inpresent, text::Value(false));
        cambiali.setAt(recno, cambiali.fieldIndex(f::datapresen), text::Value(data));
        cambiali.setAt(recno, cambiali.fieldIndex(f::bancainca), text::Value(banca));
        cambiali.commit();

        auto valore = [&](const QString &nome) { return cambiali.valueAt(recno, cambiali.fieldIndex(nome)); };
        righe.appendBlank();
        righe.set(f::numprogr, text::Value(text::Decimal(++numero)));
        righe.set(f::cmbimporto, valore(f::imp_cifre));
        righe.set(f::cmbpiazza,
                  text::Value(piazzaPagamento(comeMemorizzato(cambiali, f::abi, valore(f::abi).toText()),
                                              comeMemorizzato(cambiali, f::cab, valore(f::cab).toText()))));
        righe.set(f::cmbscadenz, valore(f::scadenza));
        righe.set(f::cmbdebitor, valore(f::deb_nome));
        righe.set(f::banca, text::Value(banca));
        righe.set(f::datapres, text::Value(data));
        righe.set(f::domcap, valore(f::dom_cap));
        righe.set(f::domcitta, valore(f::dom_citta));
        righe.commit();
        ++aggiunte;
    }
    scriviInOgniRiga(righe, f::sommaval, text::Value(totaleDistinta(righe)));
    tx.commit();
    return aggiunte;
}

void svuotaDistinta(tbl::Session &session)
{
    svuota(session.cursor(t::distinta), tbl::Buffering::Table);
}

bool segnaPerDistinta(tbl::Cursor &cambiale, bool segnata)
{
    if (cambiale.eof() || cambiale.get(f::presentato).toBool())
        return false;
    cambiale.set(f::inpresent, text::Value(segnata));
    cambiale.commit();
    return true;
}

void annullaPresentazione(tbl::Cursor &cambiale)
{
    tbl::Transaction tx(cambiale.session());
    cambiale.set(f::presentato, text::Value(false));
    cambiale.set(f::inpresent, text::Value(true));
    cambiale.set(f::bancainca, text::Value(QString()));
    cambiale.set(f::datapresen, text::Value(QDate()));
    cambiale.commit();
    tx.commit();
}

} // namespace core
