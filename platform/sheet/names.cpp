// Names around an export: column names, the proposed file name, the type by extension.
#include "platform/sheet/sheet.h"

#include <QDir>
#include <QFileInfo>

namespace sheet {

QString nomeColonna(const QString &titolo)
{
    // Spreadsheet programs and the readers behind them take these names as field
    // names: keep only unaccented letters, digits and the blank.
    QString r;
    r.reserve(titolo.size());
    for (QChar c : titolo) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ')
            r += c;
    }
    return r.trimmed();
}

QString nomeProposto(const QString &cartellaLavoro, const QDateTime &adesso)
{
    return QDir(cartellaLavoro).filePath(adesso.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                         QStringLiteral(".xls"));
}

Formato formatoDaNome(const QString &file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("xlsx"))
        return Formato::Xlsx;
    if (ext == QLatin1String("xlsm"))
        return Formato::Xlsm;
    if (ext == QLatin1String("xlsb"))
        return Formato::Xlsb;
    return Formato::Xls;
}

}  // namespace sheet
