#pragma once
// Test support for the windows of the program: a window test works in its
// own program folder, laid out fresh for each test.
#include "core/globals.h"
#include "platform/forms/binding.h"

#include <QDir>
#include <QString>

namespace bill::testing {

// Makes `folder` the folder the program runs in: the current folder, the
// working folder of the globals (reset), the tables of the session closed.
// Returns the current folder before, for the test to go back to.
inline QString enterProgramFolder(const QString &folder)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder);
    core::resetGlobals();
    core::globals().lavoro = folder + QLatin1Char('/');
    forms::session().closeAll();
    return before;
}

} // namespace bill::testing
