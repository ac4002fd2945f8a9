/*
 * Tests the dialog that edits a grid's columns, grouping and sort order, by working its buttons
 * and lists inside an MDI area. One database with the table PropT serves the whole run, while each
 * test gets its own area and scripted dialogs. A test opens the table window, which leaves the
 * focus on a grid, and then fires OpenPropForm: the focused control decides which grid the dialog
 * edits. Changes stay in the dialog until Apply is clicked, after which the tests read the grid,
 * the data set and the grouping tree. Translated texts are compared as their bare keys, such as
 * TNS_ASC.
 */
#include "framework/BaseFrm.h"
#include "framework/BaseGrid.h"
#include "framework/TablePropFrm.h"
#include "framework/ZundDBGrid.h"
#include "support/FindControl.h"
#include "support/TestDb.h"
#include "support/TestTableForm.h"

#include "shared/Globals.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace kit;

namespace {

// The values are chosen for the expected orders. B holds two pairs, so sorting by it leaves ties
// for a second key to settle and grouping by it gives two nodes. C has no duplicates and does not
// follow ID, so a sort by C has just one right result.
const char* kRows = R"(
create table PropT (ID integer primary key, A varchar(20), B varchar(20), C integer);
insert into PropT values (1, 'a', 'x', 3), (2, 'b', 'x', 1), (3, 'c', 'y', 2), (4, 'a', 'y', 5);
)";

QStringList items(QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Lists field names in the order of display. With visibleOnly false the hidden columns are
// included, which shows that a hidden column has kept its place.
QStringList gridOrder(DataGrid* g, bool visibleOnly = true)
{
    QStringList out;
    for (GridColumn* c : g->columnsInPosition())
        if (!visibleOnly || c->isVisible())
            out << c->fieldName();
    return out;
}

// Reads one field by record number in the data set's present order, so the result shows what a
// sort has done.
QStringList values(DataSet* ds, const char* field)
{
    QStringList out;
    const int f = ds->fieldByName(QLatin1String(field))->index();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, f).toString();
    return out;
}

// Makes the row both current and selected. If no row shows the text, nothing is selected, and the
// test notices only through its later checks.
void select(QListWidget* l, const QString& text)
{
    l->clearSelection();
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == text) {
            l->setCurrentRow(i);
            l->item(i)->setSelected(true);
        }
}

// The sort list as the user sees it: a key cell and a combo box per row.
QTableWidget* sortList(const QObject* dialog)
{
    return the<QTableWidget>(dialog, "SortList");
}
int sortRowCount(const QObject* dialog)
{
    return sortList(dialog)->rowCount();
}
QString sortKey(const QObject* dialog, int row)
{
    // A cell that was never filled has no item; the empty string keeps a comparison from touching
    // a null pointer.
    QTableWidgetItem* i = sortList(dialog)->item(row, 0);
    return i ? i->text() : QString();
}
QComboBox* sortCombo(const QObject* dialog, int row)
{
    // Gives null when the row has no cell widget or it is no combo box. The callers test for that.
    return qobject_cast<QComboBox*>(sortList(dialog)->cellWidget(row, 1));
}
QString sortValue(const QObject* dialog, int row)
{
    QComboBox* combo = sortCombo(dialog, row);
    return combo ? combo->currentText() : QString();
}
// Picks the value in the row's combo box.
void setSortValue(const QObject* dialog, int row, const QString& value)
{
    QComboBox* combo = sortCombo(dialog, row);
    // QVERIFY returns from this function on failure, so the lines below never use a null combo
    // box.
    QVERIFY(combo);
    const int index = combo->findText(value);
    // findText() gives -1 for a value that is not offered; setting that index would silently clear
    // the choice.
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
}

} // namespace

class TestTableProp : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the database is closed by the time its
    // folder is removed.
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QMdiArea> m_area;
    // A guarded pointer, since closing the frame deletes the form. It then turns null by itself,
    // and cleanup() has nothing left to delete.
    QPointer<TTestTableForm> m_form;

    // A table window in a frame, shown, with the focus on its grid.
    TTestTableForm* openForm()
    {
        auto* f = new TTestTableForm(QStringLiteral("select * from PropT\n;"));
        QMdiSubWindow* sub = m_area->addSubWindow(f);
        // Closing the frame destroys it together with the form inside, instead of leaving a hidden
        // window in the area.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        m_area->setActiveSubWindow(sub);
        kit::IdleUpdates::instance()->runNow();
        // The focus comes last, after activation and the idle step, because the dialog takes its
        // grid from the focused control.
        the<TBaseGrid>(f, "gridPasport")->setFocus();
        m_form = f;
        return f;
    }
    // Returns null when the action leaves no dialog behind, so callers check the result where that
    // matters.
    TTablePropForm* openDialog(TTestTableForm* f)
    {
        fire(the<QAction>(f, "OpenPropForm"));
        return f->TablePropDialog();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString db = makeTestDatabase(m_dir.path(), false);
        QVERIFY(!db.isEmpty());
        SetProgramLocation(m_dir.path(), QStringLiteral("tervane"));
        m_conn = std::make_unique<Connection>();
        m_conn->setDatabaseName(db);
        m_conn->open();
        m_conn->execScript(QString::fromUtf8(kRows));
        // The program gets a plain pointer while this class keeps the connection.
        // cleanupTestCase() therefore clears it before the connection is destroyed.
        SetMainConnection(m_conn.get());
    }
    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1200, 900);
        m_area->show();
    }
    void cleanup()
    {
        // Deleting a null pointer does nothing, so a test that has closed its form needs no
        // special case.
        delete m_form;
        m_area.reset();
        // Checked after the windows are gone, so that a dialog raised while they close is counted
        // too. The scripted dialogs must outlive the windows for this.
        QVERIFY(m_dialogs->failures().isEmpty());
        m_dialogs.reset();
    }
    void cleanupTestCase()
    {
        SetMainConnection(nullptr);
        m_conn.reset();
    }

    void focusOnARecordEditorShowsNothing()
    {
        TTestTableForm* f = openForm();
        f->editFirst->setFocus();
        // QCOMPARE needs both sides to be of one type, hence the cast to the base class.
        QCOMPARE(f->ActiveControl(), static_cast<QWidget*>(f->editFirst));
        fire(the<QAction>(f, "OpenPropForm"));
        // Polls, because a window that closes itself is deleted only when events run.
        QTRY_VERIFY(!f->TablePropDialog());
        QCOMPARE(m_area->subWindowList().size(), 1);
    }

    void isAChildWindowFilledFromTheGrid()
    {
        TTestTableForm* f = openForm();
        TTablePropForm* d = openDialog(f);
        QVERIFY(d);
        QCOMPARE(m_area->subWindowList().size(), 2);
        QCOMPARE(m_area->activeSubWindow()->widget(), static_cast<QWidget*>(d));
        QVERIFY(d->windowTitle().contains(QStringLiteral("<Test table>")));
        QCOMPARE(items(the<QListWidget>(d, "ColumnList")), (QStringList {"ID", "A", "B", "C"}));
        // isHidden() asks about this panel alone; isVisible() would also depend on the windows
        // around it.
        QVERIFY(!the<QWidget>(d, "Panel2")->isHidden());
        // A second open reuses the one dialog.
        fire(the<QAction>(f, "OpenPropForm"));
        QCOMPARE(f->TablePropDialog(), d);
        QCOMPARE(m_area->subWindowList().size(), 2);
    }

    void columnListShowsTitlesInFull()
    {
        TTestTableForm* f = openForm();
        const QString longTitle = QStringLiteral("Наименование материала поставщика");
        the<TBaseGrid>(f, "gridPasport")->columnByField(QStringLiteral("B"))->setTitle(longTitle);
        // The bar in a grid title separates heading levels; the list shows a blank in its place.
        the<TBaseGrid>(f, "gridPasport")
            ->columnByField(QStringLiteral("C"))
            ->setTitle(QStringLiteral("Money|Dollar"));
        TTablePropForm* d = openDialog(f);
        QCOMPARE(items(the<QListWidget>(d, "ColumnList")),
                 (QStringList {"ID", "A", longTitle, "Money Dollar"}));
        // A narrow frame still leaves the whole title readable.
        m_area->activeSubWindow()->resize(560, 450);
        // The layout follows the resize later, so the test waits until the list is at least as
        // wide as its widest row.
        QTRY_VERIFY(the<QListWidget>(d, "ColumnList")->viewport()->width() >=
                    the<QListWidget>(d, "ColumnList")->sizeHintForColumn(0));
        QVERIFY(the<QListWidget>(d, "ColumnList")->horizontalScrollBar()->maximum() == 0);
        // The rows are matched by what they show.
        select(the<QListWidget>(d, "ColumnList"), longTitle);
        // Moves the renamed B from row 2 to row 1, which gives ID, B, A, C after Apply. The long
        // title must still lead back to its field.
        the<QToolButton>(d, "btnColumnUp")->click();
        the<QPushButton>(d, "btnApply")->click();
        QCOMPARE(gridOrder(the<TBaseGrid>(f, "gridPasport")), (QStringList {"ID", "B", "A", "C"}));
    }

    // The second grid shares the form's data source and differs only in being another grid with
    // the focus. The dialog takes it as its target and hides the panel, since grouping belongs to
    // the base grid.
    void anotherGridHidesTheGroupingSection()
    {
        TTestTableForm* f = openForm();
        auto* list = new TZundDBGrid(the<QScrollArea>(f, "ScrollBox1")->widget());
        list->setObjectName(QStringLiteral("gridOther"));
        list->setDataSource(the<kit::DataSource>(f, "srcMain"));
        list->setGeometry(0, 40, 400, 150);
        list->show();
        list->setFocus();
        TTablePropForm* d = openDialog(f);
        QVERIFY(d);
        QCOMPARE(d->TargetGrid(), static_cast<DataGrid*>(list));
        QVERIFY(the<QWidget>(d, "Panel2")->isHidden());
    }

    void sortRowsListTheMarkersInSortOrder()
    {
        TTestTableForm* f = openForm();
        // B is marked before A although A stands first in the grid, so the rows can follow only
        // the order of marking, not that of the columns.
        the<TBaseGrid>(f, "gridPasport")
            ->setSortMarker(the<TBaseGrid>(f, "gridPasport")->columnByField(QStringLiteral("B")),
                            SortMarker::Down);
        the<TBaseGrid>(f, "gridPasport")
            ->setSortMarker(the<TBaseGrid>(f, "gridPasport")->columnByField(QStringLiteral("A")),
                            SortMarker::Up);
        TTablePropForm* d = openDialog(f);
        QCOMPARE(sortRowCount(d), 2);
        QCOMPARE(sortKey(d, 0), QStringLiteral("B"));
        // The marker's direction and the label run opposite ways: Down is shown as ascending and
        // Up as descending.
        QCOMPARE(sortValue(d, 0), QStringLiteral("TNS_ASC"));
        QCOMPARE(sortKey(d, 1), QStringLiteral("A"));
        QCOMPARE(sortValue(d, 1), QStringLiteral("TNS_DESC"));
        // The labels say what the rows do: B ascending, then A descending.
        QCOMPARE(values(f->MainDataSet(), "ID"), (QStringList {"2", "1", "3", "4"}));
    }

    void applyMovesAndHidesColumnsCloseChangesNothing()
    {
        TTestTableForm* f = openForm();
        TTablePropForm* d = openDialog(f);
        select(the<QListWidget>(d, "ColumnList"), QStringLiteral("C"));
        // C starts in row 3, so three steps bring it to the top. The selection has to travel with
        // it, or the second click would move another row.
        for (int i = 0; i < 3; ++i)
            the<QToolButton>(d, "btnColumnUp")->click();
        QCOMPARE(items(the<QListWidget>(d, "ColumnList")), (QStringList {"C", "ID", "A", "B"}));
        QVERIFY(the<QListWidget>(d, "ColumnList")->item(0)->isSelected());
        QVERIFY(!the<QListWidget>(d, "ColumnList")->item(1)->isSelected());
        the<QToolButton>(d, "btnColumnUp")->click(); // already first
        QCOMPARE(items(the<QListWidget>(d, "ColumnList")).first(), QStringLiteral("C"));
        // After the moves the list reads C, ID, A, B, so row 2 is A.
        the<QListWidget>(d, "ColumnList")->item(2)->setCheckState(Qt::Unchecked); // A

        the<QPushButton>(d, "btnClose")->click();
        QTRY_VERIFY(!f->TablePropDialog());
        // Its frame goes with it: no empty window is left behind.
        QTRY_COMPARE(m_area->subWindowList().size(), 1);
        QCOMPARE(gridOrder(the<TBaseGrid>(f, "gridPasport")), (QStringList {"ID", "A", "B", "C"}));

        // The focus must return to the grid first, as the closed dialog had it.
        the<TBaseGrid>(f, "gridPasport")->setFocus();
        d = openDialog(f);
        select(the<QListWidget>(d, "ColumnList"), QStringLiteral("C"));
        for (int i = 0; i < 3; ++i)
            the<QToolButton>(d, "btnColumnUp")->click();
        the<QListWidget>(d, "ColumnList")->item(2)->setCheckState(Qt::Unchecked);
        the<QPushButton>(d, "btnApply")->click();
        QCOMPARE(gridOrder(the<TBaseGrid>(f, "gridPasport")), (QStringList {"C", "ID", "B"}));
        // Hidden A still stands between ID and B, so showing it again would put it back there.
        QCOMPARE(gridOrder(the<TBaseGrid>(f, "gridPasport"), false), (QStringList {"C", "ID", "A", "B"}));
        QVERIFY(f->TablePropDialog()); // stays open after Apply
    }

    void applyGroupsTheBaseGrid()
    {
        TTestTableForm* f = openForm();
        TTablePropForm* d = openDialog(f);
        select(the<QListWidget>(d, "ColumnList"), QStringLiteral("B"));
        the<QToolButton>(d, "btnGroupRight")->click();
        the<QToolButton>(d, "btnGroupRight")->click(); // once only
        QCOMPARE(items(the<QListWidget>(d, "FieldList")), QStringList {"B"});
        the<QPushButton>(d, "btnApply")->click();
        QCOMPARE(f->GroupingFields(), QStringList {"B"});
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(!the<QGroupBox>(f, "GroupBox")->isHidden());
        // One node for x and one for y.
        QCOMPARE(the<QTreeWidget>(f, "GroupTree")->topLevelItemCount(), 2);

        // All, reorder, remove.
        the<QToolButton>(d, "btnGroupAllRight")->click();
        // Adds only the fields that are not in the list yet, behind those that are: B stays first
        // and appears once.
        QCOMPARE(items(the<QListWidget>(d, "FieldList")), (QStringList {"B", "ID", "A", "C"}));
        the<QListWidget>(d, "FieldList")->setCurrentRow(3);
        the<QToolButton>(d, "btnGroupUp")->click();
        QCOMPARE(items(the<QListWidget>(d, "FieldList")), (QStringList {"B", "ID", "C", "A"}));
        // The current row follows the moved field from 3 to 2, so repeated clicks keep moving the
        // same one.
        QCOMPARE(the<QListWidget>(d, "FieldList")->currentRow(), 2);
        the<QListWidget>(d, "FieldList")->setCurrentRow(3);
        the<QToolButton>(d, "btnGroupLeft")->click();
        QCOMPARE(items(the<QListWidget>(d, "FieldList")), (QStringList {"B", "ID", "C"}));
        // With the last row removed, the one before it becomes current, ready for the next click.
        QCOMPARE(the<QListWidget>(d, "FieldList")->currentRow(), 2);
        the<QToolButton>(d, "btnGroupAllLeft")->click();
        QVERIFY(items(the<QListWidget>(d, "FieldList")).isEmpty());
        // Applying an empty list takes the grouping away; the box itself is hidden in the idle
        // step that follows.
        the<QPushButton>(d, "btnApply")->click();
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(the<QGroupBox>(f, "GroupBox")->isHidden());
    }

    void applySortsTheWayTheRowsSay()
    {
        TTestTableForm* f = openForm();
        TTablePropForm* d = openDialog(f);
        // The list is disabled while it has no rows.
        QVERIFY(!the<QTableWidget>(d, "SortList")->isEnabled());
        the<QToolButton>(d, "btnSortAllRight")->click();
        QCOMPARE(sortRowCount(d), 4);
        QVERIFY(the<QTableWidget>(d, "SortList")->isEnabled());
        the<QToolButton>(d, "btnSortAllLeft")->click();
        QCOMPARE(sortRowCount(d), 0);

        select(the<QListWidget>(d, "ColumnList"), QStringLiteral("C"));
        the<QToolButton>(d, "btnSortRight")->click();
        the<QToolButton>(d, "btnSortRight")->click(); // once only
        QCOMPARE(sortRowCount(d), 1);
        setSortValue(d, 0, QStringLiteral("TNS_DESC"));
        the<QPushButton>(d, "btnApply")->click();
        GridColumn* c = the<TBaseGrid>(f, "gridPasport")->columnByField(QStringLiteral("C"));
        QCOMPARE(c->sortMarker(), SortMarker::Up);
        // Sort positions count from 1, not from 0.
        QCOMPARE(c->sortIndex(), 1);
        QCOMPARE(values(f->MainDataSet(), "C"), (QStringList {"5", "3", "2", "1"}));

        // A second column before it, ascending; then the order is swapped.
        select(the<QListWidget>(d, "ColumnList"), QStringLiteral("B"));
        // A new key goes in before the current row, so B lands in row 0 and pushes C to row 1.
        the<QTableWidget>(d, "SortList")->setCurrentCell(0, 0);
        the<QToolButton>(d, "btnSortRight")->click();
        QCOMPARE(sortKey(d, 0), QStringLiteral("B"));
        QCOMPARE(sortKey(d, 1), QStringLiteral("C"));
        the<QPushButton>(d, "btnApply")->click();
        QCOMPARE(f->MainDataSet()->sort(), QStringLiteral("B, C DESC"));
        // B ascending gives the pairs 1, 2 and 3, 4. C descending keeps 1 (3) before 2 (1) and
        // puts 4 (5) before 3 (2).
        QCOMPARE(values(f->MainDataSet(), "ID"), (QStringList {"1", "2", "4", "3"}));
        the<QTableWidget>(d, "SortList")->setCurrentCell(0, 0);
        the<QToolButton>(d, "btnSortDown")->click();
        QCOMPARE(sortKey(d, 0), QStringLiteral("C"));
        // The direction moves together with its key: C takes its TNS_DESC along to row 0.
        QCOMPARE(sortValue(d, 0), QStringLiteral("TNS_DESC"));
        QCOMPARE(the<QTableWidget>(d, "SortList")->currentRow(), 1);

        // "<" on the last row empties the list; Apply then clears the markers.
        the<QToolButton>(d, "btnSortLeft")->click();
        QCOMPARE(sortRowCount(d), 1);
        the<QToolButton>(d, "btnSortLeft")->click();
        QCOMPARE(sortRowCount(d), 0);
        the<QPushButton>(d, "btnApply")->click();
        QVERIFY(the<TBaseGrid>(f, "gridPasport")->sortMarkedColumns().isEmpty());
        QVERIFY(f->MainDataSet()->sort().isEmpty());
    }

    void activationRefillsAndDropsUnappliedChanges()
    {
        TTestTableForm* f = openForm();
        TTablePropForm* d = openDialog(f);
        the<QListWidget>(d, "ColumnList")->item(1)->setCheckState(Qt::Unchecked);
        // Changes the grid behind the dialog's back, to tell a real refill from a list that merely
        // lost its edits.
        the<TBaseGrid>(f, "gridPasport")->columnByField(QStringLiteral("B"))->setVisible(false);
        QMdiSubWindow* formSub = nullptr;
        QMdiSubWindow* dialogSub = nullptr;
        for (QMdiSubWindow* s : m_area->subWindowList())
            (s->widget() == f ? formSub : dialogSub) = s;
        // The dialog is already active, so the form has to be activated in between for the dialog
        // to be activated anew.
        m_area->setActiveSubWindow(formSub);
        m_area->setActiveSubWindow(dialogSub);
        QCOMPARE(the<QListWidget>(d, "ColumnList")->item(1)->checkState(),
                 Qt::Checked); // A: not applied, lost
        QCOMPARE(the<QListWidget>(d, "ColumnList")->item(2)->checkState(),
                 Qt::Unchecked); // B: hidden in the grid
    }

    void closingTheTableWindowClosesTheDialog()
    {
        TTestTableForm* f = openForm();
        QPointer<TTablePropForm> d = openDialog(f);
        QVERIFY(d);
        f->close();
        // The windows are deleted as events run, so each check polls until its guarded pointer is
        // null or the area is empty.
        QTRY_VERIFY(d.isNull());
        QTRY_VERIFY(m_form.isNull());
        QTRY_VERIFY(m_area->subWindowList().isEmpty());
    }
};

QTEST_MAIN(TestTableProp)
#include "tst_tableprop.moc"
