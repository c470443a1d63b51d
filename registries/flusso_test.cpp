// From the bill window to a registry and back, wired as the program wires
// it: a right click on the beneficiary, debtor or bank field (or an entry of
// "Gestione Archivi") opens the registry, a row chosen there reaches the
// bill at its next getting of the focus and is stored with the next commit
// of the bill record; "Fine" and Escape leave the bill as it was.
#include "app/programma.h"
#include "registries/anabenef.h"
#include "registries/anagraficaclie.h"
#include "registries/banche.h"
#include "tests/support/registri_test_support.h"

#include "bill/billwindow.h"
#include "tests/support/print_window_test_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

#include <QContextMenuEvent>
#include <gtest/gtest.h>

using bill::testing::find;
using forms::testing::waitFor;
using registries::testing::addRows;
using registries::testing::fileTexts;
using registries::testing::whenShown;

namespace {

class FlussoTest : public bill::testing::PrintWindowTest {
protected:
    void SetUp() override
    {
        bill::testing::PrintWindowTest::SetUp();
        addRows("clieana", {{{"deb_cod", "AAA"}, {"nome", "Primo Debitore"}},
                            {{"deb_cod", "ROSSI"}, {"nome", " Mario Rossi "}, {"codfisc0", "RSSMRA70A01H501U"},
                             {"pariva", "01234567890"}, {"vianum", "Via Roma 1"}, {"cap", "00100"}, {"citta", "Roma"},
                             {"prov", "RM"}, {"nome1", "Luigi Rossi"}, {"codfisc1", "RSSLGU45C01H501Z"}}});
        addRows("banche", {{{"ba_cod", "AAA"}, {"ba_nome", "Prima Banca"}},
                           {{"ba_cod", "BP01"}, {"ba_nome", "Banca Popolare"}, {"ba_abi", "05034"}, {"ba_cab", "03200"},
                            {"ba_via", "Piazza Garibaldi 3"}, {"ba_citta", "Milano"}, {"ba_cap", "20100"},
                            {"ba_prov", "MI"}}});
        addRows("archbenef", {{{"ben_cod", "AAA"}, {"ben_nome", "Primo Beneficiario"}},
                              {{"ben_cod", "BIANCHI"}, {"ben_nome", "  Ditta Bianchi Srl"}}});
    }

    bill::BillWindow &openWired()
    {
        m_finestra = std::make_unique<bill::BillWindow>();
        m_finestra->allaFineProgramma = [] {};
        cablaFinestra(*m_finestra);
        EXPECT_TRUE(m_finestra->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_finestra.get(), 3000));
        EXPECT_TRUE(waitFor([&] { return m_finestra->gotFocusCount() >= 1; }));
        return *m_finestra;
    }

    static void rightClick(forms::EditBox *box)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box->viewport(), &event);
    }

    // Right click on `field`; in the registry that opens, the second row is
    // chosen by the keyboard and `button` clicked. Returns whether it opened.
    bool throughRegistry(const char *field, const char *button)
    {
        auto done = whenShown<registries::Registro>([button](registries::Registro &r) {
            auto *list = find<forms::Grid>(r, "Grid1");
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
            if (QString::fromLatin1(button) == QLatin1String("Escape"))
                QTest::keyClick(&r, Qt::Key_Escape);
            else
                find<forms::Button>(r, QString::fromLatin1(button))->click();
        });
        const int focus = w().gotFocusCount();
        rightClick(find<forms::EditBox>(w(), QString::fromLatin1(field)));
        EXPECT_TRUE(waitFor([&] { return w().gotFocusCount() > focus; }));
        return *done;
    }

    void handOverFillsTheBill(bool mode);

    QString billField(const char *field) { return cursor("modulocambiale").get(QString::fromLatin1(field)).toText().trimmed(); }
    QString storedField(const char *field)
    {
        return bill::testing::readerTexts(m_folder, QStringLiteral("modulocambiale")).value(0).value(QString::fromLatin1(field));
    }
};

// Where the pictures of the windows are kept for a look.
QString pictures()
{
    const QString d = qEnvironmentVariable("CAMBIALI_TEST_PICTURES");
    return d.isEmpty() ? QDir::tempPath() : d;
}

struct Caso {
    const char *name;
    const char *field;
    QList<QPair<const char *, const char *>> expected;   // bill field, value
    const char *code;
    const char *codeValue;
};

const Caso kCasi[] = {
    {"debitore", "C1/DEB_NOME1",
     {{"deb_nome", "Mario Rossi"}, {"deb_cf", "RSSMRA70A01H501U"}, {"pariva", "01234567890"}, {"deb_ind", "Via Roma 1"},
      {"deb_cap", "00100"}, {"deb_citta", "Roma"}, {"deb_prov", "RM"}},
     "cod_debi", "ROSSI"},
    {"banca", "C1/DOM_NOME1",
     {{"dom_nome", "Banca Popolare"}, {"abi", "05034"}, {"cab", "03200"}, {"dom_citta", "Piazza Garibaldi 3"},
      {"dom_cap", "20100"}, {"dom_prov", "MI"}, {"ris002", "Milano"}},
     "cod_domi", "BP01"},
    {"beneficiario", "C1/BENEFICIAR1", {{"beneficiar", "Ditta Bianchi Srl"}}, "cod_bene", "BIANCHI"},
};

// Outside "Compila da Archivi" the chosen row fills the bill without its
// code; with the mode on, the code comes too. Either way the record is
// written with its next commit.
void FlussoTest::handOverFillsTheBill(bool mode)
{
    bill::BillWindow &win = openWired();
    if (mode)
        tick(find<forms::CheckBox>(win, "Cm/Check1"));
    for (const Caso &c : kCasi) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(throughRegistry(c.field, "cmdCompila"));
        for (const auto &[field, value] : c.expected) {
            EXPECT_EQ(billField(field), QString::fromUtf8(value)) << field;
            EXPECT_NE(storedField(field), QString::fromUtf8(value)) << field << " written before a commit";
        }
        EXPECT_EQ(billField(c.code), mode ? QString::fromLatin1(c.codeValue) : QString());
        // The bill's own controls show it.
        EXPECT_EQ(find<forms::EditBox>(win, c.field)->toPlainText().trimmed(),
                  QString::fromUtf8(c.expected.first().second));
        // The next commit writes it: leaving the bill code.
        typeInto(find<forms::EditBox>(win, "C1/DOM_IND1"), QStringLiteral("A1"));
        for (const auto &[field, value] : c.expected)
            EXPECT_EQ(storedField(field), QString::fromUtf8(value)) << field;
        EXPECT_EQ(storedField(c.code), mode ? QString::fromLatin1(c.codeValue) : QString());
    }
    auto &g = core::globals();
    EXPECT_EQ(g.daticlieana, 0);
    EXPECT_EQ(g.datidomicilio, 0);
    EXPECT_EQ(g.datibenef, 0);
}

TEST_F(FlussoTest, HandOverFillsTheBillWithoutCodesByHand)
{
    handOverFillsTheBill(false);
}

TEST_F(FlussoTest, HandOverFillsTheBillWithCodesInCompilaDaArchivi)
{
    handOverFillsTheBill(true);
}

// "Fine" and Escape hand nothing over: the bill keeps what it had, also
// after an earlier hand-over left its globals filled.
TEST_F(FlussoTest, FineAndEscapeLeaveTheBillAsItWas)
{
    bill::BillWindow &win = openWired();
    for (const Caso &c : kCasi)
        ASSERT_TRUE(throughRegistry(c.field, "cmdCompila"));
    typeInto(find<forms::EditBox>(win, "C1/DEB_IND1"), QStringLiteral("Via a mano 5"));
    const tbl::Record before = cursor("modulocambiale").snapshot();
    for (const char *way : {"cmdFine", "Escape"}) {
        for (const Caso &c : kCasi) {
            SCOPED_TRACE(std::string(way) + " " + c.name);
            ASSERT_TRUE(throughRegistry(c.field, way));
            EXPECT_EQ(cursor("modulocambiale").snapshot(), before);
        }
    }
    EXPECT_EQ(billField("deb_ind"), "Via a mano 5");
    EXPECT_EQ(core::globals().daticlieana, 0);
}

// "Gestione Archivi" drops its popup below the title, as wide as it, and
// each entry opens its registry.
TEST_F(FlussoTest, GestioneArchiviOpensTheThreeRegistries)
{
    bill::BillWindow &win = openWired();
    auto *title = find<forms::Label>(win, "Cm/Label1");
    const struct {
        const char *entry;
        const char *form;
    } entries[] = {{"Archivio Banche", "banche"}, {"Archivio Beneficiari", "anabenef"}, {"Archivio Debitori", "Anagrafica"}};
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        forms::testing::PopupScript popup;
        popup.choose(QString::fromLatin1(e.entry));
        QString opened;
        auto done = whenShown<registries::Registro>([&opened](registries::Registro &r) {
            opened = r.objectName();
            r.grab().save(QDir(pictures()).filePath(r.objectName() + QStringLiteral(".png")));
            find<forms::Button>(r, "cmdFine")->click();
        });
        QTest::mouseClick(title, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return *done; }));
        EXPECT_EQ(opened, QString::fromLatin1(e.form));
        ASSERT_EQ(popup.requests().size(), 1);
        EXPECT_EQ(popup.requests().first().items,
                  (QStringList{"Archivio Banche", "Archivio Beneficiari", "Archivio Debitori"}));
        EXPECT_EQ(popup.requests().first().position, forms::PopupMenu::positionBelow(title));
        EXPECT_EQ(popup.requests().first().minimumWidth, title->width());
    }
    win.grab().save(QDir(pictures()).filePath(QStringLiteral("MODULOCAMBIALE2.png")));
    // Dismissed: nothing opens.
    forms::testing::PopupScript popup;
    popup.choose(QString());
    // The focus coming back from the last registry may still be on its way
    // on a loaded machine: count from when it has settled.
    int focus = -1;
    for (int stable = 0; stable < 3;) {
        const int now = win.gotFocusCount();
        stable = now == focus ? stable + 1 : 0;
        focus = now;
        QTest::qWait(100);
    }
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_EQ(win.gotFocusCount(), focus);
}

} // namespace
