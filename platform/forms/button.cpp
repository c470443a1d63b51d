// Button (and its icons), hover highlight and Label: the controls that are clicked.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QCursor>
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
//
// The highlight is a style sheet over the widget's own: the widget's sheet is
// kept while the highlight is off and put back when it goes off. Both looks
// have the same box (a transparent border of the same width stands in for
// the highlight's border), so the widget keeps its size and its neighbours
// do not move. A popup or a modal window may take the mouse without the
// widget ever getting its leave: while the highlight is on, a check every
// 100 ms turns it off as soon as the mouse is no longer over the widget or
// another window has taken it.

namespace {
const char *kHoverProp = "forms_hover";
const char *kHoverOnProp = "forms_hover_on";
const char *kHoverBorderProp = "forms_hover_border";
const char *kHoverSheetProp = "forms_hover_sheet";

const QString kHoverBorder = QStringLiteral("border: 1px solid #316ac5;");
const QString kRestBorder = QStringLiteral("border: 1px solid transparent;");
const QString kHoverLook = QStringLiteral("background-color: #c1d2ee; color: black;");

// The widget's own sheet with the highlight's box, off or on.
QString restSheet(const QString &own, bool border)
{
    return border ? own + QLatin1Char(' ') + kRestBorder : own;
}
QString hoverSheet(const QString &own, bool border)
{
    return own + QLatin1Char(' ') + kHoverLook + (border ? QLatin1Char(' ') + kHoverBorder : QString());
}

// The mouse is over the widget and no other window has taken it.
bool mouseStillOver(const QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled())
        return false;
    const QWidget *top = w->window();
    if (QWidget *popup = QApplication::activePopupWidget(); popup && popup != top)
        return false;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != top && !modal->isAncestorOf(top))
        return false;
    return w->rect().contains(w->mapFromGlobal(QCursor::pos()));
}

class HoverHighlighter : public QObject {
public:
    explicit HoverHighlighter(QObject *parent) : QObject(parent)
    {
        m_check.setInterval(100);
        connect(&m_check, &QTimer::timeout, this, &HoverHighlighter::check);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || !w->property(kHoverOnProp).toBool())
            return false;
        switch (e->type()) {
        case QEvent::Enter:
            if (w->isEnabled())
                highlight(w, true);
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            highlight(w, false);
            break;
        default:
            break;
        }
        return false;
    }
    void highlight(QWidget *w, bool on)
    {
        if (isHoverHighlighted(w) == on)
            return; // an enter without its leave keeps the widget's own sheet
        const bool border = w->property(kHoverBorderProp).toBool();
        w->setProperty(kHoverProp, on);
        if (on) {
            m_lit.push_back(w);
            if (!m_check.isActive())
                m_check.start();
        } else {
            m_lit.removeAll(w);
        }
        QString own = w->property(kHoverSheetProp).toString();
        if (on && w->styleSheet() != restSheet(own, border)) {
            own = w->styleSheet(); // the program gave the widget a sheet of its own since
            w->setProperty(kHoverSheetProp, own);
        }
        w->setStyleSheet(on ? hoverSheet(own, border) : restSheet(own, border));
    }
    // Takes the widget's sheet as its own (when the highlight is off) and
    // gives it the box of the highlight.
    void prepare(QWidget *w, bool on, bool border)
    {
        if (isHoverHighlighted(w))
            highlight(w, false);
        if (w->property(kHoverOnProp).isValid())
            w->setStyleSheet(w->property(kHoverSheetProp).toString());
        w->setProperty(kHoverSheetProp, w->styleSheet());
        w->setProperty(kHoverOnProp, on);
        w->setProperty(kHoverBorderProp, border);
        if (on)
            w->setStyleSheet(restSheet(w->styleSheet(), border));
    }

private:
    void check()
    {
        const QList<QPointer<QWidget>> lit = m_lit;
        for (const QPointer<QWidget> &w : lit) {
            if (!w)
                m_lit.removeAll(w);
            else if (!mouseStillOver(w))
                highlight(w, false);
        }
        if (m_lit.isEmpty())
            m_check.stop();
    }
    QTimer m_check;
    QList<QPointer<QWidget>> m_lit;
};

HoverHighlighter *highlighter()
{
    static HoverHighlighter *h = new HoverHighlighter(qApp);
    return h;
}
} // namespace

void setHoverHighlight(QWidget *widget, bool on, bool border)
{
    highlighter()->prepare(widget, on, border);
    widget->setAttribute(Qt::WA_Hover, on);
    widget->removeEventFilter(highlighter());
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
