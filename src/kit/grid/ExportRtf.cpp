/*
 * Builds an RTF document in a byte buffer and writes it out in pieces. One lambda makes the title,
 * data and footer rows, each starting with the same row definition of borders and cell edges. Cell
 * text goes through rtfText, which leaves only ASCII, so the buffer needs no further encoding.
 */
#include "ExportRtf.h"

#include "ExportSupport.h"

namespace kit {

QByteArray rtfText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            // The blank ends the control word and is not shown; without it, following letters
            // would be read as part of the word.
            out += "\\tab ";
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += "\\line ";
        } else if (c < 0x20) {
            // other control characters have no place in a document
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // \uN takes a signed 16-bit number; surrogate halves go one by one.
            out += "\\u";
            out += QByteArray::number(int(qint16(c)));
            out += '?';
        }
    }
    return out;
}

void writeRtfTable(const TableSource& table, QIODevice& out)
{
    using exportsupport::writeBytes;
    const int cols = table.columnCount();

    // Cell right edges in twips (screen pixels at 96 dpi).
    QByteArray rowStart = "\\trowd\\trgaph60\\trleft0";
    int edge = 0;
    for (int c = 0; c < cols; ++c) {
        // 1440 twips per inch / 96 pixels = 15. Edges add up: widths 100 and 60 give 1500 and
        // 2400. The minimum of 1 keeps them rising even for a zero width.
        edge += qMax(1, table.width(c)) * 15;
        rowStart += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                    "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx";
        rowStart += QByteArray::number(edge);
    }
    rowStart += '\n';

    QList<QByteArray> align;
    for (int c = 0; c < cols; ++c)
        align << (exportsupport::isRightAligned(table, c) ? QByteArray("\\qr ") : QByteArray("\\ql "));

    QByteArray buf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n\\f0\\fs20\n";
    auto row = [&](auto cell, bool bold) {
        buf += rowStart;
        for (int c = 0; c < cols; ++c) {
            buf += "\\pard\\intbl";
            buf += bold ? "\\ql\\b " : align[c];
            buf += rtfText(cell(c));
            buf += bold ? "\\b0\\cell\n" : "\\cell\n";
        }
        buf += "\\row\n";
        // Keeps memory bounded for long tables; what remains goes out with the closing brace.
        if (buf.size() > 64 * 1024) {
            writeBytes(out, buf);
            buf.clear();
        }
    };
    row([&](int c) { return exportTitleText(table.title(c)); }, true);
    for (int r = 0, n = table.rowCount(); r < n; ++r)
        row([&](int c) { return table.text(r, c); }, false);
    if (table.hasFooter())
        row([&](int c) { return table.footerText(c); }, false);
    buf += "\\pard\\par\n}\n";
    writeBytes(out, buf);
}

} // namespace kit
