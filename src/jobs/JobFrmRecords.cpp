// What the record tabs of the job window share beyond the record table:
// copying selected rows to another object, the painting of the grids'
// cells, the grids' Insert and Delete keys and the actions' states.

#include "jobs/JobFrm.h"

#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QKeyEvent>

void TJobForm::BindGrids() { }

// --- keys -----------------------------------------------------------------------------------------------

// --- copying rows to an object ---------------------------------------------------------------------------

bool TJobForm::CanCopyToObject() const
{
    return !PendingCopySql.isEmpty() && SelectedObjectId() > 0;
}

void TJobForm::CopyToObject()
{
    const int target = SelectedObjectId();
    if (PendingCopySql.isEmpty() || target <= 0)
        return;
    QString sql = PendingCopySql;
    sql.replace(QStringLiteral("%d"), QString::number(target));
    // Asked here, not only by the statement: a refused one writes nothing
    // and returns quietly, which must not be reported as done.
    bool allow = true;
    CheckAccess(this, TZundADOQuery::OperationLetter(sql), allow);
    if (!allow)
        kit::abort();
    QueryField(sql, QString(), true);
    PendingCopySql.clear();
    // The tab shown reads its rows again (on the material tab, its sub-tab).
    for (kit::TabSheet* page : {FormPanel->activePage(), ShownLeafTab()}) {
        if (!page)
            continue;
        page->doHide();
        page->doShow();
        if (page == ShownLeafTab())
            break;
    }
    ShowInfo(TranslateKey(QStringLiteral("TNS_QUERY_COMPLETED")));
}

// --- action states ----------------------------------------------------------------------------------------

void TJobForm::InsertUpdate()
{
    // A row of these tabs belongs to the selected object: without one (a new
    // database's empty tree) it would be lost to every list.
    kit::DataSet* ds = InsertSource ? InsertSource->dataSet() : nullptr;
    bool needsObject = false;
    for (TRecordTab* tab : m_tabs)
        if (ds && ds == tab->record() && tab->rowsBelongToObject())
            needsObject = true;
    if (needsObject && SelectedObjectId() <= 0)
        Insert->setEnabled(false);
}
