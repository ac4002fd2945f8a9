// The object tree's rules: the objects' paths, the tree's rights and
// deleting an object with its rows.

#include "jobs/ObjectTreeRules.h"

#include "access/ZundADODataSet.h"
#include "framework/msDBTreeView.h"
#include "jobs/RecordTab.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>

#include <QHash>
#include <QPointer>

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
        stack.emplace_back(roots[i], TObjectTreeRules::ObjectPath(roots[i]));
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
        } catch (...) {
            // Only on the way out of a failed write, whose error rises and
            // is shown; the savepoint goes with the transaction then.
        }
    }

private:
    kit::Connection* m_c;
    bool m_done = false;
};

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

TObjectTreeRules::TObjectTreeRules(QObject* parent, TZundADODataSet* objects, TmsDBTreeView* tree,
                                   TJobContext& context, std::function<void()> refresh)
    : QObject(parent)
    , m_objects(objects)
    , m_tree(tree)
    , m_context(context)
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("ObjectTreeRules"));
    m_objects->beforeEdit = kit::bound(this, [this](kit::DataSet&) { BeforeEdit(); });
    m_objects->beforePost = kit::bound(this, [this](kit::DataSet&) { BeforePost(); });
    m_objects->afterPost = kit::bound(this, [this](kit::DataSet&) { AfterPost(); });
    // A new object needs no question.
    m_tree->OnBeforeAddNode = [](QObject*, int, bool& confirm) { confirm = true; };
    m_tree->OnBeforeDelNode =
        kit::bound(this, [this](QObject*, int, bool& confirm) { BeforeDelete(confirm); });
}

void TObjectTreeRules::BindRights()
{
    // The tree may still ask while the window is taken down: nothing is
    // allowed once the rules have gone.
    m_objects->OnCheckAccess = [rules = QPointer<TObjectTreeRules>(this)](QObject* s, const QString& l,
                                                                          bool& allow) {
        if (rules)
            rules->CheckAccess(s, l, allow);
        else
            allow = false;
    };
}

QString TObjectTreeRules::ObjectPath(const TmsTreeNode* node)
{
    QStringList titles;
    for (const TmsTreeNode* n = node; n && n->Parent(); n = n->Parent())
        titles.prepend(n->Text());
    return titles.join(QLatin1Char('/'));
}

// --- rights --------------------------------------------------------------------------------------------

void TObjectTreeRules::CheckAccess(QObject* sender, const QString& letter, bool& allow)
{
    // An edit of an object's row is judged when it is posted: expanding and
    // collapsing a folder never asks, a new title or parent does.
    if (letter == QLatin1String("E")) {
        allow = true;
        return;
    }
    m_context.CheckRight(sender, letter, allow);
}

void TObjectTreeRules::BeforeEdit()
{
    m_rowBefore = {};
    if (m_objects->isEmpty())
        return;
    m_rowBefore.id = int(m_objects->fieldByName(QStringLiteral("ID"))->asInteger());
    m_rowBefore.title = m_objects->fieldByName(QStringLiteral("Title"))->asString();
    m_rowBefore.ownerId = m_objects->fieldByName(QStringLiteral("OwnerID"))->asInteger();
    m_rowBefore.state = m_objects->fieldByName(QStringLiteral("State"))->asInteger();
}

void TObjectTreeRules::BeforePost()
{
    m_pathsOfSubtree = false;
    if (m_writingPaths || m_objects->state() != kit::DataSetState::Edit)
        return;
    const int id = int(m_objects->fieldByName(QStringLiteral("ID"))->asInteger());
    const QString title = m_objects->fieldByName(QStringLiteral("Title"))->asString();
    const bool renamed = id == m_rowBefore.id && title != m_rowBefore.title;
    const bool moved = id == m_rowBefore.id &&
        m_objects->fieldByName(QStringLiteral("OwnerID"))->asInteger() != m_rowBefore.ownerId;
    TmsTreeNode* node = m_tree->FindNode(id);
    auto* model = qobject_cast<TmsDBTreeModel*>(m_tree->model());
    // A refused title or move leaves the tree as it is stored.
    auto restore = [&] {
        if (!node || !model)
            return;
        if (renamed) {
            model->SetNodeText(node, m_rowBefore.title);
            model->Sort(node->Parent(), false);
        }
        if (moved) {
            TmsTreeNode* owner = m_tree->FindNode(int(m_rowBefore.ownerId));
            if (owner && owner != node->Parent()) {
                model->MoveNode(node, owner);
                model->Sort(owner, false);
            }
            node->Data.OwnerID = int(m_rowBefore.ownerId);
        }
    };
    if (!renamed && !moved) {
        // Without the edit right the expanded state is kept until the
        // window closes instead of being stored.
        if (!m_context.GrantsRight(QStringLiteral("E")))
            kit::abort();
        return;
    }
    bool allow = true;
    m_context.CheckRight(m_objects, QStringLiteral("E"), allow);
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

void TObjectTreeRules::AfterPost()
{
    if (m_writingPaths)
        return;
    const bool subtree = m_pathsOfSubtree;
    m_pathsOfSubtree = false;
    // The node of the posted row; a node being added has none yet: its path
    // is written when its title is stored.
    TmsTreeNode* node = m_objects->isEmpty()
        ? nullptr
        : m_tree->FindNode(int(m_objects->fieldByName(QStringLiteral("ID"))->asInteger()));
    if (node) {
        if (subtree)
            WritePaths({node});
        else
            WritePaths({node}, false);
    }
    m_refresh();
}

void TObjectTreeRules::RebuildObjectPaths()
{
    QList<TmsTreeNode*> roots;
    for (int i = 0; i < m_tree->TopCount(); ++i)
        roots << m_tree->TopItem(i);
    WritePaths(roots);
}

void TObjectTreeRules::WritePaths(const QList<TmsTreeNode*>& roots, bool descendants)
{
    if (!m_objects->isActive() || roots.isEmpty())
        return;
    QList<std::pair<TmsTreeNode*, QString>> paths;
    if (descendants)
        paths = pathsBelow(roots);
    else
        for (TmsTreeNode* n : roots)
            paths.append({n, ObjectPath(n)});

    // The rows by ID, and the paths they hold.
    kit::Field* idField = m_objects->fieldByName(QStringLiteral("ID"));
    kit::Field* pathField = m_objects->fieldByName(QStringLiteral("Path"));
    const int rows = m_objects->recordCount();
    QHash<int, int> rowOf;
    rowOf.reserve(rows);
    for (int r = 0; r < rows; ++r)
        rowOf.insert(m_objects->valueAt(r, idField->index()).toInt(), r);
    QList<std::pair<int, QString>> changes;
    for (const auto& [n, path] : paths) {
        const auto it = rowOf.constFind(n->Data.ID);
        if (it == rowOf.constEnd())
            continue;
        if (m_objects->valueAt(*it, pathField->index()).toString() != path ||
            m_objects->valueAt(*it, pathField->index()).isNull())
            changes.append({*it, path});
    }
    if (changes.isEmpty())
        return;

    // Through the object data set, so that what it holds stays what is
    // stored (the reports read the current object's path from it); the
    // controls stay quiet while it walks.
    const int back = m_objects->recNo();
    m_objects->disableControls();
    m_writingPaths = true;
    try {
        PathTransaction transaction(m_objects->connection());
        for (const auto& [row, path] : changes) {
            m_objects->setRecNo(row + 1);
            m_objects->edit();
            pathField->setValue(path);
            m_objects->post();
        }
        transaction.commit();
    } catch (...) {
        // Put back in order and rethrown: the caller's error path shows it.
        if (m_objects->isEditing())
            m_objects->cancel();
        m_writingPaths = false;
        // What the rolled-back rows hold is read again.
        if (back > 0)
            m_objects->setRecNo(back);
        m_objects->enableControls();
        throw;
    }
    m_writingPaths = false;
    if (back > 0)
        m_objects->setRecNo(back);
    m_objects->enableControls();
}

// --- deleting an object -----------------------------------------------------------------------------

void TObjectTreeRules::BeforeDelete(bool& Confirm)
{
    Confirm = false;
    // The node the question names, its ID taken once: the selection may
    // move while a question is open.
    TmsTreeNode* node = m_tree->Selected();
    if (!node)
        return;
    const int id = node->Data.ID;
    if (!askYesNo(TranslateKey(QStringLiteral("TNS_MESSAGE_DELETE_KIT"))))
        return;
    // The tree was read again meanwhile: the control's node is not this one.
    if (m_tree->FindNode(id) != node)
        return;
    if (node->HasChildren()) {
        ShowWarning(TranslateKey(QStringLiteral("TNS_MESSAGE_DELETE_KIT_DOWN")));
        return;
    }
    const QString dependents = ObjectDependentsText(id);
    if (!dependents.isEmpty() && !askYesNo(dependents + TranslateKey(QStringLiteral("TNS_MESSAGE_CONTINUE"))))
        kit::abort();
    if (m_tree->FindNode(id) != node)
        return;
    DeleteObjectRows(id);
    // The row is gone already: the tree control only removes the node.
    Confirm = true;
    // The summary, the lists and a view of every object's rows still hold
    // the object's rows; the rows are deleted whatever this shows.
    kit::runGuarded(m_refresh);
}

void TObjectTreeRules::DeleteObjectRows(int objectId)
{
    // One question of the right before anything goes.
    bool allow = true;
    m_context.CheckRight(this, QStringLiteral("D"), allow);
    if (!allow)
        kit::abort();

    kit::Connection* c = m_objects->connection();
    bool rowRemoved = false;
    m_objects->disableControls();
    try {
        // All or nothing; a busy database is waited for before the first
        // row goes, and Retry runs the whole again.
        c->writeTransaction([&] {
            for (const char* sql : ObjectRowStatements)
                QueryField(FormatText(QLatin1String(sql), {objectId}), QString(), true);
            // The object's own row through the tree's data set, so that what
            // it holds stays what is stored.
            if (m_objects->locate(QStringLiteral("ID"), objectId)) {
                m_objects->deleteRecord();
                rowRemoved = true;
            } else {
                c->exec(QStringLiteral("delete from ObjectTree where ID = :id;"),
                        {{QStringLiteral("id"), objectId}});
            }
        });
    } catch (...) {
        // Put back in order and rethrown: the caller's error path shows it.
        // The commit itself failed: the row the data set dropped is back.
        if (rowRemoved)
            kit::runGuarded([this] {
                m_objects->close();
                m_objects->open();
            });
        if (m_objects->isActive())
            if (TmsTreeNode* selected = m_tree->Selected())
                m_objects->locate(QStringLiteral("ID"), selected->Data.ID);
        m_objects->enableControls();
        throw;
    }
    m_objects->enableControls();
}
