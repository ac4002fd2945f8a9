#pragma once
// The pay sub-tab of the personnel tab: payments to people, one edited at
// a time; a new pay goes to the person the people list stands on.

#include "jobs/RecordTab.h"

class TPeopleList;

class TPayTab : public TRecordTab {
    Q_OBJECT
public:
    TPayTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent);

    QStringList storedProperties() const override;

protected:
    void NewRowDefaults() override;

private:
    void BuildPanel(QWidget* panel, kit::DataSource* persons);

    QVariant m_person; // the one the people list stands on
};
