// The program's sources name a table, field or tag only through the
// constants of core/datamodel.h: a string literal spelling one of those names
// would compile with a typo and fail only at run time. This test reads the
// sources of the program side and lists every literal whose whole text is a
// name of the data model.
#include "core/datamodel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The folders of the program side, relative to the source tree.
const QStringList kCartelle = {QStringLiteral("app"),         QStringLiteral("archive"),
                               QStringLiteral("bill"),        QStringLiteral("calculators"),
                               QStringLiteral("core"),        QStringLiteral("maintenance"),
                               QStringLiteral("registries")};

// Files allowed to spell names, relative to the source tree: the data model,
// where they are spelt once.
const QStringList kEsclusi = {QStringLiteral("core/datamodel.h"), QStringLiteral("core/datamodel.cpp")};

bool eTest(const QString &file)
{
    return file.endsWith(QLatin1String("_test.cpp")) || file.endsWith(QLatin1String("_test_support.h"))
           || file.endsWith(QLatin1String("/testing_qt.h"));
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

QSet<QString> nomiDelModello()
{
    QSet<QString> all;
    for (const QStringList *l : {&core::nomiTabelle(), &core::nomiCampi(), &core::nomiIndici()})
        for (const QString &name : *l)
            all.insert(name);
    return all;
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

TEST(NomiSorgenti, NoNameSpeltAsLiteral)
{
    const QDir root(QStringLiteral(CAMBIALI_SOURCE_DIR));
    const QSet<QString> nomi = nomiDelModello();
    int files = 0;
    QStringList trovati;
    for (const QString &cartella : kCartelle) {
        if (!root.exists(cartella))
            continue;
        QDirIterator it(root.filePath(cartella), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = root.relativeFilePath(path);
            if (eTest(rel) || kEsclusi.contains(rel))
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(rel);
            ++files;
            for (const Letterale &l : letterali(QString::fromUtf8(f.readAll())))
                if (nomi.contains(l.testo))
                    trovati << QStringLiteral("%1:%2: \"%3\"").arg(rel).arg(l.riga).arg(l.testo);
        }
    }
    EXPECT_GT(files, 20);
    EXPECT_TRUE(trovati.isEmpty()) << qPrintable(trovati.join(QLatin1Char('\n')));
}
