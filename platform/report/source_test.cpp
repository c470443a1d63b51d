// Reports over open tables: the driving cursor's order, filter, deleted
// rows and buffered values; other tables' fields; the session's variables.
#include "platform/report/layoutsource.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"
#include "platform/table/session.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace report::testing;
using text::Decimal;
using text::Value;

namespace {

// Each test starts from fresh tables and a fresh layout in a temporary folder, changes the cursor
// or the run options, prints to PDF and compares the text read back from page 1.
class CursorReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report::testing::ensureApp("platform_report_tests");
        session.settings().defaultFolder = dir.path();
        session.settings().defaultMode = tbl::OpenMode::Shared;
        {
            // The inner blocks end the life of each file object before the session opens the same
            // table by name.
            auto f = tbl::DbfFile::create(dir.filePath("cambiali.dbf"),
                                          tbl::Schema{tbl::FieldDef::text("deb_nome", 20),
                                                      tbl::FieldDef::number("imp_cifre", 10, 2),
                                                      tbl::FieldDef::date("scadenza")});
            // Amounts are given in hundredths: 10050 with 2 decimals is 100.50, which the layout's
            // picture prints as 100,50.
            f->append({Value("Verdi"), Value(Decimal::fromUnits(10050, 2)), Value(QDate(2024, 1, 31))});
            f->append({Value("Bianchi"), Value(Decimal::fromUnits(20000, 2)), Value(QDate(2024, 2, 29))});
            f->append({Value("Rossi"), Value(Decimal::fromUnits(30000, 2)), Value(QDate(2024, 3, 31))});
            f->append({Value("Neri"), Value(Decimal::fromUnits(40000, 2)), Value(QDate(2024, 4, 30))});
            // Neri is record 4 and stays deleted, so the expected texts below hold three rows at
            // most.
            f->setDeleted(4, true);
        }
        {
            auto f = tbl::DbfFile::create(dir.filePath("config.dbf"),
                                          tbl::Schema{tbl::FieldDef::text("descriz", 20)});
            f->append({Value("Banca Uno")});
            f->append({Value("Banca Due")});
        }
        cursor = &session.open(QStringLiteral("cambiali"));
        session.open(QStringLiteral("config"));
        // The page header needs ditta, which is no field of either table; other names stay
        // unknown, so a misspelt field is not hidden by a variable.
        session.setVariableResolver([](const QString &name) -> std::optional<Value> {
            if (name == QLatin1String("ditta"))
                return Value("Ditta Srl");
            return std::nullopt;
        });
        // The expressions cover the ways a name can be written: a session variable, a field of
        // another table, a plain field of the driving table and one qualified with its alias.
        Layout l = parseLayoutSource(QStringLiteral(
            "layout paper=A4\n"
            "band pageheader height=10mm\n"
            "band detail height=8mm\n"
            "field band=pageheader hpos=10mm vpos=0 width=80mm height=5mm expr=\"ditta + '/' + config.descriz\"\n"
            "field band=detail hpos=10mm vpos=1mm width=40mm height=5mm expr=\"deb_nome\"\n"
            "field band=detail hpos=60mm vpos=1mm width=40mm height=5mm expr=\"imp_cifre\" picture=\"999,999.99\" align=right\n"
            "field band=detail hpos=120mm vpos=1mm width=30mm height=5mm expr=\"cambiali.scadenza\"\n"),
            QStringLiteral("elenco.txt"));
        layoutFile = dir.filePath("elenco.lay");
        writeLayout(layoutFile, l);
    }

    // Each call writes a new numbered PDF, so a test can print several times without reading an
    // earlier result. An unreadable PDF is recorded as a failure, but the test goes on.
    QString print(const RunOptions &options = {})
    {
        const QString pdf = dir.filePath(QStringLiteral("out%1.pdf").arg(++count));
        report::print(layoutFile, *cursor, toPdf(pdf), options);
        const PdfText t = readPdfText(pdf);
        EXPECT_TRUE(t.ok) << t.error.toStdString();
        return t.pageText(1);
    }

    // Declared before the session on purpose of lifetime: members are destroyed in reverse order,
    // so the session goes first and the folder with its table files is removed after it.
    QTemporaryDir dir;
    tbl::Session session;
    tbl::Cursor *cursor = nullptr;
    QString layoutFile;
    int count = 0;
};

} // namespace

TEST_F(CursorReportTest, PrintsTheVisibleRowsWithOtherTablesAndVariables)
{
    EXPECT_EQ(print(), "Ditta Srl/Banca Uno "
                       "Verdi 100,50 31/01/2024 Bianchi 200,00 29/02/2024 Rossi 300,00 31/03/2024");
    // Another table's field is read from its current row.
    session.cursor("config").go(2);
    // Same tables and layout as the first print; only the position in config differs, and the
    // header text follows it.
    EXPECT_TRUE(print().startsWith("Ditta Srl/Banca Due "));
}

TEST_F(CursorReportTest, SeesBufferedValuesAndLeavesTheCursorWhereItWas)
{
    cursor->setBuffering(tbl::Buffering::Table);
    cursor->go(2);
    // With table buffering the new amount stays pending: 123456 hundredths must print as 1.234,56
    // although it has not been committed.
    cursor->set(QStringLiteral("imp_cifre"), Value(Decimal::fromUnits(123456, 2)));
    ASSERT_TRUE(cursor->hasPending());
    EXPECT_TRUE(print().contains("Bianchi 1.234,56 "));
    // The run reads rows by record number, so the cursor must still be on record 2 after all rows
    // were printed.
    EXPECT_EQ(cursor->recno(), 2);
    EXPECT_TRUE(cursor->hasPending());   // printing commits nothing
}

TEST_F(CursorReportTest, FollowsTheFilterAndTheOrder)
{
    // The limit of 150 drops Verdi with 100.50 and keeps 200.00 and 300.00; Neri with 400.00 would
    // pass but is deleted.
    cursor->setFilter([](const tbl::RowView &row) { return row["imp_cifre"].toDecimal() > Decimal(150); });
    EXPECT_EQ(print(), "Ditta Srl/Banca Uno Bianchi 200,00 29/02/2024 Rossi 300,00 31/03/2024");
    cursor->clearFilter();
    cursor->addTag(QStringLiteral("nome"), QStringLiteral("UPPER(deb_nome)"));
    // No order is active before the print, so the sorted names below can come only from the run's
    // own scope.
    cursor->clearOrder();
    RunOptions options;
    options.scope.order = QStringLiteral("nome");
    EXPECT_EQ(print(options), "Ditta Srl/Banca Uno "
                              "Bianchi 200,00 29/02/2024 Rossi 300,00 31/03/2024 Verdi 100,50 31/01/2024");
    EXPECT_EQ(cursor->order(), "nome");   // the run's order stays set
    options.scope.order = QStringLiteral("manca");
    try {
        print(options);
        // Reached only if print returns without throwing, which would mean that a missing tag was
        // silently ignored.
        FAIL();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::Data);
        EXPECT_TRUE(e.message().contains("\"manca\"")) << e.message().toStdString();
    }
}

TEST_F(CursorReportTest, TheLayoutsOwnOrderTagApplies)
{
    cursor->addTag(QStringLiteral("nome"), QStringLiteral("UPPER(deb_nome)"));
    cursor->clearOrder();
    Layout l = readLayout(layoutFile);
    // The tag is stored in the layout file while the run options leave the order empty, so the
    // layout's choice takes effect. Bianchi then comes first instead of Verdi.
    l.order = QStringLiteral("nome");
    writeLayout(layoutFile, l);
    EXPECT_TRUE(print().startsWith("Ditta Srl/Banca Uno Bianchi "));
}

TEST_F(CursorReportTest, NextRowsFromTheCurrentOne)
{
    cursor->go(2);
    RunOptions options;
    // More rows are asked for than remain: from record 2 the run gets 2 and 3 and stops at the end
    // of the list.
    options.scope.nextRows = 60;
    EXPECT_EQ(print(options), "Ditta Srl/Banca Uno Bianchi 200,00 29/02/2024 Rossi 300,00 31/03/2024");
    options.scope.nextRows = 1;
    EXPECT_EQ(print(options), "Ditta Srl/Banca Uno Bianchi 200,00 29/02/2024");
    EXPECT_EQ(cursor->recno(), 2);
    cursor->goBottom();
    cursor->skip();   // end of file: nothing follows
    ASSERT_TRUE(cursor->eof());
    // At end of file the run has no rows, yet the page header is still printed, without any detail
    // text after it.
    EXPECT_EQ(print(options), "Ditta Srl/Banca Uno");
}

TEST_F(CursorReportTest, TheExampleLayoutPrintsAList)
{
    const QStringList written = compileLayoutFolder(QStringLiteral(CAMBIALI_SOURCE_DIR "/platform/report/testdata"), dir.path());
    const QString example = dir.filePath("esempio.lay");
    // Stops here if the compiled layout was not written, since the print below depends on that
    // file.
    ASSERT_TRUE(written.contains(example));
    {
        auto f = tbl::DbfFile::create(dir.filePath("elenco.dbf"),
                                      tbl::Schema{tbl::FieldDef::text("deb_nome", 30), tbl::FieldDef::date("scadenza"),
                                                  tbl::FieldDef::number("imp_cifre", 10, 2),
                                                  tbl::FieldDef::logical("protesto"),
                                                  tbl::FieldDef::number("totale", 12, 2)});
        // Dates cycle through the months on day 15: row 1 falls in January, row 12 in December and
        // row 13 in January again. Forty rows are enough to need the second page.
        for (int i = 1; i <= 40; ++i)
            f->append({Value(QStringLiteral("Debitore %1").arg(i)), Value(QDate(2024, 1 + (i - 1) % 12, 15)),
                       Value(Decimal::fromUnits(i * 100050, 2)), Value(i % 7 == 0),
                       Value(Decimal::fromUnits(82020500, 2))});
    }
    tbl::Cursor &list = session.open(QStringLiteral("elenco"));
    const QString pdf = dir.filePath("esempio.pdf");
    const PrintResult r = report::print(example, list, toPdf(pdf));
    EXPECT_EQ(r.pages, 2);
    const PdfText t = readPdfText(pdf);
    // Must hold before the text of page 2 is read below.
    ASSERT_EQ(t.pages.size(), 2);
    EXPECT_TRUE(t.pageText(1).startsWith("Elenco cambiali Debitore Scadenza Importo Debitore 1 15/01/2024 1.000,50"))
        << t.pageText(1).toStdString();
    EXPECT_TRUE(t.pageText(1).contains("Pagina 1 di 2"));
    EXPECT_TRUE(t.pageText(2).contains("Totale 820.205,00 Pagina 2 di 2")) << t.pageText(2).toStdString();
    EXPECT_EQ(t.find("P").size(), 5);   // rows 7, 14, 21, 28, 35 are protested
    // Keeps the PDF for viewing, at the path the variable gives, before the temporary folder is
    // removed. QFile::copy does not overwrite, so a file already at that path stays as it is.
    if (qEnvironmentVariableIsSet("CAMBIALI_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("CAMBIALI_KEEP_PDF"));
}
