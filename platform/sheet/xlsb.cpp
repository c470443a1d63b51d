// XLSB: the binary workbook, BIFF12 records in a zip package.
//
// Invariants of what this writer produces:
// - Parts: [Content_Types].xml, _rels/.rels, xl/workbook.bin, xl/_rels/workbook.bin.rels,
//   xl/styles.bin, xl/worksheets/sheet1.bin; relationship rId1 of the workbook is the
//   sheet, rId2 the styles.
// - A record is its type (one byte below 0x80, else two: low seven bits with the high
//   bit set, then the rest), its payload size (seven bits a byte, high bit = more, at
//   most four bytes), then the payload; integers little-endian, texts XLWideString
//   (32-bit count of UTF-16 units, then the units).
// - Styles: one font, two fills, one border, one style XF, cell XFs 0 general,
//   1 "0.00" (built-in format 2), 2 dd/mm/yyyy (custom format 164), style "Normal".
// - Sheet data: one BrtRowHdr (no column spans) before the cells of each row; texts are
//   inline in their cells (BrtCellSt), so no shared-string table is kept in memory;
//   empty cells are not written. Cells go to a side file while they stream, and the side
//   file joins the package when it is closed.
// - At most 1,048,576 rows (the names' row included) and 16,384 columns.
#include "platform/sheet/binout.h"

#include <QByteArray>

#include <cerrno>

#include <zip.h>

namespace sheet::detail {

namespace {

constexpr uint32_t kXfGenerale = 0, kXfNumero = 1, kXfData = 2;

// One record into a byte buffer: header first, payload after.
struct Record : Byte {
    void testo(const QString &s) { u32(uint32_t(s.size())); for (QChar c : s) u16(c.unicode()); }
};

void intestazione(std::vector<uint8_t> &out, uint32_t tipo, size_t size)
{
    if (tipo < 0x80) {
        out.push_back(uint8_t(tipo));
    } else {
        out.push_back(uint8_t((tipo & 0x7F) | 0x80));
        out.push_back(uint8_t(tipo >> 7));
    }
    do {
        uint8_t v = uint8_t(size & 0x7F);
        size >>= 7;
        if (size)
            v |= 0x80;
        out.push_back(v);
    } while (size);
}

// A part built in memory from whole records.
struct Parte {
    std::vector<uint8_t> b;
    void rec(uint32_t tipo, const Record &r = {})
    {
        intestazione(b, tipo, r.b.size());
        b.insert(b.end(), r.b.begin(), r.b.end());
    }
};

Parte libro(const QString &foglio)
{
    Parte p;
    p.rec(0x83);  // BrtBeginBook
    Record prop;
    prop.u32(0); prop.u32(0); prop.testo(QString());
    p.rec(0x99, prop);  // BrtWbProp: 1900 date system
    p.rec(0x8F);  // BrtBeginBundleShs
    Record sh;
    sh.u32(0); sh.u32(1); sh.testo(QStringLiteral("rId1")); sh.testo(foglio.left(31));
    p.rec(0x9C, sh);  // BrtBundleSh
    p.rec(0x90);
    p.rec(0x84);
    return p;
}

void colore(Record &r) { r.zeri(8); }  // automatic colour

Parte stili()
{
    Parte p;
    p.rec(0x116);  // BrtBeginStyleSheet
    Record n;
    n.u32(1);
    p.rec(0x267, n);  // BrtBeginFmts
    Record fmt;
    fmt.u16(164); fmt.testo(QStringLiteral("dd/mm/yyyy"));
    p.rec(0x2C, fmt);
    p.rec(0x268);
    p.rec(0x263, n);  // BrtBeginFonts
    Record font;
    font.u16(220); font.u16(0); font.u16(400); font.u16(0); font.u8(0); font.u8(2); font.u8(0); font.u8(0);
    colore(font); font.u8(0); font.testo(QStringLiteral("Calibri"));
    p.rec(0x2B, font);
    p.rec(0x264);
    Record due;
    due.u32(2);
    p.rec(0x25B, due);  // BrtBeginFills
    for (uint32_t fls : {0u, 17u}) {
        Record fill;
        fill.u32(fls); colore(fill); colore(fill); fill.u32(0); fill.zeri(40); fill.u32(0);
        p.rec(0x2D, fill);
    }
    p.rec(0x25C);
    p.rec(0x265, n);  // BrtBeginBorders
    Record bordo;
    bordo.u8(0);
    for (int i = 0; i < 5; ++i) { bordo.u8(0); bordo.u8(0); colore(bordo); }
    p.rec(0x2E, bordo);
    p.rec(0x266);
    auto xf = [&](uint16_t parent, uint16_t formato, uint8_t usati) {
        Record x;
        x.u16(parent); x.u16(formato); x.u16(0); x.u16(0); x.u16(0); x.u8(0); x.u8(0);
        x.u16(0x1010);  // bottom aligned, locked
        x.u8(usati); x.u8(0);
        p.rec(0x2F, x);
    };
    p.rec(0x272, n);  // BrtBeginCellStyleXFs
    xf(0xFFFF, 0, 0);
    p.rec(0x273);
    Record tre;
    tre.u32(3);
    p.rec(0x269, tre);  // BrtBeginCellXFs
    xf(0, 0, 0x3F);
    xf(0, 2, 0x3F);    // a cell XF that uses its own attributes says so
    xf(0, 164, 0x3F);
    p.rec(0x26A);
    p.rec(0x26B, n);  // BrtBeginStyles
    Record st;
    st.u32(0); st.u16(1); st.u8(0); st.u8(0xFF); st.testo(QStringLiteral("Normal"));
    p.rec(0x30, st);
    p.rec(0x26C);
    p.rec(0x117);
    return p;
}

const char kTipi[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.bin\" ContentType=\"application/vnd.ms-excel.worksheet\"/>"
    "<Override PartName=\"/xl/styles.bin\" ContentType=\"application/vnd.ms-excel.styles\"/>"
    "</Types>";
const char kRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.bin\"/>"
    "</Relationships>";
const char kRelsLibro[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.bin\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.bin\"/>"
    "</Relationships>";

// Streams the sheet's records into the side file.
class Foglio {
public:
    explicit Foglio(Uscita &o) : o_(o) {}
    void rec(uint32_t tipo, const Record &r)
    {
        h_.clear();
        intestazione(h_, tipo, r.b.size());
        o_.byte(h_.data(), h_.size());
        o_.byte(r.b.data(), r.b.size());
    }
    void riga(uint32_t rw)
    {
        r_.b.clear();
        r_.u32(rw); r_.u32(0); r_.u16(300); r_.u8(0); r_.u8(0); r_.u8(0); r_.u32(0);
        rec(0x00, r_);
    }
    Record &cella(uint32_t col, uint32_t xf)
    {
        r_.b.clear();
        r_.u32(col);
        r_.u32(xf & 0xFFFFFF);
        return r_;
    }

private:
    Uscita &o_;
    std::vector<uint8_t> h_;
    Record r_;
};

// libzip's error on `z` as a SheetError: a full disk said so.
[[noreturn]] void zipFailed(zip_t *z)
{
    const zip_error_t *e = zip_get_error(z);
    if (zip_error_system_type(e) == ZIP_ET_SYS) {
        const int err = zip_error_code_system(e);
        if (err == ENOSPC || err == EDQUOT)
            writeFailed(err);
    }
    throw SheetError(SheetError::Kind::Io, QStringLiteral("errore di scrittura (%1).").arg(QString::fromUtf8(zip_strerror(z))));
}

void aggiungi(zip_t *z, const char *nome, const void *dati, size_t n)
{
    zip_source_t *s = zip_source_buffer(z, dati, n, 0);
    if (!s || zip_file_add(z, nome, s, ZIP_FL_OVERWRITE) < 0) {
        if (s)
            zip_source_free(s);
        zipFailed(z);
    }
}

}  // namespace

void writeXlsb(const QString &path, const Table &t)
{
    const FileLaterale laterale(path);
    {
        Uscita o(laterale.path);
        Foglio f(o);
        Record vuoto;
        f.rec(0x81, vuoto);  // BrtBeginSheet
        f.rec(0x91, vuoto);  // BrtBeginSheetData
        f.riga(0);
        for (int c = 0; c < t.names.size(); ++c) {
            Record &r = f.cella(uint32_t(c), kXfGenerale);
            r.testo(t.names[c]);
            f.rec(0x06, r);
        }
        std::vector<Cell> riga;
        uint32_t rw = 0;
        while (t.rows(riga)) {
            if (++rw >= 1048576)
                throw SheetError(SheetError::Kind::TooMany, QStringLiteral("un foglio contiene al massimo 1.048.575 righe di dati."));
            f.riga(rw);
            for (size_t c = 0; c < riga.size(); ++c) {
                const uint32_t col = uint32_t(c);
                if (auto *s = std::get_if<QString>(&riga[c])) {
                    if (!s->isEmpty()) {
                        Record &r = f.cella(col, kXfGenerale);
                        r.testo(*s);
                        f.rec(0x06, r);  // BrtCellSt
                    }
                } else if (auto *d = std::get_if<double>(&riga[c])) {
                    Record &r = f.cella(col, kXfNumero);
                    r.f64(*d);
                    f.rec(0x05, r);  // BrtCellReal
                } else if (auto *g = std::get_if<QDate>(&riga[c])) {
                    if (g->isValid()) {
                        Record &r = f.cella(col, kXfData);
                        r.f64(dateSerial(*g));
                        f.rec(0x05, r);
                    }
                } else if (auto *b = std::get_if<bool>(&riga[c])) {
                    Record &r = f.cella(col, kXfGenerale);
                    r.u8(*b ? 1 : 0);
                    f.rec(0x04, r);  // BrtCellBool
                }
            }
        }
        f.rec(0x92, vuoto);
        f.rec(0x82, vuoto);
        o.chiudi();
    }

    const Parte wb = libro(t.sheetName);
    const Parte st = stili();
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        if (errno == ENOSPC || errno == EDQUOT)
            writeFailed(errno);
        throw SheetError(SheetError::Kind::Io, QStringLiteral("impossibile creare il file."));
    }
    try {
        aggiungi(z, "[Content_Types].xml", kTipi, sizeof kTipi - 1);
        aggiungi(z, "_rels/.rels", kRels, sizeof kRels - 1);
        aggiungi(z, "xl/workbook.bin", wb.b.data(), wb.b.size());
        aggiungi(z, "xl/_rels/workbook.bin.rels", kRelsLibro, sizeof kRelsLibro - 1);
        aggiungi(z, "xl/styles.bin", st.b.data(), st.b.size());
        zip_source_t *s = zip_source_file(z, QFile::encodeName(laterale.path).constData(), 0, -1);
        zip_int64_t i = s ? zip_file_add(z, "xl/worksheets/sheet1.bin", s, ZIP_FL_OVERWRITE) : -1;
        if (i < 0) {
            if (s)
                zip_source_free(s);
            zipFailed(z);
        }
        // The cells are most of the file: the fastest deflate level keeps the
        // export quick at little cost in size.
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
    } catch (...) {
        zip_discard(z);
        throw;
    }
    if (zip_close(z) != 0) {
        try {
            zipFailed(z);
        } catch (...) {
            zip_discard(z);
            throw;
        }
    }
}

}  // namespace sheet::detail
