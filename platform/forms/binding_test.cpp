// Controls bound to tables of the session: values go into the cursor's
// buffer as the user types, the window commits when a field is left, and
// refresh reads the current row (blank at end of file).
#include "platform/forms/application.h"
#include "platform/forms/controls.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_tables.h"
#include "platform/forms/window.h"
#include "platform/table/dbf.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace forms;
using text::Decimal;
using tbl::FieldDef;
using Tables = forms::testing::TempTables;

namespace {

Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

tbl::Schema billSchema()
{
    return tbl::Schema{FieldDef::text("deb_nome", 50), FieldDef::number("imp_cifre", 10, 2),
                       FieldDef::date("scadenza"),    FieldDef::text("deb_prov", 2),
                       FieldDef::logical("incasso"), FieldDef::memo("varie")};
}

struct BillForm {
    Window window{nullptr, QStringLiteral("MODULOCAMBIALE2"), QStringLiteral("Cambiali")};
    TextBox *name, *amount, *due, *prov;
    CheckBox *collected;
    EditBox *notes;
    int commits = 0;
    explicit BillForm(tbl::Cursor &c)
    {
        window.resize(500, 400);
        name = new TextBox(&window, QStringLiteral("DEB_NOME1"));
        name->bind(QStringLiteral("modulocambiale"), QStringLiteral("deb_nome"));
        name->setGeometry(10, 10, 300, 24);
        amount = new TextBox(&window, QStringLiteral("IMP_CIFRE1"));
        amount->bind(QStringLiteral("modulocambiale"), QStringLiteral("imp_cifre"));
        amount->setMask(QStringLiteral("99999999.99"));
        amount->setGeometry(10, 40, 150, 24);
        due = new TextBox(&window, QStringLiteral("SCADENZA1"));
        due->bind(QStringLiteral("modulocambiale"), QStringLiteral("scadenza"));
        due->setGeometry(10, 70, 150, 24);
        prov = new TextBox(&window, QStringLiteral("DEB_PROV1"));
        prov->bind(QStringLiteral("modulocambiale"), QStringLiteral("deb_prov"));
        prov->setMask(QStringLiteral("!!"));
        prov->setGeometry(10, 100, 50, 24);
        collected = new CheckBox(&window, QStringLiteral("Check1"), QStringLiteral("Incassata:"));
        collected->bind(QStringLiteral("modulocambiale"), QStringLiteral("incasso"));
        collected->move(10, 130);
        notes = new EditBox(&window, QStringLiteral("varie"));
        notes->bind(QStringLiteral("modulocambiale"), QStringLiteral("varie"));
        notes->setGeometry(10, 160, 300, 80);
        // The cursor looked up at every use, as the windows do: a test may
        // close the table while the form is open.
        const QString alias = c.alias();
        for (TextBox *t : {name, amount, due, prov})
            t->onLostFocus([this, alias] {
                ++commits;
                if (tbl::Cursor *open = forms::session().find(alias))
                    open->commit();
            });
        window.refresh();
        window.showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 3000));
    }
    ~BillForm()
    {
        window.setExitHandler([this] { window.closeWindow(); });
        window.requestExit();
    }
};

} // namespace

TEST(BoundFields, WriteAsTypedAndCommitOnlyWhenLeft)
{
    Tables t;
    t.make(QStringLiteral("modulocambiale.dbf"), billSchema(),
           {{Value("BIANCHI"), Value(Decimal(0)), Value(QDate(2012, 1, 31)), Value("MI"), Value(false), Value("")}});
    tbl::Cursor &c = t.session.open(QStringLiteral("modulocambiale"));
    c.setBuffering(tbl::Buffering::Table);
    BillForm f(c);
    EXPECT_EQ(f.name->text(), QStringLiteral("BIANCHI"));
    EXPECT_EQ(f.amount->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.due->displayText(), QStringLiteral("31/01/2012"));

    f.name->setFocus(Qt::TabFocusReason);
    f.name->selectAll();
    QTest::keyClicks(f.name, QStringLiteral("ROSSI MARIO"));
    // In the buffer at once, not yet in the file.
    EXPECT_EQ(c.get(QStringLiteral("deb_nome")).toText().trimmed(), QStringLiteral("ROSSI MARIO"));
    EXPECT_TRUE(c.hasPending());
    EXPECT_EQ(t.onDisk(QStringLiteral("modulocambiale.dbf"), 1, QStringLiteral("deb_nome")).toText().trimmed(),
              QStringLiteral("BIANCHI"));
    EXPECT_EQ(f.commits, 0);

    // Leaving the field commits.
    QTest::keyClick(f.name, Qt::Key_Tab);
    EXPECT_EQ(f.commits, 1);
    EXPECT_FALSE(c.hasPending());
    EXPECT_EQ(t.onDisk(QStringLiteral("modulocambiale.dbf"), 1, QStringLiteral("deb_nome")).toText().trimmed(),
              QStringLiteral("ROSSI MARIO"));

    // The amount: the field holds 7 whole digits, the mask 8; decimal comma.
    ASSERT_TRUE(f.amount->hasFocus());
    f.amount->selectAll();
    QTest::keyClicks(f.amount, QStringLiteral("123456789,5"));
    EXPECT_EQ(c.get(QStringLiteral("imp_cifre")).toDecimal(), dec("1234567.5"));
    QTest::keyClick(f.amount, Qt::Key_Tab);
    EXPECT_EQ(f.amount->text(), QStringLiteral("1234567,50"));
    EXPECT_EQ(t.onDisk(QStringLiteral("modulocambiale.dbf"), 1, QStringLiteral("imp_cifre")).toDecimal(),
              dec("1234567.50"));

    // A date typed whole reaches the buffer.
    ASSERT_TRUE(f.due->hasFocus());
    f.due->setCursorPosition(0);
    QTest::keyClicks(f.due, QStringLiteral("15032012"));
    EXPECT_EQ(c.get(QStringLiteral("scadenza")).toDate(), QDate(2012, 3, 15));

    // Upper case by the mask, cut at the field's width.
    f.prov->setFocus(Qt::TabFocusReason);
    f.prov->selectAll();
    QTest::keyClicks(f.prov, QStringLiteral("rmx"));
    EXPECT_EQ(c.get(QStringLiteral("deb_prov")).toText(), QStringLiteral("RM"));

    // The logical field and the memo go into the buffer too.
    QTest::mouseClick(f.collected, Qt::LeftButton);
    EXPECT_TRUE(c.get(QStringLiteral("incasso")).toBool());
    f.notes->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.notes, QStringLiteral("riga uno"));
    QTest::keyClick(f.notes, Qt::Key_Return);
    QTest::keyClicks(f.notes, QStringLiteral("riga due"));
    EXPECT_EQ(c.get(QStringLiteral("varie")).toText(), QStringLiteral("riga uno\nriga due"));
}

TEST(BoundFields, RefreshReadsTheCurrentRowBlankAtEndOfFile)
{
    Tables t;
    t.make(QStringLiteral("modulocambiale.dbf"), billSchema(),
           {{Value("UNO"), Value(dec("1.50")), Value(QDate(2012, 1, 31)), Value("MI"), Value(true), Value("a")},
            {Value("DUE"), Value(dec("2.50")), Value(QDate()), Value("RM"), Value(false), Value("b")}});
    tbl::Cursor &c = t.session.open(QStringLiteral("modulocambiale"));
    BillForm f(c);
    EXPECT_EQ(f.name->text(), QStringLiteral("UNO"));
    EXPECT_TRUE(f.collected->isChecked());

    c.go(2);
    f.window.refresh();
    EXPECT_EQ(f.name->text(), QStringLiteral("DUE"));
    EXPECT_EQ(f.amount->text(), QStringLiteral("2,50"));
    EXPECT_EQ(f.due->displayText().trimmed(), QStringLiteral("/  /"));   // the empty date
    EXPECT_FALSE(f.collected->isChecked());
    EXPECT_EQ(f.notes->text(), QStringLiteral("b"));

    // At end of file the fields are blank and nothing can be typed.
    c.skip(1);
    ASSERT_TRUE(c.eof());
    f.window.refresh();
    EXPECT_EQ(f.name->text(), QString());
    EXPECT_TRUE(f.name->isReadOnly());
    f.name->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.name, QStringLiteral("X"));
    EXPECT_EQ(f.name->text(), QString());

    // Back on a row, editable again.
    c.goTop();
    f.window.refresh();
    EXPECT_FALSE(f.name->isReadOnly());
    EXPECT_EQ(f.name->text(), QStringLiteral("UNO"));

    // A table closed meanwhile: blank, no failure.
    t.session.close(QStringLiteral("modulocambiale"));
    f.window.refresh();
    EXPECT_EQ(f.name->text(), QString());
}

TEST(BoundFields, StoreErrorsAreShownAndTheFieldKeepsItsValue)
{
    Tables t;
    t.make(QStringLiteral("modulocambiale.dbf"), billSchema(),
           {{Value("UNO"), Value(dec("1.50")), Value(QDate(2012, 1, 31)), Value("MI"), Value(true), Value("a")}});
    tbl::Cursor &c = t.session.open(QStringLiteral("modulocambiale"));
    BillForm f(c);
    forms::testing::MessageScript boxes;
    // Code writing a value the field cannot hold: the handler's guard shows it.
    EXPECT_FALSE(guard([&] { f.amount->setValue(Decimal(123456789)); }));
    EXPECT_EQ(boxes.errorCount(), 1);
    EXPECT_EQ(f.amount->value().toDecimal(), dec("1.50"));
    EXPECT_EQ(c.get(QStringLiteral("imp_cifre")).toDecimal(), dec("1.50"));
}
