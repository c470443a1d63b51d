// The older bill window's panels as the user meets them: the "Non stampare"
// panel placed off the button that hides it, the two pairs of offsets
// enabled by "Stampa Dimensione Cambiale" from the first opening, the exact
// comparison of texts left off by "Stampa" and "Resetta margini iniziali",
// and the window on a screen smaller than the form.
#include "bill_older/oldbillwindow.h"

#include "tests/support/print_test_support.h"
#include "tests/support/vecchia_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/globals.h"
#include "core/offsets.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "platform/table/session.h"
#include "tests/support/testing_app.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <map>

namespace {

using bill::testing::find;

class PannelliVecchia : public bill_older::testing::FinestraVecchiaTest {
protected:
    // The window opened on a screen that holds it at its own size.
    bill_older::OldBillWindow &open()
    {
        w = std::make_unique<bill_older::OldBillWindow>();
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), 3000));
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), 3000));
        QCoreApplication::processEvents();
        w->adattaAllArea(kGrande, QMargins());
        QCoreApplication::processEvents();
        return *w;
    }
    template <typename T = QWidget>
    T *ctl(const char *path) { return find<T>(*w, QString::fromLatin1(path)); }
    // A series of two bills, then "Stampa" answered Yes: the print panel open.
    void apriPannelloStampa()
    {
        auto *importo = ctl<forms::TextBox>("C1/IMP_CIFRE1");
        importo->setFocus();
        importo->selectAll();
        QTest::keyClicks(importo, QStringLiteral("100"));
        ctl<forms::TextBox>("C1/Text2")->setFocus();
        ctl<forms::TextBox>("C1/SCADENZA1")->setValue(QDate(2025, 4, 28));
        ctl<forms::TextBox>("C1/Text2")->setValue(QStringLiteral("2"));
        ctl<forms::Button>("C1/Command7")->click();
        forms::testing::MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        ctl<forms::Button>("C1/Command1")->click();
        ASSERT_TRUE(ctl("C4")->isVisible());
    }
    // The widget the user's click at the middle of `x` lands on.
    QWidget *sottoIlMouse(QWidget *x)
    {
        return w->childAt(x->mapTo(w.get(), x->rect().center()));
    }

    static constexpr QRect kGrande{0, 0, 4000, 3000};
};

// "Visualizza Opzioni di Stampa" at the window's own size and in a wide
// window: the panel lies inside the form, every box of it under the mouse,
// and the button that hides it again is not covered; in the wide window the
// panel stands where its rule puts it.
TEST_F(PannelliVecchia, OpzioniDiStampaLascianoLiberoIlPulsante)
{
    open();
    const QSize naturale = w->size();
    for (const QSize dimensione : {naturale, QSize(1900, 1100)}) {
        SCOPED_TRACE(std::to_string(dimensione.width()));
        w->resize(dimensione);
        QCoreApplication::processEvents();
        auto *toggle = ctl<forms::Button>("C1/Command11");
        QWidget *c2 = ctl("C2");
        toggle->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(c2->isVisible());
        EXPECT_TRUE(w->rect().contains(c2->geometry()));
        EXPECT_FALSE(c2->geometry().intersects(QRect(toggle->mapTo(w.get(), QPoint(0, 0)), toggle->size())));
        for (int i = 0; i < 16; ++i) {
            forms::CheckBox *box = bill::testing::nonStampare(*w, i);
            EXPECT_TRUE(w->rect().contains(QRect(box->mapTo(w.get(), QPoint(0, 0)), box->size()))) << i;
            EXPECT_EQ(sottoIlMouse(box), box) << i;
        }
        if (dimensione.width() == 1900)
            EXPECT_EQ(c2->pos(), QPoint(1900 / 2 + int(c2->width() / 2.3), 1100 / 2 - c2->height() / 3));
        // The user closes it with the mouse, where the button shows.
        ASSERT_EQ(sottoIlMouse(toggle), toggle);
        QTest::mouseClick(sottoIlMouse(toggle), Qt::LeftButton);
        EXPECT_FALSE(c2->isVisible());
        EXPECT_EQ(toggle->text(), QStringLiteral("Visualizza Opzioni di Stampa"));
    }
}

// Each pair of offsets, with its labels and note, is enabled only while
// "Stampa Dimensione Cambiale" asks for its paper, from the first opening
// of the panel on.
TEST_F(PannelliVecchia, DimensioneCambialeAbilitaLaSuaCoppia)
{
    open();
    apriPannelloStampa();
    const char *prima[] = {"C4/Spin1", "C4/Spin2", "C4/LblSpin1", "C4/LblSpin2", "C4/Label2"};
    const char *seconda[] = {"C4/Spin3", "C4/Spin4", "C4/LblSpin3", "C4/LblSpin4", "C4/Label3"};
    auto *dimensione = ctl<forms::CheckBox>("C4/Check1");
    for (const bool spuntata : {false, true, false}) {
        SCOPED_TRACE(spuntata);
        if (dimensione->isChecked() != spuntata)
            QTest::mouseClick(dimensione, Qt::LeftButton, {}, QPoint(8, 8));
        ASSERT_EQ(dimensione->isChecked(), spuntata);
        for (const char *p : prima)
            EXPECT_EQ(ctl(p)->isEnabled(), !spuntata) << p;
        for (const char *p : seconda)
            EXPECT_EQ(ctl(p)->isEnabled(), spuntata) << p;
    }
    // A disabled pair takes nothing from the keyboard.
    auto *spin3 = ctl<forms::Spinner>("C4/Spin3");
    spin3->setFocus();
    QTest::keyClick(spin3, Qt::Key_Up);
    EXPECT_EQ(spin3->value(), 0);
}

// "Stampa" compares the printer names exactly and leaves the comparison of
// texts off; "Resetta margini iniziali" does the same once the user says
// Yes. A refusal or a No leaves the setting as it was.
TEST_F(PannelliVecchia, StampaEResettaLascianoSpentoIlConfrontoEsatto)
{
    core::crea_reportreset(m_folder);
    open();
    tbl::Settings &impostazioni = forms::session().settings();
    impostazioni.exact = true;
    {
        forms::testing::MessageScript boxes;
        ctl<forms::Button>("C1/Command1")->click();   // no series yet: refused
        ASSERT_EQ(boxes.count(), 1);
    }
    EXPECT_TRUE(impostazioni.exact);
    apriPannelloStampa();
    EXPECT_FALSE(impostazioni.exact);

    ctl<forms::Spinner>("C4/Spin1")->setValue(3);
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si);
        impostazioni.exact = true;
        forms::testing::MessageScript boxes;
        boxes.answer(si ? forms::Answer::Yes : forms::Answer::No);
        ctl<forms::Button>("C4/Command3")->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Reset margini di stampa"));
        EXPECT_EQ(impostazioni.exact, !si);
        EXPECT_EQ(ctl<forms::Spinner>("C4/Spin1")->value(), si ? 0 : 3);
    }
}

// On a 1280 x 800 screen the window fits the screen with its frame, and
// every control of the form and of the print panel can be scrolled to and
// clicked; on a screen that holds the form nothing differs from a window
// that was never fitted, also after the small screen.
TEST_F(PannelliVecchia, SchermoPiccoloScorreLaFinestra)
{
    const bill_older::OldBillWindow mai;   // never shown: the window's own size
    open();
    // The focus the window gives at load, wherever its containers went meanwhile.
    EXPECT_TRUE(ctl("C1/BENEFICIAR1")->hasFocus());
    const char *const pannelli[] = {"C1", "C2", "C3", "C4", "Container1"};
    std::map<std::string, QRect> prima;
    for (const char *p : pannelli)
        prima[p] = ctl(p)->geometry();
    auto stessaGeometria = [&] {
        EXPECT_EQ(w->size(), mai.size());
        EXPECT_EQ(ctl("C1")->geometry(), find<QWidget>(mai, QStringLiteral("C1"))->geometry());
        for (const char *p : pannelli) {
            EXPECT_EQ(ctl(p)->parentWidget(), w.get()) << p;
            EXPECT_EQ(ctl(p)->geometry(), prima[p]) << p;
        }
        EXPECT_EQ(w->findChild<QScrollArea *>(QStringLiteral("Scorrimento")), nullptr);
    };
    stessaGeometria();

    const QRect schermo(0, 0, 1280, 800);
    const QMargins cornice(1, 24, 1, 4);
    ctl("C1/DEB_NOME1")->setFocus();
    w->adattaAllArea(schermo, cornice);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ctl("C1/DEB_NOME1")->hasFocus());
    EXPECT_LE(w->width(), 1278);
    EXPECT_LE(w->height(), 772);
    auto *scorrimento = w->findChild<QScrollArea *>(QStringLiteral("Scorrimento"));
    ASSERT_NE(scorrimento, nullptr);
    EXPECT_EQ(scorrimento->geometry(), w->rect());
    auto raggiungibile = [&](QWidget *x) {
        scorrimento->ensureWidgetVisible(x, 0, 0);
        QCoreApplication::processEvents();
        const QPoint centro = x->mapTo(scorrimento->viewport(), x->rect().center());
        EXPECT_TRUE(scorrimento->viewport()->rect().contains(centro)) << x->objectName().toStdString();
        QWidget *sotto = sottoIlMouse(x);
        EXPECT_TRUE(sotto == x || x->isAncestorOf(sotto)) << x->objectName().toStdString();
    };
    // Every button, field, box and the grid of the form.
    auto controllo = [](QObject *x) {
        return qobject_cast<QAbstractButton *>(x) || qobject_cast<QLineEdit *>(x) || qobject_cast<QAbstractScrollArea *>(x)
               || qobject_cast<QAbstractSpinBox *>(x) || qobject_cast<QComboBox *>(x);
    };
    int controlli = 0;
    for (QWidget *x : ctl("C1")->findChildren<QWidget *>())
        if (x->isVisibleTo(w.get()) && controllo(x) && !controllo(x->parent())) {
            raggiungibile(x);
            ++controlli;
        }
    EXPECT_GT(controlli, 30);
    // Enter moves the focus on, and the field it reaches comes into view
    // (on a screen small enough for the two to be apart).
    w->adattaAllArea(QRect(0, 0, 640, 480), cornice);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(638, 452));
    scorrimento->ensureWidgetVisible(ctl("C1/Grid1"), 0, 0);
    auto *cab = ctl("C1/txtCab");
    ASSERT_FALSE(scorrimento->viewport()->rect().contains(cab->mapTo(scorrimento->viewport(), QPoint(0, 0))));
    ctl("C1/txtAbi")->setFocus();
    QTest::keyClick(ctl("C1/txtAbi"), Qt::Key_Return);
    ASSERT_TRUE(cab->hasFocus());
    const QRect cursore = cab->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_TRUE(scorrimento->viewport()->rect().contains(
        QRect(cab->mapTo(scorrimento->viewport(), cursore.topLeft()), cursore.size())));
    // The print panel comes into view when it opens, and all of it can be used.
    apriPannelloStampa();
    for (const char *p : {"C4/Combo1", "C4/Spin1", "C4/Check1", "C4/Command1", "C4/Command2", "C4/Command3"})
        raggiungibile(ctl(p));
    ctl<forms::Button>("C4/Command2")->click();

    // Back on a screen that holds the form: as before.
    ctl("C1/DEB_NOME1")->setFocus();
    w->adattaAllArea(kGrande, cornice);
    QCoreApplication::processEvents();
    stessaGeometria();
    EXPECT_TRUE(ctl("C1/DEB_NOME1")->hasFocus());
    EXPECT_TRUE(ctl("C1")->isVisible());
    EXPECT_FALSE(ctl("C4")->isVisible());
}

} // namespace
