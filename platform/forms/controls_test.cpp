// Controls without tables: masks with the decimal comma, entering and
// leaving behaviours, spinner ranges, the search box, option groups, labels,
// containers and the popup menu.
#include "platform/forms/controls.h"
#include "platform/forms/popupmenu.h"
#include "platform/forms/testing.h"
#include "platform/forms/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <tuple>

using namespace forms;
using text::Decimal;

namespace {

// Types text as key presses, non-ASCII characters included.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
}

// A window with one box under test and a second box to move the focus to.
struct Form {
    Window window{nullptr, QStringLiteral("prova"), QStringLiteral("Prova")};
    TextBox *box;
    TextBox *next;
    Form()
    {
        window.resize(400, 200);
        box = new TextBox(&window, QStringLiteral("Text1"));
        box->setGeometry(10, 10, 200, 24);
        next = new TextBox(&window, QStringLiteral("Text2"));
        next->setGeometry(10, 50, 200, 24);
        window.showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 3000));
    }
    ~Form()
    {
        window.setExitHandler([this] { window.closeWindow(); });
        window.requestExit();
    }
    void enter()
    {
        if (box->hasFocus())
            next->setFocus(Qt::TabFocusReason);
        box->setFocus(Qt::TabFocusReason);
    }
    void leave() { next->setFocus(Qt::TabFocusReason); }
    void type(const QString &keys)
    {
        enter();
        box->selectAll();
        typeText(box, keys);
    }
};

Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

} // namespace

TEST(Masks, NumbersTypedWithTheDecimalCommaAndShownUnderTheirMask)
{
    struct Case {
        const char *mask;
        const char *typed;
        const char *value;     // read back after leaving
        const char *shown;     // text shown once left
    };
    const Case cases[] = {
        {"99999999.99", "1234,5", "1234.50", "1234,50"},
        {"99999999.99", "123456789", "12345678", "12345678,00"},    // ninth digit refused
        {"9,999,999,999.99", "1234567,891", "1234567.89", "1.234.567,89"},   // third decimal refused
        {"999.99", "12.5", "12.50", "12,50"},                       // keypad point is the comma
        {"999.99", "1234", "123", "123,00"},
        {"99.9999", "5,25", "5.2500", "5,2500"},
        {"99,999,999", "1234567", "1234567", "1.234.567"},
        {"99,999,999", "12,5", "125", "125"},                       // no decimals: the comma is refused
        {"99999", "123456", "12345", "12345"},
        {"999,999.99", "abc7", "7", "7,00"},                        // letters refused
    };
    for (const Case &c : cases) {
        Form f;
        f.box->setKind(ValueKind::Number);
        f.box->setMask(QString::fromLatin1(c.mask));
        f.type(QString::fromLatin1(c.typed));
        f.leave();
        EXPECT_EQ(f.box->value().toDecimal(), dec(c.value)) << c.mask << " typed " << c.typed;
        EXPECT_EQ(f.box->text(), QString::fromLatin1(c.shown)) << c.mask << " typed " << c.typed;
        EXPECT_TRUE(f.box->alignment() & Qt::AlignRight);
    }
}

TEST(Masks, TextMasksUpperCaseAndMaximumLength)
{
    struct Case {
        const char *mask;
        bool upper;
        int max;
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {"99999", false, 0, QStringLiteral("12a34567"), QStringLiteral("12345")},   // CAP, ABI, CAB
        {"!!", false, 0, QStringLiteral("mil"), QStringLiteral("MI")},               // province
        {"XX", false, 0, QStringLiteral("€ x"), QStringLiteral("€ ")},               // currency symbol
        {"", true, 40, QStringLiteral("rssmra80a01h501u"), QStringLiteral("RSSMRA80A01H501U")},
        {"", false, 5, QStringLiteral("abcdefg"), QStringLiteral("abcde")},
        {"@!", false, 0, QStringLiteral("via roma 1"), QStringLiteral("VIA ROMA 1")},
        {"XXXXXX", false, 0, QStringLiteral("20100 MI"), QStringLiteral("20100 ")},
        {"99/99", false, 0, QStringLiteral("1231"), QStringLiteral("12/31")},      // literals put in by themselves
    };
    for (const Case &c : cases) {
        Form f;
        f.box->setMask(QString::fromLatin1(c.mask));
        f.box->setUpperCase(c.upper);
        if (c.max)
            f.box->setMaxLength(c.max);
        f.type(c.typed);
        f.leave();
        EXPECT_EQ(f.box->value().toText(), c.expected) << c.mask << " " << c.typed.toStdString();
    }
}

// A format given at once types as the same setters one by one; what it
// leaves unset stays as the box had it, and a right alignment outlasts the
// kind's own.
TEST(TextBox, FormatAtOnceTypesAsItsSetters)
{
    struct Case {
        TextFormat format;
        QString typed;
    };
    const Case cases[] = {
        {{.kind = ValueKind::Text, .mask = QStringLiteral("!!")}, QStringLiteral("mil")},
        {{.maxLength = 40, .upperCase = true}, QStringLiteral("rssmra80a01h501u")},
        {{.kind = ValueKind::Text, .mask = QStringLiteral("999999999.99"), .maxLength = 20, .amount = true},
         QStringLiteral("1.234,5")},
        {{.kind = ValueKind::Number, .mask = QStringLiteral("999.99")}, QStringLiteral("12,5")},
        {{.kind = ValueKind::Text, .alignRight = true}, QStringLiteral("1.000,00")},
    };
    // What a box shows and is after typing, formatted one way or the other
    // (one window at a time: the active one gets the focus changes).
    auto prova = [](const Case &c, bool insieme) {
        Form x;
        const TextFormat &f = c.format;
        if (insieme) {
            x.box->setFormat(f);
        } else {
            if (f.kind)
                x.box->setKind(*f.kind);
            if (!f.mask.isEmpty())
                x.box->setMask(f.mask);
            if (f.maxLength)
                x.box->setMaxLength(f.maxLength);
            x.box->setUpperCase(f.upperCase);
            x.box->setAmount(f.amount);
            if (f.alignRight)
                x.box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        x.type(c.typed);
        x.leave();
        return std::tuple(int(x.box->kind()), x.box->mask(), x.box->isAmount(), x.box->text(),
                          int(x.box->alignment()));
    };
    for (const Case &c : cases)
        EXPECT_EQ(prova(c, true), prova(c, false)) << c.typed.toStdString();
    // Unset leaves the box's own.
    Form f;
    f.box->setMask(QStringLiteral("99999"));
    f.box->setAmount(true);
    f.box->setFormat({});
    EXPECT_EQ(f.box->mask(), QStringLiteral("99999"));
    EXPECT_TRUE(f.box->isAmount());
}

// The lost-focus handler given through the widget: the boxes take it, a
// label cannot.
TEST(Controls, LostFocusHandlerThroughTheWidget)
{
    Form f;
    int left = 0;
    EXPECT_TRUE(onLostFocus(f.box, [&] { ++left; }));
    f.enter();
    left = 0;
    f.leave();
    EXPECT_EQ(left, 1);
    QLabel label;
    EXPECT_FALSE(onLostFocus(&label, [] {}));
    EXPECT_FALSE(onLostFocus(nullptr, [] {}));
}

TEST(Masks, DatesAllowTheEmptyDateAndRefuseBadOnes)
{
    Form f;
    f.box->setKind(ValueKind::Date);
    f.box->setValue(QDate(2012, 3, 15));
    EXPECT_EQ(f.box->displayText(), QStringLiteral("15/03/2012"));

    f.enter();
    f.box->setCursorPosition(0);
    QTest::keyClicks(f.box, QStringLiteral("01022013"));
    f.leave();
    EXPECT_EQ(f.box->value().toDate(), QDate(2013, 2, 1));

    // Emptied: the empty date.
    f.enter();
    f.box->selectAll();
    QTest::keyClick(f.box, Qt::Key_Delete);
    f.leave();
    EXPECT_FALSE(f.box->value().toDate().isValid());
    EXPECT_EQ(f.box->displayText().trimmed(), QStringLiteral("/  /"));

    // A day that does not exist: refused, the last good date comes back.
    f.box->setValue(QDate(2012, 3, 15));
    f.enter();
    f.box->setCursorPosition(0);
    QTest::keyClicks(f.box, QStringLiteral("31022012"));
    f.leave();
    EXPECT_EQ(f.box->value().toDate(), QDate(2012, 3, 15));
    EXPECT_EQ(f.box->displayText(), QStringLiteral("15/03/2012"));
    EXPECT_TRUE(Notice::currentText().startsWith(QStringLiteral("Data non valida")));
}

TEST(TextBox, SetToZeroAndSelectOnEntering)
{
    Form f;
    f.box->setKind(ValueKind::Number);
    f.box->setMask(QStringLiteral("99999999.99"));
    f.box->setZeroOnEntry(true);
    f.box->setValue(Decimal(5));
    EXPECT_EQ(f.box->text(), QStringLiteral("5,00"));

    // Tabbing through leaves 0.
    f.enter();
    EXPECT_EQ(f.box->value().toDecimal(), Decimal(0));
    EXPECT_EQ(f.box->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.box->selectedText(), QStringLiteral("0,00"));
    f.leave();
    EXPECT_EQ(f.box->value().toDecimal(), Decimal(0));

    // Typing replaces the selected 0.
    f.box->setValue(Decimal(5));
    f.enter();
    QTest::keyClicks(f.box, QStringLiteral("11,5"));
    f.leave();
    EXPECT_EQ(f.box->value().toDecimal(), dec("11.50"));

    // A click enters too, and the whole text stays selected after it.
    f.next->setSelectOnEntry(true);
    f.next->setText(QStringLiteral("Roma"));
    f.enter();
    QTest::mouseClick(f.next, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.next->selectedText(), QStringLiteral("Roma"));

    // Focus coming back from a message box is no entering.
    f.box->setValue(Decimal(7));
    f.enter();
    f.box->setValue(Decimal(7));
    forms::testing::MessageScript boxes;   // answered without showing
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.box, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.box, &in);
    EXPECT_EQ(f.box->value().toDecimal(), Decimal(7));
}

TEST(TextBox, OnlyTheUsersOwnEnteringSetsToZeroOrSelects)
{
    Form f;
    f.box->setKind(ValueKind::Number);
    f.box->setMask(QStringLiteral("99999999.99"));
    f.box->setZeroOnEntry(true);
    f.next->setSelectOnEntry(true);
    f.next->setText(QStringLiteral("Roma"));

    // A panel over the window, its button with the focus. The box is the
    // next control after it in the window's order.
    auto *panel = new Container(&f.window, QStringLiteral("C4"));
    panel->setGeometry(220, 10, 150, 100);
    auto *button = new Button(panel, QStringLiteral("Command5"), QStringLiteral("Salva e stampa"));
    button->move(10, 10);
    QWidget::setTabOrder(button, f.box);
    panel->show();
    auto check = [&](const char *what, const std::function<void()> &move) {
        SCOPED_TRACE(what);
        f.box->setValue(Decimal(250));
        panel->show();
        button->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(button->hasFocus());
        move();
        EXPECT_EQ(f.box->value().toDecimal(), Decimal(250));
        EXPECT_EQ(f.box->text(), QStringLiteral("250,00"));
    };
    // Qt moving the focus on because the panel holding it was hidden, or
    // its button disabled; code setting the focus.
    check("panel hidden", [&] {
        panel->hide();
        EXPECT_TRUE(f.box->hasFocus());
    });
    check("button disabled", [&] {
        button->setEnabled(false);
        EXPECT_TRUE(f.box->hasFocus());
        button->setEnabled(true);
    });
    check("set by code", [&] { f.box->setFocus(Qt::OtherFocusReason); });
    f.next->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(f.next->hasSelectedText());

    // The user's own Tab, Shift+Tab and click do.
    f.box->setValue(Decimal(250));
    button->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(f.box->hasFocus());
    EXPECT_EQ(f.box->value().toDecimal(), Decimal(0));
    f.box->setValue(Decimal(250));
    QTest::keyClick(f.box, Qt::Key_Tab);
    ASSERT_TRUE(f.next->hasFocus());
    EXPECT_EQ(f.next->selectedText(), QStringLiteral("Roma"));
    QTest::keyClick(f.next, Qt::Key_Backtab);
    ASSERT_TRUE(f.box->hasFocus());
    EXPECT_EQ(f.box->value().toDecimal(), Decimal(0));
    f.box->setValue(Decimal(250));
    QTest::mouseClick(f.next, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.box->value().toDecimal(), Decimal(0));
}

TEST(TextBox, FreeTextNumbersAndLostFocusHandler)
{
    Form f;
    int lost = 0;
    f.enter();
    f.box->onLostFocus([&] { ++lost; });
    typeText(f.box, QStringLiteral("12 rate"));
    EXPECT_EQ(lost, 0);
    f.leave();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(f.box->number(), Decimal(12));
    f.box->setText(QStringLiteral("3,5%"));
    EXPECT_EQ(f.box->number(), dec("3.5"));
    f.box->setText(QStringLiteral("abc"));
    EXPECT_EQ(f.box->number(), Decimal(0));

    // Losing the focus to another window is no leaving.
    f.enter();
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.box, &out);
    EXPECT_EQ(lost, 1);
}

// A panel toggled by its button: each click shows or hides it, and the
// caption says what the next click does.
TEST(Container, ToggledByAButtonWhoseCaptionSaysTheNextClick)
{
    Window w(nullptr, QStringLiteral("prova"), QStringLiteral("Prova"));
    auto *panel = new Container(&w, QStringLiteral("C2"));
    auto *under = new Container(&w, QStringLiteral("C1"));
    auto *button = new Button(&w, QStringLiteral("Command11"), QStringLiteral("Visualizza"));
    button->onClick([&] { panel->toggleWith(button, QStringLiteral("Visualizza"), QStringLiteral("Nascondi")); });
    panel->hide();
    w.showWindow();
    button->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Nascondi"));
    // In front of what was raised after it.
    under->raise();
    button->click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(button->text(), QStringLiteral("Visualizza"));
    button->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GT(w.children().indexOf(panel), w.children().indexOf(under));   // the stacking order
    EXPECT_EQ(button->text(), QStringLiteral("Nascondi"));
    w.setExitHandler([&] { w.closeWindow(); });
    w.requestExit();
}

TEST(Spinner, TypedAndArrowRangesDiffer)
{
    Window w(nullptr, QStringLiteral("prova"), QStringLiteral("Prova"));
    auto *anno = new Spinner(&w, QStringLiteral("Anno"));
    anno->setTypedRange(2010, 2200);
    anno->setArrowRange(2010, 2300);
    anno->setValue(2199);
    auto *other = new TextBox(&w, QStringLiteral("Text1"));
    other->move(0, 40);
    int changes = 0;
    anno->onChanged([&] { ++changes; });
    w.showWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    // The arrows go past the typed range up to 2300, and no further.
    anno->setFocus();
    for (int i = 0; i < 150; ++i)
        QTest::keyClick(anno, Qt::Key_Up);
    EXPECT_EQ(anno->value(), 2300);
    EXPECT_EQ(changes, 101);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(anno->value(), 2300);   // what the arrows set stands when left

    // A typed year outside 2010-2200 is refused with a notice.
    anno->setFocus(Qt::TabFocusReason);
    anno->selectAll();
    QTest::keyClicks(anno, QStringLiteral("2250"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(anno->value(), 2300);
    EXPECT_TRUE(Notice::currentText().contains(QStringLiteral("2010")));
    anno->setFocus(Qt::TabFocusReason);
    anno->selectAll();
    QTest::keyClicks(anno, QStringLiteral("2009"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(anno->value(), 2300);

    // Inside it is taken.
    anno->setFocus(Qt::TabFocusReason);
    anno->selectAll();
    QTest::keyClicks(anno, QStringLiteral("2015"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(anno->value(), 2015);

    // Offsets: -400..400 typed and by arrows.
    auto *spin = new Spinner(&w, QStringLiteral("Spin1"));
    spin->setRanges(-400, 400);
    spin->setValue(0);
    spin->show();
    spin->setFocus(Qt::TabFocusReason);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("-35"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(spin->value(), -35);
    w.setExitHandler([&] { w.closeWindow(); });
    w.requestExit();
}

TEST(SearchBox, EveryClickEmptiesItAndEveryChangeSearches)
{
    Window w(nullptr, QStringLiteral("prova"), QStringLiteral("Prova"));
    auto *box = new SearchBox(&w, QStringLiteral("Text1"));
    box->resize(200, 24);
    QStringList searched;
    box->onSearch([&](const QString &t) { searched << t; });
    w.showWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    EXPECT_EQ(box->text(), QStringLiteral("Inserire il debitore..."));
    EXPECT_TRUE(box->font().italic());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->text(), QString());
    EXPECT_FALSE(box->font().italic());
    QTest::keyClicks(box, QStringLiteral("ros"));
    EXPECT_EQ(searched, (QStringList{QStringLiteral("r"), QStringLiteral("ro"), QStringLiteral("ros")}));
    QTest::mouseClick(box, Qt::LeftButton);   // empties again, without a search
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(searched.size(), 3);
    w.setExitHandler([&] { w.closeWindow(); });
    w.requestExit();
}

TEST(Controls, OptionGroupCheckBoxComboLabelAndContainer)
{
    Window w(nullptr, QStringLiteral("prova"), QStringLiteral("Prova"));
    auto *c1 = new Container(&w, QStringLiteral("C1"));
    c1->setGeometry(0, 0, 400, 300);
    auto *group = new OptionGroup(c1, QStringLiteral("ScadenzaOption"));
    group->addOption(QStringLiteral("Scadenze Mensili"));
    group->addOption(QStringLiteral("Scadenze Bimestrali"));
    group->addOption(QStringLiteral("Scadenze Trimestrali"));
    group->setValue(1);
    int groupClicks = 0;
    group->onClick([&] { ++groupClicks; });
    auto *check = new CheckBox(c1, QStringLiteral("Check2"), QStringLiteral("Modifica Manuale Importi e Scadenze"));
    check->move(0, 100);
    auto *combo = new ComboBox(c1, QStringLiteral("Combo1"));
    combo->addItems({QStringLiteral("Modello 1"), QStringLiteral("Modello 2"), QStringLiteral("Modello 3")});
    combo->move(0, 140);
    auto *label = new Label(&w, QStringLiteral("Label1"), QStringLiteral("Gestione Archivi"));
    label->move(200, 0);
    label->setHoverHighlight(true);
    int labelClicks = 0;
    label->onClick([&] { ++labelClicks; });
    w.resize(420, 320);
    w.showWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    EXPECT_EQ(group->value(), 1);
    QTest::mouseClick(group->option(3), Qt::LeftButton);
    EXPECT_EQ(group->value(), 3);
    EXPECT_EQ(groupClicks, 1);
    EXPECT_EQ(group->option(3)->objectName(), QStringLiteral("Option3"));
    group->setValue(0);
    EXPECT_EQ(group->value(), 0);

    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(check->value());

    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->listIndex(), 1);
    combo->setListIndex(3);
    EXPECT_EQ(combo->value(), QStringLiteral("Modello 3"));

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(label, &enter);
    EXPECT_TRUE(isHoverHighlighted(label));
    EXPECT_TRUE(label->styleSheet().contains(QStringLiteral("border")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_FALSE(isHoverHighlighted(label));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(labelClicks, 1);

    // The container as a whole.
    c1->setEnabled(false);
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(group->option(1)->isEnabled());
    c1->setEnabled(true);
    c1->hide();
    EXPECT_FALSE(combo->isVisible());
    c1->show();
    EXPECT_TRUE(combo->isVisible());
    w.setExitHandler([&] { w.closeWindow(); });
    w.requestExit();
}

TEST(PopupMenu, DropsJustBelowItsButtonLeftAligned)
{
    Window w(nullptr, QStringLiteral("prova"), QStringLiteral("Prova"));
    w.resize(400, 300);
    auto *button = new Button(&w, QStringLiteral("Command16"), QStringLiteral("Gestione Piani Ammort."));
    button->setGeometry(40, 60, 180, 30);
    w.showWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    PopupMenu menu(&w);
    int fixed = 0, variable = 0;
    menu.addItem(QStringLiteral("»  Piano Fisso"), [&] { ++fixed; });
    menu.addItem(QStringLiteral("»  Piano Rate Variabili"), [&] { ++variable; });
    menu.setFontPoints(8);

    // The real menu: where it drops, then Escape closes it with no effect.
    QPoint shownAt;
    QTimer::singleShot(150, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        shownAt = popup->pos();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    EXPECT_EQ(menu.popupBelow(button), -1);
    EXPECT_EQ(shownAt, button->mapToGlobal(QPoint(0, button->height())));
    EXPECT_EQ(fixed + variable, 0);

    // A choice runs its handler.
    QTimer::singleShot(150, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(menu.popupBelow(button, true), 1);
    EXPECT_EQ(variable, 1);
    EXPECT_GE(menu.width(), button->width());

    // Scripted, for window tests.
    forms::testing::PopupScript script;
    script.choose(QStringLiteral("»  Piano Fisso"));
    EXPECT_EQ(menu.popupBelow(button), 0);
    EXPECT_EQ(fixed, 1);
    ASSERT_EQ(script.requests().size(), 1);
    EXPECT_EQ(script.requests()[0].position, button->mapToGlobal(QPoint(0, button->height())));
    w.setExitHandler([&] { w.closeWindow(); });
    w.requestExit();
}

// An empty date field clicked into anywhere takes the digits typed at once:
// the day first, not past the mask where nothing can be typed.
TEST(Masks, AnEmptyDateClickedIntoTakesTheDigitsTypedAtOnce)
{
    Form f;
    f.box->setKind(ValueKind::Date);
    f.box->setValue(QDate());
    f.leave();
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(f.box->width() - 5, f.box->height() / 2));
    ASSERT_TRUE(forms::testing::waitFor([&] { return f.box->hasFocus(); }));
    QTest::keyClicks(f.box, QStringLiteral("31012027"));
    f.leave();
    EXPECT_EQ(f.box->value().toDate(), QDate(2027, 1, 31));
}
