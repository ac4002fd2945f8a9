// The object tree of the job window: the objects' paths, the tree's buttons
// and rights (deleting an object is JobFrmObjectDelete.cpp).

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/msDBTreeView.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/ui/Abort.h>
#include <kit/ui/DialogService.h>

#include <QHash>

namespace {

constexpr int MaxTitleLength = 100;
constexpr int MaxPathLength = 255;

// The path of a child from its parent's: a child of a top-level node has
// its own title as path.
QString childPath(const TmsTreeNode* parent, const QString& parentPath, const QString& title)
{
    return parent->Parent() ? parentPath + QLatin1Char('/') + title : title;
}

// Every node of the subtrees with its path, parents before children.
QList<std::pair<TmsTreeNode*, QString>> pathsBelow(const QList<TmsTreeNode*>& roots)
{
    QList<std::pair<TmsTreeNode*, QString>> out;
    std::vector<std::pair<TmsTreeNode*, QString>> stack;
    for (int i = int(roots.size()) - 1; i >= 0; --i)
        stack.emplace_back(roots[i], TJobForm::ObjectPath(roots[i]));
    while (!stack.empty()) {
        auto [n, path] = std::move(stack.back());
        stack.pop_back();
        for (int i = n->Count() - 1; i >= 0; --i)
            stack.emplace_back(n->Item(i), childPath(n, path, n->Item(i)->Text()));
        out.append({n, std::move(path)});
    }
    return out;
}

// A savepoint nests inside a transaction that may already run.
class PathTransaction {
public:
    explicit PathTransaction(kit::Connection* c)
        : m_c(c)
    {
        m_c->exec(QStringLiteral("savepoint ObjectPaths;"));
    }
    void commit()
    {
        m_c->exec(QStringLiteral("release ObjectPaths;"));
        m_done = true;
    }
    ~PathTransaction()
    {
        if (m_done)
            return;
        try {
            m_c->exec(QStringLiteral("rollback to ObjectPaths;"));
            m_c->exec(QStringLiteral("release ObjectPaths;"));
        } catch (...) { }
    }

private:
    kit::Connection* m_c;
    bool m_done = false;
};

} // namespace

QString TJobForm::ObjectPath(const TmsTreeNode* node)
{
    QStringList titles;
    for (const TmsTreeNode* n = node; n && n->Parent(); n = n->Parent())
        titles.prepend(n->Text());
    return titles.join(QLatin1Char('/'));
}

int TJobForm::SelectedObjectId() const
{
    if (!dsObjectTree->isActive() || dsObjectTree->isEmpty() || !ComplectTree->Selected())
        return 0;
    return int(dsObjectTree->fieldByName(QStringLiteral("ID"))->asInteger());
}

// --- rights --------------------------------------------------------------------------------------------

void TJobForm::TreeCheckAccess(QObject* sender, const QString& letter, bool& allow)
{
    // An edit of an object's row is judged when it is posted: expanding and
    // collapsing a folder never asks, a new title or parent does.
    if (letter == QLatin1String("E")) {
        allow = true;
        return;
    }
    CheckAccess(sender, letter, allow);
}

void TJobForm::dsObjectTreeBeforeEdit()
{
    m_treeBefore = {};
    if (dsObjectTree->isEmpty())
        return;
    m_treeBefore.id = int(dsObjectTree->fieldByName(QStringLiteral("ID"))->asInteger());
    m_treeBefore.title = dsObjectTree->fieldByName(QStringLiteral("Title"))->asString();
    m_treeBefore.ownerId = dsObjectTree->fieldByName(QStringLiteral("OwnerID"))->asInteger();
    m_treeBefore.state = dsObjectTree->fieldByName(QStringLiteral("State"))->asInteger();
}

void TJobForm::dsObjectTreeBeforePost()
{
    m_pathsOfSubtree = false;
    if (m_writingPaths || dsObjectTree->state() != kit::DataSetState::Edit)
        return;
    const int id = int(dsObjectTree->fieldByName(QStringLiteral("ID"))->asInteger());
    const QString title = dsObjectTree->fieldByName(QStringLiteral("Title"))->asString();
    const bool renamed = id == m_treeBefore.id && title != m_treeBefore.title;
    const bool moved = id == m_treeBefore.id &&
        dsObjectTree->fieldByName(QStringLiteral("OwnerID"))->asInteger() != m_treeBefore.ownerId;
    TmsTreeNode* node = ComplectTree->FindNode(id);
    auto* model = qobject_cast<TmsDBTreeModel*>(ComplectTree->model());
    // A refused title or move leaves the tree as it is stored.
    auto restore = [&] {
        if (!node || !model)
            return;
        if (renamed) {
            model->SetNodeText(node, m_treeBefore.title);
            model->Sort(node->Parent(), false);
        }
        if (moved) {
            TmsTreeNode* owner = ComplectTree->FindNode(int(m_treeBefore.ownerId));
            if (owner && owner != node->Parent()) {
                model->MoveNode(node, owner);
                model->Sort(owner, false);
            }
            node->Data.OwnerID = int(m_treeBefore.ownerId);
        }
    };
    if (!renamed && !moved) {
        // Without the edit right the expanded state is kept until the
        // window closes instead of being stored.
        if (!HasRight(QStringLiteral("E")))
            kit::abort();
        return;
    }
    bool allow = true;
    CheckAccess(dsObjectTree, QStringLiteral("E"), allow);
    if (!allow) {
        restore();
        kit::abort();
    }
    if (title.size() > MaxTitleLength) {
        restore();
        ShowError(TranslateFormat(QStringLiteral("TNS_OBJECT_TITLE_LONG"), {MaxTitleLength}));
        kit::abort();
    }
    if (node) {
        for (const auto& [n, path] : pathsBelow({node}))
            if (path.size() > MaxPathLength) {
                restore();
                ShowError(TranslateFormat(QStringLiteral("TNS_OBJECT_PATH_LONG"), {MaxPathLength}));
                kit::abort();
            }
    }
    m_pathsOfSubtree = true;
}

void TJobForm::dsObjectTreeAfterPost()
{
    if (m_writingPaths)
        return;
    const bool subtree = m_pathsOfSubtree;
    m_pathsOfSubtree = false;
    // The node of the posted row; a node being added has none yet: its path
    // is written when its title is stored.
    TmsTreeNode* node = dsObjectTree->isEmpty()
        ? nullptr
        : ComplectTree->FindNode(int(dsObjectTree->fieldByName(QStringLiteral("ID"))->asInteger()));
    if (node) {
        if (subtree)
            WritePaths({node});
        else
            WritePaths({node}, false);
    }
    FormActivate();
}

void TJobForm::RebuildObjectPaths()
{
    QList<TmsTreeNode*> roots;
    for (int i = 0; i < ComplectTree->TopCount(); ++i)
        roots << ComplectTree->TopItem(i);
    WritePaths(roots);
}

void TJobForm::WritePaths(const QList<TmsTreeNode*>& roots, bool descendants)
{
    if (!dsObjectTree->isActive() || roots.isEmpty())
        return;
    QList<std::pair<TmsTreeNode*, QString>> paths;
    if (descendants)
        paths = pathsBelow(roots);
    else
        for (TmsTreeNode* n : roots)
            paths.append({n, ObjectPath(n)});

    // The rows by ID, and the paths they hold.
    kit::Field* idField = dsObjectTree->fieldByName(QStringLiteral("ID"));
    kit::Field* pathField = dsObjectTree->fieldByName(QStringLiteral("Path"));
    const int rows = dsObjectTree->recordCount();
    QHash<int, int> rowOf;
    rowOf.reserve(rows);
    for (int r = 0; r < rows; ++r)
        rowOf.insert(dsObjectTree->valueAt(r, idField->index()).toInt(), r);
    QList<std::pair<int, QString>> changes;
    for (const auto& [n, path] : paths) {
        const auto it = rowOf.constFind(n->Data.ID);
        if (it == rowOf.constEnd())
            continue;
        if (dsObjectTree->valueAt(*it, pathField->index()).toString() != path ||
            dsObjectTree->valueAt(*it, pathField->index()).isNull())
            changes.append({*it, path});
    }
    if (changes.isEmpty())
        return;

    // Through the object data set, so that what it holds stays what is
    // stored (the reports read the current object's path from it); the
    // controls stay quiet while it walks.
    const int back = dsObjectTree->recNo();
    dsObjectTree->disableControls();
    m_writingPaths = true;
    try {
        PathTransaction transaction(dsObjectTree->connection());
        for (const auto& [row, path] : changes) {
            dsObjectTree->setRecNo(row + 1);
            dsObjectTree->edit();
            pathField->setValue(path);
            dsObjectTree->post();
        }
        transaction.commit();
    } catch (...) {
        if (dsObjectTree->isEditing())
            dsObjectTree->cancel();
        m_writingPaths = false;
        // What the rolled-back rows hold is read again.
        if (back > 0)
            dsObjectTree->setRecNo(back);
        dsObjectTree->enableControls();
        throw;
    }
    m_writingPaths = false;
    if (back > 0)
        dsObjectTree->setRecNo(back);
    dsObjectTree->enableControls();
}

// --- the tree's buttons --------------------------------------------------------------------------------

void TJobForm::ComplectTreeBeforeAddNode(QObject*, int, bool& Confirm)
{
    Confirm = true;
}

void TJobForm::AddNodeExecute()
{
    ComplectTree->AddNode(0);
}

void TJobForm::DelNodeExecute()
{
    ComplectTree->DeleteNode();
}

void TJobForm::DelNodeUpdate()
{
    DelNode->setEnabled(ComplectTree->NodeCount() > 1);
}

void TJobForm::btnCloseTreePanelClick()
{
    SetComplectVisible(false);
}
