// The older bill window's main road, end to end offscreen as its start
// program wires it: compose, series, print to the test CUPS queue with
// archiving on, the archive window archcambiali600 showing the series,
// "Esci" with its backup, and a restart on the same folder.
#include "app/vecchia.h"

#include "tests/support/print_window_test_support.h"
#include "tests/support/vecchia_test_support.h"
#include "bill_older/oldbillwindow.h"
#include "core/datamodel.h"
#include "core/offsets.h"
#include "platform/forms/grid.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

CAMBIALI_TEST_APPLICATION("vecchia_tests");

namespace {

using bill::testing::find;
namespace t = core::tabelle;
namespace f = core::campi;

class Vecchia : public bill_older::testing::FinestraVecchiaTest {
protected:
    Vecchia() : FinestraVecchiaTest({.applicazione = "vecchia_tests", .azzeraStampante = true}) {}
    void preparaCartella() override
    {
        core::crea_reportreset(m_folder);
        QDir(m_folder).mkpath(QStringLiteral("copia"));
    }
    void open()
    {
        w = std::make_unique<bill_older::OldBillWindow>();
        cablaFinestraVecchia(*w);
        ASSERT_TRUE(w->showWindow());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), 3000));
    }
    template <typename T = QWidget>
    T *ctl(const char *path) { return find<T>(*w, QString::fromLatin1(path)); }
    void type(const char *path, const QString &text)
    {
        QWidget *field = ctl(path);
        field->setFocus(Qt::TabFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        else
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        ctl("C1/LUOGODATA1")->setFocus(Qt::TabFocusReason);
    }
    tbl::Cursor &cursor(const QString &alias) { return forms::session().cursor(alias); }
};

TEST_F(Vecchia, ComponeStampaArchiviaEsceERiparte)
{
    QString why;
    const QString pdfDir = bill::testing::cupsPdfDir(&why);
    if (pdfDir.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString token = bill::testing::uniqueToken("VECCHIA");
    open();
    type("C1/BENEFICIAR1", token);
    type("C1/DEB_NOME1", QStringLiteral("ROSSI MARIO"));
    type("C1/DOM_IND1", QStringLiteral("A12"));
    type("C1/IMP_CIFRE1", QStringLiteral("1250"));
    type("C1/SCADENZA1", QStringLiteral("28/04/2025"));
    type("C1/Text2", QStringLiteral("3"));
    ctl<forms::Button>("C1/Command7")->click();
    ASSERT_EQ(cursor(t::scadenze).recordCount(), 3);
    for (const char *box : {"C1/Check1", "C1/Check3"})
        if (!ctl<forms::CheckBox>(box)->isChecked())
            QTest::mouseClick(ctl<forms::CheckBox>(box), Qt::LeftButton, {}, QPoint(8, 8));
    // The debtor's name left off the printed bills, kept in the archive.
    ctl<forms::Button>("C1/Command11")->click();
    ASSERT_TRUE(ctl("C2")->isVisible());
    QTest::mouseClick(ctl<forms::CheckBox>("C2/Check4"), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(ctl<forms::CheckBox>("C2/Check4")->isChecked());

    {
        forms::testing::MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        ctl<forms::Button>("C1/Command1")->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Hai scelto di stampare le cambiali"));
    }
    ASSERT_TRUE(ctl("C4")->isVisible());
    auto *combo = ctl<forms::ComboBox>("C4/Combo1");
    ASSERT_GE(combo->currentIndex(), 0) << "the default printer selected";
    EXPECT_EQ(combo->currentText().trimmed().toLower(), report::Printers::systemDefault().trimmed().toLower());
    ctl<forms::Button>("C4/Command1")->click();
    EXPECT_FALSE(ctl("C4")->isVisible());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_TRUE(w->ultimaStampa().archiviata);
    EXPECT_EQ(w->ultimoLayout(), QStringLiteral("cambialecxsx"));
    // The queue's PDF is named after the job, which carries the run's
    // timestamp: one PDF, one page per bill.
    const QString stamp = w->ultimaStampa().timestamp.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString pdf, pages;
    auto readPages = [](const QString &path) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        info.waitForFinished(30000);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(info.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1) : QString();
    };
    // The file shows up before the queue has finished writing it, and tests
    // running side by side may print a job of the same second: ours is the
    // one of three pages.
    EXPECT_TRUE(forms::testing::waitFor(
        [&] {
            for (const QString &f : QDir(pdfDir).entryList({QStringLiteral("*") + stamp + QStringLiteral("*.pdf")})) {
                pdf = QDir(pdfDir).filePath(f);
                pages = readPages(pdf);
                if (pages == QStringLiteral("3"))
                    return true;
            }
            return false;
        },
        60000));
    EXPECT_EQ(pages, QStringLiteral("3"));
    // With CAMBIALI_SCREENSHOT_DIR set, the first page is kept as a picture to look at.
    const QString shots = qEnvironmentVariable("CAMBIALI_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                           QDir(shots).filePath(QStringLiteral("vecchia_pdf"))});

    // The print rows: numbered code, "#" amount, blank debtor, one timestamp.
    tbl::Cursor &print = cursor(t::stacambiale);
    ASSERT_EQ(print.recordCount(), 3);
    const QDateTime run = w->ultimaStampa().timestamp;
    for (int n = 1; n <= 3; ++n) {
        print.go(n);
        EXPECT_EQ(print.get(f::dom_ind).toText().trimmed(), QStringLiteral("A12 %1/3").arg(n));
        EXPECT_EQ(print.get(f::ris001).toText().trimmed(), QStringLiteral("#1.250,00#"));
        EXPECT_TRUE(print.get(f::deb_nome).toText().trimmed().isEmpty());
        EXPECT_EQ(print.get(f::codicecamb).toDateTime(), run);
    }
    EXPECT_EQ(cursor(t::modulocambiale).get(f::dom_ind).toText().trimmed(), QStringLiteral("A12"));

    // "Archivio Cambiali": the older archive window lists the series.
    QString seen;
    int bills = -1;
    QTimer::singleShot(300, [&] {
        QWidget *a = QApplication::activeModalWidget();
        if (a) {
            seen = a->objectName();
            if (auto *g2 = a->findChild<forms::Grid *>(QStringLiteral("Grid2")))
                bills = g2->model()->rowCount();
            if (!shots.isEmpty())
                a->grab().save(QDir(shots).filePath(QStringLiteral("archcambiali600.png")));
            if (auto *b = a->findChild<forms::Button *>(QStringLiteral("Command4")))
                b->click();
        }
    });
    ctl<forms::Button>("C1/Command5")->click();
    EXPECT_EQ(seen, QStringLiteral("archcambiali600"));
    EXPECT_EQ(bills, 3);
    const QList<QMap<QString, QString>> archived = bill::testing::readerTexts(m_folder, t::archcambiali);
    ASSERT_EQ(archived.size(), 3);
    EXPECT_EQ(archived[0].value(f::deb_nome), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(archived[2].value(f::dom_ind), QStringLiteral("A12 3/3"));

    // "Esci", then the next run on the same folder.
    ctl<forms::Button>("C1/Command9")->click();
    EXPECT_FALSE(w->isVisible());
    const QDir dir(m_folder), copia(dir.filePath(QStringLiteral("copia")));
    const QStringList tables = dir.entryList({QStringLiteral("*.dbf")}, QDir::Files);
    ASSERT_FALSE(tables.isEmpty());
    for (const QString &table : tables)
        EXPECT_TRUE(copia.exists(table)) << table.toStdString();
    open();
    EXPECT_EQ(cursor(t::modulocambiale).get(f::beneficiar).toText().trimmed(), token);
    EXPECT_EQ(cursor(t::scadenze).recordCount(), 0);
    EXPECT_EQ(bill::testing::readerTexts(QDir(m_folder).filePath(QStringLiteral("copia")), t::archcambiali).size(), 3);
}

} // namespace

namespace {

// The offsets of the print panel: the pair of the chosen paper format moves
// (both its layouts, 400 units a millimetre, the first record sideways),
// its spinners return to 0, the other pair and its spinners stay.
TEST_F(Vecchia, GliSpostamentiMuovonoSoloLaCoppiaScelta)
{
    QString why;
    if (bill::testing::cupsPdfDir(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    auto hpos1 = [&](const char *layout) {
        return report::readPositions(report::layoutFileName(m_folder, QString::fromLatin1(layout))).first().hpos;
    };
    const struct {
        bool dimensione;    // "Stampa Dimensione Cambiale"
        int h;              // horizontal offset typed into the chosen pair
    } casi[] = {{false, 2}, {true, -3}};
    open();
    type("C1/IMP_CIFRE1", QStringLiteral("100"));
    type("C1/SCADENZA1", QStringLiteral("28/04/2025"));
    type("C1/Text2", QStringLiteral("1"));
    ctl<forms::Button>("C1/Command7")->click();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.dimensione);
        const text::Decimal sx = hpos1("cambialecxsx"), sxiva = hpos1("cambialecxsxiva"), cx = hpos1("cambialecx"),
                     cxiva = hpos1("cambialecxiva");
        {
            forms::testing::MessageScript boxes;
            boxes.answer(forms::Answer::Yes);
            ctl<forms::Button>("C1/Command1")->click();
        }
        auto *dim = ctl<forms::CheckBox>("C4/Check1");
        if (dim->isChecked() != c.dimensione)
            QTest::mouseClick(dim, Qt::LeftButton, {}, QPoint(8, dim->height() / 2));
        ctl<forms::Spinner>(c.dimensione ? "C4/Spin3" : "C4/Spin1")->setValue(c.h);
        ctl<forms::Spinner>(c.dimensione ? "C4/Spin1" : "C4/Spin3")->setValue(1);   // the other pair's
        ctl<forms::Button>("C4/Command1")->click();
        const text::Decimal moved(400 * c.h), zero(0);
        EXPECT_EQ(hpos1("cambialecxsx"), sx + (c.dimensione ? zero : moved));
        EXPECT_EQ(hpos1("cambialecxsxiva"), sxiva + (c.dimensione ? zero : moved));
        EXPECT_EQ(hpos1("cambialecx"), cx + (c.dimensione ? moved : zero));
        EXPECT_EQ(hpos1("cambialecxiva"), cxiva + (c.dimensione ? moved : zero));
        EXPECT_EQ(ctl<forms::Spinner>(c.dimensione ? "C4/Spin3" : "C4/Spin1")->value(), 0);
        EXPECT_EQ(ctl<forms::Spinner>(c.dimensione ? "C4/Spin1" : "C4/Spin3")->value(), 1);
        EXPECT_EQ(w->ultimoLayout(), c.dimensione ? QStringLiteral("cambialecx") : QStringLiteral("cambialecxsx"));
    }
}

} // namespace

namespace {

// After the older archive window's "Chiudi" (which leaves the archive
// tables open), "Salva e stampa" prints and archives again; the archive read
// back after "Esci" holds both series.
TEST_F(Vecchia, StampaEArchiviaDiNuovoDopoLArchivio)
{
    QString why;
    if (bill::testing::cupsPdfDir(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    open();
    type("C1/BENEFICIAR1", QStringLiteral("BENE SRL"));
    type("C1/IMP_CIFRE1", QStringLiteral("300"));
    type("C1/SCADENZA1", QStringLiteral("28/04/2025"));
    type("C1/Text2", QStringLiteral("2"));
    ctl<forms::Button>("C1/Command7")->click();
    spuntaArchivia();
    auto salvaEStampa = [&] {
        forms::testing::MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        ctl<forms::Button>("C1/Command1")->click();
        ctl<forms::Button>("C4/Command1")->click();
        EXPECT_FALSE(ctl("C4")->isVisible());
        EXPECT_EQ(boxes.errorCount(), 0) << boxes.last().text.toStdString();
        EXPECT_TRUE(w->ultimaStampa().archiviata);
    };
    salvaEStampa();
    const QDateTime prima = w->ultimaStampa().timestamp;
    QString seen;
    QTimer::singleShot(300, [&] {
        if (QWidget *a = QApplication::activeModalWidget()) {
            seen = a->objectName();
            if (auto *b = a->findChild<forms::Button *>(QStringLiteral("Command4")))
                b->click();   // "Chiudi"
        }
    });
    ctl<forms::Button>("C1/Command5")->click();
    ASSERT_EQ(seen, QStringLiteral("archcambiali600"));
    salvaEStampa();
    EXPECT_NE(w->ultimaStampa().timestamp, prima);
    ctl<forms::Button>("C1/Command9")->click();
    EXPECT_FALSE(w->isVisible());
    forms::session().closeAll();
    EXPECT_EQ(bill::testing::readerTexts(m_folder, t::archbendeb).size(), 2);
    EXPECT_EQ(bill::testing::readerTexts(m_folder, t::archcambiali).size(), 4);
}

} // namespace

namespace {

// The window manager's close after a refused amount takes the path of
// "Esci": the refusal once, the window open, nothing backed up; the same
// close with a good amount saves it with its words and backs it up.
// Another window opened while the amount holds an edit finds it finished.
TEST_F(Vecchia, LaChiusuraDelGestoreEIlRegistroDopoUnImportoInSospeso)
{
    open();
    auto *importo = ctl<forms::TextBox>("C1/IMP_CIFRE1");
    auto digitaSenzaLasciare = [&](const QString &text) {
        importo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(importo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(importo, Qt::Key_Delete);
        QTest::keyClicks(importo, text);
    };
    type("C1/IMP_CIFRE1", QStringLiteral("180"));
    QDir(QDir(m_folder).filePath(QStringLiteral("copia"))).removeRecursively();
    QDir(m_folder).mkpath(QStringLiteral("copia"));
    const QString backup = QDir(m_folder).filePath(QStringLiteral("copia/modulocambiale.dbf"));
    {
        forms::testing::MessageScript boxes;
        digitaSenzaLasciare(QStringLiteral("0"));
        forms::testing::closeAsWindowManager(*w);
        QTest::qWait(100);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Importo = 0"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(QFile::exists(backup));
    }
    // "Stampa Cambiale Retro" with the amount 260 being typed: the back of
    // the bill opens on a bill record that holds 260 and its words.
    digitaSenzaLasciare(QStringLiteral("260"));
    QString nelFile;
    QTimer::singleShot(300, [&] {
        if (QWidget *a = QApplication::activeModalWidget()) {
            tbl::Cursor &b = forms::session().cursor(t::modulocambiale);
            nelFile = b.file().readField(1, b.fieldIndex(f::imp_cifre)).toDecimal().toString(0) + QLatin1Char(' ')
                      + b.file().readField(1, b.fieldIndex(f::imp_lett)).toText().trimmed();
            if (auto *forms_w = qobject_cast<forms::Window *>(a))
                forms_w->requestExit();
        }
    });
    ctl<forms::Button>("C1/Command6")->click();
    EXPECT_EQ(nelFile, QStringLiteral("260 DUECENTOSESSANTA/00-----------"));

    digitaSenzaLasciare(QStringLiteral("250"));
    forms::testing::closeAsWindowManager(*w);
    EXPECT_TRUE(forms::testing::waitFor([&] { return !w->isVisible(); }));
    ASSERT_TRUE(QFile::exists(backup));
    const QList<QMap<QString, QString>> salvato =
        bill::testing::readerTexts(QDir(m_folder).filePath(QStringLiteral("copia")), t::modulocambiale);
    ASSERT_EQ(salvato.size(), 1);
    EXPECT_EQ(salvato[0].value(f::imp_lett), QStringLiteral("DUECENTOCINQUANTA/00-----------"));
    EXPECT_EQ(bill::testing::readerTexts(m_folder, t::modulocambiale)[0].value(f::imp_lett),
              QStringLiteral("DUECENTOCINQUANTA/00-----------"));
}

} // namespace
