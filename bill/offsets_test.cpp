// The offsets written into the bill layouts, the reset from the snapshot
// and the snapshot itself, on the shipped layouts of a fresh program folder.
#include "core/offsets.h"

#include "tests/support/print_test_support.h"
#include "platform/report/errors.h"
#include "platform/report/layout.h"
#include "platform/table/errors.h"

using report::RecordPosition;
using text::Decimal;

namespace bill { using namespace core; }

namespace {

class OffsetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutFolder(m_folder);
        m_s.settings().defaultFolder = m_folder;
        for (const bill::LayoutChiave &lk : bill::layoutCalibrati())
            m_start.insert(lk.layout, positions(lk.layout));
    }

    QString path(const QString &layout) const { return report::layoutFileName(m_folder, layout); }
    QList<RecordPosition> positions(const QString &layout) const { return report::readPositions(path(layout)); }
    QByteArray bytes(const QString &layout) const
    {
        QFile f(path(layout));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Every record of `layout` against its start: record 1's hpos moved by
    // dh units, the vpos of the printed objects by dv; everything else equal.
    void expectMoved(const QString &layout, long long dh, long long dv)
    {
        SCOPED_TRACE(layout.toStdString());
        const QList<RecordPosition> now = positions(layout);
        const QList<RecordPosition> &start = m_start.value(layout);
        ASSERT_EQ(now.size(), start.size());
        ASSERT_GT(now.size(), 10);
        int printed = 0;
        for (int k = 0; k < now.size(); ++k) {
            SCOPED_TRACE(k + 1);
            EXPECT_EQ(now[k].objtype, start[k].objtype);
            EXPECT_EQ(now[k].hpos, k == 0 ? start[k].hpos + Decimal(dh) : start[k].hpos);
            const bool isPrinted = report::isPrintedObject(start[k].objtype);
            printed += isPrinted;
            EXPECT_EQ(now[k].vpos, isPrinted ? start[k].vpos + Decimal(dv) : start[k].vpos);
        }
        EXPECT_GT(printed, 10);
    }

    QTemporaryDir m_dir;
    QString m_folder;
    tbl::Session m_s;
    QHash<QString, QList<RecordPosition>> m_start;
};

} // namespace

TEST_F(OffsetsTest, ShiftMovesBothLayoutsOfThePairOnly)
{
    // Paper option off, 2 mm to the right and 3 mm up.
    bill::sposta_report(m_folder, bill::coppiaLayout(false), 2, -3);
    expectMoved("cambialecxsx", 2 * 400, -3 * 400);
    expectMoved("cambialecxsxiva", 2 * 400, -3 * 400);
    expectMoved("cambialecx", 0, 0);
    expectMoved("cambialecxiva", 0, 0);
    // Bands keep their place: record 1 and the band records are not printed objects.
    const report::Layout l = report::readLayout(path("cambialecxsx"));
    EXPECT_EQ(l.hshift, m_start.value("cambialecxsx")[0].hpos.toDouble() + 800);
    // No working copy is left beside the layouts.
    EXPECT_EQ(QDir(m_folder).entryList({"*~*"}, QDir::Files), QStringList());
}

TEST_F(OffsetsTest, OffsetsAddUpFromPrintToPrint)
{
    bill::sposta_report(m_folder, bill::coppiaLayout(true), 1, 0);
    bill::sposta_report(m_folder, bill::coppiaLayout(true), 1, 0);
    expectMoved("cambialecx", 2 * 400, 0);
    expectMoved("cambialecxiva", 2 * 400, 0);
    expectMoved("cambialecxsx", 0, 0);
}

TEST_F(OffsetsTest, ZeroOffsetsLeaveTheFilesAsTheyAre)
{
    const QByteArray before = bytes("cambialecx");
    bill::sposta_report(m_folder, bill::coppiaLayout(true), 0, 0);
    EXPECT_EQ(bytes("cambialecx"), before);
}

TEST_F(OffsetsTest, PairMovesTogetherOrNotAtAll)
{
    // The second layout of the pair is in use: neither is moved.
    {
        tbl::OpenOptions o;
        o.lock = tbl::LockMode::Exclusive;
        auto held = report::openLayoutFile(path("cambialecxsxiva"), o);
        EXPECT_THROW(bill::sposta_report(m_folder, bill::coppiaLayout(false), 5, 5), tbl::TableError);
    }
    expectMoved("cambialecxsx", 0, 0);
    expectMoved("cambialecxsxiva", 0, 0);
    // The second layout is missing: the first is not moved either.
    ASSERT_TRUE(QFile::remove(path("cambialecxiva")));
    try {
        bill::sposta_report(m_folder, bill::coppiaLayout(true), 5, 5);
        ADD_FAILURE() << "a missing layout must stop the shift";
    } catch (const tbl::TableError &e) {
        EXPECT_EQ(e.kind(), tbl::TableError::Kind::Missing);
        EXPECT_TRUE(e.message().contains("cambialecxiva")) << e.message().toStdString();
    }
    expectMoved("cambialecx", 0, 0);
    EXPECT_EQ(QDir(m_folder).entryList({"*~*"}, QDir::Files), QStringList());
}

TEST_F(OffsetsTest, SnapshotThenResetChangesNothing)
{
    QHash<QString, QByteArray> before;
    for (const bill::LayoutChiave &lk : bill::layoutCalibrati())
        before.insert(lk.layout, bytes(lk.layout));
    bill::crea_reportreset(m_folder);
    const QStringList rewritten = bill::resetta_margini(m_s, m_folder);
    EXPECT_EQ(rewritten, QStringList({"cambialecxsx", "cambialecxsxiva", "cambialecx", "cambialecxiva"}));
    for (const bill::LayoutChiave &lk : bill::layoutCalibrati())
        EXPECT_EQ(bytes(lk.layout), before.value(lk.layout)) << lk.layout.toStdString();
    EXPECT_FALSE(m_s.isOpen("reportreset"));
}

TEST_F(OffsetsTest, SnapshotRowsInLayoutOrderWithTheirKeys)
{
    bill::crea_reportreset(m_folder);
    tbl::Cursor &t = m_s.open("reportreset", "reportreset", tbl::OpenMode::Shared);
    int row = 1;
    for (const bill::LayoutChiave &lk : bill::layoutCalibrati()) {
        for (const RecordPosition &p : m_start.value(lk.layout)) {
            SCOPED_TRACE(row);
            ASSERT_LE(row, t.recordCount());
            t.go(row++);
            EXPECT_EQ(t.get("nmf").toText().trimmed(), lk.chiave);
            EXPECT_EQ(t.get("objtype").toDecimal(), Decimal(p.objtype));
            EXPECT_EQ(t.get("vpos").toDecimal(), p.vpos);
            EXPECT_EQ(t.get("hpos").toDecimal(), p.hpos);
        }
    }
    EXPECT_EQ(t.recordCount(), row - 1);
    m_s.close("reportreset");
    // Taken again, it replaces the old rows.
    bill::crea_reportreset(m_folder);
    EXPECT_EQ(m_s.open("reportreset", "reportreset", tbl::OpenMode::Shared).recordCount(), row - 1);
}

TEST_F(OffsetsTest, ResetPutsEveryLayoutBackAndMatchesKeysExactly)
{
    bill::crea_reportreset(m_folder);
    bill::sposta_report(m_folder, bill::coppiaLayout(false), 7, 9);
    bill::sposta_report(m_folder, bill::coppiaLayout(true), -4, 2);
    bill::resetta_margini(m_s, m_folder);
    for (const bill::LayoutChiave &lk : bill::layoutCalibrati())
        expectMoved(lk.layout, 0, 0);

    // Without rows of its own, "cx" is not restored from the rows of
    // "cxsx", "cxiva" or "cxsxiva": it keeps its positions.
    bill::sposta_report(m_folder, bill::coppiaLayout(true), 3, 0);
    {
        tbl::Cursor &t = m_s.open("reportreset", "reportreset", tbl::OpenMode::Exclusive);
        for (int r = 1; r <= t.recordCount(); ++r) {
            t.go(r);
            if (t.get("nmf").toText().trimmed() == "cx")
                t.deleteRow();
        }
        t.commit();
        m_s.close("reportreset");
    }
    const QStringList rewritten = bill::resetta_margini(m_s, m_folder);
    EXPECT_FALSE(rewritten.contains("cambialecx"));
    expectMoved("cambialecx", 3 * 400, 0);
    expectMoved("cambialecxiva", 0, 0);
}

TEST_F(OffsetsTest, ResetRefusesASnapshotOfLongerLayouts)
{
    bill::crea_reportreset(m_folder);
    bill::sposta_report(m_folder, bill::coppiaLayout(false), 1, 1);
    // cambialecx rewritten with one object fewer: its snapshot no longer fits.
    report::Layout shorter = report::readLayout(path("cambialecx"));
    shorter.objects.removeLast();
    report::writeLayout(path("cambialecx"), shorter);
    const QByteArray sx = bytes("cambialecxsx");
    EXPECT_THROW(bill::resetta_margini(m_s, m_folder), report::ReportError);
    // Nothing was reset, not even the layouts that would fit.
    EXPECT_EQ(bytes("cambialecxsx"), sx);
    EXPECT_FALSE(m_s.isOpen("reportreset"));
}
