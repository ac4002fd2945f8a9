/*
 * Holds one column's settings and works out what to show from them: an explicit title or alignment
 * wins, otherwise the field decides. Where a setter here both stores a value and tells the grid,
 * it stores first, so the grid can read the new value. Position, width and sort marker go through
 * the grid when there is one.
 */
#include "GridColumn.h"
#include "DataGrid.h"

#include <kit/data/DataSet.h>

namespace kit {

GridColumn::GridColumn(DataGrid* grid, const QString& fieldName)
    : m_grid(grid)
    , m_fieldName(fieldName)
{ }

int GridColumn::index() const
{
    // The const_cast only matches the pointer type the grid works with; -1 means no grid or not in
    // its list.
    return m_grid ? m_grid->columns().indexOf(const_cast<GridColumn*>(this)) : -1;
}

int GridColumn::position() const
{
    return m_grid ? m_grid->columnPosition(const_cast<GridColumn*>(this)) : -1;
}

void GridColumn::setPosition(int pos)
{
    if (m_grid)
        m_grid->moveColumn(this, pos);
}

void GridColumn::setFieldName(const QString& name)
{
    m_fieldName = name;
    changed();
}

Field* GridColumn::field() const
{
    DataSet* ds = m_grid ? m_grid->dataSet() : nullptr;
    // Looked up by name on each call, so the result follows a change of data set or field name.
    return ds ? ds->findField(m_fieldName) : nullptr;
}

QString GridColumn::title() const
{
    if (!m_title.isEmpty())
        return m_title;
    Field* f = field();
    return f ? f->displayLabel() : m_fieldName;
}

void GridColumn::setTitle(const QString& t)
{
    m_title = t;
    changed();
}

QString GridColumn::titleTop() const
{
    const QString t = title();
    int bar = int(t.indexOf('|'));
    return bar < 0 ? QString() : t.left(bar);
}

QString GridColumn::titleBottom() const
{
    const QString t = title();
    // For "Money|Dollar" bar is 5, so the bottom starts at 6. Only the first bar splits: "A|B|C"
    // has the bottom "B|C".
    int bar = int(t.indexOf('|'));
    return bar < 0 ? t : t.mid(bar + 1);
}

void GridColumn::setTitleFont(const std::optional<QFont>& f)
{
    m_titleFont = f;
    changed();
}

void GridColumn::setTitleColor(const std::optional<QColor>& c)
{
    m_titleColor = c;
    changed();
}

int GridColumn::width() const
{
    if (m_grid)
        return m_grid->columnWidthOf(const_cast<GridColumn*>(this));
    return m_width;
}

void GridColumn::setWidth(int w)
{
    m_width = w;
    if (m_grid)
        m_grid->applyColumnWidth(this);
}

void GridColumn::setVisible(bool v)
{
    m_visible = v;
    if (m_grid)
        m_grid->applyColumnVisible(this);
}

Qt::Alignment GridColumn::alignment() const
{
    if (m_alignmentSet)
        return m_alignment;
    Field* f = field();
    if (f && f->isNumeric())
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void GridColumn::setSortMarker(SortMarker m)
{
    // With a grid the marker is left to it, and m_marker is not written here.
    if (m_grid)
        m_grid->setSortMarker(this, m);
    else
        m_marker = m;
}

void GridColumn::setFooterKind(FooterKind k)
{
    m_footerKind = k;
    changed();
}

void GridColumn::setFooterText(const QString& t)
{
    m_footerText = t;
    changed();
}

void GridColumn::changed()
{
    if (m_grid)
        m_grid->columnChanged(this);
}

} // namespace kit
