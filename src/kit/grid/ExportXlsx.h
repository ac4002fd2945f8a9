#pragma once
#include <QString>

class QIODevice;

namespace kit {

class TableSource;
struct ExportOptions;

// What one sheet of an Excel 2007+ workbook holds.
inline constexpr int XlsxMaxRows = 1048576;
inline constexpr int XlsxMaxColumns = 16384;

// An Excel 2007+ workbook (Office Open XML), written with libxlsxwriter.
//  - Row 1 of each sheet holds the titles (bold, kept in view while
//    scrolling); two-level titles are joined ("Money Dollar").
//  - Columns are as wide as in the grid.
//  - Numbers are numbers; decimal (money) columns carry "0.00". Dates are
//    dates in the built-in date format (with the time when it is not
//    midnight), which spreadsheet programs show in the user's short format;
//    dates before 1 March 1900 are written as their text.
//  - Texts in UTF-8; a text longer than 32767 characters is cut there.
//  - A sheet holds maxRowsPerSheet rows, the title row included (at most
//    XlsxMaxRows); more rows continue on further sheets named like the
//    first with " (2)", " (3)", ... and starting with the titles again.
//  - The footer row, when there is one, follows the last row; its numbers of
//    numeric columns are numbers.
// Throws ExportError (Reason::TooManyColumns above XlsxMaxColumns).
void writeXlsxWorkbook(const TableSource& table, QIODevice& out, const ExportOptions& options,
                       int maxRowsPerSheet = XlsxMaxRows);

// The same into a file, with exportTable's rules: the file is replaced only
// when writing succeeded, and a table without rows or columns gives an empty
// file.
void exportXlsxFile(const TableSource& table, const QString& path, const ExportOptions& options,
                    int maxRowsPerSheet = XlsxMaxRows);

// "xlsx", and the extension rule for it: when the last four characters of
// fileName, compared without regard to case, are not "xlsx", ".xlsx" is
// appended ("report" -> "report.xlsx", "Book.XLSX" stays, "data.xls" ->
// "data.xls.xlsx").
QString xlsxExtension();
QString xlsxFileName(const QString& fileName);

} // namespace kit
