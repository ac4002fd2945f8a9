#pragma once
#include <kit/grid/TableSource.h>

#include <QList>
#include <QVariant>
#include <functional>

namespace kit::test {

// A table held in memory for exporter and printer tests. Texts of cells are
// derived from the values the way the grid shows them (two decimals for
// decimals, the short date format), unless a text is given.
class MemoryTable : public TableSource {
public:
    struct Column {
        QString title;
        FieldType type = FieldType::String;
        int width = 100;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    MemoryTable& addColumn(const QString& title, FieldType type = FieldType::String, int width = 100);
    MemoryTable& setAlignment(int column, Qt::Alignment a);
    // One row of values; texts follow from them.
    MemoryTable& addRow(const QVariantList& values);
    // A row whose shown texts differ from the values.
    MemoryTable& addRow(const QVariantList& values, const QStringList& texts);
    MemoryTable& setFooter(const QStringList& texts);
    // Rows made on demand: the table claims `rows` rows and asks `make` for
    // each value (large tables without holding them).
    MemoryTable& setGenerated(int rows, std::function<QVariant(int row, int column)> make);

    static QString textOf(FieldType type, const QVariant& v);

    int columnCount() const override { return int(m_columns.size()); }
    QString title(int column) const override { return m_columns[column].title; }
    FieldType type(int column) const override { return m_columns[column].type; }
    Qt::Alignment alignment(int column) const override { return m_columns[column].alignment; }
    int width(int column) const override { return m_columns[column].width; }
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString text(int row, int column) const override;
    bool hasFooter() const override { return !m_footer.isEmpty(); }
    QString footerText(int column) const override { return m_footer.value(column); }

private:
    QList<Column> m_columns;
    QList<QVariantList> m_values;
    QList<QStringList> m_texts;
    QStringList m_footer;
    int m_generatedRows = -1;
    std::function<QVariant(int, int)> m_make;
};

} // namespace kit::test
