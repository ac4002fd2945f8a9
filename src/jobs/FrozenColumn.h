#pragma once
// One column of a grid that stays in view while the others scroll: a
// column of its own over the grid's left edge, on the grid's model and
// selection, shown while the grid is scrolled sideways.

#include <QTableView>

namespace kit {
class DataGrid;
} // namespace kit

class TFrozenColumn : public QTableView {
public:
    TFrozenColumn(kit::DataGrid* grid, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void columns();
    void place();

    kit::DataGrid* m_grid;
    int m_column;
};
