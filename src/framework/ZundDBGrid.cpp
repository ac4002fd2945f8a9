#include "ZundDBGrid.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/TextCompare.h>
#include <kit/grid/FilterCondition.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/SqlRewrite.h>
#include <kit/ui/Application.h>

namespace {

// The title-click order as SQL: text columns in the user's alphabet, as the
// client sort of a plain data set orders them.
QString sqlSortOrder(const kit::DataGrid& grid)
{
    QString s;
    for (kit::GridColumn* c : grid.sortMarkedColumns()) {
        QString name = c->fieldName();
        if (c->field() && c->field()->dataType() == kit::FieldType::String)
            name = kit::text::collate(name);
        s += name +
            (c->sortMarker() == kit::SortMarker::Up ? QStringLiteral(" DESC , ") : QStringLiteral(", "));
    }
    s.chop(2);
    return s;
}

} // namespace

TZundDBGrid::TZundDBGrid(QWidget* parent)
    : kit::DataGrid(parent)
    , m_listDs(std::make_unique<kit::DataSet>())
    , m_listSrc(std::make_unique<kit::DataSource>())
{
    m_listDs->setObjectName(QStringLiteral("ValueListDataSet"));
    m_listDs->setReadOnly(true);
    setSortMarkerCycle({kit::SortMarker::None, kit::SortMarker::Down, kit::SortMarker::Up});
    setMultiSortMarking(true);
    // The first drop-down of a column reads its list; another column's too.
    connect(this, &kit::DataGrid::filterValueListRequested, this, [this](int column) {
        if (column != m_listColumn)
            kit::runGuarded([&] { buildValueList(column); });
    });
}

TZundDBGrid::~TZundDBGrid()
{
    m_listSrc->setDataSet(nullptr);
}

void TZundDBGrid::colEnter()
{
    // The list is read when it is first dropped down (filterValueListRequested):
    // a column passed on the way to another reads nothing.
    kit::DataGrid::colEnter();
}

void TZundDBGrid::colExit()
{
    kit::DataGrid::colExit();
    m_listDs->close();
    if (m_listColumn >= 0)
        setFilterValueList(m_listColumn, {});
    m_listSrc->setDataSet(nullptr);
    m_listColumn = -1;
}

void TZundDBGrid::buildValueList(int column)
{
    kit::GridColumn* col = this->column(column);
    kit::DataSet* ds = dataSet();
    if (!filterRowVisible() || !dataSource() || !col || !ds)
        return;
    kit::Field* field = col->field();
    if (!field || field->dataType() != kit::FieldType::String || !ds->connection())
        return;
    m_listDs->close();
    m_listSrc->setDataSet(nullptr);
    m_listDs->setConnection(ds->connection());

    QString s =
        qobject_cast<kit::Query*>(ds) ? qobject_cast<kit::Query*>(ds)->sql().join('\n') : ds->commandText();
    const int semi = kit::sql::statementEnd(s);
    if (semi >= 0)
        s.remove(semi, 1);
    const QString f = kit::FilterCondition::sqlIdentifier(field->fieldName());
    // Each value between apostrophes, as the filter cell takes it back.
    // Values that differ in letter case only are one value, as the filter
    // compares them; listed in the user's alphabet.
    m_listSql = QStringLiteral("select  '''' || %1 || '''' as %1 from ( %2 ) group by %3 order by %3;")
                    .arg(f, s, kit::text::collate(f));
    m_listDs->setCommandText(m_listSql);
    m_listDs->setParams(ds->params());
    // Master parameters resolve the same way as for the grid's own rows.
    if (!ds->paramNames().isEmpty()) {
        m_listDs->setMasterFields(ds->masterFields());
        m_listDs->setMasterSource(ds->masterSource());
    } else {
        m_listDs->setMasterSource(nullptr);
    }
    setFilterValueList(column, {});
    m_listColumn = column;
    m_listDs->open();
    QStringList values;
    for (int r = 0; r < m_listDs->recordCount(); ++r) {
        const QVariant v = m_listDs->valueAt(r, 0);
        if (v.isValid() && !v.isNull())
            values << v.toString();
    }
    try {
        m_listSrc->setDataSet(m_listDs.get());
    } catch (...) {
        // Attaching the list is a convenience and the values are already
        // there: the drop-down stays usable, so the error is only logged.
        kit::logException(QStringLiteral("filter value list"));
    }
    setFilterValueList(column, values);
}

void TZundDBGrid::titleClick(kit::GridColumn* column)
{
    kit::DataGrid::titleClick(column);
    if (!dataSource())
        return;
    cycleSortMarker(column);
    sortByMarkers();
}

void TZundDBGrid::sortByMarkers()
{
    kit::DataSet* ds = dataSet();
    if (!ds)
        return;
    auto* q = qobject_cast<kit::Query*>(ds);
    if (!q) {
        ds->setSort(sortOrderText());
        return;
    }
    const QString text = kit::sql::replaceOrderClause(q->sql().join('\n'), sqlSortOrder(*this));
    if (q->isActive()) {
        const int recNo = q->recNo();
        q->close();
        q->setSql(kit::sql::splitLines(text));
        q->open();
        if (recNo > 0)
            q->setRecNo(qMin(recNo, q->recordCount()));
    } else {
        q->setSql(kit::sql::splitLines(text));
        q->open();
    }
}

QStringList TZundDBGrid::adjustFilteredSql(const QStringList& lines)
{
    // The filter rewrite drops what followed the marker line, our ORDER BY too.
    const QString order = sqlSortOrder(*this);
    if (order.isEmpty() || !qobject_cast<kit::Query*>(dataSet()))
        return lines;
    return kit::sql::splitLines(kit::sql::replaceOrderClause(lines.join('\n'), order));
}
