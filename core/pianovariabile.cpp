#include "core/pianovariabile.h"

#include "core/datamodel.h"
#include "core/piano.h"
#include "core/pianotabelle.h"
#include "platform/table/session.h"

namespace core {

using text::Decimal;

ConteggioRate conteggio_rate(int anni, int mesi, int periodo)
{
    ConteggioRate c;
    c.periodo = periodo;
    if (anni > 0) {
        c.rate = anni * (periodo == 2 ? 6 : periodo == 3 ? 4 : 12);
        return c;
    }
    if (mesi <= 0)
        return c;
    c.rate = mesi;
    if (periodo == 2) {
        if (mesi % 2 == 0) {
            c.rate = mesi / 2;
        } else {
            c.periodo = 1;
            c.avviso = QStringLiteral("Impossibile dividere in rate bimestrali");
        }
    } else if (periodo == 3) {
        if (mesi % 3 == 0) {
            c.rate = mesi / 3;
        } else {
            c.periodo = 1;
            c.avviso = QStringLiteral("Impossibile dividere in rate trimestrali");
        }
    }
    return c;
}

Decimal bollo_mutuo(const Decimal &capitale, const Decimal &tasso, int anni, int mesi, const Decimal &xmil)
{
    // Over months: (C + C x R x M / 2400) x xmil / 1000 =
    // C x (2400 + R x M) x xmil / 2 400 000, cut to its whole part exactly.
    const Decimal m(anni > 0 ? 12LL * anni : (long long)mesi);
    const Decimal num = capitale * (Decimal(2400) + tasso * m) * xmil;
    const Decimal den(2400000);
    Decimal q(Decimal::divide(num, den, 0).wholePart());
    // divide() rounds: step back where it rounded up past the value.
    if (q * den > num && !num.isNegative())
        q = q - Decimal(1);
    else if (q * den < num && num.isNegative())
        q = q + Decimal(1);
    return q;
}

ValoriMutuo valori_mutuo(const DatiMutuo &d)
{
    ValoriMutuo v;
    v.conteggio = conteggio_rate(d.anni, d.mesi, d.periodo);
    v.bollo = bollo_mutuo(d.capitale, d.tasso, d.anni, d.mesi, d.xmil);
    v.interessiPrima = interessi_giorni(d.capitale, d.tasso, d.giorni);
    const Decimal n(v.conteggio.rate);
    v.incasso = d.incasso * n;
    v.presentazione = d.presentazione * n;
    v.avviso = d.avviso * n;
    v.spese = v.bollo + v.incasso + v.presentazione + v.avviso;
    v.daAmmortizzare = v.spese + v.interessiPrima + d.capitale;
    return v;
}

void aaprova(tbl::Cursor &a)
{
    const int f = a.fieldIndex(campi::imprata);
    tbl::Transaction tx(a.session());
    for (int row = 2; row <= std::min(144, a.recordCount()); ++row) {
        a.setAt(row, f, Decimal(row <= 36 ? 815 : row <= 48 ? 1815 : 2315));
        a.commit();
    }
    tx.commit();
}

void aaprova01(tbl::Cursor &a)
{
    const int rows = a.recordCount();
    if (rows < 2)
        return;
    const int fCapitale = a.fieldIndex(campi::capitale);
    tbl::Transaction tx(a.session());
    if (rows > 2)
        piani::scomponiRate(a, 2, a.valueAt(1, fCapitale).toDecimal(), rows - 1);
    a.setAt(rows, fCapitale, Decimal(0));
    a.commit();
    tx.commit();
}

Decimal aaprova02(const tbl::Cursor &a)
{
    const int f = a.fieldIndex(campi::qinteres);
    Decimal somma(0);
    for (int row = 2; row <= a.recordCount(); ++row)
        somma = somma + a.valueAt(row, f).toDecimal();
    return somma;
}

} // namespace core
