#include "core/pianotabelle.h"

#include "core/datamodel.h"
#include "core/importo_lettere.h"
#include "core/errors.h"
#include "core/piano.h"
#include "core/scadenze.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

namespace piani {

using text::Value;

namespace {

const QString kRiepilogo = QStringLiteral("999,999,999.99");

QString avviso(const QString &riga)
{
    return QStringLiteral("Attenzione!\n\r") + riga;
}

QString mostra(const Decimal &v, const QString &picture)
{
    return text::formatPicture(v, picture).trimmed();
}

} // namespace

int campo(const tbl::Cursor &c, const QString &name)
{
    const int i = c.fieldIndex(name);
    if (i < 0)
        throw tbl::TableError(tbl::TableError::Kind::NotFound,
                              QStringLiteral("La tabella %1 non ha il campo %2").arg(c.alias(), name));
    return i;
}

namespace {

// The summary strings into every row of `pianoammort`, with the charges
// over the guarantors' fields when given; each row committed.
void scriviRiepilogo(tbl::Cursor &pa, const QList<QPair<QString, text::Rational>> &riepilogo,
                     const std::optional<std::array<text::Rational, 4>> &spese)
{
    static const QString *const guarantors[] = {&core::campi::avallo1nc, &core::campi::avallo1cf,
                                                 &core::campi::avallo2nc, &core::campi::avallo2cf};
    for (int row : pa.visibleRecnos(true)) {
        for (const auto &[field, value] : riepilogo)
            pa.setAt(row, campo(pa, field), stringaRiepilogo(value));
        if (spese)
            for (int i = 0; i < 4; ++i)
                pa.setAt(row, campo(pa, *guarantors[i]), stringaRiepilogo(spese->at(i)));
        pa.commit();
    }
}

} // namespace

Decimal maxRata() { return Decimal::fromUnits(999999999, 2); }
Decimal maxCapitale() { return Decimal::fromUnits(99999999999LL, 2); }
Decimal maxTasso() { return Decimal::fromUnits(9999999, 2); }

QString avvisoDatiPiano()
{
    return avviso(QStringLiteral("Compilare i dati del piano di ammortamento"));
}

Decimal leggiCapitale(const QString &typed) { return text::readAmount(typed).value_or(Decimal(0)); }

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

    // A capital that is not an amount ("abc", "10x") is refused as missing,
    // never read as the number it begins with.
    if (!text::readAmount(dati.capitale) || p.capitale <= Decimal(0) || n <= Decimal(0) || !n.isInteger()) {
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
                                      .arg(core::testoImporto(maxRata()).trimmed()));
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
    tbl::Transaction tx(a.session());
    a.setBuffering(tbl::Buffering::None);
    a.zap();
    a.setBuffering(tbl::Buffering::Table);
    a.appendBlank();
    a.set(core::campi::capitale, piano.capitale);
    a.set(core::campi::nrata, piano.rate);
    a.set(core::campi::rateanno, piano.rateAnno);
    a.set(core::campi::tasso, piano.tasso);
    a.commit();
    for (int k = 1; k <= piano.rate; ++k) {
        a.appendBlank();
        a.set(core::campi::nrata, k);
        a.set(core::campi::imprata, piano.rata);
        a.set(core::campi::rateanno, piano.rateAnno);
        a.set(core::campi::tasso, piano.tasso);
        a.commit();
    }
    tx.commit();
}

void scriviScadenze(tbl::Cursor &a, const QList<QDate> &scadenze)
{
    const int f = campo(a, core::campi::scadenza);
    tbl::Transaction tx(a.session());
    for (int k = 1; k <= scadenze.size() && k + 1 <= a.recordCount(); ++k) {
        a.setAt(k + 1, f, scadenze.at(k - 1));
        a.commit();
    }
    tx.commit();
}

Decimal calcola_quote(tbl::Cursor &a)
{
    const int rows = a.recordCount();
    if (rows < 2)
        throw core::ErroreCore(QStringLiteral("Il piano di ammortamento non ha rate da suddividere in quote"));
    const int fCapitale = campo(a, core::campi::capitale);
    const int fInteres = campo(a, core::campi::qinteres);
    const int fCapita = campo(a, core::campi::qcapita);
    const Decimal rata = a.valueAt(2, campo(a, core::campi::imprata)).toDecimal();
    const Decimal tasso = a.valueAt(2, campo(a, core::campi::tasso)).toDecimal();
    const int rateAnno = a.valueAt(2, campo(a, core::campi::rateanno)).toInt();
    if (rateAnno <= 0)
        throw core::ErroreCore(QStringLiteral("Il piano di ammortamento non indica quante rate cadono in un anno"));

    Decimal residuo;
    tbl::Transaction tx(a.session());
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
    tx.commit();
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
    const int fNrata = campo(a, core::campi::nrata);
    const bool header = a.valueAt(1, campo(a, core::campi::imprata)).toDecimal().isZero()
                        && !a.valueAt(1, campo(a, core::campi::scadenza)).toDate().isValid()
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
    // The bill record and the print rows: one change.
    tbl::Transaction tx(print.session());
    bill.commit();
    bill.go(1);
    bill.set(core::campi::pagare, o.calcolatore ? QString() : core::pagare_da_scelta(o.promessa));
    bill.set(core::campi::nr_record, Decimal(1));
    bill.commit();

    print.setBuffering(tbl::Buffering::None);
    print.zap();
    print.setBuffering(tbl::Buffering::Table);
    const QString posizione = o.calcolatore           ? QStringLiteral(" ")
                              : o.posizioneCodice == 2 ? QStringLiteral("A")
                                                       : QStringLiteral("B");
    const std::vector<int> rows = series.visibleRecnos(true);
    const int total = int(rows.size());
    const int fData = campo(series, core::campi::data_scad);
    const int fImporto = campo(series, core::campi::importo);
    const int fLettere = campo(series, core::campi::implett);
    const QString codice = bill.get(core::campi::dom_ind).toText().trimmed();
    if (total > 0) {
        // The bill record's amount text, which the rows copy; written before
        // them, so that a rollback of the change takes it back with them.
        bill.set(core::campi::ris001, core::testoImporto(bill.get(core::campi::imp_cifre).toDecimal()));
        bill.commit();
    }

    for (int k = 1; k <= total; ++k) {
        const int r = rows.at(k - 1);
        QDate scadenza = series.valueAt(r, fData).toDate();
        Decimal importo = series.valueAt(r, fImporto).toDecimal();
        QString lettere = series.valueAt(r, fLettere).toText();
        if (o.nonImporto && !o.calcolatore)
            importo = Decimal(0);
        if (o.nonLettere && !o.calcolatore)
            lettere = QStringLiteral("  ");
        if (o.nonScadenza && !o.calcolatore)
            scadenza = QDate(2000, 1, 1);

        print.appendBlank();
        print.copyByName(bill.snapshot(), bill.schema());
        print.set(core::campi::scadenza, scadenza);
        print.set(core::campi::nr_record, Decimal(k));
        print.set(core::campi::imp_cifre, importo);
        print.set(core::campi::imp_lett, lettere);
        print.set(core::campi::codicecamb, run);
        print.set(core::campi::riserva01, posizione);
        if (importo > Decimal(0)) {
            const QString testo = core::testoImporto(importo).trimmed();
            print.set(core::campi::ris001, o.calcolatore || o.cancelletti ? QStringLiteral("#%1#").arg(testo)
                                                                         : QStringLiteral("==") + testo);
        }
        if (o.calcolatore)
            print.set(core::campi::dom_ind, QString());
        else if (o.numerazione)
            print.set(core::campi::dom_ind, QStringLiteral("%1 %2/%3").arg(codice).arg(k).arg(total));
        print.commit();
    }
    bill.commit();
    tx.commit();
}

QString stringaRiepilogo(const text::Rational &value)
{
    return stringaRiepilogo(value.rounded(2));
}

QString stringaRiepilogo(const Decimal &value)
{
    const QString s = text::formatPicture(value, kRiepilogo);
    if (!s.contains(QLatin1Char('*')))
        return s;
    // Wider than the picture: every digit, with its thousands points.
    return text::formatPicture(value, QStringLiteral("999,999,999,999,999,999.99")).trimmed();
}

void riempiPianoammort(tbl::Cursor &pa, const tbl::Cursor &print, tbl::Cursor &a, const Riepilogo &r)
{
    tbl::Transaction tx(pa.session());
    pa.setBuffering(tbl::Buffering::None);
    pa.zap();
    pa.setBuffering(tbl::Buffering::Table);
    pa.appendFrom(print, false);
    pa.commit();

    const std::vector<int> rows = pa.visibleRecnos(true);
    const int fImporto = campo(pa, core::campi::imp_cifre);
    Decimal somma(0);
    for (int row : rows)
        somma = somma + pa.valueAt(row, fImporto).toDecimal();
    const QList<QPair<QString, text::Rational>> riepilogo{
        {core::campi::riserva02, r.capitale},
        {core::campi::riserva03, r.tasso},
        {core::campi::riserva04, r.rate},
        {core::campi::riserva05, r.totale},
        {core::campi::riserva06, r.bollo},
        {core::campi::riserva07, r.bollo * r.rate},
        {core::campi::riserva08, somma},
        {core::campi::riserva09, r.totale - text::Rational(r.capitale)},
    };
    scriviRiepilogo(pa, riepilogo, r.spese);

    const int totale = a.recordCount() >= 1 ? a.valueAt(1, campo(a, core::campi::nrata)).toInt() : 0;
    static const QString *const colonne[] = {&core::campi::nrata,    &core::campi::capitale, &core::campi::tasso,
                                             &core::campi::qinteres, &core::campi::qcapita,  &core::campi::imprata,
                                             &core::campi::rateanno};
    const int fTot = campo(pa, core::campi::ratetot);
    int k = 0;
    for (int row : rows) {
        ++k;
        if (k + 1 > a.recordCount())
            break;
        for (const QString *c : colonne) {
            const QString &name = *c;
            pa.setAt(row, campo(pa, name), a.valueAt(k + 1, campo(a, name)));
        }
        pa.setAt(row, fTot, totale);
        pa.commit();
    }
    tx.commit();
}

void riempiPianoammortVariabile(tbl::Cursor &pa, tbl::Cursor &a, const RiepilogoVariabile &r)
{
    tbl::Transaction tx(pa.session());
    pa.setBuffering(tbl::Buffering::None);
    pa.zap();
    pa.setBuffering(tbl::Buffering::Table);
    const std::vector<int> piano = a.visibleRecnos(true);
    const int fNrata = campo(a, core::campi::nrata);
    const int totale = piano.empty() ? 0 : a.valueAt(piano.back(), fNrata).toInt();
    static const QString *const colonne[] = {&core::campi::nrata,   &core::campi::capitale, &core::campi::tasso,
                                             &core::campi::qinteres, &core::campi::qcapita, &core::campi::imprata,
                                             &core::campi::rateanno, &core::campi::scadenza};
    for (int row : piano) {
        pa.appendBlank();
        for (const QString *c : colonne)
            pa.set(*c, a.valueAt(row, campo(a, *c)));
        pa.set(core::campi::ratetot, totale);
        pa.commit();
    }
    scriviRiepilogo(pa,
                    {
                        {core::campi::riserva02, r.capitale},
                        {core::campi::riserva03, r.tasso},
                        {core::campi::riserva04, Decimal(totale)},
                        {core::campi::riserva05, text::Rational(r.interessi) + r.daAmmortizzare},
                        {core::campi::riserva06, r.bollo},
                        {core::campi::riserva07, r.bollo},
                        {core::campi::riserva08, r.daAmmortizzare},
                        {core::campi::riserva09, r.interessi},
                    },
                    r.spese);
    tx.commit();
}

void riempiPianoammort01(tbl::Cursor &pa01, const tbl::Cursor &pa, const TotaliPiano &t)
{
    tbl::Transaction tx(pa01.session());
    pa01.setBuffering(tbl::Buffering::None);
    pa01.zap();
    pa01.setBuffering(tbl::Buffering::Table);

    const int fScadenza = campo(pa, core::campi::scadenza);
    const int fRata = campo(pa, core::campi::imprata);
    const int fCapita = campo(pa, core::campi::qcapita);
    const int fInteres = campo(pa, core::campi::qinteres);
    struct Somme {
        Decimal r, c, i;
    };
    auto riga = [&](const QString &marker, const Somme &v, int ordinale) {
        pa01.appendBlank();
        pa01.set(core::campi::beneficiar, marker);
        pa01.set(core::campi::imprata, v.r);
        pa01.set(core::campi::qcapita, v.c);
        pa01.set(core::campi::qinteres, v.i);
        pa01.set(core::campi::nrata, ordinale);
        pa01.commit();
    };
    const std::vector<int> rows = pa.visibleRecnos(true);
    int anno = rows.empty() ? 0 : pa.valueAt(rows.front(), fScadenza).toDate().year();
    int k = 0;
    Somme annuale{Decimal(0), Decimal(0), Decimal(0)};
    Somme progressivo = annuale;
    for (int row : rows) {
        const int annoRiga = pa.valueAt(row, fScadenza).toDate().year();
        if (annoRiga > anno) {
            const Somme rimanente{t.rate - progressivo.r, t.capitale - progressivo.c, t.interessi - progressivo.i};
            // The year the row falls in, however many years the plan skipped.
            anno = annoRiga;
            ++k;
            riga(QStringLiteral("totimportann"), annuale, k);
            annuale = {Decimal(0), Decimal(0), Decimal(0)};
            if (k >= 2)
                riga(QStringLiteral("totimport"), progressivo, k);
            riga(QStringLiteral("totrima"), rimanente, k);
        }
        const Decimal r = pa.valueAt(row, fRata).toDecimal();
        const Decimal c = pa.valueAt(row, fCapita).toDecimal();
        const Decimal i = pa.valueAt(row, fInteres).toDecimal();
        annuale = {annuale.r + r, annuale.c + c, annuale.i + i};
        progressivo = {progressivo.r + r, progressivo.c + c, progressivo.i + i};
        pa01.appendBlank();
        pa01.copyByName(pa.recordAt(row), pa.schema());
        pa01.commit();
    }
    riga(QStringLiteral("totimportann"), annuale, k + 1);
    riga(QStringLiteral("totimport"), progressivo, k + 1);
    tx.commit();
}

void datiCambialePrimaRiga(tbl::Cursor &pa01, const tbl::Cursor &bill)
{
    const std::vector<int> rows = pa01.visibleRecnos(true);
    if (rows.empty())
        return;
    static const QString *const campiCambiale[] = {
        &core::campi::deb_nome,  &core::campi::deb_cf,    &core::campi::deb_ind, &core::campi::deb_citta,
        &core::campi::deb_cap,   &core::campi::deb_prov,  &core::campi::dom_nome, &core::campi::abi,
        &core::campi::cab,       &core::campi::dom_citta, &core::campi::dom_cap, &core::campi::dom_prov,
        &core::campi::beneficiar};
    for (const QString *c : campiCambiale)
        pa01.setAt(rows.front(), campo(pa01, *c), bill.get(*c));
    pa01.setAt(rows.front(), campo(pa01, core::campi::dom_ind), QString());
    pa01.commit();
}

text::Rational scomponiRate(tbl::Cursor &a, int prima, const text::Rational &residuoIniziale, int ultima)
{
    const std::vector<int> rows = a.visibleRecnos(true);
    const int fine = ultima > 0 ? std::min(ultima, int(rows.size())) : int(rows.size());
    if (prima < 1 || prima > int(rows.size()))
        return residuoIniziale;
    const int fCapitale = campo(a, core::campi::capitale);
    const int fInteres = campo(a, core::campi::qinteres);
    const int fCapita = campo(a, core::campi::qcapita);
    const int fRata = campo(a, core::campi::imprata);
    const Decimal tasso = a.valueAt(rows.at(prima - 1), campo(a, core::campi::tasso)).toDecimal();
    const int rateAnno = a.valueAt(rows.at(prima - 1), campo(a, core::campi::rateanno)).toInt();
    if (rateAnno <= 0)
        throw core::ErroreCore(QStringLiteral("Il piano di ammortamento non indica quante rate cadono in un anno"));
    text::Rational residuo = residuoIniziale;
    tbl::Transaction tx(a.session());
    for (int k = prima; k <= fine; ++k) {
        const int row = rows.at(k - 1);
        const core::QuotaPiano q = core::quota_periodo(residuo, a.valueAt(row, fRata).toDecimal(), tasso, rateAnno);
        a.setAt(row, fInteres, q.qinteres);
        a.setAt(row, fCapita, q.qcapita);
        a.setAt(row, fCapitale, q.capitale);
        a.commit();
        // the next row starts from the residual as stored
        residuo = a.valueAt(row, fCapitale).toDecimal();
    }
    tx.commit();
    return residuo;
}

ChiudiAllaFine::ChiudiAllaFine(tbl::Session &session, const QString &alias, bool sempre)
    : m_session(session), m_alias(alias), m_chiudi(sempre || !session.isOpen(alias))
{
}

ChiudiAllaFine::~ChiudiAllaFine()
{
    if (!m_chiudi || !m_session.isOpen(m_alias))
        return;
    try {
        m_session.close(m_alias);
    } catch (...) {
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
