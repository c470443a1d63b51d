#pragma once
// Test support: reads a PDF back with poppler's pdftotext -bbox (each word
// with its box, in points from the top-left corner of its page), pdfinfo
// (the size of every page) and pdftoppm (a page as a picture); finds the
// PDF files a test's print left in a queue's folder; answers the system's
// printer dialog as a user would. Header-only, for the tests of every layer
// that prints.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>
#include <climits>
#include <QImage>
#include <QList>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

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


// The size of every page of a PDF in millimetres (pdfinfo), width first as
// the page stands; empty when pdfinfo cannot read the file.
inline QList<QSizeF> pdfPageSizesMm(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("100000"), pdfPath});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    static const QRegularExpression sizeRe(QStringLiteral("^Page\\s+\\d+\\s+size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                           QRegularExpression::MultilineOption);
    QList<QSizeF> out;
    auto it = sizeRe.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        out.append(QSizeF(m.captured(1).toDouble() / PointsPerMm, m.captured(2).toDouble() / PointsPerMm));
    }
    return out;
}

// A word of its own for each test process and print, to find its PDF among
// those of tests running side by side on the same queues: give it as the
// job's title (cups-pdf names its files after it) and print it on the page.
// It ends in a letter, so that no token is the beginning of another.
inline QString uniqueToken(const char *stem = "prova")
{
    static int n = 0;
    return QStringLiteral("%1%2x%3z").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid()).arg(++n);
}

inline QStringList pdfFiles(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Whether a PDF of a queue's folder is the print of `token`: by its name,
// or by a word on its pages (cups-pdf keeps the shapes of the characters
// but not the characters, so its files are known by their names).
inline bool isOurs(const QString &file, const QString &token)
{
    if (QFileInfo(file).fileName().contains(token, Qt::CaseInsensitive))
        return true;
    const PdfText t = readPdfText(file);
    return t.ok && !t.find(token).isEmpty();
}

// Waits until `dir` holds `count` PDF files of this print (by its token),
// each readable by pdftotext; returns them (fewer after the time limit).
inline QStringList waitForPdfs(const QString &dir, const QString &token, int count, int seconds = 60)
{
    QElapsedTimer timer;
    timer.start();
    QStringList ours;
    while (timer.elapsed() < seconds * 1000) {
        ours.clear();
        for (const QString &f : pdfFiles(dir)) {
            const QString path = QDir(dir).filePath(f);
            if (isOurs(path, token) && readPdfText(path).ok)
                ours.append(path);
        }
        if (ours.size() >= count)
            return ours;
        QThread::msleep(200);
    }
    return ours;
}

// What a user does in the system's printer dialog: picks a queue of its
// list, or its last entry, "print to file", with a file name; may open its
// page settings ("Properties") and confirm them, choosing a paper there by
// its name in the list of sizes or leaving it as it is.
struct PrintDialogAnswer {
    QString queue;              // empty: print to file
    QString file;               // print to file: the file written
    bool openProperties = false;
    QString paper;              // in the page settings: the paper chosen; empty: nothing changed
};

// Answers the printer dialog that is about to open (or is open) as the
// user would, pressing its own buttons, so that it hands back to the
// printer what it really does. Returns false through `*answered` when no
// printer dialog showed within the time.
inline void answerNextPrintDialog(const PrintDialogAnswer &a, bool *answered = nullptr)
{
    auto *timer = new QTimer;
    auto *started = new QElapsedTimer;
    started->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, started, a, answered] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (started->elapsed() > 10000) {
                timer->stop();
                timer->deleteLater();
                delete started;
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete started;
        if (answered)
            *answered = true;
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        if (printers) {
            if (a.queue.isEmpty()) {
                printers->setCurrentIndex(printers->count() - 1);
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
                    name->setText(a.file);
            } else {
                printers->setCurrentIndex(printers->findText(a.queue));
            }
        }
        if (a.openProperties) {
            QTimer::singleShot(0, [a] {
                auto *properties = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!properties)
                    return;
                if (!a.paper.isEmpty())
                    if (auto *sizes = properties->findChild<QComboBox *>(QStringLiteral("pageSizeCombo")))
                        sizes->setCurrentIndex(sizes->findText(a.paper));
                properties->accept();
            });
            if (auto *button = dialog->findChild<QAbstractButton *>(QStringLiteral("properties")))
                button->click();
        }
        dialog->accept();
    });
    timer->start();
}

} // namespace report::testing
