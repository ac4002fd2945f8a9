#pragma once
// The work-done sub-tab of the personnel tab: who did which work, at what
// rate, how much and for what sum; rows of every object, one edited at a
// time, duplicated and the sum calculated. A new row takes the person the
// people list stands on and the work the works list stands on.

#include "jobs/RecordTab.h"

class QAction;
class QLabel;
class QToolButton;
class TPeopleList;

namespace kit {
class DbCheckBox;
class DbEdit;
class DbLookupCombo;
class DbMemo;
} // namespace kit

class TWorkByPersonTab : public TRecordTab {
    Q_OBJECT
public:
    TWorkByPersonTab(TJobContext& frame, kit::TabSheet* sheet, TPeopleList& people, QObject* parent);

    QAction* duplicateAction() const override { return m_duplicate; }
    QStringList storedProperties() const override;
    void Translate() override;
    void IdleUpdate() override;

protected:
    void NewRowDefaults() override;

private:
    void BuildPanel(QWidget* panel, TPeopleList& people);
    void CountSum();

    QVariant m_person; // the people list's
    kit::DbLookupCombo* m_work = nullptr;
    kit::DbLookupCombo* m_performer = nullptr;
    kit::DbEdit* m_price = nullptr;
    kit::DbEdit* m_amount = nullptr;
    kit::DbEdit* m_unit = nullptr;
    kit::DbEdit* m_sum = nullptr;
    kit::DbEdit* m_currency = nullptr;
    kit::DbCheckBox* m_active = nullptr;
    kit::DbCheckBox* m_committed = nullptr;
    kit::DbMemo* m_comments = nullptr;
    QToolButton* m_countButton = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_countSum = nullptr;
};
