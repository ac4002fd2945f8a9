#pragma once
// The profit tab: for every object and material, what it was bought and
// handed over for, and the profit in a column per currency, summed in the
// footer.

#include "jobs/GridTab.h"
#include "jobs/MoneyColumns.h"

class TProfitTab : public TGridTab {
    Q_OBJECT
public:
    TProfitTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

    // Shown, the tab reads the currencies first, for a column of each one
    // added meanwhile.
    void Activate(bool shown) override;
    void Translate() override;

private:
    TMoneyColumns m_money;
};
