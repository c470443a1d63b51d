// The picture of the bill form that the facsimile layouts print under the
// bill's data (data/immagini/faxsimile_cambiale.png). It is drawn here: the
// test checks that the shipped picture is the drawn one, and with
// CAMBIALI_RIGENERA_IMMAGINI=1 in the environment it writes it afresh.
// The picture holds no text and no line the data is aligned to: the form's
// printed texts, boxes and lines are objects of the layouts themselves, so
// the picture only gives the sheet its look (tint, frame, guilloche).
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

constexpr double kWidthMm = 210, kHeightMm = 100;
constexpr double kDpi = 150;

QString shippedPicture()
{
    return QDir(QStringLiteral(CAMBIALI_SOURCE_DIR)).filePath(QStringLiteral("data/immagini/faxsimile_cambiale.png"));
}

// A closed curve of a guilloche rosette, centred on (cx, cy), in mm.
QPainterPath rosette(double cx, double cy, double R, double r, double d, double phase)
{
    QPainterPath p;
    const int steps = 2400;
    const double turns = r / std::gcd(int(R), int(r));
    for (int i = 0; i <= steps; ++i) {
        const double t = 2 * M_PI * turns * i / steps;
        const double x = cx + (R - r) * std::cos(t + phase) + d * std::cos((R - r) / r * t + phase);
        const double y = cy + (R - r) * std::sin(t + phase) - d * std::sin((R - r) / r * t + phase);
        if (i == 0)
            p.moveTo(x, y);
        else
            p.lineTo(x, y);
    }
    return p;
}

// A band of interlaced waves from x0 to x1 around the line y, in mm.
void waveBand(QPainter &p, double x0, double x1, double y, double amplitude, int waves)
{
    for (int k = 0; k < waves; ++k) {
        QPainterPath path;
        const double phase = k * M_PI / waves;
        for (double x = x0; x <= x1 + 1e-9; x += 0.25) {
            const double yy = y + amplitude * std::sin((x - x0) * 2 * M_PI / 6.0 + phase);
            if (x == x0)
                path.moveTo(x, yy);
            else
                path.lineTo(x, yy);
        }
        p.drawPath(path);
    }
}

QImage drawForm()
{
    const double pxPerMm = kDpi / 25.4;
    QImage img(qRound(kWidthMm * pxPerMm), qRound(kHeightMm * pxPerMm), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(kDpi / 0.0254));
    img.setDotsPerMeterY(qRound(kDpi / 0.0254));
    img.fill(QColor(0xf4, 0xf7, 0xef));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pxPerMm, pxPerMm);

    // The faint rosette behind the body of the bill and a smaller one in
    // the guarantors' strip.
    QPen faint(QColor(0xdc, 0xe8, 0xdd));
    faint.setWidthF(0.12);
    p.setPen(faint);
    for (int k = 0; k < 3; ++k)
        p.drawPath(rosette(125, 52, 40, 13, 14, k * M_PI / 40));
    for (int k = 0; k < 4; ++k)
        p.drawPath(rosette(23, 74, 18, 7, 7, k * M_PI / 12));

    // The guilloche bands along the top and the bottom edge.
    QPen wave(QColor(0x9c, 0xbf, 0xb5));
    wave.setWidthF(0.12);
    p.setPen(wave);
    waveBand(p, 4, kWidthMm - 4, 2.6, 0.9, 4);
    waveBand(p, 4, kWidthMm - 4, kHeightMm - 2.6, 0.9, 4);

    // The frame: a strong outer line and a thin inner one.
    QPen outer(QColor(0x3d, 0x6f, 0x7c));
    outer.setWidthF(0.5);
    outer.setJoinStyle(Qt::MiterJoin);
    p.setPen(outer);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, kWidthMm - 2, kHeightMm - 2));
    QPen inner(QColor(0x3d, 0x6f, 0x7c));
    inner.setWidthF(0.15);
    p.setPen(inner);
    p.drawRect(QRectF(4, 4.2, kWidthMm - 8, kHeightMm - 8.4));

    // The stamp's place: a hatched field the layout frames.
    QPen hatch(QColor(0xc9, 0xdb, 0xd2));
    hatch.setWidthF(0.15);
    p.setPen(hatch);
    p.save();
    p.setClipRect(QRectF(5, 5, 33, 30));
    for (double x = -30; x < 40; x += 1.6)
        p.drawLine(QPointF(5 + x, 35), QPointF(5 + x + 30, 5));
    p.restore();
    p.end();
    return img;
}

// Mean difference of the two pictures' channels, 0..255.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(la[x]) - qRed(lb[x])) + std::abs(qGreen(la[x]) - qGreen(lb[x]))
                   + std::abs(qBlue(la[x]) - qBlue(lb[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST(FacsimilePicture, ShippedPictureIsTheDrawnOne)
{
    const QImage drawn = drawForm();
    if (qEnvironmentVariableIntValue("CAMBIALI_RIGENERA_IMMAGINI") == 1) {
        QDir().mkpath(QFileInfo(shippedPicture()).path());
        ASSERT_TRUE(drawn.save(shippedPicture(), "PNG", 9));
    }
    QImage shipped(shippedPicture());
    ASSERT_FALSE(shipped.isNull()) << "manca " << shippedPicture().toStdString()
                                   << " (CAMBIALI_RIGENERA_IMMAGINI=1 la disegna)";
    shipped = shipped.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shipped.size(), drawn.size());
    // The form's shape: 210 x 100 mm.
    EXPECT_NEAR(double(shipped.width()) / shipped.height(), kWidthMm / kHeightMm, 0.01);
    // Antialiasing may differ a little from one Qt to another, the drawing not.
    EXPECT_LT(meanDifference(shipped, drawn), 1.0);
}
