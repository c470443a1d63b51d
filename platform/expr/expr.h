#pragma once
// The small expression language of index keys and report layouts: field
// names, alias.field, named variables, literals, + on texts and numbers,
// comparisons (= honouring the exact setting, ==, <>, #, !=, <, <=, >, >=),
// AND/OR/NOT (.AND. .OR. .NOT. !), and the functions UPPER LOWER ALLTRIM
// LTRIM RTRIM TRIM LEFT RIGHT SUBSTR LEN DTOS DTOC STR TRANSFORM IIF EMPTY
// YEAR MONTH DAY DATE VAL (and a few more: see expr.cpp's function table;
// function names may be cut to their first four letters, as in dBase).
// Literals: "text", 'text', [text], 12, 3.5, .T. .F., {} (the empty date),
// {15/03/2012}, {^2012-03-15}. Names are case-insensitive and reach the
// Context in lower case; alias.name and alias->name name another table's
// field (m.name reaches the Context as alias "m"). Numbers are exact
// decimals throughout; a division keeps up to 12 decimals. "=" between
// texts follows Context::exact() at each evaluation; "==" always compares
// as if exact were on (equal apart from trailing blanks); "<" and ">"
// compare texts character by character, trailing blanks aside. A null
// value reads as the other side's empty value. A closed language: it
// never runs code, and it is only ever fed texts the program itself holds
// (keys, layouts), never text a user typed.
#include "platform/text/error.h"
#include "platform/text/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace expr {

using text::Value;

class ExprError : public text::Error {
public:
    using text::Error::Error;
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

    // Optional fast path for one expression evaluated over many rows (index
    // keys, report fields): when an expression is bound to a context
    // (Expression::bind), slot() gives each name a number once; evaluation
    // then reads it with fetch(). -1 / nullopt: no fast path, lookup() is used.
    virtual int slot(const QString &alias, const QString &name) const
    {
        (void)alias;
        (void)name;
        return -1;
    }
    virtual std::optional<Value> fetch(int slot) const
    {
        (void)slot;
        return std::nullopt;
    }
    // The clock of DATE(), DATETIME() and TIME(); a context may fix it.
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

class Expression {
public:
    Expression();
    // Throws ExprError on a syntax error.
    static Expression parse(const QString &source);
    // Evaluates on the context; throws ExprError (unknown name, types that
    // do not go together, division by zero). A default-constructed
    // (invalid) expression evaluates to the null Value.
    Value eval(const Context &context) const;
    // eval() read as a logical: true only for a logical true ("print when").
    bool test(const Context &context) const;
    QString source() const;
    bool isValid() const;

    // A copy whose names are resolved once to the context's slots
    // (Context::slot). Evaluate it only with contexts whose slot numbers
    // mean the same names (for instance the rows of one table).
    Expression bind(const Context &context) const;
    // The names the expression reads, lower case, "alias.name" when qualified.
    QStringList names() const;

    // The expression as an index key built straight from stored fields: a
    // '+' chain of parts, each a name with ALLTRIM, UPPER, LEFT(x, n) or
    // DTOS applied to it (innermost first). Empty when the expression is
    // anything else, so that callers evaluate it instead.
    struct KeyStep {
        enum class Kind : unsigned char { Alltrim, Upper, Left, Dtos };
        Kind kind;
        int count = 0;   // LEFT
    };
    struct KeyPart {
        QString alias, name;   // lower case
        std::vector<KeyStep> steps;
    };
    std::vector<KeyPart> keyParts() const;

    // The parsed tree; defined inside platform/expr only.
    struct Node;

private:
    std::shared_ptr<const Node> m_root;
    QString m_source;
};

// The comparison "=" of two texts: exact, equal apart from trailing blanks;
// otherwise the left text begins with the right one (the comparison stops
// at the end of the right-hand text, so "" equals anything; a right-hand
// text longer than the left one matches only if the rest is blanks).
bool textEquals(const QString &left, const QString &right, bool exact);

// dBase STR(): right-aligned in `length` characters with `decimals`
// decimals ('.' as point), rounded half away from zero; when the number
// does not fit, fewer decimals, then asterisks.
QString str(const text::Decimal &number, int length = 10, int decimals = 0);

} // namespace expr
