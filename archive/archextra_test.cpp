// The search window "Ricerche" on a fresh program folder, driven through
// its controls: totals over the shown rows, the printout through the work
// table, the debtor search, the width rule of "Banca Incasso", the column
// order kept from one opening to the next, the filter of the grid extras
// recomputing the totals when its window closes, and every way out giving
// the bill window back.
#include "archive/archextra.h"

#include "bill/print_test_support.h"
#include "bill/print_window_test_support.h"
#include "bill/window_test_support.h"
#include "core/avvio.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "platform/forms/testing_app.h"
#include "platform/report/layoutsource.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/report/report_test_support.h"
#include "platform/table/dbf.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QHeaderView>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

CAMBIALI_TEST_APPLICATION("archive_tests")

using bill::testing::find;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;
using text::Value;
namespace cmp = core::campi;
namespace tab = core::tabelle;

namespace {

Decimal cents(long long u) { return Decimal::fromUnits(u, 2); }

struct Bill {
    QString debitore;
    long long centesimi;
    QDate scadenza;
    QString banca = {};
};

// Where pictures of the window and of the printouts are kept for a look.
QString cartellaImmagini()
{
    const QString d = qEnvironmentVariable("CAMBIALI_TEST_PICTURES");
    return d.isEmpty() ? QDir::tempPath() : d;
}

class ArchExtraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_prefs.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_prefs.path());
        m_folder = m_dir.path();
        bill::testing::layOutTables(m_folder);
        report::compileLayoutSource(QStringLiteral(CAMBIALI_SOURCE_DIR "/data/layouts/stafiltr.txt"),
                                    QDir(m_folder).filePath(QStringLiteral("stafiltr.lay")));
        m_oldCurrent = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_folder;
        core::installVariableResolver(forms::session());
        core::globals().abilitafrm = 0;   // as the bill window leaves it
        report::Printers::setDialogRunner({});
    }
    void TearDown() override
    {
        m_window.reset();
        forms::session().closeAll();
        report::Printers::setDialogRunner({});
        QDir::setCurrent(m_oldCurrent);
    }

    void archivia(const QList<Bill> &bills)
    {
        auto f = tbl::DbfFile::open(QDir(m_folder).filePath(tab::archcambiali + QStringLiteral(".dbf")), {});
        const tbl::Schema &s = f->schema();
        for (const Bill &b : bills) {
            tbl::Record r;
            for (int i = 0; i < s.size(); ++i)
                r.append(tbl::DbfFile::emptyValue(s.at(i)));
            r[s.indexOf(cmp::deb_nome)] = b.debitore;
            r[s.indexOf(cmp::beneficiar)] = QStringLiteral("Mobili Bianchi Srl");
            r[s.indexOf(cmp::imp_cifre)] = cents(b.centesimi);
            r[s.indexOf(cmp::scadenza)] = b.scadenza;
            r[s.indexOf(cmp::bancainca)] = b.banca;
            r[s.indexOf(cmp::incasso)] = b.centesimi % 2 == 0;
            f->append(r);
        }
    }

    archive::ArchExtra &open()
    {
        m_window = std::make_unique<archive::ArchExtra>();
        EXPECT_TRUE(m_window->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get(), 3000));
        EXPECT_TRUE(waitFor([&] { return m_window->gotFocusCount() >= 1; }));
        return *m_window;
    }
    void chiudi()
    {
        QTest::mouseClick(find<forms::Button>(*m_window, "Command1"), Qt::LeftButton);
        m_window.reset();
    }

    QString somma() { return find<forms::TextBox>(*m_window, "txtSomma")->text(); }
    QString numero() { return find<forms::TextBox>(*m_window, "txtNumero")->text(); }
    forms::Grid *grid() { return find<forms::Grid>(*m_window, "Grid1"); }
    tbl::Cursor &archivio() { return forms::session().cursor(tab::archcambiali); }
    QString debitoreCorrente() { return archivio().get(cmp::deb_nome).toText().trimmed(); }

    // The right-click menu of a column title, choosing `item`.
    void menu(int column, const QString &item)
    {
        forms::testing::PopupScript popup;
        popup.choose(item);
        QHeaderView *h = grid()->horizontalHeader();
        emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(column) + 5, 5));
    }

    // The filter window of the grid extras, once it shows.
    QDialog *finestraFiltro()
    {
        QDialog *f = nullptr;
        waitFor([&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->objectName() == QStringLiteral("CercaFiltra") && t->isVisible())
                    f = qobject_cast<QDialog *>(t);
            return f != nullptr;
        });
        return f;
    }

    QTemporaryDir m_dir, m_prefs;
    QString m_folder, m_oldCurrent;
    std::unique_ptr<archive::ArchExtra> m_window;
};

const QList<Bill> kTre{{QStringLiteral("Rossi Mario"), 10000, QDate(2012, 3, 31)},
                       {QStringLiteral("Bianchi Anna"), 25050, QDate(2012, 1, 31), QStringLiteral("Banca Sella")},
                       {QStringLiteral("Verdi Luca"), 4950, QDate(2012, 2, 29)}};

TEST_F(ArchExtraTest, EmptyArchiveTotalsZeroAndPrintingAnswersArchivioVuoto)
{
    archive::ArchExtra &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ricerche"));
    EXPECT_EQ(somma(), QStringLiteral("0,00"));
    EXPECT_EQ(numero(), QStringLiteral("0"));
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    for (const char *button : {"Command2", "Command3"}) {
        MessageScript boxes;
        QTest::mouseClick(find<forms::Button>(w, QString::fromLatin1(button)), Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1) << button;
        EXPECT_EQ(boxes.last().text, QStringLiteral("Archivo Vuoto"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Attenzione"));
        EXPECT_FALSE(forms::session().isOpen(tab::starchivio));   // untouched
    }
}

TEST_F(ArchExtraTest, ThreeBillsTotalAndTheWorkTableCarriesTheTotalInEveryRow)
{
    archivia(kTre);
    archive::ArchExtra &w = open();
    EXPECT_EQ(somma(), QStringLiteral("400,00"));
    EXPECT_EQ(numero(), QStringLiteral("3"));
    // The grid: 13 columns with their titles and widths, the first row current.
    ASSERT_EQ(grid()->model()->columnCount(), 13);
    const auto &cols = archive::ArchExtra::colonne();
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(grid()->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), cols[size_t(i)].titolo);
        EXPECT_EQ(grid()->columnWidth(i), cols[size_t(i)].larghezza) << i;
    }
    EXPECT_EQ(debitoreCorrente(), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(find<forms::TextBox>(w, "txtDebitore")->text(), QStringLiteral("Rossi Mario"));

    // "Anteprima" through the preview, answered by the test.
    int previews = 0;
    report::Printers::setDialogRunner([&](QDialog &d) {
        ++previews;
        d.resize(900, 650);
        d.show();
        QTest::qWait(300);
        d.grab().save(QDir(cartellaImmagini()).filePath(QStringLiteral("anteprima.png")));
        d.hide();
        return int(QDialog::Rejected);
    });
    MessageScript boxes;
    QTest::mouseClick(find<forms::Button>(w, "Command3"), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    EXPECT_EQ(previews, 1);
    tbl::Cursor &sta = forms::session().cursor(tab::starchivio);
    ASSERT_EQ(sta.count(), 3);
    EXPECT_EQ(core::globals().recsta, 3);
    QStringList debitori;
    for (int recno : sta.visibleRecnos(true)) {
        EXPECT_EQ(sta.valueAt(recno, sta.fieldIndex(cmp::riserva02)).toText(), QStringLiteral("      400,00"));
        debitori.append(sta.valueAt(recno, sta.fieldIndex(cmp::deb_nome)).toText().trimmed());
    }
    EXPECT_EQ(debitori, (QStringList{QStringLiteral("Rossi Mario"), QStringLiteral("Bianchi Anna"),
                                     QStringLiteral("Verdi Luca")}));
    EXPECT_EQ(somma(), QStringLiteral("400,00"));   // the totals do not change

    // "Chiudi" after a print: both tables closed, the bill window given back.
    chiudi();
    EXPECT_FALSE(forms::session().isOpen(tab::starchivio));
    EXPECT_FALSE(forms::session().isOpen(tab::archcambiali));
    EXPECT_EQ(core::globals().abilitafrm, 1);
}

TEST_F(ArchExtraTest, StampaDatiPrintsTheShownRowsAfterThePrinterDialog)
{
    archivia(kTre);
    archive::ArchExtra &w = open();
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("stafiltr.pdf"));
    report::Printers::setDialogRunner([&](QDialog &d) {
        auto *p = qobject_cast<QPrintDialog *>(&d);
        if (!p)
            return int(QDialog::Rejected);
        p->printer()->setOutputFormat(QPrinter::PdfFormat);
        p->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    // The grid sorted by "Importo", descending: the printout follows it.
    grid()->horizontalHeader()->sectionClicked(2);
    grid()->horizontalHeader()->sectionClicked(2);
    MessageScript boxes;
    QTest::mouseClick(find<forms::Button>(w, "Command2"), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    const auto text = report::testing::readPdfText(pdf);
    ASSERT_TRUE(text.ok) << text.error.toStdString();
    const auto a = text.find(QStringLiteral("250,50")), b = text.find(QStringLiteral("100,00")),
               c = text.find(QStringLiteral("49,50")), t = text.find(QStringLiteral("400,00"));
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    ASSERT_EQ(c.size(), 1);
    ASSERT_EQ(t.size(), 1);
    EXPECT_LT(a[0].yMin, b[0].yMin);
    EXPECT_LT(b[0].yMin, c[0].yMin);
    EXPECT_LT(c[0].yMin, t[0].yMin);
    report::testing::renderPdfPage(pdf, 1, 60).save(QDir(cartellaImmagini()).filePath(QStringLiteral("stafiltr.png")));
}

TEST_F(ArchExtraTest, StampaDatiToTheTestPrinterQueue)
{
    QString why;
    const QString dir = bill::testing::cupsPdfDir(&why);
    if (dir.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString token = bill::testing::uniqueToken("ricerche");
    archivia({{token, 12345, QDate(2012, 5, 31)}});
    archive::ArchExtra &w = open();
    report::Printers::setDialogRunner([&](QDialog &d) {
        auto *p = qobject_cast<QPrintDialog *>(&d);
        if (!p)
            return int(QDialog::Rejected);
        p->printer()->setPrinterName(QStringLiteral("CambialiPDF"));
        return int(QDialog::Accepted);
    });
    const QStringList before = QDir(dir).entryList({QStringLiteral("stafiltr*.pdf")}, QDir::Files);
    QTest::mouseClick(find<forms::Button>(w, "Command2"), Qt::LeftButton);
    // The queue's PDF is named after the job (the layout); its text does not
    // survive the queue's conversion, so it is looked at as a picture. Other
    // tests print the same layout side by side: ours is a new file, and it is
    // taken once the queue has finished writing it (it renders).
    QImage page;
    ASSERT_TRUE(waitFor([&] {
        for (const QString &f : QDir(dir).entryList({QStringLiteral("stafiltr*.pdf")}, QDir::Files)) {
            if (before.contains(f))
                continue;
            page = report::testing::renderPdfPage(QDir(dir).filePath(f), 1, 60);
            if (!page.isNull())
                return true;
        }
        return false;
    }, 60000));
    EXPECT_FALSE(report::testing::darkBounds(page).isEmpty());   // something printed
    page.save(QDir(cartellaImmagini()).filePath(QStringLiteral("stafiltr_cups.png")));
}

TEST_F(ArchExtraTest, FilterThenClosingTheFilterWindowRecomputesTheTotals)
{
    archivia(kTre);
    archive::ArchExtra &w = open();
    menu(2, QStringLiteral("Cerca/Filtra"));
    QPointer<QDialog> f = finestraFiltro();
    ASSERT_TRUE(f);
    auto *cond = f->findChild<QComboBox *>(QStringLiteral("Condizione"));
    cond->setCurrentIndex(cond->findText(QStringLiteral("Maggiore di")));
    f->findChild<QLineEdit *>(QStringLiteral("Valore1"))->setText(QStringLiteral("50"));
    f->findChild<QPushButton *>(QStringLiteral("Filtra"))->click();
    EXPECT_TRUE(waitFor([&] { return !f; }));
    EXPECT_EQ(somma(), QStringLiteral("350,50"));
    EXPECT_EQ(numero(), QStringLiteral("2"));
    EXPECT_EQ(debitoreCorrente(), QStringLiteral("Rossi Mario"));   // the first filtered row

}

TEST_F(ArchExtraTest, ExportProposesTheTimestampInTheProgramFolderAndWritesTheShownRows)
{
    archivia(kTre);
    archive::ArchExtra &w = open();
    w.setOrologio([] { return QDateTime(QDate(2012, 1, 31), QTime(15, 45, 2)); });
    grid()->horizontalHeader()->sectionClicked(2);   // by amount
    menu(0, QStringLiteral("Cerca/Filtra"));
    QPointer<QDialog> f = finestraFiltro();
    ASSERT_TRUE(f);
    auto *cond = f->findChild<QComboBox *>(QStringLiteral("Condizione"));
    cond->setCurrentIndex(cond->findText(QStringLiteral("Inizia con")));
    f->findChild<QLineEdit *>(QStringLiteral("Valore1"))->setText(QStringLiteral("mobili"));
    f->findChild<QPushButton *>(QStringLiteral("Filtra"))->click();
    menu(0, QStringLiteral("Debitore"));   // hidden: not exported
    grid()->setColumnWidth(12, 0);         // width 0 counts as hidden

    QString proposto;
    const QString file = QDir(m_folder).filePath(QStringLiteral("20120131_154502.xls"));
    QTimer::singleShot(0, [&] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(t); d && d->objectName() == QStringLiteral("esportaExcel")) {
                proposto = d->selectedFiles().value(0);
                QMetaObject::invokeMethod(d, "accept");
            }
    });
    MessageScript boxes;
    boxes.answer(forms::Answer::No);
    menu(0, QStringLiteral("Esporta Excel"));
    EXPECT_EQ(QFileInfo(proposto).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    ASSERT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Esportazione completata"));

    // Read back by another reader: the shown columns by name, the rows in grid order.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys,xlrd\nb=xlrd.open_workbook(sys.argv[1])\ns=b.sheet_by_index(0)\n"
                                                   "print(s.name)\nfor r in range(s.nrows): print('|'.join(str(c.value) for c in s.row(r)))"),
              file});
    ASSERT_TRUE(py.waitForFinished(30000));
    if (py.exitCode() != 0)
        GTEST_SKIP() << "xlrd: " << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Sheet1"));
    EXPECT_EQ(lines[1], QStringLiteral("Beneficiario|Scadenza|Importo|Banca Incasso|Data Pres|Pres|Incas|Prot|Cod Banca|"
                                       "Data Emiss|Cod Beneficiario"));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("|49.5|"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("|100.0|"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].contains(QStringLiteral("|250.5|"))) << lines[4].toStdString();
}

TEST_F(ArchExtraTest, DebtorSearchInLowerCaseTakesTheDebtorOrderAndClearsTheMarks)
{
    archivia({{QStringLiteral("Rossi Mario"), 10000, QDate(2012, 3, 31)},
              {QStringLiteral("  bianchi anna"), 25050, QDate(2012, 1, 31)},
              {QStringLiteral("Bianchi Anna"), 4950, QDate(2012, 2, 29)},
              {QStringLiteral("Verdi Luca"), 700, QDate(2012, 2, 29)}});
    archive::ArchExtra &w = open();
    grid()->horizontalHeader()->sectionClicked(2);   // a sort mark on "Importo"
    ASSERT_FALSE(grid()->model()->headerData(2, Qt::Horizontal, Qt::DecorationRole).isNull());
    forms::TextBox *cerca = find<forms::TextBox>(w, "txtCerca");
    EXPECT_EQ(cerca->text(), QStringLiteral("Inserire il debitore..."));
    EXPECT_TRUE(cerca->font().italic());
    QTest::mouseClick(cerca, Qt::LeftButton);
    EXPECT_EQ(cerca->text(), QString());
    EXPECT_FALSE(cerca->font().italic());
    forms::session().settings().exact = false;
    QTest::keyClicks(cerca, QStringLiteral("bi"));
    // The first bill, in debtor-name order, of the first "BI..." debtor.
    EXPECT_EQ(archivio().recno(), 2);
    EXPECT_EQ(grid()->currentRecno(), 2);
    EXPECT_EQ(archivio().order(), core::indici::nomedeb);
    EXPECT_FALSE(archivio().hasFilter());
    EXPECT_TRUE(forms::session().settings().exact);
    EXPECT_EQ(somma(), QStringLiteral("407,00"));   // not recomputed
    EXPECT_TRUE(grid()->model()->headerData(2, Qt::Horizontal, Qt::DecorationRole).isNull());

    QTest::keyClicks(cerca, QStringLiteral("x"));   // "bix": no debtor
    EXPECT_TRUE(archivio().eof());
    EXPECT_EQ(find<forms::TextBox>(w, "txtDebitore")->text(), QString());
    cerca->selectAll();
    QTest::keyClick(cerca, Qt::Key_Delete);   // empty: nothing happens
    EXPECT_TRUE(archivio().eof());
}

TEST_F(ArchExtraTest, WideningBancaIncassoPutsEveryWidthBack)
{
    archivia(kTre);
    open();
    grid()->setColumnWidth(0, 300);   // lasts until the next activation
    EXPECT_EQ(grid()->columnWidth(0), 300);
    grid()->setColumnWidth(4, 260);
    EXPECT_EQ(grid()->columnWidth(4), 160);
    EXPECT_EQ(grid()->columnWidth(0), 160);
}

TEST_F(ArchExtraTest, MovedColumnStaysFirstAfterReopeningAndHiddenOnesComeBack)
{
    archivia(kTre);
    open();
    QHeaderView *h = grid()->horizontalHeader();
    h->moveSection(h->visualIndex(2), 0);   // "Importo" first
    menu(0, QStringLiteral("Debitore"));     // hides "Debitore"
    EXPECT_TRUE(grid()->isColumnHidden(3));
    chiudi();
    open();
    h = grid()->horizontalHeader();
    EXPECT_EQ(h->logicalIndex(0), 2);
    EXPECT_FALSE(grid()->isColumnHidden(3));
    EXPECT_EQ(grid()->columnWidth(3), 160);
}

TEST_F(ArchExtraTest, EveryWayOutGivesTheBillWindowBack)
{
    archivia(kTre);
    for (int way = 0; way < 3; ++way) {
        core::globals().abilitafrm = 0;
        archive::ArchExtra &w = open();
        if (way == 0)
            QTest::mouseClick(find<forms::Button>(w, "Command1"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        EXPECT_TRUE(waitFor([&] { return !w.isVisible(); })) << way;
        EXPECT_EQ(core::globals().abilitafrm, 1) << way;
        EXPECT_FALSE(forms::session().isOpen(tab::archcambiali)) << way;
        m_window.reset();
    }
}

TEST_F(ArchExtraTest, PictureWithAThousandBillsASortMarkAndAFilterMark)
{
    QList<Bill> many;
    for (int i = 0; i < 1000; ++i)
        many.append({QStringLiteral("Debitore %1 Srl").arg(i % 37, 2, 10, QLatin1Char('0')), 10000 + i * 7,
                     QDate(2012, 1, 31).addMonths(i % 24), i % 5 == 0 ? QStringLiteral("Banca Sella") : QString()});
    archivia(many);
    archive::ArchExtra &w = open();
    EXPECT_EQ(numero(), QStringLiteral("1000"));
    grid()->horizontalHeader()->sectionClicked(1);   // "Scadenza" ascending
    menu(3, QStringLiteral("Cerca/Filtra"));
    QDialog *f = finestraFiltro();
    ASSERT_TRUE(f);
    f->grab().save(QDir(cartellaImmagini()).filePath(QStringLiteral("archextra_filtro.png")));
    auto *cond = f->findChild<QComboBox *>(QStringLiteral("Condizione"));
    cond->setCurrentIndex(cond->findText(QStringLiteral("Inizia con")));
    f->findChild<QLineEdit *>(QStringLiteral("Valore1"))->setText(QStringLiteral("debitore 1"));
    f->findChild<QPushButton *>(QStringLiteral("Filtra"))->click();
    EXPECT_TRUE(waitFor([&] { return numero() != QStringLiteral("1000"); }));
    EXPECT_EQ(numero(), QStringLiteral("270"));   // "Debitore 10".."Debitore 19", 27 bills each
    w.grab().save(QDir(cartellaImmagini()).filePath(QStringLiteral("archextra.png")));
}

} // namespace
