#pragma once
#include <QStyledItemDelegate>

namespace kit {

class DataGrid;

// Paints a DataGrid's cells, letting the grid's draw-cell callback change
// the look of each one.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid* grid);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DataGrid* m_grid;
};

} // namespace kit
