/*
 * Drives a grid the way a user would, entering columns, choosing filter values and clicking
 * titles, then checks both the SQL the grid has written and the rows its data set returns. Qt Test
 * runs init() before each test and cleanup() after it, so a test starts with a new database and
 * depends on no other test. The queries and data sets name no connection and rely on the default
 * one that init() installs. They are locals of the tests, so they are gone before cleanup() drops
 * that connection.
 */
#include "framework/BaseGrid.h"
#include "framework/ZundDBGrid.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/FilterCell.h>
#include <kit/grid/FilterRow.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kit;

namespace {
// The Work rows are chosen for the value list test: 'alpha' occurs twice under object 1 to show
// grouping, O'Brien carries an apostrophe, row 5 has no name, and row 4 alone belongs to object 2.
// Changing a row changes the expected lists and ID orders below.
const char* kSchema = R"(
create table Currency (ID_Currency integer primary key, Name_Currency varchar(20), Rate decimal(18,2));
insert into Currency values (2, 'dollar', 1), (3, 'euro', 1.2), (4, 'unit', 0.5);
create table Work (ID_Work integer primary key, IObject integer, Name_Work varchar(30), Price decimal(18,2),
                   Done datetime);
insert into Work values
  (1, 1, 'alpha', 10, '2005-01-01'), (2, 1, 'O''Brien', 20, '2005-01-02'), (3, 1, 'alpha', 30, null),
  (4, 2, 'other', 40, '2005-01-03'), (5, 1, null, 50, null);
)";
} // namespace

class TestZundDBGrid : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // Reads one field from top to bottom in the data set's present order, so a comparison checks
    // which rows are left and how they are sorted at once.
    static QStringList column(DataSet& ds, const char* field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, ds.fieldByName(field)->index()).toString();
        return out;
    }
    // The click goes to the header's viewport, the widget that receives the mouse, four pixels
    // inside the section's left edge. The section's viewport position already allows for
    // horizontal scrolling.
    static void clickTitle(DataGrid& g, GridColumn* c)
    {
        QHeaderView* h = g.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c->index()) + 4, 4));
    }

private Q_SLOTS:
    void init()
    {
        // The counter outlives each test, giving z1.db, z2.db and so on in the one temporary
        // directory. With a repeated name the script's create table would meet tables that already
        // exist.
        static int n = 0;
        m_conn = std::make_unique<Connection>();
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(m_dir.filePath(QStringLiteral("z%1.db").arg(++n)));
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup()
    {
        m_dialogs.reset();
        m_conn.reset();
    }

    void valueListOfStringColumnsFromTheGridsOwnQuery()
    {
        // The master: an object list; the works follow its current row through :IObject.
        Query objects;
        objects.setSql({"select 1 as IObject union select 2;"});
        DataSource objSrc(&objects);
        objects.open();
        Query works;
        // The lone 1=1 line keeps the where clause valid while there is no filter, and a condition
        // can be appended to it with "and", as sortSurvivesTheFilter() shows.
        works.setSql({"select * from Work where IObject = :IObject and", "1=1", ";"});
        works.setMasterSource(&objSrc);
        DataSource src(&works);
        works.open();

        TZundDBGrid grid;
        grid.setDataSource(&src);
        grid.resize(500, 200);

        // Filter row hidden: nothing is built.
        grid.setCurrentColumn(grid.columnByField("Name_Work"));
        QVERIFY(grid.valueListSql().isEmpty());

        grid.setFilterRowVisible(true);
        grid.setCurrentColumn(grid.columnByField("Price"));
        // Numeric and date columns get no value list even with the filter row visible, so neither
        // Price nor Done may leave any SQL behind.
        QVERIFY(grid.valueListSql().isEmpty());
        QVERIFY(!grid.valueListDataSet()->isActive());
        grid.setCurrentColumn(grid.columnByField("Done"));
        QVERIFY(grid.valueListSql().isEmpty());

        const int name = grid.columnByField("Name_Work")->index();
        grid.setCurrentColumn(grid.columnByField("Name_Work"));
        // Entering the column reads nothing; its first drop-down reads the list.
        QVERIFY(grid.valueListSql().isEmpty());
        QVERIFY(!grid.valueListDataSet()->isActive());
        QVERIFY(grid.filterRow()->cell(name)->showValueList());
        // The grid's query loses its closing semicolon and becomes a subselect. :IObject stays a
        // parameter in it, so the list covers the current master row only.
        QCOMPARE(
            grid.valueListSql(),
            QStringLiteral("select  '''' || Name_Work || '''' as Name_Work from ( select * from Work where "
                           "IObject = :IObject and\n1=1\n ) group by Name_Work collate usertext "
                           "order by Name_Work collate usertext;"));
        // Each distinct value once, its own apostrophe between the added ones; no null.
        QCOMPARE(grid.filterValueList(name), (QStringList {"'alpha'", "'O'Brien'"}));
        QVERIFY(grid.valueListDataSet()->isActive());
        QCOMPARE(grid.valueListSource()->dataSet(), grid.valueListDataSet());

        // Leaving the column closes the list.
        grid.setCurrentColumn(grid.columnByField("Price"));
        QVERIFY(!grid.valueListDataSet()->isActive());
        QVERIFY(grid.filterValueList(name).isEmpty());

        // Choosing a value with an apostrophe filters on it.
        objects.setRecNo(1);
        grid.setCurrentColumn(grid.columnByField("Name_Work"));
        QVERIFY(grid.filterRow()->cell(name)->showValueList());
        grid.filterRow()->cell(name)->chooseValue(QStringLiteral("'O'Brien'"));
        // Only the added outer quotes are taken off the chosen text. The inner apostrophe has to
        // survive for row 2 to match.
        QCOMPARE(column(works, "ID_Work"), QStringList {"2"});

        // Another master row: the list follows the same parameter.
        grid.clearFilter();
        objects.setRecNo(2);
        // Name_Work is still the current column, so the test steps to Price and back: leaving
        // closes the old list, and the next drop-down reads one for object 2.
        grid.setCurrentColumn(grid.columnByField("Price"));
        grid.setCurrentColumn(grid.columnByField("Name_Work"));
        QVERIFY(grid.filterRow()->cell(name)->showValueList());
        QCOMPARE(grid.filterValueList(name), QStringList {"'other'"});
    }

    void titleClicksRewriteTheOrderClauseOfAQuery()
    {
        Query q;
        q.setSql({"select * from [Currency] order by Name_Currency;"});
        DataSource src(&q);
        q.open();
        TZundDBGrid grid;
        grid.setDataSource(&src);
        grid.resize(500, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicked(&grid, &DataGrid::titleClicked);
        GridColumn* name = grid.columnByField("Name_Currency");
        q.setRecNo(2);

        // Three clicks go through ascending, descending and unsorted. The first replaces the order
        // clause the query came with, and the third removes the clause altogether instead of
        // restoring the original.
        clickTitle(grid, name);
        QCOMPARE(name->sortMarker(), SortMarker::Down);
        QCOMPARE(q.sql().join('\n'),
                 QStringLiteral("select * from [Currency]  order by Name_Currency collate usertext;"));
        QCOMPARE(column(q, "Name_Currency"), (QStringList {"dollar", "euro", "unit"}));
        QCOMPARE(q.recNo(), 2); // refreshed keeping the position

        clickTitle(grid, name);
        QCOMPARE(name->sortMarker(), SortMarker::Up);
        QCOMPARE(q.sql().join('\n'),
                 QStringLiteral("select * from [Currency]   order by Name_Currency collate usertext DESC ;"));
        QCOMPARE(column(q, "Name_Currency"), (QStringList {"unit", "euro", "dollar"}));

        clickTitle(grid, name);
        QCOMPARE(name->sortMarker(), SortMarker::None);
        QCOMPARE(q.sql().join('\n'), QStringLiteral("select * from [Currency]   ;"));
        QCOMPARE(clicked.count(), 3);
    }

    void sortSurvivesTheFilter()
    {
        Query q;
        q.setSql({"select * from Work where", "1=1", ";"});
        DataSource src(&q);
        q.open();
        TZundDBGrid grid;
        grid.setDataSource(&src);
        grid.setFilterRowVisible(true);
        grid.resize(500, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridColumn* price = grid.columnByField("Price");
        clickTitle(grid, price);
        clickTitle(grid, price); // up: descending
        grid.setFilterText(price->index(), QStringLiteral("< 45"), true);
        // Prices 10 to 40 pass the filter and 50 does not. Descending order gives IDs 4, 3, 2, 1,
        // which proves that the sort set before the filter is still in force.
        QCOMPARE(column(q, "ID_Work"), (QStringList {"4", "3", "2", "1"}));
        QVERIFY(q.sql().join('\n').contains("1=1 and Price < 45"));
    }

    void aDataSetSortsOnTheClientAndKeepsItsSql()
    {
        DataSet ds;
        ds.setCommandText("select * from Currency;");
        DataSource src(&ds);
        ds.open();
        TZundDBGrid grid;
        grid.setDataSource(&src);
        grid.resize(500, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        clickTitle(grid, grid.columnByField("Rate"));
        clickTitle(grid, grid.columnByField("Rate"));
        QCOMPARE(ds.commandText(), QStringLiteral("select * from Currency;"));
        // Here the order lives in the data set's sort property, trailing space included, and the
        // command text stays untouched. Rates 1.2, 1 and 0.5 put the IDs in the order 3, 2, 4.
        QCOMPARE(ds.sort(), QStringLiteral("Rate DESC "));
        QCOMPARE(column(ds, "ID_Currency"), (QStringList {"3", "2", "4"}));
    }

    void theBaseGridIsTheKitsGrid()
    {
        TBaseGrid grid;
        QCOMPARE(grid.sortMarkerCycle(),
                 (QList<SortMarker> {SortMarker::None, SortMarker::Down, SortMarker::Up}));
        QVERIFY(!grid.autoSortMarking());
    }
};

QTEST_MAIN(TestZundDBGrid)
#include "tst_zunddbgrid.moc"
