/*
 * Serves the grid's views their cells, titles and edit flags. A reset takes the row count from the
 * data set and matches the columns to its fields by name; data, flags and fieldIndexOf then work
 * from those stored counts and indexes until the next reset. Cell texts are not stored: a request
 * for one reads the data set at that moment. Rows that arrive later are announced through
 * rowsAppended, and an edited text goes back through the grid's setCellText.
 */
#include "DataGridModel.h"
#include "DataGrid.h"
#include "FilterRow.h"
#include "GridColumn.h"

#include <kit/data/DataSet.h>

namespace kit {

DataGridModel::DataGridModel(DataGrid* grid)
    : QAbstractTableModel(grid)
    , m_grid(grid)
{ }

DataSet* DataGridModel::dataSet() const
{
    return m_grid->dataSet();
}

// Has to run between beginResetModel and endResetModel, because it replaces the counts the views
// rely on. With no open data set the columns stay, so their titles still show, but there are no
// rows and every field index is -1.
void DataGridModel::resolveFields()
{
    DataSet* ds = dataSet();
    const bool active = ds && ds->isActive();
    m_cols = m_grid->columnCount();
    m_fieldIndex.fill(-1, m_cols);
    m_resolvedSet = active ? ds : nullptr;
    m_resolvedNames.resize(m_cols);
    m_resolvedFields.fill(nullptr, m_cols);
    for (int c = 0; c < m_cols; ++c) {
        m_resolvedNames[c] = m_grid->column(c)->fieldName();
        if (Field* f = active ? ds->findField(m_resolvedNames[c]) : nullptr) {
            m_fieldIndex[c] = f->index();
            m_resolvedFields[c] = f;
        }
    }
    m_rows = active ? ds->recordCountSoFar() : 0;
}

void DataGridModel::reset()
{
    beginResetModel();
    resolveFields();
    endResetModel();
}

// Rows read again keep their fields (a data set makes new ones only when it
// opens): the columns' fields stand where they were found while the columns
// name the same fields and the data set holds the same ones.
bool DataGridModel::fieldsUnchanged() const
{
    DataSet* ds = dataSet();
    DataSet* active = ds && ds->isActive() ? ds : nullptr;
    if (active != m_resolvedSet || m_cols != m_grid->columnCount())
        return false;
    for (int c = 0; c < m_cols; ++c) {
        const int fi = m_fieldIndex[c];
        // Compares string buffers, not letters. m_resolvedNames shares the column's data, so an
        // equal pointer means an unchanged name; the same name in another buffer merely counts as
        // changed and costs a new lookup.
        if (m_grid->column(c)->fieldName().constData() != m_resolvedNames[c].constData())
            return false;
        // active is not null here: an index of 0 or more was found in an open data set, and the
        // test before the loop has shown that it is still the same one.
        if (fi >= 0 && (fi >= active->fieldCount() || active->field(fi) != m_resolvedFields[c]))
            return false;
    }
    return true;
}

bool DataGridModel::resetRows()
{
    const QVector<int> before = m_fieldIndex;
    beginResetModel();
    if (fieldsUnchanged()) {
        DataSet* ds = dataSet();
        m_rows = ds && ds->isActive() ? ds->recordCountSoFar() : 0;
    } else {
        resolveFields();
    }
    // Compares indexes, not field objects: columns found at 0, 2 and -1 before and after count as
    // kept even when resolveFields had to run again.
    const bool kept = m_cols > 0 && m_fieldIndex == before;
    FilterRow* titles = m_grid->filterRow();
    // The flag has to be set while endResetModel emits modelReset, and cleared afterwards so that
    // a plain reset lays the titles out again.
    titles->setKeepOnReset(kept);
    endResetModel();
    titles->setKeepOnReset(false);
    return kept;
}

void DataGridModel::rowsAppended()
{
    DataSet* ds = dataSet();
    // When the fields were resolved against another data set, n stays at m_rows and nothing is
    // announced. With 100 rows shown and 150 read by now, rows 100 to 149 are inserted.
    const int n = ds && ds->isActive() && ds == m_resolvedSet ? ds->recordCountSoFar() : m_rows;
    if (n <= m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, n - 1);
    m_rows = n;
    endInsertRows();
}

void DataGridModel::rowChanged(int row)
{
    // Without columns the last index would lie in column -1, so there is nothing to announce.
    if (row < 0 || row >= m_rows || m_cols == 0)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, m_cols - 1));
}

void DataGridModel::headerChanged()
{
    if (m_cols > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
}

int DataGridModel::fieldIndexOf(int column) const
{
    return column >= 0 && column < m_fieldIndex.size() ? m_fieldIndex[column] : -1;
}

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_rows;
}

int DataGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_cols)
        return {};
    DataSet* ds = dataSet();
    const int fi = m_fieldIndex[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (!ds || fi < 0)
            return QString();
        return ds->displayTextAt(index.row(), fi);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(int(m_grid->column(index.column())->alignment()));
    case Qt::ToolTipRole:
        if (m_grid->onRowHint) {
            const QString hint = m_grid->onRowHint(index.row());
            if (!hint.isEmpty())
                return hint;
        }
        return {};
    default:
        return {};
    }
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= m_cols)
        return false;
    return m_grid->setCellText(index.row(), m_grid->column(index.column()), value.toString());
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section >= 0 && section < m_cols) {
        // A title cut short by its column's width shows whole in its hint.
        auto* titles = qobject_cast<FilterRow*>(m_grid->horizontalHeader());
        if (!titles || titles->titleFits(section))
            return {};
        const GridColumn* c = m_grid->column(section);
        return c->titleTop().isEmpty() ? c->titleBottom()
                                       : c->titleTop() + QLatin1Char(' ') + c->titleBottom();
    }
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_cols ? m_grid->column(section)->title() : QVariant();
    // The base class would number the rows here; an empty text keeps the vertical titles blank.
    return QString();
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    DataSet* ds = dataSet();
    const int fi = fieldIndexOf(index.column());
    // A cell can be edited when the grid, the data set, the column and the field all permit it; a
    // column without a field and a calculated field stay read-only.
    if (!m_grid->isReadOnly() && ds && fi >= 0 && ds->canModify()) {
        Field* field = ds->field(fi);
        if (!m_grid->column(index.column())->isReadOnly() && !field->isReadOnly() && !field->isCalculated())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

} // namespace kit
