/*
 * Shows the rows of a data set as a tree and writes changes of the tree back to it. Load turns the
 * rows into linked nodes from one pool, with a hash from id to node, and the view draws them
 * through the usual Qt model calls. A node caches its row among its siblings, so a change of a
 * child list must be followed by renumbering. User actions reach the data set through slots that
 * stay silent while m_quiet or m_loading is set; selection and expansion from code set m_quiet and
 * then do the same work directly.
 */
#include "framework/msDBTreeView.h"
#include "framework/msDBTreeViewSupport.h"

#include "kit/data/DataSet.h"
#include "kit/data/Field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <atomic>

// --- TmsTreeNode -------------------------------------------------------------------

int TmsTreeNode::Level() const
{
    int level = 0;
    for (const TmsTreeNode* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

void TmsTreeNode::setText(const QString& t)
{
    m_text = t;
    m_key = t.toCaseFolded();
}

// --- TmsDBTreeModel ----------------------------------------------------------------

TmsDBTreeModel::TmsDBTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{ }

TmsDBTreeModel::~TmsDBTreeModel() = default;

QString TmsDBTreeModel::MimeType()
{
    return QStringLiteral("application/x-tervane-tree-node");
}

bool TmsDBTreeModel::LessThan(const TmsTreeNode* a, const TmsTreeNode* b)
{
    // Type decides before text: "zeta" of type 0 comes before "Alpha" of type 1. Within a type the
    // folded keys are compared, so letter case does not matter.
    if (a->Data.NodeType != b->Data.NodeType)
        return a->Data.NodeType < b->Data.NodeType;
    return a->m_key < b->m_key;
}

void TmsDBTreeModel::renumber(TmsTreeNode* parent, int from)
{
    // m_row must equal the position in the parent's list, because IndexOf and parent() build
    // indexes from it. Children before from have not moved and are skipped.
    for (int i = from; i < parent->Count(); ++i)
        parent->m_children[size_t(i)]->m_row = i;
}

TmsTreeNode* TmsDBTreeModel::newNode()
{
    // Raw pointers to pool entries are kept in child lists, the id hash and model indexes, so the
    // pool must not move its elements when it grows. RemoveNode does not give an entry back; Clear
    // and Load empty the pool.
    m_pool.emplace_back();
    return &m_pool.back();
}

void TmsDBTreeModel::registerSubtree(TmsTreeNode* n)
{
    ++m_count;
    if (!m_byId.contains(n->Data.ID))
        m_byId.insert(n->Data.ID, n);
    for (TmsTreeNode* c : n->m_children)
        registerSubtree(c);
}

void TmsDBTreeModel::unregisterSubtree(TmsTreeNode* n)
{
    --m_count;
    auto it = m_byId.find(n->Data.ID);
    // With duplicate ids the entry belongs to the node registered first; removing another one must
    // leave it there.
    if (it != m_byId.end() && it.value() == n)
        m_byId.erase(it);
    for (TmsTreeNode* c : n->m_children)
        unregisterSubtree(c);
}

void TmsDBTreeModel::Clear()
{
    beginResetModel();
    m_root.m_children.clear();
    m_byId.clear();
    m_pool.clear();
    m_count = 0;
    endResetModel();
}

std::vector<TmsTreeNode*> TmsDBTreeModel::Load(const kit::DataSet& ds, const TIconIndexes& icons)
{
    const int fId = ds.fieldByName(QStringLiteral("ID"))->index();
    const int fOwner = ds.fieldByName(QStringLiteral("OwnerID"))->index();
    const int fType = ds.fieldByName(QStringLiteral("Type"))->index();
    const int fState = ds.fieldByName(QStringLiteral("State"))->index();
    const int fTitle = ds.fieldByName(QStringLiteral("Title"))->index();
    const int n = ds.recordCount();

    beginResetModel();
    m_root.m_children.clear();
    m_byId.clear();
    m_pool.clear();
    m_count = 0;
    m_byId.reserve(n);

    // Nodes by id first, then each row finds its parent through the hash, so
    // the build stays linear however many rows there are.
    std::vector<TmsTreeNode*> nodes(static_cast<size_t>(n));
    std::vector<TmsTreeNode*> expanded;
    for (int r = 0; r < n; ++r) {
        TmsTreeNode* node = newNode();
        node->Data.ID = ds.valueAt(r, fId).toInt();
        node->Data.NodeType = ds.valueAt(r, fType).toInt();
        node->Data.OwnerID = ds.valueAt(r, fOwner).toInt();
        node->setText(ds.valueAt(r, fTitle).toString());
        node->m_row = r; // the row until the node is placed
        const TNodeData& d = node->Data;
        // An owner of 0 wins over the type, so a type 1 row without an owner gets the root image;
        // types other than 0 and 1 get image 0.
        node->m_imageIndex = d.OwnerID == 0 ? icons.Root_ImageIndex
            : d.NodeType == 0               ? icons.Folder_ImageIndex
            : d.NodeType == 1               ? icons.Record_ImageIndex
                                            : 0;
        // The model holds no expansion state; the folders stored as open are returned for the
        // caller to expand.
        if (d.NodeType == 0 && ds.valueAt(r, fState).toInt() == 1)
            expanded.push_back(node);
        if (!m_byId.contains(d.ID))
            m_byId.insert(d.ID, node);
        nodes[size_t(r)] = node;
    }

    // Children lists in row order; rows without an existing owner are roots.
    std::vector<std::vector<int>> kids(static_cast<size_t>(n));
    std::vector<int> roots;
    for (int r = 0; r < n; ++r) {
        // Here m_row still holds the owner's data set row, so it indexes kids. For ids 1, 2, 3
        // with owners 0, 1, 99, roots gets rows 0 and 2, and kids[0] holds row 1. A row that owns
        // itself counts as a root.
        TmsTreeNode* owner = m_byId.value(nodes[size_t(r)]->Data.OwnerID, nullptr);
        if (owner && owner != nodes[size_t(r)])
            kids[size_t(owner->m_row)].push_back(r);
        else
            roots.push_back(r);
    }

    // Marks the rows already in the tree, so that a loop of owners ends. Example: row 0 has id 5
    // and owner 6, row 1 has id 6 and owner 5. Neither is a root; the last loop puts row 0 on top
    // and row 1 under it, and row 0 is then skipped as a child of row 1.
    std::vector<char> placed(static_cast<size_t>(n), 0);
    std::vector<int> stack;
    auto place = [&](int r, TmsTreeNode* parent) {
        TmsTreeNode* node = nodes[size_t(r)];
        node->m_parent = parent;
        parent->m_children.push_back(node);
        placed[size_t(r)] = 1;
        stack.push_back(r);
    };
    // Places a row and what hangs below it with an explicit stack instead of recursion. Siblings
    // are appended in row order, whatever order the stack takes the parents in.
    auto attach = [&](int r, TmsTreeNode* parent) {
        place(r, parent);
        while (!stack.empty()) {
            const int cur = stack.back();
            stack.pop_back();
            for (int c : kids[size_t(cur)])
                if (!placed[size_t(c)])
                    place(c, nodes[size_t(cur)]);
        }
    };
    for (int r : roots)
        attach(r, &m_root);
    // Rows that own each other in a loop reach no root: the first of them
    // goes to the top level, so every row is shown once.
    for (int r = 0; r < n; ++r)
        if (!placed[size_t(r)])
            attach(r, &m_root);

    m_count = n;
    sortChildren(&m_root, true); // also numbers the rows
    endResetModel();
    return expanded;
}

// Appends the node as last child without sorting; a caller that wants the sorted place has to sort
// the parent afterwards. A null parent gives the invalid index, which is the top level to Qt.
TmsTreeNode* TmsDBTreeModel::AddNode(TmsTreeNode* parent, const QString& text, const TNodeData& data,
                                     int imageIndex)
{
    TmsTreeNode* p = owner(parent);
    const int row = p->Count();
    beginInsertRows(IndexOf(parent), row, row);
    TmsTreeNode* node = newNode();
    node->Data = data;
    node->setText(text);
    node->m_imageIndex = imageIndex;
    node->m_parent = p;
    node->m_row = row;
    p->m_children.push_back(node);
    registerSubtree(node);
    endInsertRows();
    return node;
}

void TmsDBTreeModel::RemoveNode(TmsTreeNode* node)
{
    // A null m_parent marks a node already taken out, so removing it twice does nothing.
    if (!node || !node->m_parent)
        return;
    TmsTreeNode* p = node->m_parent;
    const int row = node->m_row;
    beginRemoveRows(IndexOf(p == &m_root ? nullptr : p), row, row);
    unregisterSubtree(node);
    p->m_children.erase(p->m_children.begin() + row);
    node->m_parent = nullptr;
    renumber(p, row);
    endRemoveRows();
}

// Moves the node to the end of the new parent's list. Data.OwnerID and the sort order are left to
// the caller.
void TmsDBTreeModel::MoveNode(TmsTreeNode* node, TmsTreeNode* newParent)
{
    TmsTreeNode* from = node->m_parent;
    TmsTreeNode* to = owner(newParent);
    const int row = node->m_row;
    // Qt counts the destination before the node is taken out, so the end is the full count even
    // within one parent: moving row 1 of four gives 4, and the node ends in row 3. For a last
    // child that target is its own place, which beginMoveRows refuses, hence the test below.
    const int dest = to->Count();
    if (from == to && row == dest - 1)
        return; // already the last child
    if (!beginMoveRows(IndexOf(from == &m_root ? nullptr : from), row, row, IndexOf(newParent), dest))
        return; // into its own subtree
    from->m_children.erase(from->m_children.begin() + row);
    node->m_parent = to;
    to->m_children.push_back(node);
    renumber(from, row);
    renumber(to, 0);
    endMoveRows();
}

void TmsDBTreeModel::SetNodeText(TmsTreeNode* node, const QString& text)
{
    node->setText(text);
    QModelIndex i = IndexOf(node);
    Q_EMIT dataChanged(i, i);
}

void TmsDBTreeModel::sortChildren(TmsTreeNode* parent, bool recursive)
{
    auto& ch = parent->m_children;
    // Stable, so siblings with equal type and key keep their earlier order. Numbering follows even
    // for a single child, since during Load m_row still holds the data set row.
    if (ch.size() > 1)
        std::stable_sort(ch.begin(), ch.end(), LessThan);
    renumber(parent);
    if (recursive)
        for (TmsTreeNode* c : ch)
            if (c->HasChildren())
                sortChildren(c, true);
}

void TmsDBTreeModel::Sort(TmsTreeNode* parent, bool recursive)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the announcement, because views may create persistent indexes in answer to it.
    // An old index still points at its node, whose m_row is the new one after sorting, so
    // selection and expansion follow their nodes.
    const QModelIndexList before = persistentIndexList();
    sortChildren(owner(parent), recursive);
    for (const QModelIndex& i : before) {
        auto* n = static_cast<TmsTreeNode*>(i.internalPointer());
        changePersistentIndex(i, createIndex(n->m_row, i.column(), n));
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

TmsTreeNode* TmsDBTreeModel::NodeOf(const QModelIndex& index) const
{
    // An index of another model carries a pointer to something else, which must not be cast to a
    // node.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TmsTreeNode*>(index.internalPointer());
}

QModelIndex TmsDBTreeModel::IndexOf(const TmsTreeNode* node) const
{
    if (!node || node == &m_root)
        return {};
    return createIndex(node->m_row, 0, const_cast<TmsTreeNode*>(node));
}

void TmsDBTreeModel::SetImages(const QList<QIcon>& images)
{
    m_images = images;
    if (m_count)
        Q_EMIT dataChanged(index(0, 0), index(TopCount() - 1, 0), {Qt::DecorationRole});
}

QModelIndex TmsDBTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const TmsTreeNode* p = parent.isValid() ? NodeOf(parent) : &m_root;
    if (!p || row >= p->Count())
        return {};
    return createIndex(row, 0, p->m_children[size_t(row)]);
}

QModelIndex TmsDBTreeModel::parent(const QModelIndex& child) const
{
    TmsTreeNode* n = NodeOf(child);
    if (!n || !n->m_parent || n->m_parent == &m_root)
        return {};
    return createIndex(n->m_parent->m_row, 0, n->m_parent);
}

int TmsDBTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const TmsTreeNode* p = parent.isValid() ? NodeOf(parent) : &m_root;
    return p ? p->Count() : 0;
}

int TmsDBTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TmsDBTreeModel::data(const QModelIndex& index, int role) const
{
    TmsTreeNode* n = NodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->m_text;
    case Qt::DecorationRole:
        if (n->m_imageIndex >= 0 && n->m_imageIndex < m_images.size())
            return m_images[n->m_imageIndex];
        return {};
    default:
        return {};
    }
}

bool TmsDBTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TmsTreeNode* n = NodeOf(index);
    if (!n || role != Qt::EditRole)
        return false;
    SetNodeText(n, value.toString());
    // The model changes its own text and then tells the hook; the data set is not written here.
    if (onCaptionEdited)
        onCaptionEdited(n);
    return true;
}

Qt::ItemFlags TmsDBTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QStringList TmsDBTreeModel::mimeTypes() const
{
    return {MimeType()};
}

QMimeData* TmsDBTreeModel::mimeData(const QModelIndexList& indexes) const
{
    // The payload is the drag token followed by the ids, parted by spaces: token tree-4120-1 and
    // node 17 give "tree-4120-1 17".
    QByteArray payload = m_dragToken;
    for (const QModelIndex& i : indexes)
        if (TmsTreeNode* n = NodeOf(i))
            payload += ' ' + QByteArray::number(n->Data.ID);
    auto* mime = new QMimeData;
    mime->setData(MimeType(), payload);
    return mime;
}

// --- TmsDBTreeView --------------------------------------------------------------------

using namespace dbtree;

namespace {

// The caption editor takes no more characters than the Title column holds.
class CaptionDelegate : public QStyledItemDelegate {
public:
    CaptionDelegate(TmsDBTreeView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    { }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        // Other kinds of editor pass unchanged, and a length of 0 or less sets no limit.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            if (int max = m_view->CaptionMaxLength(); max > 0)
                edit->setMaxLength(max);
        return w;
    }

private:
    TmsDBTreeView* m_view;
};

QByteArray nextDragToken()
{
    // Process id and running number together make the token differ between views of one process
    // and between running processes.
    static std::atomic<quint64> serial {0};
    return "tree-" + QByteArray::number(QCoreApplication::applicationPid()) + '-' +
        QByteArray::number(++serial);
}

} // namespace

TmsDBTreeView::TmsDBTreeView(QWidget* parent)
    : QTreeView(parent)
{
    m_model = new TmsDBTreeModel(this);
    m_dragToken = nextDragToken();
    m_model->SetDragToken(m_dragToken);
    QStyle* st = style();
    m_model->SetImages({st->standardIcon(QStyle::SP_DriveHDIcon), st->standardIcon(QStyle::SP_DirClosedIcon),
                        st->standardIcon(QStyle::SP_FileIcon)});
    setModel(m_model);
    setItemDelegate(new CaptionDelegate(this));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setRootIsDecorated(true);
    setAllColumnsShowFocus(true);
    resize(150, 100);

    m_model->onCaptionEdited = [this](TmsTreeNode* n) { m_editedNode = n; };
    // m_quiet and m_loading mark changes made by code. Without the test they would be handled here
    // as if the user had made them.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (m_quiet || m_loading)
            return;
        guarded([&] { expandedChanged(NodeAt(i), true); });
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (m_quiet || m_loading)
            return;
        guarded([&] { expandedChanged(NodeAt(i), false); });
    });
}

TmsDBTreeView::~TmsDBTreeView()
{
    enableOwn();
}

void TmsDBTreeView::SetDataSet(kit::DataSet* Value)
{
    if (m_dataSet == Value)
        return;
    // Must run while m_dataSet is still the old one, so that its controls are released before the
    // switch.
    enableOwn();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = Value;
    if (Value)
        connect(Value, &QObject::destroyed, this, [this] {
            // The object is already being destroyed, so its controls are not enabled again; the
            // view just forgets it.
            m_dataSet = nullptr;
            m_ownDisabled = false;
        });
}

void TmsDBTreeView::SetReadOnly(bool r)
{
    m_readOnly = r;
    m_model->SetEditable(!r);
}

// --- controls of the data set ----------------------------------------------------------

void TmsDBTreeView::disableOwn()
{
    // The flag allows one outstanding disable by this view, so repeated calls do not pile up and
    // enableOwn does not undo a disable made elsewhere.
    if (m_dataSet && !m_ownDisabled) {
        m_dataSet->disableControls();
        m_ownDisabled = true;
    }
}

void TmsDBTreeView::enableOwn()
{
    if (m_dataSet && m_ownDisabled) {
        m_ownDisabled = false;
        m_dataSet->enableControls();
    }
}

// --- dispatchers ---------------------------------------------------------------------------

void TmsDBTreeView::DoBeforeAddNode(int _type, bool& Confirm)
{
    if (OnBeforeAddNode)
        OnBeforeAddNode(this, _type, Confirm);
}

void TmsDBTreeView::DoBeforeDelNode(int _type, bool& Confirm)
{
    if (OnBeforeDelNode)
        OnBeforeDelNode(this, _type, Confirm);
}

void TmsDBTreeView::DoBeforeOpen()
{
    if (OnBeforeOpen)
        OnBeforeOpen(this);
}

void TmsDBTreeView::DoAfterClose()
{
    if (OnAfterClose)
        OnAfterClose(this);
}

void TmsDBTreeView::DoSelectNode(TmsTreeNode* node)
{
    if (OnSelectNode)
        OnSelectNode(this, node);
}

// --- nodes ----------------------------------------------------------------------------------

TmsTreeNode* TmsDBTreeView::Selected() const
{
    return NodeAt(currentIndex());
}

void TmsDBTreeView::SetSelected(TmsTreeNode* node)
{
    selectInternal(node);
}

QList<TmsTreeNode*> TmsDBTreeView::Nodes() const
{
    QList<TmsTreeNode*> out;
    out.reserve(NodeCount());
    std::vector<TmsTreeNode*> stack;
    // Pushed last to first so that the first is popped first. A with children B and C, followed by
    // D, comes out as A, B, C, D.
    for (int i = TopCount() - 1; i >= 0; --i)
        stack.push_back(TopItem(i));
    while (!stack.empty()) {
        TmsTreeNode* n = stack.back();
        stack.pop_back();
        out << n;
        for (int i = n->Count() - 1; i >= 0; --i)
            stack.push_back(n->Item(i));
    }
    return out;
}

bool TmsDBTreeView::IsExpanded(const TmsTreeNode* node) const
{
    return node && isExpanded(IndexOfNode(node));
}

void TmsDBTreeView::ExpandNode(TmsTreeNode* node)
{
    setExpandedInternal(node, true);
}

void TmsDBTreeView::CollapseNode(TmsTreeNode* node)
{
    setExpandedInternal(node, false);
}

void TmsDBTreeView::setExpandedInternal(TmsTreeNode* node, bool on)
{
    if (!node || IsExpanded(node) == on)
        return;
    {
        // Keeps the expanded and collapsed slots quiet; expandedChanged then runs once, directly,
        // and its errors reach the caller.
        Quiet q(m_quiet);
        setExpanded(IndexOfNode(node), on);
    }
    expandedChanged(node, on);
}

// Moves the current index without running the slot, then synchronises here,
// so that errors of the data set reach the caller.
void TmsDBTreeView::selectInternal(TmsTreeNode* node)
{
    const QModelIndex idx = IndexOfNode(node);
    // Compared before the move. Selecting the current node again, or clearing with null, does not
    // synchronise.
    const bool changed = idx != currentIndex();
    {
        Quiet q(m_quiet);
        if (idx.isValid())
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clear();
    }
    if (changed && node)
        nodeSelected(node);
}

void TmsDBTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_quiet || m_loading)
        return;
    if (TmsTreeNode* n = NodeAt(current))
        guarded([&] { nodeSelected(n); });
}

void TmsDBTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // QTreeView::scrollTo opens the collapsed ancestors of its target, which could also set State
    // on them. An item under a closed folder is therefore not scrolled to.
    if (childrenShown(index.parent()))
        QTreeView::scrollTo(index, hint);
}

bool TmsDBTreeView::childrenShown(const QModelIndex& parent) const
{
    for (QModelIndex p = parent; p.isValid(); p = p.parent())
        if (!isExpanded(p))
            return false;
    return true;
}

QRect TmsDBTreeView::visualRect(const QModelIndex& index) const
{
    // An item below a closed folder has no place on screen, so it gets the empty rectangle.
    if (index.isValid() && !childrenShown(index.parent()))
        return {};
    return QTreeView::visualRect(index);
}

void TmsDBTreeView::nodeSelected(TmsTreeNode* node)
{
    if (!m_dataSet || !m_syncEnabled || !node)
        return;
    // Comes before locate, so that controls linked to the data set can follow the record.
    enableOwn();
    // The node's own type holds until the row is found; the row's value then replaces it.
    // DoSelectNode runs in both cases.
    m_selectedType = node->Data.NodeType;
    if (m_dataSet->isActive() && m_dataSet->locate(kID, node->Data.ID))
        m_selectedType = int(m_dataSet->fieldByName(kType)->asInteger());
    DoSelectNode(node);
}

bool TmsDBTreeView::moveToNode(const TmsTreeNode* node)
{
    if (!m_dataSet || !m_dataSet->isActive() || !node)
        return false;
    // No locate when the record is already current. recNo is tested first because without a
    // current record there is no id to compare.
    if (m_dataSet->recNo() > 0 && m_dataSet->fieldByName(kID)->asInteger() == node->Data.ID)
        return true;
    return m_dataSet->locate(kID, node->Data.ID);
}

void TmsDBTreeView::updateField(const QString& name, const QVariant& value)
{
    kit::DataSet* ds = m_dataSet;
    // Remembers who opened the edit. If the row was already being edited, its pending values are
    // posted along, and after a failure this method does not cancel that earlier edit.
    const bool started = !ds->isEditing();
    if (started)
        ds->edit();
    try {
        ds->fieldByName(name)->setValue(value);
        ds->post();
    } catch (...) {
        // A refused or failed write must not leave the row half-edited.
        if (started && ds->isEditing())
            ds->cancel();
        throw;
    }
}

void TmsDBTreeView::expandedChanged(TmsTreeNode* node, bool expanded)
{
    // State is written for type 0 alone, the type for which Load reads it back.
    if (!node || !m_dataSet || m_loading || node->Data.NodeType != 0)
        return;
    // The selection follows a folder that is opened or closed, so the tree and the data set are
    // brought to the same row before State is written.
    if (Selected() != node)
        selectInternal(node);
    if (moveToNode(node))
        updateField(kState, expanded ? 1 : 0);
}

// --- keys -------------------------------------------------------------------------------------

void TmsDBTreeView::keyPressEvent(QKeyEvent* event)
{
    QTreeView::keyPressEvent(event);
    if (IsEditingCaption())
        return;
    // Keys of the number pad carry an extra modifier; unless it is removed, the exact comparisons
    // below would fail for them. Shift+Delete matches nothing here.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
        event->accept();
        guarded([&] { AddNode(1); });
    } else if (event->key() == Qt::Key_Insert && mods == Qt::ControlModifier) {
        event->accept();
        guarded([&] { AddNode(0); });
    } else if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        event->accept();
        guarded([&] { DeleteNode(); });
    }
}
