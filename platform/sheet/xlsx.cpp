// XLSX and XLSM through libxlsxwriter in constant-memory mode: each row goes to
// disk as soon as the next one starts, so memory stays flat however many rows.
// libxlsxwriter marks the workbook macro-enabled only when it carries a macro
// project; an XLSM without one still needs that content type, or spreadsheet
// programs refuse the extension, so it is set afterwards in [Content_Types].xml.
#include "platform/sheet/writers.h"

#include <QFile>

#include <xlsxwriter.h>
#include <zip.h>

#include <memory>
#include <string>

namespace sheet::detail {

namespace {

const char kFoglioNormale[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char kFoglioMacro[] = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";

[[noreturn]] void fallito(lxw_error e)
{
    throw SheetError(QStringLiteral("errore di scrittura (%1).").arg(QString::fromUtf8(lxw_strerror(e))));
}

void abilitaMacro(const QString &path)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!z)
        throw SheetError(QStringLiteral("impossibile riaprire il file scritto."));
    std::string tipi;
    const zip_int64_t i = zip_name_locate(z, "[Content_Types].xml", 0);
    zip_stat_t st;
    if (i >= 0 && zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0)) {
            tipi.resize(size_t(st.size));
            if (zip_fread(f, tipi.data(), st.size) != zip_int64_t(st.size))
                tipi.clear();
            zip_fclose(f);
        }
    }
    const size_t at = tipi.find(kFoglioNormale);
    if (at == std::string::npos) {
        zip_discard(z);
        throw SheetError(QStringLiteral("tipo del foglio non trovato nel file scritto."));
    }
    tipi.replace(at, sizeof kFoglioNormale - 1, kFoglioMacro);
    zip_source_t *s = zip_source_buffer(z, tipi.data(), tipi.size(), 0);
    if (!s || zip_file_replace(z, zip_uint64_t(i), s, 0) != 0) {
        if (s)
            zip_source_free(s);
        zip_discard(z);
        throw SheetError(QStringLiteral("impossibile aggiornare il tipo del foglio."));
    }
    if (zip_close(z) != 0) {
        const QString motivo = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        throw SheetError(QStringLiteral("errore di scrittura (%1).").arg(motivo));
    }
}

}  // namespace

void scriviXlsx(const QString &path, bool xlsm, const Tabella &t)
{
    const QByteArray nomeFile = QFile::encodeName(path);
    lxw_workbook_options opzioni{};
    opzioni.constant_memory = LXW_TRUE;
    struct Chiudi { void operator()(lxw_workbook *w) const { if (w) workbook_close(w); } };
    std::unique_ptr<lxw_workbook, Chiudi> wb(workbook_new_opt(nomeFile.constData(), &opzioni));
    if (!wb)
        throw SheetError(QStringLiteral("impossibile creare il file."));
    lxw_worksheet *ws = workbook_add_worksheet(wb.get(), t.foglio.toUtf8().constData());
    lxw_format *numero = workbook_add_format(wb.get());
    format_set_num_format(numero, "0.00");
    lxw_format *data = workbook_add_format(wb.get());
    format_set_num_format(data, "dd/mm/yyyy");

    for (int c = 0; c < t.nomi.size(); ++c)
        if (lxw_error e = worksheet_write_string(ws, 0, lxw_col_t(c), t.nomi[c].toUtf8().constData(), nullptr))
            fallito(e);
    std::vector<Cella> riga;
    lxw_row_t r = 0;
    QByteArray utf8;
    while (t.righe(riga)) {
        ++r;
        for (size_t c = 0; c < riga.size(); ++c) {
            const lxw_col_t col = lxw_col_t(c);
            lxw_error e = LXW_NO_ERROR;
            if (auto *s = std::get_if<QString>(&riga[c])) {
                utf8 = s->toUtf8();
                e = worksheet_write_string(ws, r, col, utf8.constData(), nullptr);
            } else if (auto *d = std::get_if<double>(&riga[c])) {
                e = worksheet_write_number(ws, r, col, *d, numero);
            } else if (auto *g = std::get_if<QDate>(&riga[c])) {
                if (g->isValid())
                    e = worksheet_write_number(ws, r, col, serialeData(*g), data);
            } else if (auto *b = std::get_if<bool>(&riga[c])) {
                e = worksheet_write_boolean(ws, r, col, *b ? 1 : 0, nullptr);
            }
            if (e)
                fallito(e);
        }
    }
    const lxw_error e = workbook_close(wb.release());
    if (e)
        fallito(e);
    if (xlsm)
        abilitaMacro(path);
}

}  // namespace sheet::detail
