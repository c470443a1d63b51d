#pragma once
// The archive the benchmarks run on: a table shaped like archcambiali (the
// 43 fields of the bill record and the 7 status fields, 1,265 bytes a
// record), filled with series of 12 bills for 40 beneficiaries and 5,000
// debtors, and the raw read of its file to compare with.
#include "platform/table/dbf.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace benchdata {

using tbl::DbfFile;
using tbl::FieldDef;
using tbl::Record;
using tbl::Schema;
using text::Decimal;

inline Schema archcambiali()
{
    Schema s;
    auto c = [&](const char *n, int w) { s.append(FieldDef::text(QString::fromLatin1(n), w)); };
    c("firma1nc", 50); c("firma1cf", 20); c("firma2nc", 50); c("firma2cf", 20);
    c("avallo1nc", 50); c("avallo1cf", 20); c("avallo2nc", 50); c("avallo2cf", 20);
    c("beneficiar", 50);
    s.append(FieldDef::date(QStringLiteral("scadenza")));
    c("luogodata", 50);
    s.append(FieldDef::number(QStringLiteral("imp_cifre"), 10, 2));
    c("imp_lett", 70); c("dom_nome", 70); c("dom_ind", 50); c("dom_citta", 50); c("dom_cap", 6);
    c("dom_prov", 70); c("deb_nome", 70); c("deb_cf", 40); c("deb_ind", 50); c("deb_cap", 6);
    c("deb_citta", 50); c("deb_prov", 8); c("pagare", 8);
    s.append(FieldDef::number(QStringLiteral("nr_record"), 10, 0));
    c("abi", 8); c("cab", 8); c("pariva", 20);
    s.append(FieldDef::dateTime(QStringLiteral("codicecamb")));
    c("riserva01", 12); c("riserva02", 12); c("sta01", 3); c("sta02", 3); c("sta03", 3); c("sta04", 3);
    c("ris001", 30); c("ris002", 30); c("ris003", 30); c("cod_domi", 20); c("cod_debi", 20); c("cod_bene", 20);
    s.append(FieldDef::date(QStringLiteral("dataemis")));
    s.append(FieldDef::logical(QStringLiteral("incasso")));
    s.append(FieldDef::logical(QStringLiteral("protesto")));
    s.append(FieldDef::date(QStringLiteral("dataincpro")));
    c("bancainca", 50);
    s.append(FieldDef::date(QStringLiteral("datapresen")));
    s.append(FieldDef::logical(QStringLiteral("inpresent")));
    s.append(FieldDef::logical(QStringLiteral("presentato")));
    return s;
}

inline QString debtorName(int i) { return QStringLiteral("DEBITORE %1 SRL").arg(i, 5, 10, QLatin1Char('0')); }

// Writes `rows` bills into a new table at `path` with `schema` (any schema
// holding the archive's fields: those it lacks are left out).
inline void writeArchive(const QString &path, const Schema &schema, int rows)
{
    auto f = DbfFile::create(path, schema);
    std::mt19937 rng(42);
    const QDateTime run(QDate(2023, 1, 1), QTime(9, 0));
    Record blank;
    for (int i = 0; i < schema.size(); ++i)
        blank.append(DbfFile::emptyValue(schema.at(i)));
    auto at = [&](const char *name) { return schema.indexOf(QString::fromLatin1(name)); };
    const int firma = at("firma1nc"), benef = at("beneficiar"), due = at("scadenza"), place = at("luogodata"),
              amount = at("imp_cifre"), words = at("imp_lett"), bank = at("dom_nome"), debtor = at("deb_nome"),
              taxCode = at("deb_cf"), street = at("deb_ind"), city = at("deb_citta"), nr = at("nr_record"),
              code = at("codicecamb"), reserve = at("ris001"), paid = at("incasso"), shown = at("presentato");
    auto set = [](Record &r, int f, const text::Value &v) {
        if (f >= 0)
            r[f] = v;
    };
    for (int r = 0; r < rows; ++r) {
        Record rec = blank;
        const int series = r / 12;
        const int d = int(rng() % 5000);
        set(rec, firma, QStringLiteral("FIRMATARIO %1").arg(series % 300));
        set(rec, benef, QStringLiteral("BENEFICIARIO %1").arg(series % 40));
        set(rec, due, QDate(2023, 1, 31).addMonths(r % 12).addDays(int(rng() % 3)));
        set(rec, place, QStringLiteral("MILANO, 01/01/2023"));
        set(rec, amount, Decimal::fromUnits(100000 + (rng() % 900000), 2));
        set(rec, words, QStringLiteral("MILLE/00-----------"));
        set(rec, bank, QStringLiteral("BANCA %1").arg(series % 25));
        set(rec, debtor, (r % 7 == 0 ? QStringLiteral("  ") : QString()) + debtorName(d).toLower());
        set(rec, taxCode, QStringLiteral("RSSMRA80A01F205X"));
        set(rec, street, QStringLiteral("VIA ROMA %1").arg(d));
        set(rec, city, QStringLiteral("MILANO"));
        set(rec, nr, Decimal((r % 12) + 1));
        set(rec, code, run.addSecs(series * 60));
        set(rec, reserve, QStringLiteral("1.000,00"));
        set(rec, paid, bool(rng() % 2));
        set(rec, shown, (r % 97) == 0);
        f->append(rec);
    }
}

// The print run of series `s` of the filled archive: one every four
// minutes of the working day (8:00 to 18:00), from 09/01/2023 on, so that a
// big archive spans years and both changes of daylight-saving time, and no
// print run falls in the night hours they move.
inline QDateTime printRunOf(int s)
{
    constexpr int kPerDay = 10 * 60 / 4;
    return QDateTime(QDate(2023, 1, 9).addDays(s / kPerDay), QTime(8, 0).addSecs(240 * (s % kPerDay) + 17 * (s % 7)));
}

// Writes `rows` archived bills in series of 10 into a new table at `path`
// with `schema`, every field filled (texts, dates, amounts, status fields,
// the print run), as a user's archive holds them after years of printing:
// 100,000 series of 10 at 1,000,000 bills, 40 beneficiaries, 5,000 debtors.
// With `seriesPath`, also the archive of series: one header per series,
// each with the fields it shares by name with its first bill.
inline void writeFilledArchive(const QString &path, const Schema &schema, int rows, const QString &seriesPath = {},
                               const Schema &seriesSchema = {})
{
    auto f = DbfFile::create(path, schema);
    std::unique_ptr<DbfFile> headers = seriesPath.isEmpty() ? nullptr : DbfFile::create(seriesPath, seriesSchema);
    std::mt19937 rng(42);
    auto cut = [](const QString &s, int width) { return s.left(width); };
    const QString street[] = {QStringLiteral("VIA ROMA"), QStringLiteral("CORSO ITALIA"), QStringLiteral("VIALE MAZZINI"),
                              QStringLiteral("PIAZZA GARIBALDI"), QStringLiteral("VIA DANTE ALIGHIERI")};
    const QString city[] = {QStringLiteral("MILANO"), QStringLiteral("ROMA"), QStringLiteral("TORINO"),
                            QStringLiteral("NAPOLI"), QStringLiteral("BOLOGNA"), QStringLiteral("FIRENZE")};
    const QString prov[] = {QStringLiteral("MI"), QStringLiteral("RM"), QStringLiteral("TO"), QStringLiteral("NA"),
                            QStringLiteral("BO"), QStringLiteral("FI")};
    for (int r = 0; r < rows; ++r) {
        const int series = r / 10, nr = r % 10;
        const int debtor = int((series * 7919u) % 5000u), benef = series % 40, bank = series % 25;
        const QDateTime run = printRunOf(series);
        const QDate issued = run.date();
        const QDate due = issued.addMonths(nr + 1).addDays(-issued.day() + 1).addDays(27);
        const int cents = 50000 + int(rng() % 4950000);
        Record rec;
        for (const FieldDef &fd : schema.fields()) {
            const QString n = fd.name.toLower();
            auto text = [&](const QString &s) { rec.append(cut(s, fd.length)); };
            if (n == QLatin1String("firma1nc") || n == QLatin1String("firma2nc"))
                text(QStringLiteral("FIRMATARIO %1 %2").arg(n.at(5)).arg(series % 300));
            else if (n.endsWith(QLatin1String("cf")) || n == QLatin1String("pariva"))
                text(QStringLiteral("RSSMRA%1A01F205X").arg(debtor % 100, 2, 10, QLatin1Char('0')));
            else if (n.startsWith(QLatin1String("avallo")))
                text(QStringLiteral("AVALLANTE %1 %2").arg(n.at(6)).arg(series % 150));
            else if (n == QLatin1String("beneficiar"))
                text(QStringLiteral("BENEFICIARIO %1 SPA").arg(benef));
            else if (n == QLatin1String("luogodata"))
                text(city[benef % 6] + QStringLiteral(", ") + issued.toString(QStringLiteral("dd/MM/yyyy")));
            else if (n == QLatin1String("imp_lett"))
                text(QStringLiteral("%1/%2-----------").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')));
            else if (n == QLatin1String("dom_nome") || n == QLatin1String("bancainca"))
                text(QStringLiteral("BANCA %1 DI CREDITO COOPERATIVO").arg(bank));
            else if (n.endsWith(QLatin1String("_ind")))
                text(street[debtor % 5] + QLatin1Char(' ') + QString::number(debtor % 200 + 1));
            else if (n.endsWith(QLatin1String("citta")))
                text(city[debtor % 6]);
            else if (n.endsWith(QLatin1String("_cap")))
                text(QStringLiteral("%1").arg(20100 + debtor % 80, 5, 10, QLatin1Char('0')));
            else if (n.endsWith(QLatin1String("prov")))
                text(prov[debtor % 6]);
            else if (n == QLatin1String("deb_nome"))
                text(QStringLiteral("DEBITORE %1 SRL").arg(debtor, 5, 10, QLatin1Char('0')));
            else if (n == QLatin1String("pagare"))
                text(QStringLiteral("A VISTA"));
            else if (n == QLatin1String("abi") || n == QLatin1String("cab"))
                text(QStringLiteral("%1").arg(3000 + bank * 7 + (n == QLatin1String("cab") ? debtor % 50 : 0), 5, 10, QLatin1Char('0')));
            else if (n.startsWith(QLatin1String("cod_")))
                text(n.mid(4).toUpper() + QString::number(n == QLatin1String("cod_debi") ? debtor : benef));
            else if (fd.type == 'C')
                text(n.toUpper() + QLatin1Char(' ') + QString::number((series + nr) % 97));
            else if (n == QLatin1String("imp_cifre"))
                rec.append(Decimal::fromUnits(cents, 2));
            else if (n == QLatin1String("nr_record"))
                rec.append(Decimal(nr + 1));
            else if (fd.type == 'N')
                rec.append(Decimal(series % 1000));
            else if (n == QLatin1String("scadenza"))
                rec.append(due);
            else if (n == QLatin1String("dataemis"))
                rec.append(issued);
            else if (fd.type == 'D')
                rec.append(due.addDays(n == QLatin1String("datapresen") ? -20 : 3));
            else if (fd.type == 'T')
                rec.append(run);
            else if (fd.type == 'L')
                rec.append(n == QLatin1String("incasso") ? bool(rng() % 2) : (r % 97) == 0);
            else
                rec.append(DbfFile::emptyValue(fd));
        }
        f->append(rec);
        if (headers && nr == 0) {
            Record h;
            for (const FieldDef &fd : seriesSchema.fields()) {
                const int i = schema.indexOf(fd.name);
                h.append(i >= 0 ? DbfFile::storeValue(fd, rec[i]) : DbfFile::emptyValue(fd));
            }
            headers->append(h);
        }
    }
}

// The raw read: the whole file through read() into one reused buffer.
inline qint64 rawRead(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    static std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    for (qint64 got; (got = f.read(buffer.data(), qint64(buffer.size()))) > 0;)
        total += got;
    return total;
}

// This process's private memory in MB, as /proc/self/smaps_rollup counts
// it: "private" every page only this process maps (its heap, and the pages
// of a mapped file no other process maps), "anon" its anonymous pages alone.
struct PrivateMemory {
    double privateMB = 0;
    double anonMB = 0;
};
inline PrivateMemory privateMemory()
{
    PrivateMemory m;
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() < 2)
            continue;
        const double mb = w[1].toDouble() / 1024;
        if (w[0] == "Private_Clean:" || w[0] == "Private_Dirty:")
            m.privateMB += mb;
        else if (w[0] == "Anonymous:")
            m.anonMB = mb;
    }
    return m;
}

inline void memoryCounters(benchmark::State &state)
{
    const PrivateMemory m = privateMemory();
    state.counters["private_MB"] = m.privateMB;
    state.counters["anon_MB"] = m.anonMB;
}

// The benchmarks of windows: run under an application object, offscreen
// unless told otherwise.
inline int runWithApplication(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchdata
