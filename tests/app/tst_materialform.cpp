// The reference tables window on the demo database.

#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "reference/MaterialFrm.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestDb.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/Abort.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>
#include <kit/ui/TabSheet.h>

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestMaterialForm : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kit::Connection> m_conn;
    std::unique_ptr<TZundADOQuery> m_qry;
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
        m_form->FormPanel->setActivePageIndex(index);
        idle();
    }

    // Role 5 with the given rights per target; targets not named get none.
    void useRole(const QMap<int, QString>& rights)
    {
        exec(QStringLiteral("insert into Roles (ID_Role, Name_Role) values (5, 'clerk');"));
        for (auto it = rights.cbegin(); it != rights.cend(); ++it)
            m_conn->exec(QStringLiteral("insert into Oper (CodeOper, CodeTarget, IRole) values (:c, :t, 5);"),
                         {{QStringLiteral("c"), it.value()}, {QStringLiteral("t"), it.key()}});
        CurrentRoleId = 5;
    }

    QStringList visibleButtons() const
    {
        QStringList out;
        for (QToolButton* b : m_form->ButtonBox->widget()->findChildren<QToolButton*>())
            if (!b->isHidden())
                out << b->objectName();
        out.sort();
        return out;
    }

    int currentId(kit::DataSet* ds, const char* key) const
    {
        return int(ds->fieldByName(QLatin1String(key))->asInteger());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramLocation(m_dir.path(), QStringLiteral("tervane"));
        QString error;
        QVERIFY2(OpenLanguageFile(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), &error),
                 qPrintable(error));
    }

    void init()
    {
        QFile::remove(ProgramIniPath());
        const QString path = makeTestDatabase(m_dir.path(), true, QStringLiteral("m%1.db").arg(++m_n));
        QVERIFY(!path.isEmpty());
        m_conn = std::make_unique<kit::Connection>();
        m_conn->setDatabaseName(path);
        m_conn->open();
        kit::Connection::setDefaultConnection(m_conn.get());
        SetMainConnection(m_conn.get());
        m_qry = std::make_unique<TZundADOQuery>();
        m_qry->setConnection(m_conn.get());
        SetSharedQuery(m_qry.get());
        CurrentRoleId = NobodyRoleId;
        m_dialogs = std::make_unique<kit::ScriptedDialogs>();
    }

    void cleanup()
    {
        delete m_form;
        m_dialogs.reset();
        SetSharedQuery(nullptr);
        SetMainConnection(nullptr);
        kit::Connection::setDefaultConnection(nullptr);
        CurrentRoleId = NobodyRoleId;
        JobForm = nullptr;
        m_qry.reset();
        m_conn.reset();
    }

    // --- opening, tabs and the tree ---------------------------------------------------------

    void opensOnPersonStatusesWithSevenTreeEntries()
    {
        TMaterialForm* f = openForm();
        QCOMPARE(QString::fromLatin1(f->metaObject()->className()), QStringLiteral("TMaterialForm"));
        QCOMPARE(f->windowTitle(), TranslateKey(QStringLiteral("TNS_SPRAV")));
        QCOMPARE(f->FormPanel->activePage(), f->TabSheetPersonStatus);
        QVERIFY(f->dsPersonStatus->isActive());
        QCOMPARE(f->srcMain->dataSet(), f->dsPersonStatus);
        QVERIFY(!f->TreePanel->isHidden());

        // Seven tabs in page order, their tags and captions; the tree lists the captions.
        const QStringList names{"TabSheet1",          "TabSheetConstruct", "TabSheetMaker",
                                "TabSheetMatName",    "TabSheetSupplyState", "TabSheetPerson",
                                "TabSheetPersonStatus"};
        const QStringList keys{"TNS_MATERIALS",    "TNS_CONSTRUCTS", "TNS_MAKERS", "TNS_MATNAMES",
                               "TNS_RASMATSTATES", "TNS_PERSONAL",   "TNS_STATUS"};
        QCOMPARE(f->FormPanel->pageCount(), 7);
        QCOMPARE(f->ComplectTree->TopCount(), 7);
        for (int i = 0; i < 7; ++i) {
            kit::TabSheet* sheet = f->FormPanel->page(i);
            QCOMPARE(sheet->objectName(), names[i]);
            QCOMPARE(sheet->tag(), 21 + i);
            QCOMPARE(sheet->caption(), TranslateKey(keys[i]));
            QCOMPARE(f->ComplectTree->TopItem(i)->Text(), sheet->caption());
        }

        // The first entry shows the materials.
        TmsTreeNode* first = f->ComplectTree->TopItem(0);
        QVERIFY(f->ComplectTree->isVisible());
        QCoreApplication::processEvents();
        f->ComplectTree->SetSelected(first);
        QTest::mouseClick(f->ComplectTree->viewport(), Qt::LeftButton, {},
                          f->ComplectTree->visualRect(f->ComplectTree->IndexOfNode(first)).center());
        idle();
        QCOMPARE(f->FormPanel->activePage(), f->TabSheet1);
        QCOMPARE(f->srcMain->dataSet(), f->dsMaterialView);
        QVERIFY(f->dsMaterials->isActive());
        QCOMPARE(currentId(f->dsMaterials, "ID_Material"), currentId(f->dsMaterialView, "ID_Material"));
        QCOMPARE(visibleButtons(), (QStringList{"btnClose", "btnDelete", "btnFirst", "btnInsert",
                                                "btnLast", "btnNext", "btnPrior", "btnSame"}));
        // Labels come from the language file.
        QCOMPARE(f->labName->text(), TranslateKey(QStringLiteral("TNS_MATERIAL_NAME")));
        QCOMPARE(f->dsMaterialView->fieldByName(QStringLiteral("Name_Maker"))->displayLabel(),
                 TranslateKey(QStringLiteral("TNS_MATERIAL_MAKER")));
    }

    void rightsAreAskedByTheRecordAndCatalogueSetsOnly()
    {
        TMaterialForm* f = openForm();
        // Plain data sets have no rights handler; the rights-checking ones do.
        for (kit::DataSet* ds : {f->dsMaterialView, f->dsPersonView, f->dsPersonStatusList})
            QCOMPARE(ds->metaObject(), &kit::DataSet::staticMetaObject);
        for (TZundADOQuery* q : {f->dsMaterials, f->dsMatName, f->dsConstruct, f->dsMaker, f->dsSupplyState,
                                 f->dsPersonStatus})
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
        QCOMPARE(f->srcMain->dataSet(), f->dsConstruct);
        QVERIFY(!f->dsMaterialView->isActive() || f->dsMaterialView == f->dsMain);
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
        f->FormActivate();   // hides and shows the tab: its data sets close and open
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
        f->btnInsert->click();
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
        f->btnSame->click();
        idle();
        const int id = count(QStringLiteral("select max(ID_Material) from Materials"));
        QVERIFY(id > 8);
        const QString cols = QStringLiteral("IMatName, Name_Material, Mark_Material, IConstruct, IMaker, SrokGod, SrokSlu");
        QCOMPARE(count(QStringLiteral("select count(*) from (select %1 from Materials where ID_Material = 2 "
                                      "intersect select %1 from Materials where ID_Material = %2)")
                           .arg(cols)
                           .arg(id)),
                 1);
        QVERIFY(scalar(QStringLiteral("select Comments from Materials where ID_Material = 2")).toString().size() > 0);
        QVERIFY(scalar(QStringLiteral("select Comments from Materials where ID_Material = %1").arg(id)).isNull());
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
        QCOMPARE(f->dsMaterialView->fieldByName(QStringLiteral("Mark_Material"))->asString(), QStringLiteral("X-1"));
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
        exec(QStringLiteral("delete from Supply;"));   // nothing uses the materials now
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        QList<int> ids;
        for (int r = 0; r < f->dsMaterialView->recordCount(); ++r)
            ids << f->dsMaterialView->valueAt(r, f->dsMaterialView->fieldByName("ID_Material")->index()).toInt();
        f->dsMaterialView->setRecNo(row);
        const int victim = ids[row - 1];
        f->btnDelete->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials where ID_Material = %1").arg(victim)), 0);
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
        QVERIFY(f->dsMaterialView->locate(QStringLiteral("ID_Material"), 1));   // two supplies
        f->btnDelete->click();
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
        QCOMPARE(scalar(QStringLiteral("select Mark_Material from Materials where ID_Material = 3")).toString(),
                 QStringLiteral("CM 14"));
        QCOMPARE(f->dsMaterialView->fieldByName(QStringLiteral("Mark_Material"))->asString(), QStringLiteral("CM 14"));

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
        QCOMPARE(f->FormPanel->activePageIndex(), page);
    }

    void editorWidthsFollowTheWindow()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageMaterials);
        f->resize(1300, 720);
        idle();
        const int w = f->ScrollBox9->viewport()->width() - 2 * f->editName->x();
        QVERIFY(w > 529);
        for (QWidget* e : std::initializer_list<QWidget*>{f->editName, f->editMark, f->editConstruct,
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
        QCOMPARE(f->FormPanel->activePage(), f->TabSheet1);
        QVERIFY(!f->GridPanel->isHidden());
        QVERIFY(f->ScrollBox1->isHidden());
        QCOMPARE(f->srcMain->dataSet(), f->dsMaterialView);
        QVERIFY(f->gridPasport->isVisible());
        QCOMPARE(f->gridPasport->dataSet()->recordCount(), 8);
        QVERIFY(f->btnDelete->isHidden());
        QVERIFY(!f->btnPrint->isHidden());

        // Editing a field brings the record panel back with its editor.
        f->dsMaterialView->setRecNo(5);
        f->EditField(QStringLiteral("Mark_Material"));
        idle();
        QVERIFY(f->GridPanel->isHidden());
        QVERIFY(!f->ScrollBox1->isHidden());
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

    // --- persons ------------------------------------------------------------------------------

    void newPersonIsSavedAndTheListGoesToItsLastRow()
    {
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PagePerson);
        QCOMPARE(f->srcMain->dataSet(), f->dsPersonView);
        f->dsPersonView->setRecNo(2);
        f->btnInsert->click();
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
        useRole({{21, "READ"}, {26, "READ"}, {27, "READ"}});   // no rights on conditions (22)
        TMaterialForm* f = openForm();
        showPage(TMaterialForm::PageConstruct);
        QVERIFY(f->Rights.isEmpty());
        QVERIFY(!f->dsConstruct->isActive());
        QCOMPARE(f->Shirma->parentWidget(), static_cast<QWidget*>(f->TabSheetConstruct));
        QVERIFY(!f->Shirma->isHidden());
        QCOMPARE(visibleButtons(), QStringList{"btnClose"});
        QVERIFY(m_dialogs->messageBoxes().isEmpty());

        // The next tab uncovers it again; the person statuses grid is never asked.
        showPage(TMaterialForm::PagePersonStatus);
        QVERIFY(f->Shirma->isHidden());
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
        f->btnInsert->click();
        idle();
        QCOMPARE(f->dsMaterials->masterSource(), f->srcMaterialView);
        QCOMPARE(currentId(f->dsMaterials, "ID_Material"), 4);
        // Delete asks "D" after the dependents check.
        exec(QStringLiteral("delete from Supply where IMaterial = 4;"));
        f->btnDelete->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Materials")), materials);
        QCOMPARE(scalar(QStringLiteral("select Mark_Material from Materials where ID_Material = 4")).toString(),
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
        f->btnInsert->click();
        idle();
        QCOMPARE(count(QStringLiteral("select count(*) from Persons")), persons);
        QCOMPARE(f->dsPerson->masterSource(), f->srcPersonView);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);

        // The person statuses are asked like the other catalogues.
        showPage(TMaterialForm::PagePersonStatus);
        m_dialogs->clearCalls();
        QVERIFY_THROWS_EXCEPTION(kit::Abort, f->dsPersonStatus->edit());
        QCOMPARE(f->dsPersonStatus->state(), kit::DataSetState::Browse);
        QCOMPARE(count(QStringLiteral("select count(*) from PersonStatus where Name_PersonStatus = 'Мастер'")), 0);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
    }
};

QTEST_MAIN(TestMaterialForm)
#include "tst_materialform.moc"
