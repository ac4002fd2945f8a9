#pragma once
// The works of the current object (or all objects), with
// totals per currency.

#include "kit/report/Report.h"

namespace kit {
class DataSet;
class ReportPreview;
} // namespace kit

class TJobReport : public kit::Report {
    Q_OBJECT
public:
    explicit TJobReport(QObject* parent = nullptr);

    // What the PrintJob command runs: the title, then the preview.
    kit::ReportPreview* Preview(QWidget* parent = nullptr);

    kit::DataSet* ADODataSet1 = nullptr;

    void QuickRepBeforePrint(kit::Report& sender, bool& PrintReport);
    void labSum1DollPrint(kit::ReportLabel& sender, QString& Value);
    void labSum1EuroPrint(kit::ReportLabel& sender, QString& Value);
    void labSum1UEPrint(kit::ReportLabel& sender, QString& Value);

private:
    void build();
};

extern TJobReport* JobReport;
