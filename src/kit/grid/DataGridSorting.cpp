/*
 * Keeps the order of the marked columns and turns it into a sort of the data. m_sortOrder decides:
 * a column's place in it, counted from 1, is its sort index, and renumberSort brings the columns
 * into line after a change. Setting or clearing markers repaints the titles and emits a signal but
 * sorts nothing; applyKitSort does that, either in the data set or by rewriting its SQL. A title
 * click runs the whole path when automatic marking is on.
 */
#include "DataGrid.h"
#include "FilterCondition.h"
#include "FilterRow.h"
#include "SqlRewrite.h"

#include <kit/data/TextCompare.h>
#include <kit/ui/Application.h>

#include <QGuiApplication>

// The grid's sort markers and the kit's sort they drive.

namespace kit {

void DataGrid::setSortMarkerCycle(const QList<SortMarker>& cycle)
{
    if (!cycle.isEmpty())
        m_markerCycle = cycle;
}

// Columns outside m_sortOrder lose both marker and index, so callers need only change the list and
// then call this.
void DataGrid::renumberSort()
{
    for (auto& c : m_columns)
        if (!m_sortOrder.contains(c.get())) {
            c->m_sortIndex = 0;
            c->m_marker = SortMarker::None;
        }
    for (int i = 0; i < m_sortOrder.size(); ++i)
        m_sortOrder[i]->m_sortIndex = i + 1;
}

void DataGrid::setSortMarker(GridColumn* column, SortMarker marker, int sortIndex)
{
    if (!column || column->grid() != this)
        return;
    const SortMarker oldMarker = column->m_marker;
    const QList<GridColumn*> oldOrder = m_sortOrder;
    if (marker == SortMarker::None) {
        m_sortOrder.removeAll(column);
    } else {
        if (!m_multiSortMarking) {
            for (GridColumn* c : m_sortOrder)
                if (c != column)
                    c->m_marker = SortMarker::None;
            m_sortOrder.removeIf([&](GridColumn* c) { return c != column; });
        }
        // With A, B and C at 1, 2 and 3, asking for place 2 for C takes C out, passes A (1 < 2),
        // stops at B and gives A, C, B. A place beyond the end, such as 9, puts the column last,
        // and renumbering closes the gap.
        if (sortIndex > 0) {
            m_sortOrder.removeAll(column);
            column->m_sortIndex = sortIndex;
            // Stable by the requested places; columns without one keep theirs.
            int at = 0;
            while (at < m_sortOrder.size() && m_sortOrder[at]->m_sortIndex < sortIndex)
                ++at;
            m_sortOrder.insert(at, column);
        } else if (!m_sortOrder.contains(column)) {
            m_sortOrder.append(column);
        }
    }
    column->m_marker = marker;
    renumberSort();
    m_filterRow->viewport()->update();
    // Setting the same marker at the same place again emits nothing.
    if (oldMarker != marker || oldOrder != m_sortOrder)
        Q_EMIT sortMarkingChanged();
}

void DataGrid::clearSortMarkers()
{
    if (m_sortOrder.isEmpty())
        return;
    m_sortOrder.clear();
    renumberSort();
    m_filterRow->viewport()->update();
    Q_EMIT sortMarkingChanged();
}

void DataGrid::cycleSortMarker(GridColumn* column)
{
    if (!column)
        return;
    // A marker missing from the cycle gives -1, so the next one is the first entry. The last entry
    // wraps round as well: in a cycle of two, index 1 leads to (1 + 1) % 2 = 0.
    int i = int(m_markerCycle.indexOf(column->sortMarker()));
    SortMarker next = m_markerCycle[(i + 1) % m_markerCycle.size()];
    setSortMarker(column, next);
}

QString DataGrid::sortOrderText() const
{
    QString s;
    // Up means descending, here as in sqlOrderBy. A marked Up and B marked otherwise give "A DESC
    // , B, ", from which the last two characters are cut.
    for (GridColumn* c : m_sortOrder)
        s += c->fieldName() +
            (c->sortMarker() == SortMarker::Up ? QStringLiteral(" DESC , ") : QStringLiteral(", "));
    s.chop(2);
    return s;
}

QString DataGrid::sqlOrderBy() const
{
    QStringList parts;
    for (GridColumn* c : m_sortOrder) {
        QString term = FilterCondition::sqlIdentifier(c->fieldName());
        if (c->field() && c->field()->dataType() == FieldType::String)
            term = text::collate(term); // the user's alphabet, as the local sort
        parts << term + (c->sortMarker() == SortMarker::Up ? QStringLiteral(" DESC") : QString());
    }
    return parts.join(QStringLiteral(", "));
}

void DataGrid::applyKitSort()
{
    DataSet* ds = dataSet();
    if (!ds)
        return;
    if (m_localSort) {
        ds->setSort(sortOrderText());
        return;
    }
    const bool wasActive = ds->isActive();
    sql::setLines(*ds, sql::applyOrderBy(sql::linesOf(*ds), sqlOrderBy()));
    // An open data set is opened again so that it reads in the new order; a closed one just
    // receives the text and stays closed.
    if (wasActive) {
        ds->close();
        ds->open();
    }
}

void DataGrid::applySortMarkers()
{
    applyKitSort();
}

void DataGrid::titleSectionClicked(int logical)
{
    const auto mods = QGuiApplication::keyboardModifiers();
    // With multiple selection on, a click with Ctrl or Shift held does not count as a title click,
    // so it leaves the sort alone.
    if (m_multiSelect && (mods & (Qt::ControlModifier | Qt::ShiftModifier)))
        return;
    GridColumn* c = column(logical);
    if (c && c->titleButton())
        runGuarded([&] { titleClick(c); });
}

void DataGrid::titleClick(GridColumn* column)
{
    // Emitted before the marker moves on, so a directly connected slot still sees the old sort.
    Q_EMIT titleClicked(column->index());
    if (m_autoSortMarking) {
        cycleSortMarker(column);
        applyKitSort();
    }
}

} // namespace kit
