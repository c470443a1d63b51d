// Layout files and their readable sources: compiling, reading back,
// rewriting positions in place.
#include "platform/report/layout.h"
#include "platform/report/layoutsource.h"
#include "platform/table/dbf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using text::Decimal;

namespace {

// Compiles to eight objects: three bands, then label, field, line, box and image. Record 1
// describes the layout, so objects[i] is record i + 2: the detail band is record 3, the field
// named importo record 6. The tests below rely on these positions, so a new statement belongs at
// the end or their numbers must follow. In the raw string the backslashes before the inner quotes
// reach the parser as they stand.
const char *kSource = R"(# a small layout
layout paper=CAMBIALE orientation=portrait top=1mm bottom=2mm left=3mm right=4mm
       hpos=0 vpos=0 table=stacambiale order=scad font="DejaVu Sans" size=9
setup "ORIENTATION=1"
setup "PAPERSIZE=256"
band pageheader height=10mm
band detail height=95mm onepage
band summary height=5mm
label band=pageheader hpos=10mm vpos=2mm width=60mm height=5mm text="Pagherò \"a vista\"" name=titolo
field band=detail hpos=150mm vpos=12.5mm width=40mm height=5mm expr="imp_cifre"
      picture="999,999.99" align=right size=12 style=bold,italic name=importo when="imp_cifre > 0"
line band=detail x=10mm y=20mm w=180mm pen=0.3mm color=#102030
box band=summary hpos=0.5in vpos=72pt width=1cm height=2500 fill=#eeeeee
image band=detail hpos=0 vpos=0 width=210mm height=100mm file="immagini/cambiale.png" stretch
)";

// The name prova.txt is what error messages must start with; no file of that name is read.
Layout compile(const QString &text)
{
    return parseLayoutSource(text, QStringLiteral("prova.txt"));
}

// Returns the message of the refusal, or an empty string when the text compiles. As each expected
// fragment is non-empty, a source accepted by mistake fails the comparison in the caller.
// Exceptions of other types pass through and fail the test.
QString sourceError(const QString &text)
{
    try {
        compile(text);
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::Source);
        return e.message();
    }
    return {};
}

} // namespace

TEST(LayoutSource, CompilesEveryStatementIntoRecordsInSourceOrder)
{
    const Layout l = compile(QString::fromUtf8(kSource));
    EXPECT_EQ(l.paper, "CAMBIALE");
    // The source gives only the paper name, so the 210 by 100 mm come from the lookup of CAMBIALE.
    EXPECT_NEAR(l.pageWidth(), 210 * UnitsPerMm, 0.01);
    EXPECT_NEAR(l.pageHeight(), 100 * UnitsPerMm, 0.01);
    EXPECT_NEAR(l.marginTop, 1 * UnitsPerMm, 0.001);
    EXPECT_NEAR(l.marginRight, 4 * UnitsPerMm, 0.001);
    EXPECT_EQ(l.table, "stacambiale");
    EXPECT_EQ(l.order, "scad");
    EXPECT_EQ(l.fontSize, 9);
    // The two setup statements join in source order, each closed by its own newline.
    EXPECT_EQ(l.setup, "ORIENTATION=1\nPAPERSIZE=256\n");
    ASSERT_EQ(l.objects.size(), 8);
    EXPECT_EQ(l.objects[0].objtype, ObjType::Band);
    EXPECT_EQ(l.objects[1].bandKind(), BandKind::Detail);
    EXPECT_TRUE(l.objects[1].onePerPage);
    const LayoutObject &label = l.objects[3];
    EXPECT_EQ(label.objtype, ObjType::Label);
    EXPECT_EQ(label.expr, QString::fromUtf8("Pagherò \"a vista\""));
    EXPECT_EQ(label.band, BandKind::PageHeader);
    const LayoutObject &field = l.objects[4];
    EXPECT_EQ(field.objtype, ObjType::Field);
    // Index 4 plus 2, because record numbers start at 1 and the first one belongs to the layout
    // itself.
    EXPECT_EQ(field.recno, 6);
    EXPECT_NEAR(field.vpos, 12.5 * UnitsPerMm, 0.001);
    EXPECT_EQ(field.picture, "999,999.99");
    EXPECT_EQ(field.align, Align::Right);
    EXPECT_EQ(field.fontStyle, FontStyle::Bold | FontStyle::Italic);
    EXPECT_EQ(field.printWhen, "imp_cifre > 0");
    const LayoutObject &line = l.objects[5];
    EXPECT_NEAR(line.hpos, 10 * UnitsPerMm, 0.001);   // x/y/w/h stand for hpos/vpos/width/height
    EXPECT_NEAR(line.penWidth, 0.3 * UnitsPerMm, 0.001);
    EXPECT_EQ(line.penColor, "#102030");
    const LayoutObject &box = l.objects[6];
    EXPECT_EQ(box.hpos, 5000);   // 0.5 in
    EXPECT_EQ(box.vpos, 10000);  // 72 pt
    EXPECT_NEAR(box.width, 10 * UnitsPerMm, 0.001);
    // A number without a unit is taken as stored units, with no conversion.
    EXPECT_EQ(box.height, 2500);
    EXPECT_EQ(l.objects[7].objtype, ObjType::Picture);
    EXPECT_EQ(l.objects[7].align, Align::Right);   // stretch
}

// Each text breaks one rule, with the lines before it valid, so that the refusal can only come
// from the rule meant.
TEST(LayoutSource, RefusesWhatItCannotCompileWithFileAndLine)
{
    struct Case {
        const char *text;
        const char *expected;   // part of the message
    };
    // The fragments that begin with prova.txt also pin the line number; the others check the
    // reason alone. Errors about a missing band carry the line of the object, not that of the end
    // of the source.
    const Case cases[] = {
        {"band detail height=1mm\n", "prova.txt:1: il sorgente deve cominciare"},
        {"layout paper=B7\n", "prova.txt:1: formato carta sconosciuto"},
        {"layout\nband detail height=1mm\nfield band=detail hpos=1mm expr=\"a +\"\n", "prova.txt:3: espressione non valida"},
        {"layout\nband detail height=1mm\nlabel hpos=1mm text=\"x\"\n", "prova.txt:3: ogni oggetto deve indicare la sua banda"},
        {"layout\nband detail\nlabel band=summary text=\"x\"\n", "prova.txt:3: la banda \"summary\" non è dichiarata"},
        {"layout\nband detail\nband detail\n", "prova.txt:3: la banda \"detail\" è già dichiarata"},
        {"layout\nband detail\nlabel band=detail hpos=3furlong text=\"x\"\n", "misura non valida"},
        {"layout\nband detail\nlabel band=detail width=-3mm text=\"x\"\n", "width non può essere negativo"},
        {"layout\nband detail\nlabel band=detail text=\"x\" colour=#000000\n", "attributo non previsto \"colour\""},
        {"layout\nband detail\nlabel band=detail text=\"x\n", "testo tra virgolette non chiuso"},
        {"layout\nband detail\nbox band=detail fill=red\n", "colore non valido"},
        {"layout\nband detail\nimage band=detail file=\"a.png\"\n", "un'immagine vuole width e height"},
        {"layout\nband detail\nfield band=detail\n", "un campo vuole expr"},
        {"layout\nband detail\nellipse band=detail\n", "istruzione sconosciuta \"ellipse\""},
        {"layout\nlayout\n", "prova.txt:2: la riga \"layout\" compare due volte"},
        {"   layout\n", "una riga di continuazione non segue"},
        {"", "manca la riga \"layout\""},
    };
    // EXPECT instead of ASSERT lets the loop go on after a failure, so one run shows all the cases
    // that differ.
    for (const Case &c : cases) {
        const QString message = sourceError(QString::fromUtf8(c.text));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << c.text << " -> " << message.toStdString();
    }
}

// Compares the two layouts and not the two texts, since the writer picks its own units: 0.5in is
// 5000 units and comes back as 12.7mm, the bare 2500 as 6.35mm.
TEST(LayoutSource, SourceOfALayoutParsesBackIntoTheSameLayout)
{
    const Layout first = compile(QString::fromUtf8(kSource));
    const QString text = layoutToSource(first);
    const Layout second = compile(text);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the size of
    // the first.
    ASSERT_EQ(second.objects.size(), first.objects.size()) << text.toStdString();
    EXPECT_EQ(second.setup, first.setup);
    EXPECT_EQ(second.paper, first.paper);
    EXPECT_EQ(second.order, first.order);
    for (int i = 0; i < first.objects.size(); ++i) {
        const LayoutObject &a = first.objects[i], &b = second.objects[i];
        EXPECT_EQ(a.objtype, b.objtype);
        EXPECT_EQ(a.band, b.band);
        EXPECT_NEAR(a.vpos, b.vpos, 0.001);
        EXPECT_NEAR(a.hpos, b.hpos, 0.001);
        EXPECT_NEAR(a.width, b.width, 0.001);
        EXPECT_NEAR(a.height, b.height, 0.001);
        EXPECT_EQ(a.expr, b.expr);
        EXPECT_EQ(a.printWhen, b.printWhen);
        EXPECT_EQ(a.fontStyle, b.fontStyle);
        EXPECT_EQ(a.fillColor, b.fillColor);
        EXPECT_EQ(a.onePerPage, b.onePerPage);
    }
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, which
// QTemporaryDir deletes with its contents at the end. Files written by one test are not there for
// the next.
class LayoutFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes kSource as cambialecx.lay and returns the full path; the lower-case name matters to
    // the test on letter case.
    QString writeSample()
    {
        const QString file = path(QStringLiteral("cambialecx.lay"));
        Layout l = compile(QString::fromUtf8(kSource));
        writeLayout(file, l);
        return file;
    }
    QTemporaryDir m_dir;
};

TEST_F(LayoutFileTest, WritesATableThatReadsBackAsTheSameLayout)
{
    const QString file = writeSample();
    const Layout l = readLayout(file);
    const Layout src = compile(QString::fromUtf8(kSource));
    EXPECT_EQ(l.path, file);
    EXPECT_EQ(l.paper, src.paper);
    // Compared with the number and not with src.paperWidth, which the parser leaves at 0 for a
    // named paper.
    EXPECT_NEAR(l.paperWidth, 210 * UnitsPerMm, 0.001);   // the size is written out
    EXPECT_EQ(l.setup, src.setup);
    EXPECT_EQ(l.table, src.table);
    EXPECT_EQ(l.fontSize, src.fontSize);
    ASSERT_EQ(l.objects.size(), src.objects.size());
    for (int i = 0; i < l.objects.size(); ++i) {
        // Reading numbers the records as the parser did: index 0 is record 2.
        EXPECT_EQ(l.objects[i].recno, i + 2);
        EXPECT_EQ(l.objects[i].objtype, src.objects[i].objtype);
        EXPECT_EQ(l.objects[i].objcode, src.objects[i].objcode);
        EXPECT_NEAR(l.objects[i].vpos, src.objects[i].vpos, 0.001);
        EXPECT_NEAR(l.objects[i].hpos, src.objects[i].hpos, 0.001);
        EXPECT_EQ(l.objects[i].expr, src.objects[i].expr);
        EXPECT_EQ(l.objects[i].printWhen, src.objects[i].printWhen);
        EXPECT_EQ(l.objects[i].picture, src.objects[i].picture);
        EXPECT_EQ(l.objects[i].penColor, src.objects[i].penColor);
    }
    // Record 1 is the layout and printer-setup record.
    auto f = openLayoutFile(file, {.lock = tbl::LockMode::Shared, .readOnly = true});
    const tbl::Schema &s = f->schema();
    // Reads the raw columns past readLayout, so that a mistake made alike in writing and in
    // reading cannot cancel out. Opening through openLayoutFile is needed for expr, whose text
    // lies in the memo file.
    EXPECT_EQ(f->readField(1, s.indexOf("objtype")).toDecimal(), Decimal(1));
    EXPECT_EQ(f->readField(1, s.indexOf("objcode")).toDecimal(), Decimal(53));
    EXPECT_EQ(f->readField(1, s.indexOf("expr")).toText(), "ORIENTATION=1\nPAPERSIZE=256\n");
    EXPECT_GE(s.indexOf("tag"), 0);
    EXPECT_GE(s.indexOf("tag2"), 0);
}

TEST_F(LayoutFileTest, AnIndependentReaderSeesTheRecords)
{
    // A non-zero result covers both a missing module and a Python that does not start; either way
    // the test is skipped, not failed.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")}) != 0)
        GTEST_SKIP() << "python3-dbfread non installato";
    const QString file = writeSample();
    QProcess p;
    // dbfread looks for a memo file with the usual extensions and finds none here, hence
    // ignore_missing_memofile; the script prints only columns that need no memo.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "t = dbfread.DBF(sys.argv[1], ignore_missing_memofile=True)\n"
                            "for r in t: print(int(r['OBJTYPE']), r['NAME'], round(float(r['VPOS']),3))\n"),
             file});
    // Waits at most 30 seconds; on a timeout the exit code and output below would mean nothing, so
    // the test stops.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Record 1 has type 1, an empty name and position 0, and the empty name leaves two blanks in a
    // row.
    EXPECT_TRUE(out.startsWith("1  0.0\n")) << out.toStdString();
    // The field is type 8 at 12.5 mm; with 10000 units to the inch that is 12.5 / 25.4 * 10000 =
    // 4921.26.
    EXPECT_TRUE(out.contains("8 importo 4921.26\n")) << out.toStdString();
}

TEST_F(LayoutFileTest, NoMemoFileWithATablesExtension)
{
    const QString file = writeSample();
    // Never a .fpt/.dbt beside the tables: the backup would take it, and a
    // table of the same name has its own.
    EXPECT_FALSE(QFileInfo::exists(path("cambialecx.fpt")));
    EXPECT_FALSE(QFileInfo::exists(path("cambialecx.dbt")));
    EXPECT_TRUE(QFileInfo::exists(path("cambialecx.lym")));
    // Reading the setup text back shows that the memo is found under its own extension, not merely
    // written there.
    EXPECT_EQ(readLayout(file).setup, "ORIENTATION=1\nPAPERSIZE=256\n");
}

TEST_F(LayoutFileTest, LongTextsKeepWholeInTheLayoutMemo)
{
    Layout l = compile(QString::fromUtf8(kSource));
    // 1000 characters exceed the 254 that a character column of a DBF table can hold, so the text
    // survives whole only through the memo.
    l.setup = QString(1000, QLatin1Char('x'));
    writeLayout(path("lungo.lay"), l);
    EXPECT_EQ(readLayout(path("lungo.lay")).setup, l.setup);
}

TEST_F(LayoutFileTest, ShiftMovesRecordOneSidewaysAndThePrintedObjectsDown)
{
    const QString file = writeSample();
    const QList<RecordPosition> before = readPositions(file);
    // Nine positions: the layout record and the eight objects. Index k here is record k + 1,
    // whereas in Layout::objects it is record k + 2.
    ASSERT_EQ(before.size(), 9);
    // The two calls add up in the file: 800 + 400 = 1200 sideways, -1200 + 0 = -1200 vertically. A
    // shift that started from remembered positions would fail the checks below.
    shiftLayout(file, Decimal(2 * 400), Decimal(-3 * 400));
    shiftLayout(file, Decimal(400), Decimal(0));
    const QList<RecordPosition> after = readPositions(file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].hpos, before[0].hpos + Decimal(1200));
    EXPECT_EQ(after[0].vpos, before[0].vpos);
    for (int k = 1; k < after.size(); ++k) {
        EXPECT_EQ(after[k].hpos, before[k].hpos) << k;   // only record 1 moves sideways
        // The type is taken from the positions read before the shift; bands are not printed
        // objects and must keep their vpos.
        const bool printed = isPrintedObject(before[k].objtype);
        EXPECT_EQ(after[k].vpos, printed ? before[k].vpos - Decimal(1200) : before[k].vpos) << k;
    }
    // The reader takes the positions the file holds.
    const Layout l = readLayout(file);
    // The sideways shift of record 1 is what the reader hands out as hshift. The field, at 4921.26
    // before, must now stand at 3721.26.
    EXPECT_EQ(l.hshift, 1200);
    EXPECT_NEAR(l.objects[4].vpos, 12.5 * UnitsPerMm - 1200, 0.001);
    EXPECT_EQ(l.objects[1].vpos, 0);   // the detail band
}

TEST_F(LayoutFileTest, PositionsWrittenBackRecordByRecord)
{
    const QString file = writeSample();
    const QList<RecordPosition> snapshot = readPositions(file);
    shiftLayout(file, Decimal(4000), Decimal(8000));
    // Covers records 1 to 5, that is the layout record, the three bands and the label.
    QList<RecordPosition> shorter = snapshot.mid(0, 5);
    // The return value counts the records written, here the length of the shorter list.
    EXPECT_EQ(writePositions(file, shorter), 5);
    const QList<RecordPosition> after = readPositions(file);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(after[k].vpos, snapshot[k].vpos);
        EXPECT_EQ(after[k].hpos, snapshot[k].hpos);
    }
    // Records beyond the snapshot keep their positions.
    EXPECT_EQ(after[5].vpos, snapshot[5].vpos + Decimal(8000));
    // Eighteen positions for nine records: the surplus is passed over and not appended, and the
    // result is 9.
    EXPECT_EQ(writePositions(file, snapshot + snapshot), 9);
    EXPECT_EQ(readPositions(file)[5].vpos, snapshot[5].vpos);
}

TEST_F(LayoutFileTest, RefusesFilesThatAreNoLayout)
{
    // A table whose record 1 is not the layout record.
    {
        // The inner block ends before readLayout is called, so the file opened with an exclusive
        // lock is closed again by then.
        Layout l = compile(QString::fromUtf8(kSource));
        writeLayout(path("a.lay"), l);
        auto f = openLayoutFile(path("a.lay"), {.lock = tbl::LockMode::Exclusive, .readOnly = false});
        // Changes the type of record 1 from 1 to 5, leaving the rest of the table valid.
        f->writeField(1, f->schema().indexOf("objtype"), text::Value(Decimal(5)));
    }
    try {
        readLayout(path("a.lay"));
        FAIL() << "letto un layout senza record del layout";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), ReportError::Kind::Layout);
        EXPECT_TRUE(e.message().contains("il primo record non descrive il layout")) << e.message().toStdString();
    }
    // An object in a band the layout lacks (the detail band deleted).
    {
        Layout l = compile(QString::fromUtf8(kSource));
        writeLayout(path("b.lay"), l);
        auto f = openLayoutFile(path("b.lay"), {.lock = tbl::LockMode::Exclusive, .readOnly = false});
        // Record 3 is objects[1]. With type 2 it no longer counts as a band, and the field, line
        // and image that name the detail band are left without one.
        f->writeField(3, f->schema().indexOf("objtype"), text::Value(Decimal(2)));   // the detail band
    }
    try {
        readLayout(path("b.lay"));
        FAIL() << "letto un oggetto fuori dalle bande";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains("che il layout non ha")) << e.message().toStdString();
    }
    // A missing file is the file layer's error.
    EXPECT_THROW(readLayout(path("manca.lay")), tbl::TableError);
}

TEST_F(LayoutFileTest, FileNameOfALayoutIgnoresLetterCase)
{
    writeSample();
    // The file on disk is all lower case, and its name as stored is returned, not the spelling
    // asked for.
    EXPECT_EQ(layoutFileName(m_dir.path(), "CambialeCX"), path("cambialecx.lay"));
    // With no such file the name is still built from the folder, the given name and the extension.
    EXPECT_EQ(layoutFileName(m_dir.path(), "altro"), path("altro.lay"));
    // A full path is returned as it is, with neither folder nor extension added.
    EXPECT_EQ(layoutFileName(m_dir.path(), path("x.lay")), path("x.lay"));
}

TEST_F(LayoutFileTest, CompilesTheShippedSourcesIntoAProgramFolder)
{
    // CAMBIALI_SOURCE_DIR must be defined by the build as a string literal, since it is joined to
    // the next literal at compile time.
    const QString sources = QStringLiteral(CAMBIALI_SOURCE_DIR "/data/layouts");
    const QStringList written = compileLayoutFolder(sources, m_dir.path());
    // Without this check an empty folder would pass, as the loop over the results would have
    // nothing to read.
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(written.contains(path("pianoammort02.lay")));
    for (const QString &file : written)
        EXPECT_NO_THROW(readLayout(file)) << file.toStdString();
    // A source that does not compile stops the compilation with its name.
    QTemporaryDir bad;
    QFile f(bad.filePath("rotto.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("layout paper=A4\nband detail\nfield band=detail expr=\"(\"\n");
    // Closing flushes the text to disk before compileLayoutFolder opens the file by name.
    f.close();
    try {
        compileLayoutFolder(bad.path(), m_dir.path());
        FAIL();
    } catch (const ReportError &e) {
        // The message starts with the bare file name, without the folder, and with the line of the
        // faulty expression.
        EXPECT_TRUE(e.message().startsWith("rotto.txt:3:")) << e.message().toStdString();
    }
    EXPECT_THROW(compileLayoutFolder(bad.filePath("manca"), m_dir.path()), ReportError);
}
