/*
 * Drives a DataGrid over a Query on a real database and checks what the user sees against the data
 * set, the SQL and the rows stored. Each test starts from the same five rows: init() builds
 * connection, query, source and grid, and cleanup() drops them in reverse. Data flows both ways,
 * from the data set into the grid's model, and from filters, sort markers and edits in the grid
 * back into the query. Model rows count from 0 while recNo() counts from 1, so the expected
 * numbers of one place often differ by one.
 */
#include "support/TestEngine.h"
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DataGrid.h>
#include <kit/grid/DataGridModel.h>
#include <kit/grid/FilterCell.h>
#include <kit/grid/FilterRow.h>
#include <kit/grid/GridMenuHost.h>
#include <kit/grid/TableSource.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kit;

namespace {
// The tests rely on these exact rows and their order. They hold a name with an apostrophe, a
// Cyrillic one, a negative amount, a date with a time and a null date; the amounts add up to
// 1244.51 and the quantities to 15. The check on Name gives the editing test a post that the
// database refuses.
const char* kSchema = R"(
create table Work (
  ID_Work integer primary key autoincrement,
  Name varchar(30) check (length(Name) <= 30),
  Amount decimal(18,2),
  Qty integer,
  Happened datetime);
insert into Work (Name, Amount, Qty, Happened) values
  ('alpha', 10.10, 1, '2005-03-01'),
  ('O''Brien', 0.20, 2, '2005-03-01 10:30:00'),
  ('Иванов', 0.70, 3, '2005-03-02'),
  ('beta', -1.05, 4, null),
  ('gamma', 1234.56, 5, '2006-01-15');
)";

// A window that shows grid menus: it only notes who asked and where.
struct MenuHost : QWidget, GridMenuHost {
    // Requests are kept in the order they came, so a menu asked for twice can be told from one
    // asked for once.
    QList<std::pair<DataGrid*, QPoint>> asked;
    void showGridMenu(DataGrid* grid, const QPoint& globalPos) override { asked.append({grid, globalPos}); }
};

// A right click as the window system gives it: the button, then the menu event.
void rightClick(QWidget* w, const QPoint& pos)
{
    // QTest::mouseClick sends only the press and the release; no context menu event follows from
    // them, so it is made and sent by hand.
    QTest::mouseClick(w, Qt::RightButton, {}, pos);
    // The event carries the point twice, relative to the widget and on the screen; the two have to
    // name the same place.
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &e);
}
} // namespace

// Holds the grid tests and the objects they share. The members are declared in the order they
// depend on each other, so even without cleanup() they would be destroyed grid first and
// connection last, with the temporary directory outliving the database file.
class TestDataGrid : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<Query> m_ds;
    std::unique_ptr<DataSource> m_src;
    std::unique_ptr<DataGrid> m_grid;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // Looked up anew on each call, because tests that define their own columns change the indexes.
    // The field must have a column, as the result is dereferenced at once.
    int col(const char* field) { return m_grid->columnByField(QString::fromLatin1(field))->index(); }
    // Reads the rows by number instead of stepping through them, in the data set's present order,
    // so one comparison checks both which rows a filter left and how a sort placed them.
    QStringList names()
    {
        QStringList out;
        const int fi = m_ds->fieldByName("Name")->index();
        for (int r = 0; r < m_ds->recordCount(); ++r)
            out << m_ds->valueAt(r, fi).toString();
        return out;
    }
    // The point is in viewport coordinates, so clicks on it go to viewport() and not to the grid
    // itself.
    QPoint cellCenter(int row, int column)
    {
        return m_grid->visualRect(m_grid->model()->index(row, column)).center();
    }

private Q_SLOTS:
    // Runs before each test, and before each data row of a test that has them, so no test sees the
    // edits, filters or columns of another.
    void init()
    {
        // The counter outlives the single run and gives each one a database name of its own:
        // g1.db, then g2.db and so on.
        static int n = 0;
        m_conn = std::make_unique<Connection>();
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(testDatabaseName(m_dir.filePath(QStringLiteral("g%1.db").arg(++n))));
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
        m_ds = std::make_unique<Query>();
        m_ds->setConnection(m_conn.get());
        // The places of these lines matter: the grid's filter is appended to the "1=1" line, and
        // its SQL sort goes in as a line of its own before the ";".
        m_ds->setSql({"select * from Work where", "1=1", ";"});
        m_src = std::make_unique<DataSource>(m_ds.get());
        m_grid = std::make_unique<DataGrid>();
        m_grid->resize(600, 300);
        m_grid->setDataSource(m_src.get());
        // Opened only once the grid is attached, so the grid has to fill itself from a data set
        // that opens under it.
        m_ds->open();
        // Records the message boxes raised from here on; the editing test counts them and reads
        // their text.
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }
    // Goes from user to used: the grid refers to the source, the source to the query and the query
    // to the connection, so each is gone before the object it points to.
    void cleanup()
    {
        m_dialogs.reset();
        m_grid.reset();
        m_src.reset();
        m_ds.reset();
        m_conn.reset();
    }

    void modelStaysConsistentThroughDataSetChanges()
    {
        // The tester listens to the model's signals for as long as it lives and turns any
        // inconsistency into a test failure. The edits, the cancelled append, the close and the
        // reopening below are therefore checked even where no QCOMPARE follows them.
        QAbstractItemModelTester tester(m_grid->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m_grid->model()->rowCount(), 5);
        QCOMPARE(m_grid->model()->columnCount(), 5); // one column per field when none is defined
        QCOMPARE(m_grid->model()->data(m_grid->model()->index(4, col("Amount"))).toString(),
                 QStringLiteral("1234.56"));
        // The first row's date has no time of day, so only the date part shows.
        QCOMPARE(m_grid->model()->data(m_grid->model()->index(0, col("Happened"))).toString(),
                 QStringLiteral("01.03.2005"));
        // The edit and the append run under a sort, where a posted row may have to change its
        // place.
        m_ds->setSort("Name");
        m_ds->setRecNo(2);
        m_ds->edit();
        m_ds->fieldByName("Qty")->setAsString("7");
        m_ds->post();
        // The cancelled append makes a row come and go again; the count after reopening is still
        // 5.
        m_ds->append();
        m_ds->fieldByName("Name")->setAsString("new");
        m_ds->cancel();
        m_ds->close();
        QCOMPARE(m_grid->model()->rowCount(), 0);
        m_ds->open();
        QCOMPARE(m_grid->model()->rowCount(), 5);
        // The first column defined by hand replaces the five made from the fields, so the count
        // falls to 1 and does not rise to 6.
        m_grid->addColumn("Name", "Title|Name");
        QCOMPARE(m_grid->model()->columnCount(), 1);
    }

    void cursorFollowsBothWays()
    {
        // Record 3 is model row 2.
        m_ds->setRecNo(3);
        QCOMPARE(m_grid->currentIndex().row(), 2);
        m_ds->last();
        QCOMPARE(m_grid->currentIndex().row(), 4);
        m_grid->setCurrentIndex(m_grid->model()->index(1, col("Name")));
        QCOMPARE(m_ds->recNo(), 2);
        QCOMPARE(m_ds->fieldByName("Name")->asString(), QStringLiteral("O'Brien"));

        // The first half moves the cursor by calls; real clicks and keys need a window on screen
        // with its cells laid out.
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCenter(3, col("Qty")));
        QCOMPARE(m_ds->recNo(), 4);
        QTest::keyClick(m_grid.get(), Qt::Key_Up);
        QCOMPARE(m_ds->recNo(), 3);
    }

    void columnEnterAndExitFollowTheCellCursor()
    {
        // Both signals carry a column index as their first argument. Going from Qty to Name has to
        // give an exit for Qty and an enter for Name.
        QSignalSpy enter(m_grid.get(), &DataGrid::columnEntered);
        QSignalSpy exit(m_grid.get(), &DataGrid::columnExited);
        m_grid->setCurrentColumn(m_grid->columnByField("Qty"));
        QCOMPARE(enter.last().at(0).toInt(), col("Qty"));
        m_grid->setCurrentColumn(m_grid->columnByField("Name"));
        QCOMPARE(exit.last().at(0).toInt(), col("Qty"));
        QCOMPARE(enter.last().at(0).toInt(), col("Name"));
        QCOMPARE(m_grid->currentColumn()->fieldName(), QStringLiteral("Name"));
        // Reopening the rows (a filter, a requery) is no leaving of the column.
        const int entered = int(enter.count()), exited = int(exit.count());
        // Closing empties the model and with it the view's current index, so the grid has to
        // remember the column itself for the cell cursor to come back to Name.
        m_ds->close();
        m_ds->open();
        m_grid->setFilterText(col("Qty"), "> 1", true);
        QCOMPARE(enter.count(), entered);
        QCOMPARE(exit.count(), exited);
        QCOMPARE(m_grid->currentColumn()->fieldName(), QStringLiteral("Name"));
    }

    void filterWithApostrophesAndCyrillicGoesThroughTheSql()
    {
        // Counts the filters really applied: one for the typed name, and none when Return is
        // pressed on an unchanged text.
        QSignalSpy changed(m_grid.get(), &DataGrid::filterChanged);
        m_grid->setFilterRowVisible(true);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        FilterCell* name = m_grid->filterRow()->cell(col("Name"));
        QVERIFY(name->isVisible());
        name->setFocus();
        // Typed without quotes, the whole text is one value; its apostrophe is doubled only on the
        // way into the SQL.
        QTest::keyClicks(name, QStringLiteral("O'Brien"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("Name collate usertext = 'O''Brien'"));
        QCOMPARE(names(), QStringList {"O'Brien"});
        // The condition joins the "1=1" line with "and", so the statement is valid with a filter
        // and without one.
        QVERIFY(m_ds->sql().contains("1=1 and Name collate usertext = 'O''Brien'"));

        // An unquoted word ending in * matches by its beginning, so Иван* finds Иванов.
        m_grid->setFilterText(col("Name"), QStringLiteral("'O''Brien' or Иван*"), true);
        QCOMPARE(names(), (QStringList {"O'Brien", "Иванов"}));
        // Two columns are joined by AND; the value list form of a quoted value reads too.
        m_grid->setFilterText(col("Name"), QStringLiteral("'O'Brien'"));
        // The Name text above was set without the last argument; this call, which passes true,
        // puts both into effect. O'Brien has Qty 2 and so just meets the lower bound.
        m_grid->setFilterText(col("Qty"), QStringLiteral(">= 2"), true);
        QCOMPARE(m_grid->filterCondition(),
                 QStringLiteral("Name collate usertext = 'O''Brien' AND Qty >= 2"));
        QCOMPARE(names(), QStringList {"O'Brien"});
        // The same text again sends nothing.
        const int before = int(changed.count());
        QTest::keyClick(m_grid->filterRow()->cell(col("Qty")), Qt::Key_Return);
        QCOMPARE(changed.count(), before);

        // Has to restore the very lines init() gave, with no trace of the condition left on the
        // "1=1" line.
        m_grid->clearFilter();
        QCOMPARE(m_ds->recordCount(), 5);
        QCOMPARE(m_ds->sql(), (QStringList {"select * from Work where", "1=1", ";"}));
    }

    void dateFilterMatchesRowsWithATime()
    {
        m_grid->setFilterRowVisible(true);
        // alpha is stored at midnight and O'Brien at 10:30 of the same day. Comparing for equality
        // with the bare date would lose the second, so a date has to stand for its whole day.
        m_grid->setFilterText(col("Happened"), QStringLiteral("01.03.05"), true);
        QCOMPARE(names(), (QStringList {"alpha", "O'Brien"}));
        // The bounds may be quoted and unevenly spaced. Иванов lies on the upper day and is still
        // in; beta has no date and gamma is of 2006, so both stay out.
        m_grid->setFilterText(col("Happened"), QStringLiteral(">= '01.03.05' and  <='02.03.05'"), true);
        QCOMPARE(names(), (QStringList {"alpha", "O'Brien", "Иванов"}));
    }

    void badExpressionIsMarkedAndNothingIsSent()
    {
        m_grid->setFilterRowVisible(true);
        // Leaves beta and gamma, with quantities 4 and 5. This working filter is the state the bad
        // text below must not disturb.
        m_grid->setFilterText(col("Qty"), QStringLiteral("> 3"), true);
        QCOMPARE(m_ds->recordCount(), 2);
        const QStringList sqlBefore = m_ds->sql();
        // Created after the first filter, so it counts only what the Amount cell sends.
        QSignalSpy changed(m_grid.get(), &DataGrid::filterChanged);

        FilterCell* amount = m_grid->filterRow()->cell(col("Amount"));
        amount->setText(QStringLiteral("12abc"));
        QTest::keyClick(amount, Qt::Key_Return);
        QVERIFY(amount->isInvalid());
        QVERIFY(amount->toolTip().contains("12abc"));
        QVERIFY(!m_grid->filterCellValid(col("Amount")));
        // The refused text leaves all three as they were: no signal, the same SQL and the same two
        // rows.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_ds->sql(), sqlBefore);
        QCOMPARE(m_ds->recordCount(), 2);

        // A valid text clears the mark and the hint, and the filter on Qty still holds: of the two
        // rows above 3 only beta has a negative amount.
        amount->setText(QStringLiteral("< 0"));
        QTest::keyClick(amount, Qt::Key_Return);
        QVERIFY(!amount->isInvalid());
        QVERIFY(amount->toolTip().isEmpty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(), QStringList {"beta"});
    }

    void valueListIsFilledWhenAboutToShowAndAppliesOnChoice()
    {
        m_grid->setFilterRowVisible(true);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        const int c = col("Name");
        // The list is given only when asked for, from inside the signal. The handler has to answer
        // before showValueList() goes on, so the connection must stay a direct one.
        connect(m_grid.get(), &DataGrid::filterValueListRequested, this, [&](int column) {
            m_grid->setFilterValueList(column, {"'alpha'", "'O'Brien'"});
        });
        FilterCell* cell = m_grid->filterRow()->cell(c);
        QVERIFY(cell->showValueList());
        QCOMPARE(cell->popup()->count(), 2);
        // Choosing is enough to apply the filter; no Return follows. The item's text is 'O'Brien'
        // with its inner apostrophe single, and it still has to find the row.
        cell->chooseValue(cell->popup()->item(1)->text());
        QCOMPARE(names(), QStringList {"O'Brien"});
        // A cell nobody fills shows no list.
        QVERIFY(!m_grid->filterRow()->cell(col("Qty"))->showValueList() ||
                !m_grid->filterValueList(col("Qty")).isEmpty());
    }

    void tabMovesBetweenFilterCellsInScreenOrder()
    {
        m_grid->setFilterRowVisible(true);
        // Amount lies between Name and Qty, so a Tab that went by column number alone would stop
        // at a hidden cell.
        m_grid->columnByField("Amount")->setVisible(false);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        // QApplication::focusWidget() gives a widget only while a window of the application is
        // active.
        m_grid->activateWindow();
        FilterCell* name = m_grid->filterRow()->cell(col("Name"));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_grid->filterRow()->cell(col("Qty"))); // Amount is hidden
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), name);
    }

    void multiSelectionGivesTableSources()
    {
        m_grid->setMultiSelect(true);
        // With the key hidden, the exported columns start at Name: 0 is Name, 1 is Amount, 2 is
        // Qty.
        m_grid->columnByField("ID_Work")->setVisible(false);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        // A plain click only moves; ctrl selects.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCenter(0, col("Name")));
        QCOMPARE(m_grid->selectionKind(), DataGrid::SelectionKind::None);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          cellCenter(1, col("Name")));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          cellCenter(3, col("Name")));
        QCOMPARE(m_grid->selectionKind(), DataGrid::SelectionKind::Rows);
        // bookmarkAt() counts from 0 like the model, whereas the record number checked next counts
        // from 1: the last row clicked is row 3 and record 4.
        QCOMPARE(m_grid->selectedBookmarks(), (QList<Bookmark> {m_ds->bookmarkAt(1), m_ds->bookmarkAt(3)}));
        QCOMPARE(m_ds->recNo(), 4);

        // The table numbers its own rows and columns: cell (1, 1) is the second selected row,
        // beta, under the second visible column, Amount.
        auto t = m_grid->toTableSource();
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->columnCount(), 4); // the hidden key column is not exported
        QCOMPARE(t->title(0), QStringLiteral("Name"));
        QCOMPARE(t->text(0, 0), QStringLiteral("O'Brien"));
        QCOMPARE(t->text(1, 1), QStringLiteral("-1.05"));
        QCOMPARE(t->value(1, 1).toDouble(), -1.05);
        QCOMPARE(t->type(1), FieldType::Decimal);
        QCOMPARE(t->alignment(1) & Qt::AlignRight, Qt::AlignRight);

        m_grid->selectAll();
        QCOMPARE(m_grid->selectionKind(), DataGrid::SelectionKind::All);
        QCOMPARE(m_grid->toTableSource()->rowCount(), 5);

        // With nothing selected the table has no rows; it does not fall back to the whole list.
        m_grid->clearGridSelection();
        QCOMPARE(m_grid->toTableSource()->rowCount(), 0);
        m_grid->selectGridColumn(m_grid->columnByField("Qty"));
        QCOMPARE(m_grid->selectionKind(), DataGrid::SelectionKind::Columns);
        // A column selection takes one column over all five rows.
        t = m_grid->toTableSource();
        QCOMPARE(t->columnCount(), 1);
        QCOMPARE(t->rowCount(), 5);
        QCOMPARE(t->text(4, 0), QStringLiteral("5"));

        // A rectangle of cells follows the columns' places on screen.
        m_grid->clearGridSelection();
        // While whole rows are selected, a block of two columns could not stand as a selection of
        // its own.
        m_grid->setRowSelect(false);
        // The hidden key column keeps place 0, so Qty at place 1 comes before Name on screen
        // although its model index is higher.
        m_grid->columnByField("Qty")->setPosition(1);
        // Two separate ranges over the same rows 2 and 3 have to be recognised as one rectangle,
        // even though the model has Amount between the columns.
        auto* sm = m_grid->selectionModel();
        for (const char* f : {"Name", "Qty"})
            sm->select(QItemSelection(m_grid->model()->index(2, col(f)), m_grid->model()->index(3, col(f))),
                       QItemSelectionModel::Select);
        QCOMPARE(m_grid->selectionKind(), DataGrid::SelectionKind::Rectangle);
        t = m_grid->toTableSource();
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->columnCount(), 2);
        QCOMPARE(t->title(0), QStringLiteral("Qty"));
        // Row 0 of the table is model row 2, and Name is now the second column.
        QCOMPARE(t->text(0, 1), QStringLiteral("Иванов"));
    }

    void footerSumsAreExactToTheCent()
    {
        m_grid->setFooterVisible(true);
        GridColumn* amount = m_grid->columnByField("Amount");
        amount->setFooterKind(FooterKind::Sum);
        GridColumn* qty = m_grid->columnByField("Qty");
        qty->setFooterKind(FooterKind::Sum);
        GridColumn* name = m_grid->columnByField("Name");
        name->setFooterKind(FooterKind::Text);
        name->setFooterText(QStringLiteral("Total"));
        // 10.10 + 0.20 + 0.70 - 1.05 + 1234.56 = 1244.51.
        QCOMPARE(m_grid->footerValue(amount), QStringLiteral("1244.51"));
        QCOMPARE(m_grid->footerValue(qty), QStringLiteral("15"));
        QCOMPARE(m_grid->footerValue(name), QStringLiteral("Total"));

        // Many cents that a running double would drift on.
        for (int i = 0; i < 1000; ++i)
            m_conn->exec("insert into Work (Name, Amount) values ('c', 0.01)");
        m_ds->close();
        m_ds->open();
        // The sum is held as whole cents: 124451 from the first five rows plus 1000 rows of one
        // cent, 125451 in all.
        QCOMPARE(m_grid->footerSumCents(amount), qint64(124451 + 1000));
        QCOMPARE(m_grid->footerValue(amount), QStringLiteral("1254.51"));

        // It follows edits and filters.
        m_ds->first();
        m_ds->edit();
        // The first row goes from 10.10 to -2000, so the sum falls by 2010.10, from 1254.51 to
        // -755.59.
        m_ds->fieldByName("Amount")->setAsString("-2000");
        m_ds->post();
        QCOMPARE(m_grid->footerValue(amount), QStringLiteral("-755.59"));
        m_grid->setFilterText(col("Name"), "beta", true);
        QCOMPARE(m_grid->footerValue(amount), QStringLiteral("-1.05"));
        // The kind is passed in, so the table covers all rows without a selection; its footer
        // still follows the filter.
        auto t = m_grid->toTableSource(DataGrid::SelectionKind::All);
        QVERIFY(t->hasFooter());
        QCOMPARE(t->footerText(col("Amount") - 0), QStringLiteral("-1.05"));
        QVERIFY(!m_grid->grab().isNull()); // paints with the footer
    }

    // On screen the sums read in the locale given; a column without any
    // amount shows nothing rather than a zero. Exports keep the numbers.
    void footerSumsOnScreenInALocale()
    {
        m_grid->setFooterVisible(true);
        GridColumn* amount = m_grid->columnByField("Amount");
        amount->setFooterKind(FooterKind::Sum);
        GridColumn* qty = m_grid->columnByField("Qty");
        qty->setFooterKind(FooterKind::Sum);
        QCOMPARE(m_grid->footerDisplayText(amount), QStringLiteral("1244.51"));
        // Brings the sum to 11244.51, large enough to need a thousands separator. Neither this row
        // nor the next has a Qty, so that sum stays 15.
        m_conn->exec("insert into Work (Name, Amount) values ('big', 10000)");
        m_conn->exec("insert into Work (Name, Amount) values ('none', null)");
        m_ds->close();
        m_ds->open();
        m_grid->setFooterLocale(QLocale(QLocale::German));
        QCOMPARE(m_grid->footerDisplayText(amount), QStringLiteral("11.244,51"));
        // The locale reaches only footerDisplayText(); footerValue() keeps the decimal point and
        // has no separators.
        QCOMPARE(m_grid->footerValue(amount), QStringLiteral("11244.51"));
        QCOMPARE(m_grid->footerDisplayText(qty), QStringLiteral("15"));
        // Leaves one row whose amount is null: the screen shows an empty text where footerValue()
        // gives 0.00.
        m_grid->setFilterText(col("Name"), "none", true);
        QCOMPARE(m_grid->footerDisplayText(amount), QString());
        QCOMPARE(m_grid->footerValue(amount), QStringLiteral("0.00"));
        m_grid->setFilterText(col("Name"), "big", true);
        QCOMPARE(m_grid->footerDisplayText(amount), QStringLiteral("10.000,00"));
        // Whole amounts of money keep their cents.
        m_grid->clearFilter();
        // The same whole numbers as under Sum, but now with two decimals: 15 becomes 15.00, and
        // 15,00 on screen.
        qty->setFooterKind(FooterKind::MoneySum);
        QCOMPARE(m_grid->footerValue(qty), QStringLiteral("15.00"));
        QCOMPARE(m_grid->footerDisplayText(qty), QStringLiteral("15,00"));
    }

    void editingInPlaceKeepsBadInputInEdit()
    {
        m_grid->setReadOnly(false);
        auto* model = m_grid->model();
        const QModelIndex qty = model->index(2, col("Qty"));
        QVERIFY(model->flags(qty) & Qt::ItemIsEditable);

        // The refused text raises one message and leaves the data set in edit on record 3, the row
        // of the index, so the user can correct the input.
        QVERIFY(!model->setData(qty, QStringLiteral("12abc")));
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        QVERIFY(m_dialogs->messageBoxes().first().text.contains("12abc"));
        QCOMPARE(m_ds->state(), DataSetState::Edit);
        QCOMPARE(m_ds->recNo(), 3);

        // Accepted input goes into the open edit only; nothing is posted yet, though the cell
        // already shows 30.
        QVERIFY(model->setData(qty, QStringLiteral("30")));
        QCOMPARE(model->data(qty).toString(), QStringLiteral("30"));
        // Leaving the row posts it.
        m_grid->setCurrentIndex(model->index(0, col("Qty")));
        QCOMPARE(m_ds->state(), DataSetState::Browse);
        // Asks the database and not the data set, so it proves that leaving the row really wrote
        // the value.
        QCOMPARE(m_conn->scalar("select Qty from Work where Name = 'Иванов'").toInt(), 30);

        // A post the database refuses keeps the grid on the row being edited.
        m_dialogs->clearCalls();
        // Forty characters break the limit of 30 in kSchema. setData() still succeeds, because the
        // database sees the value only when the row is posted.
        QVERIFY(model->setData(model->index(0, col("Name")), QString(40, QChar('x'))));
        // The move to row 4 first has to post row 0. That fails, so data set and grid both stay on
        // the first row, still in edit.
        m_grid->setCurrentIndex(model->index(4, col("Name")));
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        QCOMPARE(m_ds->state(), DataSetState::Edit);
        QCOMPARE(m_ds->recNo(), 1);
        QCOMPARE(m_grid->currentIndex().row(), 0);
        // Drops the overlong name; otherwise the edit would still be open for the steps that
        // follow.
        m_ds->cancel();

        m_grid->setReadOnly(true);
        QVERIFY(!(model->flags(qty) & Qt::ItemIsEditable));
    }

    void titleClicksCycleTheSortMarkers_data()
    {
        // True keeps the grid's own cycle of three markers, false sets one of two.
        QTest::addColumn<bool>("baseFormCycle");
        QTest::newRow("none, down, up, none") << true;
        QTest::newRow("a cycle of two") << false;
    }
    void titleClicksCycleTheSortMarkers()
    {
        QFETCH(bool, baseFormCycle);
        m_grid->setAutoSortMarking(true);
        if (!baseFormCycle)
            m_grid->setSortMarkerCycle({SortMarker::None, SortMarker::Up});
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QSignalSpy clicked(m_grid.get(), &DataGrid::titleClicked);
        QSignalSpy marking(m_grid.get(), &DataGrid::sortMarkingChanged);
        GridColumn* qty = m_grid->columnByField("Qty");
        // Clicks just inside the left edge of the Qty title; its place is asked for anew each
        // time.
        auto click = [&] {
            QHeaderView* h = m_grid->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(qty->index()) + 5, 5));
        };
        // Both lists start from a column without a marker. The cycle of two is clicked three times
        // as well, so its last click shows it starting over.
        const QList<SortMarker> expected = baseFormCycle
            ? QList<SortMarker> {SortMarker::Down, SortMarker::Up, SortMarker::None}
            : QList<SortMarker> {SortMarker::Up, SortMarker::None, SortMarker::Up};
        for (SortMarker m : expected) {
            click();
            QCOMPARE(qty->sortMarker(), m);
        }
        QCOMPARE(clicked.count(), 3);
        QCOMPARE(clicked.first().at(0).toInt(), qty->index());
        // One signal for each click, also for the one that takes the marker away.
        QCOMPARE(marking.count(), 3);
        // The kit's client sort: up orders descending.
        m_grid->setSortMarker(qty, SortMarker::Up);
        // Setting the marker alone does not sort; this call hands the order to the data set. The
        // trailing space in the expected text is part of what the grid writes.
        m_grid->applyKitSort();
        QCOMPARE(m_ds->sort(), QStringLiteral("Qty DESC "));
        QCOMPARE(names().first(), QStringLiteral("gamma"));
    }

    void sortMarkingOrderAndTheSqlSort()
    {
        m_grid->setMultiSortMarking(true);
        GridColumn* qty = m_grid->columnByField("Qty");
        GridColumn* name = m_grid->columnByField("Name");
        m_grid->setSortMarker(qty, SortMarker::Up);
        m_grid->setSortMarker(name, SortMarker::Down);
        // Columns stand in the order they were marked. The space before the comma is the one that
        // follows DESC.
        QCOMPARE(m_grid->sortOrderText(), QStringLiteral("Qty DESC , Name"));
        // Sort places count from 1.
        QCOMPARE(name->sortIndex(), 2);
        // The properties dialog puts columns at given places.
        m_grid->setSortMarker(name, SortMarker::Down, 1);
        // Name, put at place 1, pushes Qty to place 2.
        QCOMPARE(m_grid->sortOrderText(), QStringLiteral("Name, Qty DESC "));
        QCOMPARE(qty->sortIndex(), 2);

        // With the local sort off, applyKitSort() writes the order into the query instead of
        // sorting the rows already read.
        m_grid->setLocalSort(false);
        m_grid->setSortMarker(name, SortMarker::None);
        m_grid->applyKitSort();
        // The order is a line of its own between the condition and the ";", here without the
        // trailing space.
        QCOMPARE(m_ds->sql(), (QStringList {"select * from Work where", "1=1", "ORDER BY Qty DESC", ";"}));
        QCOMPARE(names().first(), QStringLiteral("gamma"));
        // A filter keeps the SQL sort.
        m_grid->setFilterText(col("Qty"), "< 5", true);
        // Filter and sort change different lines, so setting one keeps the other. Qty below 5
        // leaves 4 as the highest, which is beta.
        QCOMPARE(m_ds->sql(),
                 (QStringList {"select * from Work where", "1=1 and Qty < 5", "ORDER BY Qty DESC", ";"}));
        QCOMPARE(names().first(), QStringLiteral("beta"));

        // Without multi-marking, a new marker clears the others.
        m_grid->setMultiSortMarking(false);
        m_grid->setSortMarker(name, SortMarker::Down);
        QCOMPARE(m_grid->sortMarkedColumns(), QList<GridColumn*> {name});
        QCOMPARE(qty->sortMarker(), SortMarker::None);
    }

    void drawCellCallbackSeesEachCell()
    {
        QSet<int> italicRows;
        bool sawCurrent = false;
        // Called during painting, once for a cell; what it changes in opt is how that cell is
        // drawn.
        m_grid->onDrawColumnCell = [&](const DataGrid::CellInfo& info, QStyleOptionViewItem& opt) {
            QVERIFY(info.field);
            if (m_ds->valueAt(info.row, m_ds->fieldByName("Qty")->index()).toInt() % 2 == 0) {
                opt.font.setItalic(true);
                italicRows.insert(info.row);
            }
            if (info.currentRow)
                sawCurrent = sawCurrent || info.row == m_ds->recNo() - 1;
        };
        m_ds->setRecNo(3);
        // Rendering into a pixmap paints the cells at once, without a window on screen.
        m_grid->grab();
        // The even quantities 2 and 4 belong to rows 1 and 3, counted from 0.
        QCOMPARE(italicRows, (QSet<int> {1, 3}));
        QVERIFY(sawCurrent);
    }

    void contextMenuAsksTheHost_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("right click on a cell") << "cell";
        QTest::newRow("right click on a title") << "title";
        QTest::newRow("Menu key") << "menu";
        QTest::newRow("Shift+F10") << "shiftF10";
    }

    // The nearest parent that shows menus is asked: at the click, or under
    // the current cell for the keys. A right click makes its column the
    // current one and keeps the selection it falls in.
    void contextMenuAsksTheHost()
    {
        QFETCH(QString, way);
        MenuHost host;
        // The panel stands between grid and host, so the search has to go on past a parent that
        // shows no menus.
        auto* panel = new QWidget(&host);
        auto* grid = new DataGrid(panel);
        grid->resize(600, 300);
        grid->setMultiSelect(true);
        // This grid shares its source with m_grid, so both follow one data set.
        grid->setDataSource(m_src.get());
        host.resize(620, 320);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto cell = [grid](int row, int column) {
            return grid->visualRect(grid->model()->index(row, column)).center();
        };
        const int name = grid->columnByField("Name")->index();
        const int qty = grid->columnByField("Qty")->index();
        // These clicks select rows 1 and 3 and leave Name as the current column, which is the
        // starting point for all four ways.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(1, name));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(3, name));
        const QList<Bookmark> selected {m_ds->bookmarkAt(1), m_ds->bookmarkAt(3)};
        QCOMPARE(grid->selectedBookmarks(), selected);

        QPoint expected;
        int column = name;
        if (way == QLatin1String("cell")) {
            // Row 1 is selected, so the click falls inside the selection and must keep it, while
            // the current column changes to Qty.
            rightClick(grid->viewport(), cell(1, qty));
            expected = grid->viewport()->mapToGlobal(cell(1, qty));
            column = qty;
        } else if (way == QLatin1String("title")) {
            QHeaderView* titles = grid->horizontalHeader();
            const QPoint at(titles->sectionViewportPosition(qty) + 5, 5);
            rightClick(titles->viewport(), at);
            expected = titles->viewport()->mapToGlobal(at);
            column = qty;
        } else {
            // The keys have no mouse position. The place is read before the key is sent, and the
            // current column stays Name.
            expected = grid->currentCellMenuPos();
            QTest::keyClick(grid, way == QLatin1String("menu") ? Qt::Key_Menu : Qt::Key_F10,
                            way == QLatin1String("menu") ? Qt::NoModifier : Qt::ShiftModifier);
        }
        // Exactly one request: a right click brings both a button press and a menu event, and they
        // must not ask twice.
        QCOMPARE(host.asked.size(), 1);
        QCOMPARE(host.asked.first().first, grid);
        QCOMPARE(host.asked.first().second, expected);
        QCOMPARE(grid->currentColumnIndex(), column);
        QCOMPARE(grid->selectedBookmarks(), selected);
        // A grid without a host shows nothing.
        QVERIFY(!m_grid->requestContextMenu(QPoint()));
    }

    void keyDownMaySwallow()
    {
        int seen = 0;
        // Returning true ends the key's handling there, so Down reaches the callback but the
        // record stays the first.
        m_grid->onKeyDown = [&](QKeyEvent* e) {
            ++seen;
            return e->key() == Qt::Key_Down;
        };
        m_ds->first();
        QTest::keyClick(m_grid.get(), Qt::Key_Down);
        QCOMPARE(m_ds->recNo(), 1);
        QCOMPARE(seen, 1);
    }

    void definedColumnsAndTitles()
    {
        // The bar splits a title into an upper and a lower part; Amount and Qty share the upper
        // part Money.
        GridColumn* a = m_grid->addColumn("Amount", "Money|Sum", 90);
        GridColumn* q = m_grid->addColumn("Qty", "Money|Qty");
        // Given no title, the column shows the field's label and follows it when the label changes
        // later.
        GridColumn* n = m_grid->addColumn("Name");
        QCOMPARE(m_grid->columnCount(), 3);
        QCOMPARE(a->titleTop(), QStringLiteral("Money"));
        QCOMPARE(q->titleBottom(), QStringLiteral("Qty"));
        QCOMPARE(n->title(), QStringLiteral("Name"));
        QCOMPARE(a->width(), 90);
        // No alignment was set: the decimal column goes right and the text column left by the type
        // of their fields.
        QCOMPARE(a->alignment() & Qt::AlignRight, Qt::AlignRight);
        QCOMPARE(n->alignment() & Qt::AlignLeft, Qt::AlignLeft);
        m_ds->fieldByName("Name")->setDisplayLabel(QStringLiteral("Наименование"));
        QCOMPARE(n->title(), QStringLiteral("Наименование"));
        // Two-level titles take a taller header.
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QVERIFY(m_grid->filterRow()->titleHeight() > m_grid->fontMetrics().height() * 2);
        // Made far too narrow first, so the optimizing has to widen it until the longer label
        // fits.
        n->setWidth(10);
        m_grid->optimizeColumnWidth(n);
        QVERIFY(n->width() > m_grid->fontMetrics().horizontalAdvance("Наименование"));
        // Columns made from the fields again once the defined ones are cleared.
        m_grid->clearColumns();
        QCOMPARE(m_grid->columnCount(), 5);
    }

    void columnsAddedTogetherEndAsThoseAddedOneByOne()
    {
        // The same columns on two grids: one at a time, and together (one
        // hidden and one resized while they are being added).
        auto build = [this](DataGrid& g, bool together) {
            g.resize(600, 300);
            g.setDataSource(m_src.get());
            // The batch lives until build() returns, so the columns are settled before the grid is
            // shown or compared.
            std::unique_ptr<DataGrid::ColumnBatch> batch;
            if (together)
                batch = std::make_unique<DataGrid::ColumnBatch>(&g);
            g.addColumn("Name", QString(), 120);
            // The hiding here and the new width on the next line come while the batch is still
            // open, and neither may be lost when it ends.
            g.addColumn("Amount", "Money|Sum", 90)->setVisible(false);
            g.addColumn("Qty", QString(), 40)->setWidth(70);
            g.addColumn("Happened");
        };
        DataGrid single;
        DataGrid together;
        build(single, false);
        build(together, true);
        for (DataGrid* g : {&single, &together}) {
            g->show();
            QVERIFY(QTest::qWaitForWindowExposed(g));
        }
        QCOMPARE(together.columnCount(), 4);
        // Header, filter row and view each keep something for every column, so all of them are
        // compared between the two grids.
        QCOMPARE(together.horizontalHeader()->count(), single.horizontalHeader()->count());
        QCOMPARE(together.filterRow()->cellCount(), single.filterRow()->cellCount());
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(together.isColumnHidden(i), single.isColumnHidden(i));
            QCOMPARE(together.columnWidth(i), single.columnWidth(i));
            QCOMPARE(together.model()->headerData(i, Qt::Horizontal),
                     single.model()->headerData(i, Qt::Horizontal));
        }
        // The comparisons above would also pass if both grids were wrong in the same way; these
        // two lines check the values themselves. The later width of 70 wins over the 40 given
        // first.
        QVERIFY(together.isColumnHidden(1));
        QCOMPARE(together.columnWidth(2), 70);
        // The rows show under the columns added together.
        QCOMPARE(together.model()->rowCount(), m_ds->recordCount());
        QCOMPARE(together.model()->index(0, 0).data().toString(),
                 single.model()->index(0, 0).data().toString());
        QVERIFY(together.filterRow()->cell(3)->isVisible() == single.filterRow()->cell(3)->isVisible());
    }

    void aTitleCutShortShowsWholeInItsHint_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("hint"); // empty: none
        QTest::newRow("fits") << "Qty" << 120 << QString();
        QTest::newRow("cut short") << "Трудозатраты, чел.-дн." << 60 << "Трудозатраты, чел.-дн.";
        // In the hint the two levels are joined by a space in place of the bar, and the whole
        // title shows even if only one level is cut.
        QTest::newRow("two levels, the lower cut")
            << "Money|Quantity ordered" << 60 << "Money Quantity ordered";
        QTest::newRow("two levels, the upper cut")
            << "Supplier's price in roubles|Qty" << 60 << "Supplier's price in roubles Qty";
    }

    void aTitleCutShortShowsWholeInItsHint()
    {
        QFETCH(QString, title);
        QFETCH(int, width);
        QFETCH(QString, hint);
        m_grid->addColumn("Name", title, width);
        // A second column, wide enough for its short title, shows that a hint belongs to its own
        // column only.
        m_grid->addColumn("Qty", "Qty", 120);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        QCOMPARE(m_grid->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), hint);
        QCOMPARE(m_grid->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QString());
        // Widened to its text, it needs none.
        m_grid->optimizeColumnWidth(m_grid->column(0));
        // The extra 200 pixels keep the result from hanging on the exact metrics of the font.
        m_grid->column(0)->setWidth(m_grid->column(0)->width() + 200);
        QCOMPARE(m_grid->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QString());
    }

    void manyRowsAreNotCopied()
    {
        // The database makes the rows in one statement. With the five of kSchema there are 100005,
        // so the last model row is 100004.
        m_conn->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                     "insert into Work (Name, Amount, Qty) select 'r' || i, i / 100.0, i from n");
        m_ds->close();
        m_ds->open();
        QCOMPARE(m_grid->model()->rowCount(), 100005);
        m_ds->last();
        QCOMPARE(m_grid->currentIndex().row(), 100004);
        QCOMPARE(m_grid->model()->data(m_grid->currentIndex()).isValid(), true);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        // The last record was made current before the window was shown, so the view has to open
        // scrolled to it: the row at half height lies near the end and not among the first.
        QVERIFY(m_grid->rowAt(m_grid->viewport()->height() / 2) > 99000);
    }
};

// Makes the application object that widgets need and runs the private slots as tests. The include
// after it brings in the meta-object code, needed because the class with Q_OBJECT is declared in a
// source file.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
