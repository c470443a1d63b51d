#pragma once
// Test support for the print windows: the bill window with its print hooks
// on a fresh program folder (layouts compiled, the snapshot of their
// positions taken as the program-folder tool does), driven through its
// controls; and the PDF files of the test CUPS server (scripts/cups.sh).
#include "bill/billwindow.h"
#include "core/offsets.h"
#include "tests/support/print_test_support.h"
#include "tests/support/window_test_support.h"
#include "bill/printpanel.h"
#include "platform/forms/binding.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"
#include "platform/report/printers.h"
#include "tests/support/report_test_support.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QThread>

// The print steps of both bill windows live in core/.
namespace bill { using namespace core; }

namespace bill::testing {

// The PDF folder of the test CUPS server's default queue; empty (with the
// reason in `why`) where there is no such server.
inline QString cupsPdfDir(QString *why)
{
    const QString dir = qEnvironmentVariable("CAMBIALI_PDF_DIR");
    if (dir.isEmpty() || qEnvironmentVariable("CUPS_SERVER").isEmpty()) {
        const QString skip = qEnvironmentVariable("CAMBIALI_CUPS_SKIP");
        *why = QStringLiteral("stampa reale non provata: ")
               + (skip.isEmpty() ? QStringLiteral("nessun server CUPS di prova (lo avvia scripts/test.sh con scripts/cups.sh)")
                                 : skip);
    }
    return dir;
}

// A word of its own for each test process and print, to find its PDF among
// those of tests running side by side.
inline QString uniqueToken(const char *stem)
{
    static int n = 0;
    return QStringLiteral("%1%2x%3").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid()).arg(++n);
}

// Waits until `dir` holds `count` readable PDF files whose text has `token`.
inline QStringList waitForPdfs(const QString &dir, const QString &token, int count, int seconds = 60)
{
    QElapsedTimer timer;
    timer.start();
    QStringList ours;
    while (timer.elapsed() < seconds * 1000) {
        ours.clear();
        for (const QString &f : QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
            const QString path = QDir(dir).filePath(f);
            const report::testing::PdfText t = report::testing::readPdfText(path);
            if (t.ok && t.pageText(1).contains(token))
                ours.append(path);
        }
        if (ours.size() >= count)
            return ours;
        QThread::msleep(200);
        QCoreApplication::processEvents();
    }
    return ours;
}

class PrintWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::ensureApplication("bill_tests");
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        layOutFolder(m_folder);
        crea_reportreset(m_folder);
        m_oldCurrent = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_folder;
        report::Printers::clearCurrent();
        report::Printers::clearPageSetups();
        report::Printers::setDialogRunner({});
    }

    void TearDown() override
    {
        m_finestra.reset();
        forms::session().closeAll();
        forms::session().settings() = tbl::Settings{};
        report::Printers::clearCurrent();
        report::Printers::clearPageSetups();
        report::Printers::setDialogRunner({});
        QDir::setCurrent(m_oldCurrent);
    }

    // Opens the bill window with its print hooks, as the program does.
    BillWindow &open()
    {
        m_finestra = std::make_unique<BillWindow>();
        m_finestra->allaFineProgramma = [] {};
        m_panel = installaStampe(*m_finestra);
        EXPECT_TRUE(m_finestra->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_finestra.get(), 3000));
        EXPECT_TRUE(forms::testing::waitFor([&] { return m_finestra->gotFocusCount() >= 1; }));
        return *m_finestra;
    }

    BillWindow &w() { return *m_finestra; }
    PrintPanel &panel() { return *m_panel; }
    tbl::Cursor &cursor(const char *alias) { return forms::session().cursor(QString::fromLatin1(alias)); }

    // Types `text` into a field entered by Tab, then leaves it by Tab.
    void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(forms::testing::waitFor([&] { return field->hasFocus(); })) << field->objectName().toStdString();
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        else
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    void tick(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Ticks or unticks a box by a click, when it is not so already.
    void setTicked(QAbstractButton *b, bool on)
    {
        if (b->isChecked() != on)
            tick(b);
        EXPECT_EQ(b->isChecked(), on) << b->objectName().toStdString();
    }

    // A bill composed through the window's fields, with `bills` bills
    // from 28/04/2012, and "Calcola Rate".
    void composeAndCalculate(const QString &beneficiary, int bills, const QString &pariva = QString())
    {
        BillWindow &win = w();
        typeInto(find<forms::TextBox>(win, "C1/IMP_CIFRE1"), QStringLiteral("1234,50"));
        typeInto(find<forms::TextBox>(win, "C1/SCADENZA1"), QStringLiteral("28/04/2012"));
        typeInto(find<forms::TextBox>(win, "C1/Text2"), QString::number(bills));
        typeInto(find<forms::EditBox>(win, "C1/BENEFICIAR1"), beneficiary);
        typeInto(find<forms::EditBox>(win, "C1/LUOGODATA1"), QStringLiteral("Roma, 15/03/2012"));
        typeInto(find<forms::EditBox>(win, "C1/DOM_IND1"), QStringLiteral("A12"));
        typeInto(find<forms::EditBox>(win, "C1/DEB_NOME1"), QStringLiteral("Mario Rossi"));
        typeInto(find<forms::TextBox>(win, "C1/DEB_CF1"), QStringLiteral("RSSMRA70A01H501U"));
        typeInto(find<forms::TextBox>(win, "C1/txtPariva"), pariva);
        typeInto(find<forms::EditBox>(win, "C1/DEB_IND1"), QStringLiteral("Via Roma 1"));
        typeInto(find<forms::TextBox>(win, "C1/DEB_CAP1"), QStringLiteral("00100"));
        typeInto(find<forms::EditBox>(win, "C1/DEB_CITTA1"), QStringLiteral("Roma"));
        typeInto(find<forms::TextBox>(win, "C1/DEB_PROV1"), QStringLiteral("RM"));
        typeInto(find<forms::EditBox>(win, "C1/DOM_NOME1"), QStringLiteral("Banca Popolare"));
        typeInto(find<forms::TextBox>(win, "C1/txtAbi"), QStringLiteral("05034"));
        typeInto(find<forms::TextBox>(win, "C1/txtCab"), QStringLiteral("03200"));
        typeInto(find<forms::EditBox>(win, "C1/DOM_CITTA1"), QStringLiteral("Piazza Garibaldi 3"));
        click(find<forms::Button>(win, "C1/Command7"));
        ASSERT_EQ(core::globals().clcrt, 1);
        ASSERT_EQ(cursor("scadenze").count(), bills);
    }

    // "Stampa" answered Yes: the panel opens.
    void openPanel()
    {
        forms::testing::MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        click(find<forms::Button>(w(), "C1/Command1"));
        ASSERT_TRUE(panel().aperto());
    }

    // The rows of a table of the folder, read afresh from its file.
    QList<tbl::Record> fileRows(const QString &table) { return bill::testing::fileRows(m_folder, table); }
    text::Value at(const QString &table, const tbl::Record &r, const char *field)
    {
        auto f = tbl::DbfFile::open(QDir(m_folder).filePath(table + QStringLiteral(".dbf")),
                                    {.lock = tbl::LockMode::Shared, .readOnly = true});
        return r.at(f->schema().indexOf(QString::fromLatin1(field)));
    }

    // The printer dialog answered: cancelled, or confirmed on `printer`;
    // m_dialogs counts the dialogs shown.
    void answerDialog(bool accept, const QString &printer = QString())
    {
        report::Printers::setDialogRunner([this, accept, printer](QDialog &d) {
            ++m_dialogs;
            auto *pd = qobject_cast<QPrintDialog *>(&d);
            if (!pd || !accept)
                return int(QDialog::Rejected);
            pd->printer()->setPrinterName(printer);
            return int(QDialog::Accepted);
        });
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_oldCurrent;
    std::unique_ptr<BillWindow> m_finestra;
    PrintPanel *m_panel = nullptr;
    int m_dialogs = 0;
};

} // namespace bill::testing
