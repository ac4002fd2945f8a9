// The income tab: the money received for the current object, how much, in
// which currency, when and from whom, one income edited at a time.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/ZundDBGrid.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>

#include <QDateTime>
#include <QLabel>
#include <QScrollArea>

// --- the widgets --------------------------------------------------------------------------------

void TJobForm::CreateIncomPanel(QScrollArea* box)
{
    // The order here is the order of the grid's columns. The grid shows names such as FIO and
    // Name_Currency, while the editors below work on the ids IPerson and ICurrency through
    // srcIncom.
    const std::pair<const char*, int> columns[] = {{"Title", 160},        {"Name_Incom", 220},
                                                   {"Value_Incom", 90},   {"Date_Incom", 80},
                                                   {"FIO", 180},          {"Name_PersonStatus", 100},
                                                   {"Name_Currency", 60}, {"Comments", 200},
                                                   {"Active", 30},        {"Commited", 30}};
    for (const auto& [field, width] : columns)
        gridIncomView->addColumn(QLatin1String(field), QString(), width)->setTitleButton(true);
    // Title has to stay in the table above: this line uses the column it looks up without a null
    // check.
    gridIncomView->columnByField(QStringLiteral("Title"))->setVisible(false);

    // The scroll area must already have its content widget. Every label and editor is made a child
    // of it, so they scroll together and their positions count from its corner.
    QWidget* panel = box->widget();
    // Four columns of editors that fit a 1280 pixels wide screen.
    const int x[] = {16, 184, 352, 520};
    const int editorWidth = 152;
    // Two columns and the gap between them: 184 - 16 + 152 = 320, so an editor at 16 ends at 336,
    // 16 pixels before the third column.
    const int twoColumns = x[1] - x[0] + editorWidth;
    // Rows are 54 pixels apart: labels start at 8, 62 and 116, and the editors sit 18 pixels below
    // their labels.
    auto row = [](int r) { return 8 + r * 54; };

    labIncomName = NewLabel(panel, QStringLiteral("labIncomName"), x[0], row(0));
    editIncomName = new kit::DbEdit(srcIncom, QStringLiteral("Name_Incom"), panel);
    Place(editIncomName, QStringLiteral("editIncomName"), x[0], row(0) + 18, twoColumns);
    labIncomSumma = NewLabel(panel, QStringLiteral("labIncomSumma"), x[2], row(0));
    editIncomSumma = new kit::DbEdit(srcIncom, QStringLiteral("Value_Incom"), panel);
    Place(editIncomSumma, QStringLiteral("editIncomSumma"), x[2], row(0) + 18, editorWidth);
    labIncomCur = NewLabel(panel, QStringLiteral("labIncomCur"), x[3], row(0));
    editIncomCur = new kit::DbLookupCombo(srcIncom, QStringLiteral("ICurrency"), panel);
    // The income stores ID_Currency in ICurrency; the user sees and picks Name_Currency.
    editIncomCur->setLookup(srcCurrency, QStringLiteral("ID_Currency"), QStringLiteral("Name_Currency"));
    Place(editIncomCur, QStringLiteral("editIncomCur"), x[3], row(0) + 18, editorWidth);

    labIncomDate = NewLabel(panel, QStringLiteral("labIncomDate"), x[0], row(1));
    editIncomDate = new kit::DbDateEdit(srcIncom, QStringLiteral("Date_Incom"), panel);
    // Only the day is edited here, although dsIncomAfterInsert gives a new income the current time
    // as well.
    editIncomDate->setDateOnly(true);
    Place(editIncomDate, QStringLiteral("editIncomDate"), x[0], row(1) + 18, editorWidth);
    labIncomPerson = NewLabel(panel, QStringLiteral("labIncomPerson"), x[1], row(1));
    editIncomPerson = new kit::DbLookupCombo(srcIncom, QStringLiteral("IPerson"), panel);
    editIncomPerson->setLookup(srcPersonals, QStringLiteral("ID_Person"), QStringLiteral("FIO"));
    editIncomPerson->setDropDownFields({QStringLiteral("FIO"), QStringLiteral("Name_PersonStatus")});
    // The people list is the personnel tab's: new pays and work-done rows
    // take its person, so looking at an income must not move it.
    editIncomPerson->setSyncListPosition(false);
    Place(editIncomPerson, QStringLiteral("editIncomPerson"), x[1], row(1) + 18, twoColumns);
    editIncomActive = new kit::DbCheckBox(srcIncom, QStringLiteral("Active"), panel);
    Place(editIncomActive, QStringLiteral("editIncomActive"), x[3], row(1) + 18, editorWidth);

    labIncomComments = NewLabel(panel, QStringLiteral("labIncomComments"), x[0], row(2));
    editIncomComments = new kit::DbMemo(srcIncom, QStringLiteral("Comments"), panel);
    editIncomComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(editIncomComments, QStringLiteral("editIncomComments"), x[0], row(2) + 18,
          x[2] - x[0] + editorWidth, 52);
    editIncomCommited = new kit::DbCheckBox(srcIncom, QStringLiteral("Commited"), panel);
    Place(editIncomCommited, QStringLiteral("editIncomCommited"), x[3], row(2) + 18, editorWidth);
    // Room for the last column and the memo plus a margin: 520 + 152 + 16 = 688 wide, 116 + 18 +
    // 52 + 12 = 198 high. A new row or column of editors must raise this too.
    panel->setMinimumSize(x[3] + editorWidth + 16, row(2) + 18 + 52 + 12);

    // Each call links one pair, so the pairs have to follow each other in order, every one
    // starting with the editor the last one ended on.
    QWidget::setTabOrder(editIncomName, editIncomSumma);
    QWidget::setTabOrder(editIncomSumma, editIncomCur);
    QWidget::setTabOrder(editIncomCur, editIncomDate);
    QWidget::setTabOrder(editIncomDate, editIncomPerson);
    QWidget::setTabOrder(editIncomPerson, editIncomActive);
    QWidget::setTabOrder(editIncomActive, editIncomComments);
    QWidget::setTabOrder(editIncomComments, editIncomCommited);

    const std::pair<QLabel*, const char*> labels[] = {
        {labIncomName, "TNS_NAME_INCOM"}, {labIncomSumma, "TNS_SUMMA"},  {labIncomPerson, "TNS_FIO"},
        {labIncomDate, "TNS_DATE"},       {labIncomCur, "TNS_CURRENCY"}, {labIncomComments, "TNS_COMMENTS"}};
    // The labels were placed before they had their text, so each is sized again once its
    // translation is set; otherwise a long one could be cut off.
    for (const auto& [label, key] : labels) {
        label->setText(TranslateKey(QLatin1String(key)));
        label->adjustSize();
    }
}

// --- a new income and its object -----------------------------------------------------------------

void TJobForm::dsIncomAfterInsert()
{
    // The defaults go into the record dsIncom stands on, so the new record must be the current one
    // when this runs.
    dsIncom->fieldByName(QStringLiteral("Name_Incom"))
        ->setValue(TranslateKey(QStringLiteral("TNS_NEW_INCOM")));
    dsIncom->fieldByName(QStringLiteral("Value_Incom"))->setValue(0);
    dsIncom->fieldByName(QStringLiteral("Date_Incom"))->setValue(QDateTime::currentDateTime());
    // The default currency when the list has it, else the row the list stands on.
    if (dsCurrency->isActive() && !dsCurrency->isEmpty()) {
        // The result of locate is not checked, so a miss is no error. With a default of 2 and a
        // list of 1 and 3 standing on 3, the income gets 3. A closed or empty list leaves
        // ICurrency unset. The list is the one new pays use too, and a hit moves its row.
        dsCurrency->locate(QStringLiteral("ID_Currency"), DefaultCurrencyId);
        dsIncom->fieldByName(QStringLiteral("ICurrency"))
            ->setValue(dsCurrency->fieldByName(QStringLiteral("ID_Currency"))->value());
    }
    // No person until one is chosen.
    dsIncom->fieldByName(QStringLiteral("IPerson"))->clear();
}

// The object is settled when the record is saved, not when it is inserted: dsIncomAfterInsert
// leaves IObject alone.
void TJobForm::dsIncomBeforePost()
{
    SetRecordObject(dsIncom, dsIncomView, QStringLiteral("IObject"));
}
