// Table files: our own tables written and read back, the store rules, and
// the damaged files that must not open.
#include "platform/table/dbf.h"
#include "platform/table/dbf_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tbl;
using text::Decimal;
using text::Value;

namespace {

Schema sampleSchema()
{
    return Schema{FieldDef::text("nome", 20),      FieldDef::number("importo", 10, 2),
                  FieldDef::date("scadenza"),      FieldDef::logical("incasso"),
                  FieldDef::memo("note"),          FieldDef::integer("nrata"),
                  FieldDef::dateTime("codicecamb")};
}

Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

} // namespace

TEST(DbfWrite, CreateAppendReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prova.dbf");
    const QDateTime when(QDate(2024, 3, 15), QTime(10, 20, 30));
    {
        auto t = DbfFile::create(path, sampleSchema());
        EXPECT_EQ(t->version(), 0x30);
        EXPECT_EQ(t->codePage(), 1252);
        EXPECT_EQ(t->recordCount(), 0);
        EXPECT_EQ(t->append({QStringLiteral("Città però È"), dec("1234.5"), QDate(2024, 5, 31), true,
                             QStringLiteral("prima riga\r\nseconda riga"), 7, when}),
                  1);
        EXPECT_EQ(t->appendBlank(), 2);
    }
    auto t = DbfFile::open(path);
    ASSERT_EQ(t->recordCount(), 2);
    EXPECT_TRUE(t->memoPath().endsWith(QLatin1String("prova.fpt")));
    const Record r = t->read(1);
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[0].toText(), QStringLiteral("Città però È"));
    EXPECT_EQ(r[1].kind(), Value::Kind::Number);
    EXPECT_EQ(r[1].toDecimal().toString(), QStringLiteral("1234.50"));
    EXPECT_EQ(r[2].toDate(), QDate(2024, 5, 31));
    EXPECT_TRUE(r[3].toBool());
    EXPECT_EQ(r[4].toText(), QStringLiteral("prima riga\r\nseconda riga"));
    EXPECT_EQ(r[5].toInt(), 7);
    EXPECT_EQ(r[6].toDateTime(), when);
    const Record blank = t->read(2);
    EXPECT_EQ(blank[0].toText(), QString());
    EXPECT_TRUE(blank[1].toDecimal().isZero());
    EXPECT_FALSE(blank[2].toDate().isValid());
    EXPECT_FALSE(blank[3].toBool());
    EXPECT_EQ(blank[4].toText(), QString());
    EXPECT_EQ(blank[5].toInt(), 0);
    EXPECT_FALSE(blank[6].toDateTime().isValid());
}
