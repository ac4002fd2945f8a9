/*
 * Supplies the comma and the quoting rule, and leaves the row loop, encoding and error check to
 * writeDelimited.
 */
#include "ExportCsv.h"

#include "ExportSupport.h"

namespace kit {

QString csvField(const QString& text)
{
    bool quote = false;
    for (QChar c : text)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    // Plain text is returned as it is, so an empty field stays empty rather than becoming a pair
    // of quotes.
    if (!quote)
        return text;
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

void writeCsvTable(const TableSource& table, QIODevice& out)
{
    exportsupport::writeDelimited(table, out, QChar(u','), [](const QString& t) { return csvField(t); });
}

} // namespace kit
