#pragma once
#include <QString>

class QIODevice;
class QDateTime;

namespace kit {

class TableSource;
struct ExportOptions;

// An Excel 97-2003 workbook (BIFF8 in a compound document).
//  - Row 1 of each sheet holds the titles (bold); two-level titles are joined
//    ("Money Dollar").
//  - Numbers are NUMBER cells; decimal (money) columns carry the "0.00"
//    format. Dates are serial numbers with the built-in
//    date format (with the time when it is not midnight), which spreadsheet
//    programs show in the user's short date format; dates before
//    1 March 1900, which the format cannot hold, are written as their text.
//  - Texts are shared strings in UTF-16; a text longer than 32767 characters
//    (a cell's limit) is cut there.
//  - A sheet holds 65536 rows: more rows continue on further sheets, each
//    starting with the title row again.
//  - The footer row, when there is one, follows the last row; its numbers of
//    numeric columns are numbers.
// Throws ExportError (Reason::TooManyColumns above 256 columns).
void writeXlsWorkbook(const TableSource& table, QIODevice& out, const ExportOptions& options);

// Excel's serial day number (1900 system) of a date-time: days since
// 30 December 1899 plus the fraction of the day.
double excelSerialDate(const QDateTime& dt);

} // namespace kit
