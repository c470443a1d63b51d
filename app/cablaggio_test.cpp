// The bill window wired as the program wires it (cablaFinestra): "Stampa
// Piano " opens the plan print dialog, whose "Anteprima" shows the preview
// and whose "Salva e stampa" opens the printer dialog, here cancelled.
#include "app/programma.h"
#include "archive/archcambiali.h"

#include "bill/billwindow.h"
#include "bill/print_test_support.h"
#include "bill/window_test_support.h"
#include "calculators/ammortamento01.h"
#include "calculators/scontocommerc.h"
#include "calculators/stapianoammort.h"
#include "core/datamodel.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "platform/forms/testing_app.h"
#include "platform/report/printers.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

CAMBIALI_TEST_APPLICATION("cablaggio_tests")

using forms::testing::MessageScript;
using forms::testing::waitFor;

using bill::testing::find;
using bill::testing::nonStampare;

namespace {

class CablaggioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        bill::testing::layOutFolder(m_dir.path());
        m_before = bill::testing::enterProgramFolder(m_dir.path());
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_dir.path();
        report::Printers::setDialogRunner({});
    }
    void TearDown() override
    {
        m_finestra.reset();
        forms::session().closeAll();
        forms::session().settings() = tbl::Settings{};
        report::Printers::setDialogRunner({});
        QDir::setCurrent(m_before);
    }
    void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // The bill window wired as the program wires it, shown.
    bill::BillWindow &apri()
    {
        m_finestra = std::make_unique<bill::BillWindow>();
        m_finestra->allaFineProgramma = [] {};
        cablaFinestra(*m_finestra);
        EXPECT_TRUE(m_finestra->showWindow());
        return *m_finestra;
    }

    QTemporaryDir m_dir;
    QString m_before;
    std::unique_ptr<bill::BillWindow> m_finestra;
};

} // namespace

TEST_F(CablaggioTest, StampaPianoOpensThePlanDialogWithPreviewAndPrinterDialog)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    typeInto(find<forms::TextBox>(w, "C1/SCADENZA1"), QStringLiteral("28/04/2012"));
    typeInto(find<forms::TextBox>(w, "C1/TxtCapitale"), QStringLiteral("10000"));
    typeInto(find<forms::TextBox>(w, "C1/TxtInteresse"), QStringLiteral("6"));
    typeInto(find<forms::TextBox>(w, "C1/TxtRate"), QStringLiteral("12"));
    QTest::mouseClick(find<forms::Button>(w, "C1/CmdInteressi"), Qt::LeftButton);
    ASSERT_EQ(core::globals().clcrt, 1);

    // The dialogs of the plan print, answered: the preview shown, the printer dialog cancelled.
    QStringList dialogs;
    double previewHeightMm = 0;
    report::Printers::setDialogRunner([&](QDialog &d) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(&d)) {
            dialogs << QStringLiteral("anteprima");
            // Shown for real (it draws its pages as it opens), then closed.
            previewHeightMm = preview->printer()->pageLayout().fullRect(QPageLayout::Millimeter).height();
            QTimer::singleShot(0, &d, &QDialog::reject);
            return d.exec();
        }
        if (qobject_cast<QPrintDialog *>(&d)) {
            dialogs << QStringLiteral("stampante");
            return int(QDialog::Rejected);
        }
        dialogs << d.metaObject()->className();
        return int(QDialog::Rejected);
    });
    bool seen = false;
    QString title;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget()); }));
        auto *plan = dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget());
        seen = true;
        title = plan->windowTitle();
        QTest::mouseClick(find<forms::Button>(*plan, "Command1"), Qt::LeftButton);   // "Anteprima"
        QTest::mouseClick(find<forms::Button>(*plan, "Command3"), Qt::LeftButton);   // "Salva e stampa", dialog cancelled
        QTest::mouseClick(find<forms::Button>(*plan, "Command4"), Qt::LeftButton);   // "Indietro"
    });
    MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    QTest::mouseClick(find<forms::Button>(w, "C1/Command4"), Qt::LeftButton);   // "Stampa Piano "

    EXPECT_TRUE(seen);
    EXPECT_EQ(title, "Stampa piano di ammortamento");
    EXPECT_EQ(dialogs, QStringList({"anteprima", "stampante"}));
    EXPECT_NEAR(previewHeightMm, 297, 1);   // the plan's A4
    ASSERT_EQ(boxes.count(), 1);   // only the question: no error
    EXPECT_EQ(boxes.last().title, "Hai scelto di stampare il piano di ammortamento");
    EXPECT_EQ(boxes.errorCount(), 0);
    // The plan print table holds one row per bill.
    tbl::Cursor &pa = forms::session().open(QStringLiteral("pianoammort"), QStringLiteral("pa"), tbl::OpenMode::Shared);
    EXPECT_EQ(pa.recordCount(), 12);
    forms::session().close(QStringLiteral("pa"));
}

// "Gestione Piani Ammort.", "Piano Fisso": the program opens the fixed-plan
// calculator modally; its plan comes back as the bill window's series.
TEST_F(CablaggioTest, PianoFissoOpensTheCalculatorAndItsPlanComesBack)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    QString caption;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::Ammortamento01 *>(QApplication::activeModalWidget()); }));
        auto *c = dynamic_cast<calculators::Ammortamento01 *>(QApplication::activeModalWidget());
        caption = c->windowTitle();
        find<forms::TextBox>(*c, "C1/TxtCapitale")->setValue(text::Decimal(1200));
        find<forms::TextBox>(*c, "C1/TxtRate")->setValue(text::Decimal(3));
        find<forms::TextBox>(*c, "C1/SCADENZA1")->setValue(QDate(2012, 4, 30));
        QTest::mouseClick(find<forms::Button>(*c, "C1/CmdInteressi"), Qt::LeftButton);
        QTest::mouseClick(find<forms::Button>(*c, "C1/Command9"), Qt::LeftButton);   // "Chiudi"
    });
    forms::testing::PopupScript popup;
    popup.choose(QString(QChar(187)) + QStringLiteral("  Piano Fisso"));
    QTest::mouseClick(find<forms::Button>(w, "C1/Command16"), Qt::LeftButton);
    EXPECT_EQ(caption, "Calcolo Piano Ammortamento");
    // Rate 0: the capital divided by the count.
    EXPECT_EQ(w.cursoreSerie().count(), 3);
    EXPECT_EQ(w.cursoreCambiale().get(QStringLiteral("imp_cifre")).toDecimal(), text::Decimal(400));
    EXPECT_EQ(find<forms::TextBox>(w, "C1/Text2")->text(), QStringLiteral("3"));
}

// "Sconto Commerciale": the program opens the discount calculator modally;
// nothing comes back to the bill.
TEST_F(CablaggioTest, ScontoCommercialeOpensTheDiscountCalculator)
{
    bill::BillWindow &w = apri();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    const int prima = w.cursoreSerie().count();

    QString caption;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<calculators::ScontoCommerc *>(QApplication::activeModalWidget()); }));
        auto *c = dynamic_cast<calculators::ScontoCommerc *>(QApplication::activeModalWidget());
        caption = c->windowTitle();
        QTest::mouseClick(find<forms::Button>(*c, "C1/Command9"), Qt::LeftButton);   // "Chiudi"
    });
    forms::testing::PopupScript popup;
    popup.choose(QString(QChar(187)) + QStringLiteral("  Sconto Commerciale"));
    QTest::mouseClick(find<forms::Button>(w, "C1/Command16"), Qt::LeftButton);
    EXPECT_EQ(caption, "Calcolo Sconto Commerciale");
    EXPECT_EQ(w.cursoreSerie().count(), prima);
}

TEST_F(CablaggioTest, ArchivioCambialiOpensTheArchiveWindowModalAndItsChiudiClosesItsTables)
{
    m_finestra = std::make_unique<bill::BillWindow>();
    bill::BillWindow &w = *m_finestra;
    w.allaFineProgramma = [] {};
    cablaFinestra(w);
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    QString opened;
    bool archiveOpen = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget()); }));
        auto *archivio = dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget());
        opened = archivio->windowTitle();
        archiveOpen = forms::session().isOpen(core::tabelle::archcambiali);
        QTest::mouseClick(find<forms::Button>(*archivio, "Command4"), Qt::LeftButton);   // "Chiudi"
    });
    QTest::mouseClick(find<forms::Button>(w, "C1/Command5"), Qt::LeftButton);   // "Archivio Cambiali"
    EXPECT_EQ(opened, QStringLiteral("Archivio Cambiali"));
    EXPECT_TRUE(archiveOpen);
    EXPECT_FALSE(forms::session().isOpen(core::tabelle::archcambiali));
}
