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
    QTextStream s(&out);
    s.setEncoding(QStringConverter::Utf8);
    s.setGenerateByteOrderMark(true);
    const int cols = table.columnCount();
    auto line = [&](auto cell) {
        for (int c = 0; c < cols; ++c) {
            if (c)
                s << ',';
            s << csvField(cell(c));
        }
        s << "\r\n";
    };
    line([&](int c) { return exportTitleText(table.title(c)); });
    for (int r = 0, n = table.rowCount(); r < n; ++r)
        line([&](int c) { return table.text(r, c); });
    if (table.hasFooter())
        line([&](int c) { return table.footerText(c); });
    s.flush();
    exportsupport::checkStream(s, out);
}

} // namespace kit
