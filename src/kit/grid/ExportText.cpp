/*
 * Writes tab-separated text through the shared delimited writer, turning each tab, CR or LF into
 * one blank (CRLF gives two).
 */
#include "ExportText.h"

#include "ExportSupport.h"

namespace kit {

namespace {
QString flat(QString s)
{
    for (QChar& c : s)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return s;
}
} // namespace

void writeTextTable(const TableSource& table, QIODevice& out)
{
    exportsupport::writeDelimited(table, out, QChar(u'\t'), [](const QString& t) { return flat(t); });
}

} // namespace kit
