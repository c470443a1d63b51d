// Spreadsheet export: one sheet of typed cells written to XLS, XLSX, XLSM or XLSB.
// This folder knows nothing of bills: callers hand over column titles, cell types
// and a row source; the writers stream the rows, so memory does not grow with the
// row count beyond the strings a format must share.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>
#include <vector>

class QWidget;

namespace sheet {

enum class Formato { Xls, Xlsx, Xlsm, Xlsb };
enum class Tipo { Testo, Numero, Data, Logico };
struct Colonna { QString titolo; Tipo tipo; };      // title as the grid shows it
using Cella = std::variant<std::monostate, QString, double, QDate, bool>;  // monostate = empty
// Fills `riga` (one Cella per column, in column order) with the next row; false when done.
using Righe = std::function<bool(std::vector<Cella> &riga)>;
struct Esito { bool ok = false; QString messaggio; };

QString nomeColonna(const QString &titolo);           // "Data Pres." -> "Data Pres"
QString nomeProposto(const QString &cartellaLavoro, const QDateTime &adesso); // .../20120131_154502.xls
Formato formatoDaNome(const QString &file);           // by extension

// Writes one sheet `foglio`; `conteggio` = rows `righe` will give (-1 unknown). The file is
// written under a temporary name of the exports' own beside it and renamed onto it when
// complete; what killed exports left in that folder is removed first.
// Columns whose nomeColonna() is empty are left out (with their cells).
Esito scrivi(const QString &file, Formato, const QString &foglio,
             const std::vector<Colonna> &, const Righe &, qint64 conteggio);

// Removes from `cartella` what exports cut off by a kill or a power cut left there: files
// under the exports' own temporary names (no other name), of exports no longer running.
// Returns the paths removed. The start-up runs it on the program folder.
QStringList rimuoviEsportazioniInterrotte(const QString &cartella);

// The whole "Esporta Excel": save dialog "Esporta in Excel:", write, success question, open.
void esportaExcel(QWidget *parent, const QString &cartellaLavoro, const std::vector<Colonna> &,
                  const Righe &, qint64 conteggio,
                  const QDateTime &adesso = QDateTime::currentDateTime());

// How esportaExcel opens the written file: the desktop's opener unless replaced
// (tests replace it; an empty one puts the desktop's back); true when the file was opened.
using Apertura = std::function<bool(const QString &file)>;
void impostaApertura(Apertura);

}  // namespace sheet
