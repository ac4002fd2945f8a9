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

const char* const OwnWorks = "select * from WorkView where ID_Object = :ID;";

TRecordTab::Names names()
{
    TRecordTab::Names n;
    n.box = QStringLiteral("ScrollBoxWork");
    n.gridPanel = QStringLiteral("Panel10");
    n.form = QStringLiteral("ScrollBoxWorkForm");
    n.grid = QStringLiteral("gridWork");
    n.pathStrip = QStringLiteral("PanelWorkTop");
    n.pathEdit = QStringLiteral("editWorkNameWork");
    n.showAllBox = QStringLiteral("cbShowAllWork");
    n.view = QStringLiteral("dsWorkView");
    n.viewSource = QStringLiteral("srcWorkView");
    n.record = QStringLiteral("dsWork");
    n.recordSource = QStringLiteral("srcWork");
    return n;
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
    setFieldLabels({{QStringLiteral("ID_Work"), QStringLiteral("TNS_ID")},
                    {QStringLiteral("Title"), QStringLiteral("TNS_OBJECT")},
                    {QStringLiteral("Name_Work"), QStringLiteral("TNS_WORK_NAME")},
                    {QStringLiteral("BeginDate"), QStringLiteral("TNS_WORK_BEGINDATE")},
                    {QStringLiteral("EndDate"), QStringLiteral("TNS_WORK_ENDDATE")},
                    {QStringLiteral("PersonAmountH"), QStringLiteral("TNS_WORK_PERSONAMOUNT")},
                    {QStringLiteral("PersonAmountU"), QStringLiteral("TNS_WORK_PERSONAMOUNTU")},
                    {QStringLiteral("UnitPrice"), QStringLiteral("TNS_WORK_COST")},
                    {QStringLiteral("Units"), QStringLiteral("TNS_WORK_AMOUNT")},
                    {QStringLiteral("UnitWhat"), QStringLiteral("TNS_WORK_UNIT")},
                    {QStringLiteral("Summa"), QStringLiteral("TNS_WORK_SUMMA")},
                    {QStringLiteral("Name_Currency"), QStringLiteral("TNS_CURRENCY")},
                    {QStringLiteral("Comments"), QStringLiteral("TNS_COMMENTS")},
                    {QStringLiteral("Active"), QStringLiteral("TNS_ACTIVE")},
                    {QStringLiteral("Commited"), QStringLiteral("TNS_COMMITED")}});
    BuildPanel(recordPanel());
    setFirstEditor(m_name);
    connect(showAllBox(), &QCheckBox::clicked, this,
            [this] { kit::runGuarded([this] { ShowAllChanged(); }); });
    connect(grid(), &kit::DataGrid::mouseReleased, this,
            [this] { kit::runGuarded([this] { SelectionChanged(); }); });
    // The long editors follow the panel's width; the narrow panel is
    // attached after, so that it runs first on every resize.
    recordArea()->viewport()->installEventFilter(this);
    new kit::NarrowPanel(recordArea());
}

QStringList TWorksTab::storedProperties() const
{
    return TRecordTab::storedProperties();
}

// --- the record panel --------------------------------------------------------------------------

void TWorksTab::BuildPanel(QWidget* panel)
{
    const std::pair<const char*, int> columns[] = {
        {"Title", 160},         {"Name_Work", 260},     {"BeginDate", 80},     {"EndDate", 80},
        {"PersonAmountU", 110}, {"PersonAmountH", 110}, {"UnitPrice", 80},     {"Units", 70},
        {"UnitWhat", 60},       {"Summa", 90},          {"Name_Currency", 60}, {"Comments", 200},
        {"Active", 30},         {"Commited", 30}};
    for (const auto& [f, w] : columns)
        grid()->addColumn(QLatin1String(f), QString(), w);
    grid()->columnByField(QStringLiteral("Title"))->setVisible(false);

    kit::DataSource* src = recordSource();
    // Four columns of editors, each label over its editor.
    const int x[] = {16, 216, 416, 616};
    const int editorWidth = 184;
    auto row = [](int r) { return 8 + r * 54; };
    m_nameLabel = NewLabel(panel, QStringLiteral("labWorkName"), x[0], row(0));
    m_name = new kit::DbEdit(src, QStringLiteral("Name_Work"), panel);
    Place(m_name, QStringLiteral("editWorkName"), x[0], row(0) + 18, x[3] + editorWidth - x[0]);

    m_beginLabel = NewLabel(panel, QStringLiteral("labWorkBegin"), x[0], row(1));
    m_begin = new kit::DbDateEdit(src, QStringLiteral("BeginDate"), panel);
    m_begin->setDateOnly(true);
    Place(m_begin, QStringLiteral("editWorkBegin"), x[0], row(1) + 18, editorWidth);
    m_endLabel = NewLabel(panel, QStringLiteral("labWorkEnd"), x[1], row(1));
    m_end = new kit::DbDateEdit(src, QStringLiteral("EndDate"), panel);
    m_end->setDateOnly(true);
    Place(m_end, QStringLiteral("editWorkEnd"), x[1], row(1) + 18, editorWidth);
    m_peopleHoursLabel = NewLabel(panel, QStringLiteral("labWorkPerson1"), x[2], row(1));
    m_peopleHours = new kit::DbEdit(src, QStringLiteral("PersonAmountH"), panel);
    Place(m_peopleHours, QStringLiteral("editWorkPerson1"), x[2], row(1) + 18, editorWidth);
    m_peopleLabel = NewLabel(panel, QStringLiteral("labWorkPerson2"), x[3], row(1));
    m_people = new kit::DbEdit(src, QStringLiteral("PersonAmountU"), panel);
    Place(m_people, QStringLiteral("editWorkPerson2"), x[3], row(1) + 18, editorWidth);

    m_priceLabel = NewLabel(panel, QStringLiteral("labWorkCost"), x[0], row(2));
    m_price = new kit::DbEdit(src, QStringLiteral("UnitPrice"), panel);
    Place(m_price, QStringLiteral("editWorkCost"), x[0], row(2) + 18, editorWidth);
    m_unitsLabel = NewLabel(panel, QStringLiteral("labWorkAmount"), x[1], row(2));
    m_units = new kit::DbEdit(src, QStringLiteral("Units"), panel);
    Place(m_units, QStringLiteral("editWorkAmount"), x[1], row(2) + 18, editorWidth);
    m_unitLabel = NewLabel(panel, QStringLiteral("labWorkUnitWhat"), x[2], row(2));
    m_unit = new kit::DbComboBox(src, QStringLiteral("UnitWhat"), panel);
    Place(m_unit, QStringLiteral("editWorkUnit"), x[2], row(2) + 18, editorWidth);

    m_sumLabel = NewLabel(panel, QStringLiteral("labWorkSumma"), x[0], row(3));
    m_sum = new kit::DbEdit(src, QStringLiteral("Summa"), panel);
    Place(m_sum, QStringLiteral("editWorkSumma"), x[0], row(3) + 18, 100);
    m_countButton = new QToolButton(panel);
    m_countButton->setObjectName(QStringLiteral("btnWorkCount"));
    // The sum editor keeps the focus while the button is pressed.
    m_countButton->setFocusPolicy(Qt::NoFocus);
    m_countButton->setGeometry(x[0] + 104, row(3) + 18, x[1] - x[0] - 114, 24);
    m_currencyLabel = NewLabel(panel, QStringLiteral("labWorkCur"), x[1], row(3));
    m_currency = new kit::DbLookupCombo(src, QStringLiteral("ICurrency"), panel);
    m_currency->setLookup(frame().CurrencySource(), QStringLiteral("ID_Currency"),
                          QStringLiteral("Name_Currency"));
    Place(m_currency, QStringLiteral("editWorkCur"), x[1], row(3) + 18, editorWidth);
    m_active = new kit::DbCheckBox(src, QStringLiteral("Active"), panel);
    Place(m_active, QStringLiteral("editWorkActive"), x[2], row(3) + 18, editorWidth);
    m_committed = new kit::DbCheckBox(src, QStringLiteral("Commited"), panel);
    Place(m_committed, QStringLiteral("editWorkComm"), x[3], row(3) + 18, editorWidth);

    m_commentsLabel = NewLabel(panel, QStringLiteral("labWorkComments"), x[0], row(4));
    m_comments = new kit::DbMemo(src, QStringLiteral("Comments"), panel);
    m_comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(m_comments, QStringLiteral("editWorkComments"), x[0], row(4) + 18, x[3] + editorWidth - x[0], 52);
    panel->setMinimumSize(x[3] + editorWidth + 16, row(4) + 18 + 52 + 12);

    const QList<QWidget*> order = {m_name,   m_begin,     m_end,     m_peopleHours, m_people,
                                   m_price,  m_units,     m_unit,    m_sum,         m_currency,
                                   m_active, m_committed, m_comments};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The units typed so far in any work; the sum's hint shows it in full.
    m_unit->onEnter = kit::bound(this, [this] {
        m_unit->setItems(DistinctValues(QStringLiteral("Works"), QStringLiteral("UnitWhat")));
    });
    m_sum->onEnter = kit::bound(this, [this] { m_sum->setToolTip(m_sum->text()); });

    auto action = [this](QAction*& a, const char* name, std::function<void()> run) {
        a = new QAction(QString::fromLatin1(name), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run] { kit::runGuarded(run); });
        box()->addAction(a);
    };
    action(m_duplicate, "WorkDup", [this] { Duplicate(); });
    action(m_countSum, "CountSumWork", [this] { CountSum(); });
    m_countButton->setDefaultAction(m_countSum);
}

void TWorksTab::FitEditors()
{
    for (QWidget* e : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_comments)}) {
        const int w = qMax(120, recordArea()->viewport()->width() - 2 * e->x());
        e->resize(w, e->height());
    }
}

bool TWorksTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == recordArea()->viewport())
        FitEditors();
    return TRecordTab::eventFilter(watched, event);
}

void TWorksTab::Translate()
{
    TRecordTab::Translate();
    const std::pair<QLabel*, const char*> labels[] = {{m_nameLabel, "TNS_WORK_NAME"},
                                                      {m_beginLabel, "TNS_WORK_BEGINDATE"},
                                                      {m_endLabel, "TNS_WORK_ENDDATE"},
                                                      {m_peopleHoursLabel, "TNS_WORK_PERSONAMOUNT"},
                                                      {m_peopleLabel, "TNS_WORK_PERSONAMOUNTU"},
                                                      {m_priceLabel, "TNS_WORK_COST"},
                                                      {m_unitsLabel, "TNS_WORK_AMOUNT"},
                                                      {m_unitLabel, "TNS_WORK_UNIT"},
                                                      {m_sumLabel, "TNS_WORK_SUMMA"},
                                                      {m_currencyLabel, "TNS_CURRENCY"},
                                                      {m_commentsLabel, "TNS_COMMENTS"}};
    for (const auto& [l, k] : labels) {
        l->setText(tr_(k));
        l->adjustSize();
    }
    m_active->setText(tr_("TNS_ACTIVE"));
    m_committed->setText(tr_("TNS_COMMITED"));
    m_duplicate->setText(tr_("TNS_BUTTON_SAME"));
    m_countSum->setText(tr_("TNS_COUNT"));
    m_countButton->setText(tr_("TNS_COUNT"));
}

// --- a new work, its object, its deletion -------------------------------------------------------------

void TWorksTab::NewRowDefaults()
{
    // The default currency when the list has it, else the row the list stands on.
    kit::DataSet* currencies = frame().Currencies();
    if (currencies->isActive() && !currencies->isEmpty()) {
        currencies->locate(QStringLiteral("ID_Currency"), DefaultCurrencyId);
        record()
            ->fieldByName(QStringLiteral("ICurrency"))
            ->setValue(currencies->fieldByName(QStringLiteral("ID_Currency"))->value());
    }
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

// --- the sum, duplicate and copy ---------------------------------------------------------------------

void TWorksTab::IdleUpdate()
{
    kit::DataSet* r = record();
    m_countSum->setEnabled(m_sum->hasFocus() && r->isActive() && !r->isEmpty());
    m_duplicate->setEnabled(r->isActive() && !r->isEditing() && view()->isActive() && !view()->isEmpty());
}

void TWorksTab::CountSum()
{
    CountSumOf(record(), "Units", "UnitPrice");
}

void TWorksTab::Duplicate()
{
    kit::DataSet* v = view();
    if (!v->isActive() || v->isEmpty() || record()->isEditing())
        return;
    bool allow = true;
    frame().CheckRight(this, QStringLiteral("A"), allow);
    if (!allow)
        kit::abort();
    const qint64 id = v->fieldByName(QStringLiteral("ID_Work"))->asInteger();
    kit::Connection* c = v->connection();
    const qint64 before = c->lastInsertId();
    QueryField(QStringLiteral("insert into [Works] (%1) select %1 from [Works] where ID_Work = %2;")
                   .arg(QLatin1String(WorkCopyColumns))
                   .arg(id),
               QString(), true);
    // The copy's own key: the largest key may be another user's row.
    const qint64 copy = c->lastInsertId();
    RefreshKeepPosition(v, false);
    if (copy != before)
        LocateInView(copy);
}

void TWorksTab::SelectionChanged()
{
    const QList<int> rows = grid()->selectedRowNumbers();
    kit::Field* key = view()->isActive() ? view()->findField(QStringLiteral("ID_Work")) : nullptr;
    if (rows.isEmpty() || !key) {
        emit copyStatementChanged(QString());
        return;
    }
    QStringList ids;
    for (int r : rows)
        ids << QString::number(view()->valueAt(r, key->index()).toLongLong());
    QString columns = QLatin1String(WorkCopyColumns);
    emit copyStatementChanged(
        QStringLiteral("insert into [Works] (%1) select %2 from [Works] where ID_Work in (")
            .arg(columns, QString(columns).replace(QStringLiteral("IObject"), QStringLiteral("%d"))) +
        ids.join(QLatin1Char(',')) + QStringLiteral(");"));
}

void TWorksTab::GridLeft()
{
    // The statement stays, so that the user can pick the target in the tree.
    grid()->clearGridSelection();
}

void TWorksTab::ShowAllChanged()
{
    // Cleared, the view reads the object's own works again as it did at
    // creation, instead of holding every work and filtering them here: the
    // same rows, without reading every work at each opening of the tab.
    ShowAll(QStringLiteral("select * from WorkView where") + QLatin1Char('\r') + QStringLiteral("1=1") +
                QLatin1Char('\r') + QLatin1Char(';'),
            QLatin1String(OwnWorks), QStringLiteral("ID_Object"));
}
