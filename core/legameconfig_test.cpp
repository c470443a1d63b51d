// Settings check boxes and option groups write their `config` record and
// commit it at once.
#include "core/legameconfig.h"

#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"
#include "tests/support/testing_tables.h"
#include "platform/forms/window.h"

#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

CAMBIALI_TEST_APPLICATION("core_tests")

using namespace forms;
using text::Decimal;
using text::Value;
using tbl::FieldDef;

namespace {

// A check box or an option group bound to a `config` record, as a window
// binds one: its value is the record's `stato`.
class ValoreConfig : public forms::ValueBinding {
public:
    // Holds its own copy of the record number and texts, but no value: reads and writes go to the
    // table each time.
    explicit ValoreConfig(core::LegameConfig record) : m_record(std::move(record)) {}
    Value read() const override { return Value(Decimal(m_record.leggiStato())); }
    // An exception from scriviStato is not caught here and passes on to the control that called
    // write.
    void write(const Value &value) const override { m_record.scriviStato(int(value.toDecimal().wholePart())); }

private:
    core::LegameConfig m_record;
};

// Without texts the binding touches stato alone and leaves descriz as it is.
std::shared_ptr<const forms::ValueBinding> legameConfig(int recno, std::optional<QString> acceso = std::nullopt,
                                                        std::optional<QString> spento = std::nullopt)
{
    return std::make_shared<ValoreConfig>(core::LegameConfig{recno, std::move(acceso), std::move(spento)});
}

} // namespace

TEST(LegameConfig, RecordsWrittenAndCommittedAtAClick)
{
    forms::testing::TempTables t;
    QList<tbl::Record> rows;
    // Record 4 alone starts at 1, because it feeds the option group, whose options count from 1.
    // Thirteen rows are enough to reach record 11.
    for (int i = 1; i <= 13; ++i)
        rows.append({Value(QStringLiteral("rec %1").arg(i)), Value(Decimal(i == 4 ? 1 : 0))});
    t.make(QStringLiteral("config.dbf"), tbl::Schema{FieldDef::text("descriz", 40), FieldDef::number("stato", 1, 0)},
           rows);
    tbl::Cursor &config = t.session.open(QStringLiteral("config"), {}, tbl::OpenMode::Shared);
    config.setBuffering(tbl::Buffering::Table);
    // Row 7 belongs to none of the bound records (1, 4 and 11), so a write that moved the current
    // row would show in the check further down.
    config.go(7);

    Window w(nullptr, QStringLiteral("MODULOCAMBIALE2"), QStringLiteral("Cambiali"));
    auto *check1 = new CheckBox(&w, QStringLiteral("Check1"), QStringLiteral("Codice cambiale con numerazione  X/Y"));
    // No session is passed to these bindings, so they find config through Session::current.
    check1->bind(legameConfig(1, QStringLiteral("Stampa codice"), QStringLiteral("Stampa codice")));
    auto *paper = new CheckBox(&w, QStringLiteral("Check1b"), QStringLiteral("Stampa Dimensione Cambiale"));
    // The empty QString is a given text, not a missing one: switching the box off must blank
    // descriz.
    paper->bind(legameConfig(11, QStringLiteral("Cx"), QString()));
    // The controls are set apart so that the simulated clicks below land on the one intended.
    paper->move(0, 30);
    auto *position = new OptionGroup(&w, QStringLiteral("Optiongroup4"));
    position->addOption(QStringLiteral("Stampa codice cambiale in basso"));
    position->addOption(QStringLiteral("Stampa codice cambiale in alto"));
    position->bind(legameConfig(4));
    position->move(0, 60);
    w.resize(400, 200);
    w.refresh();
    w.showWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 3000));
    EXPECT_FALSE(check1->isChecked());
    // The refresh has brought in stato 1 of record 4 as the first option.
    EXPECT_EQ(position->value(), 1);

    const QString file = QStringLiteral("config.dbf");
    QTest::mouseClick(check1, Qt::LeftButton);
    // Read from the file and not from the cursor, so the check covers the commit as well as the
    // write.
    EXPECT_EQ(t.onDisk(file, 1, QStringLiteral("stato")).toDecimal(), Decimal(1));
    EXPECT_EQ(t.onDisk(file, 1, QStringLiteral("descriz")).toText().trimmed(), QStringLiteral("Stampa codice"));
    // The second click takes the box back, which must store 0 and not simply leave the record
    // alone.
    QTest::mouseClick(check1, Qt::LeftButton);
    EXPECT_EQ(t.onDisk(file, 1, QStringLiteral("stato")).toDecimal(), Decimal(0));

    QTest::mouseClick(paper, Qt::LeftButton);
    EXPECT_EQ(t.onDisk(file, 11, QStringLiteral("descriz")).toText().trimmed(), QStringLiteral("Cx"));
    QTest::mouseClick(paper, Qt::LeftButton);
    EXPECT_EQ(t.onDisk(file, 11, QStringLiteral("descriz")).toText().trimmed(), QString());
    EXPECT_EQ(t.onDisk(file, 11, QStringLiteral("stato")).toDecimal(), Decimal(0));

    QTest::mouseClick(position->option(2), Qt::LeftButton);
    // The option number itself is stored. As 2 is not 0, scriviStato looks at descrizAcceso, finds
    // nullopt, and descriz keeps the text it was created with.
    EXPECT_EQ(t.onDisk(file, 4, QStringLiteral("stato")).toDecimal(), Decimal(2));
    EXPECT_EQ(t.onDisk(file, 4, QStringLiteral("descriz")).toText().trimmed(), QStringLiteral("rec 4"));

    // The records are addressed by number: the current row stays where it was.
    EXPECT_EQ(config.recno(), 7);

    // Refresh reads them back; with `config` closed the boxes stay quiet
    // and a click reports the error.
    config.setAt(1, 1, Value(Decimal(1)));
    // The value was set through the cursor without a commit; the box still follows it, because
    // leggiStato reads through the session's cursor too.
    w.refresh();
    EXPECT_TRUE(check1->isChecked());
    t.session.close(QStringLiteral("config"));
    // With the table closed leggiStato returns 0 and does not throw, so this refresh needs no
    // message handling.
    w.refresh();
    // Has to exist before the click, which now makes scriviStato throw NotFound; that exception
    // must reach the user as a single error message.
    forms::testing::MessageScript boxes;
    QTest::mouseClick(paper, Qt::LeftButton);
    EXPECT_EQ(boxes.errorCount(), 1);
    EXPECT_FALSE(paper->isChecked());   // the click did not take
    w.setExitHandler([&] { w.closeWindow(); });
    w.requestExit();
}
