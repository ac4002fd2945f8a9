// The record-table rules every record tab of the job window shares,
// driven through the works tab, and what the works tab adds to them.

#include "tst_jobform_fixture.h"

#include "framework/DataChanges.h"

#include <kit/data/Money.h>

#include "shared/Functions.h"

#include "framework/BaseGrid.h"
#include "framework/ZundDBGrid.h"

#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/Application.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionViewItem>

// Drives the job window as a user would and compares what the grid, the record panel and the
// database hold afterwards. Every test but theSum opens the window through the fixture, usually
// with onWorks, then works on widgets, actions and data sets found by name. The grid stands on
// dsWorkView and the panel edits dsWork, which takes its row from the grid; panelFollowsGrid
// checks that tie after inserts, deletes, posts and object changes. Actions and focus changes
// leave work in the event queue, so idle has to run between a step and the checks on its result.
// Rows and triggers that the window should meet on its first read are written before it opens.
class TestJobFormRecords : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    // The job window on the works tab of object 3 (two works).
    TJobForm* onWorks(int object = 3)
    {
        // Object 3 is the default; tests that need other rows pass 4, which holds works 3 and 4,
        // or 11, which holds work 12 among others.
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        f.select(object);
        return w;
    }

    // The record panel shows the row the grid stands on.
    void panelFollowsGrid(const char* step)
    {
        // Needs a window already opened through the fixture. A failed check returns from this
        // helper only: Qt Test marks the calling test as failed, but its remaining lines still
        // run.
        TJobForm* w = f.form;
        // Without this link dsWork would not move with the grid, and equal keys below could be a
        // coincidence.
        QVERIFY2(the<kit::DataSet>(w, "dsWork")->masterSource() == the<kit::DataSource>(w, "srcWorkView"),
                 step);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWork"), "ID_Work"),
                 JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work"));
        // Equality alone would also hold if both sides gave the same empty key, so a real key is
        // asked for as well. Tests must therefore not call this helper on an object without works.
        QVERIFY2(JobFormFixture::key(the<kit::DataSet>(w, "dsWork"), "ID_Work") > 0, step);
        // Record numbers count from 1 and model rows from 0: record 2 is grid row 1.
        QCOMPARE(the<TZundDBGrid>(w, "gridWork")->currentIndex().row(),
                 the<kit::DataSet>(w, "dsWorkView")->recNo() - 1);
    }

    // Types into an editor as the user does, then leaves it for the grid.
    void typeInto(QWidget* editor, const QString& text)
    {
        // The editor needs the focus before any text arrives, and the pending events must run so
        // that whatever the window does on entering an editor is finished before the text is
        // selected.
        editor->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // Only line editors take the text; another kind of widget just gets the focus.
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->selectAll();
            // An empty text does not clear the editor. The call then only moves the focus here and
            // selects the content, as calculatingTheSum does to get out of the price editor.
            if (text.isEmpty())
                return;
            // As typed (a keyboard's events do not carry Cyrillic in tests).
            QInputMethodEvent im;
            // The commit string replaces the selected text in one go, so the editor ends up with
            // exactly this text and not with the old one in front of it.
            im.setCommitString(text);
            QApplication::sendEvent(e, &im);
        }
    }

    void leaveForGrid()
    {
        // Losing the focus is what makes the panel save the typed record, and idle lets that save
        // finish. Tests can read the database right after this call.
        the<TZundDBGrid>(f.form, "gridWork")->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
    }

    void press(QWidget* target, Qt::Key k)
    {
        // The event goes straight to the target, whichever widget has the focus, and no key
        // release follows. Delivery is immediate, but what the key sets off may be queued, hence
        // the idle.
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        JobFormFixture::idle();
    }

    int works(int object)
    {
        // Counts in the database, not in the window, so a filter or a stale grid cannot change the
        // number.
        return f.count(QStringLiteral("select count(*) from Works where IObject = %1").arg(object));
    }

private Q_SLOTS:
    // If this fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(f.initCase()); }
    // Qt Test calls init and cleanup around each test function and around each row of its data
    // table, so a test with four rows gets four rounds.
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    // --- the shared rules -----------------------------------------------------------------------------

    void rowColoursAreExplained()
    {
        // Object 4: work 3 switched off, work 4 not committed (as in the
        // demo); object 3's works are plain.
        f.conn->exec("update Works set Active = 0 where ID_Work = 3");
        TJobForm* w = onWorks(4);
        auto* grid = the<TZundDBGrid>(w, "gridWork");
        kit::DataSet* view = the<kit::DataSet>(w, "dsWorkView");
        // Keyed by ID_Work, so the checks below do not depend on the order in which the grid lists
        // the works.
        QMap<int, QString> hints;
        for (int r = 0; r < view->recordCount(); ++r)
            hints[view->valueAt(r, view->fieldByName("ID_Work")->index()).toInt()] =
                grid->model()->index(r, 0).data(Qt::ToolTipRole).toString();
        QCOMPARE(hints.value(3), TranslateKey("TNS_ROW_OFF_HINT"));
        QCOMPARE(hints.value(4), TranslateKey("TNS_ROW_NOT_COMMITTED_HINT"));
        f.select(3);
        QVERIFY(view->recordCount() > 0);
        // An invalid variant, not an empty string: a plain row answers the tooltip role with
        // nothing.
        QCOMPARE(grid->model()->index(0, 0).data(Qt::ToolTipRole), QVariant());
    }

    void insertStoresANewWorkAtOnce()
    {
        // The new row is expected to take its currency from this global, so it is set before the
        // insert.
        DefaultCurrencyId = 3;
        TJobForm* w = onWorks();
        // The highest key before the insert; the checks expect the new work to get the next one.
        const int before = f.count("select max(ID_Work) from Works");
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.count("select max(ID_Work) from Works"), before + 1);
        const int id = before + 1;
        QCOMPARE(f.count("select IObject from Works where ID_Work = :id", {{"id", id}}), 3);
        QCOMPARE(f.count("select ICurrency from Works where ID_Work = :id", {{"id", id}}), 3);
        const QString name =
            f.scalar("select Name_Work from Works where ID_Work = :id", {{"id", id}}).toString();
        const QString prefix = TranslateKey("TNS_WORK_NEW") + " ";
        QVERIFY2(name.startsWith(prefix), qPrintable(name));
        const QDateTime stamp =
            QDateTime::fromString(name.mid(prefix.size()), kit::format::shortDateTimeFormat());
        // The start time was already put back by one second and another is allowed here, so a
        // stamp up to two seconds before the insert passes. This leaves room for fractions of a
        // second that the name does not carry.
        QVERIFY2(stamp.isValid() && stamp >= started.addSecs(-1), qPrintable(name));
        // Defaults of the table: active, not committed; nothing else set.
        QCOMPARE(f.count("select iif(Active, 1, 0) + 2 * iif(Commited, 1, 0) from Works where ID_Work = :id",
                         {{"id", id}}),
                 1);
        // Null and not 0: a sum nobody entered stays unset.
        QVERIFY(f.scalar("select Summa from Works where ID_Work = :id", {{"id", id}}).isNull());
        // The grid and the panel stand on it, the name editor has the focus.
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work"), id);
        panelFollowsGrid("insert");
        QCOMPARE(QApplication::focusWidget(), the<kit::DbEdit>(w, "editWorkName"));
        // Its default name is selected, so that typing replaces it.
        QCOMPARE(the<kit::DbEdit>(w, "editWorkName")->selectedText(), name);
        // Leaving the panel without typing keeps it as it is.
        leaveForGrid();
        // The two works of the object plus the new one: leaving the untouched panel neither drops
        // the row nor stores a second.
        QCOMPARE(works(3), 3);
    }

    void aNewRowsKeyIsItsOwn()
    {
        // The window opens first and the trigger comes after it. The trigger adds a work to object
        // 11 right after ours, and as its condition asks for object 3 it does not set itself off
        // again.
        TJobForm* w = onWorks();
        // Another copy of the program stores a work right after ours.
        f.conn->exec("create trigger OtherUser after insert on Works when new.IObject = 3 begin "
                     "insert into Works (IObject, Name_Work) values (11, 'other user'); end;");
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        // Only rows added in this test have keys above 12. Ours is stored before the trigger's
        // row, so it has the smaller key: 13 against 14, for example.
        const int ours = f.count("select min(ID_Work) from Works where ID_Work > 12");
        QVERIFY(f.count("select max(ID_Work) from Works") > ours);
        // A window that took the highest key in the table for its own would stand on the other
        // user's work here.
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWork"), "ID_Work"), ours);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work"), ours);
        QCOMPARE(f.count("select IObject from Works where ID_Work = :id", {{"id", ours}}), 3);
        panelFollowsGrid("own key");
    }

    void aFailedNewRowLeavesNothingBehind()
    {
        // The refusing trigger is created once the window is open, so only the insert meets it.
        // The abort undoes the statement, and its text must reach the user in a single message
        // box.
        TJobForm* w = onWorks();
        f.conn->exec("create trigger NoNewWork before insert on Works begin select raise(abort, 'no new "
                     "works'); end;");
        const int n = works(3);
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.boxTexts().size(), 1);
        QVERIFY(f.boxTexts().first().contains("no new works"));
        QCOMPARE(works(3), n);
        // A record set left in insert state would try to store the refused row again on the next
        // move or save.
        QVERIFY(!the<kit::DataSet>(w, "dsWork")->isEditing());
        panelFollowsGrid("failed insert");
        // The grid must not keep a row that the database does not have.
        QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recordCount(), n);
    }

    void aNewRowHiddenByAFilterIsShown()
    {
        TJobForm* w = onWorks();
        // Leaves one of the object's two works. The default name of a new work does not match this
        // filter, so the new row would be stored yet stay out of sight.
        the<kit::DataSet>(w, "dsWorkView")->setFilter("Name_Work = 'Покраска стен'");
        the<kit::DataSet>(w, "dsWorkView")->setFiltered(true);
        QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recordCount(), 1);
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        // The insert has to drop the filter, for the grid could not stand on the new row
        // otherwise.
        QVERIFY(!the<kit::DataSet>(w, "dsWorkView")->isFiltered());
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work"),
                 f.count("select max(ID_Work) from Works"));
        panelFollowsGrid("filtered");
    }

    void postKeepsTheRowNumber()
    {
        // Record 2 is used because a grid that falls back to the first row after a save would go
        // unnoticed on record 1.
        TJobForm* w = onWorks(11);
        the<kit::DataSet>(w, "dsWorkView")->setRecNo(2);
        JobFormFixture::idle();
        const int id = JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work");
        // Cyrillic and both kinds of quotes must come back from the database unchanged; an
        // apostrophe pasted into the text of a statement would break it.
        typeInto(the<kit::DbEdit>(w, "editWorkName"), QStringLiteral("Замена проводки (O'Brien \"A\")"));
        leaveForGrid();
        QCOMPARE(f.scalar("select Name_Work from Works where ID_Work = :id", {{"id", id}}).toString(),
                 QStringLiteral("Замена проводки (O'Brien \"A\")"));
        QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recNo(), 2);
        panelFollowsGrid("post");
    }

    void deleteKeepsTheRowNumberOrTheLast_data()
    {
        // The column row is the record number to delete and after is the one the grid must stand
        // on next, both counted from 1. Deleting 1 of 2 leaves 1, as the second work moves up;
        // deleting 2 of 2 also gives 1, since no record 2 is left.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("after");
        QTest::newRow("first of two") << 1 << 1;
        QTest::newRow("last") << 2 << 1;
    }

    void deleteKeepsTheRowNumberOrTheLast()
    {
        QFETCH(int, row);
        QFETCH(int, after);
        // Work done on a work makes the delete ask first. With these rows gone no question comes
        // up, which the message box count below confirms.
        f.conn->exec("delete from WorkPerson where IWork in (3, 4);");
        TJobForm* w = onWorks(4); // works 3 and 4, no work done on them
        the<kit::DataSet>(w, "dsWorkView")->setRecNo(row);
        JobFormFixture::idle();
        // The key is read before the delete, as the record number names a different work
        // afterwards.
        const int id = JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work");
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.dialogs->messageBoxes().size(), 0);
        QCOMPARE(f.count("select count(*) from Works where ID_Work = :id", {{"id", id}}), 0);
        QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recNo(), after);
        panelFollowsGrid("delete");
    }

    void gridCellsArePaintedByTheirFlags_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("committed");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("italic");
        QTest::newRow("not active") << 0 << 1 << QColor(192, 192, 192) << true;
        // Both marks apply to this row, and being inactive wins: grey italics, not red.
        QTest::newRow("neither") << 0 << 0 << QColor(192, 192, 192) << true;
        QTest::newRow("not committed") << 1 << 0 << QColor(Qt::red) << false;
        // The invalid colour stands for the default text colour, which the test takes from the
        // option itself.
        QTest::newRow("both") << 1 << 1 << QColor() << false;
    }

    void gridCellsArePaintedByTheirFlags()
    {
        QFETCH(int, active);
        QFETCH(int, committed);
        QFETCH(QColor, colour);
        QFETCH(bool, italic);
        f.conn->exec(QStringLiteral("update Works set Active = %1, Commited = %2 where ID_Work = 3;")
                         .arg(active)
                         .arg(committed));
        TJobForm* w = onWorks(4);
        // The two grids are of different classes, and the braced list needs one common type, hence
        // the casts. The works grid goes first, while its tab is still the one shown; the summary
        // switches tabs.
        for (kit::DataGrid* grid : {static_cast<kit::DataGrid*>(the<TZundDBGrid>(w, "gridWork")),
                                    static_cast<kit::DataGrid*>(the<TBaseGrid>(w, "gridPasport"))}) {
            if (grid == the<TBaseGrid>(w, "gridPasport")) {
                f.show(the<kit::TabSheet>(w, "TabSheet1"));
                // The summary gathers rows of several tables, where the same ID can occur more
                // than once. Only ID and TableName together name work 3.
                the<kit::DataSet>(w, "dsPivotSum")->setFilter("ID = 3 and TableName = 'WorkView'");
                the<kit::DataSet>(w, "dsPivotSum")->setFiltered(true);
                if (!active)
                    continue; // the summary holds active rows only
            }
            int row = 0;
            kit::Field* key =
                grid->dataSet()->fieldByName(grid == the<TZundDBGrid>(w, "gridWork") ? "ID_Work" : "ID");
            // Work 3 has to be among the rows, since the search stops only there. It belongs to
            // object 4, and the summary has just been filtered down to it.
            while (grid->dataSet()->valueAt(row, key->index()).toInt() != 3)
                ++row;
            // A fresh option for each grid, so that nothing painted for the first one is left in
            // the palette or font compared for the second. The plain colour has to be read before
            // painting.
            QStyleOptionViewItem option;
            const QColor plain = option.palette.color(QPalette::Text);
            grid->paintCellOption(grid->model()->index(row, 1), option);
            QCOMPARE(option.palette.color(QPalette::Text), colour.isValid() ? colour : plain);
            QCOMPARE(option.font.italic(), italic);
        }
    }

    void copyingRowsToAnotherObject()
    {
        // Three works: 1, 2 and a third one.
        f.conn->exec("insert into Works (IObject, Name_Work, UnitPrice, Units, Summa, BeginDate) values (3, "
                     "'Третья', 7, 2, 14, '2024-01-02');");
        // The third work is stored before the window opens, so that the first read of the grid has
        // all three.
        TJobForm* w = onWorks(3);
        QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recordCount(), 3);
        // Nothing selected, released on no row: nothing to copy.
        emit the<TZundDBGrid>(w, "gridWork")->mouseReleased(Qt::LeftButton, {}, QPoint(-1, -1));
        JobFormFixture::idle();
        QVERIFY(!the<QAction>(w, "CopyToNode")->isEnabled());
        the<TZundDBGrid>(w, "gridWork")->setFocus(Qt::OtherFocusReason);
        // The rows must be selected before the release signal is sent, because the copy is
        // prepared from the selection at that moment.
        for (int r = 0; r < 3; ++r)
            the<TZundDBGrid>(w, "gridWork")->selectRow(r, true);
        emit the<TZundDBGrid>(w, "gridWork")->mouseReleased(Qt::LeftButton, Qt::ControlModifier, {});
        JobFormFixture::idle();
        QVERIFY(the<QAction>(w, "CopyToNode")->isEnabled());
        // Leaving the grid drops the selection, not the statement.
        the<TmsDBTreeView>(w, "ComplectTree")->setFocus();
        JobFormFixture::idle();
        // The prepared copy must outlive the selection: the user has to go to the tree to choose
        // the target, and that clears the grid's selection.
        QVERIFY(the<TZundDBGrid>(w, "gridWork")->selectedRowNumbers().isEmpty());
        QVERIFY(the<QAction>(w, "CopyToNode")->isEnabled());

        // The target is whatever object is selected when the action runs, not the one the rows
        // came from.
        f.select(11);
        const int before = works(11);
        the<QAction>(w, "CopyToNode")->trigger();
        JobFormFixture::idle();
        QCOMPARE(works(11), before + 3);
        QCOMPARE(works(3), 3);
        // The third work went in with price 7, volume 2, sum 14 and a begin date. The copy keeps
        // the name and the price, while volume, sum and date start empty.
        QCOMPARE(
            f.count(
                "select count(*) from Works where IObject = 11 and Name_Work = 'Третья' and UnitPrice = 7 "
                "and Units is null and Summa is null and BeginDate is null"),
            1);
        QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_QUERY_COMPLETED")});
        // The statement is used up: the same object stays selected.
        QVERIFY(!the<QAction>(w, "CopyToNode")->isEnabled());
        QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recordCount(), before + 3);
        panelFollowsGrid("copy");
    }

    void aRefusedCopyIsNotReportedDone()
    {
        // With this role the copy can be prepared and the action stays enabled; the refusal comes
        // only when it runs.
        f.useRole({{0, "R"}, {2, "RE"}});
        TJobForm* w = onWorks(3);
        the<TZundDBGrid>(w, "gridWork")->setFocus(Qt::OtherFocusReason);
        the<TZundDBGrid>(w, "gridWork")->selectRow(0, true);
        emit the<TZundDBGrid>(w, "gridWork")->mouseReleased(Qt::LeftButton, Qt::ControlModifier, {});
        JobFormFixture::idle();
        QVERIFY(the<QAction>(w, "CopyToNode")->isEnabled());
        f.select(11);
        QVERIFY(the<QAction>(w, "CopyToNode")->isEnabled());
        const int before = works(11);
        // Forgets earlier boxes, so the list below holds just what the action showed.
        f.dialogs->clearCalls();
        the<QAction>(w, "CopyToNode")->trigger();
        JobFormFixture::idle();
        // The whole list is compared: a message that the query was completed next to the refusal
        // would fail the test.
        QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_NO_ACCESS")});
        QCOMPARE(works(11), before);
    }

    void keysActOnTheShownTabsRecordOnly()
    {
        TJobForm* w = onWorks();
        const int n = works(3);
        press(the<TZundDBGrid>(w, "gridWork"), Qt::Key_Insert);
        QCOMPARE(works(3), n + 1);
        // The people list and the summary leave the keys alone.
        f.show(the<kit::TabSheet>(w, "TabSheetPersonalPay"));
        // Counted before the keys, as Insert on the people list might add a payment and Delete
        // might remove one.
        const int pays = f.count("select count(*) from Pays");
        press(the<TZundDBGrid>(w, "GridPersonal"), Qt::Key_Delete);
        press(the<TZundDBGrid>(w, "GridPersonal"), Qt::Key_Insert);
        QCOMPARE(f.count("select count(*) from Pays"), pays);
        f.show(the<kit::TabSheet>(w, "TabSheet1"));
        // On the summary tab there is no record for the Insert key to act on.
        QVERIFY(!w->InsertTarget());
        // Counts the works of all objects, because the summary is not tied to the works tab and a
        // change could land on another object.
        const int all = f.count("select count(*) from Works");
        press(the<TBaseGrid>(w, "gridPasport"), Qt::Key_Insert);
        press(the<TBaseGrid>(w, "gridPasport"), Qt::Key_Delete);
        QCOMPARE(f.count("select count(*) from Works"), all);
        QCOMPARE(f.dialogs->messageBoxes().size(), 0);
    }

    void withoutAnObjectNothingIsInserted()
    {
        // Runs on top of the init that Qt Test has already called for this test and replaces its
        // data with an empty tree.
        f.init(false); // an empty tree
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        QVERIFY(!the<QAction>(w, "Insert")->isEnabled());
        // A statement handed over as a tab hands it.
        emit the<TRecordTab>(w, "TabSheetWorkTab")->copyStatementChanged(QStringLiteral("select %d;"));
        JobFormFixture::idle();
        // A prepared statement alone must not enable the action, as there is no object to copy to.
        QVERIFY(!the<QAction>(w, "CopyToNode")->isEnabled());
        // The key goes to the grid and not through the disabled action, so it needs its own check.
        press(the<TZundDBGrid>(w, "gridWork"), Qt::Key_Insert);
        QCOMPARE(f.count("select count(*) from Works"), 0);
    }

    void leavingATabSavesWhatWasTyped()
    {
        TJobForm* w = onWorks();
        const int id = JobFormFixture::key(the<kit::DataSet>(w, "dsWork"), "ID_Work");
        typeInto(the<kit::DbEdit>(w, "editWorkName"), QStringLiteral("Типа новое"));
        // The focus is still in the name editor here; the page change itself has to save the text
        // before it goes ahead.
        QVERIFY(the<kit::PageControl>(w, "FormPanel")->selectPage(the<kit::TabSheet>(w, "TabSheetIncom")));
        JobFormFixture::idle();
        QCOMPARE(f.scalar("select Name_Work from Works where ID_Work = :id", {{"id", id}}).toString(),
                 QStringLiteral("Типа новое"));

        // A post the database refuses keeps the tab and the text.
        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        // Created only now, since the first half of the test needs an update that succeeds.
        f.conn->exec(
            "create trigger NoEdit before update on Works begin select raise(abort, 'locked'); end;");
        typeInto(the<kit::DbEdit>(w, "editWorkName"), QStringLiteral("Не сохранится"));
        f.dialogs->clearCalls();
        // False means that the page change was turned down. Going on would hide a record that is
        // still unsaved.
        QVERIFY(!the<kit::PageControl>(w, "FormPanel")->selectPage(the<kit::TabSheet>(w, "TabSheetIncom")));
        JobFormFixture::idle();
        QCOMPARE(the<kit::PageControl>(w, "FormPanel")->activePage(), the<kit::TabSheet>(w, "TabSheetWork"));
        QCOMPARE(f.boxTexts().size(), 1);
        // The record stays in edit state with the typed text, so the user can correct it or give
        // it up.
        QVERIFY(the<kit::DataSet>(w, "dsWork")->isEditing());
        QCOMPARE(the<kit::DataSet>(w, "dsWork")->fieldByName("Name_Work")->asString(),
                 QStringLiteral("Не сохранится"));
    }

    void listsComeBackToTheirRow()
    {
        TJobForm* w = onWorks();
        QVERIFY(the<kit::DataSet>(w, "dsPersonals")->locate("ID_Person", 4));
        // Called directly instead of waiting for the window system to activate the window. The
        // people list must still stand on person 4 afterwards and not on its first row.
        w->FormActivate();
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsPersonals"), "ID_Person"), 4);
    }

    // --- the works tab ---------------------------------------------------------------------------------------

    void theWorksGridAndPanel()
    {
        TJobForm* w = onWorks();
        QStringList fields;
        for (kit::GridColumn* c : the<TZundDBGrid>(w, "gridWork")->columns())
            fields << c->fieldName();
        // Compares the order as well as the names, so moving a column fails here too.
        QCOMPARE(fields,
                 (QStringList {"Title", "Name_Work", "BeginDate", "EndDate", "PersonAmountU", "PersonAmountH",
                               "UnitPrice", "Units", "UnitWhat", "Summa", "Name_Currency", "Comments",
                               "Active", "Commited"}));
        // The object's title is of use only when works of several objects are listed; showAllWorks
        // checks that it appears then.
        QVERIFY(!the<TZundDBGrid>(w, "gridWork")->columnByField("Title")->isVisible());
        QCOMPARE(the<TZundDBGrid>(w, "gridWork")->columnByField("PersonAmountH")->title(),
                 TranslateKey("TNS_WORK_PERSONAMOUNT"));
        QVERIFY(the<TZundDBGrid>(w, "gridWork")->multiSelect());
        QVERIFY(!the<TZundDBGrid>(w, "gridWork")->filterRowVisible());
        QCOMPARE(the<QLabel>(w, "labWorkSumma")->text(), TranslateKey("TNS_WORK_SUMMA"));
        QCOMPARE(the<kit::DbCheckBox>(w, "editWorkActive")->text(), TranslateKey("TNS_ACTIVE"));
        QCOMPARE(the<kit::DbCheckBox>(w, "editWorkComm")->text(), TranslateKey("TNS_COMMITED"));
        QCOMPARE(the<QToolButton>(w, "btnSame")->defaultAction(), the<QAction>(w, "WorkDup"));
        QCOMPARE(the<QAction>(w, "WorkDup")->text(), TranslateKey("TNS_BUTTON_SAME"));
        QCOMPARE(the<kit::DbLookupCombo>(w, "editWorkCur")->text(), QStringLiteral("Доллар"));
        QCOMPARE(the<QLineEdit>(w, "editWorkNameWork")->text(), QStringLiteral("ул. Садовая, 12/Кв. 5"));
        // The long editors keep equal margins when the window narrows.
        w->resize(1000, 700);
        JobFormFixture::idle();
        // The left margin x is added once more for the right side: with x = 8 and a viewport of
        // 600 the editor must be 584 wide. The resize has to be processed before the positions are
        // read.
        for (QWidget* e : {static_cast<QWidget*>(the<kit::DbEdit>(w, "editWorkName")),
                           static_cast<QWidget*>(the<kit::DbMemo>(w, "editWorkComments"))})
            QCOMPARE(e->x() + e->width() + e->x(),
                     the<QScrollArea>(w, "ScrollBoxWorkForm")->viewport()->width());
    }

    void theSum_data()
    {
        QTest::addColumn<QVariant>("units");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<qint64>("cents");
        // The exact product is 1.005, which rounds to 1.01, or 101 cents. In binary floating point
        // 2.01 lies slightly below its decimal value, so a product of doubles would round to 100.
        QTest::newRow("exact decimals") << QVariant(2.01) << QVariant(0.5) << qint64(101);
        // An empty volume counts as zero and gives 0 cents, whatever the price.
        QTest::newRow("empty volume") << QVariant() << QVariant(25.0) << qint64(0);
        // The product is -0.005. Half a cent goes away from zero, so the result is -1 and not 0.
        QTest::newRow("half away from zero") << QVariant(-0.01) << QVariant(0.5) << qint64(-1);
        // 12345678.91 times 1000 is 12345678910.00, that is 1234567891000 cents. This is beyond 32
        // bits, hence the qint64 column.
        QTest::newRow("large") << QVariant(12345678.91) << QVariant(1000.0) << qint64(1234567891000);
    }

    void theSum()
    {
        QFETCH(QVariant, units);
        QFETCH(QVariant, price);
        QFETCH(qint64, cents);
        // The price becomes Money first and the volume is handed over as a variant, so an empty
        // volume arrives as empty and not as a number.
        QCOMPARE(kit::Money::fromValue(price).times(units).cents(), cents);
    }

    void calculatingTheSum()
    {
        TJobForm* w = onWorks();
        const int id = JobFormFixture::key(the<kit::DataSet>(w, "dsWork"), "ID_Work");
        JobFormFixture::idle();
        // On the untouched record there is nothing to calculate yet; the action must become
        // enabled once volume and price are typed.
        QVERIFY(!the<QAction>(w, "CountSumWork")->isEnabled());
        typeInto(the<kit::DbEdit>(w, "editWorkAmount"), QStringLiteral("2.01"));
        typeInto(the<kit::DbEdit>(w, "editWorkCost"), QStringLiteral("0.5"));
        // Types nothing: it takes the focus out of the price editor, so that the price is handed
        // to the record.
        typeInto(the<kit::DbEdit>(w, "editWorkSumma"), QString());
        JobFormFixture::idle();
        QVERIFY(the<QAction>(w, "CountSumWork")->isEnabled());
        the<QToolButton>(w, "btnWorkCount")->click();
        JobFormFixture::idle();
        // 2.01 times 0.5 is 1.005 and is stored as 1.01, the same case as the first row of
        // theSum_data. Reading it from the database shows that the button saves the record as
        // well.
        QCOMPARE(f.scalar("select Summa from Works where ID_Work = :id", {{"id", id}}).toDouble(), 1.01);
        QVERIFY(!the<kit::DataSet>(w, "dsWork")->isEditing());
        // Letters in a number editor: the kit's message, nothing stored.
        typeInto(the<kit::DbEdit>(w, "editWorkAmount"), QStringLiteral("abc"));
        leaveForGrid();
        QCOMPARE(f.boxTexts().size(), 1);
        // Either is accepted: the rejected letters may be held by the record in edit state or only
        // by the editor. What matters is that they are not silently dropped.
        QVERIFY(the<kit::DataSet>(w, "dsWork")->isEditing() ||
                the<kit::DbEdit>(w, "editWorkAmount")->isModified());
        // The volume saved by the calculation must still be there.
        QCOMPARE(f.scalar("select Units from Works where ID_Work = :id", {{"id", id}}).toDouble(), 2.01);
    }

    // A report reads the stored rows: what is being typed is saved first.
    void aReportSavesTheRecordBeingTyped()
    {
        TJobForm* w = onWorks();
        const int id = JobFormFixture::key(the<kit::DataSet>(w, "dsWork"), "ID_Work");
        typeInto(the<kit::DbEdit>(w, "editWorkCost"), QStringLiteral("77"));
        JobFormFixture::idle();
        QVERIFY(the<kit::DataSet>(w, "dsWork")->isEditing());
        // The price editor still has the focus, so the save cannot count on a focus change to hand
        // over the text.
        QVERIFY(TDataChanges::instance()->SaveTypedRows());
        QVERIFY(!the<kit::DataSet>(w, "dsWork")->isEditing());
        QCOMPARE(f.scalar("select UnitPrice from Works where ID_Work = :id", {{"id", id}}).toDouble(), 77.0);
        // A record that cannot be saved stops the report, with its message.
        typeInto(the<kit::DbEdit>(w, "editWorkAmount"), QStringLiteral("abc"));
        // False tells the caller not to go on: a report made now would show values other than
        // those on the screen.
        QVERIFY(!TDataChanges::instance()->SaveTypedRows());
        QCOMPARE(f.boxTexts().size(), 1);
    }

    void deletingAWork_data()
    {
        QTest::addColumn<int>("work");
        // The replies to the message boxes the delete is expected to show. An empty list means
        // that it must not ask at all.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("gone");
        QTest::newRow("no work done on it") << 1 << QList<int> {} << true;
        QTest::newRow("work done, Yes") << 2 << QList<int> {kit::IDYES} << true;
        QTest::newRow("work done, No") << 2 << QList<int> {kit::IDNO} << false;
    }

    void deletingAWork()
    {
        QFETCH(int, work);
        QFETCH(QList<int>, answers);
        QFETCH(bool, gone);
        f.conn->exec("delete from WorkPerson where IWork = 1;");
        // Taken before the delete, so that the answer No can be checked against the full number of
        // rows.
        const int done = f.count("select count(*) from WorkPerson where IWork = :w", {{"w", work}});
        TJobForm* w = onWorks();
        QVERIFY(the<kit::DataSet>(w, "dsWorkView")->locate("ID_Work", work));
        JobFormFixture::idle();
        // The replies must be queued before the action runs, since the question comes up while the
        // delete is under way.
        for (int a : answers)
            f.dialogs->answerMessageBox(a);
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.dialogs->messageBoxes().size(), int(answers.size()));
        QCOMPARE(f.count("select count(*) from Works where ID_Work = :w", {{"w", work}}), gone ? 0 : 1);
        // Yes removes the work done together with the work; No leaves all of it.
        QCOMPARE(f.count("select count(*) from WorkPerson where IWork = :w", {{"w", work}}), gone ? 0 : done);
        panelFollowsGrid("delete");
    }

    void aRefusedDeleteKeepsTheWorkDone()
    {
        // Only the delete on Works is refused; rows of WorkPerson can still be deleted.
        f.conn->exec(
            "create trigger KeepWorks before delete on Works begin select raise(abort, 'kept'); end;");
        TJobForm* w = onWorks();
        QVERIFY(the<kit::DataSet>(w, "dsWorkView")->locate("ID_Work", 2));
        JobFormFixture::idle();
        f.dialogs->answerMessageBox(kit::IDYES);
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.count("select count(*) from Works where ID_Work = 2"), 1);
        // Both rows of work done must still be there. If they were deleted ahead of the work and
        // not restored after the refusal, the count would be 0.
        QCOMPARE(f.count("select count(*) from WorkPerson where IWork = 2"), 2);
    }

    // Another copy of the program changes the work after this window read
    // it: the delete keeps the work and the work done on it, says so, and
    // the window shows the other copy's values.
    void deletingAWorkChangedByAnotherCopy_data()
    {
        QTest::addColumn<int>("work");
        QTest::addColumn<QString>("change"); // by the other copy; empty: none
        const QString price = "update Works set UnitPrice = 99 where ID_Work = :w;";
        QTest::newRow("no work done, repriced") << 1 << price;
        QTest::newRow("work done, repriced") << 2 << price;
        QTest::newRow("work done, committed") << 2 << "update Works set Commited = :yes where ID_Work = :w;";
        // The counterpart to the others: with no foreign change the same delete must go through,
        // which shows that the refusal comes from the change and not from the work done.
        QTest::newRow("work done, unchanged") << 2 << "";
    }

    void deletingAWorkChangedByAnotherCopy()
    {
        QFETCH(int, work);
        QFETCH(QString, change);
        f.conn->exec("delete from WorkPerson where IWork = 1;");
        // Puts every work in a known state, so that committing one later is a real change of its
        // value.
        f.conn->exec("update Works set Commited = :no;", {{"no", false}});
        const int done = f.count("select count(*) from WorkPerson where IWork = :w", {{"w", work}});
        TJobForm* w = onWorks();
        auto* view = the<kit::DataSet>(w, "dsWorkView");
        QVERIFY(view->locate("ID_Work", work));
        JobFormFixture::idle();
        const bool changed = !change.isEmpty();
        if (changed) {
            // A second connection to the same database plays the other copy. It must write after
            // the window has read the work, for otherwise the window would already hold the new
            // values and have nothing to object to.
            kit::Connection other;
            other.setDatabaseName(f.conn->databaseName());
            other.open();
            // Both parameters are passed with either change, although the price statement names
            // only :w. The result 1 confirms that the work was really changed.
            QCOMPARE(other.exec(change, {{"w", work}, {"yes", true}}), 1);
        }
        // The expected boxes in their order, the question first and then the refusal. Work 2
        // repriced gives both, work 1 repriced only the refusal, and work 2 unchanged only the
        // question.
        QStringList boxes;
        if (done > 0) {
            f.dialogs->answerMessageBox(kit::IDYES);
            boxes << WorkDependentsText(work, false) + TranslateKey("TNS_MESSAGE_CONTINUE");
        }
        if (changed)
            boxes << TranslateKey("TNS_KIT_CHANGED_BY_ANOTHER_USER");
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.boxTexts(), boxes);
        QCOMPARE(f.count("select count(*) from Works where ID_Work = :w", {{"w", work}}), changed ? 1 : 0);
        // After a refusal the work done must be complete as well, even though the user has said
        // Yes to deleting it.
        QCOMPARE(f.count("select count(*) from WorkPerson where IWork = :w", {{"w", work}}),
                 changed ? done : 0);
        panelFollowsGrid("refused delete");
        if (!changed)
            return;
        // The grid and the panel stand on the work as the other copy left it.
        QCOMPARE(JobFormFixture::key(view, "ID_Work"), work);
        auto* record = the<kit::DataSet>(w, "dsWork");
        // Read from the database, since only the repricing cases set 99; in the committed case the
        // price is still the old one.
        const double price =
            f.scalar("select UnitPrice from Works where ID_Work = :w", {{"w", work}}).toDouble();
        const bool committed = change.contains("Commited");
        QCOMPARE(view->fieldByName("UnitPrice")->asFloat(), price);
        QCOMPARE(record->fieldByName("UnitPrice")->asFloat(), price);
        // The grid shows the flag as a plus or minus sign, while the record holds it as a boolean,
        // so each is compared in its own form.
        QCOMPARE(view->fieldByName("Commited")->displayText(), QString(committed ? "+" : "-"));
        QCOMPARE(record->fieldByName("Commited")->asBoolean(), committed);
    }

    void duplicatingAWork()
    {
        TJobForm* w = onWorks();
        QVERIFY(the<kit::DataSet>(w, "dsWorkView")->locate("ID_Work", 1));
        JobFormFixture::idle();
        QVERIFY(the<QAction>(w, "WorkDup")->isEnabled());
        the<QToolButton>(w, "btnSame")->click();
        JobFormFixture::idle();
        const int copy = f.count("select max(ID_Work) from Works");
        QCOMPARE(works(3), 3);
        // Joins the copy with work 1 and counts 1 only if name, price and currency agree while
        // date, volume and sum are empty. Null never equals null in SQL, so work 1 must have those
        // three values filled in.
        QCOMPARE(f.count("select count(*) from Works w join Works o on o.ID_Work = 1 where w.ID_Work = :c "
                         "and w.Name_Work = o.Name_Work and w.IObject = 3 and w.UnitPrice = o.UnitPrice "
                         "and w.ICurrency = o.ICurrency and w.BeginDate is null and w.Units is null and "
                         "w.Summa is null",
                         {{"c", copy}}),
                 1);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work"), copy);
        panelFollowsGrid("duplicate");
        // Nothing to duplicate on an object without works.
        f.select(1);
        QVERIFY(the<kit::DataSet>(w, "dsWorkView")->isEmpty());
        QVERIFY(!the<QAction>(w, "WorkDup")->isEnabled());
    }

    void showAllWorks()
    {
        TJobForm* w = onWorks();
        the<QCheckBox>(w, "cbShowAllWork")->click();
        JobFormFixture::idle();
        QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recordCount(), f.count("select count(*) from Works"));
        QVERIFY(the<TZundDBGrid>(w, "gridWork")->columnByField("Title")->isVisible());
        // A work of another object keeps its object when saved here.
        QVERIFY(the<kit::DataSet>(w, "dsWorkView")->locate("ID_Work", 12));
        JobFormFixture::idle();
        panelFollowsGrid("show all");
        typeInto(the<kit::DbEdit>(w, "editWorkName"), QStringLiteral("Замена проводки, этап 2"));
        leaveForGrid();
        // Still 11: editing from the full list changes the name and not the owner.
        QCOMPARE(f.count("select IObject from Works where ID_Work = 12"), 11);
        QCOMPARE(f.scalar("select Name_Work from Works where ID_Work = 12").toString(),
                 QStringLiteral("Замена проводки, этап 2"));
        // A new one goes to the selected object and the grid stands on it.
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        const int id = f.count("select max(ID_Work) from Works");
        // A new work has no object yet, so here the selected object 3 does decide, whatever row
        // the grid stood on before.
        QCOMPARE(f.count("select IObject from Works where ID_Work = :id", {{"id", id}}), 3);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work"), id);
        panelFollowsGrid("new with show all");
        the<QCheckBox>(w, "cbShowAllWork")->click();
        JobFormFixture::idle();
        QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recordCount(), works(3));
        QVERIFY(!the<TZundDBGrid>(w, "gridWork")->columnByField("Title")->isVisible());
        panelFollowsGrid("own again");
    }

    void movingBetweenObjects()
    {
        TJobForm* w = onWorks();
        // These objects all have works, as panelFollowsGrid asks for a key above 0. Object 3 comes
        // up again in between, so returning to an object already shown is covered too.
        for (int object : {4, 11, 3, 10}) {
            f.select(object);
            QCOMPARE(the<kit::DataSet>(w, "dsWorkView")->recordCount(), works(object));
            panelFollowsGrid("object");
        }
        f.select(1);
        QVERIFY(the<kit::DataSet>(w, "dsWorkView")->isEmpty());
        // The panel must be emptied along with the grid; a work kept from object 10 could
        // otherwise be edited under object 1.
        QVERIFY(the<kit::DataSet>(w, "dsWork")->isEmpty());
    }

    void theUnitList()
    {
        // Stores 120 different units, padded to three digits: 0 gives ед000 and 119 gives ед119.
        // That is more than the list may show.
        for (int i = 0; i < 120; ++i)
            f.conn->exec("insert into Works (IObject, UnitWhat) values (11, :u);",
                         {{"u", QStringLiteral("ед%1").arg(i, 3, 10, QChar('0'))}});
        TJobForm* w = onWorks();
        // The list is read only after the editor has received the focus and the events have run.
        the<kit::DbComboBox>(w, "editWorkUnit")->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // The list stops at 100 entries although at least 120 units are stored.
        QCOMPARE(the<kit::DbComboBox>(w, "editWorkUnit")->items().size(), 100);
        QVERIFY(the<kit::DbComboBox>(w, "editWorkUnit")->items().contains(QStringLiteral("ед000")));
        // The sum editor's hint is its text.
        the<kit::DbEdit>(w, "editWorkSumma")->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(the<kit::DbEdit>(w, "editWorkSumma")->toolTip(),
                 the<kit::DbEdit>(w, "editWorkSumma")->text());
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestJobFormRecords)
#include "tst_jobform_records.moc"
