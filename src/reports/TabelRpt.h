#pragma once
// A blank monthly timesheet to fill in by hand: a name column, the days 1
// to 31 and a total column, and a fixed number of empty ruled lines.

#include "kit/report/Report.h"

namespace kit {
class Query;
class ReportPreview;
} // namespace kit

class TTabelReport : public kit::Report {
    Q_OBJECT
public:
    explicit TTabelReport(QObject* parent = nullptr);

    // What the PrintTabel command runs: the title, then the preview.
    kit::ReportPreview* Preview(QWidget* parent = nullptr);

    // Nine rows per currency row: one empty line each.
    kit::Query* ADOQuery1 = nullptr;

    void QuickRepBeforePrint(kit::Report& sender, bool& PrintReport);

    // Where the 32 column rules stand, from the band's left edge.
    static double RuleX(int k) { return 21.2 + k * 5.08; }

private:
    void build();
};

extern TTabelReport* TabelReport;
