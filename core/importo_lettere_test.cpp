/*
 * Pins the wording of amounts, from single groups up to counts of milliards, and proves that the
 * longest possible text fits the table fields that store it. The first two cases compare fixed
 * pairs, through importo_lettere with its cents and tail and through num_car alone. The last one
 * first shows that the length of a number is the sum of the lengths of its groups, then uses this
 * to find the maximum without spelling ten million numbers.
 */
#include "core/importo_lettere.h"

#include "core/datamodel.h"

#include <QRandomGenerator>
#include "tests/support/testing_qt.h"

#include <gtest/gtest.h>

using core::importo_lettere;
using core::num_car;
using text::Decimal;

namespace {
// The result of parse is dereferenced unchecked, so the literal passed in has to be a valid
// decimal.
Decimal dec(const char *s) { return *Decimal::parse(QString::fromLatin1(s)); }
const QString kTail = QStringLiteral("-----------");
} // namespace

// The expected texts leave out the eleven hyphens, which are added from kTail at the comparison.
TEST(ImportoLettere, BillTexts)
{
    struct Case { const char *amount; const char *text; };
    const Case cases[] = {
        {"0.00", "ZERO/00"}, {"0.49", "/49"}, {"1.00", "UNO/00"}, {"11.50", "UNDICI/50"},
        {"21.00", "VENTUNO/00"}, {"28.00", "VENTOTTO/00"}, {"99.99", "NOVANTANOVE/99"},
        {"100.00", "CENTO/00"}, {"108.00", "CENTOOTTO/00"}, {"111.00", "CENTOUNDICI/00"},
        {"180.00", "CENTOOTTANTA/00"}, {"1001.00", "MILLEUNO/00"}, {"2001.00", "DUEMILAUNO/00"},
        {"21000.00", "VENTUNMILA/00"}, {"1000000.00", "UNMILIONE/00"},
        {"2000000.00", "DUEMILIONI/00"},
        {"1234567.89", "UNMILIONEDUECENTOTRENTAQUATTROMILACINQUECENTOSESSANTASETTE/89"},
        {"3.07", "TRE/07"}, {"21", "VENTUNO/00"}, {"0.01", "/01"},
        // cents below the cent: the amount is taken to the cent first
        {"99.995", "CENTO/00"}, {"5.004", "CINQUE/00"},
        {"454454.00", "QUATTROCENTOCINQUANTAQUATTROMILAQUATTROCENTOCINQUANTAQUATTRO/00"},
        {"-5.25", "MENOCINQUE/25"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(importo_lettere(dec(c.amount)), QString::fromLatin1(c.text) + kTail) << c.amount;
}

TEST(ImportoLettere, EveryGroupAndElision)
{
    struct Case { long long w; const char *words; };
    const Case cases[] = {
        {1, "UNO"}, {8, "OTTO"}, {11, "UNDICI"}, {18, "DICIOTTO"}, {21, "VENTUNO"},
        {28, "VENTOTTO"}, {38, "TRENTOTTO"}, {80, "OTTANTA"}, {81, "OTTANTUNO"}, {88, "OTTANTOTTO"},
        {100, "CENTO"}, {101, "CENTOUNO"}, {108, "CENTOOTTO"}, {111, "CENTOUNDICI"},
        {180, "CENTOOTTANTA"}, {181, "CENTOOTTANTUNO"}, {200, "DUECENTO"}, {999, "NOVECENTONOVANTANOVE"},
        {1000, "MILLE"}, {1001, "MILLEUNO"}, {1011, "MILLEUNDICI"}, {21000, "VENTUNMILA"},
        {21021, "VENTUNMILAVENTUNO"}, {101000, "CENTOUNMILA"}, {100001, "CENTOMILAUNO"},
        {1000000, "UNMILIONE"}, {1000001, "UNMILIONEUNO"}, {2001000, "DUEMILIONIMILLE"},
        {31000000, "TRENTUNMILIONI"},
        {4454454, "QUATTROMILIONIQUATTROCENTOCINQUANTAQUATTROMILAQUATTROCENTOCINQUANTAQUATTRO"},
        {1000000000, "UNMILIARDO"}, {2000000000, "DUEMILIARDI"}, {21000000001LL, "VENTUNMILIARDIUNO"},
        {999999999999LL, "NOVECENTONOVANTANOVEMILIARDINOVECENTONOVANTANOVEMILIONI"
                         "NOVECENTONOVANTANOVEMILANOVECENTONOVANTANOVE"},
        // beyond twelve digits the milliards are counted in words too
        {1000000000000LL, "MILLEMILIARDI"}, {2001000000000LL, "DUEMILAUNMILIARDI"},
    };
    for (const auto &c : cases) {
        const QString words = num_car(Decimal(c.w));
        EXPECT_EQ(words, QString::fromLatin1(c.words)) << c.w;
        EXPECT_FALSE(words.contains(QLatin1Char(' '))) << c.w;
    }
    EXPECT_EQ(num_car(Decimal(0)), QStringLiteral("ZERO"));
    // Below one the words are empty, not "ZERO"; this is why 0.49 prints as "/49" above.
    EXPECT_EQ(num_car(dec("0.99")), QString());
    EXPECT_EQ(num_car(dec("99.99")), QStringLiteral("NOVANTANOVE"));   // cents never raise the words
    // centcar leaves out the closing O that num_car adds, so 1 is UN here and UNO there.
    EXPECT_EQ(core::centcar(1), QStringLiteral("UN"));
    EXPECT_EQ(core::centcar(121), QStringLiteral("CENTOVENTUN"));
}

// The words field of every table we ship holds the whole text of the widest
// amount its `imp_cifre` N(10,2) can take (up to 9.999.999,99). The words of
// a number are those of its millions, thousands and units groups joined, so
// the longest text is the longest of each group together.
TEST(ImportoLettere, WidestTextFitsTheWordsField)
{
    // A group of zero adds nothing to a text, whereas num_car(0) would answer "ZERO" and count
    // four letters too many.
    auto len = [](long long w) { return w == 0 ? 0 : int(num_car(Decimal(w)).size()); };
    auto *rng = QRandomGenerator::global();
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is exclusive, so the draw covers 1 to 9999999, the seven whole digits
        // the field can take.
        const long long w = rng->bounded(1, 10000000);
        // 1234567 is measured as 1000000, 234000 and 567. The sum holds because no vowel is
        // dropped where two groups meet.
        ASSERT_EQ(num_car(Decimal(w)).size(), len(w / 1000000 * 1000000) + len((w / 1000) % 1000 * 1000)
                                                 + len(w % 1000)) << w;
    }
    int maxM = 0, maxT = 0, maxU = 0;
    for (int g = 0; g < 1000; ++g) {
        // The millions group has one digit in this range, while the other two groups run through
        // all values up to 999.
        if (g < 10)
            maxM = std::max(maxM, len(g * 1000000LL));
        maxT = std::max(maxT, len(g * 1000LL));
        maxU = std::max(maxU, len(g));
    }
    const int longestWords = maxM + maxT + maxU;
    // QUATTROMILIONI has 14 letters, QUATTROCENTOCINQUANTAQUATTROMILA 32 and the units group 28.
    EXPECT_EQ(longestWords, 74);   // as 4.454.454 shows
    // The text for zero is 18 characters long; without its word, 14 remain for the slash, two
    // cents digits and eleven hyphens, and 74 plus 14 is 88.
    const int longestText = longestWords + int(importo_lettere(Decimal(0)).size()) - 4;   // "ZERO"
    EXPECT_EQ(longestText, 88);
    EXPECT_GE(core::kImpLettWidth, longestText);
    for (const auto &t : core::tables()) {
        // The words field goes by two names, and indexOf is negative in a table that lacks the one
        // asked for, which then passes unchecked.
        const int f = t.schema.indexOf(QStringLiteral("imp_lett"));
        if (f >= 0)
            EXPECT_GE(t.schema.at(f).length, longestText) << t.name.toStdString();
        const int g = t.schema.indexOf(QStringLiteral("implett"));
        if (g >= 0)
            EXPECT_GE(t.schema.at(g).length, longestText) << t.name.toStdString();
    }
    // A real amount reaches the computed maximum, so the limit is exact and not merely an upper
    // bound.
    EXPECT_EQ(importo_lettere(dec("4454454.99")).size(), 88);
}
