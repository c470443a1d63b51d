// What the format writers share: the rows as they reach a writer (columns already
// chosen, texts already cut to the common limit), the error they throw, and the
// conversions every format needs.
#pragma once

#include "platform/sheet/sheet.h"
#include "platform/text/error.h"

#include <QStringList>

namespace sheet::detail {

class SheetError : public text::Error {
public:
    using text::Error::Error;
};

// Spreadsheet programs hold at most this many characters in a cell, in every format.
inline constexpr qsizetype maxTesto = 32767;
// Rows an XLS sheet holds, the column names' row included.
inline constexpr qint64 maxRigheXls = 65536;

struct Tabella {
    QString foglio;
    QStringList nomi;           // one per column, written as the first row
    std::vector<Tipo> tipi;     // one per column
    Righe righe;                // cells in the columns above, in that order
};

// Days since 30/12/1899: the serial date of the 1900 date system, which every
// format here uses (valid from 01/03/1900, as in every spreadsheet program).
inline double serialeData(const QDate &d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Each writer writes the whole file at `path` (created or truncated) or throws SheetError.
void scriviXlsx(const QString &path, bool xlsm, const Tabella &);
void scriviXls(const QString &path, const Tabella &);
void scriviXlsb(const QString &path, const Tabella &);

// The temporary files of one export beside its target (their names and the
// lock that keeps them from a removal of leftovers: temporanei.cpp). The
// file to write is created empty; all are removed when the object goes.
class FileTemporanei {
public:
    explicit FileTemporanei(const QString &cartella);
    ~FileTemporanei();
    FileTemporanei(const FileTemporanei &) = delete;
    FileTemporanei &operator=(const FileTemporanei &) = delete;

    bool ok() const { return m_fd >= 0; }
    QString errore() const { return m_errore; }   // why not ok
    QString file() const { return m_file; }       // the file to write, renamed onto the target

private:
    int m_fd = -1;
    QString m_blocco, m_file, m_errore;
};

// The export a file name belongs to when it is one of the temporary names
// of an export (the 12 digits of its id), empty for any other name.
QString idEsportazione(const QString &nome);

}  // namespace sheet::detail
