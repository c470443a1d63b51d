#pragma once
// Inside the expression language: the parsed tree and what the evaluator
// and the function table share. Not for use outside platform/expr.
#include "platform/expr/expr.h"

#include <QVarLengthArray>
#include <vector>

namespace expr::detail {

enum class Op : unsigned char {
    Const, Name,
    Neg, Not, And, Or,
    Add, Sub, Mul, Div, Mod,
    Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contains,
    Iif, Call,
};

// What a function sees while it runs.
struct Env {
    const Context &context;
    const QString &source;   // for error messages
};

using Args = QVarLengthArray<Value, 4>;
using Impl = Value (*)(Args &args, const Env &env);

struct Function {
    const char *name;   // upper case
    int minArgs;
    int maxArgs;        // -1: any number
    Impl impl;
    bool pure;          // same arguments, same result (may be folded when constant)
};

// The function of that name (case-insensitive; a unique cut to four or more
// letters also names it); nullptr when there is none.
const Function *findFunction(const QString &name);

} // namespace expr::detail

namespace expr {

struct Expression::Node {
    detail::Op op = detail::Op::Const;
    Value constant;                       // Const
    QString alias, name, written;         // Name: lower case, and as written
    int slot = -1;                        // Name, once bound
    const detail::Function *function = nullptr;   // Call
    std::vector<std::shared_ptr<Node>> kids;
};

} // namespace expr

namespace expr::detail {

// Errors of evaluation, with the expression's text.
[[noreturn]] void fail(const Env &env, const QString &what);

// Typed reads of arguments; a null reads as the type's empty value, any
// other kind that does not fit is an error naming the function.
QString takeText(Value &v, const Env &env, const char *function);
text::Decimal number(const Value &v, const Env &env, const char *function);
int integer(const Value &v, const Env &env, const char *function);
QDate date(const Value &v, const Env &env, const char *function);
bool logical(const Value &v, const Env &env, const char *function);

// The comparisons of the language (=, ==, <, ...) on two values.
bool equals(const Value &a, const Value &b, bool exact, const Env &env);
int order(const Value &a, const Value &b, const Env &env);   // <0, 0, >0

// Shown forms used by several functions.
QString dateText(const QDate &d);              // DTOC
QString dateTimeText(const QDateTime &t);      // TTOC
QString displayText(const Value &v);           // TRANSFORM without a picture

} // namespace expr::detail
