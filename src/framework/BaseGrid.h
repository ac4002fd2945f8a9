#pragma once
#include <kit/grid/DataGrid.h>

// The class of the base form's main grid (gridPasport). All its behaviour
// comes from the form's handlers; it adds nothing to the kit's grid.
class TBaseGrid : public kit::DataGrid {
    Q_OBJECT
public:
    explicit TBaseGrid(QWidget* parent = nullptr);
};
