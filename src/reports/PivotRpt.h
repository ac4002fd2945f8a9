#pragma once
// The summary report: the works charged, the materials given out and the
// pays, with totals per currency and what is left after the pays. For one
// object the pays, which belong to people and not to objects, give way to
// the money received for it, and the rest is what it still owes.

#include "kit/report/Report.h"
#include "reports/ReportHelpers.h"

#include <QPointer>
#include <QString>

#include <memory>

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
    kit::DataSet* ADODataSet4 = nullptr; // the money received for the object
    // For one object: its chart of money by month after the last page, one
    // page per currency with amounts (the preview's option; off at first).
    bool ChartOnLastPage = false;

    void QuickRepBeforePrint(kit::Report& sender, bool& PrintReport);

private:
    void build();
    QList<std::shared_ptr<const kit::ReportPicture>> ChartPictures(const ReportObject& object) const;
    QList<LineColumn> m_works, m_materials, m_pays, m_incomes;
    MoneyColumns m_money;
    // The preview that already has the chart option.
    QPointer<kit::ReportPreview> m_optionShownIn;
};

// Created once at start by the program.
extern TPivotReport* PivotReport;
