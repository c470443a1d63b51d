// The window manager's close of the calculators and of the three plan print
// dialogs, none of which has a close box of its own: it goes the way of each
// window's "Chiudi" / "Indietro". The box being typed is finished first, the
// plan is handed back to the bill window as "Chiudi" hands it, the tables
// are closed as the exit closes them, the bill window is given back.
#include "calculators/ammortamento01.h"
#include "calculators/ammortratavaria.h"
#include "calculators/scontocommerc.h"
#include "calculators/stapianoammort.h"

#include "bill/billwindow.h"
#include "bill/pianipopup.h"
#include "tests/support/calcolatori_test_support.h"
#include "core/globals.h"
#include "core/piano.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"

#include <QTimer>
#include <gtest/gtest.h>

using bill::testing::find;
using forms::testing::closeAsWindowManager;
using forms::testing::waitFor;
using text::Decimal;

namespace {

class ChiusuraCalcolatori : public calculators::testing::CartellaTest {
protected:
    void SetUp() override
    {
        CartellaTest::SetUp();
        core::globals() = core::Globals{};
        m_boxes = std::make_unique<forms::testing::MessageScript>();
    }
    void TearDown() override
    {
        m_finestra.reset();
        for (const forms::Message &m : m_boxes->messages())
            ADD_FAILURE() << "message: " << m.text.toStdString();
        m_boxes.reset();
        CartellaTest::TearDown();
    }
    // Opens `w` modally; `dentro` runs in it, then the window manager closes
    // it. Returns once exec() came back.
    template <typename W>
    static void chiusoDalGestore(W &w, const std::function<void(W &)> &dentro)
    {
        bool fatto = false;
        QTimer::singleShot(0, &w, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
            dentro(w);
            fatto = true;
            closeAsWindowManager(w);
        });
        w.exec();
        EXPECT_TRUE(fatto);
        EXPECT_FALSE(w.isVisible());
    }
    // Types into a box and stays in it.
    static void digita(QWidget &w, const char *path, const QString &typed)
    {
        auto *b = find<forms::TextBox>(w, QString::fromLatin1(path));
        w.activateWindow();
        b->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(waitFor([&] { return b->hasFocus(); })) << path;
        b->selectAll();
        QTest::keyClicks(b, typed);
    }
    bool aperta(const QString &table) { return forms::session().isOpen(table); }

    std::unique_ptr<forms::testing::MessageScript> m_boxes;
    std::unique_ptr<bill::BillWindow> m_finestra;
};

} // namespace

// The fixed plan, opened by the popup of the bill window: closed by the
// window manager after computing, the bill window takes the plan as after
// "Chiudi" (the amount and a series of the plan's instalments).
TEST_F(ChiusuraCalcolatori, TheFixedPlanIsHandedBackToTheBillWindow)
{
    m_finestra = std::make_unique<bill::BillWindow>();
    m_finestra->allaFineProgramma = [] {};
    auto *popup = new bill::PianiPopup(*m_finestra);
    ASSERT_TRUE(m_finestra->showWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_finestra.get(), 3000));
    bill::BillWindow &w = *m_finestra;
    QObject::connect(popup, &bill::PianiPopup::pianoFissoRichiesto, &w, [&] {
        calculators::Ammortamento01 c(&w);
        chiusoDalGestore<calculators::Ammortamento01>(c, [](calculators::Ammortamento01 &c) {
            find<forms::TextBox>(c, "C1/TxtCapitale")->setValue(Decimal(10000));
            find<forms::TextBox>(c, "C1/TxtInteresse")->setValue(Decimal(6));
            find<forms::TextBox>(c, "C1/Text3")->setValue(QDate(2012, 3, 1));
            find<forms::TextBox>(c, "C1/SCADENZA1")->setValue(QDate(2012, 3, 31));
            digita(c, "C1/TxtRate", QStringLiteral("8"));
            click(find<forms::Button>(c, "C1/CmdInteressi"));
            digita(c, "C1/TxtInteresse", QStringLiteral("6"));
        });
    });
    forms::testing::PopupScript choice;
    choice.choose(QString(QChar(187)) + QStringLiteral("  Piano Fisso"));
    click(find<forms::Button>(w, "C1/Command16"));
    const Decimal rata = core::rata_costante(Decimal(10000), Decimal(6), 12, 8);
    auto &g = core::globals();
    EXPECT_EQ(g.crc3, 5);
    EXPECT_EQ(g.crc0, 8);
    EXPECT_EQ(g.abilitafrm, 1);
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), rata);
    ASSERT_EQ(w.cursoreSerie().count(), 8);
    EXPECT_EQ(find<forms::TextBox>(w, "C1/SCADENZA1")->value().toDate(), QDate(2012, 3, 31));
}

// The variable plan: `crc3` = 23 for the bill window to take the series,
// the bill window given back.
TEST_F(ChiusuraCalcolatori, TheVariablePlanSetsItsHandBack)
{
    core::globals().abilitafrm = 0;
    calculators::Ammortratavaria c;
    chiusoDalGestore<calculators::Ammortratavaria>(c, [](calculators::Ammortratavaria &c) {
        digita(c, "C1/txtcapitale", QStringLiteral("5000"));
    });
    EXPECT_EQ(core::globals().crc3, 23);
    EXPECT_EQ(core::globals().abilitafrm, 1);
}

// The discount: the box being typed is recomputed from (with the count
// typed before it) before `sconto` is closed; the bill window given back.
TEST_F(ChiusuraCalcolatori, TheDiscountRecomputesTheBoxBeingTypedAndClosesItsTable)
{
    core::globals().abilitafrm = 0;
    calculators::ScontoCommerc c;
    chiusoDalGestore<calculators::ScontoCommerc>(c, [&](calculators::ScontoCommerc &c) {
        click(find<forms::Button>(c, "C1/Command10"));
        ASSERT_EQ(forms::session().cursor(QStringLiteral("sconto")).recordCount(), 32);
        digita(c, "C1/TxtRate", QStringLiteral("12"));   // counts from the next computation
        digita(c, "C1/Text9", QStringLiteral("0"));      // recomputes when left
        ASSERT_EQ(forms::session().cursor(QStringLiteral("sconto")).recordCount(), 32);
    });
    EXPECT_FALSE(aperta(QStringLiteral("sconto")));
    EXPECT_EQ(core::globals().abilitafrm, 1);
    auto f = leggi(QStringLiteral("sconto"));
    ASSERT_EQ(f->recordCount(), 12);
    EXPECT_EQ(campo(*f, 1, "giornitot").toInt(), 184);
}

// The plan print dialog in its three configurations: the heading line being
// typed is kept in its table, which "Indietro" closes.
TEST_F(ChiusuraCalcolatori, ThePlanPrintDialogsKeepTheLineBeingTyped)
{
    using C = calculators::StaPianoAmmort::Configurazione;
    for (C conf : {C::stapianoammort, C::stapianoammort01, C::stasconto}) {
        const QString righe = calculators::StaPianoAmmort::tabellaRighe(conf);
        SCOPED_TRACE(righe.toStdString() + " " + std::to_string(int(conf)));
        const QString riga = QStringLiteral("Intestazione %1").arg(int(conf));
        calculators::StaPianoAmmort d(nullptr, conf);
        chiusoDalGestore<calculators::StaPianoAmmort>(d, [&](calculators::StaPianoAmmort &d) {
            digita(d, "txtRigo1", QStringLiteral("Prima riga"));
            digita(d, "Text10", riga);
        });
        EXPECT_FALSE(aperta(righe));
        auto f = leggi(righe);
        ASSERT_EQ(f->recordCount(), 1);
        EXPECT_EQ(campo(*f, 1, "rigo1").toText().trimmed(), QStringLiteral("Prima riga"));
        EXPECT_EQ(campo(*f, 1, "rigo10").toText().trimmed(), riga);
    }
}
