#pragma once
// Printer services of the system: the installed printers, the default one,
// the printer that is current for the rest of the run, the printer dialog
// and the page-setup dialog.
#include "platform/report/errors.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace report {

class Printers {
public:
    // Names of the installed printers, in the order the system gives them.
    static QStringList installed();
    // The system's default printer; empty when there is none.
    static QString systemDefault();
    // The installed printer's name for `name`: the same name; a name that
    // begins with "\\" given with one more "\" in front (as the program
    // writes network printers) finds the name without it. Empty when no
    // installed printer has the name.
    static QString resolve(const QString &name);

    // Makes a printer the current one for the rest of the run. Throws
    // ReportError(UnknownPrinter) for a name no installed printer has.
    static void setCurrent(const QString &name);
    // The current printer: the one made current, else the system's default
    // printer; empty when there is neither.
    static QString current();
    // Forgets the printer made current (the system's default counts again).
    static void clearCurrent();

    // Whether the print system takes jobs on an installed printer now: a
    // queue can be installed and still refuse every job. False for a name
    // the print system does not know.
    static bool acceptsJobs(const QString &name);
    // Throws ReportError(Printer) when the print system refused the job that
    // a QPrinter of the system's printers has just sent from this thread
    // (the job goes to the print system as the QPainter on it ends); `what`
    // names the print in the message.
    static void checkJobAccepted(const QString &name, const QString &what);

    // The system's printer dialog, on the current printer. Returns the
    // chosen printer's name, nullopt when the user cancels. The choice is
    // not made current (callers do that where they want it).
    static std::optional<QString> choose(QWidget *parent = nullptr);

    // The page-setup dialog for a printer (throws UnknownPrinter), opened on
    // `page`. Returns the page the user confirmed (a paper of `page` that the
    // printer does not list, which the dialog cannot show, stays with the
    // orientation confirmed); nullopt when cancelled. Nothing is kept here:
    // see keepPageSetup.
    static std::optional<QPageLayout> pageSetup(const QString &name, const QPageLayout &page, QWidget *parent = nullptr);
    // The page setups confirmed in this run, each for one layout (its file's
    // base name, letter case ignored) on one printer: every later print of
    // that layout on that printer takes its paper and orientation.
    static void keepPageSetup(const QString &printer, const QString &layout, const QPageLayout &page);
    static std::optional<QPageLayout> pageSetupOf(const QString &printer, const QString &layout);
    static void clearPageSetups();

    // How modal dialogs (printer dialog, page setup, preview) are run:
    // normally QDialog::exec(). A runner set here runs them instead and
    // returns the dialog's result code, so that tests can answer them
    // (for a QPrintDialog: set up dialog->printer() and return Accepted).
    using DialogRunner = std::function<int(QDialog &dialog)>;
    static void setDialogRunner(DialogRunner runner);
    static int runDialog(QDialog &dialog);
};

} // namespace report
