/*
 * Checks the start values of the globals, access by name, the two kinds of reset and the choice of
 * the program folder. Most cases build their own Globals, so they neither see nor disturb shared
 * state. The reset case has to use the shared instance, because azzeraGlobali acts on that one
 * alone.
 */
#include "core/globals.h"

#include "tests/support/testing_qt.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using core::Globals;
using text::Decimal;
using text::Value;

TEST(Globals, Defaults)
{
    const Globals g;
    EXPECT_EQ(g.tipoprg, 1);
    EXPECT_EQ(g.abilitafrm, 1);
    EXPECT_EQ(g.clcrt, 0);
    EXPECT_EQ(g.xmil, Decimal(12));
    EXPECT_EQ(g.daticlieana + g.datidomicilio + g.datibenef, 0);
    EXPECT_FALSE(g.compav1 || g.compav2 || g.compfi1 || g.compfi2);
    EXPECT_TRUE(g.debnome.isEmpty() && g.dom1banca.isEmpty() && g.bennome.isEmpty());
    EXPECT_EQ(g.crc0 + g.crc3 + g.crc4, 0);
    EXPECT_EQ(g.crc1, Decimal(0));
    // A default QDate is invalid, which is how "no first due date" is told from a real one.
    EXPECT_FALSE(g.crc2.isValid());
    EXPECT_EQ(g.d_lav.size(), 500u);
    EXPECT_EQ(g.menuselect, 0);
}

TEST(Globals, LookupByName)
{
    Globals g;
    g.lavoro = QStringLiteral("/tmp/cambiali/");
    g.debnome = QStringLiteral("Bianchi");
    g.crc1 = *Decimal::parse(QStringLiteral("443.21"));
    g.crc2 = QDate(2012, 1, 31);
    g.compav2 = true;
    // The first and last slots are filled, so that numbers 1 and 500 below prove the shift from
    // 1-based names to 0-based storage at both ends.
    g.d_lav[0] = QStringLiteral("prima riga");
    g.d_lav[499] = QStringLiteral("ultima");
    g.recsta = 7;
    EXPECT_EQ(g.lookup(QStringLiteral("lavoro"))->toText(), g.lavoro);
    // Upper case on purpose: the table keys are lower case, so this passes through the
    // lower-casing in lookup.
    EXPECT_EQ(g.lookup(QStringLiteral("DEBNOME"))->toText(), QStringLiteral("Bianchi"));
    EXPECT_EQ(g.lookup(QStringLiteral("crc1"))->toDecimal(), g.crc1);
    EXPECT_EQ(g.lookup(QStringLiteral("crc2"))->toDate(), g.crc2);
    EXPECT_TRUE(g.lookup(QStringLiteral("compav2"))->toBool());
    EXPECT_EQ(g.lookup(QStringLiteral("xmil"))->toDecimal(), Decimal(12));
    EXPECT_EQ(g.lookup(QStringLiteral("recsta"))->toInt(), 7);
    EXPECT_EQ(g.lookup(QStringLiteral("d_lav(1)"))->toText(), QStringLiteral("prima riga"));
    EXPECT_EQ(g.lookup(QStringLiteral("d_lav[500]"))->toText(), QStringLiteral("ultima"));
    // One past the last slot, the bare array name and an unknown name all give an empty optional,
    // not an empty Value.
    EXPECT_FALSE(g.lookup(QStringLiteral("d_lav(501)")));
    EXPECT_FALSE(g.lookup(QStringLiteral("d_lav")));
    EXPECT_FALSE(g.lookup(QStringLiteral("nessuna")));
    // every member that is a global is reachable by name
    for (const char *n : {"tipoprg", "clcrt", "abilitafrm", "daticlieana", "datidomicilio", "datibenef",
                          "deb1cod", "debcf", "debind", "debcitta", "debcap", "debprov", "par_iva", "av1",
                          "avcf1", "av2", "avcf2", "compav1", "compfi1", "compfi2", "dom1cod", "dom1banca",
                          "dom1abi", "dom1cab", "dom1citta", "dom1cap", "dom1prov", "dom1paese", "ben1cod",
                          "bennome", "crc0", "crc3", "crc4", "symbolcif", "menuselect", "dstbenef",
                          "dstdebit", "dstcodcamb", "benef", "debit", "codcamb", "codfisc", "forminuso",
                          "formuso"})
        EXPECT_TRUE(g.lookup(QString::fromLatin1(n))) << n;
}

TEST(Globals, ZeroingAndReset)
{
    // The reference is taken once and used across both resets; azzeraCrc clears the five crc
    // members of this very object.
    Globals &g = core::globals();
    g.crc0 = 24;
    g.crc1 = Decimal(443);
    g.crc2 = QDate(2012, 1, 31);
    g.crc3 = 5;
    g.crc4 = 1;
    g.azzeraCrc();
    EXPECT_EQ(g.crc0 + g.crc3 + g.crc4, 0);
    EXPECT_EQ(g.crc1, Decimal(0));
    EXPECT_FALSE(g.crc2.isValid());
    // Both values differ from their defaults (0 and 1), so the checks after azzeraGlobali can fail
    // if the reset does nothing. The case also ends with the shared set back at its defaults.
    g.clcrt = 1;
    g.tipoprg = 0;
    core::azzeraGlobali();
    EXPECT_EQ(core::globals().clcrt, 0);
    EXPECT_EQ(core::globals().tipoprg, 1);
}

// The program folder is `lavoro` as the start-up writes it (native
// separators, trailing separator) and the current folder before it is set.
TEST(Globals, CartellaProgramma)
{
    QTemporaryDir dir;
    Globals g;
    EXPECT_EQ(g.cartellaProgramma(), QDir::currentPath());
    g.lavoro = QDir::toNativeSeparators(dir.path() + QLatin1Char('/'));
    // absolutePath drops the trailing separator and uses forward slashes, so the expected text is
    // built through QDir too.
    EXPECT_EQ(g.cartellaProgramma(), QDir(dir.path()).absolutePath());
}
