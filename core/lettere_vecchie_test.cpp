// The older window's amount in words: its own edge cases, and side by side
// with the bill window's importo_lettere over every whole part it words.
#include "core/lettere_vecchie.h"

#include "core/importo_lettere.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using text::Decimal;

// The argument must be a literal that Decimal::parse accepts, since its result is dereferenced at
// once.
Decimal dec(const char *s) { return *Decimal::parse(QString::fromLatin1(s)); }

struct Caso {
    const char *importo;
    const char *parole;   // nullptr: no words
};

TEST(LettereVecchie, CasiDellaFinestra)
{
    // The elision turns on the tens digit of a group that has hundreds: 180 has an 8 there and
    // loses the "o", 108 has a 0 and keeps it. In 1080 the group is 80, without hundreds, so MILLE
    // is followed by a plain OTTANTA.
    const Caso casi[] = {
        {"1", "UNO/00-----------"},
        {"21", "VENTUNO/00-----------"},
        {"28", "VENTOTTO/00-----------"},
        {"23", "VENTITRE/00-----------"},
        {"30", "TRENTA/00-----------"},
        {"108", "CENTOOTTO/00-----------"},
        {"180", "CENTOTTANTA/00-----------"},
        {"281", "DUECENTOTTANTUNO/00-----------"},
        {"888", "OTTOCENTOTTANTOTTO/00-----------"},
        {"1000", "MILLE/00-----------"},
        {"1001", "MILLEUNO/00-----------"},
        {"1080", "MILLEOTTANTA/00-----------"},
        {"2000", "DUEMILA/00-----------"},
        {"2100", "DUEMILACENTO/00-----------"},
        {"21000", "VENTUNOMILA/00-----------"},
        {"28000", "VENTOTTOMILA/00-----------"},
        {"81081", "OTTANTUNOMILAOTTANTUNO/00-----------"},
        {"123.45", "CENTOVENTITRE/45-----------"},
        {"99.99", "NOVANTANOVE/99-----------"},
        {"99999.99", "NOVANTANOVEMILANOVECENTONOVANTANOVE/99-----------"},
        {"100000.50", "CENTOMILA/50-----------"},
        {"100999", "CENTOMILANOVECENTONOVANTANOVE/00-----------"},
        // Outside what the tables hold: no words at all, never a half text.
        {"101000", nullptr},
        {"0.99", nullptr},
        {"0", nullptr},
        {"-5", nullptr},
    };
    for (const Caso &c : casi) {
        const auto got = core::lettere_vecchie(dec(c.importo));
        // The placeholder turns a missing text into an ordinary failed comparison; value() would
        // throw and end the test before the later cases ran.
        if (c.parole)
            EXPECT_EQ(got.value_or(QStringLiteral("<nessuna>")), QString::fromLatin1(c.parole)) << c.importo;
        else
            EXPECT_FALSE(got.has_value()) << c.importo << " -> " << got.value_or(QString()).toStdString();
    }
}

// The limits apply to the whole part: 100000.99 passes as 100000, while 0.99 is refused as 0. The
// field stops below the tables: 100001 is refused here, although lettere_vecchie has words up to
// 100.999.
TEST(LettereVecchie, RifiutoDelCampoImporto)
{
    const struct {
        const char *importo;
        const char *testo, *titolo;   // empty: accepted
    } casi[] = {
        {"1", "", ""},
        {"100000.99", "", ""},
        {"0.99", "Importo = 0", "Valore troppo piccolo"},
        {"0", "Importo = 0", "Valore troppo piccolo"},
        {"-3", "Importo = 0", "Valore troppo piccolo"},
        {"100001", "Importo maggiore di 100.000", "Valore troppo grande"},
        {"999999.99", "Importo maggiore di 100.000", "Valore troppo grande"},
    };
    for (const auto &c : casi) {
        const core::RifiutoImporto r = core::controllaImportoVecchio(dec(c.importo));
        EXPECT_EQ(r.testo, QString::fromLatin1(c.testo)) << c.importo;
        EXPECT_EQ(r.titolo, QString::fromLatin1(c.titolo)) << c.importo;
    }
}

TEST(LettereVecchie, TabelleDelleMigliaia)
{
    const core::TabelleLettere &t = core::tabelleLettere();
    EXPECT_EQ(t.TabMille[1], QStringLiteral("mille"));
    EXPECT_EQ(t.TabMille[21], QStringLiteral("ventunomila"));
    EXPECT_EQ(t.TabMille[23], QStringLiteral("ventitremila"));
    EXPECT_EQ(t.TabMille[100], QStringLiteral("centomila"));
    // The array has room past 100, but this slot must stay empty: 101000 would need its word, and
    // CasiDellaFinestra expects no text for that amount.
    EXPECT_TRUE(t.TabMille[101].isEmpty());
    EXPECT_TRUE(t.TabCifre[0].isEmpty());
}

// Every whole part 1 to 100.000 with the same cents: the two converters
// differ exactly where "cento" meets a tens digit of 8 (in either group)
// or where a count of thousands ends in 1 (UNO kept), and nowhere else.
TEST(LettereVecchie, AConfrontoConImportoLettere)
{
    int diverse = 0, soloElisione = 0, soloUno = 0, entrambe = 0;
    QMap<QString, QStringList> esempi;
    // For a group of up to three digits: 180 has hundreds 1 and tens 8, so true; 80 has no
    // hundreds and 108 has tens 0, so both are false.
    auto elisione = [](long long g) { return g / 100 % 10 != 0 && g / 10 % 10 == 8; };
    for (long long x = 1; x <= 100000; ++x) {
        const Decimal a = Decimal::fromUnits(x * 100 + 37, 2);
        // value() needs no check first, because the loop ends at 100000, under kMassimoParole.
        const QString vecchie = core::lettere_vecchie(a).value();
        const QString nuove = core::importo_lettere(a);
        ASSERT_TRUE(vecchie.endsWith(QStringLiteral("/37-----------"))) << x;
        if (vecchie == nuove)
            continue;
        ++diverse;
        const long long k = x / 1000, r = x % 1000;
        const bool el = elisione(r) || (k > 0 && elisione(k));
        // A count of 1 is the word "mille" and 11 is "undici", so neither has an UNO to keep; 21,
        // 31 and so on up to 91 do.
        const bool uno = k > 1 && k % 10 == 1 && k % 100 != 11;
        ASSERT_TRUE(el || uno) << x << " " << vecchie.toStdString() << " / " << nuove.toStdString();
        const QString gruppo = el && uno ? QStringLiteral("entrambe") : el ? QStringLiteral("elisione")
                                                                           : QStringLiteral("uno");
        (el && uno ? entrambe : el ? soloElisione : soloUno)++;
        if (esempi[gruppo].size() < 3)
            esempi[gruppo] << vecchie + QStringLiteral(" / ") + nuove;
    }
    // The loop shows that each difference has a known reason; these totals show the reverse, that
    // each amount with a reason does differ. Of the groups r, 9 * 10 = 90 have hundreds and a tens
    // digit of 8, each under k = 0 to 99: 9000 amounts. The counts 21 to 91 ending in 1 are 8,
    // with 1000 amounts each: 8000. The overlap is 8 * 90 = 720, which leaves 8280 and 7280.
    EXPECT_EQ(diverse, 16280);
    EXPECT_EQ(soloElisione, 8280);
    EXPECT_EQ(soloUno, 7280);
    EXPECT_EQ(entrambe, 720);
    for (auto it = esempi.cbegin(); it != esempi.cend(); ++it)
        for (const QString &e : it.value())
            std::printf("%s: %s\n", qPrintable(it.key()), qPrintable(e));

    // One example of each group, spelled out.
    const Caso tabella[] = {
        {"180", "CENTOTTANTA/00-----------"},           // importo_lettere: CENTOOTTANTA
        {"21000", "VENTUNOMILA/00-----------"},         // importo_lettere: VENTUNMILA
        {"81180", "OTTANTUNOMILACENTOTTANTA/00-----------"},
    };
    for (const Caso &c : tabella)
        if (c.parole)
            EXPECT_EQ(core::lettere_vecchie(dec(c.importo)).value(), QString::fromLatin1(c.parole));
    EXPECT_EQ(core::importo_lettere(dec("180")), QStringLiteral("CENTOOTTANTA/00-----------"));
    EXPECT_EQ(core::importo_lettere(dec("21000")), QStringLiteral("VENTUNMILA/00-----------"));
    EXPECT_EQ(core::importo_lettere(dec("81180")), QStringLiteral("OTTANTUNMILACENTOOTTANTA/00-----------"));
}

} // namespace
