#pragma once
// "--import FILE --into works|supply|materials|persons": rows of a
// spreadsheet into a list, with no display.

#include <QStringList>

// args: the program's arguments without its name, "--import" among them.
// Prints what was added on stdout and each refused row (line and reason) on
// stderr. 0 every row stored, 1 a row refused or the import failed (nothing
// stored then), 2 wrong usage.
int RunImportCommandLine(const QStringList& args);

class QAction;
class QObject;
class TBaseForm;
class TMainForm;

// Whether the list of a tab (its rights target) takes imported rows.
bool ImportOfferedFor(int target);
// File › Import… and the grid menu's Import on a table window: refuses with
// the usual rights message for a role without "A" on the list, else asks
// for the file, shows the import window and, after it, the new rows
// selected in the list.
void ImportIntoList(TBaseForm* form);
// The File menu's command: the import into the list of the active window.
QAction* CreateImportAction(TMainForm* mainForm);
