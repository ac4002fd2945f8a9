#pragma once
// The materials given out to the current object (or all objects), with
// totals per currency.

#include "reports/CategoryRpt.h"

class TMaterialReport : public TCategoryReport {
    Q_OBJECT
public:
    explicit TMaterialReport(QObject* parent = nullptr);

    kit::DataSet* ADODataSet2 = nullptr;
};

extern TMaterialReport* MaterialReport;
