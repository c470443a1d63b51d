#pragma once
// The error boundary of the program.
//
// Every failure of the table, report and file layers is a C++ exception
// (a text::Error of its layer, or any std::exception) with a clear
// message. Handlers connected through the kit (Button::onClick, the hooks of
// Window, TextBox, Grid, ...) run inside guard(): an exception is shown in
// one error box and the program goes on. forms::Application::notify() is the
// last line for anything else that reaches the event loop, e.g. a slot
// connected by hand with QObject::connect: the error is shown as soon as the
// event loop is back, and the event counts as not handled.
//
// Never let an exception cross Qt's own frames on purpose: connect handlers
// through the kit, or wrap them with guarded().
#include <QApplication>
#include <exception>
#include <functional>

namespace forms {

// Qt's own dialogs and buttons (printer dialog, page setup, preview,
// standard buttons) speak Italian: the Application installs Qt's Italian
// catalogue from `folder` (Qt's translations folder unless told), "qtbase_it"
// or else "qt_it". A missing catalogue leaves them in English and is never a
// reason not to start; returns whether one was installed.
bool installQtTranslation(const QString &folder = QString());

class Application : public QApplication {
public:
    // Installs Qt's Italian catalogue (installQtTranslation).
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The message of an exception (text::errorMessage), or a generic text for
// anything else and for an empty message.
QString errorText(std::exception_ptr error);

// Shows an error in the program's error box (title "Errore", OK).
void showError(const QString &message, QWidget *parent = nullptr);

// Runs `handler`; an exception is shown in the error box and swallowed.
// Returns false when the handler failed.
bool guard(const std::function<void()> &handler, QWidget *parent = nullptr);

// A handler wrapped in guard(), for QObject::connect.
template <typename F>
auto guarded(F handler, QWidget *parent = nullptr)
{
    return [handler = std::move(handler), parent](auto &&...args) {
        guard([&] { handler(std::forward<decltype(args)>(args)...); }, parent);
    };
}

} // namespace forms
