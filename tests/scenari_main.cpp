// The scenario tests; run as `--figlio NOME CARTELLA`, the child of a kill test.
#include "tests/support/uccisioni.h"

#include "tests/support/testing_app.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (const std::optional<int> figlio = uccisioni::eseguiFiglio(argc, argv))
        return *figlio;
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::testing::ensureApplication("scenari_tests");
    return RUN_ALL_TESTS();
}
