/*
 * Builds a table through chained calls and serves it cell by cell through the TableSource
 * interface. Columns have to be added before setAlignment() or text() can index them, and addRow()
 * grows values and texts in step, so one row number serves both lists. Once setGenerated() has set
 * a row count of zero or more, stored rows are ignored and values come from the callback.
 */
#include "MemoryTable.h"

#include <QDateTime>

namespace kit::test {

MemoryTable& MemoryTable::addColumn(const QString& title, FieldType type, int width)
{
    Column c;
    c.title = title;
    c.type = type;
    c.width = width;
    if (type == FieldType::Integer || type == FieldType::Float || type == FieldType::Decimal)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    m_columns << c;
    return *this;
}

MemoryTable& MemoryTable::setAlignment(int column, Qt::Alignment a)
{
    m_columns[column].alignment = a;
    return *this;
}

MemoryTable& MemoryTable::addRow(const QVariantList& values)
{
    // The empty list keeps m_texts as long as m_values, so text() can index it by row.
    return addRow(values, {});
}

MemoryTable& MemoryTable::addRow(const QVariantList& values, const QStringList& texts)
{
    m_values << values;
    m_texts << texts;
    return *this;
}

MemoryTable& MemoryTable::setFooter(const QStringList& texts)
{
    m_footer = texts;
    return *this;
}

MemoryTable& MemoryTable::setGenerated(int rows, std::function<QVariant(int, int)> make)
{
    m_generatedRows = rows;
    m_make = std::move(make);
    return *this;
}

QString MemoryTable::textOf(FieldType type, const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (type) {
    case FieldType::Decimal:
        return format::numberToText(v.toDouble(), 2);
    case FieldType::Float:
        return format::numberToText(v.toDouble());
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight counts as no time: 2005-03-01 00:00 shows the date alone.
        return dt.toString(dt.time() == QTime(0, 0) ? format::shortDateFormat()
                                                    : format::shortDateTimeFormat());
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("+") : QStringLiteral("-");
    case FieldType::String:
        break;
    }
    return v.toString();
}

int MemoryTable::rowCount() const
{
    return m_generatedRows >= 0 ? m_generatedRows : int(m_values.size());
}

QVariant MemoryTable::value(int row, int column) const
{
    if (m_generatedRows >= 0)
        return m_make(row, column);
    // A row shorter than the columns gives an invalid QVariant here, which textOf() turns into an
    // empty text.
    return m_values[row].value(column);
}

QString MemoryTable::text(int row, int column) const
{
    // A text given as empty still wins over the value.
    if (m_generatedRows < 0 && column < m_texts[row].size())
        return m_texts[row][column];
    return textOf(m_columns[column].type, value(row, column));
}

} // namespace kit::test
