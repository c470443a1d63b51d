// The shipped bill layouts printed over the print rows of a series (as PDF
// files, read back with pdftotext -bbox): every field of the bill where the
// form has it, the amount in figures only above 0, the 01/01/2000 of "Non
// stampare la data di scadenza" left off, the bill code at the top or the
// bottom, the VAT number only in the VAT layouts. With CAMBIALI_PICTURES_DIR
// set, the first page of each is also kept there as a picture (60 dpi).
#include "core/offsets.h"
#include "tests/support/print_test_support.h"
#include "core/printrun.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"

#include <QApplication>
#include <QProcess>

using report::testing::PdfText;
using report::testing::PdfWord;
using text::Decimal;

namespace bill { using namespace core; }

namespace {

Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

// Where a layout puts the form: offset and scale of the form's millimetres
// on the sheet.
struct Placement {
    const char *layout;
    bool iva;
    double ox, oy, scale;
    double pageWidthMm, pageHeightMm;
    bool facsimile;
};

const double kFax = 190.0 / 210.0;
const Placement kLayouts[] = {
    {"cambialecx", false, 0, 0, 1, 210, 100, false},
    {"cambialecxiva", true, 0, 0, 1, 210, 100, false},
    {"cambialecxsx", false, 0, 0, 1, 210, 297, false},
    {"cambialecxsxiva", true, 0, 0, 1, 210, 297, false},
    {"stacambiale28a", false, 10, 15, kFax, 210, 297, true},
    {"stacambiale29a", true, 10, 15, kFax, 210, 297, true},
};

class PrintLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report::testing::ensureApp("bill_tests");
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutFolder(m_folder);
        core::azzeraGlobali();
        bill::testing::openBillTables(m_s, m_folder);
        m_s.cursor("modulocambiale").set("pariva", "01234567890");
    }
    void TearDown() override { m_s.closeAll(); }

    // Prints `layout` over the rows of stacambiale into a PDF and reads it.
    PdfText printed(const QString &layout, const QString &name = {})
    {
        const QString pdf = m_dir.filePath((name.isEmpty() ? layout : name) + QStringLiteral(".pdf"));
        tbl::Cursor &print = m_s.cursor("stacambiale");
        report::print(report::layoutFileName(m_folder, layout), print, report::toPdf(pdf));
        const PdfText t = report::testing::readPdfText(pdf);
        EXPECT_TRUE(t.ok) << t.error.toStdString();
        const QString pictures = qEnvironmentVariable("CAMBIALI_PICTURES_DIR");
        if (!pictures.isEmpty()) {
            QProcess p;
            p.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf,
                                 QDir(pictures).filePath(name.isEmpty() ? layout : name)});
            p.waitForFinished(60000);
        }
        return t;
    }

    tbl::Session m_s;
    QTemporaryDir m_dir;
    QString m_folder;
};

// The first word `text` on `page`, or a word at -100 mm when there is none.
PdfWord wordOn(const PdfText &t, int page, const QString &text)
{
    for (const PdfWord &w : t.find(text))
        if (w.page == page)
            return w;
    PdfWord none;
    none.xMin = none.yMin = -100 * report::testing::PointsPerMm;
    return none;
}

} // namespace

TEST_F(PrintLayoutsTest, EveryFieldWhereTheFormHasIt)
{
    bill::testing::composeBill(m_s, {dec("1234.5"), dec("1234.5")});
    bill::OpzioniStampa o;
    o.numerazione = true;
    o.simbolo = true;
    o.testoSimbolo = QStringLiteral("€");
    o.posizioneCodice = 2;   // the code at the top
    o.promessa = 2;
    bill::prepara_serie(m_s, o);

    // Each value, its word's left edge and top in the form's millimetres.
    struct Expect {
        const char *word;
        double x, y;   // the field's box: left, top (the word lies inside it)
        double w;      // the box's width: the word lies within [x, x+w]
    } expected[] = {
        {"A12", 45, 3, 80},                 // the bill code at the top (riserva01 "A")
        {"Roma,", 45, 14, 76},              // place and date of issue
        {"15/03/2012", 45, 14, 76},
        {"28/04/2012", 124, 14, 32},        // due date of bill 1
        {"€1.234,50", 159, 14, 45},         // amount in figures with the symbol
        {"heremo", 52.05, 26, 15},           // the promise ending after "Pag"
        {"Bianchi", 110, 26, 95},           // beneficiary
        {"MILLEDUECENTOTRENTAQUATTRO/50-----------", 68, 36.5, 137},
        {"Popolare", 72, 46, 85},           // domicile bank
        {"05034", 167, 46, 15},             // ABI
        {"03200", 190, 46, 15},             // CAB
        {"Garibaldi", 72, 52, 58},          // the bank's street
        {"00186", 132, 52, 12},             // the bank's postcode
        {"Mario", 45, 65, 86},              // debtor
        {"Via", 45, 71, 86},
        {"00100", 45, 77, 12},
        {"RM", 119, 77, 12},
        {"RSSMRA70A01H501U", 54, 83, 77},   // tax code
        {"Anna", 136, 72.5, 69},            // signatories
        {"RSSNNA72B41H501X", 136, 76.5, 69},
        {"Carlo", 136, 87.5, 69},
        {"Luigi", 5, 58.5, 36},             // guarantors
        {"RSSLGU45C01H501Z", 5, 62.5, 36},
        {"Paola", 5, 80.5, 36},
    };
    for (const Placement &p : kLayouts) {
        SCOPED_TRACE(p.layout);
        const PdfText t = printed(QString::fromLatin1(p.layout));
        ASSERT_EQ(t.pages.size(), 2);   // one bill per sheet
        EXPECT_NEAR(t.pages[0].width / report::testing::PointsPerMm, p.pageWidthMm, 1);
        EXPECT_NEAR(t.pages[0].height / report::testing::PointsPerMm, p.pageHeightMm, 1);
        for (const Expect &e : expected) {
            SCOPED_TRACE(e.word);
            const PdfWord w = wordOn(t, 1, QString::fromUtf8(e.word));
            const double left = p.ox + e.x * p.scale, top = p.oy + e.y * p.scale;
            EXPECT_GE(w.leftMm(), left - 1);
            EXPECT_LE(w.rightMm(), left + e.w * p.scale + 1);
            EXPECT_NEAR(w.topMm(), top, 2);
        }
        // The second bill: its own due date and numbering.
        EXPECT_NEAR(wordOn(t, 2, "28/05/2012").topMm(), p.oy + 14 * p.scale, 2);
        EXPECT_FALSE(t.find("2/2").isEmpty());
        // The VAT number only where the layout has it.
        const PdfWord vat = wordOn(t, 1, "01234567890");
        if (p.iva) {
            EXPECT_NEAR(vat.leftMm(), p.ox + 58 * p.scale, 1.5);
            EXPECT_NEAR(vat.topMm(), p.oy + 89 * p.scale, 2);
        } else {
            EXPECT_TRUE(t.find("01234567890").isEmpty());
        }
        // The code only once, at the top.
        EXPECT_EQ(t.find("A12").size(), 2);
        // The facsimile carries the form's printed texts; the bill forms do not.
        EXPECT_EQ(!t.find("Pagabile").isEmpty(), p.facsimile);
        EXPECT_EQ(!t.find("Scadenza").isEmpty(), p.facsimile);
        if (p.facsimile) {
            EXPECT_NEAR(wordOn(t, 1, "Pag").topMm(), p.oy + 26 * p.scale, 2);
            EXPECT_EQ(!t.find("IVA").isEmpty(), p.iva);
        }
    }
}

TEST_F(PrintLayoutsTest, LeftOffAmountDueDateAndZeroAmounts)
{
    // Bill 2 has an amount of 0: its row keeps the bill's amount text, which
    // must not reach the paper.
    bill::testing::composeBill(m_s, {dec("1234.5"), dec("0")});
    bill::OpzioniStampa o;
    bill::prepara_serie(m_s, o);
    for (const Placement &p : kLayouts) {
        SCOPED_TRACE(p.layout);
        const PdfText t = printed(QString::fromLatin1(p.layout), QString::fromLatin1(p.layout) + "_zero");
        EXPECT_FALSE(wordOn(t, 1, "1.234,50").page == 0);
        EXPECT_TRUE(wordOn(t, 2, "1.234,50").page == 0) << t.pageText(2).toStdString();
        EXPECT_FALSE(wordOn(t, 2, "ZERO/00-----------").page == 0);
        // The code at the bottom (riserva01 "B").
        EXPECT_NEAR(wordOn(t, 1, "A12").topMm(), p.oy + 93 * p.scale, 2);
    }

    // "Non stampare l'importo in cifre" and "la data di scadenza".
    o.nonStampare[bill::NoImportoCifre] = true;
    o.nonStampare[bill::NoScadenza] = true;
    bill::prepara_serie(m_s, o);
    for (const Placement &p : kLayouts) {
        SCOPED_TRACE(p.layout);
        const PdfText t = printed(QString::fromLatin1(p.layout), QString::fromLatin1(p.layout) + "_senza");
        EXPECT_TRUE(t.find("01/01/2000").isEmpty());
        EXPECT_TRUE(t.find("1.234,50").isEmpty());
        EXPECT_TRUE(t.find("28/04/2012").isEmpty());
        EXPECT_FALSE(t.find("MILLEDUECENTOTRENTAQUATTRO/50-----------").isEmpty());
    }
}

TEST_F(PrintLayoutsTest, AmountsOfAMillionAndMore)
{
    bill::testing::composeBill(m_s, {dec("1500000"), dec("9999999.99")});
    bill::prepara_serie(m_s, bill::OpzioniStampa{});
    const PdfText t = printed("cambialecx");
    EXPECT_NEAR(wordOn(t, 1, "1.500.000,00").rightMm(), 204, 1.5);
    EXPECT_FALSE(wordOn(t, 2, "9.999.999,99").page == 0);
    EXPECT_TRUE(t.pageText(1).indexOf(QLatin1Char('*')) < 0);
}

TEST_F(PrintLayoutsTest, ShiftedLayoutPrintsShifted)
{
    bill::testing::composeBill(m_s, {dec("10")});
    bill::prepara_serie(m_s, bill::OpzioniStampa{});
    const PdfText before = printed("cambialecxsx", "prima");
    bill::sposta_report(m_folder, bill::coppiaLayout(false), 2, -3);
    const PdfText after = printed("cambialecxsx", "dopo");
    for (const char *word : {"28/04/2012", "Mario", "Luigi", "A12"}) {
        SCOPED_TRACE(word);
        EXPECT_NEAR(wordOn(after, 1, word).leftMm() - wordOn(before, 1, word).leftMm(), 2.0, 0.1);
        EXPECT_NEAR(wordOn(after, 1, word).topMm() - wordOn(before, 1, word).topMm(), -3.0, 0.1);
    }
}

TEST_F(PrintLayoutsTest, BackOfTheBill)
{
    tbl::Cursor &t = m_s.open("ruecktext", "ruecktext", tbl::OpenMode::Exclusive);
    t.go(1);
    t.set("rt_rg01", QString(52, QLatin1Char('X')));
    t.set("rt_rg12", "Pagabile senza spese presso la banca domiciliataria");
    t.set("rt_rg24", "Ultima riga");
    t.commit();
    const QString pdf = m_dir.filePath("retro.pdf");
    report::print(report::layoutFileName(m_folder, "ruecktextcx"), t, report::toPdf(pdf));
    const PdfText text = report::testing::readPdfText(pdf);
    ASSERT_EQ(text.pages.size(), 1);
    const PdfWord first = wordOn(text, 1, QString(52, QLatin1Char('X')));
    EXPECT_NEAR(first.leftMm(), 105, 1);
    EXPECT_LE(first.rightMm(), 207);   // 52 characters fit on the form
    EXPECT_GT(wordOn(text, 1, "Ultima").topMm(), wordOn(text, 1, "Pagabile").topMm());
    EXPECT_LT(wordOn(text, 1, "Ultima").topMm(), 98);
    const QString pictures = qEnvironmentVariable("CAMBIALI_PICTURES_DIR");
    if (!pictures.isEmpty()) {
        QProcess p;
        p.start("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf, QDir(pictures).filePath("ruecktextcx")});
        p.waitForFinished(60000);
    }
}
