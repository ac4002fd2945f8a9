/*
 * Supplies the names, translation keys and positions that turn the shared category report into the
 * works report. The base class keeps a reference to this table, which is why it has static
 * storage.
 */
#include "reports/JobRpt.h"

TJobReport* JobReport = nullptr;

namespace {
const CategoryReportLayout kWorks = {"JobReport",
                                     "ADODataSet1",
                                     "select  *  from PivotView where Category = \"Work payments\";",
                                     "TNS_CATEGORY_WORK_PAMENTS",
                                     "TNS_WORK_REPORT",
                                     12.3,
                                     "labWork",
                                     "TNS_WORK_NAME",
                                     "TNS_PIVOTREPORT_TAXUNIT",
                                     "QRSubDetail1",
                                     84.9,
                                     3.4,
                                     0.5,
                                     "labTotalWork",
                                     128.7,
                                     "labSum1",
                                     "Works"};
} // namespace

// The base is constructed first, so rows() already returns its data set; ADODataSet1 is a second
// name for that one, not another data set.
TJobReport::TJobReport(QObject* parent)
    : TCategoryReport(kWorks, parent)
    , ADODataSet1(rows())
{ }
