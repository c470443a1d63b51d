// What the rollback journal costs two changes of the archive, each timed with
// and without a transaction in the same run, on a program folder whose
// archive holds 100,000 bills (every field filled), with TZ unset:
//
//   Archiviazione300/...   a printed series of 300 bills archived as the
//       print run archives it: one bill after another appended from the
//       print rows and committed, then the series header from the bill
//       record. Without a transaction both files are then made durable (as
//       the archiving has done so far); with one, its commit does that.
//       "tabelle_aperte" times the writes alone; "come_la_stampa" also the
//       opening and closing of both archive tables around them, as the print
//       run does.
//   EliminaSerie20/...   "Elimina la serie di cambiali selezionate" as the
//       archive window does it on its open tables (data-model tags, table
//       buffering): the series header marked deleted and committed, then its
//       20 bills through core::rimuoviCambialiSerie. Without a transaction
//       nothing is synced (as the window has done so far).
//
// Each pair runs interleaved at random, five times by default; at the end
// the medians are compared: the journal's cost is con/senza - 1.
//
//   build/bench/transaction_bench [--benchmark_repetitions=N]
//   CAMBIALI_BENCH_DIR=folder: where the program folder goes (default: the
//   system's temporary folder); the syncs cost what that disk makes them cost.
#include "bench_archive.h"
#include "core/archiviazione.h"
#include "core/avvio.h"
#include "core/cartella.h"
#include "core/datamodel.h"
#include "platform/table/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace t = core::tabelle;
namespace f = core::campi;

constexpr int kArchivio = 100000;
constexpr int kPerSerie = 20;
constexpr int kNuove = 300;

QDateTime codiceSerie(int serie) { return QDateTime(QDate(2023, 1, 2), QTime(9, 0)).addSecs(60 * serie); }

// Every field of a row of `schema` filled with a value of its kind.
tbl::Record rigaPiena(const tbl::Schema &schema, int n)
{
    tbl::Record r = core::blankRecord(schema);
    for (int i = 0; i < schema.size(); ++i) {
        const tbl::FieldDef &d = schema.at(i);
        switch (d.type) {
        case 'C':
            r[i] = text::Value(QStringLiteral("%1 %2 ").arg(d.name.toUpper()).arg(n).repeated(6).left(d.length));
            break;
        case 'N':
            r[i] = text::Value(text::Decimal::fromUnits(100 + n % 900, std::min(d.decimals, 2)));
            break;
        case 'I':
            r[i] = text::Value(text::Decimal(n));
            break;
        case 'D':
            r[i] = text::Value(QDate(2023, 1, 31).addDays(n % 700));
            break;
        case 'T':
            r[i] = text::Value(QDateTime(QDate(2023, 1, 2), QTime(8, 0)).addSecs(n));
            break;
        case 'L':
            r[i] = text::Value(n % 2 == 0);
            break;
        default:
            break;
        }
    }
    return r;
}

// A laid-out program folder whose archive holds kArchivio bills in series of
// kPerSerie, each series with its header, every field filled.
struct Cartella {
    std::unique_ptr<QTemporaryDir> tmp;
    QString path;
    Cartella()
    {
        const QByteArray dove = qgetenv("CAMBIALI_BENCH_DIR");
        tmp = dove.isEmpty() ? std::make_unique<QTemporaryDir>()
                             : std::make_unique<QTemporaryDir>(QDir(QString::fromLocal8Bit(dove)).filePath(QStringLiteral("bench-XXXXXX")));
        path = tmp->filePath(QStringLiteral("programma"));
        const core::EsitoCartella c = core::creaCartella(path);
        if (!c.ok)
            std::fprintf(stderr, "%s\n", qPrintable(c.messaggio));
        auto apri = [&](const QString &tabella) {
            return tbl::DbfFile::open(QDir(path).filePath(tabella + QStringLiteral(".dbf")), {.lock = tbl::LockMode::Exclusive});
        };
        auto cambiali = apri(t::archcambiali);
        auto testate = apri(t::archbendeb);
        for (int n = 0; n < kArchivio; ++n) {
            auto riga = [&](const tbl::Schema &s) {
                tbl::Record r = rigaPiena(s, n);
                auto metti = [&](const QString &campo, const text::Value &v) {
                    if (const int i = s.indexOf(campo); i >= 0)
                        r[i] = v;
                };
                metti(f::codicecamb, text::Value(codiceSerie(n / kPerSerie)));
                metti(f::deb_nome, text::Value(benchdata::debtorName(n / kPerSerie % 5000)));
                metti(f::imp_cifre, text::Value(text::Decimal::fromUnits(10000 + n, 2)));
                return r;
            };
            cambiali->append(riga(cambiali->schema()));
            if (n % kPerSerie == 0)
                testate->append(riga(testate->schema()));
        }
    }
};

// One folder for each change: the archivings grow their archive, the
// deletions must not scan a bigger one for that.
Cartella &cartellaArchiviazione()
{
    static Cartella c;
    return c;
}

Cartella &cartellaEliminazione()
{
    static Cartella c;
    return c;
}

// --- archiving

struct Archiviazione {
    tbl::Session s;
    std::vector<tbl::Record> righeStampa;   // the print rows of the series
    tbl::Schema schemaStampa;
    tbl::Record cambiale;                   // the bill record
    int prossima = 0;
    Archiviazione()
    {
        s.settings().defaultFolder = cartellaArchiviazione().path;
        schemaStampa = core::findTable(t::stacambiale)->schema;
        for (int i = 0; i < kNuove; ++i) {
            tbl::Record r = rigaPiena(schemaStampa, i);
            r[schemaStampa.indexOf(f::imp_cifre)] = text::Value(text::Decimal::fromUnits(12500 + i, 2));
            r[schemaStampa.indexOf(f::scadenza)] = text::Value(QDate(2024, 4, 28).addMonths(i));
            righeStampa.push_back(r);
        }
        cambiale = rigaPiena(core::findTable(t::modulocambiale)->schema, 7);
    }
    void apri()
    {
        for (const QString &n : {t::archbendeb, t::archcambiali})
            s.open(n, n, tbl::OpenMode::Default).setBuffering(tbl::Buffering::Table);
    }
    void chiudi()
    {
        s.close(t::archcambiali);
        s.close(t::archbendeb);
    }
    // The writes of one archived series, as the print run makes them.
    void scrivi(bool giornale)
    {
        const QDateTime codice = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).addSecs(prossima++);
        std::unique_ptr<tbl::Transaction> tr;
        if (giornale)
            tr = std::make_unique<tbl::Transaction>(s);
        tbl::Cursor &b = s.cursor(t::archcambiali);
        for (const tbl::Record &r : righeStampa) {
            b.appendBlank();
            b.copyByName(r, schemaStampa);
            b.set(f::codicecamb, text::Value(codice));
            b.commit();
        }
        tbl::Cursor &h = s.cursor(t::archbendeb);
        h.append(cambiale);
        h.set(f::codicecamb, text::Value(codice));
        h.set(f::dataemis, text::Value(QDate(2024, 3, 15)));
        h.commit();
        if (tr) {
            tr->commit();
        } else {
            b.file().flush();
            h.file().flush();
        }
    }
};

Archiviazione &archiviazione()
{
    static Archiviazione a;
    return a;
}

void archiviaTabelleAperte(benchmark::State &state, bool giornale)
{
    Archiviazione &a = archiviazione();
    a.apri();
    for (auto _ : state)
        a.scrivi(giornale);
    a.chiudi();
    state.SetItemsProcessed(state.iterations() * kNuove);
}

void archiviaComeLaStampa(benchmark::State &state, bool giornale)
{
    Archiviazione &a = archiviazione();
    for (auto _ : state) {
        a.apri();
        a.scrivi(giornale);
        a.chiudi();
    }
    state.SetItemsProcessed(state.iterations() * kNuove);
}

// --- deleting a series

struct Eliminazione {
    tbl::Session s;
    int prossima[2] = {0, kArchivio / kPerSerie / 2};   // each variant its own series
    Eliminazione()
    {
        s.settings().defaultFolder = cartellaEliminazione().path;
        for (const QString &n : {t::archcambiali, t::archbendeb}) {
            tbl::Cursor &c = core::apriTabella(s, n, n, tbl::OpenMode::Exclusive);
            c.setBuffering(tbl::Buffering::Table);
        }
    }
    void elimina(bool giornale)
    {
        const int serie = prossima[giornale]++;
        tbl::Cursor &testate = s.cursor(t::archbendeb);
        testate.go(serie + 1);
        std::unique_ptr<tbl::Transaction> tr;
        if (giornale)
            tr = std::make_unique<tbl::Transaction>(s);
        const QDateTime codicecamb = testate.get(f::codicecamb).toDateTime();
        testate.deleteRow();
        testate.commit();
        core::rimuoviCambialiSerie(s.cursor(t::archcambiali), codicecamb);
        if (tr)
            tr->commit();
    }
};

Eliminazione &eliminazione()
{
    static Eliminazione e;
    return e;
}

void eliminaSerie(benchmark::State &state, bool giornale)
{
    Eliminazione &e = eliminazione();
    for (auto _ : state)
        e.elimina(giornale);
}

// The medians of every benchmark, and the journal's cost of each pair.
class Confronto : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                mediane[r.run_name.function_name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                mediane[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-36s %12s %12s %8s\n", "", "senza (ms)", "con (ms)", "costo");
        for (const auto &[nome, senza] : mediane) {
            const std::string base = nome.substr(0, nome.rfind('/'));
            if (nome.size() < 15 || nome.compare(nome.size() - 15, 15, "/senza_giornale") != 0)
                continue;
            const auto con = mediane.find(base + "/con_giornale");
            if (con == mediane.end())
                continue;
            std::printf("%-36s %12.2f %12.2f %+7.1f%%\n", base.c_str(), senza, con->second,
                        100.0 * (con->second / senza - 1.0));
        }
    }

private:
    std::map<std::string, double> mediane;
};

} // namespace

int main(int argc, char **argv)
{
    // Dates and times converted as on a machine where nobody set TZ.
    ::unsetenv("TZ");
    QCoreApplication app(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    auto manca = [&](const char *opzione) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], opzione, std::strlen(opzione)) == 0)
                return false;
        return true;
    };
    static char ripetizioni[] = "--benchmark_repetitions=5";
    static char alternate[] = "--benchmark_enable_random_interleaving=true";
    static char soloAggregati[] = "--benchmark_report_aggregates_only=true";
    if (manca("--benchmark_repetitions"))
        args.push_back(ripetizioni);
    if (manca("--benchmark_enable_random_interleaving"))
        args.push_back(alternate);
    if (manca("--benchmark_report_aggregates_only"))
        args.push_back(soloAggregati);
    int n = int(args.size());
    args.push_back(nullptr);

    for (bool giornale : {false, true}) {
        const std::string variante = giornale ? "/con_giornale" : "/senza_giornale";
        benchmark::RegisterBenchmark(("Archiviazione300/tabelle_aperte" + variante).c_str(), archiviaTabelleAperte, giornale)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark(("Archiviazione300/come_la_stampa" + variante).c_str(), archiviaComeLaStampa, giornale)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark(("EliminaSerie20/archivio_100000" + variante).c_str(), eliminaSerie, giornale)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    archiviazione();
    eliminazione();
    Confronto confronto;
    benchmark::RunSpecifiedBenchmarks(&confronto);
    benchmark::Shutdown();
    return 0;
}
