// What the format writers share: the rows as they reach a writer (columns already
// chosen, texts already cut to the common limit), the error they throw, and the
// conversions every format needs.
#pragma once

#include "platform/sheet/sheet.h"

#include <QStringList>

namespace sheet::detail {

// The reason of a failed system call, for the message of a SheetError: a full
// disk (or quota) is said so, any other by the system's own words.
QString systemReason(int err);
// A SheetError for a failed write (errno `err`): DiskFull or Io.
[[noreturn]] void writeFailed(int err);

// Spreadsheet programs hold at most this many characters in a cell, in every format.
inline constexpr qsizetype kMaxText = 32767;
// Rows an XLS sheet holds, the column names' row included.
inline constexpr qint64 kMaxXlsRows = 65536;

struct Table {
    QString sheetName;
    QStringList names;          // one per column, written as the first row
    std::vector<CellType> types;   // one per column
    Rows rows;                  // cells in the columns above, in that order; every
                                // date one that has a serial (dateSerial)
};

// Each writer writes the whole file at `path` (created or truncated) or throws SheetError.
void writeXlsx(const QString &path, bool xlsm, const Table &);
void writeXls(const QString &path, const Table &);
void writeXlsb(const QString &path, const Table &);

// The temporary files of one export beside its target (their names and the
// lock that keeps them from a removal of leftovers: temporanei.cpp). The
// file to write is created empty; all are removed when the object goes.
class TempFiles {
public:
    explicit TempFiles(const QString &folder);
    ~TempFiles();
    TempFiles(const TempFiles &) = delete;
    TempFiles &operator=(const TempFiles &) = delete;

    bool ok() const { return m_fd >= 0; }
    int error() const { return m_error; }         // errno of why not ok
    QString file() const { return m_file; }       // the file to write, renamed onto the target

private:
    int m_fd = -1;
    int m_error = 0;
    QString m_lock, m_file;
};

// The export a file name belongs to when it is one of the temporary names
// of an export (the 12 digits of its id), empty for any other name.
QString exportId(const QString &name);

}  // namespace sheet::detail
