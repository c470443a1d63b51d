// The window manager's close of the three registries, which have no close
// box of their own: it goes the way of "Fine". The row being edited is
// finished and written when the table closes, the ready flag is 0, nothing
// is handed to the bill, the window is gone.
#include "registries/anabenef.h"
#include "registries/anagraficaclie.h"
#include "registries/banche.h"
#include "tests/support/registri_test_support.h"

#include "core/globals.h"
#include "platform/forms/controls.h"

#include <QTest>
#include <gtest/gtest.h>

using bill::testing::find;
using forms::testing::waitFor;
using registries::testing::addRows;
using registries::testing::fileTexts;

namespace {

class ChiusuraRegistri : public registries::testing::CartellaRegistriTest {
protected:
    void chiudiFinestra() override { m_window.reset(); }
    std::unique_ptr<registries::Registro> m_window;
};

} // namespace

TEST_F(ChiusuraRegistri, TheWindowManagersCloseGoesTheWayOfFine)
{
    struct Registry {
        const char *name;
        QString table, codeField, nameField, townField;
        int core::Globals::*flag;
        std::function<registries::Registro *()> make;
    };
    const Registry registries[] = {
        {"debitori", "clieana", "deb_cod", "nome", "citta", &core::Globals::daticlieana,
         [] { return new registries::AnagraficaClie; }},
        {"banche", "banche", "ba_cod", "ba_nome", "ba_citta", &core::Globals::datidomicilio,
         [] { return new registries::Banche; }},
        {"beneficiari", "archbenef", "ben_cod", "ben_nome", "ben_citta", &core::Globals::datibenef,
         [] { return new registries::AnaBenef; }},
    };
    for (const Registry &r : registries) {
        SCOPED_TRACE(r.name);
        addRows(r.table, {{{r.codeField, "ABC"}, {r.nameField, "Vecchio Nome"}, {r.townField, "Roma"}}});
        core::globals() = core::Globals{};
        m_window.reset(r.make());
        registries::Registro &w = *m_window;
        ASSERT_TRUE(w.showWindow());
        ASSERT_TRUE(waitFor([&] { return w.gotFocusCount() >= 1; }));
        ASSERT_EQ(core::globals().*r.flag, 1);

        // A name changed and left, a town being typed when the close comes.
        auto *name = find<forms::EditBox>(w, r.nameField);
        name->setFocus(Qt::TabFocusReason);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("Nuovo Nome"));
        auto *town = find<forms::EditBox>(w, r.townField);
        town->setFocus(Qt::TabFocusReason);
        QTest::keyClick(town, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(town, QStringLiteral("Milano"));
        ASSERT_TRUE(town->hasFocus());

        forms::testing::closeAsWindowManager(w);
        EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }));
        EXPECT_FALSE(forms::session().isOpen(r.table));
        EXPECT_EQ(core::globals().*r.flag, 0);
        EXPECT_TRUE(core::globals().deb1cod.isEmpty() && core::globals().dom1cod.isEmpty()
                    && core::globals().ben1cod.isEmpty());
        const auto rows = fileTexts(m_folder, r.table);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value(r.nameField), "Nuovo Nome");
        EXPECT_EQ(rows[0].value(r.townField), "Milano");
        m_window.reset();
    }
}
