// The row of a registry stored in one transaction, the record and its
// notes memo together: stopped at any of its writes (as a kill stops the
// program) the debtor is wholly the old one or wholly the new one; a save
// that fails (a full disk) leaves the table as it was, the typing in the
// row and the window open, and the next save goes through.
#include "registries/anabenef.h"
#include "registries/anagraficaclie.h"
#include "registries/banche.h"
#include "tests/support/registri_test_support.h"

#include "tests/support/transaction_test_support.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using bill::testing::differenze;
using bill::testing::fermataAllaScrittura;
using bill::testing::FileTabelle;
using bill::testing::fileTabelle;
using bill::testing::find;
using bill::testing::rimettiFile;
using bill::testing::scrittureDi;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using registries::testing::addRows;
using registries::testing::fileTexts;

// Notes that take several memo blocks, old and new of different lengths.
const QString kNoteVecchie = QStringLiteral("Paga sempre a fine mese.\n") + QString(300, QLatin1Char('v'));
const QString kNoteNuove = QStringLiteral("Nuovo indirizzo dal 2025.\n") + QString(700, QLatin1Char('n'));

class RegistroTransazioni : public registries::testing::CartellaRegistriTest {
public:
    void SetUp() override
    {
        CartellaRegistriTest::SetUp();
        addRows(QStringLiteral("clieana"),
                {{{"deb_cod", "ABC"}, {"nome", "ROSSI MARIO"}, {"telpriv", "0611111"}, {"varie", kNoteVecchie}},
                 {{"deb_cod", "BCD"}, {"nome", "BIANCHI LUCA"}, {"varie", QStringLiteral("altre note")}},
                 {{"deb_cod", "CDE"}, {"nome", "VERDI ANNA"}}});
        m_iniziali = fileTabelle(m_folder, {QStringLiteral("clieana"), QStringLiteral("banche"), QStringLiteral("archbenef")});
    }
    void chiudiFinestra() override { m_window.reset(); }

    template <typename T = registries::AnagraficaClie>
    T &apri()
    {
        m_window.reset();
        forms::session().closeAll();
        rimettiFile(m_folder, m_iniziali);
        auto *w = new T;
        m_window.reset(w);
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(waitFor([&] { return w->gotFocusCount() >= 1; }));
        return *w;
    }
    // The first debtor (ABC) edited through its boxes: a new name, a new
    // telephone and new notes, pending in the row.
    void modifica()
    {
        find<forms::EditBox>(*m_window, "nome")->setPlainText(QStringLiteral("ROSSI MARIO SRL"));
        auto *tel = find<forms::TextBox>(*m_window, "telpriv");
        tel->setFocus();
        tel->selectAll();
        QTest::keyClicks(tel, QStringLiteral("0622222"));
        find<forms::EditBox>(*m_window, "varie")->setPlainText(kNoteNuove);
        ASSERT_TRUE(forms::session().cursor("clieana").hasPending());
    }
    void clickRow(int row)
    {
        auto *g = find<forms::Grid>(*m_window, "Grid1");
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
    }
    // The debtor ABC as the file holds it: name, telephone, notes.
    QStringList abc()
    {
        for (const auto &row : fileTexts(m_folder, "clieana"))
            if (row.value("deb_cod") == "ABC")
                return {row.value("nome"), row.value("telpriv"), row.value("varie")};
        return {};
    }

    FileTabelle m_iniziali;
    std::unique_ptr<QWidget> m_window;
};

// Leaving the edited debtor by "Fine" and by a click on another debtor,
// stopped at each write: after the next start the debtor is the old one or
// the new one, memo included, never the new name with the old notes.
TEST_F(RegistroTransazioni, AnEditedDebtorStoppedAtAnyWriteIsWhollyOldOrWhollyNew)
{
    const QStringList vecchio{"ROSSI MARIO", "0611111", kNoteVecchie.trimmed()};
    const QStringList nuovo{"ROSSI MARIO SRL", "0622222", kNoteNuove.trimmed()};
    struct Caso {
        const char *nome;
        std::function<void(RegistroTransazioni &)> lascia;
    };
    const Caso casi[] = {
        {"Fine", [](RegistroTransazioni &t) { find<forms::Button>(*t.m_window, "cmdFine")->click(); }},
        {"un altro debitore", [](RegistroTransazioni &t) { t.clickRow(2); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        apri();
        modifica();
        const FileTabelle prima = fileTabelle(m_folder, {"clieana"});
        const long totale = scrittureDi(m_folder, [&] {
            MessageScript boxes;
            c.lascia(*this);
            EXPECT_EQ(boxes.errorCount(), 0);
        });
        const FileTabelle dopo = fileTabelle(m_folder, {"clieana"});
        m_window.reset();
        forms::session().closeAll();
        ASSERT_FALSE(prima == dopo);
        ASSERT_EQ(abc(), nuovo);
        int vecchi = 0, nuovi = 0;
        for (long n = 1; n <= totale; ++n) {
            SCOPED_TRACE(n);
            apri();
            modifica();
            ASSERT_TRUE(fermataAllaScrittura(
                m_folder, n,
                [&] {
                    MessageScript boxes;
                    c.lascia(*this);
                },
                [&] { m_window.reset(); }));
            const FileTabelle ora = fileTabelle(m_folder, {"clieana"});
            EXPECT_TRUE(ora == prima || ora == dopo)
                << "fermata alla scrittura " << n << " di " << totale << ": diverse da prima " << differenze(ora, prima);
            const QStringList letto = abc();
            EXPECT_TRUE(letto == vecchio || letto == nuovo) << letto.join(" | ").left(120).toStdString();
            (letto == nuovo ? nuovi : vecchi)++;
        }
        EXPECT_GT(vecchi, 0);
        EXPECT_GT(nuovi, 0);
    }
}

// A save failing half way, in each registry and on each way of leaving
// the row: an error, the table as it was, the window open with the typing
// still in the row; the next save stores it.
TEST_F(RegistroTransazioni, AFailedSaveKeepsTheTableTheTypingAndTheWindow)
{
    struct Caso {
        const char *nome;
        QString tabella, campoNome;
        std::function<registries::Registro &(RegistroTransazioni &)> apri;
        std::function<void(RegistroTransazioni &)> lascia;
        bool chiude;   // the way of leaving closes the window when it goes through
    };
    auto fine = [](RegistroTransazioni &t) { find<forms::Button>(*t.m_window, "cmdFine")->click(); };
    auto compila = [](RegistroTransazioni &t) { find<forms::Button>(*t.m_window, "cmdCompila")->click(); };
    const Caso casi[] = {
        {"debitori, Fine", "clieana", "nome",
         [](RegistroTransazioni &t) -> registries::Registro & { return t.apri<registries::AnagraficaClie>(); }, fine,
         true},
        {"debitori, un altro debitore", "clieana", "nome",
         [](RegistroTransazioni &t) -> registries::Registro & { return t.apri<registries::AnagraficaClie>(); },
         [](RegistroTransazioni &t) { t.clickRow(0); }, false},
        {"banche, Compila Cambiale", "banche", "ba_nome",
         [](RegistroTransazioni &t) -> registries::Registro & { return t.apri<registries::Banche>(); }, compila, true},
        {"beneficiari, Fine", "archbenef", "ben_nome",
         [](RegistroTransazioni &t) -> registries::Registro & { return t.apri<registries::AnaBenef>(); }, fine, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new row under the code NEW with its name typed, pending.
        auto nuovaRiga = [&]() -> registries::Registro & {
            registries::Registro &w = c.apri(*this);
            auto *codice = find<forms::TextBox>(w, "txtCodice");
            codice->setFocus();
            QTest::keyClicks(codice, QStringLiteral("NEW"));
            MessageScript si;
            si.answer(forms::Answer::Yes);
            find<forms::Button>(w, "cmdAggiungi")->click();
            find<forms::EditBox>(w, c.campoNome)->setPlainText(QStringLiteral("NUOVO NOME"));
            EXPECT_TRUE(w.tabella().hasPending());
            return w;
        };
        nuovaRiga();
        const FileTabelle prima = fileTabelle(m_folder, {c.tabella});
        const long totale = scrittureDi(m_folder, [&] { c.lascia(*this); });
        ASSERT_GT(totale, 3);

        registries::Registro &w = nuovaRiga();
        ASSERT_TRUE(fileTabelle(m_folder, {c.tabella}) == prima);
        {
            testing_support::FaultyFiles fs(m_folder);
            tbl::io::UseFileSystem use(fs);
            fs.failAt(totale / 2);
            MessageScript errori;
            c.lascia(*this);
            EXPECT_TRUE(fs.triggered());
            EXPECT_EQ(errori.errorCount(), 1);
        }
        EXPECT_TRUE(fileTabelle(m_folder, {c.tabella}) == prima) << differenze(fileTabelle(m_folder, {c.tabella}), prima);
        EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(m_folder)));
        ASSERT_TRUE(w.isVisible()) << "the window stays open";
        // The typing is still in the row, which is still current.
        EXPECT_TRUE(w.tabella().hasPending());
        EXPECT_EQ(w.tabella().get(c.campoNome).toText().trimmed(), QStringLiteral("NUOVO NOME"));
        EXPECT_EQ(find<forms::EditBox>(w, c.campoNome)->toPlainText().trimmed(), QStringLiteral("NUOVO NOME"));

        MessageScript errori;
        c.lascia(*this);
        EXPECT_EQ(errori.errorCount(), 0);
        EXPECT_EQ(!w.isVisible(), c.chiude);
        m_window.reset();
        forms::session().closeAll();
        int trovate = 0;
        for (const auto &row : fileTexts(m_folder, c.tabella))
            trovate += row.value(c.campoNome) == QStringLiteral("NUOVO NOME");
        EXPECT_EQ(trovate, 1);
    }
}

// The debtor card filled again with a write failing half way: the card
// table keeps the card before.
TEST_F(RegistroTransazioni, ACardThatFailsKeepsTheCardBefore)
{
    auto &w = apri();
    ASSERT_TRUE(w.preparaScheda());   // ABC, notes of two lines and more
    const FileTabelle prima = fileTabelle(m_folder, {"staclieana"});
    clickRow(1);   // BCD
    const long totale = scrittureDi(m_folder, [&] { w.preparaScheda(); });
    clickRow(0);
    ASSERT_TRUE(w.preparaScheda());
    ASSERT_TRUE(fileTabelle(m_folder, {"staclieana"}) == prima);
    clickRow(1);
    EXPECT_FALSE(bill::testing::falliscaAllaScrittura(m_folder, totale / 2, [&] { w.preparaScheda(); }).isEmpty());
    EXPECT_TRUE(fileTabelle(m_folder, {"staclieana"}) == prima);
    EXPECT_FALSE(forms::session().inTransaction());
    ASSERT_TRUE(w.preparaScheda());
    EXPECT_EQ(fileTexts(m_folder, "staclieana").value(0).value("deb_cod"), "BCD");
}

} // namespace
