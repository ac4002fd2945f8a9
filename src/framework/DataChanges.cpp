/*
 * Passes news of changes and save requests between windows through one shared object.
 */
#include "framework/DataChanges.h"

TDataChanges* TDataChanges::instance()
{
    static TDataChanges changes;
    return &changes;
}

void TDataChanges::MaterialsChanged()
{
    Q_EMIT materialsChanged();
}

bool TDataChanges::SaveTypedRows()
{
    // Stays true when no window listens. Listeners need a direct connection, as ok is read right
    // after the signal.
    bool ok = true;
    Q_EMIT typedRowsWanted(ok);
    return ok;
}
