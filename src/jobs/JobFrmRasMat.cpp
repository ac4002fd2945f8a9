// The consumption tab: the materials handed over to the current object,
// each row drawing on one supply, and its sum calculated. Also the long
// editors of the two material panels following the window's width.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTable.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

// Runs a callback whenever a watched widget changes its size.
class ResizeWatcher : public QObject {
public:
    // The parent owns the watcher and deletes it. The callback should use nothing that dies before
    // that parent; the form passes itself as both.
    ResizeWatcher(QObject* parent, std::function<void()> onResize)
        : QObject(parent)
        , m_onResize(std::move(onResize))
    { }

protected:
    // Runs before the watched widget handles the event, but Qt has already given the widget its
    // new size, so the callback can read width() directly.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_onResize)
            m_onResize();
        // The event is passed on. Returning true would swallow the resize, and the scroll area
        // would not lay out its content for the new size.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};
} // namespace

// --- the widgets ------------------------------------------------------------------------------------

void TJobForm::CreateRasMatPanel(QWidget* panel)
{
    const std::pair<const char*, int> columns[] = {
        {"Title", 160},        {"Name_Material", 200}, {"Mark_Material", 120},   {"Amount", 90},
        {"Unit", 70},          {"UnitPrice", 80},      {"SupplyUnitPrice", 120}, {"Summa", 90},
        {"Name_Currency", 70}, {"Comments", 200},      {"Active", 80},           {"Commited", 100}};
    for (const auto& [f, w] : columns)
        gridRasMatView->addColumn(QLatin1String(f), QString(), w);
    // Title must stay in the table above, because the column found here is used without a null
    // check.
    gridRasMatView->columnByField(QStringLiteral("Title"))->setVisible(false);

    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    // From the left edge of the first column to the right edge of the last: 556 + 164 - 16 = 704.
    // This is only the starting width, as FitMaterialEditors sets it again on each resize.
    const int wide = x[3] + editorWidth - x[0];
    auto row = [](int r) { return 8 + r * 54; };

    labRasMatMaterial = NewLabel(panel, QStringLiteral("labRasMatMaterial"), x[0], row(0));
    editRasMatMaterial = new kit::DbLookupCombo(srcRasMat, QStringLiteral("ISupply"), panel);
    // A row stores the ID_Supply it draws on, not a material; the Mat text of the supply is what
    // the user sees.
    editRasMatMaterial->setLookup(srcSupplyView2, QStringLiteral("ID_Supply"), QStringLiteral("Mat"));
    Place(editRasMatMaterial, QStringLiteral("editRasMatMaterial"), x[0], row(0) + 18, wide);

    // The amount with the supply's unit beside it.
    labRasMatAmount = NewLabel(panel, QStringLiteral("labRasMatAmount"), x[0], row(1));
    editRasMatAmount = new kit::DbEdit(srcRasMat, QStringLiteral("Amount"), panel);
    Place(editRasMatAmount, QStringLiteral("editRasMatAmount"), x[0], row(1) + 18, 110);
    // The unit comes from the view's row, not from the edited record, so it is bound to
    // srcRasMatView and read-only. Click focus keeps it out of the Tab order.
    editRasMatUnit = new kit::DbEdit(srcRasMatView, QStringLiteral("Unit"), panel);
    editRasMatUnit->setReadOnly(true);
    editRasMatUnit->setFocusPolicy(Qt::ClickFocus);
    // Amount and unit share one column: the amount covers 16 to 126, the unit starts at 130 and is
    // 164 - 114 = 50 wide, ending at 180 like the editors of one column.
    Place(editRasMatUnit, QStringLiteral("editRasMatUnit"), x[0] + 114, row(1) + 18, editorWidth - 114);
    labRasMatCost = NewLabel(panel, QStringLiteral("labRasMatCost"), x[1], row(1));
    editRasMatCost = new kit::DbEdit(srcRasMat, QStringLiteral("UnitPrice"), panel);
    Place(editRasMatCost, QStringLiteral("editRasMatCost"), x[1], row(1) + 18, editorWidth);

    // The sum and, beside it, the calculate button as wide as its caption.
    SpeedButton1 = new QToolButton(panel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // The sum editor keeps the focus while the button is pressed.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    // Measured from the translated text, since the button has no caption yet. A caption 40 pixels
    // wide gives a button of 56, leaves 164 - 56 - 4 = 104 for the sum editor and puts the button
    // at 124, so both still end at 180.
    const int buttonWidth =
        SpeedButton1->fontMetrics().horizontalAdvance(TranslateKey(QStringLiteral("TNS_COUNT"))) + 16;
    labRasMatSumma = NewLabel(panel, QStringLiteral("labRasMatSumma"), x[0], row(2));
    editRasMatSumma = new kit::DbEdit(srcRasMat, QStringLiteral("Summa"), panel);
    Place(editRasMatSumma, QStringLiteral("editRasMatSumma"), x[0], row(2) + 18,
          editorWidth - buttonWidth - 4);
    SpeedButton1->setGeometry(x[0] + editorWidth - buttonWidth, row(2) + 18, buttonWidth, 24);
    labRasMatCur = NewLabel(panel, QStringLiteral("labRasMatCur"), x[1], row(2));
    editRasMatCur = new kit::DbLookupCombo(srcRasMat, QStringLiteral("ICurrency"), panel);
    editRasMatCur->setLookup(srcCurrency, QStringLiteral("ID_Currency"), QStringLiteral("Name_Currency"));
    Place(editRasMatCur, QStringLiteral("editRasMatCur"), x[1], row(2) + 18, editorWidth);
    editRasMatActive = new kit::DbCheckBox(srcRasMat, QStringLiteral("Active"), panel);
    Place(editRasMatActive, QStringLiteral("editRasMatActive"), x[2], row(2) + 18, editorWidth);
    editRasMatComm = new kit::DbCheckBox(srcRasMat, QStringLiteral("Commited"), panel);
    Place(editRasMatComm, QStringLiteral("editRasMatComm"), x[3], row(2) + 18, editorWidth);

    labRasMatComments = NewLabel(panel, QStringLiteral("labRasMatComments"), x[0], row(3));
    editRasMatComments = new kit::DbMemo(srcRasMat, QStringLiteral("Comments"), panel);
    editRasMatComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(editRasMatComments, QStringLiteral("editRasMatComments"), x[0], row(3) + 18, wide, 52);
    panel->setMinimumSize(x[3] + editorWidth + 16, row(3) + 18 + 52 + 12);

    QWidget* order[] = {editRasMatMaterial, editRasMatAmount, editRasMatCost, editRasMatSumma,
                        editRasMatCur,      editRasMatActive, editRasMatComm, editRasMatComments};
    // Starts at 1 because each step links an editor to the one before it: eight editors make seven
    // links.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The button takes part of the editor's width, so a long sum may not fit; the tooltip holds
    // the text as it was when the editor was entered.
    editRasMatSumma->onEnter = [this] { editRasMatSumma->setToolTip(editRasMatSumma->text()); };

    CountSumRasMat = new QAction(QStringLiteral("CountSumRasMat"), this);
    CountSumRasMat->setObjectName(QStringLiteral("CountSumRasMat"));
    connect(CountSumRasMat, &QAction::triggered, this,
            [this] { kit::runGuarded([this] { CountSumRasMatExecute(); }); });
    addAction(CountSumRasMat);
    // The button takes its text and enabled state from the action, so CountSumRasMatUpdate governs
    // both at once. This is also why the click needs no connection of its own.
    SpeedButton1->setDefaultAction(CountSumRasMat);

    // The long editors follow the panels' width.
    auto* watcher = new ResizeWatcher(this, [this] { FitMaterialEditors(); });
    // The viewports are watched, not the scroll areas, because their width is what
    // FitMaterialEditors measures; it also changes when a scroll bar comes or goes.
    ScrollBoxRasMatForm->viewport()->installEventFilter(watcher);
    ScrollBoxSupplyForm->viewport()->installEventFilter(watcher);
}

// Fits the long editors of both panels, whichever of the two was resized. A null editor or box is
// skipped.
void TJobForm::FitMaterialEditors()
{
    const std::pair<QWidget*, QScrollArea*> editors[] = {{editSupplyMat, ScrollBoxSupplyForm},
                                                         {editSupplyComments, ScrollBoxSupplyForm},
                                                         {editRasMatMaterial, ScrollBoxRasMatForm},
                                                         {editRasMatComments, ScrollBoxRasMatForm}};
    for (const auto& [e, box] : editors) {
        if (!e || !box)
            continue;
        // The left margin is repeated on the right: a viewport of 800 and an editor at 16 give 800
        // - 32 = 768. A viewport of 130 would give 98, so the lower limit of 120 applies.
        const int w = qMax(120, box->viewport()->width() - 2 * e->x());
        e->resize(w, e->height());
    }
}

// --- a new row and its object ------------------------------------------------------------------------

void TJobForm::dsRasMatAfterInsert()
{
    // An invalid value means there is no currency to offer, and ICurrency is then left as it is.
    const QVariant currency = DefaultCurrencyOfList();
    if (currency.isValid())
        dsRasMat->fieldByName(QStringLiteral("ICurrency"))->setValue(currency);
}

// Gives the record its object before it is saved. With the view on a row of object 7 a new record
// gets 7; with an empty view and object 12 selected it gets 12; with neither the save is stopped.
void TJobForm::dsRasMatBeforePost()
{
    kit::Field* object = dsRasMat->fieldByName(QStringLiteral("IObject"));
    // An edited row stays with its own object: the view may already stand on
    // another object's row when the record is saved.
    if (dsRasMat->state() != kit::DataSetState::Insert && !object->isNull())
        return;
    // Reached by new records and by edited ones whose IObject is still null. The view's current
    // row comes before the tree's selection.
    if (dsRasMatView->isActive() && !dsRasMatView->isEmpty()) {
        object->setValue(dsRasMatView->fieldByName(QStringLiteral("ID_Object"))->value());
        return;
    }
    // Ids start above zero here, so zero or less counts as no object, and abort keeps a row
    // without one from being stored.
    const int selected = SelectedObjectId();
    if (selected <= 0)
        kit::abort();
    object->setValue(selected);
}

// --- the sum ------------------------------------------------------------------------------------------

void TJobForm::CountSumRasMatUpdate()
{
    // The action depends on the focus being in the sum editor. The button therefore must not take
    // the focus, or pressing it would meet the condition for disabling it.
    CountSumRasMat->setEnabled(editRasMatSumma->hasFocus() && dsRasMat->isActive() && !dsRasMat->isEmpty());
}

void TJobForm::CountSumRasMatExecute()
{
    // The fields are passed by name, so a renamed column shows up only at run time.
    CountSumOf(dsRasMat, "Amount", "UnitPrice");
}
