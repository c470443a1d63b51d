/*
 * Spells an amount in Italian words and formats it in figures. importo_lettere takes the amount to
 * the cent, num_car deals with zero, sign and whole part, gruppi splits the number into groups of
 * three digits, and centcar spells one group. The final-vowel rule sits in gruppi, so centcar can
 * also serve in front of MILA, MILIONI and MILIARDI, where the ending is UN.
 */
#include "core/importo_lettere.h"

#include "platform/text/picture.h"

#include <cstdlib>

namespace core {
namespace {

const char *const kUnita[] = {"", "UN", "DUE", "TRE", "QUATTRO", "CINQUE", "SEI", "SETTE", "OTTO", "NOVE"};
const char *const kDieci[] = {"DIECI", "UNDICI", "DODICI", "TREDICI", "QUATTORDICI",
                              "QUINDICI", "SEDICI", "DICIASSETTE", "DICIOTTO", "DICIANNOVE"};
const char *const kDecine[] = {"", "", "VENTI", "TRENTA", "QUARANTA", "CINQUANTA",
                               "SESSANTA", "SETTANTA", "OTTANTA", "NOVANTA"};

// The groups of a whole number w > 0, from the milliards down. With
// `finalVowel` the last group follows the ending rule of the amount (1 is
// "UNO", a final 1 other than in 11 takes an "O"); without it the number is
// part of a larger one (a count of milliards) and ends in "UN".
QString gruppi(long long w, bool finalVowel)
{
    const long long miliardi = w / 1000000000LL;
    // For 1234567 the groups are 1, 234 and 567.
    const int milioni = int((w / 1000000LL) % 1000);
    const int migliaia = int((w / 1000LL) % 1000);
    const int unita = int(w % 1000);
    QString s;
    // A count of one has a fixed word, since centcar(1) with the plural would give "UNMILIARDI". A
    // count above 999 does not fit centcar and goes through gruppi again: 2001 milliards become
    // DUEMILAUN plus MILIARDI.
    if (miliardi == 1)
        s += QLatin1String("UNMILIARDO");
    else if (miliardi > 1)
        s += (miliardi < 1000 ? centcar(int(miliardi)) : gruppi(miliardi, false)) + QLatin1String("MILIARDI");
    if (milioni == 1)
        s += QLatin1String("UNMILIONE");
    else if (milioni > 1)
        s += centcar(milioni) + QLatin1String("MILIONI");
    if (migliaia == 1)
        s += QLatin1String("MILLE");
    else if (migliaia > 1)
        s += centcar(migliaia) + QLatin1String("MILA");
    if (unita > 0) {
        if (!finalVowel)
            s += centcar(unita);
        else if (unita == 1)
            s += QLatin1String("UNO");
        else {
            s += centcar(unita);
            // 21 comes back as VENTUN and gets its O; 11 and 111 end in UNDICI and must not.
            if (unita % 10 == 1 && unita % 100 != 11)
                s += QLatin1Char('O');
        }
    }
    return s;
}

} // namespace

QString centcar(int g)
{
    // Also keeps the digits within the word tables below.
    if (g < 1 || g > 999)
        return {};
    const int h = g / 100, t = (g / 10) % 10, u = g % 10;
    QString s;
    if (h != 0) {
        if (h > 1)
            s += QLatin1String(kUnita[h]);
        s += QLatin1String("CENTO");
    }
    if (t == 1) {
        s += QLatin1String(kDieci[u]);
    } else if (t >= 2) {
        QString dec = QLatin1String(kDecine[t]);
        // The tens lose their last vowel before UN and OTTO: VENTI gives VENTUN and VENTOTTO.
        // CENTO keeps its own, as in CENTOOTTANTA.
        if (u == 1 || u == 8)
            dec.chop(1);
        s += dec;
    }
    // For 10 to 19 the unit is already part of the word taken from kDieci.
    if (t != 1 && u > 0)
        s += QLatin1String(kUnita[u]);
    return s;
}

QString num_car(const text::Decimal &amount)
{
    if (amount.isZero())
        return QStringLiteral("ZERO");
    if (amount.isNegative())
        return QLatin1String("MENO") + num_car(-amount);
    const long long w = amount.wholePart();
    if (w == 0)
        return {};
    return gruppi(w, true);
}

QString importo_lettere(const text::Decimal &amount)
{
    // Scale 2 makes units() a count of cents: 99.995 becomes 100.00, that is 10000 units, hence
    // CENTO and 00.
    const text::Decimal a = amount.rounded(2).withScale(2);
    const QString words = num_car(a).trimmed().toUpper();
    // The remainder of a negative number is negative, so -525 needs its magnitude to yield 25.
    const long long cents = std::llabs(a.units()) % 100;
    return words + QLatin1Char('/') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'))
        + QStringLiteral("-----------");
}

QString testoImporto(const text::Decimal &amount)
{
    const text::Decimal million(1000000);
    if (amount >= million || amount <= -million)
        return text::formatPicture(amount, QStringLiteral("9,999,999.99"));
    return text::formatPicture(amount, QStringLiteral("999,999.99"));
}

} // namespace core
