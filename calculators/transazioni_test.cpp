// The calculators' table writes, each failing at one of its writes half way
// (as a full disk does): the tables are as they were before the change,
// the window goes on, and the same change made again goes through.
#include "calculators/ammortamento01.h"
#include "calculators/ammortratavaria.h"
#include "calculators/scontocommerc.h"
#include "calculators/stapianoammort.h"

#include "tests/support/transaction_test_support.h"
#include "tests/support/calcolatori_test_support.h"
#include "core/globals.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "platform/text/picture.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using bill::testing::differenze;
using bill::testing::falliscaAllaScrittura;
using bill::testing::FileTabelle;
using bill::testing::fileTabelle;
using bill::testing::find;
using bill::testing::scrittureDi;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;

namespace {

// A change made through a click (the error boundary shows what fails),
// with its n-th write failing once: the error texts shown.
QStringList erroriConFallimento(const QString &folder, long n, const std::function<void()> &clic)
{
    testing_support::FaultyFiles fs(folder);
    tbl::io::UseFileSystem use(fs);
    fs.failAt(n);
    MessageScript boxes;
    clic();
    EXPECT_TRUE(fs.triggered()) << n;
    QStringList out;
    for (const forms::Message &m : boxes.messages())
        if (m.kind == forms::Message::Kind::Error)
            out << m.text;
    return out;
}

class CalcolatoriTransazioni : public calculators::testing::CartellaTest {
protected:
    void SetUp() override
    {
        CartellaTest::SetUp();
        auto &g = core::globals();
        g.clcrt = 0;
        g.crc3 = 0;
        g.xmil = Decimal(12);
    }
    void TearDown() override
    {
        m_finestra.reset();
        CartellaTest::TearDown();
    }
    template <typename T>
    T &apri()
    {
        auto *w = new T;
        m_finestra.reset(w);
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, 3000));
        return *w;
    }
    forms::TextBox *box(const char *name) { return find<forms::TextBox>(*m_finestra, QStringLiteral("C1/") + QLatin1String(name)); }
    void premi(const char *name) { click(find<forms::Button>(*m_finestra, QStringLiteral("C1/") + QLatin1String(name))); }
    FileTabelle file(const QStringList &tabelle) { return fileTabelle(m_folder, tabelle); }

    std::unique_ptr<QWidget> m_finestra;
};

// A batch of the variable plan (its rows, their breakdown and the series
// loaded from the plan) that fails half way: the plan and the series as
// after the batch before, the button to compute given back, the counts as
// before; the same batch again is written.
TEST_F(CalcolatoriTransazioni, AVariableBatchThatFailsLeavesThePlanAndTheSeriesAsBefore)
{
    apri<calculators::Ammortratavaria>();
    box("txtcapitale")->setValue(Decimal(10000));
    box("TxtInteresse")->setValue(Decimal(6));
    box("Text2")->setValue(Decimal(2));
    box("SCADENZA1")->setValue(QDate(2012, 3, 31));
    box("Text3")->setValue(QDate(2012, 3, 1));
    find<forms::Button>(*m_finestra, "C1/Command5")->click();
    auto lotto = [&](int rate, int importo) {
        box("TxtRate")->setValue(Decimal(rate));
        box("Text15")->setValue(Decimal(importo));
        find<forms::Button>(*m_finestra, "C1/Command8")->setEnabled(true);   // as Timer1 would
        premi("Command8");
    };
    lotto(12, 400);
    const QStringList tabelle{QStringLiteral("ammortamento"), QStringLiteral("scadenze")};
    const FileTabelle prima = file(tabelle);
    const QString rimanenti = box("Text21")->text(), residuo = box("Text16")->text(), ultima = box("Text4")->text();
    // How many writes the second batch makes.
    const long totale = scrittureDi(m_folder, [&] { lotto(12, 480); });
    ASSERT_GT(totale, 10);
    // Back to the first batch alone: a new plan, the first batch again.
    premi("Command2");
    box("txtcapitale")->setValue(Decimal(10000));
    find<forms::Button>(*m_finestra, "C1/Command5")->click();
    lotto(12, 400);
    ASSERT_TRUE(file(tabelle) == prima) << differenze(file(tabelle), prima);

    const QStringList errori = erroriConFallimento(m_folder, totale / 2, [&] { lotto(12, 480); });
    EXPECT_EQ(errori.size(), 1);
    EXPECT_TRUE(file(tabelle) == prima) << differenze(file(tabelle), prima);
    EXPECT_FALSE(forms::session().inTransaction());
    EXPECT_TRUE(find<forms::Button>(*m_finestra, "C1/Command8")->isEnabled());
    EXPECT_EQ(box("Text21")->text(), rimanenti);
    EXPECT_EQ(box("Text16")->text(), residuo);
    EXPECT_EQ(box("Text4")->text(), ultima);
    EXPECT_EQ(forms::session().cursor(QStringLiteral("ammortamento")).count(true), 12);

    MessageScript boxes;
    lotto(12, 480);
    EXPECT_EQ(boxes.errorCount(), 0);
    EXPECT_EQ(forms::session().cursor(QStringLiteral("ammortamento")).count(true), 24);
    EXPECT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 24);
}

// The variable plan's print tables (the bill record, the plan print and its
// yearly summary) filled with a write failing half way: all as before and
// no print dialog; the print again fills them and opens it.
TEST_F(CalcolatoriTransazioni, APlanPrintThatFailsLeavesItsTablesAsBefore)
{
    cambialeDiProva(QStringLiteral("Stampa"));
    apri<calculators::Ammortratavaria>();
    box("txtcapitale")->setValue(Decimal(10000));
    box("TxtInteresse")->setValue(Decimal(6));
    box("Text2")->setValue(Decimal(2));
    box("SCADENZA1")->setValue(QDate(2012, 3, 31));
    box("Text3")->setValue(QDate(2012, 3, 1));
    find<forms::Button>(*m_finestra, "C1/Command5")->click();
    box("TxtRate")->setValue(Decimal(24));
    box("Text15")->setValue(Decimal(450));
    find<forms::Button>(*m_finestra, "C1/Command8")->setEnabled(true);
    premi("Command8");
    const QStringList tabelle{QStringLiteral("modulocambiale"), QStringLiteral("pianoammort"),
                              QStringLiteral("pianoammort01")};
    const FileTabelle prima = file(tabelle);
    int dialoghi = 0;
    auto stampa = [&](bool attesoDialogo) {
        if (attesoDialogo)
            QTimer::singleShot(0, m_finestra.get(), [&] {
                ASSERT_TRUE(waitFor([] { return dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget()); }));
                ++dialoghi;
                click(find<forms::Button>(*QApplication::activeModalWidget(), "Command4"));
            });
        premi("Command4");
    };
    const long conteggio = scrittureDi(m_folder, [&] { stampa(true); });
    EXPECT_GT(conteggio, 10);
    const FileTabelle dopo = file(tabelle);
    ASSERT_FALSE(prima == dopo);
    ASSERT_EQ(dialoghi, 1);
    // The tables back as they were before the print (the bill record's
    // print fields too), for the failing one.
    for (const QString &t : tabelle)
        if (forms::session().isOpen(t))
            forms::session().close(t);
    bill::testing::rimettiFile(m_folder, prima);
    const QStringList errori = erroriConFallimento(m_folder, conteggio / 2, [&] { stampa(false); });
    EXPECT_EQ(errori.size(), 1);
    EXPECT_EQ(dialoghi, 1) << "no dialog after a failure";
    EXPECT_TRUE(file(tabelle) == prima) << differenze(file(tabelle), prima);
    stampa(true);
    EXPECT_EQ(dialoghi, 2);
    EXPECT_TRUE(file(tabelle) == dopo) << differenze(file(tabelle), dopo);
}

// "Calcola Piano" of the fixed plan failing half way: the plan and the
// series as before, and the print refused until a plan is computed again.
TEST_F(CalcolatoriTransazioni, AFixedPlanThatFailsIsNotThereToPrint)
{
    apri<calculators::Ammortamento01>();
    auto compila = [&](const char *rate) {
        box("TxtCapitale")->setValue(Decimal(10000));
        box("TxtInteresse")->setValue(Decimal(6));
        box("TxtRate")->setValue(Decimal::parse(QString::fromLatin1(rate)).value());
        box("Text3")->setValue(QDate(2012, 3, 1));
        box("SCADENZA1")->setValue(QDate(2012, 3, 31));
    };
    compila("24");
    premi("CmdInteressi");
    const QStringList tabelle{QStringLiteral("ammortamento"), QStringLiteral("scadenze")};
    const FileTabelle prima = file(tabelle);
    compila("36");
    const long totale = scrittureDi(m_folder, [&] { premi("CmdInteressi"); });
    compila("24");
    premi("CmdInteressi");
    ASSERT_TRUE(file(tabelle) == prima);

    compila("36");
    EXPECT_EQ(erroriConFallimento(m_folder, totale / 2, [&] { premi("CmdInteressi"); }).size(), 1);
    EXPECT_TRUE(file(tabelle) == prima) << differenze(file(tabelle), prima);
    auto &c = static_cast<calculators::Ammortamento01 &>(*m_finestra);
    EXPECT_FALSE(c.pianoCalcolato());
    {
        MessageScript boxes;
        premi("Command4");
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Premere Calcola Rate")));
    }
    MessageScript boxes;
    premi("CmdInteressi");
    EXPECT_EQ(boxes.errorCount(), 0);
    EXPECT_TRUE(c.pianoCalcolato());
    EXPECT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 36);
}

// The discount's rows written with a write failing half way: the table as
// the computation's emptying left it (no row), the totals at 0; computed
// again, the rows are there.
TEST_F(CalcolatoriTransazioni, ADiscountWhoseRowsFailIsLeftEmpty)
{
    apri<calculators::ScontoCommerc>();
    tbl::Cursor *sconto = nullptr;
    auto calcola = [&] { premi("Command10"); };
    calcola();
    sconto = &forms::session().cursor(QStringLiteral("sconto"));
    const int righe = sconto->count(true);
    ASSERT_GT(righe, 0);
    // The writes of the emptying alone, then of the whole computation: the
    // failure goes half way into the rows.
    const QString rate = box("TxtRate")->text(), importo = box("Text15")->text();
    box("TxtRate")->setValue(Decimal(100));
    box("Text15")->setValue(Decimal(999999));
    long svuotamento = 0;
    {
        MessageScript rifiuto;
        svuotamento = scrittureDi(m_folder, calcola);
        ASSERT_EQ(rifiuto.count(), 1);
    }
    box("TxtRate")->setValue(Decimal::parse(rate).value_or(Decimal(0)));
    box("Text15")->setValue(text::readNumber(importo));
    const long totale = scrittureDi(m_folder, calcola);
    ASSERT_EQ(sconto->count(true), righe);
    ASSERT_GT(totale, svuotamento + 4);

    EXPECT_EQ(erroriConFallimento(m_folder, svuotamento + (totale - svuotamento) / 2, calcola).size(), 1);
    EXPECT_EQ(sconto->count(true), 0);
    EXPECT_EQ(sconto->file().recordCount(), 0);
    EXPECT_EQ(box("Text8")->text().trimmed(), QStringLiteral("0,00"));
    MessageScript boxes;
    calcola();
    EXPECT_EQ(boxes.errorCount(), 0);
    EXPECT_EQ(sconto->count(true), righe);
}

} // namespace
