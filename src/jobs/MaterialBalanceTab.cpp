/*
 * Sets up the grid of amounts in, out and left by material, all in the constructor: names go to
 * TGridTab first, then columns with widths, then label keys.
 */
#include "jobs/MaterialBalanceTab.h"

#include "framework/ZundDBGrid.h"
#include "jobs/RecordTab.h"

TMaterialBalanceTab::TMaterialBalanceTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : TGridTab(frame, sheet, {"PanelMatRest", "", "GridMatRest", "dsMatRest", "srcMatRest"}, "PivotMaterial",
               parent)
{
    AddGridColumns(grid(), "Name_Material:220 Mark_Material:140 Unit:70 In:90 Out:120 Rest:90");
    setFieldLabels("Name_Material=TNS_MATERIAL_NAME;Mark_Material=TNS_MATERIAL_MARK;Unit=TNS_UNIT;"
                   "In=TNS_SUPPLY;Out=TNS_ACCOUNT;Rest=TNS_REST;");
}
