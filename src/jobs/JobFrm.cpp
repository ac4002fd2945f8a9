// The job window: creation, closing, the lookup lists, the editors that
// follow the window's width, leaving the record panels and the idle work.

#include "jobs/JobFrm.h"

#include "access/Rights.h"
#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "framework/DataChanges.h"
#include "framework/FormSupport.h"
#include "framework/FrameHost.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "jobs/GridTab.h"
#include "jobs/ObjectTreePanel.h"
#include "jobs/ObjectTreeRules.h"
#include "jobs/PeopleList.h"
#include "jobs/SummaryTab.h"
#include "jobs/TimesheetTab.h"
#include "jobs/WorksTab.h"
#include "reference/MaterialFrm.h"
#include "reports/ReportHelpers.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/PropStorage.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/NarrowPanel.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>

TJobForm::TJobForm(QWidget* parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("JobForm"));
    CreateTreePanel();
    CreateDataSets();
    m_treeRules =
        new TObjectTreeRules(this, m_lists.dsObjectTree, ComplectTree, *this, [this] { FormActivate(); });
    CreatePages();
    CreateSummaryTab();
    CreateWorksTab();
    CreateMaterialTabs();
    CreateDefectsTab();
    CreatePersonalTabs();
    CreateIncomTab();
    // The tree panel shows when the window is first shown.
    SetShowTreeOnFirstShow(true);
    // A working size; the frame bounds it by the main window's working area
    // and the stored layout replaces it.
    resize(1180, 740);
    TreeSplit->setSizes({250, 930});
    // After the base form's idle work, which sets the actions' states first.
    kit::IdleUpdates::instance()->add(this, [this] { IdleUpdate(); });
    // Materials changed in the reference window show in the supply list.
    connect(TDataChanges::instance(), &TDataChanges::materialsChanged, this, [this] {
        if (m_lists.dsMaterial->isActive())
            kit::runGuarded([this] {
                m_lists.dsMaterial->close();
                m_lists.dsMaterial->open();
            });
    });
    // A report reads what is stored: the record being typed goes in first.
    connect(TDataChanges::instance(), &TDataChanges::typedRowsWanted, this, [this](bool& ok) {
        if (!PostShownRecord())
            ok = false;
    });
    FormCreate();
}

TJobForm::~TJobForm()
{
    // The children outlive this part of the window: none of their callbacks
    // may reach it while they are taken down.
    m_closing = true;
    // The tree's panel and rules go first, then the tabs: every hook they
    // set is bound to them and does nothing from then on.
    delete m_treePanel;
    m_treePanel = nullptr;
    delete m_treeRules;
    m_treeRules = nullptr;
    delete m_summary;
    m_summary = nullptr;
    // The tabs: every hook on their widgets, and those the frame
    // set for them, is bound to them and does nothing from then on.
    qDeleteAll(m_tabs);
    m_tabs.clear();
    m_works = nullptr;
    qDeleteAll(m_gridTabs);
    m_gridTabs.clear();
    delete m_timesheet;
    delete m_people;
    disconnect(qApp, nullptr, this, nullptr);
    SetCurrentObjectProvider(nullptr);
    for (kit::TabSheet* sheet : findChildren<kit::TabSheet*>()) {
        sheet->onShow = nullptr;
        sheet->onHide = nullptr;
    }
    for (kit::PageControl* pc : findChildren<kit::PageControl*>())
        pc->onChanging = nullptr;
    for (kit::DataSet* ds : findChildren<kit::DataSet*>()) {
        ds->beforeEdit = nullptr;
        ds->beforePost = nullptr;
        ds->afterPost = nullptr;
        ds->beforeDelete = nullptr;
        ds->afterOpen = nullptr;
        ds->onCalcFields = nullptr;
    }
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* e = dynamic_cast<kit::DbEditorBase*>(w)) {
            e->onEnter = nullptr;
            e->onExit = nullptr;
        }
    for (auto* g : findChildren<kit::DataGrid*>()) {
        g->onKeyDown = nullptr;
        g->onDrawColumnCell = nullptr;
    }
    ComplectTree->OnSelectNode = nullptr;
    if (JobForm == this)
        JobForm = nullptr;
}

// --- creation -------------------------------------------------------------------------------------

void TJobForm::AddStoredProperties()
{
    const char* stored[] = {
        "<P>.Height",
        "<P>.Left",
        "<P>.PixelsPerInch",
        "<P>.Top",
        "<P>.Width",
        "TreePanel.<P>.Width",
        "FormPanel.TabSheet1.GridPanel.gridPasport.<P>.Columns.<ForAllItems>.Width",
        "FormPanel.TabSheetPersonal.PanelPersonal.PanelGridPersonal.<P>.Width",
        "FormPanel.TabSheetPersonal.PanelPersonal.PanelGridPersonal.GridPersonal.<P>.Columns.<ForAllItems>."
        "Width",
        "FormPanel.TabSheetPersonal.PanelPersonal.PanelTabPersonal.PageControlPersonal.TabSheetPersonalPay."
        "ScrollBoxPersonalPay.Panel7.<P>.Height",
        "FormPanel.TabSheetPersonal.PanelPersonal.PanelTabPersonal.PageControlPersonal.TabSheetPersonalPay."
        "ScrollBoxPersonalPay.Panel7.gridPersonPay.<P>.Columns.<ForAllItems>.Width",
        "FormPanel.TabSheetPersonal.PanelPersonal.PanelTabPersonal.PageControlPersonal.TabSheetPersonalWork."
        "ScrollBoxPersonalWork.Panel4.<P>.Height",
        "FormPanel.TabSheetPersonal.PanelPersonal.PanelTabPersonal.PageControlPersonal.TabSheetPersonalWork."
        "ScrollBoxPersonalWork.Panel4.gridWorkPerson.<P>.Columns.<ForAllItems>.Width",
        "FormPanel.TabSheetPersonal.PanelPersonal.PanelTabPersonal.PageControlPersonal.TabSheetTabel."
        "ScrollBoxTabel.Panel8.<P>.Height",
        "FormPanel.TabSheetPersonal.PanelPersonal.PanelTabPersonal.PageControlPersonal.TabSheetTabel."
        "ScrollBoxTabel.Panel8.gridTabel.<P>.Columns.<ForAllItems>.Width",
    };
    for (const char* p : stored)
        PropStorageEh1->addStoredProp(QLatin1String(p));
    // The tabs' own parts, below their tab sheets.
    for (TRecordTab* tab : m_tabs)
        for (const QString& p : tab->storedProperties())
            PropStorageEh1->addStoredProp(StoredPathOf(tab->sheet()) + QLatin1Char('.') + p);
    for (TGridTab* tab : m_gridTabs)
        for (const QString& p : tab->storedProperties())
            PropStorageEh1->addStoredProp(StoredPathOf(tab->sheet()) + QLatin1Char('.') + p);
}

QString TJobForm::StoredPathOf(const kit::TabSheet* sheet) const
{
    if (sheet->pageControl() == m_pages.PageControlMaterial)
        return QStringLiteral("FormPanel.TabSheetMaterial.PanelMaterial.PageControlMaterial.") +
            sheet->objectName();
    return QStringLiteral("FormPanel.") + sheet->objectName();
}

void TJobForm::FormCreate()
{
    // 1, 2: the layout kept between runs, the caption.
    AddStoredProperties();
    setWindowTitle(TranslateKey(QStringLiteral("TNS_WORKS")));

    // 3: the object tree, read before the rights handlers are bound.
    ComplectTree->SetDataSet(m_lists.dsObjectTree);
    m_lists.dsObjectTree->open();
    ComplectTree->Open();

    // 4, 5: the summary is the main data set; the base opens it and the lists.
    dsMain = m_summary->view();
    TBaseForm::FormCreate();

    // 6: no record panel under the summary grid.
    Splitter1->hide();
    ScrollBox1->hide();
    GridPanel->show();

    // 8: texts.
    TranslateTexts();

    // 9: the first page of each page control, without running handlers yet.
    FormPanel->setActivePageIndex(0);
    m_pages.PageControlMaterial->setActivePageIndex(0);
    m_pages.PageControlPersonal->setActivePageIndex(0);

    // 10: the tool panel's close button at its right edge.
    m_treePanel->PlaceHideButton();

    // 11: the rights targets.
    const std::pair<kit::TabSheet*, int> tags[] = {{TabSheet1, 1},
                                                   {m_pages.TabSheetWork, 2},
                                                   {m_pages.TabSheetMaterial, 12},
                                                   {m_pages.TabSheetSupply, 3},
                                                   {m_pages.TabSheetRasMat, 4},
                                                   {m_pages.TabSheetMatNavar, 5},
                                                   {m_pages.TabSheetMatRest, 6},
                                                   {m_pages.TabSheetProblems, 7},
                                                   {m_pages.TabSheetPersonal, 13},
                                                   {m_pages.TabSheetPersonalWork, 8},
                                                   {m_pages.TabSheetPersonalPay, 9},
                                                   {m_pages.TabSheetTabel, 10},
                                                   {m_pages.TabSheetIncom, 11}};
    for (const auto& [sheet, tag] : tags)
        sheet->setTag(tag);

    // 12: sum hints, the grids' keys, the rights handlers.
    for (auto* e : findChildren<kit::DbEdit*>())
        if (e->objectName().contains(QLatin1String("Summa")))
            e->setAttribute(Qt::WA_AlwaysShowToolTips);
    BindGrids();
    BindCheckAccess();
    {
        m_treeRules->BindRights();
        TJobForm* self = this;
        // The lookup lists are the record panels' reference lists: reading
        // them needs the window's own right, not the right of the tab shown.
        const bool windowReadable = !GetRights(0).isEmpty();
        for (TZundADODataSet* list : {m_lists.dsCurrency, m_lists.dsRasMatState, m_lists.dsPersonals,
                                      m_lists.dsMaterial, m_lists.dsWorkView2})
            list->OnCheckAccess = [self, windowReadable](QObject* s, const QString& l, bool& allow) {
                if (l == QLatin1String("R"))
                    allow = windowReadable;
                else if (self)
                    self->CheckAccess(s, l, allow);
            };
    }
    BindTabHandlers();

    // 13: paths written by an older version are rebuilt once after an upgrade.
    if (DatabaseUpgraded)
        m_treeRules->RebuildObjectPaths();

    // The reports ask the window for its current object.
    QPointer<TJobForm> self(this);
    SetCurrentObjectProvider([self]() {
        ReportObject o;
        if (!self || !self->m_lists.dsObjectTree->isActive())
            return o;
        o.jobFormOpen = true;
        if (self->SelectedObjectId() > 0) {
            o.id = self->SelectedObjectId();
            o.topLevel = !self->ComplectTree->Selected()->Parent();
            o.path = self->m_lists.dsObjectTree->fieldByName(QStringLiteral("Path"))->asString();
            o.title = self->m_lists.dsObjectTree->fieldByName(QStringLiteral("Title"))->asString();
        }
        return o;
    });
}

// --- showing and closing --------------------------------------------------------------------------

void TJobForm::showEvent(QShowEvent* event)
{
    const bool first = !event->spontaneous() && !m_shown;
    m_shown = true;
    // Without a stored layout the window's first opening takes the main
    // window's whole working area: its tabs and record panels need the room.
    const bool stored = first &&
        QSettings(ProgramIniPath(), QSettings::IniFormat)
            .childGroups()
            .contains(QString::fromLatin1(metaObject()->className()));
    TBaseForm::showEvent(event);
    if (!first || stored)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) {
            if (sub->isMaximized())
                return;
            sub->setGeometry(area->viewport()->rect());
        }
}

void TJobForm::FormClose()
{
    SetCurrentObjectProvider(nullptr);
    if (JobForm == this)
        JobForm = nullptr;
}

void TJobForm::closeEvent(QCloseEvent* event)
{
    // A record that cannot be saved keeps the window open with the error shown.
    if (!PostShownRecord()) {
        event->ignore();
        return;
    }
    m_closing = true;
    TBaseForm::closeEvent(event);
    if (!event->isAccepted()) {
        m_closing = false;
        return;
    }
    FormClose();
}

// --- overrides -------------------------------------------------------------------------------------

void TJobForm::SetComplectVisible(bool Value)
{
    TBaseForm::SetComplectVisible(Value);
}

bool TJobForm::TreeWanted() const
{
    return ComplectVisible() && !m_wideSheet;
}

void TJobForm::SetWideSheet(bool wide)
{
    if (wide == m_wideSheet)
        return;
    m_wideSheet = wide;
    if (m_people)
        m_people->SetListShown(!wide);
    TreePanel->setVisible(TreeWanted());
}

void TJobForm::EditField(const QString&) { }

void TJobForm::RefreshLookups()
{
    // Each list comes back to the row it stood on: new pays and work-done
    // rows take the person the people list shows.
    const std::pair<kit::DataSet*, const char*> lists[] = {{m_lists.dsCurrency, "ID_Currency"},
                                                           {m_lists.dsRasMatState, "ID_State"},
                                                           {m_lists.dsPersonals, "ID_Person"},
                                                           {m_lists.dsMaterial, "ID_Material"},
                                                           {m_lists.dsWorkView2, "ID_Work"}};
    QVariant keys[5];
    bool wasOpen[5] = {};
    for (int i = 0; i < 5; ++i) {
        kit::DataSet* ds = lists[i].first;
        wasOpen[i] = ds->isActive();
        if (ds->isActive() && !ds->isEmpty())
            if (kit::Field* f = ds->findField(QLatin1String(lists[i].second)))
                keys[i] = f->value();
    }
    const QString what = windowTitle();
    for (const auto& l : lists)
        CloseList(l.first, what);
    for (int i = 0; i < 5; ++i) {
        kit::DataSet* ds = lists[i].first;
        // The works list is as long as the firm's works: read when the tab
        // that offers it is first shown, not with the window.
        if (ds == m_lists.dsWorkView2 && !wasOpen[i] && !WorkListShown())
            continue;
        OpenList(ds, what);
        if (ds->isActive() && keys[i].isValid() && !keys[i].isNull())
            ds->locate(QLatin1String(lists[i].second), keys[i]);
    }
}

bool TJobForm::WorkListShown() const
{
    return m_pages.TabSheetPersonalWork && m_pages.TabSheetPersonalWork->isShowing();
}

int TJobForm::SelectedObjectId() const
{
    if (!m_lists.dsObjectTree->isActive() || m_lists.dsObjectTree->isEmpty() || !ComplectTree->Selected())
        return 0;
    return int(m_lists.dsObjectTree->fieldByName(QStringLiteral("ID"))->asInteger());
}

kit::Connection* TJobForm::JobConnection() const
{
    return MainConnection();
}

kit::DataSet* TJobForm::Currencies() const
{
    return m_lists.dsCurrency;
}

TRecordTab* TJobForm::TabObjectOf(kit::TabSheet* sheet) const
{
    for (TRecordTab* t : m_tabs)
        if (t->sheet() == sheet)
            return t;
    return nullptr;
}

TGridTab* TJobForm::GridTabOf(kit::TabSheet* sheet) const
{
    for (TGridTab* t : m_gridTabs)
        if (t->sheet() == sheet)
            return t;
    return nullptr;
}

bool TJobForm::OpenReference(int page, const QVariant& key)
{
    // The frame's command opens the window or brings it to the front (and
    // asks for its rights); a window built alone uses the one it finds.
    if (FrameHost())
        FrameHost()->TriggerCommand(QStringLiteral("OpenMaterial"));
    auto* form = qobject_cast<TMaterialForm*>(MaterialForm.data());
    return form && form->ShowRecord(TMaterialForm::Page(page), key);
}

bool TJobForm::RecordKey(const TRecordTab* tab, bool insert)
{
    // Only the grid over the shown tab's view edits that tab's record.
    if (ShownLeafTab() != tab->sheet() || srcMain->dataSet() != tab->view())
        return false;
    QAction* a = insert ? Insert : Delete;
    IdleUpdate();
    if (a->isEnabled())
        a->trigger();
    return true;
}

// --- editors that follow the window's width ------------------------------------------------------

void TJobForm::FormCanResize()
{
    for (TRecordTab* tab : m_tabs)
        tab->FitEditors();
}

void TJobForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm::resizeEvent(event);
    FormCanResize();
}

bool TJobForm::eventFilter(QObject* watched, QEvent* event)
{
    return TBaseForm::eventFilter(watched, event);
}

// --- leaving the record panels and the grids ---------------------------------------------------------

// --- idle work ------------------------------------------------------------------------------------

void TJobForm::IdleUpdate()
{
    if (!isVisible() || m_closing)
        return;
    InsertUpdate();
    m_treePanel->IdleUpdate();
    for (TRecordTab* tab : m_tabs)
        tab->IdleUpdate();
}

void TJobForm::PrintButtonClick()
{
    // The frame's preview prints the grid that has the focus; a window on
    // its own previews its main grid.
    TFrameHost* host = FrameHost();
    QMdiArea* area = host ? host->WorkingArea() : nullptr;
    if (area && area->isAncestorOf(this)) {
        host->TriggerCommand(QStringLiteral("Preview"));
        return;
    }
    PrintExecute();
}
