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

#include <QAction>
#include <QLabel>
#include <QToolButton>

TWorkByPersonTab::TWorkByPersonTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people,
                                   QObject* parent)
    : TRecordTab(frame, sheet,
                 Names::Of(QStringLiteral("ScrollBoxPersonalWork"), QStringLiteral("Panel4"),
                           QStringLiteral("gridWorkPerson"), QStringLiteral("dsWorkPersonView"),
                           QStringLiteral("dsWorkPerson")),
                 {FilterLineSql("select * from WorkPersonView where"),
                  QStringLiteral("select * from WorkPerson where ID_WorkPerson = :ID_WorkPerson ;"),
                  QStringLiteral("WorkPerson"), QStringLiteral("ID_WorkPerson")},
                 parent)
{
    record()->setIndexFieldNames(QStringLiteral("ID_WorkPerson"));
    grid()->setFilterRowVisible(true);
    connect(&people, &TPeopleList::personChosen, this, [this](const QVariant& p) { m_person = p; });
    connect(&people, &TPeopleList::filterAsked, this,
            [this](const QString& value) { TogglePersonFilter(grid(), value); });
    const std::pair<const char*, const char*> labels[] = {
        {"Title", "TNS_OBJECT"},           {"Name_Work", "TNS_WORK"},
        {"FIO", "TNS_PERFORMER"},          {"Name_PersonStatus", "TNS_STATUS"},
        {"UnitWhat", "TNS_UNIT"},          {"Cost", "TNS_PRICE"},
        {"Amount", "TNS_AMOUNT"},          {"Summa", "TNS_SUMMA"},
        {"Name_Currency", "TNS_CURRENCY"}, {"Comments", "TNS_COMMENTS"},
        {"Active", "TNS_ACTIVE"},          {"Commited", "TNS_COMMITED"}};
    setFieldLabels(labels);
    BuildPanel(panel().widget(), people.personSource());
}

void TWorkByPersonTab::BuildPanel(QWidget* panel, kit::DataSource* persons)
{
    TRecordPanel& form = this->panel();
    const std::pair<const char*, int> columns[] = {
        {"Title", 160},        {"Name_Work", 220}, {"FIO", 160},   {"Name_PersonStatus", 90},
        {"UnitWhat", 50},      {"Cost", 70},       {"Amount", 70}, {"Summa", 80},
        {"Name_Currency", 60}, {"Comments", 160},  {"Active", 30}, {"Commited", 30}};
    AddColumnWidths(columns);

    // Four columns of editors, each label over its editor; the work and
    // the performer over the whole width.
    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    auto row = [](int r) { return 8 + r * 54; };
    kit::DataSource* src = recordSource();
    kit::DataSource* works = frame().WorkListSource();
    auto* work = new kit::DbLookupCombo(src, QStringLiteral("IWork"), panel);
    work->setLookup(works, QStringLiteral("ID_Work"), QStringLiteral("Name_Work"));
    work->setDropDownFields({QStringLiteral("Name_Work"), QStringLiteral("Title")});
    form.NewLabel(QStringLiteral("labPersonalWorkWork"), "TNS_WORK", x[0], row(0));
    form.Place(work, QStringLiteral("editWorkPersonWork"), x[0], row(0) + 18, 704);

    auto* performer = new kit::DbLookupCombo(src, QStringLiteral("IPerson"), panel);
    performer->setLookup(persons, QStringLiteral("ID_Person"), QStringLiteral("FIO"));
    performer->setDropDownFields({QStringLiteral("FIO"), QStringLiteral("Name_PersonStatus")});
    form.NewLabel(QStringLiteral("labPersonalWorkPerson"), "TNS_PERFORMER", x[0], row(1));
    form.Place(performer, QStringLiteral("editWorkPersonPerson"), x[0], row(1) + 18, 704);

    // The price and amount; the unit is the work's (the work editor moves
    // the works list), shown only.
    const std::pair<const char*, const char*> numbers[] = {{"Cost", "TNS_PRICE"}, {"Amount", "TNS_AMOUNT"}};
    QList<QWidget*> order {work, performer};
    for (int i = 0; i < 2; ++i) {
        const QString field = QLatin1String(numbers[i].first);
        auto* e = new kit::DbEdit(src, field, panel);
        form.NewLabel(QStringLiteral("labPersonalWork") + field, numbers[i].second, x[i], row(2));
        form.Place(e, QStringLiteral("editWorkPerson") + field, x[i], row(2) + 18, editorWidth);
        order << e;
    }
    auto* unit = new kit::DbEdit(works, QStringLiteral("UnitWhat"), panel);
    unit->setReadOnly(true);
    unit->setFocusPolicy(Qt::ClickFocus);
    form.NewLabel(QStringLiteral("labPersonalWorkUnit"), "TNS_UNIT", x[2], row(2));
    form.Place(unit, QStringLiteral("editWorkPersonUnit"), x[2], row(2) + 18, editorWidth);

    // The sum with its button; the currency is the view's, shown only.
    auto* sum = new kit::DbEdit(src, QStringLiteral("Summa"), panel);
    form.NewLabel(QStringLiteral("labPersonalWorkSumma"), "TNS_SUMMA", x[0], row(3));
    auto* count = new QToolButton(panel);
    form.PlaceSum(sum, QStringLiteral("editWorkPersonSumma"), count, QStringLiteral("btnWorkPersonSumma"),
                  x[0], row(3) + 18, editorWidth);
    auto* currency = new kit::DbEdit(viewSource(), QStringLiteral("Name_Currency"), panel);
    currency->setReadOnly(true);
    currency->setFocusPolicy(Qt::ClickFocus);
    form.NewLabel(QStringLiteral("labPersonalWorkCur"), "TNS_CURRENCY", x[1], row(3));
    form.Place(currency, QStringLiteral("editWorkPersonCur"), x[1], row(3) + 18, editorWidth);
    auto* active = new kit::DbCheckBox(src, QStringLiteral("Active"), panel);
    form.Place(active, QStringLiteral("editPersonalWorkActive"), x[2], row(3) + 18, editorWidth);
    auto* committed = new kit::DbCheckBox(src, QStringLiteral("Commited"), panel);
    form.Place(committed, QStringLiteral("editPersonalWorkComm"), x[3], row(3) + 18, editorWidth);

    // The comment is the row's own: leaving the panel posts it with the rest.
    auto* comments = new kit::DbMemo(src, QStringLiteral("Comments"), panel);
    comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    form.NewLabel(QStringLiteral("labPersonalWorkComments"), "TNS_COMMENTS", x[0], row(4));
    form.Place(comments, QStringLiteral("editPersonalWorkComments"), x[0], row(4) + 18, 704, 52);
    panel->setMinimumSize(x[3] + editorWidth + 16, row(4) + 18 + 52 + 12);

    setFirstEditor(work);
    form.FinishPanel(order << sum << active << committed << comments, {work, performer});

    // The copy has no sum, comment or flags of its own.
    actions().BindDuplicate(
        "PersonWorkDup",
        QStringLiteral("insert into [WorkPerson] (IWork,IPerson,Cost,Amount) select "
                       "IWork,IPerson,Cost,Amount from [WorkPerson] where ID_WorkPerson = "));
    actions().BindSum(sum, count, "CountSumWorkPerson", "Amount", "Cost");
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

QStringList TWorkByPersonTab::storedProperties() const
{
    // The frame's list names them by their whole path through the personnel tab.
    return {};
}
