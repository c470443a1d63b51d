// The print panel C4 driven through the bill window: "Stampa", the panel's
// controls, "Salva e stampa" on the test CUPS server's PDF queue (skipped,
// with the reason, where there is none), the offsets and their reset.
#include "tests/support/print_window_test_support.h"

#include "core/datamodel.h"
#include "platform/forms/controls.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"

#include <QComboBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>

using bill::testing::PrintWindowTest;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using report::testing::PdfText;
using report::testing::PdfWord;
using text::Decimal;
using text::Value;

using bill::testing::find;
using bill::testing::nonStampare;

namespace {

// Adds to the bill window fixture what these tests check before and after a click: records of the
// `config` table, object positions read from the layout files in m_folder, and the folders where
// the two test queues leave their PDFs. The window, the panel and the tables come from
// PrintWindowTest.
class PrintPanelTest : public PrintWindowTest {
protected:
    // Reads the field by record number, so the caller gives the number itself, such as
    // core::config::kDimensione for the paper option. The stored Decimal is cut to its whole part:
    // 0 is off and 1 is on for that option.
    int configStato(int recno)
    {
        tbl::Cursor &c = cursor("config");
        return int(c.valueAt(recno, c.fieldIndex("stato")).toDecimal().wholePart());
    }
    QString configDescriz(int recno)
    {
        tbl::Cursor &c = cursor("config");
        return c.valueAt(recno, c.fieldIndex("descriz")).toText().trimmed();
    }
    // Writes only `stato` and commits at once. To have an effect on the check box it must run
    // before openPanel(), since the tests rely on the panel taking up the stored option when it
    // opens. `descriz` stays as it was, so a changed text there comes from the panel.
    void setConfig(int recno, int stato)
    {
        tbl::Cursor &c = cursor("config");
        c.setAt(recno, c.fieldIndex("stato"), Decimal(stato));
        c.commit();
    }
    // Reads the layout file again at each call and returns a copy of its positions, so a list
    // taken before a click can be compared with one taken after it. The layout is given by its
    // bare name; m_folder supplies the program folder.
    QList<report::RecordPosition> positions(const char *layout)
    {
        return report::readPositions(report::layoutFileName(m_folder, QString::fromLatin1(layout)));
    }
    // Fills m_pdfDir and m_fileDir, which the searches for finished PDFs depend on. The tests that
    // print for real therefore call it first, before they open the window.
    void requireCups()
    {
        QString why;
        m_pdfDir = bill::testing::cupsPdfDir(&why);
        m_fileDir = qEnvironmentVariable("CAMBIALI_FILE_DIR");
        if (m_pdfDir.isEmpty() || m_fileDir.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    // Chooses a printer of the panel's list by its name.
    void choosePrinter(const QString &name)
    {
        // The list is filled when the panel opens and emptied when it closes, so a printer can be
        // chosen only after openPanel(). findText gives -1 for a name that is not listed, and the
        // assertion then fails before that -1 could clear the selection.
        const int i = find<forms::ComboBox>(w(), "C4/Combo1")->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        find<forms::ComboBox>(w(), "C4/Combo1")->setCurrentIndex(i);
    }
    // The test server's two queues: CambialiPDF (the default) goes through
    // cups-pdf, which redraws the page and keeps no characters; CambialiFile
    // keeps the document as the program sent it, words included.
    QString m_pdfDir, m_fileDir;
};

// Compares record by record in file order, on type and both coordinates, with no tolerance. The
// sizes are compared first because the loop indexes both lists with the same k.
bool same(const QList<report::RecordPosition> &a, const QList<report::RecordPosition> &b)
{
    if (a.size() != b.size())
        return false;
    for (int k = 0; k < a.size(); ++k)
        if (a[k].objtype != b[k].objtype || a[k].vpos != b[k].vpos || a[k].hpos != b[k].hpos)
            return false;
    return true;
}

// Returns the first match on the given page, counted from 1. Without a match it returns a default
// PdfWord, whose page is 0, so callers must check `page` before they trust the coordinates.
PdfWord wordOn(const PdfText &t, int page, const QString &text)
{
    for (const PdfWord &w : t.find(text))
        if (w.page == page)
            return w;
    return {};
}

} // namespace

TEST_F(PrintPanelTest, StampaRefusesWithoutASeriesAndNoLeavesThePanelShut)
{
    auto &win = open();
    MessageScript boxes;
    click(find<forms::Button>(win, "C1/Command1"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Notice);
    // The refusal has an empty title, while the question further down has one. Title, text and
    // kind are compared exactly, line breaks included, so a change of wording in the panel must be
    // made here too.
    EXPECT_EQ(boxes.last().title, "");
    EXPECT_EQ(boxes.last().text, "Attenzione!\nInserire almeno una rata e\npremere 'Calcola Rate'");
    EXPECT_FALSE(panel().aperto());

    // With two instalments calculated the check for a missing series passes, and the same button
    // now reaches the question. The answer must be queued before the click, because the handler
    // asks for it while the click is still running.
    composeAndCalculate("Bianchi", 2);
    boxes.clear();
    boxes.answer(forms::Answer::No);
    click(find<forms::Button>(win, "C1/Command1"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Question);
    EXPECT_EQ(boxes.last().title, "Hai scelto di stampare le cambiali");
    EXPECT_EQ(boxes.last().text, "I dati sono corretti?\nLe opzioni di stampa sono corrette? ");
    EXPECT_EQ(boxes.last().defaultAnswer, forms::Answer::No);
    EXPECT_EQ(boxes.last().icon, forms::MessageIcon::Question);
    EXPECT_FALSE(panel().aperto());
    // The focus is waited for rather than read at once, since Qt moves it through window events
    // that may arrive after the click has returned.
    EXPECT_TRUE(waitFor([&] { return find<forms::TextBox>(win, "C1/Text2")->hasFocus(); }));
}

TEST_F(PrintPanelTest, PanelOpensWithThePaperOptionOfConfigAndItsOffsetPair)
{
    auto &win = open();
    composeAndCalculate("Bianchi", 1);
    // Set before the panel opens, so that it starts with the bill-sized format. This turns round
    // which pair is enabled: Spin3 and Spin4 on, Spin1 and Spin2 off.
    setConfig(core::config::kDimensione, 1);
    openPanel();
    EXPECT_TRUE(find<forms::Container>(win, "Container1")->isVisible());
    auto *c4 = find<forms::Container>(win, "C4");
    for (const char *name : {"Label1", "Combo1", "Check1", "Spin1", "Spin2", "Spin3", "Spin4", "Label2", "Label3",
                             "Command2", "Command3", "Command4", "Command5"})
        EXPECT_NE(c4->findChild<QWidget *>(name), nullptr) << name;
    EXPECT_EQ(find<forms::Button>(w(), "C4/Command5")->text(), "Salva e stampa");
    EXPECT_EQ(find<forms::Button>(w(), "C4/Command3")->text(), "Resetta margini iniziali");
    EXPECT_EQ(find<forms::Button>(w(), "C4/Command4")->text(), "Imposta pagina");
    EXPECT_EQ(find<forms::Button>(w(), "C4/Command2")->text(), "Indietro");
    EXPECT_FALSE(find<forms::ComboBox>(w(), "C4/Combo1")->isEditable());

    // The option on: record 11 written back, the bill-sized pair enabled.
    EXPECT_TRUE(find<forms::CheckBox>(w(), "C4/Check1")->isChecked());
    EXPECT_EQ(configStato(core::config::kDimensione), 1);
    // setConfig wrote only `stato`, so this text does not come from the test. It shows that
    // opening the panel writes the whole option back, text and number. Turning the option off
    // empties the text again.
    EXPECT_EQ(configDescriz(core::config::kDimensione), "Cx");
    EXPECT_TRUE(find<forms::Spinner>(w(), "C4/Spin3")->isEnabled());
    EXPECT_TRUE(find<QLabel>(w(), "C4/Label3")->isEnabled());
    EXPECT_FALSE(find<forms::Spinner>(w(), "C4/Spin1")->isEnabled());
    EXPECT_FALSE(find<QLabel>(w(), "C4/Label2")->isEnabled());

    // The picture is saved only when the variable names a folder; the test's result does not
    // depend on it.
    const QString pictures = qEnvironmentVariable("CAMBIALI_PICTURES_DIR");
    if (!pictures.isEmpty())
        win.grab().save(QDir(pictures).filePath("pannello_stampa.png"));

    // A click turns it off: stored at once, the other pair enabled, values kept.
    find<forms::Spinner>(w(), "C4/Spin3")->setValue(7);
    // The 7 typed just before belongs to the pair that this click disables. It must still be there
    // afterwards, because a disabled pair keeps its offsets, both through the change of format and
    // through "Indietro".
    tick(find<forms::CheckBox>(w(), "C4/Check1"));
    EXPECT_FALSE(find<forms::CheckBox>(w(), "C4/Check1")->isChecked());
    EXPECT_EQ(configStato(core::config::kDimensione), 0);
    EXPECT_EQ(configDescriz(core::config::kDimensione), "");
    EXPECT_TRUE(find<forms::Spinner>(w(), "C4/Spin1")->isEnabled());
    EXPECT_TRUE(find<forms::Spinner>(w(), "C4/Spin2")->isEnabled());
    EXPECT_FALSE(find<forms::Spinner>(w(), "C4/Spin4")->isEnabled());
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin3")->value(), 7);

    // Ranges, also when typed.
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin1")->typedLow(), -400);
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin2")->typedHigh(), 400);
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin3")->typedLow(), -50);
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin4")->typedHigh(), 50);

    // "Indietro": list emptied, panel and backdrop hidden, offsets kept.
    click(find<forms::Button>(w(), "C4/Command2"));
    EXPECT_FALSE(panel().aperto());
    EXPECT_TRUE(find<forms::Container>(win, "Container1")->isHidden());
    // An empty list is the sign of a closed panel. The printers are listed afresh at the next
    // opening, so an index into the list must not be carried from one opening to another.
    EXPECT_EQ(find<forms::ComboBox>(w(), "C4/Combo1")->count(), 0);
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin3")->value(), 7);
    EXPECT_TRUE(waitFor([&] { return find<forms::TextBox>(win, "C1/Text2")->hasFocus(); }));
}

TEST_F(PrintPanelTest, RefusalsBeforeAnythingIsWritten)
{
    auto &win = open();
    composeAndCalculate("Bianchi", 2);
    // Archiving is on so that the empty archive checked after each refusal means something: with
    // it off, the archive would stay empty even if the run had gone on.
    setTicked(find<forms::CheckBox>(win, "C1/Check3"), true);   // archive
    ASSERT_TRUE(find<forms::CheckBox>(win, "C1/Check3")->isChecked());
    openPanel();
    // The 4 serves as a marker. A run that reaches the offsets sets the spinners of its pair to 0,
    // so finding 4 again after a refusal shows that it stopped earlier.
    find<forms::Spinner>(w(), "C4/Spin1")->setValue(4);

    // No printer chosen.
    find<forms::ComboBox>(w(), "C4/Combo1")->setCurrentIndex(-1);
    MessageScript boxes;
    click(find<forms::Button>(w(), "C4/Command5"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Attenzione!");
    EXPECT_TRUE(boxes.last().text.startsWith("Nessuna stampante scelta.")) << boxes.last().text.toStdString();
    EXPECT_TRUE(panel().aperto());
    // The print rows are the first thing the run writes. No record in `stacambiale` therefore
    // means that the refusal came before the archive, the blanking and the offsets as well.
    EXPECT_EQ(cursor("stacambiale").recordCount(), 0);
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin1")->value(), 4);

    // A printer that is not installed.
    find<forms::ComboBox>(w(), "C4/Combo1")->addItem("Stampante che non esiste");
    // The name was added only to the list on screen, as its last entry, so it can be selected
    // although the system has no such printer. The refusal must come from the check against the
    // installed printers, not from an empty choice.
    find<forms::ComboBox>(w(), "C4/Combo1")->setCurrentIndex(find<forms::ComboBox>(w(), "C4/Combo1")->count() - 1);
    boxes.clear();
    click(find<forms::Button>(w(), "C4/Command5"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("non è installata")) << boxes.last().text.toStdString();
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());

    // A layout of the pair missing, with a real printer chosen.
    if (!report::Printers::installed().isEmpty()) {
        // Entry 0 is a really installed printer, so the checks on the printer pass and the missing
        // layout is the one to be reported. On a machine without printers this part is left out,
        // because the run could not get that far.
        find<forms::ComboBox>(w(), "C4/Combo1")->setCurrentIndex(0);
        // This series has no VAT number and would print with cambialecxsx, yet removing its
        // companion is enough for a refusal. Both layouts of a pair are needed, since the offsets
        // are applied to both whichever one prints.
        ASSERT_TRUE(QFile::remove(report::layoutFileName(m_folder, "cambialecxsxiva")));
        boxes.clear();
        click(find<forms::Button>(w(), "C4/Command5"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains("cambialecxsxiva")) << boxes.last().text.toStdString();
        EXPECT_TRUE(fileRows("archbendeb").isEmpty());
        EXPECT_EQ(cursor("stacambiale").recordCount(), 0);
        EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin1")->value(), 4);
    }
}

TEST_F(PrintPanelTest, ResetAfterTypedUnprintedOffsets)
{
    auto &win = open();
    composeAndCalculate("Bianchi", 1);
    // The layouts carry an earlier calibration.
    bill::sposta_report(m_folder, bill::coppiaLayout(false), 3, 3);
    // The argument of coppiaLayout picks the pair: false the A4 layouts, true the bill-sized ones.
    // Both start displaced on disk, by amounts other than those typed below, so a reset that
    // merely subtracted the spinner values would not bring them back.
    bill::sposta_report(m_folder, bill::coppiaLayout(true), -2, 1);
    openPanel();
    find<forms::Spinner>(w(), "C4/Spin1")->setValue(5);
    find<forms::Spinner>(w(), "C4/Spin2")->setValue(-6);
    find<forms::Spinner>(w(), "C4/Spin3")->setValue(8);
    find<forms::Spinner>(w(), "C4/Spin4")->setValue(-9);

    // No: nothing happens.
    MessageScript boxes;
    boxes.answer(forms::Answer::No);
    click(find<forms::Button>(w(), "C4/Command3"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Reset margini di stampa");
    EXPECT_EQ(boxes.last().text, "Questa opzione resetta i margini di stampa\nSi vuole procedere?");
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin1")->value(), 5);

    // The script is not cleared between the two clicks, so its count goes on. The first question
    // and this one make the 2 expected further down; a notice after a successful reset would make
    // it 3.
    boxes.answer(forms::Answer::Yes);
    click(find<forms::Button>(w(), "C4/Command3"));
    for (forms::Spinner *s : {find<forms::Spinner>(w(), "C4/Spin1"), find<forms::Spinner>(w(), "C4/Spin2"), find<forms::Spinner>(w(), "C4/Spin3"), find<forms::Spinner>(w(), "C4/Spin4")})
        EXPECT_EQ(s->value(), 0) << s->objectName().toStdString();
    // Every record of the four layouts back at its snapshot row.
    tbl::Cursor &snap = forms::session().open("reportreset", "snap", tbl::OpenMode::Shared);
    // The counter runs on across all the layouts and does not restart at 1 for each. The snapshot
    // holds their records one after the other, in the order of layoutCalibrati(): if the first
    // layout had 40 records, the second would begin at row 41.
    int row = 1;
    for (const bill::LayoutChiave &lk : bill::layoutCalibrati()) {
        for (const report::RecordPosition &p : positions(lk.layout.toLatin1().constData())) {
            snap.go(row++);
            // Compares the key of the row with the layout being read. If a layout had one record
            // more or less than its snapshot, the rows would slip into the next layout's and this
            // would show it, even where the coordinates happened to agree.
            EXPECT_EQ(snap.get("nmf").toText().trimmed(), lk.chiave);
            EXPECT_EQ(p.vpos, snap.get("vpos").toDecimal());
            EXPECT_EQ(p.hpos, snap.get("hpos").toDecimal());
        }
    }
    forms::session().close("snap");
    // With the test's own alias closed, the table must not be open any more. That shows the
    // panel's reset closed what it had opened, and it clears the way for the exclusive use below.
    EXPECT_FALSE(forms::session().isOpen("reportreset"));
    EXPECT_TRUE(panel().aperto());
    EXPECT_EQ(boxes.count(), 2);   // no notice after a reset that worked

    // An empty snapshot resets nothing, and says so.
    {
        tbl::Cursor &t = forms::session().open("reportreset", "reportreset", tbl::OpenMode::Exclusive);
        t.setBuffering(tbl::Buffering::None);
        t.zap();
        forms::session().close("reportreset");
    }
    bill::sposta_report(m_folder, bill::coppiaLayout(true), 1, 1);
    // Read after the layouts were moved by 1 mm, so the positions differ from a reset state.
    // Finding the same ones after the click proves that an empty snapshot leaves the files alone
    // and does not write half a reset.
    const auto moved = positions("cambialecx");
    boxes.clear();
    boxes.answer(forms::Answer::Yes);
    click(find<forms::Button>(w(), "C4/Command3"));
    // The question and then the notice: the user answers Yes first, and only then is the empty
    // snapshot found and told.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().text.contains("non sono stati toccati")) << boxes.last().text.toStdString();
    EXPECT_TRUE(same(positions("cambialecx"), moved));
    (void)win;
}

// ------------------------------------------------------ printing for real

TEST_F(PrintPanelTest, SalvaEStampaPrintsArchivesAndBlanksEndToEnd)
{
    requireCups();
    auto &win = open();
    // The token is the beneficiary's name and differs from run to run. It finds this test's own
    // PDF among those already in the queue's folder, and it is compared with the archived name as
    // well.
    const QString token = bill::testing::uniqueToken("Bianchi");
    composeAndCalculate(token, 3);
    setTicked(find<forms::CheckBox>(win, "C1/Check1"), true);
    setTicked(find<forms::CheckBox>(win, "C1/Check3"), true);
    click(find<forms::Button>(win, "C1/Command11"));   // the "Non stampare" boxes
    setTicked(nonStampare(win, bill::NoDebNome), true);
    ASSERT_TRUE(nonStampare(win, bill::NoDebNome)->isChecked());
    // Offsets typed for the other paper format are not applied.
    openPanel();
    // Check1 is off, so this 5 belongs to the pair that is not printed. After the run it must
    // still be 5, and cambialecx must not have moved: the run touches the offsets and layouts of
    // the chosen format only.
    find<forms::Spinner>(w(), "C4/Spin3")->setValue(5);
    EXPECT_FALSE(find<forms::CheckBox>(w(), "C4/Check1")->isChecked());
    EXPECT_EQ(find<forms::ComboBox>(w(), "C4/Combo1")->currentText(), report::Printers::systemDefault());
    EXPECT_EQ(find<forms::ComboBox>(w(), "C4/Combo1")->count(), report::Printers::installed().size());
    for (int i = 0; i < find<forms::ComboBox>(w(), "C4/Combo1")->count(); ++i)
        EXPECT_EQ(find<forms::ComboBox>(w(), "C4/Combo1")->itemText(i), report::Printers::installed().at(i));
    const auto cxBefore = positions("cambialecx");
    choosePrinter("CambialiFile");

    click(find<forms::Button>(w(), "C4/Command5"));

    // The panel closed, the printer current, the layout of the A4 format.
    EXPECT_FALSE(panel().aperto());
    EXPECT_TRUE(find<forms::Container>(win, "Container1")->isHidden());
    EXPECT_EQ(find<forms::ComboBox>(w(), "C4/Combo1")->count(), 0);
    EXPECT_EQ(report::Printers::current(), "CambialiFile");
    EXPECT_EQ(panel().ultimoLayout(), "cambialecxsx");
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin3")->value(), 5);
    EXPECT_TRUE(same(positions("cambialecx"), cxBefore));

    // The archive: one header and three bills, one timestamp.
    const QDateTime ts = panel().ultimaStampa().timestamp;
    const QString H = "archbendeb", B = "archcambiali";
    const QList<tbl::Record> headers = fileRows(H);
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(at(H, headers[0], "codicecamb").toDateTime(), ts);
    EXPECT_EQ(at(H, headers[0], "beneficiar").toText(), token);
    // The name is in the archive although "Non stampare" is ticked for it. The order of the run
    // makes this so: the rows are archived first and blanked afterwards, and the other way round
    // the archive would lose the name.
    EXPECT_EQ(at(H, headers[0], "deb_nome").toText(), "Mario Rossi");
    EXPECT_EQ(at(H, headers[0], "dom_ind").toText(), "A12");
    EXPECT_EQ(at(H, headers[0], "dataemis").toDate(), QDate(2012, 3, 15));
    const QList<tbl::Record> bills = fileRows(B);
    ASSERT_EQ(bills.size(), 3);
    tbl::Cursor &series = cursor("scadenze");
    QList<QDate> due;
    // The due dates are taken from the calculated series instead of being written out here.
    // Records count from 1 and the list from 0, so bill n is compared with due[n - 1].
    for (int n = 1; n <= 3; ++n)
        due.append(series.valueAt(n, series.fieldIndex("data_scad")).toDate());
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const tbl::Record &b = bills[n - 1];
        // The header keeps the plain "A12", while each bill adds its number and the total: "A12
        // 1/3", "A12 2/3", "A12 3/3".
        EXPECT_EQ(at(B, b, "dom_ind").toText(), QStringLiteral("A12 %1/3").arg(n));
        EXPECT_EQ(at(B, b, "codicecamb").toDateTime(), ts);
        EXPECT_EQ(at(B, b, "beneficiar").toText(), token);
        EXPECT_EQ(at(B, b, "deb_nome").toText(), "Mario Rossi");
        EXPECT_EQ(at(B, b, "scadenza").toDate(), due[n - 1]);
        EXPECT_EQ(at(B, b, "imp_cifre").toDecimal(), *Decimal::parse("1234.50"));
        EXPECT_EQ(at(B, b, "nr_record").toDecimal(), Decimal(n));
        EXPECT_FALSE(at(B, b, "incasso").toBool());
    }
    // The printed rows are blanked.
    tbl::Cursor &print = cursor("stacambiale");
    // Blanking empties the field and keeps the rows. Were they deleted, the print would have no
    // bills left to go through.
    ASSERT_EQ(print.recordCount(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(print.valueAt(n, print.fieldIndex("deb_nome")).toText(), "");

    // The PDF: three pages, each bill's due date and amount in words where
    // the layout puts them, no debtor's name.
    const QStringList pdfs = bill::testing::waitForPdfs(m_fileDir, token, 1);
    ASSERT_EQ(pdfs.size(), 1);
    const PdfText t = report::testing::readPdfText(pdfs[0]);
    ASSERT_EQ(t.pages.size(), 3);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const PdfWord date = wordOn(t, n, due[n - 1].toString("dd/MM/yyyy"));
        EXPECT_EQ(date.page, n);
        // The date has to lie within a strip between 123 and 157 mm from the left edge, so its
        // exact place in there is free. The top is checked against 14 mm with 2 mm of play for the
        // font's measures.
        EXPECT_GE(date.leftMm(), 123);
        EXPECT_LE(date.rightMm(), 157);
        EXPECT_NEAR(date.topMm(), 14, 2);
        // The amount 1234.50 in words: the whole part spelled out, the cents as figures after the
        // slash, then dashes. The dashes are part of the word searched for, so a different number
        // of them would not be found.
        const PdfWord words = wordOn(t, n, "MILLEDUECENTOTRENTAQUATTRO/50-----------");
        EXPECT_EQ(words.page, n);
        EXPECT_NEAR(words.leftMm(), 68, 1.5);
        EXPECT_NEAR(words.topMm(), 36.5, 2);
        EXPECT_FALSE(wordOn(t, n, QStringLiteral("%1/3").arg(n)).page == 0);
        EXPECT_TRUE(t.pageText(n).indexOf("Mario") < 0);
    }
    EXPECT_NEAR(t.pages[0].height / report::testing::PointsPerMm, 297, 1);
}

TEST_F(PrintPanelTest, OffsetsOfTwoAndMinusThreeAreAppliedAndZeroed)
{
    requireCups();
    auto &win = open();
    const QString token = bill::testing::uniqueToken("Margini");
    composeAndCalculate(token, 1);
    const auto sx = positions("cambialecxsx"), sxiva = positions("cambialecxsxiva"), cx = positions("cambialecx"),
               cxiva = positions("cambialecxiva");
    // Typed, then "Indietro": kept for the next print while the window is open.
    openPanel();
    find<forms::Spinner>(w(), "C4/Spin1")->setValue(2);
    find<forms::Spinner>(w(), "C4/Spin2")->setValue(-3);
    click(find<forms::Button>(w(), "C4/Command2"));
    openPanel();
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin1")->value(), 2);
    choosePrinter("CambialiFile");
    click(find<forms::Button>(w(), "C4/Command5"));
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin1")->value(), 0);
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin2")->value(), 0);
    for (const auto &[name, start] : {std::pair{"cambialecxsx", sx}, std::pair{"cambialecxsxiva", sxiva}}) {
        SCOPED_TRACE(name);
        const auto now = positions(name);
        ASSERT_EQ(now.size(), start.size());
        // 2 mm to the right add 800 to `hpos`, so a millimetre is 400 units. The horizontal offset
        // is checked on record 0 alone, which carries it for the whole layout.
        EXPECT_EQ(now[0].hpos, start[0].hpos + Decimal(800));
        // The vertical offset goes into each printed object instead: -3 mm gives -3 x 400 = -1200.
        // Records that are not printed objects keep their `vpos`, which is why the type decides
        // here and why the loop starts at 1.
        for (int k = 1; k < now.size(); ++k)
            EXPECT_EQ(now[k].vpos, report::isPrintedObject(start[k].objtype) ? start[k].vpos - Decimal(1200) : start[k].vpos);
    }
    EXPECT_TRUE(same(positions("cambialecx"), cx));
    EXPECT_TRUE(same(positions("cambialecxiva"), cxiva));

    // Printed with the new positions: the amount 2 mm right, 3 mm up.
    const QStringList pdfs = bill::testing::waitForPdfs(m_fileDir, token, 1);
    ASSERT_EQ(pdfs.size(), 1);
    const PdfText t = report::testing::readPdfText(pdfs[0]);
    const PdfWord amount = wordOn(t, 1, "1.234,50");
    // Without offsets the amount ends at 204 mm and begins 14 mm from the top. With them it should
    // end near 206 and begin near 11, which shows that the layouts were moved before the print and
    // not after it.
    EXPECT_NEAR(amount.rightMm(), 204 + 2, 1.5);
    EXPECT_NEAR(amount.topMm(), 14 - 3, 2);

    // A second print with 1 mm more adds up; "Imposta pagina" carries into it.
    MessageScript boxes;
    openPanel();
    find<forms::Spinner>(w(), "C4/Spin1")->setValue(1);
    // The runner stands in for showing the dialog, which would otherwise wait for a user. It must
    // return Accepted, or "Imposta pagina" would count as cancelled and no page setup would be
    // kept.
    report::Printers::setDialogRunner([](QDialog &d) {
        auto *setup = qobject_cast<QPageSetupDialog *>(&d);
        if (setup)
            setup->printer()->setPageOrientation(QPageLayout::Portrait);
        return int(QDialog::Accepted);
    });
    choosePrinter("CambialiFile");
    click(find<forms::Button>(w(), "C4/Command4"));
    // A page setup is kept per printer and per layout. One visit to the dialog stores it for both
    // layouts of the chosen format, and cambialecx, of the other format, stays without one.
    EXPECT_TRUE(report::Printers::pageSetupOf("CambialiFile", "cambialecxsx").has_value());
    EXPECT_TRUE(report::Printers::pageSetupOf("CambialiFile", "cambialecxsxiva").has_value());
    EXPECT_FALSE(report::Printers::pageSetupOf("CambialiFile", "cambialecx").has_value());
    click(find<forms::Button>(w(), "C4/Command5"));
    // The offsets add up in the file: 800 from the first print and 400 for the 1 mm of this one
    // make 1200. This is why the spinners go back to 0 after a print; left at 2, the same offset
    // would be applied again.
    EXPECT_EQ(positions("cambialecxsx")[0].hpos, sx[0].hpos + Decimal(1200));
    EXPECT_EQ(positions("cambialecxsxiva")[0].hpos, sxiva[0].hpos + Decimal(1200));
    EXPECT_EQ(boxes.errorCount(), 0);
    (void)win;
}

TEST_F(PrintPanelTest, AQueueThatRefusesJobsStopsTheRunBeforeTheArchive)
{
    requireCups();
    const QString refusing = qEnvironmentVariable("CAMBIALI_REFUSING_QUEUE");
    if (refusing.isEmpty())
        GTEST_SKIP() << "nessuna coda che rifiuta le stampe (scripts/cups.sh)";
    auto &win = open();
    composeAndCalculate(bill::testing::uniqueToken("Rifiuto"), 2);
    setTicked(find<forms::CheckBox>(win, "C1/Check3"), true);   // archive
    openPanel();
    find<forms::Spinner>(w(), "C4/Spin1")->setValue(3);
    const auto sx = positions("cambialecxsx");
    choosePrinter(refusing);
    MessageScript boxes;
    // The printer is installed and both layouts are there, so the run gets as far as asking the
    // queue. The refusal still comes before any writing, and the checks below go through archive,
    // print rows, spinner and layout one by one.
    click(find<forms::Button>(w(), "C4/Command5"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Attenzione!");
    EXPECT_TRUE(boxes.last().text.contains(refusing)) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains("non accetta stampe")) << boxes.last().text.toStdString();
    // Nothing archived, moved or printed; the panel stays open for another choice.
    EXPECT_TRUE(panel().aperto());
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());
    EXPECT_TRUE(fileRows("archcambiali").isEmpty());
    EXPECT_EQ(cursor("stacambiale").recordCount(), 0);
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin1")->value(), 3);
    EXPECT_TRUE(same(positions("cambialecxsx"), sx));
}

TEST_F(PrintPanelTest, PageSetupOfTheBillFormKeepsItsPaperAndLeavesThePlanOnA4)
{
    requireCups();
    auto &win = open();
    const QString token = bill::testing::uniqueToken("Pagina");
    composeAndCalculate(token, 2);
    setConfig(core::config::kDimensione, 1);
    openPanel();
    ASSERT_TRUE(find<forms::CheckBox>(w(), "C4/Check1")->isChecked());
    choosePrinter("CambialiFile");
    QSizeF openedOn;
    int shown = 0;
    report::Printers::setDialogRunner([&](QDialog &d) {
        auto *setup = qobject_cast<QPageSetupDialog *>(&d);
        if (!setup)
            return int(QDialog::Rejected);
        ++shown;
        // The size is read before the dialog runs, so it is the paper the panel opened it with and
        // not something chosen in it.
        openedOn = setup->printer()->pageLayout().fullRect(QPageLayout::Millimeter).size();
        // OK with nothing changed: the dialog itself hands back what it shows.
        QTimer::singleShot(0, &d, &QDialog::accept);
        return d.exec();
    });
    click(find<forms::Button>(w(), "C4/Command4"));
    ASSERT_EQ(shown, 1);
    EXPECT_NEAR(openedOn.width(), 210, 1);
    EXPECT_NEAR(openedOn.height(), 100, 1);
    for (const char *layout : {"cambialecx", "cambialecxiva"}) {
        const auto kept = report::Printers::pageSetupOf("CambialiFile", layout);
        ASSERT_TRUE(kept.has_value()) << layout;
        EXPECT_NEAR(kept->fullRect(QPageLayout::Millimeter).width(), 210, 1) << layout;
        EXPECT_NEAR(kept->fullRect(QPageLayout::Millimeter).height(), 100, 1) << layout;
    }
    EXPECT_FALSE(report::Printers::pageSetupOf("CambialiFile", "cambialecxsx").has_value());
    // The plan printed on the same printer keeps its A4.
    for (const char *layout : {"pianoammort02", "cambialecxsx"}) {
        // A new printer object is set up as another print on the same queue would do it. If the
        // 210 x 100 mm kept for the bills were stored for the printer as a whole, these A4 layouts
        // would come out 100 mm high.
        QPrinter other(QPrinter::HighResolution);
        other.setPrinterName("CambialiFile");
        report::setupPrinter(other, report::readLayout(report::layoutFileName(m_folder, layout)), "CambialiFile");
        EXPECT_NEAR(other.pageLayout().fullRect(QPageLayout::Millimeter).width(), 210, 1) << layout;
        EXPECT_NEAR(other.pageLayout().fullRect(QPageLayout::Millimeter).height(), 297, 1) << layout;
    }

    // The bills print on their own paper.
    click(find<forms::Button>(w(), "C4/Command5"));
    EXPECT_EQ(panel().ultimoLayout(), "cambialecx");
    const QStringList pdfs = bill::testing::waitForPdfs(m_fileDir, token, 1);
    ASSERT_EQ(pdfs.size(), 1);
    const PdfText t = report::testing::readPdfText(pdfs[0]);
    ASSERT_EQ(t.pages.size(), 2);
    for (const auto &page : t.pages) {
        EXPECT_NEAR(page.width / report::testing::PointsPerMm, 210, 1);
        EXPECT_NEAR(page.height / report::testing::PointsPerMm, 100, 1);
    }
    (void)win;
}

TEST_F(PrintPanelTest, OffsetsThatPushTheBillOffTheSheetAskFirst)
{
    requireCups();
    auto &win = open();
    composeAndCalculate(bill::testing::uniqueToken("Fuori"), 1);
    setTicked(find<forms::CheckBox>(win, "C1/Check3"), true);   // archive
    const auto sx = positions("cambialecxsx");
    // "Salva e stampa" with the offsets (mm) typed now; the boxes it showed.
    auto print = [&](int h, int v, forms::Answer answer) {
        // The panel stays open after a "No" and closes after a print, so it is opened only when
        // needed. Printer and offsets are set anew each time, because closing empties the list and
        // a print sets the spinners to 0.
        if (!panel().aperto())
            openPanel();
        choosePrinter("CambialiFile");
        find<forms::Spinner>(w(), "C4/Spin1")->setValue(h);
        find<forms::Spinner>(w(), "C4/Spin2")->setValue(v);
        MessageScript boxes;
        boxes.answer(answer);
        click(find<forms::Button>(w(), "C4/Command5"));
        return boxes.messages();
    };
    // The amount ends about 6 mm from the right edge: 10 mm more cuts it.
    auto shown = print(10, 0, forms::Answer::No);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, forms::Message::Kind::Question);
    EXPECT_EQ(shown[0].title, "Attenzione!");
    EXPECT_TRUE(shown[0].text.contains("esce dal foglio")) << shown[0].text.toStdString();
    // No: nothing archived, moved or printed.
    EXPECT_TRUE(panel().aperto());
    EXPECT_TRUE(fileRows("archbendeb").isEmpty());
    EXPECT_TRUE(same(positions("cambialecxsx"), sx));
    EXPECT_EQ(find<forms::Spinner>(w(), "C4/Spin1")->value(), 10);

    // Offsets that keep everything on the sheet print without a word, up or left too.
    for (const auto &[h, v] : {std::pair{5, 0}, std::pair{-5, -3}}) {
        // The No is queued only in case a question comes: it would then stop the run and leave the
        // panel open. The first print brings the amount's end to about 209 mm of 210, the second
        // takes the 5 mm back and moves everything 3 mm up.
        EXPECT_TRUE(print(h, v, forms::Answer::No).isEmpty()) << h << " " << v;
        EXPECT_FALSE(panel().aperto());
    }
    // The layout keeps what was applied: 20 mm up now pushes its top off; Yes prints.
    shown = print(0, -20, forms::Answer::Yes);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Attenzione!");
    EXPECT_FALSE(panel().aperto());
    // Each printed series adds one header: the two silent prints and the one answered Yes make
    // three. The first attempt, answered No, added none.
    EXPECT_EQ(fileRows("archbendeb").size(), 3);
}

TEST_F(PrintPanelTest, TenCharacterVatNumberPrintsTheVatLayout)
{
    requireCups();
    auto &win = open();
    const QString token = bill::testing::uniqueToken("Iva");
    // The third argument is the debtor's VAT number. It makes the run print cambialecxiva, while
    // Check1 decides only which pair that layout is taken from.
    composeAndCalculate(token, 2, "1234567890");
    setConfig(core::config::kDimensione, 1);
    openPanel();
    ASSERT_TRUE(find<forms::CheckBox>(w(), "C4/Check1")->isChecked());
    EXPECT_EQ(find<forms::ComboBox>(w(), "C4/Combo1")->currentText(), "CambialiPDF");   // the system's default
    click(find<forms::Button>(w(), "C4/Command5"));
    EXPECT_EQ(panel().ultimoLayout(), "cambialecxiva");
    // cups-pdf names its file after the job's title, "Cambiali" and the run's timestamp (a
    // facsimile of another test printed in the same second is "Faxsimile_...").
    const QString stamp = panel().ultimaStampa().timestamp.toString("yyyyMMdd_HHmmss");
    QString pdf;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QString &f : QDir(m_pdfDir).entryList({"Cambiali_" + stamp + "*.pdf"}, QDir::Files)) {
                const PdfText t = report::testing::readPdfText(QDir(m_pdfDir).filePath(f));
                // A file may appear in the folder before it is complete. It is taken only when it
                // can be read and has both pages; until then the search is repeated, for up to a
                // minute.
                if (t.ok && t.pages.size() == 2)
                    pdf = QDir(m_pdfDir).filePath(f);
            }
            return !pdf.isEmpty();
        },
        60000));
    // Two bill-sized pages.
    const PdfText t = report::testing::readPdfText(pdf);
    EXPECT_NEAR(t.pages[0].width / report::testing::PointsPerMm, 210, 1);
    EXPECT_NEAR(t.pages[0].height / report::testing::PointsPerMm, 100, 1);
    // The VAT number printed (the archived bills keep it too).
    const QList<tbl::Record> bills = fileRows("archcambiali");
    ASSERT_EQ(bills.size(), 2);
    EXPECT_EQ(at("archcambiali", bills[0], "pariva").toText(), "1234567890");
    EXPECT_EQ(cursor("stacambiale").valueAt(1, cursor("stacambiale").fieldIndex("pariva")).toText(), "1234567890");
    (void)win;
}

// A job the printer refuses only once it is sent, after the series went into
// the archive: the notice says the series is archived and not printed, and
// the archive holds it once. With archiving off the same refusal is the
// report engine's error, with nothing said of an archive.
TEST_F(PrintPanelTest, AJobRefusedAfterTheArchiveSaysTheSeriesIsArchivedAndNotPrinted)
{
    requireCups();
    // This queue passes the checks made beforehand and refuses the job itself, unlike the one that
    // takes no jobs at all. Only so does the run get past the archive before it fails.
    bill::testing::CodaCheRifiutaIlLavoro coda("CambialiNegata");
    if (coda.name().isEmpty())
        GTEST_SKIP() << coda.why().toStdString();
    auto &win = open();
    composeAndCalculate(bill::testing::uniqueToken("Negata"), 2);
    setTicked(find<forms::CheckBox>(win, "C1/Check3"), true);   // archive
    openPanel();
    choosePrinter(coda.name());
    MessageScript boxes;
    click(find<forms::Button>(w(), "C4/Command5"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, forms::Message::Kind::Notice);
    EXPECT_EQ(boxes.last().title, "Attenzione!");
    EXPECT_TRUE(boxes.last().text.startsWith("La serie è stata archiviata ma non stampata:\n")) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(coda.name())) << boxes.last().text.toStdString();
    // ... and how to print it again without a second copy in the archive.
    EXPECT_TRUE(boxes.last().text.contains("\"Archivia cambiali in stampa\"")) << boxes.last().text.toStdString();
    EXPECT_TRUE(panel().aperto());
    // The result of the run keeps that the series was archived although the print failed. The
    // notice depends on this: it must warn that a second attempt with archiving on would store the
    // series twice.
    EXPECT_TRUE(panel().ultimaStampa().archiviata);
    EXPECT_EQ(fileRows("archbendeb").size(), 1);
    EXPECT_EQ(fileRows("archcambiali").size(), 2);

    setTicked(find<forms::CheckBox>(win, "C1/Check3"), false);
    boxes.clear();
    // The panel was left open with the printer still chosen, so the button can be pressed again
    // straight away. With archiving off the failure counts as an error and not as a notice, and
    // the archive keeps its one header and two bills.
    click(find<forms::Button>(w(), "C4/Command5"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.errorCount(), 1);
    EXPECT_FALSE(boxes.last().text.contains("archiviata")) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(coda.name())) << boxes.last().text.toStdString();
    EXPECT_EQ(fileRows("archbendeb").size(), 1);
    EXPECT_EQ(fileRows("archcambiali").size(), 2);
}
