#pragma once
// "--copy-database FROM TO": a firm's data from its file to a PostgreSQL
// server, or from the server to a new file, with no display.

#include <QStringList>

// args: the program's arguments without its name, the first being
// "--copy-database". Prints a line per table and a summary on stdout, the
// reason of a failure on stderr. 0 copied and checked, 1 refused or failed
// (the target as it was), 2 wrong usage.
int RunCopyDatabaseCommandLine(const QStringList& args);
