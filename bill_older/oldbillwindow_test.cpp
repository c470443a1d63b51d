// The older bill window driven offscreen through its controls: the amount
// field and its refusals, "Calcola Rate", the quick plan, the print panel's
// refusal and "Esci" with its backup, and a restart on the same folder.
#include "bill_older/oldbillwindow.h"

#include "tests/support/print_test_support.h"
#include "tests/support/vecchia_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

CAMBIALI_TEST_APPLICATION("bill_older_tests");

namespace {

using bill::testing::find;
using text::Decimal;
namespace t = core::tabelle;
namespace f = core::campi;

class OldBill : public bill_older::testing::FinestraVecchiaTest {
protected:
    bill_older::OldBillWindow &open()
    {
        w = std::make_unique<bill_older::OldBillWindow>();
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), 3000));
        return *w;
    }
    tbl::Cursor &cursor(const QString &alias) { return forms::session().cursor(alias); }
    QString shot(const QString &name)
    {
        // Saved only where CAMBIALI_SCREENSHOT_DIR names a folder to look at them in.
        const QString dir = qEnvironmentVariable("CAMBIALI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return {};
        const QString path = QDir(dir).filePath(name);
        w->grab().save(path);
        return path;
    }
};

TEST_F(OldBill, CampoImportoParoleERifiuti)
{
    open();
    const struct {
        const char *typed;
        const char *parole;    // words field afterwards
        const char *titolo;    // refusal title, "" when accepted
    } casi[] = {
        {"180", "CENTOTTANTA/00-----------", ""},
        {"21000", "VENTUNOMILA/00-----------", ""},
        {"100000,50", "CENTOMILA/50-----------", ""},
        {"0,99", "CENTOMILA/50-----------", "Valore troppo piccolo"},
        {"100001", "CENTOMILA/50-----------", "Valore troppo grande"},
    };
    for (const auto &c : casi) {
        forms::testing::MessageScript boxes;
        typeAndLeave("C1/IMP_CIFRE1", QString::fromLatin1(c.typed));
        EXPECT_EQ(ctl<forms::EditBox>("C1/IMP_LETT1")->toPlainText(), QString::fromLatin1(c.parole)) << c.typed;
        if (*c.titolo) {
            ASSERT_EQ(boxes.count(), 1) << c.typed;
            EXPECT_EQ(boxes.last().title, QString::fromLatin1(c.titolo));
            EXPECT_EQ(w->nerr, 1);
            EXPECT_TRUE(ctl("C1/IMP_CIFRE1")->value().toDecimal().isZero());
        } else {
            EXPECT_EQ(boxes.count(), 0) << c.typed;
        }
    }
    // After a refusal the mark stays: the next arrival in the words field,
    // with an amount now accepted, sends the focus back to the amount and
    // clears it; a later arrival stays there.
    ASSERT_EQ(w->nerr, 1);
    typeAndLeave("C1/IMP_CIFRE1", QStringLiteral("500"));
    EXPECT_EQ(ctl<forms::EditBox>("C1/IMP_LETT1")->toPlainText(), QStringLiteral("CINQUECENTO/00-----------"));
    ctl<forms::EditBox>("C1/IMP_LETT1")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w->nerr, 0);
    EXPECT_TRUE(ctl("C1/IMP_CIFRE1")->hasFocus());
    typeAndLeave("C1/IMP_CIFRE1", QStringLiteral("500"));
    ctl<forms::EditBox>("C1/IMP_LETT1")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ctl<forms::EditBox>("C1/IMP_LETT1")->hasFocus());
}

// Amounts as Italian users write them: thousands points skipped, the comma
// and the keypad's decimal key to the decimals; too large for the field,
// refused with a notice next to it.
TEST_F(OldBill, ImportiConIlPuntoDelleMigliaia)
{
    open();
    forms::testing::MessageScript boxes;
    typeAndLeave("C1/IMP_CIFRE1", QStringLiteral("10.636,95"));
    EXPECT_EQ(cursor(t::modulocambiale).get(f::imp_cifre).toDecimal(), Decimal::fromUnits(1063695, 2));
    EXPECT_EQ(ctl<forms::EditBox>("C1/IMP_LETT1")->toPlainText(), QStringLiteral("DIECIMILASEICENTOTRENTASEI/95-----------"));

    auto *importo = ctl("C1/IMP_CIFRE1");
    importo->setFocus();
    importo->selectAll();
    QTest::keyClicks(importo, QStringLiteral("1.500"));
    QTest::keyClick(importo, Qt::Key_Comma, Qt::KeypadModifier);
    QTest::keyClicks(importo, QStringLiteral("25"));
    ctl<forms::EditBox>("C1/BENEFICIAR1")->setFocus();
    EXPECT_EQ(cursor(t::modulocambiale).get(f::imp_cifre).toDecimal(), Decimal::fromUnits(150025, 2));
    EXPECT_EQ(ctl<forms::EditBox>("C1/IMP_LETT1")->toPlainText(), QStringLiteral("MILLECINQUECENTO/25-----------"));

    forms::Notice::hide();
    importo->setFocus();
    importo->selectAll();
    QTest::keyClicks(importo, QStringLiteral("1.000.000,00"));
    EXPECT_EQ(forms::Notice::currentText(), QStringLiteral("Importo troppo grande: al massimo 999.999,99"));
    forms::Notice::hide();
    EXPECT_EQ(boxes.count(), 0);
}

// A grid edit ended by Enter is the new value before the words and the total
// are redone; Escape gives the old value back and leaves the window open.
TEST_F(OldBill, LaModificaNellaGrigliaValeAlloInvio)
{
    open();
    forms::testing::MessageScript boxes;
    typeAndLeave("C1/IMP_CIFRE1", QStringLiteral("100"));
    ctl("C1/SCADENZA1")->setValue(QDate(2025, 1, 31));
    cursor(t::modulocambiale).set(f::scadenza, QDate(2025, 1, 31));
    ctl("C1/Text2")->setValue(QStringLiteral("3"));
    ctl<forms::Button>("C1/Command7")->click();
    ASSERT_EQ(cursor(t::scadenze).recordCount(), 3);
    ctl<QCheckBox>("C1/Check2")->click();
    auto *grid = ctl<forms::Grid>("C1/Grid1");

    QWidget *editor = bill::testing::typeInCell(grid, 0, 2, QStringLiteral("1.500,00"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(forms::testing::waitFor([&] { return ctl("C1/Text1")->text() == QStringLiteral("1.700,00"); }))
        << ctl("C1/Text1")->text().toStdString();
    tbl::Cursor &serie = cursor(t::scadenze);
    EXPECT_EQ(serie.valueAt(1, serie.fieldIndex(f::importo)).toDecimal(), Decimal(1500));
    EXPECT_EQ(serie.valueAt(1, serie.fieldIndex(f::implett)).toText().trimmed(), QStringLiteral("MILLECINQUECENTO/00-----------"));
    EXPECT_FALSE(serie.hasPending());

    editor = bill::testing::typeInCell(grid, 1, 2, QStringLiteral("777"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::qWait(30);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(serie.valueAt(2, serie.fieldIndex(f::importo)).toDecimal(), Decimal(100));
    EXPECT_FALSE(serie.hasPending());
    EXPECT_EQ(ctl("C1/Text1")->text(), QStringLiteral("1.700,00"));
    for (const auto &m : boxes.messages())
        ADD_FAILURE() << m.text.toStdString();
}

TEST_F(OldBill, CalcolaRateEPianoRapido)
{
    open();
    forms::testing::MessageScript boxes;
    // No series yet: "Stampa" refuses.
    ctl<forms::Button>("C1/Command1")->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Premere Calcola Rate")));
    EXPECT_TRUE(ctl<QWidget>("C4")->isHidden());

    typeAndLeave("C1/IMP_CIFRE1", QStringLiteral("1000"));
    typeAndLeave("C1/SCADENZA1", QStringLiteral("31/01/2025"));
    typeAndLeave("C1/Text2", QStringLiteral("12"));
    ctl<forms::OptionGroup>("C1/ScadenzaTipo")->setValue(2);
    ctl<forms::Button>("C1/Command7")->click();
    EXPECT_EQ(cursor(t::scadenze).recordCount(), 12);
    EXPECT_EQ(ctl("C1/TxtBollo")->text(), QStringLiteral("12,00"));
    EXPECT_EQ(ctl("C1/Text1")->text(), QStringLiteral("12.000,00"));
    EXPECT_EQ(ctl<forms::OptionGroup>("C1/ScadenzaTipo")->value(), 1);   // the 31st: end of month
    EXPECT_EQ(ctl("C1/Text4")->value().toDate(), QDate(2025, 12, 31));
    cursor(t::scadenze).go(2);
    EXPECT_EQ(cursor(t::scadenze).get(f::implett).toText().trimmed(), QStringLiteral("MILLE/00-----------"));
    EXPECT_EQ(cursor(t::scadenze).get(f::data_scad).toDate(), QDate(2025, 2, 28));
    EXPECT_EQ(core::globals().clcrt, 1);

    // 1234,56: 14,81 of stamp duty at 12 per thousand.
    typeAndLeave("C1/IMP_CIFRE1", QStringLiteral("1234,56"));
    ctl<forms::Button>("C1/Command7")->click();
    EXPECT_EQ(ctl("C1/TxtBollo")->text(), QStringLiteral("14,81"));

    // The quick plan: 10000 at 6% in 12 monthly instalments.
    ctl("C1/TxtCapitale")->setText(QStringLiteral("10000"));
    ctl("C1/TxtInteresse")->setText(QStringLiteral("6"));
    ctl("C1/TxtRate")->setText(QStringLiteral("12"));
    boxes.clear();
    ctl<forms::Button>("C1/CmdInteressi")->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(ctl("C1/Text2")->text(), QStringLiteral("12"));
    EXPECT_EQ(ctl("C1/IMP_CIFRE1")->value().toDecimal(), Decimal::fromUnits(86066, 2));
    EXPECT_EQ(ctl<forms::EditBox>("C1/IMP_LETT1")->toPlainText(), QStringLiteral("OTTOCENTOSESSANTA/66-----------"));
    tbl::Cursor &plan = forms::session().use(t::ammortamento, t::ammortamento, tbl::OpenMode::Shared);
    EXPECT_EQ(plan.recordCount(), 13);
    plan.go(13);
    EXPECT_TRUE(plan.get(f::capitale).toDecimal().isZero());
    cursor(t::scadenze).go(12);
    EXPECT_EQ(plan.get(f::scadenza).toDate(), cursor(t::scadenze).get(f::data_scad).toDate());
    forms::session().close(t::ammortamento);

    // An instalment the amount field refuses stops the plan before anything changes.
    ctl("C1/TxtCapitale")->setText(QStringLiteral("5000000"));
    ctl("C1/TxtRate")->setText(QStringLiteral("2"));
    boxes.clear();
    ctl<forms::Button>("C1/CmdInteressi")->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Importo maggiore di 100.000"));
    EXPECT_EQ(cursor(t::scadenze).recordCount(), 12);
    shot(QStringLiteral("oldbill.png"));
}

TEST_F(OldBill, EsciCopiaLeTabelleETieneFirmatari)
{
    open();
    ctl<forms::Button>("C1/Command12")->click();
    EXPECT_TRUE(ctl<QWidget>("C3")->isVisible());
    EXPECT_EQ(ctl<forms::Button>("C1/Command12")->text(), QStringLiteral("Nascondi Opzioni Av./Firma"));
    for (const char *box : {"C3/txtAvallo1nc", "C3/txtFirma1nc"}) {
        ctl(box)->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(ctl(box), box[6] == 'A' ? QStringLiteral("GARANTE UNO") : QStringLiteral("FIRMA UNO"));
    }
    typeAndLeave("C1/IMP_CIFRE1", QStringLiteral("500"));
    QDir(m_folder).mkpath(QStringLiteral("copia"));
    // The window manager's close runs "Esci".
    w->close();
    EXPECT_TRUE(forms::testing::waitFor([&] { return !w->isVisible(); }));
    EXPECT_FALSE(forms::session().isOpen(t::modulocambiale));
    const QDir dir(m_folder), copia(dir.filePath(QStringLiteral("copia")));
    for (const QString &table : dir.entryList({QStringLiteral("*.dbf")}, QDir::Files))
        EXPECT_TRUE(copia.exists(table)) << table.toStdString();
    for (const QString &memo : dir.entryList({QStringLiteral("*.fpt")}, QDir::Files))
        EXPECT_EQ(copia.exists(memo), memo.compare(QStringLiteral("clieana.fpt"), Qt::CaseInsensitive) == 0)
            << memo.toStdString();
    // The next run: guarantors gone, signatory and amount kept.
    open();
    EXPECT_TRUE(ctl("C3/txtAvallo1nc")->text().trimmed().isEmpty());
    EXPECT_EQ(ctl("C3/txtFirma1nc")->text().trimmed(), QStringLiteral("FIRMA UNO"));
    EXPECT_EQ(cursor(t::modulocambiale).get(f::imp_cifre).toDecimal(), Decimal(500));
    EXPECT_EQ(cursor(t::scadenze).recordCount(), 0);
}

} // namespace

namespace {

// No printer chosen in the panel: "Salva e stampa" refuses before anything
// is written, so nothing is archived and the print rows stay as they were.
TEST_F(OldBill, SalvaEStampaSenzaStampanteNonArchiviaNulla)
{
    open();
    calcolaRate(QStringLiteral("100"), QStringLiteral("28/04/2025"), QStringLiteral("2"));
    spuntaArchivia();
    {
        forms::testing::MessageScript boxes;
        boxes.answer(forms::Answer::Yes);
        ctl<forms::Button>("C1/Command1")->click();
    }
    ASSERT_TRUE(ctl<QWidget>("C4")->isVisible());
    auto *combo = find<forms::ComboBox>(*w, QStringLiteral("C4/Combo1"));
    combo->setCurrentIndex(-1);
    forms::testing::MessageScript boxes;
    find<forms::Button>(*w, QStringLiteral("C4/Command1"))->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Selezionare una stampante"));
    EXPECT_TRUE(ctl<QWidget>("C4")->isVisible());
    EXPECT_EQ(cursor(t::stacambiale).recordCount(), 0);
    EXPECT_FALSE(forms::session().isOpen(t::archbendeb));
    EXPECT_EQ(bill::testing::fileRows(m_folder, t::archbendeb).size(), 0);
    // "Indietro" empties the list and closes the panel.
    find<forms::Button>(*w, QStringLiteral("C4/Command2"))->click();
    EXPECT_FALSE(ctl<QWidget>("C4")->isVisible());
    EXPECT_EQ(combo->count(), 0);
}

} // namespace

namespace {

// "Stampa Piano Ammort.": refused without a series; after the quick plan
// the plan print table holds one row per bill with the bill's options and
// the amount framed by "#", and the dialog is asked for.
TEST_F(OldBill, StampaPianoRiempieLaTabellaDelPiano)
{
    open();
    QSignalSpy dialog(w.get(), &bill_older::OldBillWindow::stampaPianoRichiesta);
    {
        forms::testing::MessageScript boxes;
        ctl<forms::Button>("C1/Command4")->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Inserire almeno una rata.")));
    }
    typeAndLeave("C1/SCADENZA1", QStringLiteral("28/04/2025"));
    find<forms::EditBox>(*w, QStringLiteral("C1/DOM_IND1"))->setPlainText(QStringLiteral("A12"));
    cursor(t::modulocambiale).set(f::dom_ind, QStringLiteral("A12"));
    if (!ctl<forms::CheckBox>("C1/Check1")->isChecked())
        QTest::mouseClick(ctl<forms::CheckBox>("C1/Check1"), Qt::LeftButton, {}, QPoint(8, 8));
    ctl("C1/TxtCapitale")->setText(QStringLiteral("3000"));
    ctl("C1/TxtInteresse")->setText(QStringLiteral("0"));
    ctl("C1/TxtRate")->setText(QStringLiteral("3"));
    ctl<forms::Button>("C1/CmdInteressi")->click();
    // Rate 0: the capital in equal parts, no division by zero.
    EXPECT_EQ(ctl("C1/IMP_CIFRE1")->value().toDecimal(), Decimal(1000));
    forms::testing::MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    ctl<forms::Button>("C1/Command4")->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Hai scelto di stampare il piano di ammortamento"));
    EXPECT_EQ(dialog.count(), 1);
    const QList<tbl::Record> rows = bill::testing::fileRows(m_folder, t::pianoammort);
    ASSERT_EQ(rows.size(), 3);
    tbl::Cursor &print = cursor(t::stacambiale);
    for (int n = 1; n <= 3; ++n) {
        print.go(n);
        EXPECT_EQ(print.get(f::ris001).toText().trimmed(), QStringLiteral("#1.000,00#"));
        EXPECT_EQ(print.get(f::dom_ind).toText().trimmed(), QStringLiteral("A12 %1/3").arg(n));
        EXPECT_EQ(print.get(f::pagare).toText().trimmed(), QStringLiteral("herò"));
    }
}

} // namespace

namespace {

// "Calcola Rate" over the cases of the series: the count as typed, the
// first due date and the rule, and what the window shows afterwards.
TEST_F(OldBill, CasiDellaSerie)
{
    const struct {
        const char *data, *rate;
        int regola;
        int righe;              // -1: refused, the series left as it was
        const char *ultima;     // "Ul. Scadenza:"
        const char *rateDopo;   // "N. Rate:" afterwards
        int regolaDopo;
    } casi[] = {
        {"29/02/2024", "13", 3, 13, "28/02/2025", "13", 3},
        {"28/04/2025", "", 1, 1, "30/04/2025", "1", 1},
        {"28/04/2025", "0", 1, 1, "30/04/2025", "1", 1},
        {"31/01/2025", "2", 2, 2, "28/02/2025", "2", 1},
        {"15/01/2025", "3", 2, 3, "30/03/2025", "3", 2},
        {"", "3", 1, -1, "", "3", 1},
        {"28/04/2025", "2,5", 1, -1, "", "2,5", 1},
        {"28/04/2025", "-1", 1, -1, "", "-1", 1},
    };
    open();
    typeAndLeave("C1/IMP_CIFRE1", QStringLiteral("100"));
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.data) + " " + c.rate);
        ctl("C1/SCADENZA1")->setValue(QDate::fromString(QString::fromLatin1(c.data), QStringLiteral("dd/MM/yyyy")));
        cursor(t::modulocambiale).set(f::scadenza, ctl("C1/SCADENZA1")->value());
        ctl("C1/Text2")->setValue(QString::fromLatin1(c.rate));
        ctl<forms::OptionGroup>("C1/ScadenzaTipo")->setValue(c.regola);
        const int prima = cursor(t::scadenze).recordCount();
        forms::testing::MessageScript boxes;
        ctl<forms::Button>("C1/Command7")->click();
        if (c.righe < 0) {
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_EQ(cursor(t::scadenze).recordCount(), prima);
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(cursor(t::scadenze).recordCount(), c.righe);
            EXPECT_EQ(ctl("C1/Text4")->value().toDate(), QDate::fromString(QString::fromLatin1(c.ultima), QStringLiteral("dd/MM/yyyy")));
            cursor(t::scadenze).go(1);
            EXPECT_EQ(cursor(t::scadenze).get(f::implett).toText().trimmed(), QStringLiteral("CENTO/00-----------"));
        }
        EXPECT_EQ(ctl("C1/Text2")->text(), QString::fromLatin1(c.rateDopo));
        EXPECT_EQ(ctl<forms::OptionGroup>("C1/ScadenzaTipo")->value(), c.regolaDopo);
    }
}

// The toggles show and hide their panels and swap their captions; the
// hidden alignment option writes config record 5.
TEST_F(OldBill, PannelliEOpzioniNascoste)
{
    open();
    auto *b = ctl<forms::Button>("C1/Command11");
    b->click();
    EXPECT_TRUE(ctl<QWidget>("C2")->isVisible());
    EXPECT_EQ(b->text(), QStringLiteral("Nascondi Opzioni di Stampa"));
    b->click();
    EXPECT_FALSE(ctl<QWidget>("C2")->isVisible());
    EXPECT_EQ(b->text(), QStringLiteral("Visualizza Opzioni di Stampa"));
    EXPECT_FALSE(ctl<QWidget>("C1/Command8")->isVisible());
    EXPECT_FALSE(ctl<QWidget>("C2/Check17")->isEnabled());
    EXPECT_EQ(w->windowTitle(),
              cursor(t::config).valueAt(core::config::kTitolo, cursor(t::config).fieldIndex(f::descriz)).toText().trimmed());
}

// The hidden "Anteprima": rows built and blanked, never archived, the
// preview of cambiale25 shown.
TEST_F(OldBill, AnteprimaNonArchivia)
{
    open();
    calcolaRate(QStringLiteral("250"), QStringLiteral("28/04/2025"), QStringLiteral("2"));
    spuntaArchivia();
    QString shown;
    QTimer::singleShot(300, [&] {
        if (QWidget *p = QApplication::activeModalWidget()) {
            shown = QString::fromLatin1(p->metaObject()->className());
            p->close();
        }
    });
    forms::testing::MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    w->anteprima();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(w->ultimoLayout(), QStringLiteral("cambiale25"));
    EXPECT_FALSE(w->ultimaStampa().archiviata);
    EXPECT_EQ(cursor(t::stacambiale).recordCount(), 2);
    EXPECT_EQ(bill::testing::fileRows(m_folder, t::archcambiali).size(), 0);
    EXPECT_TRUE(QFileInfo::exists(report::layoutFileName(m_folder, QStringLiteral("cambiale25"))));
}

} // namespace
