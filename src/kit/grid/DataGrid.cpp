/*
 * Shows the rows of a DataSet in a table with filter cells in the header, a row indicator and a
 * footer of sums, and keeps the cell cursor and the data set's current record in step. Signals of
 * the DataSource reset the model, move the cursor or repaint; a move by the user goes the other
 * way, through currentChanged to setRecNo. m_syncing is raised while the grid moves its own
 * cursor, so that such a move is not sent back to the data set. Filter texts are parsed per column
 * and joined into one condition, which can be written into the data set's SQL.
 */
#include "DataGrid.h"
#include "DataGridModel.h"
#include "FilterCell.h"
#include "FilterCondition.h"
#include "FilterRow.h"
#include "GridDelegate.h"
#include "GridFooter.h"
#include "GridIndicator.h"
#include "GridSelection.h"
#include "SqlRewrite.h"

#include <kit/data/DataSource.h>
#include <kit/data/KitTexts.h>
#include <kit/data/Money.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace kit {

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
{
    m_model = new DataGridModel(this);
    m_filterRow = new FilterRow(this);
    m_indicator = new GridIndicator(this);
    setHorizontalHeader(m_filterRow);
    setVerticalHeader(m_indicator);
    setModel(m_model);
    // The view does not take ownership of a delegate; the parent passed here is what frees it.
    setItemDelegate(new GridDelegate(this));
    m_footer = new GridFooter(this);
    m_footer->hide();
    // A bar that runs without an end while the rows of a list come in.
    auto* mark = new QProgressBar(this);
    mark->setObjectName(QStringLiteral("readingMark"));
    mark->setRange(0, 0);
    mark->setTextVisible(false);
    mark->setFocusPolicy(Qt::NoFocus);
    mark->hide();
    m_readingMark = mark;

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setTabKeyNavigation(true);
    m_indicator->setDefaultSectionSize(fontMetrics().height() + 6);

    // Titles click for the title events, not for selecting the column: a
    // column is selected with ctrl or shift held.
    disconnect(m_filterRow, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(m_filterRow, &QHeaderView::sectionEntered, this, nullptr);
    connect(m_filterRow, &QHeaderView::sectionPressed, this, &DataGrid::titleSectionPressed);
    connect(m_filterRow, &QHeaderView::sectionClicked, this, &DataGrid::titleSectionClicked);
    connect(m_filterRow, &QHeaderView::sectionResized, this, [this] { m_footer->update(); });
    connect(m_filterRow, &QHeaderView::sectionMoved, this, [this] { m_footer->update(); });
    connectContextMenu();
    // The filter cells and the footer are not part of the scrolled viewport, so they have to
    // follow each horizontal move by hand.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_filterRow->adjustPositions();
        m_footer->update();
    });
}

DataGrid::~DataGrid()
{
    // The source can outlive the grid. Cutting the connections here, while the members still
    // exist, keeps a late signal from reaching a grid that is half destroyed.
    for (auto& c : m_sourceConns)
        disconnect(c);
}

// --- data --------------------------------------------------------------------

void DataGrid::setDataSource(DataSource* source)
{
    if (m_source == source)
        return;
    for (auto& c : m_sourceConns)
        disconnect(c);
    m_sourceConns.clear();
    m_source = source;
    if (source) {
        m_sourceConns << connect(source, &DataSource::dataReset, this, &DataGrid::onReset)
                      << connect(source, &DataSource::rowsAppended, this, &DataGrid::onRowsAppended)
                      << connect(source, &DataSource::activeChanged, this, &DataGrid::onActiveChanged)
                      << connect(source, &DataSource::dataSetChanged, this, &DataGrid::onActiveChanged)
                      << connect(source, &DataSource::rowChanged, this, &DataGrid::onRowChanged)
                      << connect(source, &DataSource::scrolled, this, &DataGrid::onScrolled)
                      << connect(source, &DataSource::stateChanged, this, &DataGrid::onStateChanged)
                      << connect(source, &QObject::destroyed, this, [this] { onActiveChanged(); });
    }
    // Runs for a null source too: automatic columns are then dropped, since only a data set that
    // is present but closed keeps them, and the model is reset to show nothing.
    onActiveChanged();
}

DataSet* DataGrid::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataGrid::onActiveChanged()
{
    // The columns have to be settled before the reset, because resetView lays the header out from
    // m_columns.
    if (m_autoColumns)
        rebuildAutoColumns();
    resetView(false);
}

void DataGrid::onReset()
{
    resetView(true);
}

void DataGrid::onRowsAppended()
{
    // Rows that come in are added to the model without a reset, so the cell cursor and the column
    // layout stay as they are. The reading mark is looked at again with each batch, which is how
    // it disappears once isReading turns false.
    m_model->rowsAppended();
    updateReadingMark();
    invalidateFooter();
    m_footer->update();
}

void DataGrid::updateReadingMark()
{
    if (!m_readingMark)
        return; // being made
    DataSet* ds = dataSet();
    const bool reading = ds && ds->isActive() && ds->isReading();
    if (reading) {
        const QString text = kitText(KitText::ReadingRows);
        m_readingMark->setToolTip(text);
        m_readingMark->setAccessibleName(text);
        // In the lower right corner of the rows, clear of the scroll bar.
        const QRect vp = viewport()->geometry();
        // A third of the rows' width, but no more than 160 pixels: a viewport of 300 gives 100,
        // one of 900 gives 160. The height is half a text line and at least 8.
        const QSize size(qMin(vp.width() / 3, 160), qMax(8, fontMetrics().height() / 2));
        m_readingMark->setGeometry(vp.right() - size.width() - 4, vp.bottom() - size.height() - 4,
                                   size.width(), size.height());
        m_readingMark->raise();
        viewport()->setCursor(Qt::BusyCursor);
    } else if (m_readingMark->isVisible()) {
        // Only a bar that was showing gives the cursor back, so a call with no reading going on
        // leaves a cursor set elsewhere alone.
        viewport()->unsetCursor();
    }
    m_readingMark->setVisible(reading);
}

// Brings the view in line with the data set after its rows or columns changed. With rowsOnly the
// model is asked for the lighter resetRows; if that reports the columns as kept, the geometry is
// not applied again and the header's present widths stay. Otherwise the columns are laid out anew
// from the GridColumn objects. The cursor, lost in the reset, is then taken from the data set's
// record number.
void DataGrid::resetView(bool rowsOnly)
{
    // A counter, not a flag: currentChanged and syncCurrentFromDataSet raise it as well and can
    // run nested inside one another, so the inner one must not end the outer one's protection.
    ++m_syncing;
    invalidateFooter();
    m_allSelected = false;
    bool columnsKept = false;
    if (rowsOnly)
        columnsKept = m_model->resetRows();
    else
        m_model->reset();
    if (!columnsKept) {
        // A grid on a hidden page may be bound to the shown page's rows (a
        // window's main source): its columns are laid out when it shows.
        if (layoutDeferred())
            m_layoutPending = true;
        else
            applyAllColumnGeometry();
    }
    --m_syncing;
    syncCurrentFromDataSet();
    m_footer->update();
    updateReadingMark();
}

void DataGrid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    if (!m_layoutPending)
        return;
    // Cleared before the work starts, because syncCurrentFromDataSet below sets it again if the
    // layout still has to wait.
    m_layoutPending = false;
    ++m_syncing;
    applyAllColumnGeometry();
    --m_syncing;
    syncCurrentFromDataSet();
}

void DataGrid::onRowChanged(int row)
{
    // The cached sums go before anything is repainted; a footer drawn in between would otherwise
    // show the sum with the old value of the row.
    invalidateFooter();
    m_model->rowChanged(row);
    m_indicator->viewport()->update();
    m_footer->update();
}

void DataGrid::onScrolled()
{
    syncCurrentFromDataSet();
}

void DataGrid::onStateChanged()
{
    m_indicator->viewport()->update();
}

void DataGrid::syncCurrentFromDataSet()
{
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || m_model->rowCount() == 0 || m_columns.empty())
        return;
    // Record numbers count from 1 and model rows from 0, so recNo 1 is row 0. A recNo of 0 gives
    // -1 and, like a record beyond the rows the model has, leaves the cursor where it is.
    const int row = ds->recNo() - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    int col = currentIndex().isValid() ? currentIndex().column() : m_lastColumn;
    // The column is kept if possible: that of the current cell, or m_lastColumn when a reset has
    // taken the current cell away. If that one is hidden or gone, the leftmost visible column on
    // screen is used, and with no visible column the cursor is not moved.
    if (col < 0 || col >= columnCount() || isColumnHidden(col)) {
        col = -1;
        for (GridColumn* c : columnsInPosition())
            if (c->isVisible()) {
                col = c->index();
                break;
            }
        if (col < 0)
            return;
    }
    if (currentIndex().row() != row || currentIndex().column() != col) {
        ++m_syncing;
        // NoUpdate moves the cell cursor alone; the rows the user has selected stay selected.
        selectionModel()->setCurrentIndex(m_model->index(row, col), QItemSelectionModel::NoUpdate);
        --m_syncing;
    }
    // The cursor itself has already been moved at this point, also on a hidden page. Only the
    // scrolling waits: showEvent calls this method again, which then finds the cursor in place and
    // goes straight on to scrollTo.
    if (layoutDeferred()) {
        m_layoutPending = true;
        return;
    }
    scrollTo(currentIndex());
    m_indicator->viewport()->update();
    viewport()->update();
}

// Carries a move of the cell cursor over to the data set and then sends the column events. The
// data set is moved only when m_syncing is zero, that is, when the move did not come from the grid
// itself. The counter is raised around setRecNo, so a cursor move that setRecNo sets off in turn
// does not call it a second time.
void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    m_indicator->viewport()->update();
    if (!m_syncing && current.isValid()) {
        DataSet* ds = dataSet();
        if (ds && ds->isActive() && ds->recNo() - 1 != current.row()) {
            ++m_syncing;
            // Leaving the row posts it; a post the data set refuses keeps the
            // grid on the row being edited.
            bool ok = runGuarded([&] { ds->setRecNo(current.row() + 1); });
            --m_syncing;
            // The record number is checked besides the result, as the data set may end on another
            // record without an error. The cursor goes back to the data set's record; that move
            // runs this method again, which settles the column events, hence the return.
            if (!ok || ds->recNo() - 1 != current.row()) {
                syncCurrentFromDataSet();
                return;
            }
        }
    }
    // Read anew instead of taken from the argument, because setRecNo above may have moved the
    // cursor in the meantime.
    const int col = currentIndex().isValid() ? currentIndex().column() : -1;
    // A reset of the rows takes the cell cursor away for a moment; that is
    // no leaving of the column.
    if (col < 0 && m_syncing)
        return;
    if (col != m_lastColumn) {
        // Both events send m_lastColumn, so the exit must come before the assignment and the entry
        // after it. A column whose index no longer exists gets no exit event.
        if (m_lastColumn >= 0 && m_lastColumn < columnCount())
            colExit();
        m_lastColumn = col;
        if (col >= 0)
            colEnter();
    }
}

// --- columns -----------------------------------------------------------------

GridColumn* DataGrid::addColumn(const QString& fieldName, const QString& title, int width)
{
    // Only a list that grew may wait for its batch: the model never looks
    // past the columns it was last given.
    const bool grew = !m_autoColumns;
    if (m_autoColumns) {
        // The first column added by hand replaces the whole automatic list. m_sortOrder holds bare
        // pointers into that list and is emptied along with it, and the filter cells are cleared
        // because they go by position: a text left in cell 0 would come to stand over the new
        // first column.
        m_columns.clear();
        m_sortOrder.clear();
        m_autoColumns = false;
        for (int i = 0; i < m_filterRow->cellCount(); ++i)
            m_filterRow->cell(i)->setFilterText(QString());
    }
    auto c = std::make_unique<GridColumn>(this, fieldName);
    c->m_title = title;
    c->m_width = width;
    c->m_titleButton = true;
    GridColumn* raw = c.get();
    m_columns.push_back(std::move(c));
    modelColumnsChanged(grew);
    return raw;
}

void DataGrid::removeColumn(GridColumn* column)
{
    auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](auto& p) { return p.get() == column; });
    if (it == m_columns.end())
        return;
    // The sort order keeps bare pointers, so the column must leave it before erase destroys the
    // object.
    m_sortOrder.removeAll(column);
    m_columns.erase(it);
    modelColumnsChanged();
}

void DataGrid::clearColumns()
{
    m_columns.clear();
    m_sortOrder.clear();
    m_autoColumns = true;
    // With a closed data set this makes no columns: the list stays empty until the data set opens
    // and onActiveChanged builds it.
    rebuildAutoColumns();
    modelColumnsChanged();
}

void DataGrid::rebuildAutoColumns()
{
    DataSet* ds = dataSet();
    QStringList names;
    // A closed data set keeps its columns (and their filter texts) for the reopen.
    if (ds && !ds->isActive())
        return;
    if (ds)
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->field(i)->isVisible())
                names << ds->field(i)->fieldName();
    QStringList current;
    for (auto& c : m_columns)
        current << c->fieldName();
    // The same names in the same order leave the GridColumn objects untouched, so widths, titles
    // and filter texts outlast a reopen. A different order alone is enough to build them all anew.
    if (names == current)
        return;
    m_columns.clear();
    m_sortOrder.clear();
    for (int i = 0; i < m_filterRow->cellCount(); ++i)
        m_filterRow->cell(i)->setFilterText(QString());
    for (const QString& n : names) {
        auto c = std::make_unique<GridColumn>(this, n);
        c->m_titleButton = true;
        // The field's width is in characters: 10 of them at an average of 7 pixels make 10 * 7 + 8
        // = 78. A field without a display width leaves the column's own width setting alone.
        if (Field* f = ds->findField(n))
            if (f->displayWidth() > 0)
                c->m_width = f->displayWidth() * fontMetrics().averageCharWidth() + 8;
        m_columns.push_back(std::move(c));
    }
    m_autoColumns = true;
    // The model is not told here. Both callers, onActiveChanged and clearColumns, reset it right
    // after; a new caller has to do the same, or the header keeps its old sections.
    m_filterRow->syncCells();
}

// While a batch lives, addColumn only stores its columns; when the outermost batch ends, the
// model, the filter cells and the geometry are brought up to date once for all of them. Batches
// nest by the counter, and a null grid makes the batch do nothing.
DataGrid::ColumnBatch::ColumnBatch(DataGrid* grid)
    : m_grid(grid)
{
    if (m_grid)
        ++m_grid->m_columnBatch;
}

DataGrid::ColumnBatch::~ColumnBatch()
{
    // The count goes down inside the condition, so the order of the tests matters: after the null
    // check, and before the look at m_columnsPending, or a batch with nothing pending would never
    // be counted off.
    if (!m_grid || --m_grid->m_columnBatch > 0 || !m_grid->m_columnsPending)
        return;
    m_grid->m_columnsPending = false;
    m_grid->modelColumnsChanged();
}

// Brings the model, the filter cells and the header into line with m_columns. Growth can wait for
// the end of a batch; a removed or replaced column is dealt with at once, even inside one, as the
// model must not go on using a column that has been destroyed.
void DataGrid::modelColumnsChanged(bool grew)
{
    if (grew && m_columnBatch > 0) {
        m_columnsPending = true;
        return;
    }
    // The full pass below also takes in columns that were waiting for the batch, so the batch has
    // nothing left to do for them.
    m_columnsPending = false;
    ++m_syncing;
    // The reset comes first because it gives the header its new number of sections;
    // applyAllColumnGeometry returns without doing anything while that number differs from the
    // column count.
    m_model->reset();
    m_filterRow->syncCells();
    applyAllColumnGeometry();
    --m_syncing;
    syncCurrentFromDataSet();
    updateGeometries();
}

GridColumn* DataGrid::column(int index) const
{
    return index >= 0 && index < int(m_columns.size()) ? m_columns[size_t(index)].get() : nullptr;
}

GridColumn* DataGrid::columnByField(const QString& fieldName) const
{
    for (auto& c : m_columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

QList<GridColumn*> DataGrid::columns() const
{
    QList<GridColumn*> out;
    for (auto& c : m_columns)
        out << c.get();
    return out;
}

QList<GridColumn*> DataGrid::columnsInPosition() const
{
    QList<GridColumn*> out;
    QHeaderView* h = horizontalHeader();
    // During a batch the header knows fewer sections than there are columns. Visual positions mean
    // nothing then, and the order of the list is returned.
    if (h->count() != columnCount())
        return columns();
    for (int v = 0; v < h->count(); ++v)
        if (GridColumn* c = column(h->logicalIndex(v)))
            out << c;
    return out;
}

int DataGrid::columnPosition(GridColumn* column) const
{
    int logical = columns().indexOf(column);
    if (logical < 0)
        return -1;
    return horizontalHeader()->count() == columnCount() ? horizontalHeader()->visualIndex(logical) : logical;
}

void DataGrid::moveColumn(GridColumn* column, int position)
{
    int from = columnPosition(column);
    if (from < 0 || horizontalHeader()->count() != columnCount())
        return;
    // Positions include hidden columns. With five columns, 9 becomes 4 and -1 becomes 0; the check
    // above has made sure that there is at least one column, so the upper bound is never below the
    // lower.
    position = std::clamp(position, 0, columnCount() - 1);
    if (from != position)
        horizontalHeader()->moveSection(from, position);
}

GridColumn* DataGrid::currentColumn() const
{
    return column(currentColumnIndex());
}

int DataGrid::currentColumnIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setCurrentColumn(GridColumn* column)
{
    int c = columns().indexOf(column);
    if (c < 0)
        return;
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (m_model->rowCount() == 0) {
        // No rows: the column still counts as entered.
        if (c != m_lastColumn) {
            if (m_lastColumn >= 0)
                colExit();
            // Without rows there is no valid index to make current, so currentChanged does not run
            // and its work is done here. syncCurrentFromDataSet takes m_lastColumn up again once
            // rows arrive.
            m_lastColumn = c;
            colEnter();
        }
        return;
    }
    setCurrentIndex(m_model->index(row, c));
}

int DataGrid::columnWidthOf(GridColumn* column) const
{
    int logical = columns().indexOf(column);
    // A hidden section reports a width of 0, so the header is asked only about columns that show.
    // For the others the stored width counts, and without one the header's default size.
    if (logical >= 0 && horizontalHeader()->count() == columnCount() && !isColumnHidden(logical))
        return columnWidth(logical);
    return column->m_width > 0 ? column->m_width : horizontalHeader()->defaultSectionSize();
}

void DataGrid::applyColumnWidth(GridColumn* column)
{
    int logical = columns().indexOf(column);
    if (logical >= 0 && logical < horizontalHeader()->count() && column->m_width > 0)
        setColumnWidth(logical, column->m_width);
    m_footer->update();
}

void DataGrid::applyColumnVisible(GridColumn* column)
{
    int logical = columns().indexOf(column);
    if (logical >= 0 && logical < horizontalHeader()->count()) {
        // m_visible already has its new value here, while the header still shows the old state.
        // This is the last moment to read the width on screen of a column that has none stored, so
        // that it comes back as wide as it was.
        if (!column->m_visible && column->m_width <= 0 && !isColumnHidden(logical))
            column->m_width = columnWidth(logical);
        setColumnHidden(logical, !column->m_visible);
        if (column->m_visible && column->m_width > 0)
            setColumnWidth(logical, column->m_width);
    }
    m_filterRow->adjustPositions();
    m_footer->update();
    updateGeometries();
}

void DataGrid::applyAllColumnGeometry()
{
    // The counts differ while added columns wait for their batch to end; modelColumnsChanged calls
    // this again after the model's reset.
    if (horizontalHeader()->count() != columnCount())
        return;
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn* c = column(i);
        setColumnHidden(i, !c->m_visible);
        if (c->m_width > 0)
            setColumnWidth(i, c->m_width);
    }
    m_filterRow->adjustPositions();
}

void DataGrid::columnChanged(GridColumn* column)
{
    // A column that is not in the list has nothing on screen to bring up to date.
    if (column->index() < 0)
        return;
    m_model->headerChanged();
    m_filterRow->viewport()->update();
    // A changed title or title font can need a header of another height, so the header is measured
    // first and the grid laid out around it at the end.
    m_filterRow->updateGeometries();
    m_filterRow->updateGeometry();
    invalidateFooter();
    m_footer->update();
    updateGeometries();
}

void DataGrid::optimizeColumnWidths()
{
    for (GridColumn* c : columns())
        if (c->isVisible())
            optimizeColumnWidth(c);
}

// Takes the widest of title, cells on screen and footer text, each with its margin. A title of 80
// pixels asks for 96, a cell of 120 for 132, so the column becomes 132 wide; a sort marker adds
// the height of the title font to the title's share.
void DataGrid::optimizeColumnWidth(GridColumn* column)
{
    int logical = columns().indexOf(column);
    if (logical < 0)
        return;
    QFontMetrics fm(font());
    QFontMetrics tfm(column->titleFont().value_or(horizontalHeader()->font()));
    int w =
        qMax(tfm.horizontalAdvance(column->titleBottom()), tfm.horizontalAdvance(column->titleTop())) + 16;
    if (column->sortMarker() != SortMarker::None)
        w += tfm.height();
    // Only the rows on screen are measured, so wide tables stay quick.
    int first = rowAt(0), last = rowAt(viewport()->height() - 1);
    if (first < 0)
        first = 0;
    // rowAt finds no row when the list ends above the lower edge. The range then runs to the last
    // row, but no further than 100 rows on: with 30 rows and first at 0, last becomes 29.
    if (last < 0)
        last = qMin(m_model->rowCount() - 1, first + 100);
    for (int r = first; r <= last && r < m_model->rowCount(); ++r)
        w = qMax(w, fm.horizontalAdvance(m_model->data(m_model->index(r, logical)).toString()) + 12);
    const QString foot = footerDisplayText(column);
    if (!foot.isEmpty())
        w = qMax(w, fm.horizontalAdvance(foot) + 12);
    column->setWidth(w);
}

// --- options -----------------------------------------------------------------

void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    viewport()->update();
}

bool DataGrid::indicatorVisible() const
{
    // isHidden tells what was set, also while the grid itself is not on screen; isVisible would be
    // false then.
    return !m_indicator->isHidden();
}

void DataGrid::setIndicatorVisible(bool visible)
{
    m_indicator->setVisible(visible);
}

void DataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DataGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool DataGrid::filterRowVisible() const
{
    return m_filterRow->filterVisible();
}

void DataGrid::setFilterRowVisible(bool visible)
{
    m_filterRow->setFilterVisible(visible);
    updateGeometries();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    updateGeometries();
}

// --- geometry: the footer takes room under the rows ------------------------

void DataGrid::updateGeometries()
{
    // Changing the viewport margins lays the view out again and leads back into this method; the
    // flag ends that circle.
    if (m_geometryBusy)
        return;
    m_geometryBusy = true;
    QTableView::updateGeometries();
    const int fh = m_footerVisible ? m_footer->rowHeight() : 0;
    const QMargins m = viewportMargins();
    // The base class has just set the margins for its two headers, with nothing at the bottom, so
    // the footer's height has to be put back after it.
    if (m.bottom() != fh) {
        setViewportMargins(m.left(), m.top(), m.right(), fh);
        // The base class measured the scroll range for the taller viewport.
        QScrollBar* v = verticalScrollBar();
        const int length = verticalHeader()->length();
        // Scrolling goes by pixel: 50 rows of 20 pixels in a viewport 300 high give a range of 0
        // to 700. Left at the base class's range, the last rows would stay behind the footer.
        v->setRange(0, qMax(0, length - viewport()->height()));
        v->setPageStep(viewport()->height());
    }
    if (m_footerVisible) {
        // QRect's right and bottom are the last pixels inside, hence the added ones: a viewport
        // from y 50 with a height of 100 has its bottom at 149, and the footer starts at 150. It
        // begins at the indicator's left edge, so it runs under the indicator as well.
        const QRect vp = viewport()->geometry();
        const int left = verticalHeader()->isHidden() ? vp.left() : verticalHeader()->geometry().left();
        m_footer->setGeometry(left, vp.bottom() + 1, vp.right() - left + 1, fh);
        m_footer->raise();
        m_footer->update();
    }
    m_filterRow->adjustPositions();
    if (m_readingMark && m_readingMark->isVisible())
        updateReadingMark();
    m_geometryBusy = false;
}

void DataGrid::titleSectionPressed(int logical)
{
    const auto mods = QGuiApplication::keyboardModifiers();
    // A press without ctrl or shift selects nothing and is left to titleSectionClicked. Columns
    // picked this way add to those already selected.
    if (m_multiSelect && (mods & (Qt::ControlModifier | Qt::ShiftModifier)))
        selectGridColumn(column(logical), true);
}

void DataGrid::colEnter()
{
    Q_EMIT columnEntered(m_lastColumn);
}

void DataGrid::colExit()
{
    Q_EMIT columnExited(m_lastColumn);
}

// --- filter row --------------------------------------------------------------

QString DataGrid::filterText(int column) const
{
    FilterCell* c = m_filterRow->cell(column);
    return c ? c->text() : QString();
}

void DataGrid::setFilterText(int column, const QString& text, bool apply)
{
    FilterCell* c = m_filterRow->cell(column);
    if (!c)
        return;
    // The cell and the column both hold the text. The data set is touched only with apply, so
    // several texts can be set first and then take effect in one go.
    c->setFilterText(text);
    if (GridColumn* col = this->column(column))
        col->m_filterText = text;
    if (apply)
        applyFilter();
}

void DataGrid::clearFilter(bool apply)
{
    // The texts are cleared one by one without applying, so the data set is reopened once at most
    // and not once per column.
    for (int i = 0; i < m_filterRow->cellCount(); ++i)
        setFilterText(i, QString());
    if (apply)
        applyFilter();
}

void DataGrid::setFilterValueList(int column, const QStringList& values)
{
    if (FilterCell* c = m_filterRow->cell(column))
        c->setValueList(values);
    if (GridColumn* col = this->column(column))
        col->m_valueList = values;
}

QStringList DataGrid::filterValueList(int column) const
{
    FilterCell* c = m_filterRow->cell(column);
    return c ? c->valueList() : QStringList();
}

bool DataGrid::filterCellValid(int column) const
{
    return !m_cellErrors.contains(column);
}

QString DataGrid::filterCellError(int column) const
{
    return m_cellErrors.value(column);
}

// Parses every filter cell and applies the conditions together or not at all. The loop goes on
// after a bad cell so that each one shows its own error, but a single error leaves the condition
// in force as it was and returns false. Conditions A and B become "A AND B"; empty cells add
// nothing, and with all of them empty the condition is an empty string.
bool DataGrid::applyFilter()
{
    m_cellErrors.clear();
    QStringList parts;
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn* col = column(i);
        FilterCell* cell = m_filterRow->cell(i);
        const QString text = cell ? cell->text() : QString();
        col->m_filterText = text;
        Field* f = col->field();
        FilterCondition fc =
            FilterCondition::parse(text, col->fieldName(), f ? f->dataType() : FieldType::String);
        if (cell)
            cell->setInvalid(!fc.isValid(), fc.errorText());
        if (!fc.isValid()) {
            m_cellErrors.insert(i, fc.errorText());
            continue;
        }
        if (!fc.isEmpty())
            parts << fc.sql();
    }
    if (!m_cellErrors.isEmpty())
        return false;
    const QString condition = parts.join(QStringLiteral(" AND "));
    // The same condition as last time is a success with nothing to do: no signal is sent and the
    // data set is not reopened.
    if (condition == m_appliedCondition)
        return true;
    // Stored before the signal goes out, so a handler that calls applyFilter again with the same
    // texts returns at the check above and does not start a loop.
    m_appliedCondition = condition;
    Q_EMIT filterChanged(condition);
    if (m_sqlFilter)
        applyFilterToDataSet(condition);
    return true;
}

QStringList DataGrid::adjustFilteredSql(const QStringList& lines)
{
    // The kit's SQL sort lives after the marker line, which the filter
    // rewrite replaces: put it back.
    if (!m_localSort && !m_sortOrder.isEmpty())
        return sql::applyOrderBy(lines, sqlOrderBy());
    return lines;
}

bool DataGrid::applyFilterToDataSet(const QString& condition)
{
    DataSet* ds = dataSet();
    if (!ds)
        return false;
    bool found = false;
    QStringList lines = sql::applyFilter(sql::linesOf(*ds), condition, &found);
    // Without the place for the condition in its SQL, the data set is neither closed nor changed.
    if (!found)
        return false;
    lines = adjustFilteredSql(lines);
    // The lines are replaced while the data set is closed, and only one that was open is opened
    // again. A filter can thus be set ahead of the first open without setting off the query.
    const bool wasActive = ds->isActive();
    if (wasActive)
        ds->close();
    sql::setLines(*ds, lines);
    if (wasActive)
        ds->open();
    return true;
}

void DataGrid::filterCellCommitted(int column)
{
    Q_UNUSED(column);
    // A slot must not let an exception out into Qt's event handling, and reopening the data set
    // can throw.
    runGuarded([this] { applyFilter(); });
}

// --- selection -----------------------------------------------------------------

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    // As in the classic multi-select grid: a plain click or arrow key only
    // moves; ctrl and shift select.
    if (m_multiSelect && event) {
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        bool plainMove = false;
        if (event->type() == QEvent::MouseButtonPress) {
            mods = static_cast<const QMouseEvent*>(event)->modifiers();
            plainMove = true;
        } else if (event->type() == QEvent::KeyPress) {
            mods = static_cast<const QKeyEvent*>(event)->modifiers();
            plainMove = true;
        }
        // A right click inside the selection keeps it for the context menu.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton && index.isValid() &&
            selectionModel()->isSelected(index))
            return QItemSelectionModel::NoUpdate;
        // Clear, not NoUpdate: after ctrl-clicks on rows 2 and 5, a plain arrow key leaves neither
        // selected, and the new row is only the current one.
        if (plainMove && !(mods & (Qt::ControlModifier | Qt::ShiftModifier)))
            return QItemSelectionModel::Clear;
    }
    return QTableView::selectionCommand(index, event);
}

void DataGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // A change of the selection ends the state in which the whole list is selected, except for the
    // changes selectAll itself causes.
    if (!m_selectingAll)
        m_allSelected = false;
}

DataGrid::SelectionKind DataGrid::selectionKind() const
{
    // Asked first, because a fully selected list also has whole columns and whole rows and would
    // be taken for one of those kinds below.
    if (m_allSelected)
        return SelectionKind::All;
    QItemSelectionModel* sm = selectionModel();
    if (!sm || !sm->hasSelection())
        return SelectionKind::None;
    if (m_model->rowCount() > 0 && !sm->selectedColumns().isEmpty())
        return SelectionKind::Columns;
    if (!sm->selectedRows().isEmpty())
        return SelectionKind::Rows;
    return SelectionKind::Rectangle;
}

// Returns rows counted from 0, in ascending order and each once, even when several selected ranges
// cover the same row. With the whole list selected, the rows come from the model's present count
// and not from the ranges, so rows that came in later are included.
QList<int> DataGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (m_allSelected) {
        rows.reserve(m_model->rowCount());
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows << r;
        return rows;
    }
    QSet<int> seen;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            seen.insert(r);
    rows = QList<int>(seen.begin(), seen.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<Bookmark> DataGrid::selectedBookmarks() const
{
    QList<Bookmark> out;
    DataSet* ds = dataSet();
    if (!ds)
        return out;
    for (int r : selectedRowNumbers())
        out << ds->bookmarkAt(r);
    return out;
}

void DataGrid::selectAll()
{
    m_selectingAll = true;
    QTableView::selectAll();
    m_selectingAll = false;
    // Set after the base call, whose selectionChanged would otherwise be free to clear it. An
    // empty list does not count as selected.
    m_allSelected = m_model->rowCount() > 0;
}

void DataGrid::selectRow(int row, bool add)
{
    if (row < 0 || row >= m_model->rowCount() || columnCount() == 0)
        return;
    auto flags =
        (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows;
    selectionModel()->select(m_model->index(row, 0), flags);
}

void DataGrid::selectGridColumn(GridColumn* column, bool add)
{
    int c = columns().indexOf(column);
    if (c < 0 || m_model->rowCount() == 0)
        return;
    auto flags = (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
        QItemSelectionModel::Columns;
    selectionModel()->select(m_model->index(0, c), flags);
}

void DataGrid::clearGridSelection()
{
    selectionModel()->clearSelection();
    // selectionChanged does this only when the selection really changes; with nothing selected in
    // the model no signal comes, so the flag is cleared here as well.
    m_allSelected = false;
}

// Turns a selection into the rows and columns of a TableSource. None as the kind stands for
// whatever is selected now. Columns come out in the order on screen and hidden ones are left out,
// whichever kind it is.
std::unique_ptr<TableSource> DataGrid::toTableSource(SelectionKind kind) const
{
    if (kind == SelectionKind::None)
        kind = selectionKind();
    QList<GridColumn*> visible;
    for (GridColumn* c : columnsInPosition())
        if (c->isVisible())
            visible << c;
    QList<int> rows;
    QList<GridColumn*> cols;
    const int n = m_model->rowCount();
    switch (kind) {
    case SelectionKind::None:
        break;
    case SelectionKind::All:
        for (int r = 0; r < n; ++r)
            rows << r;
        cols = visible;
        break;
    case SelectionKind::Rows: {
        QSet<int> seen;
        for (const QModelIndex& i : selectionModel()->selectedRows())
            seen.insert(i.row());
        // A set has no order, so the rows are sorted back into that of the list.
        rows = QList<int>(seen.begin(), seen.end());
        std::sort(rows.begin(), rows.end());
        cols = visible;
        break;
    }
    case SelectionKind::Columns: {
        for (int r = 0; r < n; ++r)
            rows << r;
        QSet<int> picked;
        for (const QModelIndex& i : selectionModel()->selectedColumns())
            picked.insert(i.column());
        // Goes through the visible columns and not the picked ones, which keeps the screen order
        // after columns have been moved.
        for (GridColumn* c : visible)
            if (picked.contains(c->index()))
                cols << c;
        break;
    }
    case SelectionKind::Rectangle: {
        // The box around the selected cells, with columns measured by position on screen: cells at
        // row 2, position 1 and row 5, position 3 give rows 2 to 5 and positions 1 to 3, cells in
        // between included even if not selected. With no cell at all, the start values leave both
        // loops empty.
        int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
        for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
            top = qMin(top, i.row());
            bottom = qMax(bottom, i.row());
            int pos = horizontalHeader()->visualIndex(i.column());
            left = qMin(left, pos);
            right = qMax(right, pos);
        }
        for (int r = top; r <= bottom; ++r)
            rows << r;
        for (GridColumn* c : visible) {
            int pos = columnPosition(c);
            if (pos >= left && pos <= right)
                cols << c;
        }
        break;
    }
    }
    return std::make_unique<GridSelection>(this, rows, cols);
}

// --- footer ------------------------------------------------------------------

void DataGrid::invalidateFooter()
{
    m_sumCache.clear();
}

// Adds the column up over all records and keeps the result in m_sumCache until invalidateFooter
// empties it. anyValue tells a true sum of zero from a column that has no values. The empty sum
// given out while rows are being read is not cached, so the real one is worked out on the first
// call after the reading ends.
DataGrid::FooterSum DataGrid::footerSum(GridColumn* column) const
{
    auto it = m_sumCache.constFind(column);
    if (it != m_sumCache.constEnd())
        return *it;
    Money sum;
    bool any = false;
    DataSet* ds = dataSet();
    Field* f = column ? column->field() : nullptr;
    // The sum of part of a list would pass for the whole: none until it is in.
    if (ds && ds->isActive() && ds->isReading())
        return FooterSum {};
    if (ds && ds->isActive() && f && f->isNumeric()) {
        const int fi = f->index();
        const int n = ds->recordCount();
        for (int r = 0; r < n; ++r) {
            // Money is summed in the cents the data set holds it in.
            qint64 cents;
            // False means the data set has no cents to give for this cell, null cells included;
            // the general value below then decides, and a null there is passed over without
            // setting any.
            if (ds->centsAt(r, fi, cents)) {
                any = true;
                sum += Money(cents);
                continue;
            }
            const QVariant v = ds->valueAt(r, fi);
            if (v.isNull())
                continue;
            any = true;
            sum += Money::fromValue(v);
        }
    }
    return *m_sumCache.insert(column, FooterSum {sum.cents(), any});
}

qint64 DataGrid::footerSumCents(GridColumn* column) const
{
    return footerSum(column).cents;
}

void DataGrid::setFooterLocale(const QLocale& locale)
{
    m_footerLocale = locale;
    m_footer->update();
}

QString DataGrid::footerDisplayText(GridColumn* column) const
{
    if (!m_footerLocale || !column)
        return footerValue(column);
    Field* f = column->field();
    // The locale applies to amounts only. A Sum over an Integer field and a fixed text fall
    // through to footerValue and look the same with or without a locale.
    const bool money = column->footerKind() == FooterKind::MoneySum ||
        (column->footerKind() == FooterKind::Sum && f && f->dataType() != FieldType::Integer);
    if (!f || !money)
        return footerValue(column);
    const FooterSum s = footerSum(column);
    return s.anyValue ? Money(s.cents).toLocaleText(*m_footerLocale) : QString();
}

QString DataGrid::footerValue(GridColumn* column) const
{
    if (!column)
        return {};
    switch (column->footerKind()) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return column->footerText();
    case FooterKind::Sum: {
        Field* f = column->field();
        if (!f)
            return {};
        // The sum comes in cents whatever the field's type: integers that add up to 42 arrive as
        // 4200 and are shown as 42.
        const qint64 c = footerSumCents(column);
        if (f->dataType() == FieldType::Integer)
            return QString::number(c / 100);
        return Money(c).toString();
    }
    case FooterKind::MoneySum:
        return column->field() ? Money(footerSumCents(column)).toString() : QString();
    }
    return {};
}

// --- editing -----------------------------------------------------------------

bool DataGrid::beginCellEdit(int row)
{
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || m_readOnly)
        return false;
    return runGuarded([&] {
        if (ds->recNo() - 1 != row)
            ds->setRecNo(row + 1);
        if (ds->recNo() - 1 != row)
            throw Abort();
        if (!ds->isEditing())
            ds->edit();
    });
}

bool DataGrid::setCellText(int row, GridColumn* column, const QString& text)
{
    DataSet* ds = dataSet();
    Field* f = column ? column->field() : nullptr;
    if (!ds || !f || m_readOnly || !beginCellEdit(row))
        return false;
    bool done = false;
    runGuarded([&] {
        // Text equal to what the field shows is not written, yet counts as done. The change is not
        // posted here: the record stays in edit state until it is left or posted.
        if (f->displayText() != text)
            f->setAsString(text);
        done = true;
    });
    return done;
}

// Puts the data set into edit state before a cell editor opens, so no editor appears over a record
// that refuses to be edited. The base class is called in the other cases too, as it also keeps
// track of the delayed click.
bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Asked only when the editor would open now; a delayed click comes back
    // with AllEditTriggers.
    const bool opens = index.isValid() && state() != QAbstractItemView::EditingState &&
        (m_model->flags(index) & Qt::ItemIsEditable) &&
        (trigger == AllEditTriggers || (trigger != SelectedClicked && (trigger & editTriggers())));
    if (opens) {
        DataSet* ds = dataSet();
        // A row already in edit is left alone, so going from cell to cell within it does not start
        // the edit afresh.
        const bool onRow = ds && ds->isEditing() && ds->recNo() - 1 == index.row();
        if (!onRow && !beginCellEdit(index.row()))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

bool DataGrid::appendAtEnd(QKeyEvent* e)
{
    // Arrow keys carry the keypad modifier on some platforms, so it is masked out before the test
    // for a plain Down.
    if (e->key() != Qt::Key_Down || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || m_readOnly)
        return false;
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || !ds->canModify() || ds->state() != DataSetState::Browse)
        return false;
    // Record 5 of 5 goes on to the append, 4 of 5 is an ordinary move down, and an empty list gets
    // its first row this way.
    if (!ds->isEmpty() && ds->recNo() < ds->recordCount())
        return false;
    runGuarded([ds] { ds->append(); });
    // True even when the append was refused: the key has been dealt with and must not go on to the
    // base class.
    return true;
}

void DataGrid::paintCellOption(const QModelIndex& index, QStyleOptionViewItem& option) const
{
    // Nothing is gathered for a cell unless a handler is set. The handler gets option by
    // reference, so what it changes there reaches the caller.
    if (!onDrawColumnCell)
        return;
    CellInfo info;
    info.grid = const_cast<DataGrid*>(this);
    info.row = index.row();
    info.column = column(index.column());
    info.field = info.column ? info.column->field() : nullptr;
    DataSet* ds = dataSet();
    info.currentRow = ds && ds->recNo() - 1 == index.row();
    info.focusedCell = hasFocus() && currentIndex() == index;
    info.selected = option.state & QStyle::State_Selected;
    onDrawColumnCell(info, option);
}

// --- input -------------------------------------------------------------------

void DataGrid::keyPressEvent(QKeyEvent* e)
{
    if (contextMenuKey(e)) {
        requestContextMenu(currentCellMenuPos());
        e->accept();
        return;
    }
    if (onKeyDown && onKeyDown(e))
        return;
    if (appendAtEnd(e))
        return;
    DataSet* ds = dataSet();
    // The end of the list, not of the rows in so far.
    if (ds && e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier) && ds->isReading())
        ds->waitForRead();
    // While a cell editor is open, Escape belongs to the editor; only without one does it cancel
    // the changes to the whole record.
    if (e->key() == Qt::Key_Escape && ds && ds->isEditing() && state() != QAbstractItemView::EditingState) {
        runGuarded([ds] { ds->cancel(); });
        return;
    }
    if (e->matches(QKeySequence::SelectAll) && m_multiSelect) {
        selectAll();
        return;
    }
    QTableView::keyPressEvent(e);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    // Sent for a double click on a cell only, not on the empty space below or beside the rows, and
    // after the base class has had its chance to open an editor.
    if (indexAt(e->position().toPoint()).isValid())
        Q_EMIT dblClicked();
}

void DataGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    Q_EMIT mouseReleased(e->button(), e->modifiers(), e->position().toPoint());
}

} // namespace kit
