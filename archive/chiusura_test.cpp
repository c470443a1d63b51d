// The window manager's close of the archive windows, none of which has a
// close box of its own: it goes the way of each window's own exit. The
// field being typed is finished and written, the tables are closed (or kept
// open) as that exit leaves them, the globals are as after it.
#include "archive/archcambiali.h"
#include "archive/archcambiali600.h"
#include "archive/archextra.h"
#include "tests/support/archive_test_support.h"
#include "archive/frmdistinta.h"
#include "archive/stamcambiali.h"

#include "core/globals.h"
#include "platform/forms/controls.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

namespace {

using namespace archive::testing;
using bill::testing::find;
using forms::testing::closeAsWindowManager;
using forms::testing::waitFor;

QList<Bill> dueSerie()
{
    const QString ditta = QStringLiteral("Ditta Bianchi Srl");
    return {
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 2, 29), 10000},
        {ditta, QStringLiteral("ROSSI MARIO"), 1, QDate(2024, 3, 31), 10000},
        {ditta, QStringLiteral("BIANCHI LUCA"), 2, QDate(2024, 5, 31), 5000},
    };
}

class ChiusuraArchivio : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        writeArchive(m_folder, dueSerie());
        m_errors = std::make_unique<forms::testing::MessageScript>();
    }
    void TearDown() override
    {
        m_window.reset();
        m_archivio.reset();
        for (const forms::Message &m : m_errors->messages())
            ADD_FAILURE() << "message: " << m.text.toStdString();
        m_errors.reset();
        ArchiveTest::TearDown();
    }
    template <typename W>
    W &show(std::unique_ptr<W> &holder, W *w)
    {
        holder.reset(w);
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, 3000));
        EXPECT_TRUE(waitFor([&] { return w->gotFocusCount() >= 1; }));
        return *w;
    }
    // Types into a box of `w` and stays in it.
    static void typeAndStay(QWidget &w, const char *box, const QString &text)
    {
        QWidget *b = find<QWidget>(w, QString::fromLatin1(box));
        b->setFocus(Qt::TabFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(b))
            line->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(b))
            spin->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        QTest::keyClicks(b, text);
        ASSERT_TRUE(b->hasFocus());
    }
    static void closedByTheWindowManager(QWidget &w)
    {
        closeAsWindowManager(w);
        EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }));
    }
    bool open(const QString &table) { return forms::session().isOpen(table); }

    std::unique_ptr<forms::testing::MessageScript> m_errors;
    std::unique_ptr<archive::ArchCambiali> m_archivio;
    std::unique_ptr<forms::Window> m_window;
};

} // namespace

// "Chiudi": the bank being typed committed, the marked rows packed away,
// the three tables closed.
TEST_F(ChiusuraArchivio, TheArchiveWindowPacksAndClosesItsTables)
{
    auto &w = show(m_archivio, new archive::ArchCambiali);
    cursor(t::archcambiali).go(2);
    cursor(t::archcambiali).deleteRow();
    cursor(t::archcambiali).commit();
    cursor(t::archcambiali).goTop();
    w.refresh();
    typeAndStay(w, "Text16", QStringLiteral("Banca Sella"));
    closedByTheWindowManager(w);
    for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze})
        EXPECT_FALSE(open(table)) << table.toStdString();
    EXPECT_EQ(dbfread(m_folder, t::archcambiali, {f::deb_nome, f::bancainca}),
              (QStringList{"ROSSI MARIO|Banca Sella", "BIANCHI LUCA|"}));
}

// The older variant's "Chiudi" leaves the tables open: the bank typed is
// committed into them all the same.
TEST_F(ChiusuraArchivio, TheOlderArchiveWindowLeavesItsTablesOpen)
{
    auto &w = show(m_archivio, static_cast<archive::ArchCambiali *>(new archive::ArchCambiali600));
    typeAndStay(w, "Text16", QStringLiteral("Banca Sella"));
    closedByTheWindowManager(w);
    for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze})
        EXPECT_TRUE(open(table)) << table.toStdString();
    EXPECT_FALSE(cursor(t::archcambiali).hasPending());
    EXPECT_EQ(onDisk(t::archcambiali, 1, f::bancainca), "Banca Sella");
}

// The printouts over the archive window: the tables it found open stay
// open; alone, the tables it opened are closed.
TEST_F(ChiusuraArchivio, ThePrintoutsCloseOnlyTheTablesTheyOpened)
{
    auto &archivio = show(m_archivio, new archive::ArchCambiali);
    {
        auto &w = show(m_window, static_cast<forms::Window *>(new archive::StamCambiali(&archivio)));
        typeAndStay(w, "Spinner2", QStringLiteral("2030"));
        closedByTheWindowManager(w);
        for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze})
            EXPECT_TRUE(open(table)) << table.toStdString();
        EXPECT_TRUE(archivio.isVisible());
        m_window.reset();
    }
    find<forms::Button>(archivio, QStringLiteral("Command4"))->click();
    ASSERT_FALSE(open(t::archcambiali));
    auto &w = show(m_window, static_cast<forms::Window *>(new archive::StamCambiali));
    ASSERT_TRUE(open(t::archcambiali));
    closedByTheWindowManager(w);
    for (const QString &table : {t::archcambiali, t::archbendeb, t::stascadenze, t::starchivio})
        EXPECT_FALSE(open(table)) << table.toStdString();
}

// The bordereau, not modal, over the archive window: the bank being typed
// is written into `config`, `distinta` closed, the archive window's tables
// and window as they were.
TEST_F(ChiusuraArchivio, TheBordereauKeepsTheBankBeingTyped)
{
    core::apriTabella(forms::session(), t::config, t::config, tbl::OpenMode::Shared).setBuffering(tbl::Buffering::Table);
    auto &archivio = show(m_archivio, new archive::ArchCambiali);
    archive::collegaDistinta(archivio);
    find<forms::Button>(archivio, QStringLiteral("Command3"))->click();
    archive::FrmDistinta *d = archivio.findChild<archive::FrmDistinta *>();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(waitFor([&] { return d->isVisible() && d->gotFocusCount() >= 1; }));
    ASSERT_TRUE(open(t::distinta));
    typeAndStay(*d, "Text15", QStringLiteral("Banca Sella"));
    closedByTheWindowManager(*d);
    EXPECT_FALSE(open(t::distinta));
    EXPECT_TRUE(open(t::config));
    for (const QString &table : {t::archcambiali, t::archbendeb})
        EXPECT_TRUE(open(table)) << table.toStdString();
    EXPECT_TRUE(archivio.isVisible());
    EXPECT_FALSE(cursor(t::config).hasPending());
    EXPECT_EQ(onDisk(t::config, core::config::kBancaDistinta, f::descriz), "Banca Sella");
}

// "Ricerche": `archcambiali` closed and the bill window given back
// (`abilitafrm` 1), also with a search being typed.
TEST_F(ChiusuraArchivio, TheSearchWindowGivesTheBillWindowBack)
{
    core::globals().abilitafrm = 0;
    auto &w = show(m_window, static_cast<forms::Window *>(new archive::ArchExtra));
    auto *search = find<QLineEdit>(w, QStringLiteral("txtCerca"));
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search, QStringLiteral("ROS"));
    closedByTheWindowManager(w);
    EXPECT_EQ(core::globals().abilitafrm, 1);
    EXPECT_FALSE(open(t::archcambiali));
    EXPECT_FALSE(open(t::starchivio));
}
