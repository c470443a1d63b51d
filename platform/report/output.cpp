#include "platform/report/report.h"

#include "platform/report/render.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>
#include <exception>

namespace report {

using detail::layoutName;
using detail::objectLabel;
using detail::Renderer;

namespace {

// --- the printer setup text: lines KEY=VALUE

struct SetupValues {
    std::optional<bool> landscape;
    std::optional<QPageSize> pageSize;
    std::optional<int> copies;
    std::optional<QPrinter::DuplexMode> duplex;
    std::optional<QPrinter::ColorMode> color;
};

std::optional<QPageSize> pageSizeFromCode(int code, double widthTenthsMm, double lengthTenthsMm)
{
    switch (code) {
    case 1: return QPageSize(QPageSize::Letter);
    case 5: return QPageSize(QPageSize::Legal);
    case 8: return QPageSize(QPageSize::A3);
    case 9: return QPageSize(QPageSize::A4);
    case 11: return QPageSize(QPageSize::A5);
    default: break;
    }
    if (widthTenthsMm > 0 && lengthTenthsMm > 0)
        return QPageSize(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    return std::nullopt;
}

SetupValues parseSetup(const QString &text)
{
    SetupValues v;
    int paperCode = 0;
    double paperWidth = 0, paperLength = 0;
    const QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const int eq = raw.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = raw.left(eq).trimmed().toUpper();
        const QString value = raw.mid(eq + 1).trimmed();
        bool ok = false;
        const int n = value.toInt(&ok);
        if (key == QLatin1String("ORIENTATION") && ok) {
            if (n == 1 || n == 2)
                v.landscape = n == 2;
        } else if (key == QLatin1String("PAPERSIZE") && ok) {
            paperCode = n;
        } else if (key == QLatin1String("PAPERWIDTH") && ok) {
            paperWidth = n;
        } else if (key == QLatin1String("PAPERLENGTH") && ok) {
            paperLength = n;
        } else if (key == QLatin1String("COPIES") && ok && n >= 1) {
            v.copies = n;
        } else if (key == QLatin1String("DUPLEX") && ok) {
            v.duplex = n == 2 ? QPrinter::DuplexLongSide : n == 3 ? QPrinter::DuplexShortSide : QPrinter::DuplexNone;
        } else if (key == QLatin1String("COLOR") && ok) {
            v.color = n == 2 ? QPrinter::Color : QPrinter::GrayScale;
        }
        // Other keys (DRIVER, DEVICE, OUTPUT, DEFAULTSOURCE, PRINTQUALITY,
        // YRESOLUTION, TTOPTION, COLLATE, ...) belong to other systems'
        // drivers and are left alone; the printer is always the one the
        // caller chose.
    }
    if (paperCode != 0 || (paperWidth > 0 && paperLength > 0))
        v.pageSize = pageSizeFromCode(paperCode, paperWidth, paperLength);
    return v;
}

QPageSize layoutPageSize(const Layout &layout)
{
    // The sheet unrotated: paperWidth x paperHeight (or the named paper's).
    double w = layout.paperWidth, h = layout.paperHeight;
    if (w <= 0 || h <= 0)
        paperSize(layout.paper, &w, &h);
    const QSizeF mm(w / UnitsPerMm, h / UnitsPerMm);
    const QString name = layout.paper.toUpper();
    struct Known {
        const char *name;
        QPageSize::PageSizeId id;
    };
    static const Known known[] = {{"A4", QPageSize::A4},         {"A5", QPageSize::A5},
                                  {"A3", QPageSize::A3},         {"LETTER", QPageSize::Letter},
                                  {"LEGAL", QPageSize::Legal}};
    for (const Known &k : known) {
        if (name == QLatin1String(k.name)) {
            const QPageSize size(k.id);
            if (std::abs(size.size(QPageSize::Millimeter).width() - mm.width()) < 0.5
                && std::abs(size.size(QPageSize::Millimeter).height() - mm.height()) < 0.5)
                return size;
        }
    }
    return QPageSize(mm, QPageSize::Millimeter, name.isEmpty() ? QString() : layout.paper, QPageSize::ExactMatch);
}

// The name a confirmed page setup is kept under for a layout.
QString pageSetupKey(const QString &layoutPath)
{
    return QFileInfo(layoutPath).completeBaseName();
}

QString jobNameOf(const Layout &layout, const RunOptions &options)
{
    return options.jobName.isEmpty() ? QFileInfo(layout.path).completeBaseName() : options.jobName;
}

QString printerOrThrow(const QString &wanted)
{
    const QString name = wanted.isEmpty() ? Printers::current() : wanted;
    if (name.trimmed().isEmpty())
        throw ReportError(ReportError::Kind::NoPrinter, QStringLiteral("Nessuna stampante installata o scelta."));
    const QString found = Printers::resolve(name);
    if (found.isEmpty())
        throw ReportError(ReportError::Kind::UnknownPrinter,
                          QStringLiteral("La stampante \"%1\" non è installata.").arg(name));
    return found;
}

// The settings every output gives its printer: the layout's page, the job's name.
void preparePrinter(QPrinter &printer, const Layout &layout, const QString &printerName, const RunOptions &options)
{
    setupPrinter(printer, layout, printerName);
    printer.setDocName(jobNameOf(layout, options));
}

// One job of a run on `printer`; `printerName` (empty for a file) is checked
// for having taken it.
void sendJob(Renderer &renderer, QPrinter &printer, const QString &printerName, const Layout &layout,
             PrintResult &result)
{
    result.pages = renderer.run(&printer);
    if (!printerName.isEmpty())
        Printers::checkJobAccepted(printerName, layoutName(layout));
    ++result.jobs;
}

// The printer a dialog opens on: the one asked for, else the current one.
QString dialogPrinter(QPrinter &printer, const Output &output)
{
    const QString name = output.printer.isEmpty() ? Printers::current() : Printers::resolve(output.printer);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    return printer.printerName();
}

PrintResult toNamedPrinter(const Layout &layout, ReportSource &source, const Output &output, const RunOptions &options)
{
    const QString name = printerOrThrow(output.printer);
    PrintResult result;
    result.printer = name;
    if (options.copies < 1)
        return result;
    Renderer renderer(layout, source, options.scope);
    for (int copy = 0; copy < options.copies; ++copy) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
        if (printer.printerName() != name || printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid())
            throw ReportError(ReportError::Kind::UnknownPrinter,
                              QStringLiteral("La stampante \"%1\" non è disponibile.").arg(name));
        preparePrinter(printer, layout, name, options);
        sendJob(renderer, printer, name, layout, result);
    }
    return result;
}

PrintResult afterDialog(const Layout &layout, ReportSource &source, const Output &output, const RunOptions &options)
{
    Renderer renderer(layout, source, options.scope);
    renderer.run(nullptr);   // expression errors show before the dialog, not after it

    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, layout, dialogPrinter(printer, output), options);
    QPrintDialog dialog(&printer, options.parent);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    PrintResult result;
    if (Printers::runDialog(dialog) != QDialog::Accepted) {
        result.cancelled = true;
        return result;
    }
    result.printer = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
    // The dialog may have switched printers: the full sheet, zero margins still.
    printer.setFullPage(true);
    for (int copy = 0; copy < options.copies; ++copy)
        sendJob(renderer, printer, result.printer, layout, result);
    return result;
}

PrintResult inPreview(const Layout &layout, ReportSource &source, const Output &output, const RunOptions &options)
{
    Renderer renderer(layout, source, options.scope);
    renderer.run(nullptr);

    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, layout, dialogPrinter(printer, output), options);
    QPrintPreviewDialog dialog(&printer, options.parent);
    dialog.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    PrintResult result;
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        if (failure)
            return;
        try {
            target->setFullPage(true);
            result.pages = renderer.run(target);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    Printers::runDialog(dialog);
    if (failure)
        std::rethrow_exception(failure);
    result.printer = printer.printerName();
    return result;
}

PrintResult toPdfFile(const Layout &layout, ReportSource &source, const Output &output, const RunOptions &options)
{
    Renderer renderer(layout, source, options.scope);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output.pdfFile);
    preparePrinter(printer, layout, QString(), options);
    PrintResult result;
    sendJob(renderer, printer, QString(), layout, result);
    return result;
}

} // namespace

void setupPrinter(QPrinter &printer, const Layout &layout, const QString &printerName)
{
    QPageSize size = layoutPageSize(layout);
    bool landscape = layout.landscape;
    std::optional<int> copies;
    std::optional<QPrinter::DuplexMode> duplex;
    std::optional<QPrinter::ColorMode> color;
    auto apply = [&](const SetupValues &v) {
        if (v.pageSize)
            size = *v.pageSize;
        if (v.landscape)
            landscape = *v.landscape;
        if (v.copies)
            copies = v.copies;
        if (v.duplex)
            duplex = v.duplex;
        if (v.color)
            color = v.color;
    };
    apply(parseSetup(layout.setup));
    if (!layout.setupTag.trimmed().isEmpty() && !printerName.isEmpty()
        && layout.setupTag2.trimmed().compare(printerName, Qt::CaseInsensitive) == 0)
        apply(parseSetup(layout.setupTag));
    if (!printerName.isEmpty()) {
        if (const auto chosen = Printers::pageSetupOf(printerName, pageSetupKey(layout.path))) {
            size = chosen->pageSize();
            landscape = chosen->orientation() == QPageLayout::Landscape;
        }
    }
    QPageLayout pageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                           QPageLayout::Millimeter);
    pageLayout.setMode(QPageLayout::FullPageMode);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (copies)
        printer.setCopyCount(*copies);
    if (duplex)
        printer.setDuplex(*duplex);
    if (color)
        printer.setColorMode(*color);
}

bool pageSetupForLayouts(const QString &printerName, const QStringList &layoutPaths, QWidget *parent)
{
    const QString name = printerOrThrow(printerName);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!layoutPaths.isEmpty())
        setupPrinter(printer, readLayout(layoutPaths.first()), name);
    const std::optional<QPageLayout> chosen = Printers::pageSetup(name, printer.pageLayout(), parent);
    if (!chosen)
        return false;
    for (const QString &path : layoutPaths)
        Printers::keepPageSetup(name, pageSetupKey(path), *chosen);
    return true;
}

QStringList objectsOffPage(const Layout &layout, const QString &printerName, double dh, double dv)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    setupPrinter(printer, layout, printerName);
    const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    const double width = sheet.width() * UnitsPerMm, height = sheet.height() * UnitsPerMm;
    const double slack = UnitsPerMm / 2;   // half a millimetre
    QStringList out;
    for (const detail::PagePlan &page : detail::paginate(layout, 1, height)) {
        for (const detail::BandInstance &b : page) {
            for (const LayoutObject &o : layout.objects) {
                if (!isPrintedObject(o.objtype) || o.band != b.kind)
                    continue;
                const double x = layout.marginLeft + layout.hshift + dh + o.hpos;
                const double y = b.top + layout.vshift + o.vpos + dv;
                const bool off = x < -slack || y < -slack || x + o.width > width + slack || y + o.height > height + slack;
                if (off && !out.contains(objectLabel(o)))
                    out.append(objectLabel(o));
            }
        }
    }
    return out;
}

PrintResult print(const QString &layoutPath, ReportSource &source, const Output &output, const RunOptions &options)
{
    const Layout layout = readLayout(layoutPath);
    switch (output.target) {
    case Output::Target::Printer:
        return toNamedPrinter(layout, source, output, options);
    case Output::Target::Dialog:
        return afterDialog(layout, source, output, options);
    case Output::Target::Preview:
        return inPreview(layout, source, output, options);
    case Output::Target::Pdf:
        break;
    }
    return toPdfFile(layout, source, output, options);
}

PrintResult print(const QString &layoutPath, tbl::Cursor &cursor, const Output &output, const RunOptions &options)
{
    CursorSource source(cursor);
    return print(layoutPath, source, output, options);
}

} // namespace report
