#pragma once
// The materials given out to the current object (or all objects), with
// totals per currency.

#include "kit/report/Report.h"

namespace kit {
class DataSet;
class ReportPreview;
} // namespace kit

class TMaterialReport : public kit::Report {
    Q_OBJECT
public:
    explicit TMaterialReport(QObject* parent = nullptr);

    // What the PrintMat command runs: the title, then the preview.
    kit::ReportPreview* Preview(QWidget* parent = nullptr);

    kit::DataSet* ADODataSet2 = nullptr;

    void QuickRepBeforePrint(kit::Report& sender, bool& PrintReport);
    void labSum3DollPrint(kit::ReportLabel& sender, QString& Value);
    void labSum3EuroPrint(kit::ReportLabel& sender, QString& Value);
    void labSum3UEPrint(kit::ReportLabel& sender, QString& Value);

private:
    void build();
};

extern TMaterialReport* MaterialReport;
