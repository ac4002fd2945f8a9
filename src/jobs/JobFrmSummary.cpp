// The summary tab: every active money movement of every object in the base
// form's grid, with the sums of the three currency columns in its footer.

#include "jobs/JobFrm.h"

#include "framework/BaseGrid.h"

#include <kit/grid/GridColumn.h>
#include <kit/grid/GridFooter.h>

namespace {
const QColor MoneyGreen(192, 220, 192);
}

void TJobForm::CreateSummaryTab()
{
    const std::pair<const char*, int> columns[] = {
        {"Title", 170},    {"InOut", 80},     {"Target", 90},  {"Category", 120}, {"Name", 200},
        {"FIO", 150},      {"What", 50},      {"Amount", 70},  {"Cost", 80},      {"Name_Currency", 70},
        {"SummaDoll", 85}, {"SummaEuro", 85}, {"SummaUE", 85}, {"Commited", 40}};
    for (const auto& [field, width] : columns)
        gridPasport->addColumn(QLatin1String(field), QString(), width);
    for (const char* sum : {"SummaDoll", "SummaEuro", "SummaUE"})
        gridPasport->columnByField(QLatin1String(sum))->setFooterKind(kit::FooterKind::Sum);
    gridPasport->setFooterVisible(true);
    QPalette pal = gridPasport->footer()->palette();
    pal.setColor(QPalette::Button, MoneyGreen);
    pal.setColor(QPalette::ButtonText, Qt::black);
    gridPasport->footer()->setPalette(pal);
}
