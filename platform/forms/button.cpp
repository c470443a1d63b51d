// Button (and its icons), hover highlight and Label: the controls that are clicked.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace forms {

// ============================================================== Button

Button::Button(QWidget *parent, const QString &objectName, const QString &caption, const QIcon &ic,
               const QString &toolTip)
    : QPushButton(ic, caption, parent)
{
    setObjectName(objectName);
    setAutoDefault(false);
    setDefault(false);
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
    if (!ic.isNull())
        setIconSize(QSize(24, 24));
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_click)
            guard(m_click, this);
    });
}

void Button::setHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Button::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

namespace {
QIcon drawnIcon(const QString &name)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(40, 40, 40), 2);
    p.setPen(pen);
    if (name == QLatin1String("print")) {
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(9, 3, 14, 9);          // paper in
        p.setBrush(QColor(120, 130, 150));
        p.drawRoundedRect(3, 11, 26, 12, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(9, 19, 14, 10);        // paper out
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.drawLine(12, 23, 20, 23);
        p.drawLine(12, 26, 20, 26);
    } else if (name == QLatin1String("preview") || name == QLatin1String("search")) {
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QPointF(13, 13), 9, 9);
        p.setPen(QPen(QColor(40, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(20, 20, 28, 28);
    } else if (name == QLatin1String("exit")) {
        p.setBrush(QColor(190, 60, 50));
        p.drawRoundedRect(4, 4, 24, 24, 4, 4);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(11, 11, 21, 21);
        p.drawLine(21, 11, 11, 21);
    } else if (name == QLatin1String("confirm")) {
        p.setPen(QPen(QColor(30, 140, 50), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(5, 17);
        path.lineTo(13, 25);
        path.lineTo(27, 7);
        p.drawPath(path);
    } else if (name == QLatin1String("back")) {
        p.setBrush(QColor(50, 110, 190));
        QPolygonF arrow;
        arrow << QPointF(3, 16) << QPointF(15, 5) << QPointF(15, 11) << QPointF(29, 11) << QPointF(29, 21)
              << QPointF(15, 21) << QPointF(15, 27);
        p.drawPolygon(arrow);
    } else if (name == QLatin1String("help")) {
        p.setBrush(QColor(40, 100, 190));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == QLatin1String("calc")) {
        p.setBrush(QColor(220, 220, 220));
        p.drawRoundedRect(6, 3, 20, 26, 2, 2);
        p.setBrush(QColor(170, 200, 170));
        p.drawRect(9, 6, 14, 6);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(9 + c * 5, 15 + r * 4, 3, 2);
    } else {
        return {};
    }
    return QIcon(pm);
}
} // namespace

QIcon icon(const QString &name)
{
    const QDir dir(QDir::current().filePath(QStringLiteral("immagini/icone")));
    for (const char *ext : {"png", "ico", "bmp", "jpg", "gif"}) {
        const QString path = dir.filePath(name + QLatin1Char('.') + QLatin1String(ext));
        if (QFileInfo::exists(path))
            return QIcon(path);
    }
    const QIcon drawn = drawnIcon(name);
    if (!drawn.isNull())
        return drawn;
    QStyle *s = QApplication::style();
    static const QHash<QString, QStyle::StandardPixmap> stock = {
        {QStringLiteral("delete"), QStyle::SP_TrashIcon},
        {QStringLiteral("add"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("open"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("refresh"), QStyle::SP_BrowserReload},
    };
    const auto it = stock.find(name);
    if (it != stock.end() && s)
        return s->standardIcon(it.value());
    return {};
}

// ============================================================== hover highlight

namespace {
const char *kHoverProp = "forms_hover";
const char *kHoverOnProp = "forms_hover_on";
const char *kHoverBorderProp = "forms_hover_border";
const char *kHoverSheetProp = "forms_hover_sheet";

class HoverHighlighter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || !w->property(kHoverOnProp).toBool())
            return false;
        if (e->type() == QEvent::Enter) {
            w->setProperty(kHoverSheetProp, w->styleSheet());
            const bool border = w->property(kHoverBorderProp).toBool();
            w->setStyleSheet(border ? QStringLiteral("background-color: #c1d2ee; border: 1px solid #316ac5; color: black;")
                                    : QStringLiteral("background-color: #c1d2ee; color: black;"));
            w->setProperty(kHoverProp, true);
        } else if (e->type() == QEvent::Leave) {
            w->setStyleSheet(w->property(kHoverSheetProp).toString());
            w->setProperty(kHoverProp, false);
        }
        return false;
    }
};

HoverHighlighter *highlighter()
{
    static HoverHighlighter *h = new HoverHighlighter(qApp);
    return h;
}
} // namespace

void setHoverHighlight(QWidget *widget, bool on, bool border)
{
    widget->setProperty(kHoverOnProp, on);
    widget->setProperty(kHoverBorderProp, border);
    widget->setAttribute(Qt::WA_Hover, on);
    widget->installEventFilter(highlighter());
}

bool isHoverHighlighted(const QWidget *widget)
{
    return widget->property(kHoverProp).toBool();
}

// ============================================================== Label

Label::Label(QWidget *parent, const QString &objectName, const QString &caption) : QLabel(caption, parent)
{
    setObjectName(objectName);
}

void Label::setHoverHighlight(bool on, bool border)
{
    forms::setHoverHighlight(this, on, border);
}

void Label::setHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Label::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && m_click)
        guard(m_click, this);
}

} // namespace forms
