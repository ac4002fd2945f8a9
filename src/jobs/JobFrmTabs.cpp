// The job window's tabs: the tree's tool panel, the pages and the record
// tabs' widgets, what showing and hiding a tab does, and the show-all boxes.

#include "jobs/JobFrm.h"

#include "access/Rights.h"
#include "access/ZundADODataSet.h"
#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "jobs/ObjectTreePanel.h"
#include "jobs/RecordTable.h"
#include "jobs/SummaryTab.h"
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
    auto* split = new QSplitter(Qt::Horizontal, TabSheetPersonal);
    split->setObjectName(QStringLiteral("PanelPersonal"));
    split->setChildrenCollapsible(false);
    PanelPersonal = split;
    bareColumn(TabSheetPersonal)->addWidget(PanelPersonal);
    PanelGridPersonal = new QWidget(split);
    PanelGridPersonal->setObjectName(QStringLiteral("PanelGridPersonal"));
    bareColumn(PanelGridPersonal);
    PanelTabPersonal = new QWidget(split);
    PanelTabPersonal->setObjectName(QStringLiteral("PanelTabPersonal"));
    split->addWidget(PanelGridPersonal);
    split->addWidget(PanelTabPersonal);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 700});
    PageControlPersonal = new kit::PageControl(PanelTabPersonal);
    PageControlPersonal->setObjectName(QStringLiteral("PageControlPersonal"));
    bareColumn(PanelTabPersonal)->addWidget(PageControlPersonal);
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
    RecordTab s = NewRecordTab(TabSheetSupply, QStringLiteral("ScrollBoxSupply"),
                               QStringLiteral("PanelSupplyView"), QStringLiteral("ScrollBoxSupplyForm"));
    ScrollBoxSupply = s.box;
    PanelSupplyView = s.gridPanel;
    ScrollBoxSupplyForm = s.form;
    GridSupply = NewGrid(PanelSupplyView, QStringLiteral("GridSupply"), srcSupplyView, true);
    CreateSupplyPanel(ScrollBoxSupplyForm->widget());

    RecordTab r = NewRecordTab(TabSheetRasMat, QStringLiteral("ScrollBoxRasMat"),
                               QStringLiteral("PanelRasMatView"), QStringLiteral("ScrollBoxRasMatForm"));
    ScrollBoxRasMat = r.box;
    PanelRasMatView = r.gridPanel;
    ScrollBoxRasMatForm = r.form;
    PanelRasMatTop =
        NewPathStrip(PanelRasMatView, QStringLiteral("PanelRasMatTop"), QStringLiteral("editWorkNameRasMat"),
                     editWorkNameRasMat, QStringLiteral("cbShowAllRasMat"), cbShowAllRasMat);
    gridRasMatView = NewGrid(PanelRasMatView, QStringLiteral("gridRasMatView"), srcRasMatView, false);
    CreateRasMatPanel(ScrollBoxRasMatForm->widget());
    connect(cbShowAllRasMat, &QCheckBox::clicked, this,
            [this] { kit::runGuarded([this] { cbShowAllRasMatClick(); }); });

    RecordTab p = NewRecordTab(TabSheetMatNavar, QStringLiteral("ScrollBoxMatNavar"),
                               QStringLiteral("Panel6"), QString());
    ScrollBoxMatNavar = p.box;
    Panel6 = p.gridPanel;
    GridPivotRasMat = NewGrid(Panel6, QStringLiteral("GridPivotRasMat"), srcPivotRasMat, true);
    // The three profit sums stand under one heading; the footer sums them.
    for (const char* f : {"Title", "Mat", "Unit", "SupplyPrice", "RasMatPrice", "Navar", "Amount", "Profit",
                          "Name_Currency", "SummaDoll", "SummaEuro", "SummaUE", "Commited"})
        GridPivotRasMat->addColumn(QLatin1String(f));
    for (const char* f : {"SummaDoll", "SummaEuro", "SummaUE"})
        GridPivotRasMat->columnByField(QLatin1String(f))->setFooterKind(kit::FooterKind::Sum);
    GridPivotRasMat->columnByField(QStringLiteral("Name_Currency"))->setFooterKind(kit::FooterKind::Text);
    GridPivotRasMat->setFooterVisible(true);
    {
        QPalette pal = GridPivotRasMat->footer()->palette();
        pal.setColor(QPalette::Button, MoneyGreen);
        pal.setColor(QPalette::ButtonText, Qt::black);
        GridPivotRasMat->footer()->setPalette(pal);
    }

    PanelMatRest = new QWidget(TabSheetMatRest);
    PanelMatRest->setObjectName(QStringLiteral("PanelMatRest"));
    bareColumn(TabSheetMatRest)->addWidget(PanelMatRest);
    bareColumn(PanelMatRest);
    GridMatRest = NewGrid(PanelMatRest, QStringLiteral("GridMatRest"), srcMatRest, true);
    CreateMatPivotColumns();
}

void TJobForm::CreateDefectsTab()
{
    RecordTab t = NewRecordTab(TabSheetProblems, QStringLiteral("ScrollBoxProblems"),
                               QStringLiteral("Panel1"), QStringLiteral("ScrollBoxProblemForm"));
    ScrollBoxProblems = t.box;
    Panel1 = t.gridPanel;
    ScrollBoxProblemForm = t.form;
    PanelDefectTop =
        NewPathStrip(Panel1, QStringLiteral("PanelDefectTop"), QStringLiteral("editWorkNameDefect"),
                     editWorkNameDefect, QStringLiteral("cbShowAllDefect"), cbShowAllDefect);
    gridDefectView = NewGrid(Panel1, QStringLiteral("gridDefectView"), srcDefectView, false);
    CreateDefectPanel(ScrollBoxProblemForm);
    connect(cbShowAllDefect, &QCheckBox::clicked, this,
            [this] { kit::runGuarded([this] { cbShowAllDefectClick(); }); });
}

void TJobForm::CreatePersonalTabs()
{
    GridPersonal = NewGrid(PanelGridPersonal, QStringLiteral("GridPersonal"), srcPersonals, true, false);

    RecordTab w = NewRecordTab(TabSheetPersonalWork, QStringLiteral("ScrollBoxPersonalWork"),
                               QStringLiteral("Panel4"), QStringLiteral("ScrollBoxPersonalWorkForm"));
    ScrollBoxPersonalWork = w.box;
    Panel4 = w.gridPanel;
    ScrollBoxPersonalWorkForm = w.form;
    gridWorkPerson = NewGrid(Panel4, QStringLiteral("gridWorkPerson"), srcWorkPersonView, true);

    RecordTab p = NewRecordTab(TabSheetPersonalPay, QStringLiteral("ScrollBoxPersonalPay"),
                               QStringLiteral("Panel7"), QStringLiteral("ScrollBoxPersonalPayForm"));
    ScrollBoxPersonalPay = p.box;
    Panel7 = p.gridPanel;
    ScrollBoxPersonalPayForm = p.form;
    gridPersonPay = NewGrid(Panel7, QStringLiteral("gridPersonPay"), srcPayView, true);

    RecordTab t = NewRecordTab(TabSheetTabel, QStringLiteral("ScrollBoxTabel"), QStringLiteral("Panel8"),
                               QStringLiteral("ScrollBoxTabelForm"));
    ScrollBoxTabel = t.box;
    Panel8 = t.gridPanel;
    ScrollBoxTabelForm = t.form;
    editTabelDate = new kit::DbDateEdit(Panel8);
    editTabelDate->setObjectName(QStringLiteral("editTabelDate"));
    editTabelDate->setDateOnly(true);
    editTabelDate->setMaximumWidth(160);
    Panel8->layout()->addWidget(editTabelDate);
    gridTabel = NewGrid(Panel8, QStringLiteral("gridTabel"), srcTabelView, true);
    CreatePersonnelPanels();
}

void TJobForm::CreateIncomTab()
{
    RecordTab t = NewRecordTab(TabSheetIncom, QStringLiteral("ScrollBoxIncom"), QStringLiteral("Panel9"),
                               QStringLiteral("ScrollBoxIncomForm"));
    ScrollBoxIncom = t.box;
    Panel9 = t.gridPanel;
    ScrollBoxIncomForm = t.form;
    PanelIncomTop = NewPathStrip(Panel9, QStringLiteral("PanelIncomTop"), QStringLiteral("editWorkNameIncom"),
                                 editWorkNameIncom, QStringLiteral("cbShowAllIncom"), cbShowAllIncom);
    gridIncomView = NewGrid(Panel9, QStringLiteral("gridIncomView"), srcIncomView, false);
    CreateIncomPanel(ScrollBoxIncomForm);
    connect(cbShowAllIncom, &QCheckBox::clicked, this,
            [this] { kit::runGuarded([this] { cbShowAllIncomClick(); }); });
}

void TJobForm::CreateRecordTables()
{
    auto make = [this](kit::DataSet* record, kit::DataSet* view, kit::DataSource* viewSource,
                       const char* table, const char* key, QScrollArea* panel, kit::DataGrid* grid) {
        TRecordTable::Parts p;
        p.record = record;
        p.view = view;
        p.viewSource = viewSource;
        p.table = QLatin1String(table);
        p.keyField = QLatin1String(key);
        p.panel = panel;
        p.grid = grid;
        auto* t = new TRecordTable(p);
        QPointer<TJobForm> self(this);
        t->hasRight = [self](const QString& letter) { return self && self->HasRight(letter); };
        return t;
    };
    SupplyTable =
        make(dsSupply, dsSupplyView, srcSupplyView, "Supply", "ID_Supply", ScrollBoxSupplyForm, GridSupply);
    RasMatTable = make(dsRasMat, dsRasMatView, srcRasMatView, "RasMat", "ID_RasMat", ScrollBoxRasMatForm,
                       gridRasMatView);
    DefectTable = make(dsDefect, dsDefectView, srcDefectView, "Defects", "ID_Defect", ScrollBoxProblemForm,
                       gridDefectView);
    WorkPersonTable = make(dsWorkPerson, dsWorkPersonView, srcWorkPersonView, "WorkPerson", "ID_WorkPerson",
                           ScrollBoxPersonalWorkForm, gridWorkPerson);
    PayTable = make(dsPay, dsPayView, srcPayView, "Pays", "ID_Pay", ScrollBoxPersonalPayForm, gridPersonPay);
    IncomTable =
        make(dsIncom, dsIncomView, srcIncomView, "Incom", "ID_Incom", ScrollBoxIncomForm, gridIncomView);

    BindPersonnelTables();
    BindDefectIncomTables();
    BindMaterialTables();
}

// --- activation --------------------------------------------------------------------------------------

void TJobForm::BindTabHandlers()
{
    const std::pair<kit::TabSheet*, std::pair<void (TJobForm::*)(), void (TJobForm::*)()>> handlers[] = {
        {TabSheetMaterial, {&TJobForm::TabSheetMaterialShow, &TJobForm::TabSheetMaterialHide}},
        {TabSheetSupply, {&TJobForm::TabSheetSupplyShow, &TJobForm::TabSheetSupplyHide}},
        {TabSheetRasMat, {&TJobForm::TabSheetRasMatShow, &TJobForm::TabSheetRasMatHide}},
        {TabSheetMatNavar, {&TJobForm::TabSheetMatNavarShow, &TJobForm::TabSheetMatNavarHide}},
        {TabSheetMatRest, {&TJobForm::TabSheetMatRestShow, &TJobForm::TabSheetMatRestHide}},
        {TabSheetProblems, {&TJobForm::TabSheetProblemsShow, &TJobForm::TabSheetProblemsHide}},
        {TabSheetPersonal, {&TJobForm::TabSheetPersonalShow, &TJobForm::TabSheetPersonalHide}},
        {TabSheetPersonalWork, {&TJobForm::TabSheetPersonalWorkShow, &TJobForm::TabSheetPersonalWorkHide}},
        {TabSheetPersonalPay, {&TJobForm::TabSheetPersonalPayShow, &TJobForm::TabSheetPersonalPayHide}},
        {TabSheetTabel, {&TJobForm::TabSheetTabelShow, &TJobForm::TabSheetTabelHide}},
        {TabSheetIncom, {&TJobForm::TabSheetIncomShow, &TJobForm::TabSheetIncomHide}},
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
    } else if (sheet == TabSheetSupply) {
        t.view = dsSupplyView;
        t.recordSource = srcSupply;
        t.same = SupplyDup;
        t.sets = {dsSupplyView, dsSupply};
    } else if (sheet == TabSheetRasMat) {
        t.view = dsRasMatView;
        t.recordSource = srcRasMat;
        t.sets = {dsSupplyView2, dsRasMatView, dsRasMat};
    } else if (sheet == TabSheetMatNavar) {
        t.view = dsPivotRasMat;
        t.sets = {dsPivotRasMat};
    } else if (sheet == TabSheetMatRest) {
        t.view = dsMatRest;
        t.sets = {dsMatRest};
    } else if (sheet == TabSheetProblems) {
        t.view = dsDefectView;
        t.recordSource = srcDefect;
        t.sets = {dsDefectView, dsDefect};
    } else if (sheet == TabSheetPersonalWork) {
        t.view = dsWorkPersonView;
        t.recordSource = srcWorkPerson;
        t.same = PersonWorkDup;
        t.sets = {dsWorkPersonView, dsWorkPerson};
    } else if (sheet == TabSheetPersonalPay) {
        t.view = dsPayView;
        t.recordSource = srcPay;
        t.sets = {dsPayView, dsPay};
    } else if (sheet == TabSheetTabel) {
        t.view = dsTabelView;
        t.sets = {dsTabelView, dsTabel};
    } else if (sheet == TabSheetIncom) {
        t.view = dsIncomView;
        t.recordSource = srcIncom;
        t.sets = {dsIncomView, dsIncom};
    }
    return t;
}

TRecordTable* TJobForm::RecordTableOf(kit::TabSheet* sheet) const
{
    const TabData t = TabOf(sheet);
    for (TRecordTable* r : RecordTables())
        if (t.recordSource && r->record() == t.recordSource->dataSet())
            return r;
    return nullptr;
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
    TRecordTable* t = RecordTableOf(ShownLeafTab());
    return !t || kit::runGuarded([t] { t->PostPending(); });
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

void TJobForm::TabSheetSupplyShow()
{
    ActivateTab(TabOf(TabSheetSupply), true);
}
void TJobForm::TabSheetSupplyHide()
{
    ActivateTab(TabOf(TabSheetSupply), false);
}
void TJobForm::TabSheetRasMatShow()
{
    ActivateTab(TabOf(TabSheetRasMat), true);
}
void TJobForm::TabSheetRasMatHide()
{
    ActivateTab(TabOf(TabSheetRasMat), false);
}
void TJobForm::TabSheetMatNavarShow()
{
    ActivateTab(TabOf(TabSheetMatNavar), true);
}
void TJobForm::TabSheetMatNavarHide()
{
    ActivateTab(TabOf(TabSheetMatNavar), false);
}
void TJobForm::TabSheetMatRestShow()
{
    ActivateTab(TabOf(TabSheetMatRest), true);
}
void TJobForm::TabSheetMatRestHide()
{
    ActivateTab(TabOf(TabSheetMatRest), false);
}
void TJobForm::TabSheetProblemsShow()
{
    ActivateTab(TabOf(TabSheetProblems), true);
}
void TJobForm::TabSheetProblemsHide()
{
    ActivateTab(TabOf(TabSheetProblems), false);
}
void TJobForm::TabSheetPersonalWorkShow()
{
    ActivateTab(TabOf(TabSheetPersonalWork), true);
}
void TJobForm::TabSheetPersonalWorkHide()
{
    ActivateTab(TabOf(TabSheetPersonalWork), false);
}
void TJobForm::TabSheetPersonalPayShow()
{
    ActivateTab(TabOf(TabSheetPersonalPay), true);
}
void TJobForm::TabSheetPersonalPayHide()
{
    ActivateTab(TabOf(TabSheetPersonalPay), false);
}
void TJobForm::TabSheetIncomShow()
{
    ActivateTab(TabOf(TabSheetIncom), true);
}
void TJobForm::TabSheetIncomHide()
{
    ActivateTab(TabOf(TabSheetIncom), false);
}

void TJobForm::TabSheetTabelShow()
{
    ActivateTab(TabOf(TabSheetTabel), true);
    if (TabSheetTabel->isShowing() && dsTabelView->isActive()) {
        gridTabel->setFocus(Qt::OtherFocusReason);
        if (kit::GridColumn* today =
                gridTabel->columnByField(QStringLiteral("ext%1").arg(QDate::currentDate().day())))
            gridTabel->setCurrentColumn(today);
    }
    TabelShown();
}
void TJobForm::TabSheetTabelHide()
{
    ActivateTab(TabOf(TabSheetTabel), false);
}

// The page controls run the current sub-tab's handlers right after the
// parent tab's (and before them when it is hidden) whenever a parent tab is
// switched to or away from: the parent tabs do only their own part.
void TJobForm::TabSheetMaterialShow() { }
void TJobForm::TabSheetMaterialHide() { }

void TJobForm::TabSheetPersonalShow()
{
    OpenList(dsPersonal, TabSheetPersonal->caption());
}
void TJobForm::TabSheetPersonalHide()
{
    CloseList(dsPersonal, TabSheetPersonal->caption());
}

// --- show all ------------------------------------------------------------------------------------------

void TJobForm::ShowAll(QCheckBox* box, kit::DataSet* view, TZundDBGrid* grid, const QString& allSql,
                       const QString& ownSql, const QString& indexField)
{
    ApplyShowAll(box->isChecked(), view, grid, srcObjectTree, allSql, ownSql, indexField);
}

namespace {
QString allRows(const char* view)
{
    return QStringLiteral("select * from %1 where").arg(QLatin1String(view)) + QLatin1Char('\r') +
        QStringLiteral("1=1") + QLatin1Char('\r') + QLatin1Char(';');
}
} // namespace

void TJobForm::cbShowAllRasMatClick()
{
    const QString own = QStringLiteral("select * from RasMatView where ID_Object = :ID and") +
        QLatin1Char('\r') + QStringLiteral("1=1") + QLatin1Char('\r') + QLatin1Char(';');
    ShowAll(cbShowAllRasMat, dsRasMatView, gridRasMatView, allRows("RasMatView"), own, QString());
}

void TJobForm::cbShowAllDefectClick()
{
    ShowAll(cbShowAllDefect, dsDefectView, gridDefectView, allRows("DefectView"), allRows("DefectView"),
            QStringLiteral("ID_Object"));
}

void TJobForm::cbShowAllIncomClick()
{
    ShowAll(cbShowAllIncom, dsIncomView, gridIncomView, allRows("IncomView"), allRows("IncomView"),
            QStringLiteral("IObject"));
}
