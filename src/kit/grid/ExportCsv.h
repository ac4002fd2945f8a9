#pragma once
#include <QString>
class QIODevice;

namespace kit {
class TableSource;

// Comma separated values (RFC 4180): a title row, then the rows; a field
// holding a comma, quote, CR or LF is quoted, quotes doubled; CRLF line ends;
// UTF-8 with a byte order mark so spreadsheet programs read Cyrillic.
void writeCsvTable(const TableSource& table, QIODevice& out);
// One field as written.
QString csvField(const QString& text);
} // namespace kit
