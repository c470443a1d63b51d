// Names around an export: column names, the proposed file name, the type by extension.
#include "platform/sheet/sheet.h"

#include <QDir>
#include <QFileInfo>

namespace sheet {

QString columnName(const QString &title)
{
    // Spreadsheet programs and the readers behind them take these names as field
    // names: keep only unaccented letters, digits and the blank.
    QString r;
    r.reserve(title.size());
    for (QChar c : title) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ')
            r += c;
    }
    return r.trimmed();
}

QString proposedName(const QString &folder, const QDateTime &now)
{
    return QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                         QStringLiteral(".xls"));
}

Format formatOf(const QString &file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("xlsx"))
        return Format::Xlsx;
    if (ext == QLatin1String("xlsm"))
        return Format::Xlsm;
    if (ext == QLatin1String("xlsb"))
        return Format::Xlsb;
    return Format::Xls;
}

}  // namespace sheet
