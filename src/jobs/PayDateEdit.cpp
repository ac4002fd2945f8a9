#include "jobs/PayDateEdit.h"

#include <kit/data/Field.h>

#include <QDateTime>

void TPayDateEdit::writeField(kit::Field* f)
{
    const QDateTime before = f->isNull() ? QDateTime() : f->asDateTime();
    kit::DbDateEdit::writeField(f); // a text that is no date is refused here
    if (f->dataType() != kit::FieldType::String || f->isNull())
        return;
    QDateTime dt(value().date(), QTime(0, 0));
    // A new day keeps the time of day the pay was made at.
    if (before.isValid())
        dt.setTime(before.time());
    f->setValue(kit::format::dateTimeToIso(dt));
}
