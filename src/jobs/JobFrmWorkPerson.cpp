// The work-done sub-tab: who did which work, at what rate, how much and for
// what sum; rows of every object, one edited at a time, duplicated and the
// sum calculated.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTable.h"
#include "shared/Functions.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

// Keeps the long editors of a record panel at equal margins on both sides
// as the panel's width changes.
class WidthFollower : public QObject {
public:
    // The follower is a child of the panel and is deleted with it, so nobody has to keep the
    // pointer. The panel must not be null, as its viewport is used at once.
    WidthFollower(QScrollArea* panel, QList<QWidget*> editors)
        : QObject(panel)
        , m_panel(panel)
        , m_editors(std::move(editors))
    {
        // The viewport is watched, not the panel, because its width is what remains beside a
        // vertical scroll bar and changes when that bar comes or goes.
        panel->viewport()->installEventFilter(this);
    }

protected:
    // On a resize of the viewport an editor keeps its left edge and height and gets the viewport
    // width less twice its own x, so the right margin equals the left. With x at 16 and a viewport
    // of 900 the width is 900 - 32 = 868; a viewport of 140 would give 108, so the floor of 120
    // applies.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_panel->viewport())
            for (QWidget* e : m_editors)
                e->resize(qMax(120, m_panel->viewport()->width() - 2 * e->x()), e->height());
        // The event is only observed: the base answers false, so the viewport and the scroll area
        // still handle the resize themselves.
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollArea* m_panel;
    // Not owned: the editors must live as long as the panel can be resized, as the pointers are
    // not checked.
    QList<QWidget*> m_editors;
};

} // namespace

// Attaches a follower but resizes nothing itself. The editors' x is read at the resize, so an
// editor moved later gets its new width only when the panel next changes size.
void TJobForm::FollowPanelWidth(QScrollArea* panel, const QList<QWidget*>& editors)
{
    new WidthFollower(panel, editors);
}

// --- the widgets --------------------------------------------------------------------------------

void TJobForm::CreateWorkPersonPanel(QWidget* panel)
{
    const std::pair<const char*, int> columns[] = {
        {"Title", 160},        {"Name_Work", 220}, {"FIO", 160},   {"Name_PersonStatus", 90},
        {"UnitWhat", 50},      {"Cost", 70},       {"Amount", 70}, {"Summa", 80},
        {"Name_Currency", 60}, {"Comments", 160},  {"Active", 30}, {"Commited", 30}};
    for (const auto& [f, w] : columns)
        gridWorkPerson->addColumn(QLatin1String(f), QString(), w);

    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    // Rows are 54 apart: row(2) is 8 + 2 * 54 = 116, where the label stands, and its editor is 18
    // lower, at 134.
    auto row = [](int r) { return 8 + r * 54; };
    labPersonalWorkWork = NewLabel(panel, QStringLiteral("labPersonalWorkWork"), x[0], row(0));
    editWorkPersonWork = new kit::DbLookupCombo(srcWorkPerson, QStringLiteral("IWork"), panel);
    editWorkPersonWork->setLookup(srcWorkView2, QStringLiteral("ID_Work"), QStringLiteral("Name_Work"));
    editWorkPersonWork->setDropDownFields({QStringLiteral("Name_Work"), QStringLiteral("Title")});
    Place(editWorkPersonWork, QStringLiteral("editWorkPersonWork"), x[0], row(0) + 18, 704);

    labPersonalWorkPerson = NewLabel(panel, QStringLiteral("labPersonalWorkPerson"), x[0], row(1));
    editWorkPersonPerson = new kit::DbLookupCombo(srcWorkPerson, QStringLiteral("IPerson"), panel);
    editWorkPersonPerson->setLookup(srcPersonal, QStringLiteral("ID_Person"), QStringLiteral("FIO"));
    editWorkPersonPerson->setDropDownFields({QStringLiteral("FIO"), QStringLiteral("Name_PersonStatus")});
    Place(editWorkPersonPerson, QStringLiteral("editWorkPersonPerson"), x[0], row(1) + 18, 704);

    labPersonalWorkCost = NewLabel(panel, QStringLiteral("labPersonalWorkCost"), x[0], row(2));
    editWorkPersonCost = new kit::DbEdit(srcWorkPerson, QStringLiteral("Cost"), panel);
    Place(editWorkPersonCost, QStringLiteral("editWorkPersonCost"), x[0], row(2) + 18, editorWidth);
    labPersonalWorkAmount = NewLabel(panel, QStringLiteral("labPersonalWorkAmount"), x[1], row(2));
    editWorkPersonAmount = new kit::DbEdit(srcWorkPerson, QStringLiteral("Amount"), panel);
    Place(editWorkPersonAmount, QStringLiteral("editWorkPersonAmount"), x[1], row(2) + 18, editorWidth);
    // The unit of the work the work editor shows: it moves the works list.
    labPersonalWorkUnit = NewLabel(panel, QStringLiteral("labPersonalWorkUnit"), x[2], row(2));
    editWorkPersonUnit = new kit::DbEdit(srcWorkView2, QStringLiteral("UnitWhat"), panel);
    editWorkPersonUnit->setReadOnly(true);
    editWorkPersonUnit->setFocusPolicy(Qt::ClickFocus);
    Place(editWorkPersonUnit, QStringLiteral("editWorkPersonUnit"), x[2], row(2) + 18, editorWidth);

    labPersonalWorkSumma = NewLabel(panel, QStringLiteral("labPersonalWorkSumma"), x[0], row(3));
    editWorkPersonSumma = new kit::DbEdit(srcWorkPerson, QStringLiteral("Summa"), panel);
    Place(editWorkPersonSumma, QStringLiteral("editWorkPersonSumma"), x[0], row(3) + 18, 120);
    btnWorkPersonSumma = new QToolButton(panel);
    btnWorkPersonSumma->setObjectName(QStringLiteral("btnWorkPersonSumma"));
    // The sum editor keeps the focus while the button is pressed.
    btnWorkPersonSumma->setFocusPolicy(Qt::NoFocus);
    // The button starts at 140, 4 past the 120 wide sum editor, and is 56 wide, so it ends at 196,
    // where the second column begins.
    btnWorkPersonSumma->setGeometry(x[0] + 124, row(3) + 18, editorWidth - 124 + 16, 24);
    labPersonalWorkCur = NewLabel(panel, QStringLiteral("labPersonalWorkCur"), x[1], row(3));
    editWorkPersonCur = new kit::DbEdit(srcWorkPersonView, QStringLiteral("Name_Currency"), panel);
    editWorkPersonCur->setReadOnly(true);
    editWorkPersonCur->setFocusPolicy(Qt::ClickFocus);
    Place(editWorkPersonCur, QStringLiteral("editWorkPersonCur"), x[1], row(3) + 18, editorWidth);
    editPersonalWorkActive = new kit::DbCheckBox(srcWorkPerson, QStringLiteral("Active"), panel);
    Place(editPersonalWorkActive, QStringLiteral("editPersonalWorkActive"), x[2], row(3) + 18, editorWidth);
    editPersonalWorkComm = new kit::DbCheckBox(srcWorkPerson, QStringLiteral("Commited"), panel);
    Place(editPersonalWorkComm, QStringLiteral("editPersonalWorkComm"), x[3], row(3) + 18, editorWidth);

    // The comment is the row's own: leaving the panel posts it with the rest.
    labPersonalWorkComments = NewLabel(panel, QStringLiteral("labPersonalWorkComments"), x[0], row(4));
    editPersonalWorkComments = new kit::DbMemo(srcWorkPerson, QStringLiteral("Comments"), panel);
    editPersonalWorkComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(editPersonalWorkComments, QStringLiteral("editPersonalWorkComments"), x[0], row(4) + 18, 704, 52);
    panel->setMinimumSize(x[3] + editorWidth + 16, row(4) + 18 + 52 + 12);

    // The chain is built pair by pair from the front, as each call places its second editor right
    // after its first. The unit and currency editors are left out because they take the focus by
    // click only.
    QWidget::setTabOrder(editWorkPersonWork, editWorkPersonPerson);
    QWidget::setTabOrder(editWorkPersonPerson, editWorkPersonCost);
    QWidget::setTabOrder(editWorkPersonCost, editWorkPersonAmount);
    QWidget::setTabOrder(editWorkPersonAmount, editWorkPersonSumma);
    QWidget::setTabOrder(editWorkPersonSumma, editPersonalWorkActive);
    QWidget::setTabOrder(editPersonalWorkActive, editPersonalWorkComm);
    QWidget::setTabOrder(editPersonalWorkComm, editPersonalWorkComments);

    FollowPanelWidth(ScrollBoxPersonalWorkForm, {editWorkPersonWork, editWorkPersonPerson});

    // The parameter a refers to the form's own member, so the new action is stored there. The
    // connection keeps a copy of run, which is needed long after this call has ended.
    auto action = [this](QAction*& a, const char* name, std::function<void()> run) {
        a = new QAction(QString::fromLatin1(name), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run] { kit::runGuarded(run); });
        addAction(a);
    };
    action(PersonWorkDup, "PersonWorkDup", [this] { PersonWorkDupExecute(); });
    action(CountSumWorkPerson, "CountSumWorkPerson", [this] { CountSumWorkPersonExecute(); });
    // Has to follow the call above, which sets CountSumWorkPerson. The button then takes its text,
    // enabled state and click from the action.
    btnWorkPersonSumma->setDefaultAction(CountSumWorkPerson);
}

// --- a new row ---------------------------------------------------------------------------------------

void TJobForm::dsWorkPersonAfterInsert()
{
    // The person of the people list and the work the works list stands on
    // (the one the work editor showed last, or the first by name).
    if (dsPersonals->isActive() && !dsPersonals->isEmpty())
        dsWorkPerson->fieldByName(QStringLiteral("IPerson"))
            ->setValue(dsPersonals->fieldByName(QStringLiteral("ID_Person"))->value());
    // A list that is closed or empty leaves its field as it was, so a new row may start without a
    // work or a person.
    if (dsWorkView2->isActive() && !dsWorkView2->isEmpty())
        dsWorkPerson->fieldByName(QStringLiteral("IWork"))
            ->setValue(dsWorkView2->fieldByName(QStringLiteral("ID_Work"))->value());
}

// --- the sum ------------------------------------------------------------------------------------------

void TJobForm::CountSumWorkPersonUpdate()
{
    // The focus test ties the action to the sum editor. This is why the button must not take the
    // focus: a click could otherwise disable the action it is meant to run.
    if (CountSumWorkPerson)
        CountSumWorkPerson->setEnabled(editWorkPersonSumma && editWorkPersonSumma->hasFocus() &&
                                       dsWorkPerson->isActive() && !dsWorkPerson->isEmpty());
}

void TJobForm::CountSumWorkPersonExecute()
{
    CountSumOf(dsWorkPerson, "Amount", "Cost");
}

// --- duplicate --------------------------------------------------------------------------------------------

void TJobForm::PersonWorkDupUpdate()
{
    // Without a row the statement would have no key.
    if (PersonWorkDup)
        PersonWorkDup->setEnabled(dsWorkPerson->isActive() && !dsWorkPerson->isEditing() &&
                                  dsWorkPersonView->isActive() && !dsWorkPersonView->isEmpty());
}

// Copies the row inside the database, refreshes the list and moves to the copy. The state is
// tested here again, as the action may have been enabled before the data changed. A record in edit
// is refused because the statement reads the stored row and would miss values not yet posted.
void TJobForm::PersonWorkDupExecute()
{
    if (!dsWorkPersonView->isActive() || dsWorkPersonView->isEmpty() || dsWorkPerson->isEditing())
        return;
    bool allow = true;
    CheckAccess(this, QStringLiteral("A"), allow);
    if (!allow)
        kit::abort();
    // Read before the insert and the refresh, while the view still stands on the row to copy.
    const qint64 id = dsWorkPersonView->fieldByName(QStringLiteral("ID_WorkPerson"))->asInteger();
    kit::Connection* c = dsWorkPersonView->connection();
    const qint64 before = c->lastInsertId();
    // The copy has no sum, comment or flags of its own.
    QueryField(QStringLiteral(
                   "insert into [WorkPerson] (IWork,IPerson,Cost,Amount) select IWork,IPerson,Cost,Amount "
                   "from [WorkPerson] where ID_WorkPerson = %1;")
                   .arg(id),
               QString(), true);
    // The copy's own key: the largest key may be another user's row.
    const qint64 copy = c->lastInsertId();
    // The view has to be read again before LocateInView can find the new key in it.
    RefreshKeepPosition(dsWorkPersonView, false);
    // An unchanged id is taken to mean that no row was inserted, as when the source row has been
    // deleted meanwhile; the list then stays where the refresh left it.
    if (copy != before)
        WorkPersonTable->LocateInView(copy);
}
