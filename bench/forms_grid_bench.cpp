// The grid of the search window over a 100,000-row archive: opening it (the
// model, the view and the first page painted), refreshing it, jumping to the
// last row, scrolling a page, and showing a new order. The grid keeps only
// the record numbers and reads each value when it paints it.
#include "bench_archive.h"
#include "platform/forms/grid.h"
#include "platform/forms/window.h"
#include "platform/table/dbf.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

using namespace tbl;
using text::Decimal;
using text::Value;

namespace {

// Times the search grid on generated data, with each benchmark painting into a pixmap so that the
// cost of drawing is counted. Archive writes the table once and opens it with one cursor. The
// benchmarks move, reorder or filter a cursor, then have the grid that openGrid() built refresh
// and paint itself. Archive's cursor is shared, so its position and order carry over from one
// benchmark to the next, and they reset what they depend on. BM_GridFilter, registered last, works
// on an archive and session of its own and leaves no forms session set when it ends.
constexpr int kRows = 100000;

// `field` must name a field of the table shown, while `title` is decoded as UTF-8 and is only the
// heading.
struct Column {
    const char *title;
    const char *field;
    int width;
};

// The search window's columns.
const Column kColumns[] = {
    {"Beneficiario", "beneficiar", 160}, {"Scadenza", "scadenza", 75},   {"Importo", "imp_cifre", 62},
    {"Debitore", "deb_nome", 160},       {"Banca Incasso", "bancainca", 160}, {"Data Pres.", "datapresen", 74},
    {"Pres.", "presentato", 31},         {"Incas.", "incasso", 34},      {"Prot.", "protesto", 31},
    {"Cod. Banca", "cod_domi", 110},     {"Data Emiss.", "dataemis", 75}, {"Cod. Beneficiario", "cod_bene", 110},
    {"Cod. Debitore", "cod_debi", 110},
};

// The order here is the order in which Archive passes the values to append(): a field added or
// moved needs the same change there. The last two fields are not among the grid's columns.
Schema schema()
{
    return Schema{FieldDef::text("beneficiar", 50), FieldDef::date("scadenza"),
                  FieldDef::number("imp_cifre", 10, 2), FieldDef::text("deb_nome", 70),
                  FieldDef::text("bancainca", 50), FieldDef::date("datapresen"),
                  FieldDef::logical("presentato"), FieldDef::logical("incasso"),
                  FieldDef::logical("protesto"), FieldDef::text("cod_domi", 20),
                  FieldDef::date("dataemis"), FieldDef::text("cod_bene", 20),
                  FieldDef::text("cod_debi", 20), FieldDef::text("deb_ind", 50),
                  FieldDef::text("deb_citta", 50)};
}

// Members are destroyed in reverse order, so `dir` stays first: the session goes before the folder
// that holds its table is removed. `cursor` points at an object obtained from the session and is
// not owned here.
struct Archive {
    QTemporaryDir dir;
    Session session;
    Cursor *cursor = nullptr;

    Archive()
    {
        session.settings().defaultFolder = dir.path();
        forms::setSession(&session);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("archcambiali.dbf"));
        {
            // `f` lives only in this block, so the file object is gone before the session opens
            // the same table exclusively.
            auto f = DbfFile::create(path, schema());
            // The fixed seed gives the same debtors and amounts in every run, which keeps timings
            // comparable.
            std::mt19937 rng(7);
            for (int r = 0; r < kRows; ++r) {
                const int debtor = int(rng() % 5000);
                // `r / 12 % 40` is (r / 12) % 40, so twelve rows in a row share a beneficiary. Row
                // 500 gives 41 % 40, BENEFICIARIO 1, due 8 months after 31 January 2023:
                // addMonths() cuts the day to 30 September. Being a multiple of 5, it also has a
                // bank and a presentation date. Debtor numbers are padded to five digits in the
                // name, so text order is also number order.
                f->append({Value(QStringLiteral("BENEFICIARIO %1").arg(r / 12 % 40)),
                           Value(QDate(2023, 1, 31).addMonths(r % 12)),
                           Value(Decimal::fromUnits(100000 + (rng() % 900000), 2)),
                           Value(QStringLiteral("DEBITORE %1 SRL").arg(debtor, 5, 10, QLatin1Char('0'))),
                           Value(r % 5 == 0 ? QStringLiteral("BANCA POPOLARE") : QString()),
                           Value(r % 5 == 0 ? QDate(2023, 3, 1) : QDate()), Value(r % 5 == 0), Value(r % 3 == 0),
                           Value(r % 97 == 0), Value(QStringLiteral("B%1").arg(r % 25)), Value(QDate(2023, 1, 1)),
                           Value(QStringLiteral("BEN%1").arg(r / 12 % 40)), Value(QStringLiteral("D%1").arg(debtor)),
                           Value(QStringLiteral("VIA ROMA %1").arg(debtor)), Value(QStringLiteral("MILANO"))});
            }
        }
        cursor = &session.open(QStringLiteral("archcambiali"), {}, OpenMode::Exclusive);
        // The tag is only defined here; BM_GridNewOrder selects it by this name.
        cursor->addTag(QStringLiteral("nomedeb"), QStringLiteral("UPPER(ALLTRIM(deb_nome))"));
    }
    ~Archive() { forms::setSession(nullptr); }
};

// Built at the first call and kept for the whole process, because the library may call a benchmark
// function several times while it settles the iteration count, and 100,000 rows would be written
// again each time.
Archive &archive()
{
    static Archive *a = new Archive;
    return *a;
}

// `grid` is a plain pointer to a grid made inside `window`: use it only while the window lives.
struct Shown {
    std::unique_ptr<forms::Window> window;
    forms::Grid *grid = nullptr;
};

Shown openGrid(const QString &source = QStringLiteral("archcambiali"))
{
    Shown s;
    s.window = std::make_unique<forms::Window>(nullptr, QStringLiteral("archextra"), QStringLiteral("Ricerche"));
    s.window->resize(1100, 600);
    s.grid = new forms::Grid(s.window.get(), QStringLiteral("Grid1"));
    s.grid->setGeometry(0, 0, 1100, 600);
    s.grid->setRecordSource(source);
    for (const Column &c : kColumns)
        s.grid->addColumn(QString::fromUtf8(c.title), QString::fromLatin1(c.field), c.width);
    s.grid->setFontSizes(9, 10);
    s.grid->refresh();
    s.window->show();
    // grab() paints at once, with no event loop needed; show() alone would leave the painting to
    // later events, outside the measured time.
    s.grid->viewport()->grab();   // the first page painted
    return s;
}

void BM_GridOpen(benchmark::State &state)
{
    Archive &a = archive();
    // The cursor may come from another benchmark with an order and a position, so it is put back
    // to the first record in natural order before timing.
    a.cursor->clearOrder();
    a.cursor->clearFilter();
    a.cursor->goTop();
    for (auto _ : state) {
        Shown s = openGrid();
        benchmark::DoNotOptimize(s.grid->model()->rowCount());
        // Closing the window, and the events this leaves behind, stay out of the measured time and
        // out of the next iteration.
        state.PauseTiming();
        s.window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_GridOpen)->Unit(benchmark::kMillisecond);

void BM_GridRefreshUnchanged(benchmark::State &state)
{
    Archive &a = archive();
    a.cursor->clearOrder();
    a.cursor->goTop();
    Shown s = openGrid();
    for (auto _ : state) {
        s.grid->refresh();
        s.grid->viewport()->grab();
    }
}
BENCHMARK(BM_GridRefreshUnchanged)->Unit(benchmark::kMillisecond);

// Goes to the bottom and the top in turn, since a second goBottom() would find the cursor already
// there. The time reported is therefore the mean of both jumps.
void BM_GridJumpToLastRow(benchmark::State &state)
{
    Archive &a = archive();
    a.cursor->clearOrder();
    Shown s = openGrid();
    bool bottom = false;
    for (auto _ : state) {
        bottom ? a.cursor->goTop() : a.cursor->goBottom();
        bottom = !bottom;
        s.grid->refresh();
        s.grid->viewport()->grab();
    }
}
BENCHMARK(BM_GridJumpToLastRow)->Unit(benchmark::kMillisecond);

void BM_GridScrollPage(benchmark::State &state)
{
    Archive &a = archive();
    a.cursor->clearOrder();
    a.cursor->goTop();
    Shown s = openGrid();
    QScrollBar *bar = s.grid->verticalScrollBar();
    int pos = 0;
    for (auto _ : state) {
        // Wraps round near the end: with a page of 30 and a maximum of 100 the positions are 30,
        // 60, 90, 20. qMax keeps the divisor from being 0 when everything fits on one page.
        pos = (pos + bar->pageStep()) % qMax(1, bar->maximum());
        bar->setValue(pos);
        s.grid->viewport()->grab();
    }
}
BENCHMARK(BM_GridScrollPage)->Unit(benchmark::kMicrosecond);

void BM_GridNewOrder(benchmark::State &state)
{
    Archive &a = archive();
    Shown s = openGrid();
    bool byName = false;
    for (auto _ : state) {
        // The first iteration clears the order and the second sets the tag, so the result averages
        // the two changes.
        byName ? a.cursor->setOrder(QStringLiteral("nomedeb")) : a.cursor->clearOrder();
        byName = !byName;
        a.cursor->goTop();
        s.grid->refresh();
        s.grid->viewport()->grab();
    }
    a.cursor->clearOrder();
}
BENCHMARK(BM_GridNewOrder)->Unit(benchmark::kMillisecond);

// The archive window's way of narrowing the grid, on the whole archive
// (1,265-byte records) in debtor order: a new filter (one beneficiary's
// bills, about one in forty), the grid refreshed and its first page painted.
void BM_GridFilter(benchmark::State &state)
{
    static QTemporaryDir dir;
    static Session *session = nullptr;
    // Written once per process, even if the function runs again for repetitions.
    if (!session) {
        benchdata::writeArchive(QDir(dir.path()).filePath(QStringLiteral("archivio.dbf")), benchdata::archcambiali(),
                                kRows);
        session = new Session;
        session->settings().defaultFolder = dir.path();
    }
    forms::setSession(session);
    Cursor &c = session->use(QStringLiteral("archivio"), {}, OpenMode::Exclusive);
    c.addTag(QStringLiteral("nomedeb"), QStringLiteral("UPPER(ALLTRIM(deb_nome))"));
    c.setOrder(QStringLiteral("nomedeb"));
    c.clearFilter();
    c.goTop();
    Shown s = openGrid(QStringLiteral("archivio"));
    // Looked up once, so that the filter reads the field by number instead of searching its name
    // for each row.
    const int benef = c.fieldIndex(QStringLiteral("beneficiar"));
    std::vector<double> times;
    int i = 0, shown = 0;
    for (auto _ : state) {
        const QString who = QStringLiteral("BENEFICIARIO %1").arg(i++ % 40);
        const auto t0 = std::chrono::steady_clock::now();
        // `who` is captured by value because the filter stays set after this iteration's string is
        // gone. The 40 iterations ask for numbers 0 to 39 once each.
        c.setFilter([benef, who](const RowView &r) { return r[benef].toText() == who; });
        c.goTop();
        s.grid->refresh();
        s.grid->viewport()->grab();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // The library takes seconds here, and uses the value because of UseManualTime() below.
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        shown = s.grid->model()->rowCount();
    }
    std::sort(times.begin(), times.end());
    // With 40 sorted times this is the one at index 20, the upper of the two middle ones. The
    // fixed iteration count keeps the list from being empty.
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["rows"] = shown;
    // The window goes first, while the cursor and session its grid was opened on are still in
    // place.
    s.window.reset();
    c.clearFilter();
    forms::setSession(nullptr);
}
BENCHMARK(BM_GridFilter)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

// Widgets need a QApplication, which the library's stock main does not create.
int main(int argc, char **argv) { return benchdata::runWithApplication(argc, argv); }
