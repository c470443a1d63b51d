#pragma once
// Test support: reads a PDF back with poppler's pdftotext -bbox (each word
// with its box, in points from the top-left corner of its page) and
// pdftoppm (a page as a picture). Header-only, for the tests of every layer
// that prints.
#include <QApplication>
#include <QFile>
#include <algorithm>
#include <climits>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

namespace report::testing {

// Widgets (the dialogs) need an application object: creates one named
// `name` (the test executable) when there is none yet.
inline void ensureApp(const char *name)
{
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

constexpr double PointsPerMm = 72.0 / 25.4;

struct PdfWord {
    int page = 0;        // 1-based
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;   // points
    double leftMm() const { return xMin / PointsPerMm; }
    double topMm() const { return yMin / PointsPerMm; }
    double rightMm() const { return xMax / PointsPerMm; }
};

struct PdfPage {
    double width = 0, height = 0;   // points
};

struct PdfText {
    bool ok = false;
    QString error;
    QList<PdfPage> pages;
    QList<PdfWord> words;

    QList<PdfWord> find(const QString &text) const
    {
        QList<PdfWord> out;
        for (const PdfWord &w : words)
            if (w.text == text)
                out.append(w);
        return out;
    }
    QList<PdfWord> onPage(int page) const
    {
        QList<PdfWord> out;
        for (const PdfWord &w : words)
            if (w.page == page)
                out.append(w);
        return out;
    }
    QString pageText(int page) const
    {
        QStringList t;
        for (const PdfWord &w : onPage(page))
            t.append(w.text);
        return t.join(QLatin1Char(' '));
    }
};

inline QString unescapeHtml(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

inline PdfText readPdfText(const QString &pdfPath)
{
    PdfText out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out.error = QStringLiteral("pdftotext: ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return out;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // Walk pages and words in document order.
    int pos = 0;
    int page = 0;
    while (true) {
        const auto pm = pageRe.match(html, pos);
        const auto wm = wordRe.match(html, pos);
        if (!pm.hasMatch() && !wm.hasMatch())
            break;
        if (pm.hasMatch() && (!wm.hasMatch() || pm.capturedStart() < wm.capturedStart())) {
            out.pages.append({pm.captured(1).toDouble(), pm.captured(2).toDouble()});
            page = int(out.pages.size());
            pos = int(pm.capturedEnd());
        } else {
            PdfWord w;
            w.page = page;
            w.xMin = wm.captured(1).toDouble();
            w.yMin = wm.captured(2).toDouble();
            w.xMax = wm.captured(3).toDouble();
            w.yMax = wm.captured(4).toDouble();
            w.text = unescapeHtml(wm.captured(5));
            out.words.append(w);
            pos = int(wm.capturedEnd());
        }
    }
    out.ok = true;
    return out;
}

// One page of a PDF as a picture, at `dpi` dots per inch (pdftoppm).
inline QImage renderPdfPage(const QString &pdfPath, int page = 1, int dpi = 60)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), pdfPath, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(base + QStringLiteral(".png"));
}

// The bounding box, in pixels, of the pixels darker than `threshold`
// (0-255) inside `area` (the whole picture when null); null when none.
inline QRect darkBounds(const QImage &image, int threshold = 160, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < threshold) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace report::testing
