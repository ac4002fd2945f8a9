/*
 * Answers a table's questions by turning positions within the selection into data set rows and
 * field indexes at the moment of asking, so later edits to the data show through. Positions out of
 * range get neutral defaults instead of an error. The grid is watched by a QPointer, and cells and
 * footer come back empty once it is gone; the columns are not owned.
 */
#include "GridSelection.h"
#include "DataGrid.h"
#include "GridColumn.h"

namespace kit {

GridSelection::GridSelection(const DataGrid* grid, QList<int> rows, QList<GridColumn*> columns)
    : m_grid(grid)
    , m_rows(std::move(rows))
    , m_columns(std::move(columns))
{ }

int GridSelection::fieldIndex(int column) const
{
    // -1 stands for no cell to read: the grid is gone, the position is out of range or the column
    // has no field. value() and text() rely on this check before they use m_grid.
    if (!m_grid || column < 0 || column >= m_columns.size())
        return -1;
    Field* f = m_columns[column]->field();
    return f ? f->index() : -1;
}

QString GridSelection::title(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column]->title() : QString();
}

FieldType GridSelection::type(int column) const
{
    Field* f = column >= 0 && column < m_columns.size() ? m_columns[column]->field() : nullptr;
    return f ? f->dataType() : FieldType::String;
}

Qt::Alignment GridSelection::alignment(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column]->alignment()
                                                    : TableSource::alignment(column);
}

int GridSelection::width(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column]->width() : 100;
}

QVariant GridSelection::value(int row, int column) const
{
    const int fi = fieldIndex(column);
    if (fi < 0 || row < 0 || row >= m_rows.size())
        return {};
    // With m_rows {4, 7}, row 1 reads data set row 7.
    return m_grid->dataSet()->valueAt(m_rows[row], fi);
}

QString GridSelection::text(int row, int column) const
{
    const int fi = fieldIndex(column);
    if (fi < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_grid->dataSet()->displayTextAt(m_rows[row], fi);
}

bool GridSelection::hasFooter() const
{
    return m_grid && m_grid->footerVisible() && !m_columns.isEmpty();
}

QString GridSelection::footerText(int column) const
{
    // hasFooter() comes first because it also makes sure that the grid still exists.
    if (!hasFooter() || column < 0 || column >= m_columns.size())
        return {};
    return m_grid->footerValue(m_columns[column]);
}

} // namespace kit
