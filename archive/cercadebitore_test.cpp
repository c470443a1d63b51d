#include "archive/cercadebitore.h"

#include "core/cartella.h"
#include "core/datamodel.h"
#include "platform/table/session.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using archive::EsitoRicerca;
namespace t = core::tabelle;
namespace f = core::campi;

// A series table with debtors stored in every case and with blanks around,
// two series of one debtor (the first archived is record 2), and the
// session's exact setting as the caller left it.
class CercaDebitore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    tbl::Session s;
    void SetUp() override
    {
        s.settings().defaultFolder = dir.path();
        core::creaTabella(dir.path(), t::archbendeb);
        tbl::Cursor &c = s.open(t::archbendeb, {}, tbl::OpenMode::Exclusive);
        for (const QString &tag : {core::indici::nomedeb})
            c.addTag(tag, core::findTable(t::archbendeb)->tag(tag)->key);
        const QStringList nomi{QStringLiteral("ZETA SPA"), QStringLiteral("  rossi mario"),
                               QStringLiteral("BIANCHI"), QStringLiteral("ROSSI MARIO"),
                               QStringLiteral("Rossana Srl"), QStringLiteral("ROSS")};
        for (int i = 0; i < nomi.size(); ++i) {
            c.appendBlank();
            c.set(f::deb_nome, nomi[i]);
            c.set(f::codicecamb, QDateTime(QDate(2024, 1, 1), QTime(9, i)));
        }
        c.commit();
        c.clearOrder();
    }
    tbl::Cursor &serie() { return s.cursor(t::archbendeb); }
};

TEST_F(CercaDebitore, FindsTheFirstNameInNameOrderThatBeginsWithTheText)
{
    struct Caso {
        const char *typed;
        EsitoRicerca esito;
        int recno;   // current row afterwards (0: end of file)
    };
    // Lower case finds upper case, blanks around are ignored, a longer text
    // moves on to the first name it still begins, a name shorter than the
    // text does not match ("ROSS" against "ROSSI"), and of one debtor's two
    // series the first archived is found.
    const Caso casi[] = {
        {"ross", EsitoRicerca::Trovata, 6},       // "ROSS" < "ROSSANA SRL" < "ROSSI MARIO"
        {"rossa", EsitoRicerca::Trovata, 5},
        {"  rossi ", EsitoRicerca::Trovata, 2},  // two series of ROSSI MARIO: record 2 first
        {"ROSSI MARIO", EsitoRicerca::Trovata, 2},
        {"rossi marioz", EsitoRicerca::NonTrovata, 0},
        {"b", EsitoRicerca::Trovata, 3},
        {"zz", EsitoRicerca::NonTrovata, 0},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.typed);
        serie().setFilter([](const tbl::RowView &) { return false; });   // the search drops any filter
        s.settings().exact = false;
        EXPECT_EQ(archive::cercaDebitore(s, QString::fromUtf8(k.typed)), k.esito);
        EXPECT_TRUE(s.settings().exact) << "exact comparison stays on, found or not";
        EXPECT_FALSE(serie().hasFilter());
        EXPECT_EQ(serie().order(), core::indici::nomedeb);
        if (k.recno)
            EXPECT_EQ(serie().recno(), k.recno);
        else
            EXPECT_TRUE(serie().eof());
    }
}

TEST_F(CercaDebitore, NothingTypedChangesNothing)
{
    for (const char *typed : {"", "   "}) {
        SCOPED_TRACE(typed);
        serie().go(4);
        s.settings().exact = false;
        EXPECT_EQ(archive::cercaDebitore(s, QString::fromLatin1(typed)), EsitoRicerca::NonEseguita);
        EXPECT_FALSE(s.settings().exact);
        EXPECT_EQ(serie().order(), QString());
        EXPECT_EQ(serie().recno(), 4);
    }
}

} // namespace
