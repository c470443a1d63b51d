#pragma once
// Test support for the windows of the program: a window test works in its
// own program folder, laid out fresh for each test.
#include "core/globals.h"
#include "platform/forms/binding.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/testing.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace bill::testing {

// The control at `path` in `window`: objectNames from the window down,
// separated by "/" ("C1/IMP_CIFRE1", "Cm/Check1", "C4/Spin1"; "Command5"
// alone is the form's own help button). Each step takes the direct child of
// that name when there is one, else the one descendant of that name; a name
// missing, repeated at that step or of another class fails the test and
// gives nullptr.
template <typename T = QWidget>
T *find(const QWidget &window, const QString &path)
{
    QObject *at = const_cast<QWidget *>(&window);
    for (const QString &name : path.split(QLatin1Char('/'))) {
        QObject *next = at->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
        if (!next) {
            const QList<QObject *> all = at->findChildren<QObject *>(name);
            if (all.size() != 1) {
                ADD_FAILURE() << path.toStdString() << ": " << all.size() << " controls named "
                              << name.toStdString();
                return nullptr;
            }
            next = all.first();
        }
        at = next;
    }
    T *control = qobject_cast<T *>(at);
    if (!control)
        ADD_FAILURE() << path.toStdString() << " is a " << at->metaObject()->className();
    return control;
}

// The "Non stampare" box i (0-based) of the bill window: C2.Check<i+1>.
inline forms::CheckBox *nonStampare(const QWidget &billWindow, int i)
{
    return find<forms::CheckBox>(billWindow, QStringLiteral("C2/Check%1").arg(i + 1));
}

// Makes `folder` the folder the program runs in: the current folder, the
// working folder of the globals (reset), the tables of the session closed.
// Returns the current folder before, for the test to go back to.
inline QString enterProgramFolder(const QString &folder)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder);
    core::azzeraGlobali();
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
