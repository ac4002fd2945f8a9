#pragma once
// The summary report: the works charged, the materials given out and the
// pays, with totals per currency and what is left after the pays.

#include "kit/report/Report.h"

#include <QString>

namespace kit {
class DataSet;
class ReportPreview;
} // namespace kit

class TPivotReport : public kit::Report {
    Q_OBJECT
public:
    explicit TPivotReport(QObject* parent = nullptr);

    // What the PrintSmeta command runs: the title, then the preview (not
    // shown when preparing fails; the error propagates to the caller).
    kit::ReportPreview* Preview(QWidget* parent = nullptr);

    kit::DataSet* ADODataSet1 = nullptr; // works of the object
    kit::DataSet* ADODataSet2 = nullptr; // materials given out to it
    kit::DataSet* ADODataSet3 = nullptr; // all pays

    void QuickRepBeforePrint(kit::Report& sender, bool& PrintReport);
    void labSum1DollPrint(kit::ReportLabel& sender, QString& Value);
    void labSum1EuroPrint(kit::ReportLabel& sender, QString& Value);
    void labSum1UEPrint(kit::ReportLabel& sender, QString& Value);
    void labSum2DollPrint(kit::ReportLabel& sender, QString& Value);
    void labSum2EuroPrint(kit::ReportLabel& sender, QString& Value);
    void labSum2UEPrint(kit::ReportLabel& sender, QString& Value);
    void labSum3DollPrint(kit::ReportLabel& sender, QString& Value);
    void labSum3EuroPrint(kit::ReportLabel& sender, QString& Value);
    void labSum3UEPrint(kit::ReportLabel& sender, QString& Value);
    void labSum4DollPrint(kit::ReportLabel& sender, QString& Value);
    void labSum4EuroPrint(kit::ReportLabel& sender, QString& Value);
    void labSum4UEPrint(kit::ReportLabel& sender, QString& Value);

private:
    void build();
    // S1 + S2, and S1 + S2 - S3, of one money column, to the cent.
    QString worksAndMaterials(int column) const;
    QString rest(int column) const;
};

// Created once at start by the program.
extern TPivotReport* PivotReport;
