#pragma once
// Making a new, empty (or demo) database file from the schema compiled into
// the program, and the timesheet statement that a stored view cannot hold.

#include <QString>
#include <QStringList>

// Creates the database file at `path` with every table, view and seed row;
// with `demo` also the demo firm's data. Refuses a file that already exists
// (it is never touched). All statements run in one transaction; on any
// failure the half-made file is removed and `error` (when given) receives
// the engine's message.
bool CreateDatabaseFile(const QString& path, bool demo, QString* error);

// Makes the same schema (and demo rows) in an empty database on a server,
// given by its address ("postgresql://user@host:port/name"), in one
// transaction. Refuses a database that already holds tables. `password`: the
// one the user typed when the server asked (used, never kept).
bool CreateServerDatabase(const QString& address, bool demo, QString* error,
                          const QString& password = QString());

// Whether the server's database at that address holds no table yet.
bool ServerDatabaseIsEmpty(const QString& address, QString* error);

// Command line "--create-database FILE [--demo]"; `args` are the program's
// arguments without the program name, the first being "--create-database".
// Prints a clear message to stderr on failure. Returns the exit code:
// 0 created, 1 refused or failed.
int RunCreateDatabase(const QStringList& args);

// The statement of the schema that creates the named view ("CREATE VIEW
// name AS ..."), without its semicolon; empty when there is none.
QString SchemaViewSql(const QString& view);

// The timesheet of one month: parameters :mon (1..12) and :year; one row per
// person (all persons) with FIO, ext1..ext31 (hours of day N, null when there
// is no Tabel row for it), extSum and ID_Person. Its condition line is "1=1"
// on a line of its own, followed by "order by FIO;", for the filter row.
QString tabelViewSql();
