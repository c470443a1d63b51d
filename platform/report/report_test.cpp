// Rendering layouts to PDF and reading the pages back with poppler.
#include "platform/report/layoutsource.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace report::testing;
using text::Decimal;
using text::Value;

namespace {

// Slack for comparing a position asked for in the layout with the word box read from the PDF. The
// shift tests, which compare two renders of the same words, allow only half of it.
constexpr double Tolerance = 0.2;   // millimetres

// The parse result is dereferenced without a check, so `text` must be a valid decimal literal with
// a point, such as "1234.5".
Value money(const char *text)
{
    return Value(*Decimal::parse(QString::fromLatin1(text)));
}

// Carries a layout from source text to measured output: layout() writes a .lay file, render()
// prints it to a PDF and reads the words back, and only() picks one word whose box the tests
// measure in millimetres. GoogleTest builds a new fixture for each test, so files and counters are
// not shared between tests.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object is created once per process; later calls find it and do nothing.
        // It must come before the first QPrinter or dialog.
        ensureApp("platform_report_tests");
        Printers::setDialogRunner({});
    }
    // The runner is shared by the whole process, and the dialog tests install lambdas that capture
    // their locals by reference. Left in place, one would be called after those locals are gone.
    void TearDown() override { Printers::setDialogRunner({}); }

    // Compiles layout source into `<name>.lay` in the temporary directory and returns its path.
    // The same name gives the same path, so a second call replaces the first file; tests that need
    // two layouts side by side pass different names. The default name shows up in the expected
    // error text as "prova.lay".
    QString layout(const QString &source, const QString &name = QStringLiteral("prova"))
    {
        const QString file = m_dir.filePath(name + QStringLiteral(".lay"));
        Layout l = parseLayoutSource(source, name + QStringLiteral(".txt"));
        writeLayout(file, l);
        return file;
    }
    // Prints to a PDF of its own and returns the words found in it, also checking that the page
    // count reported by print() matches the pages in the file. A ReportError from print() passes
    // through to the caller.
    PdfText render(const QString &layoutFile, ReportSource &source, const RunOptions &options = {},
                   PrintResult *result = nullptr)
    {
        // The counter gives out1.pdf, out2.pdf and so on, so a run that writes nothing cannot be
        // mistaken for a good one by reading an earlier file.
        const QString pdf = m_dir.filePath(QStringLiteral("out%1.pdf").arg(++m_count));
        const PrintResult r = print(layoutFile, source, toPdf(pdf), options);
        if (result)
            *result = r;
        // Kept for tests that also need the page as a picture. The next render() replaces it, so
        // take the picture before rendering again.
        m_lastPdf = pdf;
        PdfText text = readPdfText(pdf);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning PdfText cannot do.
        EXPECT_TRUE(text.ok) << text.error.toStdString();
        EXPECT_EQ(int(text.pages.size()), r.pages);
        return text;
    }
    // Expects exactly one word equal to `word` in the whole document. The comparison is on the
    // full word, so "Riga1" does not match "Riga10", and a text containing a space would not be
    // found. On a wrong count the failure is recorded and the first match, or an empty word at
    // 0,0, is returned so that the test can go on.
    static PdfWord only(const PdfText &t, const QString &word)
    {
        const QList<PdfWord> w = t.find(word);
        EXPECT_EQ(w.size(), 1) << "parola " << word.toStdString();
        return w.isEmpty() ? PdfWord{} : w.first();
    }

    QTemporaryDir m_dir;
    QString m_lastPdf;
    int m_count = 0;
};

// Builds n rows numbered from 1 with predictable values: row 2 is "Riga2", 200, true. `pari` is
// true on even rows, and `importo` is 100 times the row number.
MemorySource rows(int n)
{
    QList<QList<Value>> r;
    for (int i = 1; i <= n; ++i)
        r.append({Value(QStringLiteral("Riga%1").arg(i)), Value(Decimal(i * 100)), Value(i % 2 == 0)});
    return MemorySource({QStringLiteral("nome"), QStringLiteral("importo"), QStringLiteral("pari")}, r);
}

} // namespace

TEST_F(RenderTest, AFieldLandsWhereItsPositionSays)
{
    // Positions in ten-thousandths of an inch, straight into the file.
    struct Case {
        int hpos, vpos;
    };
    // At 25.4 / 10000 mm per unit, 7874 is 20.0 mm, 39370 is 100.0 mm and 100000 is 254 mm. With
    // its height of 5 mm the lowest field ends at 259 mm, inside the 280 mm band.
    const Case cases[] = {{0, 0}, {7874, 11811}, {39370, 19685}, {70000, 4321}, {15748, 100000}};
    QString src = QStringLiteral("layout paper=A4\nband detail height=280mm\n");
    for (int i = 0; i < int(std::size(cases)); ++i)
        src += QStringLiteral("field band=detail hpos=%1 vpos=%2 width=20mm height=5mm expr=\"'Punto%3'\"\n")
                   .arg(cases[i].hpos)
                   .arg(cases[i].vpos)
                   .arg(i);
    const QString file = layout(src);
    // One row without columns: the detail band prints once, and the expressions are quoted strings
    // that need no field.
    MemorySource one({}, {{}});
    const PdfText t = render(file, one);
    // Fatal, because the next lines index the first page.
    ASSERT_EQ(t.pages.size(), 1);
    // Half a millimetre leaves room for page sizes in whole points: 595 points are 209.9 mm.
    EXPECT_NEAR(t.pages[0].width / PointsPerMm, 210, 0.5);
    EXPECT_NEAR(t.pages[0].height / PointsPerMm, 297, 0.5);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const PdfWord w = only(t, QStringLiteral("Punto%1").arg(i));
        EXPECT_NEAR(w.leftMm(), cases[i].hpos * 25.4 / 10000, Tolerance) << i;
        EXPECT_NEAR(w.topMm(), cases[i].vpos * 25.4 / 10000, Tolerance) << i;
    }
}

TEST_F(RenderTest, BandsStackAndObjectsAreMeasuredWithinTheirBand)
{
    // The bands stack from the 10 mm top margin: header 10 to 40, three rows 40 to 76, summary
    // from 76. The footer is placed from below instead: 297 - 20 - 15 puts its top at 262.
    const QString file = layout(QStringLiteral(
        "layout paper=A4 top=10mm bottom=20mm left=5mm\n"
        "band pageheader height=30mm\n"
        "band detail height=12mm\n"
        "band pagefooter height=15mm\n"
        "band summary height=10mm\n"
        "label band=pageheader hpos=10mm vpos=4mm text=\"Intestazione\"\n"
        "field band=detail hpos=20mm vpos=3mm width=50mm height=5mm expr=\"nome\"\n"
        "field band=detail hpos=100mm vpos=3mm width=40mm height=5mm expr=\"importo\" picture=\"999,999.99\" align=right\n"
        "label band=summary hpos=10mm vpos=2mm text=\"Riepilogo\"\n"
        "label band=pagefooter hpos=10mm vpos=5mm text=\"Piede\"\n"));
    MemorySource src = rows(3);
    const PdfText t = render(file, src);
    ASSERT_EQ(t.pages.size(), 1);
    const PdfWord head = only(t, "Intestazione");
    EXPECT_NEAR(head.leftMm(), 5 + 10, Tolerance);   // left margin + hpos
    EXPECT_NEAR(head.topMm(), 10 + 4, Tolerance);    // top margin + vpos
    for (int i = 1; i <= 3; ++i) {
        const PdfWord w = only(t, QStringLiteral("Riga%1").arg(i));
        EXPECT_NEAR(w.leftMm(), 25, Tolerance);
        // Row 2, for example, is expected at 10 + 30 + 12 + 3 = 55 mm.
        EXPECT_NEAR(w.topMm(), 10 + 30 + (i - 1) * 12 + 3, Tolerance) << i;
    }
    // Right-aligned amount: its right edge at hpos + width.
    EXPECT_NEAR(only(t, "300,00").rightMm(), 5 + 140, Tolerance);
    // The summary follows the last row directly, at 76 + 2 = 78 mm, and is not pushed down to the
    // footer.
    EXPECT_NEAR(only(t, "Riepilogo").topMm(), 10 + 30 + 3 * 12 + 2, Tolerance);
    // The page footer ends at the bottom margin.
    EXPECT_NEAR(only(t, "Piede").topMm(), 297 - 20 - 15 + 5, Tolerance);
}

TEST_F(RenderTest, RecordOneHposShiftsEveryObjectSideways)
{
    const QString src = QStringLiteral(
        "layout paper=A4\n"
        "band pageheader height=20mm\n"
        "band detail height=10mm\n"
        "band pagefooter height=10mm\n"
        "band summary height=10mm\n"
        "label band=pageheader hpos=30mm vpos=5mm text=\"Testa\"\n"
        "field band=detail hpos=40mm vpos=2mm width=30mm height=5mm expr=\"nome\"\n"
        "field band=detail hpos=150mm vpos=2mm width=40mm height=5mm expr=\"importo\" picture=\"999,999.99\" align=right\n"
        "label band=summary hpos=60mm vpos=1mm text=\"Fine\"\n"
        "label band=pagefooter hpos=70mm vpos=1mm text=\"Piede\"\n"
        "box band=detail hpos=100mm vpos=1mm width=10mm height=6mm fill=#000000 when=\"pari\"\n");
    const QString file = layout(src);
    MemorySource source = rows(2);
    const PdfText before = render(file, source);
    // Taken here because the renders in the loop below change m_lastPdf.
    const QImage imageBefore = renderPdfPage(m_lastPdf, 1, 254);   // 10 pixels per millimetre
    // One shift to the right and one to the left. 400 units are 0.04 inch, or 1.016 mm, so the
    // expected moves are +3.048 and -2.032 mm.
    for (int h : {3, -2}) {
        shiftLayout(file, Decimal(400 * h), Decimal(0));
        const PdfText after = render(file, source);
        // Words are compared pairwise by index, so the counts must agree before the loop; the text
        // check inside it confirms that each pair is the same word.
        ASSERT_EQ(after.words.size(), before.words.size());
        for (int i = 0; i < before.words.size(); ++i) {
            EXPECT_EQ(after.words[i].text, before.words[i].text);
            EXPECT_NEAR(after.words[i].leftMm() - before.words[i].leftMm(), h * 1.016, Tolerance / 2)
                << before.words[i].text.toStdString();
            EXPECT_NEAR(after.words[i].topMm(), before.words[i].topMm(), 0.01);
        }
        // Boxes too.
        const QImage image = renderPdfPage(m_lastPdf, 1, 254);
        // In pixels: 90 to 130 mm across and the top 100 mm of the page. The box, at 100 to 110
        // mm, stays inside after either shift, while the names on its left and the right-aligned
        // amounts on its right stay out. Only row 2 prints a box, since `pari` is false on row 1.
        const QRect area(900, 0, 400, 1000);
        const QRect a = darkBounds(imageBefore, 100, area), b = darkBounds(image, 100, area);
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        // Ten pixels per millimetre, so 0.15 allows one and a half pixels.
        EXPECT_NEAR((b.left() - a.left()) / 10.0, h * 1.016, 0.15);
        EXPECT_EQ(b.top(), a.top());
        // Undoes the shift in the file. Without it the second round would start from +3 and land
        // at +1 step, not at the -2 steps measured against `before`.
        shiftLayout(file, Decimal(-400 * h), Decimal(0));
    }
}

TEST_F(RenderTest, VerticalShiftMovesThePrintedObjectsAndLeavesTheBands)
{
    const QString src = QStringLiteral(
        "layout paper=A4 top=10mm\n"
        "band pageheader height=20mm\n"
        "band detail height=15mm\n"
        "band pagefooter height=10mm\n"
        "label band=pageheader hpos=30mm vpos=5mm text=\"Testa\"\n"
        "field band=detail hpos=40mm vpos=2mm width=30mm height=5mm expr=\"nome\"\n"
        "label band=pagefooter hpos=70mm vpos=1mm text=\"Piede\"\n");
    const QString file = layout(src);
    MemorySource source = rows(3);
    const PdfText before = render(file, source);
    // Four steps of 400 units, so each word should come out 4.064 mm lower.
    const int v = 4;
    shiftLayout(file, Decimal(0), Decimal(400 * v));
    const PdfText after = render(file, source);
    ASSERT_EQ(after.words.size(), before.words.size());
    for (int i = 0; i < before.words.size(); ++i) {
        // Every object, in every row, moves by the same amount: the bands
        // (their tops and heights) did not move.
        EXPECT_NEAR(after.words[i].topMm() - before.words[i].topMm(), v * 1.016, Tolerance / 2)
            << before.words[i].text.toStdString();
        EXPECT_NEAR(after.words[i].leftMm(), before.words[i].leftMm(), 0.01);
    }
    // The gap between rows is the detail band's height. It would change if the shift had altered
    // the band and not just the objects in it.
    const double rowGap = only(after, "Riga2").topMm() - only(after, "Riga1").topMm();
    EXPECT_NEAR(rowGap, 15, 0.05);
    // The same rule checked in the file itself: after the shift the band records still have a
    // vertical position of 0.
    const Layout l = readLayout(file);
    for (const LayoutObject &o : l.objects)
        if (o.objtype == ObjType::Band)
            EXPECT_EQ(o.vpos, 0);
}

TEST_F(RenderTest, NumbersPrintUnderTheirPicture)
{
    struct Case {
        const char *value;
        const char *picture;
        const char *expected;
    };
    // Pictures are written with comma groups and a decimal point, but the output uses points for
    // groups and a comma for decimals. -12.345 rounds away from zero to -12,35. 1000000 needs
    // seven integer digits where the picture has six, so it prints ten asterisks, one for each
    // character of the picture. An empty picture leaves the decimals as they are.
    const Case cases[] = {
        {"1234.5", "999,999.99", "1.234,50"},
        {"999999.99", "999,999.99", "999.999,99"},
        {"0.5", "999,999.99", "0,50"},
        {"-12.345", "999,999.99", "-12,35"},
        {"1000000", "999,999.99", "**********"},
        {"1234567.891", "9,999,999,999.99", "1.234.567,89"},
        {"12.5", "", "12,5"},
    };
    QString src = QStringLiteral("layout paper=A4\nband detail height=10mm\n");
    QList<QList<Value>> data;
    for (const Case &c : cases)
        data.append({money(c.value), Value(QString::fromLatin1(c.picture))});
    // One layout per picture: each row prints its value under one picture.
    int i = 0;
    for (const Case &c : cases) {
        // Each case gets a layout file of its own, pic0, pic1 and so on, with a single field, so
        // the text of the page is just the formatted number.
        const QString file = layout(src + QStringLiteral("field band=detail hpos=100mm vpos=1mm width=50mm height=5mm "
                                                         "expr=\"valore\" picture=\"%1\" align=right\n")
                                              .arg(QString::fromLatin1(c.picture)),
                                    QStringLiteral("pic%1").arg(i++));
        MemorySource one({QStringLiteral("valore")}, {{money(c.value)}});
        const PdfText t = render(file, one);
        EXPECT_EQ(t.pageText(1), QString::fromLatin1(c.expected)) << c.value << " " << c.picture;
        // last() needs a non-empty list. The right edge is expected at 100 + 50 = 150 mm whatever
        // the length of the number.
        if (!t.words.isEmpty())
            EXPECT_NEAR(t.words.last().rightMm(), 150, Tolerance) << c.value;
    }
}

TEST_F(RenderTest, OtherValuesPrintAsTheProgramShowsThem)
{
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\n"
        "field band=detail hpos=10mm vpos=1mm width=30mm height=5mm expr=\"data\"\n"
        "field band=detail hpos=50mm vpos=1mm width=30mm height=5mm expr=\"nome\" picture=\"@!\"\n"
        "field band=detail hpos=90mm vpos=1mm width=30mm height=5mm expr=\"flag\"\n"
        "field band=detail hpos=130mm vpos=1mm width=30mm height=5mm expr=\"vuota\"\n"));
    // One value of each kind, with an empty date in the last column.
    MemorySource one({QStringLiteral("data"), QStringLiteral("nome"), QStringLiteral("flag"), QStringLiteral("vuota")},
                     {{Value(QDate(2012, 3, 15)), Value(QStringLiteral("rossi   ")), Value(true), Value(QDate())}});
    const PdfText t = render(file, one);
    // Three words for four fields: the empty date prints nothing. The page text is words joined by
    // single spaces, so the blanks after "rossi" would not show up here.
    EXPECT_EQ(t.pageText(1), QString::fromUtf8("15/03/2012 ROSSI Sì"));
}

TEST_F(RenderTest, PrintWhenHidesAnObject)
{
    // With rows(4) the amounts are 100 to 400, so "importo > 250" holds on rows 3 and 4 and `pari`
    // on rows 2 and 4. The constant .F. hides its label on all rows.
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\n"
        "field band=detail hpos=10mm vpos=1mm width=30mm height=5mm expr=\"nome\"\n"
        "label band=detail hpos=50mm vpos=1mm text=\"PARI\" when=\"pari\"\n"
        "label band=detail hpos=80mm vpos=1mm text=\"GRANDE\" when=\"importo > 250\"\n"
        "label band=detail hpos=110mm vpos=1mm text=\"MAI\" when=\".F.\"\n"));
    MemorySource source = rows(4);
    const PdfText t = render(file, source);
    const QList<PdfWord> pari = t.find("PARI");
    ASSERT_EQ(pari.size(), 2);
    // The label and the name have the same vpos, so equal tops prove that the label printed in
    // that row and not just the right number of times.
    EXPECT_NEAR(pari[0].topMm(), only(t, "Riga2").topMm(), 0.01);
    EXPECT_NEAR(pari[1].topMm(), only(t, "Riga4").topMm(), 0.01);
    const QList<PdfWord> grande = t.find("GRANDE");
    ASSERT_EQ(grande.size(), 2);
    EXPECT_NEAR(grande[0].topMm(), only(t, "Riga3").topMm(), 0.01);
    EXPECT_TRUE(t.find("MAI").isEmpty());
}

TEST_F(RenderTest, OneBillPerPage)
{
    const QString file = layout(QStringLiteral(
        "layout paper=CAMBIALE\n"
        "band pageheader height=5mm\n"
        "band detail height=60mm onepage\n"
        "band summary height=5mm\n"
        "label band=pageheader hpos=5mm vpos=0 text=\"Cambiale\"\n"
        "field band=detail hpos=20mm vpos=30mm width=50mm height=5mm expr=\"nome\"\n"
        "field band=detail hpos=150mm vpos=10mm width=40mm height=5mm expr=\"importo\" picture=\"999,999.99\" align=right\n"
        "label band=summary hpos=5mm vpos=0 text=\"Totale\"\n"));
    MemorySource source = rows(3);
    PrintResult r;
    const PdfText t = render(file, source, {}, &r);
    ASSERT_EQ(t.pages.size(), 3);
    EXPECT_EQ(r.pages, 3);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_NEAR(t.pages[p - 1].width / PointsPerMm, 210, 0.5);
        EXPECT_NEAR(t.pages[p - 1].height / PointsPerMm, 100, 0.5);
        const QList<PdfWord> words = t.onPage(p);
        const QString expected = QStringLiteral("Riga%1").arg(p);
        // The iterator is dereferenced below, hence the fatal check that the word was found on
        // this page.
        const auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) { return w.text == expected; });
        ASSERT_NE(it, words.end()) << p;
        EXPECT_NEAR(it->topMm(), 5 + 30, Tolerance);   // the same place on every page
        EXPECT_TRUE(t.pageText(p).contains("Cambiale"));
        // Checked both ways: the summary must be on the last page and absent from the first two.
        EXPECT_EQ(t.pageText(p).contains("Totale"), p == 3);
    }
}

TEST_F(RenderTest, DetailRowsFlowOntoNewPagesWithHeaderFooterAndPageNumbers)
{
    const QString file = layout(QStringLiteral(
        "layout paper=A5 top=10mm bottom=10mm\n"
        "band pageheader height=10mm\n"
        "band detail height=10mm\n"
        "band pagefooter height=10mm\n"
        "band summary height=30mm\n"
        "label band=pageheader hpos=10mm vpos=0 text=\"Elenco\"\n"
        "field band=pageheader hpos=60mm vpos=0 width=40mm height=5mm expr=\"'da ' + nome\"\n"
        "field band=detail hpos=10mm vpos=1mm width=40mm height=5mm expr=\"nome\"\n"
        "field band=pagefooter hpos=10mm vpos=2mm width=60mm height=5mm "
        "expr=\"'Pagina ' + ALLTRIM(STR(_pageno)) + '/' + ALLTRIM(STR(_pagetot))\"\n"
        "field band=summary hpos=10mm vpos=2mm width=60mm height=5mm expr=\"'ultima ' + nome\"\n"));
    // A5: 210 mm tall; 210 - 10 - 10 - 10 (header) - 10 (footer) = 170 mm: 17 rows a page.
    MemorySource source = rows(34);
    const PdfText t = render(file, source);
    // Fatal, since the checks below depend on this paging. The second page is full at 17 rows, so
    // the 30 mm summary has to open a third.
    ASSERT_EQ(t.pages.size(), 3);   // 17 + 17 rows, then the summary does not fit
    // The trailing space keeps "Riga1" from matching "Riga10" to "Riga17".
    EXPECT_TRUE(t.pageText(1).contains("Riga1 "));
    EXPECT_TRUE(t.pageText(1).contains("Riga17 "));
    EXPECT_FALSE(t.pageText(1).contains("Riga18"));
    EXPECT_TRUE(t.pageText(2).contains("da Riga18"));   // the header sees the page's first row
    // With no rows left on this page, the summary's field still sees the last row.
    EXPECT_TRUE(t.pageText(3).contains("ultima Riga34"));
    for (int p = 1; p <= 3; ++p) {
        EXPECT_TRUE(t.pageText(p).contains("Elenco")) << p;
        // Page 1 must already say "1/3", so the total has to be known before the first page is
        // drawn, including the page added by the summary alone.
        EXPECT_TRUE(t.pageText(p).contains(QStringLiteral("Pagina %1/3").arg(p))) << t.pageText(p).toStdString();
    }
    // Rows on the second page start right under the header again.
    QList<PdfWord> r18 = t.find("Riga18");   // in the header and in its detail
    ASSERT_EQ(r18.size(), 2);
    // find() returns words in the order of the PDF, which need not be top to bottom. Both words
    // are on page 2, so comparing yMin puts the header's first.
    std::sort(r18.begin(), r18.end(), [](const PdfWord &a, const PdfWord &b) { return a.yMin < b.yMin; });
    EXPECT_NEAR(r18[0].topMm(), 10, Tolerance);
    EXPECT_NEAR(r18[1].topMm(), 10 + 10 + 1, Tolerance);
    EXPECT_NEAR(r18[1].leftMm(), 10, Tolerance);
}

TEST_F(RenderTest, AnEmptyRunPrintsOnePageWithoutDetails)
{
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband pageheader height=10mm\nband detail height=10mm\nband summary height=10mm\n"
        "label band=pageheader hpos=10mm vpos=0 text=\"Testa\"\n"
        "field band=detail hpos=10mm vpos=0 width=40mm height=5mm expr=\"nome\"\n"
        "field band=summary hpos=10mm vpos=0 width=40mm height=5mm expr=\"'Totale' + nome\"\n"));
    // The column is declared although there are no rows, because the summary's expression still
    // names it.
    MemorySource none({QStringLiteral("nome")}, {});
    const PdfText t = render(file, none);
    ASSERT_EQ(t.pages.size(), 1);
    // Without a row `nome` counts as empty, so 'Totale' + nome prints just "Totale", and the
    // detail field prints nothing.
    EXPECT_EQ(t.pageText(1), "Testa Totale");
}

TEST_F(RenderTest, ScopeOfTheNextRowsFromTheCurrentOne)
{
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\n"
        "field band=detail hpos=10mm vpos=0 width=40mm height=5mm expr=\"nome\"\n"));
    MemorySource source = rows(10);
    // The row index starts at 0, so 3 is "Riga4". The current row counts as the first of the next
    // rows: four of them end at "Riga7".
    source.setCurrentRow(3);
    RunOptions options;
    options.scope.nextRows = 4;
    const PdfText t = render(file, source, options);
    EXPECT_EQ(t.pageText(1), "Riga4 Riga5 Riga6 Riga7");
    // More than the seven rows left: the run stops at the end of the data without an error. It
    // also has to begin at "Riga4" again, so the first run must not leave the source on another
    // row.
    options.scope.nextRows = 60;
    EXPECT_EQ(render(file, source, options).pageText(1), "Riga4 Riga5 Riga6 Riga7 Riga8 Riga9 Riga10");
}

TEST_F(RenderTest, VariablesAndPageNumbersReachTheExpressions)
{
    // One variable is named plainly and the other with the m. prefix; both are found although
    // neither is a column of the source.
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\n"
        "field band=detail hpos=10mm vpos=0 width=80mm height=5mm expr=\"UPPER(ditta) + '-' + m.codice\"\n"));
    MemorySource source({QStringLiteral("nome")}, {{Value("x")}});
    source.setVariable(QStringLiteral("ditta"), Value("Rossi"));
    source.setVariable(QStringLiteral("codice"), Value("AB12"));
    EXPECT_EQ(render(file, source).pageText(1), "ROSSI-AB12");
}

TEST_F(RenderTest, ExpressionErrorsNameTheLayoutAndTheObject)
{
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\n"
        "field band=detail hpos=10mm vpos=0 width=80mm height=5mm expr=\"manca + 1\" name=importo\n"));
    MemorySource source = rows(1);
    try {
        // Calls print() directly because no PDF is expected to read back.
        print(file, source, toPdf(m_dir.filePath("x.pdf")));
        FAIL();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::Expression);
        // Records are counted from 1 in the order of the source: layout, band, field. The name in
        // brackets is the field's name= value. Only the start of the message is fixed here.
        EXPECT_TRUE(e.message().startsWith("Layout \"prova.lay\", record 3 (importo):")) << e.message().toStdString();
    }
}

TEST_F(RenderTest, PictureIsScaledIntoItsBox)
{
    // Twice as wide as high, so keeping the shape in a square box gives a result different from
    // stretching it.
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    // Saved beside the .lay file, which refers to it by bare file name.
    ASSERT_TRUE(img.save(m_dir.filePath("nero.png")));
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=100mm\n"
        "image band=detail hpos=20mm vpos=10mm width=40mm height=40mm file=\"nero.png\"\n"
        "image band=detail hpos=100mm vpos=10mm width=40mm height=40mm file=\"nero.png\" stretch\n"));
    MemorySource source = rows(1);
    render(file, source);
    const QImage page = renderPdfPage(m_lastPdf, 1, 254);
    // The page has no text, so the dark pixels are the pictures. The two areas split it at 80 mm,
    // between the picture starting at 20 mm and the one at 100 mm.
    const QRect kept = darkBounds(page, 100, QRect(0, 0, 800, 1000));
    const QRect stretched = darkBounds(page, 100, QRect(800, 0, 800, 1000));
    // Shape kept: 40 x 20 mm, centred in the 40 x 40 box.
    EXPECT_NEAR(kept.left() / 10.0, 20, 0.3);
    EXPECT_NEAR(kept.width() / 10.0, 40, 0.3);
    // Scaled to 40 x 20 mm, the picture leaves 20 mm of height free, half of it above: 10 + 10 =
    // 20 mm.
    EXPECT_NEAR(kept.top() / 10.0, 20, 0.3);
    EXPECT_NEAR(kept.height() / 10.0, 20, 0.3);
    EXPECT_NEAR(stretched.left() / 10.0, 100, 0.3);
    EXPECT_NEAR(stretched.top() / 10.0, 10, 0.3);
    EXPECT_NEAR(stretched.height() / 10.0, 40, 0.3);

    // The four backslashes in C++ are two in the layout source, which stand for one in the file
    // name, as the message below shows.
    const QString missing = layout(QStringLiteral(
        "layout paper=A4\nband detail height=100mm\n"
        "image band=detail hpos=20mm vpos=10mm width=40mm height=40mm file=\"immagini\\\\manca.png\"\n"),
        QStringLiteral("manca"));
    try {
        print(missing, source, toPdf(m_dir.filePath("y.pdf")));
        FAIL();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::Image);
        EXPECT_TRUE(e.message().contains("immagini\\manca.png")) << e.message().toStdString();
    }
    // The missing picture must stop the run before it leaves an output file behind.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("y.pdf")));
}

TEST_F(RenderTest, TheLayoutIsReadAfreshAtEveryRun)
{
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\nlabel band=detail hpos=10mm vpos=0 text=\"Primo\"\n"));
    MemorySource source = rows(1);
    EXPECT_EQ(render(file, source).pageText(1), "Primo");
    // The default name again, so this overwrites the file that `file` points to. A layout cached
    // by path would print "Primo" a second time.
    layout(QStringLiteral("layout paper=A4\nband detail height=10mm\nlabel band=detail hpos=10mm vpos=0 text=\"Secondo\"\n"));
    EXPECT_EQ(render(file, source).pageText(1), "Secondo");
}

TEST_F(RenderTest, PrinterSetupTextSetsPaperAndOrientation)
{
    // The `setup` lines apply to whichever printer is used; the `printersetup` line is tied to the
    // printer named "Aghi".
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nsetup \"DRIVER=winspool\"\nsetup \"ORIENTATION=2\"\nsetup \"COPIES=2\"\n"
        "printersetup printer=\"Aghi\" \"PAPERSIZE=11\"\n"
        "band detail height=10mm\nlabel band=detail hpos=10mm vpos=0 text=\"Orizzontale\"\n"));
    const Layout l = readLayout(file);
    {
        QPrinter printer(QPrinter::HighResolution);
        // No printersetup matches this name, so the layout's own A4 stands.
        setupPrinter(printer, l, QStringLiteral("Laser"));
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(printer.copyCount(), 2);
        // Full page with zero margins makes hpos and vpos count from the edge of the paper.
        EXPECT_TRUE(printer.fullPage());
        EXPECT_EQ(printer.pageLayout().margins(), QMarginsF(0, 0, 0, 0));
    }
    {
        // The setup tied to one printer applies on that printer only.
        QPrinter printer(QPrinter::HighResolution);
        setupPrinter(printer, l, QStringLiteral("Aghi"));
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
        // The printer's own setup changes only what it mentions: the paper becomes A5, while the
        // orientation still comes from the general lines.
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    }
    MemorySource source = rows(1);
    const PdfText t = render(file, source);
    // One page in spite of COPIES=2: copies do not repeat pages inside the PDF.
    ASSERT_EQ(t.pages.size(), 1);
    EXPECT_NEAR(t.pages[0].width / PointsPerMm, 297, 0.5);
    EXPECT_NEAR(t.pages[0].height / PointsPerMm, 210, 0.5);
}

TEST_F(RenderTest, UnknownPrinterIsAnErrorAndNothingIsPrinted)
{
    const QString file = layout(QStringLiteral("layout paper=A4\nband detail height=10mm\n"));
    MemorySource source = rows(1);
    try {
        print(file, source, toPrinter(QStringLiteral("Stampante che non esiste")));
        FAIL();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::UnknownPrinter);
        EXPECT_EQ(e.message(), QString::fromUtf8("La stampante \"Stampante che non esiste\" non è installata."));
    }
    // The other two calls that take a printer name must refuse it with the same exception type.
    EXPECT_THROW(Printers::setCurrent(QStringLiteral("Stampante che non esiste")), ReportError);
    EXPECT_THROW(Printers::pageSetup(QStringLiteral("Stampante che non esiste"), QPageLayout()), ReportError);
}

TEST_F(RenderTest, CancelInThePrinterDialogPrintsNothing)
{
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\nfield band=detail hpos=10mm vpos=0 width=40mm height=5mm expr=\"nome\"\n"));
    MemorySource source = rows(2);
    const QString pdf = m_dir.filePath("dialogo.pdf");
    int shown = 0;
    // Stands in for the user: it receives the dialog and returns the dialog's result code.
    Printers::setDialogRunner([&](QDialog &dialog) {
        ++shown;
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        EXPECT_NE(print, nullptr);
        // Gives the printer a file to write to, so that printing in spite of the cancel would
        // leave a file for the last check to find.
        if (print)
            print->printer()->setOutputFileName(pdf);   // what a choice would print to
        return int(QDialog::Rejected);
    });
    const PrintResult r = print(file, source, withDialog());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.jobs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(RenderTest, ThePrinterDialogsChoiceIsPrintedOnAsManyJobsAsCopies)
{
    const QString file = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\nfield band=detail hpos=10mm vpos=0 width=40mm height=5mm expr=\"nome\"\n"));
    MemorySource source = rows(2);
    const QString pdf = m_dir.filePath("dialogo.pdf");
    Printers::setDialogRunner([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        // Returning Rejected for another kind of dialog makes the check on `cancelled` below fail.
        if (!print)
            return int(QDialog::Rejected);
        // The dialog opens on the layout's paper, full page.
        EXPECT_EQ(print->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_TRUE(print->printer()->fullPage());
        // Sends the output to a PDF file, so the run needs no real printer.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    RunOptions options;
    options.copies = 2;
    const PrintResult r = print(file, source, withDialog(), options);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.jobs, 2);
    const PdfText t = readPdfText(pdf);
    // Each row appears once on the page although two copies were asked for: a copy is a separate
    // job, not repeated content.
    EXPECT_EQ(t.pageText(1), "Riga1 Riga2");
    EXPECT_NEAR(only(t, "Riga1").leftMm(), 10, Tolerance);
    // Zero copies is accepted and starts no job.
    options.copies = 0;
    EXPECT_EQ(print(file, source, withDialog(), options).jobs, 0);
}

TEST_F(RenderTest, PreviewShowsThePages)
{
    // Two 50 mm bands would fit on the 100 mm paper, so without `onepage` the three rows would
    // take two pages. The three expected below show the break after each row.
    const QString file = layout(QStringLiteral(
        "layout paper=CAMBIALE\nband detail height=50mm onepage\n"
        "field band=detail hpos=10mm vpos=0 width=40mm height=5mm expr=\"nome\"\n"));
    MemorySource source = rows(3);
    // -1 means that the runner did not get as far as counting pages.
    int pages = -1;
    Printers::setDialogRunner([&](QDialog &dialog) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(&dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return int(QDialog::Rejected);
        // Shown, and its events processed, so that the preview widget is laid out before it is
        // asked for its pages.
        dialog.show();
        QApplication::processEvents();
        auto *widget = dialog.findChild<QPrintPreviewWidget *>();
        EXPECT_NE(widget, nullptr);
        if (widget) {
            // Makes the preview request its pages again, so that the count read next is up to
            // date.
            widget->updatePreview();
            pages = widget->pageCount();
        }
        dialog.close();
        return int(QDialog::Rejected);
    });
    const PrintResult r = print(file, source, toPreview());
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(r.pages, 3);

    // Errors show before the preview opens.
    const QString bad = layout(QStringLiteral(
        "layout paper=A4\nband detail height=10mm\nfield band=detail hpos=10mm vpos=0 width=40mm height=5mm expr=\"manca\"\n"),
        QStringLiteral("rotto"));
    // Reset because the same runner is still installed: if the dialog opened for the broken
    // layout, it would store a page count here.
    pages = -1;
    EXPECT_THROW(print(bad, source, toPreview()), ReportError);
    EXPECT_EQ(pages, -1);
}
