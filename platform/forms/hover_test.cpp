// The hover highlight of a menu bar's title and check box, on the bar's
// layout: the look comes and goes with the mouse, never moves the
// neighbours, and does not stay on when a popup or a modal window takes the
// mouse away without the widget seeing it leave.
#include "platform/forms/controls.h"
#include "platform/forms/popupmenu.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace forms;

namespace {

// A strip like the bill window's menu bar: the title with a bordered
// highlight, the check box with a plain one, a stretch after them.
struct Bar {
    QWidget strip;
    Label *title;
    CheckBox *check;
    Bar()
    {
        QCursor::setPos(900, 700); // away from the strip when it shows
        auto *layout = new QHBoxLayout(&strip);
        layout->setContentsMargins(8, 2, 40, 2);
        layout->setSpacing(18);
        title = new Label(&strip, QStringLiteral("Label1"), QStringLiteral("Gestione Archivi"));
        check = new CheckBox(&strip, QStringLiteral("Check1"), QStringLiteral("Compila da Archivi"));
        layout->addWidget(title);
        layout->addWidget(check);
        layout->addStretch(1);
        title->setHoverHighlight(true, true);
        title->setContentsMargins(6, 2, 6, 2);
        setHoverHighlight(check, true, false);
        strip.setGeometry(20, 20, 600, 26);
        strip.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&strip));
        settle();
    }
    static void settle() { QTest::qWait(30); }
    void over(QWidget *w) const
    {
        QCursor::setPos(w->mapToGlobal(QPoint(4, 4)));
        settle();
    }
    static void away()
    {
        QCursor::setPos(900, 700);
        settle();
    }
    bool shows(QWidget *w) const { return w->styleSheet().contains(QStringLiteral("#c1d2ee")); }
};

TEST(HoverHighlight, ComesWithTheMouseAndGoesWithItWithoutMovingTheNeighbours)
{
    Bar bar;
    const QRect title = bar.title->geometry(), check = bar.check->geometry();
    struct {
        QWidget *w;
        bool border;
    } cases[] = {{bar.title, true}, {bar.check, false}};
    for (auto c : cases) {
        for (int turn = 0; turn < 3; ++turn) {
            bar.over(c.w);
            EXPECT_TRUE(isHoverHighlighted(c.w)) << turn;
            EXPECT_TRUE(bar.shows(c.w));
            EXPECT_EQ(c.w->styleSheet().contains(QStringLiteral("#316ac5")), c.border);
            EXPECT_EQ(bar.title->geometry(), title) << "the highlight keeps the title's place and size";
            EXPECT_EQ(bar.check->geometry(), check) << "nor does it push the check box";
            Bar::away();
            EXPECT_FALSE(isHoverHighlighted(c.w));
            EXPECT_FALSE(bar.shows(c.w));
            EXPECT_EQ(bar.title->geometry(), title);
            EXPECT_EQ(bar.check->geometry(), check);
        }
    }
}

TEST(HoverHighlight, AnEnterWithoutItsLeaveKeepsTheWidgetsOwnSheet)
{
    Bar bar;
    const QString own = QStringLiteral("QLabel { font-style: italic; }");
    bar.title->setStyleSheet(own);
    // two enters in a row: the leave between them went to a popup
    for (int i = 0; i < 2; ++i) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), bar.title->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(bar.title, &enter);
    }
    EXPECT_TRUE(bar.shows(bar.title));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar.title, &leave);
    EXPECT_FALSE(isHoverHighlighted(bar.title));
    EXPECT_FALSE(bar.shows(bar.title)) << "the highlighted sheet was never taken for the title's own";
    EXPECT_TRUE(bar.title->styleSheet().startsWith(own));
}

// Eats the leaves of a widget while a popup or a modal window has the mouse,
// as a popup that grabs the mouse on the desktop does.
struct SwallowedLeave : QObject {
    bool on = false;
    bool eventFilter(QObject *, QEvent *e) override { return on && e->type() == QEvent::Leave; }
};

TEST(HoverHighlight, APopupOrAModalWindowThatTookTheMouseLeavesNoHighlightBehind)
{
    Bar bar;
    SwallowedLeave swallow;
    bar.title->installEventFilter(&swallow);
    bar.check->installEventFilter(&swallow);

    // the title's popup opens under it and the mouse goes onto the popup
    PopupMenu menu(&bar.strip);
    menu.addItem(QStringLiteral("Archivio Banche"), [] {});
    menu.addItem(QStringLiteral("Archivio Debitori"), [] {});
    bar.over(bar.title);
    ASSERT_TRUE(isHoverHighlighted(bar.title));
    swallow.on = true;
    QTimer::singleShot(50, &menu, [&] {
        QCursor::setPos(menu.geometry().center());
        QTimer::singleShot(250, &menu, [&] { menu.close(); });
    });
    menu.popupBelow(bar.title);
    Bar::away();
    swallow.on = false;
    QTest::qWait(250);
    EXPECT_FALSE(isHoverHighlighted(bar.title)) << "after the popup";
    EXPECT_FALSE(bar.shows(bar.title));

    // a modal window (a registry) opens over the bar and closes with the
    // mouse elsewhere
    bar.over(bar.check);
    ASSERT_TRUE(isHoverHighlighted(bar.check));
    swallow.on = true;
    QDialog registry;
    registry.setGeometry(300, 300, 200, 150);
    QTimer::singleShot(50, &registry, [&] {
        QCursor::setPos(registry.geometry().center());
        QTimer::singleShot(250, &registry, [&] { registry.accept(); });
    });
    registry.exec();
    QCursor::setPos(700, 600);
    swallow.on = false;
    QTest::qWait(250);
    EXPECT_FALSE(isHoverHighlighted(bar.check)) << "after the modal window";
    EXPECT_FALSE(bar.shows(bar.check));

    // the mouse back over them and away again: the look comes and goes
    for (QWidget *w : {static_cast<QWidget *>(bar.title), static_cast<QWidget *>(bar.check)}) {
        bar.over(w);
        EXPECT_TRUE(isHoverHighlighted(w));
        Bar::away();
        EXPECT_FALSE(isHoverHighlighted(w));
        EXPECT_FALSE(bar.shows(w)) << "no highlight kept as the widget's own look";
    }
}

} // namespace
