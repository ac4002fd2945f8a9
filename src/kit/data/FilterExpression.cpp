/*
 * Turns filter text into a tree of nodes and tests cached rows against it. The text is cut into
 * tokens, a recursive-descent parser builds the tree, and binding stores in the field nodes the
 * column index, the type and a literal ready for comparison, so that testing a row needs no name
 * lookup. The order is therefore parse(), bind(), matches(); an unbound comparison is false. Bound
 * data lives in the nodes, which copies of an expression share, so binding one copy rebinds the
 * others. Faulty text throws DbError, while an unknown field is reported through the result of
 * bind().
 */
#include "FilterExpression.h"
#include "DbError.h"
#include "TextCompare.h"

#include <QRegularExpression>
#include <vector>

namespace kit {

// And and Or use both a and b, Not uses only a, and the other kinds are leaves. The parser fills
// the members down to constValue; those from column on are written by bindError() and read by
// eval().
struct FilterExpression::Node {
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull, Const } kind = Const;
    std::shared_ptr<Node> a, b;
    QString field;    // Compare / IsNull
    QString op;       // "=", "<>", "<", ">", "<=", ">=", "LIKE"
    QVariant literal; // string, double or null
    bool constValue = true;
    // bound
    int column = -1;
    FieldType type = FieldType::String;
    // Set for comparisons other than LIKE, which uses the pattern in like instead.
    QVariant boundLiteral; // converted to the field's raw form
    text::LikePattern like;
};

namespace {

struct Token {
    enum Kind { End, Ident, String, Number, Op, LParen, RParen } kind = End;
    QString text;
    // Zero-based offset of the token's first character; error messages add 1.
    int pos = 0;
};

// Cuts the text into tokens in one pass. Words are not classified here: and, like, null and field
// names are all Ident, and the parser decides by their place. The list closes with an End token,
// so the parser can look at the current token without a bounds check.
class Lexer {
public:
    explicit Lexer(const QString& s)
        : m_s(s)
    { }
    std::vector<Token> run()
    {
        std::vector<Token> out;
        int i = 0;
        const int n = int(m_s.size());
        while (i < n) {
            QChar c = m_s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == '\'' || c == '"') {
                QChar q = c;
                QString v;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (m_s[i] == q) {
                        // A doubled quote stands for one quote inside the text: 'it''s' gives
                        // it's. This test has to come before the closing one, or the text would
                        // end at the first quote of the pair.
                        if (i + 1 < n && m_s[i + 1] == q) {
                            v += q;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    v += m_s[i++];
                }
                if (!closed)
                    throw DbError(
                        QStringLiteral("Filter: the text starting at position %1 has no closing quote.")
                            .arg(t.pos + 1));
                t.kind = Token::String;
                t.text = v;
            } else if (c == '[') {
                // The name runs to the next ']', so it may hold spaces and signs that a bare name
                // cannot.
                int j = int(m_s.indexOf(']', i));
                if (j < 0)
                    throw DbError(QStringLiteral("Filter: '[' at position %1 is not closed.").arg(i + 1));
                t.kind = Token::Ident;
                t.text = m_s.mid(i + 1, j - i - 1);
                i = j + 1;
            } else if (c == '(') {
                t.kind = Token::LParen;
                ++i;
            } else if (c == ')') {
                t.kind = Token::RParen;
                ++i;
            } else if (c == '=') {
                t.kind = Token::Op;
                t.text = "=";
                ++i;
            } else if (c == '<' || c == '>') {
                t.kind = Token::Op;
                // Two-character operators are tried first; otherwise "<=" would split into "<" and
                // a stray "=".
                if (i + 1 < n && (m_s[i + 1] == '=' || (c == '<' && m_s[i + 1] == '>'))) {
                    t.text = m_s.mid(i, 2);
                    i += 2;
                } else {
                    t.text = c;
                    ++i;
                }
            } else if (c.isDigit() || ((c == '-' || c == '.') && i + 1 < n && m_s[i + 1].isDigit())) {
                // A minus belongs to the number only when a digit follows directly: -5 is one
                // token, "- 5" is an error. The loop takes any run of digits and points, so 1.2.3
                // becomes one token, which literal() then rejects.
                int j = i + 1;
                while (j < n && (m_s[j].isDigit() || m_s[j] == '.'))
                    ++j;
                t.kind = Token::Number;
                t.text = m_s.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == '_') {
                int j = i + 1;
                while (j < n && (m_s[j].isLetterOrNumber() || m_s[j] == '_'))
                    ++j;
                t.kind = Token::Ident;
                t.text = m_s.mid(i, j - i);
                i = j;
            } else {
                throw DbError(QStringLiteral("Filter: unexpected '%1' at position %2.").arg(c).arg(i + 1));
            }
            out.push_back(t);
        }
        // End stands at the text's length, so the missing value in "A =" is reported at position
        // 4.
        Token e;
        e.pos = n;
        out.push_back(e);
        return out;
    }

private:
    QString m_s;
};

using NodeP = std::shared_ptr<FilterExpression::Node>;

// One method serves each precedence level: orExpr() calls andExpr(), which calls notExpr(), which
// reads a comparison or, inside parentheses, starts again at orExpr(). So A=1 or B=2 and C=3
// becomes Or(A=1, And(B=2, C=3)). Each method leaves m_i on the first token it did not use.
class Parser {
public:
    explicit Parser(std::vector<Token> t)
        : m_t(std::move(t))
    { }
    NodeP parse()
    {
        NodeP n = orExpr();
        // In "A=1 B=2" the expression ends before B. Without this test the rest would be dropped
        // silently.
        if (cur().kind != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(cur().text));
        return n;
    }

private:
    const Token& cur() const { return m_t[m_i]; }
    bool isWord(const char* w) const
    {
        return cur().kind == Token::Ident && cur().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void fail(const QString& what) const
    {
        throw DbError(QStringLiteral("Filter: %1 at position %2.").arg(what).arg(cur().pos + 1));
    }
    NodeP orExpr()
    {
        NodeP l = andExpr();
        // The tree built so far becomes the left child of the next node, so a chain of three
        // operands gives Or(Or(x, y), z).
        while (isWord("or")) {
            ++m_i;
            auto n = std::make_shared<FilterExpression::Node>();
            n->kind = FilterExpression::Node::Or;
            n->a = l;
            n->b = andExpr();
            l = n;
        }
        return l;
    }
    NodeP andExpr()
    {
        NodeP l = notExpr();
        while (isWord("and")) {
            ++m_i;
            auto n = std::make_shared<FilterExpression::Node>();
            n->kind = FilterExpression::Node::And;
            n->a = l;
            n->b = notExpr();
            l = n;
        }
        return l;
    }
    NodeP notExpr()
    {
        // NOT takes only the operand right after it, so not A=1 and B=2 means And(Not(A=1), B=2).
        if (isWord("not")) {
            ++m_i;
            auto n = std::make_shared<FilterExpression::Node>();
            n->kind = FilterExpression::Node::Not;
            n->a = notExpr();
            return n;
        }
        if (cur().kind == Token::LParen) {
            ++m_i;
            NodeP n = orExpr();
            if (cur().kind != Token::RParen)
                fail(QStringLiteral("')' expected"));
            ++m_i;
            return n;
        }
        return comparison();
    }
    // Reads one value and steps past it. The variant's type matters later in bindError(): quoted
    // text is a QString, a bare number a double, true and false a bool, and null an invalid
    // variant.
    QVariant literal()
    {
        const Token& t = cur();
        QVariant v;
        if (t.kind == Token::String)
            v = t.text;
        else if (t.kind == Token::Number) {
            bool ok = false;
            double d = t.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(t.text));
            v = d;
        } else if (isWord("null"))
            v = QVariant();
        else if (isWord("true"))
            v = true;
        else if (isWord("false"))
            v = false;
        else
            fail(QStringLiteral("a value expected"));
        ++m_i;
        return v;
    }
    NodeP comparison()
    {
        if (cur().kind != Token::Ident || isWord("null"))
            fail(QStringLiteral("a field name expected"));
        auto n = std::make_shared<FilterExpression::Node>();
        n->field = cur().text;
        ++m_i;
        if (isWord("is")) {
            ++m_i;
            bool neg = false;
            if (isWord("not")) {
                neg = true;
                ++m_i;
            }
            if (!isWord("null"))
                fail(QStringLiteral("NULL expected"));
            ++m_i;
            n->kind = neg ? FilterExpression::Node::IsNotNull : FilterExpression::Node::IsNull;
            return n;
        }
        if (isWord("like")) {
            n->op = QStringLiteral("LIKE");
            ++m_i;
        } else if (cur().kind == Token::Op) {
            n->op = cur().text;
            ++m_i;
        } else {
            fail(QStringLiteral("a comparison expected"));
        }
        // Has to be noted before literal() moves to the next token. A quoted 'null' is a String
        // token and stays an ordinary text to compare with.
        bool wasNull = isWord("null");
        n->literal = literal();
        n->kind = FilterExpression::Node::Compare;
        // Comparing with null becomes a null test, because eval() answers false to a Compare on a
        // null value, so F = NULL would find nothing.
        if (wasNull) {
            if (n->op == "=")
                n->kind = FilterExpression::Node::IsNull;
            else if (n->op == "<>")
                n->kind = FilterExpression::Node::IsNotNull;
            else
                fail(QStringLiteral("NULL can only be compared with = or <>"));
        }
        return n;
    }

    std::vector<Token> m_t;
    // Index of the current token. Only tokens other than End are stepped over, which keeps cur()
    // inside the vector.
    size_t m_i = 0;
};

bool isNullV(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Walks the tree depth first, left to right, and returns the first name that find does not know.
// Nodes bound before that keep their new binding, so use the expression only after an empty
// result. Not has no b; the null test at the top covers that.
QString bindError(const NodeP& n, const std::function<const Field*(const QString&)>& find)
{
    if (!n)
        return {};
    using K = FilterExpression::Node;
    if (n->kind == K::And || n->kind == K::Or || n->kind == K::Not) {
        QString e = bindError(n->a, find);
        return e.isEmpty() ? bindError(n->b, find) : e;
    }
    if (n->kind == K::Const)
        return {};
    const Field* f = find(n->field);
    if (!f)
        return n->field;
    n->column = f->index();
    n->type = f->dataType();
    if (n->kind != K::Compare)
        return {};
    if (n->op == "LIKE") {
        // LIKE works on text whatever the field's type, so its literal skips the conversions
        // below.
        n->like = text::LikePattern::client(n->literal.toString());
        return {};
    }
    // The literal in the field's raw cached form, so rows compare cheaply.
    QVariant lit = n->literal;
    switch (f->dataType()) {
    // ISO text sorts in time order, so dates can be compared as strings: with the format
    // dd.MM.yyyy, '05.03.2024' becomes 2024-03-05. Midnight has no time part and sorts before
    // later times of that day, so = with a bare date does not match a row at 10:00.
    case FieldType::DateTime: {
        bool ok = false;
        QDateTime dt = format::textToDateTime(lit.toString(), &ok);
        n->boundLiteral = ok ? QVariant(format::dateTimeToIso(dt)) : lit;
        break;
    }
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Decimal: {
        bool ok = false;
        // Quoted numbers go through textToNumber(), which also takes a comma: '12,5' and 12.5 both
        // bind as 12.5.
        double d = lit.typeId() == QMetaType::QString ? format::textToNumber(lit.toString(), &ok)
                                                      : lit.toDouble(&ok);
        n->boundLiteral = ok ? QVariant(d) : lit;
        break;
    }
    case FieldType::Boolean:
        // Quoted text is true only for these four spellings, in any letter case, and false
        // otherwise.
        if (lit.typeId() == QMetaType::QString) {
            QString t = lit.toString().toLower();
            n->boundLiteral = (t == "true" || t == "1" || t == "+" || t == "yes");
        } else
            n->boundLiteral = lit.toBool();
        break;
    case FieldType::String:
        // A bare number is turned back into text for a text column. Its leading zeros are gone by
        // then, so a code such as 007 has to be quoted.
        n->boundLiteral =
            lit.typeId() == QMetaType::Double ? QVariant(format::numberToText(lit.toDouble())) : lit;
        break;
    }
    return {};
}

// Asks value() only for the columns it needs, since && and || stop as soon as the result is known.
bool eval(const NodeP& n, const std::function<QVariant(int)>& value)
{
    using K = FilterExpression::Node;
    switch (n->kind) {
    case K::And:
        return eval(n->a, value) && eval(n->b, value);
    case K::Or:
        return eval(n->a, value) || eval(n->b, value);
    case K::Not:
        return !eval(n->a, value);
    case K::Const:
        return n->constValue;
    case K::IsNull:
        return n->column >= 0 && isNullV(value(n->column));
    case K::IsNotNull:
        return n->column >= 0 && !isNullV(value(n->column));
    case K::Compare: {
        if (n->column < 0)
            return false;
        QVariant v = value(n->column);
        // A null value fails every comparison, <> included, and Not inverts that: a row with a
        // null F is dropped by F <> 5 but kept by not F = 5.
        if (isNullV(v))
            return false;
        if (n->op == "LIKE") {
            QString s = v.typeId() == QMetaType::Double ? format::numberToText(v.toDouble()) : v.toString();
            return n->like.matches(s);
        }
        int c = FilterExpression::compareValues(n->type, v, n->boundLiteral);
        if (n->op == "=")
            return c == 0;
        if (n->op == "<>")
            return c != 0;
        if (n->op == "<")
            return c < 0;
        if (n->op == ">")
            return c > 0;
        if (n->op == "<=")
            return c <= 0;
        if (n->op == ">=")
            return c >= 0;
        return false;
    }
    }
    return false;
}

} // namespace

std::shared_ptr<FilterExpression> FilterExpression::parse(const QString& text)
{
    auto f = std::make_shared<FilterExpression>();
    // Blank text means no filter: the Const root is true for every row and has no field to bind.
    if (text.trimmed().isEmpty()) {
        f->m_root = std::make_shared<Node>();
        f->m_root->kind = Node::Const;
        f->m_root->constValue = true;
        return f;
    }
    Lexer lx(text);
    Parser p(lx.run());
    f->m_root = p.parse();
    return f;
}

QString FilterExpression::bind(const std::function<const Field*(const QString&)>& find)
{
    return bindError(m_root, find);
}

// Needs an object made by parse(): eval() uses the root without a null test, and a
// default-constructed object has none.
bool FilterExpression::matches(const std::function<QVariant(int)>& value) const
{
    return eval(m_root, value);
}

int FilterExpression::compareValues(FieldType type, const QVariant& a, const QVariant& b, bool ci)
{
    bool na = isNullV(a), nb = isNullV(b);
    // Settled before the conversions below, which would turn a null into 0 or false and mix it
    // with real values. Two nulls count as equal.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Decimal: {
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean: {
        int x = a.toBool(), y = b.toBool();
        return x - y;
    }
    case FieldType::DateTime:
    case FieldType::String:
        break;
    }
    // ISO dates are compared by plain character code whatever ci says, as they need no alphabet.
    if (type == FieldType::DateTime || !ci)
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    // The engine's "collate usertext" order, so the client filter and the
    // filter row's SQL pick the same rows.
    return text::compare(a.toString(), b.toString());
}

} // namespace kit
