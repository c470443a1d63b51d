// The session over a 100,000-row table shaped like archcambiali (the 43
// fields of the bill record and the 7 status fields): opening it and
// building its two tags, against the raw read of the file; seeks; a filtered
// scan; the grid's reads.
#include "platform/table/session.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

using namespace tbl;
using text::Decimal;

namespace {

constexpr int kRows = 100000;

Schema archcambiali()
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

QString debtorName(int i) { return QStringLiteral("DEBITORE %1 SRL").arg(i, 5, 10, QLatin1Char('0')); }

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Schema schema = archcambiali();

    Fixture()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("archcambiali.dbf"));
        auto f = DbfFile::create(path, schema);
        std::mt19937 rng(42);
        const QDateTime run(QDate(2023, 1, 1), QTime(9, 0));
        for (int r = 0; r < kRows; ++r) {
            Record rec;
            rec.reserve(schema.size());
            for (int i = 0; i < schema.size(); ++i)
                rec.append(DbfFile::emptyValue(schema.at(i)));
            const int series = r / 12;
            const int debtor = int(rng() % 5000);
            rec[0] = QStringLiteral("FIRMATARIO %1").arg(series % 300);
            rec[8] = QStringLiteral("BENEFICIARIO %1").arg(series % 40);
            rec[9] = QDate(2023, 1, 31).addMonths(r % 12).addDays(int(rng() % 3));
            rec[10] = QStringLiteral("MILANO, 01/01/2023");
            rec[11] = Decimal::fromUnits(100000 + (rng() % 900000), 2);
            rec[12] = QStringLiteral("MILLE/00-----------");
            rec[13] = QStringLiteral("BANCA %1").arg(series % 25);
            rec[18] = (r % 7 == 0 ? QStringLiteral("  ") : QString()) + debtorName(debtor).toLower();
            rec[19] = QStringLiteral("RSSMRA80A01F205X");
            rec[20] = QStringLiteral("VIA ROMA %1").arg(debtor);
            rec[22] = QStringLiteral("MILANO");
            rec[25] = Decimal((r % 12) + 1);
            rec[29] = run.addSecs(series * 60);
            rec[36] = QStringLiteral("1.000,00");
            rec[43] = bool(rng() % 2);
            rec[48] = (r % 97) == 0;
            f->append(rec);
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void addTags(Cursor &c)
{
    c.addTag(QStringLiteral("wizard_1"), QStringLiteral("LEFT(beneficiar,40)+DTOS(scadenza)"));
    c.addTag(QStringLiteral("nomedeb"), QStringLiteral("UPPER(ALLTRIM(deb_nome))"));
}

// The raw read: open the file and decode every field of every record.
void BM_RawRead(benchmark::State &state)
{
    Fixture &fx = fixture();
    for (auto _ : state) {
        auto f = DbfFile::open(fx.path, {.lock = LockMode::Shared, .readOnly = true});
        const int n = f->recordCount();
        for (int r = 1; r <= n; ++r)
            benchmark::DoNotOptimize(f->read(r));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// Only the open of the file layer (it loads the file).
void BM_RawOpen(benchmark::State &state)
{
    Fixture &fx = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DbfFile::open(fx.path, {.lock = LockMode::Shared, .readOnly = true}));
}
BENCHMARK(BM_RawOpen)->Unit(benchmark::kMillisecond);

void BM_OpenAndBuildBothTags(benchmark::State &state)
{
    Fixture &fx = fixture();
    Session s;
    for (auto _ : state) {
        Cursor &c = s.open(fx.path, QStringLiteral("archcambiali"), OpenMode::Exclusive);
        addTags(c);
        s.close(QStringLiteral("archcambiali"));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenAndBuildBothTags)->Unit(benchmark::kMillisecond);

void BM_BuildOneTag(benchmark::State &state)
{
    Fixture &fx = fixture();
    Session s;
    Cursor &c = s.open(fx.path, QStringLiteral("archcambiali"), OpenMode::Shared);
    const QString key = state.range(0) == 0 ? QStringLiteral("LEFT(beneficiar,40)+DTOS(scadenza)")
                                            : QStringLiteral("UPPER(ALLTRIM(deb_nome))");
    for (auto _ : state)
        c.addTag(QStringLiteral("t"), key);
    state.SetLabel(key.toStdString());
}
BENCHMARK(BM_BuildOneTag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Open {
    Session s;
    Cursor *c;
    Open()
    {
        c = &s.open(fixture().path, QStringLiteral("archcambiali"), OpenMode::Shared);
        addTags(*c);
    }
};

Open &opened()
{
    static Open o;
    return o;
}

void BM_SeekPrefix(benchmark::State &state)
{
    Cursor &c = *opened().c;
    opened().s.settings().exact = false;
    c.setOrder(QStringLiteral("nomedeb"));
    std::mt19937 rng(7);
    int hits = 0;
    for (auto _ : state) {
        const QString probe = debtorName(int(rng() % 5000)).left(13);   // "DEBITORE 0123"
        hits += c.seek(probe, SeekMode::Prefix);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SeekPrefix)->Unit(benchmark::kMicrosecond);

void BM_SeekExact(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.setOrder(QStringLiteral("nomedeb"));
    std::mt19937 rng(8);
    int hits = 0;
    for (auto _ : state)
        hits += c.seek(debtorName(int(rng() % 5000)), SeekMode::Exact);
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SeekExact)->Unit(benchmark::kMicrosecond);

// A filter over every row (the archive window's series filter), counted
// afresh each time: one pass evaluating the predicate on all 100,000 rows.
void BM_FilterCount(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.clearOrder();
    const QString benef = QStringLiteral("BENEFICIARIO 7");
    const QDateTime run = QDateTime(QDate(2023, 1, 1), QTime(9, 0)).addSecs(1007 * 60);
    c.setFilter([benef, run](const RowView &r) {
        return r[8].toText() == benef && r[29].toDateTime() == run;
    });
    int n = 0;
    for (auto _ : state) {
        c.refresh();
        n = c.count();
    }
    state.counters["rows"] = n;
    c.clearFilter();
}
BENCHMARK(BM_FilterCount)->Unit(benchmark::kMillisecond);

// The same filter walked by scan() without the cached rows (a loop that
// writes as it goes never has them).
void BM_FilterScan(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.clearOrder();
    c.setFilter([](const RowView &r) { return r[QStringLiteral("inpresent")].toBool(); });
    int n = 0;
    for (auto _ : state) {
        c.refresh();
        n = 0;
        c.scan([&] { ++n; return true; });
    }
    state.counters["rows"] = n;
    c.clearFilter();
}
BENCHMARK(BM_FilterScan)->Unit(benchmark::kMillisecond);

// What a grid does to paint a screen: the visible rows (cached) and 30 rows
// of 13 columns.
void BM_GridPage(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.setOrder(QStringLiteral("nomedeb"));
    const int cols[] = {8, 9, 11, 18, 19, 14, 43, 44, 45, 46, 47, 48, 49};
    int top = 0;
    for (auto _ : state) {
        const std::vector<int> &rows = c.visibleRows();
        top = (top + 997) % int(rows.size() - 30);
        for (int i = 0; i < 30; ++i)
            for (int f : cols)
                benchmark::DoNotOptimize(c.valueAt(rows[size_t(top + i)], f));
    }
}
BENCHMARK(BM_GridPage)->Unit(benchmark::kMicrosecond);

// visibleRecnos() copies the cached rows.
void BM_VisibleRecnosCopy(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.setOrder(QStringLiteral("nomedeb"));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.visibleRecnos());
}
BENCHMARK(BM_VisibleRecnosCopy)->Unit(benchmark::kMicrosecond);

// A changed key with both tags kept current (buffered, as the windows work).
void BM_SetKeyField(benchmark::State &state)
{
    Cursor &c = *opened().c;
    c.setBuffering(Buffering::Table);
    std::mt19937 rng(9);
    for (auto _ : state) {
        c.go(1 + int(rng() % kRows));
        c.set(QStringLiteral("deb_nome"), debtorName(int(rng() % 5000)));
    }
    c.setBuffering(Buffering::None);   // writes them: not timed in earnest
}
BENCHMARK(BM_SetKeyField)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
