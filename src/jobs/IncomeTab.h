#pragma once
// The income tab: the money received for the current object (or for every
// object), how much, in which currency, when and from whom, one income
// edited at a time.

#include "jobs/RecordTab.h"

class TIncomeTab : public TRecordTab {
    Q_OBJECT
public:
    TIncomeTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

protected:
    void NewRowDefaults() override;

private:
    void BuildPanel(QWidget* panel);
};
