/*
 * Fills one tab sheet with a read-only list of persons above a panel that edits the person
 * selected there. The record data set takes its key from the list through a master source, so
 * moving in the list changes what the editors show, and a saved edit reads the list again. An
 * insert breaks that link for a while: BeforeInsert detaches the record, the insert hook names and
 * posts it at once, and AfterPost attaches it again. A null master source is therefore the mark of
 * an insert under way. Show opens and closes the data sets, and leaving the panel saves a pending
 * edit.
 */
#include "reference/PersonsTab.h"

#include "access/ZundADODataSet.h"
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
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/Application.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TPersonsTab::TPersonsTab(TMaterialForm& form, kit::TabSheet* sheet, TCatalogueTab* statuses)
    : m_form(form)
    , m_sheet(sheet)
    , m_statuses(statuses)
{
    // The order matters: the grid and editors bind to data sources made here, the editors need the
    // panel built by CreateList, and the hooks reach into all of them.
    CreateDataSets();
    CreateList();
    CreateRecordPanel();
    BindHooks();
}

TRecordListPanel* TPersonsTab::listPanel() const
{
    return m_panel;
}

// --- creation -------------------------------------------------------------------------

void TPersonsTab::CreateDataSets()
{
    // Owned by the window, which asks the rights of its data sets.
    kit::Connection* c = MainConnection();
    m_list = new kit::DataSet(&m_form);
    m_list->setObjectName(QStringLiteral("dsPersonView"));
    m_list->setConnection(c);
    // The condition 1=1 holds for every row, so the text by itself selects the whole view.
    m_list->setCommandText(QStringLiteral("select * from PersonView where\n1=1\n;"));
    m_listSource = new kit::DataSource(m_list, &m_form);
    m_listSource->setObjectName(QStringLiteral("srcPersonView"));
    m_record = new TZundADODataSet(&m_form);
    m_record->setObjectName(QStringLiteral("dsPerson"));
    m_record->setConnection(c);
    // The parameter has the same name as the master field set below, which ties this single row to
    // the list's current one.
    m_record->setCommandText(QStringLiteral("select  *  from Persons where ID_Person = :ID_Person;"));
    m_record->setMasterSource(m_listSource);
    m_record->setMasterFields(QStringLiteral("ID_Person"));
    m_record->setIndexFieldNames(QStringLiteral("ID_Person"));
    m_recordSource = new kit::DataSource(m_record, &m_form);
    m_recordSource->setObjectName(QStringLiteral("srcPerson"));
    // The persons tab picks from its own copy: reading it needs no right on
    // the statuses, and the statuses tab's edits are asked.
    m_statusList = new kit::DataSet(&m_form);
    m_statusList->setObjectName(QStringLiteral("dsPersonStatusList"));
    m_statusList->setConnection(c);
    m_statusList->setCommandText(
        QStringLiteral("select * from PersonStatus order by Name_PersonStatus collate usertext;"));
    m_statusListSource = new kit::DataSource(m_statusList, &m_form);
    m_statusListSource->setObjectName(QStringLiteral("srcPersonStatusList"));
    // This takes the list's beforeClose and afterOpen hooks, so assigning either one elsewhere
    // would lose the remembered row. If the person is gone, the row number serves instead: row 12
    // of a list that comes back with 11 rows becomes row 11.
    RememberCurrentRow(m_list, QStringLiteral("ID_Person"));
}

void TPersonsTab::CreateList()
{
    auto* tabLay = new QVBoxLayout(m_sheet);
    tabLay->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(m_sheet);
    holder->setObjectName(QStringLiteral("ScrollBoxPerson"));
    tabLay->addWidget(holder);
    auto* lay = new QVBoxLayout(holder);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    m_panel = new TRecordListPanel(holder, lay, QStringLiteral("Panel2"), 300, this);
    m_listGrid = new TZundDBGrid(m_panel->list());
    m_listGrid->setObjectName(QStringLiteral("gridPerson"));
    m_listGrid->setDataSource(m_listSource);
    // Persons are edited in the record panel, which works on a data set of its own; the grid just
    // selects.
    m_listGrid->setReadOnly(true);
    m_listGrid->setIndicatorVisible(true);
    m_listGrid->setFilterRowVisible(true);
    const std::pair<const char*, int> columns[] = {
        {"Name_PersonStatus", 120}, {"FIO", 230}, {"Phone", 140}, {"Address", 180}, {"Comments", 220}};
    // The titles stay empty here; TranslateTexts finds the columns by field name and sets them.
    for (const auto& [c, w] : columns)
        m_listGrid->addColumn(QLatin1String(c), QString(), w);
    m_panel->setGrid(m_listGrid);
    // Needed before CreateRecordPanel: recordContent() reads the scroll area that this call
    // creates.
    m_panel->AddRecordPanel(QStringLiteral("Splitter3"), QStringLiteral("ScrollBoxPersonForm"));
}

void TPersonsTab::CreateRecordPanel()
{
    using P = TRecordListPanel;
    // The positions and widths below are starting values. StackRows later replaces the tops and
    // heights, and FitEditors the widths, but both keep the left edge of 24.
    QWidget* panel = m_panel->recordContent();
    m_nameLabel = P::NewLabel(panel, QStringLiteral("labPersonFIO"), QStringLiteral("FIO"), 24, 8);
    m_addressLabel =
        P::NewLabel(panel, QStringLiteral("labPersonAddress"), QStringLiteral("Address"), 24, 64);
    m_phoneLabel = P::NewLabel(panel, QStringLiteral("labPersonPhone"), QStringLiteral("Phone"), 24, 120);
    m_statusLabel = P::NewLabel(panel, QStringLiteral("labPersonStatus"), QStringLiteral("Status"), 24, 176);
    m_commentsLabel =
        P::NewLabel(panel, QStringLiteral("labPersonComments"), QStringLiteral("Заметки"), 24, 228);

    m_nameEditor = new kit::DbEdit(m_recordSource, QStringLiteral("FIO"), panel);
    P::PlaceEditor(m_nameEditor, QStringLiteral("editPersonFIO"), 24, 32, 517);
    m_addressEditor = new kit::DbEdit(m_recordSource, QStringLiteral("Address"), panel);
    P::PlaceEditor(m_addressEditor, QStringLiteral("editPersonAddress"), 24, 88, 517);
    m_phoneEditor = new kit::DbEdit(m_recordSource, QStringLiteral("Phone"), panel);
    P::PlaceEditor(m_phoneEditor, QStringLiteral("editPersonPhone"), 24, 144, 517);
    m_statusEditor = new kit::DbLookupCombo(m_recordSource, QStringLiteral("IPersonStatus"), panel);
    // The person's IPersonStatus holds the ID_PersonStatus key, while the user sees and picks
    // Name_PersonStatus.
    m_statusEditor->setLookup(m_statusListSource, QStringLiteral("ID_PersonStatus"),
                              QStringLiteral("Name_PersonStatus"));
    m_statusEditor->setSyncListPosition(false);
    P::PlaceEditor(m_statusEditor, QStringLiteral("editPersonStatus"), 24, 198, 517);
    m_commentsEditor = new kit::DbMemo(m_recordSource, QStringLiteral("Comments"), panel);
    // At 41 the notes are higher than EditorHeight (24), which is what makes StackRows treat an
    // editor as two lines high.
    P::PlaceEditor(m_commentsEditor, QStringLiteral("editPersonComments"), 24, 252, 517, 41);

    // Tab order: address, status, name, phone, notes.
    QWidget::setTabOrder(m_addressEditor, m_statusEditor);
    // Each call puts its second widget right after its first, so the pairs have to be chained in
    // this sequence.
    QWidget::setTabOrder(m_statusEditor, m_nameEditor);
    QWidget::setTabOrder(m_nameEditor, m_phoneEditor);
    QWidget::setTabOrder(m_phoneEditor, m_commentsEditor);
}

void TPersonsTab::BindHooks()
{
    m_statusEditor->addEditButton();
    // The button brings the statuses tab to the front; it does not pick the person's status there.
    m_statusEditor->onEditButtonClick =
        kit::bound(this, [this](int) { m_form.FormPanel->setActivePage(m_statuses->sheet()); });

    m_record->beforeInsert = kit::bound(this, [this](kit::DataSet&) { BeforeInsert(); });
    // A new person is saved at once under a translated placeholder name, before the user types
    // anything. The post runs AfterPost, which attaches the record to the list again, so later
    // typing is an ordinary edit.
    m_record->afterInsert = kit::bound(this, [this](kit::DataSet&) {
        m_record->fieldByName(QStringLiteral("FIO"))
            ->setValue(TranslateKey(QStringLiteral("TNS_PERSON_NEW")));
        m_record->post();
    });
    m_record->afterPost = kit::bound(this, [this](kit::DataSet&) { AfterPost(); });
    // The list is a separate query and has to be read again to drop the deleted person.
    m_record->afterDelete = kit::bound(this, [this](kit::DataSet&) { RefreshKeepPosition(m_list, false); });
    // A refused or failed new person must not leave the record off the list.
    m_record->afterCancel = kit::bound(this, [this](kit::DataSet&) {
        // In this class BeforeInsert alone clears the master source, so null here means that an
        // insert was given up. Cancelling an ordinary edit finds the link in place and changes
        // nothing.
        if (!m_record->masterSource()) {
            m_record->setMasterSource(m_listSource);
            RefreshKeepPosition(m_list, false);
        }
    });

    // The signal comes from the panel's event filter just before it calls Fit, so the editors get
    // their new width first.
    connect(m_panel, &TRecordListPanel::recordResized, this, &TPersonsTab::FitEditors);
    // This signal covers the whole application, so FocusChanged itself has to pick out the moves
    // that leave this panel.
    connect(qApp, &QApplication::focusChanged, this, &TPersonsTab::FocusChanged);
}

// --- texts and sizes ----------------------------------------------------------------------

void TPersonsTab::TranslateTexts()
{
    // A field the data set lacks is passed over, which lets one table of names serve both the
    // record and the list.
    auto label = [](kit::DataSet* ds, const QString& field, const QString& text) {
        if (kit::Field* f = ds->findField(field))
            f->setDisplayLabel(text);
    };
    const std::pair<const char*, const char*> columns[] = {{"FIO", "TNS_FIO"},
                                                           {"Address", "TNS_ADDRESS"},
                                                           {"Phone", "TNS_PHONE"},
                                                           {"Comments", "TNS_COMMENTS"},
                                                           {"Name_PersonStatus", "TNS_STATUS"}};
    for (const auto& [field, key] : columns) {
        const QString f = QLatin1String(field);
        const QString text = TranslateKey(QLatin1String(key));
        // The record has no status name: it holds the status's key.
        label(m_record, f, text);
        label(m_list, f, text);
        if (kit::GridColumn* c = m_listGrid->columnByField(f))
            c->setTitle(text);
    }
    const std::pair<QLabel*, const char*> labels[] = {{m_nameLabel, "TNS_FIO"},
                                                      {m_addressLabel, "TNS_ADDRESS"},
                                                      {m_phoneLabel, "TNS_PHONE"},
                                                      {m_statusLabel, "TNS_STATUS"},
                                                      {m_commentsLabel, "TNS_COMMENTS"}};
    for (const auto& [l, k] : labels) {
        l->setText(TranslateKey(QLatin1String(k)));
        // The labels are in no layout, so a longer translation would be cut off without this.
        l->adjustSize();
    }
}

void TPersonsTab::LayOutRecordPanel()
{
    constexpr int h = TRecordListPanel::EditorHeight;
    m_panel->StackRows({{{m_nameLabel, m_nameEditor, h}},
                        {{m_addressLabel, m_addressEditor, h}},
                        {{m_phoneLabel, m_phoneEditor, h}},
                        {{m_statusLabel, m_statusEditor, h}},
                        {{m_commentsLabel, m_commentsEditor, 41}}});
    // Fit reads the minimum height that StackRows has just given the content, so it has to come
    // second.
    m_panel->Fit();
}

// Stretches the editors to the panel's width with equal margins left and right, keeping the
// heights set by StackRows. With a left edge of 24, a viewport 600 wide gives 600 - 48 = 552; one
// of 120 would give 72, so the lower limit of 100 applies.
void TPersonsTab::FitEditors()
{
    const int left = m_nameEditor->x();
    const int w = qMax(100, m_panel->record()->viewport()->width() - 2 * left);
    for (QWidget* e : std::initializer_list<QWidget*> {m_nameEditor, m_addressEditor, m_phoneEditor,
                                                       m_commentsEditor, m_statusEditor})
        e->resize(w, e->height());
}

// --- showing ------------------------------------------------------------------------------

void TPersonsTab::Show(bool open)
{
    // When the sheet is not on screen, the window's buttons and the column widths are left alone,
    // but the data sets are still opened or closed.
    if (m_sheet->isShowing())
        m_form.ShowTabButtons(m_sheet, m_listSource, m_form.Insert, m_recordSource, false, m_recordSource);
    const QString what = m_sheet->caption();
    if (open) {
        // The statuses come first so that the status editor can find its names, and the list comes
        // before the record because it supplies the record's key.
        OpenList(m_statusList, what);
        OpenList(m_list, what);
        OpenList(m_record, what);
        if (m_sheet->isShowing())
            m_form.FitColumnsOnce(m_listGrid);
    } else {
        // Saving has to precede closing, or the typed changes would have no open record to go to.
        // If the post throws, none of the three data sets is closed. They close in the reverse
        // order of opening.
        PostPending(m_record);
        CloseList(m_record, what);
        CloseList(m_list, what);
        CloseList(m_statusList, what);
    }
}

bool TPersonsTab::ShowRecord(const QVariant& key)
{
    // The list is moved, and the record follows through its master source. The result is false for
    // a null key, a closed list, or a person not found even without the filter.
    return ShowListRow(m_list, m_listGrid, m_record, QStringLiteral("ID_Person"), key);
}

// --- new person ----------------------------------------------------------------------------

void TPersonsTab::BeforeInsert()
{
    // Detached only when the insert will go ahead: a refused one keeps the
    // record on the list.
    if (!m_form.HasRight(QStringLiteral("A")))
        return;
    // Detaching comes before clearing the filter, because that can move the list's current row,
    // and an attached record would follow it in the middle of the insert. The null also tells
    // AfterPost and the cancel hook that a new person is involved.
    m_record->setMasterSource(nullptr);
    // The new person is shown on the whole list.
    ClearListFilter(m_listGrid);
}

void TPersonsTab::AfterPost()
{
    // Still attached means an existing person was edited: the list is read again to show the new
    // values, and the record stays linked.
    if (m_record->masterSource()) {
        RefreshKeepPosition(m_list, false);
        return;
    }
    // The new person is the list's last row; the record follows it there.
    m_record->setMasterSource(m_listSource);
    // The link is restored first, so the record moves along when the list goes to the new person.
    RefreshKeepPosition(m_list, true);
}

void TPersonsTab::FocusChanged(QWidget* old, QWidget* now)
{
    // Qt passes a null old widget when nothing had the focus before, for instance on return from
    // another application; no panel was left then.
    if (!old || m_form.Closing())
        return;
    // Leaving the record panel saves it.
    QWidget* record = m_panel->record();
    // Moving between two editors of the panel saves nothing. A post may throw, and Qt does not
    // support exceptions leaving a slot it calls, hence the guarded run.
    if (IsInside(old, record) && !IsInside(now, record))
        kit::runGuarded([this] { PostPending(m_record); });
}
