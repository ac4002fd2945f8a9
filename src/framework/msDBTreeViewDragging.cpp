// The tree view: moving a node by drag and drop.
#include "framework/msDBTreeView.h"
#include "framework/msDBTreeViewSupport.h"

#include "kit/data/DataSet.h"
#include "kit/data/Field.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

using namespace dbtree;

QMimeData* TmsDBTreeView::DragMimeData() const
{
    QModelIndexList list;
    if (TmsTreeNode* n = Selected())
        list << IndexOfNode(n);
    return m_model->mimeData(list);
}

// The payload has to start with this view's token and then either end or go on with a space.
// Without the second test a token that is a mere prefix of another view's would match: "7" would
// claim "71 5".
bool TmsDBTreeView::IsOwnDrag(const QMimeData* mime) const
{
    if (!mime || !mime->hasFormat(TmsDBTreeModel::MimeType()))
        return false;
    const QByteArray payload = mime->data(TmsDBTreeModel::MimeType());
    return payload.startsWith(m_dragToken) &&
        (payload.size() == m_dragToken.size() || payload.at(m_dragToken.size()) == ' ');
}

// Walks from target up through its parents; meeting the dragged node on the way means the drop
// would put it under itself or its own subtree and close a loop.
bool TmsDBTreeView::CanDropOn(const TmsTreeNode* target) const
{
    const TmsTreeNode* dragged = Selected();
    if (!dragged || !target || dragged->Data.Spare1 < 0)
        return false;
    for (const TmsTreeNode* n = target; n; n = n->Parent())
        if (n == dragged)
            return false;
    // A record at the top level has no folder to take the node.
    return target->Data.NodeType != 1 || target->Parent();
}

void TmsDBTreeView::DropOn(TmsTreeNode* target)
{
    if (!m_dataSet || !CanDropOn(target))
        return;
    TmsTreeNode* dragged = Selected();
    // A record takes no children, so a drop on one goes to the folder it lies in. CanDropOn has
    // refused a record without a parent, so dest is not null here.
    TmsTreeNode* dest = target->Data.NodeType == 1 ? target->Parent() : target;
    disableOwn();
    const bool sync = m_syncEnabled;
    // Synchronising is off while the node is moved and selected again. The former setting comes
    // back afterwards, not plain true, since the caller may have switched it off.
    m_syncEnabled = false;
    m_model->MoveNode(dragged, dest);
    selectInternal(dragged);
    m_syncEnabled = sync;
    dragged->Data.OwnerID = dest->Data.ID;
    try {
        if (moveToNode(dragged))
            updateField(kOwnerID, dest->Data.ID);
    } catch (...) {
        // The node already stands under dest, so the error path sorts there too, and it ends
        // disableOwn before the error goes on to the caller.
        enableOwn();
        m_model->Sort(dest, false);
        throw;
    }
    enableOwn();
    m_model->Sort(dest, false);
}

void TmsDBTreeView::startDrag(Qt::DropActions)
{
    TmsTreeNode* n = Selected();
    if (!n)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(DragMimeData());
    // The result is not needed: dropEvent has moved node and row by the time exec returns. The
    // base class's startDrag would remove the dragged rows after a move.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

bool TmsDBTreeView::acceptsDrag(const QMimeData* mime, const QPoint& pos) const
{
    return IsOwnDrag(mime) && CanDropOn(NodeAt(indexAt(pos)));
}

void TmsDBTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Checks just the origin of the drag. The target is tested on every move, as the pointer may
    // enter over a node that refuses the drop and go on to one that takes it.
    if (IsOwnDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TmsDBTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // Runs first because the base class also accepts or ignores the event; the decision below has
    // to be the last one.
    QTreeView::dragMoveEvent(event); // auto-scroll near the edges
    if (acceptsDrag(event->mimeData(), event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TmsDBTreeView::dropEvent(QDropEvent* event)
{
    // The base dropEvent is not called, so the auto-scroll and the dragging state are ended here,
    // on a refused drop as well.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    const QPoint pos = event->position().toPoint();
    if (!acceptsDrag(event->mimeData(), pos)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    TmsTreeNode* target = NodeAt(indexAt(pos));
    guarded([&] { DropOn(target); });
}
