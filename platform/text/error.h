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

// What the number types of this layer (Decimal, Rational) throw: the
// operation and its values in the message ("Numero troppo grande:
// 9223372036854775807 + 1"), and a kind for callers that word it their way.
class NumberError : public Error {
public:
    enum class Kind { TooLarge, DivisionByZero, Invalid };
    NumberError(Kind kind, const QString &message) : Error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The Italian message of any exception: message() of an Error, what() of
// any other std::exception (read as UTF-8).
QString errorMessage(const std::exception &error);

} // namespace text
