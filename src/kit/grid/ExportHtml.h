#pragma once
#include <QString>
class QIODevice;

namespace kit {
class TableSource;

// A UTF-8 HTML document with one <table>: titles in <th> (two-level titles
// give two title rows, equal neighbouring upper titles merged), numbers and
// right-aligned columns right-aligned, the footer in <tfoot>.
void writeHtmlTable(const TableSource& table, QIODevice& out, const QString& documentTitle = {});
// Text escaped for HTML; line breaks become <br>.
QString htmlText(const QString& text);
} // namespace kit
