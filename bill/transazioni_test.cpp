// The bill window's changes of more than one write, each in one
// transaction: the amount and its words stopped at any write (as a kill
// stops the program) are both old or both new; "Calcola Rate", an amount
// left, the series edited in the grid and the plan panel's "Calcola Piano"
// failing at a write half way (as a full disk does) leave the tables as
// before, and made again they go through.
#include "bill/billwindow.h"
#include "bill/planpanel.h"
#include "tests/support/print_test_support.h"
#include "tests/support/transaction_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/globals.h"
#include "platform/forms/testing.h"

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
using text::Decimal;

const QStringList kTabelle{QStringLiteral("modulocambiale"), QStringLiteral("scadenze"), QStringLiteral("ammortamento"),
                           QStringLiteral("stacambiale")};

class BillTransazioni : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutTables(m_folder);
        m_oldCurrent = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_folder;
        core::globals().xmil = Decimal(12);
        m_iniziali = fileTabelle(m_folder, kTabelle);
    }
    void TearDown() override
    {
        m_finestra.reset();
        forms::session().closeAll();
        QDir::setCurrent(m_oldCurrent);
    }

    // The bill window over the folder as it was laid out, with the plan
    // panel the program gives it.
    bill::BillWindow &apri()
    {
        m_finestra.reset();
        forms::session().closeAll();
        rimettiFile(m_folder, m_iniziali);
        core::globals().clcrt = 0;
        m_finestra = std::make_unique<bill::BillWindow>();
        m_finestra->allaFineProgramma = [] {};
        new bill::PlanPanel(*m_finestra);
        EXPECT_TRUE(m_finestra->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_finestra.get(), 3000));
        EXPECT_TRUE(waitFor([&] { return m_finestra->gotFocusCount() >= 1; }));
        return *m_finestra;
    }
    template <typename T = QWidget>
    T *ctl(const char *path) { return find<T>(*m_finestra, QString::fromLatin1(path)); }
    // Types into a field entered by Tab; leaves it by Tab when `lascia`.
    void digita(const char *path, const QString &typed, bool lascia = true)
    {
        QWidget *field = ctl(path);
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return field->hasFocus(); })) << path;
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        else
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        if (lascia)
            QTest::keyClick(field, Qt::Key_Tab);
    }
    // A bill of 100 in three bills from 10/12/2011, computed.
    void componi()
    {
        digita("C1/IMP_CIFRE1", QStringLiteral("100"));
        digita("C1/SCADENZA1", QStringLiteral("10122011"));
        digita("C1/Text2", QStringLiteral("3"));
        ctl<forms::Button>("C1/Command7")->click();
        ASSERT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 3);
    }
    // The bill record's amount and words as its file holds them (the
    // window closed).
    QPair<QString, QString> importo()
    {
        auto f = tbl::DbfFile::open(QDir(m_folder).filePath(QStringLiteral("modulocambiale.dbf")),
                                    {.lock = tbl::LockMode::Shared, .readOnly = true});
        const tbl::Record r = f->read(1);
        return {r.at(size_t(f->schema().indexOf(QStringLiteral("imp_cifre")))).toDecimal().toString(2),
                r.at(size_t(f->schema().indexOf(QStringLiteral("imp_lett")))).toText().trimmed()};
    }

    QTemporaryDir m_dir;
    QString m_folder, m_oldCurrent;
    FileTabelle m_iniziali;
    std::unique_ptr<bill::BillWindow> m_finestra;
};

// The amount field left, stopped at each write: the record holds the old
// amount with its words or the new one with its words, never the new
// amount with the old words.
TEST_F(BillTransazioni, AnAmountStoppedAtAnyWriteKeepsItsOwnWords)
{
    apri();
    digita("C1/IMP_CIFRE1", QStringLiteral("100"));
    m_finestra.reset();
    forms::session().closeAll();
    m_iniziali = fileTabelle(m_folder, kTabelle);
    const QPair<QString, QString> vecchio = importo();
    ASSERT_EQ(vecchio.first, QStringLiteral("100.00"));

    apri();
    digita("C1/IMP_CIFRE1", QStringLiteral("250"), false);
    const FileTabelle prima = fileTabelle(m_folder, kTabelle);
    const long totale = scrittureDi(m_folder, [&] { m_finestra->impCifre(); });
    const FileTabelle dopo = fileTabelle(m_folder, kTabelle);
    m_finestra.reset();
    forms::session().closeAll();
    const QPair<QString, QString> nuovo = importo();
    ASSERT_EQ(nuovo.first, QStringLiteral("250.00"));
    ASSERT_NE(nuovo.second, vecchio.second);
    for (long n = 1; n <= totale; ++n) {
        SCOPED_TRACE(n);
        apri();
        digita("C1/IMP_CIFRE1", QStringLiteral("250"), false);
        ASSERT_TRUE(fileTabelle(m_folder, kTabelle) == prima);
        ASSERT_TRUE(fermataAllaScrittura(
            m_folder, n, [&] { m_finestra->impCifre(); }, [&] { m_finestra.reset(); }));
        const FileTabelle ora = fileTabelle(m_folder, kTabelle);
        EXPECT_TRUE(ora == prima || ora == dopo) << "fermata alla scrittura " << n << " di " << totale << ": "
                                                 << differenze(ora, prima);
        const QPair<QString, QString> letto = importo();
        EXPECT_TRUE(letto == vecchio || letto == nuovo) << letto.first.toStdString() << " " << letto.second.toStdString();
    }
}

// Each change failing at a write half way: an error shown, the tables as
// before, and the change made again goes through.
TEST_F(BillTransazioni, AFailedChangeLeavesTheBillTheSeriesAndThePlanAsBefore)
{
    struct Caso {
        const char *nome;
        std::function<void()> cambia;   // the change, as the user makes it
        std::function<void()> fatto;    // the change is there
    };
    auto modificaImporto = [this](const QString &typed) {
        if (!ctl<QCheckBox>("C1/Check2")->isChecked())
            ctl<QCheckBox>("C1/Check2")->click();   // "Modifica Manuale Importi e Scadenze"
        QWidget *editor = bill::testing::typeInCell(ctl<forms::Grid>("C1/Grid1"), 1, 2, typed);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::qWait(20);
    };
    const Caso casi[] = {
        {"Calcola Rate",
         [this] {
             digita("C1/Text2", QStringLiteral("5"));
             ctl<forms::Button>("C1/Command7")->click();
         },
         [] { EXPECT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 5); }},
        {"importo lasciato", [this] { digita("C1/IMP_CIFRE1", QStringLiteral("250")); },
         [] {
             tbl::Cursor &b = forms::session().cursor(QStringLiteral("modulocambiale"));
             EXPECT_FALSE(b.hasPending());
             EXPECT_EQ(b.file().readField(1, b.fieldIndex(QStringLiteral("imp_cifre"))).toDecimal(), Decimal(250));
         }},
        {"importi della serie", [&] { modificaImporto(QStringLiteral("250,5")); },
         [this] {
             tbl::Cursor &s = forms::session().cursor(QStringLiteral("scadenze"));
             EXPECT_EQ(s.valueAt(2, s.fieldIndex(QStringLiteral("implett"))).toText().trimmed(),
                       QStringLiteral("DUECENTOCINQUANTA/50-----------"));
             EXPECT_EQ(ctl<QLineEdit>("C1/Text1")->text(), QStringLiteral("450,50"));
         }},
        {"Calcola Piano",
         [this] {
             ctl<forms::TextBox>("C1/TxtCapitale")->setText(QStringLiteral("10000"));
             ctl<forms::TextBox>("C1/TxtInteresse")->setText(QStringLiteral("5"));
             ctl<forms::TextBox>("C1/TxtRate")->setText(QStringLiteral("4"));
             ctl<forms::Button>("C1/CmdInteressi")->click();
         },
         [] {
             EXPECT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 4);
             EXPECT_EQ(core::globals().clcrt, 1);
         }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        apri();
        componi();
        const FileTabelle prima = fileTabelle(m_folder, kTabelle);
        const QString totaleSerie = ctl<QLineEdit>("C1/Text1")->text();
        long totale = 0;
        {
            MessageScript boxes;
            totale = scrittureDi(m_folder, c.cambia);
            ASSERT_EQ(boxes.errorCount(), 0) << boxes.last().text.toStdString();
        }
        ASSERT_GT(totale, 3);
        ASSERT_FALSE(fileTabelle(m_folder, kTabelle) == prima);

        apri();
        componi();
        ASSERT_TRUE(fileTabelle(m_folder, kTabelle) == prima);
        {
            testing_support::FaultyFiles fs(m_folder);
            tbl::io::UseFileSystem use(fs);
            fs.failAt(totale / 2);
            MessageScript errori;
            c.cambia();
            EXPECT_TRUE(waitFor([&] { return errori.errorCount() == 1; }));
            EXPECT_TRUE(fs.triggered());
        }
        EXPECT_TRUE(fileTabelle(m_folder, kTabelle) == prima) << differenze(fileTabelle(m_folder, kTabelle), prima);
        EXPECT_FALSE(QFile::exists(tbl::Journal::pathIn(m_folder)));
        EXPECT_FALSE(forms::session().inTransaction());
        EXPECT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 3);
        EXPECT_EQ(ctl<forms::Grid>("C1/Grid1")->model()->rowCount(), 3);
        EXPECT_EQ(ctl<QLineEdit>("C1/Text1")->text(), totaleSerie);

        MessageScript boxes;
        c.cambia();
        EXPECT_EQ(boxes.errorCount(), 0);
        c.fatto();
    }
}

} // namespace
