// The three registries on their own, driven through their controls on a
// fresh program folder: the add with its code rule, the settings each one
// leaves behind, the hand-over globals, every way out, and the list.
#include "registries/anabenef.h"
#include "registries/anagraficaclie.h"
#include "registries/banche.h"
#include "tests/support/registri_test_support.h"

#include "core/globals.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "tests/support/testing_app.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

CAMBIALI_TEST_APPLICATION("registries_tests")

using bill::testing::find;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using registries::testing::addRows;
using registries::testing::fileTexts;

namespace {

class RegistriTest : public registries::testing::CartellaRegistriTest {
protected:
    void chiudiFinestra() override { m_window.reset(); }

public:
    template <typename T>
    T &open()
    {
        auto *w = new T;
        m_window.reset(w);
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(waitFor([&] { return w->gotFocusCount() >= 1; }));
        return *w;
    }

protected:
    void typeCode(QWidget &w, const QString &typed)
    {
        auto *box = find<forms::TextBox>(w, "txtCodice");
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
    }
    QStringList codes(const QString &table, const QString &field)
    {
        QStringList out;
        for (const auto &row : fileTexts(m_folder, table))
            out.append(row.value(field));
        return out;
    }

    std::unique_ptr<QWidget> m_window;
};

// The code rule of the add, in every registry: the code box turns letters
// to upper case, and a code is taken only when it is the same code; one
// that begins with an existing code, or with which one begins, is new.
TEST_F(RegistriTest, AddTakesOnlyTheSameCode)
{
    struct Registry {
        const char *name;
        QString table, codeField, nameField;
        std::function<registries::Registro &(RegistriTest &)> open;
        const char *question;
    };
    const Registry registries[] = {
        {"debitori", "clieana", "deb_cod", "nome",
         [](RegistriTest &t) -> registries::Registro & { return t.open<registries::AnagraficaClie>(); },
         "Hai scelto di inserire un nuovo debitore nell'archivio\nVuoi continuare ?"},
        {"banche", "banche", "ba_cod", "ba_nome",
         [](RegistriTest &t) -> registries::Registro & { return t.open<registries::Banche>(); },
         "Hai scelto di inserire una nuova banca nell'archivio\nVuoi continuare ?"},
        {"beneficiari", "archbenef", "ben_cod", "ben_nome",
         [](RegistriTest &t) -> registries::Registro & { return t.open<registries::AnaBenef>(); },
         "Hai scelto di inserire un nuovo beneficiario nell'archivio\nVuoi continuare ?"},
    };
    for (const Registry &r : registries) {
        SCOPED_TRACE(r.name);
        addRows(r.table, {{{r.codeField, "ABC"}, {r.nameField, "Esistente"}}, {{r.codeField, "ZZZ"}, {r.nameField, "Ultimo"}}});
        registries::Registro &w = r.open(*this);
        const struct {
            const char *typed;
            bool taken;
        } cases[] = {{"abc", true}, {"AB", false}, {"ABCD", false}, {"  zzz ", true}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            typeCode(w, QString::fromLatin1(c.typed));
            MessageScript boxes;
            boxes.answer(forms::Answer::Yes);
            find<forms::Button>(w, "cmdAggiungi")->click();
            ASSERT_GE(boxes.count(), 1);
            EXPECT_EQ(boxes.messages().at(0).text, QString::fromLatin1(r.question));
            EXPECT_EQ(boxes.messages().at(0).defaultAnswer, forms::Answer::No);
            const QString code = QString::fromLatin1(c.typed).trimmed().toUpper();
            if (c.taken) {
                ASSERT_EQ(boxes.count(), 2);
                EXPECT_EQ(boxes.last().text, "Codice già assegnato");
                EXPECT_EQ(boxes.last().title, "");
                // The existing row is current and shown.
                EXPECT_EQ(w.tabella().get(r.codeField).toText().trimmed(), code);
                EXPECT_EQ(find<forms::TextBox>(w, r.codeField)->text().trimmed(), code);
                EXPECT_TRUE(waitFor([&] { return find<forms::TextBox>(w, "txtCodice")->hasFocus(); }));
            } else {
                EXPECT_EQ(boxes.count(), 1);
                EXPECT_EQ(w.tabella().get(r.codeField).toText().trimmed(), code);
                EXPECT_TRUE(waitFor([&] { return find<QWidget>(w, r.nameField)->hasFocus(); }));
            }
            // Exact comparison is on after a confirmed add.
            EXPECT_TRUE(forms::session().settings().exact);
            forms::session().settings().exact = false;
        }
        find<forms::Button>(w, "cmdFine")->click();
        // The new codes were stored once each, the taken ones not again.
        QStringList stored = codes(r.table, r.codeField);
        stored.sort();
        EXPECT_EQ(stored, (QStringList{"AB", "ABC", "ABCD", "ZZZ"}));
        m_window.reset();
    }
}

TEST_F(RegistriTest, EmptyCodeAndNoChangeNothing)
{
    addRows("clieana", {{{"deb_cod", "ABC"}, {"nome", "Uno"}}, {{"deb_cod", "BCD"}, {"nome", "Due"}}});
    auto &w = open<registries::AnagraficaClie>();
    // The opening: exact comparison off, tables shared by default.
    EXPECT_FALSE(forms::session().settings().exact);
    EXPECT_EQ(forms::session().settings().defaultMode, tbl::OpenMode::Shared);
    EXPECT_EQ(core::globals().daticlieana, 1);
    {
        MessageScript boxes;
        typeCode(w, "   ");
        find<forms::Button>(w, "cmdAggiungi")->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "Inserire un codice");
        EXPECT_EQ(boxes.last().title, "Attenzione");
    }
    {
        MessageScript boxes;   // the question gets its default, No
        typeCode(w, "NUOVO");
        const int at = w.tabella().recno();
        find<forms::Button>(w, "cmdAggiungi")->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, "Gestione Clienti");
        EXPECT_EQ(w.tabella().recno(), at);
        EXPECT_EQ(w.tabella().count(), 2);
        EXPECT_FALSE(forms::session().settings().exact);
        // The code box keeps its text.
        EXPECT_EQ(find<forms::TextBox>(w, "txtCodice")->text(), "NUOVO");
    }
}

// Every way out of a registry runs "Fine": the ready flag back to 0, the
// row's pending change stored, the table closed. A flag left at 1 would
// make the bill take blanked debtor globals at its next focus.
TEST_F(RegistriTest, EveryWayOutRunsFine)
{
    addRows("clieana", {{{"deb_cod", "ABC"}, {"nome", "Uno"}}});
    const struct {
        const char *how;
        std::function<void(QWidget &)> leave;
    } ways[] = {
        {"Fine", [](QWidget &w) { find<forms::Button>(w, "cmdFine")->click(); }},
        {"Escape", [](QWidget &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"window manager", [](QWidget &w) { w.close(); }},
    };
    int n = 0;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        auto &w = open<registries::AnagraficaClie>();
        ASSERT_EQ(core::globals().daticlieana, 1);
        auto *name = find<forms::EditBox>(w, "nome");
        name->setFocus();
        ASSERT_TRUE(waitFor([&] { return name->hasFocus(); }));
        const QString typed = QStringLiteral("Nome %1").arg(++n);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, typed);
        way.leave(w);
        EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }));
        EXPECT_EQ(core::globals().daticlieana, 0);
        EXPECT_FALSE(forms::session().isOpen("clieana"));
        EXPECT_EQ(fileTexts(m_folder, "clieana").at(0).value("nome"), typed);
        m_window.reset();
    }
}

// The debtor's hand-over: trimmed values, the guarantors, and only the
// ticked boxes setting their flags.
TEST_F(RegistriTest, DebtorHandOverSetsGlobalsAndOnlyTickedFlags)
{
    addRows("clieana", {{{"deb_cod", "ROSSI"}, {"nome", "  Mario Rossi  "}, {"codfisc0", "RSSMRA70A01H501U"},
                         {"pariva", " 01234567890"}, {"vianum", "Via Roma 1 "}, {"citta", "Roma"}, {"cap", "00100"},
                         {"prov", "RM"}, {"nome1", " Luigi Rossi"}, {"codfisc1", "RSSLGU"}, {"nome2", "Paola Neri "},
                         {"codfisc2", "NRIPLA"}, {"telpriv", "061234"}}});
    auto &g = core::globals();
    g.debnome = "vecchio";
    g.compav1 = false;
    g.compav2 = true;   // left as it was: its box is not ticked
    g.compfi1 = false;
    g.compfi2 = false;
    auto &w = open<registries::AnagraficaClie>();
    EXPECT_EQ(g.debnome, "");   // blanked at the opening
    for (const char *box : {"Check1", "Check2", "Check3", "Check4"})
        EXPECT_FALSE(find<forms::CheckBox>(w, box)->isChecked()) << box;
    QTest::mouseClick(find<forms::CheckBox>(w, "Check3"), Qt::LeftButton, {}, QPoint(6, 6));
    find<forms::Button>(w, "cmdCompila")->click();
    EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }));
    EXPECT_EQ(g.daticlieana, 1);
    EXPECT_EQ(g.deb1cod, "ROSSI");
    EXPECT_EQ(g.debnome, "Mario Rossi");
    EXPECT_EQ(g.debcf, "RSSMRA70A01H501U");
    EXPECT_EQ(g.par_iva, "01234567890");
    EXPECT_EQ(g.debind, "Via Roma 1");
    EXPECT_EQ(g.debcitta, "Roma");
    EXPECT_EQ(g.debcap, "00100");
    EXPECT_EQ(g.debprov, "RM");
    EXPECT_EQ(g.av1, "Luigi Rossi");
    EXPECT_EQ(g.avcf1, "RSSLGU");
    EXPECT_EQ(g.av2, "Paola Neri");
    EXPECT_EQ(g.avcf2, "NRIPLA");
    EXPECT_FALSE(g.compav1);
    EXPECT_TRUE(g.compav2);
    EXPECT_TRUE(g.compfi1);
    EXPECT_FALSE(g.compfi2);
    EXPECT_FALSE(forms::session().isOpen("clieana"));
}

// "Compila Cambiale" on an empty registry: its own notice, the window stays.
TEST_F(RegistriTest, HandOverFromAnEmptyRegistryIsRefused)
{
    const struct {
        const char *name;
        std::function<QWidget &(RegistriTest &)> open;
        const char *text;
        int core::Globals::*flag;
    } cases[] = {
        {"debitori", [](RegistriTest &t) -> QWidget & { return t.open<registries::AnagraficaClie>(); },
         "Inserire un nuovo debitore", &core::Globals::daticlieana},
        {"banche", [](RegistriTest &t) -> QWidget & { return t.open<registries::Banche>(); },
         "Inserire una nuova banca", &core::Globals::datidomicilio},
        {"beneficiari", [](RegistriTest &t) -> QWidget & { return t.open<registries::AnaBenef>(); },
         "Inserire un nuovo beneficiario", &core::Globals::datibenef},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget &w = c.open(*this);
        MessageScript boxes;
        find<forms::Button>(w, "cmdCompila")->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.text));
        EXPECT_EQ(boxes.last().title, "Attenzione!");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(core::globals().*c.flag, 1);
        find<forms::Button>(w, "cmdFine")->click();
        m_window.reset();
    }
}

// The list: a click on "Nome" orders by name regardless of case and makes
// the first one current; an add returns to code order. The bank list keeps
// code order.
TEST_F(RegistriTest, TitlesOrderTheListByNameExceptForBanks)
{
    addRows("archbenef", {{{"ben_cod", "A1"}, {"ben_nome", "zeta"}}, {{"ben_cod", "B1"}, {"ben_nome", "Alfa"}},
                          {{"ben_cod", "C1"}, {"ben_nome", "beta"}}});
    auto &w = open<registries::AnaBenef>();
    auto *list = find<forms::Grid>(w, "Grid1");
    EXPECT_EQ(w.tabella().get("ben_cod").toText().trimmed(), "A1");
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(w.tabella().get("ben_nome").toText().trimmed(), "Alfa");
    EXPECT_EQ(find<forms::EditBox>(w, "ben_nome")->text().trimmed(), "Alfa");
    EXPECT_EQ(list->model()->index(1, 1).data().toString().trimmed(), "beta");
    typeCode(w, "D1");
    MessageScript boxes;
    boxes.answer(forms::Answer::Yes);
    find<forms::Button>(w, "cmdAggiungi")->click();
    EXPECT_EQ(w.tabella().order(), "bcod");
    find<forms::Button>(w, "cmdFine")->click();
    m_window.reset();

    addRows("banche", {{{"ba_cod", "B2"}, {"ba_nome", "Alfa"}}, {{"ba_cod", "B1"}, {"ba_nome", "Zeta"}}});
    auto &b = open<registries::Banche>();
    auto *banks = find<forms::Grid>(b, "Grid1");
    QTest::mouseClick(banks->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(banks->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(b.tabella().order(), "ba_cod");
    EXPECT_EQ(banks->model()->index(0, 0).data().toString().trimmed(), "B1");
}

// A move through the bank list by the keyboard redraws the details, so
// that what is typed next goes into the bank the list highlights, and the
// hand-over takes that bank (street into dom1citta, town into dom1paese).
TEST_F(RegistriTest, KeyboardMoveInTheBankListRedrawsTheDetails)
{
    addRows("banche", {{{"ba_cod", "B1"}, {"ba_nome", "Prima"}},
                       {{"ba_cod", "B2"}, {"ba_nome", "Seconda"}, {"ba_via", "Via Verdi 2"}, {"ba_citta", "Milano"},
                        {"ba_abi", "01234"}, {"ba_cab", "05678"}, {"ba_cap", "20100"}, {"ba_prov", "MI"}}});
    auto &w = open<registries::Banche>();
    auto *list = find<forms::Grid>(w, "Grid1");
    list->setFocus();
    ASSERT_TRUE(waitFor([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(w.tabella().get("ba_cod").toText().trimmed(), "B2");
    auto *branch = find<forms::EditBox>(w, "ba_filiale");
    EXPECT_EQ(find<forms::EditBox>(w, "ba_nome")->text().trimmed(), "Seconda");
    branch->setFocus();
    ASSERT_TRUE(waitFor([&] { return branch->hasFocus(); }));
    QTest::keyClicks(branch, "Centro");
    find<forms::Button>(w, "cmdCompila")->click();
    const auto rows = fileTexts(m_folder, "banche");
    EXPECT_EQ(rows.at(0).value("ba_filiale"), "");
    EXPECT_EQ(rows.at(1).value("ba_filiale"), "Centro");
    auto &g = core::globals();
    EXPECT_EQ(g.dom1cod, "B2");
    EXPECT_EQ(g.dom1banca, "Seconda");
    EXPECT_EQ(g.dom1citta, "Via Verdi 2");
    EXPECT_EQ(g.dom1paese, "Milano");
    EXPECT_EQ(g.dom1abi, "01234");
    EXPECT_EQ(g.dom1cab, "05678");
    EXPECT_EQ(g.dom1cap, "20100");
    EXPECT_EQ(g.dom1prov, "MI");
    EXPECT_EQ(g.datidomicilio, 1);
}

} // namespace
