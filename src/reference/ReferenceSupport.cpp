#include "reference/ReferenceSupport.h"

#include <kit/data/DataSet.h>
#include <kit/grid/DataGrid.h>
#include <kit/ui/Application.h>

#include <QString>
#include <QVariant>

#include <memory>

namespace {

struct RememberedRow {
    QVariant key;
    int recNo = 0;
};

} // namespace

void RememberCurrentRow(kit::DataSet* ds, const QString& keyField)
{
    // Shared by the two callbacks, and gone with them.
    auto row = std::make_shared<RememberedRow>();
    auto known = std::make_shared<bool>(false);
    ds->beforeClose = [row, known, keyField](kit::DataSet& d) {
        row->recNo = d.recNo();
        row->key = QVariant();
        if (kit::Field* f = d.findField(keyField); f && !d.isEmpty())
            row->key = f->value();
        *known = true;
    };
    ds->afterOpen = [row, known, keyField](kit::DataSet& d) {
        if (!*known || d.isEmpty())
            return;
        try {
            if (row->key.isValid() && !row->key.isNull() && d.locate(keyField, row->key))
                return;
            if (row->recNo > 0)
                d.setRecNo(qMin(row->recNo, d.recordCount()));
        } catch (...) {
            // The row is gone: the data set stays where it opened, which is
            // all the user sees; nothing typed is lost.
            kit::logException(QStringLiteral("position of %1").arg(d.objectName()));
        }
    };
}

void PostPending(kit::DataSet* ds)
{
    if (ds->isActive() && ds->isEditing())
        ds->post();
}

void ClearListFilter(kit::DataGrid* grid)
{
    if (grid && !grid->filterCondition().isEmpty())
        grid->clearFilter(true);
}

bool ShowListRow(kit::DataSet* list, kit::DataGrid* grid, kit::DataSet* record, const QString& keyField,
                 const QVariant& key)
{
    if (!list->isActive() || key.isNull() || !key.isValid())
        return false;
    // The record under the list follows it: a pending edit is saved first.
    PostPending(record);
    if (list->locate(keyField, key))
        return true;
    // The row asked for may be hidden by the list's filter.
    if (grid->filterCondition().isEmpty())
        return false;
    ClearListFilter(grid);
    return list->isActive() && list->locate(keyField, key);
}
