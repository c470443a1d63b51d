// Writing one sheet: refusing a target that must not be replaced, choosing the
// columns, cutting over-long texts, dates without a serial as text, and putting
// the file in place only once its writer has finished it.
#include "platform/sheet/sheet.h"

#include "platform/sheet/writers.h"
#include "platform/table/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

using namespace detail;

namespace detail {

QString systemReason(int err)
{
    if (err == ENOSPC || err == EDQUOT)
        return QStringLiteral("il disco è pieno");
    return QString::fromLocal8Bit(std::strerror(err));
}

void writeFailed(int err)
{
    const bool full = err == ENOSPC || err == EDQUOT;
    throw SheetError(full ? SheetError::Kind::DiskFull : SheetError::Kind::Io,
                     QStringLiteral("errore di scrittura (%1).").arg(systemReason(err)));
}

}  // namespace detail

namespace {

// 01/03/1900 and after: days since 30/12/1899. Before it the 1900 date system
// counts from 31/12/1899, one day less: it has a 29/02/1900 (serial 60).
const QDate kFirstSerial(1900, 1, 1);
const QDate kAfterLeapDay(1900, 3, 1);

// The file another program has open and is working on: the lock file that
// LibreOffice (and OpenOffice) keeps beside a document while it is open.
bool openElsewhere(const QFileInfo &target)
{
    const QString lock = QStringLiteral(".~lock.") + target.fileName() + QLatin1Char('#');
    return QFileInfo::exists(target.absoluteDir().filePath(lock));
}

// An existing target that may not be written: no write permission for anyone,
// or none for us.
bool writeProtected(const QFileInfo &target)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(target.absoluteFilePath());
    if (::stat(path.constData(), &st) != 0)
        return false;   // not there: nothing to protect
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.constData(), W_OK) != 0;
}

}  // namespace

double dateSerial(const QDate &date)
{
    if (!date.isValid() || date < kFirstSerial)
        return 0;
    const QDate epoch = date < kAfterLeapDay ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return double(epoch.daysTo(date));
}

Written write(const QString &file, Format format, const QString &sheetName, const std::vector<Column> &columns,
              const Rows &rows, qint64 count)
{
    const QFileInfo info(file);
    const QString name = info.fileName();
    if (format == Format::Xls && count >= kMaxXlsRows)
        throw SheetError(SheetError::Kind::TooMany,
                         QStringLiteral("Il file %1 non è stato creato: un file XLS contiene al massimo "
                                        "65.535 righe di dati, qui ce ne sono %2.\n"
                                        "Scegliere il tipo XLSX, XLSM o XLSB.")
                             .arg(name, QLocale(QLocale::Italian).toString(count)));
    // Replacing a file that another program has open loses what that program
    // saves next; a write-protected file is one the user meant to keep.
    if (info.exists() && openElsewhere(info))
        throw SheetError(SheetError::Kind::InUse,
                         QStringLiteral("Il file %1 non è stato creato: il file esistente è aperto in un altro "
                                        "programma.\nChiuderlo e ripetere l'esportazione, o scegliere un altro nome.")
                             .arg(name));
    if (writeProtected(info))
        throw SheetError(SheetError::Kind::ReadOnly,
                         QStringLiteral("Il file %1 non è stato creato: il file esistente è protetto da "
                                        "scrittura.\nScegliere un altro nome.")
                             .arg(name));

    Table t;
    t.sheetName = sheetName;
    std::vector<size_t> kept;
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString n = columnName(columns[i].title);
        if (n.isEmpty())
            continue;
        kept.push_back(i);
        t.names << n;
        t.types.push_back(columns[i].type);
    }
    qint64 cut = 0;
    std::vector<Cell> all;
    t.rows = [&](std::vector<Cell> &row) {
        all.assign(columns.size(), Cell{});
        if (!rows(all))
            return false;
        row.resize(kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            Cell &c = all[kept[i]];
            if (auto *s = std::get_if<QString>(&c); s && s->size() > kMaxText) {
                s->truncate(kMaxText);
                ++cut;
            } else if (auto *d = std::get_if<QDate>(&c)) {
                if (!d->isValid())
                    c = Cell{};
                else if (*d < kFirstSerial)
                    c = d->toString(QStringLiteral("dd/MM/yyyy"));
            }
            row[i] = std::move(c);
        }
        return true;
    };

    // The file appears under its name only when complete: an old file of that
    // name stays as it was until then, and a failed write leaves nothing behind.
    // A kill leaves the temporary names, which the next export into this
    // folder (or the start-up, for the program folder) removes.
    removeInterruptedExports(info.absolutePath());
    const TempFiles temp(info.absolutePath());
    if (!temp.ok())
        throw SheetError(temp.error() == ENOSPC || temp.error() == EDQUOT ? SheetError::Kind::DiskFull
                                                                            : SheetError::Kind::Io,
                         QStringLiteral("Il file %1 non è stato creato: impossibile scrivere nella "
                                        "cartella %2 (%3).")
                             .arg(name, QDir::toNativeSeparators(info.absolutePath()), systemReason(temp.error())));
    try {
        switch (format) {
        case Format::Xls: writeXls(temp.file(), t); break;
        case Format::Xlsx: writeXlsx(temp.file(), false, t); break;
        case Format::Xlsm: writeXlsx(temp.file(), true, t); break;
        case Format::Xlsb: writeXlsb(temp.file(), t); break;
        }
    } catch (const SheetError &e) {
        throw SheetError(e.kind(), QStringLiteral("Il file %1 non è stato creato:\n%2").arg(name, e.message()));
    } catch (const std::exception &e) {
        throw SheetError(SheetError::Kind::Io,
                         QStringLiteral("Il file %1 non è stato creato:\n%2").arg(name, text::errorMessage(e)));
    }
    // The temporary file was private to us; the export gets the mode of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(temp.file()).constData(), 0666 & ~mask);
    // One step: anyone opening the target meets the old file or the new one.
    QString why;
    if (!tbl::renameOver(temp.file(), info.absoluteFilePath(), &why)) {
        const int err = errno;
        throw SheetError(err == ENOSPC || err == EDQUOT ? SheetError::Kind::DiskFull : SheetError::Kind::Io,
                         QStringLiteral("Il file %1 non è stato creato: %2").arg(name, why));
    }
    Written written;
    if (cut > 0)
        written.note = QStringLiteral("Nel file %1 %2 testi più lunghi di 32.767 caratteri sono stati "
                                      "troncati a 32.767 caratteri.")
                           .arg(name, QString::number(cut));
    return written;
}

}  // namespace sheet
