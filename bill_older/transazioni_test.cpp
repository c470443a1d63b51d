// The older bill window's changes of more than one write, each failing at a
// write half way (as a full disk does): an error, the tables as before,
// and the same change made again goes through.
#include "bill_older/oldbillwindow.h"

#include "tests/support/print_test_support.h"
#include "tests/support/transaction_test_support.h"
#include "tests/support/vecchia_test_support.h"
#include "tests/support/window_test_support.h"
#include "core/globals.h"
#include "platform/forms/application.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using bill::testing::differenze;
using bill::testing::FileTabelle;
using bill::testing::fileTabelle;
using bill::testing::find;
using bill::testing::rimettiFile;
using bill::testing::scrittureDi;
using forms::testing::MessageScript;
using forms::testing::waitFor;
using text::Decimal;

// The tables whose files are saved, put back and compared; a change to a table outside this list
// would pass the before-and-after checks unseen.
const QStringList kTabelle{QStringLiteral("modulocambiale"), QStringLiteral("scadenze"), QStringLiteral("ammortamento")};

class OldBillTransazioni : public bill_older::testing::FinestraVecchiaTest {
public:
    void SetUp() override
    {
        FinestraVecchiaTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the copy below would be taken of a folder laid out only in part.
        if (HasFatalFailure())
            return;
        // Taken before any window opens: apri() puts these files back, so no case inherits what
        // the previous one wrote.
        m_iniziali = fileTabelle(m_folder, kTabelle);
    }
    // The window over the folder as it was laid out, with a bill of 100 in
    // three bills computed.
    void apri()
    {
        // The order matters: the window goes before the tables it shows are closed, and the tables
        // are closed before their files are replaced underneath.
        w.reset();
        forms::session().closeAll();
        rimettiFile(m_folder, m_iniziali);
        // This global outlives the window, and "Calcola Piano" leaves it at 1; without the reset
        // the next opening would start from a different state.
        core::globals().clcrt = 0;
        w = std::make_unique<bill_older::OldBillWindow>();
        EXPECT_TRUE(w->showWindow());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), 3000));
        calcolaRate(QStringLiteral("100"), QStringLiteral("28/04/2025"), QStringLiteral("3"));
        EXPECT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 3);
    }
    void digita(const char *path, const QString &typed) { typeAndLeave(path, typed); }

    FileTabelle m_iniziali;
};

TEST_F(OldBillTransazioni, AFailedChangeLeavesTheBillTheSeriesAndThePlanAsBefore)
{
    // `cambia` runs three times for each case: to count its writes, to fail half way, and to
    // succeed on the retry. It must therefore work from the state apri() leaves. `fatto` checks
    // only the last run.
    struct Caso {
        const char *nome;
        std::function<void()> cambia;
        std::function<void()> fatto;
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
             // With nothing pending, the values read below from the file are the finished change,
             // not an edit still held in the cursor.
             EXPECT_FALSE(b.hasPending());
             EXPECT_EQ(b.file().readField(1, b.fieldIndex(QStringLiteral("imp_cifre"))).toDecimal(), Decimal(250));
             EXPECT_EQ(b.file().readField(1, b.fieldIndex(QStringLiteral("imp_lett"))).toText().trimmed(),
                       QStringLiteral("DUECENTOCINQUANTA/00-----------"));
         }},
        {"importi della serie",
         [this] {
             // An amount edited in the series: every row's words again.
             tbl::Cursor &s = forms::session().cursor(QStringLiteral("scadenze"));
             s.setAt(2, s.fieldIndex(QStringLiteral("importo")), text::Value(Decimal(250)));
             w->ricalcolaSerie();
         },
         [] {
             tbl::Cursor &s = forms::session().cursor(QStringLiteral("scadenze"));
             EXPECT_FALSE(s.hasPending());
             EXPECT_EQ(s.file().readField(2, s.fieldIndex(QStringLiteral("implett"))).toText().trimmed(),
                       QStringLiteral("DUECENTOCINQUANTA/00-----------"));
         }},
        {"importo della serie scritto nella griglia e lasciato con Tab",
         [this] {
             // One recompute for the edit's end, however the grid tells it.
             if (!ctl<QCheckBox>("C1/Check2")->isChecked())
                 ctl<QCheckBox>("C1/Check2")->click();   // "Modifica Manuale Importi e Scadenze"
             // Grid rows count from 0 and records from 1: row 1 here is the record 2 that the
             // check reads.
             QWidget *editor = bill::testing::typeInCell(ctl<forms::Grid>("C1/Grid1"), 1, 2, QStringLiteral("250,5"));
             ASSERT_NE(editor, nullptr);
             QTest::keyClick(editor, Qt::Key_Tab);
             // Lets the event loop run before `cambia` returns, so that work queued by leaving the
             // cell still falls within the counted or failing run.
             QTest::qWait(20);
         },
         [this] {
             tbl::Cursor &s = forms::session().cursor(QStringLiteral("scadenze"));
             EXPECT_FALSE(s.hasPending());
             EXPECT_EQ(s.file().readField(2, s.fieldIndex(QStringLiteral("implett"))).toText().trimmed(),
                       QStringLiteral("DUECENTOCINQUANTA/50-----------"));
             // The other two bills stay at 100 each: 250,50 + 100 + 100 = 450,50.
             EXPECT_EQ(ctl("C1/Text1")->text(), QStringLiteral("450,50"));
         }},
        {"Calcola Piano",
         [this] {
             ctl("C1/TxtCapitale")->setText(QStringLiteral("10000"));
             ctl("C1/TxtInteresse")->setText(QStringLiteral("6"));
             ctl("C1/TxtRate")->setText(QStringLiteral("12"));
             ctl<forms::Button>("C1/CmdInteressi")->click();
         },
         [] {
             EXPECT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 12);
             EXPECT_EQ(core::globals().clcrt, 1);
         }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        apri();
        // The baseline is the folder with the series of three already computed, not the files
        // saved in SetUp.
        const FileTabelle prima = fileTabelle(m_folder, kTabelle);
        const QString totaleSerie = ctl("C1/Text1")->text();
        long totale = 0;
        {
            MessageScript boxes;
            totale = scrittureDi(m_folder, [&] {
                // The change as a click runs it: inside the error boundary.
                forms::guard(c.cambia, w.get());
            });
            ASSERT_EQ(boxes.errorCount(), 0) << boxes.last().text.toStdString();
        }
        // With at least 4 writes, half is at least 2 and below the total, so the failure falls
        // inside the change and not at its edge.
        ASSERT_GT(totale, 3);
        // A change that left the files alone would make the later comparison with `prima` prove
        // nothing.
        ASSERT_FALSE(fileTabelle(m_folder, kTabelle) == prima);

        apri();
        // The write count taken on the first opening places the failure correctly only if the
        // second one starts from identical files.
        ASSERT_TRUE(fileTabelle(m_folder, kTabelle) == prima);
        {
            // Both objects end with this block, so the retry further down writes without the
            // injected failure.
            testing_support::FaultyFiles fs(m_folder);
            tbl::io::UseFileSystem use(fs);
            fs.failAt(totale / 2);
            MessageScript errori;
            forms::guard(c.cambia, w.get());
            EXPECT_EQ(errori.errorCount(), 1);
            EXPECT_TRUE(fs.triggered());
        }
        EXPECT_TRUE(fileTabelle(m_folder, kTabelle) == prima) << differenze(fileTabelle(m_folder, kTabelle), prima);
        EXPECT_FALSE(forms::session().inTransaction());
        // The files alone are not enough: the open cursor, and below it the total on the window,
        // must also be back to the series of three.
        EXPECT_EQ(forms::session().cursor(QStringLiteral("scadenze")).count(true), 3);
        EXPECT_EQ(ctl("C1/Text1")->text(), totaleSerie);

        MessageScript boxes;
        // Run without apri(), on the same window and cursors that saw the failure, so anything
        // left over from it would show here.
        forms::guard(c.cambia, w.get());
        EXPECT_EQ(boxes.errorCount(), 0);
        c.fatto();
    }
}

} // namespace
