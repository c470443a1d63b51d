#pragma once
// Test support for the registries: a fresh program folder with rows put
// into the registry tables, and a way to act on a modal window while the
// handler that opened it waits in exec().
#include "tests/support/print_test_support.h"
#include "tests/support/window_test_support.h"
#include "platform/forms/testing.h"
#include "tests/support/testing_app.h"
#include "platform/report/printers.h"
#include "platform/table/session.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

namespace registries::testing {

using Row = QList<QPair<QString, text::Value>>;

// Appends `rows` to `table` of the program folder (opened for it and closed).
inline void addRows(const QString &table, const QList<Row> &rows)
{
    tbl::Session &s = forms::session();
    const QString alias = QStringLiteral("riempi_") + table;
    tbl::Cursor &c = s.open(table, alias, tbl::OpenMode::Shared);
    for (const Row &row : rows) {
        c.appendBlank();
        for (const auto &[field, value] : row)
            c.set(field, value);
        c.commit();
    }
    s.close(alias);
}

// The rows of `table` as its file holds them, as field -> trimmed text.
inline QList<QMap<QString, QString>> fileTexts(const QString &folder, const QString &table)
{
    auto f = tbl::DbfFile::open(QDir(folder).filePath(table + QStringLiteral(".dbf")),
                                {.lock = tbl::LockMode::Shared, .readOnly = true});
    QList<QMap<QString, QString>> out;
    for (int r = 1; r <= f->recordCount(); ++r) {
        const tbl::Record rec = f->read(r);
        QMap<QString, QString> m;
        for (int i = 0; i < f->schema().size(); ++i)
            m.insert(f->schema().at(i).name.toLower(), rec.at(i).toText().trimmed());
        out.append(m);
    }
    return out;
}

// A fresh program folder (tables, layouts, pictures) made the current one,
// with the session's settings and the printer dialog back to their start
// around each test.
class CartellaRegistriTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::ensureApplication("registries_tests");
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path();
        bill::testing::layOutFolder(m_folder);
        m_before = bill::testing::enterProgramFolder(m_folder);
        forms::session().settings() = tbl::Settings{};
        forms::session().settings().defaultFolder = m_folder;
        report::Printers::setDialogRunner({});
    }
    void TearDown() override
    {
        chiudiFinestra();
        forms::session().closeAll();
        forms::session().settings() = tbl::Settings{};
        report::Printers::setDialogRunner({});
        QDir::setCurrent(m_before);
    }
    // Destroys the window the test opened.
    virtual void chiudiFinestra() {}

    QTemporaryDir m_dir;
    QString m_folder, m_before;
};

// Runs `action` on the first visible top-level window of class T as soon as
// it shows (a modal window opened by a click that is still waiting in
// exec()); `done` tells whether it ran.
template <typename T>
std::shared_ptr<bool> whenShown(std::function<void(T &)> action)
{
    auto done = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, done] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *t = qobject_cast<T *>(w);
            if (t && t->isVisible() && t->gotFocusCount() >= 1) {
                timer->stop();
                timer->deleteLater();
                *done = true;
                action(*t);
                return;
            }
        }
    });
    timer->start();
    return done;
}

} // namespace registries::testing
