#pragma once
// Saving what is selected in a grid to a file, as the main window's and the
// table windows' save commands do it.
#include <QString>
#include <QStringList>

namespace kit {
class DataGrid;
class TableSource;
} // namespace kit

// The file types of the save dialog: the five of the export formats in their
// order, then the Excel 2007+ workbook as the sixth.
QStringList ExportFilters();
inline constexpr int XlsxFilterIndex = 6;

// Asks for a file name and a type ("file1" first), adds the type's extension
// when the name lacks it and writes the grid's selection. A file that cannot
// be written is reported with its name; nothing half-written is left. More
// than a few thousand rows show a progress bar; Cancel leaves no file.
void ExportGridSelection(kit::DataGrid* grid, const QString& documentTitle);

// The writing step alone: table to path in the type of the filter index
// (1 to 6; any other index writes nothing and answers false), with the
// progress bar. False also when the person cancelled.
bool ExportTableToFile(const kit::TableSource& table, const QString& path, int filterIndex,
                       const QString& documentTitle);

// The file name the type of the filter index gives to the chosen name.
QString ExportFileNameFor(const QString& chosen, int filterIndex);
