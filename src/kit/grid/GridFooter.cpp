/*
 * Paints the footer from the header's section positions and sizes, read afresh on each paint, so
 * it keeps no layout of its own. The texts come from the grid.
 */
#include "GridFooter.h"
#include "DataGrid.h"

#include <QHeaderView>
#include <QPainter>

namespace kit {

GridFooter::GridFooter(DataGrid* grid)
    : QWidget(grid)
    , m_grid(grid)
{
    // The background role shows only because the widget fills its own background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

int GridFooter::rowHeight() const
{
    return fontMetrics().height() + 6;
}

QSize GridFooter::sizeHint() const
{
    return {100, rowHeight()};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    // x of the grid's viewport inside this widget.
    const int origin = m_grid->viewport()->geometry().left() - geometry().left();
    QHeaderView* h = m_grid->horizontalHeader();
    for (GridColumn* c : m_grid->columns()) {
        const int logical = c->index();
        if (h->isSectionHidden(logical))
            continue;
        QRect r(origin + h->sectionViewportPosition(logical), 1, h->sectionSize(logical), height() - 1);
        p.setPen(palette().color(QPalette::Mid));
        // Drawn before the empty-text check, so columns without a footer text still get their
        // separator.
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        const QString text = m_grid->footerDisplayText(c);
        if (text.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::ButtonText));
        // Eliding on the left keeps a number's last digits. The 7 matches the margins of 3 and 4:
        // a section 80 wide leaves 73 for text.
        p.drawText(r.adjusted(3, 0, -4, 0), int(c->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideLeft, r.width() - 7));
    }
}

} // namespace kit
