/*
 * Turns one SQLite statement into PostgreSQL text by editing a tree of nodes and then writing it
 * out. run parses the text, gathers the names it uses, and sends it by its first word either to a
 * short answer or to a handler for tables, triggers, views, alterations or inserts. levelPass then
 * reshapes every parenthesised level, and render spells names, operators and literals from their
 * neighbours. DDL handlers update the catalogue before names are written, so the text uses the
 * spelling just stored. Names, main table, index flag and alias counter gathered here are not
 * reset by run, so a Rewriter serves one statement.
 */
#include "SqlRewriter.h"

#include "DbError.h"
#include "TextCompare.h"

#include <QSet>

namespace kit::sqlsyntax {

namespace {

// Words written out bare instead of as quoted names. Type names belong here too, so that "cast(x
// as integer)" does not end in a quoted "integer". Entries are lower case, and callers lower a
// word before asking. The set is built once, on first use.
const QSet<QString>& keywords()
{
    static const QSet<QString> k = [] {
        QSet<QString> s;
        for (const char* w : {"select",
                              "distinct",
                              "all",
                              "from",
                              "where",
                              "group",
                              "by",
                              "having",
                              "order",
                              "asc",
                              "desc",
                              "limit",
                              "offset",
                              "union",
                              "intersect",
                              "except",
                              "join",
                              "left",
                              "right",
                              "full",
                              "inner",
                              "outer",
                              "cross",
                              "natural",
                              "on",
                              "using",
                              "as",
                              "and",
                              "or",
                              "not",
                              "is",
                              "null",
                              "in",
                              "between",
                              "like",
                              "ilike",
                              "glob",
                              "escape",
                              "exists",
                              "case",
                              "when",
                              "then",
                              "else",
                              "end",
                              "insert",
                              "into",
                              "values",
                              "default",
                              "update",
                              "set",
                              "delete",
                              "create",
                              "drop",
                              "alter",
                              "table",
                              "view",
                              "index",
                              "unique",
                              "trigger",
                              "temp",
                              "temporary",
                              "if",
                              "add",
                              "column",
                              "rename",
                              "to",
                              "primary",
                              "key",
                              "check",
                              "constraint",
                              "references",
                              "foreign",
                              "collate",
                              "with",
                              "recursive",
                              "begin",
                              "commit",
                              "rollback",
                              "savepoint",
                              "release",
                              "transaction",
                              "instead",
                              "of",
                              "before",
                              "after",
                              "for",
                              "each",
                              "row",
                              "true",
                              "false",
                              "returning",
                              "conflict",
                              "do",
                              "nothing",
                              "over",
                              "partition",
                              "filter",
                              "window",
                              "nulls",
                              "first",
                              "last",
                              "immediate",
                              "deferred",
                              "exclusive",
                              "isnull",
                              "notnull",
                              "autoincrement",
                              "abort",
                              "fail",
                              "ignore",
                              "pragma",
                              "integer",
                              "int",
                              "smallint",
                              "bigint",
                              "tinyint",
                              "varchar",
                              "text",
                              "real",
                              "double",
                              "precision",
                              "float",
                              "numeric",
                              "decimal",
                              "boolean",
                              "datetime",
                              "timestamp",
                              "blob",
                              "interval",
                              "distinct",
                              "only",
                              "lateral"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return k;
}

// Calls whose arguments groupCollatePass leaves alone: an aggregate may read a column the query
// does not group by, and wrapping the argument in min would nest one aggregate in another, which
// the server refuses.
const QSet<QString>& aggregates()
{
    static const QSet<QString> a = {QStringLiteral("count"),        QStringLiteral("sum"),
                                    QStringLiteral("min"),          QStringLiteral("max"),
                                    QStringLiteral("avg"),          QStringLiteral("total"),
                                    QStringLiteral("group_concat"), QStringLiteral("string_agg")};
    return a;
}

bool isComparison(const Node& n)
{
    if (n.kind == Kind::Punct)
        return n.text == QLatin1String("=") || n.text == QLatin1String("==") ||
            n.text == QLatin1String("<>") || n.text == QLatin1String("!=") || n.text == QLatin1String("<") ||
            n.text == QLatin1String(">") || n.text == QLatin1String("<=") || n.text == QLatin1String(">=");
    // SQLite's "is" compares any two values, so "Active is 1" has to reach the yes/no handling
    // just as "Active = 1" does.
    return n.isWord("is");
}

// Where a LIKE's pattern ends: at the first node of a lower-binding part.
bool endsOperand(const Node& n)
{
    if (n.kind == Kind::Punct)
        return n.text == QLatin1String(",") || n.text == QLatin1String(";") || isComparison(n);
    // Operators that bind tighter than like are absent on purpose: in "Name like :p || '%' and Id
    // > 5" the pattern runs through the "||" and stops at "and".
    return n.isWordIn({"and",   "or",      "escape",  "then",   "else",      "when",      "end",
                       "order", "group",   "having",  "limit",  "union",     "intersect", "except",
                       "from",  "where",   "is",      "not",    "like",      "ilike",     "glob",
                       "in",    "between", "collate", "asc",    "desc",      "on",        "join",
                       "left",  "inner",   "cross",   "window", "returning", "offset"});
}

// A double quote inside the name is doubled, so a name holding one stays a single identifier.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
        QLatin1Char('"');
}

// A column reference at i: a name, or name.name; returns the index after it.
int refEnd(const Seq& s, int i)
{
    // -1 tells callers there is no reference here. They compare the result with a sequence's
    // length to ask whether it is a reference and nothing else, and -1 never equals a length.
    if (i < 0 || i >= int(s.size()) || !s[size_t(i)].isName())
        return -1;
    // The dot and the second name must be the very next nodes. For nodes t, ., Name at 4, 5, 6 the
    // result is 7; for a lone name at 4 it is 5.
    if (i + 2 < int(s.size()) && s[size_t(i + 1)].isPunct(".") && s[size_t(i + 2)].isName())
        return i + 3;
    return i + 1;
}

} // namespace

bool isKeyword(const QString& lower)
{
    return keywords().contains(lower);
}

// --- the statement --------------------------------------------------------------------------

QStringList Rewriter::run(const QString& statement)
{
    // Rewrites one statement into the statements the server needs: none for blank input, two for a
    // trigger, otherwise one. Constructs without a counterpart throw DbError from the handler or
    // pass that meets them.
    Seq s = parse(statement);
    // The closing semicolon and the blanks around the statement go.
    while (!s.empty() && (!s.back().significant() || s.back().isPunct(";")))
        s.pop_back();
    s = trimmed(s);
    const int f = nextSig(s, -1);
    if (f < 0)
        return {};
    // Comes before any handler, because ident falls back on these names whenever the catalogue
    // does not know one.
    collectNames(s);
    const Node& first = s[size_t(f)];
    if (first.isWord("begin"))
        return {
            QStringLiteral("begin")}; // deferred, immediate, exclusive: the server locks rows as it writes
    if (first.isWord("end"))
        return {QStringLiteral("commit")};
    if (first.isWordIn({"commit", "rollback", "savepoint", "release"}))
        return {text(s).simplified()}; // savepoint names as written: the server folds them alike
    if (first.isWord("pragma"))
        return {pragma(s, f)};

    // Tables and triggers are finished by their own handlers. Views and indexes only leave
    // something behind, a relation in the catalogue or a flag for isCallPosition, and then take
    // the common path below.
    if (first.isWord("create")) {
        // The object word may follow others, as in "create unique index" or "create temp table",
        // so up to three words after "create" are tried. Looking further could find such a word
        // inside the definition.
        for (int k = nextSig(s, f), seen = 0; k >= 0 && seen < 3; k = nextSig(s, k), ++seen) {
            const Node& n = s[size_t(k)];
            if (n.isWord("table"))
                return createTable(s, k);
            if (n.isWord("trigger"))
                return createTrigger(s, k);
            if (n.isWord("view")) {
                learnView(s, k);
                break;
            }
            if (n.isWord("index")) {
                m_createIndex = true;
                break;
            }
        }
    } else if (first.isWord("alter")) {
        alterTable(s);
    } else if (first.isWord("drop")) {
        // Skips the object word and "if exists": for "drop table if exists Orders" the first name
        // left is Orders. The catalogue's entry goes now, while the statement itself still takes
        // the common path below.
        for (int k = nextSig(s, f); k >= 0; k = nextSig(s, k))
            if (s[size_t(k)].isName() &&
                !s[size_t(k)].isWordIn({"table", "view", "index", "trigger", "if", "exists"})) {
                m_cat.dropRelation(s[size_t(k)].name());
                break;
            }
    } else if (first.isWordIn({"insert", "replace"})) {
        // Runs before levelPass, while the statement still has its original words: the conflict
        // mode and the column list are read from them.
        insertPass(s, f);
    }

    // The main table: the one rowid stands for.
    for (int k = f; k >= 0; k = nextSig(s, k)) {
        // The first such word at the top level decides. Subqueries sit inside groups and are not
        // looked into, so "select (select max(Id) from B) from A" gives A, and "insert into A
        // select * from B" gives A as well.
        if (s[size_t(k)].isWordIn({"from", "update", "into"})) {
            const int t = nextSig(s, k);
            if (t >= 0 && s[size_t(t)].isName())
                m_mainTable = s[size_t(t)].name();
            break;
        }
    }
    levelPass(s);
    return {render(s)};
}

// Records the first spelling of each name the statement uses, for aliases the catalogue does not
// know. The server compares quoted names by case, so "as Total ... order by total" works only if
// both come out as "Total".
void Rewriter::collectNames(const Seq& s)
{
    for (int i = 0; i < int(s.size()); ++i) {
        const Node& n = s[size_t(i)];
        if (n.kind == Kind::Group) {
            collectNames(n.kids);
            continue;
        }
        QString name;
        if (n.kind == Kind::Bracketed) {
            name = n.name();
        } else if (n.kind == Kind::Word) {
            const QString l = n.text.toLower();
            const int nx = nextSig(s, i);
            // A known function's name counts as a call only with a group after it; the same word
            // standing alone may be a column and is kept as a name.
            const bool call = nx >= 0 && s[size_t(nx)].kind == Kind::Group && isKnownFunction(l);
            if (!isKeyword(l) && !call)
                name = n.text;
        } else if (n.kind == Kind::Quoted) {
            // Double quotes may hold a text, so such a node counts as a name only after "as" or a
            // dot. Taking every one would make emitQuoted write texts as identifiers.
            const int p = prevSig(s, i);
            if (p >= 0 && (s[size_t(p)].isWord("as") || s[size_t(p)].isPunct(".")))
                name = n.name();
        }
        if (!name.isEmpty() && !m_local.contains(name.toLower()))
            m_local.insert(name.toLower(), name);
    }
}

// The one place that settles how a name is written: the catalogue's spelling first, then the first
// spelling in this statement, then the name as given. The result is always quoted, so the server
// does not fold it to lower case.
QString Rewriter::ident(const QString& name) const
{
    QString spelled = m_cat.spelling(name);
    if (spelled.isEmpty())
        spelled = m_local.value(name.toLower(), name);
    return quoted(spelled);
}

// --- tables -----------------------------------------------------------------------------------

struct Rewriter::ColumnDef {
    // What parseColumn learns of one column: the catalogue's view of it and where its name and
    // type lie in the item, so that buildColumn can replace just that stretch.
    SqlCatalogue::Column column;
    // Stays -1 for a table constraint or an empty item; createTable then copies the item
    // unchanged.
    int nameAt = -1;
    int typeEnd = -1; // index after the type's last node
    QString pgType;
};

// Reads one column definition without changing it. "Price DECIMAL(18, 2) not null" gives the name
// Price, the declared type "DECIMAL(18,2)" and the server type "numeric(18,2)", with typeEnd just
// after the parenthesised part.
Rewriter::ColumnDef Rewriter::parseColumn(const Seq& item) const
{
    ColumnDef d;
    d.nameAt = nextSig(item, -1);
    if (d.nameAt < 0)
        return d;
    d.column.name = item[size_t(d.nameAt)].name();
    QStringList words;
    QString args;
    int last = d.nameAt;
    int k = nextSig(item, d.nameAt);
    // A type may be several words, as in "double precision", so words are gathered until one that
    // starts a constraint. A column without a type stops here at once and keeps an empty declared
    // type.
    while (k >= 0 && item[size_t(k)].kind == Kind::Word &&
           !item[size_t(k)].isWordIn({"primary", "not", "null", "default", "check", "unique", "references",
                                      "collate", "constraint", "generated", "as"})) {
        words << item[size_t(k)].text;
        last = k;
        k = nextSig(item, k);
    }
    // A group counts as the type's arguments only when a type word came before it. Its blanks are
    // removed so the stored declaration has one form.
    if (k >= 0 && item[size_t(k)].kind == Kind::Group && !words.isEmpty()) {
        args = text(item[size_t(k)].kids).simplified().remove(QLatin1Char(' '));
        last = k;
    }
    d.typeEnd = last + 1;
    d.column.declaredType = words.join(QLatin1Char(' ')) + (args.isEmpty() ? QString() : u'(' + args + u')');
    const QString rest = shape(item, d.typeEnd);
    d.column.primaryKey = rest.contains(QLatin1String("primary key"));
    // Only the exact word INTEGER, in any case, makes the key an alias of SQLite's rowid. "INT
    // primary key" does not, so it becomes a plain integer column that is given its values.
    d.column.identity = d.column.primaryKey &&
        d.column.declaredType.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0;
    d.column.boolean = d.column.declaredType.contains(QLatin1String("BOOL"), Qt::CaseInsensitive);
    // The rowid of SQLite's INTEGER PRIMARY KEY is handed out by the
    // engine; "by default" keeps the explicit keys the scripts give.
    d.pgType = d.column.identity ? QStringLiteral("integer generated by default as identity")
                                 : columnType(d.column.declaredType);
    return d;
}

// Writes the column anew: the leading blanks, the quoted name with its server type, then the
// constraints. "Active BOOL not null default 1" becomes "Active" in quotes, followed by "boolean
// not null default true". The column must be in the catalogue already, since ident looks up its
// spelling there.
Seq Rewriter::buildColumn(const Seq& item, const ColumnDef& d) const
{
    Seq out(item.begin(), item.begin() + d.nameAt);
    out.push_back(Node::raw(ident(d.column.name) + QLatin1Char(' ') + d.pgType));
    for (int k = d.typeEnd; k < int(item.size()); ++k) {
        const Node& n = item[size_t(k)];
        // Dropped because the identity clause in the type already has the engine hand out the
        // values, and the server does not know the word.
        if (n.isWord("autoincrement")) {
            out.push_back(Node::raw(QString()));
            continue;
        }
        const int p = prevSig(item, k);
        // The server refuses a number as the default of a boolean column. Only 0 or 1 directly
        // after "default" is changed; numbers elsewhere, as in a check, are left to render.
        if (d.column.boolean && n.kind == Kind::Number &&
            (n.text == QLatin1String("0") || n.text == QLatin1String("1")) && p >= 0 &&
            item[size_t(p)].isWord("default")) {
            out.push_back(
                Node::raw(n.text == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false")));
            continue;
        }
        out.push_back(n);
    }
    return out;
}

QString Rewriter::columnType(const QString& declared)
{
    // The same reading of a declared type as SQLite's (and the kit's fields):
    // texts first, then yes/no, dates, exact numbers, whole numbers, floats.
    const QString d = declared.toUpper();
    // Everything from the first parenthesis on is carried over as it stands, for the types that
    // take a length or a precision.
    const qsizetype open = d.indexOf(u'(');
    const QString args = open >= 0 ? d.mid(open) : QString();
    // The tests look for parts of a word, so their order is part of the result. Lengths survive:
    // NVARCHAR(50) gives "varchar(50)", while TEXT gives "text".
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) ||
        d.contains(QLatin1String("TEXT")))
        return args.isEmpty() ? QStringLiteral("text") : QStringLiteral("varchar") + args;
    if (d.contains(QLatin1String("BOOL")))
        return QStringLiteral("boolean");
    // Must precede the DATE and TIME tests, since DATETIME contains both words and would otherwise
    // lose its time of day.
    if (d.contains(QLatin1String("DATETIME")) || d.contains(QLatin1String("TIMESTAMP")))
        return QStringLiteral("timestamp(0)");
    if (d.contains(QLatin1String("DATE")))
        return QStringLiteral("date");
    if (d.contains(QLatin1String("TIME")))
        return QStringLiteral("time(0)");
    if (d.contains(QLatin1String("DEC")) || d.contains(QLatin1String("NUMERIC")))
        return QStringLiteral("numeric") + args;
    if (d.contains(QLatin1String("MONEY")) || d.contains(QLatin1String("CURRENCY")))
        return QStringLiteral("numeric(18,2)");
    // BIGINT, SMALLINT and TINYINT all contain INT, so they are tested before it; the other way
    // round each of them would become "integer".
    if (d.contains(QLatin1String("BIGINT")))
        return QStringLiteral("bigint");
    if (d.contains(QLatin1String("SMALLINT")) || d.contains(QLatin1String("TINYINT")))
        return QStringLiteral("smallint");
    if (d.contains(QLatin1String("INT")))
        return QStringLiteral("integer");
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")))
        return QStringLiteral("double precision");
    if (d.contains(QLatin1String("BLOB")))
        return QStringLiteral("bytea");
    // SQLite allows a column with no type at all; the server requires one, and gets "text".
    if (d.trimmed().isEmpty())
        return QStringLiteral("text");
    return QStringLiteral("numeric");
}

// Differs from columnType only for plain integers: the server's "integer" ends at 2147483647, so
// casting 3000000000 to it would fail where SQLite succeeds.
QString Rewriter::castType(const QString& declared)
{
    // SQLite's integers are 64 bits wide.
    const QString d = declared.simplified().toUpper();
    if (d == QLatin1String("INTEGER") || d == QLatin1String("INT"))
        return QStringLiteral("bigint");
    return columnType(declared);
}

// Works in two rounds. The first reads the columns and stores the relation; the second writes them
// out. The order matters because buildColumn takes its names from the catalogue, where an earlier
// spelling may replace the one written here.
QStringList Rewriter::createTable(Seq& s, int tableWord)
{
    int n = nextSig(s, tableWord);
    while (n >= 0 && s[size_t(n)].isWordIn({"if", "not", "exists"}))
        n = nextSig(s, n);
    const int g = n >= 0 ? nextSig(s, n) : -1;
    if (n < 0 || g < 0 || s[size_t(g)].kind != Kind::Group)
        return {render(s)}; // create table ... as select
    SqlCatalogue::Relation rel;
    rel.name = s[size_t(n)].name();

    // The split is at this level's commas, so those inside "DECIMAL(18,2)" or a check do not cut a
    // column in two. defs runs parallel to items and shares its indexes.
    std::vector<Seq> items = splitCommas(s[size_t(g)].kids);
    std::vector<ColumnDef> defs(items.size());
    QStringList tableKey;
    for (size_t k = 0; k < items.size(); ++k) {
        const int f = nextSig(items[k], -1);
        if (f < 0)
            continue;
        if (items[k][size_t(f)].isWordIn({"primary", "unique", "check", "foreign", "constraint"})) {
            // A table constraint; a primary key of one column marks it.
            const QString sh = shape(items[k]);
            if (sh.startsWith(QLatin1String("primary key")))
                for (const Node& x : items[k])
                    if (x.kind == Kind::Group)
                        for (const Seq& c : splitCommas(x.kids))
                            tableKey << shape(c);
            continue;
        }
        defs[k] = parseColumn(items[k]);
        rel.columns << defs[k].column;
    }
    // A key declared on its own line is noted on its column when it names just one, so that
    // primaryKey can answer for rowid and for "insert or replace". Only the catalogue's copy is
    // marked.
    if (tableKey.size() == 1)
        for (SqlCatalogue::Column& c : rel.columns)
            if (c.name.compare(tableKey.first(), Qt::CaseInsensitive) == 0)
                c.primaryKey = true;
    m_cat.addRelation(rel);

    Seq kids;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k > 0)
            kids.push_back(Node {Kind::Punct, QStringLiteral(","), {}});
        // Constraints are passed on untouched here; their names are quoted later, by render.
        const Seq built = defs[k].nameAt >= 0 ? buildColumn(items[k], defs[k]) : items[k];
        kids.insert(kids.end(), built.begin(), built.end());
    }
    s[size_t(g)].kids = kids;
    // SQLite's table options have no counterpart.
    for (int k = nextSig(s, g); k >= 0; k = nextSig(s, k))
        if (s[size_t(k)].isWordIn({"without", "rowid", "strict"}) || s[size_t(k)].isPunct(","))
            s[size_t(k)] = Node::raw(QString());
    // The column list is a group like any other, so this reaches the expressions inside checks
    // too.
    levelPass(s);
    return {render(s)};
}

// Handles only the adding of a column: the catalogue learns it and the definition is rebuilt in
// the server's types. Other forms return with the statement unchanged, and run then renders it by
// the common path.
void Rewriter::alterTable(Seq& s)
{
    // alter table T add [column] definition
    int t = -1, add = -1;
    for (int k = nextSig(s, -1); k >= 0; k = nextSig(s, k)) {
        if (t < 0 && s[size_t(k)].isWord("table")) {
            t = nextSig(s, k);
            k = t;
            continue;
        }
        if (t >= 0 && s[size_t(k)].isWord("add")) {
            add = k;
            break;
        }
    }
    if (t < 0 || add < 0)
        return;
    // The word "column" is optional, so the definition starts either at it or just after it; it
    // stays in the output when written.
    int from = nextSig(s, add);
    if (from >= 0 && s[size_t(from)].isWord("column"))
        from = nextSig(s, from);
    if (from < 0)
        return;
    Seq item(s.begin() + from, s.end());
    const ColumnDef d = parseColumn(item);
    if (d.nameAt < 0)
        return;
    // Before buildColumn, which asks the catalogue for the spelling to write.
    m_cat.addColumn(s[size_t(t)].name(), d.column);
    const Seq built = buildColumn(item, d);
    // The definition runs to the end of the statement, so the tail is replaced as a whole; "alter
    // table T add" stays as written in front of it.
    s.erase(s.begin() + from, s.end());
    s.insert(s.end(), built.begin(), built.end());
}

// Stores a view under its name with the aliases found in its statement, and leaves the statement
// itself unchanged. The columns carry no type and no flags, and the view flag keeps them out of
// isBooleanColumn. Later statements gain the spelling of those names.
void Rewriter::learnView(const Seq& s, int viewWord)
{
    int n = nextSig(s, viewWord);
    while (n >= 0 && s[size_t(n)].isWordIn({"if", "not", "exists"}))
        n = nextSig(s, n);
    if (n < 0)
        return;
    SqlCatalogue::Relation rel;
    rel.name = s[size_t(n)].name();
    rel.view = true;
    // Every alias the view's statement gives is one of the names it shows.
    std::function<void(const Seq&)> aliases = [&](const Seq& q) {
        for (int i = 0; i < int(q.size()); ++i) {
            const Node& x = q[size_t(i)];
            // Aliases inside subqueries are gathered as well, so the list can hold more names than
            // the view really shows. It serves spelling, where an extra name does no harm.
            if (x.kind == Kind::Group) {
                aliases(x.kids);
                continue;
            }
            if (!x.isWord("as"))
                continue;
            // A keyword after "as" is not an alias: this passes over the "as select" that opens
            // the view's body and the "as integer" of a cast.
            const int a = nextSig(q, i);
            if (a < 0 || !q[size_t(a)].isName() ||
                (q[size_t(a)].kind == Kind::Word && isKeyword(q[size_t(a)].text.toLower())))
                continue;
            const QString name = q[size_t(a)].name();
            // Looked up without regard to case, so an alias repeated in a subquery or another
            // union arm is listed once, in its first spelling.
            if (!rel.column(name))
                rel.columns << SqlCatalogue::Column {name, QString(), false, false, false};
        }
    };
    aliases(s);
    m_cat.addRelation(rel);
}

// --- rows written ----------------------------------------------------------------------------

void Rewriter::insertPass(Seq& s, int first)
{
    // Turns SQLite's conflict words into an "on conflict" clause and its 0 and 1 for yes/no
    // columns into booleans. mode stays empty for a plain insert; the values are converted either
    // way.
    QString mode;
    if (s[size_t(first)].isWord("replace")) {
        s[size_t(first)] = Node::raw(QStringLiteral("insert"));
        mode = QStringLiteral("replace");
    } else {
        const int o = nextSig(s, first);
        if (o >= 0 && s[size_t(o)].isWord("or")) {
            const int m = nextSig(s, o);
            if (m >= 0) {
                // The words "or ignore", "or replace" and the like are blanked whatever the mode,
                // as the server has no such syntax. Modes other than ignore and replace get no
                // clause, so a conflict is an error there.
                mode = s[size_t(m)].text.toLower();
                s[size_t(o)] = Node::raw(QString());
                s[size_t(m)] = Node::raw(QString());
            }
        }
    }
    int into = -1;
    for (int k = first; k >= 0; k = nextSig(s, k))
        if (s[size_t(k)].isWord("into")) {
            into = k;
            break;
        }
    const int t = into >= 0 ? nextSig(s, into) : -1;
    if (t < 0 || !s[size_t(t)].isName())
        return;
    const QString table = s[size_t(t)].name();
    // Null for a table the catalogue does not know. The values are then left as written, as
    // nothing tells which columns are yes/no.
    const SqlCatalogue::Relation* rel = m_cat.relation(table);

    QStringList columns;
    int k = nextSig(s, t);
    if (k >= 0 && s[size_t(k)].kind == Kind::Group) {
        const Seq& kids = s[size_t(k)].kids;
        const int f = nextSig(kids, -1);
        // A group after the table's name is the column list unless it opens a query. Once read, k
        // moves on to "values" or "select".
        if (f >= 0 && !kids[size_t(f)].isWordIn({"select", "with", "values"})) {
            for (const Seq& c : splitCommas(kids))
                columns << trimmed(c).front().name();
            k = nextSig(s, k);
        }
    }
    // Without a list the values follow the order of the table's columns, which the catalogue keeps
    // as declared.
    if (columns.isEmpty() && rel)
        for (const SqlCatalogue::Column& c : rel->columns)
            columns << c.name;

    // SQLite's yes/no values are the numbers 0 and 1.
    if (k >= 0 && s[size_t(k)].isWord("values") && rel) {
        // One round per row of values. Commas between rows are passed over, and the first other
        // node, such as "returning", ends the rows.
        for (int g = nextSig(s, k); g >= 0; g = nextSig(s, g)) {
            Node& tuple = s[size_t(g)];
            if (tuple.isPunct(","))
                continue;
            if (tuple.kind != Kind::Group)
                break;
            // Counts the commas directly inside the row. Commas in a nested call are in their own
            // group and do not disturb the count: for columns Name, Active and the row ('a', 1)
            // the one comma makes the 1 belong to Active, and it becomes true.
            int column = 0;
            for (int x = 0; x < int(tuple.kids.size()); ++x) {
                Node& v = tuple.kids[size_t(x)];
                if (v.isPunct(",")) {
                    ++column;
                    continue;
                }
                // A value past the last known column has no type to look up and stays as it is.
                if (v.kind != Kind::Number || column >= columns.size())
                    continue;
                const SqlCatalogue::Column* c = rel->column(columns[column]);
                if (c && c->boolean && (v.text == QLatin1String("0") || v.text == QLatin1String("1")))
                    v = Node::raw(v.text == QLatin1String("1") ? QStringLiteral("true")
                                                               : QStringLiteral("false"));
            }
        }
    }

    QString conflict;
    if (mode == QLatin1String("ignore")) {
        conflict = QStringLiteral(" on conflict do nothing");
    } else if (mode == QLatin1String("replace")) {
        // The server needs to be told which key may clash, whereas SQLite finds out by itself.
        // Without a known key the statement cannot be expressed, hence the error.
        const QString key = m_cat.primaryKey(table);
        if (key.isEmpty())
            throw DbError(
                QStringLiteral("insert or replace into %1: the table's primary key is not known").arg(table));
        // Each written column other than the key takes the value of the row that failed to go in,
        // which the server calls "excluded". With columns Id and Name and the key Id, the clause
        // sets Name from excluded and targets Id.
        QStringList sets;
        for (const QString& c : columns)
            if (c.compare(key, Qt::CaseInsensitive) != 0)
                sets << ident(c) + QStringLiteral(" = excluded.") + ident(c);
        // When the key is the only column written nothing is left to update, and an empty "set"
        // would not parse.
        conflict = sets.isEmpty() ? QStringLiteral(" on conflict do nothing")
                                  : QStringLiteral(" on conflict (%1) do update set %2")
                                        .arg(ident(key), sets.join(QStringLiteral(", ")));
    }
    if (conflict.isEmpty())
        return;
    // The clause belongs after the rows and before "returning", so it goes in front of that word,
    // with a blank after it, or else at the end.
    int at = int(s.size());
    for (int r = 0; r < int(s.size()); ++r)
        if (s[size_t(r)].isWord("returning")) {
            at = r;
            break;
        }
    s.insert(s.begin() + at, Node::raw(conflict + (at < int(s.size()) ? QStringLiteral(" ") : QString())));
}

// --- every query level -------------------------------------------------------------------------

void Rewriter::levelPass(Seq& s)
{
    // Inner levels come first, so a subquery is complete when the level around it is handled. The
    // passes below work on one flat sequence and see a nested query as a single group node.
    for (Node& n : s)
        if (n.kind == Kind::Group)
            levelPass(n.kids);
    likePass(s);
    limitPass(s);
    subqueryAliasPass(s);
    groupCollatePass(s);
    orderNullsPass(s);
    // Last, because it moves the "order by" part with all that follows it outside the query; the
    // null placement and the limit have been written into that part by then.
    distinctOrderPass(s);
}

void Rewriter::orderNullsPass(Seq& s)
{
    // SQLite orders nulls before every value, the server after them: each
    // item says where they go, so both engines list rows alike.
    for (int i = 0; i < int(s.size()); ++i) {
        if (!s[size_t(i)].isWord("order"))
            continue;
        const int by = nextSig(s, i);
        if (by < 0 || !s[size_t(by)].isWord("by"))
            continue;
        int end = int(s.size());
        // The words rows, range and groups end the list too: inside "over (...)" a frame clause
        // follows the ordering, and the null placement must stand before it.
        for (int k = by + 1; k < int(s.size()); ++k)
            if (s[size_t(k)].isWordIn({"limit", "offset", "union", "intersect", "except", "window", "rows",
                                       "range", "groups", "for"})) {
                end = k;
                break;
            }
        // Start and end index of every ordering item, split at this level's commas; commas inside
        // a call are hidden in its group.
        std::vector<std::pair<int, int>> items;
        int start = by + 1;
        for (int k = start; k <= end; ++k)
            if (k == end || s[size_t(k)].isPunct(",")) {
                items.emplace_back(start, k);
                start = k + 1;
            }
        // Goes backwards because each insertion shifts what follows it; the pairs still waiting
        // lie to the left and stay valid. "order by a, b desc limit 5" becomes "order by a nulls
        // first, b desc nulls last limit 5".
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const int a = it->first;
            const int last = prevSig(s, it->second);
            if (last < a)
                continue;
            bool said = false;
            // An item that already places its nulls keeps its own choice; a second clause would
            // not parse.
            for (int k = a; k <= last; ++k)
                said = said || s[size_t(k)].isWord("nulls");
            if (said)
                continue;
            // Descending order turns SQLite's rule round: nulls count as the smallest values
            // there, so they come last.
            const bool desc = s[size_t(last)].isWord("desc");
            s.insert(s.begin() + last + 1,
                     Node::raw(desc ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first")));
        }
        i = by;
    }
}

void Rewriter::likePass(Seq& s)
{
    for (int i = 0; i < int(s.size()); ++i) {
        // Refused outright, since glob has its own wildcards and respects letter case, and no
        // renaming of the operator would keep its meaning.
        if (s[size_t(i)].isWord("glob"))
            throw DbError(QStringLiteral("glob has no counterpart on PostgreSQL; use like"));
        if (!s[size_t(i)].isWord("like"))
            continue;
        // The program's like is case-blind in every alphabet; ilike folds
        // by the column's collation. A usertext collation before it goes:
        // the server refuses patterns under a nondeterministic one.
        const int p = prevSig(s, i);
        const int pp = p >= 0 ? prevSig(s, p) : -1;
        // Covers "X collate usertext like ...": the two nodes right before like are blanked and X
        // is left to its own collation.
        if (pp >= 0 && s[size_t(pp)].isWord("collate")) {
            s[size_t(p)] = Node::raw(QString());
            s[size_t(pp)] = Node::raw(QString());
        }
        s[size_t(i)] = Node::raw(QStringLiteral("ilike"));
        // Finds the pattern's last node, where the escape clause must go. "Name like :p || '%' and
        // Id > 5" becomes "Name ilike :p || '%' escape '' and Id > 5".
        int end = -1, k = nextSig(s, i);
        for (; k >= 0 && k < int(s.size()); ++k) {
            if (!s[size_t(k)].significant())
                continue;
            // The first node is taken whatever it is, since end is still -1 then; a word that
            // could end the operand stops the scan only after that.
            if (endsOperand(s[size_t(k)]) && end >= 0)
                break;
            end = k;
        }
        if (end < 0)
            continue;
        const int after = nextSig(s, end);
        // SQLite's like has no escape character unless one is named; the
        // server's would take a backslash.
        if (after < 0 || !s[size_t(after)].isWord("escape"))
            s.insert(s.begin() + end + 1, Node::raw(QStringLiteral(" escape ''")));
    }
}

void Rewriter::limitPass(Seq& s)
{
    for (int i = 0; i < int(s.size()); ++i) {
        if (!s[size_t(i)].isWord("limit"))
            continue;
        int comma = -1;
        // A comma matters only before the word "offset"; with "offset" the statement already has
        // the form the server reads.
        for (int k = i + 1; k < int(s.size()); ++k) {
            if (s[size_t(k)].isWord("offset"))
                break;
            if (s[size_t(k)].isPunct(",")) {
                comma = k;
                break;
            }
        }
        // SQLite's short form puts the offset first: "limit 10, 20" skips 10 rows and lists 20, so
        // it becomes "limit 20 offset 10". Both parts are copied before the tail is erased, and
        // may be parameters or expressions as well as numbers.
        if (comma >= 0) {
            // limit offset, count
            Seq offset(s.begin() + i + 1, s.begin() + comma);
            Seq count(s.begin() + comma + 1, s.end());
            s.erase(s.begin() + i + 1, s.end());
            s.push_back(Node::raw(QStringLiteral(" ")));
            s.insert(s.end(), count.begin(), count.end());
            s.push_back(Node::raw(QStringLiteral(" offset ")));
            s.insert(s.end(), offset.begin(), offset.end());
        } else if (shape(s, i + 1) == QLatin1String("- 1")) {
            // A negative limit means no limit in SQLite and is an error on the server, which says
            // "all".
            s.erase(s.begin() + i + 1, s.end());
            s.push_back(Node::raw(QStringLiteral(" all")));
        }
        // One query level has a single limit clause, so the first one found ends the work.
        return;
    }
}

void Rewriter::subqueryAliasPass(Seq& s)
{
    // SQLite lets a subquery in FROM go without a name; the server (before
    // 16) does not.
    bool inFrom = false;
    // inFrom follows the clause the scan is in, because a group holding a select also occurs in
    // conditions, where a name after it would be a syntax error.
    for (int i = 0; i < int(s.size()); ++i) {
        const Node& n = s[size_t(i)];
        if (n.isWordIn({"from", "join"})) {
            inFrom = true;
            continue;
        }
        if (n.isWordIn({"where", "group", "having", "order", "limit", "union", "intersect", "except",
                        "window", "on", "using", "returning", "set", "values"})) {
            inFrom = false;
            continue;
        }
        if (!inFrom || n.kind != Kind::Group)
            continue;
        const int f = nextSig(n.kids, -1);
        if (f < 0 || !n.kids[size_t(f)].isWordIn({"select", "with", "values"}))
            continue;
        const int p = prevSig(s, i);
        // Only a group right after "from", "join" or a comma is a table source.
        if (p < 0 || !(s[size_t(p)].isWordIn({"from", "join"}) || s[size_t(p)].isPunct(",")))
            continue;
        const int nx = nextSig(s, i);
        // An alias may come with or without "as", but a bare word counts only when it is no
        // keyword: in "from (select ...) where" the next word opens a clause.
        const bool named = nx >= 0 &&
            (s[size_t(nx)].isWord("as") ||
             (s[size_t(nx)].isName() &&
              !(s[size_t(nx)].kind == Kind::Word && isKeyword(s[size_t(nx)].text.toLower()))));
        // The number comes from a counter shared with distinctOrderPass, so the made-up names stay
        // distinct within the statement: "subquery1", "subquery2" and so on.
        if (!named)
            s.insert(s.begin() + i + 1, Node::raw(QStringLiteral(" as \"subquery%1\"").arg(++m_aliases)));
    }
}

void Rewriter::groupCollatePass(Seq& s)
{
    // "select X ... group by X collate usertext" is SQLite's way to list
    // each text once whatever its letter case; the server wants X itself
    // grouped or aggregated, so the listed X becomes the least spelling in
    // code order (capitals first), which is what SQLite's rows give.
    for (int sel = 0; sel < int(s.size()); ++sel) {
        if (!s[size_t(sel)].isWord("select"))
            continue;
        // group holds the index of "by", not of "group". The bounds are found afresh for every
        // select at this level, so each arm of a union is treated by its own "group by".
        int from = -1, group = -1, groupEnd = int(s.size()), coreEnd = int(s.size());
        for (int k = sel + 1; k < int(s.size()); ++k) {
            const Node& n = s[size_t(k)];
            if (n.isWordIn({"union", "intersect", "except"}) || n.isWord("select")) {
                coreEnd = k;
                break;
            }
            if (from < 0 && n.isWord("from"))
                from = k;
            if (group < 0 && n.isWord("group")) {
                const int by = nextSig(s, k);
                if (by >= 0 && s[size_t(by)].isWord("by"))
                    group = by;
            } else if (group >= 0 && groupEnd == int(s.size()) &&
                       n.isWordIn({"having", "order", "limit", "window"})) {
                groupEnd = k;
            }
        }
        // Without a having or a later clause, the list ends where the next union arm begins.
        groupEnd = std::min(groupEnd, coreEnd);
        if (group < 0 || from < 0)
            continue;
        // The references grouped without regard to case, in the normal form that shape gives, so
        // that the select list can be matched by text.
        QSet<QString> keys;
        for (const Seq& item : splitCommas(Seq(s.begin() + group + 1, s.begin() + groupEnd))) {
            const Seq t = trimmed(item);
            const int c = prevSig(t, int(t.size()) - 1);
            if (c < 0 || !t[size_t(c)].isWord("collate") || !t.back().isWordIn({"usertext", "nocase"}))
                continue;
            const Seq x = trimmed(Seq(t.begin(), t.begin() + c));
            // Only a plain column or table.column followed by the collation qualifies; a collated
            // expression is left as it is.
            if (refEnd(x, 0) == int(x.size()))
                keys.insert(shape(x));
        }
        if (keys.isEmpty())
            continue;

        std::function<void(Seq&, int, int)> wrap = [&](Seq& q, int a, int b) {
            for (int k = a; k < b; ++k) {
                Node& n = q[size_t(k)];
                if (n.kind == Kind::Group) {
                    // The arguments of an aggregate are skipped, other groups are searched:
                    // "count(Name)" stays, while in "upper(Name)" the Name is wrapped.
                    const int p = prevSig(q, k);
                    if (!(p >= 0 && q[size_t(p)].kind == Kind::Word &&
                          aggregates().contains(q[size_t(p)].text.toLower())))
                        wrap(n.kids, 0, int(n.kids.size()));
                    continue;
                }
                const int e = refEnd(q, k);
                // The second half of "t.Name" must not be taken for a reference of its own, or the
                // wrapper would open behind the dot.
                if (e < 0 || (k > 0 && q[size_t(k - 1)].isPunct(".")))
                    continue;
                if (const int p = prevSig(q, k); p >= 0 && q[size_t(p)].isWord("as"))
                    continue; // the item's name, not X
                const int nx = nextSig(q, e - 1);
                if (nx >= 0 && (q[size_t(nx)].kind == Kind::Group || q[size_t(nx)].isPunct(".")))
                    continue;
                if (!keys.contains(shape(q, k, e)))
                    continue;
                // The closing part goes in first, so that k still points at the reference for the
                // opening part.
                q.insert(q.begin() + e, Node::raw(QStringLiteral(" collate \"C\")")));
                q.insert(q.begin() + k, Node::raw(QStringLiteral("min(")));
                // Two nodes were added before b. The reference now ends at e and its closing part
                // stands at e + 1; going on from there keeps it from being wrapped again.
                b += 2;
                k = e + 1;
            }
        };
        // The select list, item by item; an item that is X alone keeps X's name.
        int a = nextSig(s, sel);
        // The word distinct or all belongs to the query and not to the first item, so the items
        // start after it.
        if (a >= 0 && s[size_t(a)].isWordIn({"distinct", "all"}))
            a = nextSig(s, a);
        int end = from;
        // An item is closed by a comma or by "from". The bounds a, k and end are indexes into a
        // sequence that grows as items are rewritten, and are corrected below.
        for (int k = a; k >= 0 && k <= end; ++k) {
            if (k < end && !s[size_t(k)].isPunct(","))
                continue;
            const Seq item(s.begin() + a, s.begin() + k);
            const Seq t = trimmed(item);
            const int before = int(s.size());
            // The item is X and nothing else. Under the key Name, "select t.Name" becomes "select
            // min(t.Name collate "C") as Name", so the result column keeps the name it would have
            // lost to min. For rows "apple" and "Apple" the group shows "Apple", as capital A has
            // the lower code.
            if (refEnd(t, 0) == int(t.size()) && keys.contains(shape(t))) {
                const int last = a + int(item.size()) - 1;
                int lastSig = last;
                while (lastSig > a && !s[size_t(lastSig)].significant())
                    --lastSig;
                // Copied before the insertion, which may move the sequence's storage. For a
                // qualified reference this last node is the column without its table, as an alias
                // must be.
                const Node name = s[size_t(lastSig)];
                s.insert(s.begin() + lastSig + 1, {Node::raw(QStringLiteral(" collate \"C\") as ")), name});
                int firstSig = a;
                while (!s[size_t(firstSig)].significant())
                    ++firstSig;
                // Done after the insertion behind the reference, whose index this one would have
                // shifted.
                s.insert(s.begin() + firstSig, Node::raw(QStringLiteral("min(")));
            } else {
                wrap(s, a, k);
            }
            // Moves end and k by what the item gained, so k stands again on the same comma or
            // "from" and the next item begins right after it.
            const int grown = int(s.size()) - before;
            end += grown;
            k += grown;
            a = k + 1;
        }
        // The search for another select goes on from this one's "from", past the list just
        // rewritten.
        sel = end;
    }
}

bool Rewriter::distinctOrderPass(Seq& s)
{
    // SELECT DISTINCT may be ordered only by what it lists, and "X collate
    // usertext" is not X to the server: the distinct rows are ordered
    // outside, by their names.
    const int sel = nextSig(s, -1);
    if (sel < 0 || !s[size_t(sel)].isWord("select"))
        return false;
    const int d = nextSig(s, sel);
    if (d < 0 || !s[size_t(d)].isWord("distinct"))
        return false;
    int order = -1;
    for (int k = d; k < int(s.size()); ++k) {
        // A union is ordered as a whole by its result names, so it is left as it is.
        if (s[size_t(k)].isWordIn({"union", "intersect", "except"}))
            return false;
        if (s[size_t(k)].isWord("order")) {
            order = k;
            break;
        }
    }
    if (order < 0)
        return false;
    // A plain "order by Name" matches the listed Name and needs no wrapping; only a collated item
    // starts the rewrite.
    bool collated = false;
    for (int k = order; k < int(s.size()); ++k)
        if (s[size_t(k)].isWord("collate"))
            collated = true;
        else if (s[size_t(k)].isPunct("."))
            return false; // a qualified name means nothing outside
    if (!collated)
        return false;
    // "select distinct Name from T order by Name collate usertext" becomes "select * from (select
    // distinct Name from T) as "subquery1" order by Name collate usertext". A limit travels with
    // the order, so the rows are still cut after sorting.
    Seq inner(s.begin() + sel, s.begin() + order);
    Seq outer(s.begin() + order, s.end());
    s.clear();
    s.push_back(Node::raw(QStringLiteral("select * from (")));
    s.insert(s.end(), inner.begin(), inner.end());
    s.push_back(Node::raw(QStringLiteral(") as \"subquery%1\" ").arg(++m_aliases)));
    s.insert(s.end(), outer.begin(), outer.end());
    return true;
}

// --- writing out ---------------------------------------------------------------------------------

QString Rewriter::render(const Seq& s)
{
    // Writes the nodes in order, leaving comments, blanks, texts and parameters as they were.
    // Numbers, quoted texts and words are decided by their neighbours in the same sequence, which
    // is why the whole sequence and an index are handed on.
    QString out;
    for (int i = 0; i < int(s.size()); ++i) {
        const Node& n = s[size_t(i)];
        switch (n.kind) {
        case Kind::Space:
        case Kind::Comment:
        case Kind::Raw:
        case Kind::String:
        case Kind::Param:
            out += n.text;
            break;
        case Kind::Number: {
            const QString b = booleanLiteral(s, i);
            out += b.isEmpty() ? n.text : b;
            break;
        }
        case Kind::Punct:
            out += n.text == QLatin1String("==") ? QStringLiteral("=") : n.text;
            break;
        case Kind::Group:
            out += QLatin1Char('(') + render(n.kids) + QLatin1Char(')');
            break;
        case Kind::Quoted:
            out += emitQuoted(s, i);
            break;
        case Kind::Bracketed:
            out += ident(n.name());
            break;
        case Kind::Word:
            // i is passed by reference: a word that forms a unit with the nodes after it, such as
            // "is not" or "collate nocase", moves i past them so they are not written twice.
            out += emitWord(s, i);
            break;
        }
    }
    return out;
}

QString Rewriter::emitQuoted(const Seq& s, int i)
{
    // SQLite reads "x" as a name where it names something, else as a text
    // (the Jet habit of Category = "Work payments").
    const Node& n = s[size_t(i)];
    const int p = prevSig(s, i);
    const int nx = nextSig(s, i);
    const QString name = n.name();
    // Any one sign is enough: a place where only a name can stand, or a name known to the
    // catalogue or to this statement. A quoted text that equals a known name in any letter case
    // therefore comes out as that name.
    const bool named = (p >= 0 && (s[size_t(p)].isWord("as") || s[size_t(p)].isPunct("."))) ||
        (nx >= 0 && s[size_t(nx)].isPunct(".")) || !m_cat.spelling(name).isEmpty() ||
        m_local.contains(name.toLower());
    if (named)
        return ident(name);
    // Nothing knows it as a name, so it becomes a text in single quotes with its apostrophes
    // doubled: "O'Neil" turns into 'O''Neil'.
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) +
        QLatin1Char('\'');
}

bool Rewriter::isBooleanRef(const Seq& s, int i) const
{
    if (i < 0 || !s[size_t(i)].isName())
        return false;
    // Keeps words such as "null" or "end" beside a comparison from being looked up as columns.
    if (s[size_t(i)].kind == Kind::Word && isKeyword(s[size_t(i)].text.toLower()))
        return false;
    // Goes by the bare column name. On the left of a comparison the nearest node of "t.Active" is
    // Active, so the table's name plays no part.
    return m_cat.isBooleanColumn(s[size_t(i)].name());
}

QString Rewriter::booleanLiteral(const Seq& s, int i) const
{
    // A yes/no column compared with 0 or 1, SQLite's way.
    const QString t = s[size_t(i)].text;
    if (t != QLatin1String("0") && t != QLatin1String("1"))
        return {};
    const QString lit = t == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
    // Steps over "not" so that "Active is not 0" is recognised by its "is"; together with
    // isOperator it comes out as "Active is distinct from false".
    int p = prevSig(s, i);
    if (p >= 0 && s[size_t(p)].isWord("not"))
        p = prevSig(s, p);
    // The column before the comparison, as in "Active = 1". For "= -1" the node before the digit
    // is the minus, which is no comparison, so the number stays.
    if (p >= 0 && isComparison(s[size_t(p)]) && isBooleanRef(s, prevSig(s, p)))
        return lit;
    // The reverse order, as in "1 = Active".
    const int n = nextSig(s, i);
    if (n >= 0 && isComparison(s[size_t(n)]) && isBooleanRef(s, nextSig(s, n)))
        return lit;
    return {};
}

// Tells a function call from a name that merely has a parenthesised list after it. A wrong answer
// would send a table's name and its column list to call instead of quoting them.
bool Rewriter::isCallPosition(const Seq& s, int word, int group) const
{
    const int p = prevSig(s, word);
    if (p >= 0 && s[size_t(p)].isWordIn({"into", "table", "view", "exists", "references", "trigger"}))
        return false;
    // In "create index i on T (Name)" the group lists columns. In a join, "on lower(a) = b" really
    // starts with a call, hence the flag set by run.
    if (p >= 0 && s[size_t(p)].isWord("on") && m_createIndex)
        return false;
    // with name(columns) as (...)
    const int after = nextSig(s, group);
    // "with totals(id, amount) as (...)" names a query and its columns; the "as" followed by a
    // second group shows it.
    if (after >= 0 && s[size_t(after)].isWord("as")) {
        const int a2 = nextSig(s, after);
        if (a2 >= 0 && s[size_t(a2)].kind == Kind::Group)
            return false;
    }
    return true;
}

QString Rewriter::isOperator(const Seq& s, int& i)
{
    // SQLite's IS compares any two values, nulls equal.
    static const auto plain = {"null", "not", "true", "false", "distinct", "unknown"};
    const int nx = nextSig(s, i);
    if (nx < 0)
        return s[size_t(i)].text;
    // "a is not b" becomes "a is distinct from b", and i moves onto "not" so that render does not
    // write it again. Before null, true, false or distinct the server reads "is not" as SQLite
    // does, so the word goes out alone and "not" follows as its own node.
    if (s[size_t(nx)].isWord("not")) {
        const int n2 = nextSig(s, nx);
        if (n2 >= 0 && !s[size_t(n2)].isWordIn({"null", "true", "false", "distinct", "unknown"})) {
            i = nx;
            return QStringLiteral("is distinct from");
        }
        return s[size_t(i)].text;
    }
    // Any other right side is a value or a column, where the server's "is" would not parse: "a is
    // b" becomes "a is not distinct from b", which holds when both are null.
    if (!s[size_t(nx)].isWordIn(plain))
        return QStringLiteral("is not distinct from");
    return s[size_t(i)].text;
}

QString Rewriter::emitWord(const Seq& s, int& i)
{
    // Decides what a bare word is, from the surest sign to the weakest: part of a dotted name, a
    // call, an operator or a special word, a keyword, and at last a plain name. The order matters,
    // as a later test would misread words an earlier one has settled.
    const Node& w = s[size_t(i)];
    const QString lw = w.text.toLower();
    const int p = prevSig(s, i);
    const int nx = nextSig(s, i);
    const bool afterDot = p >= 0 && s[size_t(p)].isPunct(".");
    const bool beforeDot = nx >= 0 && s[size_t(nx)].isPunct(".");
    // The trigger's row variables are written bare and in lower case; in quotes they would be
    // spelled by the catalogue, and a column called "New" there would break them.
    if (beforeDot && m_trigger && (lw == QLatin1String("new") || lw == QLatin1String("old")))
        return lw;
    // Next to a dot even a keyword is a name, so "t.order" comes out quoted. This has to precede
    // the keyword test.
    if (afterDot || beforeDot)
        return ident(w.text);
    // A keyword before a group, as in "in (...)" or "values (...)", is no call, unless it is also
    // the name of a known function.
    if (nx >= 0 && s[size_t(nx)].kind == Kind::Group && isCallPosition(s, i, nx) &&
        (isKnownFunction(lw) || !isKeyword(lw)))
        return call(s, i, i);
    if (lw == QLatin1String("is"))
        return isOperator(s, i);
    if (lw == QLatin1String("collate") && nx >= 0 && s[size_t(nx)].isName()) {
        const QString c = s[size_t(nx)].name().toLower();
        // Takes the collation's name along, which would otherwise be written again as a quoted
        // name.
        i = nx;
        if (c == QLatin1String(text::kCollation) || c == QLatin1String("nocase"))
            return QStringLiteral("collate ") + QLatin1String(text::kCollation);
        if (c == QLatin1String("binary"))
            return QStringLiteral("collate \"C\"");
        throw DbError(QStringLiteral("collate %1 has no counterpart on PostgreSQL").arg(c));
    }
    // SQLite's current date and time are in UTC and to the second, while the server's follow the
    // session's time zone; the three conversions here restore that.
    if (lw == QLatin1String("current_date"))
        return QStringLiteral("cast(current_timestamp at time zone 'UTC' as date)");
    if (lw == QLatin1String("current_time"))
        return QStringLiteral("cast(current_timestamp at time zone 'UTC' as time(0))");
    if (lw == QLatin1String("current_timestamp"))
        return QStringLiteral("cast(current_timestamp at time zone 'UTC' as timestamp(0))");
    if ((lw == QLatin1String("sqlite_master") || lw == QLatin1String("sqlite_schema")) && p >= 0 &&
        s[size_t(p)].isWordIn({"from", "join"})) {
        // The table is replaced by a subquery, which needs a name: the statement's own alias if
        // one follows, otherwise sqlite_master.
        const bool named = nx >= 0 &&
            (s[size_t(nx)].isWord("as") ||
             (s[size_t(nx)].kind == Kind::Word && !isKeyword(s[size_t(nx)].text.toLower())));
        return sqliteMaster() + (named ? QString() : QStringLiteral(" as sqlite_master"));
    }
    // Only when the schema has no such name; a real column called "oid" is written as itself.
    if ((lw == QLatin1String("rowid") || lw == QLatin1String("_rowid_") || lw == QLatin1String("oid")) &&
        m_cat.spelling(lw).isEmpty()) {
        // The server has no rowid, and the single-column key stands in for it: "select rowid from
        // Orders" with the key Id reads Id. Without a known key there is nothing to put in its
        // place, so this throws.
        const QString key = m_cat.primaryKey(m_mainTable);
        if (key.isEmpty())
            throw DbError(
                QStringLiteral("rowid of %1: the table's primary key is not known").arg(m_mainTable));
        return ident(key);
    }
    if (isKeyword(lw))
        return w.text;
    return ident(w.text);
}

QString Rewriter::sqliteMaster() const
{
    // Its columns named as the statement names them (a catalogue that has a
    // column "Type" spells "type" so).
    return QStringLiteral("(select case t.table_type when 'VIEW' then 'view' else 'table' end as %1, "
                          "cast(t.table_name as text) as %2, "
                          "cast(t.table_name as text) as %3, cast(null as text) as %4 "
                          "from information_schema.tables t where t.table_schema = current_schema())")
        .arg(ident(QStringLiteral("type")), ident(QStringLiteral("name")), ident(QStringLiteral("tbl_name")),
             ident(QStringLiteral("sql")));
}

// Builds a query that returns the columns of SQLite's table_info from the server's information
// schema. cid starts at 0 where ordinal_position starts at 1, pk is 1 for a column of the primary
// key and 0 otherwise, and the table is matched without regard to case. tableArg is SQL text, a
// quoted literal or a parameter. The arguments are filled in one pass, so a percent sign and digit
// inside a name are not taken for a placeholder.
QString Rewriter::tableInfo(const QString& tableArg) const
{
    return QStringLiteral(
               "select cast(c.ordinal_position - 1 as integer) as %2, cast(c.column_name as text) as %3, "
               "cast(c.data_type as text) as %4, (c.is_nullable = 'NO') as %5, "
               "cast(c.column_default as text) as %6, "
               "cast(coalesce((select 1 from information_schema.table_constraints t "
               "join information_schema.key_column_usage k on k.constraint_name = t.constraint_name "
               "and k.table_schema = t.table_schema and k.table_name = t.table_name "
               "where t.constraint_type = 'PRIMARY KEY' and t.table_schema = c.table_schema "
               "and t.table_name = c.table_name and k.column_name = c.column_name), 0) as integer) as %7 "
               "from information_schema.columns c where c.table_schema = current_schema() "
               "and lower(c.table_name) = lower(%1) order by c.ordinal_position")
        .arg(tableArg, ident(QStringLiteral("cid")), ident(QStringLiteral("name")),
             ident(QStringLiteral("type")), ident(QStringLiteral("notnull")),
             ident(QStringLiteral("dflt_value")), ident(QStringLiteral("pk")));
}

QString Rewriter::pragma(const Seq& s, int first)
{
    const int n = nextSig(s, first);
    const QString name = n >= 0 ? s[size_t(n)].text.toLower() : QString();
    if (name == QLatin1String("table_info")) {
        int a = nextSig(s, n);
        if (a >= 0 && s[size_t(a)].isPunct("="))
            a = nextSig(s, a);
        Seq arg;
        if (a >= 0 && s[size_t(a)].kind == Kind::Group)
            arg = trimmed(s[size_t(a)].kids);
        else if (a >= 0)
            arg = {s[size_t(a)]};
        // A name here stands for a value to compare with, so it becomes a text literal with its
        // apostrophes doubled and not a quoted identifier.
        if (arg.size() == 1 && arg.front().isName())
            return tableInfo(QLatin1Char('\'') +
                             arg.front().name().replace(QLatin1Char('\''), QStringLiteral("''")) +
                             QLatin1Char('\''));
        // A literal or a parameter is a value already and is written as it stands.
        return tableInfo(render(arg));
    }
    throw DbError(QStringLiteral("pragma %1 has no counterpart on PostgreSQL").arg(name));
}

QStringList Rewriter::createTrigger(Seq& s, int triggerWord)
{
    // SQLite's trigger holds its statements; the server's runs a function.
    int k = nextSig(s, triggerWord);
    while (k >= 0 && s[size_t(k)].isWordIn({"if", "not", "exists"}))
        k = nextSig(s, k);
    if (k < 0)
        throw DbError(QStringLiteral("A trigger without a name"));
    const QString name = s[size_t(k)].name();
    QString timing, event, ofColumns, table;
    int when = -1, begin = -1;
    for (k = nextSig(s, k); k >= 0; k = nextSig(s, k)) {
        const Node& n = s[size_t(k)];
        if (n.isWordIn({"before", "after"})) {
            timing = n.text.toLower();
        } else if (n.isWord("instead")) {
            // The "of" is stepped over here, so that it is not met as a word of its own.
            timing = QStringLiteral("instead of");
            k = nextSig(s, k);
        } else if (n.isWordIn({"insert", "update", "delete"}) && event.isEmpty()) {
            event = n.text.toLower();
            const int o = nextSig(s, k);
            if (event == QLatin1String("update") && o >= 0 && s[size_t(o)].isWord("of")) {
                QStringList cols;
                int c = nextSig(s, o);
                for (; c >= 0 && !s[size_t(c)].isWord("on"); c = nextSig(s, c))
                    if (s[size_t(c)].isName())
                        cols << ident(s[size_t(c)].name());
                ofColumns = cols.join(QStringLiteral(", "));
                // Steps back one node so that the loop's own advance lands on "on" and reads the
                // table there.
                k = prevSig(s, c);
            }
        } else if (n.isWord("on") && table.isEmpty()) {
            k = nextSig(s, k);
            table = s[size_t(k)].name();
        } else if (n.isWord("when") && when < 0) {
            when = k;
        } else if (n.isWord("begin")) {
            begin = k;
            break;
        }
    }
    // Searched from the back, because "case ... end" inside the body uses the same word; the last
    // one closes the trigger.
    int end = int(s.size()) - 1;
    while (end > begin && !s[size_t(end)].isWord("end"))
        --end;
    if (begin < 0 || end <= begin || table.isEmpty() || event.isEmpty())
        throw DbError(QStringLiteral("Cannot read the trigger %1").arg(name));
    // SQLite's default when the header names no timing.
    if (timing.isEmpty())
        timing = QStringLiteral("before");
    // What the function returns has a meaning on the server: before a write, and for "instead of",
    // a null row would cancel or disown the operation, so the row at hand is returned. After the
    // write the value is ignored.
    const QString result = timing == QLatin1String("after") ? QStringLiteral("null")
        : event == QLatin1String("delete")                  ? QStringLiteral("old")
                                                            : QStringLiteral("new");
    QString body;
    if (when >= 0) {
        const bool was = m_trigger;
        // Makes emitWord write "new." and "old." bare while the condition is rendered by this same
        // object; the old value is put back afterwards.
        m_trigger = true;
        Seq cond(s.begin() + when + 1, s.begin() + begin);
        levelPass(cond);
        body += QStringLiteral("  if not (%1) then\n    return %2;\n  end if;\n")
                    .arg(render(trimmed(cond)).trimmed(), result);
        m_trigger = was;
    }
    // Every body statement gets a Rewriter of its own in trigger mode, so names, main table and
    // flags of one do not leak into the next. They share the catalogue. The body goes back to text
    // first because run starts from text.
    for (const QString& st : splitStatements(text(Seq(s.begin() + begin + 1, s.begin() + end))))
        for (const QString& pg : Rewriter(m_cat, true).run(st))
            body += QStringLiteral("  ") + pg + QStringLiteral(";\n");
    // A trigger Audit gets the function "Audit_fn". The body stands between $trigger$ marks, so
    // its apostrophes need no doubling, and "or replace" on both statements lets them run again.
    // All parts are filled in one pass, so a pattern such as '%1' in the body stays as it is.
    const QString function = ident(name + QStringLiteral("_fn"));
    return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as $trigger$\n"
                           "begin\n%2  return %3;\nend\n$trigger$")
                .arg(function, body, result),
            QStringLiteral("create or replace trigger %1 %2 %3%4 on %5 for each row execute function %6()")
                .arg(ident(name), timing, event,
                     ofColumns.isEmpty() ? QString() : QStringLiteral(" of ") + ofColumns, ident(table),
                     function)};
}

} // namespace kit::sqlsyntax
