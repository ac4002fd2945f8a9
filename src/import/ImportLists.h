#pragma once
// The lists rows can be imported into and their fields: how a cell of each
// is read, the title keys it is shown with, and the titles it is known by.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class ImportList { Works, Supply, Materials, Persons };

enum class FieldKind {
    Text,     // stored as typed, up to size characters
    Number,   // a quantity, two decimals
    Money,    // an amount; a currency written with it counts
    Date,     // date only
    Currency, // a currency by name or sign
    Flag,     // yes/no
    Lookup,   // a catalogue row by its name (made when missing)
    Material, // a material by name (and mark): supply only
    Object    // an object by its path: works only
};

struct ImportField {
    QString name; // the column of the list's view, and the mapping's key
    FieldKind kind;
    QString labelKey;     // the title the list shows
    int size = 0;         // Text: the column's length
    QStringList synonyms; // titles in spreadsheets, folded
    // Lookup: the catalogue's table, key and name columns, and the column
    // of the list's table that holds the key.
    QString table, key, nameColumn, column;
};

const QList<ImportField>& ImportFields(ImportList list);
const ImportField* FindImportField(ImportList list, const QString& name);

// "works", "supply", "materials", "persons".
QString ImportListName(ImportList list);
std::optional<ImportList> ImportListByName(const QString& name);
// The rights target of the list's tab.
int ImportRightsTarget(ImportList list);
// The list a rights target (a tab's tag) names, if any.
std::optional<ImportList> ImportListOfTarget(int target);
// The list's table and key.
QString ImportTable(ImportList list);
QString ImportKey(ImportList list);
// The list's caption key.
QString ImportListCaptionKey(ImportList list);

// A title folded for comparison: case, "ё", spaces, dots and colons at the end.
QString FoldTitle(const QString& title);
