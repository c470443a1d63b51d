#include "core/sconto.h"

#include "core/datamodel.h"
#include "core/errors.h"
#include "core/piano.h"
#include "core/pianotabelle.h"
#include "platform/table/dbf.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

namespace core {

using text::Decimal;
using text::Value;

namespace {

// A value as the field of `sconto` named `field` stores it.
class Campi {
public:
    Campi() : m_schema(findTable(tabelle::sconto)->schema) {}

    Decimal numero(const QString &field, const Decimal &v) const
    {
        return tbl::DbfFile::storeValue(def(field), Value(v)).toDecimal();
    }
    int intero(const QString &field, long long v) const
    {
        return tbl::DbfFile::storeValue(def(field), Value(Decimal(v))).toInt();
    }

private:
    const tbl::FieldDef &def(const QString &field) const { return m_schema.at(m_schema.indexOf(field)); }
    const tbl::Schema &m_schema;
};

// a x 100 / b (a rate in percent) to the decimals of `field`; 0 when b is 0.
Decimal percentuale(const Campi &c, const QString &field, const Decimal &a, const Decimal &b, int base)
{
    if (b.isZero())
        return c.numero(field, Decimal(0));
    return c.numero(field, Decimal::divide(a * Decimal(base), b, 2));
}

// Exact: the window shows it with five decimals, the printout with four,
// each rounded once from the mean itself.
text::Rational media(const Decimal &somma, int termini)
{
    return termini == 0 ? text::Rational(0) : text::Rational(somma) / text::Rational(termini);
}

} // namespace

using piani::campo;

Sconto calcola_sconto(const DatiSconto &d)
{
    Sconto s;
    s.serie = genera_scadenze(d.primaScadenza, Decimal(d.rate), d.periodo, d.regola);
    if (!s.serie.ok() || !d.finanziamento.isValid())
        return s;

    const Campi c;
    // The count as typed: a count of 0 still gives one bill, over which the
    // other charges are shared; the residual debt starts from it as typed.
    const Decimal n(d.rate);
    const Decimal quote(d.rate == 0 ? 1 : d.rate);
    Decimal residuo = c.numero(campi::debitores, n * d.importo);

    int k = 0;
    for (const QDate &scadenza : s.serie.scadenze) {
        RigaSconto r;
        r.nrata = c.intero(campi::nrata, ++k);
        r.importo = c.numero(campi::importo, d.importo);
        r.inisconto = d.finanziamento;
        r.scadenza = scadenza;
        r.giorni = c.intero(campi::giorni, d.finanziamento.daysTo(scadenza));
        r.giornival = c.intero(campi::giornival, d.giorniValuta);
        r.giornitot = c.intero(campi::giornitot, (long long)r.giorni + r.giornival);
        r.speseinc = c.numero(campi::speseinc, d.speseIncasso);
        r.interessi = c.numero(campi::interessi,
                               core::interessi_giorni(r.importo, d.tan, r.giornitot).rounded(2));
        residuo = c.numero(campi::debitores, residuo - r.importo);
        r.debitores = residuo;
        // X / n + fee in one exact division: (X + fee x n) / n.
        r.spincealsp = c.numero(campi::spincealsp, Decimal::divide(d.altreSpese + r.speseinc * quote, quote, 2));
        r.intespese = c.numero(campi::intespese, r.interessi + r.spincealsp);
        r.nettoric = c.numero(campi::nettoric, r.importo - r.intespese);
        r.numeri = c.numero(campi::numeri, r.nettoric * Decimal(r.giornitot));
        r.tassomens = percentuale(c, campi::tassomens, r.intespese, r.numeri, 36500);
        s.righe.append(r);
    }

    // The yearly periods: a row closes one when it falls due in December or
    // is the last row; the sums of the period go on its closing row only.
    Decimal interessi(0), spese(0), numeri(0), intespese(0);
    for (int i = 0; i < s.righe.size(); ++i) {
        RigaSconto &r = s.righe[i];
        interessi = interessi + r.interessi;
        spese = spese + r.spincealsp;
        numeri = numeri + r.numeri;
        intespese = intespese + r.intespese;
        if (r.scadenza.month() == 12 || i + 1 == s.righe.size()) {
            r.intfinean = c.numero(campi::intfinean, interessi);
            r.speseanno = c.numero(campi::speseanno, spese);
            r.numfiann = c.numero(campi::numfiann, numeri);
            r.intspfiann = c.numero(campi::intspfiann, intespese);
            interessi = spese = numeri = intespese = Decimal(0);
            ++s.periodi;
        }
        if (r.intfinean > Decimal(0))
            r.tassoanno = percentuale(c, campi::tassoanno, r.intfinean, r.numfiann, 36500);
    }

    // The charge rate: the period's charges over the net proceeds received
    // in it, not weighted by days.
    Decimal ricevuto(0);
    for (int i = 0; i < s.righe.size(); ++i) {
        RigaSconto &r = s.righe[i];
        ricevuto = ricevuto + r.nettoric;
        bool fatto = false;
        if (r.scadenza.month() == 12 && r.speseanno > Decimal(0)) {
            r.tassooneri = percentuale(c, campi::tassooneri, r.speseanno, ricevuto, 100);
            ricevuto = Decimal(0);
            fatto = true;
        }
        if (i + 1 == s.righe.size() && !fatto)
            r.tassooneri = percentuale(c, campi::tassooneri, r.speseanno, ricevuto, 100);
    }

    Decimal sommaTaeg(0), sommaAnno(0);
    int nTaeg = 0, nAnno = 0;
    for (RigaSconto &r : s.righe) {
        if (r.tassoanno > Decimal(0))
            r.taeg = c.numero(campi::taeg, r.tassoanno + r.tassooneri);
        if (r.taeg > Decimal(0)) {
            sommaTaeg = sommaTaeg + r.taeg;
            ++nTaeg;
        }
        if (r.tassoanno > Decimal(0)) {
            sommaAnno = sommaAnno + r.tassoanno;
            ++nAnno;
        }
        s.totaleEffetti = s.totaleEffetti + r.importo;
        s.speseIncasso = s.speseIncasso + r.speseinc;
        s.totaleInteressi = s.totaleInteressi + r.interessi;
        s.ricavoNetto = s.ricavoNetto + r.nettoric;
    }
    s.teg = media(sommaTaeg, nTaeg);
    s.taeg = media(sommaAnno, nAnno);
    return s;
}

void scrivi_sconto(tbl::Cursor &t, const Sconto &s)
{
    verificaTracciato<RigaSconto>(t);
    tbl::Transaction tx(t.session());
    t.empty();
    for (const RigaSconto &r : s.righe) {
        t.append(r.record());
        t.commit();
    }
    tx.commit();
    if (t.recordCount() > 0)
        t.go(1);
}

QString stringaTassoSconto(const text::Rational &tasso, int width)
{
    const QString testo = text::formatPicture(tasso.rounded(4), QStringLiteral("999,999,999.9999"));
    const int libere = int(testo.size()) - width;
    if (libere > 0 && testo.left(libere).trimmed().isEmpty())
        return testo.mid(libere);
    if (libere > 0 || testo.contains(QLatin1Char('*')))
        throw ErroreCore(QStringLiteral("Il tasso %1 non entra nel campo della stampa").arg(testo.trimmed()));
    return testo;
}

void riempi_pianoammort_sconto(tbl::Cursor &pa, const tbl::Cursor &sconto, const RiepilogoSconto &r)
{
    verificaTracciato<RigaStampaPiano>(pa);
    verificaTracciato<RigaSconto>(sconto);
    const auto larghezza = [&pa](const QString &field) { return pa.schema().at(campo(pa, field)).length; };
    // The summary strings, the same in every row.
    RigaStampaPiano riepilogo;
    riepilogo.riserva02 = piani::stringaRiepilogo(r.totaleEffetti);
    riepilogo.riserva03 = piani::stringaRiepilogo(r.totaleInteressi);
    riepilogo.riserva04 = piani::stringaRiepilogo(Decimal(r.rate));
    riepilogo.riserva05 = piani::stringaRiepilogo(r.ricavoNetto);
    riepilogo.riserva06 = piani::stringaRiepilogo(r.speseIncasso);
    riepilogo.riserva07 = stringaTassoSconto(r.tan, larghezza(campi::riserva07));
    riepilogo.riserva08 = stringaTassoSconto(r.teg, larghezza(campi::riserva08));
    riepilogo.riserva09 = stringaTassoSconto(r.taeg, larghezza(campi::riserva09));
    riepilogo.avallo1nc = piani::stringaRiepilogo(r.importo);
    riepilogo.avallo1cf = piani::stringaRiepilogo(r.altreSpese);

    tbl::Transaction tx(pa.session());
    pa.empty();
    for (int recno : sconto.visibleRecnos(true)) {
        // The discount's own values in the plan columns.
        const RigaSconto s = RigaSconto::daRecord(sconto.recordAt(recno));
        RigaStampaPiano p = riepilogo;
        p.nrata = s.nrata;
        p.capitale = s.debitores;
        p.tasso = Decimal(s.giornitot);
        p.qinteres = s.interessi;
        p.qcapita = s.nettoric;
        p.imprata = s.importo;
        p.scadenza = s.scadenza;
        p.ratetot = r.rate;
        pa.append(p.record());
        pa.commit();
    }
    tx.commit();
}

} // namespace core
