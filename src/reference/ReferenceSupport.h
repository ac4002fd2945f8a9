#pragma once
// What the reference window's tabs share: remembered rows, pending edits
// and list filters.

class QString;
class QVariant;

namespace kit {
class DataGrid;
class DataSet;
} // namespace kit

// The current row of ds, by keyField (and, failing that, by its number),
// is found again after ds is closed and opened: a bookmark does not outlive
// the rows it was taken from.
void RememberCurrentRow(kit::DataSet* ds, const QString& keyField);

// Posts the record being edited.
void PostPending(kit::DataSet* ds);

// A new record is shown in its whole list, not hidden by a filter.
void ClearListFilter(kit::DataGrid* grid);

// Moves list (shown in grid) to the row whose keyField is key, after the
// record under it has saved a pending edit; a filter that hides the row is
// cleared. False when the list is closed or has no such row.
bool ShowListRow(kit::DataSet* list, kit::DataGrid* grid, kit::DataSet* record, const QString& keyField,
                 const QVariant& key);
