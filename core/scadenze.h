#pragma once
// The due dates of a series of bills, the stamp duty of one bill and the
// issue date read from the bill's place-and-date text. Pure functions: the
// bill window writes the rows and shows the results and notices.
#include "platform/text/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace core {

// Months from one due date to the next.
enum Periodo { Mensile = 1, Bimestrale = 2, Trimestrale = 3 };
// Due-date rules, as the option group numbers them.
enum Regola { FineMese = 1, Trenta28 = 2, AltraData = 3 };

struct SerieScadenze {
    enum class Esito {
        Ok,
        DataVuota,         // no first due date
        RateNegative,      // a count below 0
        RateFrazionarie,   // a count with decimals
        RateTroppe,        // more bills than a series can hold
    };
    Esito esito = Esito::Ok;
    QList<QDate> scadenze;        // one due date per bill, in bill order
    int rate = 0;                 // the count used: an empty or 0 count gives 1
    bool rateImpostateAUno = false;   // the count field must now show 1
    int regola = FineMese;        // the rule in force: a first due date on the 31st switches to 1
    bool regolaCambiata = false;  // the rule option must now show "Scadenza Fine Mese"

    bool ok() const { return esito == Esito::Ok; }
    // The notice for a refused series (empty when it was not refused).
    QString messaggio() const;
};

// The largest count of bills in one series.
inline constexpr int kMaxRate = 9999;

// The due dates from the first due date, the count, the period (1, 2 or 3
// months) and the rule (1 "Scadenza Fine Mese", 2 "Scadenza 30/28",
// 3 "Altra Data di Scadenza").
SerieScadenze genera_scadenze(const QDate &primaScadenza, const text::Decimal &rate, int periodo, int regola);
// The same, with the count as typed into "N. Rate:": the number at the start
// of the text (decimal comma); an empty text or one without a leading number
// counts as 0, hence one bill.
SerieScadenze genera_scadenze(const QDate &primaScadenza, const QString &rateTesto, int periodo, int regola);
// The number at the start of a typed count ("3", " 12 rate", "2,5", "-1"); 0
// when the text does not begin with a number.
text::Decimal leggi_numero(const QString &typed);

// The due date that falls in month `m` of year `y` under a rule: the month's
// last day; under "Scadenza 30/28" the 28th in February and the 30th in any
// other month; under "Altra Data di Scadenza" the fixed day, the 29th (leap
// years, Gregorian) or the 28th in February for a day over 28, and the
// month's last day for a day past it.
QDate scadenza_del_mese(int y, int m, int regola, int giornoFisso);
// The due dates that continue a series after its last due date `ultima`:
// `rate` of them, each in the month `periodo` months after the one before,
// under the rule, the fixed day of rule 3 being the day of `ultima`.
QList<QDate> scadenze_successive(const QDate &ultima, int rate, int periodo, int regola);

// Stamp duty of one bill: amount x rate per thousand / 1000, rounded to the
// cent half away from zero. nullopt for an amount not above 0: the stamp
// duty shown then keeps its previous value.
std::optional<text::Decimal> calcola_bollo(const text::Decimal &importo, const text::Decimal &xmil);

// The issue date in a place-and-date text such as "Roma, 15/03/2012": the ten
// characters that begin two characters before the first "/", read as
// dd/mm/yyyy. The empty date when there is no "/" or no valid date there.
QDate dataemis(const QString &luogodata);

// The promise ending `pagare` of the five-way promise choice: 1 "herò",
// 2 "heremo", 3 "herete", 4 "herà", anything else empty.
QString pagare_da_scelta(int scelta);

} // namespace core
