// The search window "Ricerche" as a user reaches it: the real start-up on a
// program folder laid out by the program's own tool, the bill window wired as
// the program wires it, its "Ricerche", then in the search window a sort by a
// title clicked with the mouse and the details read, the other direction, the
// debtor search, the window's own preview and its totals, "Chiudi", and the
// bill window given back by its timer, all on the real clock.
#include "app/programma.h"
#include "archive/archextra.h"
#include "bill/billwindow.h"
#include "tests/support/window_test_support.h"
#include "core/avvio.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "platform/report/printers.h"
#include "platform/table/dbf.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using bill::testing::find;
using forms::testing::waitFor;
namespace t = core::tabelle;
namespace f = core::campi;

namespace {

struct Effetto {
    const char *debitore;
    long long centesimi;
    QDate scadenza;
};

// Three series of a beneficiary, as the archiving leaves them (one header a
// series); the amounts and dates as wide as the fields hold them.
const Effetto kEffetti[] = {
    {"Rossi Mario", 123456789, QDate(2024, 12, 31)}, {"Rossi Mario", 123456789, QDate(2025, 1, 31)},
    {"Bianchi Anna", 999999999, QDate(2024, 3, 31)}, {"Verdi Luca", 4950, QDate(2024, 2, 29)},
    {"Verdi Luca", 25050, QDate(2024, 5, 31)},
};

void archivia(const QString &cartella)
{
    auto apri = [&](const QString &tabella) {
        return tbl::DbfFile::open(QDir(cartella).filePath(tabella + QStringLiteral(".dbf")),
                                  {.lock = tbl::LockMode::Exclusive});
    };
    auto archivio = apri(t::archcambiali);
    auto testate = apri(t::archbendeb);
    QString ultimo;
    int n = 0;
    for (const Effetto &e : kEffetti) {
        const QDateTime stampa = QDateTime(QDate(2024, 1, 10), QTime(9, 30)).addSecs(60 * n++);
        auto riga = [&](const tbl::Schema &s) {
            tbl::Record r = core::blankRecord(s);
            auto metti = [&](const QString &campo, const text::Value &v) {
                if (const int i = s.indexOf(campo); i >= 0)
                    r[i] = v;
            };
            metti(f::codicecamb, text::Value(stampa));
            metti(f::deb_nome, text::Value(QString::fromUtf8(e.debitore)));
            metti(f::beneficiar, text::Value(QStringLiteral("Mobili Bianchi Srl")));
            metti(f::imp_cifre, text::Value(text::Decimal::fromUnits(e.centesimi, 2)));
            metti(f::scadenza, text::Value(e.scadenza));
            metti(f::dataemis, text::Value(QDate(2024, 1, 10)));
            return r;
        };
        archivio->append(riga(archivio->schema()));
        if (ultimo != QString::fromUtf8(e.debitore))
            testate->append(riga(testate->schema()));
        ultimo = QString::fromUtf8(e.debitore);
    }
}

QString cella(forms::Grid *g, int colonna)
{
    return g->model()->data(g->model()->index(g->currentIndex().row(), colonna)).toString();
}

void clicTitolo(forms::Grid *g, int colonna)
{
    QHeaderView *h = g->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(colonna) + h->sectionSize(colonna) / 2, h->height() / 2));
}

TEST(RicercheReali, OrdinataPerTitoloPoiLettaEIlProgrammaTorna)
{
    QTemporaryDir dir, preferenze;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferenze.path());
    const QString cartella = QDir(dir.path()).filePath(QStringLiteral("programma"));
    QProcess p;
    p.start(QStringLiteral(CAMBIALI_BINARY_DIR "/app/cambiali-cartella"),
            {QStringLiteral("--dati"), QStringLiteral(CAMBIALI_SOURCE_DIR "/data"), cartella});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    archivia(cartella);

    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cartella));
    forms::session().settings() = tbl::Settings{};
    core::EsitoAvvio avvio = core::startup(forms::session(), core::globals(), core::StartupOptions{.folder = cartella});
    ASSERT_TRUE(avvio.ok) << avvio.messaggio.toStdString();

    {
        bill::BillWindow w;
        w.allaFineProgramma = [] {};
        cablaFinestra(w);
        ASSERT_TRUE(w.showWindow());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 5000));

        bool visto = false;
        QTimer::singleShot(0, [&] {
            archive::ArchExtra *r = nullptr;
            ASSERT_TRUE(waitFor([&] { return (r = dynamic_cast<archive::ArchExtra *>(QApplication::activeModalWidget())); }, 5000));
            ASSERT_TRUE(waitFor([&] { return r->gotFocusCount() >= 1; }, 5000));
            visto = true;
            auto *g = find<forms::Grid>(*r, "Grid1");
            auto testo = [&](const char *nome) { return find<forms::TextBox>(*r, nome)->text(); };
            EXPECT_EQ(testo("txtNumero"), QStringLiteral("5"));
            EXPECT_EQ(testo("txtSomma"), QStringLiteral("12.469.435,77"));
            // Dates and amounts are read whole in the grid.
            for (int colonna : {1, 2, 10})
                EXPECT_GE(g->columnWidth(colonna), static_cast<QAbstractItemView *>(g)->sizeHintForColumn(colonna))
                    << colonna;

            clicTitolo(g, 2);   // "Importo", ascending
            EXPECT_EQ(cella(g, 2), QStringLiteral("49,50"));
            EXPECT_EQ(testo("txtDebitore"), QStringLiteral("Verdi Luca"));
            EXPECT_EQ(testo("txtScadenza"), cella(g, 1));
            clicTitolo(g, 2);   // descending
            EXPECT_EQ(cella(g, 2), QStringLiteral("9999999,99"));
            EXPECT_EQ(testo("txtDebitore"), QStringLiteral("Bianchi Anna"));
            EXPECT_EQ(testo("txtScadenza"), QStringLiteral("31/03/2024"));
            clicTitolo(g, 1);   // "Scadenza", ascending
            EXPECT_EQ(cella(g, 1), QStringLiteral("29/02/2024"));
            EXPECT_EQ(testo("txtDebitore"), QStringLiteral("Verdi Luca"));
            EXPECT_EQ(testo("txtImporto"), QStringLiteral("49,50"));

            // A debtor by its first letters: the details show the bill found.
            auto *cerca = find<forms::TextBox>(*r, "txtCerca");
            QTest::mouseClick(cerca, Qt::LeftButton);
            QTest::keyClicks(cerca, QStringLiteral("ros"));
            EXPECT_EQ(testo("txtDebitore"), QStringLiteral("Rossi Mario"));
            EXPECT_EQ(cella(g, 3), QStringLiteral("Rossi Mario"));

            // The window's own preview, closed: the totals again, the first row current.
            int anteprime = 0;
            report::Printers::setDialogRunner([&](QDialog &) {
                ++anteprime;
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(find<forms::Button>(*r, "Command3"), Qt::LeftButton);
            report::Printers::setDialogRunner({});
            EXPECT_EQ(anteprime, 1);
            EXPECT_EQ(testo("txtNumero"), QStringLiteral("5"));
            EXPECT_EQ(testo("txtDebitore"), cella(g, 3));

            QTest::mouseClick(find<forms::Button>(*r, "Command1"), Qt::LeftButton);   // "Chiudi"
        });
        QTest::mouseClick(find<forms::Button>(w, "C1/Command3"), Qt::LeftButton);   // "Ricerche"
        EXPECT_TRUE(visto);
        EXPECT_EQ(core::globals().abilitafrm, 1);
        // The bill window's timer gives it back.
        EXPECT_TRUE(waitFor([&] { return find<QWidget>(w, "C1")->isEnabled(); }, 3000));
        EXPECT_FALSE(forms::session().isOpen(t::archcambiali));
    }
    forms::session().closeAll();
    forms::session().settings() = tbl::Settings{};
    QDir::setCurrent(prima);
}

} // namespace
