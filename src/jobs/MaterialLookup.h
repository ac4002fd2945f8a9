#pragma once
// The supply's material editor: a lookup over the material list that takes
// a typed name. It refuses, as the kit refuses any over-long text, a typed
// name that no material could hold: nothing is written and the record stays
// in edit with the text typed.

#include <kit/grid/DbLookupCombo.h>

namespace kit {
class DataSet;
} // namespace kit

// The lists of materials show "Mat": the name ('' when null), then " ,"
// and the mark when there is one. Adds that field to the list.
void AddMaterialText(kit::DataSet* list);

class TMaterialLookup : public kit::DbLookupCombo {
public:
    TMaterialLookup(kit::DataSource* source, const QString& fieldName, QWidget* parent);

protected:
    void writeField(kit::Field* f) override;

private:
    int nameSize() const;
};
