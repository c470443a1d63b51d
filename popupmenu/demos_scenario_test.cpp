// The demonstration programs as a user runs them: aaaa-menu01 and
// aaaa-messagebox started as programs of their own in a program folder laid
// out by cambiali-cartella (the real pictures, ciel1.jpg, arabic.txt), on an
// X display of their own (Xvfb) with the real clock, driven with the mouse
// and the keys (xdotool) and read back from the display's screen.
//
// The offscreen platform cannot show these: a menu there closes as soon as
// no input is scripted, and no user can press a key into another process.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

const QString kBinaries = QStringLiteral(CAMBIALI_BINARY_DIR "/app");

// An X server of its own, whose screen it writes into a file as it draws.
class XDisplay {
public:
    bool start(const QString &folder)
    {
        m_folder = folder;
        // The server picks a free display number itself and tells it on its
        // standard output, so that tests side by side never share one; it
        // listens only on the abstract local socket and keeps no lock file,
        // so that it writes nothing but its screen, into `folder`.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolock"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-nolisten"),
                        QStringLiteral("unix"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-fbdir"), folder});
        if (!m_server.waitForStarted(5000))
            return false;
        QByteArray said;
        QElapsedTimer t;
        t.start();
        while (!said.contains('\n') && t.elapsed() < 10000 && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(200);
            said += m_server.readAllStandardOutput();
        }
        bool ok = false;
        const int n = said.trimmed().toInt(&ok);
        if (!ok || m_server.state() != QProcess::Running)
            return false;
        m_name = QStringLiteral(":%1").arg(n);
        return true;
    }
    ~XDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }
    // Runs xdotool with `args`; its output.
    QString xdotool(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(10000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    void move(int x, int y) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    }
    void click(int x, int y, int button = 1) const
    {
        move(x, y);
        QThread::msleep(150);
        xdotool({QStringLiteral("click"), QString::number(button)});
    }
    void key(const QString &name) const { xdotool({QStringLiteral("key"), name}); }
    // The screen as the server shows it (its framebuffer file, XWD format).
    QImage screen() const
    {
        QFile f(QDir(m_folder).filePath(QStringLiteral("Xvfb_screen0")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray d = f.readAll();
        auto field = [&](int i) {
            const auto *b = reinterpret_cast<const unsigned char *>(d.constData()) + 4 * i;
            return int(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3]);
        };
        if (d.size() < 100 || field(11) != 32)
            return {};
        const int header = field(0), width = field(4), height = field(5), perLine = field(12), colours = field(19);
        const int start = header + colours * 12;
        if (d.size() < start + perLine * height)
            return {};
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) // 32 bits a pixel, blue first: as the image keeps them
            std::memcpy(image.scanLine(y), d.constData() + start + y * perLine, width * 4);
        return image;
    }

private:
    QProcess m_server;
    QString m_name, m_folder;
};

struct Window {
    QString id;
    QRect rect;
    bool operator==(const Window &o) const { return id == o.id; }
};

// Waits up to `ms` for `done`; true when it came.
bool waitFor(const std::function<bool()> &done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

bool magentaHue(QRgb c) { return std::min(qRed(c), qBlue(c)) - qGreen(c) > 40; }

int count(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &which)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += which(image.pixel(x, y)) ? 1 : 0;
    return n;
}
std::function<bool(QRgb)> is(QRgb colour)
{
    return [colour](QRgb c) { return (c & 0xFFFFFF) == (colour & 0xFFFFFF); };
}
// A colour each picture has and the menus have not.
const QRgb kDocumentLine = qRgb(48, 96, 192), kHelpBlue = qRgb(42, 92, 200), kExplorerGold = qRgb(248, 216, 112);
const QRgb kNoticeYellow = qRgb(0xff, 0xff, 0xe1);

class Demos : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " non installato (scripts/deps.sh: xvfb, xdotool)";
        for (const char *program : {"cambiali-cartella", "aaaa-menu01", "aaaa-messagebox"})
            if (!QFileInfo(kBinaries + QLatin1Char('/') + QLatin1String(program)).isExecutable())
                GTEST_SKIP() << program << " non compilato";
        ASSERT_TRUE(work.isValid());
        folder = QDir(work.path()).filePath(QStringLiteral("cartella"));
        QProcess layout;
        layout.start(kBinaries + QStringLiteral("/cambiali-cartella"),
                     {QStringLiteral("--dati"), QStringLiteral(CAMBIALI_SOURCE_DIR "/data"), folder});
        ASSERT_TRUE(layout.waitForFinished(120000));
        for (const char *f : {"ciel1.jpg", "arabic.txt", "immagini/document.bmp", "immagini/help.bmp",
                              "immagini/explorer.bmp"})
            ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QLatin1String(f))))
                << f << ": " << layout.readAllStandardError().toStdString();
        const QString screenFolder = QDir(work.path()).filePath(QStringLiteral("schermo"));
        ASSERT_TRUE(QDir().mkpath(screenFolder));
        ASSERT_TRUE(x.start(screenFolder)) << "Xvfb did not start";
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    // Starts a demonstration in the folder; its window, found by its caption.
    std::optional<Window> run(const char *name, const QString &caption)
    {
        program.setWorkingDirectory(folder);
        program.setProcessEnvironment(x.environment());
        program.setProcessChannelMode(QProcess::MergedChannels);
        m_name = QLatin1String(name);
        program.start(kBinaries + QLatin1Char('/') + QLatin1String(name), {});
        if (!program.waitForStarted(10000))
            return std::nullopt;
        std::optional<Window> found;
        waitFor([&] {
            for (const Window &w : windows())
                if (x.xdotool({QStringLiteral("getwindowname"), w.id}) == caption)
                    found = w;
            return found.has_value();
        });
        return found;
    }
    // The program's windows on the screen now (X finds them by the
    // program's name, their class).
    std::vector<Window> windows() const
    {
        std::vector<Window> out;
        const QStringList ids = x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--class"), m_name})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        static const QRegularExpression field(QStringLiteral("^(X|Y|WIDTH|HEIGHT)=(-?\\d+)$"),
                                              QRegularExpression::MultilineOption);
        for (const QString &id : ids) {
            const QString shell = x.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            QMap<QString, int> v;
            for (auto it = field.globalMatch(shell); it.hasNext();) {
                auto m = it.next();
                v[m.captured(1)] = m.captured(2).toInt();
            }
            out.push_back({id, QRect(v[QStringLiteral("X")], v[QStringLiteral("Y")], v[QStringLiteral("WIDTH")],
                                     v[QStringLiteral("HEIGHT")])});
        }
        return out;
    }
    // The one window beside `main` (a menu), once it shows.
    std::optional<Window> other(const Window &main, int ms = 4000) const
    {
        std::optional<Window> found;
        waitFor(
            [&] {
                found.reset();
                for (const Window &w : windows())
                    if (!(w == main) && w.rect.width() > 20 && w.rect.height() > 20)
                        found = w;
                return found.has_value();
            },
            ms);
        return found;
    }
    bool onlyMainShows(const Window &main, int ms = 4000) const
    {
        return waitFor([&] { return windows().size() == 1 && windows()[0] == main; }, ms);
    }
    QRect mainRect(const Window &main) const
    {
        for (const Window &w : windows())
            if (w == main)
                return w.rect;
        return {};
    }
    bool errorShows() const
    {
        return !x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QStringLiteral("^Errore$")})
                    .isEmpty();
    }
    QString output() { return QString::fromLocal8Bit(program.readAll()); }

    QTemporaryDir work;
    QString folder;
    XDisplay x;
    QProcess program;
    QString m_name;
};

const QString kAsup = QStringLiteral("Menu & Popup using message routing");

// aaaa-menu01 unbound, then bound, then unbound again: each context popup
// (either half of the window, below the button) opens with its pictures,
// and so do the bar's drop-downs, none with a magenta fringe, and no error.
TEST_F(Demos, TheMenuDemoUnboundThenBoundShowsEveryPopupWithItsPictures)
{
    std::optional<Window> main = run("aaaa-menu01", kAsup);
    ASSERT_TRUE(main) << output().toStdString();
    x.xdotool({QStringLiteral("windowmove"), main->id, QStringLiteral("100"), QStringLiteral("100")});
    ASSERT_TRUE(waitFor([&] { return mainRect(*main).topLeft() == QPoint(100, 100); }));
    const int unboundHeight = mainRect(*main).height();

    // where to click, below the bar (0 while unbound)
    auto popups = [&](int bar) {
        struct Way {
            const char *name;
            QPoint at;
            int button;
        } ways[] = {{"right click, upper half", {100 + 380, 100 + bar + 30}, 3},
                    {"right click, lower half", {100 + 380, 100 + bar + 285}, 3},
                    {"below the button", {100 + 105, 100 + bar + 54}, 1}};
        for (const Way &way : ways) {
            x.click(way.at.x(), way.at.y(), way.button);
            std::optional<Window> popup = other(*main);
            EXPECT_FALSE(errorShows()) << way.name << ": an error box instead of the popup";
            if (!popup) {
                ADD_FAILURE() << way.name << ": no popup (bar " << bar << ")";
                x.key(QStringLiteral("Return")); // the error box, if any
                onlyMainShows(*main);
                continue;
            }
            QImage shown;
            waitFor([&] { // drawn
                shown = x.screen();
                return count(shown, popup->rect, is(kDocumentLine)) > 0 && count(shown, popup->rect, is(kHelpBlue)) > 0;
            }, 3000);
            EXPECT_GT(count(shown, popup->rect, is(kDocumentLine)), 0) << way.name << ": the document picture";
            EXPECT_GT(count(shown, popup->rect, is(kHelpBlue)), 0) << way.name << ": the help picture";
            EXPECT_EQ(count(shown, popup->rect, magentaHue), 0) << way.name << ": magenta fringe";
            x.key(QStringLiteral("Escape"));
            EXPECT_TRUE(onlyMainShows(*main)) << way.name << ": the popup closed";
        }
    };
    popups(0);

    x.click(100 + 80, 100 + 21); // "Bind Main Menu"
    ASSERT_TRUE(waitFor([&] { return mainRect(*main).height() > unboundHeight; })) << "bound";
    const int bar = mainRect(*main).height() - unboundHeight;
    popups(bar);
    // the bar's drop-downs: pad 1 with the document picture, pad 2 with the help one
    struct {
        int x;
        QRgb picture;
    } pads[] = {{100 + 30, kDocumentLine}, {100 + 110, kHelpBlue}};
    for (auto p : pads) {
        x.move(p.x, 100 + bar / 2);
        x.click(p.x, 100 + bar / 2);
        std::optional<Window> drop = other(*main);
        ASSERT_TRUE(drop) << p.x;
        QImage shown;
        waitFor([&] {
            shown = x.screen();
            return count(shown, drop->rect, is(p.picture)) > 0;
        }, 3000);
        EXPECT_GT(count(shown, drop->rect, is(p.picture)), 0) << p.x;
        EXPECT_EQ(count(shown, drop->rect, magentaHue), 0) << p.x << ": magenta fringe";
        x.key(QStringLiteral("Escape"));
        EXPECT_TRUE(onlyMainShows(*main));
    }

    x.click(100 + 230, 100 + bar + 21); // "UnBind Main Menu"
    ASSERT_TRUE(waitFor([&] { return mainRect(*main).height() == unboundHeight; })) << "unbound again";
    popups(0);
    EXPECT_FALSE(errorShows());
}

// Escape closes pad 1's drop-down; then "Testing Menu #3" is chosen, twice.
// Each choice shows its notice and opens no drop-down by itself. The window
// stands where the class's Escape click (at the bar's right end, counted in
// the window's own coordinates) lands on pad 1, so a stray click shows.
// Meanwhile, the drop-down open under the mouse keeps its pad pressed.
TEST_F(Demos, TheMenuDemoEscapeThenAChoiceOpensNothingByItself)
{
    std::optional<Window> main = run("aaaa-menu01", kAsup);
    ASSERT_TRUE(main) << output().toStdString();
    const int left = 400, top = 100;
    x.xdotool({QStringLiteral("windowmove"), main->id, QString::number(left), QString::number(top)});
    ASSERT_TRUE(waitFor([&] { return mainRect(*main).topLeft() == QPoint(left, top); }));
    const int unboundHeight = mainRect(*main).height();
    x.click(left + 80, top + 21); // "Bind Main Menu"
    ASSERT_TRUE(waitFor([&] { return mainRect(*main).height() > unboundHeight; }));
    const int bar = mainRect(*main).height() - unboundHeight;
    // pad 1, clicked near its right end: the pointer, which the screen
    // shows, stays off the part of the pad compared below
    const QPoint pad1(left + 55, top + bar / 2);
    const QRect padArea(left + 2, top + 1, 45, bar - 2);

    // pad 1 opened, the mouse resting in its drop-down a while
    x.move(pad1.x(), pad1.y());
    x.click(pad1.x(), pad1.y());
    std::optional<Window> drop = other(*main);
    ASSERT_TRUE(drop) << "pad 1's drop-down";
    const QRect dropRect = drop->rect;
    QThread::msleep(300);
    const QImage pressed = x.screen().copy(padArea);
    x.move(dropRect.left() + 60, dropRect.bottom() - 10);
    QThread::msleep(1500);
    const QImage later = x.screen().copy(padArea);
    EXPECT_TRUE(later == pressed) << "the pressed pad was drawn over while its drop-down was open";

    x.key(QStringLiteral("Escape"));
    ASSERT_TRUE(onlyMainShows(*main)) << "Escape closed the drop-down";

    for (int turn = 0; turn < 2; ++turn) {
        x.move(pad1.x(), pad1.y());
        x.click(pad1.x(), pad1.y());
        std::optional<Window> again = other(*main);
        ASSERT_TRUE(again) << turn;
        x.click(dropRect.left() + 60, dropRect.bottom() - 12); // "Testing Menu #3"
        bool notice = false, dropDown = false;
        auto look = [&] {
            const QImage screen = x.screen();
            for (const Window &w : windows()) {
                if (w == *main)
                    continue;
                if (w.rect == dropRect)
                    dropDown = true;
                else if (count(screen, w.rect, is(kNoticeYellow)) > 0)
                    notice = true;
            }
        };
        waitFor([&] {
            look();
            return notice;
        }, 5000);
        QThread::msleep(600); // what would open by itself opens right after the choice
        look();
        EXPECT_TRUE(notice) << turn << ": the choice's notice";
        EXPECT_FALSE(dropDown) << turn << ": pad 1's drop-down opened again by itself";
        if (dropDown) {
            x.key(QStringLiteral("Escape"));
            x.key(QStringLiteral("Escape"));
        }
        waitFor([&] { return windows().size() == 1; }, 4000); // the notice goes
    }
}

// aaaa-messagebox: "Command1" shows the box modally, with the fixed text
// ("ANSI") and with arabic.txt of the folder ("UNICODE").
TEST_F(Demos, TheMessageBoxDemoShowsItsBoxInBothKinds)
{
    std::optional<Window> main = run("aaaa-messagebox", QStringLiteral("Form1"));
    ASSERT_TRUE(main) << output().toStdString();
    x.xdotool({QStringLiteral("windowmove"), main->id, QStringLiteral("50"), QStringLiteral("50")});
    ASSERT_TRUE(waitFor([&] { return mainRect(*main).topLeft() == QPoint(50, 50); }));
    const QString title = QStringLiteral("This is a custom Messagebox.");
    auto box = [&] {
        QString id;
        waitFor([&] {
            id = x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                            QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$")});
            return !id.isEmpty();
        });
        return id;
    };
    const QRect r = mainRect(*main);
    // the button and the second option, found on the window as the .ui places them
    const QString form = QStringLiteral(CAMBIALI_SOURCE_DIR "/popupmenu/ytest.ui");
    QFile ui(form);
    ASSERT_TRUE(ui.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ui.readAll());
    auto place = [&](const QString &name) {
        const QRegularExpression re(QStringLiteral("name=\"%1\".*?<x>(\\d+)</x><y>(\\d+)</y><width>(\\d+)</width><height>(\\d+)</height>")
                                        .arg(name),
                                    QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(text);
        return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                    m.captured(4).toInt())
                            : QRect();
    };
    const QRect button = place(QStringLiteral("Command1"));
    ASSERT_TRUE(button.isValid());
    // what a box shows, once it is drawn
    auto picture = [&](const QString &id) {
        QThread::msleep(300);
        for (const Window &w : windows())
            if (w.id == id)
                return x.screen().copy(w.rect);
        return QImage();
    };
    x.click(r.left() + button.center().x(), r.top() + button.center().y());
    const QString ansi = box();
    ASSERT_FALSE(ansi.isEmpty()) << "the ANSI box";
    const QImage fixedText = picture(ansi);
    x.key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return windows().size() == 1; }));

    const QRect group = place(QStringLiteral("Optiongroup1"));
    ASSERT_TRUE(group.isValid());
    // the second option lies in the lower half of the group
    x.click(r.left() + group.left() + 20, r.top() + group.top() + group.height() * 3 / 4);
    x.click(r.left() + button.center().x(), r.top() + button.center().y());
    const QString unicode = box();
    ASSERT_FALSE(unicode.isEmpty()) << "the UNICODE box";
    const QImage fileText = picture(unicode);
    EXPECT_FALSE(fileText.isNull());
    EXPECT_FALSE(fileText == fixedText) << "the text of arabic.txt, not the fixed one";
    x.key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitFor([&] { return windows().size() == 1; }));
}

} // namespace
