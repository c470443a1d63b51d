// From the bill window's print path to the archive window and back to the
// files: a series printed with archiving on is found in the archive window,
// a tick of "Incassata:" survives closing, and a deleted series leaves no row
// in either file.
#include "archive/archcambiali.h"
#include "tests/support/archive_test_support.h"
#include "core/printrun.h"
#include "core/archiviazione.h"

namespace {

using namespace archive::testing;
using bill::testing::find;

TEST_F(ArchiveTest, APrintedSeriesIsTickedClosedReopenedAndDeleted)
{
    tbl::Session &s = forms::session();
    bill::testing::openBillTables(s, m_folder);
    bill::testing::composeBill(s, {text::Decimal(100), text::Decimal(150), text::Decimal(200)});
    core::OpzioniStampa opzioni;
    opzioni.archivia = true;
    const core::EsitoSerie esito = core::prepara_serie(s, opzioni);
    ASSERT_TRUE(esito.archiviata);
    // The bill window leaves the archive to the archive window.
    for (const QString &table : {t::archbendeb, t::archcambiali})
        if (s.isOpen(table))
            s.close(table);

    auto open = [&] {
        auto w = std::make_unique<archive::ArchCambiali>();
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(forms::testing::waitFor([&] { return w->gotFocusCount() >= 1; }));
        return w;
    };
    auto w = open();
    EXPECT_EQ(core::globals().dstcodcamb, core::alSecondo(esito.timestamp));
    auto *bills = find<forms::Grid>(*w, QStringLiteral("Grid2"));
    ASSERT_EQ(bills->model()->rowCount(), 3);
    auto *incassata = find<forms::CheckBox>(*w, QStringLiteral("Check1"));
    QTest::mouseClick(incassata, Qt::LeftButton, {}, QPoint(8, incassata->height() / 2));
    find<forms::Button>(*w, QStringLiteral("Command4"))->click();
    w.reset();

    w = open();
    bills = find<forms::Grid>(*w, QStringLiteral("Grid2"));
    EXPECT_EQ(bills->model()->index(0, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "Inc.";
    EXPECT_EQ(bills->model()->index(1, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    forms::testing::MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    find<forms::Button>(*w, QStringLiteral("Command1"))->click();
    find<forms::Button>(*w, QStringLiteral("Command4"))->click();
    w.reset();
    EXPECT_EQ(dbfread(m_folder, t::archbendeb, {f::deb_nome}), QStringList());
    EXPECT_EQ(dbfread(m_folder, t::archcambiali, {f::deb_nome}), QStringList());
}

} // namespace
