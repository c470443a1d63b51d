#include "popupmenu/asup.h"

#include "platform/forms/controls.h"
#include "platform/forms/messagebox.h"
#include "platform/system/menubars.h"
#include "platform/system/screen.h"
#include "ui_asup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

using namespace winapi;

namespace odmenu {

QString yrep;
asup *yform = nullptr;
popupmenu *po_menu = nullptr;

namespace {
// Where the layer's window stands under the dialog: its caption and frame
// above and beside the dialog's client area.
constexpr int kFrame = 4, kCaption = 19;

struct Item {
    QString text, picture;
};
// Builds popup `index` of the object from its items, numbered from `first`.
HMENU build(popupmenu &m, int first, int index, const std::vector<Item> &items)
{
    m.createpopupitem(static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        m.apopupitem(static_cast<int>(i) + 1) = items[i].text;
        if (!items[i].picture.isEmpty())
            m.apopupbmp(static_cast<int>(i) + 1) = yrep + QStringLiteral("immagini/") + items[i].picture;
    }
    return m.createpopup(first, index);
}
const QString kDocument = QStringLiteral("document.bmp"), kHelp = QStringLiteral("help.bmp"),
              kExplorer = QStringLiteral("explorer.bmp");
} // namespace

asup *asup::create(QWidget *parent)
{
    // a top-level window, never beside the main menu of a host program
    if (po_menu) {
        forms::Message m;
        m.title = QStringLiteral(" ***  ATTENTION  ***");
        m.text = QStringLiteral("This sample form is a Top-Level / Desktop\n"
                                "and should not be call from MainMenu");
        m.icon = forms::MessageIcon::Information;
        QTimer::singleShot(10000, qApp, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        forms::MessageBox::show(parent, m);
        return nullptr;
    }
    return new asup(parent);
}

asup::asup(QWidget *parent) : QDialog(parent)
{
    Ui::Asup ui;
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    setModal(true);
    setMouseTracking(true);
    cmdBind = ui.cmdBind;
    cmdUnBind = ui.cmdUnBind;
    command1 = ui.Command1;
    lblGradPad = ui.lblGradPad;
    lblBarColor = ui.lblBarColor;
    chkGradPad = ui.chkGradPad;
    chkBarColor = ui.chkBarColor;
    chkThemed = ui.chkThemed;
    chkGradLeft = ui.chkGradLeft;
    chkRounded = ui.chkRounded;
    chkBmpOnly = ui.chkBmpOnly;
    chkRoundedOnBmp = ui.chkRoundedOnBmp;
    chkBold = ui.chkBold;
    chkEnhanced = ui.chkEnhanced;
    chkGlassy = ui.chkGlassy;
    check1 = ui.Check1;
    // the two labels hand their clicks to the window
    for (QWidget *label : {static_cast<QWidget *>(ui.Label1), static_cast<QWidget *>(ui.Label2)})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_background.load(QStringLiteral("ciel1.jpg"));
    ltoplevel = true;
    m_hwnd = createWindow(QRect(QPoint(-kFrame, -kCaption), size() + QSize(2 * kFrame, kFrame + kCaption)),
                          [](HWND h, int m, int w, int l) { return DefWindowProc(h, m, w, l); },
                          windowTitle());

    for (forms::CheckBox *box : {chkGradPad, chkBarColor, chkThemed, chkGradLeft, chkRounded, chkBmpOnly,
                                 chkRoundedOnBmp, chkBold, chkEnhanced, chkGlassy}) {
        connect(box, &QCheckBox::toggled, this, [this, box] {
            updatecaption(box);
            if (box == chkRounded || box == chkBmpOnly || box == chkRoundedOnBmp)
                nstyle = (chkRounded->isChecked() ? 16 : 0) + (chkBmpOnly->isChecked() ? 1 : 0)
                         + (chkRoundedOnBmp->isChecked() ? 32 : 0);
            if (isbound && omenu)
                applystyle(box);
        });
        updatecaption(box);
    }
    chkGradLeft->setChecked(true);
    check1->setChecked(true);
    connect(check1, &QCheckBox::toggled, this, [this] {
        if (omenu)
            omenu->ytrans = !omenu->ytrans;
    });
    cmdBind->onClick([this] { bind(); });
    cmdUnBind->onClick([this] { unbind(); });
    command1->onClick([this] {
        int r = showpopup(4689787, false, command1);
        if (r != 0)
            forms::Notice::show(QStringLiteral("Selected Id: ") + QString::number(r), this);
    });
    cmdUnBind->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(lblGradPad), static_cast<QWidget *>(chkGradPad),
                       static_cast<QWidget *>(lblBarColor), static_cast<QWidget *>(chkBarColor)})
        w->setEnabled(false);
    qApp->installEventFilter(this);
    startTimer(30); // the bar is painted on the layer's surface: show it as it is
}

asup::~asup()
{
    if (isbound && omenu) {
        unbindMessages(m_hwnd);
        omenu.reset();
    }
    // the program lets go of every function it declared
    for (const Declaration &d : declaredFunctions())
        releaseFunction(d.alias);
    destroyWindow(m_hwnd);
    if (yform == this)
        yform = nullptr;
}

int asup::barheight() const { return clientArea(m_hwnd).top() - kFrame - kCaption; }

void asup::placelayerwindow()
{
    QPoint origin = mapToGlobal(QPoint(0, 0));
    const QRect place(origin - QPoint(kFrame, kFrame + kCaption),
                      size() + QSize(2 * kFrame, kFrame + kCaption + kFrame));
    if (place != windowRect(m_hwnd)) {
        placeWindow(m_hwnd, place);
        update();
    }
}

void asup::moveEvent(QMoveEvent *) { placelayerwindow(); }
void asup::resizeEvent(QResizeEvent *) { placelayerwindow(); }
void asup::showEvent(QShowEvent *) { placelayerwindow(); }
void asup::timerEvent(QTimerEvent *)
{
    placelayerwindow();
    if (barheight() > 0)
        update(0, 0, width(), barheight());
}

void asup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(-kFrame, -kFrame - kCaption), windowImage(m_hwnd));
    QRect client(0, barheight(), width(), height() - barheight());
    if (!m_background.isNull())
        p.drawImage(client, m_background);
}

void asup::updatecaption(QCheckBox *box) { box->setText(box->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO")); }

void asup::mouseMoveEvent(QMouseEvent *e)
{
    placelayerwindow();
    dispatchMouse(e, InputEvent::MouseMove);
}

void asup::mousePressEvent(QMouseEvent *e)
{
    placelayerwindow();
    dispatchMouse(e, InputEvent::ButtonDown);
}

void asup::mouseReleaseEvent(QMouseEvent *e)
{
    dispatchMouse(e, InputEvent::ButtonUp);
    const int y = e->position().toPoint().y() - barheight();
    const int h = height() - barheight();
    if (y < 0)
        return; // over the bar
    narea = 2 * y <= h ? 1 : 0;
    if (e->button() != Qt::RightButton)
        return;
    int r = narea == 1 ? showpopup(COLOR_3DDKSHADOW, true, nullptr) : showpopup(-1, false, nullptr);
    if (r != 0)
        forms::Notice::show(QStringLiteral("Selected Id: ") + QString::number(r), this);
}

namespace {
bool forMenus(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Alt || (e->modifiers() & Qt::AltModifier) || openMenuWindow(0) != 0;
}
} // namespace

// The keys of the window and of its controls: those a menu needs go to the
// layer (the controls would take arrows and letters for themselves).
bool asup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!forMenus(key))
        return false;
    dispatchKey(key, event->type() == QEvent::KeyPress);
    return true;
}

void asup::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) { // closes the window, bound or not
        m_escape = true;
        close();
        m_escape = false;
        return;
    }
    QDialog::keyPressEvent(e);
}

void asup::closeEvent(QCloseEvent *e)
{
    if (!m_closebox && !m_escape) {
        e->ignore(); // the close box is off while the bar is bound
        return;
    }
    QDialog::closeEvent(e);
}

void asup::setclosebox(bool on)
{
    m_closebox = on;
    if (QWindow *w = windowHandle())
        w->setFlag(Qt::WindowCloseButtonHint, on);
}

void asup::grow(int dy)
{
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            w->move(w->pos() + QPoint(0, dy));
    resize(width(), height() + dy);
}

COLORREF asup::barcolour() const
{
    return omenu->getbrightcolor(GetSysColor(COLOR_ACTIVECAPTION), 108);
}

// The item styles of the boxes, as every context popup takes them.
void asup::itemstyles(popupmenu &m) const
{
    m.lthemed = chkThemed->isChecked();
    m.lusegradient = chkGradLeft->isChecked();
    m.nhilitestyle = nstyle;
    m.lhiliteusefontbold = chkBold->isChecked();
    m.lenhancedhilite = chkEnhanced->isChecked();
    m.lglassy = chkGlassy->isChecked();
}

// A box changed on the bound bar: the one property it sets, and no other
// (the bar keeps what binding gave it: "Bold ItemText" only from its own
// box, the separators as binding drew them).
void asup::applystyle(QCheckBox *changed)
{
    popupmenu &m = *omenu;
    if (changed == chkGradPad)
        m.lusegradientpad = chkGradPad->isChecked();
    else if (changed == chkBarColor)
        m.setmenubarcolor(chkBarColor->isChecked() ? text::Value(barcolour()) : text::Value(-1));
    else if (changed == chkThemed)
        m.lthemed = chkThemed->isChecked();
    else if (changed == chkGradLeft)
        m.lusegradient = chkGradLeft->isChecked();
    else if (changed == chkRounded || changed == chkBmpOnly || changed == chkRoundedOnBmp)
        m.nhilitestyle = nstyle;
    else if (changed == chkBold)
        m.lhiliteusefontbold = chkBold->isChecked();
    else if (changed == chkEnhanced)
        m.lenhancedhilite = chkEnhanced->isChecked();
    else if (changed == chkGlassy)
        m.lglassy = chkGlassy->isChecked();
    DrawMenuBar(m_hwnd);
    update();
}

void asup::bind()
{
    omenu = popupmenu::create();
    if (!omenu)
        return;
    isbound = true;
    omenu->gdiplus_start();
    omenu->hwndparent = m_hwnd;
    omenu->lusegradient = chkGradLeft->isChecked();
    omenu->ytrans = true;
    omenu->ntranspa = 150;
    omenu->lusegradientpad = chkGradPad->isChecked();
    omenu->lfullrectline = false;
    omenu->lthemed = chkThemed->isChecked();
    omenu->nhilitestyle = nstyle;
    omenu->lenhancedhilite = chkEnhanced->isChecked();
    omenu->lglassy = chkGlassy->isChecked();
    omenu->setrightcolor(GetSysColor(COLOR_WINDOW), false);
    omenu->oparent = this;
    omenu->amenupad.resize(2);
    omenu->amenupad(1) = {QStringLiteral("MyMenu \\<1"), QStringLiteral("1"), QString()};
    omenu->amenupad(2) = {QStringLiteral("MyMenu \\<2"), QStringLiteral("2"), QString()};
    grow(GetSystemMetrics(SM_CYMENU));
    barwindow window{objectName(), m_hwnd, 2, false};
    omenu->createpad(QStringLiteral("myODMenu"), &window);
    setclosebox(false);

    popupmenu &m = *omenu;
    build(m, 1001, 1, {{QStringLiteral("Disable &this item"), kDocument},
                       {QStringLiteral("&Enable first item"), {}},
                       {QStringLiteral("Testing Menu #&3"), {}}});
    m.disablepopupitem(1, 2);
    build(m, 2001, 2, {{QStringLiteral("Open Document"), kDocument},
                       {QStringLiteral("Testing Menu"), {}},
                       {QStringLiteral("SubPopup #1    "), {}},
                       {QString(), {}},
                       {QStringLiteral("Help"), kHelp},
                       {QStringLiteral("SubPopup #2    "), {}}});
    m.disablepopupitem(2, 6);
    build(m, 2201, 3, {{QStringLiteral("SubPopup #1 - 1"), {}},
                       {QStringLiteral("SubPopup #1 - 2"), {}},
                       {QStringLiteral("SubPopup #1 - 3"), {}},
                       {QString(), {}},
                       {QStringLiteral("SubPopup 2nd level   "), {}}});
    m.setsubpopup(m.hpopmenu(2), 3, 3);
    build(m, 2401, 4, {{QStringLiteral("SubPopup #2 - 1"), {}},
                       {QStringLiteral("SubPopup #2 - 2"), {}},
                       {QStringLiteral("SubPopup #2 - 3"), {}}});
    m.setsubpopup(m.hpopmenu(2), 6, 4);
    build(m, 2221, 5, {{QStringLiteral("SubPopup 2nd level #1 - 1"), {}},
                       {QStringLiteral("SubPopup 2nd level #1 - 2"), {}},
                       {QStringLiteral("SubPopup 2nd level #1 - 3"), {}}});
    m.setsubpopup(m.hpopmenu(3), 5, 5);
    m.setsubmenu(1, 1);
    m.setsubmenu(2, 2);
    m.bindmessages();
    if (chkBarColor->isChecked()) {
        m.setmenubarcolor(barcolour());
        m.disablemainmenu();
        m.enablemainmenu();
    }
    bars::activatebar(m.cmenuname);
    cmdUnBind->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(lblGradPad), static_cast<QWidget *>(chkGradPad),
                       static_cast<QWidget *>(lblBarColor), static_cast<QWidget *>(chkBarColor)})
        w->setEnabled(true);
    cmdBind->setEnabled(false);
    update();
}

void asup::unbind()
{
    if (omenu) {
        unbindMessages(m_hwnd);
        const int bar = barheight();
        omenu.reset();
        grow(-bar);
        setclosebox(true);
        isbound = false;
    }
    cmdBind->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(lblGradPad), static_cast<QWidget *>(chkGradPad),
                       static_cast<QWidget *>(lblBarColor), static_cast<QWidget *>(chkBarColor)})
        w->setEnabled(false);
    cmdUnBind->setEnabled(false);
    update();
}

int asup::showpopup(COLORREF leftcolour, bool usesystemcolour, QWidget *control)
{
    // the bar's routing rests while the popup, hosted by the same window, is open
    placelayerwindow();
    const bool bound = isbound && omenu;
    if (bound)
        unbindMessages(m_hwnd);
    std::unique_ptr<popupmenu> menu = popupmenu::create();
    if (!menu) {
        if (bound)
            omenu->bindmessages();
        return 0;
    }
    // Its pictures are ".bmp" files, which go through the image library: the
    // library must run before the popup is built. A bound bar has it running
    // already; unbound, the popup starts it and ends it when it goes.
    if (!bound)
        menu->gdiplus_start();
    menu->hwndparent = m_hwnd;
    menu->lcleardll = !bound;
    menu->ytrans = check1->isChecked();
    itemstyles(*menu);
    if (leftcolour != -1)
        menu->setleftcolor(usesystemcolour ? GetSysColor(leftcolour) : leftcolour);
    HMENU first = build(*menu, 11, 1, {{QStringLiteral("1.Open Document"), kDocument},
                                       {QStringLiteral("2.Testing Sub Popup    "), {}},
                                       {QStringLiteral("3.Help"), {}},
                                       {QStringLiteral("4.Open Document"), kHelp},
                                       {QStringLiteral("5.Testing Sub Popup    "), {}},
                                       {QStringLiteral("6.Help"), {}}});
    build(*menu, 31, 2, {{QStringLiteral("Sub Popup 1"), kDocument}, {QStringLiteral("Sub Popup 2"), kHelp},
                         {QStringLiteral("Sub Popup 3"), kExplorer}, {QStringLiteral("Sub Popup 4"), kDocument},
                         {QStringLiteral("Sub Popup 5"), kHelp}, {QStringLiteral("Sub Popup 6"), kExplorer}});
    menu->setsubpopup(first, 2, 2);
    menu->disablepopupitem(2, 1);
    menu->disablepopupitem(2, 2);
    menu->nfirstid = 11;
    int result;
    if (control) {
        // the control's place in the layer window's client area, below the bar
        const QRect r = control->geometry().translated(0, -barheight());
        result = menu->activatepopup(&r, 1);
    } else {
        result = menu->activatepopup();
    }
    menu.reset();
    if (bound)
        omenu->bindmessages();
    return result;
}

void asup::onselection(int menuindex, int wparam)
{
    if (menuindex == 1 && wparam == 1001) {
        omenu->disablepopupitem(1, 1);
        omenu->enablepopupitem(1, 2);
    } else if (menuindex == 1 && wparam == 1002) {
        omenu->disablepopupitem(1, 2);
        omenu->enablepopupitem(1, 1);
    } else {
        forms::Notice::show(QStringLiteral("WM_DOCOMMAND: ") + QString::number(menuindex)
                                + QStringLiteral("  ") + QString::number(wparam),
                            this);
    }
}

} // namespace odmenu
