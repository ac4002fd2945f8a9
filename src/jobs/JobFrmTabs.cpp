// The job window's tabs: the tree's tool panel, the pages and the record
// tabs' widgets, what showing and hiding a tab does, and the show-all boxes.

#include "jobs/JobFrm.h"

#include "access/Rights.h"
#include "access/ZundADODataSet.h"
#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "jobs/ConsumptionTab.h"
#include "jobs/DefectsTab.h"
#include "jobs/HoursChart.h"
#include "jobs/IncomeTab.h"
#include "jobs/MaterialBalanceTab.h"
#include "jobs/ObjectTreePanel.h"
#include "jobs/PayTab.h"
#include "jobs/PeopleList.h"
#include "jobs/ProfitTab.h"
#include "jobs/SummaryTab.h"
#include "jobs/SupplyTab.h"
#include "jobs/TimesheetTab.h"
#include "jobs/WorkByPersonTab.h"
#include "jobs/WorksTab.h"
#include "shared/Functions.h"

#include <kit/data/Bound.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/GridFooter.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

// --- the tree's tool panel ---------------------------------------------------------------------

void TJobForm::CreateTreePanel()
{
    TObjectTreePanel::Commands commands;
    commands.copyToObject = [this] { CopyToObject(); };
    commands.canCopyToObject = [this] { return CanCopyToObject(); };
    commands.hideTree = [this] { SetComplectVisible(false); };
    m_treePanel = new TObjectTreePanel(this, GroupBox2, ComplectTree, std::move(commands));
}

// --- the summary -------------------------------------------------------------------------------------

void TJobForm::CreateSummaryTab()
{
    m_summary = new TSummaryTab(JobConnection(), TabSheet1, gridPasport, this);
    m_summary->AddChart(*this);
    connect(m_summary, &TSummaryTab::statementChanged, this, [this] { MainStatementChanged(); });
}

// --- pages --------------------------------------------------------------------------------------------

void TJobForm::CreatePages()
{
    auto page = [](kit::PageControl* pc, const char* name) {
        return pc->addPage(QLatin1String(name), QLatin1String(name));
    };
    m_pages.TabSheetWork = page(FormPanel, "TabSheetWork");
    m_pages.TabSheetMaterial = page(FormPanel, "TabSheetMaterial");
    m_pages.TabSheetProblems = page(FormPanel, "TabSheetProblems");
    m_pages.TabSheetPersonal = page(FormPanel, "TabSheetPersonal");
    m_pages.TabSheetIncom = page(FormPanel, "TabSheetIncom");

    m_pages.PanelMaterial = new QWidget(m_pages.TabSheetMaterial);
    m_pages.PanelMaterial->setObjectName(QStringLiteral("PanelMaterial"));
    BareColumn(m_pages.TabSheetMaterial)->addWidget(m_pages.PanelMaterial);
    m_pages.PageControlMaterial = new kit::PageControl(m_pages.PanelMaterial);
    m_pages.PageControlMaterial->setObjectName(QStringLiteral("PageControlMaterial"));
    BareColumn(m_pages.PanelMaterial)->addWidget(m_pages.PageControlMaterial);
    m_pages.TabSheetSupply = page(m_pages.PageControlMaterial, "TabSheetSupply");
    m_pages.TabSheetRasMat = page(m_pages.PageControlMaterial, "TabSheetRasMat");
    m_pages.TabSheetMatNavar = page(m_pages.PageControlMaterial, "TabSheetMatNavar");
    m_pages.TabSheetMatRest = page(m_pages.PageControlMaterial, "TabSheetMatRest");

    // The people list beside the personnel's page control.
    m_people = new TPeopleList(*this, m_pages.TabSheetPersonal, this);
    m_pages.PageControlPersonal = new kit::PageControl(m_people->pagesPanel());
    m_pages.PageControlPersonal->setObjectName(QStringLiteral("PageControlPersonal"));
    BareColumn(m_people->pagesPanel())->addWidget(m_pages.PageControlPersonal);
    m_pages.TabSheetPersonalWork = page(m_pages.PageControlPersonal, "TabSheetPersonalWork");
    m_pages.TabSheetPersonalPay = page(m_pages.PageControlPersonal, "TabSheetPersonalPay");
    m_pages.TabSheetTabel = page(m_pages.PageControlPersonal, "TabSheetTabel");

    // The inner page controls: flat tabs, every caption in full.
    for (kit::PageControl* pc : {FormPanel, m_pages.PageControlMaterial, m_pages.PageControlPersonal}) {
        pc->tabBar()->setElideMode(Qt::ElideNone);
        pc->tabBar()->setExpanding(false);
    }
    for (kit::PageControl* pc : {m_pages.PageControlMaterial, m_pages.PageControlPersonal})
        pc->tabBar()->setDocumentMode(true);

    // Leaving a tab saves its record first; a record that cannot be saved
    // keeps the user on it with what was typed.
    for (kit::PageControl* pc : {FormPanel, m_pages.PageControlMaterial, m_pages.PageControlPersonal})
        pc->onChanging = [this](kit::TabSheet*) { return PostShownRecord(); };
}

void TJobForm::CreateWorksTab()
{
    m_works = new TWorksTab(*this, m_pages.TabSheetWork, this);
    m_tabs << m_works;
    // The rows selected in its grid are what "copy to the object" copies.
    connect(m_works, &TRecordTab::copyStatementChanged, this,
            [this](const QString& sql) { PendingCopySql = sql; });
}

void TJobForm::CreateMaterialTabs()
{
    auto* supply = new TSupplyTab(*this, m_pages.TabSheetSupply, this);
    // The supplies selected in its grid are what "copy to the object" issues.
    connect(supply, &TRecordTab::copyStatementChanged, this,
            [this](const QString& sql) { PendingCopySql = sql; });
    m_tabs << supply << new TConsumptionTab(*this, m_pages.TabSheetRasMat, this);
    m_gridTabs << new TProfitTab(*this, m_pages.TabSheetMatNavar, this)
               << new TMaterialBalanceTab(*this, m_pages.TabSheetMatRest, this);
}

void TJobForm::CreateDefectsTab()
{
    m_tabs << new TDefectsTab(*this, m_pages.TabSheetProblems, this);
}

void TJobForm::CreatePersonalTabs()
{
    // The people list tells the three sub-tabs the person chosen and the filter asked.
    m_tabs << new TWorkByPersonTab(*this, m_pages.TabSheetPersonalWork, *m_people, this);
    m_tabs << new TPayTab(*this, m_pages.TabSheetPersonalPay, *m_people, this);
    m_timesheet = new TTimesheetTab(*this, m_pages.TabSheetTabel, *m_people, this);
    m_hoursChart = new THoursChart(*m_timesheet, JobConnection());
}

void TJobForm::CreateIncomTab()
{
    m_tabs << new TIncomeTab(*this, m_pages.TabSheetIncom, this);
}

// --- activation --------------------------------------------------------------------------------------

void TJobForm::BindTabHandlers()
{
    const std::pair<kit::TabSheet*, std::pair<void (TJobForm::*)(), void (TJobForm::*)()>> handlers[] = {
        {m_pages.TabSheetMaterial, {&TJobForm::TabSheetMaterialShow, &TJobForm::TabSheetMaterialHide}},
    };
    for (const auto& [sheet, h] : handlers) {
        const auto show = h.first;
        const auto hide = h.second;
        sheet->onShow = [this, show] { (this->*show)(); };
        sheet->onHide = [this, hide] { (this->*hide)(); };
    }
    // The tabs' own sheets: bound to the tab, so nothing runs once it has gone.
    TabSheet1->onShow = kit::bound(m_summary, [this] { ActivateTab(TabOf(TabSheet1), true); });
    TabSheet1->onHide = kit::bound(m_summary, [this] { ActivateTab(TabOf(TabSheet1), false); });
    for (TRecordTab* tab : m_tabs) {
        kit::TabSheet* sheet = tab->sheet();
        sheet->onShow = kit::bound(tab, [this, sheet] { ActivateTab(TabOf(sheet), true); });
        sheet->onHide = kit::bound(tab, [this, sheet] { ActivateTab(TabOf(sheet), false); });
    }
    for (TGridTab* tab : m_gridTabs) {
        kit::TabSheet* sheet = tab->sheet();
        sheet->onShow = kit::bound(tab, [this, sheet] { ActivateTab(TabOf(sheet), true); });
        sheet->onHide = kit::bound(tab, [this, sheet] { ActivateTab(TabOf(sheet), false); });
    }
    // The timesheet goes to its cell once its lists are open.
    m_pages.TabSheetTabel->onShow = kit::bound(m_timesheet, [this] {
        SetWideSheet(m_pages.TabSheetTabel->isShowing());
        ActivateTab(TabOf(m_pages.TabSheetTabel), true);
        m_timesheet->Shown();
    });
    m_pages.TabSheetTabel->onHide = kit::bound(m_timesheet, [this] {
        SetWideSheet(false);
        ActivateTab(TabOf(m_pages.TabSheetTabel), false);
    });
}

TJobForm::TabData TJobForm::TabOf(kit::TabSheet* sheet) const
{
    TabData t;
    t.sheet = sheet;
    if (sheet == TabSheet1) {
        t.summary = m_summary;
        t.view = m_summary->view();
    } else if (TRecordTab* tab = TabObjectOf(sheet)) {
        t.tab = tab;
        t.view = tab->view();
        t.recordSource = tab->recordSource();
        t.same = tab->duplicateAction();
    } else if (TGridTab* gridTab = GridTabOf(sheet)) {
        t.gridTab = gridTab;
        t.view = gridTab->view();
    } else if (sheet == m_pages.TabSheetTabel && m_timesheet) {
        t.view = m_timesheet->view();
        t.sets = m_timesheet->lists();
    }
    return t;
}

kit::TabSheet* TJobForm::ShownLeafTab() const
{
    kit::TabSheet* page = FormPanel->activePage();
    if (page == m_pages.TabSheetMaterial)
        return m_pages.PageControlMaterial->activePage();
    if (page == m_pages.TabSheetPersonal)
        return m_pages.PageControlPersonal->activePage();
    return page;
}

bool TJobForm::PostShownRecord()
{
    if (TRecordTab* tab = TabObjectOf(ShownLeafTab()))
        return kit::runGuarded([tab] { tab->PostPending(); });
    return true;
}

void TJobForm::ActivateTab(const TabData& tab, bool shown)
{
    if (shown && tab.sheet->isShowing()) {
        QList<QToolButton*> buttons {btnFirst, btnPrior, btnNext, btnLast, btnPrint};
        if (tab.recordSource) {
            buttons << btnInsert << btnDelete;
            if (tab.same)
                buttons << btnSame;
        }
        ShowTab(tab.sheet, tab.view, GetRights(tab.sheet->tag()), buttons, tab.recordSource,
                tab.recordSource);
        btnInsert->setDefaultAction(Insert);
        btnDelete->setDefaultAction(Delete);
        btnSame->setDefaultAction(tab.same ? tab.same : Same);
    }
    // The work editor's list, read on the tab's first showing.
    if (shown && tab.sheet == m_pages.TabSheetPersonalWork)
        OpenList(m_lists.dsWorkView2, windowTitle());
    if (tab.tab) {
        tab.tab->Activate(shown);
        return;
    }
    if (tab.gridTab) {
        tab.gridTab->Activate(shown);
        return;
    }
    if (tab.summary) {
        tab.summary->Activate(shown);
        return;
    }
    const QString what = tab.sheet->caption();
    if (shown) {
        for (kit::DataSet* ds : tab.sets)
            OpenList(ds, what);
        return;
    }
    // What was typed is saved before the data sets close; an error of that
    // post is shown and the tab keeps its data.
    if (tab.recordSource)
        if (kit::DataSet* record = tab.recordSource->dataSet(); record->isActive() && record->isEditing())
            record->post();
    for (kit::DataSet* ds : tab.sets)
        CloseList(ds, what);
}

// The page controls run the current sub-tab's handlers right after the
// parent tab's (and before them when it is hidden) whenever a parent tab is
// switched to or away from: the parent tabs do only their own part.
void TJobForm::TabSheetMaterialShow() { }
void TJobForm::TabSheetMaterialHide() { }

// --- show all ------------------------------------------------------------------------------------------
