// The reference tables window: creation, the tabs' common routine, the
// navigation tree, the table view, resizing, posting on leaving and closing.

#include "reference/MaterialFrm.h"
#include "kit/ui/Application.h"
#include "reference/NavigationPictures.h"

#include "access/Rights.h"
#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbEditorBase.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/PropStorage.h>
#include <kit/grid/SqlRewrite.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/CompactTabs.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

TMaterialForm::TMaterialForm(QWidget* parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("MaterialForm"));
    CreateDataSets();
    CreatePages();
    CreateMaterialsTab();
    CreateCatalogueTabs();
    CreatePersonsTab();
    // Design settings the base form reads at creation and on first showing.
    SetShowTreeOnFirstShow(true);
    // Room for the seven tabs on one line; the stored layout may change it.
    // Less padding than the style's keeps their long captions on one line
    // also in the window a 1280x800 screen gives.
    kit::setCompactTabs(FormPanel->tabBar());
    resize(1240, 720);
    TreeSplit->setSizes({200, 900});
    FormPanel->setMinimumWidth(300);
    SetTag(btnDelete, 8);
    SetTag(btnPrint, 9);
    SetTag(btnClose, 10);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
    // The list and the table view filter the same rows.
    connect(gridMaterialView, &kit::DataGrid::filterChanged, this,
            [this] { SyncFilter(gridMaterialView, gridPasport); });
    connect(gridPasport, &kit::DataGrid::filterChanged, this,
            [this] { SyncFilter(gridPasport, gridMaterialView); });
    LayOutRecordPanels();
    FormCreate();
}

TMaterialForm::~TMaterialForm()
{
    // The children outlive this part of the window: none of their callbacks
    // may reach it while they are taken down.
    m_closing = true;
    disconnect(qApp, nullptr, this, nullptr);
    for (kit::TabSheet* sheet : FormPanel->pages()) {
        sheet->onShow = nullptr;
        sheet->onHide = nullptr;
    }
    for (kit::DataSet* ds : findChildren<kit::DataSet*>()) {
        ds->beforeClose = nullptr;
        ds->afterOpen = nullptr;
        ds->beforeInsert = nullptr;
        ds->afterInsert = nullptr;
        ds->afterPost = nullptr;
        ds->afterCancel = nullptr;
        ds->beforeDelete = nullptr;
        ds->afterDelete = nullptr;
    }
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* e = dynamic_cast<kit::DbEditorBase*>(w)) {
            e->onEnter = nullptr;
            e->onExit = nullptr;
            e->onEditButtonClick = nullptr;
        }
    for (TZundDBGrid* g : m_catalogueGrids)
        g->onKeyDown = nullptr;
    m_catalogueGrids.clear();
    for (kit::DataGrid* g : findChildren<kit::DataGrid*>())
        disconnect(g, nullptr, this, nullptr);
    disconnect(FormPanel, nullptr, this, nullptr);
    disconnect(ComplectTree->selectionModel(), nullptr, this, nullptr);
    // The base part stores the layout after this body: the lists' chosen
    // heights, not the ones a low window gave them.
    ShowChosenHeight(m_materialList);
    ShowChosenHeight(m_personList);
    if (MaterialForm == this)
        MaterialForm = nullptr;
}

// --- creation -------------------------------------------------------------------------

void TMaterialForm::CreatePages()
{
    // In page order: other windows select pages by index.
    auto page = [this](const char* name) {
        return FormPanel->addPage(QLatin1String(name), QLatin1String(name));
    };
    TabSheetConstruct = page("TabSheetConstruct");
    TabSheetMaker = page("TabSheetMaker");
    TabSheetMatName = page("TabSheetMatName");
    TabSheetSupplyState = page("TabSheetSupplyState");
    TabSheetPerson = page("TabSheetPerson");
    TabSheetPersonStatus = page("TabSheetPersonStatus");
}

void TMaterialForm::FormCreate()
{
    const char* stored[] = {
        "<P>.Height",
        "<P>.Left",
        "<P>.PixelsPerInch",
        "<P>.Top",
        "<P>.Width",
        "FormPanel.TabSheet1.GridPanel.gridPasport.<P>.Columns.<ForAllItems>.Width",
        "FormPanel.TabSheet1.ScrollBox1.PanelRasMatView.<P>.Height",
        "FormPanel.TabSheet1.ScrollBox1.PanelRasMatView.gridMaterialView.<P>.Columns.<ForAllItems>.Width",
        "FormPanel.TabSheet1.ScrollBox1.PanelRasMatView.gridMaterialView.<P>.Columns.<Item4>",
        "FormPanel.TabSheetPerson.ScrollBoxPerson.Panel2.<P>.Height",
        "FormPanel.TabSheetPerson.ScrollBoxPerson.Panel2.gridPerson.<P>.Columns.<ForAllItems>.Width",
        "TreePanel.<P>.Width",
    };
    for (const char* p : stored)
        PropStorageEh1->addStoredProp(QLatin1String(p));

    dsMain = dsMaterialView;
    TBaseForm::FormCreate();

    BindCheckAccess();

    const QString caption = TranslateKey(QStringLiteral("TNS_SPRAV"));
    setWindowTitle(caption);
    GroupBox2->setTitle(caption);
    FillNavigationTree();
    TranslateTexts();

    const std::pair<kit::TabSheet*, int> tags[] = {
        {TabSheet1, 21},           {TabSheetConstruct, 22}, {TabSheetMaker, 23},       {TabSheetMatName, 24},
        {TabSheetSupplyState, 25}, {TabSheetPerson, 26},    {TabSheetPersonStatus, 27}};
    for (const auto& [sheet, tag] : tags)
        sheet->setTag(tag);

    BindTabHandlers();
    // The window opens on the person statuses tab.
    if (FormPanel->activePage() == TabSheetPersonStatus)
        TabSheetPersonStatusShow();
    else
        FormPanel->setActivePage(TabSheetPersonStatus);
}

void TMaterialForm::FillNavigationTree()
{
    ComplectTree->SetReadOnly(true);
    // A flat list of pages: no room for branches.
    ComplectTree->setRootIsDecorated(false);
    ComplectTree->setUpdatesEnabled(false);
    ComplectTree->ClearItems();
    // Plain entries, not objects: a picture of their own, no row behind them.
    ComplectTree->SetImages(NavigationPictures());
    int picture = 0;
    for (const char* key : {"TNS_MATERIALS", "TNS_CONSTRUCTS", "TNS_MAKERS", "TNS_MATNAMES",
                            "TNS_RASMATSTATES", "TNS_PERSONAL", "TNS_STATUS"}) {
        TNodeData page;
        page.NodeType = 1;
        page.OwnerID = -1;
        ComplectTree->AddItem(nullptr, TranslateKey(QLatin1String(key)), page, picture++);
    }
    ComplectTree->setUpdatesEnabled(true);
    connect(ComplectTree, &QAbstractItemView::clicked, this, [this] { ComplectTreeClick(); });
    connect(ComplectTree, &QAbstractItemView::activated, this, [this] { ComplectTreeClick(); });
    // The arrow keys move the current entry: the page follows it at once.
    connect(ComplectTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_syncingTree)
            ComplectTreeClick();
    });
    connect(FormPanel, &kit::PageControl::activePageChanged, this, [this] { SyncTreeWithTab(); });
}

void TMaterialForm::TranslateTexts()
{
    auto label = [](kit::DataSet* ds, const char* field, const char* key) {
        if (kit::Field* f = ds->findField(QLatin1String(field)))
            f->setDisplayLabel(TranslateKey(QLatin1String(key)));
    };
    // Fields exist once the data sets have been opened; the grids' titles
    // are set as well, so the labels hold before the first opening too.
    auto title = [](kit::DataGrid* grid, const char* field, const char* key) {
        if (kit::GridColumn* c = grid->columnByField(QLatin1String(field)))
            c->setTitle(TranslateKey(QLatin1String(key)));
    };
    const std::pair<const char*, const char*> material[] = {
        {"ID_Material", "TNS_MATERIAL_ID"},           {"Name_Material", "TNS_MATERIAL_NAME"},
        {"Mark_Material", "TNS_MATERIAL_MARK"},       {"Name_MatName", "TNS_MATERIAL_MATNAME"},
        {"Name_Construct", "TNS_MATERIAL_CONSTRUCT"}, {"Name_Maker", "TNS_MATERIAL_MAKER"},
        {"SrokGod", "TNS_MATERIAL_SROKGOD"},          {"SrokSlu", "TNS_MATERIAL_SROKSLU"},
        {"Comments", "TNS_MATERIAL_COMMENTS"}};
    for (const auto& [f, k] : material) {
        label(dsMaterialView, f, k);
        title(gridPasport, f, k);
        title(gridMaterialView, f, k);
    }
    const std::pair<const char*, const char*> person[] = {
        {"FIO", "TNS_FIO"}, {"Address", "TNS_ADDRESS"}, {"Phone", "TNS_PHONE"}, {"Comments", "TNS_COMMENTS"}};
    for (const auto& [f, k] : person) {
        label(dsPerson, f, k);
        label(dsPersonView, f, k);
        title(gridPerson, f, k);
    }
    label(dsPersonView, "Name_PersonStatus", "TNS_STATUS");
    title(gridPerson, "Name_PersonStatus", "TNS_STATUS");
    label(dsPersonStatus, "Name_PersonStatus", "TNS_STATUS");
    title(ZundDBGrid6, "Name_PersonStatus", "TNS_STATUS");
    // The one column of each catalogue grid.
    title(ZundDBGrid1, "Name_Construct", "TNS_MATERIAL_CONSTRUCT");
    title(ZundDBGrid3, "Name_Maker", "TNS_MATERIAL_MAKER");
    title(ZundDBGrid4, "Name_MatName", "TNS_MATERIAL_MATNAME");
    title(ZundDBGrid5, "Name_State", "TNS_RASMAT_STATE");

    const std::pair<QLabel*, const char*> labels[] = {
        {labName, "TNS_MATERIAL_NAME"},           {labMark, "TNS_MATERIAL_MARK"},
        {labConstruct, "TNS_MATERIAL_CONSTRUCT"}, {labMaker, "TNS_MATERIAL_MAKER"},
        {labSrokGod, "TNS_MATERIAL_SROKGOD"},     {labSrokSlu, "TNS_MATERIAL_SROKSLU"},
        {labComments, "TNS_MATERIAL_COMMENTS"},   {labPersonFIO, "TNS_FIO"},
        {labPersonAddress, "TNS_ADDRESS"},        {labPersonPhone, "TNS_PHONE"},
        {labPersonStatus, "TNS_STATUS"},          {labPersonComments, "TNS_COMMENTS"}};
    for (const auto& [l, k] : labels) {
        l->setText(TranslateKey(QLatin1String(k)));
        l->adjustSize();
    }

    const std::pair<kit::TabSheet*, const char*> tabs[] = {{TabSheet1, "TNS_MATERIALS"},
                                                           {TabSheetConstruct, "TNS_CONSTRUCTS"},
                                                           {TabSheetMaker, "TNS_MAKERS"},
                                                           {TabSheetMatName, "TNS_MATNAMES"},
                                                           {TabSheetSupplyState, "TNS_RASMATSTATES"},
                                                           {TabSheetPerson, "TNS_PERSONAL"},
                                                           {TabSheetPersonStatus, "TNS_STATUS"}};
    for (const auto& [sheet, k] : tabs)
        sheet->setCaption(TranslateKey(QLatin1String(k)));
}

void TMaterialForm::BindTabHandlers()
{
    TabSheet1->onShow = [this] { TabSheet1Show(); };
    TabSheet1->onHide = [this] { TabSheet1Hide(); };
    TabSheetConstruct->onShow = [this] { TabSheetConstructShow(); };
    TabSheetConstruct->onHide = [this] { TabSheetConstructHide(); };
    TabSheetMaker->onShow = [this] { TabSheetMakerShow(); };
    TabSheetMaker->onHide = [this] { TabSheetMakerHide(); };
    TabSheetMatName->onShow = [this] { TabSheetMatNameShow(); };
    TabSheetMatName->onHide = [this] { TabSheetMatNameHide(); };
    TabSheetSupplyState->onShow = [this] { TabSheetSupplyStateShow(); };
    TabSheetSupplyState->onHide = [this] { TabSheetSupplyStateHide(); };
    TabSheetPerson->onShow = [this] { TabSheetPersonShow(); };
    TabSheetPerson->onHide = [this] { TabSheetPersonHide(); };
    TabSheetPersonStatus->onShow = [this] { TabSheetPersonStatusShow(); };
    TabSheetPersonStatus->onHide = [this] { TabSheetPersonStatusHide(); };
}

// --- data sets --------------------------------------------------------------------------

void TMaterialForm::CreateDataSets()
{
    kit::Connection* c = MainConnection();
    auto plain = [&](const char* name, const char* sql) {
        auto* ds = new kit::DataSet(this);
        ds->setObjectName(QLatin1String(name));
        ds->setConnection(c);
        ds->setCommandText(QString::fromUtf8(sql));
        return ds;
    };
    auto query = [&](const char* name, const QString& sql) {
        auto* q = new TZundADOQuery(this);
        q->setObjectName(QLatin1String(name));
        q->setConnection(c);
        q->setSql(kit::sql::splitLines(sql));
        return q;
    };
    // "1=1" on a line of its own: the filter row replaces that line and what
    // follows it (the grids' sort markers put the order back).
    auto catalogue = [&](const char* name, const char* table, const char* field) {
        return query(name,
                     QStringLiteral("select * from %1\nwhere\n1=1\norder by %2 collate usertext;")
                         .arg(QLatin1String(table), QLatin1String(field)));
    };
    auto source = [&](const char* name, kit::DataSet* ds) {
        auto* s = new kit::DataSource(ds, this);
        s->setObjectName(QLatin1String(name));
        return s;
    };

    dsMaterialView = plain("dsMaterialView", "select * from MaterialView ;");
    srcMaterialView = source("srcMaterialView", dsMaterialView);
    dsMaterials = query(
        "dsMaterials", QStringLiteral("select * from Materials where Materials.ID_Material = :ID_Material;"));
    dsMaterials->setMasterSource(srcMaterialView);
    dsMaterials->setMasterFields(QStringLiteral("ID_Material"));
    srcMaterials = source("srcMaterials", dsMaterials);
    dsMatName = catalogue("dsMatName", "MatName", "Name_MatName");
    srcMatName = source("srcMatName", dsMatName);
    dsConstruct = catalogue("dsConstruct", "Construct", "Name_Construct");
    srcConstruct = source("srcConstruct", dsConstruct);
    dsMaker = catalogue("dsMaker", "Makers", "Name_Maker");
    srcMaker = source("srcMaker", dsMaker);
    dsSupplyState = catalogue("dsSupplyState", "SupplyState", "Name_State");
    srcSupplyState = source("srcSupplyState", dsSupplyState);
    dsPersonView = plain("dsPersonView", "select * from PersonView where\n1=1\n;");
    srcPersonView = source("srcPersonView", dsPersonView);
    dsPerson = new TZundADODataSet(this);
    dsPerson->setObjectName(QStringLiteral("dsPerson"));
    dsPerson->setConnection(c);
    dsPerson->setCommandText(QStringLiteral("select  *  from Persons where ID_Person = :ID_Person;"));
    dsPerson->setMasterSource(srcPersonView);
    dsPerson->setMasterFields(QStringLiteral("ID_Person"));
    dsPerson->setIndexFieldNames(QStringLiteral("ID_Person"));
    srcPerson = source("srcPerson", dsPerson);
    dsPersonStatus = catalogue("dsPersonStatus", "PersonStatus", "Name_PersonStatus");
    srcPersonStatus = source("srcPersonStatus", dsPersonStatus);
    // The persons tab picks from its own copy: reading it needs no right on
    // the statuses, and the statuses tab's edits are asked.
    dsPersonStatusList = plain("dsPersonStatusList",
                               "select * from PersonStatus order by Name_PersonStatus collate usertext;");
    srcPersonStatusList = source("srcPersonStatusList", dsPersonStatusList);

    // Edit and delete events of the records.
    dsMaterials->afterInsert = [this](kit::DataSet&) { dsMaterialsAfterInsert(); };
    dsMaterials->afterPost = [this](kit::DataSet&) { dsMaterialsAfterPost(); };
    dsMaterials->beforeDelete = [this](kit::DataSet&) { dsMaterialsBeforeDelete(); };
    dsMaterials->afterDelete = [this](kit::DataSet&) { dsMaterialsAfterDelete(); };
    dsMatName->afterPost = [this](kit::DataSet&) { dsMatNameAfterPost(); };
    dsPerson->beforeInsert = [this](kit::DataSet&) { dsPersonBeforeInsert(); };
    dsPerson->afterInsert = [this](kit::DataSet&) { dsPersonAfterInsert(); };
    dsPerson->afterPost = [this](kit::DataSet&) { dsPersonAfterPost(); };
    dsPerson->afterDelete = [this](kit::DataSet&) { dsPersonAfterDelete(); };

    // The remembered rows.
    Remember(dsMaterialView, QStringLiteral("ID_Material"));
    Remember(dsConstruct, QStringLiteral("ID_Construct"));
    Remember(dsMaker, QStringLiteral("ID_Maker"));
    Remember(dsMatName, QStringLiteral("ID_MatName"));
    Remember(dsSupplyState, QStringLiteral("ID_State"));
    Remember(dsPersonView, QStringLiteral("ID_Person"));
}

void TMaterialForm::Remember(kit::DataSet* ds, const QString& keyField)
{
    // A bookmark does not outlive the rows it was taken from, so the row is
    // kept by its key, with the row number for a row that has gone.
    ds->beforeClose = [this, keyField](kit::DataSet& d) {
        RememberedRow r;
        r.recNo = d.recNo();
        if (kit::Field* f = d.findField(keyField); f && !d.isEmpty())
            r.key = f->value();
        m_remembered.insert(&d, r);
    };
    ds->afterOpen = [this, keyField](kit::DataSet& d) {
        const auto it = m_remembered.constFind(&d);
        if (it == m_remembered.constEnd() || d.isEmpty())
            return;
        try {
            if (it->key.isValid() && !it->key.isNull() && d.locate(keyField, it->key))
                return;
            if (it->recNo > 0)
                d.setRecNo(qMin(it->recNo, d.recordCount()));
        } catch (...) {
            // The row is gone: the data set stays where it opened.
            kit::logException(QStringLiteral("position of %1").arg(d.objectName()));
        }
    };
}

void TMaterialForm::OpenGuarded(kit::DataSet* ds)
{
    if (ds->isActive())
        return;
    try {
        ds->open();
    } catch (...) {
        // A refused or failing open leaves the tab empty.
        kit::logException(QStringLiteral("opening %1").arg(ds->objectName()));
    }
}

void TMaterialForm::CloseGuarded(kit::DataSet* ds)
{
    try {
        ds->close();
    } catch (...) {
        kit::logException(QStringLiteral("closing %1").arg(ds->objectName()));
    }
}

void TMaterialForm::PostPending(kit::DataSet* ds)
{
    if (ds->isActive() && ds->isEditing())
        ds->post();
}

// --- tabs -------------------------------------------------------------------------------

void TMaterialForm::ShowTabButtons(kit::TabSheet* sheet, kit::DataSource* main, QAction* insertAction,
                                   kit::DataSource* insertSource, bool same, kit::DataSource* deleteSource)
{
    QList<QToolButton*> shown {btnFirst, btnPrior, btnNext, btnLast, btnInsert, btnDelete};
    if (same)
        shown << btnSame;
    ShowTab(sheet, main->dataSet(), GetRights(sheet->tag()), shown, insertSource, deleteSource);
    btnInsert->setDefaultAction(insertAction);
}

void TMaterialForm::MaterialsTab(bool open)
{
    if (TabSheet1->isShowing())
        ShowTabButtons(TabSheet1, srcMaterialView, Insert2, srcMaterials, true, srcMaterials);
    if (open) {
        // The catalogues first: the editors show their names.
        if (!TabSheetMatName->isShowing())
            OpenGuarded(dsMatName);
        if (!TabSheetConstruct->isShowing())
            OpenGuarded(dsConstruct);
        if (!TabSheetMaker->isShowing())
            OpenGuarded(dsMaker);
        OpenGuarded(dsMaterialView);
        OpenGuarded(dsMaterials);
        if (TabSheet1->isShowing())
            FitColumnsOnce(GridPanel->isHidden() ? static_cast<kit::DataGrid*>(gridMaterialView)
                                                 : gridPasport);
    } else {
        PostPending(dsMaterials);
        CloseGuarded(dsMaterials);
        CloseGuarded(dsMaterialView);
        if (!TabSheetMatName->isShowing())
            CloseGuarded(dsMatName);
        if (!TabSheetConstruct->isShowing())
            CloseGuarded(dsConstruct);
        if (!TabSheetMaker->isShowing())
            CloseGuarded(dsMaker);
    }
}

void TMaterialForm::CatalogueTab(kit::TabSheet* sheet, kit::DataSet* ds, kit::DataSource* src, bool open,
                                 bool keepOpen)
{
    if (sheet->isShowing())
        ShowTabButtons(sheet, src, Insert, src, false, src);
    TZundDBGrid* grid = CatalogueGridOf(ds);
    if (keepOpen) {
        // It is the list of an editor on the tab being shown: it stays open,
        // filtered only while its own tab shows.
        if (!open)
            PostPending(ds);
        ScopeCatalogueFilter(grid, open);
        return;
    }
    if (open) {
        ScopeCatalogueFilter(grid, true);
        OpenGuarded(ds);
    } else {
        PostPending(ds);
        CloseGuarded(ds);
        ScopeCatalogueFilter(grid, false);
    }
}

void TMaterialForm::TabSheet1Show()
{
    MaterialsTab(true);
}
void TMaterialForm::TabSheet1Hide()
{
    MaterialsTab(false);
}

void TMaterialForm::TabSheetConstructShow()
{
    CatalogueTab(TabSheetConstruct, dsConstruct, srcConstruct, true, TabSheet1->isShowing());
}
void TMaterialForm::TabSheetConstructHide()
{
    CatalogueTab(TabSheetConstruct, dsConstruct, srcConstruct, false, TabSheet1->isShowing());
}
void TMaterialForm::TabSheetMakerShow()
{
    CatalogueTab(TabSheetMaker, dsMaker, srcMaker, true, TabSheet1->isShowing());
}
void TMaterialForm::TabSheetMakerHide()
{
    CatalogueTab(TabSheetMaker, dsMaker, srcMaker, false, TabSheet1->isShowing());
}
void TMaterialForm::TabSheetMatNameShow()
{
    CatalogueTab(TabSheetMatName, dsMatName, srcMatName, true, TabSheet1->isShowing());
}
void TMaterialForm::TabSheetMatNameHide()
{
    CatalogueTab(TabSheetMatName, dsMatName, srcMatName, false, TabSheet1->isShowing());
}
void TMaterialForm::TabSheetSupplyStateShow()
{
    CatalogueTab(TabSheetSupplyState, dsSupplyState, srcSupplyState, true, false);
}
void TMaterialForm::TabSheetSupplyStateHide()
{
    CatalogueTab(TabSheetSupplyState, dsSupplyState, srcSupplyState, false, false);
}
void TMaterialForm::TabSheetPersonShow()
{
    PersonsTab(true);
}
void TMaterialForm::TabSheetPersonHide()
{
    PersonsTab(false);
}
void TMaterialForm::TabSheetPersonStatusShow()
{
    PersonStatusTab(true);
}
void TMaterialForm::TabSheetPersonStatusHide()
{
    PersonStatusTab(false);
}

// --- navigation tree, table view, fields --------------------------------------------------

void TMaterialForm::ComplectTreeClick()
{
    TmsTreeNode* node = ComplectTree->Selected();
    if (!node)
        return;
    for (kit::TabSheet* sheet : FormPanel->pages())
        if (sheet->caption() == node->Text()) {
            if (FormPanel->activePage() != sheet)
                FormPanel->setActivePage(sheet);
            return;
        }
}

void TMaterialForm::SyncTreeWithTab()
{
    kit::TabSheet* sheet = FormPanel->activePage();
    if (!sheet || m_syncingTree)
        return;
    for (int i = 0; i < ComplectTree->TopCount(); ++i) {
        TmsTreeNode* node = ComplectTree->TopItem(i);
        if (node->Text() != sheet->caption())
            continue;
        if (ComplectTree->Selected() != node) {
            m_syncingTree = true;
            ComplectTree->SetSelected(node);
            m_syncingTree = false;
        }
        return;
    }
}

bool TMaterialForm::ShowRecord(Page page, const QVariant& key)
{
    struct Target {
        kit::DataSet* list;
        const char* keyField;
    };
    const Target targets[] = {
        {dsMaterialView, "ID_Material"},    {dsConstruct, "ID_Construct"}, {dsMaker, "ID_Maker"},
        {dsMatName, "ID_MatName"},          {dsSupplyState, "ID_State"},   {dsPersonView, "ID_Person"},
        {dsPersonStatus, "ID_PersonStatus"}};
    const int index = int(page);
    kit::TabSheet* sheet = FormPanel->page(index);
    if (!sheet || index < 0 || index >= int(std::size(targets)))
        return false;
    if (FormPanel->activePage() != sheet)
        FormPanel->setActivePage(sheet);
    const Target& t = targets[index];
    if (!t.list->isActive() || key.isNull() || !key.isValid())
        return false;
    // The record under the list follows it: a pending edit is saved first.
    if (page == PageMaterials)
        PostPending(dsMaterials);
    else if (page == PagePerson)
        PostPending(dsPerson);
    else
        PostPending(t.list);
    if (t.list->locate(QLatin1String(t.keyField), key))
        return true;
    // The row asked for may be hidden by the list's filter.
    kit::DataGrid* grid = ListGridOf(page);
    if (!grid || grid->filterCondition().isEmpty())
        return false;
    ClearListFilter(grid);
    return t.list->isActive() && t.list->locate(QLatin1String(t.keyField), key);
}

kit::DataGrid* TMaterialForm::ListGridOf(Page page) const
{
    switch (page) {
    case PageMaterials:
        return gridMaterialView;
    case PageConstruct:
        return ZundDBGrid1;
    case PageMaker:
        return ZundDBGrid3;
    case PageMatName:
        return ZundDBGrid4;
    case PageSupplyState:
        return ZundDBGrid5;
    case PagePerson:
        return gridPerson;
    case PagePersonStatus:
        return ZundDBGrid6;
    }
    return nullptr;
}

// --- filter rows ------------------------------------------------------------------------

void TMaterialForm::ClearListFilter(kit::DataGrid* grid)
{
    if (grid && !grid->filterCondition().isEmpty())
        grid->clearFilter(true);
}

void TMaterialForm::SyncFilter(kit::DataGrid* from, kit::DataGrid* to)
{
    if (m_syncingFilter || m_closing)
        return;
    m_syncingFilter = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done {m_syncingFilter};
    // Cells by field; a column the other grid lacks has no filter any more.
    for (int i = 0; i < to->columnCount(); ++i) {
        kit::GridColumn* own = from->columnByField(to->column(i)->fieldName());
        to->setFilterText(i, own ? from->filterText(from->columns().indexOf(own)) : QString());
    }
    // The rows are already filtered: only the other grid's record of it changes.
    const bool sql = to->sqlFilter();
    to->setSqlFilter(false);
    to->applyFilter();
    to->setSqlFilter(sql);
}

void TMaterialForm::SwapExecute()
{
    // The base grid lists the materials: it is shown on their tab, so the
    // toggle never leaves a catalogue's page with nothing new on it.
    if (GridPanel->isHidden() && FormPanel->activePage() != TabSheet1)
        FormPanel->setActivePage(TabSheet1);
    TBaseForm::SwapExecute();
    if (!GridPanel->isHidden()) {
        srcMain->setDataSet(dsMaterialView);
        for (QToolButton* b : {btnFirst, btnPrior, btnNext, btnLast, btnPrint, btnInsert, btnSame})
            b->setVisible(true);
        btnInsert->setDefaultAction(Insert2);
        btnDelete->setVisible(false);
        ButtonsArranged = false;
        FitColumnsOnce(gridPasport);
    }
}

void TMaterialForm::EditField(const QString& FieldName)
{
    // Back from the table view to the record panel.
    if (!GridPanel->isHidden())
        SwapExecute();
    const QString f = FieldName.toLower();
    QWidget* editor = nullptr;
    if (f == QLatin1String("name_material") || f == QLatin1String("name_matname"))
        editor = editName;
    else if (f == QLatin1String("mark_material"))
        editor = editMark;
    else if (f == QLatin1String("name_construct"))
        editor = editConstruct;
    else if (f == QLatin1String("name_maker"))
        editor = editMaker;
    else if (f == QLatin1String("srokgod"))
        editor = editSrokGod;
    else if (f == QLatin1String("srokslu"))
        editor = editSrokSlu;
    if (!editor)
        return;
    if (FormPanel->activePage() != TabSheet1)
        FormPanel->setActivePage(TabSheet1);
    editor->setFocus(Qt::OtherFocusReason);
}

void TMaterialForm::RefreshLookups()
{
    // Only an open record is read again: opening it on another tab would
    // ask that tab's rights.
    if (!dsMaterials || !dsMaterials->isActive())
        return;
    PostPending(dsMaterials);
    CloseGuarded(dsMaterials);
    OpenGuarded(dsMaterials);
}

// --- resizing ---------------------------------------------------------------------------

void TMaterialForm::FormCanResize()
{
    const int left = editName->x();
    const int w = qMax(100, ScrollBox9->viewport()->width() - 2 * left);
    for (QWidget* e :
         std::initializer_list<QWidget*> {editName, editMark, editConstruct, editMaker, editComments})
        e->resize(w, e->height());
    ScrollBox9->widget()->setMinimumWidth(0);

    const int pleft = editPersonFIO->x();
    const int pw = qMax(100, ScrollBoxPersonForm->viewport()->width() - 2 * pleft);
    for (QWidget* e : std::initializer_list<QWidget*> {editPersonFIO, editPersonAddress, editPersonPhone,
                                                       editPersonComments, editPersonStatus})
        e->resize(pw, e->height());
}

void TMaterialForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm::resizeEvent(event);
    FormCanResize();
}

void TMaterialForm::changeEvent(QEvent* event)
{
    TBaseForm::changeEvent(event);
    // Rows as high as the new font needs.
    if (event->type() == QEvent::FontChange && ScrollBox9)
        LayOutRecordPanels();
}

void TMaterialForm::FitListPanel(ListPanel& list)
{
    if (!list.panel || list.chosen <= 0)
        return;
    // At least the titles, the filter row and a few rows of the list.
    const int rows = 3 * list.grid->verticalHeader()->defaultSectionSize();
    const int least =
        qMin(list.chosen,
             list.grid->horizontalHeader()->sizeHint().height() + rows + 2 * list.grid->frameWidth() +
                 list.grid->horizontalScrollBar()->sizeHint().height());
    const int room = list.holder->height() - list.bar->height() - list.record->widget()->minimumHeight();
    const int h = qBound(least, room, list.chosen);
    if (list.panel->minimumHeight() != h || list.panel->maximumHeight() != h)
        list.panel->setFixedHeight(h);
}

void TMaterialForm::ShowChosenHeight(ListPanel& list)
{
    if (list.panel && list.chosen > 0)
        list.panel->setFixedHeight(list.chosen);
}

void TMaterialForm::showEvent(QShowEvent* event)
{
    const bool first = !event->spontaneous() && !m_shown;
    if (!first) {
        TBaseForm::showEvent(event);
        return;
    }
    m_shown = true;
    m_storedLayout = QSettings(ProgramIniPath(), QSettings::IniFormat)
                         .childGroups()
                         .contains(QString::fromLatin1(metaObject()->className()));
    // The stored layout comes back in the base part's showing: it finds the
    // lists at their chosen heights and may replace them.
    ShowChosenHeight(m_materialList);
    ShowChosenHeight(m_personList);
    TBaseForm::showEvent(event);
    m_materialList.chosen = PanelRasMatView->minimumHeight();
    m_personList.chosen = Panel2->minimumHeight();
    if (m_storedLayout)
        return;
    // The first opening: the tree as wide as its entries, and the window as
    // large as the main window's working area, so that the tabs and the
    // record panels show whole.
    int entries = GroupBox2->fontMetrics().horizontalAdvance(GroupBox2->title()) + 16;
    for (int i = 0; i < ComplectTree->TopCount(); ++i)
        entries =
            qMax(entries,
                 ComplectTree->sizeHintForIndex(ComplectTree->IndexOfNode(ComplectTree->TopItem(i))).width());
    const QMargins box = GroupBox2->contentsMargins() + GroupBox2->layout()->contentsMargins();
    const int tree = entries + 2 * ComplectTree->frameWidth() + box.left() + box.right() + 6;
    if (tree < TreeSplit->sizes().value(0, 0) || TreePanel->isHidden())
        TreeSplit->setSizes({tree, qMax(FormPanel->minimumWidth(), TreeSplit->width() - tree)});
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea(); area && !sub->isMaximized())
            sub->setGeometry(area->viewport()->rect());
}

void TMaterialForm::FitColumnsOnce(kit::DataGrid* grid)
{
    // Without a stored layout a list shows all its columns the first time;
    // a stored layout keeps the user's widths.
    if (m_storedLayout || m_fittedGrids.contains(grid))
        return;
    m_fittedGrids << grid;
    QPointer<kit::DataGrid> g(grid);
    // Once the window has its place and the rows are read.
    QTimer::singleShot(0, this, [g] {
        if (g && g->dataSet() && g->dataSet()->isActive() && g->isVisible())
            FitColumnsToWidth(g);
    });
}

void TMaterialForm::FitColumnsToWidth(kit::DataGrid* grid)
{
    const int room = grid->viewport()->width() - 2;
    QList<kit::GridColumn*> shown;
    int designed = 0;
    for (kit::GridColumn* c : grid->columns())
        if (c->isVisible()) {
            shown << c;
            designed += c->width();
        }
    if (designed <= room || shown.isEmpty())
        return;
    // What each column wants: its title and its texts; what it needs: its texts.
    const QFontMetrics fm(grid->font());
    const int rows = qMin(grid->model()->rowCount(), 100);
    QList<int> wanted, needed;
    for (kit::GridColumn* c : shown) {
        grid->optimizeColumnWidth(c);
        wanted << c->width();
        const int logical = int(grid->columns().indexOf(c));
        int text = 40;
        for (int r = 0; r < rows; ++r)
            text = qMax(text, fm.horizontalAdvance(grid->model()->index(r, logical).data().toString()) + 12);
        needed << qMin(text, wanted.last());
    }
    // The widest give way first, down to a common cap: titles first (they
    // are shortened), then, when the texts alone are too wide, the texts.
    auto widths = [&](int cap, bool keepTexts) {
        QList<int> out;
        for (int i = 0; i < shown.size(); ++i)
            out << (keepTexts ? qMax(needed[i], qMin(wanted[i], cap)) : qMin(needed[i], cap));
        return out;
    };
    auto sum = [](const QList<int>& w) { return std::accumulate(w.cbegin(), w.cend(), 0); };
    const int widest = *std::max_element(wanted.cbegin(), wanted.cend());
    QList<int> result = widths(widest, true);
    for (int cap = widest; cap > 40 && sum(result) > room; --cap)
        result = widths(cap, true);
    for (int cap = widest; cap > 40 && sum(result) > room; --cap)
        result = widths(cap, false);
    // Room left over is shared out in proportion.
    const int total = sum(result), spare = room - total;
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->setWidth(spare > 0 && total > 0 ? result[i] + spare * result[i] / total : result[i]);
}

QWidget* TMaterialForm::NewPanelSplitter(QWidget* parent, const QString& name)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(name);
    bar->setFrameShape(QFrame::HLine);
    bar->setFrameShadow(QFrame::Raised);
    bar->setFixedHeight(6);
    bar->setCursor(Qt::SplitVCursor);
    bar->installEventFilter(this);
    return bar;
}

bool TMaterialForm::PanelSplitterEvent(QWidget* bar, QEvent* event)
{
    QWidget* panel = bar == Splitter2 ? PanelRasMatView : Panel2;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (me->button() != Qt::LeftButton)
            return false;
        m_dragStartY = int(me->globalPosition().y());
        m_dragStartHeight = panel->height();
        return true;
    case QEvent::MouseMove: {
        if (m_dragStartY < 0)
            return false;
        // The record panel below keeps a little room.
        const int room = qMax(60, bar->parentWidget()->height() - bar->height() - 40);
        const int h = m_dragStartHeight + int(me->globalPosition().y()) - m_dragStartY;
        ListPanel& list = panel == PanelRasMatView ? m_materialList : m_personList;
        list.chosen = qBound(40, h, room);
        panel->setFixedHeight(list.chosen);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragStartY = -1;
        return true;
    default:
        return false;
    }
}

bool TMaterialForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Splitter2 || watched == Splitter3) {
        if (PanelSplitterEvent(static_cast<QWidget*>(watched), event))
            return true;
    }
    if (event->type() == QEvent::Resize) {
        // The record panel changes with its tab (the list above it keeps its
        // height): the list may have to give way, or may take its height back.
        if (watched == ScrollBox9->viewport() || watched == ScrollBoxPersonForm->viewport()) {
            FormCanResize();
            FitListPanel(watched == ScrollBox9->viewport() ? m_materialList : m_personList);
        } else
            for (TZundDBGrid* g : m_catalogueGrids)
                if (watched == g->viewport())
                    FitCatalogueColumns();
    }
    return TBaseForm::eventFilter(watched, event);
}

// --- leaving panels and closing -------------------------------------------------------------

bool TMaterialForm::IsInside(const QWidget* w, const QWidget* container)
{
    return w && container && (w == container || container->isAncestorOf(w));
}

void TMaterialForm::FocusChanged(QWidget* old, QWidget* now)
{
    if (!old || m_closing)
        return;
    if (IsInside(old, ScrollBox9) && !IsInside(now, ScrollBox9))
        kit::runGuarded([this] { ScrollBox9Exit(); });
    if (IsInside(old, ScrollBoxPersonForm) && !IsInside(now, ScrollBoxPersonForm))
        kit::runGuarded([this] { ScrollBoxPersonFormExit(); });
    for (TZundDBGrid* g : m_catalogueGrids)
        if (IsInside(old, g) && !IsInside(now, g))
            kit::runGuarded([this, g] { CatalogueGridExit(g); });
    if (IsInside(old, FormPanel) && !IsInside(now, FormPanel))
        kit::runGuarded([this] { FormPanelExit(); });
}

void TMaterialForm::ScrollBox9Exit()
{
    PostPending(dsMaterials);
}

void TMaterialForm::ScrollBoxPersonFormExit()
{
    PostPending(dsPerson);
}

void TMaterialForm::FormPanelExit()
{
    PostPending(dsMaterials);
}

void TMaterialForm::FormClose()
{
    PostPending(dsMaterials);
    TBaseForm::FormClose();
}

void TMaterialForm::closeEvent(QCloseEvent* event)
{
    // A pending material that cannot be saved keeps the window open with the
    // error shown.
    if (!kit::runGuarded([this] { PostPending(dsMaterials); })) {
        event->ignore();
        return;
    }
    m_closing = true;
    // The layout stored on closing holds the lists' chosen heights.
    ShowChosenHeight(m_materialList);
    ShowChosenHeight(m_personList);
    TBaseForm::closeEvent(event);
    if (!event->isAccepted()) {
        m_closing = false;
        FitListPanel(m_materialList);
        FitListPanel(m_personList);
    }
}
