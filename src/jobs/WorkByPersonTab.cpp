#include "jobs/WorkByPersonTab.h"

#include "framework/ZundDBGrid.h"
#include "jobs/PeopleList.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/NarrowPanel.h>

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

TRecordTab::Names names()
{
    TRecordTab::Names n;
    n.box = QStringLiteral("ScrollBoxPersonalWork");
    n.gridPanel = QStringLiteral("Panel4");
    n.form = QStringLiteral("ScrollBoxPersonalWorkForm");
    n.grid = QStringLiteral("gridWorkPerson");
    n.view = QStringLiteral("dsWorkPersonView");
    n.viewSource = QStringLiteral("srcWorkPersonView");
    n.record = QStringLiteral("dsWorkPerson");
    n.recordSource = QStringLiteral("srcWorkPerson");
    return n;
}

TRecordTab::Table table()
{
    return {QStringLiteral("select * from WorkPersonView where") + QLatin1Char('\r') + QStringLiteral("1=1") +
                QLatin1Char('\r') + QLatin1Char(';'),
            QStringLiteral("select * from WorkPerson where ID_WorkPerson = :ID_WorkPerson ;"),
            QStringLiteral("WorkPerson"), QStringLiteral("ID_WorkPerson")};
}

} // namespace

TWorkByPersonTab::TWorkByPersonTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people,
                                   QObject* parent)
    : TRecordTab(frame, sheet, names(), table(), parent)
{
    record()->setIndexFieldNames(QStringLiteral("ID_WorkPerson"));
    grid()->setFilterRowVisible(true);
    setFieldLabels({{QStringLiteral("Title"), QStringLiteral("TNS_OBJECT")},
                    {QStringLiteral("Name_Work"), QStringLiteral("TNS_WORK")},
                    {QStringLiteral("FIO"), QStringLiteral("TNS_PERFORMER")},
                    {QStringLiteral("Name_PersonStatus"), QStringLiteral("TNS_STATUS")},
                    {QStringLiteral("UnitWhat"), QStringLiteral("TNS_UNIT")},
                    {QStringLiteral("Cost"), QStringLiteral("TNS_PRICE")},
                    {QStringLiteral("Amount"), QStringLiteral("TNS_AMOUNT")},
                    {QStringLiteral("Summa"), QStringLiteral("TNS_SUMMA")},
                    {QStringLiteral("Name_Currency"), QStringLiteral("TNS_CURRENCY")},
                    {QStringLiteral("Comments"), QStringLiteral("TNS_COMMENTS")},
                    {QStringLiteral("Active"), QStringLiteral("TNS_ACTIVE")},
                    {QStringLiteral("Commited"), QStringLiteral("TNS_COMMITED")}});
    BuildPanel(recordPanel(), people);
    setFirstEditor(m_work);
    connect(&people, &TPeopleList::personChosen, this, [this](const QVariant& p) { m_person = p; });
    connect(&people, &TPeopleList::filterAsked, this,
            [this](const QString& value) { TogglePersonFilter(grid(), value); });
    // The panel closes up on a narrow window; attached after the long
    // editors' follower, so that it runs first on every resize.
    new kit::NarrowPanel(recordArea());
}

QStringList TWorkByPersonTab::storedProperties() const
{
    // The frame's list names them by their whole path through the personnel tab.
    return {};
}

void TWorkByPersonTab::BuildPanel(QWidget* panel, TPeopleList& people)
{
    const std::pair<const char*, int> columns[] = {
        {"Title", 160},        {"Name_Work", 220}, {"FIO", 160},   {"Name_PersonStatus", 90},
        {"UnitWhat", 50},      {"Cost", 70},       {"Amount", 70}, {"Summa", 80},
        {"Name_Currency", 60}, {"Comments", 160},  {"Active", 30}, {"Commited", 30}};
    for (const auto& [f, w] : columns)
        grid()->addColumn(QLatin1String(f), QString(), w);

    kit::DataSource* src = recordSource();
    kit::DataSource* works = frame().WorkListSource();
    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    auto row = [](int r) { return 8 + r * 54; };
    NewLabel(QStringLiteral("labPersonalWorkWork"), "TNS_WORK", x[0], row(0));
    m_work = new kit::DbLookupCombo(src, QStringLiteral("IWork"), panel);
    m_work->setLookup(works, QStringLiteral("ID_Work"), QStringLiteral("Name_Work"));
    m_work->setDropDownFields({QStringLiteral("Name_Work"), QStringLiteral("Title")});
    Place(m_work, QStringLiteral("editWorkPersonWork"), x[0], row(0) + 18, 704);

    NewLabel(QStringLiteral("labPersonalWorkPerson"), "TNS_PERFORMER", x[0], row(1));
    m_performer = new kit::DbLookupCombo(src, QStringLiteral("IPerson"), panel);
    m_performer->setLookup(people.personSource(), QStringLiteral("ID_Person"), QStringLiteral("FIO"));
    m_performer->setDropDownFields({QStringLiteral("FIO"), QStringLiteral("Name_PersonStatus")});
    Place(m_performer, QStringLiteral("editWorkPersonPerson"), x[0], row(1) + 18, 704);

    NewLabel(QStringLiteral("labPersonalWorkCost"), "TNS_PRICE", x[0], row(2));
    m_price = new kit::DbEdit(src, QStringLiteral("Cost"), panel);
    Place(m_price, QStringLiteral("editWorkPersonCost"), x[0], row(2) + 18, editorWidth);
    NewLabel(QStringLiteral("labPersonalWorkAmount"), "TNS_AMOUNT", x[1], row(2));
    m_amount = new kit::DbEdit(src, QStringLiteral("Amount"), panel);
    Place(m_amount, QStringLiteral("editWorkPersonAmount"), x[1], row(2) + 18, editorWidth);
    // The unit of the work the work editor shows: it moves the works list.
    NewLabel(QStringLiteral("labPersonalWorkUnit"), "TNS_UNIT", x[2], row(2));
    m_unit = new kit::DbEdit(works, QStringLiteral("UnitWhat"), panel);
    m_unit->setReadOnly(true);
    m_unit->setFocusPolicy(Qt::ClickFocus);
    Place(m_unit, QStringLiteral("editWorkPersonUnit"), x[2], row(2) + 18, editorWidth);

    NewLabel(QStringLiteral("labPersonalWorkSumma"), "TNS_SUMMA", x[0], row(3));
    m_sum = new kit::DbEdit(src, QStringLiteral("Summa"), panel);
    Place(m_sum, QStringLiteral("editWorkPersonSumma"), x[0], row(3) + 18, 120);
    m_countButton = new QToolButton(panel);
    m_countButton->setObjectName(QStringLiteral("btnWorkPersonSumma"));
    // The sum editor keeps the focus while the button is pressed.
    m_countButton->setFocusPolicy(Qt::NoFocus);
    m_countButton->setGeometry(x[0] + 124, row(3) + 18, editorWidth - 124 + 16, 24);
    NewLabel(QStringLiteral("labPersonalWorkCur"), "TNS_CURRENCY", x[1], row(3));
    m_currency = new kit::DbEdit(viewSource(), QStringLiteral("Name_Currency"), panel);
    m_currency->setReadOnly(true);
    m_currency->setFocusPolicy(Qt::ClickFocus);
    Place(m_currency, QStringLiteral("editWorkPersonCur"), x[1], row(3) + 18, editorWidth);
    m_active = new kit::DbCheckBox(src, QStringLiteral("Active"), panel);
    Place(m_active, QStringLiteral("editPersonalWorkActive"), x[2], row(3) + 18, editorWidth);
    m_committed = new kit::DbCheckBox(src, QStringLiteral("Commited"), panel);
    Place(m_committed, QStringLiteral("editPersonalWorkComm"), x[3], row(3) + 18, editorWidth);

    // The comment is the row's own: leaving the panel posts it with the rest.
    NewLabel(QStringLiteral("labPersonalWorkComments"), "TNS_COMMENTS", x[0], row(4));
    m_comments = new kit::DbMemo(src, QStringLiteral("Comments"), panel);
    m_comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(m_comments, QStringLiteral("editPersonalWorkComments"), x[0], row(4) + 18, 704, 52);
    panel->setMinimumSize(x[3] + editorWidth + 16, row(4) + 18 + 52 + 12);

    const QList<QWidget*> order = {m_work, m_performer, m_price,     m_amount,
                                   m_sum,  m_active,    m_committed, m_comments};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    FollowPanelWidth(recordArea(), {m_work, m_performer});

    m_duplicate = NewAction("PersonWorkDup", [this] {
        // The copy has no sum, comment or flags of its own.
        DuplicateRow(QStringLiteral("insert into [WorkPerson] (IWork,IPerson,Cost,Amount) select "
                                    "IWork,IPerson,Cost,Amount from [WorkPerson] where ID_WorkPerson = %1;"));
    });
    m_countSum = NewAction("CountSumWorkPerson", [this] { CountSum(); });
    m_countButton->setDefaultAction(m_countSum);
}

void TWorkByPersonTab::Translate()
{
    TRecordTab::Translate();
    m_duplicate->setText(TranslateKey(QStringLiteral("TNS_BUTTON_SAME")));
    m_countSum->setText(TranslateKey(QStringLiteral("TNS_COUNT")));
}

void TWorkByPersonTab::NewRowDefaults()
{
    // The person of the people list and the work the works list stands on
    // (the one the work editor showed last, or the first by name).
    if (m_person.isValid())
        record()->fieldByName(QStringLiteral("IPerson"))->setValue(m_person);
    kit::DataSet* works = frame().WorkListSource()->dataSet();
    if (works->isActive() && !works->isEmpty())
        record()
            ->fieldByName(QStringLiteral("IWork"))
            ->setValue(works->fieldByName(QStringLiteral("ID_Work"))->value());
}

void TWorkByPersonTab::IdleUpdate()
{
    m_countSum->setEnabled(m_sum->hasFocus() && record()->isActive() && !record()->isEmpty());
    m_duplicate->setEnabled(CanDuplicate());
}

void TWorkByPersonTab::CountSum()
{
    CountSumOf(record(), "Amount", "Cost");
}
