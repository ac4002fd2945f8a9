/*
 * Draws the grid's column titles, in one or two levels with sort markers, and keeps a strip of
 * filter cells below them. syncCells() makes the number of cells match the grid's columns, and
 * adjustPositions() lays each cell under its section; resizing, moving and recounting sections
 * lead back to these two. Cell i belongs to logical column i wherever that column is shown. The
 * heights for titles and cells come from titleHeight() and filterHeight(), on which the size hint,
 * the viewport margin and the cell positions all rely.
 */
#include "FilterRow.h"
#include "DataGrid.h"
#include "FilterCell.h"
#include "GridColumn.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>

namespace kit {

FilterRow::FilterRow(DataGrid* grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QHeaderView::sectionResized, this, &FilterRow::adjustPositions);
    connect(this, &QHeaderView::sectionMoved, this, &FilterRow::adjustPositions);
    connect(this, &QHeaderView::sectionCountChanged, this, &FilterRow::syncCells);
}

void FilterRow::setFilterVisible(bool visible)
{
    if (m_filterVisible == visible)
        return;
    m_filterVisible = visible;
    syncCells();
    // The first call makes or removes the room below the titles and places the cells;
    // updateGeometry() announces that the size hint has changed.
    updateGeometries();
    updateGeometry();
}

FilterCell* FilterRow::cell(int column) const
{
    return column >= 0 && column < m_cells.size() ? m_cells[column] : nullptr;
}

int FilterRow::filterHeight() const
{
    if (!m_filterVisible)
        return 0;
    return fontMetrics().height() + 8;
}

bool FilterRow::twoLevels() const
{
    // One visible title with a '|' is enough to give the whole header two lines.
    for (GridColumn* c : m_grid->columns())
        if (c->isVisible() && c->title().contains('|'))
            return true;
    return false;
}

int FilterRow::titleHeight() const
{
    // With a font 16 pixels high, one line takes 22 and two take 44; the filter strip adds 24, so
    // a two-level header with filters is 68 high.
    const int line = fontMetrics().height() + 6;
    return twoLevels() ? 2 * line : line;
}

QSize FilterRow::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(titleHeight() + filterHeight());
    return s;
}

void FilterRow::syncCells()
{
    const int n = m_grid->columnCount();
    // Cells leave from the end, so the remaining ones keep their index and with it their column.
    // The connections are cut at once because the cell lives on until the event loop deletes it,
    // and a timer still running in it must not report a column that is gone.
    while (m_cells.size() > n) {
        FilterCell* gone = m_cells.takeLast();
        gone->hide();
        gone->disconnect(this);
        gone->disconnect(m_grid);
        gone->deleteLater(); // it may be the cell whose key started this
    }
    while (m_cells.size() < n) {
        auto* cell = new FilterCell(int(m_cells.size()), this);
        cell->setObjectName(QStringLiteral("filterCell%1").arg(m_cells.size()));
        connect(cell, &FilterCell::committed, m_grid, &DataGrid::filterCellCommitted);
        connect(cell, &FilterCell::listRequested, m_grid, &DataGrid::filterValueListRequested);
        connect(cell, &FilterCell::tabPressed, this, &FilterRow::focusNextCell);
        m_cells << cell;
    }
    adjustPositions();
}

void FilterRow::reset()
{
    // The base class would find the sections where they are, but only after
    // laying out the titles and the cells again on the next look at them.
    // A screen reader is told of every reset.
    if (m_keepOnReset && count() == m_grid->columnCount() && !QAccessible::isActive())
        return;
    QHeaderView::reset();
}

void FilterRow::updateGeometries()
{
    // The margin keeps the base class from painting titles where the cells lie. The cells are
    // children of the header and not of its viewport, so they can stand in the margin, and as the
    // left margin is 0 the sections' viewport positions fit them unchanged.
    setViewportMargins(0, 0, 0, filterHeight());
    QHeaderView::updateGeometries();
    adjustPositions();
}

void FilterRow::adjustPositions()
{
    const int top = titleHeight();
    const int h = filterHeight();
    for (int i = 0; i < m_cells.size(); ++i) {
        FilterCell* c = m_cells[i];
        // The cells follow the grid's column count, which can differ for a moment from the number
        // of sections here; a cell without a section is hidden until they agree.
        if (!m_filterVisible || i >= count() || isSectionHidden(i) || !c->isOffered()) {
            c->hide();
            continue;
        }
        c->setGeometry(sectionViewportPosition(i), top, sectionSize(i), h);
        c->show();
    }
}

void FilterRow::focusNextCell(int column, bool backwards)
{
    // The walk goes by position on screen, not by column number: with the columns shown as 2, 0,
    // 1, Tab in column 2 leads to column 0. There is no wrapping; past either end the focus stays
    // where it is.
    const int from = visualIndex(column);
    const int step = backwards ? -1 : 1;
    for (int v = from + step; v >= 0 && v < count(); v += step) {
        int logical = logicalIndex(v);
        if (!isSectionHidden(logical) && cell(logical)) {
            // Scrolling comes first, so that the cell is in view when it gets the focus. Without a
            // current row, row() is -1 and row 0 is used.
            m_grid->scrollTo(m_grid->model()->index(qMax(0, m_grid->currentIndex().row()), logical));
            cell(logical)->setFocus(Qt::TabFocusReason);
            cell(logical)->selectAll();
            return;
        }
    }
}

bool FilterRow::titleFits(int logicalIndex) const
{
    GridColumn* col = m_grid->column(logicalIndex);
    // A column that does not exist or is hidden has no title that could be cut off, so it counts
    // as fitting.
    if (!col || isSectionHidden(logicalIndex))
        return true;
    // As paintSection lays the texts out: 3 pixels on either side.
    const QFontMetrics bottom(col->titleFont().value_or(font()));
    // The lower title is measured in the column's own font and the upper one in the header's, as
    // they are painted. A section 80 pixels wide leaves 74 for the text.
    if (bottom.horizontalAdvance(col->titleBottom()) > sectionSize(logicalIndex) - 6)
        return false;
    const QString top = col->titleTop();
    if (top.isEmpty())
        return true;
    // The upper title spans the neighbours with the same one.
    int span = 0;
    for (int v = 0; v < count(); ++v) {
        const int l = this->logicalIndex(v);
        if (!isSectionHidden(l) && m_grid->column(l) && m_grid->column(l)->titleTop() == top)
            span += sectionSize(l);
    }
    return fontMetrics().horizontalAdvance(top) <= span - 6;
}

void FilterRow::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    GridColumn* col = m_grid->column(logicalIndex);
    if (!col)
        return;
    painter->save();
    painter->setClipRect(rect);
    const QString top = col->titleTop();
    // A column without an upper title uses the full height for its only one, even when the
    // neighbours have two levels.
    const bool split = !top.isEmpty();
    const int line = rect.height() / 2;

    // bg: the piece of header this section paints; textRect: where the text
    // sits (wider than bg for a shared upper title, the neighbours paint the rest).
    auto drawPart = [&](const QRect& bg, const QRect& textRect, const QString& text, QFont font,
                        const QColor& color) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = bg;
        opt.section = logicalIndex;
        // The style draws only the header's background and frame; the text is drawn below instead,
        // since it has a font, a colour and possibly a width of its own.
        opt.text.clear();
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        // This replaces the clip of the whole section. The full shared title is drawn by every
        // section under it, each showing only the stretch that falls into its own piece, and
        // together they make up one text.
        painter->setClipRect(bg);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(textRect.adjusted(3, 0, -3, 0), Qt::AlignCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width() - 6));
    };

    QRect bottom = rect;
    if (split) {
        // The upper title spans every neighbour (on screen) with the same one.
        int vFirst = visualIndex(logicalIndex), vLast = vFirst;
        auto sameTop = [&](int v) {
            int l = this->logicalIndex(v);
            return l >= 0 && !isSectionHidden(l) && m_grid->column(l) && m_grid->column(l)->titleTop() == top;
        };
        // The run is followed in the order on screen, so dragging a foreign column into a group
        // splits its title into two.
        while (vFirst > 0 && sameTop(vFirst - 1))
            --vFirst;
        while (vLast + 1 < count() && sameTop(vLast + 1))
            ++vLast;
        int x1 = sectionViewportPosition(this->logicalIndex(vFirst));
        int l2 = this->logicalIndex(vLast);
        int x2 = sectionViewportPosition(l2) + sectionSize(l2);
        // Three neighbours 60 pixels wide from x = 100 give a span from 100 to 280. The middle one
        // paints only 160 to 220 but centres the text in all 180, so the pieces meet.
        QRect span(x1, rect.top(), x2 - x1, line);
        drawPart(QRect(rect.left(), rect.top(), rect.width(), line), span, top, font(),
                 palette().color(QPalette::ButtonText));
        // The lower part takes what is left, including the odd pixel: a height of 45 is split into
        // 22 and 23.
        bottom = QRect(rect.left(), rect.top() + line, rect.width(), rect.height() - line);
    }
    QFont f = col->titleFont().value_or(font());
    drawPart(bottom, bottom, col->titleBottom(), f,
             col->titleColor().value_or(palette().color(QPalette::ButtonText)));

    if (col->sortMarker() != SortMarker::None) {
        // With a font 16 pixels high s is 5: the triangle is 10 wide and ends 3 pixels before the
        // right edge. The clip left by the last drawPart() is the lower title, so the marker
        // cannot spill into the upper one.
        const int s = qMax(4, fontMetrics().height() / 3);
        QPoint c(bottom.right() - s - 3, bottom.center().y());
        QPolygon tri;
        if (col->sortMarker() == SortMarker::Down)
            tri << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2)
                << QPoint(c.x(), c.y() + s / 2);
        else
            tri << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2)
                << QPoint(c.x(), c.y() - s / 2);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(palette().color(QPalette::Mid));
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(tri);
        // The position in the sort order is shown only when several columns are sorted; with one
        // it would say nothing.
        if (m_grid->sortMarkedColumns().size() > 1) {
            QFont small = font();
            // A font whose size was set in pixels reports -1 as its point size and gets 6 here.
            small.setPointSizeF(qMax(6.0, small.pointSizeF() * 0.75));
            painter->setFont(small);
            painter->setPen(palette().color(QPalette::ButtonText));
            // The number is right-aligned in a box 12 pixels wide that ends 2 pixels before the
            // triangle.
            painter->drawText(QRect(c.x() - s - 14, bottom.top(), 12, bottom.height()),
                              Qt::AlignRight | Qt::AlignVCenter, QString::number(col->sortIndex()));
        }
    }
    painter->restore();
}

} // namespace kit
