#pragma once
// The balance tab: for every material, what was supplied, what was handed
// over and what is left.

#include "jobs/GridTab.h"

class TMaterialBalanceTab : public TGridTab {
    Q_OBJECT
public:
    TMaterialBalanceTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);
};
