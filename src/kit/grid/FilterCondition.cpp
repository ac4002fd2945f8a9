/*
 * Translates the text of a filter cell into a SQL condition on one column. parse() lets the Reader
 * take one term after another from the text, turns each into SQL according to the column's type
 * and joins the pieces with the connectors found between them. The Reader knows only the grammar
 * and keeps its place in p; checking a value against the type is left to parse(). The first error
 * ends the reading, and failure() then returns a result with an error text and no SQL.
 */
#include "FilterCondition.h"

#include <kit/data/KitTexts.h>
#include <kit/data/TextCompare.h>

#include <QHash>
#include <QRegularExpression>

namespace kit {

namespace {

// None has no text of its own and shares the syntax text; errorTemplate() answers for None before
// it gets here.
KitText textOf(FilterCondition::Error e)
{
    switch (e) {
    case FilterCondition::Error::None:
    case FilterCondition::Error::Syntax:
        return KitText::FilterSyntax;
    case FilterCondition::Error::Unclosed:
        return KitText::FilterUnclosed;
    case FilterCondition::Error::MissingValue:
        return KitText::FilterMissingValue;
    case FilterCondition::Error::BadNumber:
        return KitText::FilterBadNumber;
    case FilterCondition::Error::BadDate:
        return KitText::FilterBadDate;
    case FilterCondition::Error::BadBoolean:
        return KitText::FilterBadBoolean;
    case FilterCondition::Error::PatternNotText:
        return KitText::FilterPatternNotText;
    }
    return KitText::FilterSyntax;
}

enum class Op { None, Eq, Ne, Lt, Gt, Le, Ge };

// A value typed without an operator (None) is spelled as an equality. The two stay separate values
// because only the bare form of a text may become a pattern.
QString opText(Op op)
{
    switch (op) {
    case Op::None:
    case Op::Eq:
        return QStringLiteral("=");
    case Op::Ne:
        return QStringLiteral("<>");
    case Op::Lt:
        return QStringLiteral("<");
    case Op::Gt:
        return QStringLiteral(">");
    case Op::Le:
        return QStringLiteral("<=");
    case Op::Ge:
        return QStringLiteral(">=");
    }
    return {};
}

// value and op count only for Compare. quoted remembers the apostrophes, which take the special
// meaning from * and %.
struct Term {
    enum Kind { Compare, IsNull, NotNull } kind = Compare;
    Op op = Op::None;
    QString value;
    bool quoted = false;
};

// Reads the cell text term by term.
class Reader {
public:
    explicit Reader(const QString& t)
        : s(t)
    { }

    const QString s;
    int p = 0;
    // Set when readTerm() returns false; errorArg stays empty unless there is a piece of text to
    // show with the error.
    FilterCondition::Error error = FilterCondition::Error::None;
    QString errorArg;

    bool atEnd() const { return p >= s.size(); }
    void skipSpace()
    {
        while (p < s.size() && s[p].isSpace())
            ++p;
    }
    // A keyword at p, followed by a blank or the end (or, for symbols, anything).
    bool keywordAt(int at, const QString& word) const
    {
        if (s.mid(at, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        if (!word[0].isLetter())
            return true;
        // The character behind the word decides: "nullable" is not null, while an apostrophe may
        // follow directly, as in or'B'.
        int after = at + int(word.size());
        return after >= s.size() || s[after].isSpace() || s[after] == '\'';
    }
    // Length of a connector ("and", "or", "&&", "||") at `at`, 0 when none.
    // Word connectors need a blank (or the start) before them.
    int connectorAt(int at, QString* sqlWord, bool boundary = false) const
    {
        if (s.mid(at, 2) == QLatin1String("&&")) {
            *sqlWord = QStringLiteral("and");
            return 2;
        }
        if (s.mid(at, 2) == QLatin1String("||")) {
            *sqlWord = QStringLiteral("or");
            return 2;
        }
        // The blank keeps words whole: in "Sand" the "and" follows a letter and does not split the
        // value. Callers that stand right behind a finished term pass boundary, so 'A'or'B' needs
        // no blanks. The symbols above split anywhere, "a&&b" included.
        bool blankBefore = boundary || at == 0 || s[at - 1].isSpace();
        if (!blankBefore)
            return 0;
        if (keywordAt(at, QStringLiteral("and"))) {
            *sqlWord = QStringLiteral("and");
            return 3;
        }
        if (keywordAt(at, QStringLiteral("or"))) {
            *sqlWord = QStringLiteral("or");
            return 2;
        }
        return 0;
    }

    bool readTerm(Term& t)
    {
        skipSpace();
        // A null test without an operator is final once the word matches: "null x" is taken as a
        // null test here, and parse() then reports the x as a syntax error.
        for (const char* w : {"is not null", "not null"}) {
            if (keywordAt(p, QString::fromLatin1(w))) {
                p += int(qstrlen(w));
                t.kind = Term::NotNull;
                return true;
            }
        }
        for (const char* w : {"is null", "null"}) {
            if (keywordAt(p, QString::fromLatin1(w))) {
                p += int(qstrlen(w));
                t.kind = Term::IsNull;
                return true;
            }
        }
        // The two-character operators have to come before the one-character ones they begin with;
        // otherwise "<=5" would read as < with the value "=5".
        static const struct {
            const char* text;
            Op op;
        } ops[] = {{"<=", Op::Le}, {">=", Op::Ge}, {"<>", Op::Ne}, {"!=", Op::Ne},
                   {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt}};
        for (const auto& o : ops) {
            if (s.mid(p, int(qstrlen(o.text))) == QLatin1String(o.text)) {
                p += int(qstrlen(o.text));
                t.op = o.op;
                break;
            }
        }
        skipSpace();
        if (atEnd()) {
            error = FilterCondition::Error::MissingValue;
            return false;
        }
        // "= null" and "<> null" read as the null tests.
        if (t.op == Op::Eq || t.op == Op::Ne) {
            if (keywordAt(p, QStringLiteral("null"))) {
                int after = p + 4;
                QString w;
                // A second reader looks past the word without moving p. "= null or 5" begins with
                // a null test, but "= null island" goes on below as a comparison with the text
                // "null island".
                Reader probe(s);
                probe.p = after;
                probe.skipSpace();
                if (probe.atEnd() || probe.connectorAt(probe.p, &w)) {
                    p = after;
                    t.kind = t.op == Op::Eq ? Term::IsNull : Term::NotNull;
                    return true;
                }
            }
        }
        if (s[p] == '\'')
            return readQuoted(t);
        return readBare(t);
    }

    bool readQuoted(Term& t)
    {
        // The position of the opening apostrophe is kept for the second reading below, which
        // starts again from it if the first apparent end turns out to be inside the value.
        const int open = p;
        QString v;
        int i = p + 1;
        bool closed = false;
        while (i < s.size()) {
            if (s[i] == '\'') {
                // A doubled apostrophe stands for one and does not close the value: 'it''s' gives
                // it's.
                if (i + 1 < s.size() && s[i + 1] == '\'') {
                    v += '\'';
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            v += s[i++];
        }
        if (!closed) {
            error = FilterCondition::Error::Unclosed;
            return false;
        }
        // What follows must be the end or a connector; otherwise the value
        // itself holds single apostrophes, as value lists show them ('O'Brien').
        int q = i;
        while (q < s.size() && s[q].isSpace())
            ++q;
        QString w;
        // With 'O'Brien' the loop above stops after the O and finds a B, which is no connector.
        // The value is then taken from the first apostrophe to the last one in the cell, giving
        // O'Brien. This uses up the whole rest of the text, so it applies only when the cell ends
        // in an apostrophe.
        if (q < s.size() && !connectorAt(q, &w, true)) {
            int last = int(s.size()) - 1;
            while (last > open && s[last].isSpace())
                --last;
            if (last > open && s[last] == '\'') {
                t.value = s.mid(open + 1, last - open - 1);
                t.quoted = true;
                p = last + 1;
                return true;
            }
            // No closing apostrophe at the end either: for 'abc' xyz the error names "xyz".
            error = FilterCondition::Error::Syntax;
            errorArg = s.mid(q).trimmed();
            return false;
        }
        t.value = v;
        t.quoted = true;
        p = i;
        return true;
    }

    bool readBare(Term& t)
    {
        int i = p;
        QString w;
        // A bare value runs to the next connector, so "5 and <9" yields 5 and leaves p at "and". A
        // text that contains such a word, like "bread and butter", has to be put between
        // apostrophes to stay one value.
        while (i < s.size() && !connectorAt(i, &w))
            ++i;
        t.value = s.mid(p, i - p).trimmed();
        p = i;
        // Happens when a connector stands where the value should be, as in "and 5" or "= or 7".
        if (t.value.isEmpty()) {
            error = FilterCondition::Error::MissingValue;
            return false;
        }
        return true;
    }
};

QString dateLiteral(const QDate& d)
{
    return FilterCondition::sqlString(d.toString(Qt::ISODate));
}

QString compareDate(const QString& f, Op op, const QDateTime& dt)
{
    // A date without a time stands for the whole day, so rows stored with a
    // time of day match it as well.
    if (dt.time() == QTime(0, 0)) {
        // For 5 March 2024, = becomes f >= '2024-03-05' and f < '2024-03-06'; <= becomes f <
        // '2024-03-06' and > becomes f >= '2024-03-06', so a row from 14:30 that day counts as
        // equal and not as later. A time typed as 00:00 cannot be told from no time and means the
        // whole day too.
        const QString day = dateLiteral(dt.date());
        const QString next = dateLiteral(dt.date().addDays(1));
        switch (op) {
        case Op::None:
        case Op::Eq:
            return QStringLiteral("(%1 >= %2 and %1 < %3)").arg(f, day, next);
        case Op::Ne:
            // The brackets are needed once parse() joins this with another term by "and", which
            // binds tighter than the "or" in here.
            return QStringLiteral("(%1 < %2 or %1 >= %3)").arg(f, day, next);
        case Op::Lt:
            return QStringLiteral("%1 < %2").arg(f, day);
        case Op::Ge:
            return QStringLiteral("%1 >= %2").arg(f, day);
        case Op::Le:
            return QStringLiteral("%1 < %2").arg(f, next);
        case Op::Gt:
            return QStringLiteral("%1 >= %2").arg(f, next);
        }
    }
    // With a time of day the comparison is with that very moment, not with the day.
    return QStringLiteral("%1 %2 %3")
        .arg(f, opText(op), FilterCondition::sqlString(format::dateTimeToIso(dt)));
}

bool hasPattern(const QString& v)
{
    return v.contains('*') || v.contains('%');
}

QString likePattern(const QString& v)
{
    // The signs that like itself treats specially are escaped with a backslash, which parse()
    // names in its escape clause: "50_a*" becomes 50\_a%, so the underscore matches only an
    // underscore.
    QString out;
    for (QChar c : v) {
        if (c == '*' || c == '%')
            out += '%';
        else if (c == '_' || c == '\\')
            out += QStringLiteral("\\") + c;
        else
            out += c;
    }
    return out;
}

} // namespace

void FilterCondition::setErrorText(Error e, const QString& text)
{
    setKitText(textOf(e), text);
}

QString FilterCondition::errorTemplate(Error e)
{
    return e == Error::None ? QString() : kitText(textOf(e));
}

FilterCondition FilterCondition::failure(Error e, const QString& a1, const QString& a2)
{
    FilterCondition c;
    c.m_error = e;
    QString t = errorTemplate(e);
    // The placeholders are looked for first because QString::arg() warns when it has nothing to
    // replace, and a translated text may leave them out. Both values go in with one call, so a
    // "%2" typed by the user within the first is not replaced in turn.
    if (t.contains(QLatin1String("%2")))
        t = t.arg(a1, a2);
    else if (t.contains(QLatin1String("%1")))
        t = t.arg(a1);
    c.m_errorText = t;
    return c;
}

QString FilterCondition::sqlString(const QString& text)
{
    // Control characters go in as char(n) so the literal stays on one line
    // of the statement text.
    QString out = QStringLiteral("'");
    // open tells whether out currently ends inside a quoted piece. A line feed between a and b
    // gives 'a' || char(10) || 'b'; a tab stays in the literal as it is.
    bool open = true;
    for (QChar c : text) {
        if (c.unicode() < 0x20 && c != '\t') {
            out += open ? QStringLiteral("' || ") : QStringLiteral(" || ");
            out += QStringLiteral("char(%1)").arg(c.unicode());
            open = false;
            continue;
        }
        if (!open) {
            out += QStringLiteral(" || '");
            open = true;
        }
        if (c == '\'')
            out += QStringLiteral("''");
        else
            out += c;
    }
    // A text ending in a control character gets an empty literal at its end instead of a closing
    // apostrophe. An empty text gives ''.
    if (open)
        out += '\'';
    else
        out += QStringLiteral(" || ''");
    return out;
}

QString FilterCondition::sqlIdentifier(const QString& name)
{
    // Names of ASCII letters, digits and underscores that do not start with a digit go out as they
    // are. Others are put in double quotes with inner ones doubled: odd "x" becomes "odd ""x""".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString n = name;
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

FilterCondition FilterCondition::parse(const QString& text, const QString& fieldName, FieldType type)
{
    FilterCondition result;
    // A blank cell is no error: the result has neither SQL nor an error, which is what isEmpty()
    // tests.
    if (text.trimmed().isEmpty())
        return result;
    const QString f = sqlIdentifier(fieldName);
    Reader r(text);
    // Holds conditions and connector words in turn, beginning and ending with a condition.
    QStringList parts;
    while (true) {
        Term t;
        if (!r.readTerm(t))
            return failure(r.error, r.errorArg);
        QString sql;
        if (t.kind == Term::IsNull) {
            sql = f + QStringLiteral(" is null");
        } else if (t.kind == Term::NotNull) {
            sql = f + QStringLiteral(" is not null");
        } else {
            switch (type) {
            case FieldType::String:
                // A pattern applies to a bare value and to <>. A* gives like 'A%', while = A*
                // looks for the text A* itself, as do the other operators and quoted values.
                if (!t.quoted && hasPattern(t.value) && (t.op == Op::None || t.op == Op::Ne))
                    sql = QStringLiteral("%1 %2 %3 escape '\\'")
                              .arg(f, t.op == Op::Ne ? QStringLiteral("not like") : QStringLiteral("like"),
                                   sqlString(likePattern(t.value)));
                else // case-blind and in the user's alphabet, as the client filter compares
                    sql = QStringLiteral("%1 %2 %3").arg(text::collate(f), opText(t.op), sqlString(t.value));
                break;
            case FieldType::Integer:
            case FieldType::Float:
            case FieldType::Decimal: {
                if (!t.quoted && hasPattern(t.value))
                    return failure(Error::PatternNotText, t.value);
                bool ok = false;
                // The SQL gets the number spelled anew from the value read, not the characters of
                // the cell.
                double v = format::textToNumber(t.value, &ok);
                if (!ok || t.value.trimmed().isEmpty())
                    return failure(Error::BadNumber, t.value);
                sql = QStringLiteral("%1 %2 %3").arg(f, opText(t.op), format::numberToText(v));
                break;
            }
            case FieldType::Boolean: {
                // The words are accepted with or without apostrophes and in either case. The
                // operator is kept, so "<> yes" gives <> 1.
                const QString v = t.value.trimmed().toLower();
                QString lit;
                if (v == "1" || v == "true" || v == "yes" || v == "+")
                    lit = QStringLiteral("1");
                else if (v == "0" || v == "false" || v == "no" || v == "-")
                    lit = QStringLiteral("0");
                else
                    return failure(Error::BadBoolean, t.value);
                sql = QStringLiteral("%1 %2 %3").arg(f, opText(t.op), lit);
                break;
            }
            case FieldType::DateTime: {
                if (!t.quoted && hasPattern(t.value))
                    return failure(Error::PatternNotText, t.value);
                bool ok = false;
                QDateTime dt = format::textToDateTime(t.value, &ok);
                if (!ok)
                    return failure(Error::BadDate, t.value, format::shortDateFormat().toUpper());
                sql = compareDate(f, t.op, dt);
                break;
            }
            }
        }
        parts << sql;
        r.skipSpace();
        if (r.atEnd())
            break;
        QString word;
        int len = r.connectorAt(r.p, &word, true);
        // Reached when something other than a connector follows a finished term, for example the x
        // in "null x".
        if (!len)
            return failure(Error::Syntax, text.mid(r.p).trimmed());
        r.p += len;
        r.skipSpace();
        if (r.atEnd())
            return failure(Error::MissingValue);
        parts << word;
    }
    // The outer brackets hold the terms together when the condition is combined with others, for
    // instance an "or" beside another column's "and". Inside, the terms keep the typed order
    // without grouping, so SQL's own precedence of "and" over "or" decides.
    result.m_sql = parts.size() == 1 ? parts.first() : '(' + parts.join(' ') + ')';
    return result;
}

} // namespace kit
