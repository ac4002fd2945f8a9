#pragma once
// The profit tab: for every object and material, what it was bought and
// handed over for, and the profit in each currency, summed in the footer.

#include "jobs/GridTab.h"

class TProfitTab : public TGridTab {
    Q_OBJECT
public:
    TProfitTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

    void Translate() override;
};
