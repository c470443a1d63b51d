/*
 * Spells amounts in Italian with its own word tables and its own elision rules, which differ from
 * those of centcar. The digit tables are filled first, and the table of thousands is derived from
 * them with treCifre, once, at first use. lettere_vecchie then joins one entry of thousands with
 * the words of the remaining three digits. Words stay lower case until the final text is put
 * together.
 */
#include "core/lettere_vecchie.h"

namespace core {

namespace {

TabelleLettere costruisci()
{
    TabelleLettere t;
    const char *cifre[] = {"uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"};
    const char *diec[] = {"dieci", "undici", "dodici", "tredici", "quattordici",
                          "quindici", "sedici", "diciassette", "diciotto", "diciannove"};
    const char *antine[] = {"venti", "trenta", "quaranta", "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};
    const char *tronc[] = {"vent", "trent", "quarant", "cinquant", "sessant", "settant", "ottant", "novant"};
    // Slot 0 stays unset so that a digit is its own index. The teens start at slot 1 with 10, and
    // the tens at slot 1 with 20.
    for (int i = 0; i < 9; ++i)
        t.TabCifre[i + 1] = QString::fromLatin1(cifre[i]);
    for (int i = 0; i < 10; ++i)
        t.TabDiec[i + 1] = QString::fromLatin1(diec[i]);
    for (int i = 0; i < 8; ++i) {
        t.TabAntine[i + 1] = QString::fromLatin1(antine[i]);
        t.TabAntineTronc[i + 1] = QString::fromLatin1(tronc[i]);
    }
    return t;
}

QString treCifre(const TabelleLettere &t, int g)
{
    const int h = g / 100, d = (g / 10) % 10, u = g % 10;
    if (g < 10)
        return t.TabCifre[u];
    QString s;
    if (h == 1)
        s = QStringLiteral("cento");
    else if (h >= 2)
        s = t.TabCifre[h] + QStringLiteral("cento");
    // "cento" before "ottanta" loses its vowel: centottanta.
    if (h >= 1 && d == 8)
        s.chop(1);
    // 108 has no tens, so "cento" stays whole and gives "centootto"; 180 has lost the vowel above
    // and gives "centottanta".
    const int r = 10 * d + u;
    if (r < 10) {
        if (u != 0)
            s += t.TabCifre[u];
    } else if (r < 20) {
        s += t.TabDiec[u + 1];
    } else {
        // 28 joins "vent" and "otto". The digit 1 is written "uno" everywhere, so 21 thousand
        // becomes "ventunomila".
        s += (u == 1 || u == 8) ? t.TabAntineTronc[d - 1] : t.TabAntine[d - 1];
        if (u != 0)
            s += t.TabCifre[u];
    }
    return s;
}

} // namespace

const TabelleLettere &tabelleLettere()
{
    static const TabelleLettere tabelle = [] {
        TabelleLettere t = costruisci();
        // Set by hand, since the rule used from 2 on would give "unomila". costruisci must have
        // run before this, because treCifre reads the digit tables.
        t.TabMille[1] = QStringLiteral("mille");
        for (int k = 2; k <= 100; ++k)
            t.TabMille[k] = treCifre(t, k) + QStringLiteral("mila");
        return t;
    }();
    return tabelle;
}

QString treCifreVecchio(int gruppo)
{
    if (gruppo < 1 || gruppo > 999)
        return QString();
    return treCifre(tabelleLettere(), gruppo);
}

std::optional<QString> lettere_vecchie(const text::Decimal &importo)
{
    if (importo.isNegative())
        return std::nullopt;
    const long long x = importo.wholePart();
    // The test is on the whole part, so 0.50 is refused like 0.
    if (x < 1 || x > kMassimoParole)
        return std::nullopt;
    const TabelleLettere &t = tabelleLettere();
    QString words;
    if (x < 1000) {
        words = treCifre(t, int(x));
    } else {
        // 1500 splits into 1 and 500, "mille" and "cinquecento"; an exact thousand adds nothing.
        const int k = int(x / 1000), r = int(x % 1000);
        words = t.TabMille[k];
        if (r != 0)
            words += treCifre(t, r);
    }
    // The cents are cut, not rounded: 5.999 gives 599 units and prints 99, in step with the whole
    // part 5 used for the words.
    const long long cents = (importo.truncated(2).withScale(2).units()) % 100;
    return words.toUpper() + QLatin1Char('/') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'))
        + QStringLiteral("-----------");
}

RifiutoImporto controllaImportoVecchio(const text::Decimal &importo)
{
    // Cents play no part in the limits: 0.99 counts as 0 and gets the "too small" texts.
    const long long x = importo.wholePart();
    if (x <= 0)
        return {QStringLiteral("Importo = 0"), QStringLiteral("Valore troppo piccolo")};
    if (x > 100000)
        return {QStringLiteral("Importo maggiore di 100.000"), QStringLiteral("Valore troppo grande")};
    return {};
}

} // namespace core
