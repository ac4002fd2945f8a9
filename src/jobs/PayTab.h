#pragma once
// The pay sub-tab of the personnel tab: payments to people, one edited at
// a time; a new pay goes to the person the people list stands on.

#include "jobs/RecordTab.h"

class TPeopleList;

namespace kit {
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
} // namespace kit

class TPayTab : public TRecordTab {
    Q_OBJECT
public:
    TPayTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent);

    QStringList storedProperties() const override;

protected:
    void NewRowDefaults() override;

private:
    void BuildPanel(QWidget* panel, TPeopleList& people);

    QVariant m_person; // the people list's
    kit::DbEdit* m_name = nullptr;
    kit::DbLookupCombo* m_whom = nullptr;
    kit::DbEdit* m_value = nullptr;
    kit::DbLookupCombo* m_currency = nullptr;
    kit::DbDateEdit* m_date = nullptr;
    kit::DbCheckBox* m_active = nullptr;
    kit::DbCheckBox* m_committed = nullptr;
    kit::DbMemo* m_comments = nullptr;
};
