/*
 * Checks the program folder and the compiled help through readers that share no code with the
 * program: Python's dbfread for the tables, the libchm tools and Python's chm module for
 * guida.chm. The readers run as child processes, and what they print as JSON or extract to files
 * is compared with the data model or with the source pages. Tests that need a tool first probe for
 * it and skip when it is missing. Output goes into temporary folders that are deleted when a test
 * ends.
 */
#include "core/cartella.h"

#include "core/datamodel.h"
#include "tests/support/testing_qt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Prints one JSON object keyed by file name, holding each table's field definitions and rows.
// os.listdir does not descend, so the tables in `copia` are not counted. Strict decoding makes a
// byte that Windows-1252 lacks end the script with an error instead of passing as a substitute
// letter. Values JSON cannot carry, such as dates, become strings, and json.dumps escapes letters
// beyond ASCII, so the output does not depend on the locale.
const char *kReader = R"PY(
import json, sys, os, dbfread
out = {}
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.lower().endswith('.dbf'):
        continue
    t = dbfread.DBF(os.path.join(folder, name), encoding='cp1252', char_decode_errors='strict')
    rows = []
    for r in t:
        rows.append({k: (v if isinstance(v, (str, int, float, bool)) or v is None else str(v)) for k, v in r.items()})
    out[name] = {'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields], 'rows': rows}
print(json.dumps(out))
)PY";

// Runs the script on one folder. A timeout or a non-zero exit records a failure with Python's own
// error text and returns an empty object, so the caller's checks on the tables fail as well.
QJsonObject readWithDbfread(const QString &folder)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), folder});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The import alone is the probe. QProcess::execute returns a negative value when Python cannot be
// started or crashes, so only 0 means that both Python and the module are there.
bool haveDbfread()
{
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")}) == 0;
}

} // namespace

// The folder as an independent reader sees it: every table of the data
// model with its fields in order and its shipped records.
TEST(Cartella, IndependentReaderSeesEveryTable)
{
    if (!haveDbfread())
        GTEST_SKIP() << "python3-dbfread non installato";
    QTemporaryDir tmp;
    // Does not exist yet, so creaCartella has to make the folder itself as well as its subfolders.
    const QString folder = tmp.filePath(QStringLiteral("programma"));
    const core::EsitoCartella r = core::creaCartella(folder);
    ASSERT_TRUE(r.ok) << r.messaggio.toStdString();
    for (const char *sub : {"copia", "immagini", "immagini/icone", "grid"})
        EXPECT_TRUE(QDir(folder).exists(QString::fromLatin1(sub))) << sub;

    const QJsonObject seen = readWithDbfread(folder);
    // Together with the lookup by name in the loop, the equal count rules out extra table files as
    // well as missing ones.
    EXPECT_EQ(seen.size(), core::tables().size());
    for (const auto &t : core::tables()) {
        const QString file = t.name + QStringLiteral(".dbf");
        ASSERT_TRUE(seen.contains(file)) << file.toStdString();
        const QJsonArray fields = seen[file].toObject()[QStringLiteral("fields")].toArray();
        // Stops here on a mismatch, because the loop below uses the same index on both lists.
        ASSERT_EQ(fields.size(), t.schema.size()) << file.toStdString();
        for (int i = 0; i < fields.size(); ++i) {
            const QJsonArray f = fields[i].toArray();
            const auto &def = t.schema.at(i);
            const std::string where = file.toStdString() + " " + def.name.toStdString();
            // The file holds field names in upper case, however the data model spells them.
            EXPECT_EQ(f[0].toString(), def.name.toUpper()) << where;
            EXPECT_EQ(f[1].toString(), QString(QLatin1Char(def.type))) << where;
            EXPECT_EQ(f[2].toInt(), def.length) << where;
            EXPECT_EQ(f[3].toInt(), def.decimals) << where;
        }
        const QJsonArray rows = seen[file].toObject()[QStringLiteral("rows")].toArray();
        EXPECT_EQ(rows.size(), t.records.size()) << file.toStdString();
        // the copy in `copia` is the same file
        QFile a(QDir(folder).filePath(file)), b(QDir(folder).filePath(QStringLiteral("copia/") + file));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(a.readAll(), b.readAll()) << file.toStdString();
    }
    // the widened words field
    const QJsonArray bill = seen[QStringLiteral("modulocambiale.dbf")].toObject()[QStringLiteral("fields")].toArray();
    // Position 12, counted from 0, is fixed by the field order of the data model: a field inserted
    // before IMP_LETT moves it and breaks these two checks.
    EXPECT_EQ(bill[12].toArray()[0].toString(), QStringLiteral("IMP_LETT"));
    EXPECT_EQ(bill[12].toArray()[2].toInt(), core::kImpLettWidth);
    // the settings records, read back
    const QJsonArray cfg = seen[QStringLiteral("config.dbf")].toObject()[QStringLiteral("rows")].toArray();
    // An assertion rather than an expectation, since the rows up to index 23 are read below.
    ASSERT_EQ(cfg.size(), 24);
    EXPECT_EQ(cfg[0].toObject()[QStringLiteral("DESCRIZ")].toString(), QStringLiteral("Stampa codice"));
    EXPECT_EQ(cfg[0].toObject()[QStringLiteral("STATO")].toInt(), 1);
    EXPECT_EQ(cfg[3].toObject()[QStringLiteral("DESCRIZ")].toString(), QStringLiteral("Cod. Basso/Alto"));
    // The euro sign is byte 0x80 in Windows-1252 and a control character in Latin-1, so this row
    // shows that the text was written in the right code page.
    EXPECT_EQ(cfg[11].toObject()[QStringLiteral("DESCRIZ")].toString(), QStringLiteral("\u20ac"));
    EXPECT_EQ(cfg[23].toObject()[QStringLiteral("DESCRIZ")].toString(), QStringLiteral("Gestione Cambiali"));
    const QJsonArray one = seen[QStringLiteral("modulocambiale.dbf")].toObject()[QStringLiteral("rows")].toArray();
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].toObject()[QStringLiteral("NR_RECORD")].toInt(), 1);
    // The loop above compares only .dbf files. A table with memo fields keeps their text in a .fpt
    // file beside it, which the backup must hold too.
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("copia/clieana.fpt"))));
}

TEST(Cartella, NeverOverwritesAFolderWithTables)
{
    QTemporaryDir tmp;
    // The temporary folder already exists but is empty: the first call must accept it, and only
    // the tables it leaves there make the second call refuse.
    ASSERT_TRUE(core::creaCartella(tmp.path()).ok);
    QFile f(QDir(tmp.path()).filePath(QStringLiteral("config.dbf")));
    const qint64 size = f.size();
    const core::EsitoCartella again = core::creaCartella(tmp.path());
    EXPECT_FALSE(again.ok);
    EXPECT_FALSE(again.messaggio.isEmpty());
    EXPECT_EQ(f.size(), size);
}

namespace {

// The help pages compiled into guida.chm, read back by an independent CHM
// reader (enum_chmLib and extract_chmLib of libchm-bin): every page of the
// sources is in the file with its text.
TEST(CompilaGuida, EveryPageIsInTheChmFile)
{
    // GTEST_SKIP returns from the test, so the first missing tool ends it and is named in the
    // message.
    for (const char *tool : {"chmcmd", "enum_chmLib", "extract_chmLib"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " non installato (scripts/deps.sh: fp-utils, libchm-bin)";
    const QString sources = QStringLiteral(CAMBIALI_SOURCE_DIR "/data/guida");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const core::EsitoCartella made = core::compilaGuida(sources, folder.path());
    ASSERT_TRUE(made.ok) << made.messaggio.toStdString();
    const QString chm = QDir(folder.path()).filePath(QStringLiteral("guida.chm"));

    QProcess list;
    list.start(QStringLiteral("enum_chmLib"), {chm});
    ASSERT_TRUE(list.waitForFinished(30000));
    ASSERT_EQ(list.exitCode(), 0);
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    const QStringList pages = QDir(sources).entryList({QStringLiteral("*.html")}, QDir::Files);
    // Guards the loops below: with a wrong source path the list would be empty and they would pass
    // without checking a page.
    ASSERT_GE(pages.size(), 5);
    // The leading slash ties the match to the start of the file name, so a longer name that merely
    // ends the same way does not count.
    for (const QString &page : pages)
        EXPECT_TRUE(listing.contains(QLatin1Char('/') + page)) << page.toStdString();

    const QString out = QDir(folder.path()).filePath(QStringLiteral("estratta"));
    QProcess extract;
    extract.start(QStringLiteral("extract_chmLib"), {chm, out});
    ASSERT_TRUE(extract.waitForFinished(30000));
    for (const QString &page : pages) {
        QFile original(QDir(sources).filePath(page)), copy(QDir(out).filePath(page));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << page.toStdString();
        // Compared as bytes, so a compiler that re-encoded a page or changed its line ends would
        // be noticed.
        EXPECT_EQ(copy.readAll(), original.readAll()) << page.toStdString();
    }

    // Sources without a project compile nothing, with a reason.
    QTemporaryDir empty;
    const core::EsitoCartella none = core::compilaGuida(empty.path(), folder.path());
    EXPECT_FALSE(none.ok);
    EXPECT_FALSE(none.messaggio.isEmpty());
}

// The pages as an independent CHM reader shows them: python's chm module
// (chmlib, as the viewer xchm reads it) decodes each page in the code page of
// the language the help declares.
const char *kChmReader = R"PY(
import json, sys
import chm.chm as c
f = c.CHMFile()
if not f.LoadCHM(sys.argv[1].encode()):
    sys.exit(2)
encoding = f.GetLCID()[0].decode()
pages = {}
for name in sys.argv[2:]:
    found, ui = f.ResolveObject(('/' + name).encode())
    if found == 0:
        pages[name] = f.RetrieveObject(ui)[1].decode(encoding)
print(json.dumps({'encoding': encoding, 'title': f.title.decode(encoding), 'pages': pages}))
)PY";

// The interpreter is looked for first, then the module is imported in a trial run, because Python
// may be installed without it.
bool chmReaderAvailable()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return false;
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import chm.chm")});
    return probe.waitForFinished(30000) && probe.exitCode() == 0;
}

// Returns the encoding, the title and the pages found. A page the reader cannot resolve is left
// out of the object, so callers check that it is there before comparing its text. The script exits
// with 2 when the file cannot be loaded. Expectations are used here because Google Test's fatal
// assertions need a function that returns void.
QJsonObject readChm(const QString &chm, const QStringList &pages)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kChmReader), chm} + pages);
    EXPECT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// A page's text as its Windows-1252 bytes mean it (the help holds no letter
// of the range 0x80-0x9F, where the code page and Latin-1 differ).
QString windows1252(const QByteArray &bytes)
{
    // Outside that range Latin-1 and Windows-1252 agree, as for è, E8 in both. Inside it
    // fromLatin1 would give the wrong character, such as a control character for 0x80 instead of
    // the euro sign, so a help page that uses one fails here.
    for (char c : bytes)
        EXPECT_FALSE(static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F);
    return QString::fromLatin1(bytes);
}

// Lower case only; the capital È is covered by the sample words of the last test.
const QStringList kAccented = {QStringLiteral("è"), QStringLiteral("ò"), QStringLiteral("à"),
                               QStringLiteral("ù"), QStringLiteral("é"), QStringLiteral("ì")};

// The compiler and the reader are both needed, as these tests build a help file and then read it
// back.
bool helpToolsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("chmcmd")).isEmpty() && chmReaderAvailable();
}

// The built guida.chm read back: every page shows exactly the text it was
// written with, its accented letters included, and none garbled.
TEST(CompilaGuida, AnIndependentReaderDecodesEveryPageRight)
{
    if (!helpToolsAvailable())
        GTEST_SKIP() << "chmcmd o il modulo python chm mancano (scripts/deps.sh: fp-utils, python3-chm)";
    const QString sources = QStringLiteral(CAMBIALI_SOURCE_DIR "/data/guida");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const core::EsitoCartella made = core::compilaGuida(sources, folder.path());
    ASSERT_TRUE(made.ok) << made.messaggio.toStdString();
    // The .hhc contents file is included because its entries are text shown to the user and
    // decoded in the same way.
    const QStringList pages = QDir(sources).entryList({QStringLiteral("*.html"), QStringLiteral("*.hhc")}, QDir::Files);
    const QJsonObject read = readChm(QDir(folder.path()).filePath(QStringLiteral("guida.chm")), pages);
    EXPECT_EQ(read[QStringLiteral("title")].toString(), QStringLiteral("Gestione Cambiali - Guida"));
    const QJsonObject shown = read[QStringLiteral("pages")].toObject();
    int accented = 0;
    for (const QString &page : pages) {
        QFile f(QDir(sources).filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString written = windows1252(f.readAll());
        ASSERT_TRUE(shown.contains(page)) << page.toStdString();
        const QString text = shown[page].toString();
        EXPECT_EQ(text, written) << page.toStdString();
        // In Windows-1252 the UTF-8 bytes of è, C3 A8, show as two characters, the first of them
        // Ã.
        EXPECT_FALSE(text.contains(QStringLiteral("Ã"))) << page.toStdString() << ": garbled letters";
        for (const QString &letter : kAccented) {
            // The texts were already compared whole; counting letter by letter tells which one
            // went wrong and feeds the total checked after the loop.
            EXPECT_EQ(text.count(letter), written.count(letter)) << page.toStdString() << " " << letter.toStdString();
            accented += written.count(letter);
        }
    }
    // Without this, help sources with no accented letters would pass the test and prove nothing
    // about the encoding.
    EXPECT_GE(accented, 4) << "the help has accented letters to show";
    // the pages that carry them, with their words
    EXPECT_TRUE(shown[QStringLiteral("ricerche.html")].toString().contains(QStringLiteral("la ricerca è aperta")));
    EXPECT_TRUE(shown[QStringLiteral("archivi.html")].toString().contains(QStringLiteral("già")));
    EXPECT_TRUE(shown[QStringLiteral("cambiale.html")].toString().contains(QStringLiteral("può")));
}

// A small help of its own: a page in Windows-1252 with every accented letter
// of Italian reads back right; a page that declares UTF-8, or is written in
// it, is refused by name before anything is compiled.
TEST(CompilaGuida, PagesMustBeInTheCodePageTheHelpIsReadIn)
{
    if (!helpToolsAvailable())
        GTEST_SKIP() << "chmcmd o il modulo python chm mancano (scripts/deps.sh: fp-utils, python3-chm)";
    // Holds the six letters of kAccented and a capital È.
    const QString words = QStringLiteral("Perché è già così: più può, È");
    // Writes a minimal project around one page. The folder is returned as a pointer because
    // QTemporaryDir deletes it when destroyed: the caller must hold on to it until compilaGuida
    // has run.
    auto project = [&](const QByteArray &page) {
        auto dir = std::make_unique<QTemporaryDir>();
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(QDir(dir->path()).filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // The language line matters: the reader takes the code page from it, so with another
        // language the bytes of the page could decode to other letters.
        write(QStringLiteral("guida.hhp"), "[OPTIONS]\r\nCompiled file=guida.chm\r\nDefault topic=pagina.html\r\n"
                                           "Language=0x410 Italiano (Italia)\r\nTitle=Prova\r\n\r\n[FILES]\r\npagina.html\r\n");
        write(QStringLiteral("pagina.html"), page);
        return dir;
    };
    const QByteArray head = "<html><head><meta charset=\"windows-1252\"><title>Prova</title></head><body><p>";
    const QByteArray tail = "</p></body></html>\n";

    // toLatin1 gives valid Windows-1252 here, since none of these letters falls in 0x80-0x9F.
    auto right = project(head + words.toLatin1() + tail);
    QTemporaryDir folder;
    const core::EsitoCartella made = core::compilaGuida(right->path(), folder.path());
    ASSERT_TRUE(made.ok) << made.messaggio.toStdString();
    const QString text = readChm(QDir(folder.path()).filePath(QStringLiteral("guida.chm")), {QStringLiteral("pagina.html")})
                             [QStringLiteral("pages")].toObject()[QStringLiteral("pagina.html")].toString();
    EXPECT_TRUE(text.contains(words)) << text.toStdString();
    for (const QString &letter : kAccented)
        EXPECT_TRUE(text.contains(letter)) << letter.toStdString();

    // Two pages are refused for what they declare, two for how they are written. The second has a
    // plain ASCII body, so only its declaration can be at fault; the last declares windows-1252
    // but holds UTF-8 bytes.
    struct {
        QByteArray page;
        // The letter case tells which check refused the page: codificaSbagliata quotes a declared
        // encoding in lower case, while its message about the bytes says UTF-8. The comparison
        // below is case-sensitive.
        const char *why;
    } refused[] = {
        {"<html><head><meta charset=\"utf-8\"></head><body><p>" + words.toUtf8() + tail, "utf-8"},
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head><body>" + tail, "utf-8"},
        {"<html><body><p>" + words.toUtf8() + tail, "UTF-8"},
        {head + words.toUtf8() + tail, "UTF-8"},
    };
    for (const auto &r : refused) {
        auto wrong = project(r.page);
        QTemporaryDir out;
        const core::EsitoCartella none = core::compilaGuida(wrong->path(), out.path());
        EXPECT_FALSE(none.ok) << r.page.toStdString();
        EXPECT_TRUE(none.messaggio.contains(QStringLiteral("pagina.html"))) << none.messaggio.toStdString();
        EXPECT_TRUE(none.messaggio.contains(QLatin1String(r.why))) << none.messaggio.toStdString();
        // The output folder is new for each page, so a guida.chm found here could only come from
        // the refused one.
        EXPECT_FALSE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("guida.chm"))));
    }
}

} // namespace
