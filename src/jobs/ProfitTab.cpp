/*
 * Shows a read-only style summary of profit per object and material, with the money columns
 * handled by TMoneyColumns. The constructor adds the fixed columns and takes the view's query from
 * m_money, which needs the connection to build it. Activate has m_money updated before the base
 * class acts on the tab being shown, and Translate renews the labels and the footer text.
 */
#include "jobs/ProfitTab.h"
#include "framework/FormSupport.h"

#include "framework/ZundDBGrid.h"
#include "jobs/RecordTab.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/GridFooter.h>

TProfitTab::TProfitTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : TGridTab(frame, sheet,
               {"ScrollBoxMatNavar", "Panel6", "GridPivotRasMat", "dsPivotRasMat", "srcPivotRasMat"},
               "PivotRasMat", parent)
    , m_money(grid(),
              {QStringLiteral("PivotRasMat"), QStringLiteral("Profit"), QStringLiteral("Name_Currency"),
               QStringLiteral("TNS_PROFIT"), 100})
{
    setFieldLabels("Title=TNS_OBJECT;Mat=TNS_MATERIAL;Unit=TNS_UNIT;SupplyPrice=TNS_SUPPLY: TNS_PRICE;"
                   "RasMatPrice=TNS_PRICE;Navar=TNS_NAVAR;Amount=TNS_AMOUNT;Profit=TNS_PROFIT;"
                   "Name_Currency=TNS_CURRENCY;Commited=TNS_COMMITED;");
    // Each entry is a field name and a width; the order here is the order of the columns.
    AddGridColumns(grid(),
                   "Title:180 Mat:220 Unit:70 SupplyPrice:120 RasMatPrice:80 Navar:80 Amount:90 Profit:80 "
                   "Name_Currency:70");
    // The profit sums stand under one heading; the footer sums them.
    setSource(m_money.Read(connection()));
    AddGridColumns(grid(), "Commited:100");
    // The money labels are applied again after each opening of the view.
    connect(view(), &kit::DataSet::opened, this, [this] { m_money.ApplyLabels(view()); });
    grid()->columnByField(QStringLiteral("Name_Currency"))->setFooterKind(kit::FooterKind::Text);
    grid()->setFooterVisible(true);
    QPalette pal = grid()->footer()->palette();
    pal.setColor(QPalette::Button, MoneyGreen);
    pal.setColor(QPalette::ButtonText, Qt::black);
    grid()->footer()->setPalette(pal);
}

void TProfitTab::Activate(bool shown)
{
    // This must come before the base call, so that the view is shown with the currencies as they
    // are now. Hiding the tab skips it.
    if (shown)
        m_money.Update(connection(), view());
    TGridTab::Activate(shown);
}

void TProfitTab::Translate()
{
    TGridTab::Translate();
    m_money.Translate(connection(), view());
    // The footer cell under Name_Currency was made a text cell in the constructor, so it shows
    // this word beside the sums.
    grid()
        ->columnByField(QStringLiteral("Name_Currency"))
        ->setFooterText(TranslateKey(QStringLiteral("TNS_SUM")));
}
