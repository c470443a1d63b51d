// The series table written, read back and recomputed over a real program folder.
#include "core/serie.h"

#include "core/cartella.h"
#include "core/datamodel.h"
#include "core/importo_lettere.h"
#include "core/lettere_vecchie.h"
#include "tests/support/testing_qt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using text::Decimal;

namespace {

Decimal cents(long long units) { return Decimal::fromUnits(units, 2); }

struct Serie : ::testing::Test {
    QTemporaryDir dir;
    tbl::Session session;
    tbl::Cursor *series = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(core::creaCartella(dir.path()).ok);
        session.settings().defaultFolder = dir.path();
        series = &session.open(core::tabelle::scadenze, core::tabelle::scadenze, tbl::OpenMode::Exclusive);
    }
    QString parole(int recno) const
    {
        return series->valueAt(recno, series->fieldIndex(core::campi::implett)).toText().trimmed();
    }
};

} // namespace

// A new series replaces the old one whole: numbers from 1, the dates of the
// series, the same amount and words on every row, the cursor on the first.
TEST_F(Serie, WrittenOverThePreviousSeries)
{
    const core::SerieScadenze cinque =
        core::genera_scadenze(QDate(2024, 1, 31), Decimal(5), core::Mensile, core::FineMese);
    core::scrivi_serie(*series, cinque, cents(10000), QStringLiteral("vecchie"));
    const core::SerieScadenze tre =
        core::genera_scadenze(QDate(2024, 1, 31), Decimal(3), core::Trimestrale, core::FineMese);
    ASSERT_TRUE(tre.ok());
    core::scrivi_serie(*series, tre, cents(12550), QStringLiteral("centoventicinque/50"));

    ASSERT_EQ(series->recordCount(), 3);
    EXPECT_EQ(series->recno(), 1);
    const core::RiepilogoSerie r = core::riepilogo_serie(*series);
    EXPECT_EQ(r.scadenze, tre.scadenze);
    EXPECT_EQ(r.primoImporto, cents(12550));
    EXPECT_EQ(r.ultimoNumero, Decimal(3));
    EXPECT_EQ(r.totale, cents(37650));
    for (int recno = 1; recno <= 3; ++recno)
        EXPECT_EQ(parole(recno), QStringLiteral("centoventicinque/50")) << recno;
}

// Amounts edited row by row: each row's words follow its own amount and the
// total is the sum of the rows as they now stand.
TEST_F(Serie, RecomputedFromEachRowsAmount)
{
    EXPECT_TRUE(core::riepilogo_serie(*series).vuota());
    const core::SerieScadenze tre =
        core::genera_scadenze(QDate(2024, 3, 15), Decimal(3), core::Mensile, core::AltraData);
    core::scrivi_serie(*series, tre, cents(10000), core::importo_lettere(cents(10000)));
    series->setAt(2, series->fieldIndex(core::campi::importo), cents(25075));
    series->commit();

    EXPECT_EQ(core::ricalcola_serie(*series), cents(45075));
    EXPECT_EQ(parole(1), core::importo_lettere(cents(10000)).trimmed());
    EXPECT_EQ(parole(2), core::importo_lettere(cents(25075)).trimmed());
    EXPECT_EQ(parole(3), core::importo_lettere(cents(10000)).trimmed());
}

// The older window's words: a row whose amount they cannot say (0, above
// 100.999) keeps 0 and empty words, and counts 0 in the total; the others
// take the older words, not importo_lettere's.
TEST_F(Serie, RecomputedWithTheOlderWindowsWords)
{
    const core::SerieScadenze quattro =
        core::genera_scadenze(QDate(2024, 3, 15), Decimal(4), core::Mensile, core::AltraData);
    core::scrivi_serie(*series, quattro, cents(18000), QStringLiteral("da rifare"));
    const int fImporto = series->fieldIndex(core::campi::importo);
    series->setAt(2, fImporto, cents(10100000));   // 101.000,00: no words
    series->setAt(3, fImporto, cents(0));
    series->setAt(4, fImporto, cents(10099999));   // 100.999,99: the largest with words
    series->commit();

    EXPECT_EQ(core::ricalcola_serie(*series, core::lettere_vecchie), cents(18000) + cents(10099999));
    EXPECT_EQ(parole(1), core::lettere_vecchie(cents(18000))->trimmed());
    EXPECT_NE(parole(1), core::importo_lettere(cents(18000)).trimmed());   // CENTOTTANTA
    EXPECT_EQ(series->valueAt(2, fImporto).toDecimal(), cents(0));
    EXPECT_EQ(parole(2), QString());
    EXPECT_EQ(parole(3), QString());
    EXPECT_EQ(parole(4), core::lettere_vecchie(cents(10099999))->trimmed());
    EXPECT_FALSE(series->hasPending());
}

namespace {

// The edit-end rule of the series grid, as the grid reports the ends: each
// way of ending an amount edit recomputes once.
TEST(FineModificaSerie, EachEditEndRecomputesOnce)
{
    // Tab: the editor hands its value, the cell loses the focus, then the
    // commit is reported.
    {
        core::FineModificaSerie fine;
        fine.valoreScritto();
        EXPECT_TRUE(fine.allaPerditaFuoco(true));
        EXPECT_FALSE(fine.allaConferma());   // even when the recompute failed
    }
    // Enter: the commit alone; the lost focus later only when something
    // changed since.
    {
        core::FineModificaSerie fine;
        fine.valoreScritto();
        EXPECT_TRUE(fine.allaConferma());
        EXPECT_FALSE(fine.allaPerditaFuoco(false));
        EXPECT_TRUE(fine.allaPerditaFuoco(false));   // a later leaving, as always
    }
    {
        core::FineModificaSerie fine;
        fine.valoreScritto();
        EXPECT_TRUE(fine.allaConferma());
        EXPECT_TRUE(fine.allaPerditaFuoco(true));
    }
    // Tab on an unchanged value (no commit reported), then an Enter edit.
    {
        core::FineModificaSerie fine;
        fine.valoreScritto();
        EXPECT_TRUE(fine.allaPerditaFuoco(false));
        fine.valoreScritto();
        EXPECT_TRUE(fine.allaConferma());
    }
    // Leaving the cell without an edit (Escape, a move).
    {
        core::FineModificaSerie fine;
        EXPECT_TRUE(fine.allaPerditaFuoco(false));
    }
}

} // namespace
