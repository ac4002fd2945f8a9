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
#include <kit/ui/NarrowPanel.h>

#include <QDateTime>
#include <QLabel>
#include <QScrollArea>

namespace {

TRecordTab::Names names()
{
    TRecordTab::Names n;
    n.box = QStringLiteral("ScrollBoxPersonalPay");
    n.gridPanel = QStringLiteral("Panel7");
    n.form = QStringLiteral("ScrollBoxPersonalPayForm");
    n.grid = QStringLiteral("gridPersonPay");
    n.view = QStringLiteral("dsPayView");
    n.viewSource = QStringLiteral("srcPayView");
    n.record = QStringLiteral("dsPay");
    n.recordSource = QStringLiteral("srcPay");
    return n;
}

TRecordTab::Table table()
{
    return {QStringLiteral("select * from PayView where") + QLatin1Char('\r') + QStringLiteral("1=1") +
                QLatin1Char('\r') + QLatin1Char(';'),
            QStringLiteral("select * from Pays where ID_Pay = :ID_Pay;"), QStringLiteral("Pays"),
            QStringLiteral("ID_Pay")};
}

} // namespace

TPayTab::TPayTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent)
    : TRecordTab(frame, sheet, names(), table(), parent)
{
    grid()->setFilterRowVisible(true);
    setFieldLabels({{QStringLiteral("FIO"), QStringLiteral("TNS_WHOM")},
                    {QStringLiteral("Name_PersonStatus"), QStringLiteral("TNS_STATUS")},
                    {QStringLiteral("Name_Pay"), QStringLiteral("TNS_PAY_NAME")},
                    {QStringLiteral("Value_Pay"), QStringLiteral("TNS_PAY_VALUE")},
                    {QStringLiteral("Name_Currency"), QStringLiteral("TNS_CURRENCY")},
                    {QStringLiteral("Date_Pay"), QStringLiteral("TNS_DATE")},
                    {QStringLiteral("Comments"), QStringLiteral("TNS_COMMENTS")},
                    {QStringLiteral("Active"), QStringLiteral("TNS_ACTIVE")},
                    {QStringLiteral("Commited"), QStringLiteral("TNS_COMMITED")}});
    BuildPanel(recordPanel(), people);
    setFirstEditor(m_name);
    connect(&people, &TPeopleList::personChosen, this, [this](const QVariant& p) { m_person = p; });
    connect(&people, &TPeopleList::filterAsked, this,
            [this](const QString& value) { TogglePersonFilter(grid(), value); });
    // The panel closes up on a narrow window; attached after the long
    // editors' follower, so that it runs first on every resize.
    new kit::NarrowPanel(recordArea());
}

QStringList TPayTab::storedProperties() const
{
    // The frame's list names them by their whole path through the personnel tab.
    return {};
}

void TPayTab::BuildPanel(QWidget* panel, TPeopleList& people)
{
    const std::pair<const char*, int> columns[] = {
        {"FIO", 160},          {"Name_PersonStatus", 90}, {"Name_Pay", 200}, {"Value_Pay", 80},
        {"Name_Currency", 60}, {"Date_Pay", 120},         {"Comments", 200}, {"Active", 30},
        {"Commited", 30}};
    for (const auto& [f, w] : columns)
        grid()->addColumn(QLatin1String(f), QString(), w);

    kit::DataSource* src = recordSource();
    const int x[] = {16, 196, 376, 556};
    const int editorWidth = 164;
    auto row = [](int r) { return 8 + r * 54; };
    NewLabel(QStringLiteral("labPayName"), "TNS_PAY_NAME", x[0], row(0));
    m_name = new kit::DbEdit(src, QStringLiteral("Name_Pay"), panel);
    Place(m_name, QStringLiteral("editPayName"), x[0], row(0) + 18, 704);

    NewLabel(QStringLiteral("labPayFIO"), "TNS_WHOM", x[0], row(1));
    m_whom = new kit::DbLookupCombo(src, QStringLiteral("IPerson"), panel);
    m_whom->setLookup(people.personSource(), QStringLiteral("ID_Person"), QStringLiteral("FIO"));
    Place(m_whom, QStringLiteral("editPayPerson"), x[0], row(1) + 18, 704);

    NewLabel(QStringLiteral("labPaySumma"), "TNS_PAY_VALUE", x[0], row(2));
    m_value = new kit::DbEdit(src, QStringLiteral("Value_Pay"), panel);
    Place(m_value, QStringLiteral("editPaySumma"), x[0], row(2) + 18, editorWidth);
    NewLabel(QStringLiteral("labPayCurrency"), "TNS_CURRENCY", x[1], row(2));
    m_currency = new kit::DbLookupCombo(src, QStringLiteral("ICurrency"), panel);
    m_currency->setLookup(frame().CurrencySource(), QStringLiteral("ID_Currency"),
                          QStringLiteral("Name_Currency"));
    Place(m_currency, QStringLiteral("editPayCur"), x[1], row(2) + 18, editorWidth);
    NewLabel(QStringLiteral("labPayDate"), "TNS_DATE", x[2], row(2));
    m_date = new TPayDateEdit(src, QStringLiteral("Date_Pay"), panel);
    m_date->setDateOnly(true);
    Place(m_date, QStringLiteral("editPayDate"), x[2], row(2) + 18, editorWidth);

    m_active = new kit::DbCheckBox(src, QStringLiteral("Active"), panel);
    Place(m_active, QStringLiteral("editPayActive"), x[0], row(3) + 10, editorWidth);
    m_committed = new kit::DbCheckBox(src, QStringLiteral("Commited"), panel);
    Place(m_committed, QStringLiteral("editPayCommited"), x[1], row(3) + 10, editorWidth);

    NewLabel(QStringLiteral("labPayComments"), "TNS_COMMENTS", x[0], row(4) - 10);
    m_comments = new kit::DbMemo(src, QStringLiteral("Comments"), panel);
    m_comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(m_comments, QStringLiteral("editPayComments"), x[0], row(4) + 8, 704, 52);
    panel->setMinimumSize(x[3] + editorWidth + 16, row(4) + 8 + 52 + 12);

    const QList<QWidget*> order = {m_name, m_whom,   m_value,     m_currency,
                                   m_date, m_active, m_committed, m_comments};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    FollowPanelWidth(recordArea(), {m_whom, m_comments});
}

void TPayTab::NewRowDefaults()
{
    if (m_person.isValid())
        record()->fieldByName(QStringLiteral("IPerson"))->setValue(m_person);
    record()->fieldByName(QStringLiteral("Name_Pay"))->setValue(TranslateKey(QStringLiteral("TNS_PAY_NEW")));
    TakeDefaultCurrency("ICurrency");
    // Now, in the form of every date column (the column holds text).
    record()
        ->fieldByName(QStringLiteral("Date_Pay"))
        ->setValue(kit::format::dateTimeToIso(QDateTime::currentDateTime()));
}
