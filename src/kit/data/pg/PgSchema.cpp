/*
 * Builds the program's schema on a PostgreSQL database and reads a schema back into a catalogue.
 * create() runs the rewritten scripts and the identity reset inside one session transaction, so a
 * failure undoes both. resetIdentities() and readCatalogue() work from information_schema, limited
 * to the session's current schema, and can be called by themselves.
 */
#include "PgSchema.h"

#include "PgSession.h"
#include "kit/data/SqlDialect.h"

namespace kit::pg::schema {

void create(PgSession& session, SqlDialect& dialect, const QStringList& scripts, const QLocale& locale)
{
    // The prelude goes first, since the statements after it may use the collation it makes.
    QStringList statements = SqlDialect::preludeStatements(locale);
    for (const QString& script : scripts)
        statements << dialect.scriptToPostgres(script);
    session.transaction([&] {
        session.execScript(statements);
        resetIdentities(session);
    });
    // Reached only after the commit; a throw from the transaction skips it.
    session.forgetCatalogue();
}

namespace {
QString name(const QString& n)
{
    return QLatin1Char('"') + QString(n).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"');
}
// Doubling the quote is enough because the session sets standard_conforming_strings on, which
// keeps backslashes plain.
QString literal(const QString& t)
{
    return QLatin1Char('\'') + QString(t).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
}
} // namespace

// With 7 as the largest key the sequence is set to 8; an empty table has no max, so coalesce gives
// 0 and the next key is 1.
void resetIdentities(PgSession& session)
{
    const PgResult r = session.exec(
        QStringLiteral("select table_name::text, column_name::text from information_schema.columns "
                       "where table_schema = current_schema() and is_identity = 'YES'"));
    QStringList statements;
    for (int i = 0; i < r.rowCount(); ++i) {
        // pg_get_serial_sequence reads its first argument as an identifier, folding unquoted
        // letters to lower case, but takes the second literally. So the table goes as a quoted
        // name inside a literal, the column as a bare literal.
        const QString table = name(r.value(i, 0).toString());
        const QString column = r.value(i, 1).toString();
        // is_called false: the next key is the value itself.
        statements
            << QStringLiteral(
                   "select setval(pg_get_serial_sequence(%1, %2), coalesce(max(%3), 0) + 1, false) from %4")
                   .arg(literal(table), literal(column), name(column), table);
    }
    session.execScript(statements);
}

SqlCatalogue readCatalogue(PgSession& session)
{
    const PgResult r = session.exec(QStringLiteral(
        "select c.table_name::text, t.table_type::text, c.column_name::text, c.data_type::text, "
        "c.character_maximum_length::integer, c.numeric_precision::integer, c.numeric_scale::integer, "
        "c.is_identity::text, "
        "exists (select 1 from information_schema.table_constraints k "
        "        join information_schema.key_column_usage u on u.constraint_name = k.constraint_name "
        "         and u.table_schema = k.table_schema and u.table_name = k.table_name "
        "        where k.constraint_type = 'PRIMARY KEY' and k.table_schema = c.table_schema "
        "          and k.table_name = c.table_name and u.column_name = c.column_name) "
        "from information_schema.columns c join information_schema.tables t "
        "  on t.table_schema = c.table_schema and t.table_name = c.table_name "
        "where c.table_schema = current_schema() order by c.table_name, c.ordinal_position"));
    SqlCatalogue catalogue;
    SqlCatalogue::Relation rel;
    // Adds the relation gathered so far and starts a new one. The empty name before the first row
    // adds nothing.
    auto flush = [&] {
        if (!rel.name.isEmpty())
            catalogue.addRelation(rel);
        rel = SqlCatalogue::Relation();
    };
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString table = r.value(i, 0).toString();
        // A change of name marks the next relation. This relies on the query's order by
        // table_name, which keeps a table's columns together.
        if (table != rel.name) {
            flush();
            rel.name = table;
            rel.view = r.value(i, 1).toString() == QLatin1String("VIEW");
        }
        SqlCatalogue::Column c;
        c.name = r.value(i, 2).toString();
        const QString type = r.value(i, 3).toString();
        c.declaredType = type;
        // Puts the declared size back on the type: character varying with length 40 becomes
        // "character varying(40)", numeric with 15 and 2 becomes "numeric(15,2)". A numeric
        // without precision stays bare.
        if (!r.isNull(i, 4))
            c.declaredType += QStringLiteral("(%1)").arg(r.value(i, 4).toLongLong());
        else if (type == QLatin1String("numeric") && !r.isNull(i, 5))
            c.declaredType +=
                QStringLiteral("(%1,%2)").arg(r.value(i, 5).toLongLong()).arg(r.value(i, 6).toLongLong());
        c.boolean = type == QLatin1String("boolean");
        c.identity = r.value(i, 7).toString() == QLatin1String("YES");
        c.primaryKey = r.value(i, 8).toBool();
        rel.columns << c;
    }
    // No further row follows the last relation to push it out, so it is added here.
    flush();
    return catalogue;
}

} // namespace kit::pg::schema
