// One application object for all the window kit's tests.
#include "platform/forms/application.h"

#include <gtest/gtest.h>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        static int argc = 1;
        static char name[] = "platform_forms_tests";
        static char *argv[] = {name, nullptr};
        m_app = new forms::Application(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    forms::Application *m_app = nullptr;
};

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
