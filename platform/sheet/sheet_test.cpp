// Every type written from one fixture and read back by readers that are not ours
// (xlrd, openpyxl, LibreOffice); blanks, dates around 1900; the limits of the
// formats; targets refused; failed writes, a full disk among them.
#include "platform/sheet/sheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace sheet;

// The processes the tests start need an application object.
class CoreApplication : public ::testing::Environment {
public:
    // Leaves an application object that already exists alone. m_app then stays null and TearDown's
    // delete does nothing, so the object is destroyed only by whoever made it.
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these are static: as plain locals they would be gone once SetUp returns.
        static int argc = 1;
        static char name[] = "platform_sheet_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            m_app = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QCoreApplication *m_app = nullptr;
};
// Runs while the program's statics are initialised, before any test. Google Test takes ownership
// of the environment and calls SetUp ahead of the first test; the constant exists only to have the
// call made.
const auto *const kApplication = ::testing::AddGlobalTestEnvironment(new CoreApplication);

// Writes as sheet::write does, the outcome as a value: ok, or the error's kind
// and message.
struct Esito {
    // kind has a meaning only when ok is false: scrivi fills it with Io on success too. Tests
    // therefore check ok first.
    bool ok = false;
    SheetError::Kind kind = SheetError::Kind::Io;
    QString messaggio;   // the error's, or the note of a write that went well
};
// Only SheetError is turned into a value. Any other exception passes through and fails the test
// that called, so an unexpected kind of failure is not mistaken for a refusal.
Esito scrivi(const QString &file, Format formato, const QString &foglio, const std::vector<Column> &colonne,
             const Rows &righe, qint64 conteggio)
{
    try {
        return {true, SheetError::Kind::Io, write(file, formato, foglio, colonne, righe, conteggio).note};
    } catch (const SheetError &e) {
        return {false, e.kind(), e.message()};
    }
}

const char *const kPython = "/usr/bin/python3";

// Each row holds one cell per column, in the same order, including columns whose title gives no
// name: atteso indexes the cells by column position without checking the row's length.
struct Caso {
    std::vector<Column> colonne;
    std::vector<std::vector<Cell>> righe;
};

// Accented Italian text, a euro sign (outside Latin-1), markup characters, amounts,
// empty dates and cells, flags; one column whose title has no letter left.
Caso fixture()
{
    Caso c;
    // columnName gives an empty name for "%.", so that column must vanish from the files, while
    // its cells stay in every row below. A writer that dropped the title but not the cells would
    // shift "Data Pres." and "Città" by one.
    c.colonne = {{QStringLiteral("Beneficiario"), CellType::Text}, {QStringLiteral("Scadenza"), CellType::Date},
                 {QStringLiteral("Importo"), CellType::Number},     {QStringLiteral("Pres."), CellType::Logical},
                 {QStringLiteral("%."), CellType::Text},           {QStringLiteral("Data Pres."), CellType::Date},
                 {QStringLiteral("Città"), CellType::Text}};
    auto t = [](const char *s) { return Cell(QString::fromUtf8(s)); };
    // A blank is given in two ways, Cell{} and an invalid QDate(), and both must read back as
    // empty. Blanks stand at the start of a row (the fifth), in the middle (the second) and at the
    // end (the third), because only those at the end vanish from what is expected.
    c.righe = {
        {t("Niccolò Rossi & C. <S.p.A.>"), QDate(2012, 1, 31), 100.0, true, t("via"), QDate(2012, 2, 15), t("Forlì")},
        {t("Perché sì: già fatto"), QDate(2013, 12, 31), 250.5, false, t("x"), Cell{}, t("Cefalù")},
        {t("Società € 1.000"), QDate(1999, 3, 1), 1234567.89, true, t("y"), QDate(), Cell{}},
        {t("À è é ì ò ù ç"), QDate(2030, 6, 30), -49.5, false, Cell{}, Cell{}, t("Sant'Agata")},
        {Cell{}, Cell{}, 0.0, true, t("z"), QDate(2000, 2, 29), t("Àosta")},
    };
    return c;
}

Rows sorgente(const std::vector<std::vector<Cell>> &righe)
{
    // The position sits behind a shared pointer because the lambda's call operator is const, and
    // so that copies of the source go on from the same place. A source runs through once: each
    // write needs a new one. The rows are held by reference and must outlive it.
    auto i = std::make_shared<size_t>(0);
    return [&righe, i](std::vector<Cell> &riga) {
        if (*i >= righe.size())
            return false;
        riga = righe[(*i)++];
        return true;
    };
}

// What a reader must give back: the names' row, then the cells of the kept columns.
QJsonArray atteso(const Caso &c)
{
    QJsonArray righe;
    // Positions of the columns that keep a name. Names and cells are both picked through this
    // list, so they cannot fall out of step.
    std::vector<size_t> tenute;
    QJsonArray nomi;
    for (size_t i = 0; i < c.colonne.size(); ++i)
        if (!columnName(c.colonne[i].title).isEmpty()) {
            tenute.push_back(i);
            nomi.append(QJsonArray{QStringLiteral("T"), columnName(c.colonne[i].title)});
        }
    righe.append(nomi);
    for (const auto &r : c.righe) {
        QJsonArray riga;
        for (size_t i : tenute) {
            const Cell &v = r[i];
            // An empty string fails this test, matches none of the other types and ends as "E",
            // just as an invalid date or an empty Cell does. Each cell becomes a small array: a
            // type letter, the value and, for numbers and dates, the display format.
            if (auto *s = std::get_if<QString>(&v); s && !s->isEmpty())
                riga.append(QJsonArray{QStringLiteral("T"), *s});
            else if (auto *d = std::get_if<double>(&v))
                riga.append(QJsonArray{QStringLiteral("N"), *d, QStringLiteral("0.00")});
            else if (auto *g = std::get_if<QDate>(&v); g && g->isValid())
                riga.append(QJsonArray{QStringLiteral("D"), g->toString(Qt::ISODate), QStringLiteral("dd/mm/yyyy")});
            else if (auto *b = std::get_if<bool>(&v))
                riga.append(QJsonArray{QStringLiteral("B"), *b});
            else
                riga.append(QJsonArray{QStringLiteral("E")});
        }
        // Blanks at the end of a row are not expected from a reader, those before a filled cell
        // are. The fixture's third row loses its last two cells and is left with four; the second
        // keeps its blank "Data Pres." because "Cefalù" follows. A row of blanks alone becomes an
        // empty array.
        while (!riga.isEmpty() && riga.last().toArray() == QJsonArray{QStringLiteral("E")})
            riga.removeLast();
        righe.append(riga);
    }
    return righe;
}

// What a spreadsheet program shows of the same cells: amounts with two decimals,
// dates dd/mm/yyyy, flags as TRUE/FALSE, texts as they are.
// LibreOffice keeps a flag read from an XLS file as the number 1 or 0 (xlrd, above,
// reads the same cells as booleans).
QJsonArray attesoTesto(const Caso &c, bool logiciNumerici = false)
{
    // Built from atteso, so the dropped column and the trimmed ends of the rows are the same here,
    // and the two expectations cannot drift apart.
    QJsonArray out;
    for (const QJsonValue &r : atteso(c)) {
        QJsonArray riga;
        for (const QJsonValue &v : r.toArray()) {
            const QJsonArray cella = v.toArray();
            const QString tipo = cella[0].toString();
            // The names' row goes through this branch too, as its cells are also "T". Of the
            // others, 250.5 becomes "250.50", 2012-01-31 becomes "31/01/2012", and a blank inside
            // a row becomes an empty string.
            if (tipo == QLatin1String("T"))
                riga.append(cella[1]);
            else if (tipo == QLatin1String("N"))
                riga.append(QString::number(cella[1].toDouble(), 'f', 2));
            else if (tipo == QLatin1String("D"))
                riga.append(QDate::fromString(cella[1].toString(), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")));
            else if (tipo == QLatin1String("B"))
                riga.append(logiciNumerici ? QString::number(int(cella[1].toBool()))
                                           : cella[1].toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            else
                riga.append(QString());
        }
        out.append(riga);
    }
    return out;
}

// Number formats compared without regard to case (readers spell them either way).
QJsonArray normalizza(QJsonArray righe)
{
    // Indexing a QJsonArray and converting gives copies, so each changed cell is put back in its
    // row and each row in the array; without that the lowering would be lost.
    for (qsizetype r = 0; r < righe.size(); ++r) {
        QJsonArray riga = righe[r].toArray();
        for (qsizetype c = 0; c < riga.size(); ++c) {
            QJsonArray cella = riga[c].toArray();
            // Only numbers and dates have a third element, the format. Texts have two and are left
            // alone, so a difference of case in the data itself still fails the comparison.
            if (cella.size() == 3)
                cella[2] = cella[2].toString().toLower();
            riga[c] = cella;
        }
        righe[r] = riga;
    }
    return righe;
}

// True only if the interpreter starts and the import succeeds. A missing python3 gives a negative
// code and a missing module a non-zero one, and in both cases the callers skip instead of failing.
bool haPython(const char *modulo)
{
    return QProcess::execute(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import %1").arg(QLatin1String(modulo))}) == 0;
}

// Runs the reader script on one file and returns the object it prints. Checks here are EXPECT,
// since ASSERT cannot be used in a function that returns a value. Output that is not JSON gives an
// empty object, whose missing "righe" then fails the caller's comparison.
QJsonObject leggi(const char *lettore, const QString &file)
{
    QProcess p;
    p.start(QString::fromLatin1(kPython),
            {QStringLiteral(CAMBIALI_SOURCE_DIR "/platform/sheet/testdata/leggi_foglio.py"), QString::fromLatin1(lettore), file});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Empty when the program is not on the PATH; the tests take that as the sign to skip their
// LibreOffice half.
QString soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// LibreOffice reads each file and saves what it shows as CSV (UTF-8): a number or
// a date stored as text would not show in its format.
QStringList convertiConLibreOffice(const QStringList &files, const QString &cartella)
{
    QProcess p;
    // A profile of its own under the test's folder keeps the run apart from the user's settings
    // and from a LibreOffice already open. The folder must be an absolute path for the file URL to
    // be valid.
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + cartella + QStringLiteral("/profilo"),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                     QStringLiteral("--outdir"), cartella + QStringLiteral("/lo")};
    args += files;
    p.start(soffice(), args);
    EXPECT_TRUE(p.waitForFinished(180000));
    QStringList out;
    // The CSV takes the source's name without its last extension, so "export_xls.xls" gives
    // "lo/export_xls.csv". Files converted together must differ in that part or they would
    // overwrite each other. The result keeps the order of the input, which callers rely on to pair
    // the two lists.
    for (const QString &f : files)
        out << cartella + QStringLiteral("/lo/") + QFileInfo(f).completeBaseName() + QStringLiteral(".csv");
    return out;
}

// A file that is missing or cannot be read gives an empty array, so comparing with "vecchio" also
// catches a target that was deleted.
QByteArray leggiFile(const QString &f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns one part of a zip package, unpacked, or nothing if the archive does not open or has no
// such part.
QByteArray parteZip(const QString &file, const char *parte)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray dati;
    zip_stat_t st;
    if (zip_stat(z, parte, 0, &st) == 0)
        if (zip_file_t *f = zip_fopen(z, parte, 0)) {
            // The size reported by zip_stat is the unpacked one, so the buffer holds the whole
            // part.
            dati.resize(qsizetype(st.size));
            zip_fread(f, dati.data(), st.size);
            zip_fclose(f);
        }
    // The archive was only read, so it is released with discard, which never writes anything back.
    zip_discard(z);
    return dati;
}

// Puts down the content that the tests later look for to prove that a target was not touched. It
// returns nothing because ASSERT_TRUE requires that. The file is closed on return, so its bytes
// are in place before the writer runs.
void scriviVecchio(const QString &file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("vecchio");
}

// The order counts: the tests take index 0 as XLS, 1 as XLSX and 2 as XLSM in the lists of files
// they build from this table.
const struct { Format formato; const char *estensione; } kFormati[] = {
    {Format::Xls, "xls"}, {Format::Xlsx, "xlsx"}, {Format::Xlsm, "xlsm"}, {Format::Xlsb, "xlsb"}};

TEST(Nomi, ColonneTipiEProposta)
{
    // Letters without accents, digits and inner blanks survive; the rest is dropped and the ends
    // are trimmed. "Nr. 1 - à" loses the dot, the dash and the accented letter, then the blanks
    // left at its end, and gives "Nr 1".
    const std::pair<const char *, const char *> colonne[] = {
        {"Data Pres.", "Data Pres"}, {"Cod. Banca", "Cod Banca"}, {"  Pres. ", "Pres"},
        {"Città", "Citt"},           {"%.", ""},                  {"Nr. 1 - à", "Nr 1"}};
    for (const auto &[titolo, nome] : colonne)
        EXPECT_EQ(columnName(QString::fromUtf8(titolo)), QString::fromUtf8(nome)) << titolo;

    // The last extension decides, whatever its case: "x.xlsx.xls" is XLS. A name with no extension
    // is XLS as well.
    const std::pair<const char *, Format> tipi[] = {{"a.xls", Format::Xls},   {"a.XLSX", Format::Xlsx},
                                                     {"b.xlsm", Format::Xlsm}, {"c.d.xlsb", Format::Xlsb},
                                                     {"senza", Format::Xls},   {"x.xlsx.xls", Format::Xls}};
    for (const auto &[nome, formato] : tipi)
        EXPECT_EQ(formatOf(QString::fromLatin1(nome)), formato) << nome;

    // The folder is given once with its final slash and once without, and either way a single
    // slash must come before the name. Each part of the time is padded, so 9:05:00 gives "090500".
    EXPECT_EQ(proposedName(QStringLiteral("/prog/lavoro/"), QDateTime(QDate(2012, 1, 31), QTime(15, 45, 2))),
              QStringLiteral("/prog/lavoro/20120131_154502.xls"));
    EXPECT_EQ(proposedName(QStringLiteral("/prog"), QDateTime(QDate(2012, 12, 1), QTime(9, 5, 0))),
              QStringLiteral("/prog/20121201_090500.xls"));
}

TEST(Scrittura, OgniTipoRilettoDaLettoriIndipendenti)
{
    if (!haPython("xlrd") || !haPython("openpyxl"))
        GTEST_SKIP() << "python3-xlrd o python3-openpyxl non installati";
    QTemporaryDir dir;
    const Caso c = fixture();
    const QJsonArray righe = atteso(c);
    QStringList files;
    for (const auto &f : kFormati) {
        // The extension is also in the base name because the conversion to CSV drops the real one:
        // four files named "export" would all end in the same CSV.
        const QString file = dir.filePath(QStringLiteral("export_%1.%1").arg(QLatin1String(f.estensione)));
        const Esito e = scrivi(file, f.formato, QStringLiteral("Sheet1"), c.colonne, sorgente(c.righe), qint64(c.righe.size()));
        ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
        // No note is expected, since nothing in the fixture is long enough to be cut.
        EXPECT_TRUE(e.messaggio.isEmpty());
        files << file;
        // XLSB is not given to either Python reader; its cells are checked through LibreOffice
        // further down. It is already in the list by now, so the indexes stay in step with
        // kFormati.
        if (f.formato == Format::Xlsb)
            continue;
        const QJsonObject letto = leggi(f.formato == Format::Xls ? "xlrd" : "openpyxl", file);
        EXPECT_EQ(letto.value(QStringLiteral("foglio")).toString(), QStringLiteral("Sheet1")) << f.estensione;
        EXPECT_EQ(normalizza(letto.value(QStringLiteral("righe")).toArray()), righe)
            << f.estensione << "\n" << QJsonDocument(letto).toJson().toStdString();
    }
    // XLSX and XLSM are told apart by the content type declared inside the package, not only by
    // the extension: it must be the macro-enabled one in the XLSM and must not appear in the XLSX.
    EXPECT_TRUE(parteZip(files[2], "[Content_Types].xml").contains("application/vnd.ms-excel.sheet.macroEnabled.main+xml"));
    EXPECT_FALSE(parteZip(files[1], "[Content_Types].xml").contains("macroEnabled"));
    // Each file has the mode of any file made here, not that of a private temporary.
    scriviVecchio(dir.filePath(QStringLiteral("nuovo")));
    for (const QString &f : files)
        EXPECT_EQ(QFileInfo(f).permissions(), QFileInfo(dir.filePath(QStringLiteral("nuovo"))).permissions()) << f.toStdString();
    // Removed before the count below, which would otherwise find five files.
    QFile::remove(dir.filePath(QStringLiteral("nuovo")));
    // Only the four files: no temporary or side file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);

    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) non installato";
    const QStringList convertiti = convertiConLibreOffice(files, dir.path());
    const QJsonArray mostrate = attesoTesto(c);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject letto = leggi("csv", convertiti[i]);
        // Only the first file, the XLS, is expected to show flags as 1 and 0; the other three show
        // TRUE and FALSE.
        EXPECT_EQ(letto.value(QStringLiteral("righe")).toArray(), i == 0 ? attesoTesto(c, true) : mostrate)
            << files[i].toStdString() << "\n" << QJsonDocument(letto).toJson().toStdString();
    }
}

// Texts with blanks around them, as stored (a debtor's name keyed with leading
// blanks); dates on both sides of 01/03/1900, where the 1900 date system counts
// a 29/02/1900 that never was, and before 1900, where it has no serial: those
// are written as the text dd/mm/yyyy.
TEST(Scrittura, SpaziEDateIntornoAl1900)
{
    if (!haPython("xlrd") || !haPython("openpyxl"))
        GTEST_SKIP() << "python3-xlrd o python3-openpyxl non installati";
    const std::vector<Column> colonne{{QStringLiteral("Debitore"), CellType::Text},
                                      {QStringLiteral("Scadenza"), CellType::Date}};
    const std::vector<std::vector<Cell>> righe{
        {Cell(QStringLiteral("  rossi mario ")), Cell(QDate(1900, 1, 1))},
        {Cell(QStringLiteral(" x")), Cell(QDate(1900, 2, 28))},
        {Cell(QStringLiteral("y  ")), Cell(QDate(1900, 3, 1))},
        {Cell(QStringLiteral("z")), Cell(QDate(1899, 12, 31))},
        {Cell(QStringLiteral("w")), Cell(QDate(1850, 6, 15))},
        {Cell(QStringLiteral("v")), Cell(QDate(2012, 1, 31))},
    };
    auto testo = [](const char *t) { return QJsonArray{QStringLiteral("T"), QString::fromLatin1(t)}; };
    auto data = [](const char *d) { return QJsonArray{QStringLiteral("D"), QString::fromLatin1(d), QStringLiteral("dd/mm/yyyy")}; };
    // The last two years before 1900 are expected as "T" cells, already in the form dd/mm/yyyy,
    // although their column is of type Date. The blanks around the texts must come back untouched.
    const QJsonArray attese{
        QJsonArray{testo("Debitore"), testo("Scadenza")},
        QJsonArray{testo("  rossi mario "), data("1900-01-01")},
        QJsonArray{testo(" x"), data("1900-02-28")},
        QJsonArray{testo("y  "), data("1900-03-01")},
        QJsonArray{testo("z"), testo("31/12/1899")},
        QJsonArray{testo("w"), testo("15/06/1850")},
        QJsonArray{testo("v"), data("2012-01-31")},
    };
    // What LibreOffice shows: the same texts, the dates as dd/mm/yyyy. It
    // counts no 29/02/1900, so it shows the serials of January and February
    // 1900 a day early, as it does in the files of every program (openpyxl
    // writes the same serials for those dates).
    QJsonArray mostrate;
    for (const QJsonValue &r : attese) {
        QJsonArray riga;
        for (const QJsonValue &c : r.toArray()) {
            const QJsonArray cella = c.toArray();
            // Texts pass as they are, and so do the dates before 1900, which the file holds as
            // text: the shift below must not touch them.
            if (cella[0].toString() != QLatin1String("D")) {
                riga.append(cella[1].toString());
                continue;
            }
            QDate d = QDate::fromString(cella[1].toString(), Qt::ISODate);
            // So 01/01/1900 is expected as 31/12/1899 and 28/02/1900 as 27/02/1900, while
            // 01/03/1900 and later dates stay as they are.
            if (d < QDate(1900, 3, 1))
                d = d.addDays(-1);
            riga.append(d.toString(QStringLiteral("dd/MM/yyyy")));
        }
        mostrate.append(riga);
    }
    // The serials jump from 59 on 28/02/1900 to 61 on 01/03/1900: 60 belongs to the day that never
    // was. 31/12/1899 gives 0, and its cell is expected as text.
    EXPECT_EQ(dateSerial(QDate(1900, 1, 1)), 1);
    EXPECT_EQ(dateSerial(QDate(1900, 2, 28)), 59);
    EXPECT_EQ(dateSerial(QDate(1900, 3, 1)), 61);
    EXPECT_EQ(dateSerial(QDate(2012, 1, 31)), 40939);
    EXPECT_EQ(dateSerial(QDate(1899, 12, 31)), 0);

    QTemporaryDir dir;
    QStringList files;
    for (const auto &f : kFormati) {
        const QString file = dir.filePath(QStringLiteral("date_%1.%1").arg(QLatin1String(f.estensione)));
        const Esito e = scrivi(file, f.formato, QStringLiteral("Sheet1"), colonne, sorgente(righe), qint64(righe.size()));
        ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
        files << file;
        if (f.formato == Format::Xlsb)
            continue;
        const QJsonObject letto = leggi(f.formato == Format::Xls ? "xlrd" : "openpyxl", file);
        EXPECT_EQ(normalizza(letto.value(QStringLiteral("righe")).toArray()), attese)
            << f.estensione << "\n" << QJsonDocument(letto).toJson().toStdString();
    }
    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) non installato";
    const QStringList convertiti = convertiConLibreOffice(files, dir.path());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject letto = leggi("csv", convertiti[i]);
        EXPECT_EQ(letto.value(QStringLiteral("righe")).toArray(), mostrate)
            << files[i].toStdString() << "\n" << QJsonDocument(letto).toJson().toStdString();
    }
}

// One column of numbers, `n` rows; counts how many rows were asked for.
Rows numeri(qint64 n, qint64 &chieste)
{
    // chieste is both the caller's counter and the next value, so the cells hold 1, 2, 3 and so
    // on. The call that ends the data does not count: after a full write chieste equals n, and
    // after a refusal made beforehand it is still what it was.
    return [n, &chieste](std::vector<Cell> &riga) {
        if (chieste >= n)
            return false;
        riga = {Cell(double(++chieste))};
        return true;
    };
}

TEST(Limiti, XlsOltre65535RigheRifiutato)
{
    const std::vector<Column> col{{QStringLiteral("Importo"), CellType::Number}};
    // Known count: refused before a row is asked for; unknown: refused on the row too many.
    for (qint64 conteggio : {qint64(65536), qint64(-1)}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grande.xls"));
        scriviVecchio(file);
        qint64 chieste = 0;
        const Esito e = scrivi(file, Format::Xls, QStringLiteral("Sheet1"), col, numeri(65536, chieste), conteggio);
        EXPECT_FALSE(e.ok) << conteggio;
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("65.535"))) << e.messaggio.toStdString();
        // With no count, the writer can only find out when it receives row 65,536, so that many
        // rows have been asked for; with the count, none.
        EXPECT_EQ(chieste, conteggio < 0 ? 65536 : 0);
        EXPECT_EQ(leggiFile(file), QByteArray("vecchio"));
        // The listing includes hidden files, so a temporary left behind by the refusal would show
        // up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("grande.xls")});
    }
    // 65,535 rows fit: the compound file then needs DIFAT sectors past its header's 109.
    if (!haPython("xlrd"))
        GTEST_SKIP() << "python3-xlrd non installato";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pieno.xls"));
    // Thirteen columns make the file large enough for the size check below. They all have the same
    // title, which the writer must accept.
    const std::vector<Column> tredici(13, Column{QStringLiteral("N"), CellType::Number});
    qint64 n = 0;
    const Esito e = scrivi(file, Format::Xls, QStringLiteral("Sheet1"), tredici,
                           [&n](std::vector<Cell> &riga) {
                               if (n == 65535)
                                   return false;
                               ++n;
                               riga.assign(13, Cell(double(n) + 0.25));
                               return true;
                           },
                           65535);
    ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
    // 109 allocation sectors of 128 entries each, one entry per 512-byte sector, cover 7,143,424
    // bytes. Only a file larger than that makes the writer use the additional sectors, so this
    // check proves that the case is really reached.
    EXPECT_GT(QFileInfo(file).size(), 109 * 128 * 512);
    QProcess p;
    p.start(QString::fromLatin1(kPython),
            {QStringLiteral("-c"),
             QStringLiteral("import xlrd,sys; s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                            "print(s.nrows, s.ncols, s.cell_value(65535,12), sum(s.col_values(5)[1:]))"),
             file});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Row 65535, counted from zero, is the last, with value 65535.25. The column's sum leaves out
    // the title: 65535 x 65536 / 2 + 65535 x 0.25 = 2147467263.75. The first factor is a double
    // because the product would overflow an int.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
              QStringLiteral("65536 13 65535.25 %1").arg(65535.0 * 65536 / 2 + 65535 * 0.25, 0, 'f', 2));
}

TEST(Limiti, TestiLunghiTagliatiConUnaNota)
{
    if (!haPython("xlrd") || !haPython("openpyxl"))
        GTEST_SKIP() << "python3-xlrd o python3-openpyxl non installati";
    // Long distinct texts, some outside Latin-1: the XLS shared strings run over many
    // CONTINUE records, split inside strings of both widths.
    Caso c;
    c.colonne = {{QStringLiteral("Testo"), CellType::Text}};
    // The number in front makes each text different, so the shared strings cannot fold two into
    // one. Lengths run from about 9,000 to 10,450 characters, below the limit, so these must come
    // back whole. The odd ones end with a euro sign, which forces the wider encoding.
    for (int i = 0; i < 40; ++i) {
        QString s = QString::number(i) + QString(9000 + 37 * i, QChar(u'a' + i % 26));
        if (i % 2)
            s += QStringLiteral("€ è");
        c.righe.push_back({Cell(s)});
    }
    const QString lungo = QStringLiteral("è") + QString(40000, QChar(u'x'));
    c.righe.push_back({Cell(lungo)});
    Caso tagliato = c;
    // Expected is the first 32,767 characters of the 40,001 written: the "è" and 32,766 times "x".
    // Only the last row differs from the source.
    tagliato.righe.back() = {Cell(lungo.left(32767))};
    for (const auto &f : kFormati) {
        if (f.formato == Format::Xlsb)
            continue;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lunghi.") + QLatin1String(f.estensione));
        // The cut does not make the write fail: it succeeds and returns a note with the limit and
        // the file's name.
        const Esito e = scrivi(file, f.formato, QStringLiteral("Sheet1"), c.colonne, sorgente(c.righe), -1);
        ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("32.767"))) << e.messaggio.toStdString();
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("lunghi."))) << e.messaggio.toStdString();
        const QJsonObject letto = leggi(f.formato == Format::Xls ? "xlrd" : "openpyxl", file);
        // Compared inside EXPECT_TRUE so that a failure prints the extension and not some 400,000
        // characters of text. No normalizza is needed, as text cells carry no format.
        EXPECT_TRUE(letto.value(QStringLiteral("righe")).toArray() == atteso(tagliato)) << f.estensione;
    }
}

// A target another program has open (LibreOffice keeps ".~lock.NAME#" beside
// it) or a write-protected one is refused before anything is written; the
// lock of another file, or none, lets the export go ahead.
TEST(Rifiuti, FileApertoAltroveOProtettoDaScrittura)
{
    const std::vector<Column> col{{QStringLiteral("Importo"), CellType::Number}};
    for (const auto &f : kFormati) {
        SCOPED_TRACE(f.estensione);
        QTemporaryDir dir;
        const QString nome = QStringLiteral("export.") + QLatin1String(f.estensione);
        const QString file = dir.filePath(nome);
        scriviVecchio(file);
        // For "export.xls" this is ".~lock.export.xls#". The file's content is of no use here: its
        // presence alone must be enough for the refusal.
        const QString blocco = dir.filePath(QStringLiteral(".~lock.") + nome + QLatin1Char('#'));
        scriviVecchio(blocco);
        // Shared by the three writes of each round. It must stay 0 through both refusals, which
        // proves that the source was not read, and it lets the last write start from the first
        // row.
        qint64 chieste = 0;
        Esito e = scrivi(file, f.formato, QStringLiteral("Sheet1"), col, numeri(10, chieste), 10);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.kind, SheetError::Kind::InUse);
        EXPECT_TRUE(e.messaggio.contains(nome)) << e.messaggio.toStdString();
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("aperto in un altro programma"))) << e.messaggio.toStdString();
        EXPECT_EQ(chieste, 0);
        EXPECT_EQ(leggiFile(file), QByteArray("vecchio"));
        // The lock has to go before the next step, or that write would be refused as InUse and the
        // read-only check would never be reached.
        ASSERT_TRUE(QFile::remove(blocco));

        // Another file's lock says nothing of this one.
        scriviVecchio(dir.filePath(QStringLiteral(".~lock.altro.xlsx#")));
        // Only the file loses its write permission; the folder stays writable. Replacing the file
        // by a rename would still be possible there, so the refusal has to come from a look at the
        // target's own mode.
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        e = scrivi(file, f.formato, QStringLiteral("Sheet1"), col, numeri(10, chieste), 10);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.kind, SheetError::Kind::ReadOnly);
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("protetto da scrittura"))) << e.messaggio.toStdString();
        EXPECT_EQ(chieste, 0);
        EXPECT_EQ(leggiFile(file), QByteArray("vecchio"));

        // With the write permission back and only the other file's lock present, the same call
        // must succeed, read all ten rows and replace the old content.
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        e = scrivi(file, f.formato, QStringLiteral("Sheet1"), col, numeri(10, chieste), 10);
        EXPECT_TRUE(e.ok) << e.messaggio.toStdString();
        EXPECT_EQ(chieste, 10);
        EXPECT_NE(leggiFile(file), QByteArray("vecchio"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral(".~lock.altro.xlsx#"), nome}));
    }
}

// Writes beyond this size fail as on a full disk (EFBIG; the signal ignored).
class DiscoPieno {
public:
    // The limit holds for the whole process, output of the tests included, so an object of this
    // class should live only as long as the write under test.
    explicit DiscoPieno(rlim_t limite)
    {
        getrlimit(RLIMIT_FSIZE, &prima_);
        rlimit r = prima_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        r.rlim_cur = limite;
        setrlimit(RLIMIT_FSIZE, &r);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write call
        // returns an error instead, which is what the writer has to handle.
        segnale_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~DiscoPieno()
    {
        // The limit goes back first and the signal after it, so there is no moment when a write
        // could pass the low limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, segnale_);
    }

private:
    rlimit prima_{};
    void (*segnale_)(int) = nullptr;
};

TEST(Errori, ScritturaFallitaLasciaIlVecchioFile)
{
    const std::vector<Column> col{{QStringLiteral("Nome"), CellType::Text}, {QStringLiteral("Importo"), CellType::Number}};
    for (const auto &f : kFormati) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("export.") + QLatin1String(f.estensione));
        scriviVecchio(file);
        qint64 n = 0;
        Esito e;
        {
            // The inner block ends the limit as soon as the write returns, before the checks read
            // files and print. 20,000 rows are far below the XLS limit, so the failure can only
            // come from the size.
            DiscoPieno disco(16 * 1024);
            e = scrivi(file, f.formato, QStringLiteral("Sheet1"), col,
                       [&n](std::vector<Cell> &riga) {
                           if (n == 20000)
                               return false;
                           ++n;
                           riga = {Cell(QStringLiteral("Debitore n. %1").arg(n)), Cell(n * 1.5)};
                           return true;
                       },
                       20000);
        }
        EXPECT_FALSE(e.ok) << f.estensione;
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("export.") + QLatin1String(f.estensione)))
            << e.messaggio.toStdString();
        // The old content must survive and no partial file may remain, even though rows had
        // already been taken from the source when the write failed.
        EXPECT_EQ(leggiFile(file), QByteArray("vecchio")) << f.estensione;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()})
            << f.estensione;
    }
    QTemporaryDir dir;
    // The folder "manca" does not exist, and the message must name it. The empty list given to
    // sorgente is a temporary that lives until the end of this whole statement, so the reference
    // kept by the source is valid during the write.
    const Esito e = scrivi(dir.filePath(QStringLiteral("manca/export.xlsx")), Format::Xlsx, QStringLiteral("Sheet1"), col,
                           sorgente({}), 0);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.messaggio.contains(QStringLiteral("manca"))) << e.messaggio.toStdString();
}

// A disk that is really full: each format in turn into a small file system of
// its own (a tmpfs mounted in a mount namespace of a child process, which runs
// DiscoPienoNelFiglio). Every message says that the disk is full.
TEST(Errori, DiscoPienoDettoComeTale)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "unshare non installato";
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Tells the child where its small file system is mounted. DiscoPienoNelFiglio skips itself
    // when this variable is not set.
    env.insert(QStringLiteral("CAMBIALI_DISCO_PIENO"), dir.path());
    p.setProcessEnvironment(env);
    // -r makes the user root inside a new user namespace and -m gives the child its own mounts, so
    // no special rights are needed and the tmpfs disappears with the child. After the script, "sh"
    // is its $0, the folder $1 and this test program $2. exec replaces the shell, so the exit code
    // seen here is that of the test.
    p.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77; "
                                     "exec \"$2\" --gtest_filter=Errori.DiscoPienoNelFiglio"),
                      QStringLiteral("sh"), dir.path(), QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString uscita = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    // 77 is the script's own code for a mount that was refused. When unshare itself is not allowed
    // to run, its message carries its name. Both mean that the system does not permit the test,
    // not that the writer failed.
    if (p.exitCode() == 77 || (p.exitCode() != 0 && uscita.contains(QStringLiteral("unshare"))))
        GTEST_SKIP() << "nessun file system piccolo da montare: " << uscita.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << uscita.toStdString();
    // Exit code 0 is not enough: Google Test also returns it when the filter matches nothing or
    // the test skips itself. One test must have passed and none been skipped.
    EXPECT_TRUE(uscita.contains(QStringLiteral("[  PASSED  ] 1 test"))) << uscita.toStdString();
    EXPECT_FALSE(uscita.contains(QStringLiteral("SKIPPED"))) << uscita.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());   // all in the child's tmpfs
}

TEST(Errori, DiscoPienoNelFiglio)
{
    const QString cartella = qEnvironmentVariable("CAMBIALI_DISCO_PIENO");
    if (cartella.isEmpty())
        GTEST_SKIP() << "solo come figlio di DiscoPienoDettoComeTale";
    const std::vector<Column> col{{QStringLiteral("Nome"), CellType::Text}, {QStringLiteral("Importo"), CellType::Number}};
    for (const auto &f : kFormati) {
        SCOPED_TRACE(f.estensione);
        const QString nome = QStringLiteral("export.") + QLatin1String(f.estensione);
        const QString file = QDir(cartella).filePath(nome);
        scriviVecchio(file);
        qint64 n = 0;
        const Esito e = scrivi(file, f.formato, QStringLiteral("Sheet1"), col,
                               [&n](std::vector<Cell> &riga) {
                                   // 60,000 rows stay within the XLS limit of 65,535, so the lack
                                   // of space is the only reason to fail.
                                   if (n == 60000)
                                       return false;
                                   ++n;
                                   // Multiplying by 7919 modulo 100003 scatters the numbers
                                   // without repeating any in this range: 1 gives 7919, 13 gives
                                   // 2944. Every text is distinct and neighbours differ, so the
                                   // compressed formats do not shrink the data as they would a
                                   // plain sequence.
                                   riga = {Cell(QStringLiteral("Debitore numero %1").arg(n * 7919 % 100003)), Cell(n * 1.5)};
                                   return true;
                               },
                               60000);
        EXPECT_FALSE(e.ok);
        // The kind must be DiskFull and not the general Io, and the message must say so and name
        // the file.
        EXPECT_EQ(e.kind, SheetError::Kind::DiskFull) << e.messaggio.toStdString();
        EXPECT_TRUE(e.messaggio.contains(QStringLiteral("il disco è pieno"))) << e.messaggio.toStdString();
        EXPECT_TRUE(e.messaggio.contains(nome)) << e.messaggio.toStdString();
        EXPECT_EQ(leggiFile(file), QByteArray("vecchio"));
        EXPECT_EQ(QDir(cartella).entryList(QDir::Files | QDir::Hidden), QStringList{nome});
        // Frees the space for the next format and keeps the listing above down to a single name in
        // each round.
        QFile::remove(file);
    }
}

}  // namespace
