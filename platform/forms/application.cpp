/*
 * Turns exceptions into error boxes and loads Qt's Italian catalogue when the application object
 * is built. Exceptions reach the user by two paths: guard() shows the box at once, before it
 * returns, while notify() queues it through a zero timer. Both take their text from errorText()
 * and display it through showError().
 */
#include "platform/forms/application.h"

#include "platform/forms/messagebox.h"
#include "platform/text/error.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QTranslator>

namespace forms {

namespace {
// Errors caught in notify() wait here until the event loop is back, so that
// no box opens in the middle of a paint or a layout; one box per text.
QSet<QString> g_pendingErrors;
} // namespace

bool installQtTranslation(const QString &folder)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Owned by the application, so an installed translator lives as long as it does; one that
    // loaded nothing is deleted below rather than kept until exit.
    auto *translator = new QTranslator(app);
    for (const QString &name : {QStringLiteral("qtbase_it"), QStringLiteral("qt_it")})
        if (translator->load(name, dir) && QCoreApplication::installTranslator(translator))
            return true;
    delete translator;
    return false;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The QApplication base is already built here, so instance() is not null. The result is
    // ignored.
    installQtTranslation();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString message = errorText(std::current_exception());
        if (!g_pendingErrors.contains(message)) {
            g_pendingErrors.insert(message);
            // The text leaves the set only after showError() returns, so the same error raised
            // again before then adds no second box.
            QTimer::singleShot(0, this, [message] {
                showError(message);
                g_pendingErrors.remove(message);
            });
        }
        return false;
    }
}

QString errorText(std::exception_ptr error)
{
    try {
        // Rethrowing a null exception_ptr is undefined, so null skips to the generic text at the
        // end.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        const QString what = text::errorMessage(e);
        return what.isEmpty() ? QStringLiteral("Errore imprevisto") : what;
    } catch (...) {
    }
    return QStringLiteral("Errore imprevisto");
}

void showError(const QString &message, QWidget *parent)
{
    MessageBox::error(parent, message);
}

bool guard(const std::function<void()> &handler, QWidget *parent)
{
    try {
        handler();
        return true;
    } catch (...) {
        const QString message = errorText(std::current_exception());
        // The box itself must never let an exception out either.
        try {
            showError(message, parent);
        } catch (...) {
        }
        return false;
    }
}

} // namespace forms
