/*
 * Draws a vertical header whose only mark is a sign on the data set's current row, its shape
 * chosen by the data set's state. The state is read at paint time and nothing about it is stored
 * here, so a new row or state shows only after a repaint.
 */
#include "GridIndicator.h"
#include "DataGrid.h"

#include <QPainter>
#include <QPainterPath>

namespace kit {

GridIndicator::GridIndicator(DataGrid* grid)
    : QHeaderView(Qt::Vertical, grid)
    , m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setHighlightSections(false);
}

QSize GridIndicator::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setWidth(fontMetrics().height() + 4);
    return s;
}

void GridIndicator::updateGeometries()
{
    // The base layout runs only when the size differs from the one last laid out; repeated calls
    // at the same size do nothing.
    if (size() == m_laidOut)
        return;
    m_laidOut = size();
    QHeaderView::updateGeometries();
}

void GridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // Clears the section's text so that the style draws an empty header cell.
    opt.text.clear();
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();

    DataSet* ds = m_grid->dataSet();
    // recNo() counts from 1 and sections from 0, so record 1 is marked in section 0.
    if (!ds || !ds->isActive() || ds->recNo() - 1 != logicalIndex)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(palette().color(QPalette::WindowText));
    painter->setBrush(palette().color(QPalette::WindowText));
    const QPointF c = QRectF(rect).center();
    // Half the sign's height: a 20 by 30 cell gives 6, so the sign is 12 high and stays inside the
    // smaller side.
    const qreal h = qMin(rect.height(), rect.width()) * 0.3;
    switch (ds->state()) {
    case DataSetState::Edit:
        painter->drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
        painter->drawLine(QPointF(c.x() - h / 2, c.y() - h), QPointF(c.x() + h / 2, c.y() - h));
        painter->drawLine(QPointF(c.x() - h / 2, c.y() + h), QPointF(c.x() + h / 2, c.y() + h));
        break;
    case DataSetState::Insert:
        painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
        break;
    default: {
        QPainterPath p;
        p.moveTo(c.x() - h / 2, c.y() - h);
        p.lineTo(c.x() + h / 2 + 1, c.y());
        p.lineTo(c.x() - h / 2, c.y() + h);
        p.closeSubpath();
        painter->drawPath(p);
    }
    }
    painter->restore();
}

} // namespace kit
