// The coercion table of copies by position and by name: every source type
// (C N D L T I M) into every target type, through real tables read back from
// the file, plus the rules on more values.
#include "platform/table/session.h"
#include "tests/support/session_test_support.h"

#include <gtest/gtest.h>

using namespace tbl;
using namespace tbl::testing;

namespace {

// Falls on the same day as kStamp, so a date kept as it is and a date-time reduced to its day can
// both be compared with it.
const QDate kDay(2024, 3, 15);
const QDateTime kStamp(QDate(2024, 3, 15), QTime(10, 20, 30));

// One field of each source type, in this order: C N D L T I M.
Schema sourceSchema()
{
    // Nothing checks that this order agrees with sourceRow(), the letters in `sources` and the
    // columns of `expected`: moving a field means moving its entry in all of them.
    return Schema{FieldDef::text("c", 8), FieldDef::number("n", 10, 3), FieldDef::date("d"), FieldDef::logical("l"),
                  FieldDef::dateTime("t"), FieldDef::integer("i"), FieldDef::memo("m")};
}

Record sourceRow()
{
    return {Value("ABCDEFGH"), dec(1234567, 3), Value(kDay), Value(true), Value(kStamp), Value(42), Value("memo text")};
}

// A target table of seven fields of one type.
FieldDef targetField(char type, int i)
{
    // The names f0 to f6 match no source field, since the copy goes by position alone.
    const QString n = QStringLiteral("f%1").arg(i);
    switch (type) {
    // Narrow on purpose: at five characters a text or a date is cut, while 1234.567, eight
    // characters long, turns into asterisks.
    case 'C': return FieldDef::text(n, 5);
    case 'N': return FieldDef::number(n, 8, 2);
    case 'D': return FieldDef::date(n);
    case 'L': return FieldDef::logical(n);
    case 'T': return FieldDef::dateTime(n);
    case 'I': return FieldDef::integer(n);
    default: return FieldDef::memo(n);
    }
}

} // namespace

// Every cell: row = source type, column = target type (C(5), N(8,2), D, L, T, I, M).
TEST(CopyCoercion, EveryCellThroughACopyByPosition)
{
    // Used only to name the source type in a failure message; index i is both the source field and
    // the target field.
    const QString sources = QStringLiteral("CNDLTIM");
    struct Column {
        char target;
        Value expected[7];   // per source C N D L T I M
    };
    const Column table[] = {
        {'C', {Value("ABCDE"), Value("*****"), Value("15/03"), Value("T"), Value("15/03"), Value("42"), Value("memo")}},
        {'N', {dec(0, 0), dec(123457, 2), dec(0, 0), dec(0, 0), dec(0, 0), dec(42, 0), dec(0, 0)}},
        {'D', {Value(QDate()), Value(QDate()), Value(kDay), Value(QDate()), Value(kDay), Value(QDate()), Value(QDate())}},
        {'L', {Value(false), Value(false), Value(false), Value(true), Value(false), Value(false), Value(false)}},
        {'T', {Value(QDateTime()), Value(QDateTime()), Value(QDateTime(kDay, QTime(0, 0))), Value(QDateTime()),
               Value(kStamp), Value(QDateTime()), Value(QDateTime())}},
        {'I', {Value(0), Value(1235), Value(0), Value(0), Value(0), Value(42), Value(0)}},
        {'M', {Value("ABCDEFGH"), Value("1234.567"), Value("15/03/2024"), Value("T"), Value("15/03/2024 10:20:30"),
               Value("42"), Value("memo text")}},
    };
    Tables t;
    t.make(QStringLiteral("sorgente.dbf"), sourceSchema(), {sourceRow()});
    Cursor &src = t.session.open(QStringLiteral("sorgente"));
    // Taken from the file once, before any target exists, so all seven copies start from the same
    // values as a read gives them.
    const Record values = src.snapshot();
    for (const Column &col : table) {
        const QString name = QStringLiteral("dest_%1.dbf").arg(QLatin1Char(col.target));
        Schema s;
        // Seven fields of the same type let one copied row test a whole column of the table, one
        // source type per field.
        for (int i = 0; i < 7; ++i)
            s.append(targetField(col.target, i));
        t.make(name, s);
        Cursor &dst = t.session.open(name);
        // With table buffering the new row stays in memory until commit(), so the checks before it
        // see the buffered values and those after it see the file. The buffered row must therefore
        // already hold cut and rounded values.
        dst.setBuffering(Buffering::Table);
        // copyByPosition writes into the current row and adds none, so the empty table needs a row
        // first.
        dst.appendBlank();
        dst.copyByPosition(values);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(dst.get(i), col.expected[i])
                << sources[i].toLatin1() << " into " << col.target << ": got " << dst.get(i).toText().toStdString();
        dst.commit();
        // And so it is in the file.
        auto file = t.reader(name);
        for (int i = 0; i < 7; ++i) {
            // Record numbers start at 1 and field numbers at 0; the row just committed is the only
            // one in the table.
            const Value stored = file->readField(1, i);
            const Value want = col.expected[i];
            // Both sides go through toDateTime() here, which leaves the kind of the value out of
            // this comparison.
            if (want.kind() == Value::Kind::Date || want.kind() == Value::Kind::DateTime)
                EXPECT_EQ(stored.toDateTime(), want.toDateTime()) << sources[i].toLatin1() << " into " << col.target;
            else
                EXPECT_EQ(stored, want) << sources[i].toLatin1() << " into " << col.target;
        }
        t.session.close(dst.alias());
    }
}

// The rules on more values than the one row above.
TEST(CopyCoercion, MoreValuesPerRule)
{
    const FieldDef c5 = FieldDef::text("c", 5), n82 = FieldDef::number("n", 8, 2), d = FieldDef::date("d"),
                   l = FieldDef::logical("l"), t = FieldDef::dateTime("t"), i = FieldDef::integer("i");
    // `in` is what the copy receives, `out` what the field holds afterwards. For example 5.005
    // into N(8,2) gives 5.01 and -2.5 into an integer gives -3, both halves going away from zero;
    // "20240315" has no slashes, so it gives the empty date.
    struct Case {
        FieldDef target;
        Value in;
        Value out;
    } cases[] = {
        {c5, Value("ab"), Value("ab")},
        {c5, dec(125, 1), Value("12.5")},
        {c5, dec(-12345, 0), Value("*****")},            // does not fit: asterisks, never a cut number
        {c5, Value(QDate()), Value("")},                 // the empty date is a blank text
        {c5, Value(false), Value("F")},
        {c5, Value(), Value("")},
        {n82, Value("  -12.345xyz"), dec(-1235, 2)},     // as VAL reads it, then rounded
        {n82, Value(".5"), dec(50, 2)},
        {n82, Value("abc"), dec(0, 0)},
        {n82, dec(5005, 3), dec(501, 2)},                // half away from zero
        {n82, Value(7), dec(700, 2)},
        {n82, Value(2.675), dec(268, 2)},
        {d, Value("15/03/2024"), Value(kDay)},
        {d, Value("31/02/2024"), Value(QDate())},
        {d, Value("20240315"), Value(QDate())},
        {d, Value(QDateTime()), Value(QDate())},
        {t, Value("15/03/2024 10:20"), Value(QDateTime(kDay, QTime(10, 20)))},
        {t, Value("15/03/2024"), Value(QDateTime(kDay, QTime(0, 0)))},
        {t, Value(QDate()), Value(QDateTime())},
        {l, Value("T"), Value(false)},                   // text into logical is always false
        {l, Value(".T."), Value(false)},
        {l, Value(1), Value(false)},
        {l, Value(true), Value(true)},
        {i, Value("  41.5"), Value(42)},
        {i, dec(-25, 1), Value(-3)},
    };
    for (const Case &k : cases) {
        // Both steps are needed: coerceValue only changes the kind for an N field, so "
        // -12.345xyz" leaves it as -12.345, and storeValue then rounds it to -12.35. Asterisks,
        // instead, come from coerceValue, which knows the width of a text field.
        const Value got = DbfFile::storeValue(k.target, coerceValue(k.target, k.in));
        const Value want = k.out;
        // Blanks at the ends are dropped before comparing, so padding up to the field width does
        // not count.
        if (got.isText())
            EXPECT_EQ(got.toText().trimmed(), want.toText()) << k.target.type << " from " << k.in.toText().toStdString();
        else
            EXPECT_EQ(got, want) << k.target.type << " from " << k.in.toText().toStdString() << " got "
                                 << got.toDecimal().toString().toStdString();
    }
    // Five thousand million is beyond the 32-bit limit of 2147483647, so the coercion itself
    // throws, before any store rule is reached.
    EXPECT_THROW(coerceValue(i, Value(Decimal(5000000000LL))), TableError);
    // Here coerceValue passes the number on unchanged and storeValue throws: nine whole digits
    // cannot fit a field eight characters wide.
    EXPECT_THROW(DbfFile::storeValue(n82, coerceValue(n82, Value(Decimal(123456789)))), TableError);
}

// The copies of the print rows into the plan print table: a narrower text is
// cut, codes into logicals stay false, the run's date-time becomes a date.
TEST(CopyCoercion, PrintRowIntoPlanRowByPosition)
{
    Tables t;
    t.make(QStringLiteral("stacambiale.dbf"),
           Schema{FieldDef::text("dom_nome", 70), FieldDef::text("pariva", 20), FieldDef::dateTime("codicecamb"),
                  FieldDef::text("cod_domi", 20), FieldDef::text("cod_debi", 20), FieldDef::text("cod_bene", 20),
                  FieldDef::date("dataemis")},
           {{Value(QString(60, QLatin1Char('B'))), Value("01234567890123"), Value(kStamp), Value("BANCA0123456789XYZ"),
             Value("DEB01"), Value("BEN01"), Value(kDay)}});
    // The fields pair up by position, whatever their names: cod_domi goes into riserva10, cod_debi
    // into incasso, cod_bene into protesto and dataemis into dataincpro. The last two have no
    // source value.
    t.make(QStringLiteral("pianoammort.dbf"),
           Schema{FieldDef::text("dom_nome", 50), FieldDef::text("pariva", 10), FieldDef::date("codicecamb"),
                  FieldDef::text("riserva10", 15), FieldDef::logical("incasso"), FieldDef::logical("protesto"),
                  FieldDef::date("dataincpro"), FieldDef::text("bancainca", 50), FieldDef::number("nrata", 4, 0)});
    Cursor &src = t.session.open(QStringLiteral("stacambiale"));
    Cursor &dst = t.session.open(QStringLiteral("pianoammort"));
    dst.append(src.snapshot());
    EXPECT_EQ(dst.get(QStringLiteral("dom_nome")).toText(), QString(50, QLatin1Char('B')));
    EXPECT_EQ(dst.get(QStringLiteral("pariva")).toText(), QStringLiteral("0123456789"));
    EXPECT_EQ(dst.get(QStringLiteral("codicecamb")).toDate(), kDay);
    // The kind is checked too, because toDate() alone would give the same day from a date-time
    // that had kept its 10:20:30.
    EXPECT_EQ(dst.get(QStringLiteral("codicecamb")).kind(), Value::Kind::Date);
    // Eighteen characters cut to fifteen: the final "XYZ" is lost.
    EXPECT_EQ(dst.get(QStringLiteral("riserva10")).toText(), QStringLiteral("BANCA0123456789"));
    // The source is the text "DEB01"; only a logical value can make a logical field true.
    EXPECT_FALSE(dst.get(QStringLiteral("incasso")).toBool());
    EXPECT_FALSE(dst.get(QStringLiteral("protesto")).toBool());
    EXPECT_EQ(dst.get(QStringLiteral("dataincpro")).toDate(), kDay);
    // Fields beyond the source's count are left empty.
    EXPECT_EQ(dst.get(QStringLiteral("bancainca")).toText(), QString());
    EXPECT_EQ(dst.get(QStringLiteral("nrata")).toDecimal(), Decimal(0));
}

// Copying over a row and appending one treat missing values differently: the copy keeps what the
// row held, the append starts from empty fields.
TEST(CopyCoercion, FieldsBeyondTheSourceAreLeftAsTheyAre)
{
    Tables t;
    t.make(QStringLiteral("t.dbf"), Schema{FieldDef::text("a", 5), FieldDef::text("b", 5), FieldDef::text("c", 5)},
           {{Value("a1"), Value("b1"), Value("c1")}});
    Cursor &c = t.session.open(QStringLiteral("t"));
    // The cursor stands on the table's one record after opening, so this overwrites that row.
    c.copyByPosition({Value("x"), Value("y")});
    EXPECT_EQ(c.snapshot(), (Record{Value("x"), Value("y"), Value("c1")}));
    c.copyByPosition({Value("1"), Value("2"), Value("3"), Value("4"), Value("5")});   // extra values ignored
    EXPECT_EQ(c.snapshot(), (Record{Value("1"), Value("2"), Value("3")}));
    c.append({Value("only")});
    // The snapshot is now of the appended row: b and c are empty and do not carry over "2" and "3"
    // from the row that was current before.
    EXPECT_EQ(c.snapshot(), (Record{Value("only"), Value(""), Value("")}));
}

TEST(CopyCoercion, ByNameMatchesNamesInAnyCaseAndLeavesTheRest)
{
    Tables t;
    // This schema belongs to no table: it only gives a name to each value passed to copyByName, so
    // its order must be that of the values. solo_qui has no counterpart in the target and its "x"
    // goes nowhere.
    const Schema src{FieldDef::text("BENEFICIAR", 50), FieldDef::date("Scadenza"), FieldDef::number("imp_cifre", 10, 2),
                     FieldDef::text("solo_qui", 5)};
    t.make(QStringLiteral("starchivio.dbf"),
           Schema{FieldDef::text("deb_nome", 20), FieldDef::number("imp_cifre", 8, 1), FieldDef::text("beneficiar", 10),
                  FieldDef::text("scadenza", 10)},
           {{Value("resta"), dec(0, 0), Value(""), Value("")}});
    Cursor &c = t.session.open(QStringLiteral("starchivio"));
    c.copyByName({Value("ALFA SPA MOLTO LUNGA"), Value(kDay), dec(1255, 2), Value("x")}, src);
    EXPECT_EQ(c.get(QStringLiteral("deb_nome")).toText(), QStringLiteral("resta"));
    // 12.55 rounded to the target's single decimal is 12.6, that is 126 units; the source's two
    // decimals do not matter.
    EXPECT_EQ(c.get(QStringLiteral("imp_cifre")).toDecimal(), Decimal::fromUnits(126, 1));
    EXPECT_EQ(c.get(QStringLiteral("beneficiar")).toText(), QStringLiteral("ALFA SPA M"));
    // A date in a text field takes its dd/mm/yyyy form, whose ten characters just fit this width.
    EXPECT_EQ(c.get(QStringLiteral("scadenza")).toText(), QStringLiteral("15/03/2024"));
}
