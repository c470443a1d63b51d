/*
 * Checks the expression language from outside, through parse, eval, bind and test and through the
 * free functions textEquals and str. Most tests hand a table of sources and expected values to
 * checkAll, which parses each source afresh and evaluates it against the row that billRow builds;
 * the error tests catch ExprError and look at its message instead. TestContext plays the row: it
 * answers names from a hash, counts the reads and can offer numbered slots, so a test can tell
 * which way a value was reached. A test that needs a row builds its own, so changing it does not
 * affect the others.
 */
#include "platform/expr/expr.h"

#include <QHash>
#include <gtest/gtest.h>

using expr::Context;
using expr::ExprError;
using expr::Expression;
using text::Decimal;
using text::Value;

namespace text {
// Readable failures.
void PrintTo(const Value &v, std::ostream *os)
{
    // gtest finds this overload by argument-dependent lookup, which is why it sits in the
    // namespace of Value and not with the helpers below.
    switch (v.kind()) {
    case Value::Kind::Null: *os << "null"; return;
    case Value::Kind::Text: *os << '"' << v.toText().toStdString() << '"'; return;
    case Value::Kind::Logical: *os << (v.toBool() ? ".T." : ".F."); return;
    case Value::Kind::Date: *os << "{" << v.toDate().toString(Qt::ISODate).toStdString() << "}"; return;
    case Value::Kind::DateTime: *os << "{" << v.toDateTime().toString(Qt::ISODate).toStdString() << "}"; return;
    // The numeric kinds end up here and are shown through Decimal, so a failure message does not
    // tell an Integer from a Double.
    default: *os << "number " << v.toDecimal().toString().toStdString(); return;
    }
}
} // namespace text
// QString is a global class, so its printer has to be global too for gtest to find it.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Goes through text so that 0.1 is exactly one tenth, which a double literal cannot be. The result
// of parse is dereferenced unchecked: s must be a valid number, with a point before the decimals.
Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

// Decodes UTF-8, as run does for the sources, so that the accented letter in the LOWER case is the
// same character on both sides of the comparison.
Value txt(const char *s)
{
    return Value(QString::fromUtf8(s));
}

// A row of fields, variables and other tables' fields.
class TestContext : public Context {
public:
    // The keys must be lower case because lookup compares them as they stand: the parsed tree
    // hands over lowered names, which is how DEB_NOME finds deb_nome.
    QHash<QString, Value> values;   // "name" or "alias.name", lower case
    // Read through exact() whenever an expression is evaluated, so a test may flip it between two
    // evaluations of one Expression.
    bool exactSetting = true;
    // The counters are mutable because lookup and fetch are const and still have to count their
    // calls.
    mutable int lookups = 0;
    mutable int fetches = 0;
    // While this is false, slot answers -1 for every name and bind has nothing to tie names to.
    bool offerSlots = false;
    // The position in this list is the slot number; the entries are written like the keys of
    // values.
    QStringList slotNames;

    // No value at all means the name is unknown, which evaluation reports as an error. That
    // differs from a known field that is empty, such as dataemis. Misses are counted as well.
    std::optional<Value> lookup(const QString &alias, const QString &name) const override
    {
        ++lookups;
        const QString key = alias.isEmpty() ? name : alias + QLatin1Char('.') + name;
        auto it = values.find(key);
        if (it == values.end())
            return std::nullopt;
        return *it;
    }
    bool exact() const override { return exactSetting; }
    int slot(const QString &alias, const QString &name) const override
    {
        if (!offerSlots)
            return -1;
        // indexOf gives -1 for a name that is not listed, which is also the answer for "no slot",
        // so such a name goes on being looked up by name.
        return int(slotNames.indexOf(alias.isEmpty() ? name : alias + QLatin1Char('.') + name));
    }
    std::optional<Value> fetch(int slot) const override
    {
        ++fetches;
        // Unlike lookup this always returns a value: a slot whose name has no entry gives a
        // default Value, not an unknown-name error.
        return values.value(slotNames.value(slot));
    }
    // A fixed clock, so that DATE() and TIME() have known results; the one-digit minutes and
    // seconds also check the zero padding in 14:05:09.
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(14, 5, 9)); }
};

// The expected results across the tests are worked out from these values, so a change here has to
// be followed through the tables below.
TestContext billRow()
{
    TestContext c;
    // Blanks on both sides, 38 characters in all: LEN(deb_nome) is checked against that width, and
    // the trimming functions need both ends padded.
    c.values[QStringLiteral("deb_nome")] = txt("  Rossi Mario                         ");
    c.values[QStringLiteral("beneficiar")] = txt("Ditta Bianchi S.r.l.                              ");
    c.values[QStringLiteral("scadenza")] = Value(QDate(2012, 3, 15));
    // An empty date, still of kind Date. DTOS turns it into eight blanks, YEAR gives 0, EMPTY is
    // true, and it sorts before any real date.
    c.values[QStringLiteral("dataemis")] = Value(QDate());
    c.values[QStringLiteral("imp_cifre")] = Value(dec("1234.50"));
    c.values[QStringLiteral("nrata")] = Value(7);            // an I field
    c.values[QStringLiteral("tasso")] = Value(2.5);          // a B field
    c.values[QStringLiteral("pariva")] = txt("01234567890");
    c.values[QStringLiteral("deb_prov")] = txt("rm");
    c.values[QStringLiteral("incasso")] = Value(false);
    c.values[QStringLiteral("codicecamb")] = Value(QDateTime(QDate(2024, 1, 2), QTime(9, 8, 7)));
    c.values[QStringLiteral("lavoro")] = txt("C:\\CAMBIALI\\");
    // The same field name under an alias. A bare deb_nome must give Rossi Mario and never this
    // one.
    c.values[QStringLiteral("archbendeb.deb_nome")] = txt("Verdi Anna");
    c.values[QStringLiteral("xmil")] = Value(dec("12"));
    return c;
}

// Parsing and evaluation happen in one go, so an ExprError from here may come from either step.
Value run(const char *source, const Context &c)
{
    return Expression::parse(QString::fromUtf8(source)).eval(c);
}

struct Case {
    const char *source;
    Value expected;
};

// A case that throws is recorded as a failure with its source and the loop goes on, so one bad
// expression does not hide the rest of the table.
void checkAll(const std::vector<Case> &cases, const Context &c)
{
    for (const auto &k : cases) {
        try {
            const Value got = run(k.source, c);
            EXPECT_EQ(got, k.expected) << k.source;
            // For text, logicals and dates the kind must match as well. For numbers only ==
            // decides, so these tables make no separate check of which numeric kind a function
            // returns.
            if (k.expected.isText() || k.expected.kind() == Value::Kind::Logical || k.expected.kind() == Value::Kind::Date)
                EXPECT_EQ(got.kind(), k.expected.kind()) << k.source;
        } catch (const ExprError &e) {
            ADD_FAILURE() << k.source << ": " << e.message().toStdString();
        }
    }
}

} // namespace

// A bare name gives the field as stored, padding included; trimming is left to ALLTRIM and its
// kin. All three quote styles give plain text, and a date literal of blanks equals {}.
TEST(Expr, NamesLiteralsAndAliases)
{
    const TestContext c = billRow();
    checkAll({
        {"deb_nome", txt("  Rossi Mario                         ")},
        {"DEB_NOME", txt("  Rossi Mario                         ")},
        {"archbendeb.deb_nome", txt("Verdi Anna")},
        {"ARCHBENDEB->DEB_NOME", txt("Verdi Anna")},
        {"nrata", Value(7)},
        {"'a' + \"b\" + [c]", txt("abc")},
        {"\"it's\"", txt("it's")},
        {"12", Value(Decimal(12))},
        {"12.50", Value(dec("12.5"))},
        {".5", Value(dec("0.5"))},
        {".T.", Value(true)},
        {".f.", Value(false)},
        {"{}", Value(QDate())},
        {"{15/03/2012}", Value(QDate(2012, 3, 15))},
        {"{^2012-03-15}", Value(QDate(2012, 3, 15))},
        {"{  /  /    }", Value(QDate())},
        {"lavoro", txt("C:\\CAMBIALI\\")},
    }, c);
    // A bare field comes back as the context gives it, kind and all.
    EXPECT_EQ(run("nrata", c).kind(), Value::Kind::Integer);
    EXPECT_EQ(run("tasso", c).kind(), Value::Kind::Double);
}

// Positions count from 1, and lengths that reach past the text are cut to what is there:
// SUBSTR('abcdef', 6, 10) gives "f". A start of 0 or beyond the end gives empty text, as does a
// negative length for LEFT. The PAD functions also shorten, keeping the left part even for PADL,
// and they accept a number, so PADL(42, 5, '0') gives "00042". AT returns 0 when there is no such
// occurrence.
TEST(Expr, TextFunctions)
{
    const TestContext c = billRow();
    checkAll({
        {"UPPER(ALLTRIM(deb_nome))", txt("ROSSI MARIO")},
        {"upper(deb_prov)", txt("RM")},
        {"LOWER('ÀBC')", txt("àbc")},
        {"ALLTRIM('  a b  ')", txt("a b")},
        {"ALLTRIM('')", txt("")},
        {"LTRIM('  a ')", txt("a ")},
        {"RTRIM('  a ')", txt("  a")},
        {"TRIM('  a ')", txt("  a")},
        {"LEFT(beneficiar, 5)", txt("Ditta")},
        {"LEFT('abc', 10)", txt("abc")},
        {"LEFT('abc', 0)", txt("")},
        {"LEFT('abc', -1)", txt("")},
        {"RIGHT('abcdef', 2)", txt("ef")},
        {"RIGHT('ab', 5)", txt("ab")},
        {"SUBSTR('abcdef', 2, 3)", txt("bcd")},
        {"SUBSTR('abcdef', 4)", txt("def")},
        {"SUBSTR('abcdef', 6, 10)", txt("f")},
        {"SUBSTR('abcdef', 7)", txt("")},
        {"SUBSTR('abcdef', 0, 2)", txt("")},
        {"LEN(deb_nome)", Value(38)},
        {"LEN('')", Value(0)},
        {"LEN(ALLTRIM(pariva))", Value(11)},
        {"PADL('ab', 5)", txt("   ab")},
        {"PADR('ab', 5, '*')", txt("ab***")},
        {"PADC('ab', 6)", txt("  ab  ")},
        {"PADL('abcdef', 3)", txt("abc")},
        {"PADL(42, 5, '0')", txt("00042")},
        {"SPACE(3)", txt("   ")},
        {"REPLICATE('-', 11)", txt("-----------")},
        {"AT('b', 'abcb')", Value(2)},
        {"AT('b', 'abcb', 2)", Value(4)},
        {"AT('x', 'abc')", Value(0)},
        {"STRTRAN('a.b.c', '.', '')", txt("abc")},
        {"PROPER('ROSSI mario')", txt("Rossi Mario")},
        {"CHR(65) + CHR(13) + CHR(10)", txt("A\r\n")},
        {"ASC('A')", Value(65)},
        // four-letter cuts of the names, as in dBase
        {"ALLT(deb_nome)", txt("Rossi Mario")},
        {"SUBS('abc', 2)", txt("bc")},
        {"TRAN(1234.5, '999,999.99')", txt("  1.234,50")},
    }, c);
}

TEST(Expr, NumberFunctions)
{
    const TestContext c = billRow();
    // VAL reads the number at the start and stops at the first character that does not belong to
    // it, so '1,5' gives 1. MOD takes the sign of the divisor: -7 lies 2 above -9, hence 2. In a
    // TRANSFORM picture the comma and the point mark places and are shown the Italian way round,
    // and a number too big for its picture becomes asterisks over the picture's full width.
    checkAll({
        {"STR(123)", txt("       123")},
        {"STR(123.456, 10, 2)", txt("    123.46")},
        {"STR(-5.005, 8, 2)", txt("   -5.01")},
        {"STR(2.5)", txt("         3")},
        {"STR(-2.5)", txt("        -3")},
        {"STR(123.456, 5, 2)", txt("123.5")},        // fewer decimals before asterisks
        {"STR(123456, 5)", txt("*****")},
        {"STR(nrata, 3)", txt("  7")},
        {"STR(0, 1)", txt("0")},
        {"STR(1, 0)", txt("")},
        {"VAL('12.5')", Value(dec("12.5"))},
        {"VAL('  -3abc')", Value(Decimal(-3))},
        {"VAL('abc')", Value(Decimal(0))},
        {"VAL('1,5')", Value(Decimal(1))},
        {"VAL('')", Value(Decimal(0))},
        {"INT(-3.7)", Value(Decimal(-3))},
        {"ROUND(2.345, 2)", Value(dec("2.35"))},
        {"ROUND(-2.345, 2)", Value(dec("-2.35"))},
        {"ROUND(1250, -2)", Value(Decimal(1300))},
        {"ABS(-4.5)", Value(dec("4.5"))},
        {"FLOOR(-1.5)", Value(Decimal(-2))},
        {"CEILING(1.2)", Value(Decimal(2))},
        {"MOD(7, 3)", Value(Decimal(1))},
        {"MOD(-7, 3)", Value(Decimal(2))},
        {"MAX(1, 5.5, 3)", Value(dec("5.5"))},
        {"MIN(nrata, 3)", Value(Decimal(3))},
        {"TRANSFORM(imp_cifre, '999,999.99')", txt("  1.234,50")},
        {"ALLTRIM(TRANSFORM(imp_cifre, '999,999.99'))", txt("1.234,50")},
        {"TRANSFORM(1000000, '999,999.99')", txt("**********")},
        {"TRANSFORM(24, '999,999,999.99')", txt("         24,00")},
        {"TRANSFORM(imp_cifre)", txt("1234,50")},
        {"TRANSFORM(nrata, '999')", txt("  7")},
        {"TRANSFORM(0, '@Z 999.99')", txt("      ")},
        {"TRANSFORM(deb_prov, '!!')", txt("RM")},
        {"TRANSFORM('abc', '@!')", txt("ABC")},
        {"TRANSFORM(scadenza, '')", txt("15/03/2012")},
        {"TRANSFORM(.T.)", txt(".T.")},
    }, c);
}

// Empty dates keep their width, eight blanks from DTOS and ten characters from DTOC, so keys built
// from them stay aligned. DATE and CTOD answer an impossible date with an empty one, whereas a bad
// date literal is a parse error. Adding a number counts days: 15 March 2012 less 15 is 29
// February, that year being a leap year. Subtracting two dates gives a number of days.
TEST(Expr, DateFunctions)
{
    const TestContext c = billRow();
    checkAll({
        {"DTOS(scadenza)", txt("20120315")},
        {"DTOS(dataemis)", txt("        ")},
        {"DTOS({})", txt("        ")},
        {"DTOC(scadenza)", txt("15/03/2012")},
        {"DTOC(dataemis)", txt("  /  /    ")},
        {"DTOC(scadenza, 1)", txt("20120315")},
        {"DTOC(codicecamb)", txt("02/01/2024")},
        {"TTOC(codicecamb)", txt("02/01/2024 09:08:07")},
        {"YEAR(scadenza)", Value(2012)},
        {"MONTH(scadenza)", Value(3)},
        {"DAY(scadenza)", Value(15)},
        {"YEAR(dataemis)", Value(0)},
        {"DATE()", Value(QDate(2024, 5, 17))},
        {"DATE(2000, 1, 1)", Value(QDate(2000, 1, 1))},
        {"DATE(2023, 2, 29)", Value(QDate())},
        {"TIME()", txt("14:05:09")},
        {"CTOD('01/01/2000')", Value(QDate(2000, 1, 1))},
        {"CTOD('rubbish')", Value(QDate())},
        {"scadenza + 30", Value(QDate(2012, 4, 14))},
        {"scadenza - 15", Value(QDate(2012, 2, 29))},
        {"scadenza - {01/03/2012}", Value(Decimal(14))},
        {"TTOD(codicecamb)", Value(QDate(2024, 1, 2))},
    }, c);
}

// The operand that is skipped here would fail if it ran, by dividing by zero or by naming an
// unknown field. The same cases show that an unknown name is no parse error: it matters only once
// evaluation reaches it. EMPTY counts zero, .F. and blank text as empty, and $ looks for its left
// side inside its right side.
TEST(Expr, EmptyIifAndLogicals)
{
    const TestContext c = billRow();
    checkAll({
        {"EMPTY(dataemis)", Value(true)},
        {"EMPTY(scadenza)", Value(false)},
        {"EMPTY('   ')", Value(true)},
        {"EMPTY(0)", Value(true)},
        {"EMPTY(0.00)", Value(true)},
        {"EMPTY(incasso)", Value(true)},
        {"EMPTY(imp_cifre)", Value(false)},
        {"IIF(imp_cifre > 0, 'si', 'no')", txt("si")},
        {"IIF(EMPTY(dataemis), '', DTOC(dataemis))", txt("")},
        // the branch not taken is not evaluated
        {"IIF(.T., 1, 1/0)", Value(Decimal(1))},
        {"IIF(.F., nosuchfield, 2)", Value(Decimal(2))},
        {".T. AND .F.", Value(false)},
        {".T. .AND. .T.", Value(true)},
        {".F. OR .T.", Value(true)},
        {".F. .OR. .F.", Value(false)},
        {"NOT .T.", Value(false)},
        {".NOT. .F.", Value(true)},
        {"!incasso", Value(true)},
        {"!EMPTY(scadenza) AND imp_cifre > 1000", Value(true)},
        // short-circuit: the right side of a decided AND/OR is not evaluated
        {".F. AND nosuchfield", Value(false)},
        {".T. OR nosuchfield", Value(true)},
        {"BETWEEN(5, 1, 10)", Value(true)},
        {"BETWEEN(scadenza, {01/01/2012}, {31/03/2012})", Value(true)},
        {"INLIST(deb_prov, 'mi', 'rm')", Value(true)},
        {"INLIST(3, 1, 2)", Value(false)},
        {"'ssi' $ 'Rossi'", Value(true)},
        {"'x' $ deb_nome", Value(false)},
    }, c);
}

// Trailing blanks never count. With the setting off, = also holds when the left text begins with
// the right one, and the other operators follow from that: 'abcdef' <= 'abc' turns true because
// the two are then equal, and <> turns false.
TEST(Expr, ComparisonsFollowTheExactSetting)
{
    struct Cmp {
        const char *source;
        bool whenExact;
        bool whenNotExact;
    };
    const Cmp cases[] = {
        {"'abc' = 'abc'", true, true},
        {"'abc' = 'abc   '", true, true},
        {"'abc   ' = 'abc'", true, true},
        {"'abcdef' = 'abc'", false, true},     // left begins with right
        {"'abc' = 'abcdef'", false, false},    // never the other way round
        {"'abc' = ''", false, true},           // "" equals anything
        {"'' = 'abc'", false, false},
        {"'' = ''", true, true},
        {"'   ' = ''", true, true},
        {"'Abc' = 'abc'", false, false},       // case counts
        {"'abcdef' == 'abc'", false, false},   // == is always exact
        {"'abc  ' == 'abc'", true, true},
        {"'abcdef' <> 'abc'", true, false},
        {"'abcdef' # 'abc'", true, false},
        {"'abcdef' != 'abc'", true, false},
        {"'abd' > 'abc'", true, true},
        {"'ab' < 'abc'", true, true},
        {"'abc ' < 'abc'", false, false},      // trailing blanks do not count
        {"'abcdef' >= 'abc'", true, true},
        {"'abcdef' <= 'abc'", false, true},    // equal when not exact
        {"UPPER(ALLTRIM(deb_nome)) = 'ROSSI'", false, true},
        {"deb_nome = '  Rossi Mario'", true, true},
        {"archbendeb.deb_nome = 'Verdi'", false, true},
        // other types do not depend on it
        {"1 = 1.00", true, true},
        {"nrata = 7", true, true},
        {"nrata > 6.5", true, true},
        {"tasso = 2.5", true, true},
        {"imp_cifre <> 1234.5", false, false},
        {"scadenza = {15/03/2012}", true, true},
        {"scadenza > {}", true, true},
        {"dataemis = {}", true, true},
        {"dataemis < scadenza", true, true},
        {"codicecamb > scadenza", true, true},
        {"incasso = .F.", true, true},
    };
    TestContext c = billRow();
    for (const auto &k : cases) {
        for (bool exact : {true, false}) {
            c.exactSetting = exact;
            const Value v = run(k.source, c);
            // ASSERT and not EXPECT, since toBool below tells something only about a logical; the
            // first result of another kind ends the test.
            ASSERT_EQ(v.kind(), Value::Kind::Logical) << k.source;
            EXPECT_EQ(v.toBool(), exact ? k.whenExact : k.whenNotExact)
                << k.source << (exact ? " (exact on)" : " (exact off)");
        }
    }
    // A parsed expression follows the setting at each evaluation, not at parse time.
    const Expression e = Expression::parse(QStringLiteral("'abcdef' = 'abc'"));
    c.exactSetting = true;
    EXPECT_FALSE(e.eval(c).toBool());
    c.exactSetting = false;
    EXPECT_TRUE(e.eval(c).toBool());
}

TEST(Expr, TextEqualsDirectly)
{
    EXPECT_TRUE(expr::textEquals(QStringLiteral("AB12  "), QStringLiteral("AB12"), true));
    EXPECT_FALSE(expr::textEquals(QStringLiteral("AB123"), QStringLiteral("AB12"), true));
    EXPECT_TRUE(expr::textEquals(QStringLiteral("AB123"), QStringLiteral("AB12"), false));
    // The right side is longer, yet only by trailing blanks, which are dropped before the prefix
    // check. In the next line the extra character is a real one, so the check fails.
    EXPECT_TRUE(expr::textEquals(QStringLiteral("AB"), QStringLiteral("AB  "), false));
    EXPECT_FALSE(expr::textEquals(QStringLiteral("AB"), QStringLiteral("AB1"), false));
}

// Numbers are worked in decimal, Double fields included. A quotient is kept to 12 decimals, so 2 /
// 3 becomes 0.666666666667 and three times that is 2.000000000001. Between texts, minus joins them
// and moves the left side's trailing blanks to the end: 'a  ' - 'b' gives "ab  ".
TEST(Expr, ArithmeticIsExact)
{
    const TestContext c = billRow();
    checkAll({
        {"0.1 + 0.2", Value(dec("0.3"))},
        {"0.1 + 0.2 = 0.3", Value(true)},
        {"imp_cifre * xmil / 1000", Value(dec("14.814"))},
        {"ROUND(imp_cifre * xmil / 1000, 2)", Value(dec("14.81"))},
        {"10 / 4", Value(dec("2.5"))},
        {"10 / 3", Value(dec("3.333333333333"))},
        {"2 / 3 * 3", Value(dec("2.000000000001"))},   // 2/3 rounds to 12 decimals
        {"-7 % 3", Value(Decimal(2))},
        {"7.5 % 2", Value(dec("1.5"))},
        {"nrata + 1", Value(Decimal(8))},
        {"nrata * 1.5", Value(dec("10.5"))},
        {"nrata / 2", Value(dec("3.5"))},
        {"tasso * 2", Value(Decimal(5))},
        {"-imp_cifre", Value(dec("-1234.5"))},
        {"- -3", Value(Decimal(3))},
        {"+3", Value(Decimal(3))},
        {"'a' - 'b'", txt("ab")},
        {"'a  ' - 'b'", txt("ab  ")},
        {"999999999999 * 1000", Value(Decimal(999999999999000LL))},
    }, c);
}

// From tightest to loosest: sign, * and /, + and -, comparisons, NOT, AND, OR. NOT 1 = 2 works
// only because the comparison comes first, NOT on a number being a type error. NOT .F. AND .F. is
// (NOT .F.) AND .F., hence false. Equal ranks group from the left: 24 / 4 / 2 is 3 and not 12, and
// 1 = 1 = .T. compares the first result with .T.
TEST(Expr, Precedence)
{
    const TestContext c = billRow();
    checkAll({
        {"2 + 3 * 4", Value(Decimal(14))},
        {"(2 + 3) * 4", Value(Decimal(20))},
        {"10 - 4 - 3", Value(Decimal(3))},
        {"24 / 4 / 2", Value(Decimal(3))},
        {"-2 * 3", Value(Decimal(-6))},
        {"2 * -3", Value(Decimal(-6))},
        {"1 + 2 = 3", Value(true)},
        {"NOT 1 = 2", Value(true)},
        {".T. OR .F. AND .F.", Value(true)},
        {"(.T. OR .F.) AND .F.", Value(false)},
        {"NOT .F. AND .F.", Value(false)},
        {"NOT (.F. AND .F.)", Value(true)},
        {"1 < 2 AND 'b' > 'a'", Value(true)},
        {"'a' + 'b' = 'ab'", Value(true)},
        {"LEFT('abc' + 'def', 4)", txt("abcd")},
        {"  2+3  ", Value(Decimal(5))},
        {"1 = 1 = .T.", Value(true)},
    }, c);
}

// Keys need parts of fixed width. LEFT(beneficiar, 40) keeps 20 blanks after the 20 letters of the
// name, so the date always starts at the 41st character, and its year-month-day form sorts as text
// in date order.
TEST(Expr, IndexKeysOfTheDataModel)
{
    const TestContext c = billRow();
    checkAll({
        {"LEFT(beneficiar, 40) + DTOS(scadenza)",
         txt("Ditta Bianchi S.r.l.                    20120315")},
        {"UPPER(ALLTRIM(deb_nome))", txt("ROSSI MARIO")},
        {"DTOS(scadenza)", txt("20120315")},
        {"scadenza", Value(QDate(2012, 3, 15))},
    }, c);
}

// Function names and argument counts are checked while parsing, so UPPER() and NOSUCH(1) fail
// before there is any row. Text left over after a complete expression, as in "1 2" or "a b", is an
// error too.
TEST(Expr, ParseErrorsAreItalianAndNameTheExpression)
{
    const char *bad[] = {
        "", "   ", "1 +", "(1 + 2", "1 + 2)", "UPPER('a'", "NOSUCH(1)", "UPPER()", "UPPER('a', 'b')",
        "LEFT('a')", "'abc", "\"abc", "{32/01/2000}", "{2000", "1 2", "a.", "a->", "@", "1 + * 2",
        "IIF(.T., 1)", "SUBSTR('a')", "STR(1, 2, 3, 4)", "a b",
    };
    for (const char *src : bad) {
        try {
            Expression::parse(QString::fromUtf8(src));
            ADD_FAILURE() << "no error for " << src;
        } catch (const ExprError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Espressione non valida: "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(src))) << e.message().toStdString();
        }
    }
    // Too-short cuts do not name a function; ambiguous cuts neither.
    EXPECT_THROW(Expression::parse(QStringLiteral("UPP('a')")), ExprError);
    EXPECT_THROW(Expression::parse(QStringLiteral("PADX('a', 2)")), ExprError);
}

// These sources parse and fail only when evaluated. An unknown name is reported as the user wrote
// it, capitals and alias included, although the lookup itself uses lower case. In the
// multiplication each factor still fits a signed 64-bit integer; the product does not.
TEST(Expr, EvaluationErrors)
{
    const TestContext c = billRow();
    const struct {
        const char *source;
        const char *begins;
    } cases[] = {
        {"nosuchfield", "Campo o variabile sconosciuta: nosuchfield"},
        {"UPPER(NoSuchField)", "Campo o variabile sconosciuta: NoSuchField"},
        {"other.deb_nome", "Campo o variabile sconosciuta: other.deb_nome"},
        {"imp_cifre / 0", "Espressione non valida: divisione per zero"},
        {"MOD(nrata, 0)", "Espressione non valida: divisione per zero"},
        {"'a' + 1", "Espressione non valida: tipi non compatibili"},
        {"deb_nome * 2", "Espressione non valida: tipi non compatibili"},
        {"-deb_nome", "Espressione non valida: tipi non compatibili"},
        {"deb_nome = 1", "Espressione non valida: tipi non compatibili"},
        {"scadenza < 'x'", "Espressione non valida: tipi non compatibili nel confronto"},
        {"scadenza + scadenza", "Espressione non valida: tipi non compatibili per '+'"},
        {"UPPER(imp_cifre)", "Espressione non valida: UPPER() vuole un testo"},
        {"DTOS(deb_nome)", "Espressione non valida: DTOS() vuole una data"},
        {"LEFT(deb_nome, 'x')", "Espressione non valida: LEFT() vuole un numero"},
        {"IIF(1, 2, 3)", "Espressione non valida: IIF vuole valori logici"},
        {"imp_cifre AND .T.", "Espressione non valida: AND vuole valori logici"},
        {"9000000000000000000 * 9000000000000000000", "Espressione non valida: numero troppo grande"},
        {"CHR(300)", "Espressione non valida: CHR()"},
    };
    for (const auto &k : cases) {
        try {
            const Value v = run(k.source, c);
            ADD_FAILURE() << "no error for " << k.source;
        } catch (const ExprError &e) {
            // Only the beginning is compared, because the message goes on with the text of the
            // expression.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(k.begins)))
                << k.source << " gave " << e.message().toStdString();
        }
    }
}

TEST(Expr, ParsedOnceEvaluatedPerRow)
{
    TestContext c = billRow();
    const Expression e = Expression::parse(QStringLiteral("UPPER(ALLTRIM(deb_nome)) + STR(nrata, 3)"));
    EXPECT_TRUE(e.isValid());
    EXPECT_EQ(e.source(), QStringLiteral("UPPER(ALLTRIM(deb_nome)) + STR(nrata, 3)"));
    // Only fields and variables are listed, in lower case; the functions called are not among
    // them.
    EXPECT_EQ(e.names(), (QStringList{QStringLiteral("deb_nome"), QStringLiteral("nrata")}));
    for (int i = 0; i < 3; ++i) {
        c.values[QStringLiteral("deb_nome")] = Value(QStringLiteral(" row%1 ").arg(i));
        c.values[QStringLiteral("nrata")] = Value(i);
        // For i = 0 the field " row0 " becomes "ROW0" and STR(0, 3) gives "  0", hence "ROW0  0".
        EXPECT_EQ(e.eval(c), Value(QStringLiteral("ROW%1  %2").arg(i).arg(i)));
    }
    // The field's own value is left alone by the in-place text functions.
    EXPECT_EQ(c.values[QStringLiteral("deb_nome")], Value(QStringLiteral(" row2 ")));

    // Literals inside the tree are never changed by an evaluation either.
    const Expression lit = Expression::parse(QStringLiteral("UPPER(LEFT('  abcdef  ', nrata)) + ALLTRIM(SUBSTR(' xyz ', nrata - 1))"));
    c.values[QStringLiteral("nrata")] = Value(5);
    // With nrata 5, LEFT takes "  abc" and SUBSTR from 4 takes "z ", which is trimmed to "z". The
    // second evaluation must give the same, or the first one has altered a literal in the tree.
    EXPECT_EQ(lit.eval(c), txt("  ABCz"));
    EXPECT_EQ(lit.eval(c), txt("  ABCz"));
    c.values[QStringLiteral("nrata")] = Value(2);
    EXPECT_EQ(lit.eval(c), txt("  xyz"));
    // Asking for the whole literal after the shorter cuts would show whether one of them had
    // shortened the stored text. SUBSTR starts at 9 here, past the end, and adds nothing.
    c.values[QStringLiteral("nrata")] = Value(10);
    EXPECT_EQ(lit.eval(c), txt("  ABCDEF  "));

    // A default Expression can be used without checking isValid first: eval gives null and test
    // gives false, and neither throws.
    const Expression none;
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none.eval(c).isNull());
    EXPECT_FALSE(none.test(c));
    EXPECT_TRUE(Expression::parse(QStringLiteral("imp_cifre > 0")).test(c));
    EXPECT_FALSE(Expression::parse(QStringLiteral("imp_cifre")).test(c));   // not a logical
}

TEST(Expr, BoundExpressionsReadSlots)
{
    TestContext c = billRow();
    c.offerSlots = true;
    c.slotNames = {QStringLiteral("deb_nome"), QStringLiteral("archbendeb.deb_nome")};
    const Expression e = Expression::parse(QStringLiteral("ALLTRIM(deb_nome) + '/' + archbendeb.deb_nome + DTOS(scadenza)"));
    // Slots are asked for when binding, and the result is a new Expression. The two listed names
    // become slots 0 and 1, while scadenza gets -1 and keeps its name lookup.
    const Expression bound = e.bind(c);
    EXPECT_EQ(bound.eval(c), txt("Rossi Mario/Verdi Anna20120315"));
    EXPECT_EQ(c.fetches, 2);
    EXPECT_EQ(c.lookups, 1);   // scadenza has no slot: looked up by name
    // The unbound expression still works by name.
    c.fetches = c.lookups = 0;
    // The context still offers slots, but e itself was not changed by bind, so all three of its
    // names go through lookup.
    EXPECT_EQ(e.eval(c), txt("Rossi Mario/Verdi Anna20120315"));
    EXPECT_EQ(c.fetches, 0);
    EXPECT_EQ(c.lookups, 3);
}

// The width includes the sign and the decimal point. 99999.99 in 7 places needs 8 with two
// decimals, and again 8 with one, since it rounds to 100000.0; with none it is 100000, and one
// blank fills the width.
TEST(Expr, StrDirectly)
{
    EXPECT_EQ(expr::str(dec("1234.5"), 10, 2), QStringLiteral("   1234.50"));
    // Rounding to no decimals leaves zero, and the minus sign goes with it.
    EXPECT_EQ(expr::str(dec("-0.4")), QStringLiteral("         0"));
    // fewer decimals until it fits, rounding anew each time
    EXPECT_EQ(expr::str(dec("99999.99"), 7, 2), QStringLiteral(" 100000"));
    // With its sign -12345 takes six places, one too many, while -1234 in the next line fits
    // exactly.
    EXPECT_EQ(expr::str(dec("-12345"), 5), QStringLiteral("*****"));
    EXPECT_EQ(expr::str(dec("-1234"), 5), QStringLiteral("-1234"));
}
