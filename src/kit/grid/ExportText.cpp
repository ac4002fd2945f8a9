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
    QTextStream s(&out);
    s.setEncoding(QStringConverter::Utf8);
    s.setGenerateByteOrderMark(true);
    const int cols = table.columnCount();
    auto line = [&](auto cell) {
        for (int c = 0; c < cols; ++c) {
            if (c)
                s << '\t';
            s << flat(cell(c));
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
