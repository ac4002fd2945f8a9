#pragma once
// The works tab: the works of the current object (or of every object), one
// work edited at a time, duplicated, copied to another object, deleted with
// the work done on it by people, and its sum calculated.

#include "jobs/RecordTab.h"

class QAction;
class QLabel;
class QToolButton;

namespace kit {
class DbCheckBox;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
} // namespace kit

class TWorksTab : public TRecordTab {
    Q_OBJECT
public:
    TWorksTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

    QAction* duplicateAction() const override { return m_duplicate; }
    bool rowsBelongToObject() const override { return true; }
    QStringList storedProperties() const override;
    void Translate() override;
    void IdleUpdate() override;
    void FitEditors() override;

protected:
    void NewRowDefaults() override;
    void BeforePost() override;
    void BeforeDelete() override;
    void GridLeft() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel(QWidget* panel);
    void Duplicate();
    void CountSum();
    void ShowAllChanged();
    void SelectionChanged();

    QLabel *m_nameLabel = nullptr, *m_beginLabel = nullptr, *m_endLabel = nullptr,
           *m_peopleHoursLabel = nullptr, *m_peopleLabel = nullptr, *m_priceLabel = nullptr,
           *m_unitsLabel = nullptr, *m_unitLabel = nullptr, *m_sumLabel = nullptr, *m_currencyLabel = nullptr,
           *m_commentsLabel = nullptr;
    kit::DbEdit *m_name = nullptr, *m_peopleHours = nullptr, *m_people = nullptr, *m_price = nullptr,
                *m_units = nullptr, *m_sum = nullptr;
    kit::DbDateEdit *m_begin = nullptr, *m_end = nullptr;
    kit::DbComboBox* m_unit = nullptr;
    kit::DbLookupCombo* m_currency = nullptr;
    kit::DbMemo* m_comments = nullptr;
    kit::DbCheckBox *m_active = nullptr, *m_committed = nullptr;
    QToolButton* m_countButton = nullptr;
    QAction *m_duplicate = nullptr, *m_countSum = nullptr;
};
