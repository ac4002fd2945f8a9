/*
 * The constructor only hands its parent on to the kit's grid.
 */
#include "BaseGrid.h"

TBaseGrid::TBaseGrid(QWidget* parent)
    : kit::DataGrid(parent)
{ }
