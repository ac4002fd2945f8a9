/*
 * Lays a second table view over the grid that shares its model and selection but shows a single
 * column. Signals from the grid's header, scroll bars and model, and resizes of its viewport
 * caught by the event filter, lead to place() or columns(). columns() hides the other columns and
 * ends in place(), which decides whether the overlay shows and where. The grid needs its model
 * before the constructor runs, since it is taken there once.
 */
#include "jobs/FrozenColumn.h"

#include <kit/grid/DataGrid.h>

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

TFrozenColumn::TFrozenColumn(kit::DataGrid* grid, int column)
    : QTableView(grid)
    , m_grid(grid)
    , m_column(column)
{
    setObjectName(grid->objectName() + QStringLiteral("Frozen"));
    setModel(grid->model());
    // Must follow setModel, which gives the view a selection model of its own.
    setSelectionModel(grid->selectionModel());
    setSelectionBehavior(grid->selectionBehavior());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(grid->verticalScrollMode());
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // The two bars drive each other; this settles because a bar signals only when its value
    // changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(), &QScrollBar::setValue);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { place(); });
    connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { place(); });
    connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { columns(); });
    connect(grid->model(), &QAbstractItemModel::columnsInserted, this, [this] { columns(); });
    grid->viewport()->installEventFilter(this);
    hide();
    columns();
}

bool TFrozenColumn::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the grid is taken down its viewport still
    // sends events, and the grid must not be asked for anything then.
    if (event->type() == QEvent::Resize && watched == m_grid->viewport())
        place();
    return QTableView::eventFilter(watched, event);
}

void TFrozenColumn::columns()
{
    for (int c = 0; c < model()->columnCount(); ++c)
        setColumnHidden(c, c != m_column);
    verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    place();
}

void TFrozenColumn::place()
{
    if (m_grid->horizontalScrollBar()->value() == 0 || m_grid->isColumnHidden(m_column)) {
        hide();
        return;
    }
    QHeaderView* titles = m_grid->horizontalHeader();
    const int width = m_grid->columnWidth(m_column);
    const QRect rows = m_grid->viewport()->geometry();
    horizontalHeader()->setFixedHeight(titles->height());
    setColumnWidth(m_column, width);
    // The grid is the parent, so its coordinates serve as they are. With titles 24 high and rows
    // 300 high the overlay is 324 high.
    setGeometry(rows.x(), titles->geometry().y(), width, titles->height() + rows.height());
    // Set after the geometry, as the scroll range depends on the height.
    verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    show();
    raise();
}
