/*
 * Looks up the system's printers through Qt and CUPS, runs the dialogs about them and holds the
 * choices made during the run. One State object carries the current printer, the confirmed page
 * setups and the dialog runner, so what one call stores is seen by later calls until it is
 * replaced or cleared. The dialogs return their result and store nothing: the caller passes it on
 * to setCurrent or keepPageSetup. setCurrent and pageSetup resolve the name first and throw when
 * no installed printer fits.
 */
#include "platform/report/printers.h"

#include <QHash>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

#include <cups/cups.h>

namespace report {

namespace {

struct State {
    QString current;
    QHash<QPair<QString, QString>, QPageLayout> pageSetups;   // (printer, layout in lower case)
    Printers::DialogRunner runner;
};

State &state()
{
    static State s;
    return s;
}

// The installed printer `name` stands for (see Printers::resolve); throws
// when no printer is named or that one is not installed.
QString installedOrThrow(const QString &name)
{
    const QString found = Printers::resolve(name);
    if (found.isEmpty()) {
        if (name.trimmed().isEmpty())
            throw ReportError(ReportError::Kind::NoPrinter, QStringLiteral("Nessuna stampante scelta."));
        throw ReportError(ReportError::Kind::UnknownPrinter,
                          QStringLiteral("La stampante \"%1\" non è installata.").arg(name));
    }
    return found;
}

} // namespace

QStringList Printers::installed()
{
    return QPrinterInfo::availablePrinterNames();
}

QString Printers::systemDefault()
{
    return QPrinterInfo::defaultPrinterName();
}

QString Printers::resolve(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QStringList names = installed();
    if (names.contains(name))
        return name;
    // The literal is three backslashes: "\\\srv\p1" is looked up as "\\srv\p1". A name with two
    // has only the exact match above.
    if (name.startsWith(QLatin1String("\\\\\\")) && names.contains(name.mid(1)))
        return name.mid(1);
    return {};
}

void Printers::setCurrent(const QString &name)
{
    // Throws before the assignment, so a wrong name leaves the earlier choice in place.
    const QString found = installedOrThrow(name);
    state().current = found;
}

QString Printers::current()
{
    if (!state().current.isEmpty())
        return state().current;
    return systemDefault();
}

void Printers::clearCurrent()
{
    state().current.clear();
}

bool Printers::acceptsJobs(const QString &name)
{
    const QByteArray queue = name.toLocal8Bit();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return false;
    // The text returned points into dest's options, so it is compared before cupsFreeDests
    // releases them. A queue without the option gives null and counts as not accepting.
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool yes = accepting && qstricmp(accepting, "true") == 0;
    cupsFreeDests(1, dest);
    return yes;
}

void Printers::checkJobAccepted(const QString &name, const QString &what)
{
    // Qt's printers of the system hand the finished document to libcups
    // (cupsPrintFile) on the painting thread, and drop its answer; libcups
    // keeps the status of the last request of each thread.
    const ipp_status_t status = cupsLastError();
    // IPP's success codes are the low values up to this one. Call this right after the print, on
    // the same thread: another CUPS request in between would replace the status.
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return;
    QString why = QString::fromUtf8(cupsLastErrorString()).trimmed();
    if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
        why = QStringLiteral("la coda di stampa non accetta stampe");
    throw ReportError(ReportError::Kind::Printer,
                      QStringLiteral("La stampante \"%1\" ha rifiutato la stampa di \"%2\" (%3): non è stato stampato nulla.")
                          .arg(name, what, why));
}

std::optional<QString> Printers::choose(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString name = current();
    // QPrinter takes an empty name as a switch to PDF output, so with no current printer the name
    // is left unset.
    if (!name.isEmpty())
        printer.setPrinterName(name);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    if (runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return printer.printerName();
}

std::optional<QPageLayout> Printers::pageSetup(const QString &name, const QPageLayout &page, QWidget *parent)
{
    const QString found = installedOrThrow(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(found);
    printer.setFullPage(true);
    printer.setPageLayout(page);
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imposta pagina"));
    if (runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    QPageLayout confirmed = printer.pageLayout();
    // The dialog lists only the printer's own papers: a paper it cannot show
    // (a bill form's) comes back as one of those, which the user did not
    // choose. That paper is kept, with the orientation confirmed.
    const QList<QPageSize> offered = QPrinterInfo::printerInfo(found).supportedPageSizes();
    // isEquivalentTo compares the size and ignores the paper's name, so the same sheet under
    // another name counts as listed.
    const bool shown = std::any_of(offered.begin(), offered.end(),
                                   [&](const QPageSize &size) { return size.isEquivalentTo(page.pageSize()); });
    if (!shown) {
        // For example, a 210x100 mm form confirmed as landscape comes back as the same paper
        // turned, 100 wide and 210 high.
        QPageLayout kept = page;
        kept.setOrientation(confirmed.orientation());
        return kept;
    }
    return confirmed;
}

void Printers::keepPageSetup(const QString &printer, const QString &layout, const QPageLayout &page)
{
    // Replaces an earlier setup for the same pair. The layout name is lowered here and in
    // pageSetupOf alike; the printer name must match exactly.
    state().pageSetups.insert({printer, layout.toLower()}, page);
}

std::optional<QPageLayout> Printers::pageSetupOf(const QString &printer, const QString &layout)
{
    const auto it = state().pageSetups.constFind({printer, layout.toLower()});
    if (it == state().pageSetups.constEnd())
        return std::nullopt;
    return *it;
}

void Printers::clearPageSetups()
{
    state().pageSetups.clear();
}

void Printers::setDialogRunner(DialogRunner runner)
{
    state().runner = std::move(runner);
}

int Printers::runDialog(QDialog &dialog)
{
    if (state().runner)
        return state().runner(dialog);
    return dialog.exec();
}

} // namespace report
