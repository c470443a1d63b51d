#pragma once
// The banded report engine. A run reads its layout afresh from the layout
// file (the program's calibration rewrites layouts between runs), takes the
// rows of its driving table in print order and prints, band by band:
//   page header   at the top margin of every page;
//   detail        once per row, row after row down the page (a detail
//                 band marked "one detail per page" starts a new page for
//                 every row: one bill per page);
//   summary       once, after the last row (on a new page when it does
//                 not fit);
//   page footer   ending at the bottom margin of every page.
// An object is printed at its band's top + its vpos, and at the left margin
// + its hpos; record 1's hpos (and vpos) shift the whole printout. An object
// with a "print when" expression is printed only where it is true. Field
// expressions see the driving row (buffered values included), alias.field
// of the other open tables, the session's named variables, and _pageno /
// _pagetot. The page header and footer see the first and the last row of
// their page, the summary the last row of the run.
//
// Output goes to a QPrinter covering the full sheet with zero margins, so
// positions are exact on paper: to a printer named without a dialog, after
// the printer dialog, to the preview, or to a PDF file. N copies are N
// separate jobs.
#include "platform/report/errors.h"
#include "platform/report/layout.h"
#include "platform/report/printers.h"
#include "platform/report/source.h"

#include <QString>

class QPrinter;
class QWidget;

namespace tbl { class Cursor; }

namespace report {

// Where a run prints.
struct Output {
    enum class Target {
        Printer,   // a printer by name (or the current printer), without a dialog; an unknown
                   // name is ReportError(UnknownPrinter), never a print elsewhere
        Dialog,    // after the printer dialog, opened on `printer` (else the current printer);
                   // Cancel prints nothing and gives cancelled = true. The print keeps the
                   // layout's paper (or the page set up for it on the printer chosen), unless
                   // the user changed the page in the dialog's own page settings
        Preview,   // the print preview, from which the user may print (the page shown, unless
                   // changed in the printer dialog the preview opens)
        Pdf,       // a PDF file (one file; copies are not repeated in it)
    };
    Target target = Target::Printer;
    QString printer{};   // the printer printed on or the dialogs open on; empty: the current printer
    QString pdfFile{};   // Pdf: the file written
};

inline Output toPrinter(const QString &name = {}) { return {.target = Output::Target::Printer, .printer = name}; }
inline Output withDialog(const QString &printer = {}) { return {.target = Output::Target::Dialog, .printer = printer}; }
inline Output toPreview(const QString &printer = {}) { return {.target = Output::Target::Preview, .printer = printer}; }
inline Output toPdf(const QString &file) { return {.target = Output::Target::Pdf, .pdfFile = file}; }

struct RunOptions {
    Scope scope;            // order tag and "next N rows"
    int copies = 1;         // printers: N separate jobs; below 1 nothing is printed
    QString jobName;        // empty: the layout's base name
    QWidget *parent = nullptr;   // of the dialogs
};

struct PrintResult {
    bool cancelled = false; // the user cancelled the printer dialog (nothing printed)
    QString printer;        // the printer printed on (empty for a PDF file)
    int pages = 0;          // pages of one copy
    int jobs = 0;           // jobs sent
};

// Prints a layout over a source (or over an open table, through
// CursorSource) to an output.
PrintResult print(const QString &layoutPath, ReportSource &source, const Output &output, const RunOptions &options = {});
PrintResult print(const QString &layoutPath, tbl::Cursor &cursor, const Output &output, const RunOptions &options = {});

// Sets a printer up for a layout: the layout's paper and orientation, then
// its printer setup text (`expr`), then the setup tied to this printer
// (`tag`, when `tag2` names it), then the page setup the user confirmed for
// this layout on this printer in this run; always the full sheet with zero
// margins.
void setupPrinter(QPrinter &printer, const Layout &layout, const QString &printerName);

// The page setup of layouts that print on one paper (the two layouts of a
// bill form): the page-setup dialog of the printer (throws UnknownPrinter),
// opened on the page the first layout prints on there now; what the user
// confirms is kept for these layouts on that printer for the rest of the
// run, while other layouts printed there keep their own paper. Returns
// whether the user confirmed.
bool pageSetupForLayouts(const QString &printerName, const QStringList &layoutPaths, QWidget *parent = nullptr);

// The printed objects of a layout that would stand wholly or partly off the
// sheet it prints on at `printerName` (its paper, or the page set up for it
// there), with the whole printout moved `dh` units to the right and every
// printed object `dv` units down, as the calibration moves them. Each is
// named "record N (name)"; empty when everything is on the sheet.
QStringList objectsOffPage(const Layout &layout, const QString &printerName, double dh = 0, double dv = 0);

// Renders a layout over a source onto a printer already set up (one job).
// Returns the number of pages. For callers that drive a QPrinter of their own.
int renderReport(const Layout &layout, ReportSource &source, const Scope &scope, QPrinter &printer);

} // namespace report
