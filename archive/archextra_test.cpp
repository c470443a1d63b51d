// The search window "Ricerche" on a fresh program folder, driven through
// its controls: totals over the shown rows, the printout through the work
// table, the debtor search, the width rule of "Banca Incasso", the column
// order kept from one opening to the next, the filter of the grid extras
// recomputing the totals when its window closes, and every way out giving
// the bill window back.
#include "archive/archextra.h"

#include "tests/support/print_test_support.h"
#include "tests/support/print_window_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/avvio.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"
#include "platform/report/layoutsource.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "tests/support/report_test_support.h"
#include "platform/table/dbf.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QHeaderView>
#include <QListWidget>
#include <QSpinBox>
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
        // The width of the table, or wider where the title or the widest value needs it.
        EXPECT_EQ(grid()->columnWidth(i), std::max(cols[size_t(i)].larghezza, grid()->fittingWidth(i))) << i;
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
namespace {

// Bills whose dates and amounts are as wide as the fields allow.
const QList<Bill> kLarghi{{QStringLiteral("Rossi Mario"), 999999999LL, QDate(2088, 12, 28)},
                          {QStringLiteral("Bianchi Anna"), 4950, QDate(2012, 1, 31)}};

// Every column shows its title and the widest value its field can hold, at the
// fonts of the grid on this screen; the widths of the table of the window where
// they are enough; and every activation puts them back.
TEST_F(ArchExtraTest, ColumnsHoldTheirTitleAndWidestValueAndComeBackAtEveryActivation)
{
    archivia(kLarghi);
    archive::ArchExtra &w = open();
    forms::Grid *g = grid();
    QHeaderView *h = g->horizontalHeader();
    const auto &cols = archive::ArchExtra::colonne();
    QList<int> larghezze;
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(cols[size_t(i)].titolo.toStdString());
        const int width = g->columnWidth(i);
        larghezze << width;
        EXPECT_GE(width, cols[size_t(i)].larghezza);
        EXPECT_GE(width, h->sectionSizeHint(i));   // the whole title
        const forms::ValueKind kind = g->cursorModel()->kindAt(i);
        if (kind != forms::ValueKind::Text) {
            // No cell of these rows is cut, the widest ones included.
            EXPECT_GE(width, static_cast<QAbstractItemView *>(g)->sizeHintForColumn(i));
        } else if (h->sectionSizeHint(i) <= cols[size_t(i)].larghezza) {
            EXPECT_EQ(width, cols[size_t(i)].larghezza);
        }
    }
    // "Scadenza", "Importo" and "Data Pres." need more than 75, 62, 74 pixels here.
    EXPECT_GT(larghezze[1], 75);
    EXPECT_GT(larghezze[2], 62);
    // The widest value of the field: ten places as the grid shows them.
    const QFontMetrics fm(g->font());
    EXPECT_GE(larghezze[2], fm.horizontalAdvance(QStringLiteral("9999999,99")));
    EXPECT_EQ(g->model()->data(g->model()->index(0, 2)).toString(), QStringLiteral("9999999,99"));

    // Widened or narrowed by the user, until the next activation.
    g->setColumnWidth(1, 40);
    g->setColumnWidth(2, 300);
    menu(0, QStringLiteral("Cerca/Filtra"));
    QPointer<QDialog> f = finestraFiltro();
    ASSERT_TRUE(f);
    f->reject();
    EXPECT_TRUE(waitFor([&] { return !f || !f->isVisible(); }));
    EXPECT_EQ(g->columnWidth(1), larghezze[1]);
    EXPECT_EQ(g->columnWidth(2), larghezze[2]);
    Q_UNUSED(w);
}

// The user changes the height of the rows by dragging the line under a row,
// and of the titles by dragging their lower edge; neither goes back at an
// activation.
TEST_F(ArchExtraTest, UserDragsTheHeightOfRowsAndTitles)
{
    archivia(kTre);
    archive::ArchExtra &w = open();
    forms::Grid *g = grid();
    QWidget *celle = g->viewport();
    const int prima = g->rowHeight(0);
    const int x = g->columnViewportPosition(3) + 20;
    const int linea = g->rowViewportPosition(0) + prima;
    QTest::mousePress(celle, Qt::LeftButton, {}, QPoint(x, linea));
    QTest::mouseMove(celle, QPoint(x, linea + 12));
    QTest::mouseRelease(celle, Qt::LeftButton, {}, QPoint(x, linea + 12));
    EXPECT_EQ(g->rowHeight(0), prima + 12);
    EXPECT_EQ(g->rowHeight(2), prima + 12);   // every row
    EXPECT_EQ(archivio().recno(), 1);          // no row was picked on the way

    QWidget *titoli = g->horizontalHeader()->viewport();
    const int alto = g->horizontalHeader()->height();
    const int x2 = g->horizontalHeader()->sectionViewportPosition(1) + 10;
    const QString ordine = archivio().order();
    QTest::mousePress(titoli, Qt::LeftButton, {}, QPoint(x2, alto - 1));
    QTest::mouseMove(titoli, QPoint(x2, alto + 15));
    QTest::mouseRelease(titoli, Qt::LeftButton, {}, QPoint(x2, alto + 15));
    EXPECT_EQ(g->horizontalHeader()->height(), alto + 16);
    EXPECT_TRUE(g->model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());   // no sort on the way
    EXPECT_FALSE(archivio().hasFilter());

    // The next activation keeps both.
    report::Printers::setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    QTest::mouseClick(find<forms::Button>(w, "Command3"), Qt::LeftButton);   // "Anteprima": an activation after it
    EXPECT_EQ(g->rowHeight(0), prima + 12);
    EXPECT_EQ(g->horizontalHeader()->height(), alto + 16);
}

// Hiding a column closes its place: the columns after it move left, whatever
// column it is ("Banca Incasso" sets the layout back when its width changes),
// and an activation does not bring a blank strip back.
TEST_F(ArchExtraTest, HidingAColumnLeavesNoBlankStrip)
{
    archivia(kTre);
    archive::ArchExtra &w = open();
    forms::Grid *g = grid();
    QHeaderView *h = g->horizontalHeader();
    for (int nascosta : {4, 3}) {
        SCOPED_TRACE(nascosta);
        menu(0, archive::ArchExtra::colonne()[size_t(nascosta)].titolo);
        ASSERT_TRUE(g->isColumnHidden(nascosta));
        auto senzaBuchi = [&] {
            int somma = 0;
            for (int i = 0; i < 13; ++i)
                if (!g->isColumnHidden(i))
                    somma += g->columnWidth(i);
            EXPECT_EQ(h->length(), somma);
            EXPECT_EQ(h->sectionPosition(5), h->sectionPosition(2) + g->columnWidth(2)
                                                 + (g->isColumnHidden(3) ? 0 : g->columnWidth(3))
                                                 + (g->isColumnHidden(4) ? 0 : g->columnWidth(4)));
        };
        senzaBuchi();
        report::Printers::setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
        QTest::mouseClick(find<forms::Button>(w, "Command3"), Qt::LeftButton);   // an activation
        senzaBuchi();
    }
    // Shown again, at its width.
    menu(0, QStringLiteral("Banca Incasso"));
    EXPECT_FALSE(g->isColumnHidden(4));
    EXPECT_EQ(g->columnWidth(4), 160);
}

// The details show the bill the grid highlights after a sort by a title and
// after the search box of "Cerca/Filtra" found a row.
TEST_F(ArchExtraTest, DetailsFollowTheHighlightAfterASortAndAFind)
{
    archivia(kTre);
    archive::ArchExtra &w = open();
    forms::TextBox *importo = find<forms::TextBox>(w, "txtImporto");
    forms::TextBox *debitore = find<forms::TextBox>(w, "txtDebitore");
    auto evidenziato = [&] {
        return grid()->model()->data(grid()->model()->index(grid()->currentIndex().row(), 3)).toString();
    };
    QHeaderView *h = grid()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 10, 5));   // ascending
    EXPECT_EQ(evidenziato(), QStringLiteral("Verdi Luca"));
    EXPECT_EQ(debitore->text(), QStringLiteral("Verdi Luca"));
    EXPECT_EQ(importo->value().toDecimal(), cents(4950));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 10, 5));   // descending
    EXPECT_EQ(evidenziato(), QStringLiteral("Bianchi Anna"));
    EXPECT_EQ(debitore->text(), QStringLiteral("Bianchi Anna"));

    menu(3, QStringLiteral("Cerca/Filtra"));
    QPointer<QDialog> f = finestraFiltro();
    ASSERT_TRUE(f);
    QTest::keyClicks(f->findChild<QLineEdit *>(QStringLiteral("Cerca")), QStringLiteral("ross"));
    EXPECT_EQ(evidenziato(), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(debitore->text(), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(importo->value().toDecimal(), cents(10000));
    f->reject();
}

// Closing the window's own "Anteprima" is a return to the window: the totals
// are made again over the rows shown now, the first of them current.
TEST_F(ArchExtraTest, ClosingTheWindowsOwnPreviewRecomputesTheTotals)
{
    archivia(kTre);
    archive::ArchExtra &w = open();
    EXPECT_EQ(somma(), QStringLiteral("400,00"));
    // A bill more behind the window's back, and another row current.
    tbl::Cursor &a = archivio();
    a.appendBlank();
    a.set(cmp::deb_nome, QStringLiteral("Neri Ugo"));
    a.set(cmp::imp_cifre, cents(100));
    grid()->refresh();
    EXPECT_EQ(somma(), QStringLiteral("400,00"));
    int anteprime = 0;
    report::Printers::setDialogRunner([&](QDialog &) {
        ++anteprime;
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(find<forms::Button>(w, "Command3"), Qt::LeftButton);
    EXPECT_EQ(anteprime, 1);
    EXPECT_EQ(somma(), QStringLiteral("401,00"));
    EXPECT_EQ(numero(), QStringLiteral("4"));
    EXPECT_EQ(debitoreCorrente(), QStringLiteral("Rossi Mario"));
}

// The column chooser ("Altro...") shows the width each column has in the grid:
// at opening, on choosing another one, and after moving one up.
TEST_F(ArchExtraTest, ColumnChooserShowsTheRealWidthOfTheChosenColumn)
{
    archivia(kTre);
    open();
    grid()->setColumnWidth(0, 211);
    menu(0, QStringLiteral("Altro..."));
    QDialog *d = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QStringLiteral("ScegliColonne") && t->isVisible())
                d = qobject_cast<QDialog *>(t);
        return d != nullptr;
    }));
    auto *lista = d->findChild<QListWidget *>(QStringLiteral("Colonne"));
    auto *larghezza = d->findChild<QSpinBox *>(QStringLiteral("Larghezza"));
    EXPECT_EQ(lista->currentRow(), 0);
    EXPECT_EQ(larghezza->value(), 211);
    lista->setCurrentRow(2);   // "Importo"
    EXPECT_EQ(larghezza->value(), grid()->columnWidth(2));
    d->findChild<QPushButton *>(QStringLiteral("Su"))->click();
    EXPECT_EQ(lista->currentItem()->text(), QStringLiteral("Importo"));
    EXPECT_EQ(larghezza->value(), grid()->columnWidth(2));
    larghezza->setValue(150);   // and the box sets the width of that column
    EXPECT_EQ(grid()->columnWidth(2), 150);
    d->reject();
}

// A text keeps its leading blanks in the export (a name keyed so).
TEST_F(ArchExtraTest, ExportKeepsTheLeadingBlanksOfTexts)
{
    archivia({{QStringLiteral("  rossi mario"), 10000, QDate(2012, 3, 31)}});
    archive::ArchExtra &w = open();
    w.setOrologio([] { return QDateTime(QDate(2012, 1, 31), QTime(15, 45, 2)); });
    const QString file = QDir(m_folder).filePath(QStringLiteral("20120131_154502.xls"));
    QTimer::singleShot(0, [&] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(t); d && d->objectName() == QStringLiteral("esportaExcel"))
                QMetaObject::invokeMethod(d, "accept");
    });
    MessageScript boxes;
    boxes.answer(forms::Answer::No);
    menu(0, QStringLiteral("Esporta Excel"));
    ASSERT_TRUE(QFileInfo::exists(file));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys,xlrd\ns=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                   "print(repr(s.cell_value(1, 3)))"),
              file});
    ASSERT_TRUE(py.waitForFinished(30000));
    if (py.exitCode() != 0)
        GTEST_SKIP() << "xlrd: " << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("'  rossi mario'"));
}

} // namespace
