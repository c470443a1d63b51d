/*
 * Turns the text of a formula into a tree once, then works the tree out against a context as often
 * as needed. Expression::parse() has the Lexer cut the text into tokens and the Parser build the
 * nodes, one method per level of precedence, folding nodes of constants on the way. eval() walks
 * the tree with evalNode(), which takes fields from the context and hands the values to the
 * operators by category. A parsed tree is not changed afterwards: bind() makes a copy with the
 * context's slots in it, and keyParts() only reads it. Syntax, type and arithmetic failures reach
 * the caller as ExprError.
 */
#include "platform/expr/expr.h"

#include "platform/expr/expr_internal.h"
#include "platform/text/error.h"
#include "platform/text/picture.h"

#include <stdexcept>

namespace expr {

using namespace detail;
using text::Decimal;
using Node = Expression::Node;
using NodePtr = std::shared_ptr<Node>;

namespace {

// The one wording for errors found in reading and in evaluation; it quotes the whole source, so
// that the user can tell which formula failed.
QString invalid(const QString &what, const QString &source)
{
    return QStringLiteral("Espressione non valida: %1 (\"%2\")").arg(what, source);
}

// ---------------------------------------------------------------- lexer

enum class Tok {
    // Several spellings share a kind: "#", "<>" and "!=" are Ne, while "!", NOT and .NOT. are Not.
    // Eq and ExactEq stay apart because "=" follows the context's exact setting and "==" does not.
    End, Number, String, Date, True, False, Ident, LParen, RParen, Comma, Dot, Arrow,
    Plus, Minus, Star, Slash, Percent, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Dollar,
    And, Or, Not,
};

struct Token {
    Tok kind = Tok::End;
    QString text;     // identifier (as written), string contents, number text
    Value value;      // Number, String, Date
    // Index in the source of the token's first character, blanks skipped. The parser quotes the
    // source from here on in its messages.
    int pos = 0;
};

bool identStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Narrower than QChar::isDigit(), which also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Cuts the source into tokens in one pass. It holds a reference to the text, which must outlive
// it; the tokens own their strings, so they may outlive both.
class Lexer {
public:
    explicit Lexer(const QString &src) : m_src(src) {}

    // The list ends with exactly one End token, even for an empty source. The parser relies on it
    // to look at the current token without checking the length.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            Token t = next();
            out.push_back(t);
            if (t.kind == Tok::End)
                break;
        }
        return out;
    }

private:
    [[noreturn]] void error(const QString &what) const { throw ExprError(invalid(what, m_src)); }

    // Past the end gives a null character, which equals none of those compared with, so looking
    // ahead needs no check of its own.
    QChar at(int i) const { return i < m_src.size() ? m_src[i] : QChar(); }

    // .T. .F. .Y. .N. .AND. .OR. .NOT. at position i (a '.').
    bool dotted(int i, Tok *kind, int *length) const
    {
        static const struct { const char *word; Tok kind; } words[] = {
            {"T", Tok::True}, {"F", Tok::False}, {"Y", Tok::True}, {"N", Tok::False},
            {"AND", Tok::And}, {"OR", Tok::Or}, {"NOT", Tok::Not},
        };
        for (const auto &w : words) {
            // The closing dot is tested before the word, which tells ".T." from the start of
            // ".total". The length covers both dots: for ".AND." the word has 3 letters and the
            // token 5 characters. `kind` and `length` are written only on success.
            const int n = int(qstrlen(w.word));
            if (i + n + 1 >= m_src.size() || at(i + n + 1) != QLatin1Char('.'))
                continue;
            if (QStringView(m_src).mid(i + 1, n).compare(QLatin1String(w.word), Qt::CaseInsensitive) != 0)
                continue;
            *kind = w.kind;
            *length = n + 2;
            return true;
        }
        return false;
    }

    Token next()
    {
        while (m_pos < m_src.size() && m_src[m_pos].isSpace())
            ++m_pos;
        Token t;
        t.pos = m_pos;
        if (m_pos >= m_src.size())
            return t;
        const QChar c = m_src[m_pos];
        auto single = [&](Tok k, int len = 1) {
            t.kind = k;
            m_pos += len;
            return t;
        };
        // The order of the tests decides what a dot means: first a dotted word, then a number such
        // as ".5", and only then the separator between alias and field.
        if (c == QLatin1Char('.')) {
            Tok k;
            int len;
            if (dotted(m_pos, &k, &len))
                return single(k, len);
            if (isAsciiDigit(at(m_pos + 1)))
                return number();
            return single(Tok::Dot);
        }
        if (isAsciiDigit(c))
            return number();
        if (identStart(c)) {
            int e = m_pos;
            while (e < m_src.size() && identChar(m_src[e]))
                ++e;
            t.text = m_src.mid(m_pos, e - m_pos);
            m_pos = e;
            // The bare words are operators in any letter case, so a field called "or" or "not"
            // cannot be named in an expression.
            const QString up = t.text.toUpper();
            if (up == QLatin1String("AND"))
                t.kind = Tok::And;
            else if (up == QLatin1String("OR"))
                t.kind = Tok::Or;
            else if (up == QLatin1String("NOT"))
                t.kind = Tok::Not;
            else
                t.kind = Tok::Ident;
            return t;
        }
        switch (c.unicode()) {
        case '"': case '\'': case '[': {
            // The text runs to the first closing mark, with no escape for it. A text that holds
            // one kind of quote has to be written between another of the three pairs, such as
            // [l'importo] or "l'importo".
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int e = int(m_src.indexOf(close, m_pos + 1));
            if (e < 0)
                error(QStringLiteral("testo senza chiusura %1").arg(close));
            t.kind = Tok::String;
            t.value = Value(m_src.mid(m_pos + 1, e - m_pos - 1));
            m_pos = e + 1;
            return t;
        }
        case '{': {
            // The braces' content is trimmed before it is read as a date, so a blank after the
            // opening brace does no harm.
            const int e = int(m_src.indexOf(QLatin1Char('}'), m_pos + 1));
            if (e < 0)
                error(QStringLiteral("data senza chiusura }"));
            t.kind = Tok::Date;
            t.value = dateLiteral(m_src.mid(m_pos + 1, e - m_pos - 1).trimmed());
            m_pos = e + 1;
            return t;
        }
        case '(': return single(Tok::LParen);
        case ')': return single(Tok::RParen);
        case ',': return single(Tok::Comma);
        case '+': return single(Tok::Plus);
        // "->" is taken as one token before "-" is considered, so it cannot be a minus followed by
        // a greater-than.
        case '-': return at(m_pos + 1) == QLatin1Char('>') ? single(Tok::Arrow, 2) : single(Tok::Minus);
        case '*': return single(Tok::Star);
        case '/': return single(Tok::Slash);
        case '%': return single(Tok::Percent);
        case '$': return single(Tok::Dollar);
        case '#': return single(Tok::Ne);
        case '=': return at(m_pos + 1) == QLatin1Char('=') ? single(Tok::ExactEq, 2) : single(Tok::Eq);
        case '!': return at(m_pos + 1) == QLatin1Char('=') ? single(Tok::Ne, 2) : single(Tok::Not);
        case '<':
            if (at(m_pos + 1) == QLatin1Char('>'))
                return single(Tok::Ne, 2);
            return at(m_pos + 1) == QLatin1Char('=') ? single(Tok::Le, 2) : single(Tok::Lt);
        case '>': return at(m_pos + 1) == QLatin1Char('=') ? single(Tok::Ge, 2) : single(Tok::Gt);
        default: break;
        }
        error(QStringLiteral("carattere non ammesso '%1'").arg(c));
    }

    // Starts at a digit, or at a dot with a digit after it. The sign is not part of the number:
    // the parser reads it as an operator and folds it into the constant.
    Token number()
    {
        Token t;
        t.pos = m_pos;
        int e = m_pos;
        while (e < m_src.size() && isAsciiDigit(m_src[e]))
            ++e;
        if (at(e) == QLatin1Char('.')) {
            // A dot after the digits may belong to something else. In "1.5" a digit follows, so it
            // is a decimal point; in "5.OR.x" it opens a dotted word and is left for the next
            // token, so the number is 5.
            Tok k;
            int len;
            if (isAsciiDigit(at(e + 1))) {
                ++e;
                while (e < m_src.size() && isAsciiDigit(m_src[e]))
                    ++e;
            } else if (!dotted(e, &k, &len)) {
                ++e;   // "12." is 12
            }
        }
        QString digits = m_src.mid(m_pos, e - m_pos);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
        const auto d = Decimal::parse(digits);
        if (!d)
            error(QStringLiteral("numero non valido %1").arg(m_src.mid(m_pos, e - m_pos)));
        t.kind = Tok::Number;
        t.value = Value(*d);
        m_pos = e;
        return t;
    }

    // {} , {15/03/2012}, {^2012-03-15}, {^2012/03/15 10:30:00}
    Value dateLiteral(const QString &inside) const
    {
        // Blanks are removed only for this test, so that an empty date written with its
        // separators, like {  /  /    }, counts as empty just as {} does.
        QString bare = inside;
        bare.remove(QLatin1Char(' '));
        if (bare.isEmpty() || bare == QLatin1String("//"))
            return Value(QDate());
        if (inside.startsWith(QLatin1Char('^'))) {
            QString iso = inside.mid(1).trimmed();
            // Slashes become hyphens so that one format reads both spellings. In "^2012/03/15
            // 10:30:00" the blank then stands at index 10 and splits the date "2012-03-15" from
            // the time "10:30:00".
            iso.replace(QLatin1Char('/'), QLatin1Char('-'));
            const int space = int(iso.indexOf(QLatin1Char(' ')));
            const QDate d = QDate::fromString(space < 0 ? iso : iso.left(space), QStringLiteral("yyyy-M-d"));
            if (d.isValid() && space < 0)
                return Value(d);
            // With a valid date but a time that fits neither format, control falls to the error
            // below: the date is not returned with the time dropped.
            if (d.isValid()) {
                const QString tm = iso.mid(space + 1).trimmed();
                QTime time = QTime::fromString(tm, QStringLiteral("H:m:s"));
                if (!time.isValid())
                    time = QTime::fromString(tm, QStringLiteral("H:m"));
                if (time.isValid())
                    return Value(QDateTime(d, time));
            }
            error(QStringLiteral("data non valida {%1}").arg(inside));
        }
        bool ok = false;
        const QDate d = text::parseDate(inside, &ok);
        if (!ok)
            error(QStringLiteral("data non valida {%1}").arg(inside));
        return Value(d);
    }

    const QString &m_src;
    int m_pos = 0;
};

// ---------------------------------------------------------------- evaluation

struct NullContext final : Context {
    std::optional<Value> lookup(const QString &, const QString &) const override { return std::nullopt; }
};

Value evalNode(const Node &n, const Env &env);

// Reads a field or variable. A bound node tries its slot first; when it has none, or the slot
// gives nothing, the lookup by name follows. A name unknown to both is an error, not a null, and
// the message uses the spelling kept in `written`.
Value name(const Node &n, const Env &env)
{
    std::optional<Value> v;
    if (n.slot >= 0)
        v = env.context.fetch(n.slot);
    if (!v)
        v = env.context.lookup(n.alias, n.name);
    if (!v)
        throw ExprError(QStringLiteral("Campo o variabile sconosciuta: %1").arg(n.written));
    return std::move(*v);
}

// The logical value of an operand of NOT, AND, OR or of the condition of IIF. A null counts as
// false; a number or a text is an error even when zero or empty.
bool truth(const Value &v, const Env &env, const char *op)
{
    if (v.kind() == Value::Kind::Logical)
        return v.toBool();
    if (v.isNull())
        return false;
    fail(env, QStringLiteral("%1 vuole valori logici").arg(QLatin1String(op)));
}

// The kinds as the operators see them: three sorts of number become one, so the operators need not
// list each pair.
enum class Cat { Null, Text, Number, Logical, Date, DateTime, Other };

Cat category(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null: return Cat::Null;
    case Value::Kind::Text: return Cat::Text;
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: return Cat::Number;
    case Value::Kind::Logical: return Cat::Logical;
    case Value::Kind::Date: return Cat::Date;
    case Value::Kind::DateTime: return Cat::DateTime;
    case Value::Kind::Binary: return Cat::Other;
    }
    return Cat::Other;
}

[[noreturn]] void mismatch(const Env &env, const char *op)
{
    fail(env, QStringLiteral("tipi non compatibili per '%1'").arg(QLatin1String(op)));
}

// Fast integer path: both Integer values.
bool bothIntegers(const Value &a, const Value &b)
{
    return a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer;
}

// Adds numbers, joins texts, or moves a date by days and a date-time by seconds. The operands come
// by value so that a text can be taken over and extended. A null stands for a missing number or
// text, but null plus a date is a type error.
Value add(Value a, Value b, const Env &env)
{
    const Cat ca = category(a), cb = category(b);
    if (ca == Cat::Text && (cb == Cat::Text || cb == Cat::Null)) {
        QString s = a.toText();
        // Lets go of the operand's share of the string, so that the append below can grow it in
        // place instead of copying it, if nobody else holds it.
        a = Value();
        s += b.toText();
        return Value(s);
    }
    if (ca == Cat::Null && cb == Cat::Text)
        return b;
    if ((ca == Cat::Number || ca == Cat::Null) && (cb == Cat::Number || cb == Cat::Null)) {
        // Widened before adding, so two ints cannot overflow: 2147483647 + 1 gives 2147483648.
        if (bothIntegers(a, b))
            return Value(Decimal(static_cast<long long>(a.toInt()) + b.toInt()));
        return Value(a.toDecimal() + b.toDecimal());
    }
    // The number is rounded to whole days before it is added; an empty date stays empty whatever
    // is added to it.
    if (ca == Cat::Date && cb == Cat::Number) {
        const QDate d = a.toDate();
        return Value(d.isValid() ? d.addDays(b.toDecimal().rounded(0).wholePart()) : d);
    }
    // Swapped, so that a number plus a date follows the rule above. A number plus a date-time has
    // no such case and is a type error.
    if (ca == Cat::Number && cb == Cat::Date)
        return add(b, a, env);
    if (ca == Cat::DateTime && cb == Cat::Number) {
        const QDateTime t = a.toDateTime();
        return Value(t.isValid() ? t.addSecs(b.toDecimal().rounded(0).wholePart()) : t);
    }
    mismatch(env, "+");
}

// Like add(), with two more cases: the difference of two dates is a number of days and that of two
// date-times a number of seconds. A number minus a date is a type error.
Value subtract(Value a, Value b, const Env &env)
{
    const Cat ca = category(a), cb = category(b);
    if ((ca == Cat::Number || ca == Cat::Null) && (cb == Cat::Number || cb == Cat::Null)) {
        if (bothIntegers(a, b))
            return Value(Decimal(static_cast<long long>(a.toInt()) - b.toInt()));
        return Value(a.toDecimal() - b.toDecimal());
    }
    if (ca == Cat::Date && cb == Cat::Number) {
        const QDate d = a.toDate();
        return Value(d.isValid() ? d.addDays(-b.toDecimal().rounded(0).wholePart()) : d);
    }
    if (ca == Cat::Date && cb == Cat::Date) {
        // Counted from the right date to the left one, so 15/03 minus 10/03 is 5 and the reverse
        // is -5. If either is empty the result is 0, not an error.
        const QDate x = a.toDate(), y = b.toDate();
        if (!x.isValid() || !y.isValid())
            return Value(Decimal(0));
        return Value(Decimal(y.daysTo(x)));
    }
    if (ca == Cat::DateTime && cb == Cat::DateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (!x.isValid() || !y.isValid())
            return Value(Decimal(0));
        return Value(Decimal(y.secsTo(x)));
    }
    if (ca == Cat::DateTime && cb == Cat::Number) {
        const QDateTime t = a.toDateTime();
        return Value(t.isValid() ? t.addSecs(-b.toDecimal().rounded(0).wholePart()) : t);
    }
    if (ca == Cat::Text && (cb == Cat::Text || cb == Cat::Null)) {
        // dBase: the trailing blanks of the left text move to the end.
        QString left = a.toText();
        a = Value();
        int k = int(left.size());
        while (k > 0 && left[k - 1] == QLatin1Char(' '))
            --k;
        // The blanks are counted before the cut and put back after the right text, so no length is
        // lost: "ab  " - "c" gives "abc  ", 5 characters like the plain sum.
        const int blanks = int(left.size()) - k;
        left.truncate(k);
        left += b.toText();
        left += QString(blanks, QLatin1Char(' '));
        return Value(left);
    }
    mismatch(env, "-");
}

// For the operators that take only numbers. A null passes as a number, other kinds are reported
// with the operator's sign.
Decimal numberOperand(const Value &v, const Env &env, const char *op)
{
    const Cat c = category(v);
    if (c == Cat::Number || c == Cat::Null)
        return v.toDecimal();
    mismatch(env, op);
}

int digitsOf(long long u)
{
    // Negated as unsigned, because the lowest long long has no positive counterpart. Zero has one
    // digit.
    unsigned long long x = u < 0 ? 0ULL - static_cast<unsigned long long>(u) : static_cast<unsigned long long>(u);
    int n = 1;
    while (x >= 10) {
        x /= 10;
        ++n;
    }
    return n;
}

// Drops zero decimals down to `keep`.
Decimal trimZeros(const Decimal &d, int keep)
{
    long long u = d.units();
    int s = d.scale();
    // For 2.500000000000 and `keep` 0 this stops at 2.5, on the first digit that is not zero; with
    // `keep` 2 it stops at 2.50. The value stays the same, and for zero the bound on the scale
    // ends the loop.
    while (s > keep && u % 10 == 0) {
        u /= 10;
        --s;
    }
    return Decimal::fromUnits(u, s);
}

// Divides with at least 12 decimals where they fit, then drops the zeros beyond the larger scale
// of the two operands. So 10 / 4 is 2.5, 10.00 / 4 is 2.50 and 1 / 3 keeps its 12 decimals.
Decimal divide(const Decimal &a, const Decimal &b, const Env &env)
{
    if (b.isZero())
        fail(env, QStringLiteral("divisione per zero"));
    const int keep = std::max(a.scale(), b.scale());
    // As many decimals as keep the intermediate products inside 128 bits.
    int decimals = std::min(18, std::max(keep, 12));
    // For 1 / 3 the bound is 36 - 1 - 1 - 0 + 0 = 34, so the 12 decimals stand. It bites with many
    // digits on the left or many decimals on the right, and may then go below zero, hence the
    // max() in the loop.
    decimals = std::min(decimals, 36 - digitsOf(a.units()) - 1 - b.scale() + a.scale());
    // A quotient too large at this many decimals is tried again with one fewer. Only when it does
    // not fit even as a whole number is the error given; other number errors go straight up.
    for (int d = std::max(decimals, 0); d >= 0; --d) {
        try {
            return trimZeros(Decimal::divide(a, b, d), std::min(keep, d));
        } catch (const text::NumberError &e) {
            if (e.kind() != text::NumberError::Kind::TooLarge)
                throw;
        }
    }
    fail(env, QStringLiteral("numero troppo grande"));
}

Decimal modulo(const Decimal &a, const Decimal &b, const Env &env)
{
    if (b.isZero())
        fail(env, QStringLiteral("divisione per zero"));
    // Aligned to one scale; the result takes the divisor's sign (dBase MOD).
    const int s = std::max(a.scale(), b.scale());
    // On one scale the remainder can be taken on the units: for 5.5 % 2 they are 55 and 20, the
    // rest is 15, and at scale 1 that is 1.5.
    const Decimal x = a.withScale(s), y = b.withScale(s);
    long long r = x.units() % y.units();
    // The C++ remainder has the sign of the left operand. For -7 % 3 it is -1, and adding 3 gives
    // 2; for 7 % -3 it is 1, and adding -3 gives -2. A zero remainder is left alone.
    if (r != 0 && ((r < 0) != (y.units() < 0)))
        r += y.units();
    return Decimal::fromUnits(r, s);
}

// Works out a node by first working out its kids. AND, OR and IIF evaluate only what they need;
// the other operators and function calls evaluate all their operands.
Value evalNode(const Node &n, const Env &env)
{
    switch (n.op) {
    case Op::Const:
        return n.constant;
    case Op::Name:
        return name(n, env);
    case Op::Neg: {
        const Value v = evalNode(*n.kids[0], env);
        return Value(-numberOperand(v, env, "-"));
    }
    case Op::Not:
        return Value(!truth(evalNode(*n.kids[0], env), env, "NOT"));
    case Op::And:
        // The right side is not evaluated when the left one decides, so an unknown field or a type
        // error there goes unnoticed. The same holds for OR below.
        return Value(truth(evalNode(*n.kids[0], env), env, "AND") && truth(evalNode(*n.kids[1], env), env, "AND"));
    case Op::Or:
        return Value(truth(evalNode(*n.kids[0], env), env, "OR") || truth(evalNode(*n.kids[1], env), env, "OR"));
    case Op::Add:
        return add(evalNode(*n.kids[0], env), evalNode(*n.kids[1], env), env);
    case Op::Sub:
        return subtract(evalNode(*n.kids[0], env), evalNode(*n.kids[1], env), env);
    case Op::Mul: {
        const Value a = evalNode(*n.kids[0], env), b = evalNode(*n.kids[1], env);
        return Value(numberOperand(a, env, "*") * numberOperand(b, env, "*"));
    }
    case Op::Div: {
        const Value a = evalNode(*n.kids[0], env), b = evalNode(*n.kids[1], env);
        return Value(divide(numberOperand(a, env, "/"), numberOperand(b, env, "/"), env));
    }
    case Op::Mod: {
        const Value a = evalNode(*n.kids[0], env), b = evalNode(*n.kids[1], env);
        return Value(modulo(numberOperand(a, env, "%"), numberOperand(b, env, "%"), env));
    }
    case Op::Eq:
        return Value(equals(evalNode(*n.kids[0], env), evalNode(*n.kids[1], env), env.context.exact(), env));
    case Op::ExactEq:
        return Value(equals(evalNode(*n.kids[0], env), evalNode(*n.kids[1], env), true, env));
    case Op::Ne:
        return Value(!equals(evalNode(*n.kids[0], env), evalNode(*n.kids[1], env), env.context.exact(), env));
    case Op::Lt:
        return Value(order(evalNode(*n.kids[0], env), evalNode(*n.kids[1], env), env) < 0);
    case Op::Gt:
        return Value(order(evalNode(*n.kids[0], env), evalNode(*n.kids[1], env), env) > 0);
    case Op::Le: {
        // Kept in variables because both are used twice. The two tests differ with the exact
        // setting off: "ABC" sorts after "AB", yet "ABC" = "AB" holds, so "ABC" <= "AB" is true as
        // well. The same goes for ">=".
        const Value a = evalNode(*n.kids[0], env), b = evalNode(*n.kids[1], env);
        return Value(order(a, b, env) < 0 || equals(a, b, env.context.exact(), env));
    }
    case Op::Ge: {
        const Value a = evalNode(*n.kids[0], env), b = evalNode(*n.kids[1], env);
        return Value(order(a, b, env) > 0 || equals(a, b, env.context.exact(), env));
    }
    case Op::Contains: {
        // Asks whether the left text occurs in the right one, letter case included. An empty left
        // text is found in any text.
        const Value a = evalNode(*n.kids[0], env), b = evalNode(*n.kids[1], env);
        if (category(a) != Cat::Text && !a.isNull())
            mismatch(env, "$");
        if (category(b) != Cat::Text && !b.isNull())
            mismatch(env, "$");
        return Value(b.toText().contains(a.toText()));
    }
    case Op::Iif:
        // Only the chosen branch is worked out, so IIF(n = 0, 0, 10 / n) does not fail when n is
        // zero.
        return truth(evalNode(*n.kids[0], env), env, "IIF") ? evalNode(*n.kids[1], env) : evalNode(*n.kids[2], env);
    case Op::Call: {
        // The arguments are worked out from left to right into a list made for this call, so a
        // function may change them, as takeText() does.
        Args args;
        for (const auto &k : n.kids)
            args.push_back(evalNode(*k, env));
        return n.function->impl(args, env);
    }
    }
    return Value();
}

// Evaluation with number errors turned into ExprError, quoting the source. An ExprError goes
// through unchanged, as its message is already complete. fold() relies on this: it catches
// ExprError alone.
Value evaluate(const Node &root, const Context &context, const QString &source)
{
    const Env env{context, source};
    try {
        return evalNode(root, env);
    } catch (const ExprError &) {
        throw;
    } catch (const text::NumberError &e) {
        switch (e.kind()) {
        case text::NumberError::Kind::TooLarge: fail(env, QStringLiteral("numero troppo grande"));
        case text::NumberError::Kind::DivisionByZero: fail(env, QStringLiteral("divisione per zero"));
        case text::NumberError::Kind::Invalid: break;
        }
        fail(env, e.message());
    }
}

// ---------------------------------------------------------------- parser

class Parser {
public:
    // The source must outlive the parser, which quotes it in errors; the finished nodes hold no
    // reference to it. The whole text is cut into tokens here, so a bad character is reported
    // before any fault of grammar.
    explicit Parser(const QString &src) : m_src(src), m_toks(Lexer(src).run()) {}

    NodePtr parse()
    {
        if (peek().kind == Tok::End)
            error(QStringLiteral("espressione vuota"));
        NodePtr root = orExpr();
        // A complete expression followed by something else is an error, as in "a b", where only
        // "a" would be read.
        if (peek().kind != Tok::End)
            error(QStringLiteral("testo in più da \"%1\"").arg(m_src.mid(peek().pos)));
        return root;
    }

private:
    [[noreturn]] void error(const QString &what) const { throw ExprError(invalid(what, m_src)); }
    const Token &peek() const { return m_toks[m_i]; }
    // Steps over the token, End included. primary() is the only method that may take End, and it
    // then throws, so the index is not used beyond the list.
    const Token &take() { return m_toks[m_i++]; }
    bool accept(Tok k)
    {
        if (peek().kind != k)
            return false;
        ++m_i;
        return true;
    }
    void expect(Tok k, const QString &what)
    {
        // The message depends on where the reading stands: at the end of the text, or before the
        // rest of it, which is quoted.
        if (!accept(k))
            error(peek().kind == Tok::End ? QStringLiteral("manca %1 alla fine").arg(what)
                                          : QStringLiteral("manca %1 prima di \"%2\"").arg(what, m_src.mid(peek().pos)));
    }

    static NodePtr constant(Value v)
    {
        auto n = std::make_shared<Node>();
        n->op = Op::Const;
        n->constant = std::move(v);
        return n;
    }

    // A node of constant operands is worked out once, here (unless it
    // fails: then the failure is left to evaluation, which may never reach it).
    static NodePtr fold(NodePtr n, const QString &src)
    {
        // A function not marked pure may give another result at the next call, so it has to stay
        // in the tree even with constant arguments.
        if (n->op == Op::Call && !n->function->pure)
            return n;
        // "=" and its kin follow the exact setting of the context at hand.
        if (n->op == Op::Eq || n->op == Op::Ne || n->op == Op::Le || n->op == Op::Ge)
            return n;
        // A pure function without arguments passes this test too and becomes a constant.
        for (const auto &k : n->kids)
            if (k->op != Op::Const)
                return n;
        try {
            // With constant kids there is no name to look up, so an empty context will do.
            static const NullContext none;
            return constant(evaluate(*n, none, src));
        } catch (const ExprError &) {
            return n;
        }
    }

    // Builds an operator node and folds it at once. Since the kids were folded before, constants
    // shrink from the inside out: 2 + 3 * 4 first becomes 2 + 12, then 14. In IIF(.T., 1, 1 / 0)
    // the division fails to fold and stays a node; evaluation picks 1 and does not reach it.
    NodePtr make(Op op, std::vector<NodePtr> kids)
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->kids = std::move(kids);
        return fold(n, m_src);
    }

    // The lowest level of precedence and the entry for whatever stands between parentheses or as
    // an argument. Like the other loops here it groups to the left.
    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (accept(Tok::Or))
            left = make(Op::Or, {left, andExpr()});
        return left;
    }

    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (accept(Tok::And))
            left = make(Op::And, {left, notExpr()});
        return left;
    }

    // Stands above the comparisons, so NOT a = b is NOT (a = b). A negation further inside, as in
    // a = NOT b, is read by unary() and takes b alone.
    NodePtr notExpr()
    {
        if (accept(Tok::Not))
            return make(Op::Not, {notExpr()});
        return comparison();
    }

    // Comparisons share one level and group to the left: a = b = c compares the result of a = b
    // with c.
    NodePtr comparison()
    {
        NodePtr left = additive();
        for (;;) {
            Op op;
            switch (peek().kind) {
            case Tok::Eq: op = Op::Eq; break;
            case Tok::ExactEq: op = Op::ExactEq; break;
            case Tok::Ne: op = Op::Ne; break;
            case Tok::Lt: op = Op::Lt; break;
            case Tok::Le: op = Op::Le; break;
            case Tok::Gt: op = Op::Gt; break;
            case Tok::Ge: op = Op::Ge; break;
            case Tok::Dollar: op = Op::Contains; break;
            default: return left;
            }
            // Steps over the operator; it was only looked at, because a token of another kind must
            // stay for the caller.
            ++m_i;
            left = make(op, {left, additive()});
        }
    }

    NodePtr additive()
    {
        NodePtr left = multiplicative();
        for (;;) {
            if (accept(Tok::Plus))
                left = make(Op::Add, {left, multiplicative()});
            else if (accept(Tok::Minus))
                left = make(Op::Sub, {left, multiplicative()});
            else
                return left;
        }
    }

    NodePtr multiplicative()
    {
        NodePtr left = unary();
        for (;;) {
            if (accept(Tok::Star))
                left = make(Op::Mul, {left, unary()});
            else if (accept(Tok::Slash))
                left = make(Op::Div, {left, unary()});
            else if (accept(Tok::Percent))
                left = make(Op::Mod, {left, unary()});
            else
                return left;
        }
    }

    // Signs bind tighter than multiplication, so -a * b is (-a) * b. A plus sign builds no node
    // and so does not check that its operand is a number.
    NodePtr unary()
    {
        if (accept(Tok::Minus))
            return make(Op::Neg, {unary()});
        if (accept(Tok::Plus))
            return unary();
        if (accept(Tok::Not))
            return make(Op::Not, {unary()});
        return primary();
    }

    NodePtr primary()
    {
        // A reference into the token list stays good while nested parts are read, because the list
        // does not change after the constructor.
        const Token &t = take();
        switch (t.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date:
            return constant(t.value);
        case Tok::True:
            return constant(Value(true));
        case Tok::False:
            return constant(Value(false));
        case Tok::LParen: {
            NodePtr inner = orExpr();
            expect(Tok::RParen, QStringLiteral("')'"));
            return inner;
        }
        case Tok::Ident:
            return identifier(t);
        case Tok::End:
            error(QStringLiteral("l'espressione finisce a metà"));
        default:
            error(QStringLiteral("atteso un valore in \"%1\"").arg(m_src.mid(t.pos)));
        }
    }

    // A name before a parenthesis is a function, otherwise a field or variable, with or without an
    // alias. Names are looked up in lower case; `written` keeps the user's letters for the error
    // message, with a dot even where "->" was typed.
    NodePtr identifier(const Token &t)
    {
        if (accept(Tok::LParen))
            return call(t);
        auto n = std::make_shared<Node>();
        n->op = Op::Name;
        if (peek().kind == Tok::Dot || peek().kind == Tok::Arrow) {
            const bool arrow = peek().kind == Tok::Arrow;
            ++m_i;
            if (peek().kind != Tok::Ident)
                error(QStringLiteral("manca il nome del campo dopo \"%1%2\"").arg(t.text, arrow ? QStringLiteral("->") : QStringLiteral(".")));
            const Token &field = take();
            n->alias = t.text.toLower();
            n->name = field.text.toLower();
            n->written = t.text + QLatin1Char('.') + field.text;
        } else {
            n->name = t.text.toLower();
            n->written = t.text;
        }
        return n;
    }

    // Unknown functions and wrong numbers of arguments are found here, while parsing, so a parsed
    // expression cannot fail for them later. A negative maxArgs sets no upper limit.
    NodePtr call(const Token &t)
    {
        const Function *f = findFunction(t.text);
        if (!f)
            error(QStringLiteral("funzione sconosciuta %1()").arg(t.text.toUpper()));
        std::vector<NodePtr> args;
        if (!accept(Tok::RParen)) {
            do
                args.push_back(orExpr());
            while (accept(Tok::Comma));
            expect(Tok::RParen, QStringLiteral("')'"));
        }
        const int n = int(args.size());
        if (n < f->minArgs || (f->maxArgs >= 0 && n > f->maxArgs))
            error(QStringLiteral("numero di argomenti errato per %1()").arg(QLatin1String(f->name)));
        // IIF gets a node of its own because an ordinary call works out all its arguments first,
        // including the branch not chosen.
        if (qstrcmp(f->name, "IIF") == 0)
            return make(Op::Iif, std::move(args));
        auto node = std::make_shared<Node>();
        node->op = Op::Call;
        node->function = f;
        node->kids = std::move(args);
        return fold(node, m_src);
    }

    const QString &m_src;
    std::vector<Token> m_toks;
    size_t m_i = 0;
};

// Copies the whole tree and notes in each name node the slot the context gives it. The original
// may be shared by other expressions, so it must not be written to. Slots belong to the context
// asked here; name() falls back on the lookup where a slot gives nothing.
NodePtr bindNode(const Node &n, const Context &context)
{
    auto copy = std::make_shared<Node>(n);
    if (copy->op == Op::Name)
        copy->slot = context.slot(copy->alias, copy->name);
    for (auto &k : copy->kids)
        k = bindNode(*k, context);
    return copy;
}

// Lists each name once, in the order of first appearance, with its alias when it has one. The same
// field with and without alias counts as two names.
void collectNames(const Node &n, QStringList &out)
{
    if (n.op == Op::Name) {
        const QString full = n.alias.isEmpty() ? n.name : n.alias + QLatin1Char('.') + n.name;
        if (!out.contains(full))
            out << full;
    }
    for (const auto &k : n.kids)
        collectNames(*k, out);
}

// Length of the text without trailing blanks.
qsizetype significant(QStringView s)
{
    // Only the plain blank is dropped; a tab or another space character counts as text.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return n;
}

} // namespace

// ---------------------------------------------------------------- shared helpers

namespace detail {

void fail(const Env &env, const QString &what)
{
    throw ExprError(invalid(what, env.source));
}

// Takes the text out of a function's argument, which is null afterwards: read the same argument
// twice and the second time it is empty. A null gives an empty text, other kinds are an error that
// names the function.
QString takeText(Value &v, const Env &env, const char *function)
{
    if (v.isText()) {
        QString s = v.toText();
        v = Value();   // leaves the text unshared, so it can change in place
        return s;
    }
    if (v.isNull())
        return QString();
    fail(env, QStringLiteral("%1() vuole un testo").arg(QLatin1String(function)));
}

Decimal number(const Value &v, const Env &env, const char *function)
{
    if (v.isNumeric() || v.isNull())
        return v.toDecimal();
    fail(env, QStringLiteral("%1() vuole un numero").arg(QLatin1String(function)));
}

// Rounds to a whole number and holds it within a thousand million either way, so the conversion to
// int cannot overflow. A value that is already an Integer is returned as it is, without that
// limit.
int integer(const Value &v, const Env &env, const char *function)
{
    if (v.kind() == Value::Kind::Integer)
        return v.toInt();
    const long long w = number(v, env, function).rounded(0).wholePart();
    return int(std::clamp<long long>(w, -1000000000LL, 1000000000LL));
}

// A date-time gives its date and a null goes through as a date too; a text is refused even if it
// looks like a date.
QDate date(const Value &v, const Env &env, const char *function)
{
    const Cat c = category(v);
    if (c == Cat::Date || c == Cat::DateTime || c == Cat::Null)
        return v.toDate();
    fail(env, QStringLiteral("%1() vuole una data").arg(QLatin1String(function)));
}

bool logical(const Value &v, const Env &env, const char *function)
{
    if (v.kind() == Value::Kind::Logical)
        return v.toBool();
    if (v.isNull())
        return false;
    fail(env, QStringLiteral("%1() vuole un valore logico").arg(QLatin1String(function)));
}

// Equality for "=", "==" and the operators built on them. `exact` matters only between two texts;
// numbers, dates and the rest go through order(), which fails on kinds that do not go together.
bool equals(const Value &a, const Value &b, bool exact, const Env &env)
{
    const Cat ca = category(a), cb = category(b);
    if (ca == Cat::Text && cb == Cat::Text) {
        // Texts from fields and literals: compare the views, no copies.
        const QString l = a.toText(), r = b.toText();
        return textEquals(l, r, exact);
    }
    if (ca == Cat::Null && cb == Cat::Null)
        return true;
    if (ca == Cat::Null || cb == Cat::Null) {
        // A null compares as the other side's empty value.
        const Value &other = ca == Cat::Null ? b : a;
        return other.isEmpty();
    }
    if (ca == Cat::Logical && cb == Cat::Logical)
        return a.toBool() == b.toBool();
    return order(a, b, env) == 0;
}

// Returns a negative number, zero or a positive one; with texts it need not be -1 or 1, so test
// only the sign. The exact setting plays no part: trailing blanks are dropped and the rest
// compared in full.
int order(const Value &a, const Value &b, const Env &env)
{
    Cat ca = category(a), cb = category(b);
    if (ca == Cat::Null && cb == Cat::Null)
        return 0;
    if (ca == Cat::Text && (cb == Cat::Text || cb == Cat::Null)) {
        const QString l = a.toText(), r = b.toText();
        const QStringView lv = QStringView(l).left(significant(l));
        const QStringView rv = QStringView(r).left(significant(r));
        return lv.compare(rv);
    }
    // Turned round so that the case above handles it, with the sign changed back.
    if (ca == Cat::Null && cb == Cat::Text)
        return -order(b, a, env);
    if ((ca == Cat::Number || ca == Cat::Null) && (cb == Cat::Number || cb == Cat::Null)) {
        if (bothIntegers(a, b))
            return a.toInt() < b.toInt() ? -1 : (a.toInt() > b.toInt() ? 1 : 0);
        const auto c = a.toDecimal() <=> b.toDecimal();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const bool da = ca == Cat::Date || ca == Cat::DateTime || ca == Cat::Null;
    const bool db = cb == Cat::Date || cb == Cat::DateTime || cb == Cat::Null;
    if (da && db) {
        // The empty date comes before every date.
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        // A valid date counts 1 and an empty one 0: empty against valid gives -1, valid against
        // empty 1, and two empty dates are equal.
        if (!x.isValid() || !y.isValid())
            return int(x.isValid()) - int(y.isValid());
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // False comes before true.
    if ((ca == Cat::Logical || ca == Cat::Null) && (cb == Cat::Logical || cb == Cat::Null))
        return int(a.toBool()) - int(b.toBool());
    fail(env, QStringLiteral("tipi non compatibili nel confronto"));
}

QString dateText(const QDate &d)
{
    // An empty date keeps its separators, so it still looks like a date field left blank.
    return d.isValid() ? text::formatDate(d) : QStringLiteral("  /  /    ");
}

QString dateTimeText(const QDateTime &t)
{
    if (!t.isValid())
        return QStringLiteral("  /  /       :  :  ");
    return text::formatDate(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
}

// The text of a value with no picture given. A null shows as nothing, as does binary content,
// which has no text form here.
QString displayText(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null: return QString();
    case Value::Kind::Text: return v.toText();
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Double: return text::formatPicture(v.toDecimal(), QString());
    case Value::Kind::Logical: return v.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case Value::Kind::Date: return dateText(v.toDate());
    case Value::Kind::DateTime: return dateTimeText(v.toDateTime());
    case Value::Kind::Binary: return QString();
    }
    return QString();
}

} // namespace detail

// ---------------------------------------------------------------- public

Expression::Expression() = default;

// The source is stored first because the parser works on a reference to it. On a fault ExprError
// is thrown and no half-built expression comes back.
Expression Expression::parse(const QString &source)
{
    Expression e;
    e.m_source = source;
    e.m_root = Parser(e.m_source).parse();
    return e;
}

// An expression that was not parsed gives a null value and does not ask the context for anything.
Value Expression::eval(const Context &context) const
{
    if (!m_root)
        return Value();
    if (m_root->op == Op::Name) {
        // A bare field: its value as the context gives it (kind kept).
        const Env env{context, m_source};
        return name(*m_root, env);
    }
    return evaluate(*m_root, context, m_source);
}

// For conditions: only a logical true passes. A null, a number or a text as the result counts as
// false without an error, unlike an operand of AND or OR, but failures during evaluation are still
// thrown.
bool Expression::test(const Context &context) const
{
    const Value v = eval(context);
    return v.kind() == Value::Kind::Logical && v.toBool();
}

QString Expression::source() const
{
    return m_source;
}

bool Expression::isValid() const
{
    return m_root != nullptr;
}

// Returns a separate expression and leaves this one as it is. One without a tree stays without.
Expression Expression::bind(const Context &context) const
{
    Expression e;
    e.m_source = m_source;
    if (m_root)
        e.m_root = bindNode(*m_root, context);
    return e;
}

QStringList Expression::names() const
{
    QStringList out;
    if (m_root)
        collectNames(*m_root, out);
    return out;
}

namespace {

// Reads the tree as a chain of fields joined by "+", each with the functions round it, innermost
// first: UPPER(LEFT(nome, 3)) + DTOS(data) gives nome with Left 3 then Upper, and data with Dtos.
// Anything else, a constant included, gives false and may leave parts behind in `out`.
bool collectKeyParts(const Expression::Node &n, std::vector<Expression::KeyPart> &out)
{
    using Step = Expression::KeyStep;
    switch (n.op) {
    case Op::Name:
        out.push_back({n.alias, n.name, {}});
        return true;
    case Op::Add:
        return collectKeyParts(*n.kids[0], out) && collectKeyParts(*n.kids[1], out);
    case Op::Call: {
        if (!n.function || n.kids.empty())
            return false;
        const QLatin1StringView f(n.function->name);
        Step step{Step::Kind::Alltrim};
        if (f == QLatin1StringView("ALLTRIM") && n.kids.size() == 1)
            step.kind = Step::Kind::Alltrim;
        else if (f == QLatin1StringView("UPPER") && n.kids.size() == 1)
            step.kind = Step::Kind::Upper;
        else if (f == QLatin1StringView("DTOS") && n.kids.size() == 1)
            step.kind = Step::Kind::Dtos;
        else if (f == QLatin1StringView("LEFT") && n.kids.size() == 2 && n.kids[1]->op == Op::Const
                 && n.kids[1]->constant.isNumeric()) {
            const text::Decimal d = n.kids[1]->constant.toDecimal();
            // The count must be whole and between 0 and 65535: 2.5 differs from its whole part 2
            // and is refused. A negative count arrives as a constant too, since the parser folds
            // the sign, and is refused here.
            if (d != text::Decimal(d.wholePart()) || d.wholePart() < 0 || d.wholePart() > 65535)
                return false;
            step.kind = Step::Kind::Left;
            step.count = int(d.wholePart());
        } else {
            return false;
        }
        // The argument must add exactly one part, since a step applies to a single field: LEFT(a +
        // b, 5) adds two and cannot be split into steps.
        const size_t before = out.size();
        if (!collectKeyParts(*n.kids[0], out) || out.size() != before + 1)
            return false;   // a function of a concatenation: evaluate it
        out.back().steps.push_back(step);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::vector<Expression::KeyPart> Expression::keyParts() const
{
    std::vector<KeyPart> out;
    // Clears what was gathered before the part that did not fit. An empty result means that the
    // key must be worked out with eval().
    if (!m_root || !collectKeyParts(*m_root, out))
        out.clear();
    return out;
}

// Not symmetric unless `exact` is set: the left text has only to begin with the right one. "ABC" =
// "AB" is true, "AB" = "ABC" is false, and an empty right text matches a left one that has
// content. With `exact` both must be the same apart from trailing blanks.
bool textEquals(const QString &left, const QString &right, bool exact)
{
    const QStringView l(left), r(right);
    if (exact) {
        const qsizetype nl = significant(l), nr = significant(r);
        return nl == nr && l.left(nl) == r.left(nr);
    }
    if (r.size() <= l.size())
        return l.startsWith(r);
    // The right text is longer: the left one, padded with blanks, must begin with it.
    return r.startsWith(l) && significant(r) <= l.size();
}

// The number right-aligned in `length` characters. Decimals are given up one at a time until it
// fits: 1234.50 with length 6 and 2 decimals needs 7 characters, so it becomes "1234.5". If even
// the whole number is too long the field is filled with asterisks, as 12345 in 3 gives "***".
QString str(const Decimal &number, int length, int decimals)
{
    if (length <= 0)
        return QString();
    // Length and decimals are brought into range rather than refused; a length of zero or less has
    // already returned an empty text.
    length = std::min(length, 255);
    decimals = std::clamp(decimals, 0, 18);
    for (int d = decimals; d >= 0; --d) {
        QString s;
        try {
            s = number.toString(d);
        } catch (const std::exception &) {
            continue;   // too many digits at this many decimals
        }
        if (s.size() <= length)
            return QString(length - s.size(), QLatin1Char(' ')) + s;
    }
    return QString(length, QLatin1Char('*'));
}

} // namespace expr
