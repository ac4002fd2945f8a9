// The persons tab and the person statuses tab.

#include "reference/MaterialFrm.h"
#include "shared/Translation.h"

#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "framework/ZundDBGrid.h"
#include "shared/Functions.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// Builds and runs the persons tab as a list over a record: the grid reads dsPersonView through
// srcPersonView, and the editors below it write to dsPerson through srcPerson. dsPerson follows
// the list's current row as its detail. Adding a person unties it, posts the new row at once and
// ties it back before the list is read again; between those steps a null master source marks the
// insert for the post and cancel handlers. TabSheetPerson and the data sources must exist before
// CreatePersonsTab runs.
void TMaterialForm::CreatePersonsTab()
{
    auto* tabLay = new QVBoxLayout(TabSheetPerson);
    tabLay->setContentsMargins(0, 0, 0, 0);
    ScrollBoxPerson = new QWidget(TabSheetPerson);
    ScrollBoxPerson->setObjectName(QStringLiteral("ScrollBoxPerson"));
    tabLay->addWidget(ScrollBoxPerson);
    auto* lay = new QVBoxLayout(ScrollBoxPerson);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    Panel2 = new QWidget(ScrollBoxPerson);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(300);
    auto* listLay = new QVBoxLayout(Panel2);
    listLay->setContentsMargins(0, 0, 0, 0);
    gridPerson = new TZundDBGrid(Panel2);
    gridPerson->setObjectName(QStringLiteral("gridPerson"));
    gridPerson->setDataSource(srcPersonView);
    gridPerson->setReadOnly(true);
    gridPerson->setIndicatorVisible(true);
    gridPerson->setFilterRowVisible(true);
    const std::pair<const char*, int> columns[] = {
        {"Name_PersonStatus", 120}, {"FIO", 230}, {"Phone", 140}, {"Address", 180}, {"Comments", 220}};
    for (const auto& [c, w] : columns)
        gridPerson->addColumn(QLatin1String(c), QString(), w);
    listLay->addWidget(gridPerson);
    lay->addWidget(Panel2);
    Splitter3 = NewPanelSplitter(ScrollBoxPerson, QStringLiteral("Splitter3"));
    lay->addWidget(Splitter3);

    ScrollBoxPersonForm = new QScrollArea(ScrollBoxPerson);
    QWidget* panel = NewRecordPanel(ScrollBoxPersonForm, QStringLiteral("ScrollBoxPersonForm"));
    lay->addWidget(ScrollBoxPersonForm, 1);
    // The 300 repeats Panel2's fixed height set above, so the two have to be changed together. The
    // struct is filled last because it takes the pointers made just before.
    m_personList = {Panel2, ScrollBoxPerson, Splitter3, ScrollBoxPersonForm, gridPerson, 300};

    labPersonFIO = NewLabel(panel, QStringLiteral("labPersonFIO"), QStringLiteral("FIO"), 24, 8);
    labPersonAddress = NewLabel(panel, QStringLiteral("labPersonAddress"), QStringLiteral("Address"), 24, 64);
    labPersonPhone = NewLabel(panel, QStringLiteral("labPersonPhone"), QStringLiteral("Phone"), 24, 120);
    labPersonStatus = NewLabel(panel, QStringLiteral("labPersonStatus"), QStringLiteral("Status"), 24, 176);
    labPersonComments =
        NewLabel(panel, QStringLiteral("labPersonComments"), QStringLiteral("Заметки"), 24, 228);

    editPersonFIO = new kit::DbEdit(srcPerson, QStringLiteral("FIO"), panel);
    PlaceEditor(editPersonFIO, QStringLiteral("editPersonFIO"), 24, 32, 517);
    editPersonAddress = new kit::DbEdit(srcPerson, QStringLiteral("Address"), panel);
    PlaceEditor(editPersonAddress, QStringLiteral("editPersonAddress"), 24, 88, 517);
    editPersonPhone = new kit::DbEdit(srcPerson, QStringLiteral("Phone"), panel);
    PlaceEditor(editPersonPhone, QStringLiteral("editPersonPhone"), 24, 144, 517);
    editPersonStatus = new kit::DbLookupCombo(srcPerson, QStringLiteral("IPersonStatus"), panel);
    // The record stores a key in IPersonStatus; the combo finds the row of srcPersonStatusList
    // with the same ID_PersonStatus and shows its Name_PersonStatus.
    editPersonStatus->setLookup(srcPersonStatusList, QStringLiteral("ID_PersonStatus"),
                                QStringLiteral("Name_PersonStatus"));
    editPersonStatus->setSyncListPosition(false);
    PlaceEditor(editPersonStatus, QStringLiteral("editPersonStatus"), 24, 198, 517);
    editPersonComments = new kit::DbMemo(srcPerson, QStringLiteral("Comments"), panel);
    PlaceEditor(editPersonComments, QStringLiteral("editPersonComments"), 24, 252, 517, 41);

    // Tab order: address, status, name, phone, notes.
    QWidget::setTabOrder(editPersonAddress, editPersonStatus);
    QWidget::setTabOrder(editPersonStatus, editPersonFIO);
    QWidget::setTabOrder(editPersonFIO, editPersonPhone);
    QWidget::setTabOrder(editPersonPhone, editPersonComments);

    editPersonStatus->addEditButton();
    editPersonStatus->onEditButtonClick = [this](int) { editPersonStatusEditButtons0Click(); };

    // A refused or failed new person must not leave the record off the list.
    dsPerson->afterCancel = [this](kit::DataSet&) {
        // A master source that is still set means an ordinary edit was cancelled, and the list can
        // stay as it is. Null means dsPersonBeforeInsert had untied the record for an insert, so
        // it is tied back and the list read again.
        if (!dsPerson->masterSource()) {
            dsPerson->setMasterSource(srcPersonView);
            RefreshKeepPosition(dsPersonView, false);
        }
    };
}

// Opens or closes the tab's three data sets. It may run while another tab is showing, and then the
// buttons and column widths are left alone.
void TMaterialForm::PersonsTab(bool open)
{
    if (TabSheetPerson->isShowing())
        ShowTabButtons(TabSheetPerson, srcPersonView, Insert, srcPerson, false, srcPerson);
    if (open) {
        // Statuses open first, then the list, then the record, which takes its row from the list.
        // Closing runs the other way round, after pending edits have been posted.
        OpenGuarded(dsPersonStatusList);
        OpenGuarded(dsPersonView);
        OpenGuarded(dsPerson);
        if (TabSheetPerson->isShowing())
            FitColumnsOnce(gridPerson);
    } else {
        PostPending(dsPerson);
        CloseGuarded(dsPerson);
        CloseGuarded(dsPersonView);
        CloseGuarded(dsPersonStatusList);
    }
}

void TMaterialForm::PersonStatusTab(bool open)
{
    CatalogueTab(TabSheetPersonStatus, dsPersonStatus, srcPersonStatus, open, false);
}

// --- new person ----------------------------------------------------------------------------

void TMaterialForm::dsPersonBeforeInsert()
{
    // Detached only when the insert will go ahead: a refused one keeps the
    // record on the list.
    if (!HasRight(QStringLiteral("A")))
        return;
    // Clearing the filter can move the list's current row; the record is untied first so that it
    // does not follow.
    dsPerson->setMasterSource(nullptr);
    // The new person is shown on the whole list.
    ClearListFilter(gridPerson);
}

// Posts the new person straight away under a placeholder name, so the row exists before the user
// types anything. dsPersonAfterPost then ties the record back to the list.
void TMaterialForm::dsPersonAfterInsert()
{
    dsPerson->fieldByName(QStringLiteral("FIO"))->setValue(TranslateKey(QStringLiteral("TNS_PERSON_NEW")));
    dsPerson->post();
}

void TMaterialForm::dsPersonAfterPost()
{
    if (dsPerson->masterSource()) {
        RefreshKeepPosition(dsPersonView, false);
        return;
    }
    // The new person is the list's last row; the record follows it there.
    dsPerson->setMasterSource(srcPersonView);
    RefreshKeepPosition(dsPersonView, true);
}

// The list is a data set of its own, so a row deleted through dsPerson stays visible until the
// list is read again.
void TMaterialForm::dsPersonAfterDelete()
{
    RefreshKeepPosition(dsPersonView, false);
}

void TMaterialForm::editPersonStatusEditButtons0Click()
{
    FormPanel->setActivePage(TabSheetPersonStatus);
}
