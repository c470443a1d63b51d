// The printouts window opened over the archive window's tables: the three
// printouts fill their work tables with the right rows and totals and print
// them where their layouts put them; it closes only what it opened.
#include "archive/stamcambiali.h"

#include "archive/archcambiali.h"
#include "tests/support/archive_test_support.h"
#include "archive/stampearchivio.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"

#include <QTimer>

namespace {

using namespace archive::testing;
using bill::testing::find;

// Amounts are in hundredths, so 10000 reads back as 100.00. Bill 4 differs from ROSSI MARIO in
// case and blanks alone, while bill 5 shares the name but not the tax code, and falls in March of
// another year: each catches a filter that is too strict or too loose.
QList<Bill> archivio()
{
    const QString ditta = QStringLiteral("Ditta Bianchi Srl");
    return {
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 2, 28), 10000},                                 // 1
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 3, 28), 30000, QStringLiteral("RSSMRA70A01H501U"), true},                       // 2 collected
        {ditta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 3, 31), 5000, QStringLiteral("BNCLCU")},       // 3
        {QStringLiteral("Alfa Spa"), QStringLiteral("  rossi mario "), 3, QDate(2024, 3, 1), 12345,
         QStringLiteral(" rssmra70a01h501u")},                                                               // 4
        {QStringLiteral("Alfa Spa"), QStringLiteral("ROSSI MARIO"), 4, QDate(2025, 3, 15), 99, QStringLiteral("ALTRO")},  // 5
    };
}

// Keeps the archive window open underneath, because the printouts window is meant to find most of
// its tables already open. `errors` listens during the whole test and a message left in it fails
// the test, so a test that expects a box puts its own script in front.
class Printouts : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // Created before the windows, so that messages raised while they load are caught as well.
        errors = std::make_unique<forms::testing::MessageScript>();
        writeArchive(m_folder, archivio());
        archivio_ = std::make_unique<archive::ArchCambiali>();
        ASSERT_TRUE(archivio_->showWindow());
        ASSERT_TRUE(forms::testing::waitFor([&] { return archivio_->gotFocusCount() >= 1; }));
    }
    void TearDown() override
    {
        // The printouts window is a child of the archive window and must go first; otherwise the
        // parent would delete it and the pointer here would delete it again.
        stampe.reset();
        archivio_.reset();
        // Read once both windows are gone, so a message raised while they are destroyed counts
        // too.
        for (const forms::Message &m : errors->messages())
            ADD_FAILURE() << "message: " << m.text.toStdString();
        errors.reset();
        ArchiveTest::TearDown();
    }
    archive::StamCambiali &open()
    {
        stampe = std::make_unique<archive::StamCambiali>(archivio_.get());
        // Set before the window is shown, so that no button can bring up the printer dialog and
        // stall the test.
        stampe->setOutput(report::toPdf(pdf()));
        EXPECT_TRUE(stampe->showWindow());
        // The focus handler writes today's month and year into the spinners. Waiting for it keeps
        // it from overwriting values a test sets next.
        EXPECT_TRUE(forms::testing::waitFor([&] { return stampe->gotFocusCount() >= 1; }));
        return *stampe;
    }
    QString pdf() const { return QDir(m_folder).filePath(QStringLiteral("stampa.pdf")); }
    forms::Button *button(const char *name) { return find<forms::Button>(*stampe, QString::fromLatin1(name)); }
    // The rows of a work table: the named field of each, trimmed.
    QStringList column(const QString &table, const QString &field)
    {
        QStringList out;
        tbl::Cursor &c = cursor(table);
        // Goes by record number, not by the table's order or filter, so the expected lists are in
        // record order. Numeric fields come out with a point ("100.00"), while totals stored as
        // text keep their comma ("400,00").
        for (int r = 1; r <= c.recordCount(); ++r) {
            const text::Value v = c.valueAt(r, c.fieldIndex(field));
            out << (v.isNumeric() ? v.toDecimal().toString(2) : v.toText().trimmed());
        }
        return out;
    }
    // The words of page 1 of the PDF, with their positions.
    report::testing::PdfText printed()
    {
        report::testing::PdfText t = report::testing::readPdfText(pdf());
        EXPECT_TRUE(t.ok);
        return t;
    }

    std::unique_ptr<archive::ArchCambiali> archivio_;
    std::unique_ptr<archive::StamCambiali> stampe;
    std::unique_ptr<forms::testing::MessageScript> errors;
};

TEST_F(Printouts, OpenedFromTheArchiveItOwnsOnlyTheWorkTableAndClosesOnlyThat)
{
    open();
    // The archive window already had `stascadenze` open, so this flag stays 0; `starchivio` was
    // not open, so the next one is 1.
    EXPECT_EQ(core::globals().forminuso, 0);
    EXPECT_EQ(core::globals().formuso, 1);
    EXPECT_EQ(stampe->objectName(), QStringLiteral("stamcambiali"));
    EXPECT_EQ(stampe->windowTitle(), QStringLiteral("Stampe"));
    // Month and year of today; the year typed only 2010-2200, by arrows to 2300.
    auto *mese = find<forms::Spinner>(*stampe, QStringLiteral("Spinner1"));
    auto *anno = find<forms::Spinner>(*stampe, QStringLiteral("Spinner2"));
    EXPECT_EQ(mese->value(), QDate::currentDate().month());
    EXPECT_EQ(anno->value(), QDate::currentDate().year());
    // The values sit on both sides of each limit: 2010 and 2200 are taken, 2009 and 2201 are
    // refused and the box returns to 2024.
    for (const auto &[typed, value] : std::initializer_list<std::pair<const char *, int>>{
             {"2009", 2024}, {"2010", 2010}, {"2200", 2200}, {"2201", 2024}}) {
        // Starting from 2024 each time makes a refused entry distinguishable from one left by the
        // previous round.
        anno->setValue(2024);
        anno->setFocus(Qt::TabFocusReason);
        anno->selectAll();
        QTest::keyClicks(anno, QString::fromLatin1(typed));
        // Leaving the box is what makes it accept or refuse the typed text.
        QTest::keyClick(anno, Qt::Key_Tab);
        EXPECT_EQ(anno->value(), value) << typed;
    }
    // 2299 is beyond what can be typed but within the arrows' range: one step reaches 2300 and the
    // next is held there.
    anno->setValue(2299);
    anno->setFocus(Qt::TabFocusReason);
    QTest::keyClick(anno, Qt::Key_Up);
    EXPECT_EQ(anno->value(), 2300);
    QTest::keyClick(anno, Qt::Key_Up);
    EXPECT_EQ(anno->value(), 2300);

    // Goes through `chiudi`, the path that closes tables; destroying the window would leave
    // `starchivio` open.
    button("Command5")->click();
    EXPECT_FALSE(forms::session().isOpen(t::starchivio));
    for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze})
        EXPECT_TRUE(forms::session().isOpen(table)) << table.toStdString();
    // The archive window has the focus back on its first series.
    EXPECT_TRUE(forms::testing::waitFor([&] { return archivio_->gotFocusCount() >= 2; }));
}

TEST_F(Printouts, TheSeriesPrintoutListsTheSeriesWithItsTotalInEveryRow)
{
    open();
    button("Command1")->click();   // the archive window's first series: ROSSI MARIO, run 1
    EXPECT_EQ(column(t::starchivio, f::imp_cifre), (QStringList{QStringLiteral("100.00"), QStringLiteral("300.00")}));
    // 100.00 and 300.00 make 400,00, repeated in both rows.
    EXPECT_EQ(column(t::starchivio, f::riserva02),
              (QStringList{QStringLiteral("400,00"), QStringLiteral("400,00")}));
    // The total is right-aligned in twelve characters, six blanks and then the six of "400,00".
    // `column` trims, so the raw value is read here.
    EXPECT_EQ(cursor(t::starchivio).valueAt(1, cursor(t::starchivio).fieldIndex(f::riserva02)).toText().left(12),
              QStringLiteral("      400,00"));
    EXPECT_EQ(core::globals().recsta, 2);
    const report::testing::PdfText t = printed();
    const QString page = t.pageText(1);
    EXPECT_TRUE(page.contains(QStringLiteral("400,00"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("28/02/2024")));
    EXPECT_TRUE(page.contains(QStringLiteral("28/03/2024")));
    EXPECT_FALSE(page.contains(QStringLiteral("BIANCHI LUCA")));
}

TEST_F(Printouts, TheDueDatePrintoutTakesTheWholeArchiveForOneMonthAndFiltersTheList)
{
    open();
    // Must follow `open`, whose focus handler sets the current month and year.
    find<forms::Spinner>(*stampe, QStringLiteral("Spinner1"))->setValue(3);
    find<forms::Spinner>(*stampe, QStringLiteral("Spinner2"))->setValue(2024);
    button("Command2")->click();
    // Any series, any status, in record order; the 2025 March bill is not in it.
    EXPECT_EQ(column(t::stascadenze, f::scadenza).size(), 3);
    // The last name is still in lower case: the fill copies the text as archived.
    EXPECT_EQ(column(t::stascadenze, f::deb_nome),
              (QStringList{QStringLiteral("ROSSI MARIO"), QStringLiteral("BIANCHI LUCA"), QStringLiteral("rossi mario")}));
    // 300.00 + 50.00 + 123.45 = 473.45; the collected bill 2 counts as well.
    EXPECT_EQ(column(t::stascadenze, f::riserva01),
              (QStringList{QStringLiteral("473.45"), QStringLiteral("473.45"), QStringLiteral("473.45")}));
    // These are record numbers: the month's filter is still on the list after the printout.
    EXPECT_EQ(shown(t::archcambiali), (std::vector<int>{2, 3, 4}));
    const QString page = printed().pageText(1);
    EXPECT_TRUE(page.contains(QStringLiteral("473,45"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("BIANCHI LUCA")));
}

TEST_F(Printouts, TheDebtorPrintoutsGatherTheDebtorAcrossTheArchiveWhateverCaseAndBlanks)
{
    open();
    // Turned on beforehand, so that finding it off later proves the handler did it.
    forms::session().settings().exact = true;
    for (const char *button_ : {"Command3", "Command4"}) {
        SCOPED_TRACE(button_);
        // Without this the second round could read the page printed by the first.
        QFile::remove(pdf());
        button(button_)->click();
        // ROSSI MARIO with that tax code: runs 1 and 3 (another beneficiary,
        // other case and blanks), not run 5's other tax code, not BIANCHI.
        EXPECT_EQ(column(t::starchivio, f::imp_cifre),
                  (QStringList{QStringLiteral("100.00"), QStringLiteral("300.00"), QStringLiteral("123.45")}));
        // 100.00 + 300.00 + 123.45 = 523.45, across two beneficiaries.
        EXPECT_EQ(column(t::starchivio, f::riserva02).value(0), QStringLiteral("523,45"));
        EXPECT_EQ(core::globals().debit, QStringLiteral("ROSSI MARIO"));
        EXPECT_EQ(core::globals().codfisc, QStringLiteral("RSSMRA70A01H501U"));
        EXPECT_FALSE(forms::session().settings().exact) << "off after a debtor printout";
        EXPECT_FALSE(cursor(t::archcambiali).hasFilter());
        const QString page = printed().pageText(1);
        EXPECT_TRUE(page.contains(QStringLiteral("523,45"))) << page.toStdString();
    }
    // Command4 comes last in the loop, and its layout is the one that clears the order.
    EXPECT_EQ(cursor(t::starchivio).order(), QString()) << "cleared after the second layout";
}

TEST_F(Printouts, WithNoSeriesCurrentTheSeriesAndDebtorPrintoutsSayThereIsNothing)
{
    open();
    auto *box = find<forms::SearchBox>(*stampe, QStringLiteral("Text5"));
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("nessuno"));
    // The rest depends on this: with a series still current the buttons would print instead of
    // showing the notice.
    ASSERT_TRUE(cursor(t::archbendeb).eof());
    for (const char *b : {"Command1", "Command3", "Command4"}) {
        SCOPED_TRACE(b);
        // Takes the expected notice, which would otherwise end up in `errors` and fail the test at
        // its end.
        forms::testing::MessageScript boxes;
        button(b)->click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_FALSE(QFileInfo::exists(pdf()));
    }
    // A search that finds a series selects it and refills the work table.
    QTest::mouseClick(box, Qt::LeftButton);
    // The beginning of the name is enough to find BIANCHI LUCA.
    QTest::keyClicks(box, QStringLiteral("bian"));
    EXPECT_EQ(column(t::starchivio, f::deb_nome), (QStringList{QStringLiteral("BIANCHI LUCA")}));
    // The refused debtor printouts returned before reaching the lines that change this setting.
    EXPECT_TRUE(forms::session().settings().exact);
}

} // namespace
