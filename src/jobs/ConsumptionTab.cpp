/*
 * Runs the page that lists the materials used on an object and edits one such record beside the
 * list. The grid reads RasMatView, the editors work on a RasMat row, and a third data set lists
 * the supplies a row can refer to. The constructor links the view to the current object, prepares
 * the supplies and then builds the editors, which need both sources. On saving, BeforePost makes
 * sure the row has an object, and the show-all box switches the view between one object's rows and
 * those of every object.
 */
#include "jobs/ConsumptionTab.h"

#include "access/ZundADODataSet.h"
#include "framework/ZundDBGrid.h"
#include "jobs/MaterialLookup.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/Field.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

// With the line the filter row and the date filter rewrite.
const char* const OwnRows = "select * from RasMatView where ID_Object = :ID and\r1=1\r;";

// Filled in by position, so a name added or moved here must keep the order of the fields in
// TRecordTab::Names.
TRecordTab::Names names()
{
    // The box, grid panel, record panel, grid, path strip, its path and show-all box, the view, the
    // record and their sources.
    return {"ScrollBoxRasMat", "PanelRasMatView", "ScrollBoxRasMatForm",
            "gridRasMatView",  "PanelRasMatTop",  "editWorkNameRasMat",
            "cbShowAllRasMat", "dsRasMatView",    "srcRasMatView",
            "dsRasMat",        "srcRasMat"};
}

TRecordTab::Table table()
{
    // The grid's statement selects from the view, the record's from the table by its key. The
    // key's name stands in the parameter and in the last text, so they change together.
    return {QLatin1String(OwnRows), QStringLiteral("select * from RasMat where ID_RasMat = :ID_RasMat;"),
            QStringLiteral("RasMat"), QStringLiteral("ID_RasMat")};
}

} // namespace

TConsumptionTab::TConsumptionTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : TRecordTab(frame, sheet, names(), table(), parent)
{
    view()->setMasterSource(frame.ObjectSource());
    // The same name as the :ID parameter in OwnRows, which holds the rows to the current object.
    view()->setMasterFields(QStringLiteral("ID"));
    m_supplies = new TZundADODataSet(this);
    m_supplies->setObjectName(QStringLiteral("dsSupplyView2"));
    m_supplies->setConnection(frame.JobConnection());
    // Two supplies of one material differ in the list by their date,
    // vendor and price.
    m_supplies->setCommandText(
        QStringLiteral("select ID_Supply, Name_Material, Mark_Material, BuyDate, SetDate, AskDate, Vendor, "
                       "UnitPrice, Name_Currency from SupplyView;"));
    // Has to come before the handler below, which wraps the onCalcFields in place at that point.
    // The material box later shows the field Mat, which the select does not name.
    AddMaterialText(m_supplies);
    // The date it was bought, else received, else ordered.
    m_supplies->addCalcField(QStringLiteral("SupplyDate"), kit::FieldType::DateTime, 0);
    // Assigning replaces the handler, so the earlier one is captured and run first; without it the
    // fields it works out would stay empty.
    m_supplies->onCalcFields = [materialText = m_supplies->onCalcFields](kit::DataSet& ds) {
        materialText(ds);
        QVariant date;
        // The first date that is not null wins: with no BuyDate, a SetDate of 3 March is taken
        // even if AskDate is 1 March. With none of the three, SupplyDate is set to null.
        for (const char* name : {"BuyDate", "SetDate", "AskDate"})
            if (kit::Field* f = ds.fieldByName(QLatin1String(name)); date.isNull() && !f->isNull())
                date = f->asDateTime();
        ds.fieldByName(QStringLiteral("SupplyDate"))->setValue(date);
    };
    connect(m_supplies, &kit::DataSet::opened, this, [this] {
        ApplyFieldLabels(m_supplies,
                         FieldLabels("Mat=TNS_MATERIAL_NAME;SupplyDate=TNS_DATE;"
                                     "Vendor=TNS_RASMAT_VENDOR;UnitPrice=TNS_PRICE;"
                                     "Name_Currency=TNS_CURRENCY;"));
    });
    m_suppliesSource = new kit::DataSource(m_supplies, this);
    m_suppliesSource->setObjectName(QStringLiteral("srcSupplyView2"));
    setFieldLabels("ID_RasMat=TNS_ID;Title=TNS_OBJECT;Name_Material=TNS_MATERIAL_NAME;"
                   "Mark_Material=TNS_MATERIAL_MARK;Amount=TNS_AMOUNT;Unit=TNS_UNIT;UnitPrice=TNS_PRICE;"
                   "SupplyUnitPrice=TNS_SUPPLY: TNS_PRICE;Summa=TNS_SUMMA;Name_Currency=TNS_CURRENCY;"
                   "Comments=TNS_COMMENTS;Active=TNS_ACTIVE;Commited=TNS_COMMITED;");
    // Called after m_suppliesSource is made, because the material box takes it as its lookup
    // source.
    BuildPanel(panel().widget());
    // clicked follows the user's action; a setChecked from code does not start the query again.
    connect(showAllBox(), &QCheckBox::clicked, this,
            [this] { kit::runGuarded([this] { ShowAllChanged(); }); });
}

QList<kit::DataSet*> TConsumptionTab::lists() const
{
    // The supplies stand before the record, whose ISupply is looked up in them.
    return {m_supplies, view(), record()};
}

// --- the record panel --------------------------------------------------------------------------

void TConsumptionTab::BuildPanel(QWidget* panel)
{
    TRecordPanel& form = this->panel();
    AddColumns("Title:160 Name_Material:200 Mark_Material:120 Amount:90 Unit:70 UnitPrice:80 "
               "SupplyUnitPrice:120 Summa:90 Name_Currency:70 Comments:200 Active:80 Commited:100");
    // Title is the object's name, the same in each row while the view is held to one object.
    grid()->columnByField(QStringLiteral("Title"))->setVisible(false);

    kit::DataSource* src = recordSource();
    // Four columns 180 apart: an editor of 164 and a gap of 16. The full width is then 556 + 164 -
    // 16 = 704.
    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    const int wide = x[3] + editorWidth - x[0];

    form.NewLabel(panel, QStringLiteral("labRasMatMaterial"), x[0], form.RowTop(0), "TNS_MATERIAL_NAME");
    // The record keeps the chosen supply's ID_Supply in ISupply, not a material's name.
    auto* material = new kit::DbLookupCombo(src, QStringLiteral("ISupply"), panel);
    material->setLookup(m_suppliesSource, QStringLiteral("ID_Supply"), QStringLiteral("Mat"));
    material->setDropDownFields({QStringLiteral("Mat"), QStringLiteral("SupplyDate"),
                                 QStringLiteral("Vendor"), QStringLiteral("UnitPrice"),
                                 QStringLiteral("Name_Currency")});
    form.Place(material, QStringLiteral("editRasMatMaterial"), x[0], form.RowTop(0) + 18, wide);

    // The amount with the supply's unit beside it, then the price.
    form.NewLabel(panel, QStringLiteral("labRasMatAmount"), x[0], form.RowTop(1), "TNS_AMOUNT");
    auto* amount = new kit::DbEdit(src, QStringLiteral("Amount"), panel);
    form.Place(amount, QStringLiteral("editRasMatAmount"), x[0], form.RowTop(1) + 18, 110);
    // Bound to the grid's source and not the record's, so it shows the unit of the view's current
    // row. It is read-only, and ClickFocus keeps Tab from stopping at it.
    auto* unit = new kit::DbEdit(grid()->dataSource(), QStringLiteral("Unit"), panel);
    unit->setReadOnly(true);
    unit->setFocusPolicy(Qt::ClickFocus);
    // The amount's 110, a gap of 4 and the remaining 50 for the unit fill one column of 164.
    form.Place(unit, QStringLiteral("editRasMatUnit"), x[0] + 114, form.RowTop(1) + 18, editorWidth - 114);
    form.NewLabel(panel, QStringLiteral("labRasMatCost"), x[1], form.RowTop(1), "TNS_PRICE");
    auto* price = new kit::DbEdit(src, QStringLiteral("UnitPrice"), panel);
    form.Place(price, QStringLiteral("editRasMatCost"), x[1], form.RowTop(1) + 18, editorWidth);

    // The sum with its calculate button (SpeedButton1) as wide as its caption, the currency and
    // flags, the comments.
    const QList<QWidget*> tail =
        form.AddMoneyRows(panel,
                          {"labRasMatSumma", "TNS_SUMMA", "editRasMatSumma", "SpeedButton1", "CountSumRasMat",
                           "Amount", "UnitPrice", "labRasMatCur", "editRasMatCur", "editRasMatActive",
                           "editRasMatComm", "labRasMatComments", "editRasMatComments"},
                          x, editorWidth, form.RowTop(2), form.RowTop(3));
    // The pairs are linked from first to last, since each call builds on the order set by the one
    // before. The unit is left out, as Tab passes it by.
    const QList<QWidget*> order = QList<QWidget*> {material, amount, price} + tail;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFirstEditor(material);

    // The long editors follow the panel's width.
    form.FollowPanelWidth({material, tail.last()});
    form.CloseUpWhenNarrow();
}

void TConsumptionTab::FitEditors()
{
    // Runs first, so that the width set below is the one that stays.
    TRecordTab::FitEditors();
    // The object's path takes what the show-all box leaves of the strip.
    QWidget* strip = pathEdit()->parentWidget();
    // In a strip 800 wide, with the path at 10 and a box of 150, the path gets 624. In one of 250
    // the sum is 74, and the minimum of 120 applies.
    pathEdit()->resize(qMax(120, strip->width() - pathEdit()->x() - showAllBox()->width() - 16),
                       pathEdit()->height());
}

// --- a new row and its object ------------------------------------------------------------------------

void TConsumptionTab::NewRowDefaults()
{
    actions().SetDefaultCurrency(QStringLiteral("ICurrency"));
}

// Gives the row its object before it is saved: a new row, or an edited one that has none, takes it
// from the view's current row, else from the selected object.
void TConsumptionTab::BeforePost()
{
    kit::Field* object = record()->fieldByName(QStringLiteral("IObject"));
    // An edited row stays with its own object: the view may already stand on
    // another object's row when the record is saved.
    if (record()->state() != kit::DataSetState::Insert && !object->isNull())
        return;
    // The view's row goes before the selection, because with all objects shown the two can differ.
    if (view()->isActive() && !view()->isEmpty()) {
        object->setValue(view()->fieldByName(QStringLiteral("ID_Object"))->value());
        return;
    }
    const int selected = frame().CurrentObjectId();
    // An id of zero or less means no object is selected, and the save is broken off instead of
    // storing a row without one.
    if (selected <= 0)
        kit::abort();
    object->setValue(selected);
}

// --- show all ----------------------------------------------------------------------------------------

void TConsumptionTab::ShowAllChanged()
{
    // Both texts break off where a condition must follow, the place that 1=1 holds in OwnRows. The
    // second has to match OwnRows up to there, or switching back would show other rows than at the
    // start.
    ShowAll(FilterLineSql(QStringLiteral("select * from RasMatView where")),
            FilterLineSql(QStringLiteral("select * from RasMatView where ID_Object = :ID and")), QString());
}
