/*
 * Turns a first due date, a count, a period and a rule into a series of due dates, and works out a
 * bill's stamp duty, issue date and promise ending. A typed count goes through leggi_numero into
 * the Decimal overload of genera_scadenze, which checks the input before dating each bill with
 * scadenza_del_mese; scadenze_successive continues a series through the same function. No state is
 * kept between calls.
 */
#include "core/scadenze.h"

#include "platform/text/picture.h"

namespace core {

using text::Decimal;

QString SerieScadenze::messaggio() const
{
    switch (esito) {
    case Esito::Ok: return {};
    case Esito::DataVuota: return QStringLiteral("Inserire la data della prima scadenza");
    case Esito::RateNegative: return QStringLiteral("Il numero delle rate non può essere negativo");
    case Esito::RateFrazionarie: return QStringLiteral("Il numero delle rate deve essere un numero intero");
    case Esito::RateTroppe:
        return QStringLiteral("Il numero delle rate non può superare %1").arg(kMaxRate);
    }
    return {};
}

Decimal leggi_numero(const QString &typed)
{
    return text::readTypedNumber(typed);
}

QDate scadenza_del_mese(int y, int m, int regola, int giornoFisso)
{
    const int fine = QDate(y, m, 1).daysInMonth();
    if (regola == Trenta28)
        return QDate(y, m, m == 2 ? 28 : 30);
    // The day is cut only for the month at hand: 30 gives 28 or 29 in February, 31 gives 30 in
    // April. A rule other than 2 or 3 ends at the month's last day.
    if (regola == AltraData) {
        int d = giornoFisso;
        if (m == 2 && d > 28)
            d = QDate::isLeapYear(y) ? 29 : 28;
        else if (d > fine)
            d = fine;
        return QDate(y, m, d);
    }
    return QDate(y, m, fine);
}

QList<QDate> scadenze_successive(const QDate &ultima, int rate, int periodo, int regola)
{
    QList<QDate> out;
    if (!ultima.isValid())
        return out;
    const int giornoFisso = ultima.day();
    QDate prec = ultima;
    for (int j = 1; j <= rate; ++j) {
        // Stepping from the 1st means addMonths has no day to shorten; rule 3 still takes its day
        // from `ultima`.
        const QDate mese = QDate(prec.year(), prec.month(), 1).addMonths(periodo);
        prec = scadenza_del_mese(mese.year(), mese.month(), regola, giornoFisso);
        out.append(prec);
    }
    return out;
}

SerieScadenze genera_scadenze(const QDate &prima, const QString &rateTesto, int periodo, int regola)
{
    return genera_scadenze(prima, leggi_numero(rateTesto), periodo, regola);
}

SerieScadenze genera_scadenze(const QDate &prima, const Decimal &rate, int periodo, int regola)
{
    SerieScadenze s;
    s.regola = regola;
    if (!prima.isValid()) {
        s.esito = SerieScadenze::Esito::DataVuota;
        return s;
    }
    if (rate.isNegative()) {
        s.esito = SerieScadenze::Esito::RateNegative;
        return s;
    }
    if (!rate.isInteger()) {
        s.esito = SerieScadenze::Esito::RateFrazionarie;
        return s;
    }
    // Must come before the cast below, so that the count fits an int.
    if (rate > Decimal(kMaxRate)) {
        s.esito = SerieScadenze::Esito::RateTroppe;
        return s;
    }
    int n = int(rate.wholePart());
    if (n == 0) {
        n = 1;
        s.rateImpostateAUno = true;
    }
    s.rate = n;
    if (periodo < 1)
        periodo = 1;

    // The typed day is kept for rule 3; the working date runs on a day that
    // every month holds.
    const int giornoFisso = prima.day();
    int giorno = giornoFisso;
    QDate lavoro = prima;
    // From 30/12/2011 every two months, the walk goes 15/12, 15/02, 15/04 and rule 3 gives 30/12,
    // 29/02, 30/04. A 31st puts month end in force even when rule 2 was asked for.
    if (giornoFisso >= 29) {
        giorno = 15;
        lavoro = QDate(prima.year(), prima.month(), 15);
        if (giornoFisso == 31) {
            s.regolaCambiata = s.regola != FineMese;
            s.regola = FineMese;
        }
    }

    s.scadenze.reserve(n);
    for (int k = 1; k <= n; ++k) {
        const QDate due = scadenza_del_mese(lavoro.year(), lavoro.month(), s.regola, giornoFisso);
        s.scadenze.append(due);
        int m2 = due.month() + periodo, y2 = due.year();
        while (m2 > 12) {
            m2 -= 12;
            ++y2;
        }
        lavoro = QDate(y2, m2, giorno);
    }
    return s;
}

std::optional<Decimal> calcola_bollo(const Decimal &importo, const Decimal &xmil)
{
    if (importo <= Decimal(0))
        return std::nullopt;
    // Multiplying first leaves a single rounding: 1.25 x 12 / 1000 = 0.015, hence 0.02.
    return Decimal::divide(importo * xmil, Decimal(1000), 2);
}

QDate dataemis(const QString &luogodata)
{
    const int slash = int(luogodata.indexOf(QLatin1Char('/')));
    if (slash < 0)
        return {};
    // In "5/3/2012" the slash is at 1, so the start would be -1 without the max.
    const QString piece = luogodata.mid(std::max(0, slash - 2), 10);
    bool ok = false;
    const QDate d = text::parseDate(piece, &ok);
    return ok && d.isValid() ? d : QDate();
}

QString pagare_da_scelta(int scelta)
{
    switch (scelta) {
    case 1: return QStringLiteral("herò");
    case 2: return QStringLiteral("heremo");
    case 3: return QStringLiteral("herete");
    case 4: return QStringLiteral("herà");
    default: return {};
    }
}

} // namespace core
