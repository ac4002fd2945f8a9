#pragma once
// The rows of a sheet as they will be stored, and storing them in one
// transaction, each row refused whole (with its line and reason) or stored
// whole. The list's rights-checking data set asks for the rights a typed row
// needs; the rows themselves go by one prepared insert, with the defaults
// and sums of a typed row.

#include "import/CellReading.h"
#include "import/ImportLists.h"
#include "import/SheetReader.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>

namespace kit {
class Connection;
}

struct ImportRow {
    int line = 0;                    // in the spreadsheet, from 1
    QHash<QString, QVariant> values; // field name -> value read
    std::optional<int> currency;     // a currency written with an amount
    QString reason;                  // not empty: refused
    QHash<QString, QString> cellReasons;
};

// The rows under the header (empty rows left out), each cell read for its
// field.
QList<ImportRow> PrepareRows(const Sheet& sheet, int headerRow, const QStringList& fields, ImportList list);

struct ImportOptions {
    ImportList list = ImportList::Works;
    int objectId = 0;             // works: the object rows go into unless a column names one
    bool createMaterials = false; // supply: a material not found is made
    bool createObjects = false;   // works: an object path not found is made under objectId
    // done rows of total; false stops, and nothing is stored.
    std::function<bool(qint64 done, qint64 total)> progress;
};

struct ImportRefusal {
    int line = 0;
    QString reason;
};

struct ImportResult {
    int added = 0;
    int alreadyThere = 0; // persons found by their full name
    QList<ImportRefusal> refused;
    QList<qint64> newKeys;
    bool cancelled = false;
};

// What a supply import would make: the materials (name, mark) it finds in no row.
QList<QPair<QString, QString>> MissingMaterials(kit::Connection* c, const QList<ImportRow>& rows);
// What a works import would make: the object paths it finds nowhere.
QStringList MissingObjects(kit::Connection* c, const QList<ImportRow>& rows);

// Refused rows keep their reason; a cancel stores nothing (cancelled set).
// A role without the list's "A" right raises the silent abort before
// anything is written. Database errors other than a row's own rise.
ImportResult StoreRows(kit::Connection* c, const QList<ImportRow>& rows, const ImportOptions& options);

// The refused rows as a CSV file the user can fix and import again: the
// header row, then each refused row with its reason in a last column.
void SaveRefusedRows(const QString& path, const Sheet& sheet, int headerRow, const ImportResult& result);

// An object by its stored path (or a title no other object has).
std::optional<qint64> FindObjectByPath(kit::Connection* c, const QString& path);
