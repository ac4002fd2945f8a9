#pragma once
// The work-done sub-tab of the personnel tab: who did which work, at what
// rate, how much and for what sum; rows of every object, one edited at a
// time, duplicated and the sum calculated. A new row takes the person the
// people list stands on and the work the works list stands on.

#include "jobs/RecordTab.h"

class TPeopleList;

class TWorkByPersonTab : public TRecordTab {
    Q_OBJECT
public:
    TWorkByPersonTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent);

    QStringList storedProperties() const override;

protected:
    void NewRowDefaults() override;

private:
    void BuildPanel(QWidget* panel, kit::DataSource* persons);

    QVariant m_person; // the one the people list stands on
};
