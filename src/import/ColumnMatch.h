#pragma once
// Which column of a sheet goes to which field of a list: by the titles of the
// header row, case-blind, in Russian and English, or as the user chose them
// for that list before (kept in the program's ini file).

#include "import/ImportLists.h"
#include "import/SheetReader.h"

#include <QHash>
#include <QStringList>

// Among the first rows, the one whose cells name the most fields (a title
// row merged above the header names none); -1 when no row names any.
int FindHeaderRow(const Sheet& sheet, ImportList list);

// For every column of the sheet, the field it goes to ("" none). A title the
// user mapped before counts first; each field takes one column at most.
QStringList MatchColumns(const Sheet& sheet, int headerRow, ImportList list,
                         const QHash<QString, QString>& remembered = {});

// The field a title names, or "" (the title folded as FoldTitle does).
QString FieldOfTitle(ImportList list, const QString& title);

// Folded title -> field name ("" means the column is not imported).
QHash<QString, QString> RememberedMapping(ImportList list);
void RememberMapping(ImportList list, const Sheet& sheet, int headerRow, const QStringList& fields);
