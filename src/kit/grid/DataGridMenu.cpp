#include "DataGrid.h"
#include "DataGridModel.h"
#include "FilterRow.h"
#include "GridMenuHost.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

// The grid's context menu: what opens it and where; what it holds is the host's.

namespace kit {

void DataGrid::connectContextMenu()
{
    // A right click on a title opens the menu for that title's column (pos
    // is on the titles' viewport).
    m_filterRow->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_filterRow, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        GridColumn* c = column(m_filterRow->logicalIndexAt(pos));
        if (c && c != currentColumn()) {
            // The row and the selection stay.
            if (m_model->rowCount() > 0)
                selectionModel()->setCurrentIndex(
                    m_model->index(currentIndex().isValid() ? currentIndex().row() : 0, c->index()),
                    QItemSelectionModel::NoUpdate);
            else
                setCurrentColumn(c);
        }
        requestContextMenu(m_filterRow->viewport()->mapToGlobal(pos));
    });
}

bool DataGrid::contextMenuKey(const QKeyEvent* e) const
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return (e->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
        (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

void DataGrid::contextMenuEvent(QContextMenuEvent* e)
{
    if (e->reason() != QContextMenuEvent::Mouse) {
        requestContextMenu(currentCellMenuPos());
        e->accept();
        return;
    }
    // The clicked cell becomes the current one (the press has mostly made it
    // so already); a click inside the selection keeps the selection, which
    // the menu's export works on.
    const QModelIndex at = indexAt(e->pos());
    if (at.isValid() && at != currentIndex()) {
        if (selectionModel()->isSelected(at))
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        else
            setCurrentIndex(at);
    }
    requestContextMenu(viewport()->mapToGlobal(e->pos()));
    e->accept();
}

bool DataGrid::requestContextMenu(const QPoint& globalPos)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* host = dynamic_cast<GridMenuHost*>(w)) {
            host->showGridMenu(this, globalPos);
            return true;
        }
    return false;
}

QPoint DataGrid::currentCellMenuPos() const
{
    const QRect cell = visualRect(currentIndex());
    const QRect area = viewport()->rect();
    QPoint at = area.topLeft();
    if (cell.isValid() && area.intersects(cell))
        at = QPoint(qMax(cell.left(), 0) + 2, qMin(cell.bottom(), area.bottom()));
    return viewport()->mapToGlobal(at);
}

} // namespace kit
