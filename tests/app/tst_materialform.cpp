// The reference tables window on the demo database.

#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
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

class TestMaterialForm : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestProgram> m_program;
    kit::Connection* m_conn = nullptr; // the program's
    std::unique_ptr<kit::ScriptedDialogs> m_dialogs;
    QPointer<TMaterialForm> m_form;
    int m_n = 0;

    QVariant scalar(const QString& sql) { return m_conn->scalar(sql); }
    int count(const QString& sql) { return scalar(sql).toInt(); }
    void exec(const QString& sql) { m_conn->exec(sql); }

    static void idle()
    {
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
    }

    TMaterialForm* openForm()
    {
        m_form = new TMaterialForm;
        m_form->resize(1000, 720);
        m_form->show();
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form))
            qWarning("the window did not become active");
        idle();
        return m_form;
    }

    void showPage(int index)
    {
        the<kit::PageControl>(m_form, "FormPanel")->setActivePageIndex(index);
        idle();
    }

    // Role 5 with the given rights per target; targets not named get none.
    void useRole(const QMap<int, QString>& rights) { m_program->useRole(rights); }

    QStringList visibleButtons() const
    {
        QStringList out;
        for (QToolButton* b : the<QScrollArea>(m_form, "ButtonBox")->widget()->findChildren<QToolButton*>())
            if (!b->isHidden())
                out << b->objectName();
        out.sort();
        return out;
    }

    int currentId(kit::DataSet* ds, const char* key) const
    {
        return int(ds->fieldByName(QLatin1String(key))->asInteger());
    }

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
        kit::FilterCell* cell = grid->filterRow()->cell(grid->columns().indexOf(grid->columnByField(field)));
        QVERIFY(cell && cell->isVisible());
        cell->setFocus(Qt::MouseFocusReason);
        cell->selectAll();
        QTest::keyClick(cell, Qt::Key_Delete);
        // Typed a letter at a time (the test keyboard knows no Cyrillic keys).
        for (const QChar ch : expression) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(cell, &press);
        }
        QTest::keyClick(cell, Qt::Key_Return);
        idle();
    }

    // A value of the column that begins unlike at least one other row.
    static QString valueNotEveryRowBeginsWith(const QStringList& values)
    {
        for (const QString& v : values) {
            const QString prefix = v.left(3);
            if (prefix.size() == 3 && std::any_of(values.cbegin(), values.cend(), [&](const QString& o) {
                    return !o.startsWith(prefix, Qt::CaseInsensitive);
                }))
                return v;
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramLocation(m_dir.path(), QStringLiteral("tervane"));
        QVERIFY(openTestLanguage());
    }

    void init()
    {
        QFile::remove(ProgramIniPath());
        m_program = std::make_unique<TestProgram>(
            TestProgram::Options {.demo = true,
                                  .dir = m_dir.path(),
                                  .fileName = QStringLiteral("m%1.db").arg(++m_n),
                                  .locate = false});
        QVERIFY(m_program->isValid());
        m_conn = &m_program->conn();
        m_dialogs = std::make_unique<kit::ScriptedDialogs>();
    }

    void cleanup()
    {
        delete m_form;
        m_dialogs.reset();
        JobForm = nullptr;
        m_conn = nullptr;
        m_program.reset();
    }

    // --- opening, tabs and the tree ---------------------------------------------------------

    void opensOnPersonStatusesWithSevenTreeEntries()
    {
        TMaterialForm* f = openForm();
        QCOMPARE(QString::fromLatin1(f->metaObject()->className()), QStringLiteral("TMaterialForm"));
        QCOMPARE(f->windowTitle(), TranslateKey(QStringLiteral("TNS_SPRAV")));
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), f->TabSheetPersonStatus);
        QVERIFY(f->dsPersonStatus->isActive());
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), f->dsPersonStatus);
        QVERIFY(!the<QWidget>(f, "TreePanel")->isHidden());

        // Seven tabs in page order, their tags and captions; the tree lists the captions.
        const QStringList names {"TabSheet1",           "TabSheetConstruct",   "TabSheetMaker",
                                 "TabSheetMatName",     "TabSheetSupplyState", "TabSheetPerson",
                                 "TabSheetPersonStatus"};
        const QStringList keys {"TNS_MATERIALS",    "TNS_CONSTRUCTS", "TNS_MAKERS", "TNS_MATNAMES",
                                "TNS_RASMATSTATES", "TNS_PERSONAL",   "TNS_STATUS"};
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->pageCount(), 7);
        QCOMPARE(the<TmsDBTreeView>(f, "ComplectTree")->TopCount(), 7);
        for (int i = 0; i < 7; ++i) {
            kit::TabSheet* sheet = the<kit::PageControl>(f, "FormPanel")->page(i);
            QCOMPARE(sheet->objectName(), names[i]);
            QCOMPARE(sheet->tag(), 21 + i);
            QCOMPARE(sheet->caption(), TranslateKey(keys[i]));
            QCOMPARE(the<TmsDBTreeView>(f, "ComplectTree")->TopItem(i)->Text(), sheet->caption());
        }
        // Each entry its own picture.
        QList<QImage> pictures;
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
        QCoreApplication::processEvents();
        the<TmsDBTreeView>(f, "ComplectTree")->SetSelected(first);
        QTest::mouseClick(the<TmsDBTreeView>(f, "ComplectTree")->viewport(), Qt::LeftButton, {},
                          the<TmsDBTreeView>(f, "ComplectTree")
                              ->visualRect(the<TmsDBTreeView>(f, "ComplectTree")->IndexOfNode(first))
                              .center());
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), the<kit::TabSheet>(f, "TabSheet1"));
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), f->dsMaterialView);
        QVERIFY(f->dsMaterials->isActive());
        QCOMPARE(currentId(f->dsMaterials, "ID_Material"), currentId(f->dsMaterialView, "ID_Material"));
        QCOMPARE(visibleButtons(),
                 (QStringList {"btnClose", "btnDelete", "btnFirst", "btnInsert", "btnLast", "btnNext",
                               "btnPrior", "btnSame"}));
        // Labels come from the language file.
        QCOMPARE(f->labName->text(), TranslateKey(QStringLiteral("TNS_MATERIAL_NAME")));
        QCOMPARE(f->dsMaterialView->fieldByName(QStringLiteral("Name_Maker"))->displayLabel(),
                 TranslateKey(QStringLiteral("TNS_MATERIAL_MAKER")));
    }

    // The tree's entries follow the arrow keys: the tab changes with the
    // current entry, and the tree keeps the focus for the next key. A tab
    // chosen elsewhere moves the tree's entry along.
    void arrowKeysInTheTreeSwitchTheTab()
    {
        TMaterialForm* f = openForm();
        QCOMPARE(the<TmsDBTreeView>(f, "ComplectTree")->Selected(),
                 the<TmsDBTreeView>(f, "ComplectTree")->TopItem(TMaterialForm::PagePersonStatus));
        the<TmsDBTreeView>(f, "ComplectTree")->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(the<TmsDBTreeView>(f, "ComplectTree")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), the<kit::TabSheet>(f, "TabSheet1"));
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), f->dsMaterialView);
        for (int page = 1; page < 7; ++page) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            idle();
            QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePageIndex(), page);
            QCOMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(the<TmsDBTreeView>(f, "ComplectTree")));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), f->TabSheetPerson);
        QVERIFY(f->dsPersonView->isActive());

        the<kit::PageControl>(f, "FormPanel")->selectPage(f->TabSheetMaker);
        idle();
        QCOMPARE(the<TmsDBTreeView>(f, "ComplectTree")->Selected(),
                 the<TmsDBTreeView>(f, "ComplectTree")->TopItem(TMaterialForm::PageMaker));
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), f->TabSheetMaker);
        QTest::keyClick(the<TmsDBTreeView>(f, "ComplectTree"), Qt::Key_Down);
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), f->TabSheetMatName);
    }

    void rightsAreAskedByTheRecordAndCatalogueSetsOnly()
    {
        TMaterialForm* f = openForm();
        // Plain data sets have no rights handler; the rights-checking ones do.
        for (kit::DataSet* ds : {f->dsMaterialView, f->dsPersonView, f->dsPersonStatusList})
            QCOMPARE(ds->metaObject(), &kit::DataSet::staticMetaObject);
        for (TZundADOQuery* q :
             {f->dsMaterials, f->dsMatName, f->dsConstruct, f->dsMaker, f->dsSupplyState, f->dsPersonStatus})
            QVERIFY2(bool(q->OnCheckAccess), qPrintable(q->objectName()));
        QVERIFY(bool(f->dsPerson->OnCheckAccess));
    }

    void switchingBetweenMaterialsAndConditionsKeepsThemOpen()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(f->dsConstruct->isActive());
        f->dsConstruct->setRecNo(2);
        const int id = currentId(f->dsConstruct, "ID_Construct");
        QSignalSpy closed(f->dsConstruct, &kit::DataSet::closed);

        showPage(TMaterialForm::PageConstruct);
        QVERIFY(f->dsConstruct->isActive());
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), f->dsConstruct);
        QVERIFY(!f->dsMaterialView->isActive() || f->dsMaterialView == f->MainDataSet());
        QVERIFY(!f->dsMaterials->isActive());
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(f->dsConstruct->isActive());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(currentId(f->dsConstruct, "ID_Construct"), id);

        // Another tab closes it.
        showPage(TMaterialForm::PageSupplyState);
        QVERIFY(!f->dsConstruct->isActive());
        QVERIFY(!f->dsMaker->isActive());
        QVERIFY(!f->dsMatName->isActive());
    }

    void activationKeepsTheRowOfTheList()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        f->dsMaterialView->setRecNo(3);
        const int id = currentId(f->dsMaterialView, "ID_Material");
        f->FormActivate(); // hides and shows the tab: its data sets close and open
        QVERIFY(f->dsMaterialView->isActive());
        QCOMPARE(currentId(f->dsMaterialView, "ID_Material"), id);
        QCOMPARE(currentId(f->dsMaterials, "ID_Material"), id);

        showPage(TMaterialForm::PagePerson);
        f->dsPersonView->setRecNo(4);
        const int person = currentId(f->dsPersonView, "ID_Person");
        showPage(TMaterialForm::PageMaker);
        showPage(TMaterialForm::PagePerson);
        QCOMPARE(currentId(f->dsPersonView, "ID_Person"), person);
        QCOMPARE(currentId(f->dsPerson, "ID_Person"), person);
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
        const int id = count(QStringLiteral("select max(ID_Material) from Materials"));
        QCOMPARE(scalar(QStringLiteral("select Name_Material from Materials where ID_Material = %1").arg(id))
                     .toString(),
                 QStringLiteral("Новый материал"));
        QCOMPARE(currentId(f->dsMaterialView, "ID_Material"), id);
        QCOMPARE(f->dsMaterials->masterSource(), f->srcMaterialView);
        QCOMPARE(f->dsMaterials->state(), kit::DataSetState::Browse);
        QCOMPARE(currentId(f->dsMaterials, "ID_Material"), id);
        QCOMPARE(f->editName->text(), QStringLiteral("Новый материал"));
    }

    void sameCopiesAllButTheComments()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(f->dsMaterialView->locate(QStringLiteral("ID_Material"), 2));
        the<QToolButton>(f, "btnSame")->click();
        idle();
        const int id = count(QStringLiteral("select max(ID_Material) from Materials"));
        QVERIFY(id > 8);
        const QString cols =
            QStringLiteral("IMatName, Name_Material, Mark_Material, IConstruct, IMaker, SrokGod, SrokSlu");
        QCOMPARE(count(QStringLiteral("select count(*) from (select %1 from Materials where ID_Material = 2 "
                                      "intersect select %1 from Materials where ID_Material = %2)")
                           .arg(cols)
                           .arg(id)),
                 1);
        QVERIFY(
            scalar(QStringLiteral("select Comments from Materials where ID_Material = 2")).toString().size() >
            0);
        QVERIFY(
            scalar(QStringLiteral("select Comments from Materials where ID_Material = %1").arg(id)).isNull());
        QCOMPARE(currentId(f->dsMaterialView, "ID_Material"), id);
        QCOMPARE(f->dsMaterials->masterSource(), f->srcMaterialView);
        QCOMPARE(f->editMark->text(), QStringLiteral("Harmony"));
    }

    void savingAMaterialRefreshesTheJobWindowsList()
    {
        QWidget job;
        auto* list = new kit::DataSet(&job);
        list->setObjectName(QStringLiteral("dsMaterial"));
        list->setCommandText(QStringLiteral("select * from MaterialView;"));
        list->open();
        JobForm = &job;
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QSignalSpy reopened(list, &kit::DataSet::opened);
        f->dsMaterials->edit();
        f->dsMaterials->fieldByName(QStringLiteral("Mark_Material"))->setValue(QStringLiteral("X-1"));
        f->dsMaterials->post();
        QVERIFY(reopened.count() >= 1);
        QVERIFY(list->isActive());
        // The list of the window shows the new mark at once.
        QCOMPARE(f->dsMaterialView->fieldByName(QStringLiteral("Mark_Material"))->asString(),
                 QStringLiteral("X-1"));
    }

    void deleteLeavesTheListOnTheRowAbove_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expectedRow");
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
        QList<int> ids;
        for (int r = 0; r < f->dsMaterialView->recordCount(); ++r)
            ids << f->dsMaterialView->valueAt(r, f->dsMaterialView->fieldByName("ID_Material")->index())
                       .toInt();
        f->dsMaterialView->setRecNo(row);
        const int victim = ids[row - 1];
        the<QToolButton>(f, "btnDelete")->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials where ID_Material = %1").arg(victim)),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from Materials")), ids.size() - 1);
        ids.removeAt(row - 1);
        QCOMPARE(f->dsMaterialView->recNo(), expectedRow);
        QCOMPARE(currentId(f->dsMaterialView, "ID_Material"), ids[expectedRow - 1]);
        QCOMPARE(currentId(f->dsMaterials, "ID_Material"), ids[expectedRow - 1]);
        QVERIFY(m_dialogs->messageBoxes().isEmpty());
    }

    void aMaterialInUseIsNotDeleted()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(f->dsMaterialView->locate(QStringLiteral("ID_Material"), 1)); // two supplies
        the<QToolButton>(f, "btnDelete")->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials where ID_Material = 1")), 1);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        const kit::DialogCall box = m_dialogs->lastCall();
        QCOMPARE(box.flags, kit::MB_OK | kit::MB_ICONWARNING);
        QVERIFY2(box.text.contains(QLatin1Char('2')), qPrintable(box.text));
        QVERIFY(box.text.endsWith(TranslateKey(QStringLiteral("TNS_MESSAGE_CANCEL"))));
        QCOMPARE(currentId(f->dsMaterials, "ID_Material"), 1);
    }

    void nameListHoldsAtMostHundredSortedNames()
    {
        for (int i = 150; i >= 1; --i)
            exec(QStringLiteral("insert into MatName (Name_MatName) values ('Имя %1');")
                     .arg(i, 3, 10, QLatin1Char('0')));
        exec(QStringLiteral("insert into MatName (Name_MatName) values (null);"));
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        f->editName->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QStringList items = f->editName->items();
        QCOMPARE(items.size(), 100);
        QStringList sorted = items;
        sorted.sort();
        QCOMPARE(items, sorted);
        QVERIFY(!items.contains(QString()));
        QCOMPARE(items.first(), QStringLiteral("Имя 001"));
        // The demo names come after the digits in that order.
        QVERIFY(!items.contains(QStringLiteral("Плитка")));
    }

    void leavingTheRecordPanelSavesIt()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(f->dsMaterialView->locate(QStringLiteral("ID_Material"), 3));
        f->editMark->setFocus(Qt::TabFocusReason);
        f->editMark->selectAll();
        QTest::keyClicks(f->editMark, QStringLiteral("CM 14"));
        QVERIFY(f->dsMaterials->isEditing());
        f->gridMaterialView->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(!f->dsMaterials->isEditing());
        QCOMPARE(
            scalar(QStringLiteral("select Mark_Material from Materials where ID_Material = 3")).toString(),
            QStringLiteral("CM 14"));
        QCOMPARE(f->dsMaterialView->fieldByName(QStringLiteral("Mark_Material"))->asString(),
                 QStringLiteral("CM 14"));

        // And closing the window saves a pending change.
        f->editSrokGod->setFocus(Qt::TabFocusReason);
        f->editSrokGod->selectAll();
        QTest::keyClicks(f->editSrokGod, QStringLiteral("18 m."));
        f->dsMaterials->updateRecord();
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
        showPage(editor == QLatin1String("editPersonStatus") ? TMaterialForm::PagePerson
                                                             : TMaterialForm::PageMaterials);
        QWidget* w = f->findChild<QWidget*>(editor);
        QVERIFY(w);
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
        const int w = f->ScrollBox9->viewport()->width() - 2 * f->editName->x();
        QVERIFY(w > 529);
        for (QWidget* e : std::initializer_list<QWidget*> {f->editName, f->editMark, f->editConstruct,
                                                           f->editMaker, f->editComments})
            QCOMPARE(e->width(), w);
        QCOMPARE(f->editSrokGod->width(), 169);
        QVERIFY(f->labSrokSlu->x() == f->editSrokSlu->x());
        // Labels sit above their editors.
        QVERIFY(f->labComments->geometry().bottom() < f->editComments->y());
        QVERIFY(f->editSrokGod->geometry().bottom() < f->labComments->y());
    }

    void tableViewShowsAllMaterialsOrTheTabAgain()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaker);
        f->SwapExecute();
        idle();
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(), the<kit::TabSheet>(f, "TabSheet1"));
        QVERIFY(!the<QWidget>(f, "GridPanel")->isHidden());
        QVERIFY(the<QScrollArea>(f, "ScrollBox1")->isHidden());
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), f->dsMaterialView);
        QVERIFY(the<TBaseGrid>(f, "gridPasport")->isVisible());
        QCOMPARE(the<TBaseGrid>(f, "gridPasport")->dataSet()->recordCount(), 8);
        QVERIFY(the<QToolButton>(f, "btnDelete")->isHidden());
        QVERIFY(!the<QToolButton>(f, "btnPrint")->isHidden());

        // Editing a field brings the record panel back with its editor.
        f->dsMaterialView->setRecNo(5);
        f->EditField(QStringLiteral("Mark_Material"));
        idle();
        QVERIFY(the<QWidget>(f, "GridPanel")->isHidden());
        QVERIFY(!the<QScrollArea>(f, "ScrollBox1")->isHidden());
        QVERIFY(f->editMark->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->editMark));
        QCOMPARE(f->editMark->text(), QStringLiteral("3x2,5"));
    }

    void layoutIsStored()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        f->resize(1111, 700);
        // Dragging the bar under the list makes it lower.
        const QPoint bar = f->Splitter2->rect().center();
        const int before = f->PanelRasMatView->height();
        QTest::mousePress(f->Splitter2, Qt::LeftButton, {}, bar);
        QMouseEvent move(QEvent::MouseMove, QPointF(bar.x(), bar.y() - 70),
                         f->Splitter2->mapToGlobal(QPointF(bar.x(), bar.y() - 70)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f->Splitter2, &move);
        QTest::mouseRelease(f->Splitter2, Qt::LeftButton, {}, QPoint(bar.x(), bar.y() - 70));
        QCOMPARE(f->PanelRasMatView->height(), before - 70);
        idle();
        QVERIFY(f->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_form);
        {
            QSettings ini(ProgramIniPath(), QSettings::IniFormat);
            QVERIFY(ini.childGroups().contains(QStringLiteral("TMaterialForm")));
        }
        f = openForm();
        QCOMPARE(f->width(), 1111);
        showPage(TMaterialForm::PageMaterials);
        QCOMPARE(f->PanelRasMatView->height(), 150);
        // A tab never shown keeps its designed list height.
        QCOMPARE(f->Panel2->height(), 300);
    }

    void layoutIsStoredUnderItsClassWhenDestroyedOpen()
    {
        // The program closing with the window open destroys it without a close.
        TMaterialForm* f = openForm();
        f->resize(1111, 700);
        idle();
        delete f;
        QSettings ini(ProgramIniPath(), QSettings::IniFormat);
        QVERIFY(ini.childGroups().contains(QStringLiteral("TMaterialForm")));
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
        filterBy(g, field, QString());
        QCOMPARE(ds->recordCount(), all.size());
        QTest::keyClick(cell, Qt::Key_Down, Qt::AltModifier);
        const QString quoted = QLatin1Char('\'') +
            QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        QVERIFY2(cell->valueList().contains(quoted), qPrintable(cell->valueList().join(QLatin1Char('|'))));
        cell->chooseValue(quoted);
        idle();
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
        const int conditions = f->dsConstruct->recordCount();
        const QString first = columnValues(f->dsConstruct, "Name_Construct").first();
        filterBy(f->ZundDBGrid1, "Name_Construct", QLatin1Char('\'') + first + QLatin1Char('\''));
        QCOMPARE(f->dsConstruct->recordCount(), 1);

        showPage(TMaterialForm::PageMaterials);
        QVERIFY(f->dsConstruct->isActive());
        QCOMPARE(f->dsConstruct->recordCount(), conditions);
        // A material with another condition shows it.
        for (int r = 1; r <= f->dsMaterialView->recordCount(); ++r) {
            f->dsMaterialView->setRecNo(r);
            idle();
            QCOMPARE(f->editConstruct->currentText(),
                     f->dsMaterialView->fieldByName(QStringLiteral("Name_Construct"))->asString());
        }

        showPage(TMaterialForm::PageConstruct);
        QCOMPARE(f->dsConstruct->recordCount(), 1);
        QCOMPARE(f->ZundDBGrid1->filterText(0), QLatin1Char('\'') + first + QLatin1Char('\''));
        // Through another tab, closed and opened again: the same.
        showPage(TMaterialForm::PageSupplyState);
        QVERIFY(!f->dsConstruct->isActive());
        showPage(TMaterialForm::PageMaterials);
        QCOMPARE(f->dsConstruct->recordCount(), conditions);
        showPage(TMaterialForm::PageConstruct);
        QCOMPARE(f->dsConstruct->recordCount(), 1);
    }

    // The list and the table view show the same rows: a filter typed into
    // one is in the other's cells too.
    void theListAndTheTableViewShareTheFilter()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        const int all = f->dsMaterialView->recordCount();
        filterBy(f->gridMaterialView, "Name_Material", QStringLiteral("Кр*"));
        const int shown = f->dsMaterialView->recordCount();
        QVERIFY(shown > 0 && shown < all);
        const int pasportColumn =
            the<TBaseGrid>(f, "gridPasport")
                ->columns()
                .indexOf(the<TBaseGrid>(f, "gridPasport")->columnByField("Name_Material"));
        QCOMPARE(the<TBaseGrid>(f, "gridPasport")->filterText(pasportColumn), QStringLiteral("Кр*"));

        f->SwapExecute();
        idle();
        QVERIFY(!the<QWidget>(f, "GridPanel")->isHidden());
        QCOMPARE(f->dsMaterialView->recordCount(), shown);
        filterBy(the<TBaseGrid>(f, "gridPasport"), "Name_Material", QString());
        QCOMPARE(f->dsMaterialView->recordCount(), all);
        QCOMPARE(f->gridMaterialView->filterText(0), QString());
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
            filterBy(f->gridMaterialView, "Mark_Material", QStringLiteral("Белая*"));
            the<QToolButton>(f, "btnInsert")->click();
            idle();
            QCOMPARE(f->gridMaterialView->filterText(1), QString());
            QCOMPARE(f->dsMaterialView->fieldByName("Name_Material")->asString(),
                     TranslateKey(QStringLiteral("TNS_MATERIAL_NEW")));
            QCOMPARE(currentId(f->dsMaterials, "ID_Material"), currentId(f->dsMaterialView, "ID_Material"));
        } else if (what == "new person") {
            showPage(TMaterialForm::PagePerson);
            const QString someone = f->dsPersonView->fieldByName("FIO")->asString();
            filterBy(f->gridPerson, "FIO", QLatin1Char('\'') + someone + QLatin1Char('\''));
            QCOMPARE(f->dsPersonView->recordCount(), 1);
            the<QToolButton>(f, "btnInsert")->click();
            idle();
            QCOMPARE(f->dsPersonView->fieldByName("FIO")->asString(),
                     TranslateKey(QStringLiteral("TNS_PERSON_NEW")));
            QCOMPARE(f->editPersonFIO->text(), TranslateKey(QStringLiteral("TNS_PERSON_NEW")));
            QVERIFY(f->dsPersonView->recordCount() > 1);
        } else {
            showPage(TMaterialForm::PageSupplyState);
            f->dsSupplyState->last();
            const int wanted = currentId(f->dsSupplyState, "ID_State");
            f->dsSupplyState->first();
            const QString other = f->dsSupplyState->fieldByName("Name_State")->asString();
            filterBy(f->ZundDBGrid5, "Name_State", QLatin1Char('\'') + other + QLatin1Char('\''));
            QCOMPARE(f->dsSupplyState->recordCount(), 1);
            QVERIFY(f->ShowRecord(TMaterialForm::PageSupplyState, wanted));
            QCOMPARE(currentId(f->dsSupplyState, "ID_State"), wanted);
            QCOMPARE(f->ZundDBGrid5->filterText(0), QString());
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
        QWidget* list = materials ? f->PanelRasMatView : f->Panel2;
        QScrollArea* record = materials ? f->ScrollBox9 : f->ScrollBoxPersonForm;
        kit::DataGrid* grid = materials ? static_cast<kit::DataGrid*>(f->gridMaterialView) : f->gridPerson;
        QCOMPARE(list->height(), chosen);

        f->resize(1060, 540);
        idle();
        QVERIFY2(record->verticalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("%1 of %2")
                                .arg(record->viewport()->height())
                                .arg(record->widget()->minimumHeight())));
        QVERIFY(list->height() < chosen);
        QVERIFY(grid->viewport()->height() >= 3 * grid->verticalHeader()->defaultSectionSize());
        // Labels over their own editors, nothing overlapping.
        QList<QWidget*> controls;
        for (QObject* o : record->widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden())
                controls << w;
        for (QWidget* a : controls)
            for (QWidget* b : controls)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));

        f->resize(1060, 900);
        idle();
        QCOMPARE(list->height(), chosen);
        f->resize(1060, 540);
        idle();
        QVERIFY(f->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings ini(ProgramIniPath(), QSettings::IniFormat);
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
        const int before = f->ScrollBox9->widget()->minimumHeight();
        // As the main window's font command does it.
        const QFont programFont = kit::Application::programFont();
        QFont big = programFont;
        big.setPointSize(12);
        kit::Application::setProgramFont(big);
        f->setFont(big);
        idle();
        kit::Application::setProgramFont(programFont);
        QVERIFY(f->ScrollBox9->widget()->minimumHeight() > before);
        const QList<std::pair<QLabel*, QWidget*>> rows {
            {f->labName, f->editName},   {f->labMark, f->editMark},       {f->labConstruct, f->editConstruct},
            {f->labMaker, f->editMaker}, {f->labSrokGod, f->editSrokGod}, {f->labComments, f->editComments}};
        for (int i = 0; i < rows.size(); ++i) {
            const auto& [label, editor] = rows[i];
            QVERIFY2(label->geometry().bottom() < editor->y(), qPrintable(label->objectName()));
            // One line high as the font needs; the notes two lines.
            const int needed = editor == f->editComments ? 2 * editor->fontMetrics().lineSpacing()
                                                         : editor->sizeHint().height();
            QVERIFY2(editor->height() >= needed, qPrintable(editor->objectName()));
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
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), f->dsPersonView);
        f->dsPersonView->setRecNo(2);
        the<QToolButton>(f, "btnInsert")->click();
        idle();
        const int id = count(QStringLiteral("select max(ID_Person) from Persons"));
        QCOMPARE(scalar(QStringLiteral("select FIO from Persons where ID_Person = %1").arg(id)).toString(),
                 QStringLiteral("Новый"));
        QCOMPARE(f->dsPersonView->recNo(), f->dsPersonView->recordCount());
        QCOMPARE(currentId(f->dsPersonView, "ID_Person"), id);
        QCOMPARE(f->dsPerson->masterSource(), f->srcPersonView);
        QCOMPARE(f->dsPerson->state(), kit::DataSetState::Browse);
        QCOMPARE(f->editPersonFIO->text(), QStringLiteral("Новый"));
        // The record follows the list again.
        f->dsPersonView->first();
        QCOMPARE(currentId(f->dsPerson, "ID_Person"), currentId(f->dsPersonView, "ID_Person"));
    }

    // --- rights -------------------------------------------------------------------------------

    void aTabWithoutRightsIsCovered()
    {
        useRole({{21, "READ"}, {26, "READ"}, {27, "READ"}}); // no rights on conditions (22)
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageConstruct);
        QVERIFY(f->GetRightsString().isEmpty());
        QVERIFY(!f->dsConstruct->isActive());
        QCOMPARE(the<QWidget>(f, "Shirma")->parentWidget(), static_cast<QWidget*>(f->TabSheetConstruct));
        QVERIFY(!the<QWidget>(f, "Shirma")->isHidden());
        QCOMPARE(visibleButtons(), QStringList {"btnClose"});
        QVERIFY(m_dialogs->messageBoxes().isEmpty());

        // The next tab uncovers it again; the person statuses grid is never asked.
        showPage(TMaterialForm::PagePersonStatus);
        QVERIFY(the<QWidget>(f, "Shirma")->isHidden());
        QVERIFY(f->dsPersonStatus->isActive());
    }

    void refusedEditsOnAReadableTabChangeNothing()
    {
        useRole({{21, "R"}, {26, "R"}, {27, "R"}});
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QVERIFY(f->dsMaterials->isActive());
        QVERIFY(f->dsMaterialView->locate(QStringLiteral("ID_Material"), 4));
        const int materials = count(QStringLiteral("select count(*) from Materials"));

        // Typing into an editor asks "E".
        f->editMark->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(f->editMark, QStringLiteral("Z"));
        QCOMPARE(f->dsMaterials->state(), kit::DataSetState::Browse);
        QCOMPARE(f->editMark->text(), QStringLiteral("Ротбанд"));
        // New material asks "A" and leaves the record on the list.
        the<QToolButton>(f, "btnInsert")->click();
        idle();
        QCOMPARE(f->dsMaterials->masterSource(), f->srcMaterialView);
        QCOMPARE(currentId(f->dsMaterials, "ID_Material"), 4);
        // Delete asks "D" after the dependents check.
        exec(QStringLiteral("delete from Supply where IMaterial = 4;"));
        the<QToolButton>(f, "btnDelete")->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials")), materials);
        QCOMPARE(
            scalar(QStringLiteral("select Mark_Material from Materials where ID_Material = 4")).toString(),
            QStringLiteral("Ротбанд"));
        const auto boxes = m_dialogs->messageBoxes();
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
        QCOMPARE(f->dsPerson->masterSource(), f->srcPersonView);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);

        // The person statuses are asked like the other catalogues.
        showPage(TMaterialForm::PagePersonStatus);
        m_dialogs->clearCalls();
        QVERIFY_THROWS_EXCEPTION(kit::Abort, f->dsPersonStatus->edit());
        QCOMPARE(f->dsPersonStatus->state(), kit::DataSetState::Browse);
        QCOMPARE(
            count(QStringLiteral("select count(*) from PersonStatus where Name_PersonStatus = 'Мастер'")), 0);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
    }
};

QTEST_MAIN(TestMaterialForm)
#include "tst_materialform.moc"
