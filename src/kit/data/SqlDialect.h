#pragma once
#include "SqlCatalogue.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace kit {

// The program's statements are written for SQLite (with the Jet habits it
// kept: [names], iif, double-quoted texts, the "1=1" filter line); this
// rewrites them for PostgreSQL in one place, so that nothing above the kit
// knows which engine runs them. docs/postgresql.md lists every difference
// and how it is met.
//
// Names come out double-quoted in the spelling the catalogue holds (the
// server keeps quoted names case-sensitive, SQLite never does); a name the
// catalogue lacks (an alias) takes its first spelling in the statement.
// Named parameters (":name") stay as they are: the session binds them.
// DDL teaches the catalogue the tables and views it makes.
class SqlDialect {
public:
    SqlDialect() = default;
    explicit SqlDialect(const SqlCatalogue& catalogue)
        : m_catalogue(catalogue)
    { }

    SqlCatalogue& catalogue() { return m_catalogue; }
    const SqlCatalogue& catalogue() const { return m_catalogue; }

    // One statement (a closing ";" may follow). A statement that becomes
    // several (a trigger: its function, then the trigger) gives them
    // separated by ";\n". A construct without an equivalent throws DbError
    // naming it. Results are kept, so a statement run again costs a lookup.
    QString toPostgres(const QString& statement);
    // Every statement of a script, each on its own (a trigger gives two).
    QStringList scriptToPostgres(const QString& script);

    // The statements a new PostgreSQL database needs before the schema:
    // the collation the statements name for text in the user's language
    // (case-blind, "ё" after "е"), from ICU.
    static QStringList preludeStatements(const QLocale& locale);
    // The ICU locale of that collation, e.g. "ru-u-ks-level2".
    static QString collationLocale(const QLocale& locale);

private:
    QStringList rewrite(const QString& statement, bool inTrigger);
    SqlCatalogue m_catalogue;
    QHash<QString, QString> m_done;
};

} // namespace kit
