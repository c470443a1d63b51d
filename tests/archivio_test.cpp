// The archive window as a user meets it: a program folder laid out by the
// program's own tool, the real start-up, the bill window wired as the
// program wires it, "Archivio Cambiali", and in the archive window a
// deletion then a tick, then "Chiudi". The tables are read back by python3
// with dbfread, while the window holds them and after it has closed.
#include "app/programma.h"
#include "archive/archcambiali.h"
#include "bill/billwindow.h"
#include "tests/support/window_test_support.h"
#include "core/avvio.h"
#include "core/datamodel.h"
#include "core/globals.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"
#include "platform/table/dbf.h"
#include "tests/support/uccisioni.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

namespace t = core::tabelle;
namespace f = core::campi;
using bill::testing::find;
using forms::testing::waitFor;

QDateTime codiceSerie(int serie) { return QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(60 * serie); }

// Three series of three bills, as the bill window's archiving leaves them:
// one header per series (its first bill's values), the bills in order.
void scriviArchivio(const QString &cartella)
{
    auto apri = [&](const QString &tabella) {
        return tbl::DbfFile::open(QDir(cartella).filePath(tabella + QStringLiteral(".dbf")),
                                  {.lock = tbl::LockMode::Exclusive});
    };
    auto cambiali = apri(t::archcambiali);
    auto testate = apri(t::archbendeb);
    const QStringList debitori{QStringLiteral("ROSSI MARIO"), QStringLiteral("BIANCHI LUCA"),
                               QStringLiteral("VERDI ANNA")};
    for (int serie = 0; serie < 3; ++serie) {
        for (int k = 0; k < 3; ++k) {
            auto riga = [&](const tbl::Schema &s) {
                tbl::Record r = core::blankRecord(s);
                auto metti = [&](const QString &campo, const text::Value &v) {
                    if (const int i = s.indexOf(campo); i >= 0)
                        r[i] = v;
                };
                metti(f::beneficiar, QStringLiteral("Ditta Bianchi Srl"));
                metti(f::deb_nome, debitori.at(serie));
                metti(f::codicecamb, codiceSerie(serie));
                metti(f::scadenza, QDate(2024, 2, 28).addMonths(k));
                metti(f::imp_cifre, text::Decimal::fromUnits(10000 * (serie + 1) + k, 2));
                metti(f::incasso, false);
                return r;
            };
            cambiali->append(riga(cambiali->schema()));
            if (k == 0)
                testate->append(riga(testate->schema()));
        }
    }
}

// Every bill as another program reads it: "debtor|amount|collected", with
// the rows marked deleted ("*" in front), in record order.
QStringList cambialiSuDisco(const QString &cartella)
{
    const uccisioni::Python p = uccisioni::python(
        QStringLiteral("import sys, dbfread\n"
                       "t = dbfread.DBF(sys.argv[1], encoding='cp1252', load=True)\n"
                       "rows = [('*', r) for r in t.deleted] + [('', r) for r in t.records]\n"
                       "for mark, r in sorted(rows, key=lambda x: x[1]['IMP_CIFRE']):\n"
                       "    print(mark + r['DEB_NOME'].strip() + '|' + str(r['IMP_CIFRE']) + '|' + str(r['INCASSO']))\n"),
        {QDir(cartella).filePath(t::archcambiali + QStringLiteral(".dbf"))});
    EXPECT_TRUE(p.ok) << p.errore.toStdString();
    return QString::fromUtf8(p.uscita).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class ArchivioDaUtente : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cartella = QDir(m_dir.path()).filePath(QStringLiteral("programma"));
        QProcess p;
        p.start(QStringLiteral(CAMBIALI_BINARY_DIR "/app/cambiali-cartella"),
                {QStringLiteral("--dati"), QStringLiteral(CAMBIALI_SOURCE_DIR "/data"), m_cartella});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        scriviArchivio(m_cartella);
        m_prima = bill::testing::enterProgramFolder(m_cartella);
        forms::session().settings() = tbl::Settings{};
        m_avvio = core::startup(forms::session(), core::globals(), {.folder = m_cartella});
        ASSERT_TRUE(m_avvio.ok) << m_avvio.messaggio.toStdString();
        ASSERT_TRUE(m_avvio.errori.isEmpty()) << m_avvio.errori.join(u' ').toStdString();
    }
    void TearDown() override
    {
        m_finestra.reset();
        forms::session().closeAll();
        forms::session().settings() = tbl::Settings{};
        m_avvio = {};
        QDir::setCurrent(m_prima);
    }

    QTemporaryDir m_dir;
    QString m_cartella, m_prima;
    core::EsitoAvvio m_avvio;
    std::unique_ptr<bill::BillWindow> m_finestra;
};

// "Elimina la serie di cambiali selezionate", then a tick of "Incassata:":
// the tick cannot reach the deleted bills (nothing is current, the box is
// off); the next series is current, and once selected its first bill takes
// the tick. After "Chiudi" the series is gone and only that bill is collected.
TEST_F(ArchivioDaUtente, UnaEliminazionePoiUnaSpunta)
{
    m_finestra = std::make_unique<bill::BillWindow>();
    bill::BillWindow &w = *m_finestra;
    w.allaFineProgramma = [] {};
    cablaFinestra(w);
    ASSERT_TRUE(w.showWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 3000));

    bool fatto = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget()); }));
        auto &a = *dynamic_cast<archive::ArchCambiali *>(QApplication::activeModalWidget());
        ASSERT_TRUE(waitFor([&] { return a.gotFocusCount() >= 1; }));
        auto testo = [&](const char *nome) {
            return find<QLineEdit>(a, QString::fromLatin1(nome))->text().trimmed().toStdString();
        };
        auto *serie = find<forms::Grid>(a, QStringLiteral("Grid1"));
        auto *incassata = find<forms::CheckBox>(a, QStringLiteral("Check1"));
        auto spunta = [&] { QTest::mouseClick(incassata, Qt::LeftButton, {}, QPoint(8, incassata->height() / 2)); };
        ASSERT_EQ(testo("Text2"), "ROSSI MARIO");

        forms::testing::MessageScript risposte;
        risposte.answer(forms::Answer::Yes);
        find<forms::Button>(a, QStringLiteral("Command1"))->click();   // "Elimina la serie..."
        EXPECT_EQ(risposte.count(), 1);
        EXPECT_EQ(testo("Text2"), "BIANCHI LUCA") << "the next series is current";
        EXPECT_EQ(testo("Text7"), "") << "no bill is";
        EXPECT_FALSE(incassata->isEnabled());
        spunta();
        const QStringList dopoLaSpunta = cambialiSuDisco(m_cartella);
        for (const QString &r : dopoLaSpunta)
            if (r.startsWith(u'*'))
                EXPECT_TRUE(r.endsWith(QStringLiteral("|False"))) << "ticked into a deleted bill: " << r.toStdString();
        EXPECT_EQ(dopoLaSpunta.size(), 9);

        // The series current now, selected as the user does: its first bill takes the tick.
        const QRect riga = serie->visualRect(serie->model()->index(serie->currentIndex().row(), 0));
        QTest::mouseClick(serie->viewport(), Qt::LeftButton, {}, riga.center());
        EXPECT_EQ(testo("Text7"), "BIANCHI LUCA");
        ASSERT_TRUE(incassata->isEnabled());
        spunta();
        EXPECT_EQ(risposte.errorCount(), 0);
        find<forms::Button>(a, QStringLiteral("Command4"))->click();   // "Chiudi"
        fatto = true;
    });
    QTest::mouseClick(find<forms::Button>(w, QStringLiteral("C1/Command5")), Qt::LeftButton);   // "Archivio Cambiali"
    ASSERT_TRUE(fatto);
    EXPECT_FALSE(forms::session().isOpen(t::archcambiali));
    EXPECT_EQ(cambialiSuDisco(m_cartella).join(u'\n').toStdString(),
              "BIANCHI LUCA|200.0|True\nBIANCHI LUCA|200.01|False\nBIANCHI LUCA|200.02|False\n"
              "VERDI ANNA|300.0|False\nVERDI ANNA|300.01|False\nVERDI ANNA|300.02|False");
}

} // namespace
