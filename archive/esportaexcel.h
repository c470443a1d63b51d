#pragma once
// "Esporta Excel" of the search window: the save dialog "Esporta in Excel:"
// (the program folder and the time of the export proposed as
// YYYYMMDD_HHMMSS.xls; XLS, XLSX, XLSM and XLSB offered), the writing
// (platform/sheet), then the question "Esportazione completata" that offers
// to open the file in the spreadsheet program. The program overwrites a file
// without asking; a file the writer refuses (open in another program,
// write-protected) or fails to write is told in a notice, the old file left
// as it was. A note of the writer (texts cut) is told after the writing.
#include "platform/sheet/sheet.h"

#include <QDateTime>
#include <functional>

class QWidget;

namespace archive {

void esportaExcel(QWidget *parent, const QString &cartellaLavoro, const std::vector<sheet::Column> &colonne,
                  const sheet::Rows &righe, qint64 conteggio, const QDateTime &adesso = QDateTime::currentDateTime());

// How esportaExcel opens the written file: the desktop's opener unless replaced
// (tests replace it; an empty one puts the desktop's back); true when the file was opened.
using Apertura = std::function<bool(const QString &file)>;
void impostaApertura(Apertura);

} // namespace archive
