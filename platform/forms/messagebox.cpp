/*
 * Shows modal message boxes and a single reusable notice that hides itself. ask, notice and error
 * each fill a Message and pass it to MessageBox::show, which cleans the line breaks and then
 * either hands it to the installed responder or runs a QMessageBox. The responder is one shared
 * setting for the whole program. Notice does not go through the responder: its label and timer
 * live in one shared state, are built at the first show and are used again after that.
 */
#include "platform/forms/messagebox.h"

#include <QApplication>
#include <QLabel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace forms {

namespace {
// An empty function here means that real boxes are shown; setResponder(nullptr) brings that state
// back.
MessageBox::Responder &responder()
{
    static MessageBox::Responder r;
    return r;
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The window under the box is active again once the box has gone.
void giveFocusBack(QWidget *owner)
{
    if (owner && owner->isVisible() && !owner->isActiveWindow())
        owner->activateWindow();
}

// An open modal dialog comes before the active window, so a box without a parent belongs to the
// dialog that is blocking the others. The result can be null when no window is active.
QWidget *defaultParent(QWidget *parent)
{
    if (parent)
        return parent->window();
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}
} // namespace

QString MessageBox::lineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            // A pair of different break characters is one break.
            if (i + 1 < text.size()) {
                const QChar n = text.at(i + 1);
                // Only a different break character is swallowed: "\n\r" and "\r\n" give one break,
                // while "\n\n" stays two and keeps its empty line.
                if ((n == QLatin1Char('\n') || n == QLatin1Char('\r')) && n != c)
                    ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

void MessageBox::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool MessageBox::hasResponder()
{
    return bool(responder());
}

namespace {

// A message box is as wide as its text; the window manager elides a title
// that is wider ("Hai scelto di ... re le cambiali"). A spacer as wide as the
// title, with room for the title bar's buttons, keeps the title whole.
void fitTitle(QMessageBox &box, const QString &title)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid || title.isEmpty())
        return;
    // Measured in bold, which is usually the wider face, so that a title bar with a bold font
    // still has room.
    QFont font = box.font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(title) + 120;
    // The spacer has no height and spans all columns of a new last row, so it widens the box
    // without moving its contents. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

Answer MessageBox::show(QWidget *parent, const Message &m)
{
    Message message = m;
    // Done before the responder is asked, so it sees the same title and text that the box would
    // show.
    message.text = lineBreaks(m.text);
    message.title = lineBreaks(m.title);
    if (responder())
        return responder()(message);

    QWidget *owner = defaultParent(parent);
    QMessageBox box(qtIcon(message.icon), message.title, message.text, QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("forms_messagebox"));
    // Without this QMessageBox guesses the format, and a text that looks like HTML would be shown
    // as rich text.
    box.setTextFormat(Qt::PlainText);
    fitTitle(box, message.title);
    if (message.kind == Message::Kind::Question) {
        QPushButton *yes = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        yes->setObjectName(QStringLiteral("yes"));
        no->setObjectName(QStringLiteral("no"));
        // Any default other than Yes selects No, including the Ok that a fresh Message carries.
        box.setDefaultButton(message.defaultAnswer == Answer::Yes ? yes : no);
        // Escape and the title bar's close button then count as No.
        box.setEscapeButton(no);
        box.exec();
        giveFocusBack(owner);
        // The answer comes from comparing button pointers, because the result of exec is not a
        // standard button value when the buttons are custom ones.
        return box.clickedButton() == yes ? Answer::Yes : Answer::No;
    }
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    giveFocusBack(owner);
    return Answer::Ok;
}

bool MessageBox::ask(QWidget *parent, const QString &title, const QString &text, Answer defaultAnswer,
                     MessageIcon icon)
{
    Message m;
    m.kind = Message::Kind::Question;
    m.title = title;
    m.text = text;
    m.icon = icon;
    // Ok makes no sense for a question and becomes No, so the responder gets only Yes or No as the
    // default.
    m.defaultAnswer = defaultAnswer == Answer::Yes ? Answer::Yes : Answer::No;
    return show(parent, m) == Answer::Yes;
}

void MessageBox::notice(QWidget *parent, const QString &text, const QString &title, MessageIcon icon)
{
    Message m;
    m.kind = Message::Kind::Notice;
    m.title = title;
    m.text = text;
    m.icon = icon;
    show(parent, m);
}

void MessageBox::error(QWidget *parent, const QString &text)
{
    Message m;
    m.kind = Message::Kind::Error;
    m.title = QStringLiteral("Errore");
    m.text = text;
    m.icon = MessageIcon::Critical;
    show(parent, m);
}

// ---------------------------------------------------------------- Notice

namespace {
// The timer is a child of the label and dies with it. The QPointer then turns null, so checking
// label is enough before using either pointer.
struct NoticeState {
    QPointer<QLabel> label;
    QTimer *timer = nullptr;
};

NoticeState &noticeState()
{
    static NoticeState s;
    return s;
}
} // namespace

// Where a notice of `size` goes: just under the control it is about (above
// it where the screen ends), inside the top right corner of a window's own
// area (under its title bar) when it is about a window, or of the active
// window; kept on the screen.
static QPoint noticePosition(const QSize &size, QWidget *near)
{
    // A control that is hidden cannot be pointed at, so the active window takes its place.
    QWidget *anchor = near && near->isVisible() ? near : QApplication::activeWindow();
    QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QPoint at;
    if (anchor && anchor->isVisible() && !anchor->isWindow()) {
        // Works in screen coordinates, since the notice is a window of its own. For a control at y
        // 200 with height 24, bottom() is 223 and the notice starts at 227; a notice 30 high that
        // does not fit there goes to 200 - 30 - 4 = 166.
        const QRect control(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        at = QPoint(control.left(), control.bottom() + 4);
        if (at.y() + size.height() > screenArea.bottom())
            at.setY(control.top() - size.height() - 4);
    } else if (anchor && anchor->isVisible()) {
        // geometry() of a window leaves out its frame, which is what puts the notice below the
        // title bar.
        const QRect client = anchor->geometry();
        at = QPoint(client.right() - size.width() - 12, client.top() + 12);
    } else {
        at = QPoint(screenArea.right() - size.width() - 12, screenArea.top() + 12);
    }
    // The inner qMax keeps the upper bound from falling below the lower one. On a screen from 0 to
    // 1919, a notice 2000 wide would give -81; it is pinned to 0 instead, so its start stays
    // visible.
    at.setX(qBound(screenArea.left(), at.x(), qMax(screenArea.left(), screenArea.right() - size.width())));
    at.setY(qBound(screenArea.top(), at.y(), qMax(screenArea.top(), screenArea.bottom() - size.height())));
    return at;
}

void Notice::show(const QString &text, QWidget *near, int msec)
{
    NoticeState &s = noticeState();
    if (!s.label) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("forms_notice"));
        // Together with WA_ShowWithoutActivating, these flags let the notice appear while the user
        // keeps typing in the current control.
        label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setTextFormat(Qt::PlainText);
        label->setMargin(8);
        label->setStyleSheet(QStringLiteral(
            "QLabel { background: #ffffe1; color: black; border: 1px solid #767676; }"));
        s.label = label;
        s.timer = new QTimer(label);
        s.timer->setSingleShot(true);
        QObject::connect(s.timer, &QTimer::timeout, label, [label] { label->hide(); });
    }
    s.label->setText(MessageBox::lineBreaks(text));
    // The label must take its new size before noticePosition reads it, or the place would be
    // worked out from the previous text.
    s.label->adjustSize();
    s.label->move(noticePosition(s.label->size(), near));
    s.label->show();
    s.label->raise();
    // Starting a running timer restarts it, so a new notice gets its full time. A zero or negative
    // msec still hides it, after 1 ms.
    s.timer->start(qMax(1, msec));
}

void Notice::hide()
{
    NoticeState &s = noticeState();
    // The timer may still run out later; hiding a hidden label changes nothing, and the next show
    // restarts it.
    if (s.label)
        s.label->hide();
}

QString Notice::currentText()
{
    NoticeState &s = noticeState();
    return s.label && s.label->isVisible() ? s.label->text() : QString();
}

bool Notice::isShowing()
{
    NoticeState &s = noticeState();
    return s.label && s.label->isVisible();
}

} // namespace forms
