/*
 * Writes a table as a complete HTML page, streaming it row by row to the device. The titles are
 * split up front, because one two-level title anywhere gives the whole head a second row and
 * changes how the other titles are written. Titles, cells and footer texts all pass through the
 * same escaping.
 */
#include "ExportHtml.h"

#include "ExportSupport.h"

namespace kit {

// Works on UTF-16 units; those without a case, surrogate halves included, are copied unchanged. CR
// LF, a lone CR and a lone LF each give one line break, so "a\r\nb" becomes "a<br>b".
QString htmlText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QLatin1String("<br>");
            break;
        case '\n':
            out += QLatin1String("<br>");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void writeHtmlTable(const TableSource& table, QIODevice& out, const QString& documentTitle)
{
    using exportsupport::isRightAligned;
    using exportsupport::splitTitle;
    using exportsupport::TitleParts;
    QTextStream s(&out);
    s.setEncoding(QStringConverter::Utf8);
    const int cols = table.columnCount();

    s << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << htmlText(documentTitle)
      << "</title>\n"
      // Tabs and runs of blanks in cells are data: keep them.
      << "<style>td, th { white-space: pre-wrap; }</style>\n</head>\n<body>\n"
      << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead>\n";

    QList<TitleParts> titles;
    bool twoLevel = false;
    for (int c = 0; c < cols; ++c) {
        titles << splitTitle(table.title(c));
        twoLevel = twoLevel || titles.last().twoLevel;
    }
    s << "<tr>";
    // The step depends on the title: one column for a plain title, the whole span for a group. A
    // plain title reaches down through both head rows when there are two.
    for (int c = 0; c < cols;) {
        const TitleParts& t = titles[c];
        if (!t.twoLevel) {
            s << (twoLevel ? "<th rowspan=\"2\">" : "<th>") << htmlText(t.top) << "</th>";
            ++c;
            continue;
        }
        int span = 1;
        // Only neighbouring columns with the same top text merge. Tops A, A, B, A give a span of
        // 2, then B, then a separate A.
        while (c + span < cols && titles[c + span].twoLevel && titles[c + span].top == t.top)
            ++span;
        if (span > 1)
            s << "<th colspan=\"" << span << "\">";
        else
            s << "<th>";
        s << htmlText(t.top) << "</th>";
        c += span;
    }
    s << "</tr>\n";
    if (twoLevel) {
        s << "<tr>";
        // Columns with a plain title are skipped here, since their rowspan already fills this row;
        // a cell for them would shift the following ones to the right.
        for (const TitleParts& t : titles)
            if (t.twoLevel)
                s << "<th>" << htmlText(t.bottom) << "</th>";
        s << "</tr>\n";
    }
    s << "</thead>\n";

    // The alignment is worked out once per column and shared by body and footer.
    QList<QByteArray> openCell;
    for (int c = 0; c < cols; ++c)
        openCell << (isRightAligned(table, c) ? QByteArray("<td align=\"right\">") : QByteArray("<td>"));

    s << "<tbody>\n";
    for (int r = 0, n = table.rowCount(); r < n; ++r) {
        s << "<tr>";
        for (int c = 0; c < cols; ++c)
            s << openCell[c] << htmlText(table.text(r, c)) << "</td>";
        s << "</tr>\n";
    }
    s << "</tbody>\n";
    if (table.hasFooter()) {
        s << "<tfoot>\n<tr>";
        for (int c = 0; c < cols; ++c)
            s << openCell[c] << htmlText(table.footerText(c)) << "</td>";
        s << "</tr>\n</tfoot>\n";
    }
    s << "</table>\n</body>\n</html>\n";
    // The stream buffers its text, so it must reach the device before the check can see a failed
    // write.
    s.flush();
    exportsupport::checkStream(s, out);
}

} // namespace kit
