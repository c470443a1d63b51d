/*
 * Turns a banded layout and the rows of a source into painted pages on a QPrinter, for direct
 * printing, the printer dialog, the preview or a PDF file. The entry points read the layout, build
 * a Renderer, which parses expressions and loads pictures once, set up the paper, and then call
 * its run for each pass. A run plans all pages before it evaluates anything, because the page
 * total must be known to the first band; it then selects a row per band, evaluates the objects and
 * paints them. The current row of the source and the page numbers in RunContext are shared state
 * that must be set before an expression is evaluated. The dialog and preview paths first make a
 * run without a printer, so that bad expressions throw before a window opens.
 */
#include "platform/report/report.h"

#include "platform/expr/expr.h"
#include "platform/table/errors.h"
#include "platform/table/session.h"
#include "platform/text/picture.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>
#include <exception>
#include <memory>

namespace report {

using text::Decimal;
using text::Value;

namespace {

constexpr double DefaultPenWidth = 100;   // units: 0.254 mm

QString layoutName(const Layout &layout)
{
    return QFileInfo(layout.path).fileName();
}

// Falls back to the record number alone for unnamed objects. objectsOffPage also compares these
// labels to list an object once, so the number must stay part of the text.
QString objectLabel(const LayoutObject &o)
{
    if (o.name.isEmpty())
        return QStringLiteral("record %1").arg(o.recno);
    return QStringLiteral("record %1 (%2)").arg(o.recno).arg(o.name);
}

// --- the printer setup text: lines KEY=VALUE

struct SetupValues {
    // An empty optional means the text did not mention the setting. setupPrinter relies on this to
    // lay one setup over another without erasing what the later one leaves out.
    std::optional<bool> landscape;
    std::optional<QPageSize> pageSize;
    std::optional<int> copies;
    std::optional<QPrinter::DuplexMode> duplex;
    std::optional<QPrinter::ColorMode> color;
};

// A known code wins over the measures. Otherwise both measures must be positive: 2100 by 2970
// tenths gives a sheet of 210 x 297 mm. With neither, nullopt leaves the paper chosen so far in
// place.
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
    // ExactMatch keeps the measures as given instead of letting Qt snap them to a nearby standard
    // size.
    if (widthTenthsMm > 0 && lengthTenthsMm > 0)
        return QPageSize(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    return std::nullopt;
}

// Reads line by line; a line that cannot be understood is skipped, not reported. When a key is
// repeated, its last accepted value wins.
SetupValues parseSetup(const QString &text)
{
    SetupValues v;
    // Paper code, width and length are gathered first and combined after the loop, since their
    // lines may come in any order.
    int paperCode = 0;
    double paperWidth = 0, paperLength = 0;
    // Carriage returns become line feeds, so all three line-ending styles split alike; CR LF
    // yields an extra empty line, which the test for '=' drops.
    const QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const int eq = raw.indexOf(QLatin1Char('='));
        // Covers both a line without '=' (-1) and one with an empty key (0).
        if (eq <= 0)
            continue;
        const QString key = raw.left(eq).trimmed().toUpper();
        const QString value = raw.mid(eq + 1).trimmed();
        bool ok = false;
        // The branches below also require ok, so a known key with an empty or non-integer value
        // leaves its setting unset.
        const int n = value.toInt(&ok);
        if (key == QLatin1String("ORIENTATION") && ok) {
            // 1 is portrait and 2 landscape; other numbers leave the layout's own orientation
            // standing.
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
            // 2 and 3 choose the two double-sided modes; any other integer explicitly asks for
            // single-sided, which is not the same as leaving duplex unset.
            v.duplex = n == 2 ? QPrinter::DuplexLongSide : n == 3 ? QPrinter::DuplexShortSide : QPrinter::DuplexNone;
        } else if (key == QLatin1String("COLOR") && ok) {
            v.color = n == 2 ? QPrinter::Color : QPrinter::GrayScale;
        }
        // Other keys (DRIVER, DEVICE, OUTPUT, DEFAULTSOURCE, PRINTQUALITY,
        // YRESOLUTION, TTOPTION, COLLATE, ...) belong to other systems'
        // drivers and are left alone; the printer is always the one the
        // caller chose.
    }
    // One measure without the other, and no code, says nothing about the paper, so pageSize stays
    // unset.
    if (paperCode != 0 || (paperWidth > 0 && paperLength > 0))
        v.pageSize = pageSizeFromCode(paperCode, paperWidth, paperLength);
    return v;
}

// The result is unrotated; the caller applies the orientation through QPageLayout, so swapping the
// sides here would turn the sheet twice.
QPageSize layoutPageSize(const Layout &layout)
{
    // The sheet unrotated: paperWidth x paperHeight (or the named paper's).
    double w = layout.paperWidth, h = layout.paperHeight;
    // One missing side is enough to replace both with the named paper's, so a stored width is
    // never mixed with a looked-up height.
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
    // A standard size is used only if the name and the measures agree within half a millimetre.
    // "A4" at 210.3 x 297 mm becomes the real A4; "A4" at 211 x 297 mm falls through to a custom
    // size.
    for (const Known &k : known) {
        if (name == QLatin1String(k.name)) {
            const QPageSize size(k.id);
            if (std::abs(size.size(QPageSize::Millimeter).width() - mm.width()) < 0.5
                && std::abs(size.size(QPageSize::Millimeter).height() - mm.height()) < 0.5)
                return size;
        }
    }
    // The custom sheet keeps the layout's paper name as its label; ExactMatch stops Qt from
    // replacing it with a similar standard size.
    return QPageSize(mm, QPageSize::Millimeter, name.isEmpty() ? QString() : layout.paper, QPageSize::ExactMatch);
}

// --- formatting a field's value

QString formatValue(const Value &value, const QString &picture)
{
    // Only numbers and text use the picture; dates, date-times and logicals have a fixed form, and
    // null and binary values print as nothing.
    switch (value.kind()) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: {
        // Doubles are converted to Decimal so that all numeric kinds pass through the same picture
        // formatter.
        const Decimal d = value.kind() == Value::Kind::Double ? Decimal::fromDouble(value.toDouble())
                                                              : value.toDecimal();
        return text::formatPicture(d, picture);
    }
    case Value::Kind::Text: {
        QString s = value.toText();
        if (!picture.isEmpty())
            s = text::formatTextPicture(s, picture);
        // Trimming comes after the picture, so trailing blanks the picture leaves are removed too.
        // Leading blanks stay, and an all-blank text becomes empty.
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    }
    case Value::Kind::Date:
        return text::formatDate(value.toDate());
    case Value::Kind::DateTime: {
        const QDateTime t = value.toDateTime();
        // Without this test an invalid date-time would still print the blank that joins date and
        // time.
        if (!t.isValid())
            return {};
        return text::formatDate(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case Value::Kind::Logical:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case Value::Kind::Binary:
        return {};
    }
    return {};
}

// --- what expressions see during a run

class RunContext : public expr::Context {
public:
    explicit RunContext(ReportSource &source) : m_source(source) {}
    std::optional<Value> lookup(const QString &alias, const QString &name) const override
    {
        // The page variables answer only to an unqualified name, and before the source is asked: a
        // column named _pageno can be reached only with its alias.
        if (alias.isEmpty()) {
            if (name.compare(QLatin1String("_pageno"), Qt::CaseInsensitive) == 0)
                return Value(page);
            if (name.compare(QLatin1String("_pagetot"), Qt::CaseInsensitive) == 0)
                return Value(pages);
        }
        return m_source.lookup(alias, name);
    }
    bool exact() const override { return m_source.exact(); }

    // One-based page number, set by Renderer::run before the bands of each page; it is 0 until
    // then.
    int page = 0;
    // Set from the finished plan before the first band, so _pagetot is already right on page 1.
    int pages = 0;

private:
    // Held by reference: the source must outlive the context and the Renderer that owns it.
    ReportSource &m_source;
};

// --- the run

struct BandInstance {
    // Bands are matched to their objects by kind, so the plan holds no pointer into the layout.
    BandKind kind;
    int row;        // -1: no row
    double top;     // units from the top of the sheet
};
using PagePlan = QList<BandInstance>;

// Where each band of a run of `rows` rows stands, page by page, on a sheet
// `pageHeight` units high.
QList<PagePlan> paginate(const Layout &layout, int rows, double pageHeight)
{
    // A band the layout lacks counts as zero high and so takes no room on the page.
    auto height = [&](BandKind k) {
        const LayoutObject *b = layout.band(k);
        return b ? b->height : 0.0;
    };
    const LayoutObject *detail = layout.band(BandKind::Detail);
    const bool onePerPage = detail && detail->onePerPage;
    const double top = layout.marginTop;
    const double headerH = height(BandKind::PageHeader);
    const double footerH = height(BandKind::PageFooter);
    const double detailH = height(BandKind::Detail);
    const double summaryH = height(BandKind::Summary);
    // Lower limit for details and summary: the footer is anchored from the bottom of the sheet,
    // not placed after the last row.
    const double footerTop = pageHeight - layout.marginBottom - footerH;

    QList<PagePlan> pages;
    PagePlan page;
    double y = 0;
    int details = 0;
    // Last row placed so far, -1 before the first. It outlives page breaks, so footers and the
    // summary know which row to show.
    int lastRow = -1;
    // Starts a page whose header sees firstRow. It clears the page being built, so close must have
    // stored the previous one first.
    auto open = [&](int firstRow) {
        page.clear();
        page.append({BandKind::PageHeader, firstRow, top});
        y = top + headerH;
        details = 0;
    };
    // The footer gets the last row placed on this page, which is known only now, so it is appended
    // last.
    auto close = [&]() {
        page.append({BandKind::PageFooter, lastRow, footerTop});
        pages.append(page);
    };
    open(rows > 0 ? 0 : -1);
    for (int r = 0; r < rows; ++r) {
        // The details > 0 test lets a band taller than the page still take one row per page
        // instead of leaving empty pages behind. The extra unit absorbs rounding: with y starting
        // at 2000, rows 3000 high and footerTop 11000, rows stand at 2000, 5000 and 8000 (8000 +
        // 3000 fits), and the fourth opens a new page.
        if (details > 0 && (onePerPage || y + detailH > footerTop + 1)) {
            close();
            open(r);
        }
        page.append({BandKind::Detail, r, y});
        y += detailH;
        ++details;
        lastRow = r;
    }
    if (layout.band(BandKind::Summary)) {
        // The summary moves only if details already stand on this page; on a fresh page there is
        // no more room to gain. After a move, the header of the new page also sees the last row.
        if (details > 0 && y + summaryH > footerTop + 1) {
            close();
            open(lastRow);
        }
        page.append({BandKind::Summary, lastRow, y});
    }
    // Stores the page still open. A run of no rows therefore gives one page, whose header, footer
    // and summary, if any, have row -1.
    close();
    return pages;
}

struct PreparedObject {
    // Points into the layout's object list, which must not be changed or destroyed while the
    // Renderer lives.
    const LayoutObject *object = nullptr;
    expr::Expression value;      // fields
    expr::Expression printWhen;  // empty: always
    // Tells a missing condition from a parsed one, so that paintBand never tests an empty
    // expression.
    bool hasPrintWhen = false;
    QImage image;                // pictures
    QFont font;
};

class Renderer {
public:
    // Parses and loads everything up front, so a bad expression or picture throws here, before a
    // page is started. The same Renderer can then be run several times.
    Renderer(const Layout &layout, ReportSource &source, const Scope &scope)
        : m_layout(layout), m_source(source), m_scope(scope), m_context(source)
    {
        // An order given by the caller wins; the layout's own is only the fallback.
        if (m_scope.order.isEmpty())
            m_scope.order = layout.order;
        prepare();
    }

    // One pass: plans the pages and paints them (or, without a printer,
    // only evaluates every object, to find errors before a dialog shows).
    int run(QPrinter *printer)
    {
        // The source is begun anew on every run, which lets copies and preview repaints go through
        // the rows again.
        const int rows = m_source.begin(m_scope);
        double pageHeight = m_layout.pageHeight();
        // The printer's sheet counts, not the layout's, because a dialog may have changed the
        // paper. Without a printer the layout's height is used, so the dry run may count other
        // pages than the print.
        if (printer) {
            const QRectF full = printer->pageLayout().fullRect(QPageLayout::Millimeter);
            pageHeight = full.height() * UnitsPerMm;
        }
        const QList<PagePlan> plan = paginate(m_layout, rows, pageHeight);
        m_context.pages = int(plan.size());

        QPainter painter;
        if (printer) {
            if (!painter.begin(printer)) {
                const QString where = printer->outputFileName().isEmpty()
                                          ? QStringLiteral("la stampante \"%1\"").arg(printer->printerName())
                                          : QStringLiteral("il file \"%1\"").arg(printer->outputFileName());
                throw ReportError(ReportError::Kind::Printer,
                                  QStringLiteral("Impossibile stampare il layout \"%1\" su %2.")
                                      .arg(layoutName(m_layout), where));
            }
            // Device dots per layout unit. At 600 dpi the default pen of 100 units (0.254 mm)
            // comes out 6 dots wide.
            m_scale = printer->resolution() / UnitsPerInch;
        }
        try {
            for (int p = 0; p < plan.size(); ++p) {
                // Beginning the painter already opened the first sheet, so a break is needed only
                // before later ones.
                if (printer && p > 0)
                    printer->newPage();
                m_context.page = p + 1;
                for (const BandInstance &b : plan.at(p))
                    paintBand(b, printer ? &painter : nullptr);
            }
        } catch (...) {
            // The painter is closed before the exception leaves, while the printer it paints on
            // still exists.
            if (printer)
                painter.end();
            m_source.select(-1);
            throw;
        }
        if (printer && !painter.end())
            throw ReportError(ReportError::Kind::Printer,
                              QStringLiteral("La stampa del layout \"%1\" non è andata a buon fine.").arg(layoutName(m_layout)));
        // Leaves the source on no row after the run, as the error path above does.
        m_source.select(-1);
        return int(plan.size());
    }

private:
    // Fills m_objects in layout order, skipping records that are not printed. Errors are rethrown
    // with the layout and the object named.
    void prepare()
    {
        // Relative picture paths start from the layout's folder, not from the working directory of
        // the process.
        const QDir folder = QFileInfo(m_layout.path).absoluteDir();
        for (const LayoutObject &o : m_layout.objects) {
            if (!isPrintedObject(o.objtype))
                continue;
            PreparedObject p;
            p.object = &o;
            try {
                // Only fields have their expr parsed. For a label it is the literal text, for a
                // picture the file name.
                if (o.objtype == ObjType::Field)
                    p.value = expr::Expression::parse(o.expr);
                if (!o.printWhen.isEmpty()) {
                    p.printWhen = expr::Expression::parse(o.printWhen);
                    p.hasPrintWhen = true;
                }
            } catch (const expr::ExprError &e) {
                throw ReportError(ReportError::Kind::Layout,
                                  QStringLiteral("Layout \"%1\", %2: espressione non valida: %3")
                                      .arg(layoutName(m_layout), objectLabel(o), e.message()));
            }
            if (o.objtype == ObjType::Picture) {
                QString file = o.expr.trimmed();
                // Paths written with backslashes then resolve on systems where only '/' separates
                // folders.
                file.replace(QLatin1Char('\\'), QLatin1Char('/'));
                const QString path = QFileInfo(file).isRelative() ? folder.filePath(file) : file;
                // The empty name is tested on its own because joining it to the folder would give
                // the folder itself, which exists.
                if (file.isEmpty() || !QFileInfo::exists(path))
                    throw ReportError(ReportError::Kind::Image,
                                      QStringLiteral("Layout \"%1\", %2: l'immagine \"%3\" non esiste.")
                                          .arg(layoutName(m_layout), objectLabel(o), o.expr.trimmed()));
                if (!p.image.load(path))
                    throw ReportError(ReportError::Kind::Image,
                                      QStringLiteral("Layout \"%1\", %2: l'immagine \"%3\" non è leggibile.")
                                          .arg(layoutName(m_layout), objectLabel(o), o.expr.trimmed()));
            }
            if (o.objtype == ObjType::Label || o.objtype == ObjType::Field) {
                p.font = QFont(o.fontFace.isEmpty() ? m_layout.fontFace : o.fontFace);
                // The size comes from the object, else from the layout, else is 10 points; a font
                // needs a positive size.
                p.font.setPointSizeF(o.fontSize > 0 ? o.fontSize : (m_layout.fontSize > 0 ? m_layout.fontSize : 10));
                p.font.setBold(o.fontStyle & FontStyle::Bold);
                p.font.setItalic(o.fontStyle & FontStyle::Italic);
                p.font.setUnderline(o.fontStyle & FontStyle::Underline);
            }
            // Appending keeps record order, which is also painting order: a later object covers an
            // earlier one in the same band.
            m_objects[int(o.band)].append(p);
        }
    }

    // Evaluates the objects of one band and paints them if there is a painter. With a null painter
    // the conditions and fields are still evaluated, which is what makes the dry run find errors.
    void paintBand(const BandInstance &b, QPainter *painter)
    {
        const auto it = m_objects.constFind(int(b.kind));
        if (it == m_objects.constEnd())
            return;
        // Must come before any evaluation, since the lookups of the expressions read the selected
        // row.
        m_source.select(b.row);
        for (const PreparedObject &p : *it) {
            const LayoutObject &o = *p.object;
            try {
                // A false condition skips the field's value as well, so a value that would fail is
                // not evaluated where it is not printed.
                if (p.hasPrintWhen && !p.printWhen.test(m_context))
                    continue;
                QString text;
                if (o.objtype == ObjType::Field)
                    text = formatValue(p.value.eval(m_context), o.picture);
                if (painter)
                    paintObject(*painter, p, text, b.top);
            } catch (const expr::ExprError &e) {
                // Expression and table errors gain the layout and object names here; other
                // exceptions pass unchanged to run, which closes the painter.
                throw ReportError(ReportError::Kind::Expression,
                                  QStringLiteral("Layout \"%1\", %2: %3").arg(layoutName(m_layout), objectLabel(o), e.message()));
            } catch (const tbl::TableError &e) {
                throw ReportError(ReportError::Kind::Data,
                                  QStringLiteral("Layout \"%1\", %2: %3").arg(layoutName(m_layout), objectLabel(o), e.message()));
            }
        }
    }

    // Converts layout units to device dots; valid for painting only after run has set the scale
    // from the printer.
    double dev(double units) const { return units * m_scale; }

    void paintObject(QPainter &painter, const PreparedObject &p, const QString &text, double bandTop)
    {
        const LayoutObject &o = *p.object;
        // objectsOffPage repeats this sum and the next to predict positions, so the two places
        // must change together.
        const double x = m_layout.marginLeft + m_layout.hshift + o.hpos;
        const double y = bandTop + m_layout.vshift + o.vpos;
        const QRectF rect(dev(x), dev(y), dev(o.width), dev(o.height));
        const QColor color = o.penColor.isEmpty() ? QColor(Qt::black) : QColor(o.penColor);
        switch (o.objtype) {
        case ObjType::Label:
        case ObjType::Field: {
            painter.setFont(p.font);
            painter.setPen(color);
            const QString shown = o.objtype == ObjType::Label ? o.expr : text;
            // Text wider or higher than its box runs past it instead of being cut, and without a
            // wrap flag it breaks only at its own line feeds.
            int flags = Qt::AlignTop | Qt::TextDontClip;
            QRectF box = rect;
            if (o.align == Align::Right) {
                flags |= Qt::AlignRight;
            } else if (o.align == Align::Center) {
                flags |= Qt::AlignHCenter;
            } else {
                flags |= Qt::AlignLeft;
            }
            if (box.height() <= 0)
                box.setHeight(1);
            painter.drawText(box, flags, shown);
            break;
        }
        case ObjType::Line: {
            QPen pen(color);
            pen.setWidthF(dev(o.penWidth > 0 ? o.penWidth : DefaultPenWidth));
            // A flat cap ends the line exactly at the box; a square one would lengthen it by half
            // the pen at both ends.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            // The longer side gives the direction, and the line runs along the middle of the box:
            // 5000 wide by 100 high is horizontal, 50 units below the top. Equal sides count as
            // horizontal.
            if (o.width >= o.height) {
                const double yy = rect.top() + rect.height() / 2;
                painter.drawLine(QPointF(rect.left(), yy), QPointF(rect.right(), yy));
            } else {
                const double xx = rect.left() + rect.width() / 2;
                painter.drawLine(QPointF(xx, rect.top()), QPointF(xx, rect.bottom()));
            }
            break;
        }
        case ObjType::Box: {
            QPen pen(color);
            pen.setWidthF(dev(o.penWidth > 0 ? o.penWidth : DefaultPenWidth));
            // Mitred joins keep the corners square when the pen is thick.
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(o.fillColor.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor(o.fillColor)));
            painter.drawRect(rect);
            // The brush is cleared so that the fill does not carry over to what is painted next.
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case ObjType::Picture: {
            if (p.image.isNull() || rect.width() <= 0 || rect.height() <= 0)
                break;
            QRectF target = rect;
            // Right alignment means stretching the image to fill its box. Otherwise it is fitted:
            // 400 x 200 in a box of 1000 x 1000 becomes 1000 x 500 with 250 free above and below.
            if (o.align != Align::Right) {   // keep the image's shape, centred in its box
                const QSizeF fitted = QSizeF(p.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                target = QRectF(rect.left() + (rect.width() - fitted.width()) / 2,
                                rect.top() + (rect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
            }
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, p.image);
            break;
        }
        default:
            break;
        }
    }

    // A reference, not a copy: the layout must outlive the Renderer.
    const Layout &m_layout;
    ReportSource &m_source;
    // A copy, so that filling in the order leaves the caller's scope untouched.
    Scope m_scope;
    RunContext m_context;
    QHash<int, QList<PreparedObject>> m_objects;   // by band kind, in record order
    double m_scale = 1;
};

// The name a confirmed page setup is kept under for a layout.
QString pageSetupKey(const QString &layoutPath)
{
    // The folder is not part of the key, so layouts with the same base name share one confirmed
    // setup per printer.
    return QFileInfo(layoutPath).completeBaseName();
}

QString jobNameOf(const Layout &layout, const RunOptions &options)
{
    return options.jobName.isEmpty() ? QFileInfo(layout.path).completeBaseName() : options.jobName;
}

// Returns the name as Printers::resolve gives it. No name at all and a name that is not installed
// are separate error kinds.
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

} // namespace

void setupPrinter(QPrinter &printer, const Layout &layout, const QString &printerName)
{
    QPageSize size = layoutPageSize(layout);
    bool landscape = layout.landscape;
    std::optional<int> copies;
    std::optional<QPrinter::DuplexMode> duplex;
    std::optional<QPrinter::ColorMode> color;
    // Overlays one setup on the values so far. The calls below run from the general to the
    // specific, so their order decides which one wins.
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
    // PDF output passes an empty name, so it skips both printer-bound setups and uses only the
    // layout's paper and setup text.
    if (!printerName.isEmpty()) {
        if (const auto chosen = Printers::pageSetupOf(printerName, pageSetupKey(layout.path))) {
            // The confirmed setup replaces paper and orientation only; copies, duplex and colour
            // from the setup texts stay.
            size = chosen->pageSize();
            landscape = chosen->orientation() == QPageLayout::Landscape;
        }
    }
    QPageLayout pageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                           QPageLayout::Millimeter);
    // In the standard mode Qt holds margins to the printer's minimum. Full page mode accepts zero,
    // so positions count from the corner of the sheet.
    pageLayout.setMode(QPageLayout::FullPageMode);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Settings nobody mentioned are not touched, so the printer's own defaults remain.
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
    // The first layout stands for them all when the dialog opens; without layouts it shows the
    // printer's own page.
    if (!layoutPaths.isEmpty())
        setupPrinter(printer, readLayout(layoutPaths.first()), name);
    const std::optional<QPageLayout> chosen = Printers::pageSetup(name, printer.pageLayout(), parent);
    if (!chosen)
        return false;
    // Reached only after confirmation, so a cancelled dialog leaves earlier setups as they were.
    for (const QString &path : layoutPaths)
        Printers::keepPageSetup(name, pageSetupKey(path), *chosen);
    return true;
}

// Sets up a printer as a print would, then compares the object boxes with its sheet. No source is
// read and "print when" is ignored, so an object counts even if its condition would hide it.
QStringList objectsOffPage(const Layout &layout, const QString &printerName, double dh, double dv)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    setupPrinter(printer, layout, printerName);
    const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    const double width = sheet.width() * UnitsPerMm, height = sheet.height() * UnitsPerMm;
    // Keeps rounding, or an object standing exactly on the edge, from being reported.
    const double slack = UnitsPerMm / 2;   // half a millimetre
    QStringList out;
    // One row is enough to place every kind of band at least once; details are thus checked at the
    // first row's position.
    for (const PagePlan &page : paginate(layout, 1, height)) {
        for (const BandInstance &b : page) {
            for (const LayoutObject &o : layout.objects) {
                if (!isPrintedObject(o.objtype) || o.band != b.kind)
                    continue;
                const double x = layout.marginLeft + layout.hshift + dh + o.hpos;
                const double y = b.top + layout.vshift + o.vpos + dv;
                const bool off = x < -slack || y < -slack || x + o.width > width + slack || y + o.height > height + slack;
                // The header and footer appear twice when the summary moves to a second page, so
                // labels already listed are skipped.
                if (off && !out.contains(objectLabel(o)))
                    out.append(objectLabel(o));
            }
        }
    }
    return out;
}

int renderReport(const Layout &layout, ReportSource &source, const Scope &scope, QPrinter &printer)
{
    Renderer renderer(layout, source, scope);
    return renderer.run(&printer);
}

PrintResult printReport(const QString &layoutPath, ReportSource &source, const RunOptions &options)
{
    const Layout layout = readLayout(layoutPath);
    const QString name = printerOrThrow(options.printer);
    PrintResult result;
    result.printer = name;
    // Checked after the layout and printer, so their errors still show, but before the source is
    // touched. The result then has zero pages and jobs.
    if (options.copies < 1)
        return result;
    Renderer renderer(layout, source, options.scope);
    // A new QPrinter per copy makes each one a job of its own.
    for (int copy = 0; copy < options.copies; ++copy) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
        // QPrinter may not take the name it was given, or may switch to another format. Comparing
        // what it reports with what was asked keeps the job from going elsewhere.
        if (printer.printerName() != name || printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid())
            throw ReportError(ReportError::Kind::UnknownPrinter,
                              QStringLiteral("La stampante \"%1\" non è disponibile.").arg(name));
        setupPrinter(printer, layout, name);
        printer.setDocName(jobNameOf(layout, options));
        // Overwritten, not summed: pages is the count for one copy.
        result.pages = renderer.run(&printer);
        Printers::checkJobAccepted(name, layoutName(layout));
        // Counted only after the check above, which may throw; a copy that fails is not included.
        ++result.jobs;
    }
    return result;
}

PrintResult printReportWithDialog(const QString &layoutPath, ReportSource &source, const RunOptions &options)
{
    const Layout layout = readLayout(layoutPath);
    Renderer renderer(layout, source, options.scope);
    renderer.run(nullptr);   // expression errors show before the dialog, not after it

    QPrinter printer(QPrinter::HighResolution);
    // An unknown name is not an error here: it comes back empty, QPrinter stays on its default,
    // and the user can choose in the dialog.
    QString name = options.printer.isEmpty() ? Printers::current() : Printers::resolve(options.printer);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    // Uses the name the printer really has, so that the setups tied to a printer match the one the
    // dialog opens on.
    setupPrinter(printer, layout, printer.printerName());
    printer.setDocName(jobNameOf(layout, options));
    QPrintDialog dialog(&printer, options.parent);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    PrintResult result;
    if (Printers::runDialog(dialog) != QDialog::Accepted) {
        result.cancelled = true;
        return result;
    }
    // The user may have chosen a file output in the dialog. The name is then empty and the job
    // check below is skipped.
    result.printer = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
    // The dialog may have switched printers: the full sheet, zero margins still.
    printer.setFullPage(true);
    for (int copy = 0; copy < options.copies; ++copy) {
        result.pages = renderer.run(&printer);
        if (!result.printer.isEmpty())
            Printers::checkJobAccepted(result.printer, layoutName(layout));
        ++result.jobs;
    }
    return result;
}

PrintResult previewReport(const QString &layoutPath, ReportSource &source, const RunOptions &options)
{
    const Layout layout = readLayout(layoutPath);
    Renderer renderer(layout, source, options.scope);
    renderer.run(nullptr);

    QPrinter printer(QPrinter::HighResolution);
    const QString name = options.printer.isEmpty() ? Printers::current() : Printers::resolve(options.printer);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    setupPrinter(printer, layout, printer.printerName());
    printer.setDocName(jobNameOf(layout, options));
    QPrintPreviewDialog dialog(&printer, options.parent);
    dialog.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    PrintResult result;
    // Keeps an exception from the slot until the dialog has closed, because Qt does not support
    // exceptions thrown through its signal and event code.
    std::exception_ptr failure;
    // The dialog may ask for painting more than once, and each request is a full run on the
    // printer it hands over. The lambda uses locals by reference, which is sound because the
    // dialog dies before them.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        // After a failure, later requests paint nothing, so the first error is the one reported.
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
    // Comes before the result is completed, so a failed preview reaches the caller as the original
    // exception.
    if (failure)
        std::rethrow_exception(failure);
    result.printer = printer.printerName();
    return result;
}

PrintResult printReportToPdf(const QString &layoutPath, ReportSource &source, const QString &pdfPath,
                             const RunOptions &options)
{
    const Layout layout = readLayout(layoutPath);
    Renderer renderer(layout, source, options.scope);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    // The empty printer name keeps setups meant for a physical printer out of the PDF.
    setupPrinter(printer, layout, QString());
    printer.setDocName(jobNameOf(layout, options));
    PrintResult result;
    result.pages = renderer.run(&printer);
    // A single run whatever options.copies says.
    result.jobs = 1;
    return result;
}

// Wraps the cursor and passes it to the overload taking a ReportSource. The wrapper lives on the
// stack, which suffices because the run ends before the call returns.
PrintResult printReport(const QString &layoutPath, tbl::Cursor &cursor, const RunOptions &options)
{
    CursorSource source(cursor);
    return printReport(layoutPath, source, options);
}

PrintResult printReportWithDialog(const QString &layoutPath, tbl::Cursor &cursor, const RunOptions &options)
{
    CursorSource source(cursor);
    return printReportWithDialog(layoutPath, source, options);
}

PrintResult previewReport(const QString &layoutPath, tbl::Cursor &cursor, const RunOptions &options)
{
    CursorSource source(cursor);
    return previewReport(layoutPath, source, options);
}

PrintResult printReportToPdf(const QString &layoutPath, tbl::Cursor &cursor, const QString &pdfPath,
                             const RunOptions &options)
{
    CursorSource source(cursor);
    return printReportToPdf(layoutPath, source, pdfPath, options);
}

} // namespace report
