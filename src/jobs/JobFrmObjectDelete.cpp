// Deleting an object from the tree: the questions, the refusal for an
// object that still has sub-objects, and the deletion of the object's rows
// and its own row together.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/msDBTreeView.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>

namespace {

// The rows of an object, the work done on its works first: they are found
// through the works.
const char* const ObjectRowStatements[] = {
    "delete from WorkPerson where IWork in (select ID_Work from [Works] where IObject = %d);",
    "delete from [Works] where IObject = %d;",
    "delete from RasMat where IObject = %d;",
    "delete from Defects where IObject = %d;",
    "delete from Incom where IObject = %d;",
};

bool askYesNo(const QString& text)
{
    return AppMessageBox(text, TranslateKey(QStringLiteral("TNS_WARNING")),
                         kit::MB_YESNO | kit::MB_ICONWARNING) == kit::IDYES;
}

} // namespace

void TJobForm::ComplectTreeBeforeDelNode(QObject*, int, bool& Confirm)
{
    Confirm = false;
    // The node the question names, its ID taken once: the selection may
    // move while a question is open.
    TmsTreeNode* node = ComplectTree->Selected();
    if (!node)
        return;
    const int id = node->Data.ID;
    if (!askYesNo(TranslateKey(QStringLiteral("TNS_MESSAGE_DELETE_KIT"))))
        return;
    // The tree was read again meanwhile: the control's node is not this one.
    if (ComplectTree->FindNode(id) != node)
        return;
    if (node->HasChildren()) {
        ShowWarning(TranslateKey(QStringLiteral("TNS_MESSAGE_DELETE_KIT_DOWN")));
        return;
    }
    const QString dependents = ObjectDependentsText(id);
    if (!dependents.isEmpty() && !askYesNo(dependents + TranslateKey(QStringLiteral("TNS_MESSAGE_CONTINUE"))))
        kit::abort();
    if (ComplectTree->FindNode(id) != node)
        return;
    DeleteObjectRows(id);
    // The row is gone already: the tree control only removes the node.
    Confirm = true;
    // The summary, the lists and a view of every object's rows still hold
    // the object's rows; the rows are deleted whatever this shows.
    kit::runGuarded([this] { FormActivate(); });
}

void TJobForm::DeleteObjectRows(int objectId)
{
    // One question of the right before anything goes.
    bool allow = true;
    CheckAccess(this, QStringLiteral("D"), allow);
    if (!allow)
        kit::abort();

    kit::Connection* c = dsObjectTree->connection();
    bool rowRemoved = false;
    dsObjectTree->disableControls();
    try {
        // All or nothing; a busy database is waited for before the first
        // row goes, and Retry runs the whole again.
        c->writeTransaction([&] {
            for (const char* sql : ObjectRowStatements)
                QueryField(FormatText(QLatin1String(sql), {objectId}), QString(), true);
            // The object's own row through the tree's data set, so that what
            // it holds stays what is stored.
            if (dsObjectTree->locate(QStringLiteral("ID"), objectId)) {
                dsObjectTree->deleteRecord();
                rowRemoved = true;
            } else {
                c->exec(QStringLiteral("delete from ObjectTree where ID = :id;"),
                        {{QStringLiteral("id"), objectId}});
            }
        });
    } catch (...) {
        // The commit itself failed: the row the data set dropped is back.
        if (rowRemoved)
            kit::runGuarded([this] {
                dsObjectTree->close();
                dsObjectTree->open();
            });
        if (dsObjectTree->isActive())
            if (TmsTreeNode* selected = ComplectTree->Selected())
                dsObjectTree->locate(QStringLiteral("ID"), selected->Data.ID);
        dsObjectTree->enableControls();
        throw;
    }
    dsObjectTree->enableControls();
}
