// XLS: a BIFF8 workbook stream inside a compound file (version 3, 512-byte sectors).
//
// Invariants of what this writer produces:
// - The compound file holds one stream, "Workbook", in ordinary sectors 0..S-1 laid end
//   to end; its declared size is at least 4096 bytes (the mini-stream cut-off), shorter
//   streams are padded with zeros after their last EOF record, so no mini stream exists.
// - After the stream: one directory sector (Root Entry, Workbook, two unused entries),
//   then the FAT sectors, then the DIFAT sectors that the header's 109 slots cannot hold.
//   The FAT marks its own sectors FATSECT and the DIFAT's DIFSECT; every chain ends in
//   ENDOFCHAIN.
// - The stream is the globals substream (BOF, code page 1200, WINDOW1, fonts, the one
//   custom number format 164 "dd/mm/yyyy", 15 style XFs, cell XFs 15 general, 16 "0.00",
//   17 date, STYLE Normal, BOUNDSHEET pointing at the sheet's BOF, SST, EOF) followed by
//   the one worksheet substream (BOF, DIMENSIONS, WINDOW2, cells, EOF).
// - Texts are in the SST (each distinct text once) and cells name them by index
//   (LABELSST); no record is longer than 8224 bytes: the SST goes on in CONTINUE
//   records, a string header never splits, and a string's characters that go on in a
//   CONTINUE are preceded there by their option byte again.
// - Cells are written row by row to a side file while the texts are gathered, since the
//   SST must come before the sheet; memory holds only the distinct texts.
// - At most 65,536 rows (the names' row included) and 256 columns.
#include "platform/sheet/binout.h"

#include <QHash>

#include <vector>

namespace sheet::detail {

namespace {

constexpr uint32_t kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                   kDifSect = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
constexpr uint16_t kXfGenerale = 15, kXfNumero = 16, kXfData = 17;
constexpr size_t kMaxRecord = 8224;

bool compressibile(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

void record(Uscita &o, uint16_t tipo, const std::vector<uint8_t> &dati)
{
    o.u16(tipo);
    o.u16(uint16_t(dati.size()));
    o.byte(dati.data(), dati.size());
}

struct Buffer : Byte {
    // Characters of s from `da`, `n` of them, one byte each or UTF-16LE.
    void caratteri(const QString &s, qsizetype da, qsizetype n, bool stretti)
    {
        for (qsizetype i = da; i < da + n; ++i) {
            const char16_t c = s[i].unicode();
            if (stretti)
                u8(uint8_t(c));
            else
                u16(c);
        }
    }
};

// The shared-string table, split into CONTINUE records as it grows.
class Sst {
public:
    Sst(Uscita &o, uint32_t totale, uint32_t distinti) : o_(o), tipo_(0x00FC)
    {
        r_.u32(totale);
        r_.u32(distinti);
    }
    void testo(const QString &s)
    {
        const bool stretti = compressibile(s);
        const size_t larghezza = stretti ? 1 : 2;
        if (spazio() < 3 + larghezza)
            continua();
        r_.u16(uint16_t(s.size()));
        r_.u8(stretti ? 0 : 1);
        qsizetype fatti = 0;
        while (fatti < s.size()) {
            qsizetype n = qsizetype(spazio() / larghezza);
            if (n == 0) {
                continua();
                r_.u8(stretti ? 0 : 1);
                continue;
            }
            n = std::min(n, s.size() - fatti);
            r_.caratteri(s, fatti, n, stretti);
            fatti += n;
        }
    }
    void fine() { record(o_, tipo_, r_.b); }

private:
    size_t spazio() const { return kMaxRecord - r_.b.size(); }
    void continua()
    {
        record(o_, tipo_, r_.b);
        r_.b.clear();
        tipo_ = 0x003C;
    }
    Uscita &o_;
    uint16_t tipo_;
    Buffer r_;
};

void scriviGlobali(Uscita &o, const Table &t, const std::vector<QString> &testi, uint32_t usi,
                   uint64_t &posPuntatore)
{
    Buffer b;
    auto emetti = [&](uint16_t tipo) { record(o, tipo, b.b); b.b.clear(); };
    // BOF: BIFF8, workbook globals.
    b.u16(0x0600); b.u16(0x0005); b.u16(0x0DBB); b.u16(0x07CC); b.u32(0); b.u32(6);
    emetti(0x0809);
    b.u16(1200);  // CODEPAGE: UTF-16
    emetti(0x0042);
    // WINDOW1
    b.u16(0); b.u16(0); b.u16(0x4000); b.u16(0x2000); b.u16(0x0038); b.u16(0); b.u16(0); b.u16(1); b.u16(0x0258);
    emetti(0x003D);
    b.u16(0);  // DATE1904: the 1900 date system
    emetti(0x0022);
    for (int i = 0; i < 4; ++i) {  // FONT: index 4 does not exist in BIFF, 0-3 do
        b.u16(200); b.u16(0); b.u16(0x7FFF); b.u16(400); b.u16(0); b.u8(0); b.u8(0); b.u8(0); b.u8(0);
        b.u8(5); b.u8(0); b.caratteri(QStringLiteral("Arial"), 0, 5, true);
        emetti(0x0031);
    }
    const QString formatoData = QStringLiteral("dd/mm/yyyy");
    b.u16(164); b.u16(uint16_t(formatoData.size())); b.u8(0); b.caratteri(formatoData, 0, formatoData.size(), true);
    emetti(0x041E);  // FORMAT
    auto xf = [&](uint16_t formato, bool stile) {
        b.u16(0); b.u16(formato);
        b.u16(stile ? 0xFFF5 : 0x0001);  // locked; a style XF has no parent
        b.u8(0x20); b.u8(0); b.u8(0);
        b.u8(stile ? 0 : (formato ? 0x04 : 0));  // a cell XF that sets its own number format says so
        b.u32(0); b.u32(0); b.u16(0x20C0);
        emetti(0x00E0);
    };
    for (int i = 0; i < 15; ++i)
        xf(0, true);
    xf(0, false);    // 15
    xf(2, false);    // 16: "0.00"
    xf(164, false);  // 17: dd/mm/yyyy
    b.u16(0x8000); b.u8(0); b.u8(0xFF);
    emetti(0x0293);  // STYLE: Normal
    // BOUNDSHEET: the sheet's position is filled in once known.
    posPuntatore = o.pos() + 4;
    const QString foglio = t.sheetName.left(31);
    const bool stretti = compressibile(foglio);
    b.u32(0); b.u8(0); b.u8(0); b.u8(uint8_t(foglio.size())); b.u8(stretti ? 0 : 1);
    b.caratteri(foglio, 0, foglio.size(), stretti);
    emetti(0x0085);
    Sst sst(o, usi, uint32_t(testi.size()));
    for (const QString &s : testi)
        sst.testo(s);
    sst.fine();
    emetti(0x000A);  // EOF
}

void scriviContenitore(Uscita &o, uint64_t dimensione)
{
    // Pad to the mini-stream cut-off, then to a whole sector.
    if (dimensione < 4096) {
        o.zeri(size_t(4096 - dimensione));
        dimensione = 4096;
    }
    const uint32_t s = uint32_t((dimensione + 511) / 512);
    o.zeri(size_t(uint64_t(s) * 512 - dimensione));
    uint32_t f = 1, d = 0;
    for (;;) {
        const uint32_t n = s + 1 + f + d;
        const uint32_t f2 = (n + 127) / 128;
        const uint32_t d2 = f2 > 109 ? (f2 - 109 + 126) / 127 : 0;
        if (f2 == f && d2 == d)
            break;
        f = f2;
        d = d2;
    }
    const uint32_t dir = s, primoFat = s + 1, primoDifat = s + 1 + f;

    // Directory: Root Entry, Workbook, two unused entries.
    auto voce = [&](const QString &nome, uint8_t tipo, uint32_t figlio, uint32_t inizio, uint64_t size) {
        for (QChar c : nome)
            o.u16(c.unicode());
        o.zeri(size_t(64 - 2 * nome.size()));
        o.u16(nome.isEmpty() ? 0 : uint16_t(2 * nome.size() + 2));
        o.u8(tipo);
        o.u8(nome.isEmpty() ? 0 : 1);  // black
        o.u32(kNoStream); o.u32(kNoStream); o.u32(figlio);
        o.zeri(16 + 4 + 16);  // CLSID, state bits, times
        o.u32(inizio);
        o.u32(uint32_t(size)); o.u32(0);
    };
    voce(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    voce(QStringLiteral("Workbook"), 2, kNoStream, 0, dimensione);
    voce(QString(), 0, kNoStream, 0, 0);
    voce(QString(), 0, kNoStream, 0, 0);

    // FAT
    const uint64_t voci = uint64_t(f) * 128;
    for (uint64_t i = 0; i < voci; ++i) {
        uint32_t v = kFreeSect;
        if (i + 1 < s)
            v = uint32_t(i + 1);
        else if (i + 1 == s || i == dir)
            v = kEndOfChain;
        else if (i >= primoFat && i < primoDifat)
            v = kFatSect;
        else if (i >= primoDifat && i < primoDifat + d)
            v = kDifSect;
        o.u32(v);
    }
    // DIFAT sectors: the FAT sectors past the first 109.
    uint32_t prossimo = 109;
    for (uint32_t k = 0; k < d; ++k) {
        for (int j = 0; j < 127; ++j, ++prossimo)
            o.u32(prossimo < f ? primoFat + prossimo : kFreeSect);
        o.u32(k + 1 < d ? primoDifat + k + 1 : kEndOfChain);
    }

    o.vaiA(0);
    static const uint8_t firma[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    o.byte(firma, 8);
    o.zeri(16);
    o.u16(0x003E); o.u16(0x0003); o.u16(0xFFFE); o.u16(9); o.u16(6);
    o.zeri(6);
    o.u32(0);  // directory sectors: always 0 in version 3
    o.u32(f);
    o.u32(dir);
    o.u32(0);
    o.u32(4096);
    o.u32(kEndOfChain); o.u32(0);  // no mini FAT
    o.u32(d ? primoDifat : kEndOfChain); o.u32(d);
    for (uint32_t i = 0; i < 109; ++i)
        o.u32(i < f ? primoFat + i : kFreeSect);
}

}  // namespace

void writeXls(const QString &path, const Table &t)
{
    if (t.names.size() > 256)
        throw SheetError(SheetError::Kind::TooMany, QStringLiteral("un file XLS contiene al massimo 256 colonne."));
    QHash<QString, uint32_t> indici;
    std::vector<QString> testi;
    uint32_t usi = 0;
    auto indice = [&](const QString &s) {
        ++usi;
        auto it = indici.constFind(s);
        if (it != indici.constEnd())
            return it.value();
        const uint32_t i = uint32_t(testi.size());
        indici.insert(s, i);
        testi.push_back(s);
        return i;
    };

    // The cells, in sheet order, to a side file beside the target.
    const FileLaterale laterale(path);
    Uscita celle(laterale.path);
    auto testo = [&](uint16_t r, uint16_t c, const QString &s) {
        celle.u16(0x00FD); celle.u16(10); celle.u16(r); celle.u16(c); celle.u16(kXfGenerale); celle.u32(indice(s));
    };
    auto numero = [&](uint16_t r, uint16_t c, uint16_t xf, double v) {
        celle.u16(0x0203); celle.u16(14); celle.u16(r); celle.u16(c); celle.u16(xf); celle.f64(v);
    };
    for (int c = 0; c < t.names.size(); ++c)
        if (!t.names[c].isEmpty())
            testo(0, uint16_t(c), t.names[c]);
    std::vector<Cell> riga;
    qint64 r = 0;
    while (t.rows(riga)) {
        if (++r >= kMaxXlsRows)
            throw SheetError(SheetError::Kind::TooMany, QStringLiteral("un file XLS contiene al massimo 65.535 righe di dati."));
        const uint16_t rw = uint16_t(r);
        for (size_t c = 0; c < riga.size(); ++c) {
            const uint16_t col = uint16_t(c);
            if (auto *s = std::get_if<QString>(&riga[c])) {
                if (!s->isEmpty())
                    testo(rw, col, *s);
            } else if (auto *d = std::get_if<double>(&riga[c])) {
                numero(rw, col, kXfNumero, *d);
            } else if (auto *g = std::get_if<QDate>(&riga[c])) {
                if (g->isValid())
                    numero(rw, col, kXfData, dateSerial(*g));
            } else if (auto *b = std::get_if<bool>(&riga[c])) {
                celle.u16(0x0205); celle.u16(8); celle.u16(rw); celle.u16(col); celle.u16(kXfGenerale);
                celle.u8(*b ? 1 : 0); celle.u8(0);
            }
        }
    }
    const uint64_t lunghezzaCelle = celle.pos();
    if (std::fflush(celle.file()) != 0)
        writeFailed(errno);
    std::rewind(celle.file());

    Uscita o(path);
    o.zeri(512);  // the compound file's header, written last
    uint64_t posPuntatore = 0;
    scriviGlobali(o, t, testi, usi, posPuntatore);
    const uint64_t inizioFoglio = o.pos();
    Buffer b;
    auto emetti = [&](uint16_t tipo) { record(o, tipo, b.b); b.b.clear(); };
    b.u16(0x0600); b.u16(0x0010); b.u16(0x0DBB); b.u16(0x07CC); b.u32(0); b.u32(6);
    emetti(0x0809);
    b.u32(0); b.u32(uint32_t(r + 1)); b.u16(0); b.u16(uint16_t(t.names.size())); b.u16(0);
    emetti(0x0200);  // DIMENSIONS
    b.u16(0x06B6); b.u16(0); b.u16(0); b.u16(0x40); b.u16(0); b.u16(0); b.u16(0); b.u16(0); b.u16(0);
    emetti(0x023E);  // WINDOW2
    std::vector<char> blocco(1 << 20);
    for (uint64_t resto = lunghezzaCelle; resto > 0;) {
        const size_t n = std::fread(blocco.data(), 1, size_t(std::min<uint64_t>(resto, blocco.size())), celle.file());
        if (n == 0)
            throw SheetError(SheetError::Kind::Io, QStringLiteral("errore di lettura del file temporaneo."));
        o.byte(blocco.data(), n);
        resto -= n;
    }
    emetti(0x000A);
    const uint64_t dimensione = o.pos() - 512;
    o.vaiA(posPuntatore);
    o.u32(uint32_t(inizioFoglio - 512));
    o.vaiA(512 + dimensione);
    scriviContenitore(o, dimensione);
    o.chiudi();
}

}  // namespace sheet::detail
