#pragma once
// `runrpt`: prints the layout `cambiale00` twice, each time on its own
// printer after loading a stored printer setup into the layout.
//
// A printer setup is a text file of KEY=VALUE lines (PAPERSIZE,
// ORIENTATION, COPIES, ... as the report engine reads them); a line
// PRINTER=name (or DEVICE=name) names the printer it is meant for.
#include <QString>
#include <QStringList>
#include <functional>

namespace tbl { class Session; }

namespace maintenance {

// One of the two prints.
struct StampaProva {
    QString fileSetup;      // "Laserprint.txt", "Aghiprint.txt"
    QString stampante;      // the printer used when the setup names none
};
QList<StampaProva> stampeRunrpt();

// The most rows printed each time, from the current row of the table the
// layout prints.
inline constexpr int kRigheRunrpt = 60;

// Loads a printer setup into the layout file: the first record with objtype
// 1 and objcode 53 gets `expr` = the text and empty `tag` and `tag2`. The
// file is opened exclusively for the change, which is whole or none (the
// record and its memo blocks, on the table layer's journal). Throws when the
// layout has no such record.
void caricaSetup(const QString &layoutPath, const QString &setupText);

// The printer a setup text names (PRINTER= or DEVICE=), empty when none.
QString stampanteDelSetup(const QString &setupText);

// The installed printer for a name: the name itself or, since print queue
// names cannot hold blanks on every system, the name with its blanks made
// underscores ("Stampante Laser" -> "Stampante_Laser"). Empty when neither
// is installed.
QString stampanteInstallata(const QString &name, const QStringList &installed);

// Makes the printer current and prints the layout on it, the next `rows`
// rows of its table. Replaced in tests, as is the list of the installed
// printers.
using Stampa = std::function<void(const QString &layoutPath, const QString &printer, int rows)>;
using Stampanti = std::function<QStringList()>;

// The two prints. The layout and the setup files are in the session's
// default folder (the program folder). With no `stampa` given, prints
// through the report engine, on the table the layout names, opened shared
// on its first row. The second printer stays current and the layout keeps
// the second setup.
void runrpt(tbl::Session &session, const Stampa &stampa = {}, const Stampanti &stampanti = {});

} // namespace maintenance
