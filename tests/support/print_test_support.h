#pragma once
// Test support for the print tests: a fresh program folder laid out from the
// data model with the shipped layouts compiled into it and the pictures
// copied, and the bill tables open as the bill window opens them.
#include "core/cartella.h"
#include "core/globals.h"
#include "core/importo_lettere.h"
#include "tests/support/testing_qt.h"
#include "platform/report/layoutsource.h"
#include "platform/table/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bill::testing {

inline QString sourceDir()
{
    return QStringLiteral(CAMBIALI_SOURCE_DIR);
}

// Lays out the tables of `folder` from the data model, with their records.
inline void layOutTables(const QString &folder)
{
    const core::EsitoCartella made = core::creaCartella(folder);
    ASSERT_TRUE(made.ok) << made.messaggio.toStdString();
}

// Lays out `folder` as the program-folder tool does: tables, layouts, pictures.
inline void layOutFolder(const QString &folder)
{
    layOutTables(folder);
    report::compileLayoutFolder(QDir(sourceDir()).filePath(QStringLiteral("data/layouts")), folder);
    const QString images = QDir(sourceDir()).filePath(QStringLiteral("data/immagini"));
    QDirIterator it(images, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(folder).filePath(QStringLiteral("immagini/") + QDir(images).relativeFilePath(src));
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFileInfo::exists(dst))
            ASSERT_TRUE(QFile::copy(src, dst)) << src.toStdString();
    }
}

// Opens the bill tables in `s` as the bill window does when it loads.
inline void openBillTables(tbl::Session &s, const QString &folder)
{
    s.settings().defaultFolder = folder;
    s.open(QStringLiteral("config"), QStringLiteral("config"), tbl::OpenMode::Shared);
    for (const char *t : {"scadenze", "stacambiale", "modulocambiale"})
        s.open(QString::fromLatin1(t), QString::fromLatin1(t), tbl::OpenMode::Exclusive);
    for (const char *t : {"scadenze", "modulocambiale", "stacambiale", "config"})
        s.cursor(QString::fromLatin1(t)).setBuffering(tbl::Buffering::Table);
    s.cursor(QStringLiteral("modulocambiale")).go(1);
}

// A bill as the user composes it, committed, and a series of `amounts`, one
// bill a month from 28/04/2012, with the amount in words of each.
inline void composeBill(tbl::Session &s, const QList<text::Decimal> &amounts)
{
    tbl::Cursor &bill = s.cursor(QStringLiteral("modulocambiale"));
    bill.go(1);
    auto set = [&](const char *field, const text::Value &v) { bill.set(QString::fromLatin1(field), v); };
    set("beneficiar", "Ditta Bianchi Srl");
    set("luogodata", "Roma, 15/03/2012");
    set("imp_cifre", amounts.value(0));
    set("imp_lett", core::importo_lettere(amounts.value(0)));
    set("scadenza", QDate(2012, 4, 28));
    set("dom_ind", "A12");
    set("deb_nome", "Mario Rossi");
    set("deb_cf", "RSSMRA70A01H501U");
    set("deb_ind", "Via Roma 1");
    set("deb_cap", "00100");
    set("deb_citta", "Roma");
    set("deb_prov", "RM");
    set("dom_nome", "Banca Popolare");
    set("abi", "05034");
    set("cab", "03200");
    set("dom_citta", "Piazza Garibaldi 3");
    set("dom_cap", "00186");
    set("dom_prov", "RM");
    set("ris002", "  Roma  ");
    set("cod_domi", "  BP01 ");
    set("cod_debi", " ROSSI");
    set("cod_bene", "BIANCHI ");
    set("firma1nc", "Anna Rossi");
    set("firma1cf", "RSSNNA72B41H501X");
    set("firma2nc", "Carlo Rossi");
    set("avallo1nc", "Luigi Rossi");
    set("avallo1cf", "RSSLGU45C01H501Z");
    set("avallo2nc", "Paola Neri");
    set("ris001", "vecchio");
    bill.commit();
    tbl::Cursor &series = s.cursor(QStringLiteral("scadenze"));
    for (int n = 1; n <= amounts.size(); ++n) {
        series.appendBlank();
        series.set(QStringLiteral("nr_mod"), text::Decimal(n));
        series.set(QStringLiteral("data_scad"), QDate(2012, 4, 28).addMonths(n - 1));
        series.set(QStringLiteral("importo"), amounts.at(n - 1));
        series.set(QStringLiteral("implett"), core::importo_lettere(amounts.at(n - 1)));
        series.commit();
    }
    bill.go(1);
}

// The rows of a table of `folder`, read afresh from its file.
inline QList<tbl::Record> fileRows(const QString &folder, const QString &table)
{
    auto f = tbl::DbfFile::open(QDir(folder).filePath(table + QStringLiteral(".dbf")), {.lock = tbl::LockMode::Shared, .readOnly = true});
    QList<tbl::Record> out;
    for (int r = 1; r <= f->recordCount(); ++r)
        out.append(f->read(r));
    return out;
}

// The rows of `table` as an independent reader (dbfread) reads its file,
// also while the program holds it exclusively: field -> trimmed text.
inline QList<QMap<QString, QString>> readerTexts(const QString &folder, const QString &table)
{
    static const char *kReader = R"PY(
import json, sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252', load=True)
print(json.dumps([{k.lower(): ('' if v is None else str(v)).strip() for k, v in r.items()} for r in t.records]))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(kReader), QDir(folder).filePath(table + QStringLiteral(".dbf"))});
    p.waitForFinished(30000);
    QList<QMap<QString, QString>> out;
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue &row : rows) {
        QMap<QString, QString> m;
        const QJsonObject o = row.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), it.value().toString());
        out.append(m);
    }
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return out;
}

} // namespace bill::testing

namespace bill::testing {

// A queue of its own on the test CUPS server (scripts/cups.sh), removed at
// the end. It takes jobs as far as the print system tells
// (printer-is-accepting-jobs) and yet refuses every job sent to it, as a
// queue that allows no user does: the refusal comes only with the job, after
// every check made before it. name() is empty, and why() says why, where no
// such queue could be made.
class CodaCheRifiutaIlLavoro {
public:
    explicit CodaCheRifiutaIlLavoro(const char *stem)
    {
        const QString files = qEnvironmentVariable("CAMBIALI_FILE_DIR");
        if (qEnvironmentVariable("CUPS_SERVER").isEmpty() || files.isEmpty()) {
            m_why = QStringLiteral("nessun server CUPS di prova (scripts/cups.sh)");
            return;
        }
        static int n = 0;
        const QString name =
            QStringLiteral("%1%2x%3").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid()).arg(++n);
        QProcess p;
        p.start(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                             QStringLiteral("cambiali-file:") + files, QStringLiteral("-m"),
                                             QStringLiteral("raw"), QStringLiteral("-u"), QStringLiteral("allow:nessuno")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            m_why = QStringLiteral("coda di prova non creata: ") + QString::fromLocal8Bit(p.readAllStandardError());
            return;
        }
        m_name = name;
    }
    ~CodaCheRifiutaIlLavoro()
    {
        if (m_name.isEmpty())
            return;
        QProcess p;
        p.start(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
        p.waitForFinished(30000);
    }
    CodaCheRifiutaIlLavoro(const CodaCheRifiutaIlLavoro &) = delete;
    CodaCheRifiutaIlLavoro &operator=(const CodaCheRifiutaIlLavoro &) = delete;

    const QString &name() const { return m_name; }
    const QString &why() const { return m_why; }

private:
    QString m_name, m_why;
};

} // namespace bill::testing
