// A buffered binary output file for the writers of our own formats: little-endian
// integers and doubles, errors of the disk (full, closed, unwritable) turned into
// SheetError at the latest when the file is finished.
#pragma once

#include "platform/sheet/writers.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sheet::detail {

// Bytes of one record (or part) built in memory, little-endian.
struct Byte {
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    void f64(double d) { uint64_t v; std::memcpy(&v, &d, 8); u32(uint32_t(v)); u32(uint32_t(v >> 32)); }
    void zeri(size_t n) { b.insert(b.end(), n, 0); }
};

// The side file where a writer streams its cells before they join the file
// proper; removed however the writing ends.
struct FileLaterale {
    explicit FileLaterale(const QString &file) : path(file + QStringLiteral(".celle")) {}
    ~FileLaterale() { QFile::remove(path); }
    FileLaterale(const FileLaterale &) = delete;
    FileLaterale &operator=(const FileLaterale &) = delete;
    const QString path;
};

class Uscita {
public:
    explicit Uscita(const QString &path)
    {
        f_ = std::fopen(QFile::encodeName(path).constData(), "w+b");
        if (!f_)
            guasto();
        std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
    }
    ~Uscita() { if (f_) std::fclose(f_); }
    Uscita(const Uscita &) = delete;
    Uscita &operator=(const Uscita &) = delete;

    void byte(const void *p, size_t n)
    {
        if (n && std::fwrite(p, 1, n, f_) != n)
            guasto();
        pos_ += n;
    }
    void u8(uint8_t v) { byte(&v, 1); }
    void u16(uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; byte(b, 2); }
    void u32(uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; byte(b, 4); }
    void f64(double d) { uint64_t v; std::memcpy(&v, &d, 8); u32(uint32_t(v)); u32(uint32_t(v >> 32)); }
    void zeri(size_t n) { static const char z[512] = {}; while (n) { size_t k = n < 512 ? n : 512; byte(z, k); n -= k; } }
    uint64_t pos() const { return pos_; }
    void vaiA(uint64_t p)
    {
        if (std::fflush(f_) != 0 || std::fseek(f_, long(p), SEEK_SET) != 0)
            guasto();
        pos_ = p;
    }
    // Flushes and closes; the file is complete only when this returns.
    void chiudi()
    {
        std::FILE *f = f_;
        f_ = nullptr;
        if (std::fflush(f) != 0 || std::ferror(f)) {
            std::fclose(f);
            guasto();
        }
        if (std::fclose(f) != 0)
            guasto();
    }
    std::FILE *file() { return f_; }

private:
    [[noreturn]] static void guasto() { writeFailed(errno); }
    std::FILE *f_ = nullptr;
    uint64_t pos_ = 0;
};

}  // namespace sheet::detail
