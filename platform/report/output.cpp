#include "platform/report/report.h"

#include "platform/report/render.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QPageSize>
#include <QPointer>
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

// The setup a layout gives a printer: its paper and orientation, then its
// printer setup text, then the setup tied to this printer, then the page
// set up for it on this printer in this run (see setupPrinter).
struct LayoutSetup {
    QPageLayout page;
    std::optional<int> copies;
    std::optional<QPrinter::DuplexMode> duplex;
    std::optional<QPrinter::ColorMode> color;
};

LayoutSetup layoutSetup(const Layout &layout, const QString &printerName)
{
    QPageSize size = layoutPageSize(layout);
    bool landscape = layout.landscape;
    LayoutSetup out;
    auto apply = [&](const SetupValues &v) {
        if (v.pageSize)
            size = *v.pageSize;
        if (v.landscape)
            landscape = *v.landscape;
        if (v.copies)
            out.copies = v.copies;
        if (v.duplex)
            out.duplex = v.duplex;
        if (v.color)
            out.color = v.color;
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
    out.page = QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                           QPageLayout::Millimeter);
    out.page.setMode(QPageLayout::FullPageMode);
    return out;
}

// A page on a printer: the full sheet, zero margins.
void applyPage(QPrinter &printer, QPageLayout page)
{
    page.setMargins(QMarginsF(0, 0, 0, 0));
    page.setMode(QPageLayout::FullPageMode);
    printer.setFullPage(true);
    printer.setPageLayout(page);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Whether the user changed the page in a printer dialog of the system. That
// dialog hands back the printer's default paper (Letter or A4 for a queue
// that does not list the layout's paper, A4 for one whose driver defaults
// to it) whatever page it was opened on, also when the user never looked
// at it: only a change the user confirmed in its own page settings (the
// page tab of its properties) is a choice. Every dialog the printer dialog
// opens is watched: its page controls are noted when it first shows and
// compared when it is confirmed. Where no page controls are found nothing
// counts as changed. A properties dialog that the printer dialog drops (it
// makes a new one when the printer changes) takes its changes with it.
class PageChoiceWatcher : public QObject {
public:
    explicit PageChoiceWatcher(QDialog &printDialog) : QObject(&printDialog)
    {
        printDialog.installEventFilter(this);
    }
    bool pageChanged() const
    {
        for (const QPointer<QDialog> &d : m_changedIn)
            if (d)
                return true;
        return false;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            auto *dialog = qobject_cast<QDialog *>(static_cast<QChildEvent *>(event)->child());
            if (dialog && dialog->isWindow() && !m_seen.contains(dialog))
                watch(dialog);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QStringList pageControls(QWidget *dialog)
    {
        QStringList state;
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (qstrcmp(w->metaObject()->className(), "QPageSetupWidget") != 0)
                continue;
            for (QComboBox *c : w->findChildren<QComboBox *>())
                state << c->objectName() + QLatin1Char('=') + QString::number(c->currentIndex());
            for (QAbstractSpinBox *b : w->findChildren<QAbstractSpinBox *>())
                state << b->objectName() + QLatin1Char('=') + b->text();
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (b->isCheckable())
                    state << b->objectName() + QLatin1Char('=') + QString::number(b->isChecked());
        }
        return state;
    }
    void watch(QDialog *dialog)
    {
        m_seen.append(dialog);
        const QStringList before = pageControls(dialog);
        if (before.isEmpty())
            return;
        QPointer<QDialog> guarded(dialog);
        connect(dialog, &QDialog::accepted, this, [this, guarded, before] {
            if (guarded && pageControls(guarded) != before && !m_changedIn.contains(guarded))
                m_changedIn.append(guarded);
        });
    }

    QList<QPointer<QDialog>> m_seen;
    QList<QPointer<QDialog>> m_changedIn;
};

// The printer dialog that a preview opens for its print: the page the
// printer had when that dialog showed, to be printed on unless the user
// changed the page in it.
class PreviewPrintWatcher : public QObject {
public:
    PreviewPrintWatcher(QDialog &preview, QPrinter &printer) : QObject(&preview), m_printer(printer)
    {
        preview.installEventFilter(this);
    }
    // After the printer dialog was confirmed: the page to print on; nullopt
    // while the preview only shows, or when the user chose the page there.
    std::optional<QPageLayout> pageToPrint() const
    {
        if (!m_confirmed || (m_choice && m_choice->pageChanged()))
            return std::nullopt;
        return m_pageBefore;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            auto *dialog = qobject_cast<QPrintDialog *>(static_cast<QChildEvent *>(event)->child());
            if (dialog && dialog != m_dialog) {
                m_dialog = dialog;
                m_choice = new PageChoiceWatcher(*dialog);
                dialog->installEventFilter(this);
                connect(dialog, &QDialog::accepted, this, [this] { m_confirmed = true; });
            }
        } else if (event->type() == QEvent::Show && watched == m_dialog) {
            m_pageBefore = m_printer.pageLayout();
            m_confirmed = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPrinter &m_printer;
    QPointer<QPrintDialog> m_dialog;
    QPointer<PageChoiceWatcher> m_choice;
    QPageLayout m_pageBefore;
    bool m_confirmed = false;
};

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
    auto *choice = new PageChoiceWatcher(dialog);
    PrintResult result;
    if (Printers::runDialog(dialog) != QDialog::Accepted) {
        result.cancelled = true;
        return result;
    }
    result.printer = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
    // The layout's own paper on the printer chosen (or the page set up for
    // it there), unless the user changed the page in the dialog; the full
    // sheet, zero margins, either way.
    if (choice->pageChanged())
        applyPage(printer, printer.pageLayout());
    else
        applyPage(printer, layoutSetup(layout, result.printer).page);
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
    // Printing from the preview goes through the printer dialog, which
    // would hand back its own default paper: the page shown in the preview
    // (the layout's, or the one set up in the preview) is printed, unless
    // the user changed it in that dialog.
    auto *watcher = new PreviewPrintWatcher(dialog, printer);
    PrintResult result;
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        if (failure)
            return;
        try {
            if (const auto page = watcher->pageToPrint())
                applyPage(*target, *page);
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
    const LayoutSetup setup = layoutSetup(layout, printerName);
    applyPage(printer, setup.page);
    if (setup.copies)
        printer.setCopyCount(*setup.copies);
    if (setup.duplex)
        printer.setDuplex(*setup.duplex);
    if (setup.color)
        printer.setColorMode(*setup.color);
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
