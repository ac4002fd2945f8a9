// The profit and balance tabs: read-only views over every object and
// material, whatever object is selected. The frame makes their grids (the
// profit grid's columns, heads and footer too); the column widths and the
// balance grid's columns are set here.

#include "jobs/JobFrm.h"

#include "framework/ZundDBGrid.h"

#include <kit/grid/GridColumn.h>

void TJobForm::CreateMatPivotColumns()
{
    const std::pair<const char*, int> profit[] = {
        {"Title", 180},    {"Mat", 220},    {"Unit", 70},     {"SupplyPrice", 120},  {"RasMatPrice", 80},
        {"Navar", 80},     {"Amount", 90},  {"Profit", 80},   {"Name_Currency", 70}, {"SummaDoll", 80},
        {"SummaEuro", 80}, {"SummaUE", 80}, {"Commited", 100}};
    for (const auto& [f, w] : profit)
        if (kit::GridColumn* c = GridPivotRasMat->columnByField(QLatin1String(f)))
            c->setWidth(w);

    const std::pair<const char*, int> balance[] = {
        {"Name_Material", 220}, {"Mark_Material", 140}, {"Unit", 70}, {"In", 90}, {"Out", 120}, {"Rest", 90}};
    for (const auto& [f, w] : balance)
        GridMatRest->addColumn(QLatin1String(f), QString(), w);
}
