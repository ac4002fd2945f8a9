#pragma once
// The defects tab: the problems found on the current object (or on every
// object), what caused them and the measures taken, one defect edited at a
// time.

#include "jobs/RecordTab.h"

class TDefectsTab : public TRecordTab {
    Q_OBJECT
public:
    TDefectsTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

protected:
    void NewRowDefaults() override;
};
