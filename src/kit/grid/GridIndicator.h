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

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DataGrid* m_grid;
};

} // namespace kit
