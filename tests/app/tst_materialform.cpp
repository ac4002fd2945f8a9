// The reference tables window on the demo database.

#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
#include "framework/DataChanges.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "reference/MaterialFrm.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/FilterCell.h>
#include <kit/grid/FilterRow.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>
#include <kit/ui/TabSheet.h>

#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

// Tests the reference tables window by driving its widgets on a demo database. init() builds a new
// program and database for a test; the test opens the window with openForm(), changes tabs with
// showPage() and acts through buttons, keys or the data sets. Outcomes are compared between the
// widgets, the list data set, the record data set that follows it, and SQL run on the same
// connection. The window does part of its work in idle updates, so idle() runs between an action
// and checks that depend on that work. Message boxes go to the scripted dialogs, and cleanup()
// takes everything down in reverse order.
class TestMaterialForm : public QObject {
    Q_OBJECT

private:
    // Holds the databases of the whole run and is the directory given to SetProgramLocation().
    // Declared first, so it is destroyed last, after anything that may still have a file open in
    // it.
    QTemporaryDir m_dir;
    std::unique_ptr<TestProgram> m_program;
    // Borrowed from m_program: set in init() and nulled in cleanup(), so it may be used only in
    // between. The window's own statements run through it too, which
    // openingReadsTheMaterialsOnce() relies on when it logs them.
    kit::Connection* m_conn = nullptr; // the program's
    std::unique_ptr<kit::ScriptedDialogs> m_dialogs;
    // A QPointer because some tests close or delete the window themselves. It turns null then, and
    // cleanup() has nothing left to delete.
    QPointer<TMaterialForm> m_form;
    // Counts the calls of init(), so each test and each data row gets its own database file:
    // m1.db, then m2.db and so on.
    int m_n = 0;

    QVariant scalar(const QString& sql) { return m_conn->scalar(sql); }
    // Also used to read ids, such as max(ID_Material), not just counts. A null result turns into
    // 0.
    int count(const QString& sql) { return scalar(sql).toInt(); }
    void exec(const QString& sql) { m_conn->exec(sql); }

    // Brings the window to rest without waiting for a timer. Queued events are delivered first, so
    // that the idle updates run on the state those events leave behind.
    static void idle()
    {
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
    }

    // Opens the window and keeps it in m_form for cleanup(). A second call overwrites the pointer,
    // so a test that reopens the window must first have destroyed the old one, as layoutIsStored()
    // does.
    TMaterialForm* openForm()
    {
        m_form = new TMaterialForm;
        // A fixed start size for tests that have no stored layout. A stored size is applied after
        // this line: layoutIsStored() gets 1111 here, not 1000.
        m_form->resize(1000, 720);
        m_form->show();
        m_form->activateWindow();
        // Not being active is only a warning, since many tests need no focus. Those that compare
        // QApplication::focusWidget() may fail after it.
        if (!QTest::qWaitForWindowActive(m_form))
            qWarning("the window did not become active");
        idle();
        return m_form;
    }

    // Takes one of the TMaterialForm::Page constants, which run from 0 in tab order. The idle()
    // lets the tab's data sets open or close before the caller looks at them.
    void showPage(int index)
    {
        the<kit::PageControl>(m_form, "FormPanel")->setActivePageIndex(index);
        idle();
    }

    // Role 5 with the given rights per target; targets not named get none.
    void useRole(const QMap<int, QString>& rights) { m_program->useRole(rights); }

    // Lists the tool buttons that are not explicitly hidden, by object name. The result is sorted,
    // so an expected list must be written in alphabetical order and not in the order of the button
    // bar.
    QStringList visibleButtons() const
    {
        QStringList out;
        for (QToolButton* b : the<QScrollArea>(m_form, "ButtonBox")->widget()->findChildren<QToolButton*>())
            if (!b->isHidden())
                out << b->objectName();
        out.sort();
        return out;
    }

    // Reads the key of the row the data set stands on. Comparing the list's key with the record
    // set's key is how the tests see that the record follows the list.
    int currentId(kit::DataSet* ds, const char* key) const
    {
        return int(ds->fieldByName(QLatin1String(key))->asInteger());
    }

    // Gives the column in the order and under the filter now in force. Rows are counted from 0 for
    // valueAt(), whereas setRecNo() and recNo() count from 1.
    static QStringList columnValues(kit::DataSet* ds, const QString& field)
    {
        QStringList out;
        const int i = ds->fieldByName(field)->index();
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->valueAt(r, i).toString();
        return out;
    }

    // Types an expression into the filter cell of a column and presses Enter.
    static void filterBy(kit::DataGrid* grid, const QString& field, const QString& expression)
    {
        // A filter cell is addressed by the position of its column in the grid, so the field name
        // is turned into that position first. The same field can sit at different positions in two
        // grids.
        kit::FilterCell* cell = grid->filterRow()->cell(grid->columns().indexOf(grid->columnByField(field)));
        // A failed QVERIFY returns from this helper alone. The calling test is marked as failed
        // but goes on to its next statement.
        QVERIFY(cell && cell->isVisible());
        cell->setFocus(Qt::MouseFocusReason);
        // The old text is selected and deleted before typing. With an empty expression nothing is
        // typed afterwards, so Return applies an empty cell and the filter is lifted.
        cell->selectAll();
        QTest::keyClick(cell, Qt::Key_Delete);
        // Typed a letter at a time (the test keyboard knows no Cyrillic keys).
        for (const QChar ch : expression) {
            // The key code is 0 and the character travels as the event's text, so any letter can
            // be sent whatever the keyboard layout.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(cell, &press);
        }
        // The filter is applied with Return, and idle() lets the grid and its data set settle
        // before the caller counts rows.
        QTest::keyClick(cell, Qt::Key_Return);
        idle();
    }

    // A value of the column that begins unlike at least one other row.
    static QString valueNotEveryRowBeginsWith(const QStringList& values)
    {
        // Takes the first value whose three leading letters are not shared by all rows, ignoring
        // case. From "Kabel A", "kabel B" and "Draht" it returns "Kabel A", because "Draht" does
        // not begin with "Kab". A pattern made from those letters then shows some rows and hides
        // others, so the filter has a visible effect.
        for (const QString& v : values) {
            const QString prefix = v.left(3);
            // left(3) returns a shorter value whole, so the size test rules out values of fewer
            // than three characters.
            if (prefix.size() == 3 && std::any_of(values.cbegin(), values.cend(), [&](const QString& o) {
                    return !o.startsWith(prefix, Qt::CaseInsensitive);
                }))
                return v;
        }
        // Empty when no value fits. The caller must check for it, since an empty prefix would
        // match every row.
        return QString();
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test, and runs no test if it fails. The program
    // location and the language must be in place before a window is built or a caption is
    // translated.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramLocation(m_dir.path(), QStringLiteral("tervane"));
        QVERIFY(openTestLanguage());
    }

    // Runs before each test and again before each row of a data-driven one, so rows of one test do
    // not see each other's changes either.
    void init()
    {
        // A layout stored by an earlier test would otherwise be restored into the next window and
        // change its size and list heights. A file that does not exist is no error here.
        QFile::remove(ProgramIniPath());
        // The demo rows are new for each test, which is why tests can delete supplies, rename
        // entries and rely on fixed ids such as material 1 without putting anything back.
        m_program = std::make_unique<TestProgram>(
            TestProgram::Options {.demo = true,
                                  .dir = m_dir.path(),
                                  .fileName = QStringLiteral("m%1.db").arg(++m_n),
                                  .locate = false});
        QVERIFY(m_program->isValid());
        m_conn = &m_program->conn();
        // Created before any window, so that a message box raised while a window opens is already
        // recorded.
        m_dialogs = std::make_unique<kit::ScriptedDialogs>();
    }

    // Runs after a failed test as well. The window goes first because its data sets work on the
    // program's connection; the program, which owns that connection, goes last.
    void cleanup()
    {
        delete m_form;
        m_dialogs.reset();
        // A global that would outlive the test, so it is cleared before the next one opens its
        // windows.
        JobForm = nullptr;
        m_conn = nullptr;
        m_program.reset();
    }

    // --- opening, tabs and the tree ---------------------------------------------------------

    void opensOnPersonStatusesWithSevenTreeEntries()
    {
        // Person statuses is the last of the seven tabs, yet the window opens on it. Tests that
        // need another tab have to switch explicitly.
        TMaterialForm* f = openForm();
        QCOMPARE(QString::fromLatin1(f->metaObject()->className()), QStringLiteral("TMaterialForm"));
        QCOMPARE(f->windowTitle(), TranslateKey(QStringLiteral("TNS_SPRAV")));
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(),
                 the<kit::TabSheet>(f, "TabSheetPersonStatus"));
        QVERIFY(the<TZundADOQuery>(f, "dsPersonStatus")->isActive());
        // srcMain points at the list of the tab being shown and is moved on each change of tab, so
        // later tests use it to see which data the window is working on.
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), the<TZundADOQuery>(f, "dsPersonStatus"));
        QVERIFY(!the<QWidget>(f, "TreePanel")->isHidden());

        // Seven tabs in page order, their tags and captions; the tree lists the captions.
        const QStringList names {"TabSheet1",           "TabSheetConstruct",   "TabSheetMaker",
                                 "TabSheetMatName",     "TabSheetSupplyState", "TabSheetPerson",
                                 "TabSheetPersonStatus"};
        // Runs parallel to names: one index stands for the page, its caption key and its tree
        // entry. Adding or moving a tab means changing both lists and the counts below.
        const QStringList keys {"TNS_MATERIALS",    "TNS_CONSTRUCTS", "TNS_MAKERS", "TNS_MATNAMES",
                                "TNS_RASMATSTATES", "TNS_PERSONAL",   "TNS_STATUS"};
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->pageCount(), 7);
        QCOMPARE(the<TmsDBTreeView>(f, "ComplectTree")->TopCount(), 7);
        for (int i = 0; i < 7; ++i) {
            kit::TabSheet* sheet = the<kit::PageControl>(f, "FormPanel")->page(i);
            QCOMPARE(sheet->objectName(), names[i]);
            // The tags run from 21 for materials to 27 for person statuses. The rights given to
            // useRole() are keyed by the same numbers, so conditions at index 1 are target 22.
            QCOMPARE(sheet->tag(), 21 + i);
            QCOMPARE(sheet->caption(), TranslateKey(keys[i]));
            QCOMPARE(the<TmsDBTreeView>(f, "ComplectTree")->TopItem(i)->Text(), sheet->caption());
        }
        // Each entry its own picture.
        QList<QImage> pictures;
        // Icons cannot be compared with each other, so each is drawn at 16 by 16 and the pixels
        // are compared. Two entries with the same picture fail under the caption key of the later
        // one.
        for (int i = 0; i < 7; ++i) {
            const QIcon icon = the<TmsDBTreeView>(f, "ComplectTree")
                                   ->model()
                                   ->index(i, 0)
                                   .data(Qt::DecorationRole)
                                   .value<QIcon>();
            QVERIFY(!icon.isNull());
            const QImage image = icon.pixmap(16, 16).toImage();
            QVERIFY2(!pictures.contains(image), qPrintable(keys[i]));
            pictures << image;
        }

        // The first entry shows the materials.
        TmsTreeNode* first = the<TmsDBTreeView>(f, "ComplectTree")->TopItem(0);
        QVERIFY(the<TmsDBTreeView>(f, "ComplectTree")->isVisible());
        // Pending layout work is done first, because the click below is aimed with visualRect(),
        // which needs the tree in its final shape.
        QCoreApplication::processEvents();
        the<TmsDBTreeView>(f, "ComplectTree")->SetSelected(first);
        // An item view receives mouse events on its viewport, and visualRect() is given in
        // viewport coordinates, so the two fit without conversion.
        QTest::mouseClick(the<TmsDBTreeView>(f, "ComplectTree")->viewport(), Qt::LeftButton, {},
                          the<TmsDBTreeView>(f, "ComplectTree")
                              ->visualRect(the<TmsDBTreeView>(f, "ComplectTree")->IndexOfNode(first))
                              .center());
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), the<kit::TabSheet>(f, "TabSheet1"));
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), the<kit::DataSet>(f, "dsMaterialView"));
        QVERIFY(the<TZundADOQuery>(f, "dsMaterials")->isActive());
        // The materials tab works with a pair of sets: dsMaterialView is the list, and dsMaterials
        // holds the one record shown in the editors. Both must stand on the same material.
        QCOMPARE(currentId(the<TZundADOQuery>(f, "dsMaterials"), "ID_Material"),
                 currentId(the<kit::DataSet>(f, "dsMaterialView"), "ID_Material"));
        QCOMPARE(visibleButtons(),
                 (QStringList {"btnClose", "btnDelete", "btnFirst", "btnInsert", "btnLast", "btnNext",
                               "btnPrior", "btnSame"}));
        // Labels come from the language file.
        QCOMPARE(the<QLabel>(f, "labName")->text(), TranslateKey(QStringLiteral("TNS_MATERIAL_NAME")));
        QCOMPARE(
            the<kit::DataSet>(f, "dsMaterialView")->fieldByName(QStringLiteral("Name_Maker"))->displayLabel(),
            TranslateKey(QStringLiteral("TNS_MATERIAL_MAKER")));
    }

    // The tree's entries follow the arrow keys: the tab changes with the
    // current entry, and the tree keeps the focus for the next key. A tab
    // chosen elsewhere moves the tree's entry along.
    void openingReadsTheMaterialsOnce()
    {
        QStringList log;
        // The log is set before the window is built, so statements run during construction are
        // counted too.
        m_conn->setStatementLog([&log](const QString& sql) { log << sql; });
        TMaterialForm* f = openForm();
        // The handler holds a reference to the local log, so it must be removed before this
        // function returns.
        m_conn->setStatementLog(nullptr);
        kit::DataSet* materials = the<kit::DataSet>(f, "dsMaterialView");
        QVERIFY(materials->isActive());
        QVERIFY(!materials->isEmpty());
        // count() compares whole statements. Exactly 1 means the list was opened during start-up,
        // although another tab is in front, and was not read a second time by the first
        // activation.
        QCOMPARE(log.count(materials->commandText()), 1);
    }

    // Walks down the whole tree by keyboard, one step back up, and then on from a tab that was
    // chosen without the tree.
    void arrowKeysInTheTreeSwitchTheTab()
    {
        TMaterialForm* f = openForm();
        QCOMPARE(the<TmsDBTreeView>(f, "ComplectTree")->Selected(),
                 the<TmsDBTreeView>(f, "ComplectTree")->TopItem(TMaterialForm::PagePersonStatus));
        the<TmsDBTreeView>(f, "ComplectTree")->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(the<TmsDBTreeView>(f, "ComplectTree")));
        // The window opens on the last entry, so Home is needed to reach the first one before the
        // walk down begins.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), the<kit::TabSheet>(f, "TabSheet1"));
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), the<kit::DataSet>(f, "dsMaterialView"));
        for (int page = 1; page < 7; ++page) {
            // The key goes to whatever widget has the focus, not to the tree by name. If showing a
            // tab took the focus away, the next key would land elsewhere and the walk would stop.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            idle();
            QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePageIndex(), page);
            QCOMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(the<TmsDBTreeView>(f, "ComplectTree")));
        }
        // The loop ended on page 6, so one step up is page 5, the persons.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(),
                 the<kit::TabSheet>(f, "TabSheetPerson"));
        QVERIFY(the<kit::DataSet>(f, "dsPersonView")->isActive());

        // Chooses the makers through the page control, so here the tree has to follow the tab
        // instead of leading it.
        the<kit::PageControl>(f, "FormPanel")->selectPage(the<kit::TabSheet>(f, "TabSheetMaker"));
        idle();
        QCOMPARE(the<TmsDBTreeView>(f, "ComplectTree")->Selected(),
                 the<TmsDBTreeView>(f, "ComplectTree")->TopItem(TMaterialForm::PageMaker));
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), the<kit::TabSheet>(f, "TabSheetMaker"));
        // The step starts from the entry the tree was moved to: from makers, page 2, to material
        // names, page 3. An entry that was merely highlighted, with the keyboard position left
        // behind, would lead to another tab.
        QTest::keyClick(the<TmsDBTreeView>(f, "ComplectTree"), Qt::Key_Down);
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(),
                 the<kit::TabSheet>(f, "TabSheetMatName"));
    }

    // Comparing the meta object with that of kit::DataSet demands exactly that class; a derived
    // class with its own Q_OBJECT would not pass. For the other sets just the presence of a
    // handler is checked here; what a refusal does is tested in
    // refusedEditsOnAReadableTabChangeNothing().
    void rightsAreAskedByTheRecordAndCatalogueSetsOnly()
    {
        TMaterialForm* f = openForm();
        // Plain data sets have no rights handler; the rights-checking ones do.
        for (kit::DataSet* ds : {the<kit::DataSet>(f, "dsMaterialView"), the<kit::DataSet>(f, "dsPersonView"),
                                 the<kit::DataSet>(f, "dsPersonStatusList")})
            QCOMPARE(ds->metaObject(), &kit::DataSet::staticMetaObject);
        for (TZundADOQuery* q :
             {the<TZundADOQuery>(f, "dsMaterials"), the<TZundADOQuery>(f, "dsMatName"),
              the<TZundADOQuery>(f, "dsConstruct"), the<TZundADOQuery>(f, "dsMaker"),
              the<TZundADOQuery>(f, "dsSupplyState"), the<TZundADOQuery>(f, "dsPersonStatus")})
            QVERIFY2(bool(q->OnCheckAccess), qPrintable(q->objectName()));
        QVERIFY(bool(the<TZundADODataSet>(f, "dsPerson")->OnCheckAccess));
    }

    // dsConstruct has two uses: it feeds the conditions editor on the materials tab and is the
    // list of its own tab. Moving between the two must not close it, or its row would be lost.
    void switchingBetweenMaterialsAndConditionsKeepsThemOpen()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(the<TZundADOQuery>(f, "dsConstruct")->isActive());
        // Row 2, because a set that had been closed and opened again would normally stand on row 1
        // and give itself away.
        the<TZundADOQuery>(f, "dsConstruct")->setRecNo(2);
        const int id = currentId(the<TZundADOQuery>(f, "dsConstruct"), "ID_Construct");
        // isActive() alone would miss a close followed by an open during the switch, so the signal
        // is counted as well.
        QSignalSpy closed(the<TZundADOQuery>(f, "dsConstruct"), &kit::DataSet::closed);

        showPage(TMaterialForm::PageConstruct);
        QVERIFY(the<TZundADOQuery>(f, "dsConstruct")->isActive());
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), the<TZundADOQuery>(f, "dsConstruct"));
        QVERIFY(!the<kit::DataSet>(f, "dsMaterialView")->isActive() ||
                the<kit::DataSet>(f, "dsMaterialView") == f->MainDataSet());
        QVERIFY(!the<TZundADOQuery>(f, "dsMaterials")->isActive());
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(the<TZundADOQuery>(f, "dsConstruct")->isActive());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(currentId(the<TZundADOQuery>(f, "dsConstruct"), "ID_Construct"), id);

        // Another tab closes it.
        showPage(TMaterialForm::PageSupplyState);
        // The supply states tab uses none of the three catalogues behind the material editors, so
        // they are closed on the way to it.
        QVERIFY(!the<TZundADOQuery>(f, "dsConstruct")->isActive());
        QVERIFY(!the<TZundADOQuery>(f, "dsMaker")->isActive());
        QVERIFY(!the<TZundADOQuery>(f, "dsMatName")->isActive());
    }

    // A list that is closed and opened again has to come back to the row it stood on, and the
    // record set with it. Rows other than the first are used, since the first would be right by
    // chance.
    void activationKeepsTheRowOfTheList()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        the<kit::DataSet>(f, "dsMaterialView")->setRecNo(3);
        const int id = currentId(the<kit::DataSet>(f, "dsMaterialView"), "ID_Material");
        f->FormActivate(); // hides and shows the tab: its data sets close and open
        QVERIFY(the<kit::DataSet>(f, "dsMaterialView")->isActive());
        QCOMPARE(currentId(the<kit::DataSet>(f, "dsMaterialView"), "ID_Material"), id);
        QCOMPARE(currentId(the<TZundADOQuery>(f, "dsMaterials"), "ID_Material"), id);

        // The same rule for the persons, reached by leaving the tab for the makers and coming back
        // instead of by an activation.
        showPage(TMaterialForm::PagePerson);
        the<kit::DataSet>(f, "dsPersonView")->setRecNo(4);
        const int person = currentId(the<kit::DataSet>(f, "dsPersonView"), "ID_Person");
        showPage(TMaterialForm::PageMaker);
        showPage(TMaterialForm::PagePerson);
        QCOMPARE(currentId(the<kit::DataSet>(f, "dsPersonView"), "ID_Person"), person);
        QCOMPARE(currentId(the<TZundADODataSet>(f, "dsPerson"), "ID_Person"), person);
    }

    // --- materials ----------------------------------------------------------------------------

    void newMaterialIsSavedAndSelected()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        const int before = count(QStringLiteral("select count(*) from Materials"));
        the<QToolButton>(f, "btnInsert")->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials")), before + 1);
        // Ids grow, so the highest one belongs to the row just inserted. The remaining checks look
        // for this id in the list, the record set and the editor.
        const int id = count(QStringLiteral("select max(ID_Material) from Materials"));
        QCOMPARE(scalar(QStringLiteral("select Name_Material from Materials where ID_Material = %1").arg(id))
                     .toString(),
                 QStringLiteral("Новый материал"));
        QCOMPARE(currentId(the<kit::DataSet>(f, "dsMaterialView"), "ID_Material"), id);
        // After an insert the record set must again be tied to the list and be out of its insert
        // state. Otherwise moving in the list would no longer change the record shown.
        QCOMPARE(the<TZundADOQuery>(f, "dsMaterials")->masterSource(),
                 the<kit::DataSource>(f, "srcMaterialView"));
        QCOMPARE(the<TZundADOQuery>(f, "dsMaterials")->state(), kit::DataSetState::Browse);
        QCOMPARE(currentId(the<TZundADOQuery>(f, "dsMaterials"), "ID_Material"), id);
        QCOMPARE(the<kit::DbComboBox>(f, "editName")->text(), QStringLiteral("Новый материал"));
    }

    void sameCopiesAllButTheComments()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        // Material 2 is the source because it has comments, which the check further down makes
        // sure of.
        QVERIFY(the<kit::DataSet>(f, "dsMaterialView")->locate(QStringLiteral("ID_Material"), 2));
        the<QToolButton>(f, "btnSame")->click();
        idle();
        const int id = count(QStringLiteral("select max(ID_Material) from Materials"));
        // The demo database has 8 materials, so a higher id proves that a new row was written and
        // not an old one found.
        QVERIFY(id > 8);
        // The columns a copy must take over. Comments is left out on purpose and tested
        // separately.
        const QString cols =
            QStringLiteral("IMatName, Name_Material, Mark_Material, IConstruct, IMaker, SrokGod, SrokSlu");
        // intersect yields one row when the two materials agree in all these columns and none when
        // any of them differs. It also treats two nulls as equal, which a comparison with = would
        // not.
        QCOMPARE(count(QStringLiteral("select count(*) from (select %1 from Materials where ID_Material = 2 "
                                      "intersect select %1 from Materials where ID_Material = %2)")
                           .arg(cols)
                           .arg(id)),
                 1);
        // Without comments in the source, finding none in the copy would prove nothing.
        QVERIFY(
            scalar(QStringLiteral("select Comments from Materials where ID_Material = 2")).toString().size() >
            0);
        QVERIFY(
            scalar(QStringLiteral("select Comments from Materials where ID_Material = %1").arg(id)).isNull());
        QCOMPARE(currentId(the<kit::DataSet>(f, "dsMaterialView"), "ID_Material"), id);
        QCOMPARE(the<TZundADOQuery>(f, "dsMaterials")->masterSource(),
                 the<kit::DataSource>(f, "srcMaterialView"));
        QCOMPARE(the<kit::DbEdit>(f, "editMark")->text(), QStringLiteral("Harmony"));
    }

    // Changes made directly on the data sets, without any editor, must still be announced through
    // TDataChanges, because other windows listen there.
    void savingAMaterialTellsTheOtherWindows()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QSignalSpy told(TDataChanges::instance(), &TDataChanges::materialsChanged);
        auto* record = the<TZundADOQuery>(f, "dsMaterials");
        record->edit();
        record->fieldByName(QStringLiteral("Mark_Material"))->setValue(QStringLiteral("X-1"));
        record->post();
        // More than one announcement is accepted for a saved material; for a material name below
        // exactly one is expected.
        QVERIFY(told.count() >= 1);
        // The list of the window shows the new mark at once.
        QCOMPARE(
            the<kit::DataSet>(f, "dsMaterialView")->fieldByName(QStringLiteral("Mark_Material"))->asString(),
            QStringLiteral("X-1"));
        // A material name saved on its tab is told as well: the materials show it.
        told.clear();
        showPage(TMaterialForm::PageMatName);
        auto* names = the<TZundADOQuery>(f, "dsMatName");
        QVERIFY(names->isActive() && !names->isEmpty());
        names->edit();
        names->fieldByName(QStringLiteral("Name_MatName"))->setValue(QStringLiteral("Renamed"));
        names->post();
        QCOMPARE(told.count(), 1);
    }

    void deleteLeavesTheListOnTheRowAbove_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expectedRow");
        // Rows are counted from 1. Deleting row 4 leaves the list on row 3 and deleting row 8 on
        // row 7; deleting row 1 has no row above, so the list stays on row 1, which is then the
        // former second.
        QTest::newRow("first") << 1 << 1;
        QTest::newRow("later") << 4 << 3;
        QTest::newRow("last") << 8 << 7;
    }

    void deleteLeavesTheListOnTheRowAbove()
    {
        QFETCH(int, row);
        QFETCH(int, expectedRow);
        exec(QStringLiteral("delete from Supply;")); // nothing uses the materials now
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        // The ids are noted in list order before the delete, so that the expected row can be
        // worked out independently of the window.
        QList<int> ids;
        for (int r = 0; r < the<kit::DataSet>(f, "dsMaterialView")->recordCount(); ++r)
            ids << the<kit::DataSet>(f, "dsMaterialView")
                       ->valueAt(r,
                                 the<kit::DataSet>(f, "dsMaterialView")->fieldByName("ID_Material")->index())
                       .toInt();
        the<kit::DataSet>(f, "dsMaterialView")->setRecNo(row);
        // row counts from 1 and ids from 0: row 4 is ids[3].
        const int victim = ids[row - 1];
        the<QToolButton>(f, "btnDelete")->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials where ID_Material = %1").arg(victim)),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from Materials")), ids.size() - 1);
        // With the victim taken out, ids matches the list as it should be now. For row 4 the
        // expected row 3 is ids[2], the material that stood above; for row 1 it is ids[0], the one
        // that followed.
        ids.removeAt(row - 1);
        QCOMPARE(the<kit::DataSet>(f, "dsMaterialView")->recNo(), expectedRow);
        QCOMPARE(currentId(the<kit::DataSet>(f, "dsMaterialView"), "ID_Material"), ids[expectedRow - 1]);
        QCOMPARE(currentId(the<TZundADOQuery>(f, "dsMaterials"), "ID_Material"), ids[expectedRow - 1]);
        // An unused material is deleted without any message box, neither a question nor a warning.
        QVERIFY(m_dialogs->messageBoxes().isEmpty());
    }

    void aMaterialInUseIsNotDeleted()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(
            the<kit::DataSet>(f, "dsMaterialView")->locate(QStringLiteral("ID_Material"), 1)); // two supplies
        the<QToolButton>(f, "btnDelete")->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials where ID_Material = 1")), 1);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        const kit::DialogCall box = m_dialogs->lastCall();
        // A plain notice with just an OK button: the delete is refused outright, and the user has
        // no way to force it.
        QCOMPARE(box.flags, kit::MB_OK | kit::MB_ICONWARNING);
        // The text names the number of supplies that use the material, 2 for material 1.
        QVERIFY2(box.text.contains(QLatin1Char('2')), qPrintable(box.text));
        QVERIFY(box.text.endsWith(TranslateKey(QStringLiteral("TNS_MESSAGE_CANCEL"))));
        QCOMPARE(currentId(the<TZundADOQuery>(f, "dsMaterials"), "ID_Material"), 1);
    }

    void nameListHoldsAtMostHundredSortedNames()
    {
        // Inserted from 150 down to 1, so that sorted names cannot be a mere effect of insertion
        // order. The numbers are padded to three digits, 7 becoming 007, so that sorting as text
        // equals sorting by number.
        for (int i = 150; i >= 1; --i)
            exec(QStringLiteral("insert into MatName (Name_MatName) values ('Имя %1');")
                     .arg(i, 3, 10, QLatin1Char('0')));
        // A row without a name must not turn up in the list as an empty entry.
        exec(QStringLiteral("insert into MatName (Name_MatName) values (null);"));
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        the<kit::DbComboBox>(f, "editName")->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QStringList items = the<kit::DbComboBox>(f, "editName")->items();
        // More than 150 names are on offer, and the list stops at 100. It has to sort before it
        // cuts: the first item is number 001, which was inserted last of the numbered names.
        QCOMPARE(items.size(), 100);
        QStringList sorted = items;
        sorted.sort();
        QCOMPARE(items, sorted);
        QVERIFY(!items.contains(QString()));
        QCOMPARE(items.first(), QStringLiteral("Имя 001"));
        // The demo names come after the digits in that order.
        QVERIFY(!items.contains(QStringLiteral("Плитка")));
    }

    // There is no save button involved: a changed record is written when the focus leaves the
    // record panel or when the window closes.
    void leavingTheRecordPanelSavesIt()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(the<kit::DataSet>(f, "dsMaterialView")->locate(QStringLiteral("ID_Material"), 3));
        the<kit::DbEdit>(f, "editMark")->setFocus(Qt::TabFocusReason);
        the<kit::DbEdit>(f, "editMark")->selectAll();
        QTest::keyClicks(the<kit::DbEdit>(f, "editMark"), QStringLiteral("CM 14"));
        // Typing alone puts the record set into edit state. This is checked so that the next step
        // has something to save.
        QVERIFY(the<TZundADOQuery>(f, "dsMaterials")->isEditing());
        // The list lies outside the record panel, so giving it the focus is what triggers the
        // save. The new mark must then be in the database and in the list row without a manual
        // refresh.
        the<TZundDBGrid>(f, "gridMaterialView")->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(!the<TZundADOQuery>(f, "dsMaterials")->isEditing());
        QCOMPARE(
            scalar(QStringLiteral("select Mark_Material from Materials where ID_Material = 3")).toString(),
            QStringLiteral("CM 14"));
        QCOMPARE(
            the<kit::DataSet>(f, "dsMaterialView")->fieldByName(QStringLiteral("Mark_Material"))->asString(),
            QStringLiteral("CM 14"));

        // And closing the window saves a pending change.
        the<kit::DbEdit>(f, "editSrokGod")->setFocus(Qt::TabFocusReason);
        the<kit::DbEdit>(f, "editSrokGod")->selectAll();
        QTest::keyClicks(the<kit::DbEdit>(f, "editSrokGod"), QStringLiteral("18 m."));
        the<TZundADOQuery>(f, "dsMaterials")->updateRecord();
        // No other control is given the focus first, so the pending change has to be saved by the
        // close itself.
        QVERIFY(f->close());
        QCOMPARE(scalar(QStringLiteral("select SrokGod from Materials where ID_Material = 3")).toString(),
                 QStringLiteral("18 m."));
    }

    void ellipsisButtonsShowTheirTabs_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("page");
        QTest::newRow("name") << "editName" << int(TMaterialForm::PageMatName);
        QTest::newRow("conditions") << "editConstruct" << int(TMaterialForm::PageConstruct);
        QTest::newRow("maker") << "editMaker" << int(TMaterialForm::PageMaker);
        QTest::newRow("status") << "editPersonStatus" << int(TMaterialForm::PagePersonStatus);
    }

    void ellipsisButtonsShowTheirTabs()
    {
        QFETCH(QString, editor);
        QFETCH(int, page);
        TMaterialForm* f = openForm();
        // The status editor belongs to the record of a person; the other three editors sit on the
        // materials tab.
        showPage(editor == QLatin1String("editPersonStatus") ? TMaterialForm::PagePerson
                                                             : TMaterialForm::PageMaterials);
        QWidget* w = f->findChild<QWidget*>(editor);
        QVERIFY(w);
        // The editors are of different classes, so the widget is found by name and then cast to
        // the base they share, which gives access to the buttons.
        auto* e = dynamic_cast<kit::DbEditorBase*>(w);
        QVERIFY(e);
        QCOMPARE(e->editButtonCount(), 1);
        e->clickEditButton(0);
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePageIndex(), page);
    }

    void editorWidthsFollowTheWindow()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        f->resize(1300, 720);
        idle();
        // The expected width leaves the same margin on the right as the editors have on the left.
        // With a left margin of 10 and a viewport of 900 it would be 880.
        const int w = the<QScrollArea>(f, "ScrollBox9")->viewport()->width() -
            2 * the<kit::DbComboBox>(f, "editName")->x();
        QVERIFY(w > 529);
        for (QWidget* e : std::initializer_list<QWidget*> {
                 the<kit::DbComboBox>(f, "editName"), the<kit::DbEdit>(f, "editMark"),
                 the<kit::DbLookupCombo>(f, "editConstruct"), the<kit::DbLookupCombo>(f, "editMaker"),
                 the<kit::DbMemo>(f, "editComments")})
            QCOMPARE(e->width(), w);
        // This editor keeps its fixed width however wide the window gets; the five above stretch.
        QCOMPARE(the<kit::DbEdit>(f, "editSrokGod")->width(), 169);
        QVERIFY(the<QLabel>(f, "labSrokSlu")->x() == the<kit::DbEdit>(f, "editSrokSlu")->x());
        // Labels sit above their editors.
        QVERIFY(the<QLabel>(f, "labComments")->geometry().bottom() <
                the<kit::DbMemo>(f, "editComments")->y());
        QVERIFY(the<kit::DbEdit>(f, "editSrokGod")->geometry().bottom() < the<QLabel>(f, "labComments")->y());
    }

    void tableViewShowsAllMaterialsOrTheTabAgain()
    {
        TMaterialForm* f = openForm();
        // Starts from the makers to show that the table view belongs to the materials: switching
        // to it also changes the tab.
        showPage(TMaterialForm::PageMaker);
        f->SwapExecute();
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), the<kit::TabSheet>(f, "TabSheet1"));
        QVERIFY(!the<QWidget>(f, "GridPanel")->isHidden());
        QVERIFY(the<QScrollArea>(f, "ScrollBox1")->isHidden());
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), the<kit::DataSet>(f, "dsMaterialView"));
        QVERIFY(the<TBaseGrid>(f, "gridPasport")->isVisible());
        QCOMPARE(the<TBaseGrid>(f, "gridPasport")->dataSet()->recordCount(), 8);
        // The table view swaps the tool buttons too: deleting is not offered there, printing is.
        QVERIFY(the<QToolButton>(f, "btnDelete")->isHidden());
        QVERIFY(!the<QToolButton>(f, "btnPrint")->isHidden());

        // Editing a field brings the record panel back with its editor.
        the<kit::DataSet>(f, "dsMaterialView")->setRecNo(5);
        // Leaves the table view and puts the focus into the editor of the named field.
        f->EditField(QStringLiteral("Mark_Material"));
        idle();
        QVERIFY(the<QWidget>(f, "GridPanel")->isHidden());
        QVERIFY(!the<QScrollArea>(f, "ScrollBox1")->isHidden());
        QVERIFY(the<kit::DbEdit>(f, "editMark")->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(the<kit::DbEdit>(f, "editMark")));
        QCOMPARE(the<kit::DbEdit>(f, "editMark")->text(), QStringLiteral("3x2,5"));
    }

    void layoutIsStored()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        f->resize(1111, 700);
        // Dragging the bar under the list makes it lower.
        const QPoint bar = the<QWidget>(f, "Splitter2")->rect().center();
        const int before = the<QWidget>(f, "PanelRasMatView")->height();
        QTest::mousePress(the<QWidget>(f, "Splitter2"), Qt::LeftButton, {}, bar);
        // Built by hand so that the move carries the held left button and a matching global
        // position, as in a real drag. For a move the button itself is NoButton; what is held goes
        // into the second argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(bar.x(), bar.y() - 70),
                         the<QWidget>(f, "Splitter2")->mapToGlobal(QPointF(bar.x(), bar.y() - 70)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(the<QWidget>(f, "Splitter2"), &move);
        QTest::mouseRelease(the<QWidget>(f, "Splitter2"), Qt::LeftButton, {}, QPoint(bar.x(), bar.y() - 70));
        // Moving the bar up by 70 takes 70 from the list: 220 becomes 150, the height expected
        // after reopening.
        QCOMPARE(the<QWidget>(f, "PanelRasMatView")->height(), before - 70);
        idle();
        QVERIFY(f->close());
        // The closed window is deleted through a deferred event, which processEvents() does not
        // deliver here. Sending it explicitly makes sure the old window is gone before a new one
        // is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_form);
        {
            // The settings object lives in its own block, so it is gone before the new window
            // reads the same file.
            QSettings ini(ProgramIniPath(), QSettings::IniFormat);
            QVERIFY(ini.childGroups().contains(QStringLiteral("TMaterialForm")));
        }
        f = openForm();
        // openForm() asks for 1000, so 1111 can only come from the stored layout.
        QCOMPARE(f->width(), 1111);
        showPage(TMaterialForm::PageMaterials);
        QCOMPARE(the<QWidget>(f, "PanelRasMatView")->height(), 150);
        // A tab never shown keeps its designed list height.
        QCOMPARE(the<QWidget>(f, "Panel2")->height(), 300);
    }

    void layoutIsStoredUnderItsClassWhenDestroyedOpen()
    {
        // The program closing with the window open destroys it without a close.
        TMaterialForm* f = openForm();
        f->resize(1111, 700);
        idle();
        // Deleted directly, without close(), so storing the layout must not depend on a close
        // event. m_form turns null, and cleanup() does not delete it again.
        delete f;
        QSettings ini(ProgramIniPath(), QSettings::IniFormat);
        QVERIFY(ini.childGroups().contains(QStringLiteral("TMaterialForm")));
        // While a base class destructor runs, the meta object already reports the base class. A
        // group name taken that late would be TBaseForm, and the layout would not be found at the
        // next opening.
        QVERIFY(!ini.childGroups().contains(QStringLiteral("TBaseForm")));
        QCOMPARE(ini.value(QStringLiteral("TMaterialForm/<P>.Width")).toInt(), 1111);
    }

    // --- filter rows ---------------------------------------------------------------------------

    // Every list of the window has a filter row: a pattern, a value picked
    // from the cell's list, and an emptied cell; the catalogues keep their
    // order by name.
    void everyListFiltersByItsFilterRow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        // The casts to int are needed because Qt Test checks each value against the type declared
        // for its column, and an enumerator has a type of its own.
        QTest::newRow("materials") << int(TMaterialForm::PageMaterials) << "gridMaterialView"
                                   << "Name_Material";
        QTest::newRow("conditions") << int(TMaterialForm::PageConstruct) << "ZundDBGrid1"
                                    << "Name_Construct";
        QTest::newRow("makers") << int(TMaterialForm::PageMaker) << "ZundDBGrid3"
                                << "Name_Maker";
        QTest::newRow("material names") << int(TMaterialForm::PageMatName) << "ZundDBGrid4"
                                        << "Name_MatName";
        QTest::newRow("supply states") << int(TMaterialForm::PageSupplyState) << "ZundDBGrid5"
                                       << "Name_State";
        QTest::newRow("persons") << int(TMaterialForm::PagePerson) << "gridPerson"
                                 << "FIO";
        QTest::newRow("person statuses") << int(TMaterialForm::PagePersonStatus) << "ZundDBGrid6"
                                         << "Name_PersonStatus";
    }

    void everyListFiltersByItsFilterRow()
    {
        QFETCH(int, page);
        QFETCH(QString, grid);
        QFETCH(QString, field);
        TMaterialForm* f = openForm();
        showPage(page);
        auto* g = f->findChild<kit::DataGrid*>(grid);
        QVERIFY(g);
        QVERIFY(g->filterRowVisible());
        kit::DataSet* ds = g->dataSet();
        QVERIFY(ds && ds->isActive());
        // Read before any filter is set. The expected rows of each step are worked out from this
        // copy, in its order, so the filtered list is checked for order as well as content.
        const QStringList all = columnValues(ds, field);
        const QString value = valueNotEveryRowBeginsWith(all);
        QVERIFY2(!value.isEmpty(), "the demo rows all begin alike");

        // "Kab*": the rows that begin so, in their order.
        const QString prefix = value.left(3);
        QStringList expected;
        for (const QString& v : all)
            if (v.startsWith(prefix, Qt::CaseInsensitive))
                expected << v;
        filterBy(g, field, prefix + QLatin1Char('*'));
        QCOMPARE(columnValues(ds, field), expected);

        // The value list of the cell (Alt+Down) offers the column's values.
        kit::FilterCell* cell = g->filterRow()->cell(g->columns().indexOf(g->columnByField(field)));
        // The pattern is removed first and the full count confirmed, so that the value list is
        // tested from an unfiltered grid.
        filterBy(g, field, QString());
        QCOMPARE(ds->recordCount(), all.size());
        QTest::keyClick(cell, Qt::Key_Down, Qt::AltModifier);
        // Exact values are written in single quotes, with a quote inside doubled: O'Neil becomes
        // 'O''Neil'. The value is copied first because replace() changes the string it is called
        // on, and value is needed again below.
        const QString quoted = QLatin1Char('\'') +
            QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        QVERIFY2(cell->valueList().contains(quoted), qPrintable(cell->valueList().join(QLatin1Char('|'))));
        cell->chooseValue(quoted);
        idle();
        // A quoted value matches whole names regardless of case, so a name that occurs twice is
        // expected twice.
        QStringList same;
        for (const QString& v : all)
            if (v.compare(value, Qt::CaseInsensitive) == 0)
                same << v;
        QCOMPARE(columnValues(ds, field), same);

        // An emptied cell shows all again.
        filterBy(g, field, QString());
        QCOMPARE(columnValues(ds, field), all);
    }

    // A catalogue filtered on its own tab still gives the materials' editors
    // every row, and is filtered again when its tab shows.
    void aCatalogueFilterHoldsOnItsOwnTabOnly()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageConstruct);
        // The full number of conditions, noted before the filter is set; the materials tab must
        // see this many again.
        const int conditions = the<TZundADOQuery>(f, "dsConstruct")->recordCount();
        const QString first = columnValues(the<TZundADOQuery>(f, "dsConstruct"), "Name_Construct").first();
        // A quoted value asks for the whole name and not for a beginning, so just the one
        // condition is left.
        filterBy(the<TZundDBGrid>(f, "ZundDBGrid1"), "Name_Construct",
                 QLatin1Char('\'') + first + QLatin1Char('\''));
        QCOMPARE(the<TZundADOQuery>(f, "dsConstruct")->recordCount(), 1);

        showPage(TMaterialForm::PageMaterials);
        QVERIFY(the<TZundADOQuery>(f, "dsConstruct")->isActive());
        QCOMPARE(the<TZundADOQuery>(f, "dsConstruct")->recordCount(), conditions);
        // A material with another condition shows it.
        for (int r = 1; r <= the<kit::DataSet>(f, "dsMaterialView")->recordCount(); ++r) {
            the<kit::DataSet>(f, "dsMaterialView")->setRecNo(r);
            idle();
            QCOMPARE(the<kit::DbLookupCombo>(f, "editConstruct")->currentText(),
                     the<kit::DataSet>(f, "dsMaterialView")
                         ->fieldByName(QStringLiteral("Name_Construct"))
                         ->asString());
        }

        showPage(TMaterialForm::PageConstruct);
        QCOMPARE(the<TZundADOQuery>(f, "dsConstruct")->recordCount(), 1);
        // The cell must show the expression again along with the filtered rows, or the user would
        // see a short list without its reason.
        QCOMPARE(the<TZundDBGrid>(f, "ZundDBGrid1")->filterText(0),
                 QLatin1Char('\'') + first + QLatin1Char('\''));
        // Through another tab, closed and opened again: the same.
        showPage(TMaterialForm::PageSupplyState);
        // This time the set is really closed on the way, so the filter has to survive a close and
        // an open, not just a change of tab.
        QVERIFY(!the<TZundADOQuery>(f, "dsConstruct")->isActive());
        showPage(TMaterialForm::PageMaterials);
        QCOMPARE(the<TZundADOQuery>(f, "dsConstruct")->recordCount(), conditions);
        showPage(TMaterialForm::PageConstruct);
        QCOMPARE(the<TZundADOQuery>(f, "dsConstruct")->recordCount(), 1);
    }

    // The list and the table view show the same rows: a filter typed into
    // one is in the other's cells too.
    void theListAndTheTableViewShareTheFilter()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        const int all = the<kit::DataSet>(f, "dsMaterialView")->recordCount();
        filterBy(the<TZundDBGrid>(f, "gridMaterialView"), "Name_Material", QStringLiteral("Кр*"));
        const int shown = the<kit::DataSet>(f, "dsMaterialView")->recordCount();
        // The pattern must show some rows but not all, otherwise the equal counts further down
        // would prove nothing.
        QVERIFY(shown > 0 && shown < all);
        // The table view has its own column order, so the position is looked up by field instead
        // of being taken from the list.
        const int pasportColumn =
            the<TBaseGrid>(f, "gridPasport")
                ->columns()
                .indexOf(the<TBaseGrid>(f, "gridPasport")->columnByField("Name_Material"));
        QCOMPARE(the<TBaseGrid>(f, "gridPasport")->filterText(pasportColumn), QStringLiteral("Кр*"));

        f->SwapExecute();
        idle();
        QVERIFY(!the<QWidget>(f, "GridPanel")->isHidden());
        QCOMPARE(the<kit::DataSet>(f, "dsMaterialView")->recordCount(), shown);
        // Emptied from the other side: the table view lifts the filter that was typed into the
        // list, and the list's cell must be empty too.
        filterBy(the<TBaseGrid>(f, "gridPasport"), "Name_Material", QString());
        QCOMPARE(the<kit::DataSet>(f, "dsMaterialView")->recordCount(), all);
        QCOMPARE(the<TZundDBGrid>(f, "gridMaterialView")->filterText(0), QString());
    }

    // A record made or asked for is shown, not hidden by the list's filter.
    void aFilterHidesNoRecordThatIsAskedFor_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("new material") << "new material";
        QTest::newRow("new person") << "new person";
        QTest::newRow("supply state asked by the job window") << "supply state";
    }

    void aFilterHidesNoRecordThatIsAskedFor()
    {
        QFETCH(QString, what);
        TMaterialForm* f = openForm();
        if (what == "new material") {
            showPage(TMaterialForm::PageMaterials);
            // The new material will not have this mark, so the filter would hide it right after it
            // is made.
            filterBy(the<TZundDBGrid>(f, "gridMaterialView"), "Mark_Material", QStringLiteral("Белая*"));
            the<QToolButton>(f, "btnInsert")->click();
            idle();
            // Index 1 is the mark column of the list, where the filter was typed. It has to be
            // empty now, since a shown row that contradicts its filter would confuse the user.
            QCOMPARE(the<TZundDBGrid>(f, "gridMaterialView")->filterText(1), QString());
            QCOMPARE(the<kit::DataSet>(f, "dsMaterialView")->fieldByName("Name_Material")->asString(),
                     TranslateKey(QStringLiteral("TNS_MATERIAL_NEW")));
            QCOMPARE(currentId(the<TZundADOQuery>(f, "dsMaterials"), "ID_Material"),
                     currentId(the<kit::DataSet>(f, "dsMaterialView"), "ID_Material"));
        } else if (what == "new person") {
            showPage(TMaterialForm::PagePerson);
            const QString someone = the<kit::DataSet>(f, "dsPersonView")->fieldByName("FIO")->asString();
            filterBy(the<TZundDBGrid>(f, "gridPerson"), "FIO",
                     QLatin1Char('\'') + someone + QLatin1Char('\''));
            // Just one person is left, so more than one after the insert shows that the filter was
            // lifted and not merely widened by the new row.
            QCOMPARE(the<kit::DataSet>(f, "dsPersonView")->recordCount(), 1);
            the<QToolButton>(f, "btnInsert")->click();
            idle();
            QCOMPARE(the<kit::DataSet>(f, "dsPersonView")->fieldByName("FIO")->asString(),
                     TranslateKey(QStringLiteral("TNS_PERSON_NEW")));
            QCOMPARE(the<kit::DbEdit>(f, "editPersonFIO")->text(),
                     TranslateKey(QStringLiteral("TNS_PERSON_NEW")));
            QVERIFY(the<kit::DataSet>(f, "dsPersonView")->recordCount() > 1);
        } else {
            showPage(TMaterialForm::PageSupplyState);
            // The wanted state is the last one, while the filter is set to the name of the first.
            // The asked-for record is therefore hidden at the moment ShowRecord() is called.
            the<TZundADOQuery>(f, "dsSupplyState")->last();
            const int wanted = currentId(the<TZundADOQuery>(f, "dsSupplyState"), "ID_State");
            the<TZundADOQuery>(f, "dsSupplyState")->first();
            const QString other =
                the<TZundADOQuery>(f, "dsSupplyState")->fieldByName("Name_State")->asString();
            filterBy(the<TZundDBGrid>(f, "ZundDBGrid5"), "Name_State",
                     QLatin1Char('\'') + other + QLatin1Char('\''));
            QCOMPARE(the<TZundADOQuery>(f, "dsSupplyState")->recordCount(), 1);
            // The record must be found even so: ShowRecord() reports success, the list stands on
            // it, and the filter cell is empty.
            QVERIFY(f->ShowRecord(TMaterialForm::PageSupplyState, wanted));
            QCOMPARE(currentId(the<TZundADOQuery>(f, "dsSupplyState"), "ID_State"), wanted);
            QCOMPARE(the<TZundDBGrid>(f, "ZundDBGrid5")->filterText(0), QString());
        }
        QVERIFY(m_dialogs->messageBoxes().isEmpty());
    }

    // --- record panels in a low window -------------------------------------------------------

    // The window a first run gives on a 1280x800 screen is low: the list
    // gives way so that the record panel shows whole, and takes its chosen
    // height back when the window grows. The layout keeps the chosen height.
    void recordPanelsShowWholeInALowWindow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("chosen");
        // The chosen heights are those the lists have in a new layout at the normal window size,
        // as the first check of the test confirms.
        QTest::newRow("materials") << int(TMaterialForm::PageMaterials) << 220;
        QTest::newRow("persons") << int(TMaterialForm::PagePerson) << 300;
    }

    void recordPanelsShowWholeInALowWindow()
    {
        QFETCH(int, page);
        QFETCH(int, chosen);
        TMaterialForm* f = openForm();
        showPage(page);
        const bool materials = page == TMaterialForm::PageMaterials;
        QWidget* list = materials ? the<QWidget>(f, "PanelRasMatView") : the<QWidget>(f, "Panel2");
        QScrollArea* record =
            materials ? the<QScrollArea>(f, "ScrollBox9") : the<QScrollArea>(f, "ScrollBoxPersonForm");
        kit::DataGrid* grid = materials ? static_cast<kit::DataGrid*>(the<TZundDBGrid>(f, "gridMaterialView"))
                                        : the<TZundDBGrid>(f, "gridPerson");
        QCOMPARE(list->height(), chosen);

        // Too low for the list at its chosen height and the whole record panel together, so one of
        // them has to give way.
        f->resize(1060, 540);
        idle();
        // A scroll bar with maximum 0 has nowhere to scroll, which means that the whole record
        // panel is visible. The message gives the height available and the height needed.
        QVERIFY2(record->verticalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("%1 of %2")
                                .arg(record->viewport()->height())
                                .arg(record->widget()->minimumHeight())));
        QVERIFY(list->height() < chosen);
        // The list may shrink, but must keep room for at least three rows, so that it stays
        // usable.
        QVERIFY(grid->viewport()->height() >= 3 * grid->verticalHeader()->defaultSectionSize());
        // Labels over their own editors, nothing overlapping.
        QList<QWidget*> controls;
        for (QObject* o : record->widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden())
                controls << w;
        // Compares each visible control with each other one by geometry. They share one parent, so
        // their coordinates can be compared directly.
        for (QWidget* a : controls)
            for (QWidget* b : controls)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));

        f->resize(1060, 900);
        idle();
        QCOMPARE(list->height(), chosen);
        // Made low again before closing, so that the actual and the chosen height differ when the
        // layout is stored. The file must hold the chosen one, or the list would shrink a little
        // more for good.
        f->resize(1060, 540);
        idle();
        QVERIFY(f->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings ini(ProgramIniPath(), QSettings::IniFormat);
        // The key is the path of object names from the tab down to the list panel, so renaming or
        // re-nesting one of these controls loses stored heights.
        const QString key = materials
            ? "TMaterialForm/FormPanel.TabSheet1.ScrollBox1.PanelRasMatView.<P>.Height"
            : "TMaterialForm/FormPanel.TabSheetPerson.ScrollBoxPerson.Panel2.<P>.Height";
        QCOMPARE(ini.value(key).toInt(), chosen);
    }

    // A larger font makes the rows of the record panels higher, never
    // overlapping.
    void recordPanelRowsFollowTheFont()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        const int before = the<QScrollArea>(f, "ScrollBox9")->widget()->minimumHeight();
        // As the main window's font command does it.
        const QFont programFont = kit::Application::programFont();
        // A copy with 12 points, set both as the program font and on the window. The original is
        // kept in programFont for putting back.
        QFont big = programFont;
        big.setPointSize(12);
        kit::Application::setProgramFont(big);
        f->setFont(big);
        idle();
        // The program font is global. It is put back before the first check, because a failing
        // check leaves the function at once and later tests would run with the large font.
        kit::Application::setProgramFont(programFont);
        QVERIFY(the<QScrollArea>(f, "ScrollBox9")->widget()->minimumHeight() > before);
        // Listed from top to bottom; the loop also compares each editor with the label of the next
        // row, so the order matters.
        const QList<std::pair<QLabel*, QWidget*>> rows {
            {the<QLabel>(f, "labName"), the<kit::DbComboBox>(f, "editName")},
            {the<QLabel>(f, "labMark"), the<kit::DbEdit>(f, "editMark")},
            {the<QLabel>(f, "labConstruct"), the<kit::DbLookupCombo>(f, "editConstruct")},
            {the<QLabel>(f, "labMaker"), the<kit::DbLookupCombo>(f, "editMaker")},
            {the<QLabel>(f, "labSrokGod"), the<kit::DbEdit>(f, "editSrokGod")},
            {the<QLabel>(f, "labComments"), the<kit::DbMemo>(f, "editComments")}};
        for (int i = 0; i < rows.size(); ++i) {
            const auto& [label, editor] = rows[i];
            // bottom() is the last pixel row inside the rectangle: a label at 10 with height 20
            // ends at 29, and an editor at 30 passes. The two may touch but not overlap.
            QVERIFY2(label->geometry().bottom() < editor->y(), qPrintable(label->objectName()));
            // One line high as the font needs; the notes two lines.
            const int needed = editor == the<kit::DbMemo>(f, "editComments")
                ? 2 * editor->fontMetrics().lineSpacing()
                : editor->sizeHint().height();
            QVERIFY2(editor->height() >= needed, qPrintable(editor->objectName()));
            // The last row has no label below it to compare with.
            if (i + 1 < rows.size())
                QVERIFY2(editor->geometry().bottom() < rows[i + 1].first->y(),
                         qPrintable(editor->objectName()));
        }
    }

    // --- persons ------------------------------------------------------------------------------

    void newPersonIsSavedAndTheListGoesToItsLastRow()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PagePerson);
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), the<kit::DataSet>(f, "dsPersonView"));
        // Row 2, so that the move to the last row is a real one.
        the<kit::DataSet>(f, "dsPersonView")->setRecNo(2);
        the<QToolButton>(f, "btnInsert")->click();
        idle();
        const int id = count(QStringLiteral("select max(ID_Person) from Persons"));
        QCOMPARE(scalar(QStringLiteral("select FIO from Persons where ID_Person = %1").arg(id)).toString(),
                 QStringLiteral("Новый"));
        // The new person ends up last in the list, and the list has to follow it there.
        QCOMPARE(the<kit::DataSet>(f, "dsPersonView")->recNo(),
                 the<kit::DataSet>(f, "dsPersonView")->recordCount());
        QCOMPARE(currentId(the<kit::DataSet>(f, "dsPersonView"), "ID_Person"), id);
        // As with the materials, the record set must be tied to the list again and be back in
        // browse state after the insert.
        QCOMPARE(the<TZundADODataSet>(f, "dsPerson")->masterSource(),
                 the<kit::DataSource>(f, "srcPersonView"));
        QCOMPARE(the<TZundADODataSet>(f, "dsPerson")->state(), kit::DataSetState::Browse);
        QCOMPARE(the<kit::DbEdit>(f, "editPersonFIO")->text(), QStringLiteral("Новый"));
        // The record follows the list again.
        the<kit::DataSet>(f, "dsPersonView")->first();
        QCOMPARE(currentId(the<TZundADODataSet>(f, "dsPerson"), "ID_Person"),
                 currentId(the<kit::DataSet>(f, "dsPersonView"), "ID_Person"));
    }

    // --- rights -------------------------------------------------------------------------------

    void aTabWithoutRightsIsCovered()
    {
        // Rights are strings of letters: besides reading, an edit asks for E, a new record for A
        // and a delete for D, so READ grants all of them. The role is set before the window opens,
        // and a target that is left out has no rights at all.
        useRole({{21, "READ"}, {26, "READ"}, {27, "READ"}}); // no rights on conditions (22)
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageConstruct);
        QVERIFY(f->GetRightsString().isEmpty());
        QVERIFY(!the<TZundADOQuery>(f, "dsConstruct")->isActive());
        // Shirma is a single panel that is moved onto the tab it has to cover. That is why its
        // parent is checked as well as its visibility.
        QCOMPARE(the<QWidget>(f, "Shirma")->parentWidget(),
                 static_cast<QWidget*>(the<kit::TabSheet>(f, "TabSheetConstruct")));
        QVERIFY(!the<QWidget>(f, "Shirma")->isHidden());
        QCOMPARE(visibleButtons(), QStringList {"btnClose"});
        // The covered tab is the whole answer: showing it raises no message box.
        QVERIFY(m_dialogs->messageBoxes().isEmpty());

        // The next tab uncovers it again; the person statuses grid is never asked.
        showPage(TMaterialForm::PagePersonStatus);
        QVERIFY(the<QWidget>(f, "Shirma")->isHidden());
        QVERIFY(the<TZundADOQuery>(f, "dsPersonStatus")->isActive());
    }

    void refusedEditsOnAReadableTabChangeNothing()
    {
        // Reading alone, without E, A or D: the tabs open normally, and each attempt to change
        // something has to be refused.
        useRole({{21, "R"}, {26, "R"}, {27, "R"}});
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(the<TZundADOQuery>(f, "dsMaterials")->isActive());
        QVERIFY(the<kit::DataSet>(f, "dsMaterialView")->locate(QStringLiteral("ID_Material"), 4));
        const int materials = count(QStringLiteral("select count(*) from Materials"));

        // Typing into an editor asks "E".
        the<kit::DbEdit>(f, "editMark")->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(the<kit::DbEdit>(f, "editMark"), QStringLiteral("Z"));
        QCOMPARE(the<TZundADOQuery>(f, "dsMaterials")->state(), kit::DataSetState::Browse);
        QCOMPARE(the<kit::DbEdit>(f, "editMark")->text(), QStringLiteral("Ротбанд"));
        // New material asks "A" and leaves the record on the list.
        the<QToolButton>(f, "btnInsert")->click();
        idle();
        // A refused insert must not leave the record set cut off from the list; it still shows
        // material 4.
        QCOMPARE(the<TZundADOQuery>(f, "dsMaterials")->masterSource(),
                 the<kit::DataSource>(f, "srcMaterialView"));
        QCOMPARE(currentId(the<TZundADOQuery>(f, "dsMaterials"), "ID_Material"), 4);
        // Delete asks "D" after the dependents check.
        exec(QStringLiteral("delete from Supply where IMaterial = 4;"));
        // With its supplies removed, material 4 passes the check for dependents, so the refusal
        // comes from the missing right and not from the material being in use.
        the<QToolButton>(f, "btnDelete")->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials")), materials);
        QCOMPARE(
            scalar(QStringLiteral("select Mark_Material from Materials where ID_Material = 4")).toString(),
            QStringLiteral("Ротбанд"));
        const auto boxes = m_dialogs->messageBoxes();
        // One box from each attempt: typing, inserting and deleting. More would mean that a
        // refusal is reported twice.
        QCOMPARE(boxes.size(), 3);
        for (const kit::DialogCall& b : boxes) {
            QCOMPARE(b.text, TranslateKey(QStringLiteral("TNS_NO_ACCESS")));
            QCOMPARE(b.flags, kit::MB_OK | kit::MB_ICONERROR);
        }

        // A new person refused: the record stays on the list.
        m_dialogs->clearCalls();
        showPage(TMaterialForm::PagePerson);
        const int persons = count(QStringLiteral("select count(*) from Persons"));
        the<QToolButton>(f, "btnInsert")->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Persons")), persons);
        QCOMPARE(the<TZundADODataSet>(f, "dsPerson")->masterSource(),
                 the<kit::DataSource>(f, "srcPersonView"));
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);

        // The person statuses are asked like the other catalogues.
        showPage(TMaterialForm::PagePersonStatus);
        // Cleared after the tab has changed, so that just the edit below is counted.
        m_dialogs->clearCalls();
        // edit() is called directly here, so the refusal reaches the test as kit::Abort. The set
        // must still be in browse state afterwards, with the user told once.
        QVERIFY_THROWS_EXCEPTION(kit::Abort, the<TZundADOQuery>(f, "dsPersonStatus")->edit());
        QCOMPARE(the<TZundADOQuery>(f, "dsPersonStatus")->state(), kit::DataSetState::Browse);
        QCOMPARE(
            count(QStringLiteral("select count(*) from PersonStatus where Name_PersonStatus = 'Мастер'")), 0);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
    }
};

// Creates the application object and runs the private slots as tests. The class is declared in a
// source file, so its generated meta object code has to be included after it.
QTEST_MAIN(TestMaterialForm)
#include "tst_materialform.moc"
