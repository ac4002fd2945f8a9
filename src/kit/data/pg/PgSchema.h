#pragma once
#include "kit/data/SqlCatalogue.h"

#include <QLocale>
#include <QStringList>

namespace kit {
class SqlDialect;
}

namespace kit::pg {

class PgSession;

// The program's schema on a PostgreSQL database. The schema is the one the
// SQLite file gets (its scripts, rewritten by the dialect), so the two
// cannot drift apart.
namespace schema {

// Makes the tables, views and rows of the scripts (SQLite's words) on an
// empty database, in one transaction: the collation of the user's
// language first; afterwards the keys the server hands out go on after the
// largest key the scripts wrote. The dialect's catalogue learns the schema.
void create(PgSession& session, SqlDialect& dialect, const QStringList& scripts, const QLocale& locale);

// Sets every identity column's next value after the largest key its table
// holds (rows written with their keys do not move it).
void resetIdentities(PgSession& session);

// The tables and views of the session's schema, for a dialect working on a
// database made before (or by another copy of the program).
SqlCatalogue readCatalogue(PgSession& session);

} // namespace schema
} // namespace kit::pg
