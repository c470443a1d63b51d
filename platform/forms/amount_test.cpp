// Amount boxes: amounts typed and pasted as Italian users write them (the
// point is the thousands point, the comma and the keypad's decimal key the
// decimals), refusals told next to the box; numbers that are not amounts
// keep their own rule; grid cells that hold amounts edit the same way, and
// a cell's edit ends by Enter with its new value in the row at once, or by
// Escape with the old one.
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/testing.h"
#include "platform/forms/window.h"
#include "platform/table/dbf.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace forms;
using text::Decimal;

namespace {

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
} // namespace
namespace text {
inline void PrintTo(const Decimal &d, std::ostream *os) { *os << d.toString().toStdString(); }
} // namespace text
namespace {

Decimal dec(const char *s) { return *Decimal::parse(QString::fromLatin1(s)); }

// A window with the box under test and a second box to move the focus to.
struct Form {
    Window window{nullptr, QStringLiteral("prova"), QStringLiteral("Prova")};
    TextBox *box;
    TextBox *next;
    explicit Form(const QString &mask, bool amount = true, ValueKind kind = ValueKind::Number)
    {
        window.resize(400, 200);
        box = new TextBox(&window, QStringLiteral("Text1"));
        box->setGeometry(10, 10, 200, 24);
        box->setKind(kind);
        box->setMask(mask);
        box->setAmount(amount);
        next = new TextBox(&window, QStringLiteral("Text2"));
        next->setGeometry(10, 50, 200, 24);
        window.showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 3000));
        Notice::hide();
    }
    ~Form()
    {
        Notice::hide();
        window.setExitHandler([this] { window.closeWindow(); });
        window.requestExit();
    }
    void enter()
    {
        next->setFocus(Qt::TabFocusReason);
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
    }
    void leave() { next->setFocus(Qt::TabFocusReason); }
    void type(const QString &keys)
    {
        enter();
        QTest::keyClicks(box, keys);
    }
    void paste(const QString &text)
    {
        enter();
        QApplication::clipboard()->setText(text);
        box->paste();
    }
};

TEST(AmountBox, TypedWithThousandsPointsAndTheDecimalComma)
{
    struct Case {
        const char *mask;
        const char *typed;
        const char *value;    // read back after leaving
        const char *shown;    // text shown once left
        const char *notice;   // the beginning of the notice, "" for none
    };
    const Case cases[] = {
        {"99999999.99", "10.636,95", "10636.95", "10636,95", ""},
        {"9,999,999.99", "1.500,00", "1500.00", "1.500,00", ""},
        {"9,999,999.99", "1.234.567,8", "1234567.80", "1.234.567,80", ""},
        {"99,999,999", "10.000", "10000", "10.000", ""},
        // Too large for the box: the digit that does not fit is refused and told.
        {"9,999,999.99", "1.000.000.000,00", "1000000.00", "1.000.000,00",
         "Importo troppo grande: al massimo 9.999.999,99"},
        {"999,999.99", "12,345", "12.34", "12,34", "Importo con troppi decimali: al massimo 2"},
        {"99,999,999", "10.000,50", "1000050", "1.000.050", "Importo senza decimali"},
        {"999,999.99", "12a", "12", "12,00", "Importo non valido: 12a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " typed " + c.typed);
        Form f(QString::fromLatin1(c.mask));
        f.type(QString::fromLatin1(c.typed));
        EXPECT_EQ(Notice::currentText().left(int(strlen(c.notice))), QString::fromUtf8(c.notice));
        if (!*c.notice)
            EXPECT_EQ(Notice::currentText(), QString());
        // While typing the box holds the plain number, no thousands points.
        EXPECT_FALSE(f.box->text().contains(QLatin1Char('.')));
        f.leave();
        EXPECT_EQ(f.box->value().toDecimal(), dec(c.value));
        EXPECT_EQ(f.box->text(), QString::fromLatin1(c.shown));
        // Entered again: the number to edit, without its points.
        f.enter();
        EXPECT_FALSE(f.box->text().contains(QLatin1Char('.')));
        EXPECT_EQ(f.box->value().toDecimal(), dec(c.value));
    }
}

TEST(AmountBox, PastedAmountsAreReadAsTypedOrRefusedWithANotice)
{
    struct Case {
        const char *pasted;
        const char *value;    // "" when refused (the box keeps what it held)
        const char *notice;
    };
    const Case cases[] = {
        {"10.636,95", "10636.95", ""},
        {" 1.500,00", "1500.00", ""},
        {"1.000.000.000,00", "", "Importo troppo grande: al massimo 9.999.999,99"},
        {"10,636.95", "", "Importo con troppi decimali"},   // the English way: refused, not 10,63
        {"€ 10,00", "", "Importo non valido: € 10,00"},
        {"12,5abc", "", "Importo non valido: 12,5abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted);
        Form f(QStringLiteral("9,999,999.99"));
        f.box->setValue(dec("7"));
        f.paste(QString::fromUtf8(c.pasted));
        const QString notice = Notice::currentText();
        f.leave();
        if (*c.value) {
            EXPECT_EQ(notice, QString());
            EXPECT_EQ(f.box->value().toDecimal(), dec(c.value));
        } else {
            EXPECT_TRUE(notice.startsWith(QString::fromUtf8(c.notice))) << notice.toStdString();
            EXPECT_EQ(f.box->value().toDecimal(), dec("7"));
        }
    }
}

TEST(AmountBox, TheKeypadsDecimalKeyIsTheComma)
{
    for (const Qt::Key key : {Qt::Key_Period, Qt::Key_Comma}) {
        Form f(QStringLiteral("9,999,999.99"));
        f.type(QStringLiteral("1.234"));
        QTest::keyClick(f.box, key, Qt::KeypadModifier);
        QTest::keyClicks(f.box, QStringLiteral("5"));
        f.leave();
        EXPECT_EQ(f.box->value().toDecimal(), dec("1234.5")) << key;
        EXPECT_EQ(f.box->text(), QStringLiteral("1.234,50"));
    }
    // In a number box that is not an amount the keypad's point is the comma too.
    Form rate(QStringLiteral("99.9999"), false);
    rate.type(QStringLiteral("7"));
    QTest::keyClick(rate.box, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(rate.box, QStringLiteral("5"));
    rate.leave();
    EXPECT_EQ(rate.box->value().toDecimal(), dec("7.5"));
}

// Rates and counts keep their rule: "7.5" and "7,5" are the same rate.
TEST(AmountBox, NumbersThatAreNotAmountsKeepTheirRule)
{
    for (const char *typed : {"7.5", "7,5"}) {
        Form f(QStringLiteral("99.9999"), false);
        f.type(QString::fromLatin1(typed));
        f.leave();
        EXPECT_EQ(f.box->value().toDecimal(), dec("7.5")) << typed;
        EXPECT_EQ(Notice::currentText(), QString());
    }
}

// A free-text box that holds an amount (the plan panel's capital) keeps it
// as typed, its points skipped, within its number mask.
TEST(AmountBox, AFreeTextAmountKeepsItsText)
{
    Form f(QStringLiteral("999999999.99"), true, ValueKind::Text);
    f.type(QStringLiteral("10.000"));
    f.leave();
    EXPECT_EQ(f.box->text(), QStringLiteral("10000"));
    EXPECT_EQ(f.box->value().toText(), QStringLiteral("10000"));
    f.type(QStringLiteral("1.000.000.000"));
    EXPECT_TRUE(Notice::currentText().startsWith(QStringLiteral("Importo troppo grande: al massimo 999.999.999,99")));
    EXPECT_EQ(f.box->text(), QStringLiteral("100000000"));
    EXPECT_TRUE(f.box->alignment() & Qt::AlignLeft);
}

// --- grid cells

struct Series {
    QTemporaryDir dir;
    tbl::Session session;
    tbl::Cursor *cursor = nullptr;
    Window window{nullptr, QStringLiteral("prova"), QStringLiteral("Prova")};
    Grid *grid = nullptr;
    TextBox *after = nullptr;
    QList<Decimal> seen;        // the row's amount when the cell lost the focus
    QList<Decimal> committed;   // and when its edit ended with a new value

    Series()
    {
        session.settings().defaultFolder = dir.path();
        forms::setSession(&session);
        auto f = tbl::DbfFile::create(QDir(dir.path()).filePath(QStringLiteral("scadenze.dbf")),
                                      tbl::Schema{tbl::FieldDef::number("nr_mod", 3, 0), tbl::FieldDef::number("importo", 10, 2)});
        for (int i = 1; i <= 3; ++i)
            f->append({text::Value(Decimal(i)), text::Value(Decimal(100 * i))});
        f.reset();
        cursor = &session.open(QStringLiteral("scadenze"), {}, tbl::OpenMode::Exclusive);
        cursor->setBuffering(tbl::Buffering::Table);
        window.resize(400, 300);
        grid = new Grid(&window, QStringLiteral("Grid1"));
        grid->setGeometry(0, 0, 400, 200);
        grid->setRecordSource(QStringLiteral("scadenze"));
        grid->addColumn(QStringLiteral("Num."), QStringLiteral("nr_mod"), 50);
        grid->addColumn(QStringLiteral("Importo"), QStringLiteral("importo"), 120, false, QStringLiteral("9,999,999.99"));
        grid->setColumnAmount(1, true);
        grid->setColumnEditable(1, true);
        grid->setCellSelection(true);
        grid->onCellLostFocus([this](int column, int recno) {
            if (column == 1)
                seen.append(cursor->valueAt(recno, 1).toDecimal());
        });
        grid->onCellCommitted([this](int column, int recno) {
            EXPECT_NE(QApplication::focusWidget()->objectName(), QStringLiteral("cellEditor")) << "the editor has closed";
            if (column == 1)
                committed.append(cursor->valueAt(recno, 1).toDecimal());
        });
        after = new TextBox(&window, QStringLiteral("Text1"));
        after->setGeometry(10, 220, 200, 24);
        window.refresh();
        window.showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 3000));
    }
    ~Series()
    {
        window.setExitHandler([this] { window.closeWindow(); });
        window.requestExit();
        delete grid;
        session.closeAll();
        forms::setSession(nullptr);
    }
    QWidget *edit(int row, const QString &typed)
    {
        const QModelIndex at = grid->model()->index(row, 1);
        grid->setFocus();
        grid->setCurrentIndex(at);
        grid->edit(at);
        QWidget *editor = nullptr;
        if (!forms::testing::waitFor([&] { return (editor = QApplication::focusWidget()) && editor != grid; }))
            return nullptr;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        return editor;
    }
    Decimal amount(int recno) const { return cursor->valueAt(recno, 1).toDecimal(); }
};

TEST(GridCell, EnterPutsTheNewValueInTheRowBeforeAnythingReacts)
{
    Series s;
    QWidget *editor = s.edit(0, QStringLiteral("1.500,00"));
    ASSERT_NE(editor, nullptr);
    s.seen.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    // At once, not from the event loop: the value is in the row and the
    // window has heard of it; the cell stays current.
    EXPECT_EQ(s.amount(1), dec("1500"));
    ASSERT_EQ(s.committed.size(), 1);
    EXPECT_EQ(s.committed.first(), dec("1500"));
    EXPECT_TRUE(s.grid->hasFocus());
    EXPECT_EQ(s.grid->currentIndex(), s.grid->model()->index(0, 1));
    QTest::qWait(20);
    EXPECT_TRUE(s.seen.isEmpty());
    EXPECT_EQ(s.committed.size(), 1);
    EXPECT_EQ(s.grid->model()->index(0, 1).data().toString(), QStringLiteral("1.500,00"));

    // The keypad's Enter the same.
    editor = s.edit(1, QStringLiteral("2.000"));
    ASSERT_NE(editor, nullptr);
    s.committed.clear();
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(s.amount(2), dec("2000"));
    ASSERT_EQ(s.committed.size(), 1);
    EXPECT_EQ(s.committed.first(), dec("2000"));

    // A click elsewhere: the value is in the row before the cell's leaving is told.
    editor = s.edit(2, QStringLiteral("3.333,33"));
    ASSERT_NE(editor, nullptr);
    s.seen.clear();
    s.committed.clear();
    s.after->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(forms::testing::waitFor([&] { return !s.seen.isEmpty(); }));
    EXPECT_EQ(s.seen.first(), dec("3333.33"));
    ASSERT_EQ(s.committed.size(), 1);
    EXPECT_EQ(s.committed.first(), dec("3333.33"));
    EXPECT_EQ(s.amount(3), dec("3333.33"));

    // Enter on an unchanged value ends no edit with a new value.
    editor = s.edit(2, QStringLiteral("3333,33"));
    ASSERT_NE(editor, nullptr);
    s.committed.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(s.committed.isEmpty());
}

TEST(GridCell, EscapeGivesTheOldValueBack)
{
    Series s;
    QWidget *editor = s.edit(1, QStringLiteral("9.999"));
    ASSERT_NE(editor, nullptr);
    s.seen.clear();
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_EQ(s.amount(2), dec("200"));
    EXPECT_FALSE(s.cursor->hasPending());
    EXPECT_TRUE(s.grid->hasFocus());
    EXPECT_TRUE(s.seen.isEmpty());
    EXPECT_TRUE(s.committed.isEmpty());
    EXPECT_EQ(s.grid->model()->index(1, 1).data().toString(), QStringLiteral("200,00"));
    // The window stays: Escape in a cell is the cell's.
    EXPECT_TRUE(s.window.isVisible());
}

TEST(GridCell, AnAmountTooLargeForTheCellIsRefusedWithANotice)
{
    Series s;
    Notice::hide();
    QWidget *editor = s.edit(0, QStringLiteral("1.000.000.000,00"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Notice::currentText().startsWith(QStringLiteral("Importo troppo grande: al massimo 9.999.999,99")))
        << Notice::currentText().toStdString();
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_EQ(s.amount(1), dec("100"));
    Notice::hide();
}

} // namespace
