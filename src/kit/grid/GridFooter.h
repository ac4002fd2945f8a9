#pragma once
#include <QWidget>

namespace kit {

class DataGrid;

// The footer row under a DataGrid's rows: per column a sum over the data set
// or a fixed text, kept under its column while the grid scrolls.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DataGrid* grid);
    int rowHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DataGrid* m_grid;
};

} // namespace kit
