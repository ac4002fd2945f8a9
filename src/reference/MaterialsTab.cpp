/*
 * Runs the materials tab, where a read-only list from MaterialView stands over an editable record
 * from Materials. The list's current row feeds the record's query through a master source, so
 * moving in the list changes the record; in the other direction, the record's save and delete
 * hooks read the list again and announce the change. A second grid on the form shows materials as
 * a table, and the two grids share their filter texts. The three catalogue tabs supply names and
 * must exist before this object is made. New and copied materials both go through one method,
 * which unties the record from the list while it works.
 */
#include "reference/MaterialsTab.h"

#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
#include "framework/DataChanges.h"
#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "reference/CatalogueTab.h"
#include "reference/MaterialFrm.h"
#include "reference/RecordListPanel.h"
#include "reference/ReferenceSupport.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/SqlRewrite.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

// Designed widths of the materials' columns; the stored layout replaces them.
int DesignedWidth(const char* field)
{
    // Built once, on the first call. A field that is not in the table gets 100, so a column added
    // without an entry still has a width.
    static const QHash<QString, int> widths {
        {"Name_MatName", 165},   {"Name_Material", 200}, {"Mark_Material", 120},
        {"Name_Construct", 150}, {"Name_Maker", 130},    {"SrokGod", 110},
        {"SrokSlu", 110},        {"Comments", 200},      {"ID_Material", 60}};
    return widths.value(QLatin1String(field), 100);
}

} // namespace

TMaterialsTab::TMaterialsTab(TMaterialForm& form, TCatalogueTab* constructs, TCatalogueTab* makers,
                             TCatalogueTab* names)
    : m_form(form)
    , m_constructs(constructs)
    , m_makers(makers)
    , m_names(names)
{
    // The order matters: the list grid needs the data sources, the record panel needs the panel
    // made by CreateList and the record source, and BindHooks connects to widgets and data sets
    // from the steps before it.
    CreateDataSets();
    CreateTableView();
    CreateList();
    CreateRecordPanel();
    BindHooks();
}

kit::DataSet* TMaterialsTab::rows() const
{
    return m_list;
}

TRecordListPanel* TMaterialsTab::listPanel() const
{
    return m_panel;
}

// --- creation -------------------------------------------------------------------------

void TMaterialsTab::CreateDataSets()
{
    // Owned by the window, which asks the rights of its data sets.
    m_list = new kit::DataSet(&m_form);
    m_list->setObjectName(QStringLiteral("dsMaterialView"));
    m_list->setConnection(MainConnection());
    m_list->setCommandText(QStringLiteral("select * from MaterialView ;"));
    m_listSource = new kit::DataSource(m_list, &m_form);
    m_listSource->setObjectName(QStringLiteral("srcMaterialView"));
    m_record = new TZundADOQuery(&m_form);
    m_record->setObjectName(QStringLiteral("dsMaterials"));
    m_record->setConnection(MainConnection());
    m_record->setSql(kit::sql::splitLines(
        QStringLiteral("select * from Materials where Materials.ID_Material = :ID_Material;")));
    // Makes the record a detail of the list: :ID_Material is filled from the list's current row,
    // so a list row with ID_Material 7 makes the record read material 7.
    m_record->setMasterSource(m_listSource);
    m_record->setMasterFields(QStringLiteral("ID_Material"));
    m_recordSource = new kit::DataSource(m_record, &m_form);
    m_recordSource->setObjectName(QStringLiteral("srcMaterials"));
    RememberCurrentRow(m_list, QStringLiteral("ID_Material"));
}

void TMaterialsTab::CreateTableView()
{
    // The base grid shows all materials in the table view; hidden at design.
    m_form.GridPanel->setVisible(false);
    for (const char* c : {"Name_MatName", "Name_Material", "Mark_Material", "Name_Construct", "Name_Maker",
                          "SrokGod", "SrokSlu", "Comments", "ID_Material"})
        m_form.gridPasport->addColumn(QLatin1String(c), QString(), DesignedWidth(c));
}

void TMaterialsTab::CreateList()
{
    // ScrollBox1 holds the list over the record panel.
    QScrollArea* box = m_form.ScrollBox1;
    box->setWidgetResizable(true);
    QWidget* holder = box->widget();
    // A holder and a layout that are already there are kept and added to; new ones are made only
    // where they are missing.
    if (!holder) {
        holder = new QWidget;
        box->setWidget(holder);
    }
    auto* lay = qobject_cast<QVBoxLayout*>(holder->layout());
    if (!lay) {
        lay = new QVBoxLayout(holder);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    lay->setSpacing(0);

    // The list keeps its height (stored with the layout); the record panel
    // takes the rest, and the bar between them moves the border.
    m_panel = new TRecordListPanel(holder, lay, QStringLiteral("PanelRasMatView"), 220, this);
    m_listGrid = new TZundDBGrid(m_panel->list());
    m_listGrid->setObjectName(QStringLiteral("gridMaterialView"));
    m_listGrid->setDataSource(m_listSource);
    m_listGrid->setReadOnly(true);
    m_listGrid->setIndicatorVisible(true);
    m_listGrid->setFilterRowVisible(true);
    // The same fields as the table view, but in another order and without ID_Material, which is
    // why code working on both grids finds columns by field and not by index.
    for (const char* c : {"Name_Material", "Mark_Material", "Name_MatName", "Name_Construct", "Name_Maker",
                          "SrokGod", "SrokSlu", "Comments"})
        m_listGrid->addColumn(QLatin1String(c), QString(), DesignedWidth(c));
    m_panel->setGrid(m_listGrid);
    // Has to run before CreateRecordPanel, which puts its labels and editors into the panel's
    // recordContent().
    m_panel->AddRecordPanel(QStringLiteral("Splitter2"), QStringLiteral("ScrollBox9"));
}

void TMaterialsTab::CreateRecordPanel()
{
    using P = TRecordListPanel;
    QWidget* panel = m_panel->recordContent();
    m_nameLabel = P::NewLabel(panel, QStringLiteral("labName"), QStringLiteral("Наименование"), 24, 8);
    m_markLabel = P::NewLabel(panel, QStringLiteral("labMark"), QStringLiteral("Марка"), 24, 72);
    m_constructLabel = P::NewLabel(panel, QStringLiteral("labConstruct"), QStringLiteral("Условия"), 24, 136);
    m_makerLabel = P::NewLabel(panel, QStringLiteral("labMaker"), QStringLiteral("Изготовитель"), 24, 200);
    m_shelfLifeLabel =
        P::NewLabel(panel, QStringLiteral("labSrokGod"), QStringLiteral("Срок годности"), 24, 262);
    m_serviceLifeLabel =
        P::NewLabel(panel, QStringLiteral("labSrokSlu"), QStringLiteral("Срок службы"), 224, 262);
    m_commentsLabel = P::NewLabel(panel, QStringLiteral("labComments"), QStringLiteral("Заметки"), 24, 326);

    m_nameEditor = new kit::DbComboBox(m_recordSource, QStringLiteral("Name_Material"), panel);
    P::PlaceEditor(m_nameEditor, QStringLiteral("editName"), 24, 32, 529);
    m_markEditor = new kit::DbEdit(m_recordSource, QStringLiteral("Mark_Material"), panel);
    P::PlaceEditor(m_markEditor, QStringLiteral("editMark"), 24, 96, 529);
    m_constructEditor = new kit::DbLookupCombo(m_recordSource, QStringLiteral("IConstruct"), panel);
    // The record holds the catalogue's key in IConstruct, and the combo shows the matching
    // Name_Construct. The lookup works on the catalogue tab's own source, so that data set has to
    // be open for names to appear; Show opens it before the record.
    m_constructEditor->setLookup(m_constructs->source(), QStringLiteral("ID_Construct"),
                                 QStringLiteral("Name_Construct"));
    P::PlaceEditor(m_constructEditor, QStringLiteral("editConstruct"), 24, 160, 529);
    m_makerEditor = new kit::DbLookupCombo(m_recordSource, QStringLiteral("IMaker"), panel);
    m_makerEditor->setLookup(m_makers->source(), QStringLiteral("ID_Maker"), QStringLiteral("Name_Maker"));
    // The catalogues keep their own rows: they are tabs of their own too.
    m_constructEditor->setSyncListPosition(false);
    m_makerEditor->setSyncListPosition(false);
    P::PlaceEditor(m_makerEditor, QStringLiteral("editMaker"), 24, 222, 529);
    m_shelfLifeEditor = new kit::DbEdit(m_recordSource, QStringLiteral("SrokGod"), panel);
    P::PlaceEditor(m_shelfLifeEditor, QStringLiteral("editSrokGod"), 24, 286, 169);
    m_serviceLifeEditor = new kit::DbEdit(m_recordSource, QStringLiteral("SrokSlu"), panel);
    P::PlaceEditor(m_serviceLifeEditor, QStringLiteral("editSrokSlu"), 224, 286, 169);
    m_commentsEditor = new kit::DbMemo(m_recordSource, QStringLiteral("Comments"), panel);
    P::PlaceEditor(m_commentsEditor, QStringLiteral("editComments"), 24, 350, 529, 41);

    // Tab order: mark, conditions, maker, the two lives, name, notes.
    QWidget::setTabOrder(m_markEditor, m_constructEditor);
    QWidget::setTabOrder(m_constructEditor, m_makerEditor);
    QWidget::setTabOrder(m_makerEditor, m_shelfLifeEditor);
    QWidget::setTabOrder(m_shelfLifeEditor, m_serviceLifeEditor);
    QWidget::setTabOrder(m_serviceLifeEditor, m_nameEditor);
    QWidget::setTabOrder(m_nameEditor, m_commentsEditor);
}

void TMaterialsTab::BindHooks()
{
    // The editors' buttons show the catalogues' tabs.
    auto showTab = [this](TCatalogueTab* tab) {
        return kit::bound(this, [this, tab](int) { m_form.FormPanel->setActivePage(tab->sheet()); });
    };
    // Read again each time the editor is entered, so names added on the catalogue's tab in the
    // meantime are offered.
    m_nameEditor->onEnter = kit::bound(this, [this] {
        m_nameEditor->setItems(DistinctValues(QStringLiteral("MatName"), QStringLiteral("Name_MatName")));
    });
    m_nameEditor->addEditButton();
    m_nameEditor->onEditButtonClick = showTab(m_names);
    m_constructEditor->addEditButton();
    m_constructEditor->onEditButtonClick = showTab(m_constructs);
    m_makerEditor->addEditButton();
    m_makerEditor->onEditButtonClick = showTab(m_makers);

    // Runs as part of insert(), before NewMaterial copies any fields, so a copy replaces this
    // placeholder name with that of its source.
    m_record->afterInsert = kit::bound(this, [this](kit::DataSet&) {
        m_record->fieldByName(QStringLiteral("Name_Material"))
            ->setValue(TranslateKey(QStringLiteral("TNS_MATERIAL_NEW")));
    });
    m_record->afterPost = kit::bound(this, [this](kit::DataSet&) { Saved(); });
    m_record->beforeDelete = kit::bound(this, [this](kit::DataSet&) { BeforeDelete(); });
    m_record->afterDelete = kit::bound(this, [this](kit::DataSet&) { AfterDelete(); });
    // The list shows Name_MatName, so a saved row of the names catalogue has to refresh it just as
    // a saved material does.
    connect(m_names, &TCatalogueTab::rowsSaved, this, &TMaterialsTab::Saved);

    connect(m_form.Insert2, &QAction::triggered, this,
            [this] { kit::runGuarded([this] { NewMaterial(nullptr); }); });
    connect(m_form.Same, &QAction::triggered, this, [this] { kit::runGuarded([this] { CopyMaterial(); }); });
    connect(m_panel, &TRecordListPanel::recordResized, this, &TMaterialsTab::FitEditors);
    connect(qApp, &QApplication::focusChanged, this, &TMaterialsTab::FocusChanged);
    // Each grid passes its filter to the other; the flag in SyncFilter keeps the pair from calling
    // each other in turn.
    connect(m_listGrid, &kit::DataGrid::filterChanged, this,
            [this] { SyncFilter(m_listGrid, m_form.gridPasport); });
    connect(m_form.gridPasport, &kit::DataGrid::filterChanged, this,
            [this] { SyncFilter(m_form.gridPasport, m_listGrid); });
}

// --- texts and sizes ----------------------------------------------------------------------

void TMaterialsTab::TranslateTexts()
{
    // Fields exist once the data sets have been opened; the grids' titles
    // are set as well, so the labels hold before the first opening too.
    const std::pair<const char*, const char*> columns[] = {
        {"ID_Material", "TNS_MATERIAL_ID"},           {"Name_Material", "TNS_MATERIAL_NAME"},
        {"Mark_Material", "TNS_MATERIAL_MARK"},       {"Name_MatName", "TNS_MATERIAL_MATNAME"},
        {"Name_Construct", "TNS_MATERIAL_CONSTRUCT"}, {"Name_Maker", "TNS_MATERIAL_MAKER"},
        {"SrokGod", "TNS_MATERIAL_SROKGOD"},          {"SrokSlu", "TNS_MATERIAL_SROKSLU"},
        {"Comments", "TNS_MATERIAL_COMMENTS"}};
    for (const auto& [field, key] : columns) {
        const QString f = QLatin1String(field);
        const QString text = TranslateKey(QLatin1String(key));
        // Before the first opening findField() gives null and only the column titles are set. The
        // list grid has no ID_Material column, so columnByField() can give null as well.
        if (kit::Field* fld = m_list->findField(f))
            fld->setDisplayLabel(text);
        for (kit::DataGrid* grid :
             {static_cast<kit::DataGrid*>(m_form.gridPasport), static_cast<kit::DataGrid*>(m_listGrid)})
            if (kit::GridColumn* c = grid->columnByField(f))
                c->setTitle(text);
    }
    const std::pair<QLabel*, const char*> labels[] = {
        {m_nameLabel, "TNS_MATERIAL_NAME"},           {m_markLabel, "TNS_MATERIAL_MARK"},
        {m_constructLabel, "TNS_MATERIAL_CONSTRUCT"}, {m_makerLabel, "TNS_MATERIAL_MAKER"},
        {m_shelfLifeLabel, "TNS_MATERIAL_SROKGOD"},   {m_serviceLifeLabel, "TNS_MATERIAL_SROKSLU"},
        {m_commentsLabel, "TNS_MATERIAL_COMMENTS"}};
    for (const auto& [l, k] : labels) {
        l->setText(TranslateKey(QLatin1String(k)));
        l->adjustSize();
    }
}

void TMaterialsTab::LayOutRecordPanel()
{
    constexpr int h = TRecordListPanel::EditorHeight;
    // Each inner list is one row of the panel: a label, its editor and the editor's height. The
    // two lives share a row, and 41 is the height the notes were given in CreateRecordPanel.
    m_panel->StackRows(
        {{{m_nameLabel, m_nameEditor, h}},
         {{m_markLabel, m_markEditor, h}},
         {{m_constructLabel, m_constructEditor, h}},
         {{m_makerLabel, m_makerEditor, h}},
         {{m_shelfLifeLabel, m_shelfLifeEditor, h}, {m_serviceLifeLabel, m_serviceLifeEditor, h}},
         {{m_commentsLabel, m_commentsEditor, 41}}});
    m_panel->Fit();
}

void TMaterialsTab::FitEditors()
{
    QScrollArea* box = m_panel->record();
    const int left = m_nameEditor->x();
    // The left margin is repeated on the right, with 100 as the smallest width. With x at 24, a
    // viewport of 600 gives 600 - 48 = 552, while one of 120 would give 72 and gets 100.
    const int w = qMax(100, box->viewport()->width() - 2 * left);
    // The two lives are left out because they stand side by side, and at full width they would
    // overlap.
    for (QWidget* e : std::initializer_list<QWidget*> {m_nameEditor, m_markEditor, m_constructEditor,
                                                       m_makerEditor, m_commentsEditor})
        e->resize(w, e->height());
    // With the minimum width at 0 the content can shrink along with the panel.
    box->widget()->setMinimumWidth(0);
}

// --- showing ------------------------------------------------------------------------------

void TMaterialsTab::Show(bool open)
{
    kit::TabSheet* sheet = m_form.TabSheet1;
    if (sheet->isShowing())
        m_form.ShowTabButtons(sheet, m_listSource, m_form.Insert2, m_recordSource, true, m_recordSource);
    const QString what = sheet->caption();
    if (open) {
        // The catalogues first: the editors show their names.
        m_names->OpenAsList();
        m_constructs->OpenAsList();
        m_makers->OpenAsList();
        OpenList(m_list, what);
        OpenList(m_record, what);
        // Fits the view that is in use. isHidden() tells whether the table view itself was hidden,
        // whatever the state of its parents.
        if (sheet->isShowing())
            m_form.FitColumnsOnce(m_form.GridPanel->isHidden() ? static_cast<kit::DataGrid*>(m_listGrid)
                                                               : m_form.gridPasport);
    } else {
        // Pending edits are posted while the record is still open; then the detail closes before
        // the list that feeds it.
        PostPending(m_record);
        CloseList(m_record, what);
        CloseList(m_list, what);
        m_names->CloseAsList();
        m_constructs->CloseAsList();
        m_makers->CloseAsList();
    }
}

bool TMaterialsTab::ShowRecord(const QVariant& key)
{
    return ShowListRow(m_list, m_listGrid, m_record, QStringLiteral("ID_Material"), key);
}

void TMaterialsTab::PostRecord()
{
    PostPending(m_record);
}

void TMaterialsTab::RefreshRecord()
{
    // Only an open record is read again: opening it on another tab would
    // ask that tab's rights.
    if (!m_record->isActive())
        return;
    const QString what = m_form.TabSheet1->caption();
    // Closing drops what the editors hold, so edits are posted before the record is read again.
    PostPending(m_record);
    CloseList(m_record, what);
    OpenList(m_record, what);
}

// Matches field names without regard to case. Name_MatName has no editor of its own and leads to
// the name editor; a field not handled here, such as ID_Material or Comments, gives nullptr, so
// callers have to check.
QWidget* TMaterialsTab::EditorOf(const QString& field) const
{
    const QString f = field.toLower();
    if (f == QLatin1String("name_material") || f == QLatin1String("name_matname"))
        return m_nameEditor;
    if (f == QLatin1String("mark_material"))
        return m_markEditor;
    if (f == QLatin1String("name_construct"))
        return m_constructEditor;
    if (f == QLatin1String("name_maker"))
        return m_makerEditor;
    if (f == QLatin1String("srokgod"))
        return m_shelfLifeEditor;
    if (f == QLatin1String("srokslu"))
        return m_serviceLifeEditor;
    return nullptr;
}

// --- new, copied and deleted materials ----------------------------------------------------

void TMaterialsTab::CopyMaterial()
{
    // Owned by the window, without a rights handler; freed in every case.
    std::unique_ptr<TZundADOQuery> q(new TZundADOQuery(&m_form));
    q->setObjectName(QStringLiteral("SameQuery"));
    q->setConnection(m_list->connection());
    QString id;
    if (m_list->isActive() && !m_list->isEmpty())
        id = m_list->fieldByName(QStringLiteral("ID_Material"))->asString();
    // The key is the list's own integer, never typed text.
    q->setSql({QStringLiteral("select * from Materials where id_Material = ") + id + QLatin1Char(';')});
    q->open();
    // NewMaterial reads the fields from q during the call and keeps no pointer to it, so q may be
    // freed on return.
    NewMaterial(q.get());
}

// Makes a new material with the placeholder name when source is null, and otherwise a copy of
// source's current row. Either is posted at once, so the row exists before the user edits it. A
// given source must already be open.
void TMaterialsTab::NewMaterial(kit::DataSet* source)
{
    if (!m_record->isActive())
        m_record->open();
    // Not tied to the list's current row while it is made.
    m_record->setMasterSource(nullptr);
    struct Reattach {
        TMaterialsTab* tab;
        // Counts the exceptions under way at the start. If post() throws, unwinding raises the
        // count, say from 0 to 1, by the time the destructor's catch block compares it; on a
        // normal return both are 0.
        int errorsOnTheirWay = std::uncaught_exceptions();
        ~Reattach()
        {
            // Back on the list whatever happened, showing its current row.
            tab->m_record->setMasterSource(tab->m_listSource);
            // A destructor is noexcept by default, so an error leaving it would end the program;
            // hence the catch-all around the reopening.
            try {
                tab->m_record->checkBrowseMode();
                if (tab->m_record->isActive()) {
                    tab->m_record->close();
                    tab->m_record->open();
                }
            } catch (...) {
                // While another error is on its way to the user, that one is
                // shown and this one logged (the record was posted or
                // cancelled before); otherwise this one is shown.
                if (std::uncaught_exceptions() > errorsOnTheirWay)
                    kit::logException(QStringLiteral("reopening the materials list"));
                else
                    kit::handleException();
            }
        }
    } reattach {this};
    // The new material is shown on the whole list (a refused one changes nothing).
    if (m_form.HasRight(QStringLiteral("A")))
        ClearListFilter(m_listGrid);

    m_record->insert();
    if (source) {
        // ID_Material is left out because the copy must not take over its source's key. Comments
        // are not carried over either.
        for (const char* name :
             {"IMatName", "Name_Material", "Mark_Material", "IConstruct", "IMaker", "SrokGod", "SrokSlu"}) {
            const QString f = QLatin1String(name);
            m_record->fieldByName(f)->setValue(source->fieldByName(f)->value());
        }
    }
    try {
        m_record->post();
    } catch (...) {
        // An unsaved copy must not stay behind in the record; the error goes
        // on to the user.
        m_record->cancel();
        throw;
    }
    // The key is taken while the record still holds the new row. The list has to be moved to it
    // before this method returns, because reattach then reopens the record on the list's current
    // row.
    const QVariant id = m_record->fieldByName(QStringLiteral("ID_Material"))->value();
    RefreshKeepPosition(m_list, false);
    if (m_list->isActive())
        m_list->locate(QStringLiteral("ID_Material"), id);
}

void TMaterialsTab::Saved()
{
    RefreshKeepPosition(m_list, false);
    // The objects and jobs window picks materials from its own list.
    TDataChanges::instance()->MaterialsChanged();
}

void TMaterialsTab::BeforeDelete()
{
    const int id = int(m_record->fieldByName(QStringLiteral("ID_Material"))->asInteger());
    const QString text = MaterialDependentsText(id);
    // A text that is not empty means the material is still in use: the user is told, and abort()
    // ends the hook before m_deletedNeighbour is touched.
    if (!text.isEmpty()) {
        ShowWarning(text + TranslateKey(QStringLiteral("TNS_MESSAGE_CANCEL")));
        kit::abort();
    }
    // The row above the deleted one is shown afterwards; the first row has none.
    m_deletedNeighbour = id;
    if (m_list->isActive() && m_list->recNo() > 1) {
        kit::Field* key = m_list->fieldByName(QStringLiteral("ID_Material"));
        // recNo() counts from 1 and valueAt() from 0, so the row above is at recNo() - 2: on row 5
        // that is index 3, the fourth row.
        m_deletedNeighbour = m_list->valueAt(m_list->recNo() - 2, key->index()).toInt();
    }
}

void TMaterialsTab::AfterDelete()
{
    RefreshKeepPosition(m_list, false);
    // After the first row was deleted, the remembered key is that of the deleted material itself,
    // so this looks for no other row.
    if (m_list->isActive())
        m_list->locate(QStringLiteral("ID_Material"), m_deletedNeighbour);
    TDataChanges::instance()->MaterialsChanged();
}

// --- filter and focus ---------------------------------------------------------------------

void TMaterialsTab::SyncFilter(kit::DataGrid* from, kit::DataGrid* to)
{
    // Writing to the other grid can raise its filterChanged and lead back here; the flag stops
    // that echo, and Done clears it on every way out.
    if (m_syncingFilter || m_form.Closing())
        return;
    m_syncingFilter = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done {m_syncingFilter};
    // Cells by field; a column the other grid lacks has no filter any more.
    for (int i = 0; i < to->columnCount(); ++i) {
        // Going from the list to the table view, ID_Material has no counterpart, so an old filter
        // text on that column is wiped.
        kit::GridColumn* own = from->columnByField(to->column(i)->fieldName());
        to->setFilterText(i, own ? from->filterText(from->columns().indexOf(own)) : QString());
    }
    // The rows are already filtered: only the other grid's record of it changes.
    const bool sql = to->sqlFilter();
    // applyFilter() runs with the SQL mode off, and the mode found before is then put back for the
    // grid's own later filtering.
    to->setSqlFilter(false);
    to->applyFilter();
    to->setSqlFilter(sql);
}

void TMaterialsTab::FocusChanged(QWidget* old, QWidget* now)
{
    // old is null when the application gains the focus from outside, so no editor has been left
    // and there is nothing to save.
    if (!old || m_form.Closing())
        return;
    // Leaving the record panel, or the tabs, saves the record.
    QWidget* record = m_panel->record();
    if (IsInside(old, record) && !IsInside(now, record))
        kit::runGuarded([this] { PostPending(m_record); });
    if (IsInside(old, m_form.FormPanel) && !IsInside(now, m_form.FormPanel))
        kit::runGuarded([this] { PostPending(m_record); });
}
