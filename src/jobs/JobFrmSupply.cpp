// The supply tab: every supply of materials (they belong to no object),
// one edited at a time, duplicated, issued to an object, deleted with the
// consumption drawn on it; a material typed into a supply is created.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/FrameHost.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTable.h"
#include "reference/MaterialFrm.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/DbError.h>
#include <kit/data/KitTexts.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/IdleUpdates.h>

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeView>

namespace {

// The material editor refuses, as the kit refuses any over-long text, a
// typed name that no material could hold: nothing is written and the
// record stays in edit with the text typed.
class MaterialLookup : public kit::DbLookupCombo {
public:
    MaterialLookup(kit::DataSource* source, const QString& fieldName, QWidget* parent)
        : kit::DbLookupCombo(source, fieldName, parent)
    { }

protected:
    // Only text that would become a new material is measured. Empty text and a name that keyOfText
    // finds in the list go on to the base class whatever their length. With a limit of 50, an
    // unknown name of 51 characters throws before the base write and one of 50 passes.
    void writeField(kit::Field* f) override
    {
        // Trimmed because editSupplyMatExit stores the trimmed text, so blanks around the name
        // must not count towards its length.
        const QString typed = text().trimmed();
        const int size = nameSize();
        if (!typed.isEmpty() && acceptsTypedText() && !keyOfText(text()).isValid() && typed.size() > size)
            throw kit::DbError(kit::kitText(kit::KitText::TooLong)
                                   .arg(TranslateKey(QStringLiteral("TNS_MATERIAL_NAME")))
                                   .arg(size));
        kit::DbLookupCombo::writeField(f);
    }

private:
    // The limit is taken from the lookup's own list, so it follows the column's declared size.
    int nameSize() const
    {
        kit::DataSet* list = listSource() ? listSource()->dataSet() : nullptr;
        kit::Field* name = list ? list->findField(QStringLiteral("Name_Material")) : nullptr;
        // 50 stands in when there is no list, no Name_Material field, or a field that gives no
        // positive size.
        return name && name->size() > 0 ? name->size() : 50;
    }
};
} // namespace

// --- the widgets ------------------------------------------------------------------------------------

void TJobForm::CreateSupplyPanel(QWidget* panel)
{
    const std::pair<const char*, int> columns[] = {
        {"Name_Material", 200}, {"Mark_Material", 120}, {"Vendor", 140},  {"Name_State", 90},
        {"AskDate", 110},       {"SetDate", 110},       {"BuyDate", 100}, {"Amount", 90},
        {"Unit", 70},           {"UnitPrice", 80},      {"Summa", 90},    {"Name_Currency", 70},
        {"Comments", 200},      {"Active", 80},         {"Commited", 100}};
    for (const auto& [f, w] : columns)
        GridSupply->addColumn(QLatin1String(f), QString(), w);

    // Four columns 180 apart: an editor of 164 and a gap of 16. An editor over the full width is
    // 556 + 164 - 16 = 704 wide.
    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    const int wide = x[3] + editorWidth - x[0];
    // Each row takes 54: the label at its top and the editor 18 below. Row 2 starts at 8 + 2 * 54
    // = 116, so its editors stand at 134.
    auto row = [](int r) { return 8 + r * 54; };
    auto label = [panel](QLabel*& l, const char* name, int left, int top) {
        l = NewLabel(panel, QLatin1String(name), left, top);
    };

    label(labSupplyMat, "labSupplyMat", x[0], row(0));
    auto* material = new MaterialLookup(srcSupply, QStringLiteral("IMaterial"), panel);
    editSupplyMat = material;
    // The record stores ID_Material while the editor shows the list's Mat field; the drop-down has
    // name and mark as separate columns.
    editSupplyMat->setLookup(srcMaterial, QStringLiteral("ID_Material"), QStringLiteral("Mat"));
    editSupplyMat->setDropDownFields({QStringLiteral("Name_Material"), QStringLiteral("Mark_Material")});
    // Without this a name missing from the list could not be typed, and editSupplyMatExit would
    // have nothing to create a material from.
    editSupplyMat->setAcceptTypedText(true);
    // The combo box measures its popup by the shown column, which the grid
    // hides: without a height of its own the grid opens one row high.
    if (QTreeView* grid = editSupplyMat->dropDownGrid())
        grid->setMinimumHeight(grid->fontMetrics().height() * 14);
    editSupplyMat->addEditButton();
    Place(editSupplyMat, QStringLiteral("editSupplyMat"), x[0], row(0) + 18, wide);

    label(labSupplyVendor, "labSupplyVendor", x[0], row(1));
    editSupplyVendor = new kit::DbComboBox(srcSupply, QStringLiteral("Vendor"), panel);
    // The vendor spans two columns less the gap: 376 - 16 - 16 = 344. The state beside it comes to
    // the same width, 556 + 164 - 376.
    Place(editSupplyVendor, QStringLiteral("editSupplyVendor"), x[0], row(1) + 18, x[2] - x[0] - 16);
    label(labSupplyState, "labSupplyState", x[2], row(1));
    editSupplyState = new kit::DbLookupCombo(srcSupply, QStringLiteral("IState"), panel);
    editSupplyState->setLookup(srcRasMatState, QStringLiteral("ID_State"), QStringLiteral("Name_State"));
    editSupplyState->addEditButton();
    Place(editSupplyState, QStringLiteral("editSupplyState"), x[2], row(1) + 18, x[3] + editorWidth - x[2]);

    // The table holds the addresses of the form's own pointers, so the loop below fills the
    // members themselves and the rest of the form can use them.
    const std::tuple<QLabel**, const char*, kit::DbDateEdit**, const char*, const char*> dates[] = {
        {&labSupplyAsk, "labSupplyAsk", &editSupplyAsk, "editSupplyAsk", "AskDate"},
        {&labSupplySet, "labSupplySet", &editSupplySet, "editSupplySet", "SetDate"},
        {&labSupplyBuy, "labSupplyBuy", &editSupplyBuy, "editSupplyBuy", "BuyDate"}};
    int column = 0;
    for (const auto& [lab, labName, edit, editName, field] : dates) {
        label(*lab, labName, x[column], row(2));
        *edit = new kit::DbDateEdit(srcSupply, QLatin1String(field), panel);
        (*edit)->setDateOnly(true);
        Place(*edit, QLatin1String(editName), x[column], row(2) + 18, editorWidth);
        ++column;
    }

    label(labSupplyAmount, "labSupplyAmount", x[0], row(3));
    editSupplyAmount = new kit::DbEdit(srcSupply, QStringLiteral("Amount"), panel);
    Place(editSupplyAmount, QStringLiteral("editSupplyAmount"), x[0], row(3) + 18, editorWidth);
    label(labSupplyUnit, "labSupplyUnit", x[1], row(3));
    editSupplyUnit = new kit::DbComboBox(srcSupply, QStringLiteral("Unit"), panel);
    Place(editSupplyUnit, QStringLiteral("editSupplyUnit"), x[1], row(3) + 18, editorWidth);
    label(labSupplyPrice, "labSupplyPrice", x[2], row(3));
    editSupplyPrice = new kit::DbEdit(srcSupply, QStringLiteral("UnitPrice"), panel);
    Place(editSupplyPrice, QStringLiteral("editSupplyPrice"), x[2], row(3) + 18, editorWidth);

    // The sum and, beside it, the calculate button as wide as its caption.
    btnCountSumSupply = new QToolButton(panel);
    btnCountSumSupply->setObjectName(QStringLiteral("btnCountSumSupply"));
    // The sum editor keeps the focus while the button is pressed.
    btnCountSumSupply->setFocusPolicy(Qt::NoFocus);
    // Measured on the translated caption, so the button fits in every language. The sum editor
    // gets the rest of the column: a button of 60 leaves it 164 - 60 - 4 = 100.
    const int buttonWidth =
        btnCountSumSupply->fontMetrics().horizontalAdvance(TranslateKey(QStringLiteral("TNS_COUNT"))) + 16;
    label(labSupplySumma, "labSupplySumma", x[0], row(4));
    editSupplySumma = new kit::DbEdit(srcSupply, QStringLiteral("Summa"), panel);
    Place(editSupplySumma, QStringLiteral("editSupplySumma"), x[0], row(4) + 18,
          editorWidth - buttonWidth - 4);
    btnCountSumSupply->setGeometry(x[0] + editorWidth - buttonWidth, row(4) + 18, buttonWidth, 24);
    label(labSupplyCurrency, "labSupplyCurrency", x[1], row(4));
    editSupplyCurrency = new kit::DbLookupCombo(srcSupply, QStringLiteral("ICurrency"), panel);
    editSupplyCurrency->setLookup(srcCurrency, QStringLiteral("ID_Currency"),
                                  QStringLiteral("Name_Currency"));
    Place(editSupplyCurrency, QStringLiteral("editSupplyCurrency"), x[1], row(4) + 18, editorWidth);
    editActiveSupply = new kit::DbCheckBox(srcSupply, QStringLiteral("Active"), panel);
    Place(editActiveSupply, QStringLiteral("editActiveSupply"), x[2], row(4) + 18, editorWidth);
    editSupplyComm = new kit::DbCheckBox(srcSupply, QStringLiteral("Commited"), panel);
    Place(editSupplyComm, QStringLiteral("editSupplyComm"), x[3], row(4) + 18, editorWidth);

    label(labSupplyComments, "labSupplyComments", x[0], row(5));
    editSupplyComments = new kit::DbMemo(srcSupply, QStringLiteral("Comments"), panel);
    editSupplyComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(editSupplyComments, QStringLiteral("editSupplyComments"), x[0], row(5) + 18, wide, 52);
    // The smallest size that shows every editor: 556 + 164 + 16 = 736 wide and 278 + 18 + 52 + 12
    // = 360 high.
    panel->setMinimumSize(x[3] + editorWidth + 16, row(5) + 18 + 52 + 12);

    QWidget* order[] = {editSupplyMat,   editSupplyVendor,  editSupplyState,    editSupplyAsk,
                        editSupplySet,   editSupplyBuy,     editSupplyAmount,   editSupplyUnit,
                        editSupplyPrice, editSupplySumma,   editSupplyCurrency, editActiveSupply,
                        editSupplyComm,  editSupplyComments};
    // Each call links an editor to the one before it, hence the start at 1. An editor added to the
    // panel needs its place in this array too, or the Tab key reaches it out of order.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Leaving the editor is the moment when an unknown name becomes a material or an empty one is
    // refused, so this hook must stay in place for typed names to work.
    editSupplyMat->onExit = [this] { editSupplyMatExit(); };
    editSupplyMat->onEditButtonClick = [this](int) { editMaterialEditButtons0Click(); };
    editSupplyState->onEditButtonClick = [this](int) { editSupplyStateEditButtons0Click(); };
    editSupplyVendor->onEnter = [this] { editVendorEnter(); };
    editSupplyUnit->onEnter = [this] { editSupplyUnitEnter(); };
    // The sum editor is narrowed by its button, so the tool tip gives the whole number as it stood
    // on entry.
    editSupplySumma->onEnter = [this] { editSupplySumma->setToolTip(editSupplySumma->text()); };

    // Creates the action in the member passed by reference and adds it to the form. The function
    // is captured by value because the connection outlives this call, and it runs through
    // runGuarded because the handlers can throw or abort.
    auto action = [this](QAction*& a, const char* name, std::function<void()> run) {
        a = new QAction(QString::fromLatin1(name), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run] { kit::runGuarded(run); });
        addAction(a);
    };
    action(SupplyDup, "SupplyDup", [this] { SupplyDupExecute(); });
    action(CountSumSupply, "CountSumSupply", [this] { CountSumSupplyExecute(); });
    // As the default action it lends the button its text and its enabled state, so
    // CountSumSupplyUpdate governs the button without touching it.
    btnCountSumSupply->setDefaultAction(CountSumSupply);

    // The selection is read when the mouse button is released, after the grid has settled which
    // rows belong to it.
    connect(GridSupply, &kit::DataGrid::mouseReleased, this,
            [this] { kit::runGuarded([this] { GridSupplyMouseUp(); }); });
}

// Joins the supply and RasMat tables to their editors and hooks. Both panels must have been
// created before: the editor pointers are copied here and the labels are used without a null test.
void TJobForm::BindMaterialTables()
{
    SupplyTable->firstEditor = editSupplyMat;
    SupplyTable->onDefaults = [this] { dsSupplyAfterInsert(); };
    // Hooked to the data set rather than to a button, so the deletion made by editSupplyMatExit
    // takes the same path and meets the same right.
    dsSupply->beforeDelete = [this](kit::DataSet&) { dsSupplyBeforeDelete(); };
    RasMatTable->firstEditor = editRasMatMaterial;
    RasMatTable->onDefaults = [this] { dsRasMatAfterInsert(); };
    dsRasMat->beforePost = [this](kit::DataSet&) { dsRasMatBeforePost(); };

    // Texts of the two panels (the frame translates the shared ones).
    const std::pair<QLabel*, const char*> labels[] = {{labSupplyMat, "TNS_MATERIAL_NAME"},
                                                      {labSupplyVendor, "TNS_RASMAT_VENDOR"},
                                                      {labSupplyState, "TNS_RASMAT_STATE"},
                                                      {labSupplyAsk, "TNS_RASMAT_ASKDATE"},
                                                      {labSupplySet, "TNS_RASMAT_SETDATE"},
                                                      {labSupplyBuy, "TNS_RASMAT_BUYDATE"},
                                                      {labSupplyAmount, "TNS_AMOUNT"},
                                                      {labSupplyUnit, "TNS_UNIT"},
                                                      {labSupplyPrice, "TNS_PRICE"},
                                                      {labSupplySumma, "TNS_WORK_SUMMA"},
                                                      {labSupplyCurrency, "TNS_CURRENCY"},
                                                      {labSupplyComments, "TNS_COMMENTS"},
                                                      {labRasMatMaterial, "TNS_MATERIAL_NAME"},
                                                      {labRasMatAmount, "TNS_AMOUNT"},
                                                      {labRasMatCost, "TNS_PRICE"},
                                                      {labRasMatSumma, "TNS_SUMMA"},
                                                      {labRasMatCur, "TNS_CURRENCY"},
                                                      {labRasMatComments, "TNS_COMMENTS"}};
    for (const auto& [l, k] : labels) {
        l->setText(TranslateKey(QLatin1String(k)));
        // The label is resized after its text is set; otherwise a longer translation would be cut
        // at the old width.
        l->adjustSize();
    }

    // After the base form's idle work, which sets the record actions first.
    kit::IdleUpdates::instance()->add(this, [this] { MaterialIdleUpdate(); });
}

// Runs in idle time and sets the states of the material actions from what the data sets and the
// focus are at that moment.
void TJobForm::MaterialIdleUpdate()
{
    // A hidden window has no states worth keeping, and a closing one may already be giving up the
    // data sets that the updates ask.
    if (!isVisible() || m_closing)
        return;
    SupplyDupUpdate();
    CountSumSupplyUpdate();
    CountSumRasMatUpdate();
}

// An invalid value means that the list is closed or empty, and callers must then leave the
// currency alone.
QVariant TJobForm::DefaultCurrencyOfList() const
{
    // The default currency when the list has it, else the row the list stands on.
    if (!dsCurrency->isActive() || dsCurrency->isEmpty())
        return {};
    // The result of locate is not looked at, since both outcomes lead to a usable row. The call
    // moves the cursor of dsCurrency itself, not of a copy.
    dsCurrency->locate(QStringLiteral("ID_Currency"), DefaultCurrencyId);
    return dsCurrency->fieldByName(QStringLiteral("ID_Currency"))->value();
}

// --- a new supply, its deletion ---------------------------------------------------------------------

void TJobForm::dsSupplyAfterInsert()
{
    // With no currency list to choose from, the new supply starts without a currency instead of
    // with a key that no list confirms.
    const QVariant currency = DefaultCurrencyOfList();
    if (currency.isValid())
        dsSupply->fieldByName(QStringLiteral("ICurrency"))->setValue(currency);
}

// Called from the data set's beforeDelete hook. RasMat rows are tied to the supply by ISupply,
// which is why the key goes along with both the dependent table and the statement for the supply
// itself.
void TJobForm::dsSupplyBeforeDelete()
{
    // The supply and what was drawn on it go together or not at all.
    DeleteWithDependents(HasRight(QStringLiteral("D")), dsSupply, QStringLiteral("ID_Supply"),
                         SupplyDependentsText, QStringLiteral("RasMat"), QStringLiteral("ISupply"),
                         QStringLiteral("delete from [Supply] where ID_Supply = :id;"));
}

// --- the sum ------------------------------------------------------------------------------------------

void TJobForm::CountSumSupplyUpdate()
{
    // The calculation is offered only while the sum editor has the focus. That is why the button
    // takes no focus: pressing it would otherwise disable the action before it could run.
    CountSumSupply->setEnabled(editSupplySumma->hasFocus() && dsSupply->isActive() && !dsSupply->isEmpty());
}

void TJobForm::CountSumSupplyExecute()
{
    CountSumOf(dsSupply, "Amount", "UnitPrice");
}

// --- duplicate and issue -------------------------------------------------------------------------------

void TJobForm::SupplyDupUpdate()
{
    // Not offered during an edit: the copy is made by a statement from the stored row, so values
    // still being typed would be missing from it.
    SupplyDup->setEnabled(dsSupply->isActive() && !dsSupply->isEditing() && dsSupplyView->isActive() &&
                          !dsSupplyView->isEmpty());
}

// Copies the supply on the view's current row inside the database, reads the view again and moves
// to the copy.
void TJobForm::SupplyDupExecute()
{
    // The same conditions as in SupplyDupUpdate, tested again because the action's state is only
    // as fresh as the last idle update.
    if (!dsSupplyView->isActive() || dsSupplyView->isEmpty() || dsSupply->isEditing())
        return;
    bool allow = true;
    // The right to add is asked for before anything is written, and a refusal leaves through
    // kit::abort.
    CheckAccess(this, QStringLiteral("A"), allow);
    if (!allow)
        kit::abort();
    const qint64 id = dsSupplyView->fieldByName(QStringLiteral("ID_Supply"))->asInteger();
    kit::Connection* c = dsSupplyView->connection();
    // Remembered so that a statement that inserted nothing can be told apart: the connection's
    // last key then stays the same, and the cursor is not sent to an unrelated row.
    const qint64 before = c->lastInsertId();
    // Only what describes the purchase is copied. State, the three dates, amount, sum and the two
    // check boxes are left out, so the copy starts without them.
    QueryField(QStringLiteral("insert into [Supply] (IMaterial,Vendor,Unit,UnitPrice,ICurrency,Comments) "
                              "select IMaterial,Vendor,Unit,UnitPrice,ICurrency,Comments from [Supply] "
                              "where ID_Supply = %1;")
                   .arg(id),
               QString(), true);
    // The copy's own key: the largest key may be another user's row.
    const qint64 copy = c->lastInsertId();
    // The view has to be read again first, since the copy is not among its rows until then.
    RefreshKeepPosition(dsSupplyView, false);
    if (copy != before)
        SupplyTable->LocateInView(copy);
}

// Prepares the statement for copying the selected supplies and keeps it in PendingCopySql. Nothing
// is written here: CopyToObject puts the selected object's key in place of %d and runs it.
void TJobForm::GridSupplyMouseUp()
{
    const QList<int> rows = GridSupply->selectedRowNumbers();
    kit::Field* key =
        dsSupplyView->isActive() ? dsSupplyView->findField(QStringLiteral("ID_Supply")) : nullptr;
    // Without a selection or an open view the old statement must go, or CanCopyToObject would go
    // on offering rows that are no longer selected.
    if (rows.isEmpty() || !key) {
        PendingCopySql.clear();
        return;
    }
    QStringList ids;
    // Rows are read by number, so collecting the keys does not move the view's cursor. Going
    // through toLongLong leaves only whole numbers in the statement.
    for (int r : rows)
        ids << QString::number(dsSupplyView->valueAt(r, key->index()).toLongLong());
    // Supplies 12 and 15 issued to object 7 end as "select ID_Supply,7,UnitPrice,ICurrency from
    // [Supply] where ID_Supply in (12,15);". The %d must stay literal here, and no amount is
    // copied.
    PendingCopySql = QStringLiteral("insert into RasMat (ISupply,IObject,UnitPrice,ICurrency) select "
                                    "ID_Supply,%d,UnitPrice,ICurrency from [Supply] where ID_Supply in (") +
        ids.join(QLatin1Char(',')) + QStringLiteral(");");
}

// --- the material editor ----------------------------------------------------------------------------

void TJobForm::editSupplyMatExit()
{
    // The tab being hidden or the window closing takes the record away.
    if (m_closing || !dsSupply->isActive() || dsSupply->isEmpty())
        return;
    // Three cases follow: empty text restores the material or removes the supply, the name of a
    // known material needs no work, and any other name is created.
    const QString typed = editSupplyMat->text().trimmed();
    // Kept before any message is shown, because the record under the cursor can change while the
    // message is open.
    const QVariant id = dsSupply->fieldByName(QStringLiteral("ID_Supply"))->value();
    if (typed.isEmpty()) {
        // Only a supply that never had a material goes: clearing the material
        // of a stored supply would otherwise delete it with its amounts,
        // dates and prices.
        const QVariant stored = dsSupply->connection()->scalar(
            QStringLiteral("select IMaterial from Supply where ID_Supply = :id;"),
            {{QStringLiteral("id"), id}});
        // The database is asked, since the record itself already holds the cleared value. An
        // invalid or null answer counts as a supply that never had a material.
        if (stored.isValid() && !stored.isNull()) {
            // The old material can be put back only into a record in edit; otherwise the message
            // alone is shown.
            if (dsSupply->isEditing())
                dsSupply->fieldByName(QStringLiteral("IMaterial"))->setValue(stored);
            ShowError(TranslateKey(QStringLiteral("TNS_SUPPLY_NEEDS_MATERIAL")));
            return;
        }
        ShowError(TranslateKey(QStringLiteral("TNS_NO_EMPTY")));
        // The message may have let the record be posted and the view read
        // again: the supply deleted is the one that was left empty.
        if (dsSupply->fieldByName(QStringLiteral("ID_Supply"))->value() != id &&
            !SupplyTable->LocateInView(id))
            return;
        // Goes through the beforeDelete hook, so dsSupplyBeforeDelete applies here as well.
        dsSupply->deleteRecord();
        return;
    }
    // A valid key means that the editor already stands on a material of the list.
    if (!editSupplyMat->keyValue().isNull() && editSupplyMat->keyValue().isValid())
        return;
    // The text matches a material although none was picked, for instance when the name was typed
    // in full. Creating it again would make a duplicate.
    if (editSupplyMat->keyOfText(editSupplyMat->text()).isValid())
        return;
    // A name no material has: it becomes a material of its own.
    bool allow = true;
    // A new material needs the right to add. Without it the exit is aborted before the insert.
    CheckAccess(this, QStringLiteral("A"), allow);
    if (!allow)
        kit::abort();
    // The insert and lastInsertId must use the same connection, with no other insert between them,
    // for the key to be that of the new material. The name is bound as a parameter, so an
    // apostrophe in it is stored as typed.
    kit::Connection* c = dsMaterial->connection();
    c->exec(QStringLiteral("insert into Materials (Name_Material) values (:name);"),
            {{QStringLiteral("name"), typed}});
    // Its own key: the largest key may be another user's material.
    const qint64 material = c->lastInsertId();
    // The list is read again before the key is set, because the lookup can show a name only for a
    // key that its list contains.
    RefreshKeepPosition(dsMaterial, false);
    editSupplyMat->setKeyValue(material);
}

// --- the reference window ----------------------------------------------------------------------------

bool TJobForm::ShowReference(int page, const QVariant& key)
{
    // The frame's command opens the window or brings it to the front (and
    // asks for its rights); a window built alone uses the one it finds.
    if (FrameHost())
        FrameHost()->TriggerCommand(QStringLiteral("OpenMaterial"));
    // The cast gives null when there is no window or one of another class, and the result is then
    // false. The page number must be one of TMaterialForm's own, as it is cast without a test.
    auto* form = qobject_cast<TMaterialForm*>(MaterialForm.data());
    return form && form->ShowRecord(TMaterialForm::Page(page), key);
}

void TJobForm::editMaterialEditButtons0Click()
{
    // Without a current supply the key stays invalid, and the window is opened on its page with no
    // material to go to.
    const QVariant key = dsSupply->isActive() && !dsSupply->isEmpty()
        ? dsSupply->fieldByName(QStringLiteral("IMaterial"))->value()
        : QVariant();
    ShowReference(TMaterialForm::PageMaterials, key);
}

void TJobForm::editSupplyStateEditButtons0Click()
{
    // As for the material, but the key is that of the supply's state and the page is the one of
    // supply states.
    const QVariant key = dsSupply->isActive() && !dsSupply->isEmpty()
        ? dsSupply->fieldByName(QStringLiteral("IState"))->value()
        : QVariant();
    ShowReference(TMaterialForm::PageSupplyState, key);
}

// --- the lists filled on entry ------------------------------------------------------------------------

void TJobForm::editVendorEnter()
{
    // Read on every entry, so vendors entered in other supplies since the last visit are offered
    // too.
    editSupplyVendor->setItems(DistinctValues(QStringLiteral("Supply"), QStringLiteral("Vendor")));
}

void TJobForm::editSupplyUnitEnter()
{
    // The units are read anew in the same way, from those already used in supplies.
    editSupplyUnit->setItems(DistinctValues(QStringLiteral("Supply"), QStringLiteral("Unit")));
}
