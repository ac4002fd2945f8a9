#pragma once
// Saving what is selected in a grid to a file, as the main window's and the
// table windows' save commands do it.
#include <QString>
#include <QStringList>

namespace kit {
class DataGrid;
}

// The five file types of the save dialog, in the order of the export formats.
QStringList ExportFilters();

// Asks for a file name and a type ("file1" first), adds the type's extension
// when the name lacks it and writes the grid's selection. A file that cannot
// be written is reported with its name; nothing half-written is left.
void ExportGridSelection(kit::DataGrid* grid, const QString& documentTitle);
