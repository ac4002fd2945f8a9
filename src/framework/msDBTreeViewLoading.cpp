// The tree view: loading the rows as nodes, and clearing them.
#include "framework/msDBTreeView.h"
#include "framework/msDBTreeViewSupport.h"

#include "kit/data/DataSet.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

using namespace dbtree;

void TmsDBTreeView::SetActive(bool Value)
{
    if (!m_dataSet || Value == m_active)
        return;
    if (!Value) {
        // Closing empties the tree and leaves the data set's own state alone; opening, further
        // down, likewise expects a data set that is already active.
        m_active = false;
        {
            Quiet q(m_quiet);
            m_model->Clear();
        }
        DoAfterClose();
        return;
    }
    if (!m_dataSet->isActive()) {
        ShowWarning(TranslateKey(QStringLiteral("TNS_TREE_DATASET_CLOSED")));
        return;
    }
    DoBeforeOpen();
    m_active = true;
    m_loading = true;
    m_syncEnabled = false;
    disableOwn();
    try {
        // Expanding the stored open folders raises the same signals as a user's click; Quiet keeps
        // them from being handled as one. It ends with the try block, before the first node is
        // selected.
        Quiet q(m_quiet);
        setUpdatesEnabled(false);
        const std::vector<TmsTreeNode*> open = m_model->Load(*m_dataSet, m_iconIndexes);
        for (TmsTreeNode* n : open)
            expand(IndexOfNode(n));
        setUpdatesEnabled(true);
        m_dataSet->first();
    } catch (...) {
        setUpdatesEnabled(true);
        m_active = false;
        m_loading = false;
        m_syncEnabled = true;
        enableOwn();
        throw;
    }
    // Both flags are back to normal before the first node is selected, so that selection runs as
    // an ordinary synchronised one, though still before enableOwn.
    m_syncEnabled = true;
    m_loading = false;
    if (TmsTreeNode* first = FirstNode())
        selectInternal(first);
    enableOwn();
}

void TmsDBTreeView::ClearItems()
{
    Quiet q(m_quiet);
    m_model->Clear();
}

TmsTreeNode* TmsDBTreeView::AddItem(TmsTreeNode* parent, const QString& text, const TNodeData& nodeData,
                                    int imageIndex)
{
    return m_model->AddNode(parent, text, nodeData, imageIndex >= 0 ? imageIndex : ImageIndexOf(nodeData));
}

int TmsDBTreeView::ImageIndexOf(const TNodeData& d) const
{
    // Tested before the type, so a folder or record with OwnerID 0 gets the root picture. That
    // includes an item added with default node data, even beneath a parent.
    if (d.OwnerID == 0)
        return m_iconIndexes.Root_ImageIndex;
    if (d.NodeType == 0)
        return m_iconIndexes.Folder_ImageIndex;
    if (d.NodeType == 1)
        return m_iconIndexes.Record_ImageIndex;
    return 0;
}
