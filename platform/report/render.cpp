/*
 * Turns a layout and the rows of a source into painted pages. Building a Renderer parses the
 * expressions and loads the images, grouped by band; run then asks the source for its row count,
 * has paginate place the bands, and walks that plan page by page through paintBand and
 * paintObject. The evaluation context reads the source's selected row, so paintBand selects the
 * row before it evaluates anything. Without a printer the same walk evaluates and formats but
 * draws nothing. Sizes stay in layout units until paintObject converts them for the device.
 */
#include "platform/report/render.h"

#include "platform/report/errors.h"
#include "platform/table/errors.h"
#include "platform/text/picture.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace report {

using text::Decimal;
using text::Value;

namespace {

constexpr double DefaultPenWidth = 100;   // units: 0.254 mm

// --- formatting a field's value

QString formatValue(const Value &value, const QString &picture)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: {
        // Doubles are converted to Decimal first, so that all three number kinds go through the
        // same picture formatting.
        const Decimal d = value.kind() == Value::Kind::Double ? Decimal::fromDouble(value.toDouble())
                                                              : value.toDecimal();
        return text::formatPicture(d, picture);
    }
    case Value::Kind::Text: {
        QString s = value.toText();
        if (!picture.isEmpty())
            s = text::formatTextPicture(s, picture);
        // Done after the picture, so blanks it leaves at the end go too: "ROSSI   " prints as
        // "ROSSI". Leading blanks stay, and a text of blanks alone becomes empty.
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    }
    case Value::Kind::Date:
        return text::formatDate(value.toDate());
    case Value::Kind::DateTime: {
        const QDateTime t = value.toDateTime();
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

} // namespace

namespace detail {

QString layoutName(const Layout &layout)
{
    return QFileInfo(layout.path).fileName();
}

QString objectLabel(const LayoutObject &o)
{
    if (o.name.isEmpty())
        return QStringLiteral("record %1").arg(o.recno);
    return QStringLiteral("record %1 (%2)").arg(o.recno).arg(o.name);
}

// Places the bands without painting, so the page total is known before the first page is drawn.
// With no rows there is still one page, whose header, footer and summary carry row -1.
QList<PagePlan> paginate(const Layout &layout, int rows, double pageHeight)
{
    // A band the layout lacks counts as 0 high and takes no room.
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
    const double footerTop = pageHeight - layout.marginBottom - footerH;

    QList<PagePlan> pages;
    PagePlan page;
    double y = 0;
    int details = 0;
    int lastRow = -1;
    auto open = [&](int firstRow) {
        page.clear();
        page.append({.kind = BandKind::PageHeader, .row = firstRow, .top = top});
        y = top + headerH;
        details = 0;
    };
    // Runs before the next row is placed, so lastRow is still the last row on the page being
    // closed: the footer reads that row, while the header reads the page's first.
    auto close = [&]() {
        page.append({.kind = BandKind::PageFooter, .row = lastRow, .top = footerTop});
        pages.append(page);
    };
    open(rows > 0 ? 0 : -1);
    for (int r = 0; r < rows; ++r) {
        // The 1 is a tolerance of one layout unit, so a band that just fills the page is not
        // pushed off by rounding. With the first row at 0, rows 40 high and the footer at 100,
        // rows go at 0 and 40; the third would end at 120 and opens a new page. Requiring details
        // > 0 keeps a row higher than the page from leaving an empty page before it.
        if (details > 0 && (onePerPage || y + detailH > footerTop + 1)) {
            close();
            open(r);
        }
        page.append({.kind = BandKind::Detail, .row = r, .top = y});
        y += detailH;
        ++details;
        lastRow = r;
    }
    if (layout.band(BandKind::Summary)) {
        // The summary follows the last row if it fits, even with one row per page. Otherwise it
        // gets a page whose header and footer both read the last row.
        if (details > 0 && y + summaryH > footerTop + 1) {
            close();
            open(lastRow);
        }
        page.append({.kind = BandKind::Summary, .row = lastRow, .top = y});
    }
    close();
    return pages;
}

Renderer::Renderer(const Layout &layout, ReportSource &source, const Scope &scope)
    : m_layout(layout), m_source(source), m_scope(scope), m_context(source)
{
    // Changes the renderer's own copy: an order given by the caller wins over the layout's.
    if (m_scope.order.isEmpty())
        m_scope.order = layout.order;
    prepare();
}

// One pass: plans the pages and paints them (or, without a printer,
// only evaluates every object, to find errors before a dialog shows).
int Renderer::run(QPrinter *printer)
{
    const int rows = m_source.begin(m_scope);
    double pageHeight = m_layout.pageHeight();
    if (printer) {
        // The full sheet, not the printable area, because paginate takes off the layout's own
        // margins. The printer's paper can differ from the layout's, and page breaks must follow
        // the sheet really used.
        const QRectF full = printer->pageLayout().fullRect(QPageLayout::Millimeter);
        pageHeight = full.height() * UnitsPerMm;
    }
    const QList<PagePlan> plan = paginate(m_layout, rows, pageHeight);
    // Set before any band is evaluated, so an expression on page 1 can already use the total.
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
        // Device dots per layout unit: at 600 dpi the default pen of 100 units, a hundredth of an
        // inch, is 6 dots wide.
        m_scale = printer->resolution() / UnitsPerInch;
    }
    try {
        for (int p = 0; p < plan.size(); ++p) {
            // Starting the painter already opens the first page; a call for page 0 would put a
            // blank sheet in front.
            if (printer && p > 0)
                printer->newPage();
            m_context.page = p + 1;
            for (const BandInstance &b : plan.at(p))
                paintBand(b, printer ? &painter : nullptr);
        }
    } catch (...) {
        if (printer)
            painter.end();
        // A failed band leaves the source on its row, so the selection is put back to -1 before
        // the error goes on.
        m_source.select(-1);
        throw;
    }
    // Ending the painter finishes the document, so a failure can still show here. Without a
    // printer the painter was never begun and end() is not called.
    if (printer && !painter.end())
        throw ReportError(ReportError::Kind::Printer,
                          QStringLiteral("La stampa del layout \"%1\" non è andata a buon fine.").arg(layoutName(m_layout)));
    m_source.select(-1);
    return int(plan.size());
}

void Renderer::prepare()
{
    const QDir folder = QFileInfo(m_layout.path).absoluteDir();
    for (const LayoutObject &o : m_layout.objects) {
        if (!isPrintedObject(o.objtype))
            continue;
        PreparedObject p;
        // Points into the layout's object list, which must not change while the renderer is in
        // use.
        p.object = &o;
        try {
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
            file.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // A relative name starts from the layout's folder, not the working directory:
            // "img\logo.png" in a layout under /lay is read from /lay/img/logo.png.
            const QString path = QFileInfo(file).isRelative() ? folder.filePath(file) : file;
            // An empty name needs its own test, since it would resolve to the folder itself, which
            // exists.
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
            // Object's size, else the layout's, else 10 points: 0 on the object and 12 on the
            // layout give 12.
            p.font.setPointSizeF(o.fontSize > 0 ? o.fontSize : (m_layout.fontSize > 0 ? m_layout.fontSize : 10));
            p.font.setBold(o.fontStyle & FontStyle::Bold);
            p.font.setItalic(o.fontStyle & FontStyle::Italic);
            p.font.setUnderline(o.fontStyle & FontStyle::Underline);
        }
        m_objects[int(o.band)].append(p);
    }
}

void Renderer::paintBand(const BandInstance &b, QPainter *painter)
{
    const auto it = m_objects.constFind(int(b.kind));
    if (it == m_objects.constEnd())
        return;
    m_source.select(b.row);
    for (const PreparedObject &p : *it) {
        const LayoutObject &o = *p.object;
        try {
            // Tested before the value, so a field that is not printed is not evaluated and cannot
            // raise an error.
            if (p.hasPrintWhen && !p.printWhen.test(m_context))
                continue;
            QString text;
            if (o.objtype == ObjType::Field)
                text = formatValue(p.value.eval(m_context), o.picture);
            if (painter)
                paintObject(*painter, p, text, b.top);
        } catch (const expr::ExprError &e) {
            throw ReportError(ReportError::Kind::Expression,
                              QStringLiteral("Layout \"%1\", %2: %3").arg(layoutName(m_layout), objectLabel(o), e.message()));
        } catch (const tbl::TableError &e) {
            throw ReportError(ReportError::Kind::Data,
                              QStringLiteral("Layout \"%1\", %2: %3").arg(layoutName(m_layout), objectLabel(o), e.message()));
        }
    }
}

void Renderer::paintObject(QPainter &painter, const PreparedObject &p, const QString &text, double bandTop)
{
    const LayoutObject &o = *p.object;
    const double x = m_layout.marginLeft + m_layout.hshift + o.hpos;
    // The shifts are added only when painting, so moving the whole print does not change the page
    // breaks.
    const double y = bandTop + m_layout.vshift + o.vpos;
    const QRectF rect(dev(x), dev(y), dev(o.width), dev(o.height));
    const QColor color = o.penColor.isEmpty() ? QColor(Qt::black) : QColor(o.penColor);
    switch (o.objtype) {
    case ObjType::Label:
    case ObjType::Field: {
        painter.setFont(p.font);
        painter.setPen(color);
        const QString shown = o.objtype == ObjType::Label ? o.expr : text;
        // Text wider or higher than its box runs over the edge instead of being cut.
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
        // A width of 0 means the default here; passed on to Qt it would be a hairline one pixel
        // wide at any resolution.
        pen.setWidthF(dev(o.penWidth > 0 ? o.penWidth : DefaultPenWidth));
        // Qt's default square cap would lengthen the line by half the pen width at both ends.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // The longer side gives the direction, and the line runs through the middle of the shorter
        // one: 800x10 is horizontal, 10x800 vertical, equal sides horizontal.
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
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(o.fillColor.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor(o.fillColor)));
        painter.drawRect(rect);
        // The painter is shared by the objects that follow, so the fill is taken off again.
        painter.setBrush(Qt::NoBrush);
        break;
    }
    case ObjType::Picture: {
        if (p.image.isNull() || rect.width() <= 0 || rect.height() <= 0)
            break;
        QRectF target = rect;
        // For a picture, right alignment means stretched to the whole box. Otherwise a 200x100
        // image in a 300x300 box becomes 300x150, 75 below the top.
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

} // namespace detail

int renderReport(const Layout &layout, ReportSource &source, const Scope &scope, QPrinter &printer)
{
    // Bad expressions and missing images throw here, before painting begins on the printer.
    detail::Renderer renderer(layout, source, scope);
    return renderer.run(&printer);
}

} // namespace report
