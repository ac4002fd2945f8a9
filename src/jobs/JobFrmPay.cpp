// The pay sub-tab: payments to people, one edited at a time.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTable.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/Field.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>

#include <QDateTime>
#include <QLabel>
#include <QScrollArea>

namespace {

// The pay's date is a text column: it is written in the ISO form of every
// date column, so pays sort and filter by date and read back as dates. Only
// a date the user changed is written; a stored text that is no date is
// shown as it stands.
class PayDateEdit : public kit::DbDateEdit {
public:
    using kit::DbDateEdit::DbDateEdit;

protected:
    void writeField(kit::Field* f) override
    {
        const QDateTime before = f->isNull() ? QDateTime() : f->asDateTime();
        kit::DbDateEdit::writeField(f); // a text that is no date is refused here
        if (f->dataType() != kit::FieldType::String || f->isNull())
            return;
        QDateTime dt(value().date(), QTime(0, 0));
        // A new day keeps the time of day the pay was made at.
        if (before.isValid())
            dt.setTime(before.time());
        f->setValue(kit::format::dateTimeToIso(dt));
    }
};

} // namespace

// --- the widgets --------------------------------------------------------------------------------

void TJobForm::CreatePayPanel(QWidget* panel)
{
    const std::pair<const char*, int> columns[] = {
        {"FIO", 160},          {"Name_PersonStatus", 90}, {"Name_Pay", 200}, {"Value_Pay", 80},
        {"Name_Currency", 60}, {"Date_Pay", 120},         {"Comments", 200}, {"Active", 30},
        {"Commited", 30}};
    for (const auto& [f, w] : columns)
        gridPersonPay->addColumn(QLatin1String(f), QString(), w);

    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    auto row = [](int r) { return 8 + r * 54; };
    labPayName = NewLabel(panel, QStringLiteral("labPayName"), x[0], row(0));
    editPayName = new kit::DbEdit(srcPay, QStringLiteral("Name_Pay"), panel);
    Place(editPayName, QStringLiteral("editPayName"), x[0], row(0) + 18, 704);

    labPayFIO = NewLabel(panel, QStringLiteral("labPayFIO"), x[0], row(1));
    editPayPerson = new kit::DbLookupCombo(srcPay, QStringLiteral("IPerson"), panel);
    editPayPerson->setLookup(srcPersonal, QStringLiteral("ID_Person"), QStringLiteral("FIO"));
    Place(editPayPerson, QStringLiteral("editPayPerson"), x[0], row(1) + 18, 704);

    labPaySumma = NewLabel(panel, QStringLiteral("labPaySumma"), x[0], row(2));
    editPaySumma = new kit::DbEdit(srcPay, QStringLiteral("Value_Pay"), panel);
    Place(editPaySumma, QStringLiteral("editPaySumma"), x[0], row(2) + 18, editorWidth);
    labPayCurrency = NewLabel(panel, QStringLiteral("labPayCurrency"), x[1], row(2));
    editPayCur = new kit::DbLookupCombo(srcPay, QStringLiteral("ICurrency"), panel);
    editPayCur->setLookup(srcCurrency, QStringLiteral("ID_Currency"), QStringLiteral("Name_Currency"));
    Place(editPayCur, QStringLiteral("editPayCur"), x[1], row(2) + 18, editorWidth);
    labPayDate = NewLabel(panel, QStringLiteral("labPayDate"), x[2], row(2));
    editPayDate = new PayDateEdit(srcPay, QStringLiteral("Date_Pay"), panel);
    editPayDate->setDateOnly(true);
    Place(editPayDate, QStringLiteral("editPayDate"), x[2], row(2) + 18, editorWidth);

    editPayActive = new kit::DbCheckBox(srcPay, QStringLiteral("Active"), panel);
    Place(editPayActive, QStringLiteral("editPayActive"), x[0], row(3) + 10, editorWidth);
    editPayCommited = new kit::DbCheckBox(srcPay, QStringLiteral("Commited"), panel);
    Place(editPayCommited, QStringLiteral("editPayCommited"), x[1], row(3) + 10, editorWidth);

    labPayComments = NewLabel(panel, QStringLiteral("labPayComments"), x[0], row(4) - 10);
    editPayComments = new kit::DbMemo(srcPay, QStringLiteral("Comments"), panel);
    editPayComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(editPayComments, QStringLiteral("editPayComments"), x[0], row(4) + 8, 704, 52);
    panel->setMinimumSize(x[3] + editorWidth + 16, row(4) + 8 + 52 + 12);

    QWidget::setTabOrder(editPayName, editPayPerson);
    QWidget::setTabOrder(editPayPerson, editPaySumma);
    QWidget::setTabOrder(editPaySumma, editPayCur);
    QWidget::setTabOrder(editPayCur, editPayDate);
    QWidget::setTabOrder(editPayDate, editPayActive);
    QWidget::setTabOrder(editPayActive, editPayCommited);
    QWidget::setTabOrder(editPayCommited, editPayComments);

    FollowPanelWidth(ScrollBoxPersonalPayForm, {editPayPerson, editPayComments});
}

// --- a new pay --------------------------------------------------------------------------------------

void TJobForm::dsPayAfterInsert()
{
    if (dsPersonals->isActive() && !dsPersonals->isEmpty())
        dsPay->fieldByName(QStringLiteral("IPerson"))
            ->setValue(dsPersonals->fieldByName(QStringLiteral("ID_Person"))->value());
    dsPay->fieldByName(QStringLiteral("Name_Pay"))->setValue(TranslateKey(QStringLiteral("TNS_PAY_NEW")));
    // The default currency when the list has it, else the row the list stands on.
    if (dsCurrency->isActive() && !dsCurrency->isEmpty()) {
        dsCurrency->locate(QStringLiteral("ID_Currency"), DefaultCurrencyId);
        dsPay->fieldByName(QStringLiteral("ICurrency"))
            ->setValue(dsCurrency->fieldByName(QStringLiteral("ID_Currency"))->value());
    }
    // Now, in the form of every date column (the column holds text).
    dsPay->fieldByName(QStringLiteral("Date_Pay"))
        ->setValue(kit::format::dateTimeToIso(QDateTime::currentDateTime()));
}
