#include "jobs/ProfitTab.h"

#include "framework/ZundDBGrid.h"
#include "jobs/RecordTab.h"
#include "shared/Translation.h"

#include <kit/grid/GridColumn.h>
#include <kit/grid/GridFooter.h>

TProfitTab::TProfitTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : TGridTab(frame, sheet,
               {"ScrollBoxMatNavar", "Panel6", "GridPivotRasMat", "dsPivotRasMat", "srcPivotRasMat"},
               "PivotRasMat", parent)
{
    setFieldLabels("Title=TNS_OBJECT;Mat=TNS_MATERIAL;Unit=TNS_UNIT;SupplyPrice=TNS_SUPPLY: TNS_PRICE;"
                   "RasMatPrice=TNS_PRICE;Navar=TNS_NAVAR;Amount=TNS_AMOUNT;Profit=TNS_PROFIT;"
                   "Name_Currency=TNS_CURRENCY;SummaDoll=TNS_PROFIT|TNS_DOLL;SummaEuro=TNS_PROFIT|TNS_EURO;"
                   "SummaUE=TNS_PROFIT|TNS_UE;Commited=TNS_COMMITED;");
    AddGridColumns(grid(),
                   "Title:180 Mat:220 Unit:70 SupplyPrice:120 RasMatPrice:80 Navar:80 Amount:90 Profit:80 "
                   "Name_Currency:70 SummaDoll:80 SummaEuro:80 SummaUE:80 Commited:100");
    // The three profit sums stand under one heading; the footer sums them.
    for (const char* f : {"SummaDoll", "SummaEuro", "SummaUE"})
        grid()->columnByField(QLatin1String(f))->setFooterKind(kit::FooterKind::Sum);
    grid()->columnByField(QStringLiteral("Name_Currency"))->setFooterKind(kit::FooterKind::Text);
    grid()->setFooterVisible(true);
    QPalette pal = grid()->footer()->palette();
    pal.setColor(QPalette::Button, QColor(192, 220, 192));
    pal.setColor(QPalette::ButtonText, Qt::black);
    grid()->footer()->setPalette(pal);
}

void TProfitTab::Translate()
{
    TGridTab::Translate();
    grid()
        ->columnByField(QStringLiteral("Name_Currency"))
        ->setFooterText(TranslateKey(QStringLiteral("TNS_SUM")));
}
