#pragma once
// Small pieces the exporters share; not part of the kit's interface.
#include "ExportTable.h"
#include "TableSource.h"

#include <QIODevice>
#include <QTextStream>

namespace kit::exportsupport {

inline bool isNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Decimal;
}

inline bool isRightAligned(const TableSource& table, int column)
{
    return (table.alignment(column) & Qt::AlignRight) || isNumeric(table.type(column));
}

// A "|" splits a title into the upper title, shared by neighbours that have
// the same one, and the column's own lower title ("Money|Dollar").
struct TitleParts {
    QString top;
    QString bottom;
    bool twoLevel = false;
};

inline TitleParts splitTitle(const QString& title)
{
    const int bar = title.indexOf(u'|');
    if (bar < 0)
        return {title, {}, false};
    QString bottom = title.mid(bar + 1);
    bottom.replace(u'|', u' ');
    return {title.left(bar), bottom, true};
}

inline void checkStream(const QTextStream& stream, const QIODevice& out)
{
    if (stream.status() != QTextStream::Ok)
        throw ExportError(out.errorString());
}

inline void writeBytes(QIODevice& out, const QByteArray& bytes)
{
    if (out.write(bytes) != bytes.size())
        throw ExportError(out.errorString());
}

// Titles, rows and footer as lines of cells joined by a separator, CRLF line
// ends, UTF-8 with a byte order mark; `cell` makes a value safe for the format.
template<class CellText>
void writeDelimited(const TableSource& table, QIODevice& out, QChar separator, CellText cell)
{
    QTextStream s(&out);
    s.setEncoding(QStringConverter::Utf8);
    s.setGenerateByteOrderMark(true);
    const int cols = table.columnCount();
    auto line = [&](auto text) {
        for (int c = 0; c < cols; ++c) {
            if (c)
                s << separator;
            s << cell(text(c));
        }
        s << "\r\n";
    };
    line([&](int c) { return exportTitleText(table.title(c)); });
    for (int r = 0, n = table.rowCount(); r < n; ++r)
        line([&](int c) { return table.text(r, c); });
    if (table.hasFooter())
        line([&](int c) { return table.footerText(c); });
    s.flush();
    checkStream(s, out);
}

} // namespace kit::exportsupport
