#include "jobs/WorksTab.h"

#include "framework/ZundDBGrid.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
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
#include <kit/grid/GridColumn.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/NarrowPanel.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

const char* const WorkCopyColumns =
    "Name_Work,IObject,PersonAmountH,PersonAmountU,UnitWhat,UnitPrice,ICurrency,Comments";

// With the line the filter row and the date filter rewrite.
const char* const OwnWorks = "select * from WorkView where ID_Object = :ID and\r1=1\r;";

TRecordTab::Names names()
{
    // The box, grid panel, record panel, grid, path strip, its path and show-all box, the view, the
    // record and their sources.
    return {"ScrollBoxWork",    "Panel10",       "ScrollBoxWorkForm", "gridWork",    "PanelWorkTop",
            "editWorkNameWork", "cbShowAllWork", "dsWorkView",        "srcWorkView", "dsWork",
            "srcWork"};
}

TRecordTab::Table table()
{
    return {QLatin1String(OwnWorks), QStringLiteral("select * from [Works] where ID_Work = :ID_Work;"),
            QStringLiteral("Works"), QStringLiteral("ID_Work")};
}

QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

} // namespace

TWorksTab::TWorksTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : TRecordTab(frame, sheet, names(), table(), parent)
{
    view()->setMasterSource(frame.ObjectSource());
    view()->setMasterFields(QStringLiteral("ID"));
    view()->setIndexFieldNames(QStringLiteral("ID_Object"));
    setFieldLabels("ID_Work=TNS_ID;Title=TNS_OBJECT;Name_Work=TNS_WORK_NAME;BeginDate=TNS_WORK_BEGINDATE;"
                   "EndDate=TNS_WORK_ENDDATE;PersonAmountH=TNS_WORK_PERSONAMOUNT;"
                   "PersonAmountU=TNS_WORK_PERSONAMOUNTU;UnitPrice=TNS_WORK_COST;Units=TNS_WORK_AMOUNT;"
                   "UnitWhat=TNS_WORK_UNIT;Summa=TNS_WORK_SUMMA;Name_Currency=TNS_CURRENCY;"
                   "Comments=TNS_COMMENTS;Active=TNS_ACTIVE;Commited=TNS_COMMITED;");
    BuildPanel(panel().widget());
    setFirstEditor(m_name);
    connect(showAllBox(), &QCheckBox::clicked, this,
            [this] { kit::runGuarded([this] { ShowAllChanged(); }); });
}

// --- the record panel --------------------------------------------------------------------------

void TWorksTab::BuildPanel(QWidget* panel)
{
    TRecordPanel& form = this->panel();
    AddColumns("Title:160 Name_Work:260 BeginDate:80 EndDate:80 PersonAmountU:110 PersonAmountH:110 "
               "UnitPrice:80 Units:70 UnitWhat:60 Summa:90 Name_Currency:60 Comments:200 Active:30 "
               "Commited:30");
    grid()->columnByField(QStringLiteral("Title"))->setVisible(false);

    kit::DataSource* src = recordSource();
    // Four columns of editors, each label over its editor.
    const int x[] = {16, 216, 416, 616};
    const int editorWidth = 184;
    auto edit = [&](QWidget* e, const char* name, int column, int r, int width) {
        form.Place(e, QLatin1String(name), x[column], form.RowTop(r) + 18, width);
        return e;
    };
    auto label = [&](const char* name, int column, int r, const char* key) {
        form.NewLabel(panel, QLatin1String(name), x[column], form.RowTop(r), key);
    };
    label("labWorkName", 0, 0, "TNS_WORK_NAME");
    m_name = new kit::DbEdit(src, QStringLiteral("Name_Work"), panel);
    edit(m_name, "editWorkName", 0, 0, x[3] + editorWidth - x[0]);

    label("labWorkBegin", 0, 1, "TNS_WORK_BEGINDATE");
    auto* begin = new kit::DbDateEdit(src, QStringLiteral("BeginDate"), panel);
    begin->setDateOnly(true);
    edit(begin, "editWorkBegin", 0, 1, editorWidth);
    label("labWorkEnd", 1, 1, "TNS_WORK_ENDDATE");
    auto* end = new kit::DbDateEdit(src, QStringLiteral("EndDate"), panel);
    end->setDateOnly(true);
    edit(end, "editWorkEnd", 1, 1, editorWidth);
    label("labWorkPerson1", 2, 1, "TNS_WORK_PERSONAMOUNT");
    QWidget* hours = edit(new kit::DbEdit(src, QStringLiteral("PersonAmountH"), panel), "editWorkPerson1", 2,
                          1, editorWidth);
    label("labWorkPerson2", 3, 1, "TNS_WORK_PERSONAMOUNTU");
    QWidget* people = edit(new kit::DbEdit(src, QStringLiteral("PersonAmountU"), panel), "editWorkPerson2", 3,
                           1, editorWidth);

    label("labWorkCost", 0, 2, "TNS_WORK_COST");
    QWidget* price =
        edit(new kit::DbEdit(src, QStringLiteral("UnitPrice"), panel), "editWorkCost", 0, 2, editorWidth);
    label("labWorkAmount", 1, 2, "TNS_WORK_AMOUNT");
    QWidget* units =
        edit(new kit::DbEdit(src, QStringLiteral("Units"), panel), "editWorkAmount", 1, 2, editorWidth);
    label("labWorkUnitWhat", 2, 2, "TNS_WORK_UNIT");
    auto* unit = new kit::DbComboBox(src, QStringLiteral("UnitWhat"), panel);
    edit(unit, "editWorkUnit", 2, 2, editorWidth);

    label("labWorkSumma", 0, 3, "TNS_WORK_SUMMA");
    auto* sum = new kit::DbEdit(src, QStringLiteral("Summa"), panel);
    auto* countButton = new QToolButton(panel);
    form.PlaceSum(sum, QStringLiteral("editWorkSumma"), countButton, QStringLiteral("btnWorkCount"), x[0],
                  form.RowTop(3) + 18, editorWidth);
    const QList<QWidget*> tail = form.AddMoneyRows(panel,
                                                   {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, "labWorkCur", "editWorkCur", "editWorkActive",
                                                    "editWorkComm", "labWorkComments", "editWorkComments"},
                                                   x, editorWidth, form.RowTop(3), form.RowTop(4));

    const QList<QWidget*> order =
        QList<QWidget*> {m_name, begin, end, hours, people, price, units, unit, sum} + tail;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The units typed so far in any work.
    actions().OfferTyped(unit, QStringLiteral("Works"), QStringLiteral("UnitWhat"));
    actions().BindSum(sum, countButton, "CountSumWork", "Units", "UnitPrice");
    const QString copied = QLatin1String(WorkCopyColumns);
    actions().BindDuplicate(
        "WorkDup",
        QStringLiteral("insert into [Works] (%1) select %1 from [Works] where ID_Work = ").arg(copied));
    actions().CopySelection(
        QStringLiteral("insert into [Works] (%1) select %2 from [Works] where ID_Work in (")
            .arg(copied, QString(copied).replace(QStringLiteral("IObject"), QStringLiteral("%d"))));
    // The long editors follow the panel's width.
    form.FollowPanelWidth({m_name, tail.last()});
    form.CloseUpWhenNarrow();
}

// --- a new work, its object, its deletion -------------------------------------------------------------

void TWorksTab::NewRowDefaults()
{
    actions().SetDefaultCurrency(QStringLiteral("ICurrency"));
    record()
        ->fieldByName(QStringLiteral("Name_Work"))
        ->setValue(tr_("TNS_WORK_NEW") + QLatin1Char(' ') +
                   QDateTime::currentDateTime().toString(kit::format::shortDateTimeFormat()));
}

void TWorksTab::BeforePost()
{
    // Only a new work takes the selected object: an edited one stays with
    // its own, also while every object's works are shown.
    if (record()->state() != kit::DataSetState::Insert)
        return;
    const int object = frame().CurrentObjectId();
    if (object <= 0)
        kit::abort();
    record()->fieldByName(QStringLiteral("IObject"))->setValue(object);
}

void TWorksTab::BeforeDelete()
{
    // The work and the work done on it go together or not at all.
    DeleteWithDependents(frame().GrantsRight(QStringLiteral("D")), record(), QStringLiteral("ID_Work"),
                         WorkDependentsText, QStringLiteral("WorkPerson"), QStringLiteral("IWork"),
                         QStringLiteral("delete from [Works] where ID_Work = :id;"));
}

// --- show all ----------------------------------------------------------------------------------------

void TWorksTab::ShowAllChanged()
{
    // Cleared, the view reads the object's own works again as it did at
    // creation, instead of holding every work and filtering them here: the
    // same rows, without reading every work at each opening of the tab.
    ShowAll(FilterLineSql(QStringLiteral("select * from WorkView where")), QLatin1String(OwnWorks),
            QStringLiteral("ID_Object"));
}
