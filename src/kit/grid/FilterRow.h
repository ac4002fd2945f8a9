#pragma once
#include <QHeaderView>
#include <QList>

namespace kit {

class DataGrid;
class FilterCell;

// The column titles of a DataGrid with the filter row under them: two-level
// titles ("Money|Dollar") drawn with the upper part shared by neighbouring
// columns, sort markers with their sort index, and one filter cell per
// column kept under its title on every resize, move and scroll.
class FilterRow : public QHeaderView {
    Q_OBJECT
public:
    explicit FilterRow(DataGrid* grid);

    bool filterVisible() const { return m_filterVisible; }
    void setFilterVisible(bool visible);
    FilterCell* cell(int column) const;
    int cellCount() const { return int(m_cells.size()); }
    // Makes one cell per column of the grid (keeping the texts of the cells
    // that stay) and places them.
    void syncCells();
    void adjustPositions();
    int titleHeight() const;
    // Whether the column's title shows whole (not cut short) in its section.
    bool titleFits(int logicalIndex) const;
    int filterHeight() const;

    QSize sizeHint() const override;
    void updateGeometries() override;
    // Set by the grid's model while only its rows are reset: the sections,
    // their widths and the filter cells stay as they are.
    void setKeepOnReset(bool keep) { m_keepOnReset = keep; }
    void reset() override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void focusNextCell(int column, bool backwards);
    bool twoLevels() const;
    DataGrid* m_grid;
    QList<FilterCell*> m_cells;
    bool m_filterVisible = false;
    bool m_keepOnReset = false;
};

} // namespace kit
