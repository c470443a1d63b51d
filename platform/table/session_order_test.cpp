// Tags, orders and seeks: keys from expressions, ties in record order,
// orders kept current, temporary column orders, exact and prefix seeks.
#include "platform/table/session.h"
#include "platform/table/session_order.h"
#include "tests/support/session_test_support.h"
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include <QFile>

using namespace tbl;
using namespace tbl::testing;
using namespace Qt::StringLiterals;

namespace {

Schema bills()
{
    return Schema{FieldDef::text("beneficiar", 50), FieldDef::date("scadenza"), FieldDef::text("deb_nome", 70),
                  FieldDef::number("nr_record", 10, 0)};
}

Record bill(const char *ben, QDate due, const char *debtor, int nr)
{
    return {Value(ben), Value(due), Value(debtor), Value(Decimal(nr))};
}

// 1..7; debtors with ties, blanks and case to be ignored by the key.
QList<Record> sevenBills()
{
    return {
        bill("BETA SRL", QDate(2024, 5, 1), "rossi mario", 3),
        bill("ALFA SPA", QDate(2024, 3, 1), "ROSSI", 1),
        bill("BETA SRL", QDate(2024, 1, 1), "  Rossini", 2),
        bill("ALFA SPA", QDate(2024, 2, 1), "rossi", 7),
        bill("ALFA SPA", QDate(2024, 2, 1), "BIANCHI", 5),
        bill("BETA SRL", QDate(), "Rossi ", 4),
        bill("ALFA SPA", QDate(2024, 2, 1), "verdi", 6),
    };
}

struct Archive : Tables {
    Cursor *c = nullptr;
    Archive()
    {
        make(QStringLiteral("archcambiali.dbf"), bills(), sevenBills());
        c = &session.open(QStringLiteral("archcambiali"));
        c->addTag(QStringLiteral("wizard_1"), QStringLiteral("LEFT(beneficiar,40)+DTOS(scadenza)"));
        c->addTag(QStringLiteral("nomedeb"), QStringLiteral("UPPER(ALLTRIM(deb_nome))"));
    }
};

} // namespace

TEST(OrderKeys, PaddedAndPrefixComparisons)
{
    using detail::comparePadded;
    using detail::comparePrefix;
    EXPECT_EQ(comparePadded(QStringLiteral("ROSSI"), QStringLiteral("ROSSI   ")), 0);
    EXPECT_LT(comparePadded(QStringLiteral("ROSSI"), QStringLiteral("ROSSI MARIO")), 0);
    EXPECT_LT(comparePadded(QStringLiteral("ROSSI MARIO"), QStringLiteral("ROSSINI")), 0);
    EXPECT_GT(comparePadded(QStringLiteral("B"), QStringLiteral("AZZZ")), 0);
    EXPECT_EQ(comparePrefix(QStringLiteral("ROSSINI"), QStringLiteral("ROSS")), 0);
    EXPECT_EQ(comparePrefix(QStringLiteral("ROSS"), QStringLiteral("ROSS  ")), 0);
    EXPECT_LT(comparePrefix(QStringLiteral("ROS"), QStringLiteral("ROSS")), 0);
    EXPECT_GT(comparePrefix(QStringLiteral("ROT"), QStringLiteral("ROSS")), 0);
}

TEST(Tags, OrdersFollowTheKeysWithTiesInRecordOrder)
{
    Archive a;
    Cursor &c = *a.c;
    EXPECT_EQ(c.tags().size(), 2);
    EXPECT_EQ(c.tags()[0].key, QStringLiteral("LEFT(beneficiar,40)+DTOS(scadenza)"));
    EXPECT_EQ(c.order(), QString());
    EXPECT_EQ(scanned(c), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    c.setOrder(QStringLiteral("NOMEDEB"));   // names in any case
    EXPECT_EQ(c.order(), QStringLiteral("nomedeb"));
    // BIANCHI, ROSSI (2, 4, 6 in record order), ROSSI MARIO, ROSSINI, VERDI
    EXPECT_EQ(scanned(c), (std::vector<int>{5, 2, 4, 6, 1, 3, 7}));
    EXPECT_EQ(c.visibleRecnos(), (std::vector<int>{5, 2, 4, 6, 1, 3, 7}));

    c.setOrder(QStringLiteral("wizard_1"));
    // ALFA 2024-02-01 (4, 5, 7), ALFA 2024-03-01, BETA empty date, BETA 01, BETA 05
    EXPECT_EQ(scanned(c), (std::vector<int>{4, 5, 7, 2, 6, 3, 1}));

    EXPECT_THROW(c.setOrder(QStringLiteral("manca")), TableError);
    c.clearOrder();
    EXPECT_EQ(c.order(), QString());
    EXPECT_EQ(scanned(c), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(Tags, KeyKindsDateAndNumber)
{
    Archive a;
    Cursor &c = *a.c;
    c.addTag(QStringLiteral("perdata"), QStringLiteral("scadenza"));
    c.addTag(QStringLiteral("nr_record"), QStringLiteral("nr_record"));
    c.setOrder(QStringLiteral("perdata"));
    EXPECT_EQ(scanned(c), (std::vector<int>{6, 3, 4, 5, 7, 2, 1}));   // the empty date first
    EXPECT_TRUE(c.seek(Value(QDate(2024, 2, 1))));
    EXPECT_EQ(c.recno(), 4);
    EXPECT_TRUE(c.seek(Value(QDate())));
    EXPECT_EQ(c.recno(), 6);
    c.setOrder(QStringLiteral("nr_record"));
    EXPECT_EQ(scanned(c), (std::vector<int>{2, 3, 1, 6, 5, 7, 4}));
    EXPECT_TRUE(c.seek(Value(Decimal(5))));
    EXPECT_EQ(c.recno(), 5);
    EXPECT_TRUE(c.seek(Value(7)));
    EXPECT_EQ(c.recno(), 4);
    EXPECT_FALSE(c.seek(Value(Decimal::fromUnits(55, 1))));
    EXPECT_TRUE(c.eof());
}

TEST(Tags, KeptCurrentAsRowsChangeAndAreAppended)
{
    Archive a;
    Cursor &c = *a.c;
    c.setOrder(QStringLiteral("nomedeb"));
    c.go(7);   // verdi
    c.set(QStringLiteral("deb_nome"), Value("ABATE"));
    EXPECT_EQ(scanned(c), (std::vector<int>{7, 5, 2, 4, 6, 1, 3}));
    c.appendBlank();
    EXPECT_EQ(c.recno(), 8);
    c.set(QStringLiteral("deb_nome"), Value("rossi"));   // joins the ROSSI ties, last by record number
    EXPECT_EQ(scanned(c), (std::vector<int>{7, 5, 2, 4, 6, 8, 1, 3}));
    // A blank key before the others: appendBlank's row sorts first until filled.
    c.appendBlank();
    EXPECT_EQ(c.visibleRecnos().front(), 9);
    // The other tag followed as well: rows 8 and 9 have the same blank key.
    c.setOrder(QStringLiteral("wizard_1"));
    EXPECT_EQ(c.visibleRecnos()[0], 8);
    EXPECT_EQ(c.visibleRecnos()[1], 9);
    EXPECT_EQ(c.count(), 9);

    // Replacing a tag rebuilds it; removing the current tag leaves record order.
    c.addTag(QStringLiteral("wizard_1"), QStringLiteral("nr_record"));
    EXPECT_EQ(c.order(), QStringLiteral("wizard_1"));
    EXPECT_EQ(c.tags().size(), 2);
    EXPECT_EQ(c.visibleRecnos().front(), 8);   // nr_record 0 of the two blank rows, 8 before 9
    c.removeTag(QStringLiteral("wizard_1"));
    EXPECT_EQ(c.order(), QString());
    EXPECT_EQ(c.visibleRecnos().front(), 1);
    EXPECT_THROW(c.removeTag(QStringLiteral("wizard_1")), TableError);
}

TEST(Tags, BadKeyExpressionIsAClearError)
{
    Archive a;
    try {
        a.c->addTag(QStringLiteral("x"), QStringLiteral("UPPER(deb_nome"));
        FAIL();
    } catch (const TableError &e) {
        EXPECT_EQ(e.kind(), TableError::Kind::Usage);
    }
    EXPECT_THROW(a.c->addTag(QStringLiteral("y"), QStringLiteral("campo_inesistente")), TableError);
    EXPECT_EQ(a.c->tags().size(), 2);
}

TEST(ColumnOrder, AscendingDescendingAndTagsUntouched)
{
    Archive a;
    Cursor &c = *a.c;
    c.setOrder(QStringLiteral("nomedeb"));
    c.setColumnOrder(c.fieldIndex(QStringLiteral("nr_record")), true);
    EXPECT_EQ(c.order(), QString());
    EXPECT_EQ(c.tags().size(), 2);
    EXPECT_EQ(scanned(c), (std::vector<int>{4, 7, 5, 6, 1, 3, 2}));
    c.setColumnOrder(c.fieldIndex(QStringLiteral("beneficiar")), false);
    EXPECT_EQ(scanned(c), (std::vector<int>{2, 4, 5, 7, 1, 3, 6}));   // ties in record order
    c.setColumnOrder(c.fieldIndex(QStringLiteral("beneficiar")), true);
    EXPECT_EQ(scanned(c), (std::vector<int>{1, 3, 6, 2, 4, 5, 7}));   // ties still in record order
    // Seeks work on it, in its direction.
    EXPECT_TRUE(c.seek(Value("ALFA"), SeekMode::Prefix));
    EXPECT_EQ(c.recno(), 2);
    c.setColumnOrder(c.fieldIndex(QStringLiteral("scadenza")), true);
    EXPECT_TRUE(c.seek(Value(QDate(2024, 2, 1))));
    EXPECT_EQ(c.recno(), 4);
    // Kept current while set.
    c.go(6);
    c.set(QStringLiteral("scadenza"), Value(QDate(2030, 1, 1)));
    EXPECT_EQ(c.visibleRecnos().front(), 6);
    // The tags are as they were.
    c.setOrder(QStringLiteral("nomedeb"));
    EXPECT_EQ(scanned(c), (std::vector<int>{5, 2, 4, 6, 1, 3, 7}));
}

// A caseless column order sorts a text field as the tag UPPER(field) does
// (code page ranks included: 0x80-0x9F letters of 1252 with their small
// forms), in both directions with ties in record order, and follows
// written and buffered rows.
TEST(ColumnOrder, CaselessTextsSortAsTheirUpperCase)
{
    Tables t;
    const QList<Record> rows = {
        bill("b", {}, "rossi", 1),    bill("b", {}, "ROSSI", 2),   bill("b", {}, "Rossini", 3),
        bill("b", {}, "\u0161imon", 4), bill("b", {}, "\u0160IMON", 5), bill("b", {}, "Zeta", 6),
        bill("b", {}, "\u00e9lite", 7), bill("b", {}, "Elite", 8),   bill("b", {}, "\u00c9LITE", 9),
        bill("b", {}, "  rossi", 10), bill("b", {}, "\u0153uvre", 11), bill("b", {}, "\u0152UVRE", 12),
        bill("b", {}, "zeta", 13),    bill("b", {}, "", 14),
    };
    t.make(QStringLiteral("archcambiali.dbf"), bills(), rows);
    Cursor &c = t.session.open(QStringLiteral("archcambiali"));
    c.addTag(QStringLiteral("su"), QStringLiteral("UPPER(deb_nome)"));
    const int debtor = c.fieldIndex(QStringLiteral("deb_nome"));
    auto expect = [&](const char *when) {
        c.setOrder(QStringLiteral("su"));
        const std::vector<int> up = scanned(c);
        c.setColumnOrder(debtor, false, true);
        EXPECT_EQ(scanned(c), up) << when;
        // Descending: the groups of equal keys reversed, each in record order.
        std::vector<int> down;
        for (size_t end = up.size(); end > 0;) {
            size_t begin = end - 1;
            auto key = [&](int r) { return c.valueAt(r, debtor).toText().toUpper(); };
            while (begin > 0 && key(up[begin - 1]) == key(up[end - 1]))
                --begin;
            down.insert(down.end(), up.begin() + std::ptrdiff_t(begin), up.begin() + std::ptrdiff_t(end));
            end = begin;
        }
        c.setColumnOrder(debtor, true, true);
        EXPECT_EQ(scanned(c), down) << when;
    };
    expect("as read");
    c.setOrder(QStringLiteral("su"));
    const std::vector<int> up = scanned(c);
    EXPECT_EQ(up, (std::vector<int>{14, 10, 8, 1, 2, 3, 6, 13, 7, 9, 11, 12, 4, 5})) << "the tag itself";
    // Case kept: the same field sorts by code unit.
    c.setColumnOrder(debtor, false);
    EXPECT_NE(scanned(c), up);
    // Rows written and rows buffered move in the caseless order too.
    c.setColumnOrder(debtor, false, true);
    c.go(6);
    c.set(debtor, Value("aaa"));
    EXPECT_EQ(c.visibleRecnos().at(2), 6);
    c.setBuffering(Buffering::Table);
    c.go(1);
    c.set(debtor, Value("\u00e0bc"));
    c.appendBlank();
    c.set(debtor, Value("ELITE"));
    expect("written and buffered");
}

TEST(Seek, ExactPrefixAndTheExactSetting)
{
    Archive a;
    Cursor &c = *a.c;
    c.setOrder(QStringLiteral("nomedeb"));
    struct Case {
        const char *key;
        SeekMode mode;
        bool exactSetting;
        int found;   // 0: a miss
    } cases[] = {
        {"ROSSI", SeekMode::Exact, true, 2},          // first of the ties 2, 4, 6
        {"ROSSI   ", SeekMode::Exact, true, 2},       // trailing blanks do not matter
        {"ROSS", SeekMode::Exact, true, 0},
        {"ROSSI M", SeekMode::Exact, true, 0},
        {"ROSS", SeekMode::Prefix, true, 2},          // first in the order that begins so
        {"ROSSIN", SeekMode::Prefix, true, 3},
        {"ROSSI M", SeekMode::Prefix, true, 1},
        {"ROSSINIX", SeekMode::Prefix, true, 0},      // longer than every key
        {"rossi", SeekMode::Prefix, true, 0},         // the key is upper case
        {"", SeekMode::Prefix, true, 5},              // everything begins with nothing
        {"Z", SeekMode::Prefix, true, 0},
        {"A", SeekMode::Prefix, true, 0},             // below every key
        {"ROSS", SeekMode::Setting, true, 0},         // exact on: as Exact
        {"ROSSI", SeekMode::Setting, true, 2},
        {"ROSS", SeekMode::Setting, false, 2},        // exact off: as Prefix
        {"VER", SeekMode::Setting, false, 7},
        {"BIANCHI", SeekMode::Setting, false, 5},
    };
    for (const Case &k : cases) {
        a.session.settings().exact = k.exactSetting;
        c.go(4);
        const bool hit = c.seek(Value(k.key), k.mode);
        EXPECT_EQ(hit, k.found != 0) << k.key << " mode " << int(k.mode);
        if (k.found) {
            EXPECT_EQ(c.recno(), k.found) << k.key;
            EXPECT_FALSE(c.eof());
        } else {
            EXPECT_TRUE(c.eof()) << k.key;
            EXPECT_EQ(c.recno(), c.recordCount() + 1);
            EXPECT_TRUE(c.get(QStringLiteral("deb_nome")).toText().isEmpty());
        }
    }
}

TEST(Seek, SkipsDeletedAndFilteredRowsAndGoesOnFromTheHit)
{
    Archive a;
    Cursor &c = *a.c;
    c.setOrder(QStringLiteral("nomedeb"));
    c.go(2);
    c.deleteRow();
    ASSERT_TRUE(c.seek(Value("ROSSI"), SeekMode::Exact));
    EXPECT_EQ(c.recno(), 4);
    c.skip();
    EXPECT_EQ(c.recno(), 6);   // the rest of the ties, then on in the order
    c.skip();
    EXPECT_EQ(c.recno(), 1);
    c.setFilter([](const RowView &r) { return r[QStringLiteral("nr_record")].toDecimal() != Decimal(7); });
    ASSERT_TRUE(c.seek(Value("ROSSI"), SeekMode::Exact));
    EXPECT_EQ(c.recno(), 6);
    c.setFilter([](const RowView &r) { return !r[QStringLiteral("deb_nome")].toText().trimmed().startsWith(QLatin1String("R"), Qt::CaseInsensitive); });
    EXPECT_FALSE(c.seek(Value("ROSSI"), SeekMode::Exact));
    EXPECT_TRUE(c.eof());
}

TEST(Seek, KeysOnTwoFieldsAndWithoutOrder)
{
    Archive a;
    Cursor &c = *a.c;
    EXPECT_THROW(c.seek(Value("x")), TableError);   // no order set
    c.setOrder(QStringLiteral("wizard_1"));
    const QString alfa = QStringLiteral("ALFA SPA").leftJustified(40);
    ASSERT_TRUE(c.seek(Value(alfa + QStringLiteral("20240201")), SeekMode::Exact));
    EXPECT_EQ(c.recno(), 4);
    ASSERT_TRUE(c.seek(Value(alfa + QStringLiteral("202403")), SeekMode::Prefix));
    EXPECT_EQ(c.recno(), 2);
    // Without the padding to 40 the beneficiary's key does not line up.
    EXPECT_FALSE(c.seek(Value(QStringLiteral("ALFA SPA20240201")), SeekMode::Exact));
}

TEST(Seek, SeesBufferedKeys)
{
    Archive a;
    Cursor &c = *a.c;
    c.setBuffering(Buffering::Table);
    c.setOrder(QStringLiteral("nomedeb"));
    c.go(3);
    c.set(QStringLiteral("deb_nome"), Value("aaa"));
    c.goTop();
    EXPECT_EQ(c.recno(), 3);
    EXPECT_TRUE(c.seek(Value("AAA")));
    EXPECT_EQ(c.recno(), 3);
    EXPECT_FALSE(c.seek(Value("ROSSINI")));
}

TEST(Tags, RefreshFollowsRowsWrittenThroughTheFileLayer)
{
    Archive a;
    Cursor &c = *a.c;
    c.setOrder(QStringLiteral("nomedeb"));
    c.file().append(bill("GAMMA", QDate(2024, 6, 1), "AAA PRIMO", 9));
    c.refresh();
    EXPECT_EQ(c.recordCount(), 8);
    EXPECT_EQ(c.visibleRows().front(), 8);
    EXPECT_TRUE(c.seek(Value("AAA PRIMO")));
    EXPECT_EQ(c.recno(), 8);
}

// Text keys held as ranked bytes sort exactly as the texts padded with
// blanks, for every byte value of the code page: 0x80-0x9F of 1252 (EURO
// SIGN, S WITH CARON, OE...) sort after the accented letters, as their
// characters do, not by their byte values; characters below the blank sort
// before a shorter key; characters the page does not have still sort right.
TEST(OrderKeys, RankedTextKeysSortAsPaddedTexts)
{
    using detail::Order;
    for (int cp : {1252, 437, 850, 1251, 65001})
    for (bool foreign : {false, true}) {
        std::vector<Value> keys;
        auto add = [&](const QString &t) { keys.push_back(Value(t)); };
        add(QString());
        add(QStringLiteral("  "));
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString ch = text::decode(&byte, 1, cp == 65001 ? 1252 : cp);
            add(ch);
            add(ch + QStringLiteral("A"));
            add(QStringLiteral("A") + ch);
            add(QStringLiteral("A") + ch + QStringLiteral("  "));
        }
        if (foreign) {
            add(QString(QChar(0x039C)) + QStringLiteral("X"));   // GREEK CAPITAL MU, what UPPER makes of MICRO SIGN
            add(QString(QChar(0x4E2D)));
        }
        std::vector<int> want(keys.size());
        std::iota(want.begin(), want.end(), 1);
        std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
            return detail::comparePadded(keys[size_t(a - 1)].toText(), keys[size_t(b - 1)].toText()) < 0;
        });
        const std::vector<Value> copy = keys;
        Order o;
        o.setCodePage(cp);
        o.build(std::vector<Value>(keys));
        EXPECT_EQ(o.sorted(), want) << cp;
        // Descending (a column order): keys the other way, ties still in record order.
        Order down;
        down.setCodePage(cp);
        down.descending = true;
        down.build(std::vector<Value>(keys));
        std::vector<int> expect(keys.size());
        std::iota(expect.begin(), expect.end(), 1);
        std::stable_sort(expect.begin(), expect.end(), [&](int a, int b) {
            return detail::comparePadded(keys[size_t(a - 1)].toText(), keys[size_t(b - 1)].toText()) > 0;
        });
        EXPECT_EQ(down.sorted(), expect) << cp;
        // Seeks find the first of equal keys.
        for (size_t i = 0; i < copy.size(); i += 7) {
            const int pos = o.lowerBound(o.probeOf(copy[i]), false);
            ASSERT_GE(pos, 0) << cp << " " << i;
            EXPECT_EQ(detail::comparePadded(copy[size_t(o.at(pos) - 1)].toText(), copy[i].toText()), 0);
            if (pos > 0)
                EXPECT_LT(detail::comparePadded(copy[size_t(o.at(pos - 1) - 1)].toText(), copy[i].toText()), 0);
        }
    }
}

// Long keys differing in many places, with many ties and shared runs of
// bytes, sort in both directions as the padded texts do, ties in record
// order (the sort goes a few key bytes at a time, ties on to the next).
TEST(OrderKeys, LongKeysWithTiesSortInBothDirections)
{
    using detail::Order;
    std::mt19937 rng(11);
    for (int cp : {1252, 65001})
    for (int rows : {40, 3000}) {
        std::vector<Value> keys;
        const QString alphabet = QStringLiteral("aAb \u00e9\u20ac");
        for (int i = 0; i < rows; ++i) {
            QString t;
            const int len = int(rng() % 30);
            for (int k = 0; k < len; ++k)
                t += k % 3 == 1 ? QChar(u'x') : alphabet[int(rng() % 3 == 0 ? rng() % 6 : 0)];
            keys.push_back(Value(t));
        }
        for (bool descending : {false, true}) {
            std::vector<int> want(keys.size());
            std::iota(want.begin(), want.end(), 1);
            std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
                const int c = detail::comparePadded(keys[size_t(a - 1)].toText(), keys[size_t(b - 1)].toText());
                return descending ? c > 0 : c < 0;
            });
            Order o;
            o.setCodePage(cp);
            o.descending = descending;
            o.build(std::vector<Value>(keys));
            EXPECT_EQ(o.sorted(), want) << cp << " " << rows << " " << descending;
        }
    }
}

// Kept current, a key wider than the others or with a character the code
// page lacks changes how the keys are held, not where the rows are.
TEST(OrderKeys, UpdatesWithWiderAndForeignKeys)
{
    using detail::Order;
    Order o;
    o.setCodePage(1252);
    o.build({Value(QStringLiteral("B")), Value(QStringLiteral("\u20ac")), Value(QStringLiteral("A"))});
    EXPECT_EQ(o.sorted(), (std::vector<int>{3, 1, 2}));
    o.update(3, Value(QStringLiteral("BB")));
    EXPECT_EQ(o.sorted(), (std::vector<int>{1, 3, 2}));
    o.update(4, Value(QStringLiteral("\u4e2d")));
    EXPECT_EQ(o.sorted(), (std::vector<int>{1, 3, 2, 4}));
    o.update(1, Value(QStringLiteral("\u20ac\u20ac")));
    EXPECT_EQ(o.sorted(), (std::vector<int>{3, 2, 1, 4}));
    o.update(2, Value(QStringLiteral("A\u0001")));
    EXPECT_EQ(o.sorted(), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(o.lowerBound(o.probeOf(Value(QStringLiteral("BB   "))), false), 1);
    EXPECT_EQ(o.lowerBound(o.probeOf(Value(QStringLiteral("\u20ac"))), true), 2);
}

// Keys built from the records' bytes are the keys the expression gives on
// the same rows, whatever the bytes: every byte value, blanks and NULs
// inside and at the end, lower-case letters with and without an upper case,
// dates empty, valid and not dates at all; in two code pages.
TEST(OrderKeys, KeysFromTheRecordBytesAreTheExpressionsKeys)
{
    const QStringList keys = {
        "LEFT(beneficiar,40)+DTOS(scadenza)", "UPPER(ALLTRIM(deb_nome))", "ALLTRIM(deb_nome)", "deb_nome",
        "DTOS(scadenza)", "ALLTRIM(UPPER(LEFT(deb_nome, 5)))+DTOS(scadenza)+beneficiar", "LEFT(deb_nome,0)",
        "UPPER(deb_nome)+LEFT(DTOS(scadenza),6)", "LEFT(UPPER(deb_nome),5)", "ALLTRIM(LEFT(deb_nome,30))",
        "LEFT(ALLTRIM(beneficiar),10)+UPPER(deb_nome)", "UPPER(LEFT(ALLTRIM(deb_nome),12))+DTOS(scadenza)",
    };
    for (unsigned char mark : {0x03, 0x01}) {
        Tables t;
        const QString path = t.make(QStringLiteral("k.dbf"), bills(), {});
        std::mt19937 rng(mark);
        {
            auto f = DbfFile::open(path, {LockMode::Exclusive});
            for (int r = 0; r < 600; ++r)
                f->appendBlank();
            const int benef = f->fieldOffset(0), due = f->fieldOffset(1), debtor = f->fieldOffset(2);
            const int reclen = f->recordLength();
            f.reset();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray all = file.readAll();
            all[29] = char(mark);
            const int header = int(quint8(all[8]) | (quint8(all[9]) << 8));
            const char *alphabet = "aAzZ  \0\t\x80\x8a\x9c\x9f\xb5\xdf\xe0\xff\xe9";
            for (int r = 0; r < 600; ++r) {
                char *rec = all.data() + header + r * reclen;
                auto fill = [&](int at, int width) {
                    const int kind = int(rng() % 4);
                    for (int k = 0; k < width; ++k) {
                        char c = kind == 0 ? char(rng() % 256) : alphabet[rng() % 17];
                        if (kind == 2 && k > width / 2)
                            c = rng() % 2 ? ' ' : '\0';   // trailing blanks and NULs
                        rec[at + k] = c;
                    }
                };
                fill(benef, 50);
                fill(debtor, 70);
                const char *dates[] = {"20240229", "        ", "20230229", "2024 1 1", "19991231", "00000000",
                                       "00010101", "99991231", "21000229", "20000229", "19001301", "20240431"};
                std::memcpy(rec + due, dates[r % 12], 8);
            }
            file.seek(0);
            file.write(all);
        }
        Cursor &c = t.session.open(path);
        const auto &schema = c.schema();
        for (const QString &key : keys) {
            const auto builder = detail::KeyBuilder::compile(
                expr::Expression::parse(key).keyParts(),
                [&](const QString &, const QString &name) -> std::optional<detail::KeyBuilder::Field> {
                    const int f = schema.indexOf(name);
                    return detail::KeyBuilder::Field{c.file().fieldOffset(f), schema.at(f).length, schema.at(f).type};
                },
                c.file().codePage());
            ASSERT_TRUE(builder) << key.toStdString();
            std::vector<char16_t> units(size_t(builder->capacity()));
            // Ranked straight from the bytes: where it can, the key's text in
            // the ranks of the page, padded with blanks.
            const detail::TextRanks *ranks = detail::TextRanks::forCodePage(c.file().codePage());
            const int width = builder->width();
            std::vector<unsigned char> ranked(static_cast<size_t>(width));
            int rankedRows = 0;
            QByteArray scratch;
            for (int r = 1; r <= c.recordCount(); ++r) {
                const char *rec = c.file().rawRecord(r, scratch);
                const int len = builder->build(rec, units.data());
                const QString text = c.evalAt(r, key).toText();
                ASSERT_EQ(QString::fromUtf16(units.data(), len), text)
                    << key.toStdString() << " row " << r << " mark " << int(mark);
                if (!builder->rank(rec, ranked.data(), width))
                    continue;
                ++rankedRows;
                ASSERT_LE(text.size(), width) << key.toStdString() << " row " << r;
                std::vector<unsigned char> want(size_t(width), static_cast<unsigned char>(ranks->rank(u' ')));
                for (qsizetype k = 0; k < text.size(); ++k) {
                    ASSERT_GE(ranks->rank(text.at(k).unicode()), 0) << key.toStdString() << " row " << r;
                    want[size_t(k)] = static_cast<unsigned char>(ranks->rank(text.at(k).unicode()));
                }
                ASSERT_EQ(ranked, want) << key.toStdString() << " row " << r << " mark " << int(mark);
            }
            if (!key.contains(QLatin1String("UPPER")))
                EXPECT_GT(rankedRows, c.recordCount() / 2) << key.toStdString();
            // And the tag made of them orders the rows as those keys do.
            c.addTag(QStringLiteral("t"), key);
            c.setOrder(QStringLiteral("t"));
            std::vector<int> want(size_t(c.recordCount()));
            std::iota(want.begin(), want.end(), 1);
            std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
                return detail::comparePadded(c.evalAt(a, key).toText(), c.evalAt(b, key).toText()) < 0;
            });
            EXPECT_EQ(c.visibleRecnos(), want) << key.toStdString();
        }
    }
}

// A table big enough to be read by several threads: both tags are built in
// the one pass as their expressions order the rows; keys the page's ranks
// cannot hold (UPPER of ß and of µ) come as texts, deleted rows stay
// hidden, rows changed or added in the buffer sort by their new keys.
TEST(Tags, BigTableBothTagsInOnePass)
{
    Tables t;
    std::mt19937 rng(5);
    const QString names[] = {u"rossi"_s, u"Rossi "_s, u"  BIANCHI"_s, u"stra\u00dfe"_s, u"\u00b5mol"_s, u"verdi"_s, QString(),
                             u"\u00e9cole"_s};
    QList<Record> rows;
    QList<int> deleted;
    for (int r = 1; r <= 3000; ++r) {
        rows.append({Value(QStringLiteral("BENEF %1").arg(rng() % 30)),
                     Value(r % 11 ? QDate(2024, 1, 1).addDays(int(rng() % 400)) : QDate()),
                     Value(names[rng() % 8] + QString::number(rng() % 50)), Value(Decimal(r))});
        if (r % 17 == 0)
            deleted.append(r);
    }
    t.make(QStringLiteral("grande.dbf"), bills(), rows, deleted);
    Cursor &c = t.session.open(QStringLiteral("grande"));
    c.setBuffering(Buffering::Table);
    c.go(10);
    c.set(QStringLiteral("deb_nome"), Value("AAA"));
    c.append(bill("BENEF 3", QDate(2024, 6, 1), "\xc2\xb5", 3001));
    const QStringList keys = {u"LEFT(beneficiar,40)+DTOS(scadenza)"_s, u"UPPER(ALLTRIM(deb_nome))"_s};
    c.addTag(QStringLiteral("wizard_1"), keys[0]);
    c.addTag(QStringLiteral("nomedeb"), keys[1]);
    for (int i : {0, 1}) {
        c.setOrder(i == 0 ? QStringLiteral("wizard_1") : QStringLiteral("nomedeb"));
        std::vector<QString> text(size_t(c.recordCount()) + 1);
        std::vector<int> want;
        for (int r = 1; r <= c.recordCount(); ++r) {
            text[size_t(r)] = c.evalAt(r, keys[i]).toText();
            if (!c.isDeletedAt(r))
                want.push_back(r);
        }
        std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
            return detail::comparePadded(text[size_t(a)], text[size_t(b)]) < 0;
        });
        EXPECT_EQ(c.visibleRecnos(), want) << keys[i].toStdString();
    }
    EXPECT_EQ(c.count(), 3001 - 3000 / 17);
}

// Shapes the builder leaves to the expression.
TEST(OrderKeys, OtherShapesAreEvaluated)
{
    Tables t;
    t.make(QStringLiteral("k.dbf"), bills(), {});
    Cursor &c = t.session.open(QStringLiteral("k"));
    const auto fieldOf = [&](const QString &, const QString &name) -> std::optional<detail::KeyBuilder::Field> {
        const int f = c.schema().indexOf(name);
        if (f < 0)
            return std::nullopt;
        return detail::KeyBuilder::Field{c.file().fieldOffset(f), c.schema().at(f).length, c.schema().at(f).type};
    };
    for (const char *key : {"LOWER(deb_nome)", "nr_record", "scadenza", "DTOS(deb_nome)", "UPPER(deb_nome+beneficiar)",
                            "LEFT(deb_nome, nr_record)", "ALLTRIM(m.x)", "deb_nome+'x'", "UPPER(scadenza)"})
        EXPECT_FALSE(detail::KeyBuilder::compile(expr::Expression::parse(QString::fromLatin1(key)).keyParts(), fieldOf, 1252))
            << key;
}
