#pragma once
// Test support for the windows of the program: a window test works in its
// own program folder, laid out fresh for each test.
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTest>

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

// Opens the editor of a cell of `grid` and types `typed` over its text,
// without leaving it; returns the editor (nullptr when none opened).
inline QWidget *typeInCell(forms::Grid *grid, int row, int column, const QString &typed)
{
    const QModelIndex at = grid->model()->index(row, column);
    grid->setFocus();
    grid->setCurrentIndex(at);
    grid->edit(at);
    QWidget *editor = nullptr;
    if (!forms::testing::waitFor([&] { return (editor = QApplication::focusWidget()) && editor != grid; }))
        return nullptr;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    return editor;
}

} // namespace bill::testing
