#pragma once
// The program's application object for a test executable: created once,
// before the first test, on the offscreen platform unless QT_QPA_PLATFORM
// names another, and deleted after the last one.
//
// Exactly one test file of each executable registers it:
//
//   CAMBIALI_TEST_APPLICATION("bill_tests");
//
// Test support that may also run without it calls ensureApplication().
#include "platform/forms/application.h"

#include <gtest/gtest.h>

namespace forms::testing {

// Creates the application object named `name` when there is none yet and
// returns it; returns nullptr when one already exists.
inline Application *ensureApplication(const char *name)
{
    if (QCoreApplication::instance())
        return nullptr;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    return new Application(argc, argv);
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(const char *name) : m_name(name) {}
    void SetUp() override { m_app = ensureApplication(m_name); }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    const char *m_name;
    Application *m_app = nullptr;
};

} // namespace forms::testing

#define CAMBIALI_TEST_APPLICATION(name)                                                        \
    namespace {                                                                                \
    ::testing::Environment *const cambialiTestApplication =                                    \
        ::testing::AddGlobalTestEnvironment(new ::forms::testing::ApplicationEnvironment(name)); \
    }
