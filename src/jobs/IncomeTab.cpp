#include "jobs/IncomeTab.h"

#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>

#include <QDateTime>
#include <QLabel>
#include <QScrollArea>

TIncomeTab::TIncomeTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : TRecordTab(
          frame, sheet,
          StemNames(QStringLiteral("Incom"), QStringLiteral("ScrollBoxIncom"), QStringLiteral("Panel9"),
                    QStringLiteral("ScrollBoxIncomForm"), QStringLiteral("gridIncomView")),
          ObjectRowsTable(QStringLiteral("IncomView"), QStringLiteral("Incom"), QStringLiteral("ID_Incom")),
          parent)
{
    TRecordPanel& form = this->panel();
    BuildPanel(panel().widget());
    // Every title sorts the view.
    AddColumns({{"Title", 160, "TNS_OBJECT"},
                {"Name_Incom", 220, "TNS_NAME_INCOM"},
                {"Value_Incom", 90, "TNS_SUMMA"},
                {"Date_Incom", 80, "TNS_DATE"},
                {"FIO", 180, "TNS_FIO"},
                {"Name_PersonStatus", 100, "TNS_STATUS"},
                {"Name_Currency", 60, "TNS_CURRENCY"},
                {"Comments", 200, "TNS_COMMENTS"},
                {"Active", 30, "TNS_ACTIVE"},
                {"Commited", 30, "TNS_COMMITED"}},
               true);
    // The object's own incomes are every object's cut down by the link to
    // the object tree; a new one takes the object of the row the view
    // stands on.
    const QString every = view()->commandText();
    LinkShowAll(every, every, QStringLiteral("IObject"));
    setRowObjectField(QStringLiteral("IObject"));
    // The panel closes up on a narrow window instead of scrolling sideways.
    form.CloseUpWhenNarrow();
}

// --- the record panel --------------------------------------------------------------------------

void TIncomeTab::BuildPanel(QWidget* panel)
{
    TRecordPanel& form = this->panel();
    kit::DataSource* src = recordSource();
    auto* name = new kit::DbEdit(src, QStringLiteral("Name_Incom"), panel);
    auto* sum = new kit::DbEdit(src, QStringLiteral("Value_Incom"), panel);
    auto* currency = form.NewCurrencyEditor(panel, QStringLiteral("ICurrency"));
    auto* date = new kit::DbDateEdit(src, QStringLiteral("Date_Incom"), panel);
    date->setDateOnly(true);
    auto* person = new kit::DbLookupCombo(src, QStringLiteral("IPerson"), panel);
    person->setLookup(frame().PeopleSource(), QStringLiteral("ID_Person"), QStringLiteral("FIO"));
    person->setDropDownFields({QStringLiteral("FIO"), QStringLiteral("Name_PersonStatus")});
    // The people list is the personnel tab's: new pays and work-done rows
    // take its person, so looking at an income must not move it.
    person->setSyncListPosition(false);
    auto* active = new kit::DbCheckBox(src, QStringLiteral("Active"), panel);
    form.SetTextKey(active, "TNS_ACTIVE");
    auto* comments = new kit::DbMemo(src, QStringLiteral("Comments"), panel);
    comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* committed = new kit::DbCheckBox(src, QStringLiteral("Commited"), panel);
    form.SetTextKey(committed, "TNS_COMMITED");

    // Four columns of editors that fit a 1280 pixels wide screen, each label
    // over its editor, in three rows.
    const int x[] = {16, 184, 352, 520};
    const int editorWidth = 152;
    const int twoColumns = x[1] - x[0] + editorWidth;
    const int top[] = {8, 62, 116};
    const int below = 18;
    const struct {
        const char* name;
        const char* key;
        int column;
        int row;
    } labels[] = {{"labIncomName", "TNS_NAME_INCOM", 0, 0}, {"labIncomSumma", "TNS_SUMMA", 2, 0},
                  {"labIncomCur", "TNS_CURRENCY", 3, 0},    {"labIncomDate", "TNS_DATE", 0, 1},
                  {"labIncomPerson", "TNS_FIO", 1, 1},      {"labIncomComments", "TNS_COMMENTS", 0, 2}};
    for (const auto& l : labels)
        form.SetTextKey(form.NewLabel(panel, QLatin1String(l.name), x[l.column], top[l.row]), l.key);
    form.Place(name, QStringLiteral("editIncomName"), x[0], top[0] + below, twoColumns);
    form.Place(sum, QStringLiteral("editIncomSumma"), x[2], top[0] + below, editorWidth);
    form.Place(currency, QStringLiteral("editIncomCur"), x[3], top[0] + below, editorWidth);
    form.Place(date, QStringLiteral("editIncomDate"), x[0], top[1] + below, editorWidth);
    form.Place(person, QStringLiteral("editIncomPerson"), x[1], top[1] + below, twoColumns);
    form.Place(active, QStringLiteral("editIncomActive"), x[3], top[1] + below, editorWidth);
    form.Place(comments, QStringLiteral("editIncomComments"), x[0], top[2] + below, x[2] - x[0] + editorWidth,
               52);
    form.Place(committed, QStringLiteral("editIncomCommited"), x[3], top[2] + below, editorWidth);
    panel->setMinimumSize(x[3] + editorWidth + 16, top[2] + below + 52 + 12);

    form.ChainTabOrder({name, sum, currency, date, person, active, comments, committed});
    setFirstEditor(name);
}

// --- a new income --------------------------------------------------------------------------------

void TIncomeTab::NewRowDefaults()
{
    kit::DataSet* r = record();
    r->fieldByName(QStringLiteral("Name_Incom"))->setValue(TranslateKey(QStringLiteral("TNS_NEW_INCOM")));
    r->fieldByName(QStringLiteral("Value_Incom"))->setValue(0);
    r->fieldByName(QStringLiteral("Date_Incom"))->setValue(QDateTime::currentDateTime());
    actions().SetDefaultCurrency(QStringLiteral("ICurrency"));
    // No person until one is chosen.
    r->fieldByName(QStringLiteral("IPerson"))->clear();
}
