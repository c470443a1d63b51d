// The layers of the program, as the includes of its sources show them.
// Dependencies point downwards only: platform/ never includes core/ or a
// window folder, and within platform/ each library only those below it;
// core/ never includes a window folder nor the window kit platform/forms;
// a window folder never includes another window folder; only app/ brings
// several together. The rules are read off every "folder/..." include of
// the program's sources; tests follow their own TEST_DEPS and are left out.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QDir kRoot(QStringLiteral(CAMBIALI_SOURCE_DIR));

const QStringList kFinestre = {QStringLiteral("bill"),     QStringLiteral("bill_older"),  QStringLiteral("archive"),
                               QStringLiteral("registries"), QStringLiteral("calculators"), QStringLiteral("popupmenu")};

// What each layer may include besides itself (the platform libraries as
// platform/<name>); a layer that is not listed may include anything.
struct Strato {
    QString cartella;
    QStringList include;
};

QStringList piattaformaTranne(const QStringList &tranne)
{
    QStringList out;
    for (const char *p : {"text", "expr", "table", "report", "forms", "system", "sheet"})
        if (!tranne.contains(QString::fromLatin1(p)))
            out << QStringLiteral("platform/") + QString::fromLatin1(p);
    return out;
}

QList<Strato> strati()
{
    const QString text = QStringLiteral("platform/text"), expr = QStringLiteral("platform/expr"),
                  table = QStringLiteral("platform/table"), report = QStringLiteral("platform/report");
    QList<Strato> s{
        {text, {}},
        {expr, {text}},
        {table, {expr, text}},
        {report, {table, expr, text}},
        {QStringLiteral("platform/forms"), {report, table, expr, text}},
        {QStringLiteral("platform/system"), {text}},
        {QStringLiteral("platform/sheet"), {table, expr, text}},
        {QStringLiteral("core"), piattaformaTranne({QStringLiteral("forms")})},
        {QStringLiteral("maintenance"), QStringList{QStringLiteral("core")} + piattaformaTranne({QStringLiteral("forms")})},
    };
    for (const QString &w : kFinestre)
        s.append({w, QStringList{QStringLiteral("core")} + piattaformaTranne({})});
    return s;
}

// Includes that break a rule today and are being mended elsewhere: each
// "file -> included file".
const QStringList kNoti = {};

bool eTest(const QString &name)
{
    return name.endsWith(QLatin1String("_test.cpp")) || name.endsWith(QLatin1String("_test_support.h"))
           || name.endsWith(QLatin1String("_fuzz.cpp")) || name.startsWith(QLatin1String("testing"));
}

// The layer of a path of the source tree: platform/<name> or the top folder.
QString strato(const QString &rel)
{
    const QStringList parts = rel.split(QLatin1Char('/'));
    if (parts.size() >= 2 && parts.at(0) == QLatin1String("platform"))
        return parts.at(0) + QLatin1Char('/') + parts.at(1);
    return parts.at(0);
}

struct Inclusione {
    QString file, inclusa;
};

// Every quoted include with a folder of every source under the layers.
QList<Inclusione> inclusioni()
{
    static const QRegularExpression re(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+/[^"]+)")re"),
                                       QRegularExpression::MultilineOption);
    QList<Inclusione> out;
    for (const Strato &s : strati()) {
        QDirIterator it(kRoot.filePath(s.cartella), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (eTest(QFileInfo(path).fileName()))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString src = QString::fromUtf8(f.readAll());
            for (auto m = re.globalMatch(src); m.hasNext();)
                out.append({kRoot.relativeFilePath(path), m.next().captured(1)});
        }
    }
    return out;
}

// The includes against the rules, as "file -> included file".
QStringList violazioni(const QList<Inclusione> &all)
{
    QHash<QString, QStringList> ammessi;
    for (const Strato &s : strati())
        ammessi.insert(s.cartella, s.include);
    QStringList out;
    for (const Inclusione &i : all) {
        const QString da = strato(i.file), a = strato(i.inclusa);
        // Without a folder: a file beside it (or a form's generated header).
        if (!i.inclusa.contains(QLatin1Char('/')) || da == a || !ammessi.contains(da))
            continue;
        if (!ammessi.value(da).contains(a))
            out << i.file + QStringLiteral(" -> ") + i.inclusa;
    }
    return out;
}

} // namespace

// The reader and the rules on made-up includes.
TEST(Strati, RulesOnMadeUpIncludes)
{
    struct Caso {
        const char *file, *inclusa;
        bool ammessa;
    };
    const Caso casi[] = {
        {"platform/table/dbf.cpp", "platform/text/value.h", true},
        {"platform/text/value.h", "platform/table/dbf.h", false},
        {"platform/table/dbf.cpp", "core/datamodel.h", false},
        {"platform/forms/grid.cpp", "bill/billwindow.h", false},
        {"platform/report/x.cpp", "platform/forms/window.h", false},
        {"core/uscita.cpp", "platform/forms/window.h", false},
        {"core/avvio.cpp", "platform/sheet/sheet.h", true},
        {"core/printrun.cpp", "bill/printpanel.h", false},
        {"maintenance/runrpt.cpp", "core/offsets.h", true},
        {"bill/billwindow.cpp", "core/serie.h", true},
        {"bill/billwindow.cpp", "platform/forms/window.h", true},
        {"archive/archextra.cpp", "bill/billwindow.h", false},
        {"registries/registro.cpp", "app/programma.h", false},
        {"app/programma.cpp", "bill/billwindow.h", true},
        {"bill/billwindow.cpp", "ui_billwindow.h", true},
    };
    for (const Caso &c : casi) {
        const QStringList v = violazioni({{QString::fromLatin1(c.file), QString::fromLatin1(c.inclusa)}});
        EXPECT_EQ(v.isEmpty(), c.ammessa) << c.file << " -> " << c.inclusa;
    }
}

TEST(Strati, IncludesPointDownwards)
{
    const QList<Inclusione> all = inclusioni();
    EXPECT_GT(all.size(), 500);
    QStringList nuove, mendate;
    const QStringList v = violazioni(all);
    for (const QString &x : v)
        if (!kNoti.contains(x))
            nuove << x;
    for (const QString &k : kNoti)
        if (!v.contains(k))
            mendate << k;
    EXPECT_TRUE(nuove.isEmpty()) << qPrintable(nuove.join(QLatin1Char('\n')));
    // A known offender mended: take it off the list.
    EXPECT_TRUE(mendate.isEmpty()) << qPrintable(mendate.join(QLatin1Char('\n')));
}
