// Function calls: SQLite's functions in the server's words.
#include "SqlRewriter.h"

#include "DbError.h"
#include "TextCompare.h"

#include <QRegularExpression>
#include <QSet>

namespace kit::sqlsyntax {

namespace {

// Every name is stored in lower case and looked up exactly, so callers must lower-case a word
// before asking. A name listed twice makes no difference in a set.
const QSet<QString>& functions()
{
    // Built once, on the first call, and shared by every rewriter after that; the lambda keeps the
    // filling loop inside the static's initialisation.
    static const QSet<QString> f = [] {
        QSet<QString> s;
        for (const char* w : {"iif",
                              "ifnull",
                              "isnull",
                              "nullif",
                              "coalesce",
                              "instr",
                              "char",
                              "max",
                              "min",
                              "count",
                              "sum",
                              "avg",
                              "total",
                              "group_concat",
                              "round",
                              "abs",
                              "length",
                              "lower",
                              "upper",
                              "trim",
                              "ltrim",
                              "rtrim",
                              "substr",
                              "substring",
                              "replace",
                              "date",
                              "datetime",
                              "time",
                              "julianday",
                              "unixepoch",
                              "strftime",
                              "last_insert_rowid",
                              "same_text",
                              "likely",
                              "unlikely",
                              "cast",
                              "pragma_table_info",
                              "random",
                              "printf",
                              "format",
                              "typeof",
                              "hex",
                              "quote",
                              "changes",
                              "total_changes",
                              "sqlite_version",
                              "strpos",
                              "chr",
                              "to_char",
                              "lastval",
                              "greatest",
                              "least",
                              "string_agg",
                              "nullif"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return f;
}

// True when the argument is one text constant and nothing else. 'a' || 'b' has several nodes and
// does not count.
bool isStringLiteral(const Seq& s)
{
    const Seq t = trimmed(s);
    return t.size() == 1 && t.front().kind == Kind::String;
}

// Like isStringLiteral, but a number or null counts too. iif uses it to leave a branch alone when
// it has no column type that could clash with a text.
bool isLiteral(const Seq& s)
{
    const Seq t = trimmed(s);
    return t.size() == 1 &&
        (t.front().kind == Kind::String || t.front().kind == Kind::Number || t.front().isWord("null"));
}

// Takes a text node with its quotes on: the first and last characters are dropped and doubled
// quotes become single, so 'it''s' gives it's. The node must be of kind String, or real characters
// would be cut off.
QString unquote(const Node& n)
{
    return n.text.mid(1, n.text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

// The reverse of unquote: wraps plain text in quotes and doubles those inside, so it's becomes
// 'it''s'. Text that was unquoted for inspection has to pass through here before it goes back into
// a statement.
QString sqlText(const QString& t)
{
    return QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QStringLiteral("''")) +
        QLatin1Char('\'');
}

// Always throws, and is marked so because callers rely on it not returning: timeValue and strftime
// have no other way out for a modifier or format letter they cannot translate.
[[noreturn]] void unsupported(const QString& what)
{
    throw DbError(QStringLiteral("%1 has no counterpart on PostgreSQL").arg(what));
}

} // namespace

bool isKnownFunction(const QString& lower)
{
    return functions().contains(lower);
}

// Turns the first argument of iif into something "case when" accepts. A condition that is already
// yes/no is rendered untouched; anything else is compared with zero.
QString Rewriter::condition(const Seq& cond)
{
    // SQLite takes any number for a condition, the server only yes/no.
    const Seq t = trimmed(cond);
    // Only the top level is searched, since parentheses are nodes of their own. One comparison or
    // logical word is enough to take the whole as yes/no: a + 1 > b stays as it is.
    for (int i = 0; i < int(t.size()); ++i) {
        const Node& n = t[size_t(i)];
        if (n.kind == Kind::Punct &&
            (n.text == QLatin1String("=") || n.text == QLatin1String("==") || n.text == QLatin1String("<>") ||
             n.text == QLatin1String("!=") || n.text == QLatin1String("<") || n.text == QLatin1String(">") ||
             n.text == QLatin1String("<=") || n.text == QLatin1String(">=")))
            return render(cond);
        if (n.isWordIn({"is", "in", "like", "between", "not", "and", "or", "exists", "isnull", "notnull",
                        "true", "false", "glob"}))
            return render(cond);
    }
    // A condition wholly in parentheses is passed on as written; what stands inside is not
    // examined here.
    if (t.size() == 1 && t.front().kind == Kind::Group)
        return render(cond);
    // A name: a yes/no column, or one the catalogue does not know.
    const int last = int(t.size()) - 1;
    // Accepts a bare name, or exactly three nodes with a dot in the middle, as in t.flag. The last
    // node is then the column looked up in the catalogue.
    const bool reference =
        last >= 0 && t[size_t(last)].isName() && (t.size() == 1 || (t.size() == 3 && t[1].isPunct(".")));
    if (reference) {
        const QString name = t[size_t(last)].name();
        if (m_cat.isBooleanColumn(name) || m_cat.spelling(name).isEmpty())
            return render(cond);
    }
    // Numbers, arithmetic, calls and known columns that are not boolean end here: a + b becomes (a
    // + b) <> 0. The parentheses keep the comparison from binding to the last operand only. A null
    // stays null, which "case when" treats as not met.
    return QLatin1Char('(') + render(cond) + QStringLiteral(") <> 0");
}

// Translates the call whose name is at index word. The next significant node must be its
// parenthesised group, which is used unchecked. On return i stands on that group, so the caller
// continues after the whole call. Arguments are rendered recursively, so nested calls are
// translated as well.
QString Rewriter::call(const Seq& s, int word, int& i)
{
    const Node& w = s[size_t(word)];
    const int g = nextSig(s, word);
    const Node& group = s[size_t(g)];
    i = g;
    const QString name = w.text.toLower();
    // Splitting empty parentheses can give one blank argument; it is cleared so that f() counts as
    // no arguments in the checks below.
    std::vector<Seq> args = splitCommas(group.kids);
    if (args.size() == 1 && trimmed(args.front()).empty())
        args.clear();
    auto arg = [&](size_t k) { return render(trimmed(args[k])); };
    auto all = [&] {
        QStringList out;
        for (size_t k = 0; k < args.size(); ++k)
            out << arg(k);
        return out;
    };
    // Both bounds are inclusive. A wrong count throws before args is indexed, which the branches
    // below depend on.
    auto need = [&](size_t lo, size_t hi) {
        if (args.size() < lo || args.size() > hi)
            throw DbError(QStringLiteral("%1() with %2 arguments").arg(name).arg(args.size()));
    };

    // Without a third argument the else branch is null. For example iif(n > 0, n, '-') becomes
    // case when n > 0 then cast(n as text) else '-' end, while two constants such as 1 and 'x' are
    // left without a cast.
    if (name == QLatin1String("iif")) {
        need(2, 3);
        const QString c = condition(args[0]);
        QString a = arg(1);
        QString b = args.size() > 2 ? arg(2) : QStringLiteral("null");
        // A text in one branch and a column in the other: the server would
        // read the text as the column's type ("<empty>" as a number).
        if (args.size() > 2 && isStringLiteral(args[1]) && !isLiteral(args[2]))
            b = QStringLiteral("cast(%1 as text)").arg(b);
        else if (args.size() > 2 && isStringLiteral(args[2]) && !isLiteral(args[1]))
            a = QStringLiteral("cast(%1 as text)").arg(a);
        return QStringLiteral("case when %1 then %2 else %3 end").arg(c, a, b);
    }
    if (name == QLatin1String("ifnull")) {
        need(2, 2);
        return QStringLiteral("coalesce(%1)").arg(all().join(QStringLiteral(", ")));
    }
    if (name == QLatin1String("isnull")) {
        need(1, 1);
        return QStringLiteral("(%1 is null)").arg(arg(0));
    }
    if (name == QLatin1String("instr")) {
        need(2, 2);
        return QStringLiteral("strpos(%1, %2)").arg(arg(0), arg(1));
    }
    // Each code becomes its own chr() and the results are joined: char(65, 66) gives (chr(65) ||
    // chr(66)). Without arguments the result is an empty text.
    if (name == QLatin1String("char")) {
        QStringList parts;
        for (const QString& a : all())
            parts << QStringLiteral("chr(%1)").arg(a);
        return parts.isEmpty() ? QStringLiteral("''")
                               : QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
    }
    // With several arguments these pick among values of one row; with a single argument they are
    // aggregates, which have the same name on the server and fall through to the last return.
    if ((name == QLatin1String("max") || name == QLatin1String("min")) && args.size() > 1)
        return QStringLiteral("%1(%2)").arg(name == QLatin1String("max") ? QStringLiteral("greatest")
                                                                         : QStringLiteral("least"),
                                            all().join(QStringLiteral(", ")));
    // sum() over no rows is null, but total() gives zero there, hence the coalesce.
    if (name == QLatin1String("total")) {
        need(1, 1);
        return QStringLiteral("coalesce(sum(%1), 0)").arg(arg(0));
    }
    // "distinct" must be taken off the first argument before rendering, because it belongs in
    // front of the cast: group_concat(distinct n) becomes string_agg(distinct cast(n as text),
    // ','). The cast is needed since string_agg does not take numbers, and the comma is SQLite's
    // default separator.
    if (name == QLatin1String("group_concat")) {
        need(1, 2);
        Seq first = trimmed(args[0]);
        QString distinct;
        if (!first.empty() && first.front().isWord("distinct")) {
            distinct = QStringLiteral("distinct ");
            first.erase(first.begin());
        }
        return QStringLiteral("string_agg(%1cast(%2 as text), %3)")
            .arg(distinct, render(trimmed(first)), args.size() > 1 ? arg(1) : QStringLiteral("','"));
    }
    if (name == QLatin1String("round")) {
        // The server rounds exact numbers only (and half away from zero, as SQLite).
        need(1, 2);
        return args.size() == 1 ? QStringLiteral("round(cast(%1 as numeric))").arg(arg(0))
                                : QStringLiteral("round(cast(%1 as numeric), %2)").arg(arg(0), arg(1));
    }
    // Hints for SQLite's planner that return their argument unchanged, so only the argument is
    // kept.
    if (name == QLatin1String("likely") || name == QLatin1String("unlikely")) {
        need(1, 1);
        return arg(0);
    }
    if (name == QLatin1String("last_insert_rowid")) {
        need(0, 0);
        return QStringLiteral("lastval()");
    }
    if (name == QLatin1String("same_text")) {
        need(2, 2);
        return QStringLiteral("((%1) = (%2) collate %3)")
            .arg(arg(0), arg(1), QLatin1String(text::kCollation));
    }
    if (name == QLatin1String("sqlite_version"))
        return QStringLiteral("version()");
    // Works on the raw nodes because the type is not an expression to render. An inner cast keeps
    // its own "as" inside its own group, so it is not mistaken for this one.
    if (name == QLatin1String("cast")) {
        // cast(expression as type): the last "as" of the parentheses.
        const Seq& kids = group.kids;
        int as = -1;
        for (int k = 0; k < int(kids.size()); ++k)
            if (kids[size_t(k)].isWord("as"))
                as = k;
        if (as < 0)
            throw DbError(QStringLiteral("cast() without a type"));
        return QStringLiteral("cast(%1 as %2)")
            .arg(render(trimmed(Seq(kids.begin(), kids.begin() + as))),
                 castType(text(trimmed(Seq(kids.begin() + as + 1, kids.end())))));
    }
    // A bare or quoted table name is turned into a text constant; any other argument is rendered
    // as an expression. The call becomes a subquery in parentheses.
    if (name == QLatin1String("pragma_table_info")) {
        need(1, 1);
        const Seq a = trimmed(args[0]);
        const QString table = a.size() == 1 && a.front().isName() ? sqlText(a.front().name()) : arg(0);
        const int nx = nextSig(s, g);
        // Looks at what follows the call: "as" or a word that is no keyword is taken as the
        // statement's own alias. Otherwise the function's name is added as alias, so columns
        // qualified with it still resolve.
        const bool named = nx >= 0 &&
            (s[size_t(nx)].isWord("as") ||
             (s[size_t(nx)].kind == Kind::Word && !isKeyword(s[size_t(nx)].text.toLower())));
        return QLatin1Char('(') + tableInfo(table) + QLatin1Char(')') +
            (named ? QString() : QStringLiteral(" as pragma_table_info"));
    }
    if (name == QLatin1String("date") || name == QLatin1String("datetime") || name == QLatin1String("time") ||
        name == QLatin1String("julianday") || name == QLatin1String("unixepoch")) {
        // All five share one timestamp expression and differ only in the final conversion. For
        // julianday, noon on 2000-01-01 is 946728000 seconds, so 946728000 / 86400 + 2440587.5 =
        // 2451545, the same base timeValue uses in the other direction.
        const QString t = timeValue(args);
        if (name == QLatin1String("date"))
            return QStringLiteral("cast(%1 as date)").arg(t);
        if (name == QLatin1String("datetime"))
            return QStringLiteral("cast(%1 as timestamp(0))").arg(t);
        if (name == QLatin1String("time"))
            return QStringLiteral("cast(%1 as time(0))").arg(t);
        if (name == QLatin1String("julianday"))
            return QStringLiteral("(extract(epoch from %1) / 86400.0 + 2440587.5)").arg(t);
        return QStringLiteral("cast(extract(epoch from %1) as bigint)").arg(t);
    }
    if (name == QLatin1String("strftime"))
        return strftime(args);
    // Refused here by name; otherwise they would reach the last return and be sent to the server
    // unchanged.
    if (name == QLatin1String("printf") || name == QLatin1String("format") ||
        name == QLatin1String("typeof") || name == QLatin1String("hex") || name == QLatin1String("quote") ||
        name == QLatin1String("changes") || name == QLatin1String("total_changes"))
        unsupported(name + QStringLiteral("()"));
    // The same name and arguments on both engines.
    return w.text + QLatin1Char('(') + render(group.kids) + QLatin1Char(')');
}

// Builds a timestamp expression without time zone from args[from] and the modifiers after it. The
// date functions start at 0, strftime at 1 because its format comes first. Each modifier wraps the
// expression built so far, so their order is kept.
QString Rewriter::timeValue(const std::vector<Seq>& args, int from)
{
    // SQLite's time value and its modifiers, applied in order; "now" is
    // UTC there, so it is here.
    bool epoch = false;
    // "unixepoch" follows the value but decides how the value is read, so it has to be found
    // before the value is written. The main loop then skips it.
    for (size_t k = size_t(from) + 1; k < args.size(); ++k) {
        const Seq m = trimmed(args[k]);
        if (m.size() == 1 && m.front().kind == Kind::String &&
            unquote(m.front()).trimmed().compare(QLatin1String("unixepoch"), Qt::CaseInsensitive) == 0)
            epoch = true;
    }
    QString t;
    const Seq v = size_t(from) < args.size() ? trimmed(args[size_t(from)]) : Seq();
    // A missing value means the current time, as does 'now' in any letter case. This is tested
    // before epoch, so 'now' is never handed to to_timestamp.
    if (v.empty() ||
        (v.size() == 1 && v.front().kind == Kind::String &&
         unquote(v.front()).trimmed().compare(QLatin1String("now"), Qt::CaseInsensitive) == 0)) {
        t = QStringLiteral("(current_timestamp at time zone 'UTC')");
    } else if (epoch) {
        t = QStringLiteral("(to_timestamp(%1) at time zone 'UTC')").arg(render(v));
    } else if (v.size() == 1 && v.front().kind == Kind::Number) {
        // A Julian day number.
        t = QStringLiteral("(timestamp '2000-01-01 12:00:00' + (%1 - 2451545.0) * interval '1 day')")
                .arg(v.front().text);
    } else {
        t = QStringLiteral("cast(%1 as timestamp)").arg(render(v));
    }
    // Matches the lower-cased modifier and captures sign, amount and unit without the plural s:
    // '+7 days' becomes interval '+7 day'. The sign may be absent.
    static const QRegularExpression shift(
        QStringLiteral("^([+-]?)\\s*(\\d+(?:\\.\\d*)?|\\.\\d+)\\s*(day|hour|minute|second|month|year)s?$"));
    static const QRegularExpression weekday(QStringLiteral("^weekday\\s+([0-6])$"));
    for (size_t k = size_t(from) + 1; k < args.size(); ++k) {
        const Seq m = trimmed(args[k]);
        // A modifier computed at run time cannot be inspected here, so it is taken as an interval.
        // Text such as '-' || n || ' days' works that way; a computed 'start of month' does not.
        if (!(m.size() == 1 && m.front().kind == Kind::String)) {
            t = QStringLiteral("(%1 + cast(%2 as interval))").arg(t, render(m));
            continue;
        }
        const QString mod = unquote(m.front()).simplified().toLower();
        if (mod == QLatin1String("unixepoch"))
            continue;
        if (mod.startsWith(QLatin1String("start of "))) {
            // 9 is the length of "start of ". Only the three units accepted below go into
            // date_trunc.
            const QString unit = mod.mid(9);
            if (unit != QLatin1String("month") && unit != QLatin1String("year") &&
                unit != QLatin1String("day"))
                unsupported(QStringLiteral("The time modifier '%1'").arg(mod));
            t = QStringLiteral("date_trunc('%1', %2)").arg(unit, t);
        } else if (const auto s = shift.match(mod); s.hasMatch()) {
            t = QStringLiteral("(%1 + interval '%2%3 %4')")
                    .arg(t, s.captured(1), s.captured(2), s.captured(3));
        } else if (mod == QLatin1String("localtime")) {
            t = QStringLiteral("(%1 at time zone 'UTC' at time zone current_setting('TimeZone'))").arg(t);
        } else if (mod == QLatin1String("utc")) {
            t = QStringLiteral("(%1 at time zone current_setting('TimeZone') at time zone 'UTC')").arg(t);
        } else if (const auto d = weekday.match(mod); d.hasMatch()) {
            t = QStringLiteral(
                    "(%1 + ((%2 - cast(extract(dow from %1) as integer) + 7) % 7) * interval '1 day')")
                    .arg(t, d.captured(1));
        } else {
            unsupported(QStringLiteral("The time modifier '%1'").arg(mod));
        }
    }
    return t;
}

// The format is translated letter by letter while rewriting, so it must be a text constant. The
// result is a text expression: one piece, or several joined with ||.
QString Rewriter::strftime(const std::vector<Seq>& args)
{
    if (args.empty())
        throw DbError(QStringLiteral("strftime() without a format"));
    const Seq f = trimmed(args[0]);
    if (!(f.size() == 1 && f.front().kind == Kind::String))
        unsupported(QStringLiteral("strftime() with a format that is not a text"));
    const QString format = unquote(f.front());
    const QString t = timeValue(args, 1);
    // Runs of to_char's patterns, its literal text in double quotes; what
    // to_char lacks is a piece of its own.
    QStringList pieces;
    QString pattern;
    // Closes the pattern collected so far as one to_char call. It must run before a piece of
    // another kind is added, or the output order would change, and once more after the loop for
    // the rest.
    auto flush = [&] {
        if (!pattern.isEmpty())
            pieces << QStringLiteral("to_char(%1, %2)").arg(t, sqlText(pattern));
        pattern.clear();
    };
    // Quotes each plain character so that to_char does not read it as a pattern: '%Y-%m' gives
    // YYYY"-"MM. A double quote or backslash also needs a backslash inside the quotes.
    auto literal = [&](QChar c) {
        if (c == u'"' || c == u'\\')
            pattern += QStringLiteral("\"\\") + c + u'"';
        else
            pattern += u'"' + QString(c) + u'"';
    };
    for (qsizetype k = 0; k < format.size(); ++k) {
        const QChar c = format.at(k);
        // A lone % at the very end has no letter after it and is kept as plain text.
        if (c != u'%' || k + 1 >= format.size()) {
            literal(c);
            continue;
        }
        const QChar spec = format.at(++k);
        switch (spec.unicode()) {
        case 'd':
            pattern += QStringLiteral("DD");
            break;
        case 'm':
            pattern += QStringLiteral("MM");
            break;
        case 'Y':
            pattern += QStringLiteral("YYYY");
            break;
        case 'H':
            pattern += QStringLiteral("HH24");
            break;
        case 'M':
            pattern += QStringLiteral("MI");
            break;
        case 'S':
            pattern += QStringLiteral("SS");
            break;
        case 'f':
            pattern += QStringLiteral("SS.MS");
            break;
        case 'j':
            pattern += QStringLiteral("DDD");
            break;
        case '%':
            literal(u'%');
            break;
        // to_char counts weekdays from 1, SQLite from 0, so the number is extracted instead. The
        // cast to text lets it be joined: '%Y-%w' becomes to_char(..., 'YYYY"-"') || cast(...).
        case 'w':
            flush();
            pieces << QStringLiteral("cast(cast(extract(dow from %1) as integer) as text)").arg(t);
            break;
        case 's':
            flush();
            pieces << QStringLiteral("cast(cast(extract(epoch from %1) as bigint) as text)").arg(t);
            break;
        default:
            unsupported(QStringLiteral("strftime's %") + spec);
        }
    }
    flush();
    // Only an empty format leaves no pieces, and its result is an empty text.
    if (pieces.isEmpty())
        return QStringLiteral("''");
    return pieces.size() == 1 ? pieces.front()
                              : QLatin1Char('(') + pieces.join(QStringLiteral(" || ")) + QLatin1Char(')');
}

} // namespace kit::sqlsyntax
