// The menu demonstration in a program folder laid out with its real pictures
// (the bitmaps of immagini, ciel1.jpg), on the screen as aaaa-menu01 puts it
// (MenuWindowsOnScreen) and under the real clock, crossed in a user's order:
// the context popups unbound, then bound, then unbound again; the bar's
// drop-downs with their pictures; Escape, then a choice; a drop-down left
// open under the mouse.
#include "popupmenu/asup.h"

#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/system/screen.h"
#include "tests/support/system_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace winapi;
using odmenu::asup;

namespace {

const QString kData = QStringLiteral(CAMBIALI_SOURCE_DIR "/data");

// A pixel with the hue of the pictures' transparent colour (magenta): a
// fringe the transparent copy left in. None of the pictures has that hue
// of its own, nor have the menus' colours.
bool magentaHue(QRgb c) { return std::min(qRed(c), qBlue(c)) - qGreen(c) > 40; }

int fringePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += magentaHue(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool shows(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}
// A colour each picture has and the menus have not.
const QRgb kDocumentLine = qRgb(48, 96, 192), kHelpBlue = qRgb(42, 92, 200), kExplorerGold = qRgb(248, 216, 112);

void key(int vk) { postInput({InputEvent::KeyDown, vk}); }
void moveTo(QPoint p) { postInput({InputEvent::MouseMove, 0, p.x(), p.y()}); }

class AsupFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // the pictures and the background as the folder is laid out
        QDir out(folder.path());
        ASSERT_TRUE(out.mkpath(QStringLiteral("immagini")));
        for (const QString &f : QDir(kData + QStringLiteral("/immagini")).entryList({QStringLiteral("*.bmp")}))
            ASSERT_TRUE(QFile::copy(kData + QStringLiteral("/immagini/") + f, out.filePath(QStringLiteral("immagini/") + f)));
        for (const char *f : {"ciel1.jpg", "arabic.txt"})
            ASSERT_TRUE(QFile::copy(kData + QLatin1Char('/') + QLatin1String(f), out.filePath(QLatin1String(f))));
        before = QDir::currentPath();
        QDir::setCurrent(folder.path());
        odmenu::yrep = QDir::currentPath() + QLatin1Char('/');
        forms::MessageBox::setResponder([this](const forms::Message &m) {
            errors << m.text;
            return forms::Answer::Ok;
        });
        forms::Notice::hide();
        screen = std::make_unique<MenuWindowsOnScreen>();
        w.reset(asup::create());
        ASSERT_NE(w, nullptr);
        w->show();
        QTest::qWait(40);
    }
    void TearDown() override
    {
        setIdleHook({});
        clearInput();
        w.reset();
        screen.reset();
        for (int vk : {VK_DOWN, VK_UP, VK_LEFT, VK_RIGHT, VK_ESCAPE, VK_RETURN, VK_MENU})
            dispatchInput({InputEvent::KeyUp, vk});
        forms::Notice::hide();
        forms::MessageBox::setResponder({});
        odmenu::yrep.clear();
        QDir::setCurrent(before);
    }
    template <class T>
    T *child(const char *name) const
    {
        T *found = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void bind()
    {
        QTest::mouseClick(child<forms::Button>("cmdBind"), Qt::LeftButton);
        ASSERT_TRUE(w->isbound);
    }
    void unbind()
    {
        QTest::mouseClick(child<forms::Button>("cmdUnBind"), Qt::LeftButton);
        ASSERT_FALSE(w->isbound);
    }
    QPoint local(QPoint screenPoint) const { return screenPoint - w->mapToGlobal(QPoint(0, 0)); }
    QRect pad(int p) const
    {
        Bytes b = MENUBARINFO{}.pack();
        GetMenuBarInfo(w->hwnd(), OBJID_MENU, p, b);
        RECT r = MENUBARINFO::unpack(b).rcBar;
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    // the mouse comes onto the pad, as a user's does, and clicks it
    void clickPad(int p)
    {
        dispatchInput({InputEvent::MouseMove, 0, pad(p).center().x(), pad(p).center().y()});
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, local(pad(p).center()));
        QTest::qWait(20); // what the menu posted, and the choice, after the menu
    }
    QPoint item(int index, int position) const
    {
        Bytes b;
        GetMenuItemRect(w->hwnd(), w->omenu->hpopmenu(index), position - 1, b);
        RECT r = RECT::unpack(b);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // the centre of item `index` (from 0) of the context popup open at `level`
    static QPoint nthItem(int level, int index)
    {
        QRect r = windowRect(openMenuWindow(level));
        int h = (r.height() - 6) / 6;
        return QPoint(r.left() + 3 + 40, r.top() + 3 + index * h + h / 2);
    }
    // Runs `steps` at the idle turns of the menus to come, counting the turns.
    void script(std::vector<std::function<void()>> steps)
    {
        auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::size_t>(0);
        idleTurns = 0;
        setIdleHook([this, shared, next] {
            ++idleTurns;
            if (*next < shared->size())
                (*shared)[(*next)++]();
            else if (idleTurns == 20) // menus opening by themselves without end: let Escape go
                postInput({InputEvent::KeyUp, VK_ESCAPE});
        });
    }
    static QImage menuImage(int level) { return windowImage(openMenuWindow(level)); }

    QTemporaryDir folder;
    QString before;
    QStringList errors;
    int idleTurns = 0;
    std::unique_ptr<MenuWindowsOnScreen> screen;
    std::unique_ptr<asup> w;
};

// The context popups hold ".bmp" pictures, which go through the image
// library: unbound, bound and unbound again, each way of opening one shows
// its pictures, with their transparent colour left out to the last pixel.
TEST_F(AsupFolder, ContextPopupsShowTheirPicturesUnboundThenBoundThenUnboundAgain)
{
    auto *button = child<forms::Button>("Command1");
    struct Way {
        const char *name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"right click, upper half", [&] { QTest::mouseClick(w.get(), Qt::RightButton, {}, QPoint(200, w->barheight() + 20)); }},
        {"right click, lower half", [&] { QTest::mouseClick(w.get(), Qt::RightButton, {}, QPoint(200, w->height() - 20)); }},
        {"below the button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
    };
    for (const char *phase : {"unbound", "bound", "unbound again"}) {
        if (std::string(phase) == "bound")
            bind();
        if (std::string(phase) == "unbound again")
            unbind();
        for (const Way &way : ways) {
            QImage first, sub;
            // the first popup, then "2.Testing Sub Popup" opens the second
            script({[&] {
                        first = menuImage(0);
                        moveTo(nthItem(0, 1));
                    },
                    [] { key(VK_RIGHT); }, [&] {
                        sub = menuImage(1);
                        key(VK_ESCAPE);
                    },
                    [] { key(VK_ESCAPE); }});
            way.open();
            QTest::qWait(20);
            const std::string what = std::string(phase) + ", " + way.name;
            EXPECT_TRUE(errors.isEmpty()) << what << ": " << errors.join(QLatin1Char('|')).toStdString();
            errors.clear();
            ASSERT_FALSE(first.isNull()) << what << ": the popup opened";
            ASSERT_FALSE(sub.isNull()) << what << ": its submenu opened";
            EXPECT_TRUE(shows(first, kDocumentLine)) << what << ": 1.Open Document with its picture";
            EXPECT_TRUE(shows(first, kHelpBlue)) << what << ": 4.Open Document with the help picture";
            EXPECT_TRUE(shows(sub, kExplorerGold)) << what << ": Sub Popup 3 with the explorer picture";
            EXPECT_EQ(fringePixels(first), 0) << what;
            EXPECT_EQ(fringePixels(sub), 0) << what;
            EXPECT_EQ(forms::Notice::currentText(), "") << what << ": no choice, no notice";
        }
    }
}

TEST_F(AsupFolder, TheBarsDropDownsShowTheirPicturesWithoutFringe)
{
    bind();
    struct {
        int pad;
        QRgb picture;
    } cases[] = {{1, kDocumentLine}, {2, kHelpBlue}};
    for (auto c : cases) {
        QImage shown;
        script({[&] {
            shown = menuImage(0);
            key(VK_ESCAPE);
        }});
        clickPad(c.pad);
        ASSERT_FALSE(shown.isNull()) << c.pad;
        EXPECT_TRUE(shows(shown, c.picture)) << c.pad;
        EXPECT_EQ(fringePixels(shown), 0) << c.pad;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

// Escape closes pad 1's drop-down; the user lets the key go after the menu
// has ended, on the window. The next choice delivers its notice and opens
// nothing more: no stray Escape click lands on the first pad.
TEST_F(AsupFolder, EscapeThenAChoiceOpensNoPadByItself)
{
    bind();
    // Where the class posts its Escape click (the bar's right end, in the
    // window's own coordinates) lies over pad 1 with the window placed so.
    Bytes client;
    GetClientRect(w->hwnd(), client);
    const int xClick = RECT::unpack(client).right + 1 - 2 * GetSystemMetrics(SM_CXFRAME);
    w->move(w->pos() + QPoint(xClick - pad(1).center().x(), 0));
    QTest::qWait(40);
    ASSERT_TRUE(pad(1).contains(xClick, pad(1).center().y()));

    script({[] { key(VK_ESCAPE); }});
    clickPad(1);
    EXPECT_EQ(openMenuWindow(0), 0);
    QTest::keyRelease(w.get(), Qt::Key_Escape); // the key let go, after the menu
    EXPECT_EQ(GetKeyState(VK_ESCAPE), 0);

    for (int turn = 0; turn < 2; ++turn) {
        forms::Notice::hide();
        script({[&] { moveTo(item(1, 3)); }, [] { key(VK_RETURN); }});
        clickPad(1);
        QTest::keyRelease(w.get(), Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_EQ(forms::Notice::currentText(), "WM_DOCOMMAND: 1  1003") << turn;
        EXPECT_EQ(idleTurns, 2) << turn << ": the drop-down opened once, for the choice, and not again";
        EXPECT_EQ(openMenuWindow(0), 0);
    }
}

// A drop-down open under the mouse for a while, under the real clock, as the
// program runs it: the window's event loop takes the click, the menu waits
// for the user in a loop of its own. The hover check stopped when the menu
// opened, so nothing draws the pressed pad plain again.
TEST_F(AsupFolder, ThePressedPadStaysPressedWhileItsDropDownIsOpen)
{
    bind();
    const QRect p = pad(1).translated(-windowRect(w->hwnd()).topLeft());
    QImage pressed, later;
    script({[&] {
                pressed = windowImage(w->hwnd()).copy(p);
                moveTo(item(1, 3)); // the mouse goes down into the drop-down
            },
            [&] {
                QEventLoop reading; // the user reads the items
                QTimer::singleShot(450, &reading, &QEventLoop::quit);
                reading.exec();
                later = windowImage(w->hwnd()).copy(p);
                key(VK_ESCAPE);
            }});
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        clickPad(1);
        program.quit();
    });
    program.exec();
    ASSERT_FALSE(pressed.isNull());
    ASSERT_FALSE(later.isNull());
    EXPECT_TRUE(later == pressed) << "the pressed pad was drawn over while its drop-down was open";
}

} // namespace
