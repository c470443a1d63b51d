#pragma once
// The one base of the errors every layer throws: an Italian message for the
// user, kept as a QString so that no accented letter is lost on the way
// through what() (which holds the same text in UTF-8). Each layer derives
// its own error from it (tbl::TableError, expr::ExprError,
// report::ReportError, ...), adding a kind where callers decide on it.
#include <QString>
#include <exception>
#include <stdexcept>

namespace text {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The Italian message of any exception: message() of an Error, what() of
// any other std::exception (read as UTF-8).
QString errorMessage(const std::exception &error);

} // namespace text
