// The bill window wired as the program wires it (cablaFinestra): "Stampa
// Piano " opens the plan print dialog, whose "Anteprima" shows the preview
// and whose "Salva e stampa" opens the printer dialog, here cancelled.
#include "app/programma.h"
#include "archive/archcambiali.h"
#include "archive/frmdistinta.h"

#include "bill/billwindow.h"
#include "bill/print_test_support.h"
#include "bill/window_test_support.h"
#include "calculators/stapianoammort.h"
#include "core/datamodel.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "platform/forms/testing_app.h"
#include "platform/report/printers.h"

#include <QApplication>
#include <QPointer>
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

    QTemporaryDir m_dir;
    QString m_before;
    std::unique_ptr<bill::BillWindow> m_finestra;
};

} // namespace

TEST_F(CablaggioTest, StampaPianoOpensThePlanDialogWithPreviewAndPrinterDialog)
{
    m_finestra = std::make_unique<bill::BillWindow>();
    bill::BillWindow &w = *m_finestra;
    w.allaFineProgramma = [] {};
    cablaFinestra(w);
    ASSERT_TRUE(w.showWindow());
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

TEST_F(CablaggioTest, PreparaDistintaOpensTheBordereauBesideTheArchiveWindowWhichClosesItFirst)
{
    m_finestra = std::make_unique<bill::BillWindow>();
    bill::BillWindow &w = *m_finestra;
    w.allaFineProgramma = [] {};
    cablaFinestra(w);
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    bool shown = false, modal = true, distintaOpen = false, closedFirst = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget()); }));
        auto *archivio = dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget());
        QTest::mouseClick(find<forms::Button>(*archivio, "Command3"), Qt::LeftButton);   // "Prepara Distinta"
        QPointer<archive::FrmDistinta> distinta = archivio->findChild<archive::FrmDistinta *>();
        ASSERT_FALSE(distinta.isNull());
        shown = waitFor([&] { return distinta->isVisible() && distinta->gotFocusCount() >= 1; });
        modal = distinta->isModal();
        distintaOpen = forms::session().isOpen(core::tabelle::distinta);
        QObject::connect(distinta, &forms::Window::closed, archivio,
                         [&] { closedFirst = forms::session().isOpen(core::tabelle::archcambiali); });
        QTest::mouseClick(find<forms::Button>(*archivio, "Command4"), Qt::LeftButton);   // the archive's "Chiudi"
    });
    QTest::mouseClick(find<forms::Button>(w, "C1/Command5"), Qt::LeftButton);   // "Archivio Cambiali"
    EXPECT_TRUE(shown);
    EXPECT_FALSE(modal);
    EXPECT_TRUE(distintaOpen);
    EXPECT_TRUE(closedFirst) << "the bordereau closed while the archive tables were still open";
    EXPECT_FALSE(forms::session().isOpen(core::tabelle::distinta));
    EXPECT_TRUE(forms::session().isOpen(core::tabelle::config)) << "the bill window's own handle stays";
}
