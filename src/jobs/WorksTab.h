#pragma once
// The works tab: the works of the current object (or of every object), one
// work edited at a time, duplicated, copied to another object, deleted with
// the work done on it by people, and its sum calculated.

#include "jobs/RecordTab.h"

namespace kit {
class DbEdit;
} // namespace kit

class TWorksTab : public TRecordTab {
    Q_OBJECT
public:
    TWorksTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

    bool rowsBelongToObject() const override { return true; }

protected:
    void NewRowDefaults() override;
    void BeforePost() override;
    void BeforeDelete() override;

private:
    void BuildPanel(QWidget* panel);
    void ShowAllChanged();

    kit::DbEdit* m_name = nullptr;
};
