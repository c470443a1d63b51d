/*
 * Turns the line-based text form of a report layout into a Layout and back. Parser first splits
 * the entire text into statements, then applies them in order to one Layout, and last checks that
 * the band of each printed object was declared. compileLayoutSource takes a file through it to
 * writeLayout, and compileLayoutFolder does so for a folder. layoutToSource goes the other way
 * through quote, word, len and num, whose output must stay within what tokenize, length and number
 * accept. A source that breaks a rule ends in a ReportError that names the line held in m_line.
 */
#include "platform/report/layoutsource.h"

#include "platform/expr/expr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace report {

namespace {

// A piece of a line set off by blanks: key=value, key="text", a bare word or a bare quoted text.
// Keys are lowered while splitting, values keep their case.
struct Token {
    QString key;     // empty for a bare word or a bare quoted text
    QString value;
    // Separates a flag from a text with the same letters: onepage and stretch count only unquoted,
    // the text of setup only quoted.
    bool quoted = false;
};

struct Statement {
    // Line on which the statement starts. Continuation lines add tokens but leave it alone, so an
    // error in an attribute further down is reported here.
    int line = 0;
    QString keyword;
    QList<Token> tokens;
};

// Serves one source and one call of parse(): m_objectLines is filled along the way and not
// cleared.
class Parser {
public:
    Parser(const QString &text, const QString &name) : m_text(text), m_name(name) {}

    Layout parse()
    {
        Layout layout;
        bool haveLayout = false;
        for (const Statement &s : statements()) {
            // From here on fail() must point to the statement being applied, not to the last line
            // that was split.
            m_line = s.line;
            if (s.keyword == QLatin1String("layout")) {
                if (haveLayout)
                    fail(QStringLiteral("la riga \"layout\" compare due volte"));
                haveLayout = true;
                parseLayoutLine(s, layout);
                continue;
            }
            if (!haveLayout)
                fail(QStringLiteral("il sorgente deve cominciare con la riga \"layout\""));
            if (s.keyword == QLatin1String("setup")) {
                layout.setup += bareText(s) + QLatin1Char('\n');
            } else if (s.keyword == QLatin1String("printersetup")) {
                QString printer;
                QString line;
                for (const Token &t : s.tokens) {
                    if (t.key == QLatin1String("printer"))
                        printer = t.value;
                    else if (t.key.isEmpty() && t.quoted)
                        line = t.value;
                    else
                        unknown(t);
                }
                if (printer.isEmpty())
                    fail(QStringLiteral("\"printersetup\" vuole printer=\"NOME\""));
                // setupTag2 holds a single printer name for all the lines gathered in setupTag, so
                // statements may repeat the same printer but not bring in a second one.
                if (!layout.setupTag2.isEmpty() && layout.setupTag2 != printer)
                    fail(QStringLiteral("\"printersetup\" può riguardare una sola stampante"));
                layout.setupTag2 = printer;
                layout.setupTag += line + QLatin1Char('\n');
            } else if (s.keyword == QLatin1String("band")) {
                parseBand(s, layout);
            } else {
                // Takes any other keyword; parseObject refuses those it does not know.
                parseObject(s, layout);
            }
        }
        if (!haveLayout) {
            m_line = 0;
            fail(QStringLiteral("manca la riga \"layout\""));
        }
        // Runs after the last statement because an object may stand before its band in the source.
        for (const LayoutObject &o : layout.objects) {
            if (isPrintedObject(o.objtype) && !layout.band(o.band)) {
                // The distance from the start of the list is the object's index, the key under
                // which parseObject noted its line.
                m_line = m_objectLines.value(&o - layout.objects.constData());
                fail(QStringLiteral("la banda \"%1\" non è dichiarata").arg(bandKindName(o.band)));
            }
        }
        return layout;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        const QString where = m_line > 0 ? QStringLiteral("%1:%2").arg(m_name).arg(m_line) : m_name;
        throw ReportError(ReportError::Kind::Source, QStringLiteral("%1: %2.").arg(where, why));
    }

    // Names the key of an attribute, or the value when the token has no key.
    [[noreturn]] void unknown(const Token &t) const
    {
        if (t.key.isEmpty())
            fail(QStringLiteral("parola non prevista \"%1\"").arg(t.value));
        fail(QStringLiteral("attributo non previsto \"%1\"").arg(t.key));
    }

    QList<Statement> statements()
    {
        QList<Statement> out;
        // Windows line ends are reduced first, otherwise a carriage return would stay at the end
        // of each line.
        const QStringList lines = QString(m_text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            const QString &raw = lines.at(i);
            const QString trimmed = raw.trimmed();
            // A # opens a comment only as the first visible character; further on it is content,
            // as in color=#102030. Blank and comment lines do not end a statement, so a
            // continuation may follow them.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            // The line is not blank, so there is at least one token and takeFirst() below has
            // something to take.
            QList<Token> tokens = tokenize(raw);
            // Indentation alone marks a continuation: the same words in the first column would
            // start a new statement.
            if (raw.at(0).isSpace()) {
                if (out.isEmpty())
                    fail(QStringLiteral("una riga di continuazione non segue alcuna istruzione"));
                out.last().tokens += tokens;
                continue;
            }
            Statement s;
            s.line = m_line;
            const Token first = tokens.takeFirst();
            if (!first.key.isEmpty() || first.quoted)
                fail(QStringLiteral("una riga deve cominciare con il nome di un'istruzione"));
            s.keyword = first.value.toLower();
            s.tokens = tokens;
            out.append(s);
        }
        return out;
    }

    // Splits one line. A quoted text cannot run over to the next line; a line break inside it is
    // written \n.
    QList<Token> tokenize(const QString &line) const
    {
        QList<Token> tokens;
        int i = 0;
        const int n = int(line.size());
        // Expects i on the opening quote and leaves it just past the closing one, appending the
        // text with its escapes resolved.
        auto readQuoted = [&](QString *out) {
            ++i;   // opening quote
            while (i < n && line.at(i) != QLatin1Char('"')) {
                QChar c = line.at(i);
                // Known escapes are \n, \" and \\; others are refused rather than kept. Both
                // characters are consumed here, so an escaped quote is not seen by the loop
                // condition as the end of the text.
                if (c == QLatin1Char('\\') && i + 1 < n) {
                    const QChar e = line.at(i + 1);
                    if (e == QLatin1Char('n'))
                        c = QLatin1Char('\n');
                    else if (e == QLatin1Char('"') || e == QLatin1Char('\\'))
                        c = e;
                    else
                        fail(QStringLiteral("sequenza \\%1 non prevista in un testo").arg(e));
                    i += 2;
                    out->append(c);
                    continue;
                }
                out->append(c);
                ++i;
            }
            // Reached either on the closing quote or at the end of the line; the latter means the
            // quote was left open.
            if (i >= n)
                fail(QStringLiteral("testo tra virgolette non chiuso"));
            ++i;   // closing quote
        };
        while (i < n) {
            while (i < n && line.at(i).isSpace())
                ++i;
            if (i >= n)
                break;
            Token t;
            if (line.at(i) == QLatin1Char('"')) {
                readQuoted(&t.value);
                t.quoted = true;
            } else {
                QString word;
                // Stops at a quote as well, so that abc"def" ends up in the check for a missing
                // blank and not in one word.
                while (i < n && !line.at(i).isSpace() && line.at(i) != QLatin1Char('=') && line.at(i) != QLatin1Char('"'))
                    word.append(line.at(i++));
                if (i < n && line.at(i) == QLatin1Char('=')) {
                    ++i;
                    t.key = word.toLower();
                    if (i < n && line.at(i) == QLatin1Char('"')) {
                        readQuoted(&t.value);
                        t.quoted = true;
                    } else {
                        // An unquoted value runs to the next blank and is taken literally:
                        // backslashes, quotes and equal signs in it have no special meaning.
                        while (i < n && !line.at(i).isSpace())
                            t.value.append(line.at(i++));
                    }
                } else {
                    if (word.isEmpty())
                        fail(QStringLiteral("testo non previsto"));
                    t.value = word;
                }
            }
            // Only an end of line or a blank may follow a token: text="x"name=a is refused instead
            // of being read as two attributes.
            if (i < n && !line.at(i).isSpace())
                fail(QStringLiteral("manca uno spazio dopo \"%1\"").arg(t.key.isEmpty() ? t.value : t.key));
            tokens.append(t);
        }
        return tokens;
    }

    // Demands exactly one token, quoted and without a key.
    QString bareText(const Statement &s) const
    {
        if (s.tokens.size() != 1 || !s.tokens.at(0).key.isEmpty() || !s.tokens.at(0).quoted)
            fail(QStringLiteral("\"%1\" vuole un testo tra virgolette").arg(s.keyword));
        return s.tokens.at(0).value;
    }

    // Converts a measure to stored units: 12.5mm gives 4921.26, 72pt gives 10000, and a bare 2500
    // stays 2500. The sign is allowed here, because positions and shifts may be negative.
    double length(const Token &t) const
    {
        // Letter case of the unit does not matter, as the value is lowered first. Exponents and
        // blanks between number and unit are refused.
        static const QRegularExpression re(QStringLiteral("^([-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))(mm|cm|in|pt)?$"));
        const auto m = re.match(t.value.trimmed().toLower());
        if (!m.hasMatch())
            fail(QStringLiteral("misura non valida per %1: \"%2\"").arg(t.key, t.value));
        const double v = m.captured(1).toDouble();
        const QString unit = m.captured(2);
        double units = v;
        if (unit == QLatin1String("mm"))
            units = v * UnitsPerMm;
        else if (unit == QLatin1String("cm"))
            units = v * 10 * UnitsPerMm;
        else if (unit == QLatin1String("in"))
            units = v * UnitsPerInch;
        else if (unit == QLatin1String("pt"))
            units = v * UnitsPerInch / 72.0;
        // Keeps three decimals. len() compares at the same precision, so changing one without the
        // other breaks the way back from units to text.
        return std::round(units * 1000.0) / 1000.0;
    }

    // Lets 0 pass; callers that need a real size check that themselves.
    double positive(const Token &t) const
    {
        const double v = length(t);
        if (v < 0)
            fail(QStringLiteral("%1 non può essere negativo").arg(t.key));
        return v;
    }

    // For font sizes, plain numbers without a unit; unlike positive() it refuses 0 too.
    double number(const Token &t) const
    {
        bool ok = false;
        const double v = t.value.toDouble(&ok);
        if (!ok || v <= 0)
            fail(QStringLiteral("numero non valido per %1: \"%2\"").arg(t.key, t.value));
        return v;
    }

    // Lowers the digits, so that equal colours are equal strings.
    QString color(const Token &t) const
    {
        static const QRegularExpression re(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        if (!re.match(t.value).hasMatch())
            fail(QStringLiteral("colore non valido \"%1\" (si scrive #rrggbb)").arg(t.value));
        return t.value.toLower();
    }

    // Parses only to find errors while the line is still known; the result is dropped and the text
    // itself is kept. ExprError becomes ReportError here, so callers of the parser meet one type
    // for a bad source.
    QString expression(const Token &t) const
    {
        try {
            expr::Expression::parse(t.value);
        } catch (const expr::ExprError &e) {
            fail(QStringLiteral("espressione non valida in %1: %2").arg(t.key, e.message()));
        }
        return t.value;
    }

    // Applied before keys are compared, so messages name the long form: w=-3mm is refused as a
    // negative width.
    static QString canonicalKey(const QString &key)
    {
        if (key == QLatin1String("x"))
            return QStringLiteral("hpos");
        if (key == QLatin1String("y"))
            return QStringLiteral("vpos");
        if (key == QLatin1String("w"))
            return QStringLiteral("width");
        if (key == QLatin1String("h"))
            return QStringLiteral("height");
        return key;
    }

    // Attributes may come in any order, and a repeated one overrides the earlier value.
    void parseLayoutLine(const Statement &s, Layout &layout)
    {
        for (Token t : s.tokens) {
            t.key = canonicalKey(t.key);
            if (t.key == QLatin1String("paper")) {
                // Width and height around exactly one x, as in 210mmx100mm; each half goes through
                // positive() and may have its own unit.
                static const QRegularExpression re(QStringLiteral("^([^x]+)x([^x]+)$"));
                const auto m = re.match(t.value.toLower());
                double w = 0, h = 0;
                // The known names come first, and w and h only receive the answer. The size fields
                // stay 0 for a named paper, so the name alone decides the page size.
                if (paperSize(t.value, &w, &h)) {
                    layout.paper = t.value.toUpper();
                    layout.paperWidth = layout.paperHeight = 0;
                } else if (m.hasMatch()) {
                    // An empty name is the sign that the two measures count; layoutToSource
                    // chooses what to write by it.
                    layout.paper.clear();
                    layout.paperWidth = positive({QStringLiteral("paper"), m.captured(1)});
                    layout.paperHeight = positive({QStringLiteral("paper"), m.captured(2)});
                    // positive() accepts 0, which makes no page.
                    if (layout.paperWidth <= 0 || layout.paperHeight <= 0)
                        fail(QStringLiteral("formato carta senza misure"));
                } else {
                    fail(QStringLiteral("formato carta sconosciuto \"%1\"").arg(t.value));
                }
            } else if (t.key == QLatin1String("orientation")) {
                if (t.value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                    layout.landscape = false;
                else if (t.value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                    layout.landscape = true;
                else
                    fail(QStringLiteral("orientamento sconosciuto \"%1\" (portrait o landscape)").arg(t.value));
            } else if (t.key == QLatin1String("top")) {
                layout.marginTop = positive(t);
            } else if (t.key == QLatin1String("bottom")) {
                layout.marginBottom = positive(t);
            } else if (t.key == QLatin1String("left")) {
                layout.marginLeft = positive(t);
            } else if (t.key == QLatin1String("right")) {
                layout.marginRight = positive(t);
            } else if (t.key == QLatin1String("hpos")) {
                layout.hshift = length(t);
            } else if (t.key == QLatin1String("vpos")) {
                layout.vshift = length(t);
            } else if (t.key == QLatin1String("table")) {
                layout.table = t.value;
            } else if (t.key == QLatin1String("order")) {
                layout.order = t.value;
            } else if (t.key == QLatin1String("font")) {
                layout.fontFace = t.value;
            } else if (t.key == QLatin1String("size")) {
                layout.fontSize = number(t);
            } else {
                unknown(t);
            }
        }
    }

    void parseBand(const Statement &s, Layout &layout)
    {
        // The kind comes first and has no key, as in "band detail height=95mm"; the loop below
        // therefore starts at token 1.
        if (s.tokens.isEmpty() || !s.tokens.at(0).key.isEmpty())
            fail(QStringLiteral("\"band\" vuole il tipo di banda (pageheader, detail, pagefooter, summary)"));
        BandKind kind;
        if (!bandKindFromName(s.tokens.at(0).value, &kind))
            fail(QStringLiteral("tipo di banda sconosciuto \"%1\"").arg(s.tokens.at(0).value));
        // Objects refer to their band by kind alone, so a second band of the same kind could not
        // be told from the first.
        if (layout.band(kind))
            fail(QStringLiteral("la banda \"%1\" è già dichiarata").arg(bandKindName(kind)));
        LayoutObject o;
        o.objtype = ObjType::Band;
        o.objcode = int(kind);
        // onepage is taken only for the detail band; with another kind it falls through to
        // unknown().
        for (int i = 1; i < s.tokens.size(); ++i) {
            Token t = s.tokens.at(i);
            t.key = canonicalKey(t.key);
            if (t.key == QLatin1String("height"))
                o.height = positive(t);
            else if (t.key.isEmpty() && !t.quoted && t.value.compare(QLatin1String("onepage"), Qt::CaseInsensitive) == 0
                     && kind == BandKind::Detail)
                o.onePerPage = true;
            else if (t.key == QLatin1String("name"))
                o.name = t.value;
            else
                unknown(t);
        }
        // Computed before the append: with four objects in the list the new one gets record 6, as
        // record 1 is the layout's own.
        o.recno = int(layout.objects.size()) + 2;
        layout.objects.append(o);
    }

    // The keyword sets the type, and the type decides which attributes are allowed: pen on a label
    // or picture= on a line ends in unknown().
    void parseObject(const Statement &s, Layout &layout)
    {
        LayoutObject o;
        if (s.keyword == QLatin1String("label"))
            o.objtype = ObjType::Label;
        else if (s.keyword == QLatin1String("line"))
            o.objtype = ObjType::Line;
        else if (s.keyword == QLatin1String("box"))
            o.objtype = ObjType::Box;
        else if (s.keyword == QLatin1String("field"))
            o.objtype = ObjType::Field;
        else if (s.keyword == QLatin1String("image"))
            o.objtype = ObjType::Picture;
        else
            fail(QStringLiteral("istruzione sconosciuta \"%1\"").arg(s.keyword));
        const bool isText = o.objtype == ObjType::Label || o.objtype == ObjType::Field;
        // Flags are needed because the fields cannot show whether an attribute was given: o.band
        // holds some kind in any case, and a label with text="" has content although o.expr is
        // empty.
        bool haveBand = false, haveContent = false;
        for (Token t : s.tokens) {
            t.key = canonicalKey(t.key);
            const QString &k = t.key;
            if (k == QLatin1String("band")) {
                if (!bandKindFromName(t.value, &o.band))
                    fail(QStringLiteral("tipo di banda sconosciuto \"%1\"").arg(t.value));
                haveBand = true;
            } else if (k == QLatin1String("hpos")) {
                o.hpos = length(t);
            } else if (k == QLatin1String("vpos")) {
                o.vpos = length(t);
            } else if (k == QLatin1String("width")) {
                o.width = positive(t);
            } else if (k == QLatin1String("height")) {
                o.height = positive(t);
            } else if (k == QLatin1String("name")) {
                o.name = t.value;
            } else if (k == QLatin1String("when")) {
                o.printWhen = expression(t);
            } else if (k == QLatin1String("color")) {
                o.penColor = color(t);
            } else if (k == QLatin1String("text") && o.objtype == ObjType::Label) {
                // expr carries the content for three types: the text of a label, the expression of
                // a field, the file name of an image.
                o.expr = t.value;
                haveContent = true;
            } else if (k == QLatin1String("expr") && o.objtype == ObjType::Field) {
                o.expr = expression(t);
                haveContent = true;
            } else if (k == QLatin1String("file") && o.objtype == ObjType::Picture) {
                o.expr = t.value;
                haveContent = true;
            } else if (k == QLatin1String("picture") && o.objtype == ObjType::Field) {
                o.picture = t.value;
            } else if (k == QLatin1String("align") && isText) {
                if (t.value == QLatin1String("left"))
                    o.align = Align::Left;
                else if (t.value == QLatin1String("right"))
                    o.align = Align::Right;
                else if (t.value == QLatin1String("center"))
                    o.align = Align::Center;
                else
                    fail(QStringLiteral("allineamento sconosciuto \"%1\" (left, right, center)").arg(t.value));
            } else if (k == QLatin1String("font") && isText) {
                o.fontFace = t.value;
            } else if (k == QLatin1String("size") && isText) {
                o.fontSize = number(t);
            } else if (k == QLatin1String("style") && isText) {
                // Styles add up as bits, so "bold,italic" sets both; normal is accepted and sets
                // none.
                for (const QString &part : t.value.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    if (part == QLatin1String("bold"))
                        o.fontStyle |= FontStyle::Bold;
                    else if (part == QLatin1String("italic"))
                        o.fontStyle |= FontStyle::Italic;
                    else if (part == QLatin1String("underline"))
                        o.fontStyle |= FontStyle::Underline;
                    else if (part != QLatin1String("normal"))
                        fail(QStringLiteral("stile sconosciuto \"%1\" (bold, italic, underline)").arg(part));
                }
            } else if (k == QLatin1String("pen") && (o.objtype == ObjType::Line || o.objtype == ObjType::Box)) {
                o.penWidth = positive(t);
            } else if (k == QLatin1String("fill") && o.objtype == ObjType::Box) {
                o.fillColor = color(t);
            } else if (k.isEmpty() && !t.quoted && t.value == QLatin1String("stretch") && o.objtype == ObjType::Picture) {
                // An image has no text to align, so its align field stores the stretch flag;
                // layoutToSource reads it back the same way.
                o.align = Align::Right;
            } else {
                unknown(t);
            }
        }
        if (!haveBand)
            fail(QStringLiteral("ogni oggetto deve indicare la sua banda (band=...)"));
        if (!haveContent && o.objtype == ObjType::Label)
            fail(QStringLiteral("un'etichetta vuole text=\"...\""));
        if (!haveContent && o.objtype == ObjType::Field)
            fail(QStringLiteral("un campo vuole expr=\"...\""));
        if (!haveContent && o.objtype == ObjType::Picture)
            fail(QStringLiteral("un'immagine vuole file=\"...\""));
        // Comes after the loop, since the two measures may stand anywhere in the statement.
        if (o.objtype == ObjType::Picture && (o.width <= 0 || o.height <= 0))
            fail(QStringLiteral("un'immagine vuole width e height"));
        o.recno = int(layout.objects.size()) + 2;
        // Must precede the append, when the size of the list is still the index the new object is
        // about to get.
        m_objectLines.insert(int(layout.objects.size()), m_line);
        layout.objects.append(o);
    }

    QString m_text;
    QString m_name;
    // Shared by splitting and applying: the line that fail() reports, 0 for none.
    int m_line = 0;
    // Index in Layout::objects to source line, for printed objects only; bands have no entry.
    QHash<qsizetype, int> m_objectLines;
};

// --- writing a source back

QString quote(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
            continue;
        }
        out += c;
    }
    return out + QLatin1Char('"');
}

// Leaves a value bare only if tokenize reads it back as one piece. Blanks, quotes, equal signs and
// the empty string lead to quoting; a backslash does not, since bare values are taken literally.
QString word(const QString &s)
{
    static const QRegularExpression plain(QStringLiteral("^[^\\s\"=]+$"));
    return plain.match(s).hasMatch() ? s : quote(s);
}

// A length as millimetres when that reproduces the stored units, else units.
QString len(double units)
{
    const double stored = std::round(units * 1000.0) / 1000.0;
    // Tries the shortest form first. For 4921.26 units, 13mm gives 5118.11 and is dropped, then
    // 12.5mm gives 4921.26 and is used.
    for (int decimals = 0; decimals <= 4; ++decimals) {
        const double mm = units / UnitsPerMm;
        const double scale = std::pow(10.0, decimals);
        const double roundedMm = std::round(mm * scale) / scale;
        // The same rounding as in length(), so the text chosen is one that reads back to the
        // stored value.
        if (std::round(roundedMm * UnitsPerMm * 1000.0) / 1000.0 == stored) {
            QString s = QString::number(roundedMm, 'f', decimals);
            return s + QStringLiteral("mm");
        }
    }
    // For values that four decimals of a millimetre do not hit: 1 unit is 0.00254 mm, 0.0025mm
    // would give 0.984, so a bare 1 is written.
    QString s = QString::number(stored, 'f', 3);
    // With three decimals always printed, the loop stops at the point at the latest and cannot eat
    // zeros of the whole part: 100.000 becomes 100.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// Ten significant digits without trailing zeros: 9 stays 9, 10.5 stays 10.5.
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace

Layout parseLayoutSource(const QString &text, const QString &sourceName)
{
    return Parser(text, sourceName).parse();
}

// The source is parsed to the end before writeLayout is called, so one that does not compile
// leaves an existing layout file as it was.
void compileLayoutSource(const QString &sourcePath, const QString &layoutPath)
{
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(ReportError::Kind::Source,
                          QStringLiteral("Impossibile leggere il sorgente del layout \"%1\": %2.")
                              .arg(sourcePath, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    // Only the file name goes into messages, not the folder.
    Layout layout = parseLayoutSource(text, QFileInfo(sourcePath).fileName());
    layout.path = layoutPath;
    writeLayout(layoutPath, layout);
}

// Compiles the .txt files of one folder in name order and returns the paths written. The first
// failure ends the run by exception; layouts already written stay on disk.
QStringList compileLayoutFolder(const QString &sourceDir, const QString &destDir)
{
    const QDir src(sourceDir);
    if (!src.exists())
        throw ReportError(ReportError::Kind::Source,
                          QStringLiteral("La cartella dei sorgenti dei layout \"%1\" non esiste.").arg(sourceDir));
    QStringList written;
    const QStringList sources = src.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : sources) {
        // Drops only the last suffix, so a.b.txt keeps a.b as its name.
        const QString out = QDir(destDir).filePath(QFileInfo(name).completeBaseName() + QLatin1Char('.') + LayoutExtension);
        compileLayoutSource(src.filePath(name), out);
        written.append(out);
    }
    return written;
}

// Writes the layout line first, as parse() demands, then the setup lines and the objects in list
// order, which keeps their order when the text is read again. Source comments are not part of a
// Layout and so do not come back.
QString layoutToSource(const Layout &layout)
{
    QString out;
    out += QStringLiteral("layout paper=");
    if (layout.paper.isEmpty())
        out += len(layout.paperWidth) + QLatin1Char('x') + len(layout.paperHeight);
    else
        out += layout.paper;
    out += QStringLiteral(" orientation=") + (layout.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    out += QStringLiteral(" top=") + len(layout.marginTop) + QStringLiteral(" bottom=") + len(layout.marginBottom)
           + QStringLiteral(" left=") + len(layout.marginLeft) + QStringLiteral(" right=") + len(layout.marginRight);
    // Indented, so that statements() adds it to the layout line above.
    out += QStringLiteral("\n       hpos=") + len(layout.hshift) + QStringLiteral(" vpos=") + len(layout.vshift);
    if (!layout.table.isEmpty())
        out += QStringLiteral(" table=") + word(layout.table);
    if (!layout.order.isEmpty())
        out += QStringLiteral(" order=") + word(layout.order);
    out += QStringLiteral(" font=") + quote(layout.fontFace) + QStringLiteral(" size=") + num(layout.fontSize) + QLatin1Char('\n');
    // Setup text ends in a newline, so splitting "A\nB\n" gives A, B and an empty piece; without
    // the trimming an extra empty setup line would be written each time round.
    auto lines = [](const QString &text) {
        QStringList l = text.split(QLatin1Char('\n'));
        while (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    };
    for (const QString &l : lines(layout.setup))
        out += QStringLiteral("setup ") + quote(l) + QLatin1Char('\n');
    // The printer name is repeated on each line, because parse() requires it in every printersetup
    // statement.
    for (const QString &l : lines(layout.setupTag))
        out += QStringLiteral("printersetup printer=") + quote(layout.setupTag2) + QLatin1Char(' ') + quote(l) + QLatin1Char('\n');
    for (const LayoutObject &o : layout.objects) {
        if (o.objtype == ObjType::Band) {
            out += QStringLiteral("band ") + bandKindName(o.bandKind()) + QStringLiteral(" height=") + len(o.height);
            if (o.onePerPage)
                out += QStringLiteral(" onepage");
            if (!o.name.isEmpty())
                out += QStringLiteral(" name=") + word(o.name);
            out += QLatin1Char('\n');
            continue;
        }
        // Other record types have no statement in the source language and are left out.
        if (!isPrintedObject(o.objtype))
            continue;
        QString s;
        switch (o.objtype) {
        case ObjType::Label: s = QStringLiteral("label"); break;
        case ObjType::Line: s = QStringLiteral("line"); break;
        case ObjType::Box: s = QStringLiteral("box"); break;
        case ObjType::Field: s = QStringLiteral("field"); break;
        default: s = QStringLiteral("image"); break;
        }
        s += QStringLiteral(" band=") + bandKindName(o.band) + QStringLiteral(" hpos=") + len(o.hpos) + QStringLiteral(" vpos=")
             + len(o.vpos) + QStringLiteral(" width=") + len(o.width) + QStringLiteral(" height=") + len(o.height);
        if (!o.name.isEmpty())
            s += QStringLiteral(" name=") + word(o.name);
        QStringList more;
        if (o.objtype == ObjType::Label)
            more << QStringLiteral("text=") + quote(o.expr);
        if (o.objtype == ObjType::Field)
            more << QStringLiteral("expr=") + quote(o.expr);
        if (o.objtype == ObjType::Picture)
            more << QStringLiteral("file=") + quote(o.expr);
        if (!o.picture.isEmpty())
            more << QStringLiteral("picture=") + quote(o.picture);
        if (o.objtype == ObjType::Label || o.objtype == ObjType::Field) {
            if (o.align == Align::Right)
                more << QStringLiteral("align=right");
            else if (o.align == Align::Center)
                more << QStringLiteral("align=center");
            if (!o.fontFace.isEmpty())
                more << QStringLiteral("font=") + quote(o.fontFace);
            // A size of 0 means none was set; writing size=0 would make number() refuse the text.
            if (o.fontSize > 0)
                more << QStringLiteral("size=") + num(o.fontSize);
            QStringList style;
            if (o.fontStyle & FontStyle::Bold)
                style << QStringLiteral("bold");
            if (o.fontStyle & FontStyle::Italic)
                style << QStringLiteral("italic");
            if (o.fontStyle & FontStyle::Underline)
                style << QStringLiteral("underline");
            if (!style.isEmpty())
                more << QStringLiteral("style=") + style.join(QLatin1Char(','));
        }
        // For an image this alignment means stretch; no align attribute is written, as the parser
        // takes one only for labels and fields.
        if (o.objtype == ObjType::Picture && o.align == Align::Right)
            more << QStringLiteral("stretch");
        if ((o.objtype == ObjType::Line || o.objtype == ObjType::Box) && o.penWidth > 0)
            more << QStringLiteral("pen=") + len(o.penWidth);
        if (!o.penColor.isEmpty())
            more << QStringLiteral("color=") + o.penColor;
        if (!o.fillColor.isEmpty())
            more << QStringLiteral("fill=") + o.fillColor;
        if (!o.printWhen.isEmpty())
            more << QStringLiteral("when=") + quote(o.printWhen);
        // The second line starts with blanks and so continues the object's statement.
        if (!more.isEmpty())
            s += QStringLiteral("\n      ") + more.join(QLatin1Char(' '));
        out += s + QLatin1Char('\n');
    }
    return out;
}

} // namespace report
