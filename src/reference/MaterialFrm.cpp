// The reference tables window: the frame around the tabs (the navigation
// tree, the pages, the shared buttons, the table view), resizing and closing.

#include "reference/MaterialFrm.h"

#include "access/Rights.h"
#include "framework/BaseGrid.h"
#include "framework/msDBTreeView.h"
#include "reference/CatalogueTab.h"
#include "reference/MaterialsTab.h"
#include "reference/NavigationPictures.h"
#include "reference/PersonsTab.h"
#include "reference/RecordListPanel.h"
#include "reference/ReferenceSupport.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/PropStorage.h>
#include <kit/ui/Application.h>
#include <kit/ui/CompactTabs.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <numeric>

namespace {

// The catalogues, in page order after the materials.
const TCatalogueTab::Design ConstructDesign {
    "dsConstruct",  "srcConstruct",           "ZundDBGrid1", "Construct", "Name_Construct",
    "ID_Construct", "TNS_MATERIAL_CONSTRUCT", true,          false};
const TCatalogueTab::Design MakerDesign {"dsMaker",    "srcMaker", "ZundDBGrid3",        "Makers",
                                         "Name_Maker", "ID_Maker", "TNS_MATERIAL_MAKER", true,
                                         false};
const TCatalogueTab::Design MatNameDesign {"dsMatName",    "srcMatName", "ZundDBGrid4",          "MatName",
                                           "Name_MatName", "ID_MatName", "TNS_MATERIAL_MATNAME", true,
                                           false};
const TCatalogueTab::Design SupplyStateDesign {
    "dsSupplyState", "srcSupplyState",   "ZundDBGrid5", "SupplyState", "Name_State",
    "ID_State",      "TNS_RASMAT_STATE", true,          false};
const TCatalogueTab::Design PersonStatusDesign {"dsPersonStatus",
                                                "srcPersonStatus",
                                                "ZundDBGrid6",
                                                "PersonStatus",
                                                "Name_PersonStatus",
                                                "ID_PersonStatus",
                                                "TNS_STATUS",
                                                false,
                                                true};

// The pages: object name, rights target, caption.
struct PageDesign {
    const char* name;
    int tag;
    const char* captionKey;
};
const PageDesign Pages[] = {{"TabSheet1", 21, "TNS_MATERIALS"},
                            {"TabSheetConstruct", 22, "TNS_CONSTRUCTS"},
                            {"TabSheetMaker", 23, "TNS_MAKERS"},
                            {"TabSheetMatName", 24, "TNS_MATNAMES"},
                            {"TabSheetSupplyState", 25, "TNS_RASMATSTATES"},
                            {"TabSheetPerson", 26, "TNS_PERSONAL"},
                            {"TabSheetPersonStatus", 27, "TNS_STATUS"}};

} // namespace

TMaterialForm::TMaterialForm(QWidget* parent)
    : TBaseForm(parent)
{
    setObjectName(QStringLiteral("MaterialForm"));
    CreatePages();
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
    LayOutRecordPanels();
    FormCreate();
}

TMaterialForm::~TMaterialForm()
{
    // The tabs and their callbacks end with this part of the window.
    m_closing = true;
    // The base part stores the layout after this body: the lists' chosen
    // heights, not the ones a low window gave them.
    ShowChosenHeights();
    if (MaterialForm == this)
        MaterialForm = nullptr;
}

// --- creation -------------------------------------------------------------------------

void TMaterialForm::CreatePages()
{
    // In page order: other windows select pages by index.
    QList<kit::TabSheet*> sheets {TabSheet1};
    for (const PageDesign& p : Pages)
        if (p.name != std::string_view("TabSheet1"))
            sheets << FormPanel->addPage(QLatin1String(p.name), QLatin1String(p.name));
    m_constructs = std::make_unique<TCatalogueTab>(*this, sheets[PageConstruct], ConstructDesign, TabSheet1);
    m_makers = std::make_unique<TCatalogueTab>(*this, sheets[PageMaker], MakerDesign, TabSheet1);
    m_materialNames = std::make_unique<TCatalogueTab>(*this, sheets[PageMatName], MatNameDesign, TabSheet1);
    m_supplyStates =
        std::make_unique<TCatalogueTab>(*this, sheets[PageSupplyState], SupplyStateDesign, nullptr);
    m_personStatuses =
        std::make_unique<TCatalogueTab>(*this, sheets[PagePersonStatus], PersonStatusDesign, nullptr);
    m_materials =
        std::make_unique<TMaterialsTab>(*this, m_constructs.get(), m_makers.get(), m_materialNames.get());
    m_persons = std::make_unique<TPersonsTab>(*this, sheets[PagePerson], m_personStatuses.get());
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

    dsMain = m_materials->rows();
    TBaseForm::FormCreate();

    BindCheckAccess();

    const QString caption = TranslateKey(QStringLiteral("TNS_SPRAV"));
    setWindowTitle(caption);
    GroupBox2->setTitle(caption);
    FillNavigationTree();
    TranslateTexts();

    for (int i = 0; i < int(std::size(Pages)); ++i)
        FormPanel->page(i)->setTag(Pages[i].tag);

    BindTabHandlers();
    // The window opens on the person statuses tab.
    kit::TabSheet* statuses = m_personStatuses->sheet();
    if (FormPanel->activePage() == statuses)
        m_personStatuses->Show(true);
    else
        FormPanel->setActivePage(statuses);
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
    for (const PageDesign& p : Pages) {
        TNodeData page;
        page.NodeType = 1;
        page.OwnerID = -1;
        ComplectTree->AddItem(nullptr, TranslateKey(QLatin1String(p.captionKey)), page, picture++);
    }
    ComplectTree->setUpdatesEnabled(true);
    connect(ComplectTree, &QAbstractItemView::clicked, &m_frameContext, [this] { ShowTreeEntry(); });
    connect(ComplectTree, &QAbstractItemView::activated, &m_frameContext, [this] { ShowTreeEntry(); });
    // The arrow keys move the current entry: the page follows it at once.
    connect(ComplectTree->selectionModel(), &QItemSelectionModel::currentChanged, &m_frameContext, [this] {
        if (!m_syncingTree)
            ShowTreeEntry();
    });
    connect(FormPanel, &kit::PageControl::activePageChanged, &m_frameContext, [this] { SyncTreeWithTab(); });
}

void TMaterialForm::TranslateTexts()
{
    m_materials->TranslateTexts();
    for (TCatalogueTab* tab : {m_constructs.get(), m_makers.get(), m_materialNames.get(),
                               m_supplyStates.get(), m_personStatuses.get()})
        tab->TranslateTexts();
    m_persons->TranslateTexts();
    for (int i = 0; i < int(std::size(Pages)); ++i)
        FormPanel->page(i)->setCaption(TranslateKey(QLatin1String(Pages[i].captionKey)));
}

void TMaterialForm::BindTabHandlers()
{
    // Each tab's callbacks end with the tab.
    auto bind = [](kit::TabSheet* sheet, auto* tab) {
        sheet->onShow = kit::bound(tab, [tab] { tab->Show(true); });
        sheet->onHide = kit::bound(tab, [tab] { tab->Show(false); });
    };
    bind(TabSheet1, m_materials.get());
    for (TCatalogueTab* tab : {m_constructs.get(), m_makers.get(), m_materialNames.get(),
                               m_supplyStates.get(), m_personStatuses.get()})
        bind(tab->sheet(), tab);
    bind(FormPanel->page(PagePerson), m_persons.get());
}

void TMaterialForm::ShowTabButtons(kit::TabSheet* sheet, kit::DataSource* main, QAction* insertAction,
                                   kit::DataSource* insertSource, bool same, kit::DataSource* deleteSource)
{
    QList<QToolButton*> shown {btnFirst, btnPrior, btnNext, btnLast, btnInsert, btnDelete};
    if (same)
        shown << btnSame;
    ShowTab(sheet, main->dataSet(), GetRights(sheet->tag()), shown, insertSource, deleteSource);
    btnInsert->setDefaultAction(insertAction);
}

bool TMaterialForm::Closing() const
{
    return m_closing;
}

// --- navigation tree, table view, fields --------------------------------------------------

bool TMaterialForm::ShowRecord(Page page, const QVariant& key)
{
    const int index = int(page);
    kit::TabSheet* sheet = FormPanel->page(index);
    if (!sheet || index < 0 || index >= int(std::size(Pages)))
        return false;
    if (FormPanel->activePage() != sheet)
        FormPanel->setActivePage(sheet);
    switch (page) {
    case PageMaterials:
        return m_materials->ShowRecord(key);
    case PageConstruct:
        return m_constructs->ShowRecord(key);
    case PageMaker:
        return m_makers->ShowRecord(key);
    case PageMatName:
        return m_materialNames->ShowRecord(key);
    case PageSupplyState:
        return m_supplyStates->ShowRecord(key);
    case PagePerson:
        return m_persons->ShowRecord(key);
    case PagePersonStatus:
        return m_personStatuses->ShowRecord(key);
    }
    return false;
}

void TMaterialForm::ShowTreeEntry()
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
    // While the tree is already being moved from here, a nested call has nothing to add.
    if (!sheet || m_syncingTree)
        return;
    for (int i = 0; i < ComplectTree->TopCount(); ++i) {
        TmsTreeNode* node = ComplectTree->TopItem(i);
        if (node->Text() != sheet->caption())
            continue;
        if (ComplectTree->Selected() != node) {
            // SetSelected changes the current entry, and without the flag that would call
            // ComplectTreeClick and ask for a page in the middle of a page change.
            m_syncingTree = true;
            ComplectTree->SetSelected(node);
            m_syncingTree = false;
        }
        return;
    }
}

void TMaterialForm::SwapExecute()
{
    // The base grid lists the materials: it is shown on their tab, so the
    // toggle never leaves a catalogue's page with nothing new on it.
    if (GridPanel->isHidden() && FormPanel->activePage() != TabSheet1)
        FormPanel->setActivePage(TabSheet1);
    TBaseForm::SwapExecute();
    if (!GridPanel->isHidden()) {
        srcMain->setDataSet(m_materials->rows());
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
    QWidget* editor = m_materials->EditorOf(FieldName);
    if (!editor)
        return;
    if (FormPanel->activePage() != TabSheet1)
        FormPanel->setActivePage(TabSheet1);
    editor->setFocus(Qt::OtherFocusReason);
}

void TMaterialForm::RefreshLookups()
{
    m_materials->RefreshRecord();
}

// --- resizing ---------------------------------------------------------------------------

void TMaterialForm::FitEditors()
{
    m_materials->FitEditors();
    m_persons->FitEditors();
}

void TMaterialForm::LayOutRecordPanels()
{
    m_materials->LayOutRecordPanel();
    m_persons->LayOutRecordPanel();
}

void TMaterialForm::ShowChosenHeights()
{
    m_materials->listPanel()->ShowChosenHeight();
    m_persons->listPanel()->ShowChosenHeight();
}

void TMaterialForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm::resizeEvent(event);
    FitEditors();
}

void TMaterialForm::changeEvent(QEvent* event)
{
    TBaseForm::changeEvent(event);
    // Rows as high as the new font needs.
    if (event->type() == QEvent::FontChange && m_persons)
        LayOutRecordPanels();
}

// --- closing ------------------------------------------------------------------------------

void TMaterialForm::closeEvent(QCloseEvent* event)
{
    // A pending material that cannot be saved keeps the window open with the
    // error shown.
    if (!kit::runGuarded([this] { m_materials->PostRecord(); })) {
        event->ignore();
        return;
    }
    m_closing = true;
    // The layout stored on closing holds the lists' chosen heights.
    ShowChosenHeights();
    TBaseForm::closeEvent(event);
    if (!event->isAccepted()) {
        m_closing = false;
        m_materials->listPanel()->Fit();
        m_persons->listPanel()->Fit();
    }
}

// --- showing ----------------------------------------------------------------------------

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
    ShowChosenHeights();
    TBaseForm::showEvent(event);
    m_materials->listPanel()->TakeShownHeight();
    m_persons->listPanel()->TakeShownHeight();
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
    QTimer::singleShot(0, &m_frameContext, [g] {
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
    // Columns that already fit keep their designed widths; after this line there is at least one
    // column, which max_element below relies on.
    if (designed <= room || shown.isEmpty())
        return;
    // What each column wants: its title and its texts; what it needs: its texts.
    const QFontMetrics fm(grid->font());
    // At most 100 rows are measured, so a long list does not hold up the window.
    const int rows = qMin(grid->model()->rowCount(), 100);
    QList<int> wanted, needed;
    for (kit::GridColumn* c : shown) {
        // This changes the column's width at once; the next line reads it back as the wanted
        // width. The final width is set at the end.
        grid->optimizeColumnWidth(c);
        wanted << c->width();
        // The model counts hidden columns too, so the index comes from all columns and not from
        // the shown ones.
        const int logical = int(grid->columns().indexOf(c));
        int text = 40;
        for (int r = 0; r < rows; ++r)
            text = qMax(text, fm.horizontalAdvance(grid->model()->index(r, logical).data().toString()) + 12);
        // Limited to the wanted width, so that needed never exceeds wanted.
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
    // With wanted widths 200 and 100, texts of 80 and 60 and a room of 240, the cap falls to 140
    // and gives 140 and 100.
    for (int cap = widest; cap > 40 && sum(result) > room; --cap)
        result = widths(cap, true);
    // Runs only if the texts alone are too wide. In the same example with a room of 120, the first
    // pass ends at 80 and 60, and this one stops at a cap of 60 with 60 and 60. No cap below 41 is
    // tried, so very many columns may still need scrolling.
    for (int cap = widest; cap > 40 && sum(result) > room; --cap)
        result = widths(cap, false);
    // Room left over is shared out in proportion.
    const int total = sum(result), spare = room - total;
    // Widths 100 and 50 with 30 to spare become 120 and 60. The division rounds down, so the sum
    // never exceeds the room.
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->setWidth(spare > 0 && total > 0 ? result[i] + spare * result[i] / total : result[i]);
}
