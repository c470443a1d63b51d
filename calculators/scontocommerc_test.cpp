// The commercial discount window driven through its controls on a fresh
// program folder: the defaults computed, the boxes that recompute and those
// that do not, the ways out, and "Stampa" filling the plan print table.
#include "calculators/scontocommerc.h"

#include "tests/support/print_test_support.h"
#include "tests/support/print_window_test_support.h"
#include "calculators/stapianoammort.h"
#include "tests/support/window_test_support.h"
#include "core/globals.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "platform/report/layoutsource.h"
#include "platform/report/printers.h"
#include "tests/support/report_test_support.h"
#include "platform/table/dbf.h"
#include "platform/text/picture.h"

#include <QPrintDialog>
#include <QPrinter>

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;
using text::Value;

using bill::testing::find;

namespace {

Decimal cents(long long units) { return Decimal::fromUnits(units, 2); }

QString cartellaImmagini()
{
    const QString d = qEnvironmentVariable("CAMBIALI_TEST_PICTURES");
    return d.isEmpty() ? QDir::tempPath() : d;
}

class ScontoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutTables(m_folder);
        m_oldCurrent = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_folder;
    }
    void TearDown() override
    {
        m_finestra.reset();
        forms::session().closeAll();
        report::Printers::setDialogRunner({});
        QDir::setCurrent(m_oldCurrent);
    }

    calculators::ScontoCommerc &open()
    {
        m_finestra = std::make_unique<calculators::ScontoCommerc>();
        EXPECT_TRUE(m_finestra->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_finestra.get(), 3000));
        return *m_finestra;
    }
    forms::TextBox *box(const char *name) { return find<forms::TextBox>(*m_finestra, (QByteArray("C1/") + name).constData()); }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    void calcola() { click(find<forms::Button>(*m_finestra, "C1/Command10")); }
    // Types into a box entered by a click (which selects a number box's text)
    // and leaves it for the Tab order's next control.
    void digita(const char *name, const QString &typed)
    {
        forms::TextBox *b = box(name);
        b->setFocus(Qt::MouseFocusReason);
        b->selectAll();
        QTest::keyClicks(b, typed);
    }
    void lascia() { find<forms::Button>(*m_finestra, "C1/Command9")->setFocus(Qt::TabFocusReason); }

    tbl::Cursor &sconto() { return forms::session().cursor(QStringLiteral("sconto")); }
    Value campo(tbl::Cursor &c, int recno, const char *field)
    {
        return c.valueAt(recno, c.fieldIndex(QString::fromLatin1(field)));
    }
    std::unique_ptr<tbl::DbfFile> leggi(const QString &table)
    {
        return tbl::DbfFile::open(QDir(m_folder).filePath(table + QStringLiteral(".dbf")),
                                  {.lock = tbl::LockMode::Shared, .readOnly = true});
    }

    QTemporaryDir m_dir;
    QString m_folder, m_oldCurrent;
    std::unique_ptr<calculators::ScontoCommerc> m_finestra;
};

TEST_F(ScontoTest, OpensOnTheDefaultsAndComputesTheKnownDiscount)
{
    // A table left by an earlier opening is emptied when the window opens.
    {
        auto t = tbl::DbfFile::open(QDir(m_folder).filePath(QStringLiteral("sconto.dbf")), {tbl::LockMode::Exclusive});
        t->appendBlank();
    }
    calculators::ScontoCommerc &w = open();
    EXPECT_EQ(w.objectName(), QStringLiteral("Ammort"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Calcolo Sconto Commerciale"));
    EXPECT_EQ(sconto().recordCount(), 0);
    EXPECT_TRUE(sconto().isExclusive());

    const QList<QPair<const char *, QString>> iniziali{
        {"SCADENZA1", "31/10/2014"}, {"TxtRate", "32"},      {"Text15", "10.925,00"}, {"Text3", "30/04/2014"},
        {"Text7", "15,00"},          {"Text9", "15"},        {"Text11", "6,6693"},    {"Text1", "1.298,0000"},
        {"Text8", "0,00"},           {"Text10", "0,00"},     {"Text12", "0,00"},      {"Text6", "0,00"},
        {"Text2", "0,00000"},        {"Text4", "0,00000"},
    };
    for (const auto &[name, shown] : iniziali)
        EXPECT_EQ(box(name)->text().trimmed(), shown) << name;
    EXPECT_EQ(find<forms::OptionGroup>(w, "C1/ScadenzaTipo")->value(), 1);
    EXPECT_EQ(find<forms::OptionGroup>(w, "C1/ScadenzaOption")->value(), 1);
    for (const char *ro : {"Text8", "Text10", "Text12", "Text6", "Text2", "Text4"})
        EXPECT_TRUE(box(ro)->isReadOnlyByUser()) << ro;

    // Clicking into a number box or a rate selects its content; a date box does not.
    for (const char *name : {"Text15", "Text11", "Text2", "SCADENZA1"}) {
        forms::TextBox *b = box(name);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(b->selectedText() == b->text(), std::string(name) != "SCADENZA1") << name;
    }

    MessageScript boxes;
    calcola();
    EXPECT_EQ(boxes.count(), 0);
    const QList<QPair<const char *, QString>> risultati{
        {"Text8", "349.600,00"}, {"Text10", "480,00"}, {"Text12", "42.820,95"},
        {"Text6", "305.001,13"}, {"Text2", "8,24250"}, {"Text4", "7,66000"},
    };
    for (const auto &[name, shown] : risultati)
        EXPECT_EQ(box(name)->text().trimmed(), shown) << name;
    ASSERT_EQ(sconto().recordCount(), 32);
    EXPECT_EQ(sconto().recno(), 1);
    EXPECT_EQ(campo(sconto(), 1, "giorni").toInt(), 184);
    EXPECT_EQ(campo(sconto(), 1, "giornitot").toInt(), 199);
    EXPECT_EQ(campo(sconto(), 1, "interessi").toDecimal(), cents(39725));
    EXPECT_EQ(campo(sconto(), 1, "spincealsp").toDecimal(), cents(5556));
    EXPECT_EQ(campo(sconto(), 1, "nettoric").toDecimal(), cents(1047219));
    EXPECT_EQ(campo(sconto(), 1, "debitores").toDecimal(), cents(33867500));
    EXPECT_EQ(campo(sconto(), 1, "numeri").toDecimal(), cents(208396581));
    EXPECT_EQ(campo(sconto(), 32, "scadenza").toDate(), QDate(2017, 5, 31));
    const QList<QPair<int, QPair<Decimal, Decimal>>> periodi{
        {3, {cents(700), cents(753)}}, {15, {cents(735), cents(791)}},
        {27, {cents(792), cents(852)}}, {32, {cents(837), cents(901)}}};
    for (const auto &[riga, tassi] : periodi) {
        EXPECT_EQ(campo(sconto(), riga, "tassoanno").toDecimal(), tassi.first) << riga;
        EXPECT_EQ(campo(sconto(), riga, "taeg").toDecimal(), tassi.second) << riga;
    }

    // The grid shows the seven columns over the rows.
    auto *grid = find<forms::Grid>(w, "C1/Grid2");
    ASSERT_EQ(grid->model()->columnCount(), 7);
    EXPECT_EQ(grid->model()->rowCount(), 32);
    QStringList titoli;
    for (int c = 0; c < 7; ++c)
        titoli << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titoli, (QStringList{"Nr.", "Importo", "Scadenza", "Giorni", "GG Val.", "Spese Inc.", "Ricavo"}));
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 6), Qt::DisplayRole).toString().trimmed(),
              QStringLiteral("10.472,19"));
    w.grab().save(QDir(cartellaImmagini()).filePath(QStringLiteral("scontocommerc.png")));
}

TEST_F(ScontoTest, LeavingTheComputingBoxesRecomputesTheOthersWait)
{
    open();
    calcola();
    ASSERT_EQ(sconto().recordCount(), 32);

    // The count and the amount count only from the next computation.
    digita("TxtRate", QStringLiteral("12"));
    digita("Text15", QStringLiteral("1000"));
    lascia();
    EXPECT_EQ(sconto().recordCount(), 32);
    EXPECT_EQ(box("Text8")->text().trimmed(), QStringLiteral("349.600,00"));

    // Leaving the value days recomputes with everything as it stands now.
    digita("Text9", QStringLiteral("0"));
    lascia();
    ASSERT_EQ(sconto().recordCount(), 12);
    EXPECT_EQ(box("Text8")->text().trimmed(), QStringLiteral("12.000,00"));
    EXPECT_EQ(campo(sconto(), 1, "giornitot").toInt(), 184);
    EXPECT_EQ(campo(sconto(), 1, "spincealsp").toDecimal(), cents(12317));   // 1.298 / 12 + 15

    // A click on the period option recomputes too: bimonthly from October
    // 2014 falls in December on bills 2 and 8.
    QTest::mouseClick(find<forms::OptionGroup>(*m_finestra, "C1/ScadenzaOption")->option(2), Qt::LeftButton);
    ASSERT_EQ(sconto().recordCount(), 12);
    EXPECT_EQ(campo(sconto(), 2, "scadenza").toDate(), QDate(2014, 12, 31));
    EXPECT_NE(campo(sconto(), 2, "intfinean").toDecimal(), Decimal(0));
    EXPECT_EQ(campo(sconto(), 3, "intfinean").toDecimal(), Decimal(0));

    // A count of 0 keeps showing 0 and gives one bill carrying all the
    // other charges.
    digita("TxtRate", QStringLiteral("0"));
    calcola();
    ASSERT_EQ(sconto().recordCount(), 1);
    EXPECT_EQ(box("TxtRate")->text().trimmed(), QStringLiteral("0"));
    EXPECT_EQ(campo(sconto(), 1, "spincealsp").toDecimal(), cents(131300));
    EXPECT_EQ(campo(sconto(), 1, "debitores").toDecimal(), cents(-100000));

    // A first due date on the 31st under "Altra Data di Scadenza" switches
    // the rule to month end.
    QTest::mouseClick(find<forms::OptionGroup>(*m_finestra, "C1/ScadenzaTipo")->option(3), Qt::LeftButton);
    EXPECT_EQ(sconto().recordCount(), 1);   // choosing a rule computes nothing
    digita("SCADENZA1", QStringLiteral("31032015"));
    lascia();
    EXPECT_EQ(find<forms::OptionGroup>(*m_finestra, "C1/ScadenzaTipo")->value(), 1);
    EXPECT_EQ(campo(sconto(), 1, "scadenza").toDate(), QDate(2015, 3, 31));
}

TEST_F(ScontoTest, ValuesBeyondTheirBoxesOrFieldsAreRefused)
{
    struct Caso {
        const char *rate, *importo;
        forms::Message::Kind tipo;
        const char *titolo;
    };
    const QList<Caso> casi{
        // 100 bills of 999.999,00: totals beyond "9,999,999.99".
        {"100", "999999", forms::Message::Kind::Notice, "Attenzione!"},
        // 999 of them over 83 years: the products `numeri` pass their field.
        {"999", "999999", forms::Message::Kind::Error, "Errore"},
    };
    open();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.rate);
        calcola();   // the defaults first
        ASSERT_EQ(sconto().recordCount(), 32);
        digita("TxtRate", QString::fromLatin1(c.rate));
        digita("Text15", QString::fromLatin1(c.importo));
        MessageScript boxes;
        calcola();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, c.tipo);
        EXPECT_EQ(boxes.last().title, QString::fromLatin1(c.titolo)) << boxes.last().text.toStdString();
        EXPECT_EQ(sconto().recordCount(), 0);
        EXPECT_EQ(box("Text8")->text().trimmed(), QStringLiteral("0,00"));
        digita("TxtRate", QStringLiteral("32"));
        digita("Text15", QStringLiteral("10925"));
    }
}

TEST_F(ScontoTest, EveryWayOutRunsChiudi)
{
    struct Caso {
        const char *nome;
        std::function<void(calculators::ScontoCommerc &)> esci;
    };
    const QList<Caso> casi{
        {"Chiudi", [this](calculators::ScontoCommerc &w) { click(find<forms::Button>(w, "C1/Command9")); }},
        {"Escape", [](calculators::ScontoCommerc &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"window manager", [](calculators::ScontoCommerc &w) { w.close(); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        core::globals().abilitafrm = 0;
        calculators::ScontoCommerc &w = open();
        ASSERT_TRUE(forms::session().isOpen(QStringLiteral("sconto")));
        c.esci(w);
        EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }));
        EXPECT_FALSE(forms::session().isOpen(QStringLiteral("sconto")));
        EXPECT_EQ(core::globals().abilitafrm, 1);
        m_finestra.reset();
    }
}

TEST_F(ScontoTest, StampaFillsThePlanPrintTable)
{
    calculators::ScontoCommerc &w = open();
    calcola();
    int aperture = 0;
    QObject::connect(&w, &calculators::ScontoCommerc::apriStampaSconto, &w, [&] {
        ++aperture;
        EXPECT_FALSE(forms::session().isOpen(QStringLiteral("pianoammort")));
    });
    MessageScript boxes;

    // No: the focus goes to "TEG:" and nothing is written.
    boxes.answer(forms::Answer::No);
    click(find<forms::Button>(w, "C1/Command6"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Hai scelto di stampare il piano di ammortamento"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("I dati sono corretti?\nLe opzioni di stampa sono corrette? "));
    EXPECT_EQ(boxes.last().defaultAnswer, forms::Answer::No);
    EXPECT_EQ(aperture, 0);
    EXPECT_EQ(leggi(QStringLiteral("pianoammort"))->recordCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), box("Text2"));
    // Leaving "TEG:" recomputes.
    lascia();
    EXPECT_EQ(sconto().recordCount(), 32);

    // A count changed after the computation is printed beside the old rows.
    digita("TxtRate", QStringLiteral("30"));
    boxes.answer(forms::Answer::Yes);
    click(find<forms::Button>(w, "C1/Command6"));
    EXPECT_EQ(aperture, 1);
    auto pa = leggi(QStringLiteral("pianoammort"));
    ASSERT_EQ(pa->recordCount(), 32);
    auto f = [&](int row, const char *field) { return pa->readField(row, pa->schema().indexOf(QString::fromLatin1(field))); };
    EXPECT_EQ(f(1, "capitale").toDecimal(), cents(33867500));
    EXPECT_EQ(f(1, "tasso").toDecimal(), Decimal(199));
    EXPECT_EQ(f(1, "qinteres").toDecimal(), cents(39725));
    EXPECT_EQ(f(1, "qcapita").toDecimal(), cents(1047219));
    EXPECT_EQ(f(1, "imprata").toDecimal(), cents(1092500));
    for (int row : {1, 32}) {
        EXPECT_EQ(f(row, "riserva02").toText(), QStringLiteral("    349.600,00"));
        EXPECT_EQ(f(row, "riserva04").toText(), QStringLiteral("         30,00"));
        EXPECT_EQ(f(row, "riserva07").toText(), QStringLiteral("         6,6693"));
        EXPECT_EQ(f(row, "riserva08").toText(), QStringLiteral("         8,2425"));
        EXPECT_EQ(f(row, "riserva09").toText(), QStringLiteral("         7,6600"));
        EXPECT_EQ(f(row, "ratetot").toInt(), 30);
    }
    // "Stampa" leaves the discount as it was.
    EXPECT_EQ(sconto().recordCount(), 32);
}

// The printout's TEG and TAEG are the means themselves, rounded once to four
// decimals, not the five decimals of the boxes rounded again; the amounts
// are typed with their thousands points.
TEST_F(ScontoTest, ThePrintedRatesAreTheExactMeans)
{
    calculators::ScontoCommerc &w = open();
    box("SCADENZA1")->setValue(QDate(2015, 1, 31));
    box("Text3")->setValue(QDate(2014, 12, 15));
    digita("TxtRate", QStringLiteral("121"));
    digita("Text15", QStringLiteral("38.085,48"));
    digita("Text7", QStringLiteral("0,92"));
    digita("Text9", QStringLiteral("10"));
    digita("Text11", QStringLiteral("1.6124"));   // a rate: the point is its decimal separator
    digita("Text1", QStringLiteral("1.855,34"));
    lascia();
    EXPECT_EQ(box("Text15")->value().toDecimal(), cents(3808548));
    EXPECT_EQ(box("Text1")->value().toDecimal(), cents(185534));
    EXPECT_EQ(box("Text11")->value().toDecimal(), Decimal::fromUnits(16124, 4));
    calcola();
    ASSERT_EQ(sconto().recordCount(), 121);
    // 20,07 / 11 = 1,82454545...
    EXPECT_EQ(box("Text2")->value().toDecimal(), Decimal::fromUnits(182455, 5));
    MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    click(find<forms::Button>(w, "C1/Command6"));
    auto pa = leggi(QStringLiteral("pianoammort"));
    ASSERT_EQ(pa->recordCount(), 121);
    const QString teg = pa->readField(1, pa->schema().indexOf(QStringLiteral("riserva08"))).toText();
    EXPECT_EQ(teg, QStringLiteral("         1,8245"));
    // The TAEG the same way: the mean of the yearly interest rates.
    const QString taeg = pa->readField(1, pa->schema().indexOf(QStringLiteral("riserva09"))).toText();
    EXPECT_EQ(text::readNumber(taeg), box("Text4")->value().toDecimal().rounded(4));

    // The grid's amount cells take thousands points too.
    QWidget *editor = bill::testing::typeInCell(find<forms::Grid>(w, "C1/Grid2"), 0, 1, QStringLiteral("1.500,00"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(campo(sconto(), 1, "importo").toDecimal(), cents(150000));
}

// The whole road as the popup takes it: the calculator opened, the
// defaults computed, "Stampa" into the discount print dialog, a heading
// line typed and the printout sent to a queue of the test CUPS server.
TEST_F(ScontoTest, PrintedThroughTheDialogToTheCupsQueue)
{
    QString why;
    if (bill::testing::cupsPdfDir(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    // The raw queue keeps the PDF as printed, with its text (the cups-pdf
    // queue redraws it through ghostscript and loses the characters).
    const QString pdfDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
    ASSERT_FALSE(pdfDir.isEmpty());
    report::compileLayoutSource(QStringLiteral(CAMBIALI_SOURCE_DIR "/data/layouts/stasconto.txt"),
                                QDir(m_folder).filePath(QStringLiteral("stasconto.lay")));
    QString stampante;
    report::Printers::setDialogRunner([&](QDialog &d) {
        if (auto *p = qobject_cast<QPrintDialog *>(&d)) {
            p->printer()->setPrinterName(QStringLiteral("CambialiFile"));
            stampante = p->printer()->printerName();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    const QString token = bill::testing::uniqueToken("sconto");
    MessageScript boxes;
    bool stampato = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([] { return dynamic_cast<calculators::ScontoCommerc *>(QApplication::activeModalWidget()); }));
        auto *w = dynamic_cast<calculators::ScontoCommerc *>(QApplication::activeModalWidget());
        click(find<forms::Button>(*w, "C1/Command10"));
        w->grab().save(QDir(cartellaImmagini()).filePath(QStringLiteral("scontocommerc_stampa.png")));
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(waitFor([] { return dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget()); }));
            auto *d = dynamic_cast<calculators::StaPianoAmmort *>(QApplication::activeModalWidget());
            EXPECT_EQ(d->configurazione(), calculators::StaPianoAmmort::Configurazione::stasconto);
            auto *rigo = find<forms::TextBox>(*d, "txtRigo1");
            rigo->setFocus();
            QTest::keyClicks(rigo, token);
            find<forms::TextBox>(*d, "txtRigo2")->setFocus();
            click(find<forms::Button>(*d, "Command3"));
            stampato = true;
            click(find<forms::Button>(*d, "Command4"));
        });
        boxes.answer(forms::Answer::Yes);
        click(find<forms::Button>(*w, "C1/Command6"));
        click(find<forms::Button>(*w, "C1/Command9"));
    });
    calculators::apriScontoCommerc(nullptr);
    ASSERT_TRUE(stampato);
    EXPECT_EQ(stampante, QStringLiteral("CambialiFile"));
    EXPECT_EQ(boxes.errorCount(), 0);

    const QStringList pdfs = bill::testing::waitForPdfs(pdfDir, token, 1);
    ASSERT_EQ(pdfs.size(), 1);
    const report::testing::PdfText t = report::testing::readPdfText(pdfs.first());
    ASSERT_TRUE(t.ok) << t.error.toStdString();
    // Row 1 on one line: bill 1, its due date, amount, days, interest, net
    // proceeds and residual debt, left to right.
    const QList<report::testing::PdfWord> uno = t.find(QStringLiteral("31/10/2014"));
    ASSERT_EQ(uno.size(), 1);
    QStringList riga;
    for (const report::testing::PdfWord &w : t.onPage(1))
        if (std::abs(w.yMin - uno.first().yMin) < 1.0)
            riga << w.text;
    EXPECT_EQ(riga, (QStringList{"1", "31/10/2014", "10.925,00", "199", "397,25", "10.472,19", "338.675,00"}));
    // The totals and the three rates, whole, on the last page.
    const int ultima = int(t.pages.size());
    for (const char *testo : {"349.600,00", "42.820,95", "305.001,13", "480,00", "1.298,00", "32,00", "6,6693",
                              "8,2425", "7,6600"}) {
        const QList<report::testing::PdfWord> trovate = t.find(QString::fromLatin1(testo));
        ASSERT_FALSE(trovate.isEmpty()) << testo;
        EXPECT_EQ(trovate.last().page, ultima) << testo;
    }
    EXPECT_EQ(t.find(QStringLiteral("31/05/2017")).size(), 1u);
    for (int page = 1; page <= ultima; ++page) {
        const QImage img = report::testing::renderPdfPage(pdfs.first(), page, 60);
        ASSERT_FALSE(img.isNull());
        img.save(QDir(cartellaImmagini()).filePath(QStringLiteral("stasconto_%1.png").arg(page)));
    }
}

} // namespace
