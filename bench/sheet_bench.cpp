// Spreadsheet export speed: rows like the archive search's 13 columns, written
// through sheet::write to each type, beside libxlsxwriter alone writing the same
// cells (the floor for XLSX/XLSM). Peak memory (max RSS) is reported per run; run
// one benchmark per process (--benchmark_filter) to read each one's own peak.
// Goals: XLSX/XLSM within 1.2x of libxlsxwriter alone, XLSB 100,000 rows under 1 s,
// XLS 65,000 rows under 0.5 s. bench/sheet_bench_openpyxl.py writes the same rows
// with openpyxl for comparison.
#include "platform/sheet/sheet.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <sys/resource.h>

namespace {

using namespace sheet;

// Generates rows of 13 cells and times how long they take to become a spreadsheet file, through
// sheet::write and through libxlsxwriter directly. The columns here set the titles and types, and
// riga() fills its cells by the same positions, so the two must change together. righe() turns
// riga() into a source that esporta() hands to the writer, while the libxlsxwriter benchmark calls
// riga() itself. Both finish with picco(), which records the memory peak.
const std::vector<Column> &colonne()
{
    static const std::vector<Column> c = {
        {QStringLiteral("Beneficiario"), CellType::Text}, {QStringLiteral("Scadenza"), CellType::Date},
        {QStringLiteral("Importo"), CellType::Number},     {QStringLiteral("Debitore"), CellType::Text},
        {QStringLiteral("Banca Incasso"), CellType::Text}, {QStringLiteral("Data Pres."), CellType::Date},
        {QStringLiteral("Pres."), CellType::Logical},       {QStringLiteral("Incas."), CellType::Logical},
        {QStringLiteral("Prot."), CellType::Logical},       {QStringLiteral("Cod. Banca"), CellType::Text},
        {QStringLiteral("Data Emiss."), CellType::Date},   {QStringLiteral("Cod. Beneficiario"), CellType::Text},
        {QStringLiteral("Cod. Debitore"), CellType::Text}};
    return c;
}

// Row i of the fixture: a few hundred debtors and banks, a code per row.
void riga(qint64 i, std::vector<Cell> &r)
{
    // The vector may be reused from row to row; all 13 cells are assigned below, so nothing of the
    // previous row remains. Row 3, for example, has the date 3 February 2012, the amount 3.5, no
    // presentation date, and true in the first two logical cells.
    r.resize(13);
    r[0] = QStringLiteral("Società Beneficiaria S.r.l.");
    r[1] = QDate(2012, 1, 31).addDays(i % 1500);
    r[2] = double(i % 100000) + 0.5;
    r[3] = QStringLiteral("Debitore Niccolò n. %1").arg(i % 700);
    r[4] = QStringLiteral("Banca di Forlì filiale %1").arg(i % 90);
    // Every third row has no date here. Both branches are spelled as Cell because the conditional
    // needs a single type.
    r[5] = (i % 3) ? Cell(QDate(2012, 3, 1).addDays(i % 400)) : Cell();
    // Without the cast the remainder would be a 64-bit integer, not a logical value.
    r[6] = bool(i % 2);
    r[7] = bool(i % 3 == 0);
    r[8] = false;
    r[9] = QStringLiteral("B%1").arg(i % 90);
    r[10] = QDate(2011, 12, 1).addDays(i % 300);
    r[11] = QStringLiteral("BEN01");
    // Padded to seven digits, 42 becomes D0000042. Unlike the debtor and bank names, which repeat
    // after 700 and 90 rows, this text is different in each row.
    r[12] = QStringLiteral("D%1").arg(i, 7, 10, QLatin1Char('0'));
}

// The source returns false once `n` rows are out, at the first call if `n` is 0. The counter is
// shared, so copies of the source advance together and a used one cannot start over: each export
// needs a new one.
Rows righe(qint64 n)
{
    auto i = std::make_shared<qint64>(0);
    return [n, i](std::vector<Cell> &r) {
        if (*i >= n)
            return false;
        riga((*i)++, r);
        return true;
    };
}

void picco(benchmark::State &state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in KiB, so 51200 reads as 50. It is the highest value since the
    // process started and never goes down.
    state.counters["maxrss_MB"] = double(u.ru_maxrss) / 1024.0;
}

void esporta(benchmark::State &state, Format f, const char *estensione)
{
    QTemporaryDir dir;
    const qint64 n = state.range(0);
    const QString file = dir.filePath(QStringLiteral("bench.") + QLatin1String(estensione));
    for (auto _ : state) {
        try {
            // Each iteration overwrites the same file with a fresh source. `n` goes in twice, as
            // the source's limit and as the row count given to the writer.
            write(file, f, QStringLiteral("Sheet1"), colonne(), righe(n), n);
        } catch (const SheetError &e) {
            state.SkipWithError(e.what());
        }
    }
    state.counters["rows"] = double(n);
    // Size of the last file written, in millions of bytes, read while `dir` still exists: its
    // destructor deletes the folder.
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
    picco(state);
}

void BM_Xlsx(benchmark::State &s) { esporta(s, Format::Xlsx, "xlsx"); }
void BM_Xlsm(benchmark::State &s) { esporta(s, Format::Xlsm, "xlsm"); }
void BM_Xlsb(benchmark::State &s) { esporta(s, Format::Xlsb, "xlsb"); }
void BM_Xls(benchmark::State &s) { esporta(s, Format::Xls, "xls"); }

// The floor: libxlsxwriter alone, constant memory, the same cells from the same rows.
void BM_LibxlsxwriterSolo(benchmark::State &state)
{
    QTemporaryDir dir;
    const qint64 n = state.range(0);
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("solo.xlsx")));
    for (auto _ : state) {
        lxw_workbook_options o{};
        // In this mode the library holds only the current row, so cells must be written in row
        // order, as the loops below do.
        o.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(file.constData(), &o);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
        lxw_format *num = workbook_add_format(wb);
        format_set_num_format(num, "0.00");
        lxw_format *dat = workbook_add_format(wb);
        format_set_num_format(dat, "dd/mm/yyyy");
        for (size_t c = 0; c < colonne().size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), columnName(colonne()[c].title).toUtf8().constData(), nullptr);
        std::vector<Cell> r;
        for (qint64 i = 0; i < n; ++i) {
            riga(i, r);
            // Row 0 holds the titles, so data row 0 goes to sheet row 1.
            const lxw_row_t rw = lxw_row_t(i + 1);
            // A cell with none of these four types is left unwritten. Dates become the count of
            // days from 30 December 1899, the serial number spreadsheets use: 31 January 2012 is
            // 40939, shown as a date only through the `dat` format.
            for (size_t c = 0; c < r.size(); ++c) {
                if (auto *s = std::get_if<QString>(&r[c]))
                    worksheet_write_string(ws, rw, lxw_col_t(c), s->toUtf8().constData(), nullptr);
                else if (auto *d = std::get_if<double>(&r[c]))
                    worksheet_write_number(ws, rw, lxw_col_t(c), *d, num);
                else if (auto *g = std::get_if<QDate>(&r[c]))
                    worksheet_write_number(ws, rw, lxw_col_t(c), double(QDate(1899, 12, 30).daysTo(*g)), dat);
                else if (auto *b = std::get_if<bool>(&r[c]))
                    worksheet_write_boolean(ws, rw, lxw_col_t(c), *b, nullptr);
            }
        }
        // Closing assembles the file and frees the workbook with its formats, so it belongs inside
        // the timed loop.
        workbook_close(wb);
    }
    state.counters["rows"] = double(n);
    picco(state);
}

BENCHMARK(BM_LibxlsxwriterSolo)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlsx)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlsm)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlsb)->Arg(100000)->Unit(benchmark::kMillisecond);
// An XLS sheet ends at 65,536 rows, titles included, hence the smaller count.
BENCHMARK(BM_Xls)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
