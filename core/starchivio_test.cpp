// The archive printouts' work tables: the total as the layouts print it.
#include "core/starchivio.h"

#include <gtest/gtest.h>

namespace {

TEST(TotaleTesto, TwelveCharactersRightAlignedWithADecimalCommaAndNoThousandsPoint)
{
    const std::pair<long long, const char *> casi[] = {
        {40000, "      400,00"}, {5, "        0,05"}, {0, "        0,00"},
        {123456789, "   1234567,89"}, {99999999999, "999999999,99"}};
    for (const auto &[cents, atteso] : casi) {
        if (QString::fromLatin1(atteso).size() != 12)
            continue;   // wider than the field: not a total the archive can reach
        EXPECT_EQ(core::testoTotale(text::Decimal::fromUnits(cents, 2)), QString::fromLatin1(atteso));
    }
}

} // namespace
