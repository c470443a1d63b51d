#pragma once
// Test support for the archive windows: a fresh program folder whose
// archive holds the series and bills a test describes, written straight
// into the table files as the bill window's archiving leaves them.
#include "tests/support/print_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/avvio.h"
#include "core/datamodel.h"
#include "platform/forms/binding.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"
#include "platform/table/dbf.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace archive::testing {

namespace t = core::tabelle;
namespace f = core::campi;

// One archived bill; its series header is written from the first bill of
// each print run (`run`), as the bill window writes it.
struct Bill {
    QString beneficiar;
    QString deb_nome;
    int run;                 // print run: minutes after 01/01/2024 09:00
    QDate scadenza;
    int cents;
    QString deb_cf = QStringLiteral("RSSMRA70A01H501U");
    bool incasso = false;
    bool deleted = false;    // the row is marked deleted in the file
};

inline QDateTime runTime(int run) { return QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(60 * run); }

// Writes the archive: every bill into `archcambiali`, in the order given,
// and one header per print run (first bill's values) into `archbendeb`,
// in order of first appearance. `deletedSeries` headers are marked deleted.
inline void writeArchive(const QString &folder, const QList<Bill> &bills, const QList<int> &deletedSeries = {})
{
    auto open = [&](const QString &table) {
        return tbl::DbfFile::open(QDir(folder).filePath(table + QStringLiteral(".dbf")),
                                  {.lock = tbl::LockMode::Exclusive});
    };
    auto cambiali = open(t::archcambiali);
    auto serie = open(t::archbendeb);
    QList<int> runs;
    auto record = [](const tbl::Schema &schema, const Bill &b) {
        tbl::Record r = core::blankRecord(schema);
        auto set = [&](const QString &name, const text::Value &v) {
            const int i = schema.indexOf(name);
            if (i >= 0)
                r[i] = v;
        };
        set(f::beneficiar, b.beneficiar);
        set(f::deb_nome, b.deb_nome);
        set(f::deb_cf, b.deb_cf);
        set(f::codicecamb, runTime(b.run));
        set(f::scadenza, b.scadenza);
        set(f::imp_cifre, text::Decimal::fromUnits(b.cents, 2));
        set(f::dom_nome, QStringLiteral("Banca Popolare"));
        set(f::deb_citta, QStringLiteral("Roma"));
        set(f::incasso, b.incasso);
        return r;
    };
    for (const Bill &b : bills) {
        const int recno = cambiali->append(record(cambiali->schema(), b));
        if (b.deleted)
            cambiali->setDeleted(recno, true);
        if (!runs.contains(b.run)) {
            runs.append(b.run);
            const int h = serie->append(record(serie->schema(), b));
            if (deletedSeries.contains(b.run))
                serie->setDeleted(h, true);
        }
    }
}

// A table read back by python3-dbfread, an independent reader: one line per
// live row, the named fields joined by "|"; deleted rows are left out.
inline QStringList dbfread(const QString &folder, const QString &table, const QStringList &fields)
{
    QProcess p;
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='replace')\n"
        "for r in t:\n"
        "    print('|'.join(str(r[f.upper()]).strip() for f in sys.argv[2:]))\n");
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"), script, QDir(folder).filePath(table + QStringLiteral(".dbf"))} + fields);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A fresh program folder made the current one, the session's settings back
// to their defaults.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::ensureApplication("archive_tests");
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutFolder(m_folder);
        m_oldCurrent = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_folder;
        core::installVariableResolver(forms::session());   // layouts print globals, as at start
    }
    void TearDown() override
    {
        forms::session().closeAll();
        forms::session().settings() = tbl::Settings{};
        QDir::setCurrent(m_oldCurrent);
    }
    tbl::Cursor &cursor(const QString &alias) { return forms::session().cursor(alias); }
    // The record numbers the cursor shows, in its order.
    std::vector<int> shown(const QString &alias) { return cursor(alias).visibleRecnos(); }
    // What another program finds on disk for one field of one row, read from
    // the file's bytes by python (the window holds the table exclusively):
    // the field's stored characters without surrounding blanks ("T"/"F" for
    // a logical, yyyymmdd for a date).
    QString onDisk(const QString &table, int recno, const QString &field)
    {
        static const QString script = QStringLiteral(
            "import sys, struct\n"
            "d = open(sys.argv[1], 'rb').read()\n"
            "n, hl, rl = struct.unpack('<IHH', d[4:12])\n"
            "off, p = 1, 32\n"
            "while d[p] != 0x0D:\n"
            "    name = d[p:p+11].split(b'\\0')[0].decode().lower(); w = d[p+16]\n"
            "    if name == sys.argv[3]:\n"
            "        s = hl + (int(sys.argv[2]) - 1) * rl + off\n"
            "        print(d[s:s+w].decode('cp1252').strip()); sys.exit(0)\n"
            "    off += w; p += 32\n"
            "sys.exit(2)\n");
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), script, QDir(m_folder).filePath(table + QStringLiteral(".dbf")),
                 QString::number(recno), field});
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_oldCurrent;
};

} // namespace archive::testing
