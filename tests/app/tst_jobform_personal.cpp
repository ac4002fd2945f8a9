// The personnel tab of the job window on the demo database: the people
// list, work done by people, pay, the person filter and the person's card.

#include "tst_jobform_fixture.h"

#include "framework/ZundDBGrid.h"
#include "reference/MaterialFrm.h"
#include "support/FindControl.h"

#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>

#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>

// Each test opens the job window through onTab, acts on it through its grids, editors and actions,
// calls idle so that pending work can finish, and then compares the widgets with what SQL reads
// back from the tables. The fixture f is the shared state: it supplies the connection, the window
// and the recorded message boxes, and init and cleanup run around each test and each data row.
// Typed input goes through typeInto and then leaveFor, because moving the focus away is the moment
// at which a value is stored or refused. Many checks look at two data sets, the list shown in the
// grid and the single record behind the editors, which have to stay on the same row.
class TestJobFormPersonal : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    // The job window on a personnel sub-tab with the person of the people
    // list chosen.
    TJobForm* onTab(const char* sheet, int person = 0)
    {
        TJobForm* w = f.open();
        // The person is located before the sheet is shown, so the tab comes up with that person
        // current. Person 0 skips the search and keeps the selection the window opened with; a
        // person not found only logs a warning and the test goes on.
        if (person && !the<kit::DataSet>(w, "dsPersonals")->locate("ID_Person", person))
            qWarning("no person %d", person);
        f.show(the<kit::TabSheet>(w, sheet));
        return w;
    }

    // Types into an editor as the user does (an input method carries Cyrillic).
    static void typeInto(QWidget* editor, const QString& text)
    {
        // Focus comes first, and the event loop runs once, so that whatever the editor does on
        // gaining focus is over before its text is selected.
        editor->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // With all text selected, the committed string replaces the old value instead of being
        // inserted into it. An editor of neither type gets no selection.
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->selectAll();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(editor))
            m->selectAll();
        // sendEvent delivers the event synchronously, so the text is in the editor when this
        // returns. The record is still in edit at that point, until the focus moves on.
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(editor, &im);
    }

    static void leaveFor(QWidget* grid)
    {
        grid->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
    }

    // The names of the FIO column over the rows a grid shows.
    static QStringList names(kit::DataSet* ds)
    {
        // Rows are read by index, not by stepping through the records. Since duplicates are
        // dropped, a result of exactly one name proves that every row shown belongs to that
        // person; an empty grid gives an empty list.
        QStringList out;
        const int fio = ds->fieldByName("FIO")->index();
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->valueAt(r, fio).toString();
        out.removeDuplicates();
        return out;
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions.
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup()
    {
        // Runs after a failed test too, so a reference window made by theCardShowsThePerson goes
        // away even if a check there returned early. In the other tests the cast gives null, and
        // deleting null does nothing.
        delete qobject_cast<TMaterialForm*>(MaterialForm.data());
        MaterialForm = nullptr;
        f.cleanup();
    }

    // --- the people list ----------------------------------------------------------------------------

    void thePeopleListOnlyShows()
    {
        TJobForm* w = onTab("TabSheetPersonalPay");
        QStringList fields;
        for (kit::GridColumn* c : the<TZundDBGrid>(w, "GridPersonal")->columns())
            fields << c->fieldName();
        // The order of the columns counts as well as their names.
        QCOMPARE(fields, (QStringList {"FIO", "Name_PersonStatus"}));
        QVERIFY(the<TZundDBGrid>(w, "GridPersonal")->filterRowVisible());
        QVERIFY(!the<TZundDBGrid>(w, "GridPersonal")->multiSelect());
        // People are edited in the reference window: typing here stores nothing.
        const QString before = f.scalar("select FIO from Persons where ID_Person = 1").toString();
        QVERIFY(the<kit::DataSet>(w, "dsPersonals")->locate("ID_Person", 1));
        // recNo counts from 1 and grid rows from 0, hence the minus one: record 1 is row 0. The
        // locate above makes the row typed into the one whose name was saved in before.
        the<TZundDBGrid>(w, "GridPersonal")
            ->setCellText(the<kit::DataSet>(w, "dsPersonals")->recNo() - 1,
                          the<TZundDBGrid>(w, "GridPersonal")->columnByField("FIO"), "Другой");
        JobFormFixture::idle();
        QCOMPARE(f.scalar("select FIO from Persons where ID_Person = 1").toString(), before);
        // The card button says what it does, not what the filter does.
        QCOMPARE(the<QAction>(w, "PersonFilter")->toolTip(), TranslateKey("TNS_PERSON_FILTER_HINT"));
        QCOMPARE(the<QToolButton>(w, "btnEditPerson")->toolTip(), TranslateKey("TNS_PERSON_CARD_HINT"));
        // If the translation lookup handed the key back unchanged, the comparison above would
        // still pass; this line demands a real text.
        QVERIFY(the<QToolButton>(w, "btnEditPerson")->toolTip() != QStringLiteral("TNS_PERSON_CARD_HINT"));
    }

    void theCardShowsThePerson()
    {
        TJobForm* w = onTab("TabSheetPersonalWork", 4);
        // The window is put into MaterialForm before the click, and the checks below look at this
        // very instance, so the button has to use the window already open. cleanup deletes it.
        auto* reference = new TMaterialForm;
        reference->resize(900, 700);
        reference->show();
        MaterialForm = reference;
        JobFormFixture::idle();
        the<QToolButton>(w, "btnEditPerson")->click();
        JobFormFixture::idle();
        QCOMPARE(the<kit::PageControl>(reference, "FormPanel")->activePage(),
                 the<kit::TabSheet>(reference, "TabSheetPerson"));
        QCOMPARE(JobFormFixture::key(the<TZundADODataSet>(reference, "dsPerson"), "ID_Person"), 4);
    }

    // --- the person filter ------------------------------------------------------------------------------

    void filteringByPerson()
    {
        // An apostrophe in the name is part of the value, not its end.
        const QString oconnor = QStringLiteral("О'Коннор Патрик");
        TJobForm* w = onTab("TabSheetPersonalWork", 8);
        const QList<std::pair<kit::TabSheet*, TZundDBGrid*>> tabs {
            {the<kit::TabSheet>(w, "TabSheetPersonalWork"), the<TZundDBGrid>(w, "gridWorkPerson")},
            {the<kit::TabSheet>(w, "TabSheetPersonalPay"), the<TZundDBGrid>(w, "gridPersonPay")},
            {the<kit::TabSheet>(w, "TabSheetTabel"), the<TZundDBGrid>(w, "gridTabel")}};
        // Row counts without a filter, kept per grid so that switching the filter off can be
        // compared with them.
        QMap<TZundDBGrid*, int> all;
        for (const auto& [sheet, grid] : tabs) {
            f.show(sheet);
            all[grid] = grid->dataSet()->recordCount();
        }
        // The filter is triggered with the work tab in front, yet it has to reach the grids on the
        // two other tabs as well.
        f.show(the<kit::TabSheet>(w, "TabSheetPersonalWork"));

        the<QAction>(w, "PersonFilter")->trigger();
        JobFormFixture::idle();
        // Expected row counts in the order of tabs, so the two lists must be kept in step. The
        // last grid has to show a single row for the person.
        const int own[] = {f.count("select count(*) from WorkPerson where IPerson = 8"),
                           f.count("select count(*) from Pays where IPerson = 8"), 1};
        for (int i = 0; i < 3; ++i) {
            const auto& [sheet, grid] = tabs[i];
            f.show(sheet);
            // The filter cell holds a quoted literal in which an inner apostrophe is doubled:
            // О'Коннор becomes 'О''Коннор'. Left single, it would end the literal after the first
            // letter.
            QCOMPARE(grid->filterText(grid->columnByField("FIO")->index()),
                     QStringLiteral("'О''Коннор Патрик'"));
            QCOMPARE(names(grid->dataSet()), QStringList {oconnor});
            QCOMPARE(grid->dataSet()->recordCount(), own[i]);
        }

        // The same person again: every row once more, in all three grids.
        the<QAction>(w, "PersonFilter")->trigger();
        JobFormFixture::idle();
        for (const auto& [sheet, grid] : tabs) {
            f.show(sheet);
            QCOMPARE(grid->dataSet()->recordCount(), all[grid]);
            // The filter cell has to be emptied too, not just the rows brought back.
            QVERIFY(grid->filterText(grid->columnByField("FIO")->index()).isEmpty());
        }

        // A filter on another person switches to the one selected.
        the<QAction>(w, "PersonFilter")->trigger();
        // The filter is on for person 8 when person 2 becomes current. The next trigger must move
        // it to person 2; it switches off only when the filtered person is the current one.
        QVERIFY(the<kit::DataSet>(w, "dsPersonals")->locate("ID_Person", 2));
        the<QAction>(w, "PersonFilter")->trigger();
        JobFormFixture::idle();
        const QString sidorov = f.scalar("select FIO from Persons where ID_Person = 2").toString();
        for (const auto& [sheet, grid] : tabs) {
            f.show(sheet);
            QCOMPARE(names(grid->dataSet()), QStringList {sidorov});
        }
    }

    // --- work done ---------------------------------------------------------------------------------------

    void aNewWorkDoneRow()
    {
        TJobForm* w = onTab("TabSheetPersonalWork", 4);
        // The new row takes its work from the current row of this list and its person from the
        // people list, so both are set before Insert. The values 7 and 4 come back in the query
        // below.
        QVERIFY(the<TZundADODataSet>(w, "dsWorkView2")->locate("ID_Work", 7));
        const int before = f.count("select max(ID_WorkPerson) from WorkPerson");
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        const int id = f.count("select max(ID_WorkPerson) from WorkPerson");
        // A second row inserted by the same trigger would give before + 2 and fail here.
        QCOMPARE(id, before + 1);
        // The sum starts as null, not zero: it stays unset until it is counted or typed.
        QCOMPARE(
            f.count("select count(*) from WorkPerson where ID_WorkPerson = :id and IPerson = 4 and IWork = 7 "
                    "and Active = 1 and Commited = 0 and Summa is null",
                    {{"id", id}}),
            1);
        // The list and the record behind the editors must both stand on the new row, or the user
        // would type into another one.
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkPersonView"), "ID_WorkPerson"), id);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkPerson"), "ID_WorkPerson"), id);
        QCOMPARE(QApplication::focusWidget(), the<kit::DbLookupCombo>(w, "editWorkPersonWork"));
        // The work's unit follows the work shown; the row is on the summary.
        QCOMPARE(the<kit::DbEdit>(w, "editWorkPersonUnit")->text(),
                 f.scalar("select UnitWhat from Works where ID_Work = 7").toString());
        // The summary row is found by table name and key together, since the same number may occur
        // as a key in several tables.
        QCOMPARE(f.count("select count(*) from PivotView where TableName = 'WorkPersonView' and ID = :id",
                         {{"id", id}}),
                 1);
    }

    void aCommentIsStoredWithTheRow()
    {
        TJobForm* w = onTab("TabSheetPersonalWork");
        QVERIFY(the<kit::DataSet>(w, "dsWorkPersonView")->locate("ID_WorkPerson", 3));
        JobFormFixture::idle();
        // The focus passes from the memo to the cost editor before it leaves for the grid, so two
        // edits made in a row must both end up in record 3.
        typeInto(the<kit::DbMemo>(w, "editPersonalWorkComments"), QStringLiteral("Помогал три дня"));
        typeInto(the<kit::DbEdit>(w, "editWorkPersonCost"), QStringLiteral("4.25"));
        leaveFor(the<TZundDBGrid>(w, "gridWorkPerson"));
        QCOMPARE(f.scalar("select Comments from WorkPerson where ID_WorkPerson = 3").toString(),
                 QStringLiteral("Помогал три дня"));
        QCOMPARE(f.scalar("select Cost from WorkPerson where ID_WorkPerson = 3").toDouble(), 4.25);
        // The list is a data set of its own: it has to show the stored comment and still be on row
        // 3 afterwards.
        QCOMPARE(the<kit::DataSet>(w, "dsWorkPersonView")->fieldByName("Comments")->asString(),
                 QStringLiteral("Помогал три дня"));
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkPersonView"), "ID_WorkPerson"), 3);
    }

    void theSumOfWorkDone()
    {
        TJobForm* w = onTab("TabSheetPersonalWork");
        QVERIFY(the<kit::DataSet>(w, "dsWorkPersonView")->locate("ID_WorkPerson", 1));
        JobFormFixture::idle();
        // The action is off at first and comes on once the amount and the cost have been entered.
        QVERIFY(!the<QAction>(w, "CountSumWorkPerson")->isEnabled());
        // One number is typed with a point and the other with a comma, and both must be read as
        // decimals. The product 2.01 * 0.5 is 1.005, which has to round up to 1.01. As a binary
        // double it lies just below 1.005, so plain rounding to two places would give 1.00.
        typeInto(the<kit::DbEdit>(w, "editWorkPersonAmount"), QStringLiteral("2.01"));
        typeInto(the<kit::DbEdit>(w, "editWorkPersonCost"), QStringLiteral("0,5"));
        // Moving on to the sum editor makes the cost editor hand over its value before the
        // action's state is checked.
        the<kit::DbEdit>(w, "editWorkPersonSumma")->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
        QVERIFY(the<QAction>(w, "CountSumWorkPerson")->isEnabled());
        the<QToolButton>(w, "btnWorkPersonSumma")->click();
        JobFormFixture::idle();
        QCOMPARE(f.scalar("select Summa from WorkPerson where ID_WorkPerson = 1").toDouble(), 1.01);
        // Counting the sum also posts the record, so no edit is left open.
        QVERIFY(!the<kit::DataSet>(w, "dsWorkPerson")->isEditing());
    }

    void duplicatingWorkDone()
    {
        TJobForm* w = onTab("TabSheetPersonalWork");
        QVERIFY(the<kit::DataSet>(w, "dsWorkPersonView")->locate("ID_WorkPerson", 3));
        JobFormFixture::idle();
        // The button has no behaviour of its own here; it runs whichever action is its default,
        // and on this tab that is PersonWorkDup.
        QCOMPARE(the<QToolButton>(w, "btnSame")->defaultAction(), the<QAction>(w, "PersonWorkDup"));
        QVERIFY(the<QAction>(w, "PersonWorkDup")->isEnabled());
        const int rows = f.count("select count(*) from WorkPerson");
        the<QToolButton>(w, "btnSame")->click();
        JobFormFixture::idle();
        QCOMPARE(f.count("select count(*) from WorkPerson"), rows + 1);
        const int copy = f.count("select max(ID_WorkPerson) from WorkPerson");
        // The join puts the copy c beside the original o, row 3. Work, person, cost and amount
        // must match, while the sum and the comment are not carried over. In SQL null = null is
        // not true, so row 3 needs both a cost and an amount for this to count 1.
        QCOMPARE(
            f.count("select count(*) from WorkPerson c join WorkPerson o on o.ID_WorkPerson = 3 "
                    "where c.ID_WorkPerson = :c and c.IWork = o.IWork and c.IPerson = o.IPerson "
                    "and c.Cost = o.Cost and c.Amount = o.Amount and c.Summa is null and c.Comments is null",
                    {{"c", copy}}),
            1);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkPersonView"), "ID_WorkPerson"), copy);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsWorkPerson"), "ID_WorkPerson"), copy);
        // Not while the row is being edited.
        typeInto(the<kit::DbEdit>(w, "editWorkPersonAmount"), QStringLiteral("3"));
        JobFormFixture::idle();
        QVERIFY(!the<QAction>(w, "PersonWorkDup")->isEnabled());
    }

    // --- pay ---------------------------------------------------------------------------------------------

    void aNewPay()
    {
        // Set before the window opens; the new pay must carry it as ICurrency = 3.
        DefaultCurrencyId = 3;
        TJobForm* w = onTab("TabSheetPersonalPay", 2);
        // The stored time has whole seconds only, so the start is moved back by one. A pay made at
        // 10:00:00.7 is stored as 10:00:00, which would otherwise count as earlier than a start at
        // 10:00:00.5.
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        const int id = f.count("select max(ID_Pay) from Pays");
        QCOMPARE(f.scalar("select Name_Pay from Pays where ID_Pay = :id", {{"id", id}}).toString(),
                 TranslateKey("TNS_PAY_NEW"));
        QCOMPARE(f.count("select count(*) from Pays where ID_Pay = :id and IPerson = 2 and ICurrency = 3 and "
                         "Active = 1",
                         {{"id", id}}),
                 1);
        // Dated now, in the ISO form of every date column.
        const QString stored =
            f.scalar("select Date_Pay from Pays where ID_Pay = :id", {{"id", id}}).toString();
        // Parsing with a fixed format gives an invalid value for text of another shape, so isValid
        // checks the form as well as the date.
        const QDateTime when = QDateTime::fromString(stored, "yyyy-MM-dd HH:mm:ss");
        QVERIFY2(when.isValid() && when >= started && when <= QDateTime::currentDateTime(),
                 qPrintable(stored));
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsPayView"), "ID_Pay"), id);
        QCOMPARE(QApplication::focusWidget(), the<kit::DbEdit>(w, "editPayName"));
        QCOMPARE(the<kit::DbDateEdit>(w, "editPayDate")->date(), QDate::currentDate());
        QCOMPARE(
            f.count("select count(*) from PivotView where TableName = 'PayView' and ID = :id", {{"id", id}}),
            1);
    }

    void thePayDate_data()
    {
        // stored is the text put into the table, shown is what the editor makes of it, and
        // afterPick is the text in the table once 9 March 2024 has been picked.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("afterPick");
        // Picking changes the day only: the 14:30:00 that the editor does not show survives.
        QTest::newRow("iso") << "2024-03-05 14:30:00"
                             << "05.03.2024"
                             << "2024-03-09 14:30:00";
        // The short form is understood on reading, but a pick writes the value back in ISO form.
        QTest::newRow("short date and time") << "05.03.2024 14:30:00"
                                             << "05.03.2024"
                                             << "2024-03-09 14:30:00";
        // Text that is no date is shown as it stands. It has no time of day to keep, so the pick
        // stores a bare date.
        QTest::newRow("no date") << "в марте"
                                 << "в марте"
                                 << "2024-03-09";
        // QString() is a null string, unlike "", and thePayDate turns it into an SQL null.
        QTest::newRow("empty") << QString() << QString() << "2024-03-09";
    }

    void thePayDate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, afterPick);
        // The row is changed before onTab opens the window, so the window reads the prepared
        // value.
        f.conn->exec("update Pays set Date_Pay = :d where ID_Pay = 4;",
                     {{"d", stored.isNull() ? QVariant() : stored}});
        TJobForm* w = onTab("TabSheetPersonalPay");
        QVERIFY(the<kit::DataSet>(w, "dsPayView")->locate("ID_Pay", 4));
        JobFormFixture::idle();
        QCOMPARE(the<kit::DbDateEdit>(w, "editPayDate")->text(), shown);
        // Visiting the editor and leaving it writes nothing.
        the<kit::DbDateEdit>(w, "editPayDate")->setFocus(Qt::OtherFocusReason);
        leaveFor(the<TZundDBGrid>(w, "gridPersonPay"));
        // Compared as variants, since toString would make null and an empty text look alike. For
        // the short form it also shows that a mere visit does not rewrite the text as ISO.
        QCOMPARE(f.scalar("select Date_Pay from Pays where ID_Pay = 4"),
                 stored.isNull() ? QVariant() : QVariant(stored));
        the<kit::DbDateEdit>(w, "editPayDate")->setFocus(Qt::OtherFocusReason);
        the<kit::DbDateEdit>(w, "editPayDate")->pickDate(QDate(2024, 3, 9));
        leaveFor(the<TZundDBGrid>(w, "gridPersonPay"));
        QCOMPARE(f.scalar("select Date_Pay from Pays where ID_Pay = 4").toString(), afterPick);
    }

    // --- bad input -----------------------------------------------------------------------------------------

    void badInputStaysInEdit_data()
    {
        // pay chooses the tab and table, editor is the widget's object name, and column is the
        // field whose stored value must not change.
        QTest::addColumn<bool>("pay");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column");
        QTest::newRow("cost") << false << "editWorkPersonCost"
                              << "abc"
                              << "Cost";
        // A single comma is a decimal separator, as in theSumOfWorkDone, but two of them make no
        // number.
        QTest::newRow("amount") << false << "editWorkPersonAmount"
                                << "1,2,3"
                                << "Amount";
        QTest::newRow("sum") << false << "editWorkPersonSumma"
                             << "много"
                             << "Summa";
        QTest::newRow("pay value") << true << "editPaySumma"
                                   << "12a"
                                   << "Value_Pay";
        // Well formed but not in the calendar: February 2024 ends on the 29th.
        QTest::newRow("pay date") << true << "editPayDate"
                                  << "31.02.2024"
                                  << "Date_Pay";
    }

    void badInputStaysInEdit()
    {
        QFETCH(bool, pay);
        QFETCH(QString, editor);
        QFETCH(QString, text);
        QFETCH(QString, column);
        TJobForm* w = onTab(pay ? "TabSheetPersonalPay" : "TabSheetPersonalWork");
        kit::DataSet* record = pay ? the<kit::DataSet>(w, "dsPay") : the<kit::DataSet>(w, "dsWorkPerson");
        const QString table = pay ? "Pays" : "WorkPerson";
        const QString key = pay ? "ID_Pay" : "ID_WorkPerson";
        // No row is located: the test works on whichever record is current when the tab opens and
        // notes its key before typing.
        const int id = JobFormFixture::key(record, qPrintable(key));
        // The first arg call fills %1 to %3 in one go and the second puts the key into %4. The
        // same query is used before and after the input.
        const QString sql = QStringLiteral("select %1 from %2 where %3 = %4").arg(column, table, key).arg(id);
        const QVariant before = f.scalar(sql);
        // Looked up as a plain QWidget because the rows name editors of different classes.
        auto* e = w->findChild<QWidget*>(editor);
        QVERIFY(e);
        typeInto(e, text);
        leaveFor(pay ? static_cast<QWidget*>(the<TZundDBGrid>(w, "gridPersonPay"))
                     : the<TZundDBGrid>(w, "gridWorkPerson"));
        // Exactly one message: leaving the editor must not report the same mistake twice.
        QCOMPARE(f.boxTexts().size(), 1);
        // The refused record stays in edit, so the user can correct it, while the table keeps the
        // old value.
        QVERIFY(record->isEditing());
        QCOMPARE(f.scalar(sql), before);
    }

    // --- shared record-table rules on these two tables ------------------------------------------------------

    void deletingAsksNothing_data()
    {
        QTest::addColumn<bool>("pay");
        QTest::newRow("work done") << false;
        QTest::newRow("pay") << true;
    }

    void deletingAsksNothing()
    {
        QFETCH(bool, pay);
        TJobForm* w = onTab(pay ? "TabSheetPersonalPay" : "TabSheetPersonalWork");
        kit::DataSet* view =
            pay ? the<kit::DataSet>(w, "dsPayView") : the<kit::DataSet>(w, "dsWorkPersonView");
        const char* key = pay ? "ID_Pay" : "ID_WorkPerson";
        // The second row is used so that the position after the delete can be told from a jump
        // back to the first.
        view->setRecNo(2);
        JobFormFixture::idle();
        const int id = JobFormFixture::key(view, key);
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.dialogs->messageBoxes().size(), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from %1 where %2 = %3")
                             .arg(pay ? "Pays" : "WorkPerson", key)
                             .arg(id)),
                 0);
        // The position stays and the next row moves up into it: with rows A, B, C, deleting B
        // leaves the list on C as record 2. This needs at least three rows.
        QCOMPARE(view->recNo(), 2);
        // The record behind the editors has to follow to the row that moved up, not stay on the
        // deleted key.
        QCOMPARE(JobFormFixture::key(
                     pay ? the<kit::DataSet>(w, "dsPay") : the<kit::DataSet>(w, "dsWorkPerson"), key),
                 JobFormFixture::key(view, key));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output is included after it.
// Without it the meta-object, through which Qt Test finds the slots, would be undefined.
QTEST_MAIN(TestJobFormPersonal)
#include "tst_jobform_personal.moc"
