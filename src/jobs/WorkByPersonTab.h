#pragma once
// The work-done sub-tab of the personnel tab: who did which work, at what
// rate, how much and for what sum; rows of every object, one edited at a
// time, duplicated and the sum calculated. A new row takes the person the
// people list stands on and the work the works list stands on.

#include "jobs/RecordTab.h"

class QAction;
class TPeopleList;

namespace kit {
class DbEdit;
} // namespace kit

class TWorkByPersonTab : public TRecordTab {
    Q_OBJECT
public:
    TWorkByPersonTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent);

    QStringList storedProperties() const override;
    void Translate() override;
    void IdleUpdate() override;

protected:
    void NewRowDefaults() override;

private:
    void BuildPanel(QWidget* panel, kit::DataSource* persons);

    QVariant m_person; // the one the people list stands on
    kit::DbEdit* m_sum = nullptr;
    QAction* m_countSum = nullptr;
};
