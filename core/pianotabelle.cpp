#include "core/pianotabelle.h"

#include "core/errors.h"
#include "core/piano.h"
#include "core/scadenze.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

namespace piani {

using text::Value;

namespace {

const QString kRiepilogo = QStringLiteral("999,999,999.99");
const QString kImporto = QStringLiteral("999,999.99");

QString avviso(const QString &riga)
{
    return QStringLiteral("Attenzione!\n\r") + riga;
}

QString mostra(const Decimal &v, const QString &picture)
{
    return text::formatPicture(v, picture).trimmed();
}

int campo(const tbl::Cursor &c, const QString &name)
{
    const int i = c.fieldIndex(name);
    if (i < 0)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("La tabella %1 non ha il campo %2").arg(c.alias(), name));
    return i;
}

} // namespace

Decimal maxRata() { return Decimal::fromUnits(999999999, 2); }
Decimal maxCapitale() { return Decimal::fromUnits(99999999999LL, 2); }
Decimal maxTasso() { return Decimal::fromUnits(9999999, 2); }

QString avvisoDatiPiano()
{
    return avviso(QStringLiteral("Compilare i dati del piano di ammortamento"));
}

Decimal leggiCapitale(const QString &typed) { return text::readTypedNumber(typed); }

Decimal leggiTasso(const QString &typed)
{
    QString t = typed;
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return text::readTypedNumber(t);
}

Decimal leggiRate(const QString &typed) { return text::readTypedNumber(typed); }

Piano calcolaPiano(const DatiPiano &dati)
{
    Piano p;
    p.capitale = leggiCapitale(dati.capitale);
    p.tasso = leggiTasso(dati.interesse);
    const Decimal n = leggiRate(dati.rate);
    p.rateAnno = dati.periodo == 2 ? 6 : dati.periodo == 3 ? 4 : 12;

    if (p.capitale <= Decimal(0) || n <= Decimal(0) || !n.isInteger()) {
        p.avviso = avvisoDatiPiano();
        return p;
    }
    if (n > Decimal(core::kMaxRate)) {
        p.avviso = avviso(QStringLiteral("Il numero delle rate non può superare %1").arg(core::kMaxRate));
        return p;
    }
    if (p.tasso.isNegative()) {
        p.avviso = avviso(QStringLiteral("Il tasso di interesse non può essere negativo"));
        return p;
    }
    if (p.capitale.rounded(2) > maxCapitale()) {
        p.avviso = avviso(QStringLiteral("Il capitale non può superare %1").arg(mostra(maxCapitale(), kRiepilogo)));
        return p;
    }
    if (p.tasso.rounded(2) > maxTasso()) {
        p.avviso = avviso(QStringLiteral("Il tasso di interesse non può superare %1")
                              .arg(mostra(maxTasso(), QStringLiteral("99,999.99"))));
        return p;
    }
    p.rate = int(n.wholePart());
    const QString troppo = avviso(QStringLiteral("La rata supera l'importo massimo di una cambiale (%1)")
                                      .arg(mostra(maxRata(), kImporto)));
    try {
        p.rata = core::rata_costante(p.capitale, p.tasso, p.rateAnno, p.rate);
        p.totale = core::totale_piano(p.capitale, p.tasso, p.rateAnno, p.rate);
    } catch (const std::exception &) {
        p.avviso = troppo;
        return p;
    }
    if (p.rata > maxRata()) {
        p.avviso = troppo;
        return p;
    }
    // "Tolate:" shows the total under "9,999,999,999.99".
    const Decimal maxTotale = Decimal::fromUnits(999999999999LL, 2);
    if (p.totale > maxTotale) {
        p.avviso = avviso(QStringLiteral("Il totale del piano non può superare %1")
                              .arg(mostra(maxTotale, QStringLiteral("9,999,999,999.99"))));
        return p;
    }
    p.ok = true;
    return p;
}

void scriviPiano(tbl::Cursor &a, const Piano &piano)
{
    a.setBuffering(tbl::Buffering::None);
    a.zap();
    a.setBuffering(tbl::Buffering::Table);
    a.appendBlank();
    a.set(QStringLiteral("capitale"), piano.capitale);
    a.set(QStringLiteral("nrata"), piano.rate);
    a.set(QStringLiteral("rateanno"), piano.rateAnno);
    a.set(QStringLiteral("tasso"), piano.tasso);
    a.commit();
    for (int k = 1; k <= piano.rate; ++k) {
        a.appendBlank();
        a.set(QStringLiteral("nrata"), k);
        a.set(QStringLiteral("imprata"), piano.rata);
        a.set(QStringLiteral("rateanno"), piano.rateAnno);
        a.set(QStringLiteral("tasso"), piano.tasso);
        a.commit();
    }
}

void scriviScadenze(tbl::Cursor &a, const QList<QDate> &scadenze)
{
    const int f = campo(a, QStringLiteral("scadenza"));
    for (int k = 1; k <= scadenze.size() && k + 1 <= a.recordCount(); ++k) {
        a.setAt(k + 1, f, scadenze.at(k - 1));
        a.commit();
    }
}

Decimal calcola_quote(tbl::Cursor &a)
{
    const int rows = a.recordCount();
    if (rows < 2)
        throw core::CoreError(QStringLiteral("Il piano di ammortamento non ha rate da suddividere in quote"));
    const int fCapitale = campo(a, QStringLiteral("capitale"));
    const int fInteres = campo(a, QStringLiteral("qinteres"));
    const int fCapita = campo(a, QStringLiteral("qcapita"));
    const Decimal rata = a.valueAt(2, campo(a, QStringLiteral("imprata"))).toDecimal();
    const Decimal tasso = a.valueAt(2, campo(a, QStringLiteral("tasso"))).toDecimal();
    const int rateAnno = a.valueAt(2, campo(a, QStringLiteral("rateanno"))).toInt();
    if (rateAnno <= 0)
        throw core::CoreError(QStringLiteral("Il piano di ammortamento non indica quante rate cadono in un anno"));

    Decimal residuo;
    for (int row = 2; row <= rows; ++row) {
        // From the residual as the row before stores it (the loan capital of
        // the header for the first instalment).
        const Decimal k = a.valueAt(row - 1, fCapitale).toDecimal();
        const core::PianoQuote q = core::calcola_quote(k, rata, tasso, rateAnno, 1);
        residuo = q.ultimoResiduo;
        a.setAt(row, fInteres, q.righe.first().qinteres);
        a.setAt(row, fCapita, q.righe.first().qcapita);
        a.setAt(row, fCapitale, residuo);
        a.commit();
    }
    a.setAt(rows, fCapitale, Decimal(0));
    a.commit();
    return residuo;
}

QString controllaPianoFisso(tbl::Cursor &a, int bills)
{
    const QString rifiuto = avviso(QStringLiteral("Il piano di ammortamento memorizzato non è un piano a rata fissa\n\r"
                                                  "con una rata per ogni cambiale della serie.\n\r"
                                                  "Premere 'Calcola Piano' per calcolarlo di nuovo."));
    const int rows = a.recordCount();
    if (rows < 2 || rows - 1 < bills)
        return rifiuto;
    const int fNrata = campo(a, QStringLiteral("nrata"));
    const bool header = a.valueAt(1, campo(a, QStringLiteral("imprata"))).toDecimal().isZero()
                        && !a.valueAt(1, campo(a, QStringLiteral("scadenza"))).toDate().isValid()
                        && a.valueAt(1, fNrata).toInt() == rows - 1 && !a.isDeletedAt(1);
    if (!header)
        return rifiuto;
    for (int k = 1; k <= bills; ++k)
        if (a.valueAt(k + 1, fNrata).toInt() != k || a.isDeletedAt(k + 1))
            return rifiuto;
    return {};
}

void preparaRighePiano(tbl::Cursor &bill, tbl::Cursor &series, tbl::Cursor &print,
                       const OpzioniStampaPiano &o, const QDateTime &run)
{
    bill.commit();
    bill.go(1);
    bill.set(QStringLiteral("pagare"), core::pagare_da_scelta(o.promessa));
    bill.set(QStringLiteral("nr_record"), Decimal(1));
    bill.commit();

    print.setBuffering(tbl::Buffering::None);
    print.zap();
    print.setBuffering(tbl::Buffering::Table);
    const QString posizione = o.posizioneCodice == 2 ? QStringLiteral("A") : QStringLiteral("B");
    const std::vector<int> rows = series.visibleRecnos(true);
    const int total = int(rows.size());
    const int fData = campo(series, QStringLiteral("data_scad"));
    const int fImporto = campo(series, QStringLiteral("importo"));
    const int fLettere = campo(series, QStringLiteral("implett"));
    const QString codice = bill.get(QStringLiteral("dom_ind")).toText().trimmed();

    for (int k = 1; k <= total; ++k) {
        const int r = rows.at(k - 1);
        QDate scadenza = series.valueAt(r, fData).toDate();
        Decimal importo = series.valueAt(r, fImporto).toDecimal();
        QString lettere = series.valueAt(r, fLettere).toText();
        if (o.nonImporto)
            importo = Decimal(0);
        if (o.nonLettere)
            lettere = QStringLiteral("  ");
        if (o.nonScadenza)
            scadenza = QDate(2000, 1, 1);

        bill.set(QStringLiteral("ris001"),
                 text::formatPicture(bill.get(QStringLiteral("imp_cifre")).toDecimal(), kImporto));
        print.appendBlank();
        print.copyByName(bill.snapshot(), bill.schema());
        print.set(QStringLiteral("scadenza"), scadenza);
        print.set(QStringLiteral("nr_record"), Decimal(k));
        print.set(QStringLiteral("imp_cifre"), importo);
        print.set(QStringLiteral("imp_lett"), lettere);
        print.set(QStringLiteral("codicecamb"), run);
        print.set(QStringLiteral("riserva01"), posizione);
        if (importo > Decimal(0))
            print.set(QStringLiteral("ris001"), QStringLiteral("==") + mostra(importo, kImporto));
        if (o.numerazione)
            print.set(QStringLiteral("dom_ind"), QStringLiteral("%1 %2/%3").arg(codice).arg(k).arg(total));
        print.commit();
    }
    bill.commit();
}

QString stringaRiepilogo(const Decimal &value)
{
    return text::formatPicture(value, kRiepilogo);
}

void riempiPianoammort(tbl::Cursor &pa, const tbl::Cursor &print, tbl::Cursor &a, const Riepilogo &r)
{
    pa.setBuffering(tbl::Buffering::None);
    pa.zap();
    pa.setBuffering(tbl::Buffering::Table);
    pa.appendFrom(print, false);
    pa.commit();

    const std::vector<int> rows = pa.visibleRecnos(true);
    const int fImporto = campo(pa, QStringLiteral("imp_cifre"));
    Decimal somma(0);
    for (int row : rows)
        somma = somma + pa.valueAt(row, fImporto).toDecimal();
    const QList<QPair<QString, Decimal>> riepilogo{
        {QStringLiteral("riserva02"), r.capitale},
        {QStringLiteral("riserva03"), r.tasso},
        {QStringLiteral("riserva04"), r.rate},
        {QStringLiteral("riserva05"), r.totale},
        {QStringLiteral("riserva06"), r.bollo},
        {QStringLiteral("riserva07"), r.bollo * r.rate},
        {QStringLiteral("riserva08"), somma},
        {QStringLiteral("riserva09"), r.totale - r.capitale},
    };
    for (int row : rows) {
        for (const auto &[field, value] : riepilogo)
            pa.setAt(row, campo(pa, field), stringaRiepilogo(value));
        pa.commit();
    }

    const int totale = a.recordCount() >= 1 ? a.valueAt(1, campo(a, QStringLiteral("nrata"))).toInt() : 0;
    static const char *const colonne[] = {"nrata", "capitale", "tasso", "qinteres", "qcapita", "imprata", "rateanno"};
    const int fTot = campo(pa, QStringLiteral("ratetot"));
    int k = 0;
    for (int row : rows) {
        ++k;
        if (k + 1 > a.recordCount())
            break;
        for (const char *c : colonne) {
            const QString name = QString::fromLatin1(c);
            pa.setAt(row, campo(pa, name), a.valueAt(k + 1, campo(a, name)));
        }
        pa.setAt(row, fTot, totale);
        pa.commit();
    }
}

tbl::Cursor &apriEsclusiva(tbl::Session &session, const QString &name)
{
    if (tbl::Cursor *c = session.find(name)) {
        if (c->isExclusive())
            return *c;
        session.close(name);
    }
    return session.open(name, name, tbl::OpenMode::Exclusive);
}

} // namespace piani
