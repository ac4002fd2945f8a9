#pragma once
#include <QHeaderView>

namespace kit {

class DataGrid;

// The narrow column left of the rows: a marker at the data set's current
// row, drawn as an arrow in browse state, an I-beam while editing and a star
// while inserting.
class GridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit GridIndicator(DataGrid* grid);
    QSize sizeHint() const override;
    // The base class lays out its (hidden) scroll bars again after every
    // reset of the rows; only a new size of the column moves them, and the
    // sections are of fixed height, so nothing else is to be done.
    void updateGeometries() override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DataGrid* m_grid;
    QSize m_laidOut; // the size last laid out for
};

} // namespace kit
