// The program's sources name a table, field or tag only through the
// constants of core/datamodel.h: a string literal spelling one of those names
// would compile with a typo and fail only at run time. These tests read the
// sources of every folder of the program (the folders the top CMakeLists.txt
// builds, the tests' own folder apart) and list every literal whose whole
// text is a name of the data model, or the file name of one of its tables
// ("clieana.fpt"), and the names the forms (*.ui) spell. The only forms
// that spell field names are the registries', whose edit controls are bound
// to the fields of their names: every field has its control there and every
// control but the code box is a field.
//
// platform/ has names of its own and knows nothing of bills: there the
// check is that no table or field name of the data model is spelt, apart
// from the layout files' own columns, which `reportreset` is named after.
#include "core/datamodel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

const QDir kRoot(QStringLiteral(CAMBIALI_SOURCE_DIR));

// Files allowed to spell names, relative to the source tree: the data model,
// where they are spelt once.
const QStringList kEsclusi = {QStringLiteral("core/datamodel.h"), QStringLiteral("core/datamodel.cpp")};

// Names platform/report has of its own: the columns of a layout file, which
// the snapshot table `reportreset` takes its field names from.
const QStringList kNomiDellaPiattaforma = {QStringLiteral("objtype"), QStringLiteral("vpos"),
                                           QStringLiteral("hpos")};

// The extensions of a table's files.
const QStringList kEstensioni = {QStringLiteral("dbf"), QStringLiteral("cdx"), QStringLiteral("fpt"),
                                 QStringLiteral("dbt")};

// The registry forms and the table each binds its edit controls to; the
// code box is the registry's own control.
struct FormRegistro {
    const char *form;
    QString tabella;
};
const FormRegistro kRegistri[] = {{"registries/anagraficaclie.ui", core::tabelle::clieana},
                                  {"registries/banche.ui", core::tabelle::banche},
                                  {"registries/anabenef.ui", core::tabelle::archbenef}};
const QString kCodice = QStringLiteral("txtCodice");

bool eTest(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    return name.endsWith(QLatin1String("_test.cpp")) || name.endsWith(QLatin1String("_test_support.h"))
           || name.endsWith(QLatin1String("_fuzz.cpp")) || name.startsWith(QLatin1String("testing"));
}

bool inPiattaforma(const QString &rel) { return rel.startsWith(QLatin1String("platform/")); }

// The folders of the program: those the top CMakeLists.txt builds, less the
// scenario tests.
QStringList cartelle()
{
    QFile f(kRoot.filePath(QStringLiteral("CMakeLists.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(foreach\(dir\s+([^)]*)\))")).match(text);
    QStringList out;
    if (m.hasMatch())
        for (const QString &d : m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (d != QLatin1String("tests") && kRoot.exists(d))
                out << d;
    return out;
}

// The program's files of `cartelle` with these name filters, relative to
// the source tree, tests left out.
QStringList file(const QStringList &filters)
{
    QStringList out;
    for (const QString &cartella : cartelle()) {
        QDirIterator it(kRoot.filePath(cartella), filters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = kRoot.relativeFilePath(it.next());
            if (!eTest(rel) && !kEsclusi.contains(rel))
                out << rel;
        }
    }
    out.sort();
    return out;
}

QString leggi(const QString &rel)
{
    QFile f(kRoot.filePath(rel));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Letterale {
    int riga;
    QString testo;
};

// The string literals of a C++ source, skipping comments and character
// literals; raw strings are taken whole.
QList<Letterale> letterali(const QString &src)
{
    QList<Letterale> out;
    int riga = 1;
    const int n = src.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = src.at(i);
        if (c == QLatin1Char('\n')) {
            ++riga;
        } else if (c == QLatin1Char('/') && i + 1 < n && src.at(i + 1) == QLatin1Char('/')) {
            while (i < n && src.at(i) != QLatin1Char('\n'))
                ++i;
            --i;
        } else if (c == QLatin1Char('/') && i + 1 < n && src.at(i + 1) == QLatin1Char('*')) {
            const int end = src.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            riga += QStringView(src).mid(i, stop - i).count(QLatin1Char('\n'));
            i = stop - 1;
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n && src.at(i) != QLatin1Char('\'')) {
                if (src.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
        } else if (c == QLatin1Char('R') && i + 1 < n && src.at(i + 1) == QLatin1Char('"')) {
            const int open = src.indexOf(QLatin1Char('('), i + 2);
            const QString delim = QLatin1Char(')') + src.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const int end = src.indexOf(delim, open);
            const int stop = end < 0 ? n : end + delim.size();
            out.append({riga, src.mid(open + 1, end - open - 1)});
            riga += QStringView(src).mid(i, stop - i).count(QLatin1Char('\n'));
            i = stop - 1;
        } else if (c == QLatin1Char('"')) {
            QString text;
            ++i;
            while (i < n && src.at(i) != QLatin1Char('"')) {
                if (src.at(i) == QLatin1Char('\\') && i + 1 < n) {
                    text += src.at(i);
                    ++i;
                }
                text += src.at(i);
                ++i;
            }
            out.append({riga, text});
        }
    }
    return out;
}

// Every field name of every table of the model (the numbered ones too).
QSet<QString> nomiDeiCampi()
{
    QSet<QString> all;
    for (const QString &name : core::nomiCampi())
        all.insert(name);
    for (const core::TableDef &t : core::tables())
        for (const tbl::FieldDef &f : t.schema.fields())
            all.insert(f.name);
    return all;
}

QSet<QString> nomiDelModello(bool piattaforma)
{
    QSet<QString> all = nomiDeiCampi();
    for (const QString &name : core::nomiTabelle())
        all.insert(name);
    if (piattaforma) {
        for (const QString &name : kNomiDellaPiattaforma)
            all.remove(name);
    } else {
        for (const QString &name : core::nomiIndici())
            all.insert(name);
    }
    return all;
}

// A literal naming one of the model's table files: the last part of a path
// (either separator) that is a table name with a table file's extension.
bool nomeDiFile(const QString &testo)
{
    QString last = testo;
    last.replace(QLatin1String("\\\\"), QLatin1String("/"));
    last = last.section(QLatin1Char('/'), -1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || !kEstensioni.contains(last.mid(dot + 1).toLower()))
        return false;
    return core::nomiTabelle().contains(last.left(dot).toLower());
}

// What a literal spells of the data model, empty when nothing.
QString nominato(const QString &testo, const QSet<QString> &nomi)
{
    if (nomi.contains(testo) || nomeDiFile(testo))
        return testo;
    return {};
}

struct Controllo {
    QString classe, nome;
    int profondita;   // 0: the form itself
};
struct Form {
    QList<Controllo> controlli;
    QStringList stringhe;   // the texts of its string properties
};

Form leggiForm(const QString &rel)
{
    Form f;
    QXmlStreamReader xml(leggi(rel));
    int profondita = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
            ++profondita;
            f.controlli.append({xml.attributes().value(QLatin1String("class")).toString(),
                                xml.attributes().value(QLatin1String("name")).toString(), profondita});
        } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            --profondita;
        } else if (xml.isStartElement()
                   && (xml.name() == QLatin1String("string") || xml.name() == QLatin1String("cstring"))) {
            f.stringhe << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(rel) << ": " << qPrintable(xml.errorString());
    return f;
}

bool controlloDiCampo(const Controllo &c)
{
    return c.classe == QLatin1String("forms::TextBox") || c.classe == QLatin1String("forms::EditBox");
}

} // namespace

TEST(NomiSorgenti, ReaderFindsLiteralsOutsideComments)
{
    const QString src = QStringLiteral("// \"scadenze\"\n/* \"config\"\n */ a = \"nr_mod\"; b = '\"';\n"
                                       "c = \"x\\\"y\"; d = R\"(imp_cifre)\";\n");
    const QList<Letterale> l = letterali(src);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l.at(0).testo, QStringLiteral("nr_mod"));
    EXPECT_EQ(l.at(0).riga, 3);
    EXPECT_EQ(l.at(1).testo, QStringLiteral("x\\\"y"));
    EXPECT_EQ(l.at(2).testo, QStringLiteral("imp_cifre"));
    EXPECT_EQ(l.at(2).riga, 4);
}

// What counts as a name: the whole text of the literal, or a table's file
// with or without a folder; field names in platform/ too, tags not.
TEST(NomiSorgenti, NamesAndTableFilesInLiterals)
{
    const QSet<QString> programma = nomiDelModello(false);
    const QSet<QString> piattaforma = nomiDelModello(true);
    struct Caso {
        const char *testo;
        bool programma, piattaforma;
    };
    const Caso casi[] = {
        {"scadenze", true, true},          {"imp_cifre", true, true},         {"nome1", true, true},
        {"wizard_1", true, false},         {"vpos", true, false},             {"reportreset.dbf", true, true},
        {"clieana.fpt", true, true},       {"copia/reportreset.dbf", true, true}, {"C:\\\\dati\\\\CONFIG.DBF", true, true},
        {"archcambiali.cdx", true, true},  {"scadenze.txt", false, false},    {"Scadenze", false, false},
        {"scadenze del mese", false, false}, {"altro.dbf", false, false},     {".dbf", false, false},
    };
    for (const Caso &c : casi) {
        const QString t = QString::fromUtf8(c.testo);
        EXPECT_EQ(!nominato(t, programma).isEmpty(), c.programma) << c.testo;
        EXPECT_EQ(!nominato(t, piattaforma).isEmpty(), c.piattaforma) << c.testo;
    }
}

// Every folder of the program is read, and no source of it spells a name.
TEST(NomiSorgenti, NoNameSpeltAsLiteral)
{
    const QStringList folders = cartelle();
    for (const char *d : {"app", "archive", "bill", "bill_older", "calculators", "core", "maintenance",
                          "registries", "popupmenu", "platform/text", "platform/table", "platform/report",
                          "platform/forms", "platform/sheet"})
        EXPECT_TRUE(folders.contains(QString::fromLatin1(d))) << d;
    const QSet<QString> programma = nomiDelModello(false);
    const QSet<QString> piattaforma = nomiDelModello(true);
    int files = 0;
    QStringList trovati;
    for (const QString &rel : file({QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
        ++files;
        const QSet<QString> &nomi = inPiattaforma(rel) ? piattaforma : programma;
        for (const Letterale &l : letterali(leggi(rel))) {
            const QString n = nominato(l.testo, nomi);
            if (!n.isEmpty())
                trovati << QStringLiteral("%1:%2: \"%3\"").arg(rel).arg(l.riga).arg(n);
        }
    }
    EXPECT_GT(files, 200);
    EXPECT_TRUE(trovati.isEmpty()) << qPrintable(trovati.join(QLatin1Char('\n')));
}

// The forms spell no name in their texts; a control named after a field is
// a registry's bound edit control (checked below); a form itself may bear
// a table's name (`archcambiali`, `banche`: the windows' own names).
TEST(NomiSorgenti, FormsSpellNamesOnlyWhereRegistriesBindThem)
{
    const QSet<QString> campi = nomiDeiCampi();
    const QSet<QString> nomi = nomiDelModello(false);
    QSet<QString> registri;
    for (const FormRegistro &r : kRegistri)
        registri.insert(QString::fromLatin1(r.form));
    const QStringList forms = file({QStringLiteral("*.ui")});
    EXPECT_GT(forms.size(), 20);
    QStringList trovati;
    for (const QString &rel : forms) {
        const Form f = leggiForm(rel);
        for (const QString &s : f.stringhe)
            if (!nominato(s.trimmed(), nomi).isEmpty())
                trovati << QStringLiteral("%1: text \"%2\"").arg(rel, s);
        for (const Controllo &c : f.controlli) {
            if (c.profondita == 0 || !(campi.contains(c.nome) || nomi.contains(c.nome)))
                continue;
            if (!registri.contains(rel) || !controlloDiCampo(c))
                trovati << QStringLiteral("%1: control %2 (%3)").arg(rel, c.nome, c.classe);
        }
    }
    EXPECT_TRUE(trovati.isEmpty()) << qPrintable(trovati.join(QLatin1Char('\n')));
}

// The registries bind their detail controls by name (Registro::prepara): a
// misspelt objectName leaves a field silently unbound. Every field of the
// registry's table has its edit control, and every edit control but the
// code box is a field.
TEST(NomiSorgenti, EveryRegistryFieldHasItsControlAndEveryControlIsAField)
{
    QStringList registri;
    for (const FormRegistro &r : kRegistri)
        registri << QString::fromLatin1(r.form);
    QDirIterator it(kRoot.filePath(QStringLiteral("registries")), {QStringLiteral("*.ui")}, QDir::Files);
    while (it.hasNext()) {
        const QString rel = kRoot.relativeFilePath(it.next());
        EXPECT_TRUE(registri.contains(rel)) << qPrintable(rel) << ": a registry form this test does not know";
    }
    int legati = 0;
    for (const FormRegistro &r : kRegistri) {
        const core::TableDef *def = core::findTable(r.tabella);
        ASSERT_TRUE(def) << r.form;
        QSet<QString> campi;
        for (const tbl::FieldDef &f : def->schema.fields())
            campi.insert(f.name);
        QSet<QString> controlli;
        for (const Controllo &c : leggiForm(QString::fromLatin1(r.form)).controlli) {
            if (!controlloDiCampo(c) || c.nome == kCodice)
                continue;
            EXPECT_FALSE(controlli.contains(c.nome)) << r.form << ": " << qPrintable(c.nome) << " twice";
            controlli.insert(c.nome);
        }
        for (const QString &f : campi)
            EXPECT_TRUE(controlli.contains(f)) << r.form << ": no control for field " << qPrintable(f);
        for (const QString &c : controlli)
            EXPECT_TRUE(campi.contains(c)) << r.form << ": control " << qPrintable(c) << " is no field of "
                                           << qPrintable(r.tabella);
        legati += int(controlli.size());
    }
    EXPECT_EQ(legati, 32 + 14 + 13);
}
