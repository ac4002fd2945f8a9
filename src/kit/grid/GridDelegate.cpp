/*
 * Lets Qt fill each cell's style option first, then passes it to the grid, which can override the
 * result.
 */
#include "GridDelegate.h"
#include "DataGrid.h"

namespace kit {

GridDelegate::GridDelegate(DataGrid* grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{ }

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    m_grid->paintCellOption(index, *option);
}

} // namespace kit
