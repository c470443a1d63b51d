// XLSX and XLSM through libxlsxwriter in constant-memory mode: each row goes to
// disk as soon as the next one starts, so memory stays flat however many rows.
// libxlsxwriter marks the workbook macro-enabled only when it carries a macro
// project; an XLSM without one still needs that content type, or spreadsheet
// programs refuse the extension, so it is set afterwards in [Content_Types].xml.
// libxlsxwriter does not notice a failed write into its temporary files (a full
// disk): it then packs the cut parts and reports success. Every XML part of the
// package is therefore read back and must end with its root element's end tag.
// Its errors do not say why a write failed: a full disk is told by the system's
// error of the failed call, or by the disks it writes on having no room left.
#include "platform/sheet/writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/statvfs.h>

namespace sheet::detail {

namespace {

const char kFoglioNormale[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char kFoglioMacro[] = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";

// Room left for us on the disk of `folder`, below which a write that failed
// is taken for a write that found the disk full.
constexpr unsigned long long kNoRoom = 64 * 1024;

bool noRoom(const QString &folder)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return (unsigned long long)st.f_bavail * st.f_frsize < kNoRoom;
}

// The disks libxlsxwriter writes on: its scratch files' (the C library's
// temporary folder) and the package's.
bool diskFull(const QString &path, int err)
{
    return err == ENOSPC || err == EDQUOT || noRoom(QFileInfo(path).absolutePath())
           || noRoom(QString::fromLocal8Bit(P_tmpdir));
}

[[noreturn]] void failed(const QString &path, int err, const QString &reason)
{
    if (diskFull(path, err))
        throw SheetError(SheetError::Kind::DiskFull, QStringLiteral("errore di scrittura (il disco è pieno)."));
    throw SheetError(SheetError::Kind::Io, QStringLiteral("errore di scrittura (%1).").arg(reason));
}

[[noreturn]] void failed(const QString &path, lxw_error e, int err)
{
    failed(path, err, QString::fromUtf8(lxw_strerror(e)));
}

// True when `xml` (its start and its last bytes) closes the root element it opens.
bool chiusa(const std::string &inizio, const std::string &fine)
{
    size_t i = inizio.find('<');
    while (i != std::string::npos && i + 1 < inizio.size() && (inizio[i + 1] == '?' || inizio[i + 1] == '!'))
        i = inizio.find('<', i + 1);
    if (i == std::string::npos)
        return false;
    const size_t j = inizio.find_first_of(" \t\r\n/>", i + 1);
    if (j == std::string::npos)
        return false;
    const std::string chiusura = "</" + inizio.substr(i + 1, j - i - 1) + ">";
    size_t k = fine.find_last_not_of(" \t\r\n");
    return k != std::string::npos && k + 1 >= chiusura.size() &&
           fine.compare(k + 1 - chiusura.size(), chiusura.size(), chiusura) == 0;
}

void verificaParti(const QString &path, int written)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        failed(path, written, QStringLiteral("il file scritto è incompleto"));
    bool integre = true;
    std::vector<char> blocco(1 << 20);
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && integre; ++i) {
        const std::string nome = zip_get_name(z, zip_uint64_t(i), 0);
        if (nome.size() < 4 || (nome.compare(nome.size() - 4, 4, ".xml") != 0 && nome.compare(nome.size() - 5, 5, ".rels") != 0))
            continue;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            integre = false;
            break;
        }
        std::string inizio, fine;
        for (zip_int64_t letti; (letti = zip_fread(f, blocco.data(), blocco.size())) > 0;) {
            if (inizio.size() < 512)
                inizio.append(blocco.data(), size_t(std::min<zip_int64_t>(letti, 512)));
            fine.append(blocco.data() + std::max<zip_int64_t>(0, letti - 256), blocco.data() + letti);
            if (fine.size() > 256)
                fine.erase(0, fine.size() - 256);
        }
        zip_fclose(f);
        integre = chiusa(inizio, fine);
    }
    zip_discard(z);
    if (!integre)
        failed(path, written, QStringLiteral("il file scritto è incompleto"));
}

void abilitaMacro(const QString &path)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!z)
        throw SheetError(SheetError::Kind::Io, QStringLiteral("impossibile riaprire il file scritto."));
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
        throw SheetError(SheetError::Kind::Io, QStringLiteral("tipo del foglio non trovato nel file scritto."));
    }
    tipi.replace(at, sizeof kFoglioNormale - 1, kFoglioMacro);
    zip_source_t *s = zip_source_buffer(z, tipi.data(), tipi.size(), 0);
    if (!s || zip_file_replace(z, zip_uint64_t(i), s, 0) != 0) {
        if (s)
            zip_source_free(s);
        zip_discard(z);
        throw SheetError(SheetError::Kind::Io, QStringLiteral("impossibile aggiornare il tipo del foglio."));
    }
    errno = 0;
    if (zip_close(z) != 0) {
        const zip_error_t *ze = zip_get_error(z);
        const int e = zip_error_system_type(ze) == ZIP_ET_SYS ? zip_error_code_system(ze) : errno;
        const QString motivo = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        failed(path, e, motivo);
    }
}

}  // namespace

void writeXlsx(const QString &path, bool xlsm, const Table &t)
{
    const QByteArray nomeFile = QFile::encodeName(path);
    lxw_workbook_options opzioni{};
    opzioni.constant_memory = LXW_TRUE;
    struct Chiudi { void operator()(lxw_workbook *w) const { if (w) workbook_close(w); } };
    std::unique_ptr<lxw_workbook, Chiudi> wb(workbook_new_opt(nomeFile.constData(), &opzioni));
    if (!wb)
        failed(path, errno, QStringLiteral("impossibile creare il file"));
    lxw_worksheet *ws = workbook_add_worksheet(wb.get(), t.sheetName.toUtf8().constData());
    lxw_format *numero = workbook_add_format(wb.get());
    format_set_num_format(numero, "0.00");
    lxw_format *data = workbook_add_format(wb.get());
    format_set_num_format(data, "dd/mm/yyyy");

    errno = 0;
    for (int c = 0; c < t.names.size(); ++c)
        if (lxw_error e = worksheet_write_string(ws, 0, lxw_col_t(c), t.names[c].toUtf8().constData(), nullptr))
            failed(path, e, errno);
    std::vector<Cell> riga;
    lxw_row_t r = 0;
    QByteArray utf8;
    while (t.rows(riga)) {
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
                    e = worksheet_write_number(ws, r, col, dateSerial(*g), data);
            } else if (auto *b = std::get_if<bool>(&riga[c])) {
                e = worksheet_write_boolean(ws, r, col, *b ? 1 : 0, nullptr);
            }
            if (e)
                failed(path, e, errno);
        }
    }
    const lxw_error e = workbook_close(wb.release());
    // What the C library said of the last write that failed, if one did.
    const int written = errno;
    if (e)
        failed(path, e, written);
    verificaParti(path, written);
    if (xlsm)
        abilitaMacro(path);
}

}  // namespace sheet::detail
