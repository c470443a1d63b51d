// Spreadsheet export: one sheet of typed cells written to XLS, XLSX, XLSM or XLSB.
// This folder knows nothing of bills and shows nothing to the user: callers hand
// over column titles, cell types and a row source, and get back a failure as a
// SheetError (its message is for the user) or a note on what was written. The
// writers stream the rows, so memory does not grow with the row count beyond the
// strings a format must share.
#pragma once

#include "platform/text/error.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>
#include <vector>

namespace sheet {

enum class Format { Xls, Xlsx, Xlsm, Xlsb };
enum class CellType { Text, Number, Date, Logical };
struct Column { QString title; CellType type; };      // title as the grid shows it
// A cell; monostate = empty. Texts are written as they are, blanks included.
// Dates are serial numbers in the 1900 date system of spreadsheet programs
// (which counts a 29/02/1900 that never was: its serials 1-59 are 01/01/1900-
// 28/02/1900, 61 is 01/03/1900); a date before 1900, which has no serial, is
// written as the text dd/mm/yyyy.
using Cell = std::variant<std::monostate, QString, double, QDate, bool>;
// Fills `row` (one Cell per column, in column order) with the next row; false when done.
using Rows = std::function<bool(std::vector<Cell> &row)>;

// Why a sheet was not written. The target is left as it was.
class SheetError : public text::Error {
public:
    enum class Kind {
        InUse,       // another program has the file open (its lock file lies beside it)
        ReadOnly,    // the file is write-protected
        TooMany,     // more rows or columns than the format holds
        DiskFull,    // no room left on the disk
        Io,          // any other failure of the file system
    };
    SheetError(Kind kind, const QString &message) : text::Error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// What a write that went well has to say (texts cut to the formats' limit),
// for the user; empty when nothing.
struct Written { QString note; };

QString columnName(const QString &title);                         // "Data Pres." -> "Data Pres"
QString proposedName(const QString &folder, const QDateTime &now); // .../20120131_154502.xls
Format formatOf(const QString &file);                              // by extension

// The serial number of `date` in the 1900 date system; 0 for a date that has
// none (before 01/01/1900, or invalid).
double dateSerial(const QDate &date);

// Writes one sheet `sheetName` into `file`; `count` = rows `rows` will give (-1
// unknown). Throws SheetError, the target left as it was: a target that another
// program holds open, or one that is write-protected, is refused before anything
// is written; otherwise the file is written under a temporary name of the exports'
// own beside it and renamed onto it when complete (what killed exports left in
// that folder is removed first). Columns whose columnName() is empty are left out
// (with their cells).
Written write(const QString &file, Format, const QString &sheetName, const std::vector<Column> &, const Rows &,
              qint64 count);

// Removes from `folder` what exports cut off by a kill or a power cut left there: files
// under the exports' own temporary names (no other name), of exports no longer running.
// Returns the paths removed. The start-up runs it on the program folder.
QStringList removeInterruptedExports(const QString &folder);

}  // namespace sheet
