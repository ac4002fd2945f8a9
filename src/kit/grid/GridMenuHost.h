#pragma once
#include <QPoint>

namespace kit {

class DataGrid;

// What shows a grid's context menu: the nearest parent widget of the grid
// that is one. A grid asks it on a right click (on a cell or a title), on the
// Menu key and on Shift+F10; a grid without one shows no menu.
class GridMenuHost {
public:
    virtual ~GridMenuHost() = default;
    // globalPos: where the menu opens (the click, or under the current cell).
    virtual void showGridMenu(DataGrid* grid, const QPoint& globalPos) = 0;
};

} // namespace kit
