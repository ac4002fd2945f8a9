#include "jobs/SupplyTab.h"

#include "framework/ZundDBGrid.h"
#include "jobs/MaterialLookup.h"
#include "reference/MaterialFrm.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>

#include <QToolButton>
#include <QTreeView>

#include <tuple>

namespace {

TRecordTab::Names names()
{
    // The box, grid panel, record panel, grid, path strip, its path and show-all box, the view, the
    // record and their sources.
    return {"ScrollBoxSupply",
            "PanelSupplyView",
            "ScrollBoxSupplyForm",
            "GridSupply",
            "",
            "",
            "",
            "dsSupplyView",
            "srcSupplyView",
            "dsSupply",
            "srcSupply"};
}

TRecordTab::Table table()
{
    return {FilterLineSql(QStringLiteral("select * from SupplyView where")),
            QStringLiteral("select * from Supply where ID_Supply = :ID_Supply;"), QStringLiteral("Supply"),
            QStringLiteral("ID_Supply")};
}

} // namespace

TSupplyTab::TSupplyTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : TRecordTab(frame, sheet, names(), table(), parent)
{
    grid()->setFilterRowVisible(true);
    setFieldLabels("ID_Supply=TNS_ID;Name_Material=TNS_MATERIAL_NAME;Mark_Material=TNS_MATERIAL_MARK;"
                   "Vendor=TNS_RASMAT_VENDOR;Name_State=TNS_RASMAT_STATE;AskDate=TNS_RASMAT_ASKDATE;"
                   "SetDate=TNS_RASMAT_SETDATE;BuyDate=TNS_RASMAT_BUYDATE;Amount=TNS_AMOUNT;Unit=TNS_UNIT;"
                   "UnitPrice=TNS_PRICE;Summa=TNS_WORK_SUMMA;Name_Currency=TNS_CURRENCY;"
                   "Comments=TNS_COMMENTS;Active=TNS_ACTIVE;Commited=TNS_COMMITED;");
    BuildPanel(panel().widget());
    setFirstEditor(m_material);
}

// --- the record panel --------------------------------------------------------------------------

void TSupplyTab::BuildPanel(QWidget* panel)
{
    TRecordPanel& form = this->panel();
    AddColumns("Name_Material:200 Mark_Material:120 Vendor:140 Name_State:90 AskDate:110 SetDate:110 "
               "BuyDate:100 Amount:90 Unit:70 UnitPrice:80 Summa:90 Name_Currency:70 Comments:200 "
               "Active:80 Commited:100");

    kit::DataSource* src = recordSource();
    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    const int wide = x[3] + editorWidth - x[0];

    form.NewLabel(panel, QStringLiteral("labSupplyMat"), x[0], form.RowTop(0), "TNS_MATERIAL_NAME");
    m_material = new TMaterialLookup(src, QStringLiteral("IMaterial"), panel);
    m_material->setLookup(frame().MaterialSource(), QStringLiteral("ID_Material"), QStringLiteral("Mat"));
    m_material->setDropDownFields({QStringLiteral("Name_Material"), QStringLiteral("Mark_Material")});
    m_material->setAcceptTypedText(true);
    // The combo box measures its popup by the shown column, which the grid
    // hides: without a height of its own the grid opens one row high.
    if (QTreeView* list = m_material->dropDownGrid())
        list->setMinimumHeight(list->fontMetrics().height() * 14);
    m_material->addEditButton();
    form.Place(m_material, QStringLiteral("editSupplyMat"), x[0], form.RowTop(0) + 18, wide);

    form.NewLabel(panel, QStringLiteral("labSupplyVendor"), x[0], form.RowTop(1), "TNS_RASMAT_VENDOR");
    auto* vendor = new kit::DbComboBox(src, QStringLiteral("Vendor"), panel);
    form.Place(vendor, QStringLiteral("editSupplyVendor"), x[0], form.RowTop(1) + 18, x[2] - x[0] - 16);
    form.NewLabel(panel, QStringLiteral("labSupplyState"), x[2], form.RowTop(1), "TNS_RASMAT_STATE");
    auto* state = new kit::DbLookupCombo(src, QStringLiteral("IState"), panel);
    state->setLookup(frame().SupplyStateSource(), QStringLiteral("ID_State"), QStringLiteral("Name_State"));
    state->addEditButton();
    form.Place(state, QStringLiteral("editSupplyState"), x[2], form.RowTop(1) + 18,
               x[3] + editorWidth - x[2]);

    QList<QWidget*> order = {m_material, vendor, state};
    const std::tuple<const char*, const char*, const char*, const char*> dates[] = {
        {"labSupplyAsk", "TNS_RASMAT_ASKDATE", "editSupplyAsk", "AskDate"},
        {"labSupplySet", "TNS_RASMAT_SETDATE", "editSupplySet", "SetDate"},
        {"labSupplyBuy", "TNS_RASMAT_BUYDATE", "editSupplyBuy", "BuyDate"}};
    int column = 0;
    for (const auto& [labName, key, editName, field] : dates) {
        form.NewLabel(panel, QLatin1String(labName), x[column], form.RowTop(2), key);
        auto* date = new kit::DbDateEdit(src, QLatin1String(field), panel);
        date->setDateOnly(true);
        form.Place(date, QLatin1String(editName), x[column], form.RowTop(2) + 18, editorWidth);
        order << date;
        ++column;
    }

    // The amount, unit and price, one beside the other.
    form.NewLabel(panel, QStringLiteral("labSupplyAmount"), x[0], form.RowTop(3), "TNS_AMOUNT");
    auto* amount = new kit::DbEdit(src, QStringLiteral("Amount"), panel);
    form.Place(amount, QStringLiteral("editSupplyAmount"), x[0], form.RowTop(3) + 18, editorWidth);
    form.NewLabel(panel, QStringLiteral("labSupplyUnit"), x[1], form.RowTop(3), "TNS_UNIT");
    auto* unit = new kit::DbComboBox(src, QStringLiteral("Unit"), panel);
    form.Place(unit, QStringLiteral("editSupplyUnit"), x[1], form.RowTop(3) + 18, editorWidth);
    form.NewLabel(panel, QStringLiteral("labSupplyPrice"), x[2], form.RowTop(3), "TNS_PRICE");
    auto* price = new kit::DbEdit(src, QStringLiteral("UnitPrice"), panel);
    form.Place(price, QStringLiteral("editSupplyPrice"), x[2], form.RowTop(3) + 18, editorWidth);

    // The sum with its calculate button as wide as its caption, the currency and flags, the comments.
    const QList<QWidget*> tail =
        form.AddMoneyRows(panel,
                          {"labSupplySumma", "TNS_WORK_SUMMA", "editSupplySumma", "btnCountSumSupply",
                           "CountSumSupply", "Amount", "UnitPrice", "labSupplyCurrency", "editSupplyCurrency",
                           "editActiveSupply", "editSupplyComm", "labSupplyComments", "editSupplyComments"},
                          x, editorWidth, form.RowTop(4), form.RowTop(5));
    order << amount << unit << price << tail;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    m_material->onExit = kit::bound(this, [this] { MaterialLeft(); });
    m_material->onEditButtonClick = kit::bound(
        this, [this](int) { ShowReference(TMaterialForm::PageMaterials, QStringLiteral("IMaterial")); });
    state->onEditButtonClick = kit::bound(
        this, [this](int) { ShowReference(TMaterialForm::PageSupplyState, QStringLiteral("IState")); });
    // The vendors and units typed so far in any supply.
    actions().OfferTyped(vendor, QStringLiteral("Supply"), QStringLiteral("Vendor"));
    actions().OfferTyped(unit, QStringLiteral("Supply"), QStringLiteral("Unit"));
    const QString copied = QStringLiteral("IMaterial,Vendor,Unit,UnitPrice,ICurrency,Comments");
    actions().BindDuplicate(
        "SupplyDup",
        QStringLiteral("insert into [Supply] (%1) select %1 from [Supply] where ID_Supply = ").arg(copied));
    // Issuing supplies to an object: consumption rows drawing on them.
    actions().CopySelection(
        QStringLiteral("insert into RasMat (ISupply,IObject,UnitPrice,ICurrency) select "
                       "ID_Supply,%d,UnitPrice,ICurrency from [Supply] where ID_Supply in ("));
    // The long editors follow the panel's width.
    form.FollowPanelWidth({m_material, tail.last()});
    form.CloseUpWhenNarrow();
}

// --- a new supply, its deletion ---------------------------------------------------------------------

void TSupplyTab::NewRowDefaults()
{
    actions().SetDefaultCurrency(QStringLiteral("ICurrency"));
}

void TSupplyTab::BeforeDelete()
{
    // The supply and what was drawn on it go together or not at all.
    DeleteWithDependents(frame().GrantsRight(QStringLiteral("D")), record(), QStringLiteral("ID_Supply"),
                         SupplyDependentsText, QStringLiteral("RasMat"), QStringLiteral("ISupply"),
                         QStringLiteral("delete from [Supply] where ID_Supply = :id;"));
}

// --- the material editor ----------------------------------------------------------------------------

void TSupplyTab::MaterialLeft()
{
    kit::DataSet* r = record();
    // The tab being hidden or the window closing takes the record away.
    if (frame().Closing() || !r->isActive() || r->isEmpty())
        return;
    const QString typed = m_material->text().trimmed();
    if (typed.isEmpty()) {
        // Clearing the material of a stored supply would lose its amounts,
        // dates and prices: it keeps its material. A supply that never had
        // one is settled when the user leaves it (RecordLeft).
        const QVariant stored = storedMaterial();
        if (stored.isValid() && !stored.isNull()) {
            if (r->isEditing())
                r->fieldByName(QStringLiteral("IMaterial"))->setValue(stored);
            ShowError(TranslateKey(QStringLiteral("TNS_SUPPLY_NEEDS_MATERIAL")));
        }
        return;
    }
    if (!m_material->keyValue().isNull() && m_material->keyValue().isValid())
        return;
    if (m_material->keyOfText(m_material->text()).isValid())
        return;
    // A name no material has: it becomes a material of its own.
    bool allow = true;
    frame().CheckRight(this, QStringLiteral("A"), allow);
    if (!allow)
        kit::abort();
    kit::DataSet* materials = frame().MaterialSource()->dataSet();
    kit::Connection* c = materials->connection();
    c->exec(QStringLiteral("insert into Materials (Name_Material) values (:name);"),
            {{QStringLiteral("name"), typed}});
    // Its own key: the largest key may be another user's material.
    const qint64 material = c->lastInsertId();
    RefreshKeepPosition(materials, false);
    m_material->setKeyValue(material);
}

void TSupplyTab::RecordLeft()
{
    kit::DataSet* r = record();
    if (!r->isActive() || r->isEmpty() || !m_material->text().trimmed().isEmpty())
        return;
    const QVariant stored = storedMaterial();
    if (stored.isValid() && !stored.isNull())
        return;
    // A supply without a material is not kept.
    const QVariant id = r->fieldByName(QStringLiteral("ID_Supply"))->value();
    ShowError(TranslateKey(QStringLiteral("TNS_NO_EMPTY")));
    // The message may have let the record be posted and the view read
    // again: the supply deleted is the one that was left empty.
    if (r->fieldByName(QStringLiteral("ID_Supply"))->value() != id && !LocateInView(id))
        return;
    r->deleteRecord();
}

QVariant TSupplyTab::storedMaterial() const
{
    kit::DataSet* r = record();
    return r->connection()->scalar(
        QStringLiteral("select IMaterial from Supply where ID_Supply = :id;"),
        {{QStringLiteral("id"), r->fieldByName(QStringLiteral("ID_Supply"))->value()}});
}

// --- the reference window ----------------------------------------------------------------------------

void TSupplyTab::ShowReference(int page, const QString& keyField)
{
    kit::DataSet* r = record();
    const QVariant key = r->isActive() && !r->isEmpty() ? r->fieldByName(keyField)->value() : QVariant();
    frame().OpenReference(page, key);
}
