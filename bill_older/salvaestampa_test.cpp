// "Salva e stampa" of the older bill window on the test CUPS server (skipped,
// with the reason, where there is none): every refusal comes before the
// archive, so that the series goes into it once, on the print that is made;
// a job the printer refuses after the archive is told as archived and not
// printed.
#include "bill_older/oldbillwindow.h"

#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/testing.h"
#include "platform/report/layout.h"
#include "platform/report/printers.h"
#include "tests/support/print_test_support.h"
#include "tests/support/testing_app.h"
#include "tests/support/vecchia_test_support.h"
#include "tests/support/window_test_support.h"

#include <QTest>
#include <functional>

namespace {

using bill::testing::find;
namespace t = core::tabelle;

class OldBillStampa : public bill_older::testing::FinestraVecchiaTest {
protected:
    OldBillStampa() : FinestraVecchiaTest({.azzeraStampante = true}) {}
    bool requireCups()
    {
        if (qEnvironmentVariable("CUPS_SERVER").isEmpty() || qEnvironmentVariable("CAMBIALI_FILE_DIR").isEmpty())
            return false;
        return report::Printers::installed().contains(QStringLiteral("CambialiFile"));
    }
    // The window open, a series of two bills computed, archiving ticked.
    void openWithSeries()
    {
        w = std::make_unique<bill_older::OldBillWindow>();
        ASSERT_TRUE(w->showWindow());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), 3000));
        calcolaRate(QStringLiteral("100"), QStringLiteral("28/04/2025"), QStringLiteral("2"));
        spuntaArchivia();
        ASSERT_TRUE(ctl<forms::CheckBox>("C1/Check3")->isChecked());
    }
    // "Stampa" with Yes, then the printer of the list named `printer`.
    void openPanel(const QString &printer)
    {
        if (!ctl<QWidget>("C4")->isVisible()) {
            forms::testing::MessageScript boxes;
            boxes.answer(forms::Answer::Yes);
            ctl<forms::Button>("C1/Command1")->click();
        }
        ASSERT_TRUE(ctl<QWidget>("C4")->isVisible());
        auto *combo = ctl<forms::ComboBox>("C4/Combo1");
        const int i = combo->findText(printer);
        ASSERT_GE(i, 0) << printer.toStdString();
        combo->setCurrentIndex(i);
    }
    int archived(const QString &table) { return int(bill::testing::fileRows(m_folder, table).size()); }
};

// Each refusal: nothing built, archived or moved, the panel open; the same
// "Salva e stampa" once the cause is gone archives the series exactly once.
TEST_F(OldBillStampa, OgniRifiutoPrimaDellArchivioEUnaSolaCopiaDopo)
{
    if (!requireCups())
        GTEST_SKIP() << "nessun server CUPS di prova con la coda CambialiFile (scripts/cups.sh)";
    const QString refusing = qEnvironmentVariable("CAMBIALI_REFUSING_QUEUE");
    openWithSeries();
    const QString layoutFile = report::layoutFileName(m_folder, QStringLiteral("cambialecxsxiva"));
    const QString spare = QDir(m_dir.path()).filePath(QStringLiteral("da_parte.bin"));
    tbl::Cursor &serie = forms::session().cursor(t::scadenze);
    auto *combo = ctl<forms::ComboBox>("C4/Combo1");
    auto *spin1 = ctl<forms::Spinner>("C4/Spin1");

    struct Caso {
        const char *nome;
        std::function<void()> guasta, ripara;
        QString testo;   // a part of the notice or question
        bool domanda = false;
    };
    const QList<Caso> casi = {
        {"nessuna stampante", [&] { combo->setCurrentIndex(-1); }, [] {}, QStringLiteral("Selezionare una stampante")},
        {"stampante non installata",
         [&] {
             combo->addItem(QStringLiteral("Stampante che non esiste"));
             combo->setCurrentIndex(combo->count() - 1);
         },
         [&] { combo->removeItem(combo->count() - 1); }, QStringLiteral("non è installata")},
        {"layout mancante", [&] { ASSERT_TRUE(QFile::rename(layoutFile, spare)); },
         [&] { ASSERT_TRUE(QFile::rename(spare, layoutFile)); }, QStringLiteral("cambialecxsxiva")},
        {"nessuna serie",
         [&] {
             serie.empty();
         },
         [&] {
             // "Calcola Rate" again, behind the panel.
             ctl<forms::Button>("C1/Command7")->click();
             ASSERT_EQ(serie.count(true), 2);
         },
         QStringLiteral("Inserire almeno una rata.")},
        {"coda che rifiuta le stampe",
         [&] {
             if (!refusing.isEmpty())
                 combo->setCurrentIndex(combo->findText(refusing));
         },
         [] {}, QStringLiteral("non accetta stampe")},
        {"margini fuori dal foglio", [&] { spin1->setValue(10); }, [&] { spin1->setValue(0); },
         QStringLiteral("esce dal foglio"), true},
    };

    int testate = 0, cambiali = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (QLatin1String(c.nome) == QLatin1String("coda che rifiuta le stampe") && refusing.isEmpty())
            continue;
        openPanel(QStringLiteral("CambialiFile"));
        spin1->setValue(0);
        c.guasta();
        const int righeStampa = forms::session().cursor(t::stacambiale).recordCount();
        {
            forms::testing::MessageScript boxes;
            boxes.answer(forms::Answer::No);
            ctl<forms::Button>("C4/Command1")->click();
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().kind, c.domanda ? forms::Message::Kind::Question : forms::Message::Kind::Notice);
            EXPECT_TRUE(boxes.last().text.contains(c.testo)) << boxes.last().text.toStdString();
            EXPECT_EQ(boxes.errorCount(), 0);
        }
        EXPECT_TRUE(ctl<QWidget>("C4")->isVisible());
        EXPECT_EQ(archived(t::archbendeb), testate);
        EXPECT_EQ(archived(t::archcambiali), cambiali);
        EXPECT_EQ(forms::session().cursor(t::stacambiale).recordCount(), righeStampa);

        c.ripara();
        if (combo->currentIndex() < 0 || combo->currentText() != QStringLiteral("CambialiFile"))
            openPanel(QStringLiteral("CambialiFile"));
        {
            forms::testing::MessageScript boxes;
            ctl<forms::Button>("C4/Command1")->click();
            EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.last().text.toStdString() : std::string());
        }
        EXPECT_FALSE(ctl<QWidget>("C4")->isVisible());
        EXPECT_TRUE(w->ultimaStampa().archiviata);
        EXPECT_EQ(archived(t::archbendeb), ++testate);
        EXPECT_EQ(archived(t::archcambiali), cambiali += 2);
    }
}

// A job the printer refuses once the series is archived: the notice says the
// series is archived and not printed, the archive holds it once, the panel
// stays open.
TEST_F(OldBillStampa, LavoroRifiutatoDopoLArchivio)
{
    if (!requireCups())
        GTEST_SKIP() << "nessun server CUPS di prova con la coda CambialiFile (scripts/cups.sh)";
    bill::testing::CodaCheRifiutaIlLavoro coda("CambialiNegata");
    if (coda.name().isEmpty())
        GTEST_SKIP() << coda.why().toStdString();
    openWithSeries();
    openPanel(coda.name());
    forms::testing::MessageScript boxes;
    ctl<forms::Button>("C4/Command1")->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Notice);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Attenzione!"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("La serie è stata archiviata ma non stampata:\n")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(coda.name())) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("\"Archivia cambiali in stampa\"")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(ctl<QWidget>("C4")->isVisible());
    EXPECT_TRUE(w->ultimaStampa().archiviata);
    EXPECT_EQ(archived(t::archbendeb), 1);
    EXPECT_EQ(archived(t::archcambiali), 2);
}

} // namespace

namespace {

// "Stampa Faxsimile" archives before its printer dialog: a layout missing
// refuses before anything is built or archived.
TEST_F(OldBillStampa, FaxsimileSenzaLayoutNonArchiviaNulla)
{
    openWithSeries();
    ASSERT_TRUE(QFile::remove(report::layoutFileName(m_folder, QStringLiteral("stacambiale29a"))));
    forms::testing::MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    w->stampaFaxsimile();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Notice);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("stacambiale29a"))) << boxes.last().text.toStdString();
    EXPECT_EQ(forms::session().cursor(t::stacambiale).recordCount(), 0);
    EXPECT_EQ(archived(t::archbendeb), 0);
    EXPECT_EQ(archived(t::archcambiali), 0);
}

} // namespace
