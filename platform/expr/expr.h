#pragma once
// The small expression language of index keys and report layouts: field
// names, alias.field, named variables, literals, + on texts and numbers,
// comparisons (= honouring the exact setting, ==, <>, #, !=, <, <=, >, >=),
// AND/OR/NOT (.AND. .OR. .NOT. !), and the functions UPPER LOWER ALLTRIM
// LTRIM RTRIM TRIM LEFT RIGHT SUBSTR LEN DTOS DTOC STR TRANSFORM IIF EMPTY
// YEAR MONTH DAY DATE VAL. A closed language: it never runs code, and it is
// only ever fed texts the program itself holds (keys, layouts), never text
// a user typed.
#include "platform/text/value.h"

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace expr {

using text::Value;

class ExprError : public std::runtime_error {
public:
    explicit ExprError(const QString &msg) : std::runtime_error(msg.toStdString()), m_msg(msg) {}
    const QString &message() const { return m_msg; }
private:
    QString m_msg;
};

// What an expression sees.
class Context {
public:
    virtual ~Context() = default;
    // A name (alias empty) or alias.name: a field of the current row or a
    // variable; nullopt when unknown (then evaluation throws ExprError).
    virtual std::optional<Value> lookup(const QString &alias, const QString &name) const = 0;
    // The session's exact setting, for "=" between texts.
    virtual bool exact() const { return true; }
};

class Expression {
public:
    Expression();
    // Throws ExprError on a syntax error.
    static Expression parse(const QString &source);
    Value eval(const Context &context) const;
    QString source() const;
    bool isValid() const;

private:
    struct Node;
    std::shared_ptr<const Node> m_root;
    QString m_source;
};

// The comparison "=" of two texts: exact, equal apart from trailing blanks;
// otherwise the left text begins with the right one.
bool textEquals(const QString &left, const QString &right, bool exact);

} // namespace expr
