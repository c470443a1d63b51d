/*
 * Checks due dates, stamp duty, issue dates and promise endings against fixed values. Most tests
 * run a table of inputs and expected results through one function and stream the input into the
 * failure message; the February test builds its dates from a year and a leap flag instead. Dates
 * in the tables are dd/MM/yyyy text: one helper turns them into QDate, another joins a computed
 * series back into text, so that a whole series is compared as one string.
 */
#include "core/scadenze.h"

#include "tests/support/testing_qt.h"
#include "platform/text/picture.h"

#include <gtest/gtest.h>

using core::genera_scadenze;
using core::SerieScadenze;
using text::Decimal;

namespace {

// Days and months need two digits and years four; other text gives an invalid date.
QDate d(const char *s) { return QDate::fromString(QString::fromLatin1(s), QStringLiteral("dd/MM/yyyy")); }

// Order and length count too: a missing, extra or swapped due date changes the string.
QString joined(const QList<QDate> &dates)
{
    QStringList out;
    for (const auto &x : dates)
        out << x.toString(QStringLiteral("dd/MM/yyyy"));
    return out.join(QStringLiteral(", "));
}

// Decimals are written with a point here, unlike the comma of typed counts. The text must parse,
// because the result is dereferenced unchecked.
Decimal dec(const char *s) { return *Decimal::parse(QString::fromLatin1(s)); }

} // namespace

TEST(GeneraScadenze, DueDateRules)
{
    // `ruleAfter` is the rule the result reports; it differs from `rule` only in rows whose first
    // date on the 31st replaces it.
    struct Case { const char *first; int period, rule, bills; const char *dates; int ruleAfter; };
    // For 15/11/2011 with period 3, November + 3 is month 14: 12 comes off, the year goes up, and
    // the next date is 15/02/2012. The row from 31/10/2011 asks for rule 2 but has December on the
    // 31st, not the 30th, because month end has taken over.
    const Case cases[] = {
        {"31/01/2012", 1, 1, 4, "31/01/2012, 29/02/2012, 31/03/2012, 30/04/2012", 1},
        {"31/01/2012", 1, 3, 4, "31/01/2012, 29/02/2012, 31/03/2012, 30/04/2012", 1},
        {"30/01/2012", 1, 2, 4, "30/01/2012, 28/02/2012, 30/03/2012, 30/04/2012", 2},
        {"15/11/2011", 3, 3, 5, "15/11/2011, 15/02/2012, 15/05/2012, 15/08/2012, 15/11/2012", 3},
        {"15/11/2011", 3, 1, 4, "30/11/2011, 29/02/2012, 31/05/2012, 31/08/2012", 1},
        {"29/01/2011", 1, 3, 3, "29/01/2011, 28/02/2011, 29/03/2011", 3},
        {"29/02/2012", 1, 3, 3, "29/02/2012, 29/03/2012, 29/04/2012", 3},
        {"30/12/2011", 2, 3, 4, "30/12/2011, 29/02/2012, 30/04/2012, 30/06/2012", 3},
        {"05/03/2012", 1, 1, 3, "31/03/2012, 30/04/2012, 31/05/2012", 1},
        {"05/03/2012", 1, 2, 3, "30/03/2012, 30/04/2012, 30/05/2012", 2},
        {"05/03/2012", 1, 3, 3, "05/03/2012, 05/04/2012, 05/05/2012", 3},
        {"10/12/2011", 1, 3, 3, "10/12/2011, 10/01/2012, 10/02/2012", 3},
        // month ends across a year, and the 30/28 rule in a leap year
        {"20/11/2023", 1, 1, 4, "30/11/2023, 31/12/2023, 31/01/2024, 29/02/2024", 1},
        {"01/01/2024", 1, 2, 3, "30/01/2024, 28/02/2024, 30/03/2024", 2},
        {"31/10/2011", 2, 2, 3, "31/10/2011, 31/12/2011, 29/02/2012", 1},
        // the 29th and 30th kept under rule 3, through February
        {"30/11/2011", 1, 3, 4, "30/11/2011, 30/12/2011, 30/01/2012, 29/02/2012", 3},
        {"29/12/2012", 1, 3, 3, "29/12/2012, 29/01/2013, 28/02/2013", 3},
        // leap years follow the Gregorian rule: no 29/02/2100, but 29/02/2000
        {"29/01/2100", 1, 3, 2, "29/01/2100, 28/02/2100", 3},
        {"30/01/1900", 1, 3, 2, "30/01/1900, 28/02/1900", 3},
        {"29/01/2000", 1, 3, 2, "29/01/2000, 29/02/2000", 3},
        {"15/02/2100", 1, 1, 1, "28/02/2100", 1},
        {"15/12/2011", 3, 3, 2, "15/12/2011, 15/03/2012", 3},
    };
    for (const auto &c : cases) {
        const SerieScadenze s = genera_scadenze(d(c.first), Decimal(c.bills), c.period, c.rule);
        // A refused row ends the whole test, as its empty series would make the checks after it
        // meaningless.
        ASSERT_TRUE(s.ok()) << c.first;
        EXPECT_EQ(joined(s.scadenze), QString::fromLatin1(c.dates)) << c.first << " rule " << c.rule;
        EXPECT_EQ(s.rate, c.bills);
        EXPECT_EQ(s.regola, c.ruleAfter) << c.first;
        // A 31st under rule 1 must leave the flag off: the rule was month end already.
        EXPECT_EQ(s.regolaCambiata, c.ruleAfter != c.rule) << c.first;
    }
}

// Every end of February the series compute follows the real (Gregorian)
// calendar: a year divisible by 4 is a leap year unless it is a century
// year not divisible by 400. February of 1900, 2100, 2200 and 2300 has 28
// days; that of 2000 and 2400 has 29.
TEST(GeneraScadenze, FebruaryFollowsTheRealCalendar)
{
    struct Year { int y; bool leap; };
    const Year years[] = {{1900, false}, {1996, true}, {2000, true}, {2023, false}, {2024, true},
                          {2100, false}, {2200, false}, {2300, false}, {2400, true}};
    for (const Year &c : years) {
        SCOPED_TRACE(c.y);
        // The expected length comes from the table and not from Qt's calendar, which the code
        // under test uses itself.
        const int fine = c.leap ? 29 : 28;
        const QDate febEnd(c.y, 2, fine);
        // One February, under each rule and fixed day.
        EXPECT_EQ(core::scadenza_del_mese(c.y, 2, core::FineMese, 1), febEnd);
        // Rule 2 stays on the 28th in leap years too, so `febEnd` would not do here.
        EXPECT_EQ(core::scadenza_del_mese(c.y, 2, core::Trenta28, 1), QDate(c.y, 2, 28));
        for (int giorno : {29, 30, 31})
            EXPECT_EQ(core::scadenza_del_mese(c.y, 2, core::AltraData, giorno), febEnd) << giorno;
        // 28 is the highest fixed day February never changes: in 2024 it stays 28/02 although the
        // month has 29 days.
        EXPECT_EQ(core::scadenza_del_mese(c.y, 2, core::AltraData, 28), QDate(c.y, 2, 28));

        // A series through February from the month before, every rule.
        const auto fineMese = genera_scadenze(QDate(c.y, 1, 31), Decimal(3), 1, core::FineMese);
        EXPECT_EQ(joined(fineMese.scadenze), joined({QDate(c.y, 1, 31), febEnd, QDate(c.y, 3, 31)}));
        const auto altra = genera_scadenze(QDate(c.y, 1, 29), Decimal(3), 1, core::AltraData);
        // March must return to the 29th after a February cut to 28: the fixed day comes from the
        // first due date, not from the one before.
        EXPECT_EQ(joined(altra.scadenze), joined({QDate(c.y, 1, 29), febEnd, QDate(c.y, 3, 29)}));
        const auto altra30 = genera_scadenze(QDate(c.y - 1, 11, 30), Decimal(4), 1, core::AltraData);
        // Index 3 is the fourth date: 30/11, 30/12, 30/01, then February. On a short series
        // value() returns an invalid date, so the check fails without reading past the end.
        EXPECT_EQ(altra30.scadenze.value(3), febEnd);
        const auto trenta = genera_scadenze(QDate(c.y, 1, 30), Decimal(2), 1, core::Trenta28);
        EXPECT_EQ(trenta.scadenze.value(1), QDate(c.y, 2, 28));
        // Quarterly from November and every two months from December: the
        // year changes on the way.
        EXPECT_EQ(genera_scadenze(QDate(c.y - 1, 11, 15), Decimal(2), 3, core::FineMese).scadenze.value(1), febEnd);
        // December + 2 is month 14, so February of the next year, where the 30th is cut to the
        // last day.
        EXPECT_EQ(genera_scadenze(QDate(c.y - 1, 12, 30), Decimal(2), 2, core::AltraData).scadenze.value(1), febEnd);

        // A series continued after its last due date (the variable plan).
        EXPECT_EQ(joined(core::scadenze_successive(QDate(c.y, 1, 31), 2, 1, core::AltraData)),
                  joined({febEnd, QDate(c.y, 3, 31)}));
        // The continuation starts after `ultima`, so the list holds February alone and not 29/12
        // again.
        EXPECT_EQ(joined(core::scadenze_successive(QDate(c.y - 1, 12, 29), 1, 2, core::AltraData)), joined({febEnd}));
        EXPECT_EQ(joined(core::scadenze_successive(QDate(c.y, 1, 10), 1, 1, core::FineMese)), joined({febEnd}));

        // A typed 29 February, and one in an issue text, exist only in leap years.
        const QString typed = QStringLiteral("29/02/%1").arg(c.y);
        bool ok = false;
        // Validity and `ok` are checked separately because dataemis requires both.
        EXPECT_EQ(text::parseDate(typed, &ok).isValid(), c.leap);
        EXPECT_EQ(ok, c.leap);
        EXPECT_EQ(core::dataemis(QStringLiteral("Roma, ") + typed).isValid(), c.leap);
    }
}

TEST(GeneraScadenze, CountAsTyped)
{
    struct Case { const char *typed; int bills; bool shownAsOne; };
    // Text that counts as 0 is raised to 1 with the flag on; a count used as it stands leaves the
    // flag off. "4,0" passes because its value is whole.
    const Case cases[] = {{"", 1, true}, {"0", 1, true}, {"abc", 1, true}, {"3", 3, false},
                          {" 12 rate", 12, false}, {"4,0", 4, false}, {"+2", 2, false}};
    for (const auto &c : cases) {
        const auto s = genera_scadenze(d("10/01/2012"), QString::fromLatin1(c.typed), 1, 3);
        ASSERT_TRUE(s.ok()) << c.typed;
        EXPECT_EQ(s.scadenze.size(), c.bills) << c.typed;
        EXPECT_EQ(s.rate, c.bills);
        EXPECT_EQ(s.rateImpostateAUno, c.shownAsOne) << c.typed;
    }
}

TEST(GeneraScadenze, RefusedInputs)
{
    using E = SerieScadenze::Esito;
    struct Case { QDate first; const char *typed; E esito; };
    // "-2,5" breaks two rules and must report the negative count, which is tested first. "0,5" is
    // refused as a fraction, not turned into one bill, and 10000 is one above the limit.
    const Case cases[] = {
        {QDate(), "3", E::DataVuota},
        {d("10/01/2012"), "-1", E::RateNegative},
        {d("10/01/2012"), "-2,5", E::RateNegative},
        {d("10/01/2012"), "2,5", E::RateFrazionarie},
        {d("10/01/2012"), "0,5", E::RateFrazionarie},
        {d("10/01/2012"), "10000", E::RateTroppe},
    };
    for (const auto &c : cases) {
        const auto s = genera_scadenze(c.first, QString::fromLatin1(c.typed), 1, 1);
        EXPECT_EQ(s.esito, c.esito) << c.typed;
        // Refusals return before the first append, so no partial series comes back.
        EXPECT_TRUE(s.scadenze.isEmpty()) << c.typed;
        EXPECT_FALSE(s.messaggio().isEmpty()) << c.typed;
    }
    EXPECT_TRUE(genera_scadenze(d("10/01/2012"), QStringLiteral("9999"), 1, 1).ok());
    // The numbering "n/N" after the bill code must fit `dom_ind`: the notice names the limit.
    EXPECT_EQ(genera_scadenze(d("10/01/2012"), QStringLiteral("10000"), 1, 1).messaggio().toStdString(),
              "Il numero delle rate non può superare 9999");
}

TEST(CalcolaBollo, RoundsToTheCent)
{
    struct Case { const char *amount, *rate, *duty; };
    // 1234.56 x 12 / 1000 = 14.81472 gives 14.81. 1.25 x 12 / 1000 is exactly 0.015, the tie that
    // goes up to 0.02, while 0.42 x 12 / 1000 = 0.00504 is just enough for a cent.
    const Case cases[] = {{"250.00", "12", "3.00"}, {"1234.56", "12", "14.81"}, {"500.00", "10", "5.00"},
                          {"1.25", "12", "0.02"}, {"0.01", "12", "0.00"}, {"9999999.99", "12", "120000.00"},
                          {"100", "12.5", "1.25"}, {"0.04", "12.5", "0.00"}, {"0.05", "12", "0.00"},
                          {"0.42", "12", "0.01"}};
    for (const auto &c : cases) {
        const auto b = core::calcola_bollo(dec(c.amount), dec(c.rate));
        // A duty that rounds to 0.00, as for 0.01, is still a value; nullopt is kept for amounts
        // not above 0.
        ASSERT_TRUE(b) << c.amount;
        EXPECT_EQ(b->toString(2), QString::fromLatin1(c.duty)) << c.amount << " x " << c.rate;
    }
    // for an amount of 0 (or below) the caller keeps the previous duty
    EXPECT_FALSE(core::calcola_bollo(Decimal(0), Decimal(12)));
    EXPECT_FALSE(core::calcola_bollo(dec("-5"), Decimal(12)));
}

TEST(DataEmis, ReadsTheIssueDate)
{
    struct Case { const char *text; const char *date; };
    // In "Roma, 15/03/2012" the slash is at 8, so the piece starts at 6. A one-digit day brings
    // the blank before it along, and still reads. Ten characters stop before any later text, so
    // the first of two dates is taken. A two-digit year gives no date.
    const Case cases[] = {
        {"Roma, 15/03/2012", "15/03/2012"}, {"15/03/2012", "15/03/2012"},
        {"Milano 01/12/2011 ore 10", "01/12/2011"}, {"Roma, 5/3/2012", "05/03/2012"},
        {"5/3/2012", "05/03/2012"}, {"Napoli, 29/02/2012", "29/02/2012"},
        {"Roma", ""}, {"", ""}, {"Roma, 31/02/2012", ""}, {"Roma, 15/03/12", ""},
        {"Roma, 29/02/2100", ""}, {"a/b", ""}, {"Roma, 15/03/2012 e 16/03/2012", "15/03/2012"},
    };
    for (const auto &c : cases) {
        const QDate got = core::dataemis(QString::fromLatin1(c.text));
        // A row without an expected date asks for an invalid result.
        if (*c.date)
            EXPECT_EQ(got, d(c.date)) << c.text;
        else
            EXPECT_FALSE(got.isValid()) << c.text;
    }
}

TEST(Pagare, PromiseEndings)
{
    EXPECT_EQ(core::pagare_da_scelta(1), QStringLiteral("herò"));
    EXPECT_EQ(core::pagare_da_scelta(2), QStringLiteral("heremo"));
    EXPECT_EQ(core::pagare_da_scelta(3), QStringLiteral("herete"));
    EXPECT_EQ(core::pagare_da_scelta(4), QStringLiteral("herà"));
    // 5 is the choice without a promise; it takes the default branch, as would any number outside
    // 1 to 4.
    EXPECT_EQ(core::pagare_da_scelta(5), QString());
}
