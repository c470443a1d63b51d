// The demonstration windows, offscreen: asup's bar driven with the mouse and
// the keys, its choices, the context popups and the popup under the button,
// the style boxes on a bound bar; ytest's message box.
#include "popupmenu/asup.h"
#include "popupmenu/ytest.h"
#include "popupmenu/ytooltip.h"

#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/system/menubars.h"
#include "tests/support/system_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace winapi;
using odmenu::asup;

namespace {

// A wrong name is recorded as a failure under that name, and the null still goes back to the
// caller. The check is an EXPECT because ASSERT can only stand in functions that return nothing.
template <class T>
T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Posts the key going down and nothing for its release, so the key counts as held until something
// sends a KeyUp; TearDown does that for the keys it lists.
void key(int vk) { postInput({InputEvent::KeyDown, vk}); }

class Asup : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::Notice::hide();
        // create() can give null, as it does beside a host program's menu. The ASSERT then skips
        // the test body, while TearDown still runs and copes with an empty w.
        w.reset(asup::create());
        ASSERT_NE(w, nullptr);
        w->show();
        QTest::qWait(40); // placed on the screen, the layer's window under it
    }
    void TearDown() override
    {
        // The script's steps hold references to locals of the test body, which are gone by now.
        // The hook and the queued input have to go before anything below can turn a message loop
        // again.
        setIdleHook({});
        clearInput();
        // Key state outlives the window, so a key left down here would still be held when the next
        // test reads it.
        for (int vk : {VK_DOWN, VK_UP, VK_LEFT, VK_RIGHT, VK_ESCAPE, VK_MENU})
            dispatchInput({InputEvent::KeyUp, vk});
        w.reset();
        forms::Notice::hide();
    }
    // The ASSERT leaves only this helper. A test goes on after a failed bind, with the failure
    // recorded.
    void bind()
    {
        QTest::mouseClick(child<forms::Button>(w.get(), "cmdBind"), Qt::LeftButton);
        ASSERT_TRUE(w->isbound);
    }
    // where a screen point lies on the dialog
    QPoint local(QPoint screen) const { return screen - w->mapToGlobal(QPoint(0, 0)); }
    // Gives the rectangle of pad p, counted from 1, in screen coordinates. Mouse input sent with
    // dispatchInput takes it as it is; widget clicks need local() first, and pixels of surface()
    // need the window's corner taken off.
    QRect pad(int p) const
    {
        Bytes b = MENUBARINFO{}.pack();
        GetMenuBarInfo(w->hwnd(), OBJID_MENU, p, b);
        RECT r = MENUBARINFO::unpack(b).rcBar;
        // The right and bottom of a RECT lie just outside it, while QRect takes its last pixel as
        // the second corner. A pad from left 10 to right 60 becomes columns 10 to 59, still 50
        // wide.
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    // The drop-down opens, takes its input and closes before this returns. Whatever is to happen
    // in the menu must therefore be handed to script() beforehand, and results are read
    // afterwards.
    void clickPad(int p)
    {
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, local(pad(p).center()));
        pumpMessages(); // the choice reaches the window after the menu
    }
    static void script(std::vector<std::function<void()>> steps) { testsupport::scriptIdle(std::move(steps)); }
    // the centre of item `position` (from 1) of popup `index` of `m`, open now
    QPoint item(odmenu::popupmenu *m, int index, int position) const
    {
        Bytes b;
        // Callers count items from 1 and the system call from 0, so position 3 asks for item 2.
        // Separators have positions too and must be counted.
        GetMenuItemRect(w->hwnd(), m->hpopmenu(index), position - 1, b);
        RECT r = RECT::unpack(b);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // the popups of the window's context popup and button popup, while open
    // the centre of item `index` (from 0) of the popup open at `level`, whose
    // items are all of one height (no separators)
    static QPoint nthItem(int level, int index)
    {
        // The window has 3 pixels of frame on each side, and the rest is shared by six items. With
        // a height of 126 an item is 20 high, and index 2 has its centre at 3 + 40 + 10 = 53 below
        // the top. A popup with another number of items needs another divisor.
        QRect r = windowRect(openMenuWindow(level));
        int h = (r.height() - 6) / 6;
        return QPoint(r.left() + 3 + 40, r.top() + 3 + index * h + h / 2);
    }
    static void moveTo(QPoint p) { postInput({InputEvent::MouseMove, 0, p.x(), p.y()}); }
    // Gives MFS_GRAYED or 0 and nothing else: the mask drops the other state bits, so tests can
    // compare with EXPECT_EQ even when the item is also highlighted or checked.
    int state(int popup, int position)
    {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE;
        Bytes b = info.pack();
        GetMenuItemInfo(w->omenu->hpopmenu(popup), position - 1, 1, b);
        return MENUITEMINFO::unpack(b).fState & MFS_GRAYED;
    }
    // The picture covers the whole window with its caption and bar, so its pixel (0, 0) is the
    // window's corner and not that of the client area.
    QImage surface() const { return windowImage(w->hwnd()); }
    std::unique_ptr<asup> w;
};

TEST_F(Asup, BindingMakesTheTwoPadBarAndUnbindingTakesItDown)
{
    auto *bindButton = child<forms::Button>(w.get(), "cmdBind");
    auto *unbindButton = child<forms::Button>(w.get(), "cmdUnBind");
    auto *gradPad = child<forms::CheckBox>(w.get(), "chkGradPad");
    EXPECT_FALSE(unbindButton->isEnabled());
    EXPECT_FALSE(gradPad->isEnabled());
    EXPECT_EQ(child<forms::CheckBox>(w.get(), "chkGradLeft")->text(), "YES");
    EXPECT_EQ(gradPad->text(), "NO");
    // Height and button position are taken before binding, as the values that unbinding must bring
    // back exactly.
    const int height = w->height();
    const QPoint button = bindButton->pos();
    bind();
    EXPECT_EQ(w->omenu->cmenuname, "MYODMENU");
    EXPECT_TRUE(w->omenu->lintoplevel);
    HMENU bar = GetMenu(w->hwnd());
    ASSERT_NE(bar, 0);
    EXPECT_EQ(bar, w->omenu->hmainmenu);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    for (int p : {1, 2}) {
        // The buffer is filled with zeros and longer than the label, so c_str() ends where the
        // copied text does and the comparison ignores the rest.
        Bytes text(64, '\0');
        GetMenuString(bar, p - 1, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text.c_str(), ("MyMenu &" + std::to_string(p)).c_str());
        EXPECT_TRUE(isKeyLabelBound(QStringLiteral("ALT+%1").arg(p)));
    }
    EXPECT_EQ(w->height(), height + GetSystemMetrics(SM_CYMENU)) << "the window grows by the bar";
    // The controls move down by the same amount as the window grows, so they keep their place
    // relative to the area below the bar.
    EXPECT_EQ(bindButton->pos(), button + QPoint(0, GetSystemMetrics(SM_CYMENU)));
    EXPECT_FALSE(bindButton->isEnabled());
    EXPECT_TRUE(unbindButton->isEnabled());
    EXPECT_TRUE(gradPad->isEnabled());
    // the close box is off while bound
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    QTest::mouseClick(unbindButton, Qt::LeftButton);
    EXPECT_FALSE(w->isbound);
    EXPECT_EQ(w->omenu, nullptr);
    EXPECT_EQ(w->height(), height);
    EXPECT_EQ(bindButton->pos(), button);
    EXPECT_TRUE(bindButton->isEnabled());
    EXPECT_FALSE(unbindButton->isEnabled());
    EXPECT_FALSE(gradPad->isEnabled());
    EXPECT_FALSE(isKeyLabelBound(QStringLiteral("ALT+1")));
    EXPECT_FALSE(bars::isdefined(QStringLiteral("myODMenu")));
    EXPECT_EQ(clientArea(w->hwnd()).top(), 23) << "no bar on the window";
    // The second binding shows that unbinding left no menu name, key label or layout behind that
    // would stop a new bar.
    bind(); // any number of times
    EXPECT_NE(clientArea(w->hwnd()).top(), 23);
}

TEST_F(Asup, APadClickedOpensItsDropDownAndTheChoiceReachesTheWindow)
{
    bind();
    // Stays 0 unless the first step runs, and that step runs only while a menu is waiting for
    // input. A value other than 0 therefore proves that the drop-down was up.
    HWND opened = 0;
    odmenu::popupmenu *m = w->omenu.get();
    // each step gives the loop input, else it ends for want of any
    script({[&] {
                opened = openMenuWindow(0);
                moveTo(item(m, 1, 3));
            },
            [] { key(VK_RETURN); }});
    clickPad(1);
    EXPECT_NE(opened, 0) << "the drop-down opened";
    EXPECT_EQ(openMenuWindow(0), 0);
    // The notice gives the popup's number and then the item's id: the third item of popup 1 is
    // 1003.
    EXPECT_EQ(forms::Notice::currentText(), "WM_DOCOMMAND: 1  1003");

    // Escape closes it with no choice
    forms::Notice::hide();
    script({[&] {
        opened = openMenuWindow(0);
        key(VK_ESCAPE);
    }});
    clickPad(2);
    EXPECT_NE(opened, 0);
    EXPECT_EQ(openMenuWindow(0), 0);
    EXPECT_EQ(forms::Notice::currentText(), "");
}

TEST_F(Asup, TheSecondLevelSubmenuGivesPopupFiveAndItsIds)
{
    bind();
    for (int k = 1; k <= 3; ++k) {
        forms::Notice::hide();
        // pad 2, "SubPopup #1", "SubPopup 2nd level", then item k
        odmenu::popupmenu *m = w->omenu.get();
        // the mouse opens each submenu as it comes onto its item
        script({[&] { moveTo(item(m, 2, 3)); }, [&] { moveTo(item(m, 3, 5)); },
                [&, k] { moveTo(item(m, 5, k)); }, [] { key(VK_RETURN); }});
        clickPad(2);
        // The number reported is that of the popup holding the chosen item, not of the pad
        // clicked. With k = 2 the path is pad 2, popup 3, popup 5, and the text ends in "5  2222".
        EXPECT_EQ(forms::Notice::currentText(), QStringLiteral("WM_DOCOMMAND: 5  %1").arg(2220 + k));
    }
}

TEST_F(Asup, TheKeysOpenTheBarAltAndADigitThroughItsLabelAltAloneMakesPadOneHot)
{
    bind();
    // Alt+1: the label posts the menu key with the digit, the system opens pad 1
    script({[] { key(VK_RETURN); }});
    QTest::keyClick(w.get(), Qt::Key_1, Qt::AltModifier);
    // The label has only posted its message. Pumping delivers it, which opens the drop-down;
    // Return then takes the first item, already highlighted because the keyboard opened the menu.
    pumpMessages();
    EXPECT_EQ(state(1, 1), MFS_GRAYED) << "Disable &this item was chosen";
    EXPECT_EQ(state(1, 2), 0);
    // Alt alone
    QTest::keyClick(w.get(), Qt::Key_Alt);
    // nmenupos holds the number of the hot pad, counted from 1, and 0 when none is hot.
    EXPECT_EQ(w->omenu->nmenupos, 1) << "pad 1 hot";
}

TEST_F(Asup, TheFirstItemsDisableAndEnableEachOther)
{
    bind();
    EXPECT_EQ(state(1, 1), 0);
    EXPECT_EQ(state(1, 2), MFS_GRAYED) << "disabled at start";
    struct {
        int index; // item chosen
        // The expected state of items 1 and 2 after the choice. The order of the cases matters: a
        // grayed item gives no choice, so each case picks the item that the one before left
        // enabled. The third repeats the first to show that the pair can go round again.
        int first, second;
    } cases[] = {{0, MFS_GRAYED, 0}, {1, 0, MFS_GRAYED}, {0, MFS_GRAYED, 0}};
    for (auto c : cases) {
        odmenu::popupmenu *m = w->omenu.get();
        script({[&, c] { moveTo(item(m, 1, c.index + 1)); }, [] { key(VK_RETURN); }});
        clickPad(1);
        EXPECT_EQ(state(1, 1), c.first) << c.index;
        EXPECT_EQ(state(1, 2), c.second) << c.index;
        EXPECT_EQ(forms::Notice::currentText(), "") << "no notice for these two";
    }
}

TEST_F(Asup, TheButtonsPopupOpensBelowItAndSubPopupThreeGivesTwentyThree)
{
    auto *button = child<forms::Button>(w.get(), "Command1");
    // The unbound pass has to come first, because the bar stays bound once bind() has run.
    for (bool bound : {false, true}) {
        if (bound)
            bind();
        forms::Notice::hide();
        QRect opened;
        // the second item opens the submenu; "Sub Popup 3" is its third
        script({[&] {
                    opened = windowRect(openMenuWindow(0));
                    moveTo(nthItem(0, 1));
                },
                [] { key(VK_RIGHT); }, [] { moveTo(nthItem(1, 2)); }, [] { key(VK_RETURN); }});
        QTest::mouseClick(button, Qt::LeftButton);
        // One row stays free between button and popup. For a button 27 high, rows 0 to 26 are the
        // button, row 27 is left clear and the popup starts at 28.
        EXPECT_EQ(opened.topLeft(), button->mapToGlobal(QPoint(0, button->height() + 1))) << bound
            << " layer " << windowRect(w->hwnd()).x() << "," << windowRect(w->hwnd()).y() << " dialog "
            << w->mapToGlobal(QPoint(0, 0)).x() << "," << w->mapToGlobal(QPoint(0, 0)).y();
        // nthItem counts from 0, so index 2 in the submenu is its third item.
        EXPECT_EQ(forms::Notice::currentText(), "Selected Id: 23") << bound;
        // no choice, no notice
        forms::Notice::hide();
        script({[] { key(VK_ESCAPE); }});
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(forms::Notice::currentText(), "") << bound;
        // An open popup uses the same messages and declared functions as the bar. Closing it must
        // not take away those the bar still needs.
        if (bound) { // the bar's routing is back after the popup
            EXPECT_TRUE(isBound(w->hwnd(), WM_NCMOUSEMOVE));
            EXPECT_TRUE(isDeclared(QStringLiteral("CreatePopupMenu")));
        }
    }
}

TEST_F(Asup, ARightClickInTheUpperHalfGivesTheDarkLeftSideInTheLowerTheDefault)
{
    // With the gradient on, the band's colour changes across its width, and one pixel could not be
    // compared with a system colour.
    child<forms::CheckBox>(w.get(), "chkGradLeft")->setChecked(false); // a plain band
    bind(); // the popups are hosted by the window whatever the bar does
    const int top = w->barheight(), h = w->height() - top;
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    struct {
        int y; // in the client area below the bar
        // The middle row still belongs to the upper half. With h = 300, y = 150 gives area 1 and y
        // = 151 gives area 0; the other two cases are the outermost rows.
        int area;
    } cases[] = {{0, 1}, {h / 2, 1}, {h / 2 + 1, 0}, {h - 1, 0}};
    // An odd height would make h / 2 round down, and the two middle cases would no longer sit on
    // either side of the true middle.
    ASSERT_EQ(h % 2, 0);
    for (auto c : cases) {
        // No RGB colour has this value, so the comparison with the dark colour can succeed only
        // after the step has read a popup's pixel.
        COLORREF band = -1;
        script({[&] {
            QImage i = windowImage(openMenuWindow(0));
            band = RGB(qRed(i.pixel(8, 8)), qGreen(i.pixel(8, 8)), qBlue(i.pixel(8, 8)));
            key(VK_ESCAPE);
        }});
        // The dialog's own coordinates begin above the bar, so the bar's height is added to reach
        // row c.y below it.
        QTest::mouseClick(w.get(), Qt::RightButton, {}, QPoint(200, top + c.y));
        EXPECT_EQ(w->narea, c.area) << c.y;
        if (c.area == 1)
            EXPECT_EQ(band, dark) << c.y;
        else
            EXPECT_NE(band, dark) << c.y;
    }
    // a left click sets the area too, and shows nothing
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(200, top + h / 2 + 1));
    EXPECT_EQ(w->narea, 0);
}

// On the bar each change of the box flips ytrans instead of copying the tick. Unticked before
// binding, the box finds ytrans true; ticking makes it false and unticking makes it true again, so
// box and bar stay opposed.
TEST_F(Asup, TransparencyInvertsTheBarObjectWhateverTheBoxShows)
{
    auto *box = child<forms::CheckBox>(w.get(), "Check1");
    ASSERT_TRUE(box->isChecked());
    box->setChecked(false); // no bar object: nothing happens
    bind();
    EXPECT_TRUE(w->omenu->ytrans) << "the bar is translucent even with the box unticked";
    box->setChecked(true);
    EXPECT_FALSE(w->omenu->ytrans);
    box->setChecked(false);
    EXPECT_TRUE(w->omenu->ytrans);
    // the context popups take it from the box itself
    box->setChecked(true);
    // layeredAlpha gives -1 for a popup that is not translucent and 0 or more for one that is.
    // Starting from -2 keeps a step that never ran from looking like either.
    int alpha = -2;
    script({[&] {
        alpha = layeredAlpha(openMenuWindow(0));
        key(VK_ESCAPE);
    }});
    QTest::mouseClick(child<forms::Button>(w.get(), "Command1"), Qt::LeftButton);
    EXPECT_GE(alpha, 0) << "a translucent popup";
    box->setChecked(false);
    script({[&] {
        alpha = layeredAlpha(openMenuWindow(0));
        key(VK_ESCAPE);
    }});
    QTest::mouseClick(child<forms::Button>(w.get(), "Command1"), Qt::LeftButton);
    EXPECT_EQ(alpha, -1);
}

TEST_F(Asup, EachStyleBoxSetsItsPropertyAndRedrawsTheBar)
{
    bind();
    odmenu::popupmenu *m = w->omenu.get();
    struct {
        const char *box;
        std::function<bool()> property;
    } cases[] = {
        {"chkGradPad", [m] { return m->lusegradientpad; }},
        {"chkBarColor", [m] { return m->hbarbrush != 0; }},
        {"chkThemed", [m] { return bool(m->lthemed); }},
        {"chkGradLeft", [m] { return bool(m->lusegradient); }},
        {"chkRounded", [m] { return (m->nhilitestyle & 16) != 0; }},
        {"chkBmpOnly", [m] { return (m->nhilitestyle & 1) != 0; }},
        {"chkRoundedOnBmp", [m] { return (m->nhilitestyle & 32) != 0; }},
        {"chkBold", [m] { return m->lhiliteusefontbold; }},
        {"chkEnhanced", [m] { return m->lenhancedhilite; }},
        {"chkGlassy", [m] { return m->lglassy; }},
    };
    const QRect p = pad(1).translated(-windowRect(w->hwnd()).topLeft());
    // COLORREF and QRgb keep red and blue in opposite places, so the colour is rebuilt part by
    // part before pixels are compared.
    const QRgb outline = qRgb(GetRValue(GetSysColor(COLOR_BTNSHADOW)), GetGValue(GetSysColor(COLOR_BTNSHADOW)),
                              GetBValue(GetSysColor(COLOR_BTNSHADOW)));
    for (auto &c : cases) {
        auto *box = child<forms::CheckBox>(w.get(), c.box);
        // Two turns take each box through both states, whichever it starts in, and leave it as it
        // was found.
        for (int turn = 0; turn < 2; ++turn) {
            // pad 1 hot: its outline on the bar
            dispatchInput({InputEvent::MouseMove, 0, pad(1).center().x(), pad(1).center().y()});
            // The outline is there only while the pad is hot. It must be seen before the box
            // changes, since its absence afterwards is the proof that the bar was redrawn.
            ASSERT_EQ(m->nmenupos, 1) << c.box;
            ASSERT_EQ(surface().pixel(p.topLeft()), outline) << c.box;
            const bool was = box->isChecked();
            box->setChecked(!was);
            EXPECT_EQ(box->text(), was ? "NO" : "YES") << c.box;
            EXPECT_EQ(c.property(), !was) << c.box;
            EXPECT_NE(surface().pixel(p.topLeft()), outline) << c.box << ": the bar was redrawn";
            // off the bar onto the caption: no pad hot
            dispatchInput({InputEvent::MouseMove, 0, pad(1).center().x(), windowRect(w->hwnd()).top() + 10});
            // The pad has to cool down here, or the next move onto it would be no change and would
            // draw no outline to look for.
            ASSERT_EQ(m->nmenupos, 0);
        }
    }
    EXPECT_EQ(w->nstyle, 0);
    child<forms::CheckBox>(w.get(), "chkRounded")->setChecked(true);
    child<forms::CheckBox>(w.get(), "chkRoundedOnBmp")->setChecked(true);
    // The two boxes own the bits 16 and 32, which add up to 48. The window's nstyle and the bar's
    // nhilitestyle must agree.
    EXPECT_EQ(w->nstyle, 48);
    EXPECT_EQ(m->nhilitestyle, 48);
}

// Each style box on the bound bar sets its own property and no other: the
// bar keeps what binding gave it ("Bold ItemText" only from its own box,
// the separators binding chose, the highlight colour).
TEST_F(Asup, AStyleBoxOnTheBoundBarSetsItsOwnPropertyAndNoOther)
{
    child<forms::CheckBox>(w.get(), "chkBold")->setChecked(true); // waits for its own change
    bind();
    odmenu::popupmenu *m = w->omenu.get();
    EXPECT_FALSE(m->lhiliteusefontbold) << "not applied by binding";
    EXPECT_FALSE(m->lfullrectline) << "binding's choice";
    // A snapshot of the bar's look. The defaulted comparison covers all members, so a style added
    // to the struct is checked without further code, provided now() fills it in the same order.
    struct Styles {
        bool gradpad, bar, themed, gradleft, fullrect, bold, enhanced, glassy;
        int style;
        COLORREF hilite;
        bool operator==(const Styles &) const = default;
    };
    auto now = [m] {
        return Styles{m->lusegradientpad, m->hbarbrush != 0, bool(m->lthemed), bool(m->lusegradient), m->lfullrectline,
                      m->lhiliteusefontbold, m->lenhancedhilite, m->lglassy, m->nhilitestyle, m->nhilitecolor};
    };
    // Each entry changes a copy of the snapshot just as its box should change the bar. The left
    // gradient is the one that moves two members, as fullrect is its opposite. The themed box is
    // tested apart because it also changes the highlight colour.
    struct {
        const char *box;
        std::function<void(Styles &, bool)> sets; // what the box, ticked or not, sets
    } cases[] = {
        {"chkGradPad", [](Styles &s, bool on) { s.gradpad = on; }},
        {"chkBarColor", [](Styles &s, bool on) { s.bar = on; }},
        {"chkGradLeft", [](Styles &s, bool on) { s.gradleft = on, s.fullrect = !on; }},
        {"chkRounded", [](Styles &s, bool on) { s.style = (s.style & ~16) | (on ? 16 : 0); }},
        {"chkBmpOnly", [](Styles &s, bool on) { s.style = (s.style & ~1) | (on ? 1 : 0); }},
        {"chkRoundedOnBmp", [](Styles &s, bool on) { s.style = (s.style & ~32) | (on ? 32 : 0); }},
        {"chkBold", [](Styles &s, bool on) { s.bold = on; }},
        {"chkEnhanced", [](Styles &s, bool on) { s.enhanced = on; }},
        {"chkGlassy", [](Styles &s, bool on) { s.glassy = on; }},
    };
    for (int turn = 0; turn < 2; ++turn)
        for (auto &c : cases) {
            auto *box = child<forms::CheckBox>(w.get(), c.box);
            // Taken just before the change, so changes left by earlier boxes count as given. If
            // style is 16 when the box for 32 is ticked, 48 is expected, and losing the 16 would
            // fail.
            Styles expected = now();
            c.sets(expected, !box->isChecked());
            box->setChecked(!box->isChecked());
            EXPECT_TRUE(now() == expected) << c.box << " turn " << turn;
        }
    // the themed look switches its palette, and the other styles stay
    Styles before = now();
    child<forms::CheckBox>(w.get(), "chkThemed")->setChecked(true);
    EXPECT_TRUE(m->lthemed);
    EXPECT_EQ(m->nhilitecolor, RGB(255, 238, 194));
    Styles after = now();
    // The two members the theme may change are put back to their old values, which leaves the
    // comparison to cover the others.
    after.themed = before.themed;
    after.hilite = before.hilite;
    EXPECT_TRUE(after == before);
}

// Every style label shows its whole text beside its box, and every box its
// "YES", at the font in use.
TEST_F(Asup, EveryStyleLabelShowsItsWholeTextBesideItsBox)
{
    const char *pairs[][2] = {
        {"lblGradPad", "chkGradPad"}, {"lblBarColor", "chkBarColor"}, {"lblThemed", "chkThemed"},
        {"lbl_GradLeft", "chkGradLeft"}, {"Label9", "chkBold"},       {"Label7", "chkEnhanced"},
        {"Label8", "chkGlassy"},     {"Label4", "chkRounded"},        {"Label5", "chkBmpOnly"},
        {"Label6", "chkRoundedOnBmp"},
    };
    for (auto &p : pairs) {
        auto *label = child<forms::Label>(w.get(), p[0]);
        auto *box = child<forms::CheckBox>(w.get(), p[1]);
        // The label's rectangle stretched or shrunk to the width of its text. A label 60 wide with
        // a text of 75 gives a rectangle 75 wide, so text running on into the box shows up even
        // where the label itself stops short.
        const QRect text = label->geometry().adjusted(0, 0, label->fontMetrics().horizontalAdvance(label->text())
                                                                - label->width(), 0);
        EXPECT_GE(label->width(), label->sizeHint().width()) << p[0] << " \"" << label->text().toStdString() << "\"";
        EXPECT_FALSE(text.intersects(box->geometry())) << p[0] << " runs into " << p[1];
        EXPECT_FALSE(label->geometry().intersects(box->geometry())) << p[0] << " lies under " << p[1];
        const bool was = box->isChecked();
        // "YES" must be showing when the width is measured, as an unticked box shows "NO" and
        // would be measured for that. The old tick is put back below.
        box->setChecked(true);
        EXPECT_GE(box->width(), box->sizeHint().width()) << p[1] << " shows all of \"YES\"";
        // QRect::right() is the last column inside the rectangle, hence the window's last column,
        // width - 1, on the other side.
        EXPECT_LE(box->geometry().right(), w->width() - 1) << p[1];
        box->setChecked(was);
    }
    // the framed group holds its three rows
    auto *frame = w->findChild<QFrame *>(QStringLiteral("Shape1"));
    ASSERT_NE(frame, nullptr);
    // geometry() is relative to a widget's parent, so this comparison holds for controls that are
    // siblings of the frame. Making them its children would need other coordinates. Touching the
    // frame's edge still counts as inside.
    for (const char *name : {"Label4", "chkRounded", "Label5", "chkBmpOnly", "Label6", "chkRoundedOnBmp"})
        EXPECT_TRUE(frame->geometry().contains(child<QWidget>(w.get(), name)->geometry())) << name;
}

TEST_F(Asup, EscapeClosesTheWindowAndClosingReleasesTheBar)
{
    bind();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    // Closing only hides the window; w still owns it. The checks on the menu name, the key label
    // and the declarations come after it is destroyed.
    w.reset();
    EXPECT_FALSE(bars::isdefined(QStringLiteral("myODMenu")));
    EXPECT_FALSE(isKeyLabelBound(QStringLiteral("ALT+1")));
    EXPECT_TRUE(declaredFunctions().empty()) << "the program let go of its declarations";
}

// Stands outside the Asup fixture, whose SetUp demands that create() succeeds.
TEST(AsupRefused, BesideAHostProgramsMenuTheWindowRefusesToOpen)
{
    std::vector<forms::Message> shown;
    forms::MessageBox::setResponder([&](const forms::Message &m) {
        shown.push_back(m);
        return forms::Answer::Ok;
    });
    auto host = odmenu::popupmenu::create();
    // A po_menu that is set is what makes create() take the program for one with a main menu. It
    // is cleared before host is destroyed, so it never points to a menu that is gone.
    odmenu::po_menu = host.get();
    EXPECT_EQ(asup::create(), nullptr);
    odmenu::po_menu = nullptr;
    host.reset();
    // The responder refers to the local list, so it must be removed before the test returns.
    forms::MessageBox::setResponder({});
    // An ASSERT, because shown[0] is read next and must exist.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, " ***  ATTENTION  ***");
    EXPECT_EQ(shown[0].text, "This sample form is a Top-Level / Desktop\nand should not be call from MainMenu");
    EXPECT_EQ(shown[0].icon, forms::MessageIcon::Information);
}

// ---- ytest ----

struct Shown {
    QString title, text;
    bool modal = false;
};

// The click does not return while the modal box is open. The reader is therefore queued first with
// a zero timer, runs inside the box's own event loop, copies what it shows and accepts it, which
// lets the click finish. If no such box is active, the Shown comes back empty with modal false.
Shown clickAndRead(odmenu::ytest &window)
{
    Shown s;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<odmenu::ytooltip *>(QApplication::activeModalWidget());
        if (!box)
            return;
        s.title = box->windowTitle();
        s.text = box->message();
        s.modal = box->isModal();
        box->accept();
    });
    QTest::mouseClick(window.findChild<forms::Button *>(QStringLiteral("Command1")), Qt::LeftButton);
    return s;
}

TEST(Ytest, TheMessageBoxShowsItsTitleAndTextModallyInBothKinds)
{
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QString arabic = QString::fromUtf8("مرحبا بكم\nنهاية الرسالة");
    QFile f(QStringLiteral("arabic.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(arabic.toUtf8());
    // Closing writes the text out to disk, so the file is complete before the window is made.
    f.close();
    odmenu::ytest window;
    EXPECT_EQ(window.windowTitle(), "Form1");
    auto *group = window.findChild<forms::OptionGroup *>(QStringLiteral("Optiongroup1"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->value(), 1) << "ANSI at start";
    window.show();

    Shown a = clickAndRead(window);
    EXPECT_EQ(a.title, "This is a custom Messagebox.");
    EXPECT_TRUE(a.modal);
    QStringList lines = a.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], "2 parameters ytitle and ymessage to pass");
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[15], "END MESSAGE");

    group->setValue(2);
    Shown u = clickAndRead(window);
    EXPECT_EQ(u.title, "This is a custom Messagebox.");
    EXPECT_TRUE(u.modal);
    // The second option takes its message from arabic.txt in the current folder. Equality with the
    // text written above shows that the UTF-8 and the line break came through unchanged.
    EXPECT_EQ(u.text, arabic);
    // The old folder is made current again before the temporary one is deleted at the end of the
    // test.
    QDir::setCurrent(before);
}

} // namespace
