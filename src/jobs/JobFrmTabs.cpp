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

namespace {

// The record panels' background (a very light blue, 16776176 as a colour value).
const QColor RecordPanelColour(0xF0, 0xFA, 0xFF);
const QColor MoneyGreen(192, 220, 192);

QVBoxLayout* bareColumn(QWidget* w)
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

} // namespace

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
}

// --- pages --------------------------------------------------------------------------------------------

void TJobForm::CreatePages()
{
    auto page = [](kit::PageControl* pc, const char* name) {
        return pc->addPage(QLatin1String(name), QLatin1String(name));
    };
    TabSheetWork = page(FormPanel, "TabSheetWork");
    TabSheetMaterial = page(FormPanel, "TabSheetMaterial");
    TabSheetProblems = page(FormPanel, "TabSheetProblems");
    TabSheetPersonal = page(FormPanel, "TabSheetPersonal");
    TabSheetIncom = page(FormPanel, "TabSheetIncom");

    PanelMaterial = new QWidget(TabSheetMaterial);
    PanelMaterial->setObjectName(QStringLiteral("PanelMaterial"));
    bareColumn(TabSheetMaterial)->addWidget(PanelMaterial);
    PageControlMaterial = new kit::PageControl(PanelMaterial);
    PageControlMaterial->setObjectName(QStringLiteral("PageControlMaterial"));
    bareColumn(PanelMaterial)->addWidget(PageControlMaterial);
    TabSheetSupply = page(PageControlMaterial, "TabSheetSupply");
    TabSheetRasMat = page(PageControlMaterial, "TabSheetRasMat");
    TabSheetMatNavar = page(PageControlMaterial, "TabSheetMatNavar");
    TabSheetMatRest = page(PageControlMaterial, "TabSheetMatRest");

    // The people list beside the personnel's page control.
    m_people = new TPeopleList(*this, TabSheetPersonal, this);
    PageControlPersonal = new kit::PageControl(m_people->pagesPanel());
    PageControlPersonal->setObjectName(QStringLiteral("PageControlPersonal"));
    bareColumn(m_people->pagesPanel())->addWidget(PageControlPersonal);
    TabSheetPersonalWork = page(PageControlPersonal, "TabSheetPersonalWork");
    TabSheetPersonalPay = page(PageControlPersonal, "TabSheetPersonalPay");
    TabSheetTabel = page(PageControlPersonal, "TabSheetTabel");

    // The inner page controls: flat tabs, every caption in full.
    for (kit::PageControl* pc : {FormPanel, PageControlMaterial, PageControlPersonal}) {
        pc->tabBar()->setElideMode(Qt::ElideNone);
        pc->tabBar()->setExpanding(false);
    }
    for (kit::PageControl* pc : {PageControlMaterial, PageControlPersonal})
        pc->tabBar()->setDocumentMode(true);

    // Leaving a tab saves its record first; a record that cannot be saved
    // keeps the user on it with what was typed.
    for (kit::PageControl* pc : {FormPanel, PageControlMaterial, PageControlPersonal})
        pc->onChanging = [this](kit::TabSheet*) { return PostShownRecord(); };
}

TJobForm::RecordTab TJobForm::NewRecordTab(QWidget* sheet, const QString& boxName,
                                           const QString& gridPanelName, const QString& formName)
{
    RecordTab t;
    t.box = new QWidget(sheet);
    t.box->setObjectName(boxName);
    bareColumn(sheet)->addWidget(t.box);
    t.splitter = new QSplitter(Qt::Vertical, t.box);
    t.splitter->setObjectName(boxName + QStringLiteral("Splitter"));
    t.splitter->setChildrenCollapsible(false);
    bareColumn(t.box)->addWidget(t.splitter);

    t.gridPanel = new QWidget(t.splitter);
    t.gridPanel->setObjectName(gridPanelName);
    bareColumn(t.gridPanel);
    t.splitter->addWidget(t.gridPanel);
    if (!formName.isEmpty()) {
        t.form = new QScrollArea(t.splitter);
        t.form->setObjectName(formName);
        t.form->setWidgetResizable(true);
        t.form->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setObjectName(formName + QStringLiteral("Content"));
        content->setAutoFillBackground(true);
        QPalette pal = content->palette();
        pal.setColor(QPalette::Window, RecordPanelColour);
        content->setPalette(pal);
        t.form->setWidget(content);
        t.splitter->addWidget(t.form);
        // The grid panel keeps its height (the stored one); the record panel
        // takes what the window gains or loses.
        t.splitter->setStretchFactor(0, 0);
        t.splitter->setStretchFactor(1, 1);
        t.splitter->setSizes({320, 280});
    }
    return t;
}

TZundDBGrid* TJobForm::NewGrid(QWidget* panel, const QString& name, kit::DataSource* source, bool filterRow,
                               bool multiSelect)
{
    auto* g = new TZundDBGrid(panel);
    g->setObjectName(name);
    g->setDataSource(source);
    g->setReadOnly(true);
    g->setMultiSelect(multiSelect);
    g->setRowSelect(true);
    g->setIndicatorVisible(true);
    g->setFilterRowVisible(filterRow);
    panel->layout()->addWidget(g);
    return g;
}

QWidget* TJobForm::NewPathStrip(QWidget* gridPanel, const QString& name, const QString& editName,
                                QLineEdit*& edit, const QString& boxName, QCheckBox*& box)
{
    auto* strip = new QWidget(gridPanel);
    strip->setObjectName(name);
    auto* l = new QHBoxLayout(strip);
    l->setContentsMargins(4, 3, 4, 3);
    l->setSpacing(8);
    auto* path = new kit::DbEdit(srcObjectTree, QStringLiteral("Path"), strip);
    path->setObjectName(editName);
    path->setReadOnly(true);
    path->setFrame(false);
    path->setFocusPolicy(Qt::ClickFocus);
    path->setAutoFillBackground(true);
    QPalette pal = path->palette();
    pal.setColor(QPalette::Base, MoneyGreen);
    path->setPalette(pal);
    l->addWidget(path, 1);
    edit = path;
    box = new QCheckBox(strip);
    box->setObjectName(boxName);
    l->addWidget(box);
    gridPanel->layout()->addWidget(strip);
    return strip;
}

QLabel* TJobForm::NewLabel(QWidget* panel, const QString& name, int left, int top)
{
    auto* l = new QLabel(panel);
    l->setObjectName(name);
    l->move(left, top);
    return l;
}

void TJobForm::Place(QWidget* editor, const QString& name, int left, int top, int width, int height)
{
    editor->setObjectName(name);
    editor->setGeometry(left, top, width, height > 0 ? height : 24);
}

void TJobForm::CreateWorksTab()
{
    m_works = new TWorksTab(*this, TabSheetWork, this);
    m_tabs << m_works;
    // The rows selected in its grid are what "copy to the object" copies.
    connect(m_works, &TRecordTab::copyStatementChanged, this,
            [this](const QString& sql) { PendingCopySql = sql; });
}

void TJobForm::CreateMaterialTabs()
{
    auto* supply = new TSupplyTab(*this, TabSheetSupply, this);
    // The supplies selected in its grid are what "copy to the object" issues.
    connect(supply, &TRecordTab::copyStatementChanged, this,
            [this](const QString& sql) { PendingCopySql = sql; });
    m_tabs << supply << new TConsumptionTab(*this, TabSheetRasMat, this);
    m_gridTabs << new TProfitTab(*this, TabSheetMatNavar, this)
               << new TMaterialBalanceTab(*this, TabSheetMatRest, this);
}

void TJobForm::CreateDefectsTab()
{
    m_tabs << new TDefectsTab(*this, TabSheetProblems, this);
}

void TJobForm::CreatePersonalTabs()
{
    // The people list tells the three sub-tabs the person chosen and the filter asked.
    m_tabs << new TWorkByPersonTab(*this, TabSheetPersonalWork, *m_people, this);
    m_tabs << new TPayTab(*this, TabSheetPersonalPay, *m_people, this);
    m_timesheet = new TTimesheetTab(*this, TabSheetTabel, *m_people, this);
}

void TJobForm::CreateIncomTab()
{
    m_tabs << new TIncomeTab(*this, TabSheetIncom, this);
}

// --- activation --------------------------------------------------------------------------------------

void TJobForm::BindTabHandlers()
{
    const std::pair<kit::TabSheet*, std::pair<void (TJobForm::*)(), void (TJobForm::*)()>> handlers[] = {
        {TabSheetMaterial, {&TJobForm::TabSheetMaterialShow, &TJobForm::TabSheetMaterialHide}},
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
    TabSheetTabel->onShow = kit::bound(m_timesheet, [this] {
        ActivateTab(TabOf(TabSheetTabel), true);
        m_timesheet->Shown();
    });
    TabSheetTabel->onHide = kit::bound(m_timesheet, [this] { ActivateTab(TabOf(TabSheetTabel), false); });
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
    } else if (sheet == TabSheetTabel && m_timesheet) {
        t.view = m_timesheet->view();
        t.sets = m_timesheet->lists();
    }
    return t;
}

kit::TabSheet* TJobForm::ShownLeafTab() const
{
    kit::TabSheet* page = FormPanel->activePage();
    if (page == TabSheetMaterial)
        return PageControlMaterial->activePage();
    if (page == TabSheetPersonal)
        return PageControlPersonal->activePage();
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

void TJobForm::ShowAll(QCheckBox* box, kit::DataSet* view, TZundDBGrid* grid, const QString& allSql,
                       const QString& ownSql, const QString& indexField)
{
    ApplyShowAll(box->isChecked(), view, grid, srcObjectTree, allSql, ownSql, indexField);
}
