// The works tab: the works of the current object, one work edited at a
// time, duplicated, copied to another object, deleted with the work done
// on it by people, and its sum calculated.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTable.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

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
#include <kit/ui/DialogService.h>

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace {

// The columns a copied work takes over, used for both the insert and the select list, so the two
// match in order. The dates, Units, Summa and the two flags are left out and get the table's
// defaults. IObject must stand here exactly once: gridWorkMouseUp replaces that text to give the
// copies another object.
const char* const WorkCopyColumns =
    "Name_Work,IObject,PersonAmountH,PersonAmountU,UnitWhat,UnitPrice,ICurrency,Comments";

// A money value in whole hundredths, rounded half away from zero.
qint64 hundredths(const QVariant& v)
{
    // A missing or null value counts as 0, so a sum with an empty factor comes out as 0.00.
    if (!v.isValid() || v.isNull())
        return 0;
    return std::llround(v.toDouble() * 100.0);
}

// The sign is put in front separately, since -5 / 100 is 0 in whole numbers and would lose it: -5
// gives "-0.05". The cents are padded to two digits, or 1205 would read 12.5 instead of 12.05.
QString centsText(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(int(a % 100), 2, 10, QLatin1Char('0'));
}

} // namespace

// Two factors of up to 18 digits: the product needs more than 64 bits.
__extension__ typedef __int128 WideInt;

// Multiplies a quantity by a price in whole numbers and returns cents. 1.5 at 2.35 is 150 * 235 =
// 35250; adding 50 and dividing by 100 gives 353, that is 3.53. Both factors are first rounded to
// two decimals, so a quantity of 0.004 counts as 0.
qint64 TJobForm::ProductCents(const QVariant& units, const QVariant& price)
{
    // Hundredths times cents are ten-thousandths of the money unit.
    const WideInt p = WideInt(hundredths(units)) * hundredths(price);
    // Whole-number division cuts toward zero, so the half is added to the magnitude and the sign
    // put back afterwards: -35250 gives -353, while adding 50 to the negative product would give
    // -352.
    const WideInt mag = p < 0 ? -p : p;
    const WideInt cents = (mag + 50) / 100;
    return qint64(p < 0 ? -cents : cents);
}

// --- the widgets --------------------------------------------------------------------------------

void TJobForm::CreateWorksPanel(QWidget* panel)
{
    const std::pair<const char*, int> columns[] = {
        {"Title", 160},         {"Name_Work", 260},     {"BeginDate", 80},     {"EndDate", 80},
        {"PersonAmountU", 110}, {"PersonAmountH", 110}, {"UnitPrice", 80},     {"Units", 70},
        {"UnitWhat", 60},       {"Summa", 90},          {"Name_Currency", 60}, {"Comments", 200},
        {"Active", 30},         {"Commited", 30}};
    for (const auto& [f, w] : columns)
        gridWork->addColumn(QLatin1String(f), QString(), w);
    gridWork->columnByField(QStringLiteral("Title"))->setVisible(false);

    // Four columns of editors, each label over its editor.
    const int x[] = {16, 216, 416, 616};
    const int editorWidth = 184;
    auto row = [](int r) { return 8 + r * 54; };
    labWorkName = NewLabel(panel, QStringLiteral("labWorkName"), x[0], row(0));
    editWorkName = new kit::DbEdit(srcWork, QStringLiteral("Name_Work"), panel);
    Place(editWorkName, QStringLiteral("editWorkName"), x[0], row(0) + 18, x[3] + editorWidth - x[0]);

    labWorkBegin = NewLabel(panel, QStringLiteral("labWorkBegin"), x[0], row(1));
    editWorkBegin = new kit::DbDateEdit(srcWork, QStringLiteral("BeginDate"), panel);
    editWorkBegin->setDateOnly(true);
    Place(editWorkBegin, QStringLiteral("editWorkBegin"), x[0], row(1) + 18, editorWidth);
    labWorkEnd = NewLabel(panel, QStringLiteral("labWorkEnd"), x[1], row(1));
    editWorkEnd = new kit::DbDateEdit(srcWork, QStringLiteral("EndDate"), panel);
    editWorkEnd->setDateOnly(true);
    Place(editWorkEnd, QStringLiteral("editWorkEnd"), x[1], row(1) + 18, editorWidth);
    labWorkPerson1 = NewLabel(panel, QStringLiteral("labWorkPerson1"), x[2], row(1));
    editWorkPerson1 = new kit::DbEdit(srcWork, QStringLiteral("PersonAmountH"), panel);
    Place(editWorkPerson1, QStringLiteral("editWorkPerson1"), x[2], row(1) + 18, editorWidth);
    labWorkPerson2 = NewLabel(panel, QStringLiteral("labWorkPerson2"), x[3], row(1));
    editWorkPerson2 = new kit::DbEdit(srcWork, QStringLiteral("PersonAmountU"), panel);
    Place(editWorkPerson2, QStringLiteral("editWorkPerson2"), x[3], row(1) + 18, editorWidth);

    labWorkCost = NewLabel(panel, QStringLiteral("labWorkCost"), x[0], row(2));
    editWorkCost = new kit::DbEdit(srcWork, QStringLiteral("UnitPrice"), panel);
    Place(editWorkCost, QStringLiteral("editWorkCost"), x[0], row(2) + 18, editorWidth);
    labWorkAmount = NewLabel(panel, QStringLiteral("labWorkAmount"), x[1], row(2));
    editWorkAmount = new kit::DbEdit(srcWork, QStringLiteral("Units"), panel);
    Place(editWorkAmount, QStringLiteral("editWorkAmount"), x[1], row(2) + 18, editorWidth);
    labWorkUnitWhat = NewLabel(panel, QStringLiteral("labWorkUnitWhat"), x[2], row(2));
    editWorkUnit = new kit::DbComboBox(srcWork, QStringLiteral("UnitWhat"), panel);
    Place(editWorkUnit, QStringLiteral("editWorkUnit"), x[2], row(2) + 18, editorWidth);

    labWorkSumma = NewLabel(panel, QStringLiteral("labWorkSumma"), x[0], row(3));
    editWorkSumma = new kit::DbEdit(srcWork, QStringLiteral("Summa"), panel);
    Place(editWorkSumma, QStringLiteral("editWorkSumma"), x[0], row(3) + 18, 100);
    btnWorkCount = new QToolButton(panel);
    btnWorkCount->setObjectName(QStringLiteral("btnWorkCount"));
    // The sum editor keeps the focus while the button is pressed.
    btnWorkCount->setFocusPolicy(Qt::NoFocus);
    btnWorkCount->setGeometry(x[0] + 104, row(3) + 18, x[1] - x[0] - 114, 24);
    labWorkCur = NewLabel(panel, QStringLiteral("labWorkCur"), x[1], row(3));
    editWorkCur = new kit::DbLookupCombo(srcWork, QStringLiteral("ICurrency"), panel);
    editWorkCur->setLookup(srcCurrency, QStringLiteral("ID_Currency"), QStringLiteral("Name_Currency"));
    Place(editWorkCur, QStringLiteral("editWorkCur"), x[1], row(3) + 18, editorWidth);
    editWorkActive = new kit::DbCheckBox(srcWork, QStringLiteral("Active"), panel);
    Place(editWorkActive, QStringLiteral("editWorkActive"), x[2], row(3) + 18, editorWidth);
    editWorkComm = new kit::DbCheckBox(srcWork, QStringLiteral("Commited"), panel);
    Place(editWorkComm, QStringLiteral("editWorkComm"), x[3], row(3) + 18, editorWidth);

    labWorkComments = NewLabel(panel, QStringLiteral("labWorkComments"), x[0], row(4));
    editWorkComments = new kit::DbMemo(srcWork, QStringLiteral("Comments"), panel);
    editWorkComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(editWorkComments, QStringLiteral("editWorkComments"), x[0], row(4) + 18, x[3] + editorWidth - x[0],
          52);
    // The smallest size that holds four columns and five rows with a margin: 616 + 184 + 16 = 816
    // wide and 224 + 18 + 52 + 12 = 306 high.
    panel->setMinimumSize(x[3] + editorWidth + 16, row(4) + 18 + 52 + 12);

    QWidget::setTabOrder(editWorkName, editWorkBegin);
    QWidget::setTabOrder(editWorkBegin, editWorkEnd);
    QWidget::setTabOrder(editWorkEnd, editWorkPerson1);
    QWidget::setTabOrder(editWorkPerson1, editWorkPerson2);
    QWidget::setTabOrder(editWorkPerson2, editWorkCost);
    QWidget::setTabOrder(editWorkCost, editWorkAmount);
    QWidget::setTabOrder(editWorkAmount, editWorkUnit);
    QWidget::setTabOrder(editWorkUnit, editWorkSumma);
    QWidget::setTabOrder(editWorkSumma, editWorkCur);
    QWidget::setTabOrder(editWorkCur, editWorkActive);
    QWidget::setTabOrder(editWorkActive, editWorkComm);
    QWidget::setTabOrder(editWorkComm, editWorkComments);

    editWorkUnit->onEnter = [this] { editWorkUnitEnter(); };
    editWorkSumma->onEnter = [this] { editWorkSummaEnter(); };

    auto action = [this](QAction*& a, const char* name, std::function<void()> run) {
        a = new QAction(QString::fromLatin1(name), this);
        a->setObjectName(QLatin1String(name));
        // The connection keeps its own copy of run, since the parameter is gone when the action
        // fires. It is run through runGuarded because a handler may leave by kit::abort, as
        // WorkDupExecute does when access is refused.
        connect(a, &QAction::triggered, this, [run] { kit::runGuarded(run); });
        addAction(a);
    };
    action(WorkDup, "WorkDup", [this] { WorkDupExecute(); });
    action(CountSumWork, "CountSumWork", [this] { CountSumWorkExecute(); });
    // Has to follow the call that creates CountSumWork; before it there is no action to give the
    // button.
    btnWorkCount->setDefaultAction(CountSumWork);
}

// --- a new work, its object, its deletion -------------------------------------------------------------

void TJobForm::dsWorkAfterInsert()
{
    // The default currency when the list has it, else the row the list stands on.
    if (dsCurrency->isActive() && !dsCurrency->isEmpty()) {
        dsCurrency->locate(QStringLiteral("ID_Currency"), DefaultCurrencyId);
        dsWork->fieldByName(QStringLiteral("ICurrency"))
            ->setValue(dsCurrency->fieldByName(QStringLiteral("ID_Currency"))->value());
    }
    // A name is filled in at once from the translated text and the current date and time, so that
    // new works can be told apart in the list.
    dsWork->fieldByName(QStringLiteral("Name_Work"))
        ->setValue(TranslateKey(QStringLiteral("TNS_WORK_NEW")) + QLatin1Char(' ') +
                   QDateTime::currentDateTime().toString(kit::format::shortDateTimeFormat()));
}

void TJobForm::dsWorkBeforePost()
{
    // Only a new work takes the selected object: an edited one stays with
    // its own, also while every object's works are shown.
    if (dsWork->state() != kit::DataSetState::Insert)
        return;
    const int object = SelectedObjectId();
    // A new work has to belong to an object, so with none selected the post is stopped here,
    // before IObject is set.
    if (object <= 0)
        kit::abort();
    dsWork->fieldByName(QStringLiteral("IObject"))->setValue(object);
}

void TJobForm::dsWorkBeforeDelete()
{
    // The work and the work done on it go together or not at all.
    DeleteWithDependents(dsWork, QStringLiteral("ID_Work"), WorkDependentsText, QStringLiteral("WorkPerson"),
                         QStringLiteral("IWork"), QStringLiteral("delete from [Works] where ID_Work = :id;"));
}

// Called before a delete to remove a row together with the rows that refer to it. The dependents
// function gives the warning text for the key; when it is empty there is nothing to ask, and the
// deletion is left to the data set. Otherwise the user is asked, and any answer but Yes stops the
// delete through abort.
void TJobForm::DeleteWithDependents(kit::DataSet* ds, const QString& keyField,
                                    QString (*dependents)(int, bool), const QString& dependentTable,
                                    const QString& dependentColumn, const QString& deleteRow)
{
    if (!HasRight(QStringLiteral("D")))
        return;
    const int id = int(ds->fieldByName(keyField)->asInteger());
    const QString text = dependents(id, false);
    if (text.isEmpty())
        return;
    if (AppMessageBox(text + TranslateKey(QStringLiteral("TNS_MESSAGE_CONTINUE")),
                      TranslateKey(QStringLiteral("TNS_WARNING")),
                      kit::MB_YESNO | kit::MB_ICONWARNING) != kit::IDYES)
        kit::abort();
    kit::Connection* c = ds->connection();
    int deleted = 0;
    // The dependent rows go first, as they refer to the row. Both deletes share one transaction,
    // so a failure in the second does not leave the row stripped of its dependents.
    c->writeTransaction([&] {
        DeleteWhere(dependentTable, dependentColumn, id);
        deleted = c->exec(deleteRow, {{QStringLiteral("id"), id}});
    });
    // The data set's own delete would find the row gone and blame another
    // user; a row already gone is left for it to tell.
    if (deleted > 0)
        ds->rowDeletedByHandler();
}

// --- the sum ------------------------------------------------------------------------------------------

void TJobForm::CountSumWorkUpdate()
{
    // Off unless the sum editor has the focus and there is a record to calculate. The pointer
    // tests cover a call made while the action or the editor does not exist.
    if (CountSumWork)
        CountSumWork->setEnabled(editWorkSumma && editWorkSumma->hasFocus() && dsWork->isActive() &&
                                 !dsWork->isEmpty());
}

void TJobForm::CountSum(kit::DataSet* ds, const char* units, const char* price)
{
    if (!ds->isActive() || ds->isEmpty())
        return;
    if (!ds->isEditing())
        ds->edit();
    // What the editors hold but have not written yet counts.
    ds->updateRecord();
    // Read only after updateRecord, or the product would be made from the values the fields had
    // before the typing.
    const qint64 cents = ProductCents(ds->fieldByName(QLatin1String(units))->value(),
                                      ds->fieldByName(QLatin1String(price))->value());
    ds->fieldByName(QStringLiteral("Summa"))->setAsString(centsText(cents));
    if (ds->isEditing())
        ds->post();
}

void TJobForm::CountSumWorkExecute()
{
    CountSum(dsWork, "Units", "UnitPrice");
}

// --- duplicate and copy ----------------------------------------------------------------------------------

void TJobForm::WorkDupUpdate()
{
    // No copy while the record is in edit: the statement reads the stored row, which lacks the
    // values not yet posted.
    if (WorkDup)
        WorkDup->setEnabled(dsWork->isActive() && !dsWork->isEditing() && dsWorkView->isActive() &&
                            !dsWorkView->isEmpty());
}

// Copies the work the list stands on by one statement in the database, then refreshes the list and
// moves to the copy. The copy keeps the object of its source, as IObject is among the copied
// columns.
void TJobForm::WorkDupExecute()
{
    if (!dsWorkView->isActive() || dsWorkView->isEmpty() || dsWork->isEditing())
        return;
    bool allow = true;
    CheckAccess(this, QStringLiteral("A"), allow);
    // Relies on abort not returning: nothing below tests the access again.
    if (!allow)
        kit::abort();
    const qint64 id = dsWorkView->fieldByName(QStringLiteral("ID_Work"))->asInteger();
    kit::Connection* c = dsWorkView->connection();
    const qint64 before = c->lastInsertId();
    QueryField(QStringLiteral("insert into [Works] (%1) select %1 from [Works] where ID_Work = %2;")
                   .arg(QLatin1String(WorkCopyColumns))
                   .arg(id),
               QString(), true);
    // The copy's own key: the largest key may be another user's row.
    const qint64 copy = c->lastInsertId();
    RefreshKeepPosition(dsWorkView, false);
    // The same id as before is taken as no row inserted, and the move is left out.
    if (copy != before)
        WorkTable->LocateInView(copy);
}

// Prepares the statement that copies the selected works but does not run it. With works 4 and 7
// selected it ends in "where ID_Work in (4,7);". With no rows selected or the list closed, the
// text is cleared, so that an earlier selection cannot be copied by mistake.
void TJobForm::gridWorkMouseUp()
{
    const QList<int> rows = gridWork->selectedRowNumbers();
    kit::Field* key = dsWorkView->isActive() ? dsWorkView->findField(QStringLiteral("ID_Work")) : nullptr;
    if (rows.isEmpty() || !key) {
        PendingCopySql.clear();
        return;
    }
    QStringList ids;
    // The key is read by row number, so the list's current row does not move. Turning it into a
    // number first puts nothing but whole numbers into the statement.
    for (int r : rows)
        ids << QString::number(dsWorkView->valueAt(r, key->index()).toLongLong());
    QString columns = QLatin1String(WorkCopyColumns);
    // The select list has %d where IObject stood, so the copies get the object number put there
    // later instead of their source's own. QString::arg fills only numbered markers and leaves %d
    // as it is.
    PendingCopySql =
        QStringLiteral("insert into [Works] (%1) select %2 from [Works] where ID_Work in (")
            .arg(columns, QString(columns).replace(QStringLiteral("IObject"), QStringLiteral("%d"))) +
        ids.join(QLatin1Char(',')) + QStringLiteral(");");
}

// --- the editors' lists and hints ---------------------------------------------------------------------

void TJobForm::editWorkUnitEnter()
{
    // Read anew at each entry, so a unit that has just been used in another work is offered as
    // well.
    editWorkUnit->setItems(DistinctValues(QStringLiteral("Works"), QStringLiteral("UnitWhat")));
}

void TJobForm::editWorkSummaEnter()
{
    // The editor is only 100 wide, so the hint lets a long sum be read in full. It holds the text
    // as it was at entry and does not follow later typing.
    editWorkSumma->setToolTip(editWorkSumma->text());
}
