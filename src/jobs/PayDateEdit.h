#pragma once
// The pay's date editor. The pay's date is a text column: it is written in
// the ISO form of every date column, so pays sort and filter by date and
// read back as dates. Only a date the user changed is written; a stored
// text that is no date is shown as it stands.

#include <kit/grid/DbDateEdit.h>

class TPayDateEdit : public kit::DbDateEdit {
public:
    using kit::DbDateEdit::DbDateEdit;

protected:
    void writeField(kit::Field* f) override;
};
