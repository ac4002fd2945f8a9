// The tree view: editing captions, adding and deleting nodes with their rows.
#include "framework/msDBTreeView.h"
#include "framework/msDBTreeViewSupport.h"

#include "kit/data/DataSet.h"
#include "kit/data/Field.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

using namespace dbtree;

// --- captions ---------------------------------------------------------------------------------

int TmsDBTreeView::CaptionMaxLength() const
{
    if (m_dataSet)
        if (kit::Field* f = m_dataSet->findField(kTitle))
            return f->size();
    return 0;
}

void TmsDBTreeView::EditCaption(TmsTreeNode* node)
{
    if (!node || m_readOnly)
        return;
    const QModelIndex idx = IndexOfNode(node);
    scrollTo(idx);
    edit(idx);
}

void TmsDBTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeView::closeEditor(editor, hint);
    TmsTreeNode* node = m_editedNode;
    m_editedNode = nullptr;
    if (!node)
        return;
    guarded([&] {
        m_model->Sort(node->Parent(), false);
        if (m_dataSet && m_dataSet->isActive() && moveToNode(node))
            updateField(kTitle, node->Text());
    });
}

// --- add and delete ------------------------------------------------------------------------

void TmsDBTreeView::AddNode(int NodeType)
{
    if (!m_active || !m_dataSet)
        return;
    bool confirm = true;
    DoBeforeAddNode(NodeType, confirm);
    if (!confirm)
        return;
    TmsTreeNode* sel = Selected();
    // A record at the top level has no folder to add to: the new node goes
    // beside it, at the top level.
    TmsTreeNode* parent = sel ? (sel->Data.NodeType == 0 ? sel : sel->Parent()) : FirstNode();
    const int ownerId = parent ? parent->Data.ID : 0;

    kit::DataSet* ds = m_dataSet;
    ds->append();
    try {
        ds->fieldByName(kOwnerID)->setValue(ownerId);
        ds->fieldByName(kType)->setValue(NodeType);
        ds->fieldByName(kState)->setValue(0);
        ds->fieldByName(kTitle)->setValue(QString(""));
        ds->post();
    } catch (...) {
        if (ds->isEditing())
            ds->cancel();
        throw;
    }
    TNodeData d;
    d.ID = int(ds->fieldByName(kID)->asInteger());
    d.NodeType = int(ds->fieldByName(kType)->asInteger());
    d.OwnerID = ownerId;
    const int image = d.NodeType == 0 ? m_iconIndexes.Folder_ImageIndex
        : d.NodeType == 1             ? m_iconIndexes.Record_ImageIndex
                                      : 0;
    TmsTreeNode* node = m_model->AddNode(parent, QString(), d, image);
    if (parent)
        setExpandedInternal(parent, true);
    selectInternal(node);
    EditCaption(node);
}

bool TmsDBTreeView::isRootNode(const TmsTreeNode* node) const
{
    // Rows left at the top level by a missing owner may sort before the
    // root; a top-level row owned by 0 is a root wherever it stands.
    return node == FirstNode() || (!node->Parent() && node->Data.OwnerID == 0);
}

void TmsDBTreeView::DeleteNode()
{
    if (!m_active || !m_dataSet)
        return;
    TmsTreeNode* sel = Selected();
    if (!sel)
        return;
    if (isRootNode(sel)) {
        ShowWarning(TranslateKey(QStringLiteral("TNS_TREE_ROOT_DELETE")));
        return;
    }
    bool confirm = true;
    DoBeforeDelNode(sel->Data.NodeType, confirm);
    if (!confirm)
        return;

    // Children go before their parents, each node with its row, so a refusal
    // part-way leaves exactly the nodes whose rows are still there.
    std::vector<TmsTreeNode*> order;
    std::vector<std::pair<TmsTreeNode*, int>> stack {{sel, 0}};
    while (!stack.empty()) {
        auto& [n, next] = stack.back();
        if (next < n->Count()) {
            TmsTreeNode* c = n->Item(next++);
            stack.push_back({c, 0});
        } else {
            order.push_back(n);
            stack.pop_back();
        }
    }

    kit::DataSet* ds = m_dataSet;
    std::exception_ptr error;
    m_deletingFromDB = true;
    disableOwn();
    setUpdatesEnabled(false);
    {
        Quiet q(m_quiet);
        try {
            for (TmsTreeNode* n : order) {
                // A node whose row is gone already only leaves the tree; never
                // delete whatever row happens to be current.
                if (ds->isActive() && ds->locate(kID, n->Data.ID))
                    ds->deleteRecord();
                m_model->RemoveNode(n);
            }
        } catch (...) {
            error = std::current_exception();
        }
    }
    setUpdatesEnabled(true);
    m_deletingFromDB = false;
    // The view has moved the current index to a neighbour; follow it.
    TmsTreeNode* now = Selected();
    if (now) {
        Quiet q(m_quiet);
        selectionModel()->select(IndexOfNode(now), QItemSelectionModel::ClearAndSelect);
    }
    if (error) {
        enableOwn();
        std::rethrow_exception(error);
    }
    if (now)
        nodeSelected(now);
    enableOwn();
}
