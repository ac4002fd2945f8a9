#pragma once
class QIODevice;

namespace kit {
class TableSource;

// Plain text: a line of titles, then one line per row, cells separated by a
// tab; CRLF line ends; UTF-8 with a byte order mark. Tabs and line breaks
// inside a cell become blanks, since they would break the table's shape.
void writeTextTable(const TableSource& table, QIODevice& out);
} // namespace kit
