/*
 * Cuts SQL text into tokens that together hold each character of the input, then works on them
 * flat or as a tree. Both parse and splitStatements start from tokens: the first nests what stands
 * between parentheses, the second looks for the semicolons that end statements and joins the
 * spelling up again. The remaining functions take nodes of one level and descend into groups only
 * where the result needs their contents. No state is kept between calls, and text that cannot be
 * cut or nested ends in a DbError.
 */
#include "SqlSyntax.h"

#include "DbError.h"

namespace kit::sqlsyntax {

bool Node::isWord(const char* lower) const
{
    // The kind is checked first, so a quoted "select" is a name here and does not pass for the
    // keyword.
    return kind == Kind::Word && text.compare(QLatin1String(lower), Qt::CaseInsensitive) == 0;
}

bool Node::isWordIn(std::initializer_list<const char*> lower) const
{
    if (kind != Kind::Word)
        return false;
    for (const char* w : lower)
        if (text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Node::name() const
{
    switch (kind) {
    case Kind::Quoted:
        // Relies on the token having both its quotes, as tokens guarantees. The doubled quote is
        // undone after the outer ones are cut: "a""b" gives a"b.
        return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    case Kind::Bracketed:
        return text.mid(1, text.size() - 2);
    default:
        return text;
    }
}

namespace {

bool wordStart(QChar c)
{
    // Both halves of a surrogate pair lie above 0x7F, so a letter outside the basic plane is not
    // torn apart.
    return c.isLetter() || c == u'_' || c.unicode() > 0x7F;
}
bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 0x7F;
}

[[noreturn]] void fail(const char* what, const QString& sql)
{
    // Both markers are filled in one pass, so a %1 inside the SQL stays as it is.
    throw DbError(QStringLiteral("%1 in the statement: %2").arg(QLatin1String(what), sql.left(200)));
}

// The tokens of the statement, flat.
Seq tokens(const QString& sql)
{
    Seq out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Takes the text from the given start up to i, so each branch must move i past its token
    // before calling this.
    auto push = [&](Kind k, qsizetype from) { out.push_back(Node {k, sql.mid(from, i - from), {}}); };
    while (i < n) {
        const qsizetype from = i;
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            push(Kind::Space, from);
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // The line break is left for the next Space token, so it still separates the words
            // around a dropped comment.
            while (i < n && sql.at(i) != u'\n')
                ++i;
            push(Kind::Comment, from);
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                fail("An unclosed comment", sql);
            i = end + 2;
            push(Kind::Comment, from);
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            // A doubled quote stands for itself.
            ++i;
            while (true) {
                if (i >= n)
                    fail("An unclosed quote", sql);
                if (sql.at(i) == c) {
                    // In 'it''s' the quote at 3 is followed by another, so i jumps to 5 and the
                    // token ends with the quote at 6.
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == u'\'' ? Kind::String : c == u'"' ? Kind::Quoted : Kind::Bracketed, from);
        } else if (c == u'[') {
            const qsizetype end = sql.indexOf(u']', i + 1);
            if (end < 0)
                fail("An unclosed bracket", sql);
            i = end + 1;
            push(Kind::Bracketed, from);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            if (c == u'0' && i + 1 < n && (sql.at(i + 1) == u'x' || sql.at(i + 1) == u'X')) {
                i += 2;
                while (i < n && QStringLiteral("0123456789abcdefABCDEF").contains(sql.at(i)))
                    ++i;
            } else {
                while (i < n && (sql.at(i).isDigit() || sql.at(i) == u'.'))
                    ++i;
                if (i < n && (sql.at(i) == u'e' || sql.at(i) == u'E')) {
                    // Looks ahead without moving i: 1e+5 is one number, while in 1em the number
                    // ends at 1 and em becomes a word.
                    qsizetype j = i + 1;
                    if (j < n && (sql.at(j) == u'+' || sql.at(j) == u'-'))
                        ++j;
                    if (j < n && sql.at(j).isDigit()) {
                        i = j;
                        while (i < n && sql.at(i).isDigit())
                            ++i;
                    }
                }
            }
            push(Kind::Number, from);
        } else if (wordStart(c)) {
            while (i < n && wordChar(sql.at(i)))
                ++i;
            // Keywords are not told from names here; callers ask with isWord.
            push(Kind::Word, from);
        } else if ((c == u':' || c == u'@' || c == u'$') && i + 1 < n && wordStart(sql.at(i + 1))) {
            ++i;
            while (i < n && wordChar(sql.at(i)))
                ++i;
            push(Kind::Param, from);
        } else if (c == u'?') {
            ++i;
            while (i < n && sql.at(i).isDigit())
                ++i;
            push(Kind::Param, from);
        } else {
            static const char* const pairs[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>", "::"};
            // One character is taken at least, so the loop moves on whatever the input. A listed
            // pair such as <= then widens the token to two.
            i += 1;
            for (const char* p : pairs)
                if (c == QLatin1Char(p[0]) && from + 1 < n && sql.at(from + 1) == QLatin1Char(p[1])) {
                    i = from + 2;
                    break;
                }
            push(Kind::Punct, from);
        }
    }
    return out;
}

} // namespace

Seq parse(const QString& sql)
{
    const Seq flat = tokens(sql);
    // The bottom entry is the top level, and each open parenthesis adds one above it.
    std::vector<Seq> stack(1);
    for (const Node& t : flat) {
        if (t.isPunct("(")) {
            stack.emplace_back();
        } else if (t.isPunct(")")) {
            if (stack.size() < 2)
                fail("An unmatched parenthesis", sql);
            // The contents must be moved out before the pop destroys their entry; the group then
            // joins the level that encloses it.
            Node g {Kind::Group, QString(), std::move(stack.back())};
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().push_back(t);
        }
    }
    if (stack.size() != 1)
        fail("An unclosed parenthesis", sql);
    return std::move(stack.front());
}

QStringList splitStatements(const QString& script)
{
    // A trigger's body holds semicolons of its own: its statement ends at
    // the "end" that closes its "begin" (a "case" inside opens another).
    const Seq flat = tokens(script);
    QStringList out;
    QString current;
    int words = 0;
    bool trigger = false;
    int depth = 0;
    auto finish = [&] {
        if (!current.trimmed().isEmpty())
            out << current.trimmed();
        current.clear();
        words = 0;
        trigger = false;
        depth = 0;
    };
    for (const Node& t : flat) {
        if (t.kind == Kind::Word) {
            ++words;
            // In "create temp trigger" the word comes third. Beyond the fourth word it no longer
            // counts, so a later use as a name changes nothing.
            if (words <= 4 && t.isWord("trigger"))
                trigger = true;
            if (trigger && t.isWordIn({"begin", "case"}))
                ++depth;
            else if (trigger && t.isWord("end"))
                --depth;
        }
        // In "create trigger t after insert on a begin select 1; end;" the depth is 1 at the first
        // semicolon, which stays in the text, and 0 at the second, which ends the statement.
        if (t.isPunct(";") && (!trigger || depth <= 0)) {
            finish();
            continue;
        }
        // Comments ahead of a statement are dropped, so a script that closes with a comment yields
        // no extra statement. Those inside a statement stay.
        if (t.kind == Kind::Comment && current.trimmed().isEmpty())
            continue;
        current += t.text;
    }
    // The last statement may come without a semicolon.
    finish();
    return out;
}

int nextSig(const Seq& s, int i)
{
    // An i of -1 finds the first significant node of the sequence.
    for (int j = i + 1; j < int(s.size()); ++j)
        if (s[size_t(j)].significant())
            return j;
    return -1;
}

int prevSig(const Seq& s, int i)
{
    for (int j = i - 1; j >= 0; --j)
        if (s[size_t(j)].significant())
            return j;
    return -1;
}

std::vector<Seq> splitCommas(const Seq& s)
{
    // There is one part more than there are commas, so an empty sequence gives a single empty
    // part. Commas inside a group sit in its kids and do not split: "a, f(b, c)" gives two parts.
    std::vector<Seq> out(1);
    for (const Node& n : s) {
        if (n.isPunct(","))
            out.emplace_back();
        else
            out.back().push_back(n);
    }
    return out;
}

QString text(const Node& n)
{
    if (n.kind != Kind::Group)
        return n.text;
    // A group has no text of its own, so its parentheses are put back here.
    return QLatin1Char('(') + text(n.kids) + QLatin1Char(')');
}

QString text(const Seq& s)
{
    QString out;
    for (const Node& n : s)
        out += text(n);
    return out;
}

QString shape(const Seq& s, int from, int to)
{
    QString out;
    const int end = to < 0 ? int(s.size()) : to;
    for (int i = from; i < end; ++i) {
        const Node& n = s[size_t(i)];
        if (!n.significant())
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        // The range applies to this level only; a group is taken whole. Max( [Qty] ) and
        // max("qty") both give "max (qty)".
        if (n.kind == Kind::Group)
            out += QLatin1Char('(') + shape(n.kids) + QLatin1Char(')');
        else if (n.isName())
            out += n.name().toLower();
        else
            out += n.text.toLower();
    }
    return out;
}

Seq trimmed(const Seq& s)
{
    int a = 0, b = int(s.size());
    while (a < b && !s[size_t(a)].significant())
        ++a;
    while (b > a && !s[size_t(b - 1)].significant())
        --b;
    // When nothing is significant, a has reached b and the result is empty. Blanks between
    // significant nodes are kept.
    return Seq(s.begin() + a, s.begin() + b);
}

} // namespace kit::sqlsyntax
