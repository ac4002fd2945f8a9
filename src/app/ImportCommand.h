#pragma once
// "--import FILE --into works|supply|materials|persons": rows of a
// spreadsheet into a list, with no display.

#include <QStringList>

// args: the program's arguments without its name, "--import" among them.
// Prints what was added on stdout and each refused row (line and reason) on
// stderr. 0 every row stored, 1 a row refused or the import failed (nothing
// stored then), 2 wrong usage.
int RunImportCommandLine(const QStringList& args);
