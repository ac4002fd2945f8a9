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

} // namespace kit::exportsupport
