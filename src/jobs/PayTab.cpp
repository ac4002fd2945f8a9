/*
 * Shows payments in a grid and edits the chosen one in a record panel. The grid reads PayView,
 * which has the names of person and currency, while the panel edits the row of Pays, which holds
 * their keys. The constructor sets the labels, builds the panel and then connects the people list.
 * From that list come the filter value for the grid and the person kept in m_person, which
 * NewRowDefaults writes into a new pay.
 */
#include "jobs/PayTab.h"

#include "framework/ZundDBGrid.h"
#include "jobs/PayDateEdit.h"
#include "jobs/PeopleList.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/Field.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>

#include <QDateTime>
#include <QLabel>

// The base class gets the widget names, the two queries, and the table with its key. ID_Pay is
// both the parameter of the single-row query and the key column.
TPayTab::TPayTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent)
    : TRecordTab(frame, sheet,
                 Names::Of(QStringLiteral("ScrollBoxPersonalPay"), QStringLiteral("Panel7"),
                           QStringLiteral("gridPersonPay"), QStringLiteral("dsPayView"),
                           QStringLiteral("dsPay")),
                 {FilterLineSql("select * from PayView where"),
                  QStringLiteral("select * from Pays where ID_Pay = :ID_Pay;"), QStringLiteral("Pays"),
                  QStringLiteral("ID_Pay")},
                 parent)
{
    // Pairs of a field name and a translation key; the fields are those of the grid's view, so the
    // person appears as FIO and not as IPerson.
    const std::pair<const char*, const char*> labels[] = {{"FIO", "TNS_WHOM"},
                                                          {"Name_PersonStatus", "TNS_STATUS"},
                                                          {"Name_Pay", "TNS_PAY_NAME"},
                                                          {"Value_Pay", "TNS_PAY_VALUE"},
                                                          {"Name_Currency", "TNS_CURRENCY"},
                                                          {"Date_Pay", "TNS_DATE"},
                                                          {"Comments", "TNS_COMMENTS"},
                                                          {"Active", "TNS_ACTIVE"},
                                                          {"Commited", "TNS_COMMITED"}};
    setFieldLabels(labels);
    grid()->setFilterRowVisible(true);
    // The person editor looks its names up in the people list's own source, so that list must
    // exist before this tab is built.
    BuildPanel(panel().widget(), people.personSource());
    // The value arrives already quoted from the people list. Asking twice for the same person
    // clears the filter again, because the toggle compares it with what the grid holds.
    connect(&people, &TPeopleList::filterAsked, this,
            [this](const QString& value) { TogglePersonFilter(grid(), value); });
    // An invalid variant arrives when the list is closed or empty. It replaces the earlier person,
    // so a new pay cannot pick up one who is no longer chosen.
    connect(&people, &TPeopleList::personChosen, this, [this](const QVariant& p) { m_person = p; });
}

QStringList TPayTab::storedProperties() const
{
    // The frame's list names them by their whole path through the personnel tab.
    return {};
}

void TPayTab::BuildPanel(QWidget* panel, kit::DataSource* persons)
{
    // The parameter panel hides the method of the same name, hence the explicit this.
    TRecordPanel& form = this->panel();
    // Column widths by field name, in the same order as the labels in the constructor.
    const std::pair<const char*, int> columns[] = {
        {"FIO", 160},          {"Name_PersonStatus", 90}, {"Name_Pay", 200}, {"Value_Pay", 80},
        {"Name_Currency", 60}, {"Date_Pay", 120},         {"Comments", 200}, {"Active", 30},
        {"Commited", 30}};
    AddColumnWidths(columns);

    // The name and the person over the whole width; the value, its currency
    // and the date in a row; the flags; the comment.
    kit::DataSource* src = recordSource();
    auto* name = new kit::DbEdit(src, QStringLiteral("Name_Pay"), panel);
    // The combo stores ID_Person in IPerson and shows FIO. The currency combo below works the same
    // way with ICurrency.
    auto* whom = new kit::DbLookupCombo(src, QStringLiteral("IPerson"), panel);
    whom->setLookup(persons, QStringLiteral("ID_Person"), QStringLiteral("FIO"));
    auto* value = new kit::DbEdit(src, QStringLiteral("Value_Pay"), panel);
    auto* currency = new kit::DbLookupCombo(src, QStringLiteral("ICurrency"), panel);
    currency->setLookup(frame().CurrencySource(), QStringLiteral("ID_Currency"),
                        QStringLiteral("Name_Currency"));
    // The column holds text, so this editor writes the ISO form itself. With date only set, the
    // time of day is not shown, but TPayDateEdit carries it over when the day changes.
    kit::DbDateEdit* date = new TPayDateEdit(src, QStringLiteral("Date_Pay"), panel);
    date->setDateOnly(true);
    auto* active = new kit::DbCheckBox(src, QStringLiteral("Active"), panel);
    auto* committed = new kit::DbCheckBox(src, QStringLiteral("Commited"), panel);
    auto* comments = new kit::DbMemo(src, QStringLiteral("Comments"), panel);
    comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    // Positions are fixed: each label stands 18 above its editor. The three editors in the middle
    // row are 164 wide with gaps of 16, so they start at 16, 196 and 376.
    form.NewLabel(QStringLiteral("labPayName"), "TNS_PAY_NAME", 16, 8);
    form.Place(name, QStringLiteral("editPayName"), 16, 26, 704);
    form.NewLabel(QStringLiteral("labPayFIO"), "TNS_WHOM", 16, 62);
    form.Place(whom, QStringLiteral("editPayPerson"), 16, 80, 704);
    form.NewLabel(QStringLiteral("labPaySumma"), "TNS_PAY_VALUE", 16, 116);
    form.Place(value, QStringLiteral("editPaySumma"), 16, 134, 164);
    form.NewLabel(QStringLiteral("labPayCurrency"), "TNS_CURRENCY", 196, 116);
    form.Place(currency, QStringLiteral("editPayCur"), 196, 134, 164);
    form.NewLabel(QStringLiteral("labPayDate"), "TNS_DATE", 376, 116);
    form.Place(date, QStringLiteral("editPayDate"), 376, 134, 164);
    form.Place(active, QStringLiteral("editPayActive"), 16, 180, 164);
    form.Place(committed, QStringLiteral("editPayCommited"), 196, 180, 164);
    form.NewLabel(QStringLiteral("labPayComments"), "TNS_COMMENTS", 16, 214);
    form.Place(comments, QStringLiteral("editPayComments"), 16, 232, 704, 52);
    // Room for the widest and lowest editors: 16 + 704 + 16 gives 736, and 232 + 52 + 12 gives
    // 296. Moving or enlarging an editor means changing this too.
    panel->setMinimumSize(736, 296);

    setFirstEditor(name);
    // The first list names the editors from top to bottom and left to right; a new editor has to
    // be added here as well as placed.
    form.FinishPanel({name, whom, value, currency, date, active, committed, comments}, {whom, comments});
}

// Fills the fields of a row just being added; it relies on the record already accepting values.
// Value_Pay and the flags are not set here.
void TPayTab::NewRowDefaults()
{
    // With no person chosen IPerson is left alone, and the user picks one in the panel.
    if (m_person.isValid())
        record()->fieldByName(QStringLiteral("IPerson"))->setValue(m_person);
    record()->fieldByName(QStringLiteral("Name_Pay"))->setValue(TranslateKey(QStringLiteral("TNS_PAY_NEW")));
    actions().SetDefaultCurrency(QStringLiteral("ICurrency"));
    // Now, in the form of every date column (the column holds text).
    record()
        ->fieldByName(QStringLiteral("Date_Pay"))
        ->setValue(kit::format::dateTimeToIso(QDateTime::currentDateTime()));
}
