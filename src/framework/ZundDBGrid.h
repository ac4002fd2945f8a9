#pragma once
#include <kit/grid/DataGrid.h>

#include <memory>

namespace kit {
class DataSet;
class DataSource;
} // namespace kit

// The grid of the lists that the table windows add. On entering a string
// column it lists the column's distinct values (from the grid's own query,
// with the same parameters and master) for the filter cell; a title click
// steps the column's sort marker none -> down -> up -> none and sorts: a
// query by its ORDER BY clause, a plain data set on the client.
class TZundDBGrid : public kit::DataGrid {
    Q_OBJECT
public:
    explicit TZundDBGrid(QWidget* parent = nullptr);
    ~TZundDBGrid() override;

    kit::DataSet* valueListDataSet() const { return m_listDs.get(); }
    kit::DataSource* valueListSource() const { return m_listSrc.get(); }
    // The statement of the last value list built (empty before the first).
    QString valueListSql() const { return m_listSql; }
    // As a title click sorts: the ORDER BY of a query, else on the client.
    void applySortMarkers() override { sortByMarkers(); }

protected:
    void colEnter() override;
    void colExit() override;
    void titleClick(kit::GridColumn* column) override;
    QStringList adjustFilteredSql(const QStringList& lines) override;

private:
    void buildValueList(int column);
    void sortByMarkers();

    std::unique_ptr<kit::DataSet> m_listDs;
    std::unique_ptr<kit::DataSource> m_listSrc;
    QString m_listSql;
    int m_listColumn = -1;
};
