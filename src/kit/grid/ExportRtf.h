#pragma once
#include <QString>
class QIODevice;

namespace kit {
class TableSource;

// A Rich Text document holding one table (bold title row, cell widths in
// proportion to the grid's columns). Non-ASCII characters are written as
// \uN? so any reader keeps Cyrillic; braces and backslashes are escaped.
void writeRtfTable(const TableSource& table, QIODevice& out);
// Text escaped for RTF (ASCII only).
QByteArray rtfText(const QString& text);
} // namespace kit
