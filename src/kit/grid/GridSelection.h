#pragma once
#include "TableSource.h"

#include <QList>
#include <QPointer>

namespace kit {

class DataGrid;
class GridColumn;

// A TableSource over chosen rows and columns of a DataGrid, read from its
// data set when asked (no copy of the cells).
class GridSelection : public TableSource {
public:
    // rows: 0-based rows of the data set; columns: in the order to show.
    GridSelection(const DataGrid* grid, QList<int> rows, QList<GridColumn*> columns);

    int columnCount() const override { return int(m_columns.size()); }
    QString title(int column) const override;
    FieldType type(int column) const override;
    Qt::Alignment alignment(int column) const override;
    int width(int column) const override;
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override;
    QString text(int row, int column) const override;
    bool hasFooter() const override;
    QString footerText(int column) const override;

    QList<int> rows() const { return m_rows; }

private:
    int fieldIndex(int column) const;
    QPointer<const DataGrid> m_grid;
    QList<int> m_rows;
    QList<GridColumn*> m_columns;
};

} // namespace kit
