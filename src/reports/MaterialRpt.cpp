/*
 * Supplies the fixed layout of the materials report; the base class keeps a reference to it and
 * does the work, and ADODataSet2 is another name for the base's own data set.
 */
#include "reports/MaterialRpt.h"

TMaterialReport* MaterialReport = nullptr;

namespace {
const CategoryReportLayout kMaterials = {
    "MaterialReport",
    "ADODataSet2",
    "select  *  from PivotView where Category = \"Material distribution\";",
    "TNS_CATEGORY_MATERIAL_DISTRIBUTION",
    "TNS_MATERIAL_REPORT",
    15.7,
    "labMat",
    "TNS_MATERIAL_NAME",
    "TNS_PIVOTREPORT_PRICE",
    "QRSubDetail2",
    56.1,
    3.8,
    0.7,
    "labTotal",
    118.5,
    "labSum3",
    "Materials"};
} // namespace

TMaterialReport::TMaterialReport(QObject* parent)
    : TCategoryReport(kMaterials, parent)
    , ADODataSet2(rows())
{ }
