#pragma once
// The works of the current object (or all objects), with totals per currency.

#include "reports/CategoryRpt.h"

class TJobReport : public TCategoryReport {
    Q_OBJECT
public:
    explicit TJobReport(QObject* parent = nullptr);

    kit::DataSet* ADODataSet1 = nullptr;
};

extern TJobReport* JobReport;
