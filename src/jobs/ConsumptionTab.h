#pragma once
// The consumption tab: the materials handed over to the current object (or
// to every object), each row drawing on one supply, and its sum calculated.

#include "jobs/RecordTab.h"

class TZundADODataSet;

class TConsumptionTab : public TRecordTab {
    Q_OBJECT
public:
    TConsumptionTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

    bool rowsBelongToObject() const override { return true; }
    void FitEditors() override;

protected:
    void NewRowDefaults() override;
    void BeforePost() override;
    QList<kit::DataSet*> lists() const override;

private:
    void BuildPanel(QWidget* panel);
    void ShowAllChanged();

    // The supplies a row may draw on (the material editor's list).
    TZundADODataSet* m_supplies = nullptr;
    kit::DataSource* m_suppliesSource = nullptr;
};
