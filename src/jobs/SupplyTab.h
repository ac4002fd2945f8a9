#pragma once
// The supply tab: every supply of materials (they belong to no object), one
// edited at a time, duplicated, issued to an object, deleted with the
// consumption drawn on it, its sum calculated; a material typed into a
// supply is created, and the material and state editors open the reference
// window on their row.

#include "jobs/RecordTab.h"

class TMaterialLookup;

namespace kit {
class DbLookupCombo;
} // namespace kit

class TSupplyTab : public TRecordTab {
    Q_OBJECT
public:
    TSupplyTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

protected:
    void NewRowDefaults() override;
    void BeforeDelete() override;
    // A supply left without a material goes.
    void RecordLeft() override;

private:
    void BuildPanel(QWidget* panel);
    void MaterialLeft();
    // The supply's material as stored (null for a new supply).
    QVariant storedMaterial() const;
    // The reference window on its page at the record's key field.
    void ShowReference(int page, const QString& keyField);

    TMaterialLookup* m_material = nullptr;
};
