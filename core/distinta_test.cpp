// The bordereau's rules that need no table: the place of payment of a line.
#include "core/distinta.h"

#include <gtest/gtest.h>

namespace {

TEST(PiazzaPagamento, TheCodesAsStoredWithTheirBlanks)
{
    struct Caso {
        const char *abi, *cab, *atteso;
    };
    const Caso casi[] = {
        {"05034   ", "03200   ", "ABI: 05034     CAB: 03200   "},
        {"        ", "        ", "ABI:           CAB:         "},
        {"12345678", "87654321", "ABI: 12345678  CAB: 87654321"},
    };
    for (const Caso &k : casi) {
        const QString p = core::piazzaPagamento(QString::fromLatin1(k.abi), QString::fromLatin1(k.cab));
        EXPECT_EQ(p, QString::fromLatin1(k.atteso));
        EXPECT_EQ(p.size(), 28);
    }
}

} // namespace
